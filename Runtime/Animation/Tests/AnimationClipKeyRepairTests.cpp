// A read clip's keys and samples that sampling cannot use: legacy keys with
// a time, value or slope that is not finite or is huge, through every reader,
// and muscle-clip samples that are not finite or huge.
#include "Runtime/Animation/AnimationClipKeyRepair.h"
#include "Runtime/Animation/MuscleClipPayload.h"
#include "Runtime/Animation/Tests/AnimationClipFixture.h"
#include "Runtime/Animation/Tests/MuscleClipPayloadFixture.h"
#include "Runtime/kinemar/animation/Clip.h"
#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace AnimationClipTest;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
using AnimationKeyRepair::kMaxKeySlope;
using AnimationKeyRepair::kMaxKeyValue;

// Runs the same checks on a damaged clip through different readers, so that a repair missing from
// one read path shows up.
class ClipKeyRepair : public ClipTest
{
protected:
    // The clip as each of the three readers reads it.
    void ForEachReader(AnimationClip& source, const std::function<void(AnimationClip&, const char*)>& check)
    {
        // The tree describes the source clip's own layout, which is also the layout of the bytes
        // WriteClip produces for the third reader.
        const TypeTree tree = ClipTypeTree(source);
        for (int reader = 0; reader < 3; ++reader)
        {
            LogMessageCapture log;
            // A new clip for each pass, so that curves repaired by one reader cannot hide a
            // failure in the next.
            AnimationClip& read = NewClip("Read");
            if (reader == 0)
                ReadClip(read, WriteClip(source));
            else if (reader == 1)
                ReadClip(read, WriteClip(source, true), true);
            else
                SafeReadClip(read, tree, WriteClip(source));
            const char* name = reader == 0 ? "native" : reader == 1 ? "swapped" : "type tree";
            check(read, name);
        }
    }
};

// Three keys from 0 to 1 s; the middle one takes the hostile field.
AnimationCurveQuat ThreeRotationKeys()
{
    AnimationCurveQuat curve;
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        KeyframeTpl<Quaternionf> key;
        key.time = t;
        // sin and cos of the same t give a unit quaternion at all three keys, so a result that
        // cannot be used comes from the damage and not from the sound keys.
        key.value = Quaternionf(0, std::sin(t), 0, std::cos(t));
        key.inSlope = key.outSlope = Quaternionf(0, 0.5f, 0, -0.5f);
        curve.AddKey(key);
    }
    return curve;
}

// Asks only for what normalising needs: finite components and a squared length that is finite and
// above zero. Unit length is not required. The sum is in double because the square of a large
// float, such as 3e38, overflows float but not double.
bool IsUsable(const Quaternionf& q)
{
    const double length = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           std::isfinite(length) && length > 0.0;
}
} // namespace

