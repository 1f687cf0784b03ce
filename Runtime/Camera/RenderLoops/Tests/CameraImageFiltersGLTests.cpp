// A camera's image filters in whole frames drawn by the GL device on EGL
// into a 256 x 256 target texture and read back: a final filter inverts the
// frame, an after-opaque filter inverts only what stands before the
// transparent geometry, a camera on the screen composites through a copy
// of what the screen holds, and textures a camera script destroys mid-render.

#include "Runtime/Camera/CameraRenderTextureServices.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"

#include <array>
#include <cstdlib>

namespace
{
const int kFrameSize = 256;

Tovix::Material* gInvert = nullptr;

void InvertFilter(Object*, RenderTexture* source, RenderTexture* destination)
{
    ImageFilters::Blit(source, destination, gInvert, -1, true);
}

class CameraImageFiltersGL : public RenderLoopFrameTest
{
protected:
    void SetUp() override
    {
        RenderLoopFrameTest::SetUp();
        if (IsSkipped())
            return;
        if (!gGraphicsCaps.hasRenderToTexture || gGraphicsCaps.npotRT == 0)
        {
            GTEST_SKIP() << "no non-power-of-two render textures";
        }
        InstallCameraRenderTextureServices();
        m_SavedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        ScriptMapper* mapper = Make<ScriptMapper>();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        mapper->AddShader(*MakeShader(FindBuiltinShaderText("Internal-BlitCopy.shader")));
        gInvert = MakeMaterial(MakeShader(R"(Shader "Test/Invert" {
            Properties { _MainTex ("Base", 2D) = "white" {} }
            SubShader { Pass {
                ZTest Always Cull Off ZWrite Off Fog { Mode Off } Lighting Off
                BindChannels { Bind "vertex", vertex Bind "texcoord", texcoord }
                SetTexture [_MainTex] { combine one - texture }
            } }
        })"));
        target = Make<RenderTexture>();
        target->SetWidth(kFrameSize);
        target->SetHeight(kFrameSize);
        target->SetDepthFormat(kDepthFormat24);
        ASSERT_TRUE(target->Create());
    }
    void TearDown() override
    {
        if (m_GL.IsValid())
        {
            RenderTexture::SetActive(nullptr);
            // The pool's textures hold surfaces of this test's device.
            GetRenderBufferManager().Cleanup();
            if (Tovix::Material* copy = ImageFilters::GetBlitCopyMaterial())
                made.push_back(copy->GetInstanceID());
            SetManagerPtrInContext(ManagerContext::kScriptMapper, m_SavedMapper);
        }
        gInvert = nullptr;
        RenderLoopFrameTest::TearDown();
    }

    // Looking along +z into the target, cleared to (51, 102, 153).
    Camera& FrameCamera()
    {
        Camera& camera = NewListeningCamera();
        camera.SetTargetTexture(target);
        camera.SetBackgroundColor(ColorRGBAf(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1));
        return camera;
    }
    // A 2 x 2 quad at (x, y, z) of one colour, its front facing the camera.
    void Quad(float x, float y, float z, const char* queue, const char* state, const char* color)
    {
        Tovix::Material* material = MakeMaterial(MakeShader(std::string("Shader \"Test/Quad\" { SubShader { Tags { \"Queue\" = \"") +
                                                            queue + "\" } Pass { Lighting Off " + state + " Color " + color + " } } }"));
        TestRenderer& renderer = NewRenderer(Vector3f(x, y, z), {material});
        renderer.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.01f)));
        renderer.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, 3.14159265f, 0)));
        Renderer::UpdateAllRenderersInternal();
    }
    std::array<int, 4> PixelAt(Camera& camera, const Vector3f& world)
    {
        const Vector3f screen = camera.WorldToScreenPoint(world);
        RenderTexture::SetActive(target);
        return ReadPixel(int(screen.x), int(screen.y));
    }
    std::array<int, 4> Pixel(int x, int y)
    {
        RenderTexture::SetActive(target);
        return ReadPixel(x, y);
    }
    static void ExpectColor(std::array<int, 3> expected, std::array<int, 4> actual, int tolerance = 1)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(expected[i] - actual[i]), tolerance)
                << "channel " << i << ": " << actual[i] << " not " << expected[i];
    }

    RenderTexture* target = nullptr;

private:
    Object* m_SavedMapper = nullptr;
};
} // namespace

