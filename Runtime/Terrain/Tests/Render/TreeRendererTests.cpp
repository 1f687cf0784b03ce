// Terrain trees: the imposter layout and billboard parameters, the cell tree
// (leaf limit, co-located trees, additions), the drawing distances and the
// cross-fade, the wind bend, which trees a camera draws in full, as far
// billboards or in batches, the full-detail trees' frame state, billboard
// meshes split before 16-bit indices wrap, and the imposter pictures redrawn
// only when the camera turns.
#include "Runtime/Terrain/Tests/Render/TerrainRenderTestSupport.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Math/AngleConversion.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Terrain/TreeImposters.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Tools/DataFolderWriter/PrimitiveMeshes.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
// The Dependency entry names the billboard shader by string, so that string has to match the name
// SetUp gives the billboard shader.
const char* const kBarkText =
    R"(Shader "Test/Tree Bark" { Properties { _Color ("c", Color) = (1,1,1,1) } SubShader { Pass { } } Dependency "BillboardShader" = "Test/Tree Billboard" })";
const char* const kBillboardText = R"(Shader "Test/Tree Billboard" { Properties { _Color ("c", Color) = (1,1,1,1) } SubShader { Pass { } } })";

// Gives the tree tests a flat terrain of 1000 by 1000 units and a cube prefab with a bark
// material. A test places trees through Trees(), then builds a TreeRenderer over the returned
// database.
class TreeRendererTest : public TerrainRenderTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: it creates the mapper that the billboard shader is added to.
        TerrainRenderTest::SetUp();
        Shader* billboard = MakeShader(kBillboardText);
        billboard->SetName("Test/Tree Billboard");
        mapper->AddShader(*billboard);
        bark = MakeShader(kBarkText);
        data = NewTerrainData(33, 1000, 10, false);
    }
    void TearDown() override
    {
        // The prefabs are kept in a list of their own and destroyed with their components before
        // the base fixture is taken down.
        for (Tovix::GameObject* go : prefabs)
            DestroyHierarchy(*go);
        TerrainRenderTest::TearDown();
    }
    Tovix::GameObject& Prefab()
    {
        Tovix::GameObject& go = NewGameObject("Pine");
        prefabs.push_back(&go);
        Mesh* mesh = Make<Mesh>();
        FillPrimitiveMesh(*mesh, "Cube.fbx");
        MeshFilter* filter = static_cast<MeshFilter*>(Object::Produce(ClassID(MeshFilter), 0, kMemBaseObject, kCreateObjectDefault));
        filter->Reset();
        go.AddComponentInternal(filter);
        filter->SetSharedMesh(mesh);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(Object::Produce(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
        renderer->Reset();
        go.AddComponentInternal(renderer);
        // The slot has to exist before a material can be put into it.
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(MakeMaterial(bark), 0);
        return go;
    }
    // Trees at world (x, z) of the 1000 m terrain, one prototype.
    TreeDatabase& Trees(const std::vector<Vector2f>& places)
    {
        // Each call makes a new prefab and replaces the trees in the one database of the terrain
        // data. A renderer built from an earlier call therefore refers to the same, now changed,
        // database.
        TreePrototype prototype;
        prototype.prefab = PPtr<Tovix::GameObject>(&Prefab());
        TreeDatabase& trees = data->GetTreeDatabase();
        trees.SetTreePrototypes({prototype});
        std::vector<TreeInstance>& instances = trees.GetInstances();
        instances.clear();
        for (const Vector2f& place : places)
        {
            TreeInstance tree;
            // Tree positions are fractions of the terrain size: world x = 500 is stored as 0.5.
            tree.position = Vector3f(place.x / 1000.0f, 0, place.y / 1000.0f);
            instances.push_back(tree);
        }
        return trees;
    }

    Shader* bark = nullptr;
    TerrainData* data = nullptr;
    std::vector<Tovix::GameObject*> prefabs;
};
} // namespace

