// Detail layers: the patch grid, counts written and read over cell
// rectangles (clamped, layers removed when emptied, patch borders kept),
// prototypes with their atlas rectangles, patch meshes (instances per cell
// by count, density and dither, reproducible builds, the vertex cap, the
// billboard corner limit, normals of quads, roots on the heightmap), and the
// detail renderer's patch window and cache.
#include "Runtime/Terrain/Tests/Render/TerrainRenderTestSupport.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Terrain/DetailRenderer.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <numeric>

namespace
{
// Fixture with a fresh terrain per test and short helpers for textures, prototypes and uniform
// layers. The detail database starts without a resolution, so a test sets prototypes and a
// resolution before it fills layers, and tests that need a larger terrain replace the data.
class DetailTest : public TerrainRenderTest
{
protected:
    void SetUp() override
    {
        TerrainRenderTest::SetUp();
        data = NewTerrainData(33, 64, 10, false);
    }
    DetailDatabase& Details() { return data->GetDetailDatabase(); }

    // Each call makes a new texture object, even for equal sizes, so two prototypes share a
    // texture only when a test passes them the same pointer.
    Texture2D* Solid(int size)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1);
        std::vector<ColorRGBA32> pixels(size_t(size) * size_t(size), ColorRGBA32(200, 100, 50, 255));
        texture->SetPixels32(0, pixels.data(), int(pixels.size()));
        return texture;
    }
    // Sets just the texture and the mode. The corner vertices and atlas coordinates are filled in
    // once the list goes through SetDetailPrototypes.
    DetailPrototype Quad(Texture2D* texture, int mode = kDetailModeGrassMesh)
    {
        DetailPrototype prototype;
        prototype.prototypeTexture = PPtr<Texture2D>(texture);
        prototype.renderMode = mode;
        return prototype;
    }
    // One prototype's counts over the whole grid, all the same value.
    void Fill(int prototype, int value)
    {
        // The size is read at the time of the call, so the detail resolution has to be set first.
        // A value of 0 clears the prototype's layer.
        const int n = Details().GetResolution();
        std::vector<int> values(size_t(n) * size_t(n), value);
        Details().SetLayer(0, 0, n, n, prototype, values.data());
    }
    static std::vector<Vector3f> Positions(Mesh& mesh)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        // For a mesh without vertices the vector has no storage to write to, so the extraction is
        // skipped.
        if (!positions.empty())
            mesh.ExtractVertexArray(positions.data());
        return positions;
    }

    TerrainData* data = nullptr;
};
} // namespace

TEST_F(DetailTest, ResolutionGivesWholePatchesOfClampedSize)
{
    // Columns: requested resolution, requested cells per patch, resulting patches per side,
    // resulting cells per patch. The count comes from the requested patch size and the cells are
    // limited to 8..1000 separately: 100 / 4 = 25 patches, though each then gets 8 cells. 50 /
    // 2000 gives no patch at all.
    const int rows[][4] = {{1024, 16, 64, 16}, {1000, 16, 62, 16}, {100, 4, 25, 8}, {50, 2000, 0, 1000}};
    for (const auto& row : rows)
    {
        Details().SetDetailResolution(row[0], row[1]);
        EXPECT_EQ(row[2], Details().GetPatchCount()) << row[0] << "/" << row[1];
        EXPECT_EQ(row[3], Details().GetPatchSamples());
        EXPECT_EQ(size_t(row[2]) * size_t(row[2]), Details().GetPatches().size());
    }
    Details().SetDetailResolution(1000, 16);
    // The remainder is dropped: 62 whole patches of 16 cells are 992, not 1000.
    EXPECT_EQ(992, Details().GetResolution());
    LogMessageCapture log;
    Details().SetDetailResolution(64, 0);
    EXPECT_TRUE(log.Contains("per patch must be positive"));
    EXPECT_EQ(62, Details().GetPatchCount()) << "unchanged";

    // The whole store (the empty patches and one layer of counts) stays
    // within 256 MB: 10^8 patches from one call are refused.
    struct Refused
    {
        int resolution, perPatch;
        const char* message;
    };
    // A cell takes one byte, so 17 x 17 patches of 10^6 cells come to 289 million bytes, reported
    // as 275 MB. In the first row 13732 MB over 10^8 patches is about 144 bytes each, 64 of them
    // for the minimum of 8 x 8 cells; the cost of empty patches thus counts too.
    const Refused refused[] = {
        {100000000, 1, "SetDetailResolution(100000000, 1) is refused; its patches need 13732 MB"},
        {17000, 1000, "SetDetailResolution(17000, 1000) is refused; its patches need 275 MB"},
        {20000, 8, "SetDetailResolution(20000, 8) is refused"},
    };
    for (const Refused& row : refused)
    {
        LogMessageCapture refusal;
        EXPECT_FALSE(Details().SetDetailResolution(row.resolution, row.perPatch)) << row.resolution;
        EXPECT_TRUE(refusal.Contains(row.message)) << row.resolution;
        EXPECT_EQ(62, Details().GetPatchCount()) << "unchanged";
    }
    // Just inside the limit: 225 million cells are about 215 MB.
    EXPECT_TRUE(Details().SetDetailResolution(15000, 1000)) << "15 x 15 patches of 10^6 cells fit";
    EXPECT_TRUE(Details().SetDetailResolution(4096, 8)) << "512 x 512 patches of 64 cells fit";
}

