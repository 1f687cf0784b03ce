// The world particle collider over a ray caster of analytic planes: where a
// bounce leaves a particle, which particles are tested, kills, layer masks,
// the collision messages, and particles in local space.

#include "Runtime/Filters/Particles/Tests/ParticleTestSupport.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Pipeline.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>
#include <functional>
#include <map>
#include <utility>

using namespace particle_test;

namespace
{
// Planes, each standing for a collider on a layer.
class PlaneRaycaster : public IRaycast
{
public:
    // The normal has to be of unit length, since Raycast uses it both to solve for the distance
    // and as the normal of the hit. The instance ID is reported as the collider that was struck.
    struct Wall
    {
        Plane plane;
        int layer;
        int colliderInstanceID;
    };

    // The particle collider casts its rays one by one through Raycast, so the batched form only
    // completes the interface and reports no hits.
    int BatchIntersect(const std::vector<BatchedRaycast>&, std::vector<BatchedRaycastResult>&, unsigned int, bool) const override
    {
        return 0;
    }
    // Finds the closest plane by shrinking the allowed distance to each accepted hit, so the order
    // of the walls matters only for a tie, which the later wall wins. Without a hit outHit is left
    // as it came in.
    bool Raycast(const Ray& ray, float distance, int layerMask, HitInfo& outHit) override
    {
        // Counted before any wall is looked at, so a ray that misses still counts and zero means
        // that no particle was cast at all.
        ++rays;
        bool found = false;
        float nearest = distance;
        for (const Wall& wall : walls)
        {
            if ((layerMask & (1 << wall.layer)) == 0)
                continue;
            const float along = Dot(ray.GetDirection(), wall.plane.normal);
            // A ray parallel to the plane would divide by almost zero in the next step.
            if (std::fabs(along) < 1e-6f)
                continue;
            // Solves Dot(origin + t * direction, normal) + distance = 0 for t. From (0, 0.1, 0)
            // along (0.447, -0.894, 0) to the floor y = 0 this gives t = 0.1 / 0.894, about 0.112,
            // and the hit point (0.05, 0, 0).
            const float t = -(Dot(ray.GetOrigin(), wall.plane.normal) + wall.plane.distance) / along;
            // Planes behind the origin or beyond the nearest hit so far are dropped. The side of
            // the plane is not looked at, so a ray coming from behind hits it too.
            if (t < 0.0f || t > nearest)
                continue;
            nearest = t;
            outHit.intersection = ray.GetPoint(t);
            outHit.normal = wall.plane.normal;
            outHit.colliderInstanceID = wall.colliderInstanceID;
            outHit.rigidBodyOrColliderInstanceID = wall.colliderInstanceID;
            found = true;
        }
        return found;
    }