TEST_F(TreeRendererTest, ImposterPicturesAreLaidOutSideBySide)
{
    std::vector<Rectf> rects;
    // The first strip starts one texel in, 1 / 512 = 0.001953. It ends at 0.329653 and the second
    // starts at 0.333559, a gap of two texels. The second strip is only about twice as wide as the
    // first although its ratio is four times as large, so wide trees are squeezed.
    EXPECT_EQ(512, ImposterRenderTexture::LayOut({0.5f, 2.0f}, rects));
    ASSERT_EQ(2u, rects.size());
    EXPECT_NEAR(0.001953f, rects[0].x, 1e-6f);
    EXPECT_NEAR(0.327700f, rects[0].width, 1e-6f);
    EXPECT_NEAR(0.333559f, rects[1].x, 1e-6f);
    EXPECT_NEAR(0.659306f, rects[1].width, 1e-6f);
    EXPECT_EQ(0.0f, rects[1].y);
    EXPECT_EQ(1.0f, rects[1].height);
    // At a texture height of 256, ten such pictures would need more than 2048 texels, so they have
    // to be narrowed to fit.
    EXPECT_EQ(2048, ImposterRenderTexture::LayOut(std::vector<float>(10, 1.5f), rects));
    // 128 + 254 texels and 2 more make 384, the midpoint of 256 and 512; the tie goes to the
    // larger width.
    EXPECT_EQ(512, ImposterRenderTexture::LayOut({0.5f, 254.0f / 256.0f}, rects)) << "w 384 lies halfway";

    // A tree with no usable ratio (empty bounds give NaN, damaged ones a
    // negative ratio) gets an empty strip; the others keep theirs and the width.
    std::vector<Rectf> good;
    // The layout of the two usable ratios alone, as the reference for the loop below.
    ASSERT_EQ(512, ImposterRenderTexture::LayOut({0.5f, 1.0f}, good));
    // The bad ratio sits in the middle, so that anything it added to the running position or to
    // the total would shift the last strip.
    for (float bad : {NAN, -300.0f, INFINITY, 0.0f})
    {
        EXPECT_EQ(512, ImposterRenderTexture::LayOut({0.5f, bad, 1.0f}, rects)) << bad;
        ASSERT_EQ(3u, rects.size());
        EXPECT_EQ(good[0], rects[0]) << bad;
        EXPECT_EQ(0.0f, rects[1].width) << bad;
        EXPECT_TRUE(std::isfinite(rects[1].x)) << bad;
        EXPECT_EQ(good[1], rects[2]) << bad;
    }
    // With no usable ratio the width is 0, yet the list still has one entry per tree, so indexing
    // by prototype holds.
    EXPECT_EQ(0, ImposterRenderTexture::LayOut({NAN}, rects));
    ASSERT_EQ(1u, rects.size());
    EXPECT_EQ(Rectf(0.0f, 0.0f, 0.0f, 1.0f), rects[0]);

    // The first value is 1 - cos(angle): 1 - cos 30° = 0.134. The second fits a smoothstep from
    // 40° to 90° with a floor of 0.1: 65° lies halfway and gives 0.5, while 30° falls on the
    // floor. 350° behaves like 10°, so angles past a half turn are wrapped first.
    struct Row
    {
        float degrees, first, second;
    } rows[] = {{30, 0.134f, 0.1f}, {65, 0.577f, 0.5f}, {350, 0.0152f, 0.1f}};
    for (const Row& row : rows)
    {
        float first = 0, second = 0;
        ImposterRenderTexture::BillboardParams(row.degrees * 3.14159265f / 180.0f, first, second);
        EXPECT_NEAR(row.first, first, 1e-3f) << row.degrees;
        EXPECT_NEAR(row.second, second, 1e-3f) << row.degrees;
    }
    float first = 0, second = 0;
    // The sign does not matter: 80° is 0.8 of the way from 40° to 90°, and 3 * 0.64 - 2 * 0.512 =
    // 0.896.
    ImposterRenderTexture::BillboardParams(-80.0f * 3.14159265f / 180.0f, first, second);
    EXPECT_NEAR(0.896f, second, 1e-3f);
}