TEST_F(DetailTest, LayersAreClampedRemovedWhenEmptyAndKeepToTheirPatches)
{
    Details().SetDetailPrototypes({Quad(Solid(4)), Quad(Solid(4))});
    Details().SetDetailResolution(32, 8); // 4 x 4 patches of 8 cells
    // Counts are kept in a byte, so 300 is stored as 255 and -5 as 0.
    const int values[2] = {300, -5};
    Details().SetLayer(3, 2, 2, 1, 0, values);
    // Starting at -1, a value no stored count can have, tells a cell that was read as 0 from one
    // that was never written.
    int read[2] = {-1, -1};
    Details().GetLayer(3, 2, 2, 1, 0, read);
    EXPECT_EQ(255, read[0]);
    EXPECT_EQ(0, read[1]);

    // A rectangle ending on a patch border leaves the next patch alone.
    std::vector<int> ones(8 * 8, 1);
    // The rectangle covers cells 0..7, exactly patch (0, 0). Its end, 8, is exclusive; treating it
    // as inclusive would create the layer in the neighbouring patches as well.
    Details().SetLayer(0, 0, 8, 8, 1, ones.data());
    EXPECT_FALSE(Details().IsPatchEmpty(0, 0));
    EXPECT_TRUE(Details().IsPatchEmpty(1, 0));
    EXPECT_TRUE(Details().IsPatchEmpty(0, 1));
    int supported[2] = {-1, -1};
    // The result is the union over the patches in the window: layer 0 and layer 1 both count,
    // however few cells they have.
    EXPECT_EQ(2, Details().GetSupportedLayers(0, 0, 32, 32, supported));
    EXPECT_EQ(0, supported[0]);
    EXPECT_EQ(1, supported[1]);

    // Zeros over the whole layer delete it everywhere.
    Fill(0, 0);
    Fill(1, 0);
    // Without an output array the call just returns the count.
    EXPECT_EQ(0, Details().GetSupportedLayers(0, 0, 32, 32, nullptr));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(Details().IsPatchEmpty(x, y));

    LogMessageCapture log;
    // With two prototypes, 2 is the first index out of range.
    Details().SetLayer(0, 0, 1, 1, 2, values);
    EXPECT_TRUE(log.Contains("Detail index out of bounds in DetailDatabase.SetLayers"));
}