    std::vector<Wall> walls;
    int rays = 0;
};

// (receiving game object, argument game object) of every collision message.
std::vector<std::pair<int, int>> gMessages;
// What a receiver does besides being counted.
std::function<void()> gOnCollision;

// Runs on a Pipeline component and notes the game object it sits on, together with the game object
// passed as the argument, or 0 when that is null.
void CountCollision(void* receiver, int, MessageData& data)
{
    Object* argument = data.GetData<Object*>();
    gMessages.emplace_back(static_cast<Tovix::Component*>(receiver)->GetGameObjectInstanceID(),
                           argument != nullptr ? argument->GetInstanceID() : 0);
    // Called after the message is noted, because the action may destroy the receiver or its game
    // object.
    if (gOnCollision)
        gOnCollision();
}

// The comma expression stores the lambda in the test support's hook and then yields true, so the
// hook is filled by static initialisation. The handler itself is registered when the lambda is
// called.
const bool sHandlers = (ParticleTestExtraHandlers() = [] {
    Tovix::GameObject::RegisterMessageHandler(ClassID(Pipeline), kParticleCollisionEvent, &CountCollision, ClassID(GameObject));
}, true);

// Each test starts with an upward-facing floor through the origin on layer 0 and a "Sparks" object
// that carries the component under test. Most tests hand their own particle array to
// UpdateParticleCollider; the last three go through an emitter.
class Collider : public ParticleTest
{
public:
    void SetUp() override
    {
        ParticleTest::SetUp();
        (void)sHandlers;
        // The interface is global while the ray caster is a member of the fixture, so TearDown has
        // to take it out again before the fixture dies.
        SetRaycastInterface(&raycaster);
        gMessages.clear();
        gOnCollision = nullptr;
        Tovix::GameObject& wallGo = Make("Floor");
        wall = &Add<Pipeline>(wallGo);
        // The Pipeline component stands in for the physics collider: its instance ID leads
        // SendCollisionMessages to a real component and from there to the "Floor" game object.
        raycaster.walls.push_back({Plane(Vector3f(0, 1, 0), 0.0f), 0, wall->GetInstanceID()});
        emitterGo = &Make("Sparks");
        collider = &Add<WorldParticleCollider>(*emitterGo);
        info.useWorldSpace = true;
    }
    void TearDown() override
    {
        // The callback captures locals of a test by reference, so it must not outlive the test or
        // run while the base class tears the objects down.
        gOnCollision = nullptr;
        SetRaycastInterface(nullptr);
        ParticleTest::TearDown();
    }

    // A particle that fell from 0.1 above the floor to 0.1 below it in 0.2 s.
    static Particle Falling(float size = 0.2f, float x = 0.0f)
    {
        Particle p{};
        // This is the position after the move. Taking back 0.2 s of velocity, (0.1, -0.2, 0),
        // gives the start (x, 0.1, 0), and the path crosses the floor halfway, at (x + 0.05, 0,
        // 0).
        p.position = Vector3f(x + 0.1f, -0.1f, 0);
        p.velocity = Vector3f(0.5f, -1.0f, 0);
        p.size = size;
        p.energy = p.startEnergy = 1.0f;
        return p;
    }

    PlaneRaycaster raycaster;
    Pipeline* wall = nullptr;
    Tovix::GameObject* emitterGo = nullptr;
    WorldParticleCollider* collider = nullptr;
    ParticleArray particles;
    PrivateParticleInfo info;
};
} // namespace

TEST_F(Collider, ABounceLeavesTheParticleJustInFrontOfTheSurface)
{
    particles.push_back(Falling(0.2f));
    collider->UpdateParticleCollider(particles, info, 0.2f);
    ASSERT_EQ(1, int(particles.size()));
    const Particle& p = particles[0];
    EXPECT_FLOAT_EQ(0.05f, p.position.x) << "the hit point, not further along the new path";
    EXPECT_FLOAT_EQ(0.51f * 0.2f, p.position.y);
    // The velocity (0.5, -1, 0) is halved to (0.25, -0.5, 0) and then mirrored at the floor, which
    // turns only y around.
    EXPECT_FLOAT_EQ(0.25f, p.velocity.x) << "damped by the bounce factor";
    EXPECT_FLOAT_EQ(0.5f, p.velocity.y) << "and reflected";
    // The bounds take in the corrected position, not the one below the floor.
    EXPECT_EQ(p.position, info.aabb.GetMax());
    EXPECT_EQ(1, raycaster.rays);
}

TEST_F(Collider, TinyMovesAreNeverTested)
{
    Particle resting = Falling();
    // In 0.2 s this moves the particle 0.0000098, just under the smallest step of 0.00001 that is
    // still cast.
    resting.velocity = Vector3f(0, -0.000049f, 0);
    particles.push_back(resting);
    collider->UpdateParticleCollider(particles, info, 0.2f);
    EXPECT_EQ(0, raycaster.rays);
    EXPECT_EQ(resting.position, particles[0].position);
}

