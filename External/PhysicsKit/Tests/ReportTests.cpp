// The contact, trigger and joint-break reports that the kit makes after
// each step from Bullet's manifolds and from trigger overlaps.
#include "External/PhysicsKit/NxJoint.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/Tests/KitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Runs small scenes step by step with one recorder attached as contact, trigger and notify
// listener, then checks which events arrived, in what order and how many. The fixture sets up the
// actor group flags that decide which pairs report, and its helpers create named shapes so that
// trigger events can be compared as text. Tests move, sleep, wake or release actors between steps
// and often clear the recorder first, so that a count covers a known stretch of steps. Contact
// normals and forces are given for actor 0, so a test first looks up which side its actor is on.
struct Contact
{
    NxActor* a;
    NxActor* b;
    unsigned events;
    // A copy taken inside the callback, so that tests can read the points and the force sum after
    // the step is over.
    NxContactPair pair;
};

class Recorder : public NxUserContactReport, public NxUserTriggerReport, public NxUserNotify
{
public:
    void onContactNotify(NxContactPair& pair, unsigned events) override { contacts.push_back({pair.actors[0], pair.actors[1], events, pair}); }
    // Writes an event as "zone>mover:1". Both shapes must carry a C string in userData: building a
    // string from a null pointer is undefined, so a new test with triggers has to name every shape
    // that may meet one.
    void onTrigger(NxShape& trigger, NxShape& other, NxTriggerFlag status) override
    {
        triggers.push_back(std::string(static_cast<const char*>(trigger.userData)) + ">" + static_cast<const char*>(other.userData) + ":" +
                           std::to_string(int(status)));
    }
    // Answers true, and the joint test then expects the joint to be gone from the scene.
    bool onJointBreak(float impulse, NxJoint&) override
    {
        breaks.push_back(impulse);
        return true;
    }
    void onWake(NxActor**, unsigned) override {}
    void onSleep(NxActor**, unsigned) override {}

    std::vector<Contact> contacts;
    std::vector<std::string> triggers;
    std::vector<float> breaks;
};

const float kReportStep = 0.02f;

class Reports : public testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared here because the first test also calls SetUp by hand for each of its cases, on
        // the same recorder.
        recorder.contacts.clear();
        recorder.triggers.clear();
        recorder.breaks.clear();
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
        ASSERT_NE(nullptr, sdk);
        sdk->setParameter(NX_SKIN_WIDTH, 0.01f);
        NxSceneDesc desc;
        desc.gravity = NxVec3{0.0f, -9.81f, 0.0f};
        scene = sdk->createScene(desc);
        // The engine's report groups: 1 start and end, 2 also touch.
        const unsigned startEnd = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH;
        // Each pairing is set in both orders, so it doesn't matter which actor comes first. Group
        // 0 against itself is left without flags, which the group 0 case relies on.
        scene->setActorGroupPairFlags(0, 1, startEnd);
        scene->setActorGroupPairFlags(1, 0, startEnd);
        scene->setActorGroupPairFlags(1, 1, startEnd);
        for (int other = 0; other < 3; ++other)
        {
            scene->setActorGroupPairFlags(2, NxActorGroup(other), startEnd | NX_NOTIFY_ON_TOUCH);
            scene->setActorGroupPairFlags(NxActorGroup(other), 2, startEnd | NX_NOTIFY_ON_TOUCH);
        }
        scene->setUserContactReport(&recorder);
        scene->setUserTriggerReport(&recorder);
        scene->setUserNotify(&recorder);
    }
    void TearDown() override { sdk->release(); }

    // Sets half extents and radius alike, so one helper serves boxes and spheres, each 1 unit
    // across. The name is stored as a pointer and not copied, so it must outlive the actor; the
    // tests pass literals. The body flags are added to the defaults, and have no effect unless the
    // actor is dynamic.
    NxActor* Make(NxShapeType type, const NxVec3& position, const char* name, bool dynamic, unsigned flags = 0, NxActorGroup group = 0,
                  unsigned bodyFlags = 0)
    {
        NxShapeDesc shape(type);
        shape.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
        shape.radius = 0.5f;
        shape.shapeFlags = flags;
        shape.userData = const_cast<char*>(name);
        NxBodyDesc body;
        body.flags |= bodyFlags;
        NxActorDesc desc;
        desc.globalPose.p = position;
        desc.body = dynamic ? &body : nullptr;
        desc.shapes.push_back(&shape);
        desc.group = group;
        return scene->createActor(desc);
    }
    // The top face is at y 0, so a ball or box from Make rests with its centre at 0.5. The group
    // stays at the descriptor's default.
    NxActor* Floor()
    {
        NxShapeDesc shape(NX_SHAPE_BOX);
        shape.dimensions = NxVec3{10.0f, 0.5f, 10.0f};
        shape.userData = const_cast<char*>("floor");
        NxActorDesc desc;
        desc.globalPose.p = NxVec3{0.0f, -0.5f, 0.0f};
        desc.shapes.push_back(&shape);
        return scene->createActor(desc);
    }
    void Step(int count)
    {
        for (int i = 0; i < count; ++i)
            scene->simulate(kReportStep);
    }
    // Counts the records that carry at least one of the given bits; a record with two of them
    // counts once.
    int Count(unsigned events) const
    {
        int n = 0;
        for (const Contact& c : recorder.contacts)
            n += (c.events & events) != 0;
        return n;
    }

    QuietStream stream;
    // A member of the fixture, so it is still alive when TearDown releases the SDK that was given
    // its address.
    Recorder recorder;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};
} // namespace