// Window ends are taken in 64 bits: a corner near the int limit plus a size
// overflowed int (undefined, and a window that reached into the grid read
// as empty). A window outside the grid is empty; one that reaches in sees
// its cells.
TEST_F(DetailTest, WindowsNearTheIntLimitReadWhatTheyCover)
{
    Details().SetDetailPrototypes({Quad(Solid(4))});
    Details().SetDetailResolution(32, 8);
    Fill(0, 1);
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    struct Row
    {
        int x, y, width, height;
        int layers; // supported layers seen
    };
    // The fourth x is the smallest int plus 5, and adding 10 leaves it far to the left of the
    // grid. In the fifth row 10 + big passes the int range, yet the window covers the grid from
    // cell 10 on. The sixth ends at -1 and stays empty; the last ends at -2147483643 + 2147483647
    // = 4 and so sees cells 0..3.
    const Row rows[] = {
        {0, 0, 10, 10, 1},         {big - 5, 0, 10, 10, 0},     {0, big - 5, 10, 10, 0}, {-2147483643, 0, 10, 10, 0},
        {10, 0, big, big, 1},      {small, small, big, big, 0}, {small + 5, 0, big, 10, 1},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.layers, Details().GetSupportedLayers(row.x, row.y, row.width, row.height, nullptr))
            << row.x << " " << row.y << " " << row.width << " " << row.height;
        // The huge windows are checked by layer count alone, since a buffer for all their cells
        // could not reasonably be allocated.
        if (row.width > 100)
            continue;
        std::vector<int> read(size_t(row.width) * size_t(row.height), -1);
        Details().GetLayer(row.x, row.y, row.width, row.height, 0, read.data());
        // A window outside the grid leaves the caller's buffer untouched, so the -1 survives.
        EXPECT_EQ(row.layers == 0 ? -1 : 1, read[0]) << row.x << " " << row.y;
        const std::vector<int> zeros(read.size(), 0);
        Details().SetLayer(row.x, row.y, row.width, row.height, 0, zeros.data());
        if (row.layers == 0)
        {
            EXPECT_EQ(1, Details().GetSupportedLayers(0, 0, 32, 32, nullptr)) << "nothing written outside the grid";
        }
        // The first row has just cleared its cells, so each row starts again from a full layer.
        Fill(0, 1);
    }
}

TEST_F(DetailTest, WithoutResolutionLayersAreRefusedWithAnError)
{
    Details().SetDetailPrototypes({Quad(Solid(4))});
    LogMessageCapture log;
    // No resolution was set in this test. The query reports no layers and the write is refused,
    // and each logs the error once, which makes the two counted below.
    EXPECT_EQ(0, Details().GetSupportedLayers(0, 0, 4, 4, nullptr));
    const int value = 1;
    Details().SetLayer(0, 0, 1, 1, 0, &value);
    EXPECT_EQ(2, log.CountContaining("Terrain has zero detail resolution"));
}

TEST_F(DetailTest, AShorterPrototypeListDropsTheLayersItNoLongerHas)
{
    Details().SetDetailPrototypes({Quad(Solid(4)), Quad(Solid(4)), Quad(Solid(4))});
    Details().SetDetailResolution(16, 8);
    // Layer 2 is filled before layer 0, so the layer to be dropped is not simply the one added
    // last, and the surviving one must keep its index.
    Fill(2, 3);
    Fill(0, 1);
    Details().SetDetailPrototypes({Quad(Solid(4))});
    int supported[3] = {-1, -1, -1};
    EXPECT_EQ(1, Details().GetSupportedLayers(0, 0, 16, 16, supported));
    EXPECT_EQ(0, supported[0]);
    // The query above could hide a stale entry, so the patches' own index lists are searched as
    // well: with one prototype left, 0 is the only valid index.
    for (const DetailPatch& patch : Details().GetPatches())
        for (uint8_t layer : patch.layerIndices)
            EXPECT_LT(layer, 1);
}

TEST_F(DetailTest, PrototypesSharingATextureShareItsAtlasRectangle)
{
    Texture2D* shared = Solid(8);
    DetailPrototype missing = Quad(nullptr);
    // Prototypes 0 and 2 use the same texture object, 1 has its own and 3 has none. The list keeps
    // all four, so that layer indices still match their prototypes.
    Details().SetDetailPrototypes({Quad(shared), Quad(Solid(16)), Quad(shared), missing});
    const std::vector<DetailPrototype>& prototypes = Details().GetDetailPrototypes();
    ASSERT_EQ(4u, prototypes.size());
    ASSERT_EQ(4u, prototypes[0].uvs.size());
    // One corner is enough to compare: the same rectangle gives the same corner, and separate
    // rectangles in the atlas cannot share it.
    EXPECT_EQ(prototypes[0].uvs[2], prototypes[2].uvs[2]);
    EXPECT_NE(prototypes[0].uvs[2], prototypes[1].uvs[2]);
    EXPECT_TRUE(prototypes[3].vertices.empty()) << "a missing texture makes no instances";
    EXPECT_NE(nullptr, Details().GetAtlasTexture());
    // Setting the list has already rebuilt the atlas and the quads; no separate refresh is needed
    // before building meshes.
    EXPECT_FALSE(Details().IsPrototypesDirty());
}

