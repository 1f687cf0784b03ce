// Trigger, collision and joint-break messages after the fixed step, as the
// game objects of a scene receive them.
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxJoint.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace PhysicsTest;

namespace
{
// Records the messages that game objects receive and compares them with what a fixed step should
// have sent. Handlers registered for the listener class append one entry per message to the shared
// Log, in order of arrival; Listening makes game objects that carry such a listener. A test steps
// the manager, then reads Log directly or through Messages. The fixture empties Log before and
// after each test, and a test with several phases clears it in between, since entries otherwise
// pile up.
struct Received
{
    std::string receiver;
    std::string message;
    std::string argument; // the other collider's game object, or the impulse
    Collision collision;  // as it was when the message arrived
};

std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

// The type of the message data decides what is kept: the other collider's game object by name, a
// copy of the whole collision, or the impulse cut to an integer, so 250.0 becomes "250". For
// collisions the argument stays empty.
void RecordPhysicsMessage(void* receiver, int messageID, MessageData& data)
{
    Tovix::Component* component = static_cast<Tovix::Component*>(receiver);
    Received entry;
    entry.receiver = component->GetGameObject().GetName();
    entry.message = Tovix::GameObject::GetMessageHandler().MessageIDToName(messageID);
    if (data.type == ClassID(Collider))
        entry.argument = data.GetData<Collider*>()->GetGameObject().GetName();
    else if (data.type == kCollisionParameter)
        entry.collision = *data.GetData<Collision*>();
    else if (data.type == kFloatParameter)
        entry.argument = std::to_string(int(data.GetData<float>()));
    Log().push_back(entry);
}

void RegisterPhysicsRecorders()
{
    for (const MessageIdentifier* message : {&kEnterTrigger, &kStayTrigger, &kExitTrigger})
        Tovix::GameObject::RegisterMessageHandler(kListenerClassID, *message, &RecordPhysicsMessage, ClassID(Collider));
    // The type given here has to match the data the message carries, because the recorder picks
    // its branch by it.
    for (const MessageIdentifier* message : {&kEnterContact, &kStayContact, &kExitContact})
        Tovix::GameObject::RegisterMessageHandler(kListenerClassID, *message, &RecordPhysicsMessage, kCollisionParameter);
    Tovix::GameObject::RegisterMessageHandler(kListenerClassID, kJointBreak, &RecordPhysicsMessage, kFloatParameter);
}
// The assignment runs while globals are initialised, so the hook is set before the first test
// starts the object model. The comma only gives the constant a value.
const bool gPhysicsRecorders = (SceneTestExtraHandlers() = &RegisterPhysicsRecorders, true);

Tovix::GameObject& Listening(const char* name, const Vector3f& position, Transform* parent = nullptr)
{
    StartPhysics();
    Tovix::GameObject& go = NewGameObject(name, parent, true);
    go.GetTransform().SetPosition(position);
    return go;
}

// Writes each entry as receiver(argument), in order of arrival. Collision entries come out as
// "Ball()", so the tests merely count them.
std::vector<std::string> Messages(const char* message)
{
    std::vector<std::string> found;
    for (const Received& r : Log())
        if (r.message == message)
            found.push_back(r.receiver + "(" + r.argument + ")");
    return found;
}

class Reports : public testing::Test
{
protected:
    void SetUp() override
    {
        StartPhysics();
        Log().clear();
    }
    void TearDown() override
    {
        for (Tovix::GameObject* go : made)
            DestroyHierarchy(*go);
        Log().clear();
    }
    // Meant for root objects only: a child goes with its parent, and keeping it as well would have
    // TearDown destroy it twice.
    Tovix::GameObject& Keep(Tovix::GameObject& go)
    {
        made.push_back(&go);
        return go;
    }
    std::vector<Tovix::GameObject*> made;
};
} // namespace

