/*
 * Runs each joint kind through creation, solving, destruction and dumping. The shared list of
 * kinds drives most tests, and a helper builds a joint of the wanted kind between two bodies. The
 * gear is the special case throughout: it couples two existing joints, so a revolute and a
 * prismatic joint must be made before it and must outlive it. Several tests are therefore about
 * that dependency: which joints a gear accepts, what takes it down, and where it stands in the
 * dump.
 */
#include "External/Box2D/Tests/Box2DJointSupport.h"

#include "External/Box2D/Box2D/Common/b2StackAllocator.h"
#include "External/Box2D/Box2D/Dynamics/b2Island.h"

#include <cmath>

using namespace Box2DTest;

namespace
{
// Adds gravity and two dynamic bodies to the base scene. The bodies belong to the world, so the
// pointers are good for as long as that world lives.
class JointKindTest : public JointSceneTest
{
protected:
    void SetUp() override
    {
        // Must come first, because the base class makes the world that the next lines use.
        JointSceneTest::SetUp();
        world->SetGravity(b2Vec2(0.0f, -10.0f));
        // The last value is the body's angle. It explains the reference angles of -0.25 in the
        // joint dump, which are the second body's angle less this one.
        a = AddDynamic(b2Vec2(1.0f, 2.0f), 1.0f, 0.25f);
        b = AddDynamic(b2Vec2(3.0f, -1.0f), 2.0f);
    }

    b2Body* a = nullptr;
    b2Body* b = nullptr;
};

TEST_F(JointKindTest, EveryKindComesAndGoesWithoutGrowingMemory)
{
    // The gear's joints stay; the gear comes and goes.
    b2Joint* revolute = MakeJoint(world.get(), b2JointType::kRevolute, a, b);
    b2Joint* prismatic = MakeJoint(world.get(), b2JointType::kPrismatic, a, b);
    for (b2JointType type : kAllKinds)
    {
        SCOPED_TRACE(KindName(type));
        // The first joint of a kind may make the allocator fetch a new chunk. It is made and
        // destroyed before the counts are taken, so that the loop has to live on recycled memory.
        b2Joint* first = MakeJoint(world.get(), type, a, b, revolute, prismatic);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetType(), type);
        world->DestroyJoint(first);

        int32 chunks = world->GetBlockAllocator().GetChunkCount();
        uint64_t allocations = b2GetAllocCount();
        // Enough rounds that even a small leak per joint would need another chunk or heap
        // allocation.
        for (int i = 0; i < 10000; ++i)
        {
            b2Joint* joint = MakeJoint(world.get(), type, a, b, revolute, prismatic);
            ASSERT_NE(joint, nullptr);
            world->DestroyJoint(joint);
        }
        EXPECT_EQ(world->GetBlockAllocator().GetChunkCount(), chunks);
        EXPECT_EQ(b2GetAllocCount(), allocations);
        // The revolute and the prismatic joint made at the start are the two that remain.
        EXPECT_EQ(world->GetJointCount(), 2);
    }
}

// Every kind driven by an island of two static bodies (four for the gear):
// each reciprocal of a zero mass must be skipped, so every impulse stays 0.
TEST_F(JointKindTest, BetweenStaticBodiesEveryKindStaysAtZero)
{
    b2Body* groundA = AddStatic(b2Vec2(0.0f, 0.0f));
    b2Body* groundB = AddStatic(b2Vec2(1.0f, 2.0f));
    b2Body* groundC = AddStatic(b2Vec2(-2.0f, 1.0f));
    b2Body* groundD = AddStatic(b2Vec2(4.0f, -3.0f));
    // The pairs are chosen so that the gear, which takes the second body of each joint as its own,
    // acts on A and B while C and D are the bodies it turns against.
    b2Joint* revolute = MakeJoint(world.get(), b2JointType::kRevolute, groundC, groundA);
    b2Joint* prismatic = MakeJoint(world.get(), b2JointType::kPrismatic, groundD, groundB);

    for (b2JointType type : kAllKinds)
    {
        SCOPED_TRACE(KindName(type));
        b2Joint* joint = MakeJoint(world.get(), type, groundA, groundB, revolute, prismatic);
        ASSERT_NE(joint, nullptr);

        // Outlives the islands below, which take their arrays from it and give them back when they
        // go out of scope.
        b2StackAllocator stack;
        for (bool warmStarting : {true, false})
        {
            // Room for four bodies, no contacts and one joint, with no contact listener.
            b2Island island(4, 0, 1, &stack, nullptr);
            // All four are added for every kind, because the gear reads the state of four bodies
            // and each must have its place in the island.
            for (b2Body* body : {groundA, groundB, groundC, groundD})
                island.Add(body);
            island.Add(joint);

            b2TimeStep step;
            // The step is filled by hand since no world step is run here; inv_dt has to be the
            // reciprocal of dt.
            step.dt = 1.0f / 60.0f;
            step.inv_dt = 60.0f;
            step.dtRatio = 1.0f;
            step.velocityIterations = 8;
            step.positionIterations = 3;
            step.warmStarting = warmStarting;
            b2Profile profile;
            // Repeated so that, with warm starting, the second and third solve begin from the
            // impulses left by the one before.
            for (int i = 0; i < 3; ++i)
                island.Solve(&profile, step, b2Vec2(0.0f, -10.0f), false);

            // A reaction is the stored impulse times this inverse step, so a reaction of zero
            // shows that the impulse is zero.
            b2Vec2 force = joint->GetReactionForce(60.0f);
            float torque = joint->GetReactionTorque(60.0f);
            EXPECT_TRUE(force.IsValid() && b2IsValid(torque));
            EXPECT_EQ(force, b2Vec2(0.0f, 0.0f));
            EXPECT_EQ(torque, 0.0f);
        }
        // The position correction must not have moved a static body either, although the joint's
        // target need not be met.
        EXPECT_EQ(groundB->GetPosition(), b2Vec2(1.0f, 2.0f));
        if (type != b2JointType::kGear)
            world->DestroyJoint(joint);
    }
}

