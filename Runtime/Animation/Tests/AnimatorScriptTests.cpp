// The Animator driven by C# scripts: registration, name hashes, parameters by
// name and by hash, the settings, the calls whose operations still answer
// as an Animator without a data set, destroyed Animators, the main-thread
// rule and the clip-state arrays.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/ScriptBindings/AnimatorStateAndHumanoidBindings.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/ScriptingStringToCRC32.h"
#include "Runtime/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/DazuRavodorudAnimationBinding.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ICallString_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>
#include <zlib.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
using AnimatorTest::Hash;

// Follows the name of the refused call in both the exception and the log, so the tests build each
// expected message as name plus tail. The text is matched exactly, line breaks included.
const std::string kAnimatorMainThreadTail =
    " can only be called from the main thread.\nConstructors and field initializers will be executed from the loading "
    "thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead move "
    "initialization code to the Awake or Start function.";

// A reference value computed by zlib, independent of the engine's own hashing, so that an error in
// the latter can't cancel itself out in a comparison.
std::uint32_t ZlibCRC(const std::string& utf8)
{
    return std::uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(utf8.data()), uInt(utf8.size())));
}

// Appends one code point as one to four UTF-8 bytes. It doesn't reject surrogates, so callers must
// keep 0xD800 to 0xDFFF out.
void AppendUTF8(std::string& out, std::uint32_t code)
{
    if (code < 0x80)
        out += char(code);
    else if (code < 0x800)
    {
        // The lead byte takes the bits above the low six, the continuation byte the rest: 0xE4
        // gives 0xC0 | 3 = 0xC3 and 0x80 | 0x24 = 0xA4.
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    else
    {
        // Four bytes carry 3 + 6 + 6 + 6 bits. For 0x1F600 the shifts leave 0, 0x1F, 0x18 and 0,
        // which makes F0 9F 98 80.
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Remembers what a test creates by instance ID and destroys it afterwards. Objects that a test
// makes without Make have to be added to m_Made by hand, unless they sit below a game object that
// is already listed.
class AnimatorScripts : public testing::Test
{
protected:
    void TearDown() override
    {
        // A test may have destroyed an object itself, so each ID is looked up again and skipped
        // when nothing answers to it. A stored pointer would dangle here.
        for (int id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        m_Made.clear();
    }

    Tovix::GameObject& Make(const char* name)
    {
        Tovix::GameObject& go = CreateTestGameObject(name);
        m_Made.push_back(go.GetInstanceID());
        return go;
    }

    // Speed, Count, Grounded, Jump, and Weight, which the only state's clip drives.
    Animator& AnimatorWithParameters(Tovix::GameObject& go)
    {
        AnimatorTest::Track curve;
        curve.kind = AnimatorTest::Track::kFloat;
        curve.classID = ClassID(Animator);
        curve.attribute = "Weight";
        // The float travels in x, the only component that ever leaves zero. It runs from 0 to 2,
        // while the parameter's default is 0.25, so a reading of 0.25 can't be mistaken for the
        // curve's first key.
        curve.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(2, 0, 0)}};
        AnimatorTest::ControllerRecipe recipe;
        recipe.parameters = {{"Speed", kinemar::kValueFloat, 0.0f},   {"Count", kinemar::kValueInt, 0},
                             {"Grounded", kinemar::kValueBool, 0.0f}, {"Jump", kinemar::kValueTrigger, 0.0f},
                             {"Weight", kinemar::kValueFloat, 0.25f}};
        recipe.states = {{"Idle", &AnimatorTest::NewGenericClip("Drive", {curve})}};
        Animator& animator = AnimatorTest::AddAnimator(go, &AnimatorTest::NewController(recipe));
        // Non-fatal, since the helper returns a reference; a failed setup is reported here and the
        // calling test still goes on.
        EXPECT_TRUE(animator.IsInitialize());
        return animator;
    }

    std::vector<int> m_Made;
};
} // namespace

// Counts the native table's entries by class prefix and compares the position of each class's
// first entry, then asks the managed side for its own counts. Adding or removing a call means
// changing the figures here.
TEST_F(AnimatorScripts, TheCallsAreRegisteredInTheModulesOrderAndDeclaredByTheirClasses)
{
    struct Group
    {
        // The trailing "::" keeps the classes apart: without it, the Animator prefix would also
        // match every AnimatorOverrideController call.
        const char* prefix;
        int count;
        int first;
    } groups[] = {
        {"TovixEngine.AnimationInfo::", 1, -1}, {"TovixEngine.Animator::", 111, -1},
        {"TovixEngine.Animation::", 35, -1},    {"TovixEngine.AvatarBuilder::", 2, -1},
        {"TovixEngine.Avatar::", 10, -1},       {"TovixEngine.HumanTrait::", 11, -1},
        {"TovixEngine.AnimatorOverrideController::", 10, -1},
    };
    const std::vector<RegisteredInternalCall>& calls = GetRegisteredInternalCalls();
    for (Group& group : groups)
    {
        int count = 0;
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test that doesn't scan the rest of the name.
        for (size_t i = 0; i < calls.size(); ++i)
            if (std::string(calls[i].name).rfind(group.prefix, 0) == 0)
            {
                // Only the first match sets the position. A group without any match keeps -1 and
                // is reported by the count below.
                if (count++ == 0)
                    group.first = int(i);
            }
        EXPECT_EQ(group.count, count) << group.prefix;
    }
    // Starts at 2 because the pair of groups 0 and 1 has its own check and message below.
    for (size_t g = 2; g < std::size(groups); ++g)
        EXPECT_LT(groups[g - 1].first, groups[g].first) << groups[g].prefix << " registers after " << groups[g - 1].prefix;
    EXPECT_LT(groups[0].first, groups[1].first) << "AnimationInfo's call opens the Animator table";
    EXPECT_EQ("111 1 10 11 2", CallProbeText("AnimatorCallCounts", {}));
}

TEST_F(AnimatorScripts, NamesHashToTheCRC32OfTheirUTF8Bytes)
{
    // A null name answers 0 instead of raising.
    EXPECT_EQ(0, CallProbeValue<int>("HashOf", {nullptr}));
    EXPECT_EQ(0, CallProbeValue<int>("HashOf", {ManagedString("")}));
    // The names cover encodings of one to four bytes, with 0x7F as the last one-byte code. The CRC
    // is cast to int because the managed hash is signed: values from 0x80000000 up come back
    // negative.
    for (const char* name : {"Speed", "Base Layer.Idle", "Geschwindigkeit \xC3\xA4", "\xE8\xB5\xB0\xE3\x82\x8B",
                             "run \xF0\x9F\x98\x80 fast", "\x7F"})
        EXPECT_EQ(int(ZlibCRC(name)), CallProbeValue<int>("HashOf", {ManagedString(name)})) << name;
    EXPECT_EQ(Hash("Speed"), ZlibCRC("Speed")) << "the key the controller stores";

    // Random names through both paths: ASCII ones hash their units, the
    // others their UTF-8 encoding.
    std::mt19937 random(105);
    // The generator has a fixed seed, so a failing name turns up again on the next run.
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> kind(0, 9);
    for (int n = 0; n < 400; ++n)
    {
        std::string utf8;
        // Even rounds are pure ASCII, which gives 200 names to each kind of round. An odd round
        // may still draw nothing but ASCII.
        const bool ascii = n % 2 == 0;
        for (int i = length(random); i > 0; --i)
        {
            const int k = ascii ? 0 : kind(random);
            std::uint32_t code;
            // Of ten kinds, six give one byte, two give 0x80 to 0xD7FF, one 0xE000 to 0xFFFD and
            // one a code above 0xFFFF, which takes two UTF-16 units in a managed string. The gap
            // between the ranges leaves out the surrogates, which have no UTF-8 encoding of their
            // own, and code 0 is never drawn.
            if (k < 6)
                code = std::uniform_int_distribution<std::uint32_t>(1, 0x7F)(random);
            else if (k < 8)
                code = std::uniform_int_distribution<std::uint32_t>(0x80, 0xD7FF)(random);
            else if (k < 9)
                code = std::uniform_int_distribution<std::uint32_t>(0xE000, 0xFFFD)(random);
            else
                code = std::uniform_int_distribution<std::uint32_t>(0x10000, 0x10FFFF)(random);
            AppendUTF8(utf8, code);
        }
        // The byte length is passed along, so the string doesn't depend on a terminator. A round
        // can also draw length 0.
        MonoString* managed = scripting_string_new(utf8.data(), unsigned(utf8.size()));
        // Calls the native function directly, without the script method that the fixed names above
        // go through.
        EXPECT_EQ(ZlibCRC(utf8), ScriptingStringToCRC32(ICallString(managed))) << utf8;
    }
}

// One probe sets and reads every kind of parameter from C#, and the native getters then confirm
// what it left behind. The probe's text is compared as a whole, so its order and number format are
// part of the expectation.
TEST_F(AnimatorScripts, ParametersByNameAndByHashAnswerWithValuesAndLogNothing)
{
    Tovix::GameObject& go = Make("Parameters");
    Animator& animator = AnimatorWithParameters(go);
    MonoObject* wrapper = WrapperOf(&animator);
    {
        // Starts after the setup and ends with the block, so it counts only what the probe logs
        // and is gone before the second collector begins.
        LogCollector log;
        EXPECT_EQ("speed=2.5/2.5 count=7/7 grounded=True jump=True/False/True"
                  " | missing=0/0/0/False mismatch=0/0/False null=0 kept=2.5"
                  " | curve=True/True plain=False absent=False/False weight=0.25"
                  " | damp0=10 dt0=10 moved=True",
                  CallProbeText("AnimatorParameters", {wrapper}));
        EXPECT_EQ(0, log.Count()) << log.Text();
    }
    int count = 0;
    // The script wrote 7, and the native side must find it under the name's hash. IDs travel as
    // signed ints, hence the cast.
    EXPECT_EQ(kGetSetSuccess, animator.GetInteger(int(Hash("Count")), count));
    EXPECT_EQ(7, count);
    float weight = 0;
    EXPECT_EQ(kGetSetSuccess, animator.GetFloat(int(Hash("Weight")), weight));
    EXPECT_EQ(0.25f, weight) << "a curve-driven parameter refused the script's value";

    // Without a controller there are no parameters to find: the reads answer 0 and False, and that
    // too has to stay silent.
    Tovix::GameObject& bare = Make("Bare");
    MonoObject* bareWrapper = WrapperOf(&AnimatorTest::AddAnimator(bare, nullptr));
    LogCollector log;
    EXPECT_EQ("0 0 False False", CallProbeText("ParametersWithoutController", {bareWrapper}));
    EXPECT_EQ(0, log.Count()) << log.Text();
}

// The runtime hands a managed bool over as one byte: any byte but 0 is true.
TEST_F(AnimatorScripts, ABoolArgumentIsTrueForAnyNonZeroByte)
{
    Tovix::GameObject& go = Make("Bytes");
    Animator& animator = AnimatorWithParameters(go);
    MonoObject* wrapper = WrapperOf(&animator);
    // Looked up by name and argument count, then invoked directly, because a call compiled from C#
    // would pass an ordinary bool and not a chosen byte.
    MonoMethod* setBool = mono_class_get_method_from_name(scripting_object_get_class(wrapper), "SetBoolID", 2);
    ASSERT_NE(nullptr, setBool);
    const int grounded = int(Hash("Grounded"));
    // Both 2 and 0x80 have a clear lowest bit, so code that looked at that bit alone would store
    // false. The 0 between them resets the parameter, so 0x80 has to turn it on again by itself.
    for (std::uint8_t byte : {std::uint8_t(2), std::uint8_t(0), std::uint8_t(0x80), std::uint8_t(1)})
    {
        int id = grounded;
        std::uint8_t value = byte;
        // Mono takes value-type arguments as pointers to their storage. The uint8_t holds the
        // exact byte, which a C++ bool could not do for 2 or 0x80.
        void* arguments[] = {&id, &value};
        MonoException* exception = nullptr;
        Scripting::InvokeGuarded(setBool, wrapper, arguments, &exception);
        ASSERT_EQ(nullptr, exception);
        // Begins as the opposite of the expected answer, so a GetBool that reports success without
        // writing its output fails the next check.
        bool stored = !byte;
        EXPECT_EQ(kGetSetSuccess, animator.GetBool(grounded, stored));
        EXPECT_EQ(byte != 0, stored) << int(byte);
    }
}

TEST_F(AnimatorScripts, SettingsAssetsAndReadBacksReachTheAnimator)
{
    Tovix::GameObject& go = Make("Settings");
    Animator& animator = AnimatorWithParameters(go);
    // Taken before the probe, which sets the controller to null on its way; the check at the end
    // needs the original to compare with.
    RuntimeAnimatorController* controller = animator.GetRuntimeAnimatorController();
    // An avatar that was reset but never built is enough here, since the probe only assigns it and
    // reads it back.
    Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
    avatar->Reset();
    m_Made.push_back(avatar->GetInstanceID());
    EXPECT_EQ("defaults: speed=1 root=True update=Normal culling=Off hierarchy=True constant=True log=True events=True "
              "layers=1 human=False listed=True"
              " | set: speed=-0.5 root=False update=UnscaledTime culling=ByRenderers constant=False log=False events=False"
              " | controller=True/null layers=0/True layers=1 avatar=True/null"
              " | rootPosition=1,2,3 rootRotation=0,0,0,1 delta=0,0,0 turn=0,0,0,1 gravity=0 updated=0",
              CallProbeText("AnimatorSettings", {WrapperOf(&animator), WrapperOf(avatar), WrapperOf(controller)}));
    // The probe's last writes are visible natively: speed is back at 1 after having been -0.5, the
    // controller is the first one again, and the avatar was left null.
    EXPECT_EQ(1.0f, animator.GetSpeed());
    EXPECT_EQ(controller, animator.GetRuntimeAnimatorController());
    EXPECT_EQ(nullptr, animator.GetAvatar());
}

// An Animator without a controller or avatar: zero-filled records, empty
// lists and the neutral values, without a message.
TEST_F(AnimatorScripts, QueriesOfAnAnimatorWithoutDataAnswerNeutrallyAndSilently)
{
    Tovix::GameObject& go = Make("Neutral");
    Animator& animator = AnimatorTest::AddAnimator(go, nullptr);
    // Created after the Animator, so that only messages from the queries count.
    LogCollector log;
    // Neutral means zero positions, identity rotations (0,0,0,1), a scale of 1 and -1 for the
    // playback and recorder times, with null or an empty name where there is no object or layer to
    // report.
    EXPECT_EQ("next=0,0,0,0,0,False current=0,0 transition=0,0,0 clips=0/0 weights=1/0 name='' inTransition=False"
              " | ik=0,0,0 ikRot=0,0,0,1 ikWeights=0/0 body=0,0,0/0,0,0,1 feet=False/1 pivot=0.5/0,0,0 mass=False scale=1"
              " heights=0/0"
              " | target=0,0,0/0,0,0,1 matching=False bone=null isBone=False/False controlled=False"
              " | optimizable=False rootMotion=False root=True stats=Not initialized playback=-1 recorder=-1/-1",
              CallProbeText("NeutralQueries", {WrapperOf(&animator)}));
    EXPECT_EQ(0, log.Count()) << log.Text();
}

TEST_F(AnimatorScripts, ADestroyedAnimatorRaisesExceptWhereNoAnimatorIsNeeded)
{
    Tovix::GameObject& go = Make("Destroyed");
    Animator& animator = AnimatorWithParameters(go);
    // The wrapper has to be fetched while the Animator exists; the managed object outlives the
    // native one, and that leftover is what the probe calls.
    MonoObject* wrapper = WrapperOf(&animator);
    DestroyObjectHighLevel(&animator);
    // The type name is followed by an empty message, so each entry ends in a colon and a space.
    const std::string nre = "System.NullReferenceException: ";
    // The calls marked ok and the hash succeed because they need no live Animator; each of the
    // others must raise, not answer with a default.
    EXPECT_EQ("speed=" + nre + " get=" + nre + " set=" + nre + " state=" + nre + " clips=" + nre + " look=" + nre +
                  " controlled=ok/False recorder=ok hash=" + std::to_string(int(Hash("Speed"))),
              CallProbeText("DestroyedAnimator", {wrapper}));
}

TEST_F(AnimatorScripts, OffTheMainThreadOnlyStringToHashRuns)
{
    Tovix::GameObject& go = Make("Worker");
    Animator& animator = AnimatorWithParameters(go);
    Tovix::GameObject& rig = Make("Rig");
    Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
    avatar->Reset();
    m_Made.push_back(avatar->GetInstanceID());
    // Counted up front, because the build call that is refused below must not leave a new avatar
    // behind.
    const int avatarsBefore = Object::FindAllDerivedObjects(ClassID(Avatar), nullptr, false);
    LogCollector log;
    const std::string ae = "System.ArgumentException: ";
    // The messages carry the native names, such as set_speed for the speed property. The hash is
    // the one call that answers with a value, and the speed read afterwards is still 1, so the
    // refused setter changed nothing.
    EXPECT_EQ("speed: " + ae + "set_speed" + kAnimatorMainThreadTail + "|controlled: " + ae + "IsControlled" + kAnimatorMainThreadTail +
                  "|avatar: " + ae + "get_isValid" + kAnimatorMainThreadTail + "|trait: " + ae + "get_MuscleCount" +
                  kAnimatorMainThreadTail + "|build: " + ae + "INTERNAL_CALL_BuildHumanAvatar" + kAnimatorMainThreadTail +
                  "|hash: " + std::to_string(int(Hash("Speed"))) + "|speed after: 1",
              CallProbeText("AnimatorFromWorker", {WrapperOf(&animator), WrapperOf(avatar), WrapperOf(&rig)}));
    // Each refusal is logged as well as thrown, with the same text but without the exception's
    // type in front.
    for (const char* call : {"set_speed", "IsControlled", "get_isValid", "get_MuscleCount", "INTERNAL_CALL_BuildHumanAvatar"})
        EXPECT_NE(std::string::npos, log.Text().find(call + kAnimatorMainThreadTail)) << call;
    EXPECT_EQ(avatarsBefore, Object::FindAllDerivedObjects(ClassID(Avatar), nullptr, false)) << "no avatar was built";
}

// An Avatar's Human is shared by every humanoid on it, and a clip's frames
// are divided by its rate: non-finite values and a zero rate are refused,
// the old values kept. So are the Animator's values that would overflow.
TEST_F(AnimatorScripts, NonFiniteAvatarClipAndHumanoidValuesAreRefused)
{
    AvatarTest::HumanoidRig rig = AvatarTest::MakeHumanoidRig(false);
    m_Made.push_back(rig.root->GetInstanceID());
    Avatar& avatar = AvatarTest::NewAvatar("Tuned");
    m_Made.push_back(avatar.GetInstanceID());
    // An empty string means the build succeeded. A failure has to stop the test here, since the
    // human data is dereferenced next.
    ASSERT_EQ("", AvatarTest::BuildHumanoid(avatar, rig));
    const float armTwist = avatar.GetHuman()->m_ArmTwist;
    const std::string ae = "System.ArgumentException: ";
    // Two kinds of refusal are told apart: NaN and infinity raise ArgumentException, while finite
    // values outside the allowed range raise ArgumentOutOfRangeException and name the range.
    const std::string finite = ": the value must be finite (not NaN or infinite)";
    // Finite values that overflow inside the update are refused too.
    const std::string range = "System.ArgumentOutOfRangeException: ";
    const std::string within9 = ": every component must lie within -1e+09..1e+09";
    // 3e+38 is still a finite float, the largest being about 3.4e+38, but merely doubling it
    // overflows; a test for finiteness alone would let it through. The 60 after the rate's message
    // is the old rate, and the five ok entries at the end are values that must still be accepted.
    EXPECT_EQ("parameter: " + ae + "Avatar.SetParameter" + finite + "|twist: " + ae + "Avatar.SetParameter" + finite +
                  "|limits: " + ae + "Avatar.SetMuscleMinMax" + finite + "|rate: " + ae +
                  "AnimationClip.frameRate: the rate must be positive and finite 60|body: " + ae + "Animator.bodyPosition" +
                  finite + "|rotation: " + ae + "Animator.bodyRotation" + finite + "|ik: " + ae + "Animator.SetIKPosition" +
                  finite + "|weight: " + ae + "Animator.SetIKRotationWeight" + finite + "|layer: " + ae +
                  "Animator.SetLayerWeight" + finite + "|speed: " + ae + "Animator.speed" + finite + "|far stretch: " + range +
                  "Avatar.SetParameter: 3e+38 is outside -1e+06..1e+06|far body: " + range +
                  "Animator.bodyPosition" + within9 + "|far ik: " + range + "Animator.SetIKPosition" + within9 +
                  "|far look: " + range + "Animator.SetLookAtPosition" + within9 + "|far root: " + range +
                  "Animator.rootPosition" + within9 + "|heavy layer: " + range +
                  "Animator.SetLayerWeight: 2e+38 is outside -1e+06..1e+06|fast: " + range +
                  "Animator.speed: 3e+38 is outside -1e+06..1e+06|pivot: " + range +
                  "Animator.feetPivotActive: 3e+38 is outside -1e+06..1e+06|play: " + ae + "Animator.Play: normalizedTime" +
                  finite + "|fade time: " + ae + "Animator.CrossFade: normalizedTime" + finite + "|fade: " + ae +
                  "Animator.CrossFade: transitionDuration" + finite + "|match: " + ae + "Animator.MatchTarget: matchPosition" +
                  finite + "|match rotation: " + ae + "Animator.MatchTarget: matchRotation" + finite + "|float: " + ae +
                  "Animator.SetFloat" + finite + "|huge float: " + range + "Animator.SetFloat: 3e+38 is outside -1e+09..1e+09" +
                  "|damp: " + ae + "Animator.SetFloat: dampTime" + finite + "|damped target: " + range +
                  "Animator.SetFloat: -3e+38 is outside -1e+09..1e+09|taken: ok ok ok ok ok",
              CallProbeText("NonFiniteAnimationRows", {WrapperOf(&avatar)}));
    // Compared exactly, not within a tolerance: a refused write must not touch the value at all.
    EXPECT_EQ(armTwist, avatar.GetHuman()->m_ArmTwist);
}

// A script's field initializer runs on the loading thread: a humanoid avatar
// it reaches is neither read nor edited from there.
TEST_F(AnimatorScripts, OffTheMainThreadAnAvatarIsNeitherReadNorEdited)
{
    AvatarTest::HumanoidRig rig = AvatarTest::MakeHumanoidRig(false);
    m_Made.push_back(rig.root->GetInstanceID());
    Avatar& avatar = AvatarTest::NewAvatar("Loaded");
    m_Made.push_back(avatar.GetInstanceID());
    ASSERT_EQ("", AvatarTest::BuildHumanoid(avatar, rig));
    ASSERT_TRUE(avatar.IsHuman());
    const kinemar::skeleton::Skeleton& skeleton = *avatar.GetHuman()->m_Skeleton.Get();
    // With no axes the comparison at the end would cover zero bytes and pass without proving
    // anything.
    ASSERT_GT(skeleton.m_AxesCount, 0u);
    // A copy by value, because the avatar's own array is what an edit of the muscle limits would
    // change in place.
    const std::vector<math::Axes> axesBefore(skeleton.m_AxesArray.Get(), skeleton.m_AxesArray.Get() + skeleton.m_AxesCount);
    const float spacingBefore = avatar.GetHuman()->m_FeetSpacing;
    const int avatarsBefore = Object::FindAllDerivedObjects(ClassID(Avatar), nullptr, false);

    LogCollector log;
    const std::string ae = "System.ArgumentException: ";
    // Reads, edits and the generic build are all refused alike, each under its native name.
    EXPECT_EQ("parameter: " + ae + "SetParameter" + kAnimatorMainThreadTail + "|limits: " + ae + "SetMuscleMinMax" +
                  kAnimatorMainThreadTail + "|length: " + ae + "GetAxisLength" + kAnimatorMainThreadTail + "|human: " + ae +
                  "get_isHuman" + kAnimatorMainThreadTail + "|collider: " + ae + "HasCollider" + kAnimatorMainThreadTail +
                  "|generic: " + ae + "BuildGenericAvatar" + kAnimatorMainThreadTail,
              CallProbeText("AvatarFromWorker", {WrapperOf(&avatar), WrapperOf(rig.root)}));
    for (const char* call : {"SetParameter", "SetMuscleMinMax", "GetAxisLength", "get_isHuman", "HasCollider", "BuildGenericAvatar"})
        EXPECT_NE(std::string::npos, log.Text().find(call + kAnimatorMainThreadTail)) << call;

    EXPECT_EQ(spacingBefore, avatar.GetHuman()->m_FeetSpacing);
    // Has to hold before the memcmp, which would otherwise read past the end of the shorter array.
    ASSERT_EQ(axesBefore.size(), size_t(skeleton.m_AxesCount));
    // Comparing bytes catches a change to any field of an axis without naming the fields.
    EXPECT_EQ(0, std::memcmp(axesBefore.data(), skeleton.m_AxesArray.Get(), axesBefore.size() * sizeof(math::Axes)))
        << "the limits are untouched";
    EXPECT_EQ(avatarsBefore, Object::FindAllDerivedObjects(ClassID(Avatar), nullptr, false)) << "no avatar was built";
}

// Converts four entries into the managed array and checks them twice: first as raw records in the
// array's memory, then as the script sees them.
TEST_F(AnimatorScripts, ClipStatesListAClipDestroyedSinceWithInstanceIDZero)
{
    auto clip = [](const char* name) {
        AnimationClip* made =
            static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
        made->Reset();
        made->SetName(name);
        return made;
    };
    AnimationClip* walk = clip("walk");
    AnimationClip* gone = clip("gone");
    m_Made.push_back(walk->GetInstanceID());
    // Read while the clip still exists; afterwards the ID is all that is left of it.
    const int goneID = gone->GetInstanceID();
    DestroySingleObject(gone);

    // Not a clip: the ID stays, but the managed clip (typed AnimationClip) is null.
    Tovix::GameObject& other = Make("NotAClip");

    // One entry for each case: a living clip, a destroyed one, no clip at all and an object of
    // another type. The weights must come through unchanged in all four.
    AnimationInfoList list(kMemTempAlloc);
    list.push_back({walk->GetInstanceID(), 0.25f});
    list.push_back({goneID, 0.5f});
    list.push_back({0, 0.25f});
    list.push_back({other.GetInstanceID(), 0.125f});
    MonoArray* array = AnimationInfoListToScripting(list);
    ASSERT_NE(nullptr, array);
    ASSERT_EQ(4u, scripting_array_length_safe(array));
    // The destroyed clip's ID turns into 0, so it looks the same as an entry that never had a
    // clip. The game object's ID is kept although no clip can be made from it.
    const int expectedIDs[] = {walk->GetInstanceID(), 0, 0, other.GetInstanceID()};
    for (int i = 0; i < 4; ++i)
    {
        AnimationInfo element;
        // The array holds the records by value, so each is copied out of its raw memory before its
        // fields are read.
        std::memcpy(&element, scripting_array_element_ptr(array, i, sizeof(AnimationInfo)), sizeof(element));
        EXPECT_EQ(expectedIDs[i], element.m_ClipInstanceID) << i;
        EXPECT_EQ(list[size_t(i)].m_Weight, element.m_Weight) << i;
    }
    // Seen from C#, the last three entries have a null clip but keep their weights, so a script
    // has to test the clip before using it.
    EXPECT_EQ("walk:0.25 null:0.5 null:0.25 null:0.125 ", CallProbeText("ClipStates", {array}));
    EXPECT_EQ(0u, scripting_array_length_safe(AnimationInfoListToScripting(AnimationInfoList(kMemTempAlloc))));
}

// ---- scripts driving a playing Animator --------------------------------------------

namespace
{
// Puts a script component of the named test class on the object. The script is assigned before the
// component is added and woken, so that waking already knows which class to create.
DazuRavodorud& AddScript(Tovix::GameObject& go, const char* className)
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
} // namespace

// Follows root motion from the clip through the Animator to a script that sums up the deltas it
// reads in its callback.
TEST_F(AnimatorScripts, OnAnimatorMoveReadsTheFramesDeltaThroughTheAnimator)
{
    Tovix::GameObject& go = Make("Reader");
    CreateTestGameObject("Hips", &go.GetTransform());
    AddScript(go, "BindingTests.RootReader");
    Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
    avatar->Reset();
    m_Made.push_back(avatar->GetInstanceID());
    HumanDescription description;
    // Names the child created above as the bone whose movement becomes root motion. Hips must
    // exist before the avatar is built from the hierarchy.
    description.m_RootMotionBoneName = "Hips";
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, go, description, AvatarBuilder::Options()));
    AnimatorTest::ControllerRecipe recipe;
    recipe.states = {{"Walk", &AnimatorTest::NewMovingClip("Walk", 1.0f)}};
    recipe.maskPaths = {"Hips"};
    Animator& animator = AnimatorTest::AddAnimator(go, nullptr);
    // The avatar is in place before the controller arrives, so the check below covers an Animator
    // that has both.
    animator.SetAvatar(avatar);
    animator.SetRuntimeAnimatorController(&AnimatorTest::NewController(recipe));
    ASSERT_TRUE(animator.IsInitialize());
    Animator* list[] = {&animator};
    // Three steps of 0.1 s with a clip that moves 1 unit per second add up to 0.3.
    for (int i = 0; i < 3; ++i)
        Animator::UpdateAvatars(list, 1, 0.1f, true, true, 0);
    const std::string log = CallProbeText("RootReaderLog", {});
    // The log holds the number of callbacks, a space and the sum. Comparing two characters works
    // because the count has a single digit.
    EXPECT_EQ("3 ", log.substr(0, 2)) << log;
    EXPECT_NEAR(0.3f, std::stof(log.substr(2)), 1e-4f) << log;
}