TEST_F(ClipKeyRepair, RotationKeysSamplingCannotUseAreDroppedOrBroughtWithinRange)
{
    typedef KeyframeTpl<Quaternionf> K;
    struct Row
    {
        const char* what;
        std::function<void(K&)> damage;
        int keysLeft;
        std::function<bool(const K&)> repaired; // of the middle key, when kept
    };
    // The rows show the split. A value that is not finite drops the key, while a huge finite one
    // is clamped and the key stays. A time is not clamped: -3e38 drops the key just as NaN does.
    // An unusable outgoing slope becomes 0 when it is not finite and the limit with its sign when
    // it is huge.
    const Row rows[] = {
        {"time NaN", [](K& k) { k.time = kNaN; }, 2, nullptr},
        {"time +inf", [](K& k) { k.time = kInf; }, 2, nullptr},
        {"time -3e38", [](K& k) { k.time = -3e38f; }, 2, nullptr},
        {"value.x +inf", [](K& k) { k.value.x = kInf; }, 2, nullptr},
        {"value.y NaN", [](K& k) { k.value.y = kNaN; }, 2, nullptr},
        {"value.z 3e38", [](K& k) { k.value.z = 3e38f; }, 3, [](const K& k) { return k.value.z == kMaxKeyValue; }},
        {"value.w -3e38", [](K& k) { k.value.w = -3e38f; }, 3, [](const K& k) { return k.value.w == -kMaxKeyValue; }},
        {"outSlope.w NaN", [](K& k) { k.outSlope.w = kNaN; }, 3, [](const K& k) { return k.outSlope.w == 0.0f; }},
        {"outSlope.x -inf", [](K& k) { k.outSlope.x = -kInf; }, 3, [](const K& k) { return k.outSlope.x == 0.0f; }},
        {"outSlope.y 3e38", [](K& k) { k.outSlope.y = 3e38f; }, 3, [](const K& k) { return k.outSlope.y == kMaxKeySlope; }},
        {"inSlope.z -3e38", [](K& k) { k.inSlope.z = -3e38f; }, 3, [](const K& k) { return k.inSlope.z == -kMaxKeySlope; }},
        // A stepped key is kept as it is.
        {"inSlope.x +inf", [](K& k) { k.inSlope.x = kInf; }, 3, [](const K& k) { return k.inSlope.x == kInf; }},
    };
    for (const Row& row : rows)
    {
        AnimationClip& source = NewClip();
        AnimationCurveQuat curve = ThreeRotationKeys();
        // The damage goes in after AddKey has placed all three keys, so a NaN time sits in the
        // middle of the stored curve.
        row.damage(curve.GetKey(1));
        source.AddRotationCurve(curve, "root/arm");
        ForEachReader(source, [&](AnimationClip& read, const char* reader) {
            ASSERT_EQ(read.GetRotationCurves().size(), 1u) << row.what << ", " << reader;
            const AnimationCurveQuat& kept = read.GetRotationCurves()[0].curve;
            ASSERT_EQ(kept.GetKeyCount(), row.keysLeft) << row.what << ", " << reader;
            // Rows that lose the key have no check here, since index 1 is then the old last key.
            if (row.repaired)
            {
                EXPECT_TRUE(row.repaired(kept.GetKey(1))) << row.what << ", " << reader;
            }
            // Strictly rising times: two equal ones would leave a segment of length zero.
            for (int i = 1; i < kept.GetKeyCount(); ++i)
                EXPECT_LT(kept.GetKey(i - 1).time, kept.GetKey(i).time) << row.what << ", " << reader;
            // Runs from before the first key to past the last, so it covers both clamped ends and
            // the two segments that touch the damaged key at 0.5 s.
            for (float t = -0.25f; t <= 1.25f; t += 0.05f)
                ASSERT_TRUE(IsUsable(kept.EvaluateClamp(t))) << row.what << ", " << reader << " at " << t;
            const std::pair<float, float> range = kept.GetRange();
            // The end keys are sound in all rows, so the range stays 0 to 1 whether or not the
            // middle key is dropped.
            EXPECT_TRUE(range.first == 0.0f && range.second == 1.0f) << row.what << ", " << reader;
        });
    }
}

// Damages four curve kinds in one clip, the rotation kind being covered by the test above. The
// read must gather its repairs into a single warning, so a clip with many bad keys does not flood
// the log.
TEST_F(ClipKeyRepair, EveryCurveKindIsRepairedWithOneWarningNamingTheClip)
{
    AnimationClip& source = NewClip("Walk");
    AnimationCurveVec3 position = VectorCurve(0, 1);
    // A NaN value costs the key, which leaves 1 of 2; the NaN slope of the scale curve below is
    // set to 0 and both its keys stay.
    position.GetKey(0).value.y = kNaN;
    source.AddPositionCurve(position, "root");
    AnimationCurveVec3 scale = VectorCurve(0, 1);
    scale.GetKey(1).outSlope.z = kNaN;
    source.AddScaleCurve(scale, "root");
    // The key at 0.5 s is clamped and the one at 1 s is dropped, so 2 of 3 remain.
    source.AddFloatCurve(Curve({Key(0, 1), Key(0.5f, -3e38f), Key(1, kInf)}), "root", 23, "m_Value");
    AnimationClip::PPtrCurve sprites;
    sprites.path = "root";
    sprites.attribute = "m_Sprite";
    sprites.classID = 212;
    // Object references have no number to repair, so only the time counts: the key at infinity
    // goes and 1 of 2 is left.
    sprites.curve = {PPtrKeyframe{0.0f, PPtr<Object>()}, PPtrKeyframe{kInf, PPtr<Object>()}};
    source.GetPPtrCurves().push_back(sprites);
    const Bytes bytes = WriteClip(source);

    LogMessageCapture log;
    AnimationClip& read = NewClip("Walk");
    ReadClip(read, bytes);
    EXPECT_EQ(read.GetPositionCurves()[0].curve.GetKeyCount(), 1);
    EXPECT_EQ(read.GetScaleCurves()[0].curve.GetKey(1).outSlope.z, 0.0f);
    const AnimationCurve& floats = read.GetFloatCurves()[0].curve;
    ASSERT_EQ(floats.GetKeyCount(), 2);
    EXPECT_EQ(floats.GetKey(1).value, -kMaxKeyValue);
    for (float t = 0.0f; t <= 1.0f; t += 0.1f)
        EXPECT_TRUE(std::isfinite(floats.EvaluateClamp(t))) << t;
    EXPECT_EQ(read.GetPPtrCurves()[0].curve.size(), 1u);
    read.ClipWasModified(false);
    // A key time of infinity that had survived the read could show up here as an endless clip.
    EXPECT_TRUE(std::isfinite(read.GetLength()));
    const std::vector<std::string> warnings = log.MessagesOfType(kLogTypeWarning);
    // Asserted, not just expected, because the next line reads the first entry.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Walk"), std::string::npos) << warnings[0];

    // Sound keys read back without a word.
    LogMessageCapture quiet;
    // This capture starts after the damaged clip was read, so the earlier warning does not count
    // against it.
    AnimationClip& sound = NewClip();
    sound.AddRotationCurve(ThreeRotationKeys(), "root");
    AnimationClip& again = NewClip();
    ReadClip(again, WriteClip(sound));
    EXPECT_EQ(again.GetRotationCurves()[0].curve.GetKeyCount(), 3);
    EXPECT_TRUE(quiet.Empty()) << quiet.Last();
}

