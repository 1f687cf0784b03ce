// Runs of mesh renderers drawn by the GL device on EGL with a fixed view and
// unlit vertex colours: batched runs give the pictures of one draw each.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/Tests/MeshGLTestSupport.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/opengl/Tests/PlainStateGL.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Tools/DataFolderWriter/PrimitiveMeshes.h"

#include <cstdlib>

namespace
{
// Holds what one call of Draw leaves behind: the framebuffer as RGBA bytes, and the device's draw
// call and batch counts for that draw alone. Tests compare two of these, so pixels and counts must
// come from the same frame.
struct Picture
{
    std::vector<uint8_t> pixels;
    int calls;
    int batches;
};

// Returns the greatest difference between two bytes at the same place. Unequal sizes start the
// result at 256, above the 255 that two bytes can differ by, so a picture of the wrong size cannot
// pass a tolerance meant for colours.
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int largest = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

class MeshBatchingGLTest : public MeshGLFixture
{
protected:
    void SetUp() override
    {
        MeshGLFixture::SetUp();
        if (!IsSkipped())
            InstallMeshDeviceHooks();
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // The context gives up its pointer before the object is destroyed, so it is not left
            // pointing at freed settings. This runs even when no test made a settings object.
            SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
            if (settings != nullptr)
                DestroySingleObject(settings);
            UninstallMeshDeviceHooks();
        }
        MeshGLFixture::TearDown();
    }

    // Makes the settings object on the first call and reuses it afterwards. A test that has not
    // called this yet draws without settings from this fixture, as the first run of the cube test
    // does.
    void SetDynamicBatching(bool on)
    {
        if (settings == nullptr)
        {
            settings = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings), 0, kMemBaseObject, kCreateObjectDefault));
            settings->Reset();
            SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
        }
        settings->enableDynamicBatching = on;
    }

    // A fixed view over [-extent, extent] in x and y, nothing lit.
    template<class DrawFunction> Picture Draw(float extent, DrawFunction draw)
    {
        // State left by an earlier draw would show in the picture, so each Draw starts from plain
        // state and sets its own lighting and projection.
        ResetToPlainStateGL(Device());
        Device().SetFFLighting(false, false, kColorMatDisabled);
        Matrix4x4f projection;
        projection.SetOrtho(-extent, extent, -extent, extent, -10, 10);
        Device().SetProjectionMatrix(projection);
        GfxDeviceStats& stats = Device().GetFrameStats();
        // The counters are cleared here and read straight after draw(), so they cover that
        // callback and nothing drawn before it.
        stats.ResetFrame();
        stats.BeginFrameStats();
        draw();
        Picture picture;
        picture.calls = stats.GetDrawStats().calls;
        picture.batches = stats.GetDrawStats().batches;
        stats.EndClientFrameStats();
        // Four bytes a pixel also make each row a multiple of four, so the default GL pack
        // alignment adds no padding and the buffer is exactly large enough.
        picture.pixels.resize(size_t(gMasterFramebufferSize) * gMasterFramebufferSize * 4);
        glReadPixels(0, 0, gMasterFramebufferSize, gMasterFramebufferSize, GL_RGBA, GL_UNSIGNED_BYTE, picture.pixels.data());
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        return picture;
    }

    Picture DrawRun(const std::vector<BatchInstanceData>& run, float extent)
    {
        // Capturing by reference is fine because Draw calls the lambda before it returns, while
        // run is still alive.
        return Draw(extent, [&] { MeshRenderer::RenderMultiple(run.data(), run.size(), channels); });
    }

    BuildSettings* settings = nullptr;
};

// Gives each group of verticesPerFace consecutive vertices one flat colour, so a face drawn
// wrongly changes the picture. With 4 per face, vertex 9 is in face 2 and gets (134, 154, 212).
// Red stays within a byte up to face 5 (245), which is enough for a cube; face 6 would wrap.
void PaintFaces(Mesh& mesh, uint32_t verticesPerFace)
{
    std::vector<ColorRGBA32> colors(mesh.GetVertexCount());
    for (uint32_t v = 0; v < colors.size(); ++v)
    {
        const uint32_t face = v / verticesPerFace;
        colors[v] = ColorRGBA32(uint8_t(60 + 37 * face), uint8_t(200 - 23 * face), uint8_t(90 + 61 * (face % 3)), 255);
    }
    mesh.SetColors(colors.data(), uint32_t(colors.size()));
}

