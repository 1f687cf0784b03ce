#include "External/Box2D/Tests/Box2DJointSupport.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2DistanceJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2RopeJoint.h"

#include <cmath>

using namespace Box2DTest;

namespace
{
class DistanceRopeTest : public JointSceneTest
{
protected:
    b2DistanceJoint* Distance(b2Body* a, b2Body* b, float length, float frequencyHz = 0.0f, float dampingRatio = 0.0f)
    {
        b2DistanceJointDef def;
        def.Initialize(a, b, a->GetWorldCenter(), b->GetWorldCenter());
        def.length = length;
        def.frequencyHz = frequencyHz;
        def.dampingRatio = dampingRatio;
        return Create<b2DistanceJoint>(def);
    }

    b2RopeJoint* Rope(b2Body* a, b2Body* b, float maxLength)
    {
        b2RopeJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.maxLength = maxLength;
        return Create<b2RopeJoint>(def);
    }
};

TEST_F(DistanceRopeTest, CoincidentAnchorsHoldNothingThatStep)
{
    struct Row
    {
        const char* name;
        bool rope;
    };
    for (const Row& row : {Row{"distance", false}, Row{"rope", true}})
    {
        SCOPED_TRACE(row.name);
        world = MakeWorld();
        b2Body* a = AddDynamic(b2Vec2(0.0f, 0.0f));
        b2Body* b = AddDynamic(b2Vec2(0.002f, 0.0f));
        b2Joint* joint = row.rope ? static_cast<b2Joint*>(Rope(a, b, 0.0f)) : Distance(a, b, 1.0f);
        a->AssignLinearVelocity(b2Vec2(-3.0f, 0.0f));
        b->AssignLinearVelocity(b2Vec2(3.0f, 1.0f));
        StepWorld(world.get());
        EXPECT_EQ(joint->GetReactionForce(60.0f), b2Vec2(0.0f, 0.0f));
        EXPECT_EQ(a->GetLinearVelocity(), b2Vec2(-3.0f, 0.0f));
        EXPECT_EQ(b->GetLinearVelocity(), b2Vec2(3.0f, 1.0f));
        // Apart now: the next step holds them.
        StepWorld(world.get());
        EXPECT_NE(joint->GetReactionForce(60.0f), b2Vec2(0.0f, 0.0f));
    }
}

// Position iterations only (no velocity iterations), so that only the
// position phase moves the bodies.
TEST_F(DistanceRopeTest, APositionIterationMovesTheBodiesAtMostTheLargestCorrection)
{
    b2Body* a = AddDynamic(b2Vec2(0.0f, 0.0f));
    b2Body* b = AddDynamic(b2Vec2(3.0f, 0.0f));
    b2DistanceJoint* joint = Distance(a, b, 3.0f);
    world->Step(1.0f / 60.0f, 0, 1);
    EXPECT_NEAR(b->GetPosition().x - a->GetPosition().x, 3.0f, 1e-6f);

    // A new rest length takes effect at the next step, 0.2 m per iteration.
    joint->SetLength(1.0f);
    EXPECT_NEAR(b->GetPosition().x - a->GetPosition().x, 3.0f, 1e-6f);
    world->Step(1.0f / 60.0f, 0, 1);
    EXPECT_NEAR(b->GetPosition().x - a->GetPosition().x, 3.0f - b2_maxLinearCorrection, 1e-5f);
    world->Step(1.0f / 60.0f, 0, 5);
    EXPECT_NEAR(b->GetPosition().x - a->GetPosition().x, 3.0f - 6.0f * b2_maxLinearCorrection, 1e-5f);
    EXPECT_EQ(a->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));

    // The limit is the tuning value of the moment.
    b2_maxLinearCorrection = 0.05f;
    world->Step(1.0f / 60.0f, 0, 1);
    EXPECT_NEAR(b->GetPosition().x - a->GetPosition().x, 3.0f - 1.2f - 0.05f, 1e-5f);

    // A spring gets no position correction at all.
    joint->SetFrequency(2.0f);
    world->Step(1.0f / 60.0f, 0, 10);
    EXPECT_NEAR(b->GetPosition().x - a->GetPosition().x, 1.75f, 1e-5f);
}

TEST_F(DistanceRopeTest, ASpringNeverHoldsThePositionPhaseBack)
{
    // Resting bodies fall asleep only once the position phase succeeded; a
    // rigid joint far from its length (and corrected slowly) keeps them
    // awake, a spring does not.
    b2_maxLinearCorrection = 0.01f;
    struct Row
    {
        const char* name;
        float frequencyHz;
        bool sleeps;
    };
    for (const Row& row : {Row{"rigid", 0.0f, false}, Row{"spring", 1.0f, true}})
    {
        SCOPED_TRACE(row.name);
        world = MakeWorld();
        b2Body* a = AddDynamic(b2Vec2(0.0f, 0.0f));
        b2Body* b = AddDynamic(b2Vec2(3.0f, 0.0f));
        Distance(a, b, 1.0f, row.frequencyHz);
        // No velocity iterations: the bodies never gain speed.
        for (int i = 0; i < 60; ++i)
            world->Step(1.0f / 60.0f, 0, 1);
        EXPECT_EQ(b->IsAwake(), !row.sleeps);
    }
}

