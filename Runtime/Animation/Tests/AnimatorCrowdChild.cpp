// The player on the animated crowd's level (AnimatorCrowdScene.h), run in
// batch mode frame by frame through the batch loop's own step:
//
//   animator_crowd_child <results file> [player options...]
//
// Before the first frame each actor's Animator gets its speed; after frame
// kSpeedFrame every Animator's "Speed" is set to 1; after each frame the
// first frame with "Run" current is noted per actor; after frame kFrames the
// results are written and the player quits. From the second frame on, the
// engine's allocations inside the two Animator passes are logged (lines
// "Allocate (" between "test: steady frames" and "test: steady frames end"),
// and the live allocations under the animation label are reported at both
// ends ("test: animation memory ...").
#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Tests/AnimatorCrowdScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace AnimatorCrowd;

namespace
{
std::vector<Animator*> s_Actors; // by actor index
std::vector<float> s_DeltaTimes;
std::vector<std::int32_t> s_RunFrames;
bool s_LogPasses = false;
PlayerLoopCallbacks::Callback* s_FKMove = nullptr;
PlayerLoopCallbacks::Callback* s_RetargetIKWrite = nullptr;

// The frame list's passes, as the player loop calls them, with the delta
// time they use and, in steady frames, the allocations made inside logged.
void LoggedPass(PlayerLoopCallbacks::Callback* pass)
{
    if (s_LogPasses)
        GetMemoryManager().StartLoggingAllocations(0);
    pass();
    if (s_LogPasses)
        GetMemoryManager().StopLoggingAllocations();
}
void FKMove()
{
    s_DeltaTimes.back() = GetTimeManager().GetDeltaTime();
    LoggedPass(s_FKMove);
}
void RetargetIKWrite()
{
    LoggedPass(s_RetargetIKWrite);
}

bool FindActors()
{
    std::vector<Object*> animators;
    Object::FindObjectsOfType(ClassID(Animator), &animators, false);
    s_Actors.assign(kActorCount, nullptr);
    for (Object* object : animators)
    {
        Animator* animator = static_cast<Animator*>(object);
        for (int i = 0; i < kActorCount; ++i)
            if (ActorName(i) == animator->GetGameObject().GetName())
                s_Actors[size_t(i)] = animator;
    }
    for (Animator* animator : s_Actors)
        if (animator == nullptr)
            return false;
    return animators.size() == size_t(kActorCount);
}

const kinemar::statemachine::StateMachineMemory* LayerMemory(const Animator& animator)
{
    const kinemar::animation::AvatarMemory* memory = animator.GetEvaluationDataSet().m_AvatarMemory;
    const kinemar::animation::ControllerMemory* controller = memory != nullptr ? memory->m_ControllerMemory.Get() : nullptr;
    return controller != nullptr && controller->m_StateMachineCount > 0 ? controller->m_StateMachineMemory[0].Get()
                                                                        : nullptr;
}

void ReportAnimationMemory(const char* when)
{
    MemoryManager& memory = GetMemoryManager();
    printf_console("test: animation memory %s: %d blocks, %zu bytes\n", when, memory.GetAllocCount(kMemAnimation),
                   memory.GetAllocatedMemory(kMemAnimation));
}

// A Transform of the actor by its path, or null.
Transform* FindBone(Transform& root, int bone)
{
    const int parent = BoneParent(bone);
    Transform* above = parent < 0 ? &root : FindBone(root, parent);
    if (above == nullptr)
        return nullptr;
    for (int i = 0; i < above->GetChildrenCount(); ++i)
        if (BoneName(bone) == above->GetChild(i).GetGameObject().GetName())
            return &above->GetChild(i);
    return nullptr;
}

void AppendRotation(std::vector<float>& out, const Quaternionf& q)
{
    out.insert(out.end(), {q.x, q.y, q.z, q.w});
}

bool WriteResults(const std::string& path)
{
    std::vector<float> poses;
    for (Animator* animator : s_Actors)
    {
        Transform& root = animator->GetGameObject().GetTransform();
        AppendRotation(poses, root.GetLocalRotation());
        for (int bone = 0; bone < kBoneCount; ++bone)
        {
            Transform* t = FindBone(root, bone);
            if (t == nullptr)
                return false;
            const Vector3f p = t->GetLocalPosition();
            poses.insert(poses.end(), {p.x, p.y, p.z});
            AppendRotation(poses, t->GetLocalRotation());
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    ResultsHeader header;
    header.frames = std::int32_t(s_DeltaTimes.size());
    header.actors = kActorCount;
    header.bones = kBoneCount;
    bool written = std::fwrite(&header, sizeof(header), 1, file) == 1 &&
                   std::fwrite(s_DeltaTimes.data(), sizeof(float), s_DeltaTimes.size(), file) == s_DeltaTimes.size() &&
                   std::fwrite(s_RunFrames.data(), sizeof(std::int32_t), s_RunFrames.size(), file) == s_RunFrames.size() &&
                   std::fwrite(poses.data(), sizeof(float), poses.size(), file) == poses.size();
    written = std::fclose(file) == 0 && written;
    return written;
}

void AfterFrame(int frame, const std::string& results)
{
    for (int i = 0; i < kActorCount; ++i)
    {
        const kinemar::statemachine::StateMachineMemory* layer = LayerMemory(*s_Actors[size_t(i)]);
        if (s_RunFrames[size_t(i)] == 0 && layer != nullptr && layer->m_CurrentStateIndex == 1)
            s_RunFrames[size_t(i)] = frame;
    }
    if (frame == 1)
    {
        ReportAnimationMemory("after the first frame");
        printf_console("test: steady frames\n");
        s_LogPasses = true;
    }
    if (frame == kSpeedFrame)
        for (Animator* animator : s_Actors)
            if (animator->SetFloat(int(kinemar::processCRC32(kSpeedParameter)), 1.0f) != kGetSetSuccess)
                printf_console("test: Speed not set on %s\n", animator->GetGameObject().GetName());
    if (frame < kFrames)
        return;
    s_LogPasses = false;
    printf_console("test: steady frames end\n");
    ReportAnimationMemory("after the last frame");
    printf_console(WriteResults(results) ? "test: results written\n" : "test: results not written\n");
    SetInputQuitRequested(true);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string results = argv[1];
    argv[1] = argv[0];
    const int playerArgc = argc - 1;
    const char** playerArgv = const_cast<const char**>(argv + 1);
    SetupArgv(playerArgc, playerArgv);
    StartBatchRuntime();
    SetupTovixPlayer(true, playerArgc, playerArgv);
    GetTimeManager().SetCaptureFramerate(int(kFrameRate));
    if (!FindActors())
    {
        printf_console("test: the level does not hold its %d actors\n", kActorCount);
        return 1;
    }
    for (int i = 0; i < kActorCount; ++i)
        s_Actors[size_t(i)]->SetSpeed(ActorSpeed(i));
    s_RunFrames.assign(kActorCount, 0);
    s_FKMove = gPlayerLoopCallbacks.AnimatorUpdateFKMove;
    s_RetargetIKWrite = gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite;
    gPlayerLoopCallbacks.AnimatorUpdateFKMove = &FKMove;
    gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite = &RetargetIKWrite;
    for (int frame = 1;; ++frame)
    {
        s_DeltaTimes.push_back(0.0f); // stays 0 when the passes do not run
        PlayerLoop(true, true, nullptr);
        AfterFrame(frame, results);
        if (GetInputQuitRequested())
            DoQuit(); // ends the process
    }
}
