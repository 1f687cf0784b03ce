// The animation classes driven by C# scripts on the managed runtime: event
// records and their read-only views, clips, curves, the legacy component and
// its states, the main-thread rule, finalisers, and sampling a clip.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/kinemar/generic/crc32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Runs C# probe methods by name, compares the text they return with exact strings, and then checks
// the native objects behind them. Time is the shared gNow: SetUp zeroes it and installs FakeNow as
// the animation clock, and Frames moves it before each manager update. Objects built with Make are
// remembered by instance ID and destroyed in TearDown. The root-motion test passes its own time
// step to the Animator instead. The later tests bind animation curves to script fields through the
// binding cache, write through the bound curves and read the fields back from the managed side.
double gNow = 0.0;
double FakeNow() { return gNow; }

// The tests put the name of the refused call in front of this tail, for example set_frameRate, to
// get the whole exception message.
const std::string kMainThreadTail =
    " can only be called from the main thread.\nConstructors and field initializers will be executed from the loading "
    "thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead move "
    "initialization code to the Awake or Start function.";
const std::string kReadOnly =
    "TovixEngine.TovixException: AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data";

// Gives the native object behind a managed wrapper, or null for a null wrapper. The casts are
// unchecked, so the caller must name the class the probe really returns.
template<class T>
T* NativeOf(MonoObject* wrapper)
{
    return wrapper != nullptr ? static_cast<T*>(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper)))
                              : nullptr;
}

class AnimationScripts : public testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 0.0;
        SetAnimationGlobalTimeSourceForTests(&FakeNow);
    }
    void TearDown() override
    {
        // An object that the test has already destroyed no longer resolves from its ID and is
        // skipped. A stored pointer would dangle here.
        for (int id : m_Made)
            if (Object* go = Object::IDToPointer(id))
                DestroyObjectHighLevel(go);
        m_Made.clear();
    }

    Tovix::GameObject& Make(const char* name)
    {
        Tovix::GameObject& go = CreateTestGameObject(name);
        m_Made.push_back(go.GetInstanceID());
        return go;
    }

    // Builds a script component by hand. The script is set and the component is attached before
    // AwakeFromLoad, so both the class and the GameObject are known when the component wakes.
    DazuRavodorud& AddReceiver(Tovix::GameObject& go, const char* className = "BindingTests.EventReceiver")
    {
        MonoScript* script = CreateMonoScriptFromScriptingType(GetBindingTestClass(className));
        DazuRavodorud* behaviour =
            static_cast<DazuRavodorud*>(Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        behaviour->SetEnabled(true);
        behaviour->SetScript(PPtr<MonoScript>(script));
        Tovix::GameObject::AddComponentInternal(go, *behaviour);
        behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return *behaviour;
    }

    // The swinging object: a receiver and an Animation playing "swing".
    MonoObject* PlaySwing(Tovix::GameObject& go)
    {
        // The receiver goes on the same object as the Animation, where the clip's event is
        // delivered.
        AddReceiver(go);
        return CallProbe("PlaySwing", {WrapperOf(&go)});
    }

    // The clock moves before each update, so the last update sees the full time: Frames(30, 0.02)
    // ends with one at 0.6 s.
    static void Frames(int count, double step)
    {
        for (int i = 0; i < count; ++i)
        {
            gNow += step;
            GetAnimationManagerPtr()->Update();
        }
    }

    // Instance IDs of the objects built by Make, in the order they were made.
    std::vector<int> m_Made;
};
} // namespace

TEST_F(AnimationScripts, EveryCallOfTheAnimationClassesIsRegisteredAndDeclared)
{
    int registered = 0;
    for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
    {
        const std::string name = call.name;
        // The trailing :: keeps the prefixes apart: without it, Animation would also count the
        // calls of AnimationClip and AnimationState. The last entry names one single call, since
        // the other calls of GameObject are not counted here.
        for (const char* owner : {"TovixEngine.AnimationEvent::", "TovixEngine.AnimationClip::", "TovixEngine.AnimationCurve::",
                                  "TovixEngine.Animation::", "TovixEngine.AnimationState::", "TovixEngine.GameObject::SampleAnimation"})
            if (name.rfind(owner, 0) == 0)
                ++registered;
    }
    EXPECT_EQ(109, registered);
    // The six counts declared on the managed side add up to the registered total: 19 + 14 + 16 +
    // 35 + 24 + 1 = 109. A call added on one side only breaks one of the two checks.
    EXPECT_EQ("19 14 16 35 24 1", CallProbeText("DeclaredInternalCalls", {}));
}

