// Collisions: planes given by transforms, the physics world through batched
// ray casts (over an exact caster of boxes and planes), the quality levels
// and their shared ray budget, collision events and messages, collision
// sub-emitters, and casts from several jobs at once.

#include "Runtime/Graphics/ParticleSystem/Component/Tests/AnalyticRaycast.h"
#include "Runtime/Graphics/ParticleSystem/Component/Tests/ParticleSystemTestSupport.h"

#include "Runtime/Graphics/ParticleSystem/Component/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Component/SubModule.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"

#include <atomic>
#include <functional>
#include <map>
#include <cmath>
#include <limits>

using namespace particle_system_test;
using particle_collision_test::AnalyticRaycast;

namespace
{
// Every ray hits the same plane at the same point.
class FixedHitRaycast : public IRaycast
{
public:
    // Ignores the rays' geometry, so a test can produce a hit that does not fit the particle's
    // motion. One result per ray is appended, with 0 for both identifiers.
    int BatchIntersect(const std::vector<BatchedRaycast>& rays, std::vector<BatchedRaycastResult>& results, unsigned int, bool) const override
    {
        HitInfo hit;
        hit.intersection = Vector3f(0, 0.5f, 0);
        hit.normal = Vector3f(0, 1, 0);
        hit.colliderInstanceID = hit.rigidBodyOrColliderInstanceID = 0;
        for (size_t r = 0; r < rays.size(); ++r)
            results.emplace_back(int(r), hit);
        return int(rays.size());
    }
    bool Raycast(const Ray&, float, int, HitInfo&) override { return false; }
};

// One delivered message: the instance ID of the receiving game object and that of the object
// passed along, or 0 when none was passed.
struct MessageRecord
{
    int receiver, argument;
};
// Filled by the handler below and shared by the tests of this file; SetUp empties it so that
// records do not carry over from one test to the next.
std::vector<MessageRecord>& Messages()
{
    static std::vector<MessageRecord> messages;
    return messages;
}

// Run after a message is recorded: what a script's handler would do.
std::function<void(Tovix::Component& receiver)>& CollisionAction()
{
    static std::function<void(Tovix::Component&)> action;
    return action;
}

// The void pointer is cast to Object first and only then to Component, so that the downcast starts
// from the right base.
void OnParticleCollision(void* receiver, int, MessageData& data)
{
    Tovix::Component* component = static_cast<Tovix::Component*>(static_cast<Object*>(receiver));
    const Object* argument = data.GetData<Object*>();
    // Recorded before the action runs, because the action may destroy the receiver or the
    // argument; neither is touched after it.
    Messages().push_back({component->GetGameObjectInstanceID(), argument != nullptr ? argument->GetInstanceID() : 0});
    if (CollisionAction())
        CollisionAction()(*component);
}

// The comma expression appends the registration to the support code's list during static
// initialisation; the constant exists only to make that happen. The handler is registered for
// Transform, so a game object receives the message through its transform.
const bool kHandlers = (ParticleSystemTestExtraHandlers().push_back([] {
    Tovix::GameObject::RegisterMessageHandler(ClassID(Transform), kParticleCollisionEvent, &OnParticleCollision, ClassID(GameObject));
}), true);

// Value-initialised, so fields not set here are zero. The default lifetime of 1.5 out of 2 matters
// to the energy loss row below: losing the whole start lifetime takes 2 from 1.5, which kills the
// particle.
ParticleSystemParticle At(const Vector3f& position, const Vector3f& velocity, float lifetime = 1.5f, float startLifetime = 2.0f)
{
    ParticleSystemParticle p{};
    p.position = position;
    p.velocity = velocity;
    p.lifetime = lifetime;
    p.startLifetime = startLifetime;
    p.size = 0.1f;
    p.color = ColorRGBA32(255, 255, 255, 255);
    return p;
}

class Collisions : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        Messages().clear();
        // Installs this fixture's caster as the global ray caster. It starts without surfaces,
        // since each test gets a new fixture object, so a test adds the ones it needs.
        SetRaycastInterface(&caster);
        // The settings are registered as the context's manager, which lets a test change the
        // shared ray budget through this pointer.
        quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings), 0, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    }
    void TearDown() override
    {
        // Actions capture a test's locals by reference, so none may stay installed once the test
        // body has ended.
        CollisionAction() = nullptr;
        // Jobs may still be casting, so they are finished before the caster and the quality
        // settings are taken away.
        ParticleSystem::SyncJobs();
        SetRaycastInterface(nullptr);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        ParticleSystemTest::TearDown();
    }

    // A world-space system that emits nothing, colliding by type.
    ParticleSystem& Colliding(const char* name, int type, int quality = 0)
    {
        // The system emits nothing by itself, so the particles in it are those that Place puts
        // there and the counts in the tests are exact.
        ParticleSystem& system = MakeSystem(name, 0.0f, 2.0f, 0.0f);
        system.SetSimulationSpace(1);
        system.SetMaxNumParticles(-1);
        CollisionModule& collision = system.GetCollisionModule();
        collision.SetEnabled(true);
        collision.SetType(type);
        collision.SetQuality(quality);
        return system;
    }

    // Takes the vector by value, so callers can pass a braced list and data() still yields a
    // pointer to non-const particles.
    static void Place(ParticleSystem& system, std::vector<ParticleSystemParticle> particles)
    {
        system.SetParticlesExternal(particles.data(), int(particles.size()));
        system.KeepUpdating();
    }

    // A game object standing for a collider: its transform's ID names it.
    int Collider(const char* name)
    {
        return Make(name).GetTransform().GetInstanceID();
    }

    AnalyticRaycast caster;
    QualitySettings* quality = nullptr;
};
} // namespace

