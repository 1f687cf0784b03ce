// The player, driven through its frame hook: the player tests run it in a
// child process copied into an application folder of their own.
//
//   player_test_child <scenario> [player options...]
//     load-level     loads level 1 at frame 3, quits at frame 6
//     cancel-quit    an object cancels the first quit; quits again later
//     signal         a terminate signal at frame 3
//     signal-twice   two terminate signals at frame 3
//     run-forever    frames until a signal arrives from outside

#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerSubsystemHooks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <csignal>
#include <cstring>
#include <string>

namespace
{
std::string s_Scenario;
int s_QuitMessages = 0;
int s_CancelFrame = -1;

// The quit listener: a mesh-renderer placeholder, whose class handles the quit message.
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

void OnFrame(int frame)
{
    if (s_Scenario == "load-level")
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
    // The player sees its options after the program name, as from a shell.
    argv[1] = argv[0];
    return PlayerMain(argc - 1, const_cast<const char**>(argv + 1));
}
