// The Animator component: stored form, data set life cycle, messages, the
// manager's lists and the parameters.
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Serialize/ObjectUtility/ObjectTransferUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/generic/ValueArray.h"

#include <thread>

using namespace AnimatorTest;

namespace
{
// Fixture for the component tests. It supplies a small controller whose result is easy to predict,
// and an Animator that is not attached to a game object.
class Component : public AnimatorFixture
{
protected:
    // One looping state on a clip that moves "Child" along x.
    AnimatorController& OneStateController(std::vector<ParameterSpec> parameters = {})
    {
        Track track;
        track.path = "Child";
        // The child moves 1 unit in 1 second, so its x position equals the state's time: 0.25 s of
        // play gives x = 0.25. Later tests rely on this.
        track.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(1, 0, 0)}};
        AnimationClip& clip = NewGenericClip("Slide", {track});
        ControllerRecipe recipe;
        recipe.parameters = std::move(parameters);
        recipe.states = {{"Slide", &clip}};
        return NewController(recipe);
    }

    // Produces the Animator directly instead of adding it to an object, for tests that fill it
    // from stored bytes. Reset() runs before anything is read into it.
    Animator& Loose()
    {
        Animator* animator =
            static_cast<Animator*>(Object::Produce(ClassID(Animator), 0, kMemBaseObject, kCreateObjectDefault));
        animator->Reset();
        return *animator;
    }
};

// The layout before update modes: a flag where the mode now is.
struct AnimatorVersion2
{
    // The same type name as the current component.
    static const char* GetTypeString() { return "Animator"; }
    // The one value the tests vary; the others are written with the fixed values set in
    // Transfer().
    bool animatePhysics = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The current layout reports version 3, so this number marks the data as older and lets
        // the reader convert the flag.
        transfer.SetVersion(2);
        std::uint8_t enabled = 1;
        PPtr<Object> avatar, controller;
        int culling = 1;
        bool applyRootMotion = false;
        transfer.Transfer(enabled, "m_Enabled");
        // The enabled flag takes one byte; aligning brings the next reference to a four-byte
        // boundary.
        transfer.Align();
        transfer.Transfer(avatar, "m_Avatar");
        transfer.Transfer(controller, "m_Controller");
        transfer.Transfer(culling, "m_CullingMode");
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        transfer.Transfer(applyRootMotion, "m_ApplyRootMotion");
        transfer.Align();
    }
};
} // namespace