TEST_F(JointKindTest, AGearCouplesOnlyRevoluteAndPrismaticJoints)
{
    b2Joint* revolute = MakeJoint(world.get(), b2JointType::kRevolute, a, b);
    b2Joint* distance = MakeJoint(world.get(), b2JointType::kDistance, a, b);
    // Counted after the valid joints are made, so a refused gear that takes memory and keeps it
    // shows up below.
    uint64_t allocations = b2GetAllocCount();
    int32 chunks = world->GetBlockAllocator().GetChunkCount();
    struct Row
    {
        const char* name;
        b2Joint* joint1;
        b2Joint* joint2;
    };
    // Covers a wrong kind in either place and a missing joint. Each must give a null result
    // instead of a half-built gear.
    for (const Row& row : {Row{"distance second", revolute, distance}, Row{"distance first", distance, revolute},
                           Row{"no second", revolute, nullptr}, Row{"none", nullptr, nullptr}})
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MakeJoint(world.get(), b2JointType::kGear, a, b, row.joint1, row.joint2), nullptr);
    }
    EXPECT_EQ(world->GetJointCount(), 2);
    EXPECT_EQ(world->GetBlockAllocator().GetChunkCount(), chunks);
    EXPECT_EQ(b2GetAllocCount(), allocations);
    // The counterpart to the refusals: with the same bodies a gear is accepted, even when both of
    // its joints are the same one.
    EXPECT_NE(MakeJoint(world.get(), b2JointType::kGear, a, b, revolute, revolute), nullptr);
}

struct DestructionRecorder : b2DestructionListener
{
    // The name is read during the callback, while the joint still exists; it may not be used
    // afterwards.
    void JointWillBeDestroyed(b2Joint* joint) override { events.push_back(KindName(joint->GetType())); }
    void FixtureWillBeDestroyed(b2Fixture*) override { events.push_back("fixture"); }
    std::vector<std::string> events;
};

