/*
 * Runs whole frames through PlayerLoop on a recording graphics device and checks what a frame does
 * for queued screenshots, blit presents, GUI repaints and game-service callbacks. The fixture puts
 * its own screen, device and scripting objects behind global pointers, and TearDown clears those
 * pointers again. A typical test queues some work, runs Frame, which moves the fake clock and
 * enters the loop with rendering on, and then reads back the device's call list, the created files
 * or the recorded script calls. Since the counts are taken per frame, earlier records have to be
 * cleared or allowed for before the frame being measured.
 */
#include "PlatformDependent/Linux/GameCenter/GameCenterCallbacks.h"
#include "Runtime/Camera/CameraScreenshotScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/LowerResBlitTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/PresentBlitMaterial.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/MiscCore/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"
#include "Runtime/Misc/Tests/Player/TestGUIParticipant.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The expected capture rectangle "0 0 64 32" and the blit texture's size both follow from these
// two numbers, so they change together.
class SizedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 64; }
    int GetHeight() const override { return 32; }
};

// Both call forms append to one list, so the order of callbacks can be compared whether or not
// they carry an array.
class CountingScripting : public GameCenter::GameCenterScripting
{
public:
    void CallStaticMethod(const char* method, int) override { calls.push_back(method); }
    void CallStaticMethodWithArray(const char* method, const char*, int) override { calls.push_back(method); }
    ScriptingObjectPtr CreateBlankUserImage() override { return nullptr; }
    std::vector<std::string> calls;
};

// What the frame does for screenshots and the game service.
class PlayerLoopServices : public testing::Test
{
protected:
    void SetUp() override
    {
        SetScreenManager(&m_Screen);
        // As the screen manager tells the render manager of its size.
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->SetWindowRect(Rectf(0, 0, 64, 32));
        SetGfxDevice(&m_Device);
        GameCenter::SetGameCenterScripting(&m_Scripting);
    }
    void TearDown() override
    {
        // The globals hold the addresses of fixture members, so they are cleared before those
        // members are destroyed.
        GameCenter::SetGameCenterScripting(nullptr);
        GameCenter::ClearGameCenterCallbacks();
        SetGfxDevice(nullptr);
        SetScreenManager(nullptr);
    }
    // Rendering is on in both modes; batchMode alone decides whether the frame is a windowed one.
    void Frame(bool batchMode)
    {
        m_Clock.Advance(0.02);
        PlayerLoop(batchMode, true, nullptr);
    }

    // Declared first and so destroyed last, which keeps the clock in place for the whole life of
    // the managers.
    FakeClock m_Clock;
    PlayerFrameManagers m_Managers;
    SizedScreen m_Screen;
    RecordingGfxDevice m_Device;
    CountingScripting m_Scripting;
    TempFolder m_Temp;
};

TEST_F(PlayerLoopServices, AQueuedScreenshotIsReadFromTheDeviceAtTheEndOfTheFrame)
{
    for (bool batchMode : {true, false})
    {
        const std::string path = m_Temp / (batchMode ? "batch.png" : "window.png");
        QueueScreenshot(path, 0);
        // Drops the calls of the previous pass, so that the count of 1 covers this frame alone.
        m_Device.ClearCalls();
        Frame(batchMode);
        EXPECT_FALSE(IsScreenshotQueued());
        EXPECT_EQ(1, m_Device.CountCalls("CaptureScreenshot 0 0 64 32")) << batchMode;
        EXPECT_TRUE(IsFileCreated(path)) << batchMode;
    }
}

// Devices that present through a blit get the blit texture at the screen's
// size before each present; others never make one.
TEST_F(PlayerLoopServices, ABlitPresentSizesTheBlitTextureToTheScreen)
{
    InstallBlitTextureFactory();
    InstallPresentBlitMaterial();
    Frame(false);
    EXPECT_FALSE(m_Screen.HasBlitTexture()) << "this device presents directly";

    // This device presents a frame at the start of the next.
    gGraphicsCaps.usesPresentBlit = true;
    m_Device.ClearCalls();
    // The second of these frames presents what the first drew, and its own drawing is still
    // waiting when the calls are counted, hence one PresentFrame for two frames.
    Frame(false);
    Frame(false);
    // Switched off before the ASSERT below, which returns from the test on failure and would leave
    // the global flag on for later tests.
    gGraphicsCaps.usesPresentBlit = false;
    ASSERT_TRUE(m_Screen.HasBlitTexture());
    LowerResBlitTexture* texture = m_Screen.GetBlitTexture();
    EXPECT_EQ(64, texture->GetDataWidth());
    EXPECT_EQ(32, texture->GetDataHeight());
    EXPECT_EQ(1, m_Device.CountCalls("PresentFrame"));

    DestroySingleObject(texture);
    SetBlitMaterialPreparer(nullptr);
    SetBlitTextureFactory(nullptr);
}

