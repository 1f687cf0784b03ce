// The clip asset: its range and length, run-time events, curve editing with
// its refusals, statistics, repairs, compression messages and the order of
// its notices.
#include "Runtime/Animation/AnimationClipCutting.h"
#include "Runtime/Animation/Tests/AnimationClipFixture.h"
#include "Runtime/Animation/Tests/MuscleClipPayloadFixture.h"
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace AnimationClipTest;

namespace
{
// The clip's callback is a plain function without a user pointer, so its calls are logged in a
// global. Tests clear it right before the step they check, since the set-up may call back too.
std::vector<std::string> gCallbackLog;
// Tells only whether a clip was passed: edits pass the clip, destruction passes null.
void RecordCallback(AnimationClip* clip, AnimationClip::AnimationStateList&)
{
    gCallbackLog.push_back(clip != nullptr ? "clip" : "null");
}

// Builds the payload in the clip's own allocator and sets its time span. The 512 is just the size
// handed over with it, which StatsCountTheBindingsAndThePayload reads back.
void GivePayload(AnimationClip& clip, float start, float stop)
{
    kinemar::animation::ClipMuscleConstant* payload = MakeSamplePayload(clip.GetClipAllocator());
    payload->m_StartTime = start;
    payload->m_StopTime = stop;
    clip.SetMuscleClip(payload, 512);
}
// Users of a clip: listener components with a user list each. The first one
// told may unlink itself and the user told after it.
std::map<Object*, UserList*> gUsers;
// The first entry is the list whose notice sets off the unlinking. All the lists named here are
// then cleared in the middle of the clip's walk.
std::vector<UserList*> gUnlinkWhenTold;
// Records the message first, so a user that unlinks itself still counts as told. A receiver
// missing from gUsers gets a null entry, which does not match the first list.
void RecordMotionNotice(void* receiver, int messageID, MessageData& data)
{
    RecordMessage(receiver, messageID, data);
    UserList* own = gUsers[static_cast<Object*>(receiver)];
    if (!gUnlinkWhenTold.empty() && gUnlinkWhenTold.front() == own)
    {
        for (UserList* list : gUnlinkWhenTold)
            list->Clear();
        // Emptied so that the unlinking happens once and later notices, such as the one at
        // destruction, are merely recorded.
        gUnlinkWhenTold.clear();
    }
}
// The variable exists for its initializer, which installs the handler registration before the
// tests run. The comma operator throws away the assignment's result and leaves true.
const bool sMotionHandler = (SceneTestExtraHandlers() = [] {
    Tovix::GameObject::RegisterMessageHandler(kListenerClassID, kDidModifyMotion, &RecordMotionNotice, kNoParameter);
}, true);
} // namespace

class Clip : public ClipTest
{
};

TEST_F(Clip, RangeRows)
{
    AnimationClip& fresh = NewClip();
    EXPECT_EQ(std::make_pair(0.0f, 0.0f), fresh.GetRange()); // never awoken: the cached (0, 0)
    fresh.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Once awoken, a clip without curves or events spans one second, so its length is not zero.
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), fresh.GetRange());
    EXPECT_EQ(1.0f, fresh.GetLength());

    AnimationClip& references = NewClip();
    // At 10 frames a second a frame lasts 0.1, and the last reference key is held for one frame:
    // the key at 2.0 gives the range 2.0 to 2.1.
    references.SetSampleRate(10.0f);
    AnimationClip::PPtrCurve pptr;
    pptr.curve.push_back(PPtrKeyframe{2.0f, PPtr<Object>()});
    references.GetPPtrCurves().push_back(pptr);
    references.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(2.0f, references.GetRange().first);
    EXPECT_FLOAT_EQ(2.1f, references.GetRange().second);
    // Worked out again at this rate, the end would be 3.0. It stays at 2.1 because setting the
    // rate leaves the cached range alone.
    references.SetSampleRate(1.0f); // keeps the cache
    EXPECT_FLOAT_EQ(2.1f, references.GetRange().second);

    // The curve covers 0.5 to 1 and the events at 0.25 and 3 widen that on both sides. The clip is
    // never awoken here, so adding an event must refresh the cached range by itself.
    AnimationClip& mixed = NewClip();
    mixed.AddFloatCurve(Curve({Key(0.5f, 0), Key(1, 1)}), "a", 23, "m_Value");
    mixed.AddRuntimeEvent(Event(3.0f));
    mixed.AddRuntimeEvent(Event(0.25f));
    EXPECT_EQ(std::make_pair(0.25f, 3.0f), mixed.GetRange());
    {
        LogMessageCapture log;
        mixed.AddRuntimeEvent(Event(std::numeric_limits<float>::quiet_NaN()));
        mixed.AddRuntimeEvent(Event(std::numeric_limits<float>::infinity()));
        EXPECT_EQ(2, log.CountContaining("the event's time must be finite"));
    }
    EXPECT_EQ(std::make_pair(0.25f, 3.0f), mixed.GetRange()) << "non-finite event times are refused";
    // A curve without keys has no times to offer and must not pull the start to 0. The call after
    // it makes the clip work out its range again.
    mixed.AddRotationCurve(AnimationCurveQuat(), "empty");
    mixed.ClipWasModified(false);
    EXPECT_EQ(std::make_pair(0.25f, 3.0f), mixed.GetRange());
}

