// Jumps in time: Simulate with and without restart, prewarm, start delays,
// the procedural mode against the stepped one, and refused times.

#include "Runtime/Graphics/ParticleSystem/Component/Tests/ParticleSystemTestSupport.h"

#include "Runtime/Graphics/ParticleSystem/Component/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace particle_system_test;

namespace
{
// Fixed delta 0.03125, speed 1, duration 5, constant lifetime 2.
class Simulation : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        // The base runs first because it provides the time manager used next. The step of 0.03125
        // is 1/32, exact in binary, so 32 steps add up to exactly 1 and positions can be compared
        // with EXPECT_EQ.
        ParticleSystemTest::SetUp();
        time->SetFixedDeltaTime(0.03125f);
    }

    // With a lifetime of 2, the default rate of 10 settles at about 20 living particles, the
    // number several tests expect.
    ParticleSystem& Make(const char* name, float rate = 10.0f)
    {
        ParticleSystem& system = MakeSystem(name, rate, 2.0f, 1.0f);
        system.GetReadOnlyState().lengthInSec = 5.0f;
        return system;
    }

    // Emission only in the last two fifths of the cycle (t from 3 to 5).
    static void EmitLate(ParticleSystem& system)
    {
        MinMaxCurve& rate = system.GetEmissionModule().GetEmissionData().rate;
        // Key times are fractions of the 5 second cycle, so the rate rises between 0.59 and 0.6,
        // that is t = 2.95 to 3. Scaled by 10 over the last two seconds, it emits about 20
        // particles.
        rate.keyedCurves.max = MakeCurve({{0, 0, 0, 0}, {0.59f, 0, 0, 0}, {0.6f, 1, 0, 0}, {1, 1, 0, 0}});
        rate.scalar = 10.0f;
        rate.minMaxState = kMinMaxCurve;
        // The keys were edited directly, so the curves are rebuilt after the last change.
        rate.RebuildCurves();
    }
};
} // namespace

TEST_F(Simulation, PrewarmSimulatesTheLastLifetimeOfTheCycle)
{
    ParticleSystem& system = Make("Prewarm");
    EmitLate(system);
    // Prewarm has to be set before Play, which does the simulating.
    system.GetReadOnlyState().prewarm = true;
    system.Play();
    // Two seconds from t = 3: the late emission happened.
    EXPECT_NEAR(20, system.GetParticleCount(), 1);
    float oldest = 0.0f;
    // Lifetime counts down from 2, so the difference is the particle's age. One emitted at t = 3.1
    // is 1.9 old when the cycle ends at 5.
    for (size_t i = 0; i < size_t(system.GetParticleCount()); ++i)
        oldest = std::max(oldest, 2.0f - system.GetParticles().lifetime[i]);
    EXPECT_GT(oldest, 1.85f) << "the first emitted at about t = 3.1";
    // Then the cycle restarts.
    EXPECT_EQ(0.0f, system.GetSecPosition());
    EXPECT_TRUE(system.IsPlaying());
}

TEST_F(Simulation, SimulateWithRestart)
{
    ParticleSystem& system = Make("Restart");
    EmitLate(system);
    system.Simulate(1.0f, true);
    EXPECT_EQ(1.0f, system.GetSecPosition());
    EXPECT_EQ(0, system.GetParticleCount()) << "one second from 0 emits nothing late";
    // Simulate leaves the system paused and out of the manager's list, so it doesn't advance until
    // Play.
    EXPECT_TRUE(system.IsPaused());
    EXPECT_EQ(-1, system.GetManagerIndex());

    // Ten seconds: only the last two are simulated, from t = fmod(8, 5) = 3.
    system.Simulate(10.0f, true);
    // Two seconds from t = 3 end exactly on the cycle's length, and the position stays at 5 rather
    // than wrapping to 0.
    EXPECT_EQ(5.0f, system.GetSecPosition());
    EXPECT_NEAR(20, system.GetParticleCount(), 1);
    EXPECT_TRUE(system.IsPaused());

    // Play then continues without restarting: from 5 on, wrapping to 0.02.
    system.Play();
    Frame(0.02f);
    EXPECT_NEAR(0.02f, system.GetSecPosition(), 1e-5f);
    EXPECT_NEAR(20, system.GetParticleCount(), 2);
}