// Muscle-clip samples are treated more harshly than legacy keys: one that is not finite costs the
// clip its whole payload, and GetRuntimeAsset then returns null. A huge sample is clamped to 1e9
// with its sign and the payload still plays.
TEST_F(ClipKeyRepair, MuscleClipSamplesThatAreNotFiniteDropThePayloadAndHugeOnesAreClamped)
{
    struct Row
    {
        const char* what;
        bool dense;
        float stored;
        bool played;
        float kept;
    };
    // The last field has no meaning in the rows whose payload is dropped; the loop leaves before
    // reading it.
    const Row rows[] = {
        {"constant +inf", false, kInf, false, 0},
        {"constant NaN", false, kNaN, false, 0},
        {"dense -inf", true, -kInf, false, 0},
        {"constant 3e38", false, 3e38f, true, 1e9f},
        {"dense -3e38", true, -3e38f, true, -1e9f},
    };
    for (const Row& row : rows)
    {
        AnimationClip& source = NewClip("Run");
        source.SetAnimationType(AnimationClip::kGeneric);
        kinemar::animation::ClipMuscleConstant* payload = MakeSamplePayload(source.GetClipAllocator());
        // A reference into the payload, so the bad sample is in place before SetMuscleClip hands
        // the payload to the clip.
        kinemar::animation::Clip& clip = *payload->m_Clip;
        (row.dense ? clip.m_DenseClip.m_SampleArray[0] : clip.m_ConstantClip.data[0]) = row.stored;
        source.SetMuscleClip(payload, 2048);
        for (int i = 0; i < 6; ++i)
        {
            TovixEngine::Animation::GenericBinding binding;
            binding.attribute = std::uint32_t(i);
            binding.classID = TovixEngine::Animation::kAnimatorClassID;
            source.GetBindingConstant().genericBindings.push_back(binding);
        }
        const Bytes bytes = WriteClip(source);
        LogMessageCapture log;
        AnimationClip& read = NewClip("Run");
        ReadClip(read, bytes);
        const kinemar::animation::ClipMuscleConstant* played = read.GetRuntimeAsset();
        ASSERT_EQ(played != nullptr, row.played) << row.what;
        // Clamping has to be reported just like dropping, and the message must name the clip.
        EXPECT_FALSE(log.Empty()) << row.what;
        EXPECT_NE(log.Last().find("Run"), std::string::npos) << row.what << ": " << log.Last();
        // A dropped payload has passed its checks by now and has no samples to compare.
        if (played == nullptr)
            continue;
        const kinemar::animation::Clip& kept = *played->m_Clip;
        // Exact comparison is right here: the clamp stores the limit itself, and 1e9 has an exact
        // float form.
        EXPECT_EQ(row.dense ? kept.m_DenseClip.m_SampleArray[0] : kept.m_ConstantClip.data[0], row.kept) << row.what;
    }
}