// A gear on a revolute joint (ground to a) and a prismatic joint (ground to
// b): whatever it depends on goes, the gear goes first and nothing dangles.
TEST_F(JointKindTest, AGearGoesWithWhatItCouples)
{
    struct Row
    {
        const char* name;
        int doomed; // 0 the revolute joint, 1 the prismatic joint, 2 ground, 3 body a
        std::vector<std::string> events;
        int jointsLeft;
    };
    // The events list what goes as a consequence. A joint destroyed by a direct call is not
    // reported, so the first two rows have the gear alone. When a body goes, its joints go newest
    // first and its fixtures after them; the ground has no fixture to report.
    const Row rows[] = {
        {"revolute joint", 0, {"gear"}, 1},
        {"prismatic joint", 1, {"gear"}, 1},
        {"ground (bodies C and D)", 2, {"gear", "prismatic", "revolute"}, 0},
        {"body A", 3, {"gear", "revolute", "fixture"}, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Replacing the world ends the bodies made in SetUp, so a and b are assigned anew below.
        world = MakeWorld(b2Vec2(0.0f, -10.0f));
        DestructionRecorder recorder;
        world->SetDestructionListener(&recorder);
        b2Body* ground = AddStatic();
        a = AddDynamic(b2Vec2(0.0f, 2.0f));
        b = AddDynamic(b2Vec2(3.0f, 2.0f));
        b2RevoluteJointDef hinge;
        hinge.Initialize(ground, a, a->GetPosition());
        b2Joint* revolute = world->CreateJoint(&hinge);
        b2PrismaticJointDef slider;
        slider.Initialize(ground, b, b->GetPosition(), b2Vec2(0.0f, 1.0f));
        b2Joint* prismatic = world->CreateJoint(&slider);
        // The ground is passed for both bodies, yet the checks below expect a and b: a gear takes
        // its bodies from the joints it couples.
        b2Joint* gear = MakeJoint(world.get(), b2JointType::kGear, ground, ground, revolute, prismatic);
        ASSERT_NE(gear, nullptr);
        EXPECT_EQ(gear->GetBodyA(), a);
        EXPECT_EQ(gear->GetBodyB(), b);

        switch (row.doomed)
        {
        case 0:
            world->DestroyJoint(revolute);
            break;
        case 1:
            world->DestroyJoint(prismatic);
            break;
        case 2:
            // The ground is not one of the gear's own two bodies. The gear still has to go first,
            // because it refers to the joints that fall with the ground.
            world->DestroyBody(ground);
            break;
        default:
            world->DestroyBody(a);
            break;
        }
        EXPECT_EQ(recorder.events, row.events);
        EXPECT_EQ(world->GetJointCount(), row.jointsLeft);
        for (const b2Joint* joint = world->GetJointList(); joint; joint = joint->GetNext())
            EXPECT_NE(joint->GetType(), b2JointType::kGear);
        // Steps the world so that a pointer left to a destroyed joint or body would be used now.
        StepWorld(world.get(), 10);
    }
}

const char kGoldenJointDump[] = R"({
  b2MotorJointDef jd;
  jd.bodyA = bodies[2];
  jd.bodyB = bodies[1];
  jd.collideConnected = bool(0);
  jd.linearOffset.Set(1.195612907409668e+00f, -3.401545286178589e+00f);
  jd.angularOffset = -2.500000000000000e-01f;
  jd.maxForce = 5.000000000000000e+01f;
  jd.maxTorque = 5.000000000000000e+00f;
  jd.correctionFactor = 2.500000000000000e-01f;
  joints[0] = m_world->CreateJoint(&jd);
}
{
  b2RopeJointDef jd;
  jd.bodyA = bodies[2];
  jd.bodyB = bodies[1];
  jd.collideConnected = bool(0);
  jd.localAnchorA.Set(2.500000000000000e-01f, 0.000000000000000e+00f);
  jd.localAnchorB.Set(-2.500000000000000e-01f, 1.250000000000000e-01f);
  jd.maxLength = 4.500000000000000e+00f;
  joints[1] = m_world->CreateJoint(&jd);
}
{
  b2FrictionJointDef jd;
  jd.bodyA = bodies[2];
  jd.bodyB = bodies[1];
  jd.collideConnected = bool(0);
  jd.localAnchorA.Set(5.978064537048340e-01f, -1.700772643089294e+00f);
  jd.localAnchorB.Set(-1.000000000000000e+00f, 1.500000000000000e+00f);
  jd.maxForce = 7.500000000000000e+00f;
  jd.maxTorque = 2.250000000000000e+00f;
  joints[2] = m_world->CreateJoint(&jd);
}
{
  b2WeldJointDef jd;
  jd.bodyA = bodies[2];
  jd.bodyB = bodies[1];
  jd.collideConnected = bool(0);
  jd.localAnchorA.Set(5.978064537048340e-01f, -1.700772643089294e+00f);
  jd.localAnchorB.Set(-1.000000000000000e+00f, 1.500000000000000e+00f);
  jd.referenceAngle = -2.500000000000000e-01f;
  jd.frequencyHz = 6.000000000000000e+00f;
  jd.dampingRatio = 1.250000000000000e-01f;
  joints[3] = m_world->CreateJoint(&jd);
}
{
  b2WheelJointDef jd;
  jd.bodyA = bodies[2];
  jd.bodyB = bodies[1];
  jd.collideConnected = bool(0);
  jd.localAnchorA.Set(1.195612907409668e+00f, -3.401545286178589e+00f);
  jd.localAnchorB.Set(0.000000000000000e+00f, 0.000000000000000e+00f);
  jd.localAxisA.Set(2.474039644002914e-01f, 9.689124226570129e-01f);
  jd.enableMotor = bool(1);
  jd.motorSpeed = 4.000000000000000e+00f;
  jd.maxMotorTorque = 1.200000000000000e+01f;
  jd.frequencyHz = 3.000000000000000e+00f;
  jd.dampingRatio = 2.500000000000000e-01f;
  joints[4] = m_world->CreateJoint(&jd);
}
{
Mouse joint dumping is not supported.
}
{
  b2PulleyJointDef jd;
  jd.bodyA = bodies[2];
  jd.bodyB = bodies[1];
  jd.collideConnected = bool(0);
  jd.groundAnchorA.Set(1.000000000000000e+00f, 6.000000000000000e+00f);
  jd.groundAnchorB.Set(3.000000000000000e+00f, 6.000000000000000e+00f);
  jd.localAnchorA.Set(6.185099110007286e-02f, 2.422281056642532e-01f);
  jd.localAnchorB.Set(0.000000000000000e+00f, 0.000000000000000e+00f);
  jd.lengthA = 3.750000000000000e+00f;
  jd.lengthB = 7.000000000000000e+00f;
  jd.ratio = 1.500000000000000e+00f;
  joints[7] = m_world->CreateJoint(&jd);
}
{
  b2DistanceJointDef jd;
  jd.bodyA = bodies[2];
  jd.bodyB = bodies[1];
  jd.collideConnected = bool(0);
  jd.localAnchorA.Set(2.422281056642532e-01f, -6.185099110007286e-02f);
  jd.localAnchorB.Set(0.000000000000000e+00f, 2.500000000000000e-01f);
  jd.length = 3.259601116180420e+00f;
  jd.frequencyHz = 4.000000000000000e+00f;
  jd.dampingRatio = 5.000000000000000e-01f;
  joints[8] = m_world->CreateJoint(&jd);
}
{
  b2PrismaticJointDef jd;
  jd.bodyA = bodies[2];
  jd.bodyB = bodies[1];
  jd.collideConnected = bool(0);
  jd.localAnchorA.Set(5.978064537048340e-01f, -1.700772643089294e+00f);
  jd.localAnchorB.Set(-1.000000000000000e+00f, 1.500000000000000e+00f);
  jd.localAxisA.Set(8.600655198097229e-01f, 5.101835131645203e-01f);
  jd.referenceAngle = -2.500000000000000e-01f;
  jd.enableLimit = bool(1);
  jd.lowerTranslation = -1.000000000000000e+00f;
  jd.upperTranslation = 2.500000000000000e+00f;
  jd.enableMotor = bool(1);
  jd.motorSpeed = -5.000000000000000e-01f;
  jd.maxMotorForce = 3.000000000000000e+01f;
  joints[9] = m_world->CreateJoint(&jd);
}
{
  b2RevoluteJointDef jd;
  jd.bodyA = bodies[2];
  jd.bodyB = bodies[1];
  jd.collideConnected = bool(0);
  jd.localAnchorA.Set(1.133502721786499e-01f, -1.577070593833923e+00f);
  jd.localAnchorB.Set(-1.500000000000000e+00f, 1.500000000000000e+00f);
  jd.referenceAngle = -2.500000000000000e-01f;
  jd.enableLimit = bool(1);
  jd.lowerAngle = -5.000000000000000e-01f;
  jd.upperAngle = 7.500000000000000e-01f;
  jd.enableMotor = bool(1);
  jd.motorSpeed = 1.500000000000000e+00f;
  jd.maxMotorTorque = 2.000000000000000e+01f;
  joints[10] = m_world->CreateJoint(&jd);
}
{
  b2GearJointDef jd;
  jd.bodyA = bodies[1];
  jd.bodyB = bodies[1];
  jd.collideConnected = bool(0);
  jd.joint1 = joints[10];
  jd.joint2 = joints[9];
  jd.ratio = 2.500000000000000e+00f;
  joints[5] = m_world->CreateJoint(&jd);
}
)";