TEST_F(CameraImageFiltersGL, AnInvertingFinalFilterInvertsTheFrame)
{
    Camera& camera = FrameCamera();
    Quad(0, 0, 6, "Geometry", "", "(1,0,0,1)");
    camera.AddImageFilter(ImageFilter(&camera, &InvertFilter));
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    ExpectColor({204, 153, 102}, Pixel(2, 2));
    ExpectColor({204, 153, 102}, Pixel(kFrameSize - 3, kFrameSize - 3));
    ExpectColor({0, 255, 255}, PixelAt(camera, Vector3f(0, 0, 6)));

    // Taken back, the next frame is the plain one.
    camera.RemoveImageFilter(ImageFilter(&camera, &InvertFilter));
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    ExpectColor({51, 102, 153}, Pixel(2, 2));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// OnPostRender destroys at once what a script reaches then: the active
// texture (the filters' intermediate the camera draws into), then makes
// render textures, which may take its memory. The intermediate lives until
// the render is over: the filter still inverts the frame into the target,
// and the pool takes nothing destroyed back.
TEST_F(CameraImageFiltersGL, AnIntermediateDestroyedByAScriptOutlivesTheRender)
{
    Camera& camera = FrameCamera();
    Quad(0, 0, 6, "Geometry", "", "(1,0,0,1)");
    camera.AddImageFilter(ImageFilter(&camera, &InvertFilter));
    int destroyedID = 0;
    CameraMessageAction() = [&](const std::string& message) {
        if (message != "OnPostRender" || destroyedID != 0)
            return;
        RenderTexture* active = RenderTexture::GetActive();
        ASSERT_NE(nullptr, active);
        ASSERT_NE(target, active) << "the camera draws into an intermediate";
        destroyedID = active->GetInstanceID();
        DestroyObjectHighLevel(active);
        for (int i = 0; i < 4; ++i)
        {
            RenderTexture* other = Make<RenderTexture>();
            other->SetWidth(kFrameSize);
            other->SetHeight(kFrameSize);
            ASSERT_TRUE(other->Create());
        }
    };
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    CameraMessageAction() = nullptr;
    ASSERT_NE(0, destroyedID);
    EXPECT_EQ(nullptr, Object::IDToPointer(destroyedID)) << "destroyed once the render was over";
    ExpectColor({204, 153, 102}, Pixel(2, 2));
    ExpectColor({0, 255, 255}, PixelAt(camera, Vector3f(0, 0, 6)));
    EXPECT_EQ(size_t(0), GetRenderBufferManager().GetTakenCount());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// The after-opaque filter inverts the cleared background and the opaque
// quad; the half-transparent quad drawn afterwards blends over the inverted
// image and is itself not inverted.
TEST_F(CameraImageFiltersGL, AnAfterOpaqueFilterRunsBeforeTheTransparentGeometry)
{
    Camera& camera = FrameCamera();
    Quad(0, 0, 6, "Transparent", "ZWrite Off Blend SrcAlpha OneMinusSrcAlpha", "(0,0,1,0.5)");
    camera.AddImageFilter(ImageFilter(&camera, &InvertFilter, false, true));
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    ExpectColor({204, 153, 102}, Pixel(2, 2));
    ExpectColor({102, 77, 179}, PixelAt(camera, Vector3f(0, 0, 6)), 2);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// A camera that draws into the back buffer without clearing its colour
// composites there: the chain starts from a copy of the screen and its last
// filter writes the screen.
TEST_F(CameraImageFiltersGL, AScreenCameraCompositesThroughACopyOfTheScreen)
{
    // The back buffer of the test context is 64 x 64.
    const int screen = 64;
    RenderManager& manager = GetRenderManager();
    const Rectf savedWindow = manager.GetWindowRect();
    manager.SetWindowRect(Rectf(0, 0, float(screen), float(screen)));
    RenderTexture::SetActive(nullptr);
    GetGfxDevice().SetViewport(0, 0, screen, screen);
    const float before[4] = {51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1};
    GetGfxDevice().Clear(kGfxClearColor | kGfxClearDepth, before, 1.0f, 0);

    Camera& camera = NewListeningCamera();
    camera.SetClearFlags(kCameraClearDepthOnly);
    camera.AddImageFilter(ImageFilter(&camera, &InvertFilter));
    ASSERT_TRUE(camera.GetUsesScreenForCompositing(false));
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");

    RenderTexture::SetActive(nullptr);
    ExpectColor({204, 153, 102}, ReadPixel(2, 2));
    ExpectColor({204, 153, 102}, ReadPixel(screen - 3, screen / 2));
    manager.SetWindowRect(savedWindow);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