TEST_F(Component, StoredFormIsByteExactAndOlderDataMapsTheAnimatePhysicsFlag)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    AnimatorController& controller = OneStateController();
    Animator& source = AddAnimator(go, &controller);
    source.SetCullingMode(Animator::kCullingByRenderers);
    source.SetUpdateMode(Animator::kUpdateUnscaledTime);
    source.SetApplyRootMotion(false);
    source.SetAllowConstantClipSamplingOptimization(false);
    const std::vector<std::uint8_t> bytes = WriteStreamedObject(source);
    // Behaviour (game object reference, enabled, align) then 30 bytes: two
    // references, two ints, a bool, align, two bools and no trailing align.
    ASSERT_EQ(12u + 30u, bytes.size());
    const std::uint8_t* tail = bytes.data() + 12;
    // Six words cover the first 24 bytes of the tail: two for the avatar, two for the controller,
    // then culling mode and update mode. The bools start at byte 24.
    std::int32_t words[6];
    // Copied rather than read through a cast pointer, since the byte buffer is not an array of
    // ints.
    std::memcpy(words, tail, sizeof(words));
    EXPECT_EQ(0, words[0]) << "no avatar: file ID";
    EXPECT_EQ(0, words[1]);
    EXPECT_EQ(1, words[4]) << "culling mode";
    EXPECT_EQ(2, words[5]) << "update mode";
    EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0}), std::vector<std::uint8_t>(tail + 24, tail + 30))
        << "root motion off, three pad bytes, hierarchy on, optimisation off";

    Animator& copy = Loose();
    ReadStreamedObject(copy, bytes);
    // The bytes also hold the source's game object reference. Clearing it keeps the copy from
    // standing as a second Animator of "Actor".
    copy.SetGameObjectInternal(nullptr);
    EXPECT_EQ(controller.GetInstanceID(), copy.GetRuntimeAnimatorController()->GetInstanceID());
    EXPECT_EQ(1, copy.GetCullingMode());
    EXPECT_EQ(2, copy.GetUpdateMode());
    EXPECT_FALSE(copy.GetApplyRootMotion());
    EXPECT_TRUE(copy.GetHasTransformHierarchy());
    EXPECT_FALSE(copy.GetAllowConstantClipSamplingOptimization());

    TypeTree tree;
    GenerateTypeTree(source, tree, 0);
    // Must stay in step with the layout. The older form below is stored as version 2 and is told
    // apart by this number.
    EXPECT_EQ(3, tree.m_Version);
    std::vector<std::string> names;
    // These point into `tree`, so the tree has to stay alive and unchanged while they are used.
    std::vector<const TypeTree*> children;
    for (const TypeTree& child : tree.m_Children)
    {
        names.push_back(child.m_Name);
        children.push_back(&child);
    }
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Avatar", "m_Controller", "m_CullingMode",
                                        "m_UpdateMode", "m_ApplyRootMotion", "m_HasTransformHierarchy",
                                        "m_AllowConstantClipSamplingOptimization"}),
              names);
    // Index 6 is m_ApplyRootMotion and index 8 the last field, following the order of the names
    // above. A new field in between would shift these indices.
    EXPECT_EQ(0x800000, children[6]->m_MetaFlag & 0x800000);
    EXPECT_EQ(0x4000, children[6]->m_MetaFlag & 0x4000) << "aligned after the root-motion flag";
    EXPECT_EQ(0, children[8]->m_MetaFlag & 0x4000) << "no trailing alignment";

    // The old flag becomes an update mode: true gives 1, animate physics, and false gives 0.
    // Culling mode and root motion are carried over with the values the old form stored.
    for (bool flag : {true, false})
    {
        AnimatorVersion2 old;
        old.animatePhysics = flag;
        Animator& loaded = Loose();
        ReadTolerantly(loaded, Store(old));
        EXPECT_EQ(flag ? 1 : 0, loaded.GetUpdateMode());
        EXPECT_EQ(1, loaded.GetCullingMode());
        EXPECT_FALSE(loaded.GetApplyRootMotion());
    }
}

TEST_F(Component, OldDataWithAnimatePhysicsLandsInTheAnimatePhysicsList)
{
    AnimatorController& controller = OneStateController();
    Tovix::GameObject& go = NewGameObject("Actor");
    // Starts without a controller, so the Animator is in no manager list before the old data
    // arrives.
    Animator& animator = AddAnimator(go, nullptr);
    AnimatorVersion2 old;
    StoredObject stored = Store(old);
    ReadTolerantly(animator, stored);
    // The old form has no game object field, so the owner is set again after the read.
    animator.SetGameObjectInternal(&go);
    // The stored controller reference is empty. Set before the read, the controller would be
    // overwritten by it.
    animator.SetRuntimeAnimatorController(&controller);
    // Comes last, when owner, controller and the converted update mode are in place, because the
    // choice of list depends on them.
    animator.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(Animator::kUpdateAnimatePhysics, animator.GetUpdateMode());
    EXPECT_EQ(-1, animator.GetUpdateListIndex());
    // An assertion that ends the test, since the index is used on the next line and -1 would turn
    // into a huge unsigned one.
    ASSERT_NE(-1, animator.GetFixedUpdateListIndex());
    EXPECT_EQ(&animator, GetAnimatorManager().GetFixedUpdateList()[size_t(animator.GetFixedUpdateListIndex())]);
}

