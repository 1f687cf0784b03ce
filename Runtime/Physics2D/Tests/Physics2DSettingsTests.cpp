// The settings' clamps and their push into the solver's globals, the layer
// matrix operations with their errors, gravity waking sleepers, and the
// material's clamps and defaults.
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "External/Box2D/Box2D/Common/b2Settings.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace physics2d_test;

namespace
{
// Adds nothing to Physics2DTest; it exists so that these tests form a suite of their own while
// sharing that fixture's settings object and helpers.
class Settings2D : public Physics2DTest
{
};
} // namespace

TEST_F(Settings2D, SettersClampAndReachTheSolver)
{
    // One setter call and the place where its effect is read back. A getter that captures s reads
    // the stored setting; one with an empty capture reads a Box2D global, so its row passes only
    // if the setter pushed the value on.
    struct Row
    {
        const char* what;
        std::function<void()> set;
        std::function<float()> get;
        float expected;
    };
    Physics2DSettings& s = *settings;
    // Degrees become radians on the way to the solver: 180 * 0.017453292 is about 3.14159, and the
    // square for 90 degrees is about 1.5708 * 1.5708 = 2.4674. The squared globals have to follow
    // their setter, so a translation speed of 3 gives 9.
    const Row rows[] = {
        {"velocity iterations 0", [&] { s.SetVelocityIterations(0); }, [&] { return float(s.GetVelocityIterations()); }, 1},
        {"position iterations -4", [&] { s.SetPositionIterations(-4); }, [&] { return float(s.GetPositionIterations()); }, 1},
        {"penetration 5", [&] { s.SetMinPenetrationForPenalty(5); }, [&] { return s.GetMinPenetrationForPenalty(); }, 1},
        {"penetration reaches the polygon skin", [&] { s.SetMinPenetrationForPenalty(0.02f); }, [] { return b2_polygonRadius; }, 0.02f},
        {"time to sleep 0", [&] { s.SetTimeToSleep(0); }, [&] { return s.GetTimeToSleep(); }, 0.0001f},
        {"time to sleep in the solver", [&] { s.SetTimeToSleep(0.75f); }, [] { return b2_timeToSleep; }, 0.75f},
        {"threshold above the range", [&] { s.SetVelocityThreshold(5e6f); }, [&] { return s.GetVelocityThreshold(); }, 1000000},
        {"rotation speed in radians", [&] { s.SetMaxRotationSpeed(180); }, [] { return b2_maxRotation; }, 180 * 0.017453292f},
        {"its square", [&] { s.SetMaxRotationSpeed(90); }, [] { return b2_maxRotationSquared; },
         (90 * 0.017453292f) * (90 * 0.017453292f)},
        {"translation squared", [&] { s.SetMaxTranslationSpeed(3); }, [] { return b2_maxTranslationSquared; }, 9},
        {"angular tolerance in radians", [&] { s.SetAngularSleepTolerance(10); }, [] { return b2_angularSleepTolerance; },
         10 * 0.017453292f},
    };
    // The rows share one settings object, so each sets its value just before reading it.
    // EXPECT_FLOAT_EQ leaves room for rounding in the radian products.
    for (const Row& row : rows)
    {
        row.set();
        EXPECT_FLOAT_EQ(row.expected, row.get()) << row.what;
    }
    // The last time to sleep set above was 0.75, so finding 0.5 in the global shows that Reset
    // reaches the solver.
    s.Reset();
    EXPECT_EQ(0.5f, b2_timeToSleep) << "reset pushes the defaults";
}

