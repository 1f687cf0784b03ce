// The legacy component's per-frame cost against the curve evaluations it
// cannot avoid, and its rebinding against the path lookups binding needs.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include <string>
#include <vector>

namespace
{
// The clock of both scenes. Now() hands it to the animation code and the benchmarks advance it by
// hand, so playback follows the frame count and not wall time.
double gNow = 0.0;
double Now()
{
    return gNow;
}

// A root with `transforms` children named "T<i>".
Tovix::GameObject& NewRig(int transforms)
{
    // The children hang directly below the root, so the path of child i is just its name, "T<i>",
    // the same text NewRigClip puts on its curves.
    Tovix::GameObject& root = NewGameObject("Rig");
    for (int i = 0; i < transforms; ++i)
        NewGameObject(("T" + std::to_string(i)).c_str(), &root.GetTransform());
    return root;
}

// Position, rotation and scale curves of 8 keys on each of the transforms.
AnimationClip& NewRigClip(const char* name, int transforms, float phase)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(name);
    // The keys span one second while gNow keeps growing, so the clip has to loop for the later
    // frames to keep evaluating inside its keys.
    clip->SetWrapMode(AnimationState::kLoop);
    for (int t = 0; t < transforms; ++t)
    {
        AnimationCurveVec3 position, scale;
        AnimationCurveQuat rotation;
        for (int k = 0; k < 8; ++k)
        {
            // Eight keys divide one second into seven steps: k = 0 gives 0 and k = 7 gives exactly
            // 1.
            const float time = float(k) / 7.0f;
            KeyframeTpl<Vector3f> p;
            p.time = time;
            p.value = Vector3f(time + phase, float(t), 0.0f);
            // The x value is time + phase, whose derivative is 1, so these slopes make the curve
            // the straight line through its keys.
            p.inSlope = p.outSlope = Vector3f(1.0f, 0.0f, 0.0f);
            position.AddKey(p);
            KeyframeTpl<Vector3f> s = p;
            s.value = Vector3f(1.0f, 1.0f + time, 1.0f);
            scale.AddKey(s);
            KeyframeTpl<Quaternionf> r;
            r.time = time;
            // With phase 0 the first key is the identity, as w is 0.5 + 0.5. Later keys are not of
            // unit length: at time 1, y is about 0.42 and w about 0.77.
            r.value = Quaternionf(0.0f, std::sin(time + phase) * 0.5f, 0.0f, std::cos(time + phase) * 0.5f + 0.5f);
            r.inSlope = r.outSlope = Quaternionf(0, 0, 0, 0);
            rotation.AddKey(r);
        }
        const std::string path = "T" + std::to_string(t);
        clip->AddPositionCurve(position, path);
        clip->AddRotationCurve(rotation, path);
        clip->AddScaleCurve(scale, path);
    }
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *clip;
}

// Two clips of 60 curves blend on each component, so one update of all 500 needs 500 x 2 x 60 =
// 60,000 curve evaluations.
constexpr int kComponents = 500;
constexpr int kCrossFadeTransforms = 20; // 60 curves

// Every component plays the same two clips, which lets the bare benchmark evaluate exactly the
// curves that the update does.
struct CrossFadeScene
{
    std::vector<Animation*> animations;
    AnimationClip* walk = nullptr;
    AnimationClip* run = nullptr;
};

// Builds the scene on the first call and returns the same one afterwards, with the filled
// animations list as the mark that it exists. Either benchmark can therefore run alone or first,
// and setup stays outside the timed loops.
CrossFadeScene& Scene()
{
    static CrossFadeScene scene;
    if (!scene.animations.empty())
        return scene;
    StartSceneForTests();
    SetAnimationGlobalTimeSourceForTests(&Now);
    scene.walk = &NewRigClip("Walk", kCrossFadeTransforms, 0.0f);
    scene.run = &NewRigClip("Run", kCrossFadeTransforms, 0.5f);
    for (int i = 0; i < kComponents; ++i)
    {
        Tovix::GameObject& rig = NewRig(kCrossFadeTransforms);
        Animation* animation = static_cast<Animation*>(AddComponent(rig, ClassID(Animation)));
        // The clips go in before Play and CrossFade, which refer to them by the names NewRigClip
        // gave them.
        animation->SetClips({scene.walk, scene.run});
        animation->Play("Walk", 0);
        animation->CrossFade("Run", 1e9f, 0); // a fade that never ends: both states blend
        scene.animations.push_back(animation);
    }
    // One untimed update after the clock has moved, so that work needed only on a component's
    // first update is not measured.
    gNow += 0.01;
    for (Animation* animation : scene.animations)
        animation->UpdateAnimation(gNow);
    return scene;
}

