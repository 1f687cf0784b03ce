// Test tooling: the player's frame of the game beside it, written to a PNG.
//
//   sample_frame [-frames N] [-output <png>] [-windowed | -unless-windowed] [-report-body <name>]
//                [-level L] [player options...]
//   sample_frame -replay <log> -frames a,b,c [-output-prefix <prefix>] [-windowed] [player options...]
//
// The frames are of the game level (build index 1), loaded right after
// start-up in place of the title (SampleGameLevels.h), or of level L.
// By default the engine starts as batch mode starts it (EGL surfaceless, the
// frame buffer of the batch screen's size), but the frames run through the
// step the window's loop uses (the player loop with rendering and present),
// since the batch loop draws nothing. With -windowed the player runs in its
// window on the display instead. Either way the last of the N frames
// (default 5) is captured by the engine's screenshot, read back after the
// frame is drawn and before it is presented, and the process quits through
// the player's quit path. The output defaults to "sample-frame.png" in the
// current folder; its path is printed. With -unless-windowed the headless
// frame is written only when the player could not open a window (no display,
// or one that cannot be opened); when it could, nothing is written and the
// exit status is 3.
//
// Frames advance time by exactly 1/50 s (the capture frame rate), one fixed
// step each, so the frames and the physics in them are the same on every run.
// With -replay <log> the player replays that recording instead (time and
// input from the log, the clock not fixed) and -frames lists the frames to
// capture, "a,b,c" by the game's frame count, each to <prefix><frame>.png
// (-output-prefix, default "sample-frame-"); it quits after the last one, and
// fails (status 1) when the log ends before it.
//
// With -report-body the game object of that name prints its position and,
// when it has a rigid body, whether it sleeps, after the last frame (and an
// animated one what its animation does, and each of its scripts the values
// of its public int fields: what the script counts).

#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "PlatformDependent/LinuxPlayer/TerminateSignals.h"
#include "PlatformDependent/LinuxPlayer/Window/WindowedPlayer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Misc/MiscCore/CaptureScreenshot.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/SampleGame/SampleGameLevels.h"

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const int kCaptureFramerate = 50;
int s_Frames = 5;
int s_Level = kSampleGameLevel;
std::string s_Output;
std::string s_ReportBody;

// "<object> <script>.<field> = <value>" for each public instance int field.
void ReportScriptCounts(Tovix::GameObject& go)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != ClassID(DazuRavodorud))
            continue;
        DazuRavodorud& script = static_cast<DazuRavodorud&>(go.GetComponentAtIndex(i));
        MonoObject* instance = script.GetInstance();
        MonoClass* klass = instance != nullptr ? mono_object_get_class(instance) : nullptr;
        void* iterator = nullptr;
        while (MonoClassField* field = klass != nullptr ? mono_class_get_fields(klass, &iterator) : nullptr)
        {
            const uint32_t flags = mono_field_get_flags(field);
            if ((flags & MONO_FIELD_ATTR_STATIC) != 0 || (flags & MONO_FIELD_ATTR_FIELD_ACCESS_MASK) != MONO_FIELD_ATTR_PUBLIC ||
                mono_type_get_type(mono_field_get_type(field)) != MONO_TYPE_I4)
                continue;
            int32_t value = 0;
            mono_field_get_value(instance, field, &value);
            std::printf("sample_frame: %s %s.%s = %d\n", go.GetName(), mono_class_get_name(klass), mono_field_get_name(field),
                        int(value));
        }
    }
}

void ReportBody()
{
    std::vector<Tovix::GameObject*> all;
    Object::FindObjectsOfType(all);
    for (Tovix::GameObject* go : all)
    {
        if (s_ReportBody != go->GetName())
            continue;
        const Vector3f p = go->GetTransform().GetPosition();
        const Rigidbody* body = go->QueryComponent<Rigidbody>();
        std::printf("sample_frame: %s at (%.4f, %.4f, %.4f)%s\n", go->GetName(), p.x, p.y, p.z,
                    body == nullptr ? "" : (body->IsSleeping() ? ", sleeping" : ", awake"));
        // An animated object also tells its turn about z and its first state's time.
        Animation* animation = go->QueryComponent<Animation>();
        AnimationState* state = animation != nullptr ? animation->GetAnimationStateAtIndex(0) : nullptr;
        if (state != nullptr)
        {
            const Quaternionf q = go->GetTransform().GetLocalRotation();
            std::printf("sample_frame: %s turned %.7f about z at %.7f\n", go->GetName(), 2.0 * std::atan2(q.z, q.w),
                        state->GetTime());
        }
        // An Animator's object tells its local pose and its layer's state: the
        // state's index, its normalised time and whether a transition runs.
        Animator* animator = go->QueryComponent<Animator>();
        const kinemar::animation::AvatarMemory* memory =
            animator != nullptr ? animator->GetEvaluationDataSet().m_AvatarMemory : nullptr;
        const kinemar::animation::ControllerMemory* controller =
            memory != nullptr ? memory->m_ControllerMemory.Get() : nullptr;
        if (controller != nullptr && controller->m_StateMachineCount > 0)
        {
            const kinemar::statemachine::StateMachineMemory& layer = *controller->m_StateMachineMemory[0];
            const Vector3f t = go->GetTransform().GetLocalPosition();
            const Quaternionf q = go->GetTransform().GetLocalRotation();
            std::printf("sample_frame: %s posed (%.7f, %.7f, %.7f) (%.7f, %.7f, %.7f, %.7f) in state %u at %.7f%s\n",
                        go->GetName(), t.x, t.y, t.z, q.x, q.y, q.z, q.w, layer.m_CurrentStateIndex,
                        layer.m_CurrentStatePreviousTime, layer.m_InTransition ? " in transition" : "");
        }
        ReportScriptCounts(*go);
        std::fflush(stdout);
        return;
    }
    std::printf("sample_frame: no game object %s\n", s_ReportBody.c_str());
    std::fflush(stdout);
}