// Native callers get past the script checks: a value the solver cannot hold
// keeps the old one, in the settings and in the solver's globals.
TEST_F(Settings2D, NonFiniteValuesKeepTheOldOne)
{
    struct Row
    {
        const char* what;
        std::function<void(float)> set;
        std::function<float()> get;
    };
    Physics2DSettings& s = *settings;
    // Each gravity row spoils one component and keeps the other finite, so x and y are tested
    // separately.
    const Row rows[] = {
        {"penetration", [&](float v) { s.SetMinPenetrationForPenalty(v); }, [] { return b2_polygonRadius; }},
        {"baumgarte", [&](float v) { s.SetBaumgarteScale(v); }, [&] { return s.GetBaumgarteScale(); }},
        {"time to sleep", [&](float v) { s.SetTimeToSleep(v); }, [] { return b2_timeToSleep; }},
        {"velocity threshold", [&](float v) { s.SetVelocityThreshold(v); }, [] { return b2_velocityThreshold; }},
        {"rotation speed", [&](float v) { s.SetMaxRotationSpeed(v); }, [] { return b2_maxRotationSquared; }},
        {"gravity x", [&](float v) { s.SetGravity(Vector2f(v, -9.81f)); }, [&] { return s.GetGravity().x; }},
        {"gravity y", [&](float v) { s.SetGravity(Vector2f(0.0f, v)); }, [&] { return s.GetGravity().y; }},
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Row& row : rows)
        for (float bad : {std::nanf(""), inf, -inf})
        {
            // Read afresh for each bad value. A NaN that got through would fail the comparison
            // below even against itself, since NaN equals nothing.
            const float before = row.get();
            row.set(bad);
            EXPECT_EQ(before, row.get()) << row.what << " " << bad;
        }
    // 3e38 is still below the largest float, about 3.4e38, so it is clamped and not refused.
    s.SetTimeToSleep(3e38f);
    EXPECT_EQ(1000000.0f, s.GetTimeToSleep()) << "a finite extreme is still clamped";
}

TEST_F(Settings2D, CheckConsistencyClampsLoadedTunables)
{
    Physics2DSettings* loaded = Produce<Physics2DSettings>();
    Bytes bytes = WriteStreamedObject(*loaded);
    const int zero = 0;
    const float huge = 2e9f;
    // Offsets follow the stored order: gravity takes bytes 0 to 7, the default material's
    // reference 8 to 15, the iteration counts start at 16 and 20, and the floats begin at 24. A
    // field added or moved ahead of these shifts them, and the patches would then hit other
    // values.
    std::memcpy(bytes.data() + 16, &zero, 4);  // m_VelocityIterations
    std::memcpy(bytes.data() + 24, &huge, 4);  // m_VelocityThreshold
    ReadStreamedObject(*loaded, bytes);
    // No separate check call is needed here: the clamped values are in place once
    // ReadStreamedObject returns.
    EXPECT_EQ(1, loaded->GetVelocityIterations());
    EXPECT_EQ(1000000.0f, loaded->GetVelocityThreshold());

    // Values the solver cannot hold take the defaults; iteration counts stop at the limit.
    const float nan = std::nanf("");
    const int many = 0x7FFFFFFF;
    // Written again from the object as it now stands, so this round starts from the clamped 1 and
    // 1000000.
    bytes = WriteStreamedObject(*loaded);
    std::memcpy(bytes.data() + 4, &nan, 4);   // m_Gravity.y
    std::memcpy(bytes.data() + 20, &many, 4); // m_PositionIterations
    std::memcpy(bytes.data() + 24, &nan, 4);  // m_VelocityThreshold
    std::memcpy(bytes.data() + 44, &nan, 4);  // m_MinPenetrationForPenalty
    ReadStreamedObject(*loaded, bytes);
    EXPECT_EQ(Vector2f(0.0f, -9.81f), loaded->GetGravity());
    EXPECT_EQ(Physics2DSettings::kMaxSolverIterations, loaded->GetPositionIterations());
    // NaN takes the default 1, whereas the finite 2e9 above stopped at the upper bound 1000000.
    EXPECT_EQ(1.0f, loaded->GetVelocityThreshold());
    EXPECT_EQ(0.01f, loaded->GetMinPenetrationForPenalty());
}

