// What render textures see of cameras: camera-relative temporary buffers
// follow the render manager's current camera, the back buffer takes the
// window rectangle, neither exists without a render manager, and grab
// passes copy the current camera's rectangle into a pooled texture.

#include "Runtime/Camera/CameraGrabPassHost.h"
#include "Runtime/Camera/CameraRenderTextureServices.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Runtime/GrabPass.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/Tests/RenderTextureTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Drives temporary buffers, back buffer activation and grab passes through the installed camera
// services, and checks them by buffer sizes, pool counts and the calls the recording device notes.
// The current camera, the render manager and the buffer pool are shared by the process, so SetUp
// remembers or creates them and TearDown puts them back. A test picks the current camera first,
// since sizes of zero or below are worked out from it, and clears the recorded calls just before
// the step it counts.
class CameraRenderTextureServicesTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        // As the camera class leaves them; other tests install stubs.
        InstallCameraRenderTextureServices();
        InstallCameraGrabPassHost();
        Tessaline::InitTessaline();
        // A pool that already exists belongs to someone else. m_OwnPool makes TearDown destroy the
        // pool only if it was made here.
        if (GetRenderBufferManagerPtr() == nullptr)
        {
            RenderBufferManager::InitRenderBufferManager();
            m_OwnPool = true;
        }
        m_SavedCamera = GetRenderManager().GetCurrentCameraPtr();
    }
    void TearDown() override
    {
        // Grabs still held go back to the pool before the pool is cleaned up.
        Tessaline::ClearGrabPassFrameState();
        // One test takes the render manager down, so it may be absent here if that test stopped
        // early.
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetCurrentCamera(m_SavedCamera);
        GetRenderBufferManager().Cleanup();
        if (m_OwnPool)
            RenderBufferManager::CleanupRenderBufferManager();
        RenderTextureTest::TearDown();
        // Installed again after the base class is done, so that later tests find the camera's
        // services.
        InstallCameraRenderTextureServices();
    }

    static RenderTexture* Temp(int width, int height)
    {
        return GetRenderBufferManager().GetTempBuffer(width, height, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteDefault);
    }

    // A camera covering the left half of the window.
    Camera& HalfWindowCamera()
    {
        Camera& camera = NewCamera();
        camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
        // The instance ID is kept and not the pointer, because a test may destroy the camera
        // itself. The ID then finds nothing and the destructor skips it.
        m_Cameras.push_back(camera.GetGameObject().GetInstanceID());
        return camera;
    }

    ~CameraRenderTextureServicesTest() override
    {
        for (int id : m_Cameras)
            if (Object* go = Object::IDToPointer(id))
                DestroyHierarchy(*static_cast<Tovix::GameObject*>(go));
    }

private:
    Camera* m_SavedCamera = nullptr;
    bool m_OwnPool = false;
    std::vector<int> m_Cameras;
};
} // namespace

TEST_F(CameraRenderTextureServicesTest, CameraRelativeBuffersFollowTheCurrentCamera)
{
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    Camera& camera = HalfWindowCamera();

    GetRenderManager().SetCurrentCamera(nullptr);
    EXPECT_EQ(nullptr, Temp(-2, -2)) << "no current camera";

    GetRenderManager().SetCurrentCamera(&camera);
    // A size of -2 asks for half the camera's rectangle: the camera covers 320 by 480, so the
    // buffer is 160 by 240. A size of 0 asks for the whole rectangle.
    RenderTexture* half = Temp(-2, -2);
    ASSERT_NE(nullptr, half);
    EXPECT_EQ(160, half->GetWidth());
    EXPECT_EQ(240, half->GetHeight());
    RenderTexture* whole = Temp(0, 0);
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(320, whole->GetWidth());
    EXPECT_EQ(480, whole->GetHeight());

    DestroyHierarchy(camera.GetGameObject());
    EXPECT_EQ(nullptr, Temp(-2, -2)) << "a destroyed current camera is none";
}

