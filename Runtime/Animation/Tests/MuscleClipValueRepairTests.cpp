// A muscle clip's stored poses, times and settings that are not finite or
// are huge: read by both readers, checked as a clip read from a file is, the
// clip evaluates to finite poses and motion, with one warning.

#include "Runtime/Animation/MuscleClipValueRepair.h"
#include "Runtime/Animation/Tests/MuscleClipPayloadFixture.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using kinemar::animation::ClipMuscleConstant;

namespace
{
// One row per float to spoil. The accessor returns a reference, so the same row writes the bad
// value into the source clip and later fetches the result from the clip that was read back.
struct StoredValue
{
    const char* name;
    std::function<float&(ClipMuscleConstant&)> field;
    float bound; // the largest magnitude it reads back with
};

// The bounds fall into three groups: 1 for a quaternion component, 1e6 for start, stop and cycle
// offset, and kMaxClipSample for the rest. A new row needs the bound of its group, or the range
// check below tests the wrong limit.
const StoredValue kStoredValues[] = {
    {"m_DeltaPose.m_RootX.t.x", [](ClipMuscleConstant& c) -> float& { return c.m_DeltaPose.m_RootX.t.x; }, kMaxClipSample},
    {"m_DeltaPose.m_RootX.q.x", [](ClipMuscleConstant& c) -> float& { return c.m_DeltaPose.m_RootX.q.x; }, 1.0f},
    {"m_DeltaPose.m_RootX.s.y", [](ClipMuscleConstant& c) -> float& { return c.m_DeltaPose.m_RootX.s.y; }, kMaxClipSample},
    {"m_StartX.t.y", [](ClipMuscleConstant& c) -> float& { return c.m_StartX.t.y; }, kMaxClipSample},
    {"m_StartX.q.w", [](ClipMuscleConstant& c) -> float& { return c.m_StartX.q.w; }, 1.0f},
    {"m_StartX.s.z", [](ClipMuscleConstant& c) -> float& { return c.m_StartX.s.z; }, kMaxClipSample},
    {"m_StartTime", [](ClipMuscleConstant& c) -> float& { return c.m_StartTime; }, 1e6f},
    {"m_StopTime", [](ClipMuscleConstant& c) -> float& { return c.m_StopTime; }, 1e6f},
    {"m_CycleOffset", [](ClipMuscleConstant& c) -> float& { return c.m_CycleOffset; }, 1e6f},
    {"m_OrientationOffsetY", [](ClipMuscleConstant& c) -> float& { return c.m_OrientationOffsetY; }, kMaxClipSample},
    {"m_Level", [](ClipMuscleConstant& c) -> float& { return c.m_Level; }, kMaxClipSample},
};
} // namespace

TEST(MuscleClipValueRepair, StoredValuesThatAreNotFiniteOrHugeStillEvaluateFinite)
{
    // Eleven rows, five bad values and two readers give 110 loads. 3e38 is still finite, just
    // under the largest float, so it exercises the range limit where NaN and the infinities
    // exercise the finite check.
    const float inf = std::numeric_limits<float>::infinity();
    const TypeTree tree = PayloadTypeTree();
    for (const StoredValue& row : kStoredValues)
        for (float stored : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3e38f, -3e38f})
        {
            // Built afresh for each value, so that exactly one field is bad at a time; the count
            // in the expected warning depends on it.
            kinemar::memory::ChainedAllocator source;
            ClipMuscleConstant* written = MakeSamplePayload(source);
            written->m_LoopBlend = true;
            row.field(*written) = stored;
            const Bytes bytes = WritePayload(*written);
            const auto bindings = SampleBindings(kinemar::animation::GetClipCurveCount(*written));
            for (bool tolerant : {false, true})
            {
                SCOPED_TRACE(std::string(row.name) + " = " + std::to_string(stored) + (tolerant ? ", type tree" : ""));
                kinemar::memory::ChainedAllocator arena;
                ClipMuscleConstant* read =
                    tolerant ? ReadPayloadSafe(bytes, tree, false, arena) : ReadPayloadStreamed(bytes, false, arena);
                ASSERT_NE(read, nullptr);
                // Capturing starts after the read and lasts through the evaluation, so a second
                // warning from evaluating the clip would break the count of one.
                LogMessageCapture log;
                ASSERT_TRUE(CheckLoadedPayload(*read, bindings, arena, "Hostile", 0));
                const float value = row.field(*read);
                // No exact replacement is demanded: for 3e38 in m_StartTime, whatever lies within
                // 1e6 of zero passes.
                EXPECT_TRUE(std::isfinite(value) && std::fabs(value) <= row.bound) << value;
                EXPECT_EQ(EvaluateAsHumanoid(*read), "");
                const std::vector<std::string> warnings = log.MessagesOfType(kLogTypeWarning);
                ASSERT_EQ(warnings.size(), 1u);
                // The (1) is the number of values repaired, matching the single field spoiled
                // above.
                EXPECT_NE(warnings[0].find("'Hostile' stores pose, time or setting values that are not finite or out "
                                           "of range (1)"),
                          std::string::npos)
                    << warnings[0];
            }
        }
}

// The values a sound clip stores read back as they were, without a word.
TEST(MuscleClipValueRepair, SoundValuesAreKept)
{
    kinemar::memory::ChainedAllocator source;
    ClipMuscleConstant* written = MakeSamplePayload(source);
    // Already of unit length, 0.36 + 0.64 = 1, so a repair has no cause to rescale it.
    written->m_StartX.q = math::float4(0.0f, 0.6f, 0.0f, 0.8f);
    written->m_DeltaPose.m_RootX.s = math::float4(2.0f, 0.5f, 1.0f, 1.0f);
    written->m_CycleOffset = -0.25f;
    const Bytes bytes = WritePayload(*written);
    kinemar::memory::ChainedAllocator arena;
    ClipMuscleConstant* read = ReadPayloadStreamed(bytes, false, arena);
    ASSERT_NE(read, nullptr);
    LogMessageCapture log;
    // Called directly here, without CheckLoadedPayload, to see the count it returns: 0 means
    // nothing was touched.
    EXPECT_EQ(RepairMuscleClipValues(*read), 0);
    EXPECT_EQ(read->m_StartX.q.y, 0.6f);
    EXPECT_EQ(read->m_DeltaPose.m_RootX.s.y, 0.5f);
    // This 3 and the stop time of 2.5 are not set above; they come from MakeSamplePayload. The
    // comparisons are exact, so even a rounding change fails.
    EXPECT_EQ(read->m_DeltaPose.m_RootX.t.z, 3.0f);
    EXPECT_EQ(read->m_StopTime, 2.5f);
    EXPECT_EQ(read->m_CycleOffset, -0.25f);
    EXPECT_TRUE(log.Empty()) << log.Last();
}