TEST_F(AnimationScripts, AddEventCopiesTheRecordSoLaterChangesStayOutOfTheClip)
{
    AnimationClip* clip = NativeOf<AnimationClip>(CallProbe("EventAddedThenChanged", {}));
    ASSERT_NE(nullptr, clip);
    // ASSERT guards the index access on the next line.
    ASSERT_EQ(1u, clip->GetEvents().size());
    const AnimationEvent& event = clip->GetEvents()[0];
    EXPECT_EQ("Hit", event.functionName);
    EXPECT_EQ("first", event.data);
    EXPECT_EQ(3, event.intParameter);
    EXPECT_EQ(1.5f, event.floatParameter);
    EXPECT_EQ(0.5f, event.time);
    EXPECT_EQ(1, event.messageOptions);
    // The event's object parameter is the clip itself, compared by instance ID.
    EXPECT_EQ(clip->GetInstanceID(), event.objectReferenceParameter.GetInstanceID());
    // An event stored in a clip has no state; the state appears when the event is delivered, as
    // state=swing in the receiver's log of the next test.
    EXPECT_EQ(nullptr, event.animationState);

    EXPECT_EQ("source=script sp=one data=two time=0.25 float=-2 int=7 options=DontRequireReceiver object=clip null=null state=null",
              CallProbeText("EventFields", {}));
    EXPECT_EQ("System.NullReferenceException: (null)", CallProbeText("AddEventNull", {}));
}

TEST_F(AnimationScripts, APlayedClipMovesTheObjectAndItsEventReachesAReadOnlyView)
{
    Tovix::GameObject& go = Make("Swinging");
    Animation* animation = NativeOf<Animation>(PlaySwing(go));
    ASSERT_NE(nullptr, animation);
    // Thirty steps of 0.02 s bring the state to 0.6 s. The check below allows 1e-6 because 0.02
    // has no exact binary form and the sum rounds.
    Frames(30, 0.02);

    AnimationState* state = animation->GetState("swing");
    ASSERT_NE(nullptr, state);
    EXPECT_NEAR(0.6, state->GetTime(), 1e-6);
    // The curve on "localPosition.x" went into the clip's position curve.
    AnimationClip* clip = state->GetClip();
    ASSERT_EQ(1u, clip->GetPositionCurves().size());
    // The expected position is read from the clip's own curve at the state's time, so the check
    // holds whatever shape the probe gave the curve.
    EXPECT_NEAR(clip->GetPositionCurves()[0].curve.Evaluate(float(state->GetTime())).x,
                go.GetTransform().GetLocalPosition().x, 1e-5);
    // Shows that the object really moved; the comparison above would also pass if both sides
    // stayed at zero.
    EXPECT_GT(go.GetTransform().GetLocalPosition().x, 0.1f);

    EXPECT_EQ("fn=Hit int=4 state=swing; set: " + kReadOnly + "; ", CallProbeText("ReceiverLog", {}));
    // After the call: reads raise, and writes still raise the read-only text first.
    EXPECT_EQ("read: System.NullReferenceException: Animation Event is out of scope; set: " + kReadOnly,
              CallProbeText("KeptEventAfterTheCall", {}));
}

TEST_F(AnimationScripts, TheComponentAndItsStatesAnswerScripts)
{
    Tovix::GameObject& go = Make("Component");
    MonoObject* wrapper = PlaySwing(go);
    Animation* animation = NativeOf<Animation>(wrapper);
    ASSERT_NE(nullptr, animation);
    EXPECT_EQ("count=1 clips=1 playing=True/True/False outOfBounds=TovixEngine.TovixException: Animation State out of "
              "bounds!|TovixEngine.TovixException: Animation State out of bounds! same=True missing=null bounds=0/0 "
              "visible=1/0 clipBounds=True/1 wrap=Loop auto=True physics=True clip=null each=swing",
              CallProbeText("ComponentValues", {wrapper}));
    // The probe syncs a layer, and the native component must list exactly that one.
    EXPECT_EQ(std::vector<int>{2}, animation->GetSyncedLayers());

    // Normalized values are the plain ones divided by the clip's length of 2: time 1 gives 0.5 and
    // speed 2 gives 1. After the three NaN writes are refused, the weight is still 0.25.
    EXPECT_EQ("time=1 normalized=0.5 length=2 speed=2 nspeed=1 weight=0.25 layer=3 blend=Additive wrap=ClampForever "
              "clip=set enabled=True mixNull=System.NullReferenceException:  name=renamed byName=True nan=System.ArgumentException: "
              "AnimationState.time: the value must be finite (not NaN or infinite)/System.ArgumentException: AnimationState.speed: "
              "the value must be finite (not NaN or infinite)/System.ArgumentException: AnimationState.weight: the value must be "
              "finite (not NaN or infinite) kept=0.25",
              CallProbeText("StateValues", {wrapper}));

    // Queued playback does not reuse the state swing: both the queued and the faded call answer
    // with a clone under its own name.
    EXPECT_EQ("queued=swing - Queued Clone faded=swing - Queued Clone stopped=False crossfade=True default=False", CallProbeText("QueueAndStop", {wrapper}));
}