TEST_F(Component, DataSetStatesFollowAvatarControllerAndActivity)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    NewGameObject("Child", &go.GetTransform());
    // Without a controller the Animator still builds the avatar half of its data set. That is why
    // IsAvatarInitialize() and IsInitialize() give different answers here.
    Animator& bare = AddAnimator(go, nullptr);
    EXPECT_TRUE(bare.IsAvatarInitialize()) << "an empty avatar constant of its own";
    EXPECT_TRUE(bare.GetEvaluationDataSet().m_OwnsAvatarConstant);
    EXPECT_FALSE(bare.IsInitialize());
    EXPECT_EQ(0, bare.GetLayerCount());
    EXPECT_FALSE(bare.IsInManagerList()) << "no controller: never listed";

    AnimatorController& controller = OneStateController();
    // Setting a controller on an active object completes the data set at once and puts the
    // Animator in the frame list; no frame has to run first.
    bare.SetRuntimeAnimatorController(&controller);
    EXPECT_TRUE(bare.IsInitialize());
    EXPECT_EQ(1, bare.GetLayerCount());
    EXPECT_NE(-1, bare.GetUpdateListIndex());

    // Removing the controller undoes both steps: the data set is no longer complete, and the
    // Animator leaves its list.
    bare.SetRuntimeAnimatorController(nullptr);
    EXPECT_FALSE(bare.IsInitialize());
    EXPECT_FALSE(bare.IsInManagerList());

    bare.SetRuntimeAnimatorController(&controller);
    // The controller stays assigned while the object is inactive. This is what lets the activation
    // further down build everything again without a new call to set it.
    go.Deactivate(kNormalDeactivate);
    EXPECT_FALSE(bare.IsAvatarInitialize()) << "deactivation empties the data set";
    EXPECT_FALSE(bare.IsInManagerList());
    // An explicit Rebind() must respect the inactive object too, or it would bring back the data
    // that deactivation has just released.
    bare.Rebind();
    EXPECT_FALSE(bare.IsAvatarInitialize()) << "nothing is built on an inactive object";
    go.Activate();
    EXPECT_TRUE(bare.IsInitialize());
    EXPECT_TRUE(bare.IsInManagerList());
}

TEST_F(Component, EachModifyMessageClearsAndTheNextPassRebuilds)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    Tovix::GameObject& child = NewGameObject("Child", &go.GetTransform());
    AnimatorController& controller = OneStateController();
    Animator& animator = AddAnimator(go, &controller);
    // The three messages run on the same Animator one after another. The assertion at the top of a
    // round confirms that the round before has left a complete data set.
    for (const MessageIdentifier* message : {&kDidModifyAnimatorController, &kDidModifyMotion, &kDidModifyAvatar})
    {
        ASSERT_TRUE(animator.IsInitialize());
        MessageData none;
        SendMessageDirect(animator, *message, none);
        // The message only clears; the rebuild waits for the next pass. Code that reads the
        // Animator in between meets an uninitialised one.
        EXPECT_FALSE(animator.IsAvatarInitialize()) << message->messageName;
        Frame(0.25f);
        EXPECT_TRUE(animator.IsInitialize()) << "rebuilt by the pass";
    }
    // The limit is loose on purpose of the check: at 1 unit per second a single frame of 0.25 s
    // already goes beyond 0.1.
    EXPECT_GT(child.GetTransform().GetLocalPosition().x, 0.1f) << "the rebuilt set animates";
}

TEST_F(Component, ControllerChangeReachesTheAnimatorThroughItsUsers)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    AnimatorController& controller = OneStateController();
    Animator& animator = AddAnimator(go, &controller);
    ASSERT_TRUE(animator.IsInitialize());
    // The message is sent from the controller and not to the Animator, so this holds only if the
    // Animator has registered as a user of its controller.
    controller.NotifyObjectUsers(kDidModifyAnimatorController);
    EXPECT_FALSE(animator.IsAvatarInitialize());
}