TEST_F(CameraRenderTextureServicesTest, TheBackBufferTakesTheWindowRectangleOnlyWithARenderManager)
{
    // The recording device has the OpenGL texture origin: nothing is flipped.
    ScopedWindowRect window(Rectf(10.0f, 20.0f, 300.0f, 200.0f));
    RenderTexture* rt = MakeRT(64, 64);
    RenderTexture::SetActive(rt);
    // The calls made for activating the texture are dropped, so what follows counts the switch
    // back to the screen alone.
    device.ClearCalls();
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(1u, Calls("SetViewport 10 20 300 200").size());

    // As in a process whose graphics settings have not made one.
    RenderManager::CleanupClass();
    Rectf rect;
    IRenderTextureCameraServices* services = GetRenderTextureCameraServices();
    // The services stay installed without a render manager; they report failure and leave it to
    // the caller to go on without a rectangle.
    ASSERT_NE(nullptr, services);
    EXPECT_FALSE(services->GetWindowRect(rect));
    EXPECT_FALSE(services->GetCurrentCameraRect(rect));
    RenderTexture::SetActive(rt);
    device.ClearCalls();
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_TRUE(Calls("SetViewport").empty()) << "the viewport is left alone";
    EXPECT_EQ(nullptr, Temp(-1, -1));
    Tessaline::ApplyGrabPass(-1);
    EXPECT_EQ(0, device.CountCalls("GrabIntoRenderTexture"));
    // Has to run before the test ends: the destructor of window sets the rectangle on the render
    // manager.
    RenderManager::InitializeClass();
}

TEST_F(CameraRenderTextureServicesTest, AGrabPassCopiesTheCurrentCamerasRectangleIntoAPooledTexture)
{
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    Camera& camera = HalfWindowCamera();
    RenderBufferManager& pool = GetRenderBufferManager();

    GetRenderManager().SetCurrentCamera(nullptr);
    device.ClearCalls();
    Tessaline::ApplyGrabPass(-1);
    EXPECT_EQ(0, device.CountCalls("GrabIntoRenderTexture")) << "outside camera rendering nothing is grabbed";
    EXPECT_EQ(0u, pool.GetTakenCount());

    Tessaline::FastPropertyName grabName;
    grabName.Init("_GrabTexture");
    // A placement left from an earlier binding of the name.
    Tessaline::g_GlobalProperties->SetTextureScale(grabName, 2.0f, 3.0f);

    GetRenderManager().SetCurrentCamera(&camera);
    Tessaline::ApplyGrabPass(-1);
    // One texture is out on loan for the grab. It stays taken until the frame state is cleared.
    ASSERT_EQ(1u, pool.GetTakenCount());
    const std::vector<std::string> grabs = Calls("GrabIntoRenderTexture");
    ASSERT_EQ(1u, grabs.size());
    // The camera fills the left half, so the copied area starts at 0, 0 and measures 320 by 480.
    EXPECT_NE(std::string::npos, grabs[0].find(" 0 0 320 480")) << grabs[0];

    const Tessaline::TexEnv* published = Tessaline::g_GlobalProperties->GetTexEnv(grabName);
    ASSERT_NE(nullptr, published);
    const RenderTexture* texture = dynamic_cast<const RenderTexture*>(static_cast<Tovix::Texture*>(published->GetTexture()));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(320, texture->GetWidth());
    EXPECT_EQ(480, texture->GetHeight());
    EXPECT_EQ(1, texture->GetSettings().m_FilterMode) << "bilinear";
    const Tessaline::PropertySheet::TextureProperty* property = Tessaline::g_GlobalProperties->GetTextureProperty(grabName);
    ASSERT_NE(nullptr, property);
    ASSERT_NE(nullptr, property->scaleOffset);
    // The first two numbers are the scale and the last two the offset. The scale of 2 and 3 set
    // above would stretch the lookup into the grabbed picture if it were left in place.
    EXPECT_EQ(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), *property->scaleOffset) << "the grab is placed whole";

    // The render loop gives the camera's grabs back after it.
    Tessaline::ClearGrabPassFrameState();
    // The texture is back in the pool and ready for reuse, not destroyed.
    EXPECT_EQ(0u, pool.GetTakenCount());
    EXPECT_EQ(1u, pool.GetFreeCount());

    // Into a render texture the grab takes the texture's size.
    RenderTexture::SetActive(MakeRT(64, 32));
    Tessaline::ApplyGrabPass(-1);
    // The property is looked up again because the second grab publishes another texture. The
    // camera's viewport is still half wide, yet the grab is 64 across and not 32.
    published = Tessaline::g_GlobalProperties->GetTexEnv(grabName);
    texture = dynamic_cast<const RenderTexture*>(static_cast<Tovix::Texture*>(published->GetTexture()));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(64, texture->GetWidth());
    EXPECT_EQ(32, texture->GetHeight());
}