// A state's time and speed are the script's normalized values times the
// clip's length (2 s): past the state's ranges they are refused, and so are
// NaN blend weights and fade lengths; the old values stay.
TEST_F(AnimationScripts, StatesRefuseWhatWouldOverflowTheirTimesAndWeights)
{
    Tovix::GameObject& go = Make("Extremes");
    MonoObject* wrapper = PlaySwing(go);
    const std::string range = "System.ArgumentOutOfRangeException: AnimationState.";
    const std::string finite = ": the value must be finite (not NaN or infinite)";
    // 3e+38 is a finite float, but times the length 2 it would be 6e+38, beyond the float maximum
    // of about 3.4e+38. The range check therefore has to look at the product and not just at the
    // argument. Times are limited to 1e9 either way, speeds and weights to 1e6. The closing
    // kept=0.5/1/1 shows that no refused call changed the state.
    EXPECT_EQ("control=0.5/1 ntime=" + range + "normalizedTime: 3e+38 times the clip's length 2 lies outside -1e+09..1e+09" +
                  " nspeed=" + range + "normalizedSpeed: 3e+38 times the clip's length 2 lies outside -1e+06..1e+06" +
                  " time=" + range + "time: 3e+38 is outside -1e+09..1e+09 speed=" + range +
                  "speed: 3.40282e+38 is outside -1e+06..1e+06 weight=" + range +
                  "weight: 2e+38 is outside -1e+06..1e+06 blend=System.ArgumentException: Animation.Blend: targetWeight" +
                  finite + " blendLength=System.ArgumentException: Animation.Blend: fadeLength" + finite +
                  " crossfade=System.ArgumentException: Animation.CrossFade: fadeLength" + finite +
                  " queued=System.ArgumentException: Animation.CrossFadeQueued: fadeLength" + finite + " kept=0.5/1/1",
              CallProbeText("StateExtremes", {wrapper}));
}

TEST_F(AnimationScripts, AnimatePhysicsOffOnAPlayingAnimationKeepsItAnimating)
{
    // The animate-physics flag decides which pass updates a component, so switching it off during
    // play must leave the component where the frame pass finds it.
    Tovix::GameObject& go = Make("PhysicsOff");
    MonoObject* wrapper = PlaySwing(go);
    EXPECT_EQ("physics=False playing=True", CallProbeText("AnimatePhysicsOffWhilePlaying", {wrapper}));
    // Still in the per-frame list, once.
    int listed = 0;
    AnimationManager::AnimationList& animations = GetAnimationManager().GetAnimations();
    for (AnimationManager::AnimationList::Node* node = animations.front(); node != animations.end(); node = node->GetNext())
        listed += node->GetData() == NativeOf<Animation>(wrapper);
    // 0 would mean that the component had dropped out of the list and stopped animating, 2 that it
    // would be updated twice a frame.
    EXPECT_EQ(1, listed);
}

TEST_F(AnimationScripts, NormalizedSpeedWritesTheSpeedsWithoutSetSpeedsWork)
{
    Tovix::GameObject& go = Make("Speeds");
    MonoObject* wrapper = PlaySwing(go);
    AnimationState* state = NativeOf<Animation>(wrapper)->GetState("swing");
    ASSERT_NE(nullptr, state);
    // Taken before the speed is touched, to show below that the direct write leaves the stop time
    // alone.
    const float stopTime = state->GetStopTime();
    CallProbeText("StateValues", {wrapper});
    // The probe ends by resetting the speed through SetSpeed; check the direct write alone.
    state->SetNormalizedSpeed(1.0f);
    // Normalized speed 1 times the clip's length of 2 gives 2, written to the plain and the
    // effective speed alike.
    EXPECT_EQ(2.0f, state->GetSpeed());
    EXPECT_EQ(2.0f, state->GetEffectiveSpeed());
    EXPECT_EQ(stopTime, state->GetStopTime());
}

