// Muscle-clip precomputation: delta pose, start and stop values, average speeds.

#include "MuscleClipTestSupport.h"

#include <cmath>

using namespace kinemar::animation;
using namespace muscle_clip_test;
using math::float4;
using math::xform;
namespace fixture = MuscleClipFixture;

namespace
{
const float kPi = 3.14159265358979f;

// SetUp builds the curve tables before each test, so a test can run alone or in any order;
// building them again gives the same tables.
class MuscleClipPrecompute : public testing::Test
{
protected:
    void SetUp() override { InitializeMuscleClipTables(); }
};
} // namespace

// Each motion is built without and with motion curves and must give the same averages both times,
// so the result may not depend on which curves carry the movement.
TEST_F(MuscleClipPrecompute, AverageSpeedsOfBuiltClips)
{
    // Speeds are in units per second and angular speeds in radians per second: the turn's kPi / 2
    // is 90 degrees a second.
    struct Row
    {
        fixture::Motion motion;
        bool motionCurves;
        float speedZ, angular;
    } rows[] = {
        {fixture::kStill, false, 0.0f, 0.0f}, {fixture::kStill, true, 0.0f, 0.0f},
        {fixture::kWalk, false, 1.5f, 0.0f},  {fixture::kWalk, true, 1.5f, 0.0f},
        {fixture::kTurn, false, 0.0f, kPi / 2}, {fixture::kTurn, true, 0.0f, kPi / 2},
    };
    for (const Row& r : rows)
    {
        fixture::Options options;
        options.motionCurves = r.motionCurves;
        std::unique_ptr<fixture::BuiltClip> built = fixture::BuildHumanoidClip(r.motion, options);
        // An assertion rather than an expectation, because the next line dereferences the
        // constant.
        ASSERT_NE(built->constant, nullptr);
        const ClipMuscleConstant& c = *built->constant;
        EXPECT_NEAR(c.m_AverageSpeed.z, r.speedZ, 1e-4f) << r.motion << " " << r.motionCurves;
        EXPECT_NEAR(c.m_AverageSpeed.x, 0.0f, 1e-4f) << r.motion;
        EXPECT_NEAR(c.m_AverageSpeed.y, 0.0f, 1e-4f) << r.motion;
        // Unlike the other lanes, w carries no speed and is compared exactly.
        EXPECT_EQ(c.m_AverageSpeed.w, 0.0f);
        EXPECT_NEAR(c.m_AverageAngularSpeed, r.angular, 1e-4f) << r.motion << " " << r.motionCurves;
    }
    // Holding the orientation of a turn without motion curves: no turning.
    fixture::Options held;
    held.settings.m_LoopBlendOrientation = true;
    // The comparison is exact because a held orientation must give no turning at all, not merely a
    // small one. The unnamed clip lives until the comparison has read its constant.
    EXPECT_EQ(fixture::BuildHumanoidClip(fixture::kTurn, held)->constant->m_AverageAngularSpeed, 0.0f);
}

// Moving sideways while turning: mirrored, the turn and the sideways speed
// change sign, the rest stays.
TEST_F(MuscleClipPrecompute, MirrorFlipsTurnAndSidewaysSpeed)
{
    PathClip path;
    path.root = [](float t) { return xform(float4(0.8f * t, 1.0f, 0.3f * t, 0), YawRotation(60.0f * t), float4(1.0f)); };
    std::unique_ptr<fixture::BuiltClip> plain = BuildPathClip(path);
    // Only the mirror flag differs between the two builds, so any change in the averages comes
    // from mirroring.
    path.settings.m_Mirror = true;
    std::unique_ptr<fixture::BuiltClip> mirrored = BuildPathClip(path);
    const ClipMuscleConstant& a = *plain->constant;
    const ClipMuscleConstant& b = *mirrored->constant;
    EXPECT_NEAR(a.m_AverageAngularSpeed, 60.0f * kPi / 180.0f, 1e-4f);
    EXPECT_NEAR(b.m_AverageAngularSpeed, -a.m_AverageAngularSpeed, 1e-6f);
    // Guards the sign check below: with a sideways speed near zero, a value and its negation would
    // agree within the tolerance and prove nothing.
    EXPECT_GT(std::fabs(a.m_AverageSpeed.x), 0.1f);
    EXPECT_NEAR(b.m_AverageSpeed.x, -a.m_AverageSpeed.x, 1e-6f);
    EXPECT_NEAR(b.m_AverageSpeed.z, a.m_AverageSpeed.z, 1e-6f);
}