TEST_F(DetailTest, CellsGetInstancesByCountDensityAndDither)
{
    Details().SetDetailPrototypes({Quad(Solid(4))});
    Details().SetDetailResolution(16, 8); // 2 x 2 patches
    Fill(0, 1);
    const Vector3f size = data->GetHeightmap().GetSize();
    struct Row
    {
        float density;
        int instances;
    } rows[] = {{1.0f, 64}, {0.5f, 32}, {0.0f, 0}};
    // Patch (1, 0) has 8 x 8 cells with a count of 1, so full density gives 64 instances. At 0.5 a
    // cell cannot hold half an instance; the dither decides per cell and comes out at exactly 32
    // over the patch.
    for (const Row& row : rows)
    {
        Mesh* mesh = Details().BuildMesh(1, 0, size, 0, kDetailModeGrassMesh, row.density);
        // A patch with no instances gives a null pointer, not an empty mesh, so callers have to
        // check.
        if (row.instances == 0)
        {
            EXPECT_EQ(nullptr, mesh);
            continue;
        }
        ASSERT_NE(nullptr, mesh);
        EXPECT_EQ(uint32_t(4 * row.instances), mesh->GetVertexCount()) << row.density;
        // Every instance root lies inside patch (1, 0).
        std::vector<Vector2f> roots(mesh->GetVertexCount());
        // The second UV set holds the instance's root as a fraction of the terrain. Of 2 x 2
        // patches, (1, 0) covers 0.5..1 along x and 0..0.5 along z.
        mesh->ExtractUvArray(1, roots.data());
        for (const Vector2f& root : roots)
        {
            EXPECT_GE(root.x, 0.5f);
            EXPECT_LE(root.x, 1.0f);
            EXPECT_LE(root.y, 0.5f);
        }
        DestroySingleObject(mesh);
    }
}

TEST_F(DetailTest, BuildsAreReproducibleAndACellChangesOnlyItsInstances)
{
    Details().SetDetailPrototypes({Quad(Solid(4))});
    Details().SetDetailResolution(8, 8);
    Fill(0, 3);
    const Vector3f size = data->GetHeightmap().GetSize();
    Mesh* first = Details().BuildMesh(0, 0, size, 0, kDetailModeGrassMesh, 1.0f);
    // The first build must leave no trace, such as an advanced random sequence, that would alter
    // the second.
    Mesh* second = Details().BuildMesh(0, 0, size, 0, kDetailModeGrassMesh, 1.0f);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(Positions(*first), Positions(*second));
    std::vector<uint32_t> a, b;
    first->GetTriangles(a);
    second->GetTriangles(b);
    EXPECT_EQ(a, b);
    // The last cell gets one instance more: everything before it stays.
    const int more = 4;
    // Cell (7, 7) is the last one visited. Raising its count from 3 to 4 adds one instance, which
    // is four vertices.
    Details().SetLayer(7, 7, 1, 1, 0, &more);
    Mesh* changed = Details().BuildMesh(0, 0, size, 0, kDetailModeGrassMesh, 1.0f);
    const std::vector<Vector3f> before = Positions(*first), after = Positions(*changed);
    ASSERT_EQ(before.size() + 4, after.size());
    // The last 12 vertices belong to the three old instances of the changed cell, which may move.
    // The 63 cells before it, 756 vertices, have to stay identical.
    EXPECT_TRUE(std::equal(before.begin(), before.end() - 12, after.begin()));
    for (Mesh* mesh : {first, second, changed})
        DestroySingleObject(mesh);
}

