// The player, driven through its frame hook: the player tests run it in a
// child process copied into an application folder of their own.
//
//   player_test_child <scenario> [player options...]
//     load-level     loads level 1 at frame 3, quits at frame 6
//     cancel-quit    an object cancels the first quit; quits again later
//     signal         a terminate signal at frame 3
//     signal-twice   two terminate signals at frame 3
//     run-forever    frames until a signal arrives from outside
//     quality        changes the quality level, anti-aliasing and sync at
//                    frame 2; reports the screen's requests and switches
//     physics2d-*    the 2D physics scenarios (PlayerPhysics2DScenarios.h)
//     sample-sparks  the legacy particles of the sample game (PlayerSparksScenario.h)
//     hooks          at frame 2 names every hook and service entry the start-up left unset

#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerPhysics2DScenarios.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerSparksScenario.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Misc/FontServices.h"
#include "Runtime/Graphics/MeshDrawServices.h"
#include "Runtime/Graphics/ShaderDrawServices.h"
#include "Runtime/Graphics/Textures/RenderTextureCameraServices.h"
#include "Runtime/Graphics/Textures/TextureDeviceHooks.h"
#include "Runtime/Graphics/Transform/RectTransformHooks.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"

#include <csignal>
#include <cstring>
#include <string>

namespace
{
std::string s_Scenario;
int s_QuitMessages = 0;
int s_CancelFrame = -1;

// The quit listener: a mesh renderer, whose class the test gives a quit-message handler.
const int kListenerClassID = ClassID(MeshRenderer);

void OnQuitMessage(void*, int, MessageData&)
{
    ++s_QuitMessages;
    if (s_QuitMessages == 1)
    {
        printf_console("test: quit cancelled\n");
        SetInputQuitRequested(false);
    }
}

// Runs where the GUI manager starts: message identifiers exist, handlers are not built yet.
void RegisterQuitListener()
{
    Tovix::GameObject::RegisterMessageHandler(kListenerClassID, kPlayerQuit, &OnQuitMessage, kNoParameter);
}

void AddQuitListenerObject()
{
    Tovix::GameObject* go = static_cast<Tovix::GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    go->SetName("Quit Listener");
    Object* transform = Object::Produce(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault);
    transform->Reset();
    go->AddComponentInternal(static_cast<Tovix::Component*>(transform));
    go->AddComponentInternal(static_cast<Tovix::Component*>(Object::Produce(kListenerClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    go->Activate();
}

// The player's screen, made where the player makes it; it counts what it is asked.
int s_ResolutionRequests = 0;
int s_Switches = 0;
class CountingScreen : public ScreenManager
{
public:
    void RequestResolution(int width, int height, bool fullscreen, int refreshRate) override
    {
        ++s_ResolutionRequests;
        ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    }
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int) override
    {
        ++s_Switches;
        m_Width = width;
        m_Height = height;
        m_IsFullscreen = fullscreen;
        return true;
    }
};
ScreenManager* MakeCountingScreen()
{
    return new CountingScreen();
}

void ChangeTheSurfaceSettings()
{
    QualitySettings& quality = GetQualitySettings();
    const int requestsBefore = s_ResolutionRequests;
    s_Switches = 0;
    // A level like the current one but for its anti-aliasing.
    QualitySettings::QualitySetting other = quality.GetCurrent();
    other.antiAliasing = other.antiAliasing == 2 ? 4 : 2;
    quality.GetLevels().push_back(other);
    quality.SetCurrentIndex(int(quality.GetLevels().size()) - 1, true);
    quality.SetAntiAliasing(quality.GetCurrent().antiAliasing == 4 ? 8 : 4);
    quality.SetVSyncCount(quality.GetCurrent().vSyncCount == 2 ? 1 : 2);
    printf_console("test: resolution requests %d\n", s_ResolutionRequests - requestsBefore);
}

// Every entry of the tables the layers above fill in at start-up, by name.
void ReportUnsetHooks()
{
    const FontServices& fonts = GetFontServices();
    const PlayerSubsystemHooks& player = GetPlayerSubsystemHooks();
    const RectTransformHooks& rects = GetRectTransformHooks();
    const std::pair<const char*, bool> entries[] = {
        {"FontServices.flushTextMeshes", fonts.flushTextMeshes != nullptr},
        {"FontServices.applyToTextMeshes", fonts.applyToTextMeshes != nullptr},
        {"FontServices.invokeTextureRebuilt", fonts.invokeTextureRebuilt != nullptr},
        {"FontServices.materialMainTexture", fonts.materialMainTexture != nullptr},
        {"PlayerSubsystemHooks.initializePlayerConnection", player.initializePlayerConnection != nullptr},
        {"PlayerSubsystemHooks.installPlayerConnectionLogging", player.installPlayerConnectionLogging != nullptr},
        {"PlayerSubsystemHooks.initializeProfilerConnection", player.initializeProfilerConnection != nullptr},
        {"PlayerSubsystemHooks.cleanupPlayerConnection", player.cleanupPlayerConnection != nullptr},
        {"PlayerSubsystemHooks.createRenderBufferManager", player.createRenderBufferManager != nullptr},
        {"PlayerSubsystemHooks.cleanupTempRenderTextures", player.cleanupTempRenderTextures != nullptr},
        {"PlayerSubsystemHooks.cleanupRenderBufferManager", player.cleanupRenderBufferManager != nullptr},
        {"PlayerSubsystemHooks.didClearAllTempRenderTextures", player.didClearAllTempRenderTextures != nullptr},
        {"PlayerSubsystemHooks.initGUIManager", player.initGUIManager != nullptr},
        {"PlayerSubsystemHooks.cleanupGUIManager", player.cleanupGUIManager != nullptr},
        {"PlayerSubsystemHooks.resetDefaultGUIFont", player.resetDefaultGUIFont != nullptr},
        {"PlayerSubsystemHooks.flushTextMeshes", player.flushTextMeshes != nullptr},
        {"PlayerSubsystemHooks.networkOnApplicationQuit", player.networkOnApplicationQuit != nullptr},
        {"PlayerSubsystemHooks.displayScreenSelectorIfNecessary", player.displayScreenSelectorIfNecessary != nullptr},
        {"PlayerSubsystemHooks.cleanupCursors", player.cleanupCursors != nullptr},
        {"PlayerSubsystemHooks.initializeCursors", player.initializeCursors != nullptr},
        {"PlayerSubsystemHooks.setCursor", player.setCursor != nullptr},
        {"PlayerSubsystemHooks.switchScreenToBatchmode", player.switchScreenToBatchmode != nullptr},
        {"PlayerSubsystemHooks.proceduralIntegratingQueuesEmpty", player.proceduralIntegratingQueuesEmpty != nullptr},
        {"PlayerSubsystemHooks.updateProcedural", player.updateProcedural != nullptr},
        {"RectTransformHooks.getWorldSpace", rects.getWorldSpace != nullptr},
        {"RectTransformHooks.setWorldSpace", rects.setWorldSpace != nullptr},
        {"RectTransformHooks.dirtyRect", rects.dirtyRect != nullptr},
        {"MeshDrawServices", GetMeshDrawServices() != nullptr},
        {"ShaderDrawServices", GetShaderDrawServices() != nullptr},
        {"RenderTextureCameraServices", GetRenderTextureCameraServices() != nullptr},
        {"TextureDeviceRebuiltListener", GetTextureDeviceRebuiltListener() != nullptr},
    };
    for (const auto& [name, set] : entries)
        if (!set)
            printf_console("test: unset %s\n", name);
    printf_console("test: hooks checked\n");
}

void OnFrame(int frame)
{
    if (RunPhysics2DScenario(s_Scenario, frame) || RunSparksScenario(s_Scenario, frame))
        return;
    if (s_Scenario == "hooks")
    {
        if (frame == 2)
        {
            ReportUnsetHooks();
            SetInputQuitRequested(true);
        }
    }
    else if (s_Scenario == "load-level")
    {
        if (frame == 3)
            PlayerLoadLevel(1);
        if (frame == 6)
        {
            printf_console("test: loaded level %d\n", PlayerGetLoadedLevel());
            SetInputQuitRequested(true);
        }
    }
    else if (s_Scenario == "cancel-quit")
    {
        if (frame == 2)
        {
            AddQuitListenerObject();
            SetInputQuitRequested(true);
        }
        if (s_QuitMessages == 1 && s_CancelFrame < 0)
            s_CancelFrame = frame;
        if (s_CancelFrame > 0 && frame == s_CancelFrame + 3)
        {
            printf_console("test: frames ran after the cancel\n");
            SetInputQuitRequested(true);
        }
    }
    else if (s_Scenario == "signal" || s_Scenario == "signal-twice")
    {
        if (frame == 3)
        {
            std::raise(SIGTERM);
            if (s_Scenario == "signal-twice")
                std::raise(SIGTERM);
        }
    }
    else if (s_Scenario == "quality")
    {
        if (frame == 2)
            ChangeTheSurfaceSettings();
        if (frame == 3)
        {
            const ScreenManager& screen = GetScreenManager();
            printf_console("test: switches %d to %dx%d\n", s_Switches, screen.GetWidth(), screen.GetHeight());
            SetInputQuitRequested(true);
        }
    }
    else if (s_Scenario == "run-forever" && frame == 1)
        printf_console("test: running\n");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    s_Scenario = argv[1];
    GetPlayerSubsystemHooks().initGUIManager = &RegisterQuitListener;
    SetBatchFrameHook(&OnFrame);
    if (s_Scenario == "quality")
        SetScreenManagerFactory(&MakeCountingScreen);
    // The player sees its options after the program name, as from a shell.
    argv[1] = argv[0];
    return PlayerMain(argc - 1, const_cast<const char**>(argv + 1));
}