TEST_F(Reports, AChildTriggerOfABodyEnteringAStaticColliderReachesTriggerOtherAndBody)
{
    Tovix::GameObject& wall = Keep(Listening("O", Vector3f(0, 0, 0)));
    Add<BoxCollider>(wall);
    Tovix::GameObject& body = Keep(Listening("TR", Vector3f(0, 5, 0)));
    Rigidbody& rigidbody = Add<Rigidbody>(body);
    rigidbody.SetUseGravity(false);
    Tovix::GameObject& child = Listening("T", Vector3f(0, 5, 0), &body.GetTransform());
    Add<BoxCollider>(child).SetIsTrigger(true);
    Step(1);
    EXPECT_TRUE(Log().empty());
    // The child's box moves along with the body and now spans 0 to 1, overlapping the wall's -0.5
    // to 0.5. Before, the two were more than 4 units apart.
    rigidbody.SetPosition(Vector3f(0, 0.5f, 0));
    Step(1);
    // The order is part of the check. The wall hears of the child that holds the trigger, not of
    // the body above it, and having no body itself it adds no fourth message.
    EXPECT_EQ((std::vector<std::string>{"T(O)", "O(T)", "TR(O)"}), Messages("OnTriggerEnter"));
    Log().clear();
    Step(1);
    EXPECT_EQ((std::vector<std::string>{"T(O)", "O(T)", "TR(O)"}), Messages("OnTriggerStay"));
    rigidbody.SetPosition(Vector3f(0, 5, 0));
    Step(1);
    EXPECT_EQ((std::vector<std::string>{"T(O)", "O(T)", "TR(O)"}), Messages("OnTriggerExit"));
}

TEST_F(Reports, TwoTriggersOnChildrenOfTwoBodiesReachAllFour)
{
    Tovix::GameObject* children[2];
    Rigidbody* bodies[2];
    const char* names[2][2] = {{"B1", "T1"}, {"B2", "T2"}};
    for (int i = 0; i < 2; ++i)
    {
        Tovix::GameObject& body = Keep(Listening(names[i][0], Vector3f(float(i) * 0.5f, 0, 0)));
        bodies[i] = &Add<Rigidbody>(body);
        bodies[i]->SetUseGravity(false);
        children[i] = &Listening(names[i][1], Vector3f(float(i) * 0.5f, 0, 0), &body.GetTransform());
        Add<SphereCollider>(*children[i]).SetIsTrigger(true);
    }
    Step(1);
    std::vector<std::string> entered = Messages("OnTriggerEnter");
    // Sorted because the test does not fix which trigger is served first. Each body hears of the
    // other body's child, as that is where the collider sits.
    std::sort(entered.begin(), entered.end());
    EXPECT_EQ((std::vector<std::string>{"B1(T2)", "B2(T1)", "T1(T2)", "T2(T1)"}), entered);
}