TEST_F(TreeRendererTest, CellsSplitPastTheLeafLimitUnlessTheTreesShareOneSpot)
{
    std::vector<Vector2f> spread;
    // Every tree has its own x, so a split can always separate them.
    for (int i = 0; i < 501; ++i)
        spread.push_back(Vector2f(float(i), float(i % 7)));
    TreeDatabase& trees = Trees(std::vector<Vector2f>(spread.begin(), spread.begin() + 500));
    TreeRenderer renderer(trees, Vector3f(0, 0, 0), -1);
    ASSERT_NE(nullptr, renderer.GetRoot());
    EXPECT_TRUE(renderer.GetRoot()->IsLeaf()) << "500 stay a leaf";
    // The copy is moved to world x = 600, away from its source. It is written straight into the
    // vector, so the renderer must be told through ReloadTrees before its root changes.
    trees.GetInstances().push_back(trees.GetInstances().back());
    trees.GetInstances().back().position.x = 0.6f;
    renderer.ReloadTrees();
    EXPECT_FALSE(renderer.GetRoot()->IsLeaf()) << "501 split";

    // One more than the limit, but no plane separates trees at the same spot, so splitting would
    // go on without making any cell smaller.
    Trees(std::vector<Vector2f>(501, Vector2f(40, 40)));
    TreeRenderer together(data->GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    EXPECT_TRUE(together.GetRoot()->IsLeaf()) << "one spot: nothing to split";

    // Additions go into their leaf until it holds 1000.
    TreeBinaryTree cell(&data->GetTreeDatabase());
    // Filled by hand to one below the limit of 1000, so the first addition fits and the second
    // finds the cell full.
    for (int i = 0; i < 999; ++i)
        cell.instances.push_back(i);
    // The call is given no index: the tree it adds is the last one in the database, so there must
    // be 1000 entries to make that a tree the cell does not hold yet.
    data->GetTreeDatabase().GetInstances().resize(1000, data->GetTreeDatabase().GetInstances()[0]);
    EXPECT_TRUE(TreeBinaryTreeBuilder::AddLastTree(cell, Vector3f(0, 0, 0), Vector3f(1000, 10, 1000), 500));
    // A refused addition leaves the cell as it was, which the size check below confirms.
    EXPECT_FALSE(TreeBinaryTreeBuilder::AddLastTree(cell, Vector3f(0, 0, 0), Vector3f(1000, 10, 1000), 500));
    EXPECT_EQ(1000u, cell.instances.size());
}

TEST_F(TreeRendererTest, DistancesAndTheCrossFade)
{
    // The fade is limited to the room between the billboard and tree distances. 500 and 50 leave
    // plenty for 10; with 40 the billboard distance is pulled down to 40 as well and nothing is
    // left to fade. A negative fade counts as 0. Without imposters there is nothing to show beyond
    // 50, so the tree distance drops to 50.
    struct Row
    {
        bool imposters;
        float B, T, F, tree, billboard, fade;
    } rows[] = {{true, 50, 500, 10, 500, 50, 10}, {true, 50, 40, 10, 40, 40, 0}, {true, 50, 500, -1, 500, 50, 0},
                {false, 50, 500, 10, 50, 50, 0}};
    for (const Row& row : rows)
    {
        float t = 0, b = 0, f = 0;
        TreeRenderer::EffectiveDistances(row.imposters, row.B, row.T, row.F, t, b, f);
        EXPECT_EQ(row.tree, t);
        EXPECT_EQ(row.billboard, b);
        EXPECT_EQ(row.fade, f);
    }
    // 55 is 5 into a fade of 10 that starts at 50, so 1 - 5 / 10 = 0.5. Before the start the tree
    // is opaque.
    EXPECT_FLOAT_EQ(0.5f, TreeRenderer::FadeAlpha(50, 10, 55));
    EXPECT_FLOAT_EQ(1.0f, TreeRenderer::FadeAlpha(50, 10, 49));
    // A fade length of 0 must not be divided by; the tree keeps full opacity at any distance.
    EXPECT_FLOAT_EQ(1.0f, TreeRenderer::FadeAlpha(50, 0, 80)) << "no cross-fade";
}

TEST_F(TreeRendererTest, WindBendsTreesAboutTheAxisAcrossIt)
{
    // Zero wind has no direction to normalise, so the result is the identity and not NaN.
    const Quaternionf none = TreeRenderer::BendRotation(Vector4f(0, 0, 0, 0), 1.0f);
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), none);
    // The wind (3, 0, 4) has length 5 and bends by 7 degrees per unit, 35 in all. The axis is up ×
    // wind / 5 = (0.8, 0, -0.6), level and at right angles to the wind.
    const Quaternionf q = TreeRenderer::BendRotation(Vector4f(3, 0, 4, 0), 1.0f);
    const float angle = 2.0f * std::acos(q.w) * 180.0f / 3.14159265f;
    EXPECT_NEAR(35.0f, angle, 1e-3f);
    // The vector part of a unit quaternion is the axis times the sine of half the angle, so
    // dividing by it recovers the axis.
    const float s = std::sin(angle * 0.5f * 3.14159265f / 180.0f);
    EXPECT_NEAR(0.8f, q.x / s, 1e-5f);
    EXPECT_NEAR(0.0f, q.y / s, 1e-5f);
    EXPECT_NEAR(-0.6f, q.z / s, 1e-5f);
}