TEST_F(Clip, LengthOfAnimatorClipsComesFromThePayload)
{
    for (int type : {AnimationClip::kGeneric, AnimationClip::kHumanoid})
    {
        AnimationClip& clip = NewClip();
        clip.SetAnimationType(type);
        // The curve ends at 7 while the payload runs from 1 to 3, so a length of 2 can only come
        // from the payload.
        clip.AddPositionCurve(VectorCurve(0, 7), "");
        GivePayload(clip, 1.0f, 3.0f);
        clip.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(2.0f, clip.GetLength()) << type;
    }
    // With the same type and curve but no payload, the length falls back to the curves.
    AnimationClip& without = NewClip();
    without.SetAnimationType(AnimationClip::kGeneric);
    without.AddPositionCurve(VectorCurve(0, 7), "");
    without.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(7.0f, without.GetLength());
}

TEST_F(Clip, RuntimeEventsGoBeforeEqualTimesAndKeepThePayload)
{
    AnimationClip& clip = NewClip();
    clip.SetDidModifyClipCallback(&RecordCallback);
    clip.AddRuntimeEvent(Event(1, "a"));
    clip.AddRuntimeEvent(Event(2, "b"));
    // Given after the first two events and just before the log is cleared, so the checks below
    // concern only the third event.
    GivePayload(clip, 0, 1);
    gCallbackLog.clear();
    clip.AddRuntimeEvent(Event(1, "new"));
    ASSERT_EQ(3u, clip.GetEvents().size());
    // The new event shares time 1 with "a" and goes in front of it, so events added at equal times
    // end up newest first.
    EXPECT_EQ("new", clip.GetEvents()[0].functionName);
    EXPECT_EQ("a", clip.GetEvents()[1].functionName);
    // Unlike a curve edit, adding an event leaves the payload in place. The states are still told,
    // exactly once.
    EXPECT_NE(nullptr, clip.GetMuscleClip());
    EXPECT_EQ(std::vector<std::string>{"clip"}, gCallbackLog);
}

TEST_F(Clip, SetCurveOnTransformsFillsOneRecordPerPath)
{
    AnimationClip& clip = NewClip();
    const AnimationCurve x = Curve({Key(0, 0.5f), Key(1, 0.25f)});
    // Both channels go into the single rotation record for "arm". The y and z channels were never
    // set and read as 0, which gives (0.5, 0, 0, 0.5) at the first key. The value is kept as set,
    // not normalized.
    clip.SetCurve("arm", 4, nullptr, "m_LocalRotation.x", &x);
    clip.SetCurve("arm", 4, nullptr, "m_LocalRotation.w", &x);
    ASSERT_EQ(1u, clip.GetRotationCurves().size());
    const AnimationCurveQuat& rotation = clip.GetRotationCurves()[0].curve;
    ASSERT_EQ(2, rotation.GetKeyCount());
    EXPECT_EQ(Quaternionf(0.5f, 0, 0, 0.5f), rotation.GetKey(0).value);

    AnimationCurve back;
    ASSERT_TRUE(clip.GetCurve("arm", 4, nullptr, "m_LocalRotation.w", back));
    EXPECT_EQ(0.25f, back.GetKey(1).value);
    // A path without a record is an ordinary miss and returns false, whereas an unknown channel
    // name also logs an error, as checked at the end.
    EXPECT_FALSE(clip.GetCurve("leg", 4, nullptr, "m_LocalRotation.w", back));

    LogMessageCapture log;
    // The record for "leg" is made before the channel name is checked, so the refused call still
    // leaves an empty record behind. Code that walks the rotation curves has to cope with records
    // that have no keys.
    clip.SetCurve("leg", 4, nullptr, "m_LocalRotation.q", &x);
    EXPECT_EQ(std::vector<std::string>{"Can't assign curve because m_LocalRotation.q is not a valid Transform property."},
              log.MessagesOfType(kLogTypeError));
    ASSERT_EQ(2u, clip.GetRotationCurves().size()); // the empty record stays
    EXPECT_EQ(0, clip.GetRotationCurves()[1].curve.GetKeyCount());
    log.Clear();
    EXPECT_FALSE(clip.GetCurve("arm", 4, nullptr, "m_LocalRotation.q", back));
    EXPECT_TRUE(log.Contains("Can't get curve because m_LocalRotation.q is not a valid Transform property.", kLogTypeError));
}