TEST_F(Component, TransformChangedHonoursPositionRotationAndScaleBitsOnly)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    AnimatorController& controller = OneStateController();
    Animator& animator = AddAnimator(go, &controller);
    Transform& t = go.GetTransform();
    // Taken once for all rows. The reference stays good because nothing in the loop rebuilds the
    // data set.
    const kinemar::animation::AvatarMemory& memory = *animator.GetEvaluationDataSet().m_AvatarMemory;
    struct Row
    {
        // Bit 1 stands for position, 2 for rotation and 8 for scale. 0xB is 1 + 2 + 8 and takes
        // over all three, while 0x80 has none of them and must change nothing.
        int mask;
        bool position, rotation, scale;
    } rows[] = {{0x80, false, false, false}, {0x1, true, false, false}, {0x2, false, true, false},
                {0x8, false, false, true},  {0xB, true, true, true}};
    for (const Row& row : rows)
    {
        // Puts the avatar back to identity, so a part whose bit is missing shows its old value and
        // not one left by the row before.
        animator.SetAvatarPosition(Vector3f(0, 0, 0));
        animator.SetAvatarRotation(Quaternionf(0, 0, 0, 1));
        animator.SetAvatarScale(Vector3f(1, 1, 1));
        // The transform's three parts are changed in each row without a notification. The explicit
        // TransformChanged() call below is then what brings them to the Animator, and the mask
        // alone decides what is copied.
        t.SetLocalPositionOnCompareWithoutNotification(Vector3f(3, 0, 0));
        // A half turn about y, so the y component is 1 when the rotation has been taken over and 0
        // when it has not.
        t.SetLocalRotationOnCompareWithoutNotification(Quaternionf(0, 1, 0, 0));
        t.SetLocalScaleOnCompareWithoutNotification(Vector3f(2, 2, 2));
        // The setters above tell nobody, so cached results are marked stale by hand before the
        // Animator reads the transform.
        t.SetCacheDirty();
        animator.TransformChanged(row.mask);
        EXPECT_EQ(row.position ? 3.0f : 0.0f, memory.m_AvatarX.t.x) << row.mask;
        // The fourth component must survive the copy: 0 for a translation and, further down, 1 for
        // a scale.
        EXPECT_EQ(0.0f, memory.m_AvatarX.t.w);
        EXPECT_EQ(row.rotation ? 1.0f : 0.0f, memory.m_AvatarX.q.y) << row.mask;
        EXPECT_EQ(row.scale ? 2.0f : 1.0f, memory.m_AvatarX.s.x) << row.mask;
        EXPECT_EQ(1.0f, memory.m_AvatarX.s.w);
    }
}

TEST_F(Component, ManagerListsSwapRemoveAndFollowTheUpdateMode)
{
    AnimatorController& controller = OneStateController();
    std::vector<Animator*> animators;
    for (const char* name : {"A", "B", "C"})
        animators.push_back(&AddAnimator(NewGameObject(name), &controller));
    AnimatorManager& manager = GetAnimatorManager();
    // A reference to the manager's own list, so the later size checks see each change without
    // fetching it again.
    const std::vector<Animator*>& list = manager.GetUpdateList();
    ASSERT_EQ(3u, list.size());
    // The list goes from A, B, C to C, B. Removal does not keep the order, and the moved Animator
    // must have its stored index corrected, or its own removal would hit the wrong place.
    manager.RemoveAnimator(*animators[0]);
    EXPECT_EQ(-1, animators[0]->GetUpdateListIndex());
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(animators[2], list[0]) << "the last took the freed place";
    EXPECT_EQ(0, animators[2]->GetUpdateListIndex());
    manager.RemoveAnimator(*animators[0]);
    EXPECT_EQ(2u, list.size()) << "removing an unlisted one does nothing";

    // Changing the mode moves B to the fixed list at once. C keeps index 0, because B was the last
    // entry.
    animators[1]->SetUpdateMode(Animator::kUpdateAnimatePhysics);
    EXPECT_EQ(-1, animators[1]->GetUpdateListIndex());
    EXPECT_EQ(0, animators[1]->GetFixedUpdateListIndex());
    EXPECT_EQ(1u, list.size());
    EXPECT_EQ(0, animators[2]->GetUpdateListIndex());

    {
        // The inner scope limits the capture to this one call, which is expected to log.
        LogCapture capture;
        manager.AddAnimator(*animators[2]);
        EXPECT_NE(std::string::npos, capture.Stop().find("already in a manager list"));
    }
    EXPECT_EQ(1u, list.size()) << "a listed Animator is not added twice";

    // Disabling takes the Animator out of its list and enabling puts it back, without touching its
    // controller.
    animators[2]->SetEnabled(false);
    EXPECT_FALSE(animators[2]->IsInManagerList());
    animators[2]->SetEnabled(true);
    EXPECT_TRUE(animators[2]->IsInManagerList());
}