TEST_F(Simulation, PastTheEndOrWithinTheDelay)
{
    ParticleSystem& once = Make("Once");
    once.SetLoop(false);
    once.GetReadOnlyState().lengthInSec = 1.0f;
    // Emission ends at 1 and the last particle dies by 1 + 2 = 3, so at 3.5 nothing is left and
    // the system is stopped, not paused.
    once.Simulate(3.5f, true);
    EXPECT_TRUE(once.IsStopped());
    EXPECT_EQ(0, once.GetParticleCount());

    ParticleSystem& delayed = Make("Delayed");
    delayed.SetStartDelay(2.0f);
    delayed.Simulate(1.5f, true);
    EXPECT_EQ(0, delayed.GetParticleCount());
    // The simulated time is taken from the delay first: 2 - 1.5 leaves 0.5, and no time remains
    // for emission.
    EXPECT_FLOAT_EQ(0.5f, delayed.GetState().delayT);
    EXPECT_TRUE(delayed.IsPaused());
}

TEST_F(Simulation, ProceduralMatchesStepped)
{
    // Both systems share the seed and every setting but the mode, so any difference in the
    // particles comes from the way they were simulated.
    auto make = [this](const char* name, bool procedural) -> ParticleSystem& {
        ParticleSystem& s = Make(name, 25.0f);
        s.SetRandomSeed(9);
        s.GetVelocityModule().SetEnabled(true);
        s.GetVelocityModule().GetYCurve().SetScalar(0.5f);
        // The settings are judged after the velocity module is configured. Passing false forces
        // stepping even where the procedural mode would be possible.
        s.GetState().supportsProcedural = procedural && ParticleSystem::DetermineSupportsProcedural(s);
        return s;
    };
    ParticleSystem& stepped = make("Stepped", false);
    ParticleSystem& procedural = make("Procedural", true);
    ASSERT_TRUE(procedural.GetState().supportsProcedural);
    stepped.Simulate(1.5f, true);
    procedural.Simulate(1.5f, true);
    // Only the procedural mode leaves emission records, so these two checks show that each system
    // really took its own path.
    EXPECT_FALSE(procedural.GetState().emitReplay.empty());
    EXPECT_TRUE(stepped.GetState().emitReplay.empty());
    ASSERT_EQ(stepped.GetParticleCount(), procedural.GetParticleCount());
    // 25 a second for 1.5 seconds gives about 37 particles, none of them old enough to have died.
    ASSERT_GT(stepped.GetParticleCount(), 30);
    // The two modes may store particles in a different order, so they are paired by remaining
    // lifetime.
    auto sorted = [](const ParticleSystem& s) {
        std::vector<std::pair<float, Vector3f>> v;
        for (size_t i = 0; i < size_t(s.GetParticleCount()); ++i)
            v.push_back({s.GetParticles().lifetime[i], s.GetParticles().position[i]});
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return v;
    };
    const auto a = sorted(stepped), b = sorted(procedural);
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_NEAR(a[i].first, b[i].first, 1e-3f) << i;
        ExpectNear(a[i].second, b[i].second, 1e-3f);
    }
}

TEST_F(Simulation, ProceduralRecordsWhoseParticlesDiedAreDropped)
{
    ParticleSystem& system = Make("Dropped", 30.0f);
    // Early emissions live 2 s, later ones a tenth of that.
    MinMaxCurve& lifetime = system.GetInitialModule().GetLifeTimeCurve();
    // The lifetime curve has to be set before support for the procedural mode is determined from
    // the system's settings.
    SetLinear(lifetime, 1.0f, 0.05f, 2.0f);
    system.GetState().supportsProcedural = ParticleSystem::DetermineSupportsProcedural(system);
    ASSERT_TRUE(system.GetState().supportsProcedural);
    system.Simulate(4.0f, true);
    size_t recorded = 0;
    for (const ParticleSystemEmitReplay& replay : system.GetState().emitReplay)
        recorded += replay.particlesToEmit;
    EXPECT_GT(system.GetParticleCount(), 0);
    // Four seconds make 128 steps, and the longest lifetime of 2 covers 64 of them. Keeping a
    // record for nearly every step would exceed this bound.
    EXPECT_LT(system.GetState().emitReplay.size(), 64u) << "2 s of steps, the dead ones dropped";
    // Each living particle has to come from a kept record, so dropping too many would show here.
    EXPECT_GE(recorded, size_t(system.GetParticleCount()));
}