// The speeds average 20 steps between 21 samples at start + i (stop - start) / 20:
// with a turning frame the local velocity depends on where the samples lie.
TEST_F(MuscleClipPrecompute, AverageSpeedSamplesStartStopAndTheStepsBetween)
{
    // Both the forward movement and the yaw grow with t squared, so every step has its own speed
    // and heading. Over the range used here the yaw goes from 150 * 0.16 = 24 degrees to 150 *
    // 2.56 = 384 degrees.
    const XformPath root = [](float t) {
        return xform(float4(0, 1.0f, 2.0f * t * t, 0), YawRotation(150.0f * t * t), float4(1.0f));
    };
    PathClip path;
    path.root = root;
    path.length = 2.0f;
    // The range starts after 0 and stops before the clip's end, so sampling the whole clip would
    // give other averages. It spans 1.2 seconds, which makes 20 steps of 0.06: samples at 0.4,
    // 0.46 and so on up to 1.6.
    path.settings.m_StartTime = 0.4f;
    path.settings.m_StopTime = 1.6f;
    std::unique_ptr<fixture::BuiltClip> built = BuildPathClip(path);
    ClipMuscleConstant& constant = *built->constant;

    // Recomputes the average directly from the path, without curves. Each step's movement is
    // turned into the frame of its earlier sample and divided by dt, and the n velocities are then
    // averaged. For n = 20 the first step goes from z = 0.32 to 0.4232, a speed of 0.1032 / 0.06 =
    // 1.72, turned back by the 24 degrees of yaw at 0.4.
    auto expected = [&](int n) {
        float4 sum;
        const float dt = 1.2f / float(n);
        for (int i = 1; i <= n; ++i)
        {
            const xform p = root(0.4f + float(i - 1) * dt), c = root(0.4f + float(i) * dt);
            sum = sum + math::quatMulVec(math::quatConj(p.q), c.t - p.t) * (1.0f / dt);
        }
        return sum * (1.0f / float(n));
    };
    const float4 want = expected(20);
    EXPECT_NEAR(constant.m_AverageSpeed.x, want.x, 1e-4f);
    EXPECT_NEAR(constant.m_AverageSpeed.z, want.z, 1e-4f);
    // The check can tell sample counts apart.
    ASSERT_GT(std::fmin(std::fabs(expected(19).z - want.z), std::fabs(expected(21).z - want.z)), 1e-3f);

    // Recomputes the averages in place on the built constant, now with 5 steps of 0.24 seconds, so
    // the count passed in must be the one used.
    InitClipMuscleAverageSpeed(constant, 5);
    EXPECT_NEAR(constant.m_AverageSpeed.x, expected(5).x, 1e-4f);
    // No step at all: zero averages, not a division by zero.
    for (int count : {0, -3})
    {
        // The constant still holds the averages of the 5-step call when the loop begins, so
        // returning early without writing zeros would fail here.
        InitClipMuscleAverageSpeed(constant, count);
        EXPECT_EQ(constant.m_AverageSpeed, float4()) << count;
        EXPECT_EQ(constant.m_AverageAngularSpeed, 0.0f) << count;
    }
    // With stop equal to start, the 20 steps have dt 0, where dividing the movement by dt would be
    // 0 / 0.
    constant.m_StopTime = constant.m_StartTime;
    InitClipMuscleAverageSpeed(constant, 20);
    EXPECT_EQ(constant.m_AverageSpeed, float4()) << "a clip of no length";
}

TEST_F(MuscleClipPrecompute, DeltaValuesAndDeltaPose)
{
    fixture::Options options;
    options.length = 2.0f;
    options.settings.m_StartTime = 0.5f;
    options.settings.m_StopTime = 1.5f;
    for (bool motionCurves : {false, true})
    {
        options.motionCurves = motionCurves;
        std::unique_ptr<fixture::BuiltClip> built = fixture::BuildHumanoidClip(fixture::kWalk, options);
        const ClipMuscleConstant& c = *built->constant;
        if (motionCurves)
        {
            ExpectXformNear(c.m_MotionStartX, fixture::MotionAt(fixture::kWalk, options, 0.5f), 1e-5f, "start");
            ExpectXformNear(c.m_MotionStopX, fixture::MotionAt(fixture::kWalk, options, 1.5f), 1e-5f, "stop");
        }
        else
        {
            // A clip without motion curves must have exactly the default transform at both ends,
            // hence no tolerance.
            EXPECT_EQ(c.m_MotionStartX, xform());
            EXPECT_EQ(c.m_MotionStopX, xform());
        }
        // Every curve's start and stop value.
        const int leg = c.m_IndexArray[fixture::kAnimatedMuscleCurves[0]];
        ASSERT_GE(leg, 0);
        EXPECT_NEAR(c.m_ValueArrayDelta[leg].m_Start, fixture::MuscleAt(fixture::kWalk, options, 0.5f, 0), 1e-5f);
        EXPECT_NEAR(c.m_ValueArrayDelta[leg].m_Stop, fixture::MuscleAt(fixture::kWalk, options, 1.5f, 0), 1e-5f);

        // The start root and feet, and the start seen from the stop.
        const xform start = fixture::RootAt(fixture::kWalk, options, 0.5f);
        const xform stop = fixture::RootAt(fixture::kWalk, options, 1.5f);
        ExpectXformNear(c.m_StartX, start, 1e-5f, "start root");
        ExpectXformNear(c.m_LeftFootStartX, fixture::FootAt(fixture::kWalk, options, 0.5f, true), 1e-5f, "left");
        ExpectXformNear(c.m_RightFootStartX, fixture::FootAt(fixture::kWalk, options, 0.5f, false), 1e-5f, "right");
        // The delta is the inverse of stop times start. Start times the inverse of that delta
        // therefore gives stop again, which the last check of the loop relies on.
        ExpectXformNear(c.m_DeltaPose.m_RootX, xformRelative(stop, start), 1e-5f, "delta root");
        // DoF 18 is muscle curve 42 + 18 = 60, Left Upper Leg Front-Back. Its delta is start minus
        // stop, the same direction as the root's.
        EXPECT_NEAR(c.m_DeltaPose.m_DoFArray[18],
                    fixture::MuscleAt(fixture::kWalk, options, 0.5f, 0) - fixture::MuscleAt(fixture::kWalk, options, 1.5f, 0),
                    1e-5f);
        // The stop root comes back from the start and the delta.
        ExpectXformNear(xformMul(c.m_StartX, xformInvert(c.m_DeltaPose.m_RootX)), stop, 1e-5f, "stopX");
    }
}