TEST_F(Component, TheClassFillsThePlayerLoopSlots)
{
    // The player loop reaches the passes through these slots. The time scale test below calls them
    // the same way, so an empty slot would break both.
    EXPECT_EQ(&AnimatorUpdateFKMove, gPlayerLoopCallbacks.AnimatorUpdateFKMove);
    EXPECT_EQ(&AnimatorUpdateRetargetIKWrite, gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite);
    EXPECT_EQ(&AnimatorFixedUpdateFKMove, gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove);
    EXPECT_EQ(&AnimatorFixedUpdateRetargetIKWrite, gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite);
    EXPECT_NE(nullptr, GetAnimatorManagerPtr());
}

TEST_F(Component, PassesRunByTimeScaleDeltaAndFixedStep)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    Tovix::GameObject& child = NewGameObject("Child", &go.GetTransform());
    AnimatorController& controller = OneStateController();
    Animator& animator = AddAnimator(go, &controller);
    Transform& slid = child.GetTransform();

    Frame(0.25f);
    EXPECT_NEAR(0.25f, slid.GetLocalPosition().x, 1e-4f);
    Frame(0.0f);
    EXPECT_NEAR(0.25f, slid.GetLocalPosition().x, 1e-4f) << "delta 0 at time scale 1 evaluates nothing";

    // Paused game, real time passing: the frame list still runs, with the
    // unscaled delta for update mode 2.
    // unscaled delta for update mode 2 (the first two updates after a reset
    // and a pause take no real time).
    animator.SetUpdateMode(Animator::kUpdateUnscaledTime);
    // The playing flag and the time scale are global. They are put back after this part, so that
    // the rest of the test and later tests run in the usual state.
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    time->SetTimeScale(0);
    time->Update();
    time->Update();
    // Real time has to pass here, because with time scale 0 the unscaled delta is the one thing
    // that can move the Animator.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    time->Update();
    // Stops the test if no real time was measured; the movement checked below could not happen
    // then.
    ASSERT_GT(time->GetUnscaledDeltaTime(), 0.0);
    EXPECT_TRUE(AnimatorManager::ShouldUpdateAnimator());
    const float before = slid.GetLocalPosition().x;
    // The two halves of a frame's pass, in this order: the first evaluates and moves, the second
    // writes the pose. The position is read after both.
    gPlayerLoopCallbacks.AnimatorUpdateFKMove();
    gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite();
    EXPECT_GT(slid.GetLocalPosition().x, before) << "moved by the unscaled delta";
    time->SetTimeScale(1);
    SetIsWorldPlaying(wasPlaying);

    // Animate physics: only the fixed passes move it, never with a fixed delta 0.
    animator.SetUpdateMode(Animator::kUpdateAnimatePhysics);
    const float held = slid.GetLocalPosition().x;
    // A normal frame goes through the frame list, which the Animator has left, so the position
    // must stay exactly the same and is compared without a tolerance.
    Frame(0.1f);
    EXPECT_EQ(held, slid.GetLocalPosition().x) << "not in the frame list";
    gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove();
    gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite();
    // One fixed step lasts 0.02 s, which at 1 unit per second is 0.02 units.
    EXPECT_NEAR(held + 0.02f, slid.GetLocalPosition().x, 1e-4f) << "one fixed step";
}

// ---- Parameters -------------------------------------------------------------------