int gRepaints = 0;

bool CountRepaints(void*, int, int)
{
    // Participants are called for other event types too, so only repaints are counted.
    if (GetGUIState().m_CurrentEvent->type == InputEvent::kRepaint)
        ++gRepaints;
    return false;
}

// Each tile of a super-size shot is drawn as the frame is, GUI included:
// without it a shot of a menu showed the scene alone.
// Both through the frame's own drawing and through the player's scene alone.
TEST_F(PlayerLoopServices, SuperSizeTilesRepaintTheGUI)
{
    for (ScreenshotFrameDrawer drawer : {&DrawFrameContents, ScreenshotFrameDrawer(nullptr)})
    {
        SetScreenshotFrameDrawer(drawer);
        TestGUIParticipant gui(&gRepaints, &CountRepaints);

        // An uncounted frame, so that work done only in a first frame stays out of the baseline.
        Frame(false);
        gRepaints = 0;
        Frame(false);
        EXPECT_EQ(1, gRepaints) << "a frame without a shot";

        const std::string path = m_Temp / "large.png";
        QueueScreenshot(path, 2);
        gRepaints = 0;
        Frame(false);
        // Size 2 splits the shot into 2 x 2 tiles with one repaint each; with the frame's own
        // repaint that makes 5.
        EXPECT_EQ(1 + 4, gRepaints) << "the frame, then its four tiles" << (drawer ? "" : ", by the scene");
        EXPECT_TRUE(IsFileCreated(path));
        // Both drawers write the same path, so a file left by the first would satisfy the second's
        // check.
        DeleteFileOrDirectory(path);
    }
    SetScreenshotFrameDrawer(nullptr);
}

// During a super-size shot only textures with mip maps are biased; every
// bias is back once it is written.
TEST_F(PlayerLoopServices, SuperSizeLowersTheMipBiasOfTexturesWithMipMapsOnly)
{
    Texture2D* withMips = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    withMips->Reset();
    // The two textures differ in the mip map flag alone, so a difference in bias can only come
    // from that.
    withMips->InitTexture(8, 8, 4, Texture2D::kMipmapMask, 1);
    Texture2D* withoutMips = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    withoutMips->Reset();
    withoutMips->InitTexture(8, 8, 4, 0, 1);
    ASSERT_TRUE(withMips->HasMipMap());
    ASSERT_FALSE(withoutMips->HasMipMap());
    ScreenshotScene* scene = GetInstalledScreenshotScene();
    ASSERT_NE(nullptr, scene);
    scene->BeginSuperSizeTextureSettings(2);
    EXPECT_FLOAT_EQ(-2.0f, withMips->GetSettings().m_MipBias);
    EXPECT_FLOAT_EQ(0.0f, withoutMips->GetSettings().m_MipBias);
    scene->RestoreTextureSettings();
    EXPECT_FLOAT_EQ(0.0f, withMips->GetSettings().m_MipBias);
    DestroySingleObject(withMips);
    DestroySingleObject(withoutMips);
}

TEST_F(PlayerLoopServices, OneGameServiceNotificationPerFrame)
{
    GameCenter::TriggerCallbackOnMainThread("A");
    GameCenter::TriggerCallbackOnMainThread("B", 1);
    GameCenter::TriggerCallbackOnMainThread("C", 0);
    std::vector<size_t> counts;
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame(true);
        counts.push_back(m_Scripting.calls.size());
    }
    // Each frame hands over one callback in the order queued; the fourth finds the queue empty, so
    // the count stays at 3.
    EXPECT_EQ(std::vector<size_t>({1, 2, 3, 3}), counts);
    EXPECT_EQ(std::vector<std::string>({"A", "B", "C"}), m_Scripting.calls);
}
} // namespace