TEST_F(AnimatorScripts, AnOverrideSetByAScriptMakesThePlayingStateSampleItsClip)
{
    Tovix::GameObject& go = Make("Overridden");
    Tovix::GameObject& bone = CreateTestGameObject("Bone", &go.GetTransform());
    // Both clips move the same bone but along different axes, so the position alone tells which of
    // them was sampled.
    auto moving = [](const char* name, const Vector3f& end) {
        AnimatorTest::Track track;
        track.kind = AnimatorTest::Track::kPosition;
        track.path = "Bone";
        track.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, end}};
        return &AnimatorTest::NewGenericClip(name, {track}, false);
    };
    AnimationClip* walk = moving("Walk", Vector3f(1, 0, 0));
    AnimationClip* run = moving("Run", Vector3f(0, 2, 0));
    AnimatorTest::ControllerRecipe recipe;
    recipe.states = {{"Walk", walk}};
    RuntimeAnimatorController& controller = AnimatorTest::NewController(recipe);
    Animator& animator = AnimatorTest::AddAnimator(go, &controller);
    ASSERT_TRUE(animator.IsInitialize());
    // Halfway through, Walk gives 0.5 on x, and Run gives half of 2, which is 1 on y. The 0 on x
    // after the override shows that Walk no longer contributes.
    EXPECT_EQ("base=0.5,0,0 overridden=0,1,0 controller=True",
              CallProbeText("OverrideWhilePlaying", {WrapperOf(&animator), WrapperOf(&controller), WrapperOf(run),
                                                      WrapperOf(&bone.GetTransform())}));
}