TEST_F(Component, ParameterResultCodes)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    // Parameters are addressed by the hash of their name, passed as a signed int. "Missing" is
    // hashed as well but is not declared in the controller.
    const int speed = int(Hash("Speed")), count = int(Hash("Count")), grounded = int(Hash("Grounded")),
              jump = int(Hash("Jump")), missing = int(Hash("Missing"));
    Animator& empty = AddAnimator(NewGameObject("Empty"), nullptr);
    // Starts at 5, so that the 0 written by the failed get can be told from an untouched variable.
    float f = 5;
    EXPECT_EQ(kGetSetNotInitialized, empty.SetFloat(speed, 1));
    EXPECT_EQ(kGetSetNotInitialized, empty.GetFloat(speed, f));
    EXPECT_EQ(0.0f, f);
    EXPECT_FALSE(empty.HasParameter(speed));
    EXPECT_EQ(kGetSetNotInitialized, empty.ParameterControlledByCurve(speed));

    AnimatorController& controller =
        OneStateController({{"Speed", kinemar::kValueFloat, 1.5f}, {"Count", kinemar::kValueInt, 2},
                            {"Grounded", kinemar::kValueBool, 1}, {"Jump", kinemar::kValueTrigger, 0}});
    Animator& animator = AddAnimator(go, &controller);
    int i = 0;
    bool b = false;
    // The calls run while the array is filled, from top to bottom, and the rows depend on that
    // order. The first get sets `f` to 1.5, and the mismatched one then has to bring it back to 0.
    struct Row
    {
        const char* what;
        GetSetValueResult result;
        GetSetValueResult expected;
    } rows[] = {
        {"get float default", animator.GetFloat(speed, f), kGetSetSuccess},
        {"set int on float", animator.SetInteger(speed, 3), kGetSetTypeMismatch},
        {"get float on int", animator.GetFloat(count, f), kGetSetTypeMismatch},
        {"set bool on trigger", animator.SetBool(jump, true), kGetSetSuccess},
        {"set trigger on bool", animator.SetTrigger(grounded), kGetSetSuccess},
        {"reset trigger", animator.ResetTrigger(jump), kGetSetSuccess},
        {"unknown id", animator.SetFloat(missing, 1), kGetSetParameterMissing},
        {"unknown id damped", animator.SetFloatDamp(missing, 1, 0.5f, 0.1f), kGetSetParameterMissing},
        {"get int", animator.GetInteger(count, i), kGetSetSuccess},
        {"curve verdict", animator.ParameterControlledByCurve(speed), kGetSetSuccess},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, row.result) << row.what;
    EXPECT_EQ(0.0f, f) << "a mismatched get gives 0";
    EXPECT_EQ(2, i);
    EXPECT_EQ(kGetSetSuccess, animator.GetBool(jump, b));
    // "Jump" was set through SetBool and then reset by ResetTrigger. Bools and triggers accept
    // each other's calls, and reading a trigger as a bool works too.
    EXPECT_FALSE(b);
    EXPECT_EQ(kGetSetSuccess, animator.GetBool(grounded, b));
    EXPECT_TRUE(b);
    EXPECT_EQ(kGetSetSuccess, animator.GetFloat(speed, f));
    EXPECT_EQ(1.5f, f) << "unchanged by the refused integer";
    EXPECT_TRUE(animator.HasParameter(speed));
    EXPECT_FALSE(animator.HasParameter(missing));

    // Damping: time 0 sets at once, delta 0 holds, a positive step moves part way.
    EXPECT_EQ(kGetSetSuccess, animator.SetFloatDamp(speed, 4, 0, 0.1f));
    animator.GetFloat(speed, f);
    EXPECT_EQ(4.0f, f);
    animator.SetFloatDamp(speed, 0, 0.3f, 0);
    animator.GetFloat(speed, f);
    EXPECT_EQ(4.0f, f);
    // The same call with a step of 0.1 s. The value must leave 4 without reaching the target 0, so
    // both limits are strict.
    animator.SetFloatDamp(speed, 0, 0.3f, 0.1f);
    animator.GetFloat(speed, f);
    EXPECT_GT(f, 0.0f);
    EXPECT_LT(f, 4.0f);

    // Replaying a recording refuses every set, even of an unknown id; gets work.
    animator.SetRecorderModeForTests(Animator::kRecorderPlayback);
    // The recorder is tested before the parameter is looked up; otherwise this id would give
    // kGetSetParameterMissing.
    EXPECT_EQ(kGetSetRecorderActive, animator.SetFloat(missing, 1));
    EXPECT_EQ(kGetSetRecorderActive, animator.SetFloat(speed, 1));
    EXPECT_EQ(kGetSetSuccess, animator.GetFloat(speed, f));
    animator.SetRecorderModeForTests(Animator::kRecorderRecord);
    // While recording, the sign of the speed decides: sets are refused at -1 and accepted again at
    // 1.
    animator.SetSpeed(-1);
    EXPECT_EQ(kGetSetRecorderActive, animator.SetFloat(speed, 1)) << "recording played backwards";
    animator.SetSpeed(1);
    EXPECT_EQ(kGetSetSuccess, animator.SetFloat(speed, 1));
    animator.SetRecorderModeForTests(Animator::kRecorderOff);
}

