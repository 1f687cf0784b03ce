// Terrains drawn by the GL device on EGL through whole camera frames: the
// level-of-detail terrain leaves no crack against its own full-resolution
// patches, and near patches draw with the splat pass while far ones draw
// with the basemap material.
#include "Runtime/Terrain/Tests/Render/TerrainRenderTestSupport.h"

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Side of the square render target. The same value sizes the target and gives the stride for
// indexing a frame: pixel (x, y) is at x + 256 * y.
const int kFrameSize = 256;

// Fixture that renders into an offscreen target and reads it back. Tests classify pixels by flat
// colours: the clear colour is blue, and the unlit materials are pure red or green.
class TerrainGLTest : public TerrainRenderTest
{
protected:
    void SetUpDevice() override { m_GL.Install(); }
    void SetUp() override
    {
        TerrainRenderTest::SetUp();
        if (!m_GL.IsValid())
        {
            // The skip returns from SetUp and the test body does not run, but gtest still calls
            // TearDown, so that has to cope with a null target and with hooks that were not
            // installed.
            GTEST_SKIP() << "no OpenGL context on EGL surfaceless (" << GetEGLDisplayFailure() << ")";
        }
        InstallMeshDeviceHooks(); // patch meshes drawn as plain meshes
        target = Make<RenderTexture>();
        target->SetWidth(kFrameSize);
        target->SetHeight(kFrameSize);
        target->SetDepthFormat(kDepthFormat24);
        ASSERT_TRUE(target->Create());
    }
    void TearDown() override
    {
        // The target is unbound before anything is torn down, and m_GL goes last, so the base
        // class's TearDown still runs with the GL device in place.
        RenderTexture::SetActive(nullptr);
        UninstallMeshDeviceHooks();
        TerrainRenderTest::TearDown();
        m_GL.Destroy();
    }

    Camera& FrameCamera(const Vector3f& position, float pitch)
    {
        Camera& camera = TerrainCamera(position, pitch);
        camera.SetTargetTexture(target);
        // Opaque blue is what IsBlue looks for: a pixel no geometry covered keeps this colour.
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        return camera;
    }

    std::vector<std::array<int, 4>> Frame(Camera& camera)
    {
        camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        // ReadPixel takes no target, so the one just rendered to is made active before the loop.
        RenderTexture::SetActive(target);
        std::vector<std::array<int, 4>> pixels;
        for (int y = 0; y < kFrameSize; ++y)
            for (int x = 0; x < kFrameSize; ++x)
                pixels.push_back(ReadPixel(x, y));
        return pixels;
    }

    // Builds a one-pass shader of constant colour, without lighting or culling, and registers it
    // so that other shaders can name it. The arguments are pasted in as shader source: color needs
    // its parentheses, and extra lands after the SubShader, where Dependency lines belong.
    Tovix::Material* Unlit(const char* name, const char* tags, const char* color, const char* extra = "")
    {
        Shader* shader = MakeShader(std::string("Shader \"") + name + "\" { SubShader { Tags { " + tags +
                                    " } Pass { Lighting Off Cull Off Color " + color + " } } " + extra + " }");
        shader->SetName(name);
        mapper->AddShader(*shader);
        return MakeMaterial(shader);
    }

    // The two tests leave a gap: a mixed pixel such as (128, 0, 128) is neither red nor blue, so a
    // blended edge does not count as a crack.
    static bool IsRed(const std::array<int, 4>& p) { return p[0] > 200 && p[2] < 50; }
    static bool IsBlue(const std::array<int, 4>& p) { return p[2] > 200 && p[0] < 50; }

    TestGLDeviceSlot m_GL;
    RenderTexture* target = nullptr;
};
} // namespace