TEST_F(Clip, SetCurveRemovalAndTheClassesOfTheChannels)
{
    AnimationClip& clip = NewClip();
    const AnimationCurve c = Curve({Key(0, 1), Key(1, 2)});
    // Names with and without the "m_" prefix reach the same curve: it is set here under one
    // spelling and addressed under both below.
    clip.SetCurve("p", 4, nullptr, "localPosition.z", &c);
    ASSERT_EQ(1u, clip.GetPositionCurves().size());
    {
        LogMessageCapture log;
        // The three position channels share one vector curve, so a single one cannot be taken out.
        // The call logs an error and the curve stays whole.
        clip.SetCurve("p", 4, nullptr, "m_LocalPosition.x", nullptr);
        EXPECT_EQ(std::vector<std::string>{"Can't remove individual position animation curve m_LocalPosition.x you "
                                           "must remove the entire animation curve with m_LocalPosition."},
                  log.MessagesOfType(kLogTypeError));
        EXPECT_EQ(1u, clip.GetPositionCurves().size());
    }
    // Naming the property without a channel removes the whole record.
    clip.SetCurve("p", 4, nullptr, "localPosition", nullptr);
    EXPECT_TRUE(clip.GetPositionCurves().empty());

    // A rect transform's position is a plain float curve; its scale merges.
    clip.SetCurve("r", 224, nullptr, "m_LocalPosition.x", &c);
    ASSERT_EQ(1u, clip.GetFloatCurves().size());
    EXPECT_EQ("m_LocalPosition.x", clip.GetFloatCurves()[0].attribute);
    clip.SetCurve("r", 224, nullptr, "localScale.y", &c);
    ASSERT_EQ(1u, clip.GetScaleCurves().size());
    // The value 2 of the second key has landed in y alone of a vector curve.
    EXPECT_EQ(2.0f, clip.GetScaleCurves()[0].curve.GetKey(1).value.y);

    LogMessageCapture log;
    // Two refusals in a row: a class that is no component, then a valid class on a clip that is
    // not legacy. The type must change between the calls, or the second one would succeed.
    clip.SetCurve("r", -1, nullptr, "m_Value", &c);
    clip.SetAnimationType(AnimationClip::kGeneric);
    clip.SetCurve("r", 23, nullptr, "m_Value", &c);
    EXPECT_EQ((std::vector<std::string>{"Can't assign curve because the type does not inherit from Component.",
                                        "Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips"}),
              log.MessagesOfType(kLogTypeError));
    // Still the rect transform's position curve alone, so neither refused call added anything.
    EXPECT_EQ(1u, clip.GetFloatCurves().size());
}

TEST_F(Clip, CurveEditsDropThePayloadAndTellTheStates)
{
    AnimationClip& clip = NewClip();
    GivePayload(clip, 0, 1);
    clip.SetDidModifyClipCallback(&RecordCallback);
    gCallbackLog.clear();
    const AnimationCurve c = Curve({Key(0, 1), Key(1, 2)});
    // The payload would no longer match the edited curves, so the edit drops it together with its
    // size and its memory blocks, and tells the states once.
    clip.SetCurve("", 23, nullptr, "m_Value", &c);
    EXPECT_EQ(nullptr, clip.GetMuscleClip());
    EXPECT_EQ(0u, clip.GetMuscleClipSize());
    EXPECT_EQ(0u, clip.GetClipAllocator().GetBlockCount());
    EXPECT_EQ(std::vector<std::string>{"clip"}, gCallbackLog);
}