TEST_F(Component, CurveDrivenParameterRefusesSetsAndReadsTheCurve)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    Track curve;
    curve.kind = Track::kFloat;
    // A float curve on the Animator class whose attribute equals a parameter's name drives that
    // parameter.
    curve.classID = ClassID(Animator);
    curve.attribute = "Weight";
    // Float curves use the x component of a key. From 0 to 2 in one second gives 1.0 at 0.5 s, far
    // from the parameter's default of 0.25 and from the refused 9.
    curve.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(2, 0, 0)}};
    AnimationClip& clip = NewGenericClip("Drive", {curve});
    ControllerRecipe recipe;
    recipe.parameters = {{"Weight", kinemar::kValueFloat, 0.25f}, {"Other", kinemar::kValueInt, 0}};
    recipe.states = {{"Drive", &clip}};
    Animator& animator = AddAnimator(go, &NewController(recipe));
    const int weight = int(Hash("Weight"));
    EXPECT_EQ(kGetSetControlledByCurve, animator.ParameterControlledByCurve(weight));
    EXPECT_EQ(kGetSetControlledByCurve, animator.SetFloat(weight, 9));
    EXPECT_EQ(kGetSetControlledByCurve, animator.SetInteger(weight, 9)) << "curve control is tested before the type";
    // Control is decided for each parameter separately: "Other" has no curve in the clip and stays
    // free.
    EXPECT_EQ(kGetSetSuccess, animator.ParameterControlledByCurve(int(Hash("Other"))));
    // The curve's value reaches the parameter when a pass runs, so a frame has to come before the
    // get.
    Frame(0.5f);
    float value = 0;
    EXPECT_EQ(kGetSetSuccess, animator.GetFloat(weight, value));
    EXPECT_NEAR(1.0f, value, 1e-4f) << "the curve's value at 0.5 s";
}

TEST_F(Component, WarningTextsAndMuscleValues)
{
    // A hash with its top bit set prints as a negative number once it is an int: 0xFFFFFFFF
    // becomes -1.
    EXPECT_EQ("Parameter 'Hash -1' does not exist.",
              Animator::ComposeParameterWarning(kGetSetParameterMissing, Format("Hash %d", int(0xFFFFFFFFu))));
    EXPECT_EQ("Parameter 'Speed' is controlled by a curve.",
              Animator::ComposeParameterWarning(kGetSetControlledByCurve, "Speed"));
    EXPECT_EQ("Parameter type 'Speed' does not match.", Animator::ComposeParameterWarning(kGetSetTypeMismatch, "Speed"));
    // These three results give an empty text, so a caller can tell from the text whether there is
    // anything to warn about.
    for (GetSetValueResult silent : {kGetSetSuccess, kGetSetNotInitialized, kGetSetRecorderActive})
        EXPECT_EQ("", Animator::ComposeParameterWarning(silent, "Speed"));

    Tovix::GameObject& go = NewGameObject("Actor");
    Animator& animator = AddAnimator(go, &OneStateController());
    float value = 7;
    // A failed call still writes its output: the 7 becomes 0, like the failed parameter gets.
    EXPECT_FALSE(animator.GetMuscleValue(Hash("Spine Front-Back"), &value)) << "no avatar";
    EXPECT_EQ(0.0f, value);
}