// Winds far beyond any setting's bound (a zone written past its setters):
// the length and the angle are taken in double, so any finite wind bends by
// a unit quaternion, and the flutter's angle stays finite.
TEST_F(TreeRendererTest, AnyFiniteWindBendsByAUnitQuaternion)
{
    const float huge = std::numeric_limits<float>::max();
    struct Row
    {
        Vector4f wind;
        float bend;
    };
    // 1e19 squared still fits a float and 2e19 squared no longer does, so these rows stand on both
    // sides of the overflow. In the last row wind and bend are both at the float maximum; their
    // product is near 1e78, far inside the range of double.
    const Row rows[] = {{Vector4f(0, 0, 1.5f, 0), 1.0f},   {Vector4f(0, 0, 1e19f, 0), 1.0f}, {Vector4f(0, 0, 2e19f, 0), 1.0f},
                        {Vector4f(3e19f, 0, 3e19f, 0), 1.0f}, {Vector4f(0, 0, 3.22e38f, 0), 1.0f}, {Vector4f(huge, 0, -huge, 0), huge}};
    for (const Row& row : rows)
    {
        const Quaternionf q = TreeRenderer::BendRotation(row.wind, row.bend);
        // Summed in double so that the check adds no rounding error of float size to the 1e-6
        // tolerance.
        const double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
        EXPECT_NEAR(1.0, length, 1e-6) << row.wind.x << " " << row.wind.z << ": " << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
    // An ordinary wind as a control: 1.5 * 7 = 10.5 degrees, half of that is 5.25, with sine
    // 0.0915 and cosine 0.9958.
    const Quaternionf control = TreeRenderer::BendRotation(Vector4f(0, 0, 1.5f, 0), 1.0f);
    EXPECT_NEAR(0.0915f, control.x, 1e-4f);
    EXPECT_NEAR(0.9958f, control.w, 1e-4f);
    // From the second value on, the plain product of angle and turbulence would exceed the float
    // range.
    for (float turbulence : {1.0f, 1e12f, huge})
        EXPECT_TRUE(std::isfinite(TreeRenderer::FlutterAngle(huge, turbulence))) << turbulence;
    EXPECT_EQ(TreeRenderer::FlutterAngle(2.0f, 3.0f), DegreesToRadians(2.0f) * 3.0f) << "sane angles as before";
}

TEST_F(TreeRendererTest, TreesAreDrawnInFullFadingOrAsFarBillboardsByDistance)
{
    // Set before the renderer is built, because far billboards need imposter pictures and those
    // need render textures.
    gGraphicsCaps.hasRenderToTexture = true;
    // Along +z from a camera at (500, 2, 0) looking along +z.
    TreeDatabase& trees = Trees({Vector2f(500, 49), Vector2f(500, 55), Vector2f(500, 61), Vector2f(500, 600)});
    TreeRenderer renderer(trees, Vector3f(0, 0, 0), 3);
    ASSERT_FALSE(renderer.IsInert());
    Camera& camera = TerrainCamera(Vector3f(500, 2, 0), 0);
    // Full detail ends at 50 and the fade runs to 60. The tree at 49 is drawn in full, the one at
    // 55 is fading, the one at 61 is a billboard, and the one at 600 lies past the tree distance
    // of 500.
    renderer.Render(camera, {}, 50, 500, 10, 50, 5);
    EXPECT_EQ((std::vector<int>{0, 1}), renderer.GetMeshTreeList());
    EXPECT_EQ((std::vector<int>{2}), renderer.GetFarBillboards()) << "beyond 500 nothing is drawn";
    // firstNode is an index into the renderer's scene nodes, so a tree's nodes are reached through
    // its instance renderer.
    const SceneNode& near = renderer.GetSceneNodes()[size_t(renderer.GetInstanceRenderers()[0].firstNode)];
    const SceneNode& fading = renderer.GetSceneNodes()[size_t(renderer.GetInstanceRenderers()[1].firstNode)];
    EXPECT_TRUE(near.renderer->GetCastShadows());
    // A tree in the cross-fade casts no shadow, unlike the near one.
    EXPECT_FALSE(fading.renderer->GetCastShadows());
    EXPECT_EQ(5, fading.layer);
    EXPECT_EQ(254, near.renderer->GetLightmapIndex());
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    // Only the two trees drawn in full contribute nodes, one each for their single material; the
    // billboard does not appear here.
    renderer.CollectTreeRenderers(nodes, bounds);
    EXPECT_EQ(2u, nodes.size());
    camera.ClearIntermediateRenderers();

    // Tree distance below the billboard distance: nothing past it.
    renderer.Render(camera, {}, 50, 40, 10, 50, 0);
    // The nearest tree stands at 49, already beyond the tree distance of 40.
    EXPECT_TRUE(renderer.GetMeshTreeList().empty());
    EXPECT_TRUE(renderer.GetFarBillboards().empty());
    camera.ClearIntermediateRenderers();

    // Without render textures trees end at the billboard distance.
    gGraphicsCaps.hasRenderToTexture = false;
    // The same renderer is used again, so the capability is consulted when rendering. The
    // distances collapse to 50 without a fade, and the tree at 55 is lost along with the
    // billboard.
    renderer.Render(camera, {}, 50, 500, 10, 50, 0);
    EXPECT_EQ((std::vector<int>{0}), renderer.GetMeshTreeList());
    EXPECT_TRUE(renderer.GetFarBillboards().empty());
    EXPECT_FALSE(renderer.GetImposter()->IsSupported());
    camera.ClearIntermediateRenderers();
}

TEST_F(TreeRendererTest, DistantCellsDrawAsBatches)
{
    gGraphicsCaps.hasRenderToTexture = true;
    // With a fixed seed the standard prescribes the same sequence on every platform, so the trees
    // stand in the same places in each run.
    std::mt19937 random(4);
    std::vector<Vector2f> places;
    for (int i = 0; i < 2000; ++i)
        places.push_back(Vector2f(float(random() % 1000), float(random() % 1000)));
    TreeDatabase& trees = Trees(places);
    TreeRenderer renderer(trees, Vector3f(0, 0, 0), -1);
    Camera& camera = TerrainCamera(Vector3f(500, 30, -10), 10);
    renderer.Render(camera, {}, 50, 3000, 10, 50, 0);
    size_t batched = 0;
    for (const TreeBinaryTree* cell : renderer.GetBatchedCells())
    {
        // 2000 trees are well over the 500 a leaf may hold, so there are several cells and the far
        // ones can be batched whole.
        batched += cell->instances.size();
        EXPECT_EQ(1, cell->batchState);
        ASSERT_EQ(1u, cell->batchMeshes.size());
        // One quad of four vertices per tree, in a single mesh because there is one prototype and
        // the cells are small.
        EXPECT_EQ(uint32_t(4 * cell->instances.size()), cell->batchMeshes[0]->GetVertexCount());
    }
    EXPECT_GT(batched, 0u);
    // Every tree is in full, a far billboard, in a batch, or outside the view.
    EXPECT_LE(renderer.GetMeshTreeList().size() + renderer.GetFarBillboards().size() + batched, places.size());
    // Full detail reaches to the end of the fade, 50 + 10 = 60. The comparison uses the squared
    // distance that rendering stored in each tree.
    for (int index : renderer.GetMeshTreeList())
        EXPECT_LT(trees.GetInstances()[size_t(index)].cameraSqrDistance, 60.0f * 60.0f);
    // The complement of the check above: a tree at exactly 60 belongs to the billboards.
    for (int index : renderer.GetFarBillboards())
        EXPECT_GE(trees.GetInstances()[size_t(index)].cameraSqrDistance, 60.0f * 60.0f);
    camera.ClearIntermediateRenderers();
}

TEST_F(TreeRendererTest, BillboardMeshesStopBeforeTheirIndicesWrap)
{
    gGraphicsCaps.hasRenderToTexture = true;
    // One tree more than fits: 16250 trees of 4 vertices fill a mesh with 65000, and the last tree
    // starts a second mesh with 4.
    TreeDatabase& trees = Trees(std::vector<Vector2f>(16251, Vector2f(10, 10)));
    TreeRenderer renderer(trees, Vector3f(0, 0, 0), -1);
    std::vector<int> all(16251);
    for (int i = 0; i < 16251; ++i)
        all[size_t(i)] = i;
    std::vector<Mesh*> meshes;
    renderer.GenerateBillboardMeshes(meshes, all, true);
    ASSERT_EQ(2u, meshes.size());
    EXPECT_EQ(65000u, meshes[0]->GetVertexCount());
    EXPECT_EQ(4u, meshes[1]->GetVertexCount());
    std::vector<uint32_t> indices;
    meshes[0]->GetTriangles(indices);
    // The largest index equals the vertex count minus one and is below 65536, so no index wrapped
    // round to an earlier vertex.
    EXPECT_EQ(64999u, *std::max_element(indices.begin(), indices.end()));
    // The generated meshes belong to the caller, so the test destroys them.
    for (Mesh* mesh : meshes)
        DestroySingleObject(mesh);
}

namespace
{
// The same on the GL device over EGL, where render textures exist.
class TreeGLTest : public TreeRendererTest
{
protected:
    void SetUpDevice() override { m_GL.Install(); }
    void SetUp() override
    {
        TreeRendererTest::SetUp();
        // Skipping in SetUp prevents the test body from running, but TearDown is still called and
        // has to cope with an invalid context.
        if (!m_GL.IsValid())
        {
            GTEST_SKIP() << "no OpenGL context on EGL surfaceless";
        }
    }
    void TearDown() override
    {
        // The base goes first, so that objects holding device resources are released while the GL
        // device still exists.
        TreeRendererTest::TearDown();
        m_GL.Destroy();
    }
    TestGLDeviceSlot m_GL;
};
} // namespace

TEST_F(TreeGLTest, ImposterPicturesAreRedrawnOnlyWhenTheCameraTurns)
{
    TreeDatabase& trees = Trees({Vector2f(500, 100)});
    TreeRenderer renderer(trees, Vector3f(0, 0, 0), -1);
    ImposterRenderTexture* imposter = renderer.GetImposter();
    ASSERT_TRUE(imposter->IsSupported());
    EXPECT_EQ("Tree Imposter Texture", std::string(imposter->GetTexture()->GetName()));
    EXPECT_EQ(256, imposter->GetTexture()->GetHeight());
    EXPECT_EQ(-1.0f, imposter->GetTexture()->GetSettings().m_MipBias);
    EXPECT_EQ("Imposter Camera", std::string(imposter->GetCamera()->GetGameObject().GetName()));
    EXPECT_FALSE(imposter->GetCamera()->GetEnabled());

    Camera& camera = TerrainCamera(Vector3f(500, 2, 0), 10);
    // The first update sets the angle that later ones are compared with; its count is only a
    // starting point.
    imposter->UpdateImposters(camera);
    const int first = imposter->GetRenderCount();
    struct Turn
    {
        float degrees;
        int more;
    } turns[] = {{10.05f, 0}, {10.25f, 1}};
    // Turning from 10 to 10.05 degrees is within the tolerance and keeps the pictures; 10.25 is
    // beyond it and redraws them once.
    for (const Turn& turn : turns)
    {
        camera.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(turn.degrees * 3.14159265f / 180.0f, 0, 0)));
        const int before = imposter->GetRenderCount();
        imposter->UpdateImposters(camera);
        EXPECT_EQ(before + turn.more, imposter->GetRenderCount()) << turn.degrees;
    }
    // The pictures are kept for one camera angle at a time. At 40 and 10.25 degrees each update
    // finds the other camera's angle, so two rounds of two updates cost four redraws.
    Camera& other = TerrainCamera(Vector3f(500, 2, 0), 40);
    const int before = imposter->GetRenderCount();
    for (int i = 0; i < 2; ++i)
    {
        imposter->UpdateImposters(other);
        imposter->UpdateImposters(camera);
    }
    EXPECT_EQ(before + 4, imposter->GetRenderCount()) << "two cameras at different angles alternate";
    EXPECT_GE(first, 0);
}