TEST_F(Clip, StatsCountTheBindingsAndThePayload)
{
    AnimationClip& clip = NewClip();
    AnimationClipStats stats;
    clip.GetStats(stats);
    // Checked before any payload or binding is given.
    EXPECT_EQ(0, stats.totalCurves);

    GivePayload(clip, 0, 1);
    using TovixEngine::Animation::GenericBinding;
    auto binding = [](std::uint32_t attribute, std::uint16_t classID, std::uint8_t custom, std::uint8_t pptr) {
        GenericBinding b;
        b.attribute = attribute;
        b.classID = classID;
        b.customType = custom;
        b.isPPtrCurve = pptr;
        return b;
    };
    // Class 4 with attributes 1, 2 and 3 counts as position, rotation and scale. Class 95 with
    // custom type 8 counts as a muscle curve, and the reference flag decides between the last two
    // bindings.
    for (const GenericBinding& b : {binding(1, 4, 0, 0), binding(2, 4, 0, 0), binding(3, 4, 0, 0), binding(9, 4, 0, 0),
                                    binding(5, 95, 8, 0), binding(5, 23, 0, 1), binding(5, 23, 0, 0)})
        clip.GetBindingConstant().genericBindings.push_back(b);
    clip.GetStats(stats);
    EXPECT_EQ(512, stats.size);
    EXPECT_EQ(1, stats.positionCurves);
    EXPECT_EQ(1, stats.rotationCurves);
    EXPECT_EQ(1, stats.scaleCurves);
    EXPECT_EQ(1, stats.muscleCurves);
    EXPECT_EQ(1, stats.pptrCurves);
    EXPECT_EQ(1, stats.genericCurves);
    // Counts all seven bindings while the six kinds above add up to 6, so the total is not the sum
    // of the kinds.
    EXPECT_EQ(7, stats.totalCurves);
    // The constant, dense and stream counts come from the payload, not from the bindings: 2 + 3 +
    // 1 makes the sample's six curves.
    EXPECT_EQ(2, stats.constantCurves);
    EXPECT_EQ(3, stats.denseCurves);
    EXPECT_EQ(1, stats.streamCurves);
}

TEST_F(Clip, ConsistencyRepairsTheTypeAndDropsThePayload)
{
    AnimationClip& humanoid = NewClip();
    humanoid.SetAnimationType(AnimationClip::kHumanoid);
    GivePayload(humanoid, 0, 1);
    // A valid type with a payload passes through the check unchanged.
    humanoid.CheckConsistency();
    EXPECT_NE(nullptr, humanoid.GetMuscleClip());

    AnimationClip& broken = NewClip();
    // 0 is not an accepted type. The check turns it into legacy and drops the payload, without
    // logging anything.
    broken.SetAnimationType(0);
    GivePayload(broken, 0, 1);
    LogMessageCapture log;
    broken.CheckConsistency();
    EXPECT_EQ(AnimationClip::kLegacy, broken.GetAnimationType());
    EXPECT_EQ(nullptr, broken.GetMuscleClip());
    EXPECT_TRUE(log.Empty());
}

TEST_F(Clip, NegativeKeyTimesAreReportedOncePerCompression)
{
    AnimationClip& clip = NewClip("Walk");
    // Both curves start at -1, yet one call logs a single message. The curves are still packed, so
    // the message is a notice and not a refusal.
    clip.AddRotationCurve(RotationCurve(-1, 1), "a");
    clip.AddRotationCurve(RotationCurve(-1, 2), "b");
    LogMessageCapture log;
    std::vector<CompressedAnimationCurve> packed;
    clip.CompressCurves(packed);
    EXPECT_EQ(2u, packed.size());
    EXPECT_EQ(std::vector<std::string>{"Animation Clip Walk contains negative time keys. This may cause your animation "
                                       "to look wrong, as negative time keys are not supported in compressed "
                                       "animation clips!"},
              log.MessagesOfType(kLogTypeLog));
    // The limit of one message holds within a call and is not remembered by the clip, so packing
    // again reports again and the count reaches two.
    clip.CompressCurves(packed);
    EXPECT_EQ(2u, log.MessagesOfType(kLogTypeLog).size());
}

TEST_F(Clip, DestructionTellsTheStatesFirstThenDropsThePayload)
{
    AnimationClip& clip = NewClip();
    GivePayload(clip, 0, 1);
    clip.SetDidModifyClipCallback(&RecordCallback);
    gCallbackLog.clear();
    DestroySingleObject(&clip);
    // The states get null in place of the clip, and only once: dropping the payload during
    // destruction sends no second notice.
    EXPECT_EQ(std::vector<std::string>{"null"}, gCallbackLog);
}