TEST_F(AnimationScripts, AStateKeptByAScriptRaisesOnceTheComponentDropsIt)
{
    Tovix::GameObject& go = Make("Dropping");
    MonoObject* wrapper = PlaySwing(go);
    MonoObject* kept = CallProbe("KeepState", {wrapper, ManagedString("swing")});
    ASSERT_NE(nullptr, kept);
    // Asking twice must give the same managed object, so that scripts can compare states by
    // reference and one detachment reaches every holder.
    EXPECT_EQ(kept, CallProbe("KeepState", {wrapper, ManagedString("swing")})) << "one managed object per state";
    // Removing the clip drops its state while the script still holds the managed object. Later
    // uses must raise instead of reaching the freed native state.
    NativeOf<Animation>(wrapper)->RemoveClip("swing");
    EXPECT_EQ("System.NullReferenceException: GetRef|System.NullReferenceException: GetRef",
              CallProbeText("UseDroppedState", {kept}));
}

// An add returns the key's index in time order. The first key gets 0, the second also gets 0
// because it goes in front, and a repeated time gives -1. The smooth key at 0.5 then lands at
// index 1, between 0 and 1. A move can change the index as well: the key at 0 moved to time 2
// passes the key at 1, so the call returns 1.
TEST_F(AnimationScripts, CurvesEditTheirKeysAndRefuseBadIndices)
{
    // Adding at an existing time refuses; bad indices raise with the call's name.
    EXPECT_EQ("empty=0 pre=ClampForever eval=0 add=0,0,-1 smooth=1 keys=0:2,0.5:4,1:5 "
              "removeNeg=System.IndexOutOfRangeException: RemoveKey getCount=System.IndexOutOfRangeException: GetKey "
              "move=System.IndexOutOfRangeException: MoveKey smoothOut=System.IndexOutOfRangeException: SmoothTangents "
              "removed=0:2,1:5 moved=1:1:5,2:8",
              CallProbeText("CurveEdits", {}));
    // Keys come back ascending; keys at one time keep the order they were given in.
    const std::string finite = ": the value must be finite (not NaN or infinite)";
    // Three keys share time 1 and stay in the order 10, 30, 40, so the sort must be stable. A null
    // array leaves no keys, and so do the refused NaN keys.
    EXPECT_EQ("descending=1:2,2:1,3:0 equal=0:20,1:10,1:30,1:40 null=0 nan=System.ArgumentException: AnimationCurve.AddKey" +
                  finite + "|System.ArgumentException: AnimationCurve.AddKey" + finite +
                  "|System.ArgumentException: AnimationCurve.keys" + finite + " length=0",
              CallProbeText("CurveKeyOrder", {}));
    const std::string refused = "System.ArgumentException: AnimationCurve.";
    // Every route that can bring in a value is tried: adding, moving, replacing all the keys and
    // smoothing. The curve keeps its single key through all six refusals.
    EXPECT_EQ(refused + "AddKey" + finite + "|" + refused + "AddKey" + finite + "|" + refused + "AddKey" + finite + "|" + refused +
                  "MoveKey" + finite + "|" + refused + "keys" + finite + "|" + refused + "SmoothTangents" + finite +
                  " length=1 step=1 eval=1",
              CallProbeText("CurveKeyValues", {}));
    // The values 2, 4 and 8 read back as written, while 0, 1 and 3 read back as 8. The loop sample
    // wraps 1.25 to 0.25, where an ease curve 3t² - 2t³ gives 0.1875 - 0.03125 = 0.15625.
    EXPECT_EQ("0->8/8 1->8/8 2->2/2 4->4/4 8->8/8 3->8/8 loop(1.25)=0.15625", CallProbeText("CurveWrapModes", {}));
}