TEST_F(Reports, ABallOnTheGroundGetsEnterThenStayWhileAwakeAndOppositeViews)
{
    Tovix::GameObject& ground = Keep(Listening("Ground", Vector3f(0, -0.5f, 0)));
    Add<BoxCollider>(ground).SetSize(Vector3f(20, 1, 20));
    Tovix::GameObject& ball = Keep(Listening("Ball", Vector3f(0, 0.52f, 0)));
    Add<SphereCollider>(ball);
    Rigidbody& body = Add<Rigidbody>(ball);
    // A script with OnCollisionStay on the ball: report group 2.
    body.SupportedMessagesDidChange(1);
    Step(5);
    const std::vector<std::string> entered = Messages("OnCollisionEnter");
    ASSERT_EQ(2u, entered.size());
    // Enter goes to both parties before stay goes to both.
    ASSERT_GE(Log().size(), 4u);
    EXPECT_EQ("OnCollisionEnter", Log()[0].message);
    EXPECT_EQ("OnCollisionEnter", Log()[1].message);
    EXPECT_EQ("OnCollisionStay", Log()[2].message);
    EXPECT_EQ("OnCollisionStay", Log()[3].message);
    // The same record, seen from the two sides: opposite normals and velocities.
    const Collision& a = Log()[0].collision;
    // Both references point into Log and end with the clear below, so the checks on them come
    // first.
    const Collision& b = Log()[1].collision;
    ASSERT_FALSE(a.contacts.empty());
    EXPECT_NE(a.receiver, b.receiver);
    // Either party may come first in the record, so the ball's index is looked up and the sign of
    // the normal is turned to fit.
    const int ballSide = a.rigidbody[0] == &body ? 0 : 1;
    EXPECT_EQ(nullptr, a.rigidbody[1 - ballSide]) << "the ground is static";
    EXPECT_NEAR(1.0f, a.contacts[0].normal.y * (ballSide == 0 ? 1.0f : -1.0f), 1e-3f) << "from the ground to the ball";
    // The receiver field is the index of the party this copy was sent to, so it must agree with
    // the game object that recorded it.
    EXPECT_EQ(a.receiver == ballSide ? "Ball" : "Ground", Log()[0].receiver);

    // Asleep: no stay and no exit; lifted away: exit.
    body.Sleep();
    Log().clear();
    Step(3);
    EXPECT_TRUE(Messages("OnCollisionStay").empty());
    EXPECT_TRUE(Messages("OnCollisionExit").empty());
    // Sleeping held back the exit as well as the stay, so the body is woken before it is moved out
    // of contact.
    body.WakeUp();
    body.SetPosition(Vector3f(0, 5, 0));
    Step(1);
    EXPECT_EQ(2u, Messages("OnCollisionExit").size());
}

TEST_F(Reports, ALandingCrateReportsItsImpactSpeed)
{
    Tovix::GameObject& ground = Keep(Listening("Ground", Vector3f(0, -0.5f, 0)));
    Add<BoxCollider>(ground).SetSize(Vector3f(20, 1, 20));
    // The crate's bottom 2 m above the ground: it lands at about 6.3 m/s.
    Tovix::GameObject& crate = Keep(Listening("Crate", Vector3f(0, 2.5f, 0)));
    Add<BoxCollider>(crate);
    Add<Rigidbody>(crate).SupportedMessagesDidChange(1);
    // The fall takes sqrt(2 x 2 / 9.81) = 0.64 s, about 32 steps. The bound of 100 ends the loop
    // if no contact is ever reported.
    for (int i = 0; i < 100 && Messages("OnCollisionEnter").empty(); ++i)
        Step(1);
    const auto enter = std::find_if(Log().begin(), Log().end(), [](const Received& r) { return r.message == "OnCollisionEnter"; });
    ASSERT_NE(Log().end(), enter);
    const Collision& landing = enter->collision;
    const float impact = std::sqrt(2.0f * 9.81f * 2.0f);
    // Party 0's velocity minus party 1's, whichever party the crate is.
    const float crateSide = landing.collider[0] != nullptr && &landing.collider[0]->GetGameObject() == &crate ? 1.0f : -1.0f;
    // The crate moves down, so its own velocity is about -6.26. Gravity adds 0.196 m/s per step
    // and the landing falls somewhere within one, which the 5 percent (0.31 m/s) leaves room for.
    EXPECT_NEAR(-impact, crateSide * landing.relativeVelocity.y, 0.05f * impact) << "the speed before the contact was resolved";
}

