// The skybox drawn by the GL device on EGL: a six-sided sky of six solid
// colours behind a camera's frame, each face seen along its axis, and the
// scene in front of it.

#include "Runtime/Camera/CameraRenderTextureServices.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"

#include <array>
#include <cstdlib>

namespace
{
const int kSkyboxFrameSize = 64;

// Fixture that swaps its own RenderSettings, holding a six-pass sky material, into the manager
// context and gives tests a square target to render into. A test renders with its camera, then
// calls Centre to read back the middle pixel.
class SkyboxGL : public RenderLoopFrameTest
{
protected:
    void SetUp() override
    {
        RenderLoopFrameTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // again here before the setup goes on.
        if (IsSkipped())
            return;
        if (!gGraphicsCaps.hasRenderToTexture)
        {
            GTEST_SKIP() << "no render textures";
        }
        InstallCameraRenderTextureServices();
        // Kept so that TearDown can put it back; otherwise the context would go on pointing at
        // this fixture's settings after the test.
        m_SavedSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
        settings = Make<RenderSettings>();
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        // Face i (+z, -z, +x, -x, +y, -y) in its own colour.
        std::string text = "Shader \"Test/SixSided\" { SubShader { Tags { \"Queue\" = \"Background\" } ";
        const char* colors[6] = {"(1,0,0,1)", "(0,1,0,1)", "(0,0,1,1)", "(1,1,0,1)", "(1,0,1,1)", "(0,1,1,1)"};
        // Pass order is face order: the third colour, blue, is pass 2 and so the +x face. The
        // passes write no depth, so the sky cannot hide geometry drawn after it.
        for (const char* color : colors)
            text += std::string("Pass { Lighting Off ZWrite Off Cull Off Fog { Mode Off } Color ") + color + " } ";
        settings->SetSkyboxMaterial(MakeMaterial(MakeShader(text + "} }")));
        target = Make<RenderTexture>();
        target->SetWidth(kSkyboxFrameSize);
        target->SetHeight(kSkyboxFrameSize);
        target->SetDepthFormat(kDepthFormat24);
        // A fatal failure here keeps the test body from running, though TearDown still runs.
        ASSERT_TRUE(target->Create());
    }
    void TearDown() override
    {
        if (m_GL.IsValid())
        {
            // The target is unbound before the buffer manager is cleaned up, as Centre leaves it
            // active.
            RenderTexture::SetActive(nullptr);
            GetRenderBufferManager().Cleanup();
            SetManagerPtrInContext(ManagerContext::kRenderSettings, m_SavedSettings);
        }
        RenderLoopFrameTest::TearDown();
    }
    // Binds the target itself, so it can be called straight after a render, and drops alpha from
    // the pixel at (32, 32).
    std::array<int, 3> Centre()
    {
        RenderTexture::SetActive(target);
        const std::array<int, 4> p = ReadPixel(kSkyboxFrameSize / 2, kSkyboxFrameSize / 2);
        return {p[0], p[1], p[2]};
    }

    RenderTexture* target = nullptr;
    RenderSettings* settings = nullptr;

private:
    Object* m_SavedSettings = nullptr;
};
} // namespace

TEST_F(SkyboxGL, EachDirectionSeesItsFaceBehindTheScene)
{
    Camera& camera = NewListeningCamera();
    camera.SetClearFlags(kCameraClearSkybox);
    camera.SetTargetTexture(target);
    // Away from the origin, so a sky that failed to follow the camera's position could show up as
    // a wrong colour.
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(30, -20, 10));
    // A quarter turn in radians. Yaw q turns the view from +z to +x, and pitch -q turns it up to
    // +y.
    const float q = 1.5707963f;
    struct Case
    {
        Vector3f euler;
        std::array<int, 3> expected;
    };
    const Case cases[] = {{{0, 0, 0}, {255, 0, 0}},  {{0, 2 * q, 0}, {0, 255, 0}}, {{0, q, 0}, {0, 0, 255}},
                          {{0, -q, 0}, {255, 255, 0}}, {{-q, 0, 0}, {255, 0, 255}}, {{q, 0, 0}, {0, 255, 255}}};
    // Neighbouring cases expect different colours, so a frame left over from the previous case
    // would fail.
    for (const Case& c : cases)
    {
        camera.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(c.euler));
        camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        const std::array<int, 3> actual = Centre();
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(c.expected[i] - actual[i]), 1) << "looking " << c.euler.x << " " << c.euler.y << " channel " << i;
    }

    // A quad in front covers the sky.
    camera.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, 0, 0)));
    Tovix::Material* grey = MakeMaterial(MakeShader("Shader \"Test/Grey\" { SubShader { Pass { Lighting Off Cull Off Color (0.5,0.5,0.5,1) } } }"));
    // With the camera at z = 10 facing +z, the quad sits 5 units straight ahead and covers the
    // centre pixel.
    TestRenderer& quad = NewRenderer(Vector3f(30, -20, 15), {grey});
    quad.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.01f)));
    Renderer::UpdateAllRenderersInternal();
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    const std::array<int, 3> covered = Centre();
    // Half intensity is 0.5 * 255 = 127.5, which may land on 127 or 128, hence the tolerance.
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(128 - covered[i]), 2) << "channel " << i;
    // GL holds an error flag until it is read, so this check can also reveal an error raised by an
    // earlier render.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
