// The collision test caster against the 3D physics world's own batched ray
// casts over the same boxes, particles bouncing off real colliders, and the
// job threads' rays kept apart from the main thread's changes to the world.

#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Graphics/ParticleSystem/Component/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/Component/Tests/AnalyticRaycast.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Threads/JobScheduler.h"

#include <atomic>
#include <thread>

using namespace PhysicsTest;

namespace
{
// Size is the full extent along each axis, not a half extent, so the corners are centre - size *
// 0.5 and centre + size * 0.5. The caster, the inside test and nearEdge all derive their planes
// this way and must keep agreeing.
struct Box
{
    Vector3f centre, size;
};
// The first box is the ground: centre y -0.5 and height 1 put its top at y = 0. The other two
// stand on that plane, spanning y 0 to 2 and y 0 to 1, so rays can meet tops, sides and the ground
// behind them.
const Box kBoxes[] = {{{0, -0.5f, 0}, {20, 1, 20}}, {{2, 1, 0}, {1, 2, 1}}, {{-3, 0.5f, 2}, {2, 1, 0.5f}}};

class ParticlePhysics : public testing::Test
{
protected:
    void SetUp() override
    {
        StartPhysics();
        // The time manager goes into the context with a delta of 0.02, so the distances in the
        // tests below can be worked out by hand.
        time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->SetDeltaTimeHack(0.02f);
    }
    void TearDown() override
    {
        // Jobs are finished first, then the context pointer is cleared, and only then is the time
        // manager destroyed, so the context never points at a destroyed object.
        ParticleSystem::SyncJobs();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(time);
    }
    // The boxes as static colliders, and the same boxes in the test caster
    // with the colliders' identifiers.
    void MakeBoxes(particle_collision_test::AnalyticRaycast& caster)
    {
        for (const Box& box : kBoxes)
        {
            BoxCollider& collider = Add<BoxCollider>(Placed("Box", box.centre));
            collider.SetSize(box.size);
            // The caster gets corners where the collider gets a size: the second box becomes (1.5,
            // 0, -0.5) to (2.5, 2, 0.5). Passing the collider's own identifier lets hits from both
            // sides be compared by colliderInstanceID.
            caster.AddBox(box.centre - box.size * 0.5f, box.centre + box.size * 0.5f, collider.GetInstanceID());
        }
    }
    TimeManager* time = nullptr;
};
} // namespace

