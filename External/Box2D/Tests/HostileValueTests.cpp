/*
 * Stress-tests the physics world with NaN, infinite and huge values and checks that it keeps its
 * internal bookkeeping. Each scene joins bodies with every kind of joint, then repeats a round of
 * one random operation, one step, one area query and one ray cast. What the queries find is not
 * compared; they are there to walk the tree while it holds bad data. At the end the bodies are
 * destroyed and a new one must fall normally, which shows that no bad state has stayed in the
 * world.
 */
#include "External/Box2D/Tests/Box2DJointSupport.h"

#include <algorithm>
#include <limits>

using namespace Box2DTest;

namespace
{
class HostileValueTest : public SolverTest
{
};

struct AnyFixture : b2QueryCallback
{
    bool ReportFixture(b2Fixture*) override
    {
        ++found;
        return true;
    }
    int found = 0;
};

struct AllHits : b2RayCastCallback
{
    float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float fraction) override
    {
        ++hits;
        // Clips the ray to this hit, so that hostile fractions also feed back into the rest of the
        // cast.
        return fraction;
    }
    int hits = 0;
};

// Scenes fed non-finite positions, angles, velocities, forces and steps
// through the public operations, mixed with ordinary ones. Nothing may crash
// or hang (the sanitizer builds check the memory), the scratch stack must be
// empty after every step, and bodies must still come and go.
TEST_F(HostileValueTest, NonFiniteInputNeverBreaksTheWorld)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Random random(0xBAD);
    // Cases 0 to 3 of the eight make half of the draws hostile. 3.0e38f is finite but close to the
    // largest float, so doubling or squaring it overflows inside the solver rather than at the
    // input.
    auto value = [&]() -> float {
        switch (random.Int(0, 7))
        {
        case 0:
            return nan;
        case 1:
            return inf;
        case 2:
            return -inf;
        case 3:
            return 3.0e38f;
        default:
            return random.Uniform(-10.0f, 10.0f);
        }
    };
    auto vector = [&] { return b2Vec2(value(), value()); };

    for (int scene = 0; scene < 32; ++scene)
    {
        SCOPED_TRACE(scene);
        // Declared before the world, so it is destroyed after it and the world's pointer to it
        // stays valid.
        RecordingListener listener;
        auto world = MakeWorld(b2Vec2(0.0f, -10.0f));
        world->SetContactListener(&listener);
        AddGround(world.get());
        std::vector<b2Body*> bodies;
        for (int i = 0; i < 24; ++i)
        {
            b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, random.Point(-5.0f, 5.0f));
            if (i % 2)
                AddBoxShape(body, 0.5f, 0.5f);
            else
                AddCircleShape(body, 0.4f, FixtureSettings{1.0f, 0.2f, 0.0f, i % 6 == 0});
            // With i % 6 and i % 5, body 0 is both a sensor and a bullet, and the others mix the
            // two features with both shapes.
            body->SetBulletMode(i % 5 == 0);
            bodies.push_back(body);
        }
        std::vector<b2Joint*> hinges;
        // Chains bodies 0 to 5 together. Hinges 2 and 4 have limits and hinge 3 has a motor, so
        // the different solver branches all run.
        for (int i = 1; i < 6; ++i)
        {
            b2RevoluteJointDef def;
            def.Initialize(bodies[i - 1], bodies[i], bodies[i]->GetPosition());
            def.enableLimit = i % 2 == 0;
            def.lowerAngle = -0.5f;
            def.upperAngle = 0.5f;
            def.enableMotor = i == 3;
            def.maxMotorTorque = 100.0f;
            def.motorSpeed = 2.0f;
            hinges.push_back(world->CreateJoint(&def));
        }
        // One joint of every other kind; the gear couples two of the hinges.
        for (size_t k = 1; k < std::size(kAllKinds); ++k)
            MakeJoint(world.get(), kAllKinds[k], bodies[5 + k], bodies[6 + k], hinges[0], hinges[1]);

        for (int round = 0; round < 60; ++round)
        {
            b2Body* body = bodies[size_t(random.Int(0, int(bodies.size()) - 1))];
            switch (random.Int(0, 11))
            {
            case 0:
                body->SetTransform(vector(), value());
                break;
            case 1:
                body->AssignLinearVelocity(vector());
                break;
            case 2:
                body->AssignAngularVelocity(value());
                break;
            case 3:
                body->AddForceAtPoint(vector(), vector());
                break;
            case 4:
                body->AddImpulseAtPoint(vector(), vector());
                break;
            case 5:
                body->AddTorqueAmount(value());
                break;
            case 6:
                world->SetGravity(vector());
                break;
            case 7:
                body->SetLinearDamping(value());
                body->SetGravityScale(value());
                break;
            case 8:
            {
                // Replace a body by a fresh one at a hostile place.
                auto it = std::find(bodies.begin(), bodies.end(), body);
                // Joints on the body go with it, and the hinge pointers are not read after the
                // setup. The new body takes over the old slot, so later rounds and the final
                // cleanup see live bodies only.
                world->DestroyBody(body);
                b2Body* fresh = AddBody(world.get(), b2BodyType::kDynamic, vector(), nullptr, value());
                AddBoxShape(fresh, 0.5f, 0.25f);
                fresh->AssignLinearVelocity(vector());
                *it = fresh;
                break;
            }
            case 9:
                body->SetType(random.Int(0, 2) == 0 ? b2BodyType::kKinematic : b2BodyType::kDynamic);
                break;
            case 10:
                world->ShiftOrigin(vector());
                break;
            default:
                body->SetAwakeState(random.Int(0, 1) == 1);
                break;
            }

            // Rounds 0, 13, 26, 39 and 52 take a random step length, which may be hostile.
            float dt = round % 13 == 0 ? value() : 1.0f / 60.0f;
            world->Step(dt, 8, 3);
            // The step takes its scratch memory from a stack, so anything left over means that
            // some path skipped its release.
            ASSERT_EQ(world->GetStackAllocator().GetEntryCount(), 0);
            ASSERT_EQ(world->GetStackAllocator().GetBufferIndex(), 0);

            AnyFixture query;
            // The corners are drawn independently, so lower may exceed upper or hold NaN.
            world->QueryAABB(&query, b2AABB{vector(), vector()});
            AllHits ray;
            world->RayCast(&ray, vector(), vector());
        }

        // Still a working world: bodies come and go, and a clean one falls.
        for (b2Body* body : bodies)
            world->DestroyBody(body);
        // Earlier rounds may have left a hostile gravity behind.
        world->SetGravity(b2Vec2(0.0f, -10.0f));
        b2Body* probe = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 50.0f));
        AddCircleShape(probe, 0.5f);
        StepWorld(world.get(), 10);
        // Ten steps of 1/60 at -10 give about -1.667. The two bodies are the ground and the probe,
        // and the joints have gone with their bodies.
        EXPECT_NEAR(probe->GetLinearVelocity().y, -10.0f / 6.0f, 1e-4f);
        EXPECT_EQ(world->GetBodyCount(), 2);
        EXPECT_EQ(world->GetJointCount(), 0);
    }
}
}
