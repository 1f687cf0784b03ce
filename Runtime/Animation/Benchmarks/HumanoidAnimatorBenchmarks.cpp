// Whole Animator frames of 256 humanoids (55 bones each, one avatar built
// by the avatar builder, a walk built by the clip builders): the state
// machine and the muscle clip, retargeting, an IK callback setting all four
// goals, the full-body solve, twist and the Transform writes. Timed with the
// process's job scheduler holding every worker, and again in the same run
// with a scheduler without worker threads (the main thread runs each job).
// The live engine allocations after the timed frames are those before them.
#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <vector>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Tests/AnimatorSceneSupport.h"
#include "Runtime/Animation/Tests/IKProbe.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/ProcessorCount.h"

#include <benchmark/benchmark.h>

using namespace AnimatorTest;

namespace
{
const int kCount = 256;
const char* const kGoalBones[4] = {"LeftFoot", "RightFoot", "LeftHand", "RightHand"};

int LiveEngineAllocations()
{
    MemoryManager& memory = GetMemoryManager();
    int count = 0;
    for (int label = 0; label < kMemLabelCount; ++label)
        count += memory.GetAllocCount(MemLabelId(MemLabelIdentifier(label)));
    return count;
}

// Each humanoid reaches with all four limbs a little off where the walk puts
// them, as a script's OnAnimatorIK would.
struct Crowd
{
    Crowd()
    {
        StartSceneWithIKProbe();
        time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        MuscleClipFixture::Options options;
        options.settings.m_LoopTime = true;
        AnimationClip& walk = NewHumanoidClip("Walk", MuscleClipFixture::kWalk, options);
        LayeredRecipe recipe;
        recipe.states = {{"Walk", &walk}};
        recipe.layers[0].ikPass = true;
        AnimatorController& controller = NewLayeredController(recipe);

        rigs.reserve(kCount);
        rigs.push_back(AvatarTest::MakeHumanoidRig(true));
        Avatar& avatar = AvatarTest::NewAvatar();
        AvatarTest::BuildHumanoid(avatar, rigs.back());
        for (int i = 1; i < kCount; ++i)
            rigs.push_back(AvatarTest::MakeHumanoidRig(true));
        for (int i = 0; i < kCount; ++i)
        {
            AvatarTest::HumanoidRig& rig = rigs[size_t(i)];
            rig.root->GetTransform().SetPosition(Vector3f(float(i % 16) * 2.0f, 0, float(i / 16) * 2.0f));
            Animator& animator = AddAnimator(*rig.root, nullptr);
            animator.SetAvatar(&avatar);
            animator.SetRuntimeAnimatorController(&controller);
            AddIKProbe(*rig.root);
            index[&animator] = i;
            animators.push_back(&animator);
            for (const char* bone : kGoalBones)
                goals.push_back(&rig.Get(bone));
        }
        IKProbeCallback() = [this](Animator& animator, int) {
            Transform* const* limbs = &goals[size_t(index.at(&animator)) * 4];
            for (int g = 0; g < 4; ++g)
            {
                animator.SetGoalPosition(g, limbs[g]->GetPosition() + Vector3f(0.02f, 0.03f, 0.02f));
                animator.SetGoalWeightPosition(g, 1);
            }
        };
    }
    ~Crowd()
    {
        IKProbeCallback() = nullptr;
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    }

    void Frame() { Animator::UpdateAvatars(animators.data(), unsigned(animators.size()), kFrame, true, true, 0); }

    double SecondsPerFrame(int frames)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            Frame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
    }

    TimeManager* time = nullptr;
    std::vector<AvatarTest::HumanoidRig> rigs;
    std::vector<Animator*> animators;
    std::vector<Transform*> goals;
    std::unordered_map<const Animator*, int> index;
};

// The target is 0.7 x the physical cores the workers can use.
void BM_Animator_Humanoid_256(benchmark::State& state)
{
    static Crowd crowd;
    const int cores = GetPhysicalProcessorCount();
    const int workers = JobScheduler::WorkerCountForProcessors(cores);
    JobScheduler all(workers, JobScheduler::kProcessGroupCount, -1);
    JobScheduler one(0, JobScheduler::kProcessGroupCount, -1);
    JobScheduler* previous = ExchangeJobScheduler(&all);
    crowd.SecondsPerFrame(10);
    const int live = LiveEngineAllocations();
    const auto start = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        crowd.Frame();
        ++frames;
    }
    const double jobs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(frames);
    const int grown = LiveEngineAllocations() - live;
    ExchangeJobScheduler(&one);
    const double alone = crowd.SecondsPerFrame(int(std::max<std::int64_t>(frames, 20)));
    ExchangeJobScheduler(previous);
    const int threads = std::min(cores, workers + 1);
    state.SetItemsProcessed(frames * kCount);
    state.counters["all_workers_ms"] = jobs * 1e3;
    state.counters["one_worker_ms"] = alone * 1e3;
    state.counters["speedup"] = alone / jobs;
    state.counters["workers"] = workers;
    state.counters["physical_cores"] = cores;
    state.counters["target_speedup"] = 0.7 * threads;
    state.counters["live_allocations_grown"] = grown;
}
BENCHMARK(BM_Animator_Humanoid_256)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