TEST_F(Clip, InitializeClassRegistersTheRenamesOnce)
{
    // Called twice to show that a repeated registration adds nothing. Data stored under
    // m_UseCompression is then accepted for m_Compressed.
    AnimationClip::InitializeClass();
    AnimationClip::InitializeClass();
    const OldFieldNames* old = GetAllowNameConversions(GetGlobalAllowNameConversions(), "AnimationClip", "m_Compressed");
    ASSERT_NE(nullptr, old);
    EXPECT_EQ(1u, old->size());
    EXPECT_EQ(1u, old->count("m_UseCompression"));
}

TEST_F(Clip, UsersAreToldNewestFirstAlsoWhenOneUnlinksDuringTheWalk)
{
    Tovix::GameObject* objects[3];
    UserList* lists[3];
    AnimationClip& clip = NewClip();
    for (int i = 0; i < 3; ++i)
    {
        objects[i] = &NewGameObject("user", nullptr, true);
        Object* listener = objects[i]->GetComponentPtrAtIndex(1);
        // Allocated singly because the test deletes the lists itself, after the clip is gone.
        // Users are added in the order 0, 1, 2, so they are told in the order 2, 1, 0.
        lists[i] = new UserList(listener);
        gUsers[listener] = lists[i];
        clip.AddObjectUser(*lists[i]);
    }
    ReceivedMessages().clear();
    // The newest user, told first, unlinks itself and the middle one.
    gUnlinkWhenTold = {lists[2], lists[1]};
    clip.ClipWasModified(false);
    // List 2 is told and clears itself and list 1, so the walk must go on to list 0. A walk that
    // had picked its next entry before sending the notice would end up at the unlinked list 1.
    ASSERT_EQ(2u, ReceivedMessages().size());
    EXPECT_EQ(objects[2]->GetInstanceID(), ReceivedMessages()[0].receiver);
    EXPECT_EQ(objects[0]->GetInstanceID(), ReceivedMessages()[1].receiver);
    EXPECT_EQ("OnDidModifyMotion", ReceivedMessages()[0].message);
    ReceivedMessages().clear();
    DestroySingleObject(&clip); // the last notice, then every link is dropped
    EXPECT_EQ(1u, ReceivedMessages().size());
    // The clip also drops the link on the user's side, so the list holds no pointer to the
    // destroyed clip when it is deleted below.
    EXPECT_EQ(0, lists[0]->GetSize());
    for (int i = 0; i < 3; ++i)
    {
        delete lists[i];
        DestroyHierarchy(*objects[i]);
    }
    // Leaves no pointers to the deleted lists for a later test to find.
    gUsers.clear();
}