TEST_F(Reports, ASphereOnTheFloorStartsTouchesWhileAwakeAndEndsWhenLifted)
{
    struct Case
    {
        NxActorGroup group;
        bool touches;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const Case& c : cases)
    {
        SetUp();
        NxActor* floor = Floor();
        // Starts 0.02 above the floor. Gravity adds about 0.0039 per step to the distance fallen
        // in each step, so the gap closes by about the third of the five steps.
        NxActor* ball = Make(NX_SHAPE_SPHERE, NxVec3{0, 0.52f, 0}, "ball", true, 0, c.group);
        Step(5);
        if (c.group == 0)
        {
            EXPECT_TRUE(recorder.contacts.empty()) << "group 0 asks for nothing";
            TearDown();
            continue;
        }
        // Exactly one, although the ball stays down for the remaining steps: a start is not
        // repeated while the contact lasts.
        ASSERT_EQ(1, Count(NX_NOTIFY_ON_START_TOUCH)) << c.group;
        // Refers into the recorder's vector, so it must not be used after the clear further down.
        const Contact& first = recorder.contacts[0];
        ASSERT_FALSE(first.pair.points.empty());
        // The normal points from actor 1 to actor 0.
        const float up = first.a == ball ? 1.0f : -1.0f;
        EXPECT_NEAR(up, first.pair.points[0].normal.y, 1e-3f);
        EXPECT_EQ(first.a == ball ? floor : ball, first.b);
        // Resting: touch reports each awake step (group 2) and none asleep.
        ball->putToSleep();
        recorder.contacts.clear();
        Step(5);
        EXPECT_EQ(0, Count(NX_NOTIFY_ON_TOUCH | NX_NOTIFY_ON_END_TOUCH)) << "asleep on a static floor: frozen";
        ball->wakeUp();
        Step(3);
        // Three awake steps give three touch records for group 2. Group 1 asked for start and end
        // alone and gets none.
        EXPECT_EQ(c.touches ? 3 : 0, Count(NX_NOTIFY_ON_TOUCH)) << c.group;
        recorder.contacts.clear();
        // The move takes the ball clear of the floor, so one step is enough for the end, which
        // comes without contact points.
        ball->setGlobalPosition(NxVec3{0, 3, 0});
        Step(1);
        EXPECT_EQ(1, Count(NX_NOTIFY_ON_END_TOUCH)) << c.group;
        EXPECT_TRUE(recorder.contacts.back().pair.points.empty());
        TearDown();
    }
    // The loop has released the last SDK, and gtest will call TearDown once more; this gives it a
    // live one to release.
    SetUp();
}

TEST_F(Reports, ForcesOfARestingBoxCarryItsWeight)
{
    Floor();
    // Group 2 asks for touch events, so records keep coming while the box rests. Groups 0 and 1
    // would not give the later, settled force.
    NxActor* box = Make(NX_SHAPE_BOX, NxVec3{0, 0.5f, 0}, "box", true, 0, 2);
    box->setMass(2.0f);
    Step(60);
    ASSERT_FALSE(recorder.contacts.empty());
    const Contact& last = recorder.contacts.back();
    // The force on the box points up when it is actor 0 and has the opposite sign when it is actor
    // 1. The expected size is 2 x 9.81 = 19.62.
    const float sign = last.a == box ? 1.0f : -1.0f;
    EXPECT_NEAR(2.0f * 9.81f, sign * last.pair.sumNormalForce.y, 0.5f);
}

TEST_F(Reports, TriggersReportEnterStayAndLeaveOncePerShapePair)
{
    Make(NX_SHAPE_BOX, NxVec3{0, 0, 0}, "zone", false, NX_TRIGGER_ENABLE);
    // Without gravity it stays where each move puts it, so the overlap changes only when the test
    // says so.
    NxActor* mover = Make(NX_SHAPE_SPHERE, NxVec3{0, 3, 0}, "mover", true, 0, 0, NX_BF_DISABLE_GRAVITY);
    Step(1);
    EXPECT_TRUE(recorder.triggers.empty());
    mover->setGlobalPosition(NxVec3{0, 0.5f, 0});
    Step(2);
    mover->setGlobalPosition(NxVec3{0, 5, 0});
    Step(1);
    // The two overlapping steps give the enter (1) and the stay (4), and the step after the move
    // away gives the leave (2). The first step, with the mover at y 3, gave nothing.
    EXPECT_EQ((std::vector<std::string>{"zone>mover:1", "zone>mover:4", "zone>mover:2"}), recorder.triggers);
    // Two triggers overlapping make one record.
    recorder.triggers.clear();
    Make(NX_SHAPE_SPHERE, NxVec3{0.3f, 0, 0}, "other", true, NX_TRIGGER_ENABLE, 0, NX_BF_DISABLE_GRAVITY);
    Step(1);
    ASSERT_EQ(1u, recorder.triggers.size());
    // Which of the two triggers is named first is left open; what matters is that the pair is not
    // reported from both sides.
    EXPECT_TRUE(recorder.triggers[0] == "zone>other:1" || recorder.triggers[0] == "other>zone:1") << recorder.triggers[0];
}