TEST_F(AnimationScripts, ClipsAnswerScriptsAndRefuseAnUnknownScriptClass)
{
    // The length equals the stop time of 2 and not the span of 1.5 between start and stop.
    EXPECT_EQ("length=2 start=0.5 stop=2 rate=30 wrap=PingPong bounds=2/2 cleared=1 nullType=System.NullReferenceException: (null)",
              CallProbeText("ClipValues", {}));
    // The collector has to exist before the probe runs, because the unknown class is reported
    // through the log and not by an exception.
    LogCollector log;
    AnimationClip* clip = NativeOf<AnimationClip>(CallProbe("CurveOfUnknownScript", {}));
    ASSERT_NE(nullptr, clip);
    EXPECT_NE(std::string::npos, log.Text().find("The script class couldn't be found")) << log.Text();
    // The refused curve must leave nothing behind in the clip.
    EXPECT_TRUE(clip->GetFloatCurves().empty());
}

TEST_F(AnimationScripts, OffTheMainThreadOnlyCurvesAndEventRecordsWork)
{
    AnimationClip* clip = NativeOf<AnimationClip>(CallProbe("EventAddedThenChanged", {}));
    ASSERT_NE(nullptr, clip);
    LogCollector log;
    // On the worker thread a curve can be used and an event record created, but setting the clip's
    // frame rate or the event's time raises with the name of the setter.
    EXPECT_EQ("frameRate: System.ArgumentException: set_frameRate" + kMainThreadTail +
                  "|curve: 1|event: made; set: System.ArgumentException: set_time" + kMainThreadTail,
              CallProbeText("FromWorker", {WrapperOf(clip)}));
    EXPECT_NE(std::string::npos, log.Text().find("set_frameRate" + kMainThreadTail)) << log.Text();
    // The sample rate is unchanged, so the thread check comes before the write.
    EXPECT_EQ(60.0f, clip->GetSampleRate());
}

TEST_F(AnimationScripts, FreedRecordsAreFreedOnceAndDroppedOnesByTheFinaliser)
{
    // Using a record after it was freed raises a managed exception, so a second free cannot
    // release the native memory again.
    EXPECT_EQ("event: System.NullReferenceException: Animation Event is out of scope; curve: System.NullReferenceException: GetRef",
              CallProbeText("FreeTwice", {}));
    // The count is passed by address, as the managed call takes its value arguments. The probe
    // must report the same number back, one finalised record for each one dropped.
    int count = 10000;
    EXPECT_EQ(count, CallProbeValue<int>("DropAndFinalise", {&count}));
}

TEST_F(AnimationScripts, SampleAnimationPosesTheObjectAtTheWrappedTime)
{
    Tovix::GameObject& go = Make("Sampled");
    // The looping clip brings the sample time back into its range and reads 0.25, while the
    // clamped one holds the value 1.
    EXPECT_EQ("loop=0.25 clamp=1 nullClip=System.NullReferenceException: ", CallProbeText("SampleOnto", {WrapperOf(&go)}));
}

TEST_F(AnimationScripts, OverrideControllersAnswerScripts)
{
    EXPECT_EQ("10 0", CallProbeText("OverrideCallCount", {}));
    // Makes a named clip that belongs to no GameObject. TearDown knows only the objects from Make,
    // so the test destroys these clips itself at the end.
    auto clip = [](const char* name) {
        AnimationClip* made =
            static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
        made->Reset();
        made->SetName(name);
        return made;
    };
    AnimatorController* base = static_cast<AnimatorController*>(
        Object::Produce(ClassID(AnimatorController), 0, kMemBaseObject, kCreateObjectDefault));
    base->Reset();
    base->SetName("Base");
    AnimationClip* walk = clip("walk");
    AnimationClip* run = clip("run");
    AnimationClip* jog = clip("jog");
    // The base controller's clips are the originals that can be overridden, so the rows below list
    // walk and run. Overriding run with jog is seen by name and by clip alike, sprint is not among
    // the originals and gives null, and clearing the override brings run back.
    base->SetAnimationClips({PPtr<AnimationClip>(walk), PPtr<AnimationClip>(run)});
    // With no entry the indexer answers null; a cleared override plays the original.
    EXPECT_EQ("base=null originals=0 base=Base originals=2:walk,run run=null run=jog byClip=jog overrides=jog "
              "sprint=null cleared=run",
              CallProbeText("OverrideControllerRows", {WrapperOf(base), WrapperOf(jog)}));
    for (Object* made : std::vector<Object*>{walk, run, jog, base})
        DestroySingleObject(made);
}