// Each row places one particle above a floor at height 0 and runs one step of 0.02. In the first
// row it moves from 0.015 to -0.005, which is 0.015 below the contact height of 0.01 (the radius),
// and is mirrored to 0.025 with its velocity reversed.
TEST_F(Collisions, PlanesReflectDampenKillAndHaveNoDirectionTest)
{
    struct Row
    {
        const char* name;
        float bounce, dampen, energyLoss, minKillSpeed, radius;
        float y, vy;
        bool local;
        bool alive;
        float expectedY, expectedVy;
    };
    // The row moving away shows the missing direction test: from 0.05 it rises to 0.07, still 0.03
    // inside the radius of 0.1, so it is mirrored to 0.13 and its upward velocity turned down. The
    // two kill speed rows fix the limit as exclusive: speed 1 survives a limit of 1 and dies at
    // 1.001.
    const Row rows[] = {
        {"reflects", 1, 0, 0, 0, 0.01f, 0.015f, -1, false, true, 0.025f, 1},
        {"reflects in local space", 1, 0, 0, 0, 0.01f, 0.015f, -1, true, true, 0.025f, 1},
        {"dampen 1 stops at the surface", 1, 1, 0, 0, 0.01f, 0.015f, -1, false, true, 0.01f, 0},
        {"bounce 0 slides", 0, 0, 0, 0, 0.01f, 0.015f, -1, false, true, 0.01f, 0},
        {"at the kill speed survives", 1, 0, 0, 1.0f, 0.01f, 0.015f, -1, false, true, 0.025f, 1},
        {"below the kill speed dies", 1, 0, 0, 1.001f, 0.01f, 0.015f, -1, false, false, 0, 0},
        {"losing the whole start lifetime dies", 1, 0, 1, 0, 0.01f, 0.015f, -1, false, false, 0, 0},
        {"moving away inside the radius", 1, 0, 0, 0, 0.1f, 0.05f, 1, false, true, 0.13f, -1},
        {"far above: no contact", 1, 0, 0, 0, 0.01f, 1.0f, -1, false, true, 0.98f, -1},
    };
    // An unrotated transform at the origin gives the plane through height 0 facing up, which the
    // expected heights rely on.
    Transform& floor = Make("Floor").GetTransform();
    for (const Row& row : rows)
    {
        ParticleSystem& system = Colliding(row.name, CollisionModule::kPlaneCollision);
        CollisionModule& collision = system.GetCollisionModule();
        collision.SetPlane(0, &floor);
        collision.SetBounce(row.bounce);
        collision.SetDampen(row.dampen);
        collision.SetEnergyLossOnCollision(row.energyLoss);
        collision.SetMinKillSpeed(row.minKillSpeed);
        collision.SetParticleRadius(row.radius);
        collision.SetSendCollisionMessages(true);
        // The local row raises the system by 5 and lowers the particle by as much: 0.015 is stored
        // as -4.985. Its world height is thus the same as in the first row, and adding the offset
        // back lets both share one expectation.
        const float offset = row.local ? 5.0f : 0.0f;
        if (row.local)
        {
            system.SetSimulationSpace(0);
            system.GetGameObject().GetTransform().SetPosition(Vector3f(0, offset, 0));
        }
        Place(system, {At(Vector3f(0, row.y - offset, 0), Vector3f(0, row.vy, 0))});
        Frame(0.02f);
        // Must stop the test on a mismatch, since the lines below read particle 0.
        ASSERT_EQ(row.alive ? 1 : 0, system.GetParticleCount()) << row.name;
        if (row.alive)
        {
            EXPECT_NEAR(row.expectedY, system.GetParticles().position[0].y + offset, 1e-5f) << row.name;
            EXPECT_NEAR(row.expectedVy, system.GetParticles().velocity[0].y, 1e-5f) << row.name;
        }
        EXPECT_EQ(0, system.GetSafeCollisionEventSize()) << "planes make no events";
        // Removed so that the next row's frame updates only its own system.
        DestroyObjectHighLevel(&system.GetGameObject());
    }
    // Sending was switched on in each row, so an empty list shows that plane contacts send
    // nothing.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Collisions, WorldHitsAtEveryQualityAndTheCrossingRuleOfTheCachedOnes)
{
    const int wall = Collider("Ground");
    caster.AddPlane(Vector3f(0, 1, 0), Vector3f::zero, wall);
    for (int level : {0, 1, 2})
    {
        ParticleSystem& system = Colliding("World", CollisionModule::kWorldCollision, level);
        system.GetCollisionModule().SetVoxelSize(0.5f);
        // Low quality casts on its fifth frame only: four frames far away.
        if (level == 2)
        {
            // A resting particle high above the ground gives the system something to simulate
            // while its frame count advances, without a collision.
            Place(system, {At(Vector3f(0, 50, 0), Vector3f::zero)});
            Frames(4, 0.02f);
        }
        // These two replace the particle placed for low quality, as the count of 2 confirms. The
        // near one would go from 0.015 to -0.005 and cross the ground; the far one only reaches
        // 0.98.
        Place(system, {At(Vector3f(0, 0.015f, 0), Vector3f(0, -1, 0)), At(Vector3f(3, 1.0f, 0), Vector3f(0, -1, 0))});
        Frame(0.02f);
        ASSERT_EQ(2, system.GetParticleCount()) << level;
        const ParticleSystemParticles& p = system.GetParticles();
        // Finds the near particle by its x, which stays exactly 0 as it has no sideways velocity,
        // instead of relying on the order of the particles. Only signs are checked below, because
        // bounce and dampen keep the module's defaults.
        const size_t nearIndex = p.position[0].x == 0.0f ? 0 : 1;
        // The near particle crossed in its step and bounced off the surface.
        EXPECT_GT(p.velocity[nearIndex].y, 0.0f) << level;
        EXPECT_GT(p.position[nearIndex].y, 0.0f) << level;
        // The far one: its long cached ray reaches the ground, which it does
        // not cross within the step, so nothing happens.
        EXPECT_LT(p.velocity[1 - nearIndex].y, 0.0f) << level;
        DestroyObjectHighLevel(&system.GetGameObject());
    }
}

// 230 particles compete for 100 rays. The small system gets the 30 it can use and the large one
// the remaining 70, more than an even split of 50 each.
TEST_F(Collisions, TheRayBudgetIsShared)
{
    quality->SetParticleRaycastBudget(100);
    // The plane is far below, so the particles do not collide while their rays are counted.
    caster.AddPlane(Vector3f(0, 1, 0), Vector3f(0, -100, 0), Collider("Deep"));
    ParticleSystem& small = Colliding("Small", CollisionModule::kWorldCollision, 1);
    ParticleSystem& large = Colliding("Large", CollisionModule::kWorldCollision, 1);
    Place(small, std::vector<ParticleSystemParticle>(30, At(Vector3f::zero, Vector3f(0, -1, 0))));
    Place(large, std::vector<ParticleSystemParticle>(200, At(Vector3f::zero, Vector3f(0, -1, 0))));
    // The update is split so that the budgets can be read after they are assigned; the ray count
    // is read only after EndUpdateAll, when the casting is done.
    ParticleSystem::BeginUpdateAll();
    EXPECT_EQ(30, small.GetRayBudget());
    EXPECT_EQ(70, large.GetRayBudget());
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(100, caster.rayCount.load());
    // The large one traces its next 70 particles in the next frame.
    EXPECT_EQ(70, large.GetState().nextParticleToTrace);
}

TEST_F(Collisions, LowQualityCastsEveryFifthFrame)
{
    caster.AddPlane(Vector3f(0, 1, 0), Vector3f(0, -100, 0), Collider("Deep"));
    ParticleSystem& system = Colliding("Low", CollisionModule::kWorldCollision, 2);
    Place(system, std::vector<ParticleSystemParticle>(3, At(Vector3f::zero, Vector3f(0, -1, 0), 1.9f)));
    std::vector<int> casting;
    for (int frame = 1; frame <= 12; ++frame)
    {
        // Compares calls, not rays, so even an empty batch in a frame between would show up.
        // Twelve frames cover two full periods and the start of a third.
        const int before = caster.calls.load();
        Frame(0.02f);
        if (caster.calls.load() != before)
            casting.push_back(frame);
    }
    EXPECT_EQ((std::vector<int>{5, 10}), casting);
}

// Two boxes with their tops at height 0 meet at x = 0. Three particles fall on A and two on B,
// each going from 0.01 to -0.01 in the step.
TEST_F(Collisions, EventsMessagesAndTheirDoubleBuffer)
{
    Tovix::GameObject& wallA = Make("WallA");
    Tovix::GameObject& wallB = Make("WallB");
    caster.AddBox(Vector3f(-10, -1, -1), Vector3f(0, 0, 1), wallA.GetTransform().GetInstanceID());
    caster.AddBox(Vector3f(0, -1, -1), Vector3f(10, 0, 1), wallB.GetTransform().GetInstanceID());
    ParticleSystem& system = Colliding("Events", CollisionModule::kWorldCollision, 0);
    system.GetCollisionModule().SetSendCollisionMessages(true);
    Place(system, {At(Vector3f(-1, 0.01f, 0), Vector3f(0, -1, 0)), At(Vector3f(-2, 0.01f, 0), Vector3f(0, -1, 0)),
                   At(Vector3f(-3, 0.01f, 0), Vector3f(0, -1, 0)), At(Vector3f(1, 0.01f, 0), Vector3f(0, -1, 0)),
                   At(Vector3f(2, 0.01f, 0), Vector3f(0, -1, 0))});
    Frame(0.02f);
    EXPECT_EQ(5, system.GetSafeCollisionEventSize()) << "one event per collision";
    MonoParticleCollisionEvent events[8];
    // The query takes the wall's game object ID although the caster reported its transform's ID,
    // so this also covers the way from a collider to its game object.
    EXPECT_EQ(3, system.GetCollisionEventsExternal(wallA.GetInstanceID(), events, 8));
    EXPECT_EQ(Vector3f(0, 1, 0), events[0].normal);
    EXPECT_EQ(Vector3f(0, -1, 0), events[0].velocity) << "the velocity before the response";
    EXPECT_NEAR(0.0f, events[0].intersection.y, 1e-4f);
    EXPECT_EQ(2, system.GetCollisionEventsExternal(wallB.GetInstanceID(), events, 8));
    // The last argument is the room in the buffer: two events exist for this wall, but only one is
    // written and counted.
    EXPECT_EQ(1, system.GetCollisionEventsExternal(wallB.GetInstanceID(), events, 1));
    // The system's own game object was not hit, so it has no events.
    EXPECT_EQ(0, system.GetCollisionEventsExternal(system.GetGameObject().GetInstanceID(), events, 8));

    // One message pair per collider: to the system's game object with the
    // wall, and to the wall with the system's game object.
    const int own = system.GetGameObject().GetInstanceID();
    // Two walls times two messages make 4; sending per event would make 10.
    ASSERT_EQ(4u, Messages().size());
    int toOwn = 0, toWalls = 0;
    for (const MessageRecord& m : Messages())
    {
        if (m.receiver == own)
        {
            ++toOwn;
            EXPECT_TRUE(m.argument == wallA.GetInstanceID() || m.argument == wallB.GetInstanceID());
        }
        else
        {
            ++toWalls;
            EXPECT_EQ(own, m.argument);
        }
    }
    EXPECT_EQ(2, toOwn);
    EXPECT_EQ(2, toWalls);

    // While the next frame runs, scripts still read the finished frame.
    ParticleSystem::BeginUpdateAll();
    // The second frame's jobs are finished here, yet the 5 old events are still visible. They give
    // way to the new frame's only in EndUpdateAll.
    ParticleSystem::SyncJobs();
    EXPECT_EQ(5, system.GetSafeCollisionEventSize());
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(0, system.GetSafeCollisionEventSize()) << "nothing collided in the second frame";

    // Messages off: no events at all.
    system.GetCollisionModule().SetSendCollisionMessages(false);
    // Placed to hit the wall again; without a real collision the zero below would prove nothing.
    Place(system, {At(Vector3f(-1, 0.01f, 0), Vector3f(0, -1, 0))});
    Frame(0.02f);
    EXPECT_EQ(0, system.GetSafeCollisionEventSize());
}

// Two collisions, each setting off the target's burst of 4, give 8 particles. If the target also
// played the burst for itself there would be 12.
TEST_F(Collisions, CollisionSubEmittersFire)
{
    caster.AddPlane(Vector3f(0, 1, 0), Vector3f::zero, Collider("Ground"));
    ParticleSystem& target = MakeSystem("Sparks", 0.0f, 1.0f, 0.0f);
    // The target's own rate is zero, so the burst at time 0 is its only source of particles.
    ParticleSystemEmissionData& burst = target.GetEmissionModule().GetEmissionData();
    burst.burstCount = 1;
    burst.burstTime[0] = 0.0f;
    burst.burstParticleCount[0] = 4;
    ParticleSystem& system = Colliding("Source", CollisionModule::kWorldCollision, 0);
    system.GetSubModule().SetEnabled(true);
    system.GetSubModule().SetSubEmitter(kParticleSystemSubTypeCollision, 0, &target);
    Place(system, {At(Vector3f(0, 0.015f, 0), Vector3f(0, -1, 0)), At(Vector3f(1, 0.015f, 0), Vector3f(0, -1, 0))});
    Frame(0.02f);
    EXPECT_EQ(8, target.GetParticleCount());
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(0.0f, target.GetParticles().position[i].y, 0.02f) << "at the surface";
}

// The velocity (1, 0, 0) is at right angles to the reported normal (0, 1, 0). Their dot product is
// 0, so a time of impact found by dividing by it would be infinite or not a number and would
// spread into the position.
TEST_F(Collisions, AGrazingDirectHitKeepsTheParticleFinite)
{
    FixedHitRaycast grazing;
    // Takes the place of the fixture's caster for this test only; SetUp installs that one again
    // for the next.
    SetRaycastInterface(&grazing);
    ParticleSystem& system = Colliding("Grazing", CollisionModule::kWorldCollision, 0);
    // Moving along the surface the caster reports: no crossing time.
    Place(system, {At(Vector3f(0, 0.5f, 0), Vector3f(1, 0, 0))});
    Frame(0.02f);
    ASSERT_EQ(1, system.GetParticleCount());
    const Vector3f p = system.GetParticles().position[0];
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p.x << " " << p.y << " " << p.z;
    // The particle may slide along the surface but must not be pushed off it.
    EXPECT_NEAR(0.5f, p.y, 1e-3f);
}

// Runs the same four systems without workers and with four, and compares the final heights and
// vertical velocities. Even systems use quality 0 and odd ones quality 1, so both ways of casting
// run side by side.
TEST_F(Collisions, RaysFromSeveralJobsAtOnceGiveTheSameResults)
{
    caster.AddPlane(Vector3f(0, 1, 0), Vector3f::zero, Collider("Ground"));
    caster.AddBox(Vector3f(-1, 0, -1), Vector3f(1, 2, 1), Collider("Block"));
    // The box top at height 2 is reached after about 0.33 seconds and the ground after 1. The 60
    // frames last 1.2 seconds, so both surfaces are met, while the lifetime of 1.9 does not run
    // out by itself.
    auto run = [this](int workers) {
        UseWorkers(workers);
        std::vector<ParticleSystem*> systems;
        for (int s = 0; s < 4; ++s)
        {
            ParticleSystem& system = Colliding("Job", CollisionModule::kWorldCollision, s % 2 == 0 ? 0 : 1);
            system.GetCollisionModule().SetSendCollisionMessages(true);
            std::vector<ParticleSystemParticle> particles;
            for (int i = 0; i < 200; ++i)
                particles.push_back(At(Vector3f(-3.0f + 0.03f * float(i), 3.0f, 0.1f * float(s)), Vector3f(0.5f, -3.0f, 0), 1.9f));
            Place(system, particles);
            systems.push_back(&system);
        }
        Frames(60, 0.02f);
        std::vector<float> state;
        for (ParticleSystem* system : systems)
        {
            for (size_t i = 0; i < size_t(system->GetParticleCount()); ++i)
            {
                state.push_back(system->GetParticles().position[i].y);
                state.push_back(system->GetParticles().velocity[i].y);
            }
            // The second run must start without the systems of the first.
            DestroyObjectHighLevel(&system->GetGameObject());
        }
        return state;
    };
    const std::vector<float> inline_ = run(0);
    const std::vector<float> jobs = run(4);
    // Guards the comparison below, which two empty lists would pass.
    EXPECT_FALSE(inline_.empty());
    // Compared exactly, without a tolerance: the number of workers may change neither a value nor
    // the order of the particles.
    EXPECT_TRUE(inline_ == jobs);
}

// A handler of "OnParticleCollision" may destroy its system's game object,
// a wall, another system earlier or later in the frame's list, or add a
// component. Every message pair goes out while both its objects exist,
// nothing goes to what was destroyed or to the objects made right after a
// destruction (which take the freed blocks), and every other system still
// sends its pairs in that frame.
TEST_F(Collisions, MessagesSurviveWhatTheHandlersDo)
{
    // For each wall the system is told first and then the wall. When S1 destroys itself at its
    // first message, A loses S1's message and gets only the one from S2, and C gets none. When
    // wall A destroys S1 instead, the first pair is already complete, so A gets 2.
    struct Row
    {
        const char* what;
        const char* actor;  // acts at the first message it receives
        const char* victim; // destroyed at once; null: a component is added to the actor
        // Expected number of messages by receiver name. A name left out is not checked, as with
        // wall C in the row that destroys it.
        std::map<std::string, int> received;
    };
    // S1 hits the walls A, B and C in turn, S2 hits A, S3 hits B; the
    // systems are listed S1, S2, S3.
    const Row rows[] = {
        {"a system destroys its own game object", "S1", "S1", {{"S1", 1}, {"A", 1}, {"B", 1}, {"C", 0}, {"S2", 1}, {"S3", 1}}},
        {"a wall destroys the system", "A", "S1", {{"S1", 1}, {"A", 2}, {"B", 1}, {"C", 0}, {"S2", 1}, {"S3", 1}}},
        {"a system destroys a later wall", "S1", "C", {{"S1", 2}, {"A", 2}, {"B", 2}, {"S2", 1}, {"S3", 1}}},
        {"a system destroys a later system", "S1", "S3", {{"S1", 3}, {"A", 2}, {"B", 1}, {"C", 1}, {"S2", 1}}},
        {"a later system destroys an earlier one", "S2", "S1", {{"S1", 3}, {"A", 2}, {"B", 2}, {"C", 1}, {"S2", 1}, {"S3", 1}}},
        {"a system adds a component", "S1", nullptr, {{"S1", 3}, {"A", 2}, {"B", 2}, {"C", 1}, {"S2", 1}, {"S3", 1}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A caster for each row, since the fixture's would keep the boxes of earlier rows, whose
        // walls are gone.
        AnalyticRaycast walls;
        SetRaycastInterface(&walls);
        std::map<std::string, int> ids;
        std::map<int, std::string> names;
        // Made last to first: a system's events go in ascending collider ID,
        // and run-time IDs count down.
        for (const char* wall : {"C", "B", "A"})
        {
            Tovix::GameObject& go = Make(wall);
            ids[wall] = go.GetInstanceID();
            // Wall A spans -30 to -20, B -20 to -10 and C -10 to 0, so the hits at -25, -15 and -5
            // below land in the middle of A, B and C.
            const float x = -30.0f + 10.0f * float(wall[0] - 'A');
            walls.AddBox(Vector3f(x, -1, -1), Vector3f(x + 10, 0, 1), go.GetTransform().GetInstanceID());
        }
        const std::map<std::string, std::vector<float>> hits = {{"S1", {-25, -15, -5}}, {"S2", {-25}}, {"S3", {-15}}};
        for (const char* name : {"S1", "S2", "S3"})
        {
            ParticleSystem& system = Colliding(name, CollisionModule::kWorldCollision, 0);
            system.GetCollisionModule().SetSendCollisionMessages(true);
            ids[name] = system.GetGameObject().GetInstanceID();
            std::vector<ParticleSystemParticle> particles;
            for (float x : hits.at(name))
                particles.push_back(At(Vector3f(x, 0.01f, 0), Vector3f(0, -1, 0)));
            Place(system, particles);
        }
        // The reverse map turns the receiver IDs in the records back into names.
        for (const auto& [name, id] : ids)
            names[id] = name;
        std::vector<int> made;
        bool acted = false;
        // Acts once, at the first message to reach the actor. It captures the row's locals by
        // reference, so it is removed right after the frame.
        CollisionAction() = [&](Tovix::Component& receiver) {
            if (acted || receiver.GetGameObjectInstanceID() != ids[row.actor])
                return;
            // Set before acting, so that a message arriving during the action cannot start it a
            // second time.
            acted = true;
            if (row.victim == nullptr)
            {
                std::string error;
                EXPECT_NE(nullptr, AddComponent(receiver.GetGameObject(), ClassID(MeshFilter), &error)) << error;
                return;
            }
            // Looked up by ID at this moment, so no pointer to the victim has to be kept.
            DestroyObjectHighLevel(PPtr<Tovix::GameObject>(ids[row.victim]));
            for (int i = 0; i < 8; ++i)
                made.push_back(Make("New").GetInstanceID());
        };
        // Drops the records of the previous row.
        Messages().clear();
        Frame(0.02f);
        CollisionAction() = nullptr;
        // Without this, a row whose actor got no message would have tested no destruction.
        EXPECT_TRUE(acted);
        std::map<std::string, int> received;
        for (const MessageRecord& m : Messages())
        {
            EXPECT_EQ(made.end(), std::find(made.begin(), made.end(), m.receiver)) << "a message to a new object";
            EXPECT_EQ(made.end(), std::find(made.begin(), made.end(), m.argument)) << "a new object as the argument";
            if (names.count(m.receiver) != 0)
                ++received[names[m.receiver]];
        }
        // Indexing the map yields 0 for a name without messages, which is how an expected count of
        // 0 is met.
        for (const auto& [name, count] : row.received)
            EXPECT_EQ(count, received[name]) << name;
        // The victim's ID no longer resolves to an object, so the null check skips it.
        for (const auto& [name, id] : ids)
            if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(id))
                DestroyObjectHighLevel(go);
        for (int id : made)
            DestroyObjectHighLevel(PPtr<Tovix::GameObject>(id));
        // Jobs are finished and the fixture's caster is put back before this row's local one goes
        // out of scope.
        ParticleSystem::SyncJobs();
        SetRaycastInterface(&caster);
    }
}