TEST_F(Component, ControllerAccessorsAnswerByClass)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    AnimatorController& controller = OneStateController();
    Animator& animator = AddAnimator(go, &controller);
    EXPECT_EQ(&controller, animator.GetAnimatorController());
    EXPECT_EQ(nullptr, animator.GetAnimatorOverrideController());
    EXPECT_EQ(1u, animator.GetAnimationClips().size());
    EXPECT_EQ(nullptr, animator.GetGlobalSpaceSkeletonPose()) << "no write has made a pose";
    // Both accessors must cope with an Animator that has no controller, giving null and an empty
    // list.
    animator.SetRuntimeAnimatorController(nullptr);
    EXPECT_EQ(nullptr, animator.GetAnimatorController());
    EXPECT_TRUE(animator.GetAnimationClips().empty());
}

TEST_F(Component, AnOverrideKeepsItsClipsWhileItsBaseIsAwayAndPlaysThemWhenItComesBack)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    Transform& child = NewGameObject("Child", &go.GetTransform()).GetTransform();
    AnimatorController& base = OneStateController(); // "Slide" moves the child along x
    Track up;
    up.path = "Child";
    // The override moves along y and the base clip along x, so the axis shows which clip is
    // playing.
    up.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(0, 1, 0)}};
    AnimationClip& bob = NewGenericClip("Bob", {up});
    auto* over = static_cast<AnimatorOverrideController*>(
        Object::Produce(ClassID(AnimatorOverrideController), 0, kMemBaseObject, kCreateObjectDefault));
    over->Reset();
    over->SetAnimatorController(PPtr<RuntimeAnimatorController>(&base));
    // The override is filed under the name of the base controller's clip, "Slide".
    over->SetClip("Slide", PPtr<AnimationClip>(&bob));
    Animator& animator = AddAnimator(go, over);
    Frame(0.25f);
    ASSERT_NEAR(0.25f, child.GetLocalPosition().y, 1e-4f) << "the override plays";

    over->SetAnimatorController(PPtr<RuntimeAnimatorController>());
    // Runs a pass while the base is missing, to show that the pass itself does not complete the
    // data set in that state.
    Frame(0.25f);
    EXPECT_FALSE(animator.IsInitialize()) << "nothing to bind without the base";
    // The override entry outlives its base. Were it dropped here, setting the base again would
    // play "Slide" itself.
    EXPECT_EQ(1u, over->GetOverrides().size());

    over->SetAnimatorController(PPtr<RuntimeAnimatorController>(&base));
    EXPECT_EQ(&bob, over->GetClip("Slide", true).Get());
    // The child still has y = 0.25 from the first part. Without this reset the check below could
    // pass on the old value.
    child.SetLocalPosition(Vector3f(0, 0, 0));
    // The rebuilt state starts from time 0 again, so one frame of 0.25 s gives y = 0.25, the same
    // as the first time.
    Frame(0.25f);
    ASSERT_TRUE(animator.IsInitialize());
    EXPECT_NEAR(0.25f, child.GetLocalPosition().y, 1e-4f) << "the override plays again";
    EXPECT_NEAR(0.0f, child.GetLocalPosition().x, 1e-4f) << "not the base's clip";
}

TEST_F(Component, CullingByRenderersWithoutRenderersIsInvisible)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    Animator& animator = AddAnimator(go, &OneStateController());
    // The Animator has no renderers, yet counts as visible, because with culling off they are not
    // asked for.
    EXPECT_TRUE(animator.GetVisible()) << "culling off";
    animator.SetCullingMode(Animator::kCullingByRenderers);
    EXPECT_FALSE(animator.GetVisible()) << "no renderer below";
    // Switching back restores visibility at once; no frame runs between the calls.
    animator.SetCullingMode(Animator::kCullingOff);
    EXPECT_TRUE(animator.GetVisible());
}