// A script implementing OnAnimatorMove takes the root motion: it alone is
// called, and the Animator leaves the Transform where the script left it.
TEST_F(AnimationScripts, AScriptOnAnimatorMoveIsCalledInsteadOfTheBuiltinMotion)
{
    Tovix::GameObject& go = Make("Walker");
    CreateTestGameObject("Hips", &go.GetTransform());
    AddReceiver(go, "BindingTests.RootMover");
    // Attaching the script is enough to set this message bit; no Animator exists yet at this
    // point.
    EXPECT_EQ(0x40, go.GetSupportedMessages() & 0x40);
    Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
    avatar->Reset();
    HumanDescription description;
    // The name has to match the child made above, which must therefore exist before the avatar is
    // built from the hierarchy. The controller's mask path names the same bone.
    description.m_RootMotionBoneName = "Hips";
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, go, description, AvatarBuilder::Options()));
    AnimatorTest::ControllerRecipe recipe;
    recipe.states = {{"Walk", &AnimatorTest::NewMovingClip("Walk", 1.0f)}};
    recipe.maskPaths = {"Hips"};
    Animator& animator = AnimatorTest::AddAnimator(go, nullptr);
    // The avatar is set before the controller, so both are in place when IsInitialize is checked.
    animator.SetAvatar(avatar);
    animator.SetRuntimeAnimatorController(&AnimatorTest::NewController(recipe));
    ASSERT_TRUE(animator.IsInitialize());
    Animator* list[] = {&animator};
    // Three updates must give exactly three script calls, which the probe counts.
    for (int i = 0; i < 3; ++i)
        Animator::UpdateAvatars(list, 1, 0.1f, true, true, 0);
    EXPECT_EQ("3", CallProbeText("RootMoverCalls", {}));
    EXPECT_EQ(0.0f, go.GetTransform().GetPosition().x) << "the script moved nothing";
    // The delta covers the last step only: one unit a second for 0.1 s is 0.1, not the 0.3 of all
    // three updates.
    EXPECT_NEAR(0.1f, animator.GetDeltaPosition().x, 1e-4f) << "the delta is there for the script to read";
}

// ---- the animation binding cache on script fields -----------------------------------