void BM_LegacyUpdate_500x60_CrossFade(benchmark::State& state)
{
    CrossFadeScene& scene = Scene();
    for (auto _ : state)
    {
        // One iteration is one frame of 16 ms for all the components, so the items reported are
        // component updates.
        gNow += 0.016;
        for (Animation* animation : scene.animations)
            animation->UpdateAnimation(gNow);
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_LegacyUpdate_500x60_CrossFade)->Unit(benchmark::kMillisecond);

// The lower bound for the update above: the same number of curve evaluations from the same clips,
// without states, blending or writes to Transforms.
void BM_BareEvaluate_SameCurves(benchmark::State& state)
{
    CrossFadeScene& scene = Scene();
    float time = 0.0f;
    for (auto _ : state)
    {
        time += 0.016f;
        // Dropping the whole seconds keeps the time within the keys, from 0 up to but not
        // including 1: 1.25 becomes 0.25. EvaluateClamp would otherwise hold the last key after
        // the first second.
        const float wrapped = time - float(int(time));
        Vector3f sum(0, 0, 0);
        Quaternionf rotation(0, 0, 0, 0);
        for (int i = 0; i < kComponents; ++i)
        {
            for (AnimationClip* clip : {scene.walk, scene.run})
            {
                for (AnimationClip::Vector3Curve& c : clip->GetPositionCurves())
                    sum += c.curve.EvaluateClamp(wrapped);
                for (AnimationClip::Vector3Curve& c : clip->GetScaleCurves())
                    sum += c.curve.EvaluateClamp(wrapped);
                for (AnimationClip::QuaternionCurve& c : clip->GetRotationCurves())
                {
                    const Quaternionf q = c.curve.EvaluateClamp(wrapped);
                    // One component is enough to make use of the result, and it adds little to the
                    // cost being measured.
                    rotation.y += q.y;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(rotation);
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_BareEvaluate_SameCurves)->Unit(benchmark::kMillisecond);

constexpr int kRebindTransforms = 100; // 300 curves

struct RebindScene
{
    Tovix::GameObject* rig = nullptr;
    Animation* animation = nullptr;
};

// Built once like Scene(), but with a single component and a wider rig, so that the cost of
// binding stands out. The rig pointer marks the scene as built.
RebindScene& Rebind()
{
    static RebindScene scene;
    if (scene.rig != nullptr)
        return scene;
    StartSceneForTests();
    SetAnimationGlobalTimeSourceForTests(&Now);
    scene.rig = &NewRig(kRebindTransforms);
    AnimationClip& clip = NewRigClip("Pose", kRebindTransforms, 0.0f);
    scene.animation = static_cast<Animation*>(AddComponent(*scene.rig, ClassID(Animation)));
    scene.animation->SetClips({&clip});
    scene.animation->Play("Pose", 0);
    // Samples once before any timing, so the benchmark measures binding again and not the first
    // use of the component.
    scene.animation->Sample();
    return scene;
}

void BM_Rebind_300Curves_100Transforms(benchmark::State& state)
{
    RebindScene& scene = Rebind();
    AnimationState& pose = *scene.animation->GetState("Pose");
    for (auto _ : state)
    {
        // The mark has to be set again in each iteration, since a Sample with nothing dirty would
        // have no bindings to rebuild. The time measured also includes the sampling itself.
        pose.SetDirtyMask(AnimationState::kRebuild);
        scene.animation->Sample();
    }
}
BENCHMARK(BM_Rebind_300Curves_100Transforms)->Unit(benchmark::kMicrosecond);

void BM_BareFindRelativeTransformWithPath(benchmark::State& state)
{
    // The paths are put together before the loop, so only the lookups are timed: 3 x 100 = 300 in
    // each iteration, one for each curve that the rebind has to resolve.
    RebindScene& scene = Rebind();
    std::vector<std::string> paths;
    for (int i = 0; i < kRebindTransforms; ++i)
        paths.push_back("T" + std::to_string(i));
    Transform& root = scene.rig->GetTransform();
    for (auto _ : state)
    {
        // One lookup per curve: three per transform.
        for (int c = 0; c < 3; ++c)
            for (const std::string& path : paths)
                benchmark::DoNotOptimize(FindRelativeTransformWithPath(root, path.c_str()));
    }
}
BENCHMARK(BM_BareFindRelativeTransformWithPath)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
