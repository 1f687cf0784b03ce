// Whole Animator frames: 1000 generic Animators, each moving 30 Transforms by
// position curves (keyed every 0.1 s, linear between keys) of two clips that
// it cross-fades through a transition that never ends, evaluated by both
// passes (state machines and layers, the Transform writes on the jobs, the
// change notifications on the main thread).
//
//   BM_Animator_Generic_1000x30             every job on the main thread (a
//                                           scheduler without worker threads),
//                                           beside the peer's time for the same
//                                           keys measured in the same run
//   BM_OsgAnimation_1000x30                 the peer alone: osgAnimation playing
//                                           the same keys as linear channels of
//                                           two animations blended half and half
//                                           onto 1000 x 30 translate targets of
//                                           matrix transforms, one update
//                                           traversal per frame
//   BM_Animator_Generic_1000x30_AllWorkers  the same frame on a worker per
//                                           physical core but one, beside the
//                                           main thread alone in the same run
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/generic/ValueArray.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"
#include "Tools/AnimatorContent/ControllerMaker.h"
#include "Tools/AnimatorContent/GenericClipMaker.h"

#include <osg/FrameStamp>
#include <osg/Group>
#include <osg/MatrixTransform>
#include <osgAnimation/Animation>
#include <osgAnimation/BasicAnimationManager>
#include <osgAnimation/Channel>
#include <osgAnimation/StackedTranslateElement>
#include <osgAnimation/UpdateMatrixTransform>
#include <osgUtil/UpdateVisitor>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kAnimators = 1000;
const int kCurves = 30;
const int kKeys = 11; // over one second
const float kFrame = 1.0f / 60.0f;

std::string TargetName(int curve)
{
    return "T" + std::to_string(curve);
}

// Key k of curve `curve` of clip `clip` (0 or 1).
Vector3f KeyValue(int clip, int curve, int k)
{
    const float phase = 6.2831853f * float(k) / float(kKeys - 1) + 0.37f * float(curve) + 1.3f * float(clip);
    return Vector3f(0.1f * float(curve) + 0.05f * std::sin(phase), 0.3f * std::cos(phase), 0.02f * float(clip));
}

float KeyTime(int k)
{
    return float(k) / float(kKeys - 1);
}

// The Animators with their hierarchies, clips and controller.
class AnimatorScene
{
public:
    AnimatorScene()
    {
        StartSceneForTests();
        for (int clip = 0; clip < 2; ++clip)
        {
            AnimatorContent::ClipRecipe recipe;
            recipe.name = clip == 0 ? "A" : "B";
            for (int curve = 0; curve < kCurves; ++curve)
            {
                recipe.positions.push_back({TargetName(curve), {}});
                for (int k = 0; k < kKeys; ++k)
                    recipe.positions.back().keys.push_back({KeyTime(k), KeyValue(clip, curve, k)});
            }
            m_Clips[clip] = AnimatorContent::MakeGenericClip(recipe);
        }
        // "Blend" holds from the start; the cross-fade lasts far longer than any run.
        AnimatorContent::ControllerRecipe recipe;
        recipe.parameters = {{"Blend", kinemar::kValueFloat, 1}};
        recipe.states = {{"A", m_Clips[0]}, {"B", m_Clips[1]}};
        recipe.transitions = {{0, 1, 1e7f, {{kinemar::statemachine::kConditionGreater, "Blend", 0.5f}}}};
        m_Controller = AnimatorContent::MakeController(recipe);
        for (int i = 0; i < kAnimators; ++i)
        {
            Tovix::GameObject& go = CreateGameObject("Animated", "Transform", nullptr);
            m_Objects.push_back(&go);
            for (int curve = 0; curve < kCurves; ++curve)
            {
                Tovix::GameObject& child = CreateGameObject(TargetName(curve), "Transform", nullptr);
                child.GetTransform().SetParent(&go.GetTransform());
            }
            Animator* animator = static_cast<Animator*>(AddComponent(go, ClassID(Animator)));
            animator->SetRuntimeAnimatorController(m_Controller);
            m_Animators.push_back(animator);
        }
    }
    ~AnimatorScene()
    {
        for (Tovix::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        DestroySingleObject(m_Controller);
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
    }
    AnimatorScene(const AnimatorScene&) = delete;
    AnimatorScene& operator=(const AnimatorScene&) = delete;

    void Frame() { Animator::UpdateAvatars(m_Animators.data(), unsigned(m_Animators.size()), kFrame, true, true, 0); }

    // Seconds per frame over `frames` frames.
    double Time(int frames)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            Frame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
    }

    // Whether every Animator is cross-fading.
    bool CrossFading() const
    {
        for (const Animator* animator : m_Animators)
        {
            const kinemar::animation::ControllerMemory* memory =
                animator->GetEvaluationDataSet().m_AvatarMemory->m_ControllerMemory.Get();
            if (memory == nullptr || !memory->m_StateMachineMemory[0]->m_InTransition)
                return false;
        }
        return true;
    }

private:
    AnimationClip* m_Clips[2] = {};
    AnimatorController* m_Controller = nullptr;
    std::vector<Tovix::GameObject*> m_Objects;
    std::vector<Animator*> m_Animators;
};