TEST_F(ParticlePhysics, TheTestCasterAgreesWithThePhysicsWorld)
{
    particle_collision_test::AnalyticRaycast caster;
    MakeBoxes(caster);
    const IRaycast* physics = GetRaycastInterface();
    ASSERT_NE(nullptr, physics);
    std::vector<BatchedRaycast> rays;
    // The fixed seed gives the same rays on every run, so a failing ray number can be reproduced.
    Rand rand(21);
    for (int i = 0; i < 300; ++i)
    {
        // Starts lie above the ground's top, at y 0.2 or higher. The end drops by up to 4, so some
        // rays reach a box and others stop short, and misses are compared as well as hits.
        const Vector3f from(rand.GetFloat() * 10 - 5, 0.2f + rand.GetFloat() * 4, rand.GetFloat() * 6 - 3);
        const Vector3f to = from + Vector3f(rand.GetFloat() * 4 - 2, -rand.GetFloat() * 4, rand.GetFloat() * 4 - 2);
        // Rays that start inside a box are left to each caster's own rule.
        bool inside = false;
        for (const Box& box : kBoxes)
            inside |= MinMaxAABB(box.centre - box.size * 0.5f, box.centre + box.size * 0.5f).IsInside(from);
        if (!inside)
            rays.push_back({int(rays.size()), from, to});
    }
    std::vector<BatchedRaycastResult> expected, actual;
    caster.BatchIntersect(rays, expected, 0xFFFFFFFFu, false);
    physics->BatchIntersect(rays, actual, 0xFFFFFFFFu, false);
    // Results hold entries for hits only, so this makes sure that the agreement counted below
    // isn't mostly two casters missing together.
    ASSERT_GT(expected.size(), 100u);
    // Bullet rounds box edges by its collision margin: a ray that grazes an
    // edge may hit a little off, or the shape behind.
    auto nearEdge = [](const Vector3f& p) {
        for (const Box& box : kBoxes)
        {
            // A point on a face is close to a box plane on one axis, a point on an edge on two. On
            // the second box, (1.5, 1, 0) counts 1 for x, while (1.5, 2, 0) counts 2 for x and y.
            int close = 0;
            for (int a = 0; a < 3; ++a)
                close += std::fabs(p[a] - (box.centre[a] - box.size[a] * 0.5f)) < 0.06f ||
                                 std::fabs(p[a] - (box.centre[a] + box.size[a] * 0.5f)) < 0.06f
                             ? 1
                             : 0;
            if (close >= 2)
                return true;
        }
        return false;
    };
    // These point into expected and actual, which must not change from here on. An entry that
    // stays null means the ray missed.
    std::vector<const HitInfo*> byRay(rays.size(), nullptr), physicsByRay(rays.size(), nullptr);
    for (const BatchedRaycastResult& r : expected)
        byRay[size_t(r.index)] = &r.hitInfo;
    for (const BatchedRaycastResult& r : actual)
        physicsByRay[size_t(r.index)] = &r.hitInfo;
    int agreed = 0, onEdges = 0;
    for (size_t i = 0; i < rays.size(); ++i)
    {
        const HitInfo* a = byRay[i];
        const HitInfo* b = physicsByRay[i];
        const bool same = (a == nullptr && b == nullptr) ||
                          (a != nullptr && b != nullptr && a->colliderInstanceID == b->colliderInstanceID &&
                           Magnitude(a->intersection - b->intersection) < 1e-3f && Magnitude(a->normal - b->normal) < 1e-3f);
        if (same)
        {
            ++agreed;
            continue;
        }
        // Either hit near an edge is enough, since one caster may graze the edge while the other
        // passes it and hits something behind, or nothing.
        const bool edge = (a != nullptr && nearEdge(a->intersection)) || (b != nullptr && nearEdge(b->intersection));
        EXPECT_TRUE(edge) << "ray " << i << " disagrees away from any edge";
        ++onEdges;
    }
    // The edge allowance can't hide broad disagreement: with 280 rays, 280 * 95 / 100 demands 266
    // in agreement.
    EXPECT_GE(agreed, int(rays.size()) * 95 / 100) << onEdges << " grazing an edge";
}

TEST_F(ParticlePhysics, ParticlesBounceOffTheGroundCollider)
{
    Add<BoxCollider>(Placed("Ground", Vector3f(0, -0.5f, 0))).SetSize(Vector3f(20, 1, 20));
    Tovix::GameObject& go = Placed("Particles", Vector3f(0, 0, 0));
    ParticleSystem& system = Add<ParticleSystem>(go);
    system.SetSimulationSpace(1);
    system.GetCollisionModule().SetEnabled(true);
    system.GetCollisionModule().SetType(CollisionModule::kWorldCollision);
    ParticleSystemParticle p{};
    // At speed 1 a step of 0.02 would carry the centre from 0.015 to -0.005, through the ground's
    // top at y = 0, so the single update below has to meet the collider.
    p.position = Vector3f(0, 0.015f, 0);
    p.velocity = Vector3f(0, -1, 0);
    p.lifetime = 1.0f;
    p.startLifetime = 2.0f;
    p.size = 0.1f;
    system.SetParticlesExternal(&p, 1);
    system.KeepUpdating();
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
    // This has to stop the test on failure, because the checks below read element 0.
    ASSERT_EQ(1, system.GetParticleCount());
    EXPECT_GT(system.GetParticles().velocity[0].y, 0.9f) << "reflected off the collider's top";
    EXPECT_GT(system.GetParticles().position[0].y, 0.0f);
}

namespace
{
// The physics world's batched rays, noting where and when each batch came.
class WatchedRaycast : public IRaycast
{
public:
    explicit WatchedRaycast(IRaycast& physics) : m_Physics(physics) {}
    // The counters change in a const method that several job threads may enter at once, hence
    // mutable atomics. The counting happens as a batch begins, before it is passed on.
    int BatchIntersect(const std::vector<BatchedRaycast>& rays, std::vector<BatchedRaycastResult>& results, unsigned int layerMask,
                       bool staticOnly) const override
    {
        batches.fetch_add(1);
        if (!mainThreadWaits.load())
            whileMainThreadRuns.fetch_add(1);
        if (std::this_thread::get_id() != m_MainThread)
            offMainThread.fetch_add(1);
        return m_Physics.BatchIntersect(rays, results, layerMask, staticOnly);
    }
    bool Raycast(const Ray& ray, float distance, int layerMask, HitInfo& hit) override
    {
        return m_Physics.Raycast(ray, distance, layerMask, hit);
    }

