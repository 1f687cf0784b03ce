// The world particle collider over the engine's 3D physics: the ray caster
// the physics module installs casts against Bullet shapes of real colliders.
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Interfaces/IRaycast.h"

using namespace PhysicsTest;

namespace
{
// Hands particles that have already moved, plus the elapsed time, to a world particle collider and
// checks which survive and where they end up. SetUp starts physics before it makes the ground and
// the collider, and each test then fills the particle array and calls UpdateParticleCollider,
// which changes that array in place.
class ColliderOverPhysics : public testing::Test
{
protected:
    void SetUp() override
    {
        StartPhysics();
        ASSERT_NE(GetRaycastInterface(), nullptr) << "the physics module installs its ray caster";
        ground = &Ground();
        collider = &Add<WorldParticleCollider>(Placed("Sparks", Vector3f(0, 2, 0)));
        // Positions count as world coordinates. The collider's object sits at y = 2, so particles
        // taken as local would be two units above where the tests want them.
        info.useWorldSpace = true;
    }

    // A particle that fell from 0.1 above the ground's top to 0.1 below it in 0.2 s.
    static Particle Falling(float size, float x)
    {
        Particle p{};
        p.position = Vector3f(x + 0.1f, -0.1f, 0);
        p.velocity = Vector3f(0.5f, -1.0f, 0);
        p.size = size;
        p.energy = p.startEnergy = 1.0f;
        return p;
    }

    Tovix::GameObject* ground = nullptr;
    WorldParticleCollider* collider = nullptr;
    ParticleArray particles;
    PrivateParticleInfo info;
};
} // namespace

// The path runs from (0, 0.1) to (0.1, -0.1) and meets the top halfway, at x = 0.05. The particle
// is put 0.51 of its size above it, 0.102, and both velocity components are halved, the vertical
// one also reversed.
TEST_F(ColliderOverPhysics, ABounceOffABoxLeavesTheParticleJustAboveItsTop)
{
    particles.push_back(Falling(0.2f, 0.0f));
    collider->UpdateParticleCollider(particles, info, 0.2f);
    ASSERT_EQ(1, int(particles.size()));
    const Particle& p = particles[0];
    EXPECT_NEAR(0.05f, p.position.x, 1e-4f);
    EXPECT_NEAR(0.51f * 0.2f, p.position.y, 1e-4f);
    EXPECT_NEAR(0.25f, p.velocity.x, 1e-4f);
    EXPECT_NEAR(0.5f, p.velocity.y, 1e-4f);
}

TEST_F(ColliderOverPhysics, KillsAndMasksAsOverPlanes)
{
    struct Row
    {
        float bounce, killSpeed, energyLoss;
        uint32_t mask;
        int survivors;
        const char* what;
    };
    // In the third row the speed after the bounce is about 0.56, above 0.1, and the energy left is
    // 1 - 0.5 = 0.5, so the particles live. The last row repeats the first with an empty mask.
    const Row rows[] = {
        {0.0f, 0.01f, 0.0f, 0xFFFFFFFFu, 0, "no bounce with a kill speed: every hit dies"},
        {0.5f, 0.0f, 1.5f, 0xFFFFFFFFu, 0, "an energy loss above the energy kills at the first bounce"},
        {0.5f, 0.1f, 0.5f, 0xFFFFFFFFu, 3, "survivors"},
        {0.0f, 0.01f, 0.0f, 0u, 3, "nothing to hit on no layer"},
    };
    for (const Row& row : rows)
    {
        collider->SetBounceFactor(row.bounce);
        collider->SetMinKillVelocity(row.killSpeed);
        collider->SetCollisionEnergyLoss(row.energyLoss);
        collider->SetCollidesWith(row.mask);
        // Dead particles leave the array and survivors have been moved, so each row needs a fresh
        // set.
        particles.clear();
        for (int i = 0; i < 3; ++i)
            particles.push_back(Falling(0.2f, float(i)));
        collider->UpdateParticleCollider(particles, info, 0.2f);
        EXPECT_EQ(row.survivors, int(particles.size())) << row.what;
    }
}

// Particles beside the box fall past it.
TEST_F(ColliderOverPhysics, ParticlesBesideTheBoxFallPast)
{
    particles.push_back(Falling(0.2f, 15.0f));
    collider->UpdateParticleCollider(particles, info, 0.2f);
    ASSERT_EQ(1, int(particles.size()));
    // Without a hit the position stays exactly as Falling set it.
    EXPECT_FLOAT_EQ(-0.1f, particles[0].position.y);
}
