// Renderer settings a copy or a file brings in that cannot be drawn (NaN,
// infinities) are repaired on the read itself, and settings too large for
// the bounds (from a file or a script) never make the bounds NaN.

#include "Runtime/Graphics/ParticleSystem/Component/Tests/ParticleSystemTestSupport.h"

#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemUpdate.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemValueLimits.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace particle_system_test;

namespace
{
const float kRepairNaN = std::numeric_limits<float>::quiet_NaN();
const float kRepairInf = std::numeric_limits<float>::infinity();

// Centre and extent are both checked because either can go bad alone: finite corners of -3e38 and
// 3e38 have a centre of 0, but their difference of 6e38 can overflow.
bool IsFiniteBox(const AABB& box)
{
    const Vector3f c = box.GetCenter(), e = box.GetExtent();
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z);
}

// Fixture for settings that go through a write and a read. It owns the copies it reads and
// destroys them itself; objects from Make and MakeSystem are left to the base fixture.
class StoredValueRepair : public ParticleSystemTest
{
protected:
    template<class T>
    T& Add(const char* name)
    {
        Tovix::GameObject& go = Make(name);
        std::string error;
        Tovix::Component* component = AddComponent(go, T::GetClassIDStatic(), &error);
        EXPECT_NE(nullptr, component) << error;
        return *static_cast<T*>(component);
    }

    // A copy read the way instantiation reads one: no consistency pass after.
    template<class T>
    T& CopyOf(T& original)
    {
        // The original is written to bytes and read into a bare object of the same class. Nothing
        // touches the copy once VirtualRedirectTransfer returns, so any repair a test sees has
        // already happened by then.
        const std::vector<uint8_t> bytes = WriteStreamedObject(original);
        T& copy = *static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        MemoryCacheReader source(bytes);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, bytes.size());
        copy.VirtualRedirectTransfer(reader);
        m_Copies.push_back(&copy);
        return copy;
    }

    void TearDown() override
    {
        // The copies go before the base fixture tears down what it built, and the list is emptied
        // so that no pointer to a destroyed object stays behind.
        for (Object* copy : m_Copies)
            DestroySingleObject(copy);
        m_Copies.clear();
        ParticleSystemTest::TearDown();
    }

private:
    std::vector<Object*> m_Copies;
};

// One table row: stored goes in through set, the object is copied, and get on the copy must give
// want. Member pointers let one loop drive all the rows, provided setter and getter use a plain
// float.
template<class T>
struct SettingRow
{
    const char* what;
    void (T::*set)(float);
    float (T::*get)() const;
    float stored, want;
};
} // namespace

TEST_F(StoredValueRepair, ParticleRendererScalesReadBackUsable)
{
    typedef ParticleSystemRenderer R;
    // Infinities and finite values past the limit, such as 3e38, come back as the limit with their
    // sign kept. A NaN has neither size nor sign to clamp, so each setting has its own
    // replacement: 0 for the velocity scale but 2 for the length scale. The last row guards the
    // other way: an ordinary -3.5 must pass through unchanged.
    const SettingRow<R> rows[] = {
        {"velocity scale NaN", &R::SetVelocityScale, &R::GetVelocityScale, kRepairNaN, 0.0f},
        {"velocity scale -inf", &R::SetVelocityScale, &R::GetVelocityScale, -kRepairInf, -kMaxParticleSetting},
        {"length scale NaN", &R::SetLengthScale, &R::GetLengthScale, kRepairNaN, 2.0f},
        {"length scale -inf", &R::SetLengthScale, &R::GetLengthScale, -kRepairInf, -kMaxParticleSetting},
        {"camera velocity scale +inf", &R::SetCameraVelocityScale, &R::GetCameraVelocityScale, kRepairInf, kMaxParticleSetting},
        {"camera velocity scale 3e38", &R::SetCameraVelocityScale, &R::GetCameraVelocityScale, 3e38f, kMaxParticleSetting},
        {"max particle size +inf", &R::SetMaxParticleSize, &R::GetMaxParticleSize, kRepairInf, kMaxParticleSetting},
        {"max particle size NaN", &R::SetMaxParticleSize, &R::GetMaxParticleSize, kRepairNaN, 0.0f},
        {"length scale kept", &R::SetLengthScale, &R::GetLengthScale, -3.5f, -3.5f},
    };
    ParticleSystem& system = MakeSystem("Renderer");
    R& renderer = *system.GetGameObject().QueryComponent<R>();
    for (const SettingRow<R>& row : rows)
    {
        SCOPED_TRACE(row.what);
        (renderer.*row.set)(row.stored);
        R& copy = CopyOf(renderer);
        EXPECT_EQ((copy.*row.get)(), row.want);
        // Without the reset, a bad value from one row would still be in the renderer when the next
        // row is copied.
        renderer.Reset();
    }
    // The sorting offset reaches the draw order only through the base getter.
    renderer.SetSortingFudge(kRepairNaN);
    EXPECT_EQ(CopyOf(renderer).GetSortingFudge(), 0.0f);
}