TEST_F(DetailTest, APatchMeshStopsAtFiftyThousandVertices)
{
    Details().SetDetailPrototypes({Quad(Solid(4)), Quad(Solid(4))});
    Details().SetDetailResolution(16, 16); // one patch of 256 cells
    Fill(0, 255);
    Fill(1, 255);
    int vertices = 0, indices = 0;
    // Uncapped, 256 cells with 255 instances in each of two layers would need 522240 vertices. The
    // cap of 50000 leaves 12500 quads with four vertices and six indices each.
    Details().ComputeVertexAndTriangleCount(Details().GetPatches()[0], kDetailModeGrassMesh, 1.0f, &vertices, &indices);
    EXPECT_EQ(50000, vertices);
    EXPECT_EQ(12500 * 6, indices);
    Mesh* mesh = Details().BuildMesh(0, 0, data->GetHeightmap().GetSize(), 0, kDetailModeGrassMesh, 1.0f);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(50000u, mesh->GetVertexCount());
    // Near the cap with a density below 1 and layers of other sizes the
    // build stays within what was counted.
    for (float density : {0.37f, 0.81f})
    {
        Details().ComputeVertexAndTriangleCount(Details().GetPatches()[0], kDetailModeGrassMesh, density, &vertices, &indices);
        Mesh* scaled = Details().BuildMesh(0, 0, data->GetHeightmap().GetSize(), 0, kDetailModeGrassMesh, density);
        ASSERT_NE(nullptr, scaled);
        // The count sizes the buffers that the build fills, so it has to be an upper bound; the
        // build may come out smaller but never larger.
        EXPECT_LE(int(scaled->GetVertexCount()), vertices);
        DestroySingleObject(scaled);
    }
    DestroySingleObject(mesh);
}

TEST_F(DetailTest, BillboardsBeyondFourCornersMakeNothingAndQuadsWithoutNormalsFaceUp)
{
    Details().SetDetailPrototypes({Quad(Solid(4), kDetailModeBillboard), Quad(Solid(4), kDetailModeVertexLit)});
    Details().SetDetailResolution(8, 8);
    Fill(0, 1);
    Fill(1, 1);
    // A reference into the database's own list, so the edits below reach the build without setting
    // the prototypes again.
    DetailPrototype& billboard = Details().GetDetailPrototypes()[0];
    billboard.vertices.push_back(Vector3f(0, 2, 0)); // a fifth corner
    // The corner, its UV and its colour are added together to keep the three arrays the same
    // length; the number of corners is then the only thing out of line.
    billboard.uvs.push_back(Vector2f(0, 0));
    billboard.colors.push_back(ColorRGBA32(255, 255, 255, 255));
    const Vector3f size = data->GetHeightmap().GetSize();
    // A build covers one render mode, so the rejected billboard does not keep the vertex lit
    // prototype of the same patch from being built.
    EXPECT_EQ(nullptr, Details().BuildMesh(0, 0, size, 0, kDetailModeBillboard, 1.0f));
    Mesh* lit = Details().BuildMesh(0, 0, size, 0, kDetailModeVertexLit, 1.0f);
    ASSERT_NE(nullptr, lit);
    std::vector<Vector3f> normals(lit->GetVertexCount());
    lit->ExtractNormalArray(normals.data());
    // The quad brings no normals of its own, and the build has to supply upward ones instead of
    // leaving them at zero.
    for (const Vector3f& n : normals)
        EXPECT_NEAR(1.0f, n.y, 1e-5f);
    DestroySingleObject(lit);
}

TEST_F(DetailTest, TheWindowCentresOnTheNearestGridLine)
{
    const Vector3f size(100, 10, 100); // 10 patches of 10 m
    struct Row
    {
        float x;
        int cx;
    } rows[] = {{35.0f, 4}, {34.0f, 3}};
    for (const Row& row : rows)
        EXPECT_EQ(row.cx, DetailRenderer::PatchWindow(Vector3f(row.x, 0, 50), size, 10, 30).cx) << row.x;
    const DetailRenderer::Window w = DetailRenderer::PatchWindow(Vector3f(50, 0, 50), size, 10, 4);
    EXPECT_EQ(3, w.xMin);
    EXPECT_EQ(7, w.xMax) << "five patches";
    const DetailRenderer::Window edge = DetailRenderer::PatchWindow(Vector3f(0, 0, 0), size, 10, 4);
    EXPECT_EQ(0, edge.xMin);
    EXPECT_EQ(2, edge.xMax);
}

