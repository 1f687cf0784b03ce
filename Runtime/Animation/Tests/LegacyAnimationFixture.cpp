/*
 * Gives the legacy playback tests a started scene, a hand-driven clock, clips built from code and
 * a log of delivered events. SetUp installs FakeNow and RecordEvent as global hooks, and both work
 * through file-level state: gNow holds the time and gCurrent the running test. A test builds clips
 * and an Animation, then Advance moves the clock and updates that component, and events handed out
 * on the way land in `delivered`. TearDown has to undo the hooks, since they outlive the fixture
 * object.
 */
#include "Runtime/Animation/Tests/LegacyAnimationFixture.h"

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace LegacyAnimationTest
{
double gNow = 0.0;

namespace
{
// The delivery hook is a plain function with no fixture argument, so it finds the running test
// here. Set between SetUp and TearDown, null otherwise.
LegacyTest* gCurrent = nullptr;

double FakeNow()
{
    return gNow;
}

bool RecordEvent(AnimationEvent& event, AnimationState* state, Tovix::Component&)
{
    gCurrent->delivered.push_back({event.functionName, state->GetWrappedTime()});
    // Runs after the push, so a callback that looks at `delivered` already finds its own event at
    // the back.
    if (gCurrent->onEvent)
        gCurrent->onEvent(*state);
    return true;
}
} // namespace

void LegacyTest::SetUp()
{
    StartSceneForTests();
    gNow = 0.0;
    gCurrent = this;
    SetAnimationGlobalTimeSourceForTests(&FakeNow);
    SetAnimationEventDeliveryForTests(&RecordEvent);
    AnimationState::InitializeClass();
}

void LegacyTest::TearDown()
{
    // Objects go first, while the clock, the event hook and gCurrent are still in place for
    // anything their destruction triggers.
    DestroyAllObjectsForTests();
    SetAnimationEventDeliveryForTests(nullptr);
    SetAnimationGlobalTimeSourceForTests(nullptr);
    gCurrent = nullptr;
}

AnimationClip& LegacyTest::NewClip(const char* name, float length, const char* path)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(name);
    AnimationCurveVec3 curve;
    for (float t : {0.0f, length})
    {
        KeyframeTpl<Vector3f> key;
        key.time = t;
        key.value = Vector3f(t, 0.0f, 0.0f);
        // Slope 1 matches x = t, so the curve between the two keys is a straight line: with length
        // 2, x is 0.5 at time 0.5.
        key.inSlope = key.outSlope = Vector3f(1.0f, 0.0f, 0.0f);
        curve.AddKey(key);
    }
    clip->AddPositionCurve(curve, path);
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *clip;
}

AnimationClip& LegacyTest::NewPositionClip(const char* name, std::vector<std::pair<float, float>> keys)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(name);
    AnimationCurveVec3 curve;
    for (auto [t, x] : keys)
    {
        KeyframeTpl<Vector3f> key;
        key.time = t;
        key.value = Vector3f(x, 0.0f, 0.0f);
        // Flat tangents ease between keys instead of running straight. From (0, 0) to (1, 4), x is
        // 2 at 0.5 but 0.625 at 0.25, not 1.
        key.inSlope = key.outSlope = Vector3f(0.0f, 0.0f, 0.0f);
        curve.AddKey(key);
    }
    clip->AddPositionCurve(curve, "");
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *clip;
}

AnimationClip& LegacyTest::NewRotationClip(const char* name, const Quaternionf& q)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(name);
    AnimationCurveQuat curve;
    for (float t : {0.0f, 1.0f})
    {
        KeyframeTpl<Quaternionf> key;
        key.time = t;
        key.value = q;
        key.inSlope = key.outSlope = Quaternionf(0, 0, 0, 0);
        curve.AddKey(key);
    }
    clip->AddRotationCurve(curve, "");
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *clip;
}

void LegacyTest::AddEvent(AnimationClip& clip, float time, const char* function)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    clip.AddRuntimeEvent(event);
}

Tovix::GameObject& LegacyTest::NewObject(const char* name, Transform* parent)
{
    return NewGameObject(name, parent);
}

Animation& LegacyTest::AddAnimation(Tovix::GameObject& go, std::vector<AnimationClip*> clips)
{
    Animation* animation = static_cast<Animation*>(AddComponent(go, ClassID(Animation)));
    EXPECT_NE(nullptr, animation);
    Animation::Animations references;
    for (AnimationClip* clip : clips)
        references.push_back(clip);
    animation->SetClips(references);
    return *animation;
}

void LegacyTest::Advance(Animation& animation, double seconds)
{
    // The clock moves before the update, so states that read FakeNow see the same time as the
    // argument.
    gNow += seconds;
    animation.UpdateAnimation(gNow);
}
} // namespace LegacyAnimationTest