TEST_F(StoredValueRepair, TrailSettingsReadBackUsable)
{
    typedef TrailRenderer T;
    // Widths clamp on both sides, so -infinity becomes -kMaxTrailWidth and not 0. The minimum
    // vertex distance has a limit of its own, 1e18, whose square of 1e36 still fits in a float.
    const SettingRow<T> rows[] = {
        {"time +inf", &T::SetTime, &T::GetTime, kRepairInf, T::kMaxTrailTime},
        {"time NaN", &T::SetTime, &T::GetTime, kRepairNaN, 5.0f},
        {"start width NaN", &T::SetStartWidth, &T::GetStartWidth, kRepairNaN, 1.0f},
        {"start width +inf", &T::SetStartWidth, &T::GetStartWidth, kRepairInf, T::kMaxTrailWidth},
        {"start width -inf", &T::SetStartWidth, &T::GetStartWidth, -kRepairInf, -T::kMaxTrailWidth},
        {"end width 3e38", &T::SetEndWidth, &T::GetEndWidth, 3e38f, T::kMaxTrailWidth},
        {"minimum vertex distance NaN", &T::SetMinVertexDistance, &T::GetMinVertexDistance, kRepairNaN, 0.1f},
        {"minimum vertex distance +inf", &T::SetMinVertexDistance, &T::GetMinVertexDistance, kRepairInf, 1e18f},
        {"end width kept", &T::SetEndWidth, &T::GetEndWidth, 0.25f, 0.25f},
    };
    T& trail = Add<T>("Trail");
    for (const SettingRow<T>& row : rows)
    {
        SCOPED_TRACE(row.what);
        const float before = (trail.*row.get)();
        (trail.*row.set)(row.stored);
        T& copy = CopyOf(trail);
        EXPECT_EQ((copy.*row.get)(), row.want);
        (trail.*row.set)(before);
    }
}