TEST_F(Collider, KillsByBounceSpeedAndByEnergy)
{
    struct Row
    {
        float bounce, killSpeed, energyLoss;
        int survivors;
        const char* what;
    };
    // The particles hit at a speed of about 1.118 with energy 1. A factor of 0.5 leaves 0.559,
    // whose square 0.3125 is below 2 squared but above 0.1 squared; an energy loss of 1.5 leaves
    // -0.5, and one of 0.5 leaves 0.5.
    const Row rows[] = {
        {0.0f, 0.01f, 0.0f, 0, "no bounce with a kill speed: every hit dies"},
        {0.5f, 0.0f, 1.5f, 0, "an energy loss above the energy kills at the first bounce"},
        {0.5f, 2.0f, 0.0f, 0, "slower than the kill speed after the bounce"},
        {0.5f, 0.1f, 0.5f, 3, "survivors"},
    };
    for (const Row& row : rows)
    {
        collider->SetBounceFactor(row.bounce);
        collider->SetMinKillVelocity(row.killSpeed);
        collider->SetCollisionEnergyLoss(row.energyLoss);
        particles.clear();
        // Three particles are needed to check the removal: the last one moves into a killed
        // particle's slot and must be tested there, or some would survive the killing rows.
        for (int i = 0; i < 3; ++i)
            particles.push_back(Falling(0.2f, float(i)));
        collider->UpdateParticleCollider(particles, info, 0.2f);
        EXPECT_EQ(row.survivors, int(particles.size())) << row.what;
    }
}

TEST_F(Collider, AnEmptyLayerMaskOrNoPhysicsLetsParticlesPass)
{
    // With no layer bit set the ray is still cast, but the floor's layer 0 fails the mask test.
    collider->SetCollidesWith(0);
    particles.push_back(Falling());
    collider->UpdateParticleCollider(particles, info, 0.2f);
    EXPECT_EQ(-0.1f, particles[0].position.y);

    // The full mask is put back so that the missing interface alone can let the particle pass.
    collider->SetCollidesWith(0xFFFFFFFFu);
    SetRaycastInterface(nullptr);
    collider->UpdateParticleCollider(particles, info, 0.2f);
    EXPECT_EQ(-0.1f, particles[0].position.y);
}

TEST_F(Collider, EveryHitMessagesBothGameObjects)
{
    // The counting handler is registered for Pipeline components, so the emitter's object needs
    // one to receive its half of the messages.
    Add<Pipeline>(*emitterGo);
    collider->SetSendCollisionMessage(true);
    particles.push_back(Falling(0.2f, 0.0f));
    particles.push_back(Falling(0.2f, 1.0f));
    collider->UpdateParticleCollider(particles, info, 0.2f);
    const int self = emitterGo->GetInstanceID();
    const int floor = wall->GetGameObjectInstanceID();
    // For each hit the emitter's object is told first and the floor second, and the hits follow
    // the order of the particles.
    const std::vector<std::pair<int, int>> expected = {{self, floor}, {floor, self}, {self, floor}, {floor, self}};
    EXPECT_EQ(expected, gMessages);

    gMessages.clear();
    collider->SetSendCollisionMessage(false);
    particles.clear();
    particles.push_back(Falling());
    collider->UpdateParticleCollider(particles, info, 0.2f);
    EXPECT_TRUE(gMessages.empty());
}