// The replay's captures: frame counts, ascending, and where each goes.
std::vector<int> s_ReplayFrames;
std::string s_OutputPrefix;

bool ParseReplayFrames(const std::string& list)
{
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
    {
        char* end = nullptr;
        const long frame = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || frame < 2 || frame > 1000000 ||
            (!s_ReplayFrames.empty() && frame <= s_ReplayFrames.back()))
            return false;
        s_ReplayFrames.push_back(int(frame));
    }
    return !s_ReplayFrames.empty();
}

std::string ReplayOutput(int frame)
{
    return s_OutputPrefix + std::to_string(frame) + ".png";
}

// By the game's frame count: a capture is queued in the frame before its
// own; after the last the player quits.
void AfterReplayFrame(int)
{
    const int frame = GetTimeManager().GetFrameCount();
    for (int wanted : s_ReplayFrames)
        if (wanted == frame + 1)
            QueueScreenshot(ReplayOutput(wanted), 1);
    if (frame >= s_ReplayFrames.back())
    {
        SetInputQuitRequested(true);
        return;
    }
    if (ReplayFromCommandLineFinished())
    {
        std::printf("sample_frame: the replay ended at frame %d, before frame %d\n", frame, s_ReplayFrames.back());
        std::fflush(nullptr);
        _exit(1);
    }
}

// Queues the capture before the last frame and asks to quit after it.
void AfterFrame(int frame)
{
    if (!s_ReplayFrames.empty())
    {
        AfterReplayFrame(frame);
        return;
    }
    if (frame == s_Frames - 1)
        QueueScreenshot(s_Output, 1);
    if (frame >= s_Frames)
    {
        if (!s_ReportBody.empty())
            ReportBody();
        SetInputQuitRequested(true);
    }
}

void SetupAtCaptureFramerate(bool batchMode, int argc, const char** argv)
{
    SetupTovixPlayer(batchMode, argc, argv);
    // A replay starts at the title, as the player does, and runs at the
    // recorded times.
    if (s_ReplayFrames.empty())
    {
        if (!LoadSampleLevelAtStart(s_Level))
        {
            std::fprintf(stderr, "sample_frame: the game has no level %d\n", s_Level);
            std::exit(2);
        }
        GetTimeManager().SetCaptureFramerate(kCaptureFramerate);
    }
}

std::string AbsoluteOutput(const std::string& path)
{
    if (IsAbsoluteFilePath(path))
        return path;
    char folder[4096];
    return getcwd(folder, sizeof(folder)) != nullptr ? AppendPathName(folder, path) : path;
}

// The batch start with the windowed step: PlayerMain's batch path, whose
// loop would skip rendering.
[[noreturn]] void RunHeadless(int argc, const char** argv)
{
    StartBatchRuntime();
    SetupAtCaptureFramerate(true, argc, argv);
    for (int frame = 1;; ++frame)
    {
        PlayerLoop(false, true, nullptr);
        AfterFrame(frame);
        if (GetInputQuitRequested())
            DoQuit(); // ends the process
    }
}
} // namespace

int main(int argc, char** argv)
{
    const char** args = const_cast<const char**>(argv);
    SetupArgv(argc, args);
    if (HasARGV("replay"))
    {
        if (!ParseReplayFrames(GetFirstValueForARGV("frames")))
        {
            std::fprintf(stderr, "sample_frame: -replay needs -frames a,b,c: ascending frame counts of at least 2\n");
            return 2;
        }
        s_OutputPrefix = AbsoluteOutput(HasARGV("output-prefix") ? GetFirstValueForARGV("output-prefix")
                                                                 : std::string("sample-frame-"));
        for (int frame : s_ReplayFrames)
            std::printf("sample_frame: writing frame %d to %s\n", frame, ReplayOutput(frame).c_str());
        std::fflush(stdout);
    }
    else if (HasARGV("frames"))
        s_Frames = std::atoi(GetFirstValueForARGV("frames").c_str());
    if (HasARGV("level"))
        s_Level = std::atoi(GetFirstValueForARGV("level").c_str());
    if (HasARGV("report-body"))
        s_ReportBody = GetFirstValueForARGV("report-body");
    if (s_Frames < 2)
    {
        std::fprintf(stderr, "sample_frame: -frames needs at least 2\n");
        return 2;
    }
    if (HasARGV("unless-windowed") && CanRunWindowed(argc, args))
    {
        std::printf("sample_frame: the player can open a window on the display; no headless frame\n");
        return 3;
    }
    // Start-up moves into the player's folder: the path is fixed first.
    s_Output = AbsoluteOutput(HasARGV("output") ? GetFirstValueForARGV("output") : std::string("sample-frame.png"));
    if (s_ReplayFrames.empty())
    {
        std::printf("sample_frame: writing frame %d to %s\n", s_Frames, s_Output.c_str());
        std::fflush(stdout);
    }
    if (!HasARGV("windowed"))
        RunHeadless(argc, args);
    if (!CanRunWindowed(argc, args))
    {
        std::fprintf(stderr, "sample_frame: -windowed needs a display\n");
        return 2;
    }
    SetWindowedPlayerStartAndQuit(SetupAtCaptureFramerate, DoQuit);
    SetApplicationMain(WindowedPlayerMain);
    SetWindowedFrameHook(AfterFrame);
    return PlayerMain(argc, args);
}