// A range with a non-finite end (frames over a zero rate) is left out, as a
// too-short one is; a cut with NaN key times would make the poses NaN.
TEST_F(Clip, ARangeWithANonFiniteEndIsLeftOut)
{
    AnimationClip& source = NewClip();
    source.AddFloatCurve(Curve({Key(0, 0, 1, 1), Key(1, 1), Key(2, 0, -1, -1)}), "a", 23, "m_Value");
    source.AddPositionCurve(VectorCurve(0, 2), "p");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* what;
        float start, stop;
        size_t curves;
    };
    // In floating point 0/0 gives NaN and 30/0 gives infinity, so the first row is what a clip
    // with a zero rate would ask for. The last row is a usable range, to show that the others fail
    // because of their ends.
    const Row rows[] = {
        {"frames 0..30 at rate 0", 0.0f / 0.0f, 30.0f / 0.0f, 0},
        {"NaN..NaN", nan, nan, 0},
        {"0..inf", 0.0f, inf, 0},
        {"-inf..1", -inf, 1.0f, 0},
        {"0.5..1.5 (control)", 0.5f, 1.5f, 1},
    };
    for (const Row& row : rows)
        for (bool loop : {false, true})
        {
            AnimationClip& cut = NewClip();
            ClipAnimation(source, cut, row.start, row.stop, loop);
            // A refused range leaves the target without any curve, both for single floats and for
            // vectors, with looping and without.
            EXPECT_EQ(row.curves, cut.GetFloatCurves().size()) << row.what << " loop " << loop;
            EXPECT_EQ(row.curves, cut.GetPositionCurves().size()) << row.what << " loop " << loop;
            for (const AnimationClip::FloatCurve& c : cut.GetFloatCurves())
                for (int k = 0; k < c.curve.GetKeyCount(); ++k)
                    EXPECT_TRUE(std::isfinite(c.curve.GetKey(k).time)) << row.what;
        }

    // The rate the frames are divided by: kept when not positive and finite,
    // and a stored one reset to the default.
    for (float bad : {0.0f, -30.0f, nan, inf})
    {
        // Set back to 24 before each bad value, so every value is tested against a known good
        // rate.
        source.SetSampleRate(24);
        source.SetSampleRate(bad);
        EXPECT_EQ(24.0f, source.GetSampleRate()) << bad;
    }
    // The setter refuses a zero rate, so a stored one can only be made by patching the bytes.
    // 47.25 has an exact binary form and is unlikely to occur elsewhere, which makes it a good
    // marker to search for.
    AnimationClip& stored = NewClip();
    stored.SetSampleRate(47.25f);
    Bytes bytes = WriteClip(stored);
    const float marker = 47.25f, zero = 0.0f;
    int found = 0;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        if (std::memcmp(bytes.data() + at, &marker, 4) == 0)
        {
            std::memcpy(bytes.data() + at, &zero, 4);
            ++found;
        }
    // Exactly one hit proves that the rate was replaced and no other field was touched.
    ASSERT_EQ(1, found) << "the stored rate";
    ReadClip(stored, bytes);
    stored.CheckConsistency();
    EXPECT_EQ(60.0f, stored.GetSampleRate());

    // A stored event at a NaN time is dropped; the others stay.
    AnimationClip& events = NewClip();
    events.AddRuntimeEvent(Event(0.5f, "kept"));
    // The same trick for events, as adding one at a NaN time is refused. 7.125 is exact in binary
    // too, so the byte comparison finds it.
    events.AddRuntimeEvent(Event(7.125f, "dropped"));
    bytes = WriteClip(events);
    const float eventMarker = 7.125f;
    found = 0;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        if (std::memcmp(bytes.data() + at, &eventMarker, 4) == 0)
        {
            std::memcpy(bytes.data() + at, &nan, 4);
            ++found;
        }
    ASSERT_EQ(1, found) << "the stored event time";
    ReadClip(events, bytes);
    events.CheckConsistency();
    ASSERT_EQ(1u, events.GetEvents().size());
    EXPECT_EQ(0.5f, events.GetEvents()[0].time);
}

TEST_F(Clip, CuttingARangeIntoAnotherClip)
{
    AnimationClip& source = NewClip();
    source.SetSampleRate(30);
    source.AddFloatCurve(Curve({Key(0, 0, 1, 1), Key(1, 1), Key(2, 0, -1, -1)}), "a", 23, "m_Value");
    source.AddPositionCurve(VectorCurve(0, 2), "p");
    // One key spans no time. It explains why the cut below has one float curve and not two.
    source.AddFloatCurve(Curve({Key(0, 5)}), "single", 23, "m_Value"); // one key: left out

    AnimationClip& forward = NewClip();
    ClipAnimation(source, forward, 0.5f, 1.5f, true);
    AnimationClip& backward = NewClip();
    ClipAnimation(source, backward, 1.5f, 0.5f, true);
    ASSERT_EQ(1u, forward.GetFloatCurves().size());
    ASSERT_EQ(1u, forward.GetPositionCurves().size());
    // The range 0.5 to 1.5 moves to start at 0: the two cut ends land at 0 and 1, and the source
    // key at 1 lands at 0.5. Looping adds a fourth key one frame later, at 1 + 1/30, with the
    // first key's value. The frame length follows the source's rate of 30.
    const AnimationCurve& cut = forward.GetFloatCurves()[0].curve;
    ASSERT_EQ(4, cut.GetKeyCount());
    EXPECT_FLOAT_EQ(1.0f + 1.0f / 30.0f, cut.GetKey(3).time);
    EXPECT_EQ(cut.GetKey(0).value, cut.GetKey(3).value);
    // The loop is closed by that extra key, so the curve is not set to repeat outside its range.
    EXPECT_NE(kRepeatWrapMode, cut.GetPreInfinity());
    EXPECT_NE(kRepeatWrapMode, cut.GetPostInfinity());
    EXPECT_EQ("m_Value", forward.GetFloatCurves()[0].attribute);
    // A range given back to front counts as the same range, down to the stored bytes. It does not
    // play the clip in reverse.
    EXPECT_EQ(WriteClip(forward), WriteClip(backward));
}