TEST_F(Reports, AKinematicBodyEnteringAStaticTriggerReports)
{
    Make(NX_SHAPE_BOX, NxVec3{0, 0, 0}, "zone", false, NX_TRIGGER_ENABLE);
    NxActor* kinematic = Make(NX_SHAPE_BOX, NxVec3{0, 3, 0}, "kinematic", true, 0, 0, NX_BF_KINEMATIC);
    Step(1);
    // Gives a kinematic body its target for the coming step. At y 0.4 the box spans -0.1 to 0.9
    // and so reaches into the zone, which ends at 0.5.
    kinematic->moveGlobalPosition(NxVec3{0, 0.4f, 0});
    Step(2);
    ASSERT_FALSE(recorder.triggers.empty());
    EXPECT_EQ("zone>kinematic:1", recorder.triggers[0]);
}

TEST_F(Reports, TriggersFollowTheGroupMatrixAndOnlyTheFlagsTheyHave)
{
    Make(NX_SHAPE_BOX, NxVec3{0, 0, 0}, "enter-only", false, NX_TRIGGER_ON_ENTER);
    NxActor* layered = Make(NX_SHAPE_SPHERE, NxVec3{0, 0, 0}, "layered", true, 0, 0, NX_BF_DISABLE_GRAVITY);
    layered->getShapes()[0]->setGroup(4);
    // The sphere already lies in the zone, so it is this matrix entry, not distance, that keeps
    // the events away.
    scene->setGroupCollisionFlag(0, 4, false);
    Step(2);
    EXPECT_TRUE(recorder.triggers.empty());
    scene->setGroupCollisionFlag(0, 4, true);
    // With the entry back on, a shape that was inside all along counts as entering. The second
    // step and the later move away would be a stay and a leave, but this trigger has the enter
    // flag alone.
    Step(2);
    layered->setGlobalPosition(NxVec3{0, 9, 0});
    Step(1);
    EXPECT_EQ((std::vector<std::string>{"enter-only>layered:1"}), recorder.triggers);
}

TEST_F(Reports, AReleasedActorsPairsGoWithoutAnEnd)
{
    Floor();
    NxActor* ball = Make(NX_SHAPE_SPHERE, NxVec3{0, 0.5f, 0}, "ball", true, 0, 2);
    Make(NX_SHAPE_BOX, NxVec3{3, 0.5f, 0}, "zone", false, NX_TRIGGER_ENABLE);
    NxActor* visitor = Make(NX_SHAPE_SPHERE, NxVec3{3, 0.5f, 0}, "visitor", true, 0, 0, NX_BF_DISABLE_GRAVITY);
    // Lets both pairs begin first: the ball on the floor, and the visitor inside the zone. Without
    // them there would be nothing that could end.
    Step(2);
    scene->releaseActor(*ball);
    scene->releaseActor(*visitor);
    // Cleared after the releases, so the check covers what later steps report. An end sent then
    // would name an actor that no longer exists.
    recorder.contacts.clear();
    recorder.triggers.clear();
    Step(2);
    EXPECT_TRUE(recorder.contacts.empty());
    EXPECT_TRUE(recorder.triggers.empty());
}

TEST_F(Reports, APausedRefreshReportsWithoutMoving)
{
    Floor();
    NxActor* ball = Make(NX_SHAPE_SPHERE, NxVec3{0, 0.5f, 0}, "ball", true, 0, 2);
    // A step of zero length still finds contacts and sends the reports, but gravity gets no time
    // to act, so the height stays at 0.5.
    scene->simulate(0.0f);
    ASSERT_EQ(1, Count(NX_NOTIFY_ON_START_TOUCH));
    EXPECT_FLOAT_EQ(0.5f, ball->getGlobalPosition().y);
}

TEST_F(Reports, ABrokenJointIsReportedAndReleased)
{
    NxD6JointDesc desc;
    desc.actor[0] = Make(NX_SHAPE_SPHERE, NxVec3{0, 2, 0}, "held", true);
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(nullptr, joint);
    // Called directly, with no step and no load on the joint, so the impulse is known exactly. The
    // joint pointer must not be used afterwards.
    scene->reportJointBreak(*joint, 12.5f);
    EXPECT_EQ((std::vector<float>{12.5f}), recorder.breaks);
    EXPECT_EQ(0, scene->getNbJoints());
}