TEST_F(Simulation, SystemsThatAreEachOthersSubEmittersPrewarm)
{
    ParticleSystem& a = Make("A");
    ParticleSystem& b = Make("B");
    b.SetStartLifeTime(3.0f);
    a.GetSubModule().SetEnabled(true);
    a.GetSubModule().SetSubEmitter(kParticleSystemSubTypeDeath, 0, &b);
    b.GetSubModule().SetEnabled(true);
    b.GetSubModule().SetSubEmitter(kParticleSystemSubTypeDeath, 0, &a);
    // A's 2 seconds plus B's 3 make 5. The walk has to end when B leads back to A, or the sum
    // would never finish.
    EXPECT_EQ(5.0f, a.CalculateSubEmitterMaximumLifeTime(2.0f));
    a.GetReadOnlyState().prewarm = true;
    a.Play();
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_GT(a.GetParticleCount(), 0);
}

TEST_F(Simulation, TimesTooLargeForTheFixedStepAreRefused)
{
    ParticleSystem& system = Make("Huge");
    system.GetReadOnlyState().lengthInSec = 100000.0f;
    LogCapture log;
    // Floats near 4.0e6 are 0.25 apart, so subtracting a step of 0.03125 rounds back to the same
    // value and a countdown would never move.
    system.Simulate(4.0e6f, true);
    const std::string text = log.Stop();
    EXPECT_NE(std::string::npos,
              text.find("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value."))
        << text;
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(0, system.GetParticleCount());
}

// A script's time can be anything a float holds: non-finite times are refused
// with the state untouched, and times no step can count down (or a prewarm far
// below zero) end instead of looping for ever.
TEST_F(Simulation, NonFiniteAndUncountableTimesEnd)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    struct Row
    {
        float time;
        bool restart;
        bool prewarm;
        // The four non-finite rows must be refused. The other three are finite and accepted, and
        // must still return; even at 2.0e6 floats are 0.125 apart, too coarse for the step.
        bool refused;
    } rows[] = {{nan, false, false, true}, {nan, true, false, true}, {inf, false, false, true}, {-inf, true, true, true},
                {big, false, false, false}, {-big, true, true, false}, {2.0e6f, false, false, false}};
    for (const Row& row : rows)
    {
        // Each row gets a fresh system, and one frame is played first so that a refusal has some
        // state to leave alone.
        ParticleSystem& system = Make("Edge");
        system.GetReadOnlyState().prewarm = row.prewarm;
        system.GetReadOnlyState().looping = true;
        system.Play();
        Frame(0.1f);
        const int before = system.GetParticleCount();
        LogCapture log;
        system.Simulate(row.time, row.restart);
        const std::string text = log.Stop();
        // The comparison works both ways: a refused time has to log the message, and an accepted
        // one must not.
        EXPECT_EQ(row.refused, text.find("the time must be finite") != std::string::npos) << row.time << " " << text;
        if (row.refused)
        {
            EXPECT_EQ(before, system.GetParticleCount()) << row.time;
        }
        // A NaN or infinity that reached the position would persist through later additions, so it
        // is checked both after the jump and after an ordinary frame.
        EXPECT_TRUE(std::isfinite(system.GetSecPosition())) << row.time;
        Frame(0.1f); // the next frame runs normally
        EXPECT_TRUE(std::isfinite(system.GetSecPosition())) << row.time;
    }
}