// The same keys in osgAnimation: per animated object a manager playing two
// animations (the clips) of 30 linear channels at one priority with half the
// weight each, onto the translate elements of 30 matrix transforms.
class OsgScene
{
public:
    OsgScene()
    {
        m_Root = new osg::Group;
        for (int i = 0; i < kAnimators; ++i)
        {
            // A manager per object, as per animated model: it links only the
            // callbacks below it.
            osg::ref_ptr<osg::Group> object = new osg::Group;
            osg::ref_ptr<osgAnimation::BasicAnimationManager> manager = new osgAnimation::BasicAnimationManager;
            object->setUpdateCallback(manager.get());
            m_Root->addChild(object.get());
            osg::ref_ptr<osgAnimation::Animation> animations[2] = {new osgAnimation::Animation,
                                                                   new osgAnimation::Animation};
            for (int curve = 0; curve < kCurves; ++curve)
            {
                const std::string target = "O" + std::to_string(i) + TargetName(curve);
                osg::ref_ptr<osg::MatrixTransform> node = new osg::MatrixTransform;
                osg::ref_ptr<osgAnimation::UpdateMatrixTransform> update = new osgAnimation::UpdateMatrixTransform(target);
                update->getStackedTransforms().push_back(new osgAnimation::StackedTranslateElement("position"));
                node->setUpdateCallback(update.get());
                object->addChild(node.get());
                for (int clip = 0; clip < 2; ++clip)
                {
                    osg::ref_ptr<osgAnimation::Vec3LinearChannel> channel = new osgAnimation::Vec3LinearChannel;
                    channel->setName("position");
                    channel->setTargetName(target);
                    osgAnimation::Vec3KeyframeContainer* keys = channel->getOrCreateSampler()->getOrCreateKeyframeContainer();
                    for (int k = 0; k < kKeys; ++k)
                    {
                        const Vector3f v = KeyValue(clip, curve, k);
                        keys->push_back(osgAnimation::Vec3Keyframe(KeyTime(k), osg::Vec3(v.x, v.y, v.z)));
                    }
                    animations[clip]->addChannel(channel.get());
                }
            }
            for (osg::ref_ptr<osgAnimation::Animation>& animation : animations)
            {
                animation->setPlayMode(osgAnimation::Animation::LOOP);
                animation->computeDuration();
                manager->registerAnimation(animation.get());
                manager->playAnimation(animation.get(), 0, 0.5f);
            }
        }
        m_Stamp = new osg::FrameStamp;
        m_Visitor.setFrameStamp(m_Stamp.get());
    }

    void Frame()
    {
        m_Time += kFrame;
        m_Stamp->setSimulationTime(m_Time);
        m_Stamp->setFrameNumber(m_Stamp->getFrameNumber() + 1);
        m_Root->accept(m_Visitor);
    }

    double Time(int frames)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            Frame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
    }

private:
    osg::ref_ptr<osg::Group> m_Root;
    osg::ref_ptr<osg::FrameStamp> m_Stamp;
    osgUtil::UpdateVisitor m_Visitor;
    double m_Time = 0;
};

// A scheduler of `workers` worker threads in the process's place for the scope.
class SchedulerScope
{
public:
    explicit SchedulerScope(int workers)
        : m_Scheduler(workers, JobScheduler::kProcessGroupCount, -1), m_Previous(ExchangeJobScheduler(&m_Scheduler))
    {
    }
    ~SchedulerScope() { ExchangeJobScheduler(m_Previous); }

private:
    JobScheduler m_Scheduler;
    JobScheduler* m_Previous;
};

void BM_Animator_Generic_1000x30(benchmark::State& state)
{
    AnimatorScene scene;
    SchedulerScope alone(0);
    scene.Time(10);
    if (!scene.CrossFading())
    {
        state.SkipWithError("the Animators are not cross-fading");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        scene.Frame();
        ++frames;
    }
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(frames);
    OsgScene peer;
    peer.Time(10);
    const double theirs = peer.Time(int(std::max<std::int64_t>(frames, 20)));
    state.SetItemsProcessed(frames * kAnimators);
    state.counters["animator_ms"] = ours * 1e3;
    state.counters["osg_ms"] = theirs * 1e3;
    state.counters["ratio_to_osg"] = ours / theirs;
    state.counters["target_ratio"] = 1.5;
}
BENCHMARK(BM_Animator_Generic_1000x30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OsgAnimation_1000x30(benchmark::State& state)
{
    OsgScene peer;
    peer.Time(10);
    for (auto _ : state)
        peer.Frame();
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kAnimators);
}
BENCHMARK(BM_OsgAnimation_1000x30)->Unit(benchmark::kMillisecond)->UseRealTime();

// The speed-up is measured against the main thread alone on the same scene
// in this same run; the target is 0.7 x the physical cores the workers use.
void BM_Animator_Generic_1000x30_AllWorkers(benchmark::State& state)
{
    AnimatorScene scene;
    const int cores = GetPhysicalProcessorCount();
    const int workers = JobScheduler::WorkerCountForProcessors(cores);
    double jobs = 0;
    std::int64_t frames = 0;
    {
        SchedulerScope all(workers);
        scene.Time(10);
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            scene.Frame();
            ++frames;
        }
        jobs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(frames);
    }
    double alone = 0;
    {
        SchedulerScope one(0);
        alone = scene.Time(int(std::max<std::int64_t>(frames, 20)));
    }
    const int threads = std::min(cores, workers + 1);
    state.SetItemsProcessed(frames * kAnimators);
    state.counters["one_thread_ms"] = alone * 1e3;
    state.counters["all_workers_ms"] = jobs * 1e3;
    state.counters["speedup"] = alone / jobs;
    state.counters["physical_cores"] = cores;
    state.counters["target_speedup"] = 0.7 * threads;
}
BENCHMARK(BM_Animator_Generic_1000x30_AllWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