TEST_F(Collider, LocalSpaceParticlesBounceInTheWorld)
{
    // The emitter 2 above the floor, turned 90 degrees about z: its local -x
    // points down.
    Transform& transform = emitterGo->GetTransform();
    transform.SetPosition(Vector3f(0, 2, 0));
    // A quaternion holds half the angle, so 90 degrees about z is (0, 0, sin 45, cos 45).
    const float half = 0.5f * 1.5707964f;
    transform.SetRotation(Quaternionf(0, 0, std::sin(half), std::cos(half)));
    info.useWorldSpace = false;
    Particle p{};
    p.position = Vector3f(-2.1f, 0, 0); // world (0, -0.1, 0)
    p.velocity = Vector3f(-1.0f, 0, 0); // world (0, -1, 0)
    p.size = 0.2f;
    p.energy = p.startEnergy = 1.0f;
    particles.push_back(p);
    collider->UpdateParticleCollider(particles, info, 0.2f);
    ASSERT_EQ(1, int(particles.size()));
    // The hit is at the world origin, so the particle belongs at (0, 0.102, 0) in the world, which
    // is (-1.898, 0, 0) in the emitter's space.
    const Vector3f world = transform.TransformPoint(particles[0].position);
    EXPECT_NEAR(0.0f, world.x, 1e-5f);
    EXPECT_NEAR(0.51f * 0.2f, world.y, 1e-5f);
    const Vector3f velocity = transform.TransformDirection(particles[0].velocity);
    EXPECT_NEAR(0.0f, velocity.x, 1e-5f);
    EXPECT_NEAR(0.5f, velocity.y, 1e-5f);
    EXPECT_EQ(particles[0].position, info.aabb.GetMax()) << "bounds in local space";
}

TEST_F(Collider, TheEmitterRunsItAfterTheAnimatorMoved)
{
    EllipsoidParticleEmitter& emitter = Add<EllipsoidParticleEmitter>(*emitterGo);
    // Only the particle emitted by hand below may exist, or the count of one would not hold.
    emitter.SetEmit(false);
    emitterGo->GetTransform().SetPosition(Vector3f(0, 0.1f, 0));
    Add<ParticleAnimator>(*emitterGo).SetDoesAnimateColor(false);
    emitter.Emit(Vector3f(0, 0.1f, 0), Vector3f(0, -1, 0), 0.2f, 5.0f, ColorRGBA32(), 0.0f, 0.0f);
    emitter.UpdateParticleSystem(0.2f);
    ASSERT_EQ(1, emitter.GetParticleCount());
    // The step takes the particle from 0.1 to -0.1, so 0.102 shows that the collider worked on the
    // moved position.
    EXPECT_FLOAT_EQ(0.51f * 0.2f, emitter.GetParticles()[0].position.y);
}

TEST_F(Collider, ReceiversMayClearOrRefillTheEmitter)
{
    // The receivers run while the particles are still being walked unless
    // their messages wait for the walk to end.
    struct Row
    {
        float energyLoss;
        int emittedPerMessage; // 0: the receiver clears the emitter
        const char* what;
    };
    // The particles start with energy 1: a loss of 2 kills them at the hit, a loss of 0.25 leaves
    // them 0.75.
    const Row rows[] = {
        {2.0f, 0, "a receiver clears the emitter on a killing hit"},
        {0.25f, 0, "a receiver clears the emitter on a surviving hit"},
        {0.25f, 40, "a receiver emits enough to move the array"},
    };
    Add<Pipeline>(*emitterGo);
    EllipsoidParticleEmitter& emitter = Add<EllipsoidParticleEmitter>(*emitterGo);
    emitter.SetEmit(false);
    collider->SetSendCollisionMessage(true);
    for (const Row& row : rows)
    {
        emitter.ClearParticles();
        gMessages.clear();
        collider->SetCollisionEnergyLoss(row.energyLoss);
        for (int i = 0; i < 2; ++i)
        {
            const Particle p = Falling(0.2f, float(i));
            emitter.Emit(p.position, p.velocity, p.size, p.energy, ColorRGBA32(), 0.0f, 0.0f);
        }
        gOnCollision = [&] {
            if (row.emittedPerMessage == 0)
                emitter.ClearParticles();
            // The new particles rest 5 above the floor, so they cannot hit it and add messages of
            // their own.
            for (int i = 0; i < row.emittedPerMessage; ++i)
                emitter.Emit(Vector3f(0, 5, 0), Vector3f::zero, 0.1f, 5.0f, ColorRGBA32(), 0.0f, 0.0f);
        };
        emitter.UpdateParticleSystem(0.2f);
        gOnCollision = nullptr;
        // Two hits with two receivers each make four messages, even when the first receiver has
        // already emptied the emitter, because the hits were collected beforehand.
        EXPECT_EQ(4u, gMessages.size()) << row.what;
        const ParticleArray& after = emitter.GetParticles();
        if (row.emittedPerMessage == 0)
        {
            EXPECT_EQ(0, emitter.GetParticleCount()) << row.what;
            continue;
        }
        // Four messages of 40 particles each on top of the two that bounced make 162.
        ASSERT_EQ(2 + 4 * row.emittedPerMessage, emitter.GetParticleCount()) << row.what;
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_FLOAT_EQ(0.75f, after[size_t(i)].energy) << row.what << ": the bounce's energy loss kept";
            EXPECT_FLOAT_EQ(0.51f * 0.2f, after[size_t(i)].position.y) << row.what;
        }
        for (size_t i = 2; i < after.size(); ++i)
            EXPECT_EQ(5.0f, after[i].energy) << row.what << ": new particles untouched";
    }
}