TEST_F(DistanceRopeTest, ASlackRopeAppliesNothingAndNeverPushes)
{
    b2Body* a = AddDynamic(b2Vec2(0.0f, 0.0f));
    b2Body* b = AddDynamic(b2Vec2(1.0f, 0.0f));
    b2RopeJoint* rope = Rope(a, b, 2.0f);

    // Apart at 30 m/s: 0.5 m in this step, the rope has 1 m to spare.
    b->AssignLinearVelocity(b2Vec2(30.0f, 0.0f));
    StepWorld(world.get());
    EXPECT_EQ(b->GetLinearVelocity(), b2Vec2(30.0f, 0.0f));
    EXPECT_EQ(rope->GetReactionForce(60.0f), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(rope->GetLimitState(), b2LimitState::kInactive);

    // The next step would overshoot: the rope catches the rest.
    StepWorld(world.get());
    EXPECT_NEAR(b->GetPosition().x - a->GetPosition().x, 2.0f, b2_linearTolerance);
    EXPECT_LT(rope->GetReactionForce(60.0f).x, 0.0f); // B pulled back towards A

    // Taut, and the bodies close in: a rope does not push them apart.
    a->AssignLinearVelocity(b2Vec2(1.0f, 0.0f));
    b->AssignLinearVelocity(b2Vec2(-1.0f, 0.0f));
    for (int i = 0; i < 5; ++i)
    {
        StepWorld(world.get());
        EXPECT_NEAR(a->GetLinearVelocity().x, 1.0f, 1e-5f);
        EXPECT_NEAR(b->GetLinearVelocity().x, -1.0f, 1e-5f);
        EXPECT_EQ(rope->GetReactionForce(60.0f), b2Vec2(0.0f, 0.0f));
    }
    EXPECT_EQ(rope->GetReactionTorque(60.0f), 0.0f);
}

// A 1 kg body on a 2 Hz spring without damping to the ground, displaced
// 0.1 m along the spring. The soft constraint is solved implicitly, so it
// loses energy step by step; the peer solver's per-second peaks, on the same
// scene, are the reference.
TEST_F(DistanceRopeTest, AnUndampedSpringOscillatesAtItsFrequencyAndDecaysLikeThePeers)
{
    world->SetAllowSleeping(false);
    b2Body* ground = AddStatic();
    b2Body* body = AddDynamic(b2Vec2(1.1f, 0.0f));
    Distance(ground, body, 1.0f, 2.0f, 0.0f);

    const float peerPeaks[] = {0.0957979f, 0.0269889f, 0.00736225f, 0.00199521f, 0.000540495f, 0.000146508f};
    float peaks[10] = {};
    std::vector<float> crossings;
    const float h = 1.0f / 60.0f;
    float previous = 0.1f;
    for (int i = 1; i <= 600; ++i)
    {
        StepWorld(world.get());
        float x = body->GetPosition().x - 1.0f;
        peaks[(i - 1) / 60] = b2Max(peaks[(i - 1) / 60], fabsf(x));
        if (i <= 360 && (previous > 0.0f) != (x > 0.0f))
            crossings.push_back(h * (float(i - 1) + previous / (previous - x)));
        previous = x;
    }

    // Two crossings a period, timed while the swing is well above rounding.
    ASSERT_GE(crossings.size(), 20u);
    float frequency = float(crossings.size() - 1) / (2.0f * (crossings.back() - crossings.front()));
    EXPECT_NEAR(frequency, 1.97f, 0.03f);

    for (int second = 0; second < 6; ++second)
        EXPECT_NEAR(peaks[second], peerPeaks[second], 0.02f * peerPeaks[second]) << "second " << second + 1;
    EXPECT_LT(peaks[9], 1e-5f);
    EXPECT_LT(fabsf(body->GetPosition().y), 1e-6f);
}

// A 1 kg body on a 3 m rope, dropped from 1 m beside the anchor: it falls
// free until the rope goes taut, then swings. The peer has no rope joint; its
// distance joint with only a maximum length, on the same scene, is the
// reference.
TEST_F(DistanceRopeTest, ADroppedBodySwingsOnItsRopeLikeThePeers)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    b2Body* ground = AddStatic();
    b2Body* body = AddDynamic(b2Vec2(1.0f, 0.0f));
    Rope(ground, body, 3.0f);

    struct Sample
    {
        int step;
        float x, y;
    };
    const Sample peer[] = {{30, 1.0f, -1.29167f}, {60, 0.291847f, -2.98577f}, {120, -1.62684f, -2.52059f},
                           {300, -1.07985f, -2.79891f}};
    size_t next = 0;
    float longest = 0.0f;
    for (int i = 1; i <= 300; ++i)
    {
        StepWorld(world.get());
        longest = b2Max(longest, body->GetPosition().Length());
        if (next < 4 && i == peer[next].step)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(body->GetPosition().x, peer[next].x, 1e-3f);
            EXPECT_NEAR(body->GetPosition().y, peer[next].y, 1e-3f);
            ++next;
        }
    }
    EXPECT_LE(longest, 3.0f + b2_linearTolerance);
}
}