// A distance beyond the terrain, however large, takes the whole grid.
TEST_F(DetailTest, AHugeDistanceTakesTheWholeGrid)
{
    const Vector3f size(1000, 10, 1000);
    // Converting a float outside int's range to int is undefined, so the reach must be limited
    // before it becomes a patch index. The camera at x = 1000 also shows that the far edge sees
    // back to patch 0.
    for (float distance : {2000.0f, 1e9f, 1e12f, FLT_MAX, INFINITY})
        for (const Vector3f& camera : {Vector3f(0, 0, 0), Vector3f(500, 0, 500), Vector3f(1000, 0, 0)})
        {
            const DetailRenderer::Window w = DetailRenderer::PatchWindow(camera, size, 64, distance);
            EXPECT_EQ(0, w.xMin) << distance << " at " << camera.x;
            EXPECT_EQ(63, w.xMax) << distance << " at " << camera.x;
            EXPECT_EQ(0, w.zMin) << distance << " at " << camera.x;
            EXPECT_EQ(63, w.zMax) << distance << " at " << camera.x;
        }
    // A camera extremely far off the terrain sees the nearest edge patches.
    const DetailRenderer::Window far = DetailRenderer::PatchWindow(Vector3f(-3e30f, 0, 3e30f), size, 64, 10);
    // Each axis is clamped on its own: x collapses onto the first column and z onto the last row,
    // so one patch remains instead of an empty or inverted range.
    EXPECT_EQ(0, far.xMin);
    EXPECT_EQ(0, far.xMax);
    EXPECT_EQ(63, far.zMin);
    EXPECT_EQ(63, far.zMax);
}

TEST_F(DetailTest, TheRendererDropsPatchesLeavingTheWindowInTheSameFrame)
{
    RegisterTerrainShaders();
    // Replaces the fixture's terrain with a larger one, so that the two camera positions have
    // windows that do not overlap.
    data = NewTerrainData(129, 128, 10, false);
    Details().SetDetailPrototypes({Quad(Solid(4))});
    Details().SetDetailResolution(128, 8); // 16 x 16 patches of 8 m
    Fill(0, 1);
    DetailRenderer renderer(PPtr<TerrainData>(data), Vector3f(0, 0, 0), -1);
    Camera& camera = TerrainCamera(Vector3f(20, 5, 20), 30);
    renderer.Render(&camera, 10.0f, 0, 1.0f, true);
    const size_t near = renderer.GetPatchCache(kDetailModeGrassMesh).size();
    EXPECT_GT(near, 0u);
    // With 8 m patches a view distance of 10 reaches three patches to each side of the centre
    // line, so 7 x 7 = 49 is the upper limit.
    EXPECT_LE(near, 49u) << "rx = 2: seven patches per axis";
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(110, 5, 110));
    renderer.Render(&camera, 10.0f, 0, 1.0f, true);
    for (const auto& [key, entry] : renderer.GetPatchCache(kDetailModeGrassMesh))
    {
        EXPECT_GE(entry.patchX, 10);
        EXPECT_GE(entry.patchY, 10);
    }
    // Each Render hands its meshes to the camera as intermediate renderers; they are cleared
    // before the next draw and before the renderer is cleaned up.
    camera.ClearIntermediateRenderers();
    // Without collection every non-empty patch is built and kept.
    renderer.Render(&camera, 10.0f, 0, 1.0f, false);
    // All 16 x 16 patches were filled, so the cache holds each of them whatever the camera sees.
    EXPECT_EQ(256u, renderer.GetPatchCache(kDetailModeGrassMesh).size());
    camera.ClearIntermediateRenderers();
    renderer.Cleanup();
}

