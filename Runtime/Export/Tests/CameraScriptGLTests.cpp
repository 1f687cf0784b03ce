// A script's render calls on the GL device (EGL surfaceless): the camera
// binds its own target texture, clears it to its background colour and, for
// the screen, leaves the screen bound again.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderTextureServices.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Misc/GameObjectDestruction.h"

namespace
{
// Runs the real camera and render texture code on the GL device owned by GLDeviceTest. The two
// lists record what a test makes, so that TearDown can destroy it while that device is still
// installed.
class CameraScriptGL : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so this one
        // has to stop by itself before it uses a device that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetGfxDevice(&Device());
        InstallCameraRenderTextureServices();
        // The rectangle belongs to the global render manager, not to the fixture, so the old value
        // is kept before it is replaced.
        savedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 64, 64));
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // Cameras go before the textures they may target, and both go before the device is
            // taken away, since a texture's surfaces live on it.
            for (Tovix::GameObject* go : objects)
                DestroyObjectHighLevel(go);
            for (RenderTexture* texture : textures)
                DestroySingleObject(texture);
            RenderTexture::SetActive(nullptr);
            GetRenderManager().SetCurrentCamera(nullptr);
            GetRenderManager().SetWindowRect(savedWindow);
            SetGfxDevice(nullptr);
        }
        GLDeviceTest::TearDown();
    }

    // The culling mask of 0 leaves no layer to draw, so the background colour is the one thing the
    // camera can put into its target.
    Camera& NewSolidCamera(const ColorRGBAf& background)
    {
        Tovix::GameObject& go = CreateTestGameObject("camera");
        objects.push_back(&go);
        Camera* camera = static_cast<Camera*>(Object::Produce(ClassID(Camera), 0, kMemBaseObject, kCreateObjectDefault));
        camera->Reset();
        go.AddComponentInternal(camera);
        camera->AwakeFromLoad(kDefaultAwakeFromLoad);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(background);
        camera->SetCullingMask(0);
        return *camera;
    }
    // Width and height are set before the texture is created on the device; the tests call Create
    // themselves and assert that it worked.
    RenderTexture& NewTarget()
    {
        RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->SetWidth(16);
        texture->SetHeight(16);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        textures.push_back(texture);
        return *texture;
    }
    // ReadPixel reads from whatever is bound, so the texture is made active first, and it stays
    // active afterwards. Pixel 8 is the middle of the 16 set in NewTarget.
    std::array<int, 4> CentreOf(RenderTexture& texture)
    {
        RenderTexture::SetActive(&texture);
        return ReadPixel(8, 8);
    }

    Rectf savedWindow;
    std::vector<Tovix::GameObject*> objects;
    std::vector<RenderTexture*> textures;
};
} // namespace

TEST_F(CameraScriptGL, RenderFromAScriptDrawsIntoTheCamerasTargetTexture)
{
    if (!gGraphicsCaps.hasRenderToTexture)
    {
        GTEST_SKIP() << "no render textures";
    }
    for (const char* call : {"RenderCamera", "RenderCameraDontRestore"})
    {
        SCOPED_TRACE(call);
        // A fresh target and camera in each round keep the second call from passing on pixels that
        // the first one left.
        RenderTexture& target = NewTarget();
        ASSERT_TRUE(target.Create());
        Camera& camera = NewSolidCamera(ColorRGBAf(0, 1, 0, 1));
        camera.SetTargetTexture(&target);
        // With the screen bound before the call, green in the target shows that the camera bound
        // the texture itself.
        RenderTexture::SetActive(nullptr);
        CallProbe(call, {WrapperOf(&camera)});
        const std::array<int, 4> centre = CentreOf(target);
        EXPECT_EQ(0, centre[0]);
        EXPECT_EQ(255, centre[1]) << "cleared to the camera's background";
        EXPECT_EQ(0, centre[2]);
    }
}

TEST_F(CameraScriptGL, SetupCurrentWithoutCameraBindsTheScreenAgain)
{
    if (!gGraphicsCaps.hasRenderToTexture)
    {
        GTEST_SKIP() << "no render textures";
    }
    RenderTexture& target = NewTarget();
    ASSERT_TRUE(target.Create());
    Camera& camera = NewSolidCamera(ColorRGBAf(1, 0, 0, 1));
    camera.SetTargetTexture(&target);
    // This call leaves the camera current and its target active, which gives the null call below
    // something to undo.
    EXPECT_EQ(WrapperOf(&camera), CallProbe("SetupCurrentThenCurrent", {WrapperOf(&camera)}));
    EXPECT_EQ(&target, RenderTexture::GetActive()) << "the camera's own target";
    EXPECT_EQ(nullptr, CallProbe("SetupCurrentThenCurrent", {nullptr}));
    EXPECT_EQ(nullptr, RenderTexture::GetActive()) << "the screen";
    EXPECT_EQ(nullptr, GetRenderManager().GetCurrentCameraPtr());
}