TEST_F(Collider, AReceiverMayTakeTheNextEmittersOutOfTheFrame)
{
    // Emitters are updated in list order; a receiver during the first one's
    // update removes the one after it, or its own.
    enum Action
    {
        kDeactivateNext,
        kDestroyNext,
        kDestroyOwn,
    };
    struct Row
    {
        Action action;
        const char* what;
    };
    const Row rows[] = {
        {kDeactivateNext, "the next emitter deactivated"},
        {kDestroyNext, "the next emitter destroyed"},
        {kDestroyOwn, "the updating emitter's own object destroyed"},
    };
    for (const Row& row : rows)
    {
        Tovix::GameObject& hitGo = Make("Hit");
        Add<Pipeline>(hitGo);
        WorldParticleCollider& hitCollider = Add<WorldParticleCollider>(hitGo);
        hitCollider.SetSendCollisionMessage(true);
        EllipsoidParticleEmitter& first = Add<EllipsoidParticleEmitter>(hitGo);
        first.SetEmit(false);
        // The particle is already just below the floor and moving down, so the ray back along its
        // step starts above the floor once the step is longer than 0.01 s.
        first.Emit(Vector3f(0, -0.01f, 0), Vector3f(0, -1, 0), 0.2f, 5.0f, ColorRGBA32(), 0.0f, 0.0f);
        EllipsoidParticleEmitter& next = MakeEmitter("Next", 100.0f);
        EllipsoidParticleEmitter& last = MakeEmitter("Last", 100.0f);
        // IDs are kept instead of pointers, because the callback and the clean-up look for objects
        // that may be destroyed by then.
        const int hitID = hitGo.GetInstanceID();
        const int nextID = next.GetGameObjectInstanceID();
        gOnCollision = [&] {
            Tovix::GameObject* target = PPtr<Tovix::GameObject>(row.action == kDestroyOwn ? hitID : nextID);
            // A hit can send two messages, so the callback may run again after its target is gone.
            if (target == nullptr)
                return;
            if (row.action == kDeactivateNext)
                target->Deactivate(kNormalDeactivate);
            else
                DestroyObjectHighLevel(target);
        };
        ParticleEmitter::UpdateAllParticleSystems();
        gOnCollision = nullptr;
        // Without a message the callback never ran, and the check of the last emitter would prove
        // nothing.
        EXPECT_FALSE(gMessages.empty()) << row.what;
        EXPECT_LT(0, last.GetParticleCount()) << row.what << ": the emitters after it are still updated";
        gMessages.clear();
        // Every row builds its own three objects; those still alive are destroyed here so that
        // they do not take part in the next row's update.
        for (int id : {hitID, nextID, last.GetGameObjectInstanceID()})
            if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(id))
                DestroyObjectHighLevel(go);
    }
}