namespace
{
namespace Anim = TovixEngine::Animation;

DazuRavodorud& AddAnimatedFields(Tovix::GameObject& go)
{
    // Kept by ID: the unused-asset sweep of another test may have unloaded it.
    static PPtr<MonoScript> script;
    // The static script is shared by the tests that use this helper and is made again only when
    // its ID no longer resolves. Sharing it means that these components use one member table in
    // the cache.
    if (script.Get() == nullptr)
        script = PPtr<MonoScript>(CreateMonoScriptFromScriptingType(GetBindingTestClass("BindingTests.AnimatedFields")));
    DazuRavodorud* behaviour =
        static_cast<DazuRavodorud*>(Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    behaviour->SetEnabled(true);
    behaviour->SetScript(script);
    Tovix::GameObject::AddComponentInternal(go, *behaviour);
    behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return *behaviour;
}

// Describes a field the way a clip does: by the CRC32 of its name, the component class and the
// instance ID of the script. isPPtrCurve tells object references from numbers, and the cache has a
// separate bind call for each.
Anim::GenericBinding ScriptField(const DazuRavodorud& component, const char* field, bool isPPtrCurve)
{
    Anim::GenericBinding binding;
    binding.attribute = kinemar::processCRC32(field);
    binding.classID = ClassID(DazuRavodorud);
    binding.script = component.GetScript().GetInstanceID();
    binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
    return binding;
}
} // namespace

TEST_F(AnimationScripts, ScriptFieldsBindByOffsetAndResolveThroughTheirComponent)
{
    Tovix::GameObject& go = Make("Fields");
    DazuRavodorud& fields = AddAnimatedFields(go);
    // The fields live in the managed instance, so binding is pointless until the component has
    // one.
    ASSERT_NE(nullptr, fields.GetInstance());
    Tovix::GameObject& lamp = Make("Lamp");
    Object* light = AddComponent(lamp, ClassID(Light));
    ASSERT_NE(nullptr, light);
    Anim::GenericAnimationBindingCache& cache = Anim::GetGenericAnimationBindingCache();
    Transform& at = go.GetTransform();

    Anim::BoundCurve speed, flag, target;
    // The bind call returns the kind of value the curve carries and fills in the target through
    // its last argument.
    ASSERT_EQ(kBindFloatValueType, cache.BindGeneric(ScriptField(fields, "speed", false), at, speed));
    EXPECT_EQ(Anim::kBindTypeFloat, speed.targetType);
    EXPECT_EQ(&fields, speed.targetObject);
    EXPECT_TRUE(Anim::IsManagedMemberTarget(speed)) << "an offset, not an address the collector may move";
    ASSERT_EQ(kBindBoolValueType, cache.BindGeneric(ScriptField(fields, "flag", false), at, flag));
    EXPECT_EQ(Anim::kBindTypeBool, flag.targetType);
    // For a reference field the result is the class the field accepts, here Light, so the caller
    // knows what kind of object the curve has to supply.
    ASSERT_EQ(ClassID(Light), cache.BindPPtrGeneric(ScriptField(fields, "target", true), at, target));
    EXPECT_EQ(Anim::kBindTypeScriptObjectReference, target.targetType);

    // Churn runs between binding and writing, and again between writing and reading, so that a
    // curve holding a raw address into the managed heap would go wrong here.
    CallProbe("Churn", {});
    EXPECT_TRUE(Anim::SetBoundCurveFloatValue(speed, 2.5f));
    // Any non-zero number sets a bool field, even a small negative one: -0.002 reads back as True.
    EXPECT_TRUE(Anim::SetBoundCurveFloatValue(flag, -0.002f));
    EXPECT_TRUE(Anim::SetBoundCurveIntValue(target, light->GetInstanceID()));
    // The int setter reports whether the field changed: true on the first write, false when the
    // same reference is written again.
    EXPECT_FALSE(Anim::SetBoundCurveIntValue(target, light->GetInstanceID())) << "the same reference again";
    CallProbe("Churn", {});
    // The target prints as Lamp because a component answers with the name of its GameObject. The
    // plain field was never bound and stays at 0.
    EXPECT_EQ("speed=2.5 flag=True target=Lamp plain=0", CallProbeText("AnimatedFieldValues", {fields.GetInstance()}));
    EXPECT_EQ(2.5f, Anim::GetBoundCurveFloatValue(speed));
    EXPECT_EQ(light->GetInstanceID(), Anim::GetBoundCurveIntValue(target));

    // The curve's table names any object: one of another class is never stored in a Light field.
    EXPECT_TRUE(Anim::SetBoundCurveIntValue(target, lamp.GetInstanceID()));
    // The lamp's GameObject is not a Light, so the field is cleared and reads 0. The write still
    // returned true, because the field went from the light to null.
    EXPECT_EQ(0, Anim::GetBoundCurveIntValue(target));
    EXPECT_TRUE(Anim::SetBoundCurveIntValue(target, light->GetInstanceID()));
    // Instance ID 0 stands for no object and clears the field on purpose.
    EXPECT_TRUE(Anim::SetBoundCurveIntValue(target, 0));
    EXPECT_EQ("speed=2.5 flag=True target=null plain=0", CallProbeText("AnimatedFieldValues", {fields.GetInstance()}));

    // Fields that must not bind. Some have a type or an owner the cache does not handle, and two
    // are valid fields asked for with the wrong kind of curve: target as a number and speed as a
    // reference.
    struct Refused
    {
        const char* field;
        bool isPPtrCurve;
    } refused[] = {
        {"other", true},   // a script type
        {"plain", true},   // a plain managed class
        {"plain.x", false}, // lives in another managed object
        {"target", false},
        {"speed", true},
        {"m_Enabled", false}, // the script component's own flag is a custom binding's
        {"missing", false},
    };
    for (const Refused& r : refused)
    {
        Anim::BoundCurve bound;
        // A value that no successful bind left there, so the check for 0 below proves that a
        // failed bind resets the target and does not just leave it alone.
        bound.targetType = 42;
        const Anim::GenericBinding binding = ScriptField(fields, r.field, r.isPPtrCurve);
        // The flag chooses the bind call as well as the binding's own marker, so the two always
        // agree.
        EXPECT_EQ(kBindFailedValueType, r.isPPtrCurve ? cache.BindPPtrGeneric(binding, at, bound)
                                                      : cache.BindGeneric(binding, at, bound))
            << r.field;
        EXPECT_EQ(0, bound.targetType) << r.field;
    }

    // The field name is valid, but with no script ID there is no class to look it up in, so the
    // bind must fail.
    Anim::GenericBinding noScript = ScriptField(fields, "speed", false);
    noScript.script = 0;
    Anim::BoundCurve unbound;
    EXPECT_EQ(kBindFailedValueType, cache.BindGeneric(noScript, at, unbound));
}

TEST_F(AnimationScripts, ADomainReloadDropsTheScriptTablesAndTheNextBindRebuildsThem)
{
    Tovix::GameObject& go = Make("Reloaded");
    DazuRavodorud& fields = AddAnimatedFields(go);
    Anim::GenericAnimationBindingCache& cache = Anim::GetGenericAnimationBindingCache();
    Anim::BoundCurve bound;
    ASSERT_EQ(kBindFloatValueType, cache.BindGeneric(ScriptField(fields, "speed", false), go.GetTransform(), bound));
    // Binding one field builds one table for the script class, and the next line checks which
    // class it belongs to.
    ASSERT_EQ(1u, cache.GetScriptMemberTableCount());
    EXPECT_EQ(GetBindingTestClass("BindingTests.AnimatedFields"), cache.GetScriptMemberTable(0)->scriptClass);

    // Only the callback is raised here, and the managed domain stays as it is. That is why the
    // same component can be bound again afterwards.
    GlobalCallbacks::Get().scriptDomainReloaded.Invoke();
    EXPECT_EQ(0u, cache.GetScriptMemberTableCount());
    // Binding again fills the same BoundCurve afresh before it is used for the write; the table it
    // was first bound from has been dropped.
    ASSERT_EQ(kBindFloatValueType, cache.BindGeneric(ScriptField(fields, "speed", false), go.GetTransform(), bound));
    EXPECT_EQ(1u, cache.GetScriptMemberTableCount());
    EXPECT_TRUE(Anim::SetBoundCurveFloatValue(bound, 4.0f));
    // Only speed was written, so the other fields of this new component still show their initial
    // values.
    EXPECT_EQ("speed=4 flag=False target=null plain=0", CallProbeText("AnimatedFieldValues", {fields.GetInstance()}));
}

// The unused-asset sweep follows a script's fields: a clip that only a field
// still holds, after the component dropped it, survives and plays again.
TEST_F(AnimationScripts, AClipHeldOnlyByAScriptFieldSurvivesTheUnusedAssetSweep)
{
    Tovix::GameObject& go = Make("Holder");
    DazuRavodorud& holder = AddReceiver(go, "BindingTests.ClipHolder");
    Animation* animation = static_cast<Animation*>(AddComponent(go, ClassID(Animation)));
    ASSERT_NE(nullptr, animation);
    MonoObject* animationWrapper = WrapperOf(animation);
    // The probe returns an ID and not an object, so the test itself holds no reference that could
    // keep the clip alive.
    const int clipID = CallProbeValue<int>("HoldClipOffTheComponent", {holder.GetInstance(), animationWrapper});
    ASSERT_NE(nullptr, Object::IDToPointer(clipID));
    EXPECT_EQ(0, animation->GetClipCount()) << "the component no longer reaches it";

    // Managed allocations come before the sweep, so the clip cannot survive just because the
    // managed heap was left untouched.
    CallProbe("Churn", {});
    {
        LogCapture quiet; // the sweep's summary
        GarbageCollectSharedAssets(true);
    }
    ASSERT_NE(nullptr, Object::IDToPointer(clipID)) << "the holder's field reaches it";
    EXPECT_EQ("clips=1 played=True", CallProbeText("PlayHeldClip", {holder.GetInstance(), animationWrapper}));
    // 25 steps of 0.02 s make 0.5 s, where the clip puts x at 1.
    Frames(25, 0.02);
    EXPECT_NEAR(1.0f, go.GetTransform().GetLocalPosition().x, 1e-4f) << "half way along the held clip";

    // Playing put the clip back on the component, so the probe has to remove it there as well as
    // from the field before the next sweep.
    CallProbe("DropHeldClip", {holder.GetInstance(), animationWrapper});
    {
        LogCapture quiet; // the sweep's summary
        // The counterpart of the first sweep: with the references gone the same call unloads the
        // clip, so it was the field that kept it alive before.
        GarbageCollectSharedAssets(true);
    }
    EXPECT_EQ(nullptr, Object::IDToPointer(clipID)) << "nothing holds it any more";
}