TEST_F(MeshBatchingGLTest, AThousandCubesDrawAsTwoDynamicBatchesWithTheSinglePicture)
{
    Mesh& cube = ProduceMesh("cube", meshes);
    FillCubeMesh(cube);
    PaintFaces(cube, 4);
    std::vector<BatchInstanceData> run;
    for (int i = 0; i < 1000; ++i)
    {
        MeshRenderer& renderer = NewMeshRendererObject(cube, gameObjects);
        Matrix4x4f placed;
        const Vector3f euler(0.3f * float(i % 7), 0.2f * float(i % 11), 0.1f * float(i));
        // The grid is 40 columns by 25 rows: i = 999 lands at column 39, row 24, which is (19.5,
        // 12). A unit cube reaches at most about 0.87 from its centre when turned, so an extent of
        // 21 keeps the whole grid in view.
        placed.SetTR(Vector3f(float(i % 40) - 19.5f, float(i / 40) - 12.0f, 0), EulerToQuaternion(euler));
        run.push_back({placed, &renderer, 0, kNoScaleTransform});
    }
    const Picture batched = DrawRun(run, 21);
    // A cube has 36 indices, so the run has 36,000. At most 888 cubes (31,968 indices) fit under
    // the limit, and the rest go into a second batch.
    EXPECT_EQ(2, batched.batches) << "the 32,000-index limit splits the run once";
    EXPECT_EQ(2, batched.calls);

    SetDynamicBatching(false);
    const Picture single = DrawRun(run, 21);
    EXPECT_EQ(0, single.batches);
    EXPECT_EQ(1000, single.calls);
    // One step of difference in a byte is allowed here, while the static test below asks for equal
    // pixels.
    EXPECT_LE(LargestDifference(batched.pixels, single.pixels), 1);
    // Two blank pictures would also match, so the batched one is compared with a draw of nothing.
    EXPECT_NE(batched.pixels, Draw(21, [] {}).pixels) << "the cubes drew something";
}

TEST_F(MeshBatchingGLTest, StaticallyCombinedRenderersDrawOneBatchWithTheUnbatchedPicture)
{
    // 200 quads of their own colours, combined into one mesh of 200 sub-meshes.
    Mesh& quad = ProduceMesh("quad", meshes);
    FillPrimitiveMesh(quad, "Quad.fbx");
    CombineInstances sources;
    for (int i = 0; i < 200; ++i)
    {
        Mesh& painted = ProduceMesh("painted", meshes);
        FillPrimitiveMesh(painted, "Quad.fbx");
        const ColorRGBA32 c(uint8_t(i), uint8_t(255 - i), uint8_t(40 + i / 2), 255);
        const ColorRGBA32 colors[4] = {c, c, c, c};
        painted.SetColors(colors, 4);
        CombineInstance source;
        source.mesh = &painted;
        source.transform.SetTranslate(Vector3f(float(i % 20) - 9.5f, float(i / 20) - 4.5f, 0));
        sources.push_back(source);
    }
    Mesh& combined = ProduceMesh("combined", meshes);
    ASSERT_TRUE(CombineMeshVerticesForStaticBatching(sources, "combined", combined, true));
    // The index step takes each source's first vertex from vertexOffset, so this must be filled in
    // before that call. A quad has 4 vertices, which puts source 199 at vertex 796.
    for (int i = 0; i < 200; ++i)
        sources[i].vertexOffset = 4 * i;
    ASSERT_TRUE(CombineMeshIndicesForStaticBatching(sources, combined, false, true));
    combined.SetIsReadable(false);
    combined.SetKeepIndices(true);
    combined.AwakeFromLoad(kDefaultAwakeFromLoad);

    std::vector<BatchInstanceData> run;
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 200; ++i)
    {
        MeshRenderer& renderer = NewMeshRendererObject(combined, gameObjects);
        renderer.SetMaterialCount(1);
        renderer.SetSubsetIndex(0, i);
        renderers.push_back(&renderer);
        // The combined vertices already stand at their places in the grid, so the renderers all
        // use the identity matrix and differ by sub-mesh alone.
        run.push_back({Matrix4x4f::identity, &renderer, i, kNoScaleTransform});
    }
    ASSERT_EQ(combined.GetInstanceID(), renderers[0]->GetStaticBatchIndex());

    const Picture batched = DrawRun(run, 10);
    EXPECT_EQ(1, batched.batches);
    const Picture single = Draw(10, [&] {
        // Render is called directly here, without the matrix that a run entry carries, so the
        // world matrix is set once for all 200 draws.
        Device().SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        for (int i = 0; i < 200; ++i)
            renderers[i]->Render(i, channels);
    });
    EXPECT_EQ(200, single.calls);
    EXPECT_EQ(batched.pixels, single.pixels);
    EXPECT_NE(batched.pixels, Draw(10, [] {}).pixels) << "the quads drew something";
}
} // namespace