TEST_F(TerrainGLTest, TheLevelOfDetailTerrainLeavesNoCrackAgainstItsFullResolutionPatches)
{
    // Smooth along -x, ever rougher towards +x: patches of many levels.
    TerrainData* data = NewTerrainData(513, 512, 100, false);
    std::vector<float> heights(513 * 513);
    for (int z = 0; z < 513; ++z)
        for (int x = 0; x < 513; ++x)
        {
            // Runs from 0 to 1 along x and is squared below, so the bumps have an amplitude of
            // 0.075 in the middle and 0.3 at the far side. The sum stays between 0 and 0.8.
            const float rough = float(x) / 512.0f;
            heights[size_t(x + 513 * z)] =
                0.4f + 0.1f * std::sin(float(z) * 0.02f) + 0.3f * rough * rough * std::sin(float(x) * 0.21f) * std::cos(float(z) * 0.17f);
        }
    data->GetHeightmap().SetHeights(0, 0, 513, 513, heights.data(), false);
    TerrainInstance& terrain = NewInstance(data);
    terrain.SetMaterialTemplate(PPtr<Tovix::Material>(Unlit("Test/Red", "\"Queue\" = \"Geometry\"", "(1,0,0,1)")));
    terrain.m_HeightmapPixelError = 2.0f;
    TerrainManager& manager = *static_cast<TerrainManager*>(GetITerrainManager());
    manager.AddTerrainAndSetActive(&terrain);
    // Down at an angle (cracks between patches are vertical) onto the middle,
    // the frame filled with ground: what shows the clear colour is a hole.
    Camera& camera = FrameCamera(Vector3f(256, 80, 100), 40);
    const std::vector<std::array<int, 4>> lod = Frame(camera);
    // Counts drawn nodes by level. The 32 by 32 finest patches halve to a single one in five
    // steps, so levels 0 to 5 fit in the eight entries.
    int drawnLevels[8] = {};
    ASSERT_EQ(1u, terrain.GetRenderers().size());
    for (const QuadTreeNode& node : terrain.GetRenderers()[0].terrain->GetQuadtree())
        if (node.visibility == QuadTreeNode::kDrawn)
            ++drawnLevels[node.level];
    int levels = 0;
    for (int count : drawnLevels)
        levels += count > 0 ? 1 : 0;
    // Cracks arise where patches of different levels meet, so a frame drawn at one level would
    // pass the crack check without testing anything.
    EXPECT_GE(levels, 3) << "a mix of levels is drawn";
    // Taken out before the reference frame, or the level-of-detail terrain would be drawn into it
    // again and hide differences.
    manager.RemoveTerrain(&terrain);
    terrain.Flush();

    // The silhouette: every finest patch at full resolution on all edges.
    TerrainRenderer& whole = NewRenderer(data);
    std::vector<Mesh*> meshes = whole.GetMeshPatches();
    ASSERT_EQ(size_t(32 * 32), meshes.size());
    Matrix4x4f identity;
    identity.SetIdentity();
    // Queues the patches on the same camera, with the same red material, so the two frames differ
    // in geometry alone.
    for (Mesh* mesh : meshes)
        AddMeshIntermediateRenderer(identity, mesh, terrain.GetMaterialTemplate(), 0, false, false, 0,
                                    &camera.GetIntermediateRenderers());
    const std::vector<std::array<int, 4>> full = Frame(camera);
    // The meshes belong to this test, and they can go only after the frame, because the queued
    // renderers draw from them.
    for (Mesh* mesh : meshes)
        DestroySingleObject(mesh);

    int silhouette = 0, cracks = 0, differ = 0;
    for (int y = 1; y + 1 < kFrameSize; ++y)
        for (int x = 1; x + 1 < kFrameSize; ++x)
        {
            const size_t i = size_t(x + kFrameSize * y);
            // Counted over the whole frame except its one-pixel border, outline included, before
            // the stricter test below narrows things down.
            differ += IsRed(full[i]) != IsRed(lod[i]) ? 1 : 0;
            // Away from the outline, which the patches' heights move a little.
            bool inside = true;
            // A pixel counts as inside when the 7 by 7 block around it is red in the reference
            // frame. Clamping repeats edge pixels where the block sticks out of the frame.
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                {
                    const int px = std::clamp(x + dx, 0, kFrameSize - 1), py = std::clamp(y + dy, 0, kFrameSize - 1);
                    inside = inside && IsRed(full[size_t(px + kFrameSize * py)]);
                }
            if (!inside)
                continue;
            ++silhouette;
            cracks += IsBlue(lod[i]) ? 1 : 0;
        }
    // Requires more than 16384 inside pixels. If the terrain were missing from the reference
    // frame, there would be no place to look for cracks and the zero below would mean nothing.
    EXPECT_GT(silhouette, kFrameSize * kFrameSize / 4);
    EXPECT_EQ(0, cracks);
    // At most 327 of the 65536 pixels may change between red and not red, which leaves room for
    // small shifts of the outline.
    EXPECT_LE(differ, kFrameSize * kFrameSize / 200);
}

TEST_F(TerrainGLTest, NearPatchesDrawTheSplatPassAndFarOnesTheBasemap)
{
    TerrainData* data = NewTerrainData(129, 512, 60);
    TerrainInstance& terrain = NewInstance(data);
    terrain.m_HeightmapPixelError = 1.0f;
    // The returned material is not needed: the call is made to register the shader, so that the
    // BaseMapShader dependency below can find it by name.
    Unlit("Test/FarBasemap", "\"Queue\" = \"Geometry\"", "(1,0,0,1)");
    // The SplatCount tag makes this a splat template. It names itself as add-pass shader, so
    // further passes would be green too, and red can come from the basemap shader alone.
    terrain.SetMaterialTemplate(PPtr<Tovix::Material>(
        Unlit("Test/NearSplat", "\"Queue\" = \"Geometry\" \"SplatCount\" = \"4\"", "(0,1,0,1)",
              "Dependency \"AddPassShader\" = \"Test/NearSplat\" Dependency \"BaseMapShader\" = \"Test/FarBasemap\"")));
    // The camera stands just outside the near edge of a terrain 512 long, so patches on both sides
    // of this distance are in view.
    terrain.m_BasemapDistance = 100.0f;
    TerrainManager& manager = *static_cast<TerrainManager*>(GetITerrainManager());
    manager.AddTerrainAndSetActive(&terrain);
    Camera& camera = FrameCamera(Vector3f(256, 60, -5), 8);
    const std::vector<std::array<int, 4>> pixels = Frame(camera);
    // The bottom of the frame looks at the near edge, the middle far away.
    const std::array<int, 4> near = pixels[size_t(128 + kFrameSize * 4)];
    // Row 120 lies just below the middle of the frame, row 4 near its bottom. Both samples are in
    // column 128, so they differ in distance and not in direction to the side.
    const std::array<int, 4> far = pixels[size_t(128 + kFrameSize * 120)];
    // Green must be high and red low, so a blue background pixel fails as well as one drawn with
    // the wrong material.
    EXPECT_GT(near[1], 200) << near[0] << " " << near[1] << " " << near[2];
    EXPECT_LT(near[0], 50);
    EXPECT_GT(far[0], 200) << far[0] << " " << far[1] << " " << far[2];
    EXPECT_LT(far[1], 50);
    manager.RemoveTerrain(&terrain);
}