    // It starts false, so a batch that comes before the first marked wait counts as running beside
    // the main thread.
    std::atomic<bool> mainThreadWaits{false};
    mutable std::atomic<int> batches{0}, whileMainThreadRuns{0}, offMainThread{0};

private:
    IRaycast& m_Physics;
    // Taken at construction, so the object has to be created on the main thread.
    const std::thread::id m_MainThread = std::this_thread::get_id();
};
} // namespace

// The main thread adds, steps and destroys bodies between frames; the job
// threads' rays must only run while the main thread waits for them.
TEST_F(ParticlePhysics, JobThreadRaysNeverMeetTheMainThreadsChangesToTheWorld)
{
    IRaycast* physics = GetRaycastInterface();
    ASSERT_NE(nullptr, physics);
    WatchedRaycast watched(*physics);
    // The watcher and the scheduler are locals put in place of global ones, so both have to be
    // swapped back before the test returns.
    SetRaycastInterface(&watched);
    JobScheduler scheduler(4, 2, -1);
    JobScheduler* previous = ExchangeJobScheduler(&scheduler);

    Add<BoxCollider>(Placed("Ground", Vector3f(0, -0.5f, 0))).SetSize(Vector3f(20, 1, 20));
    std::vector<ParticleSystem*> systems;
    std::vector<ParticleSystemParticle> particles(64);
    for (int s = 0; s < 8; ++s)
    {
        ParticleSystem& system = Add<ParticleSystem>(Placed("Particles", Vector3f(0, 0, 0)));
        system.SetSimulationSpace(1);
        system.GetCollisionModule().SetEnabled(true);
        system.GetCollisionModule().SetType(CollisionModule::kWorldCollision);
        system.GetCollisionModule().SetQuality(CollisionModule::kHighQuality);
        for (size_t i = 0; i < particles.size(); ++i)
        {
            ParticleSystemParticle& p = particles[i];
            p = ParticleSystemParticle{};
            // Each system has its own column, x from -4 to 3, with heights from 0.5 to 3.65. The
            // lifetime of 100 far outlasts the 40 frames, so there are particles to cast for
            // throughout.
            p.position = Vector3f(float(s) - 4.0f, 0.5f + 0.05f * float(i), 0);
            p.velocity = Vector3f(0, -2, 0);
            p.lifetime = p.startLifetime = 100.0f;
            p.size = 0.1f;
        }
        system.SetParticlesExternal(particles.data(), int(particles.size()));
        system.KeepUpdating();
        systems.push_back(&system);
    }
    std::vector<Rigidbody*> bodies;
    for (int frame = 0; frame < 40; ++frame)
    {
        // Only BeginUpdateAll is marked as waiting. Rays that begin while crates are added,
        // destroyed or stepped, or during EndUpdateAll, are counted as violations.
        watched.mainThreadWaits.store(true);
        ParticleSystem::BeginUpdateAll();
        watched.mainThreadWaits.store(false);
        bodies.push_back(&Crate(Vector3f(float(frame % 9) - 4.0f, 1.0f, 0.0f)));
        // The oldest crate goes on every third frame, so the world both grows and shrinks: 40 are
        // added and 13 destroyed. Its pointer is erased at once because the body is gone with its
        // hierarchy.
        if (frame % 3 == 2)
        {
            DestroyHierarchy(bodies.front()->GetGameObject());
            bodies.erase(bodies.begin());
        }
        Step(1);
        ParticleSystem::EndUpdateAll();
    }
    // Jobs are finished before the scheduler and the watcher they use are taken out.
    ParticleSystem::SyncJobs();
    ExchangeJobScheduler(previous);
    SetRaycastInterface(physics);

    // Without these two checks, the zero below could also come from rays that never ran, or ran
    // only on the main thread.
    EXPECT_GT(watched.batches.load(), 0);
    EXPECT_GT(watched.offMainThread.load(), 0) << "the rays ran on job threads";
    EXPECT_EQ(0, watched.whileMainThreadRuns.load());
}