TEST_F(Reports, WithoutCollisionScriptsNothingIsSent)
{
    Tovix::GameObject& ground = Keep(Listening("Ground", Vector3f(0, -0.5f, 0)));
    Add<BoxCollider>(ground).SetSize(Vector3f(20, 1, 20));
    Tovix::GameObject& crate = Keep(Listening("Crate", Vector3f(0, 0.52f, 0)));
    Add<BoxCollider>(crate);
    Add<Rigidbody>(crate);
    // The crate starts 0.02 above the ground, as near as the ball did. The recorders are
    // registered here too; what is lacking is the call to SupportedMessagesDidChange.
    Step(5);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Reports, AJointBreakIsSentToAnActiveGameObjectAndTheJointGoes)
{
    // The kit joint's owner stands in for a joint component.
    Tovix::GameObject& go = Keep(Listening("Jointed", Vector3f(0, 0, 0)));
    SphereCollider& owner = Add<SphereCollider>(go);
    const int ownerID = owner.GetInstanceID();
    NxBodyDesc body;
    NxActorDesc actorDesc;
    actorDesc.body = &body;
    NxActor* actor = GetDynamicsScene()->createActor(actorDesc);
    NxD6JointDesc desc;
    desc.actor[0] = actor;
    NxJoint* joint = GetDynamicsScene()->createJoint(desc);
    ASSERT_NE(nullptr, joint);
    // This pointer leads from the kit joint back to its component; handling the break uses it to
    // find the game object to notify and the component to destroy.
    joint->userData = &owner;
    GetDynamicsScene()->reportJointBreak(*joint, 250.0f);
    // The break is reported by hand and no step is run, so the recorded reports have to be
    // processed explicitly.
    GetPhysicsManager().ProcessRecordedReports();
    EXPECT_EQ((std::vector<std::string>{"Jointed(250)"}), Messages("OnJointBreak"));
    // Looked up by the ID saved earlier, because the owner is gone and its reference may no longer
    // be used.
    EXPECT_EQ(nullptr, Object::IDToPointer(ownerID));
    EXPECT_EQ(nullptr, go.QueryComponent<SphereCollider>());

    // Inactive: no message, but the joint goes all the same.
    SphereCollider& second = Add<SphereCollider>(go);
    const int secondID = second.GetInstanceID();
    go.Deactivate(kNormalDeactivate);
    // The descriptor still names the same actor, which outlives the first joint.
    joint = GetDynamicsScene()->createJoint(desc);
    joint->userData = &second;
    Log().clear();
    GetDynamicsScene()->reportJointBreak(*joint, 1.0f);
    GetPhysicsManager().ProcessRecordedReports();
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(nullptr, Object::IDToPointer(secondID));
    EXPECT_EQ(0, GetDynamicsScene()->getNbJoints());
    // The actor was created straight in the kit and belongs to no component, so nothing else would
    // release it. Both joints are already gone by then.
    GetDynamicsScene()->releaseActor(*actor);
}

TEST_F(Reports, AHingeBreaksUnderAHeavyBodyAndIsGoneAfterItsMessage)
{
    // A body hanging 1 m below a hinge to the world whose break force is
    // 100 N: 20 kg pulls 196 N, 5 kg 49 N.
    struct Case
    {
        float mass;
        bool breaks;
    } cases[] = {{20.0f, true}, {5.0f, false}};
    for (const Case& c : cases)
    {
        Log().clear();
        Tovix::GameObject& go = Keep(Listening("Lamp", Vector3f(0, 0, 0)));
        Add<SphereCollider>(go).SetRadius(0.1f);
        Rigidbody& body = Add<Rigidbody>(go);
        body.SetMass(c.mass);
        Tovix::HingeJoint& hinge = Add<Tovix::HingeJoint>(go);
        hinge.SetAnchor(Vector3f(0, 1, 0));
        hinge.SetBreakForce(100.0f);
        // Saved before stepping: in the breaking case the hinge is destroyed during the steps and
        // its reference dangles.
        const int id = hinge.GetInstanceID();
        Step(5);
        if (c.breaks)
        {
            EXPECT_EQ(1u, Messages("OnJointBreak").size());
            EXPECT_EQ(nullptr, Object::IDToPointer(id));
            EXPECT_EQ(nullptr, go.QueryComponent<Tovix::HingeJoint>());
        }
        else
        {
            EXPECT_TRUE(Messages("OnJointBreak").empty());
            // Must hold before the next line, which goes through the hinge itself.
            ASSERT_NE(nullptr, Object::IDToPointer(id));
            EXPECT_EQ(NX_JS_SIMULATING, hinge.GetNxJoint()->getState());
        }
    }
}