TEST_F(JointKindTest, EveryKindDumpsSourceTextThatRebuildsIt)
{
    std::string text = CaptureStdout([this] {
        // Made after a and b, so it becomes bodies[0] and they become bodies[2] and bodies[1] in
        // the text.
        b2Body* ground = AddStatic();
        // Null until the loop reaches these kinds. The gear depends on both, so the list of kinds
        // must name it after them.
        b2Joint* revolute = nullptr;
        b2Joint* prismatic = nullptr;
        for (b2JointType type : kAllKinds)
        {
            // The mouse joint alone is attached to the ground as its first body.
            b2Joint* joint = MakeJoint(world.get(), type, type == b2JointType::kMouse ? ground : a, b, revolute,
                                       prismatic);
            if (type == b2JointType::kRevolute)
                revolute = joint;
            if (type == b2JointType::kPrismatic)
                prismatic = joint;
        }
        world->Dump();
    });
    // The joints follow the bodies; the gear comes last.
    size_t joints = text.find("JointDef jd;");
    ASSERT_NE(joints, std::string::npos);
    // The search above lands inside the first joint's type name, so this steps back to the brace
    // that opens its block. The cut then runs up to the line that frees the joint array, which
    // leaves the bodies' text out of the comparison.
    joints = text.rfind("{\n", joints);
    std::string jointText = text.substr(joints, text.find("b2Free(joints);") - joints);
    EXPECT_EQ(jointText, kGoldenJointDump);
}
}