// The grass wave time is the renderer's one integrated value: a strength
// set past the setter's bound makes it infinite, and it starts again at 0
// with one warning, however often that happens.
TEST_F(DetailTest, ANonFiniteWaveTimeStartsAgainWithOneWarning)
{
    RegisterTerrainShaders();
    data = NewTerrainData(129, 128, 10, false);
    Details().SetDetailPrototypes({Quad(Solid(4))});
    Details().SetDetailResolution(128, 8);
    TimeManager* time = Make<TimeManager>();
    // The time manager and the playing state are global. Both are saved here and put back at the
    // end, and the test uses only EXPECTs in between so that a failure cannot skip the restoring
    // lines.
    Object* savedTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    // A time step of 100 multiplied by the largest float exceeds the float range, so the very
    // first frames can already drive the wave time to infinity.
    time->SetDeltaTimeHack(100.0f);
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    DetailRenderer renderer(PPtr<TerrainData>(data), Vector3f(0, 0, 0), -1);
    Camera& camera = TerrainCamera(Vector3f(20, 5, 20), 30);
    Details().SetWavingGrassStrength(std::numeric_limits<float>::max());
    LogMessageCapture log;
    // The overflow can recur in any of these frames. Each must end with a finite time, while the
    // warning count after the loop stays at one.
    for (int frame = 0; frame < 11; ++frame)
    {
        renderer.Render(&camera, 10.0f, 0, 1.0f, true);
        EXPECT_TRUE(std::isfinite(renderer.GetWaveTime())) << frame;
        camera.ClearIntermediateRenderers();
    }
    EXPECT_EQ(1, log.CountContaining("the grass wave time became NaN or infinite"));
    renderer.Cleanup();
    SetIsWorldPlaying(wasPlaying);
    SetManagerPtrInContext(ManagerContext::kTimeManager, savedTime);
}

// Billboard vertices sit on their root: every patch, the border ones too,
// reads the heightmap's own height and normal at the root's place.
TEST_F(DetailTest, InstancesStandOnTheHeightmapInEveryPatch)
{
    TerrainData* hills = NewTerrainData(65, 64, 10);
    DetailDatabase& details = hills->GetDetailDatabase();
    details.SetDetailPrototypes({Quad(Solid(4), kDetailModeBillboard)});
    details.SetDetailResolution(32, 8); // 4 x 4 patches
    const int n = details.GetResolution();
    std::vector<int> counts(size_t(n) * size_t(n), 3);
    details.SetLayer(0, 0, n, n, 0, counts.data());
    const Heightmap& map = hills->GetHeightmap();
    // The near corner, an inner patch and the far corner. A mistake in the patch offset or in the
    // clamping at the border would show in one of them.
    for (const auto& patch : {std::pair<int, int>(0, 0), {1, 2}, {3, 3}})
    {
        SCOPED_TRACE(testing::Message() << "patch " << patch.first << "," << patch.second);
        Mesh* mesh = details.BuildMesh(patch.first, patch.second, map.GetSize(), 0, kDetailModeBillboard, 1.0f);
        ASSERT_NE(nullptr, mesh);
        const std::vector<Vector3f> positions = Positions(*mesh);
        std::vector<Vector3f> normals(positions.size());
        std::vector<Vector2f> places(positions.size());
        mesh->ExtractNormalArray(normals.data());
        mesh->ExtractUvArray(1, places.data());
        // Mismatches are counted rather than expected one by one: a patch has 64 cells * 3
        // instances * 4 corners = 768 vertices, and a failure should print one line.
        int wrong = 0;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const Vector2f& p = places[i];
            // The height must match exactly, which holds only if the build samples the map at the
            // very position stored in the second UV set. The normal is allowed a small rounding
            // difference.
            wrong += positions[i].y == map.GetInterpolatedHeight(p.x, p.y) ? 0 : 1;
            wrong += Magnitude(normals[i] - map.GetInterpolatedNormal(p.x, p.y)) < 1e-6f ? 0 : 1;
        }
        EXPECT_EQ(0, wrong) << "of " << positions.size() << " vertices";
        DestroySingleObject(mesh);
    }
}