// Curves turn two scripts off; the first OnDisable destroys, deactivates or
// adds something. Immediate destruction is refused while the Animators run;
// a deactivation clears this Animator and ends its writes.
TEST_F(AnimatorScripts, CurvesOnScriptEnabledFlagsSurviveWhatTheirOnDisableDoes)
{
    enum Action
    {
        kDestroyOwnGameObject,
        kDestroyOtherScript,
        kDestroyAnimatorsGameObject,
        kDeactivateAnimatorsGameObject,
        kAddComponent
    };
    struct Case
    {
        const char* label;
        Action action;
        // True where the script asks for an immediate destruction, which must be refused with a
        // logged message.
        bool refused;
    };
    const Case cases[] = {
        {"destroys its game object", kDestroyOwnGameObject, true},
        {"destroys the other script", kDestroyOtherScript, true},
        {"destroys the Animator's game object", kDestroyAnimatorsGameObject, true},
        {"deactivates the Animator's game object", kDeactivateAnimatorsGameObject, false},
        {"adds a component", kAddComponent, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each case gets a hierarchy of its own, so nothing a previous action did can carry over.
        // The children go with the root at tear-down.
        Tovix::GameObject& root = Make("Root");
        Tovix::GameObject& a = CreateTestGameObject("A", &root.GetTransform());
        Tovix::GameObject& b = CreateTestGameObject("B", &root.GetTransform());
        DazuRavodorud& onA = AddScript(a, "BindingTests.DisabledByCurve");
        DazuRavodorud& onB = AddScript(b, "BindingTests.DisabledByCurve");
        std::vector<AnimatorTest::Track> tracks;
        for (const char* path : {"A", "B"})
        {
            AnimatorTest::Track track;
            track.kind = AnimatorTest::Track::kFloat;
            track.path = path;
            track.classID = ClassID(DazuRavodorud);
            // Both tracks use the script from A, also the one whose path is B, since the two
            // components are of the same class.
            track.script = onA.GetScript().GetInstanceID();
            track.customType = kDazuRavodorudEnabledBinding;
            track.attribute = "m_Enabled";
            // Both keys are 0, so whatever time is sampled, the curve turns the script off.
            track.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(0, 0, 0)}};
            tracks.push_back(track);
        }
        AnimatorTest::ControllerRecipe recipe;
        recipe.states = {{"Off", &AnimatorTest::NewGenericClip("Off", tracks)}};
        Animator& animator = AnimatorTest::AddAnimator(root, &AnimatorTest::NewController(recipe));
        ASSERT_TRUE(animator.IsInitialize());

        // Whichever script the curves turn off first acts.
        Object* victim = c.action == kDestroyOwnGameObject       ? static_cast<Object*>(&a)
                         : c.action == kDestroyOtherScript        ? static_cast<Object*>(&onB)
                         : c.action == kDestroyAnimatorsGameObject ? static_cast<Object*>(&root)
                                                                   : nullptr;
        // Exactly one of the three targets is set in each case; the others stay null and tell the
        // script to leave that action out.
        Object* deactivate = c.action == kDeactivateAnimatorsGameObject ? &root : nullptr;
        Object* addTo = c.action == kAddComponent ? &a : nullptr;
        // The action must be armed before the update, because OnDisable runs inside it.
        CallProbe("SetCurveAction", {WrapperOf(victim), WrapperOf(deactivate), WrapperOf(addTo)});

        LogCollector log;
        Animator* list[] = {&animator};
        Animator::UpdateAvatars(list, 1, 0.1f, true, true, 0);
        // Counts the enabled flags, not whether the scripts are active, and the two differ in the
        // deactivation case: the second script stops running there while its flag stays on.
        const int stillEnabled = int(onA.GetEnabled()) + int(onB.GetEnabled());
        EXPECT_EQ(c.action == kDeactivateAnimatorsGameObject ? 1 : 0, stillEnabled)
            << "a deactivation ends the writes before the second curve";
        // With a deactivation, the second OnDisable comes from the game object going inactive and
        // not from a curve, so the count is 2 in every case.
        EXPECT_EQ(2, CallProbeValue<int>("CurveDisables", {})) << "each script is turned off once";
        EXPECT_EQ(c.refused, log.Text().find("immediately is not permitted") != std::string::npos) << log.Text();
        // Only the deactivation clears the Animator's data. After a refused destruction or an
        // added component it must still be ready to play.
        EXPECT_EQ(c.action != kDeactivateAnimatorsGameObject, animator.IsInitialize());
    }
}