TEST_F(Settings2D, IgnoringLayersIsSymmetricAndChecksTheRange)
{
    settings->IgnoreLayerCollision(3, 5, true);
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(3, 5));
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(5, 3));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(3, 4));
    // Clearing with the layers swapped must undo the pair that was set as (3, 5).
    settings->IgnoreLayerCollision(5, 3, false);
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(3, 5));

    // Taken before the bad calls, to show that none of them changes a mask.
    const std::vector<UInt32> before = settings->GetLayerCollisionMatrix();
    struct Row
    {
        int a, b;
    };
    // 32 is the first number past the range. Values too high and too low are tried in both
    // argument positions.
    for (const Row& row : {Row{32, 0}, Row{-1, 0}, Row{0, 32}, Row{4, -7}})
    {
        // One capture spans both calls, so its text must hold both messages.
        LogCapture log;
        settings->IgnoreLayerCollision(row.a, row.b, true);
        const bool answer = settings->GetIgnoreLayerCollision(row.a, row.b);
        const std::string text = log.Stop();
        EXPECT_NE(std::string::npos, text.find("Failed IgnoreLayerCollision : layer numbers must be between 0 and 31"))
            << row.a << "," << row.b << ": " << text;
        EXPECT_NE(std::string::npos, text.find("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"))
            << text;
        // A query outside the range answers false, meaning the pair is not ignored.
        EXPECT_FALSE(answer);
    }
    EXPECT_EQ(before, settings->GetLayerCollisionMatrix());
    settings->Reset();
    EXPECT_EQ(before, settings->GetLayerCollisionMatrix()) << "reset leaves a full matrix alone";
}

TEST_F(Settings2D, GravityWakesSleepingDynamicBodiesUnlessItIsZero)
{
    Rigidbody2D& falling = Add<Rigidbody2D>(Make("Falling", Vector3f(0, 0, 0)));
    Rigidbody2D& floating = Add<Rigidbody2D>(Make("Floating", Vector3f(5, 0, 0)));
    floating.SetGravityScale(0);
    Rigidbody2D& kinematic = Add<Rigidbody2D>(Make("Kinematic", Vector3f(9, 0, 0)));
    kinematic.SetIsKinematic(true);
    // Runs once the bodies are configured, so a change of sleep state seen later comes from the
    // SetGravity calls.
    auto sleepAll = [&] {
        for (Rigidbody2D* body : {&falling, &floating, &kinematic})
            body->SetSleeping(true);
    };

    sleepAll();
    settings->SetGravity(Vector2f(0, 0));
    EXPECT_TRUE(falling.IsSleeping()) << "zero gravity wakes no one";

    // The falling body is still asleep after the zero gravity step, so this call is what wakes it.
    settings->SetGravity(Vector2f(0, -9.81f));
    EXPECT_FALSE(falling.IsSleeping()) << "the same value again still wakes";
    EXPECT_TRUE(floating.IsSleeping()) << "gravity scale 0";
    EXPECT_TRUE(kinematic.IsSleeping()) << "not dynamic";
    // The setting has to arrive in the simulated world too, not just in its own field.
    EXPECT_EQ(-9.81f, World().GetGravity().y);
}

TEST_F(Settings2D, AMaterialMadeAtRunTimeHasTheDefaultsAndClampsItsValues)
{
    PhysicsMaterial2D* material = Produce<PhysicsMaterial2D>();
    EXPECT_EQ(0.4f, material->GetFriction());
    EXPECT_EQ(0.0f, material->GetBounciness());
    // Both values lie outside the allowed range: friction stops at 0 from below, bounciness at
    // 100000 from above.
    material->SetFriction(-1);
    material->SetBounciness(250000);
    EXPECT_EQ(0.0f, material->GetFriction());
    EXPECT_EQ(100000.0f, material->GetBounciness());
}