TEST_F(StoredValueRepair, ASystemReadBackHasUsableSettings)
{
    // std::function takes the place of member pointers because some rows reach through the system
    // into its velocity or external forces module. The results differ by setting: an infinite
    // emission rate becomes 0 and not a limit, an infinite playback speed becomes 100, and a NaN
    // wind multiplier becomes 1 where a NaN start speed becomes 0.
    struct Row
    {
        const char* what;
        std::function<void(ParticleSystem&)> set;
        std::function<float(ParticleSystem&)> get;
        float want;
    } rows[] = {
        {"start speed +inf", [](ParticleSystem& s) { s.SetStartSpeed(kRepairInf); }, [](ParticleSystem& s) { return s.GetStartSpeed(); },
         kMaxParticleSetting},
        {"start speed NaN", [](ParticleSystem& s) { s.SetStartSpeed(kRepairNaN); }, [](ParticleSystem& s) { return s.GetStartSpeed(); }, 0.0f},
        {"start rotation -inf", [](ParticleSystem& s) { s.SetStartRotation(-kRepairInf); },
         [](ParticleSystem& s) { return s.GetStartRotation(); }, -kMaxParticleSetting},
        {"start size 3e38", [](ParticleSystem& s) { s.SetStartSize(3e38f); }, [](ParticleSystem& s) { return s.GetStartSize(); },
         kMaxParticleSetting},
        // The longest lifetime, and no emission, as before.
        {"start lifetime +inf", [](ParticleSystem& s) { s.SetStartLifeTime(kRepairInf); },
         [](ParticleSystem& s) { return s.GetStartLifeTime(); }, 100000.0f},
        {"emission rate +inf", [](ParticleSystem& s) { s.SetEmissionRate(kRepairInf); }, [](ParticleSystem& s) { return s.GetEmissionRate(); },
         0.0f},
        {"gravity modifier +inf", [](ParticleSystem& s) { s.SetGravityModifier(kRepairInf); },
         [](ParticleSystem& s) { return s.GetGravityModifier(); }, kMaxParticleSetting},
        {"start delay +inf", [](ParticleSystem& s) { s.SetStartDelay(kRepairInf); }, [](ParticleSystem& s) { return s.GetStartDelay(); },
         100000.0f},
        {"playback speed +inf", [](ParticleSystem& s) { s.SetPlaybackSpeed(kRepairInf); },
         [](ParticleSystem& s) { return s.GetPlaybackSpeed(); }, 100.0f},
        {"velocity x +inf", [](ParticleSystem& s) { s.GetVelocityModule().GetXCurve().SetScalar(kRepairInf); },
         [](ParticleSystem& s) { return s.GetVelocityModule().GetXCurve().GetScalar(); }, kMaxParticleSetting},
        {"wind multiplier NaN", [](ParticleSystem& s) { s.GetExternalForcesModule().SetMultiplier(kRepairNaN); },
         [](ParticleSystem& s) { return s.GetExternalForcesModule().GetMultiplier(); }, 1.0f},
        {"wind multiplier 3e38", [](ParticleSystem& s) { s.GetExternalForcesModule().SetMultiplier(3e38f); },
         [](ParticleSystem& s) { return s.GetExternalForcesModule().GetMultiplier(); }, kMaxParticleSetting},
        {"wind multiplier kept", [](ParticleSystem& s) { s.GetExternalForcesModule().SetMultiplier(-2.5f); },
         [](ParticleSystem& s) { return s.GetExternalForcesModule().GetMultiplier(); }, -2.5f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ParticleSystem& system = MakeSystem(row.what);
        row.set(system);
        ParticleSystem& copy = CopyOf(system);
        EXPECT_EQ(row.get(copy), row.want);
    }
}

TEST_F(StoredValueRepair, HugeSettingsKeepTheSystemBoundsFinite)
{
    // Set natively, as a script may (finite, so not refused): the bounds of
    // a speed times a lifetime, or gravity times its square, overflow.
    struct Row
    {
        const char* what;
        std::function<void(ParticleSystem&)> set;
    } rows[] = {
        {"start speed 3e38", [](ParticleSystem& s) { s.SetStartSpeed(3e38f); }},
        {"start speed -3e38", [](ParticleSystem& s) { s.SetStartSpeed(-3e38f); }},
        {"gravity modifier 3e38", [](ParticleSystem& s) { s.SetGravityModifier(3e38f); }},
        {"start size 3e38", [](ParticleSystem& s) { s.SetStartSize(3e38f); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The numbers are emission rate, lifetime and start speed. With a lifetime of 2 s, a speed
        // of 3e38 would reach 6e38, past the float maximum of about 3.4e38, and opposite
        // infinities then add up to NaN.
        ParticleSystem& system = MakeSystem(row.what, 50.0f, 2.0f, 1.0f);
        row.set(system);
        system.Play();
        Frames(10, 0.02f);
        // Ten frames of 0.02 s at 50 particles a second emit about ten, and this check makes sure
        // the boxes are tested with particles alive.
        EXPECT_GT(system.GetParticleCount(), 0);
        const MinMaxAABB& state = system.GetState().minMaxAABB;
        EXPECT_TRUE(IsFiniteBox(MinMaxToAABB(state)));
        AABB local, world;
        ParticleSystemRenderer& renderer = *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
        renderer.GetLocalAABB(local);
        renderer.GetWorldAABB(world);
        EXPECT_TRUE(IsFiniteBox(local));
        EXPECT_TRUE(IsFiniteBox(world));
    }
}

TEST_F(StoredValueRepair, AHugeTrailWidthKeepsTheBoundsFinite)
{
    TrailRenderer& trail = Add<TrailRenderer>("Wide");
    trail.SetStartWidth(3e38f);
    // The clock is set by hand and the object moves one unit between the two updates, so the
    // bounds are tested on a trail that has travelled and not on a single point.
    time->SetTime(1.0);
    trail.UpdateRenderer();
    trail.GetGameObject().GetTransform().SetPosition(Vector3f(1, 0, 0));
    time->SetTime(1.1);
    trail.UpdateRenderer();
    EXPECT_TRUE(IsFiniteBox(MinMaxToAABB(trail.GetTrailBounds())));
    // Half the limit and not 1.5e38: the reported line width is held to kMaxTrailWidth although
    // the setter was given 3e38.
    EXPECT_EQ(trail.GetHalfMaxLineWidth(), TrailRenderer::kMaxTrailWidth * 0.5f);
}

TEST_F(StoredValueRepair, APrewarmSpansNoMoreThanTheParticlesLive)
{
    // Keys far past the scalar's range: the curve's range would ask for a
    // prewarm of over a million seconds.
    struct Row
    {
        const char* what;
        int16_t mode;
        float wantSpan;
    } rows[] = {
        {"constant lifetime", kMinMaxScalar, 1.2f},
        {"curved lifetime", kMinMaxCurve, InitialModule::kMaxLifetime},
    };
    // Both rows get the same huge keys and differ only in the curve mode. As a constant, the keys
    // are ignored and the span is the 1.2 s lifetime; as a curve, they count but the span stops at
    // kMaxLifetime.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ParticleSystem& system = MakeSystem(row.what, 10.0f, 1.2f);
        MinMaxCurve& lifetime = system.GetInitialModule().GetLifeTimeCurve();
        for (int i = 0; i < lifetime.GetKeyedCurvesForEditing().max.GetKeyCount(); ++i)
            lifetime.GetKeyedCurvesForEditing().max.GetKey(i).value = kMaxParticleSetting;
        // The keys were changed in place through the editing reference, so the curve's cached data
        // is dropped by hand before the prewarm is worked out.
        lifetime.GetKeyedCurvesForEditing().max.InvalidateCache();
        lifetime.SetMinMaxState(row.mode);
        system.GetReadOnlyState().prewarm = true;
        float prewarmTime = 0.0f;
        ASSERT_TRUE(ParticleSystemUpdater::ComputePrewarmStartParameters(system, prewarmTime, 0.0f));
        EXPECT_NEAR(prewarmTime, row.wantSpan, 1e-3f * row.wantSpan);
    }
}

// A start speed of 3e38 (a script's, before the setters were bounded):
// the positions overflow within a second, and the end of the update
// removes each particle that does, so every particle left and the bounds
// stay finite.
TEST_F(StoredValueRepair, ParticlesThatOverflowAreRemovedAndTheRestStayFinite)
{
    // Particles live 5 s and only 3 s are simulated, so none leaves by age; a particle that is
    // gone was removed for its values.
    ParticleSystem& system = MakeSystem("Fast", 10.0f, 5.0f);
    system.SetStartSpeed(3e38f);
    LogCapture quiet;
    system.Simulate(3.0f, true);
    for (size_t i = 0; i < system.GetParticles().array_size(); ++i)
        EXPECT_TRUE(IsFinite(system.GetParticles().position[i]) && IsFinite(system.GetParticles().velocity[i])) << i;
    EXPECT_TRUE(IsFiniteBox(MinMaxToAABB(system.GetState().minMaxAABB)));
}

// The end-of-update guard: a NaN written straight into a particle, past
// every setter, is removed by the next update with one warning for the
// system, however often it comes back.
TEST_F(StoredValueRepair, ANonFiniteParticleIsRemovedWithOneWarning)
{
    // Half a second at 20 particles a second gives about ten to start with. Each frame of 0.05 s
    // then emits about one more, which makes up for the one removed, so there is a particle 0 to
    // overwrite in all eleven rounds.
    ParticleSystem& system = MakeSystem("Poisoned", 20.0f, 10.0f);
    system.Play();
    Frames(10, 0.05f);
    LogCapture log;
    for (int frame = 0; frame < 11; ++frame)
    {
        ParticleSystemParticles& particles = system.GetParticles();
        ASSERT_GT(particles.array_size(), 0u);
        particles.position[0].y = kRepairNaN;
        Frame(0.05f);
        for (size_t i = 0; i < system.GetParticles().array_size(); ++i)
            ASSERT_TRUE(IsFinite(system.GetParticles().position[i])) << frame << " " << i;
        EXPECT_TRUE(IsFiniteBox(MinMaxToAABB(system.GetState().minMaxAABB))) << frame;
    }
    const std::string text = log.Stop();
    size_t warnings = 0;
    // Searching on from at + 1 finds each further occurrence, so a warning in each of the eleven
    // frames would count 11.
    for (size_t at = text.find("a particle became NaN"); at != std::string::npos; at = text.find("a particle became NaN", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << text;

    // A NaN lifetime never counted down to death: it dies at the next step.
    ParticleSystem& quiet = MakeSystem("Quiet", 0.0f, 10.0f);
    quiet.Play();
    ParticleSystemParticle records[3] = {};
    for (ParticleSystemParticle& record : records)
    {
        // Lifetime equal to start lifetime is an age of 0. The other two particles still have 4.95
        // s left after the step, so only the NaN one may go.
        record.lifetime = record.startLifetime = 5.0f;
        record.size = 1.0f;
    }
    quiet.SetParticlesExternal(records, 3);
    // Written after SetParticlesExternal, so the NaN is in the live array whatever that call does
    // with its input.
    quiet.GetParticles().lifetime[1] = kRepairNaN;
    Frame(0.05f);
    EXPECT_EQ(quiet.GetParticles().array_size(), 2u);
}
