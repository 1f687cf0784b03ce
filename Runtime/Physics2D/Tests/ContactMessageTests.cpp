// The contact records after each fixed step becoming enter, stay and exit
// messages of collisions and triggers, received by a native listener
// component: which objects hear what, when nothing is heard, the normal's
// side and the rule that a changed pair stops its remaining messages.
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Physics2D/PolygonCollider2D.h"

#include "Runtime/Physics2D/Collision2D.h"

#include <functional>
#include <string>
#include <vector>

using namespace physics2d_test;

namespace
{
// A class with no message handlers: nothing of its own answers the messages.
constexpr int kReceiverClassID = ClassID(WorldParticleCollider);

// One delivered message, copied into plain values while the handler runs. Nothing here points back
// to the objects, so a test may destroy them and still compare the record.
struct Heard
{
    std::string receiver; // game object name
    std::string message;
    std::string other; // the other side's collider's game object
    Vector2f normal;   // toward the receiver (collisions only)
    // Stays 0 for trigger messages, since Record fills it only from a collision.
    int points = 0;
};

// Messages stand in the order they were delivered, which the tests of exit before enter and of
// receiver order compare directly. The log outlives a single test, so the fixture clears it.
std::vector<Heard>& Log()
{
    static std::vector<Heard> log;
    return log;
}

// Run once for the first message a receiver hears.
std::function<void(Tovix::Component&)>& OnFirstMessage()
{
    static std::function<void(Tovix::Component&)> action;
    return action;
}

// The one handler behind all six messages. A trigger message carries the other Collider2D itself,
// while a collision message carries a Collision2D from which the other side has to be worked out,
// so the branch follows the type of the data and not the message ID.
void Record(void* receiver, int messageID, MessageData& data)
{
    Tovix::Component& component = *static_cast<Tovix::Component*>(receiver);
    Heard heard;
    heard.receiver = component.GetGameObject().GetName();
    heard.message = Tovix::GameObject::GetMessageHandler().MessageIDToName(messageID);
    if (data.type == ClassID(Collider2D))
        heard.other = data.GetData<Collider2D*>()->GetGameObject().GetName();
    else
    {
        const Collision2D& collision = *data.GetData<Collision2D*>();
        // One collision record serves both receivers, and m_Flipped says which side is being told.
        // Unflipped, the other side is A and the receiver stands on B's side.
        const Collider2D* other = collision.m_Flipped ? collision.m_ColliderB : collision.m_ColliderA;
        heard.other = other->GetGameObject().GetName();
        const b2Vec2 n = collision.m_WorldManifold.worldNormal;
        // Box2D's world normal points from A to B, so it already points toward an unflipped
        // receiver and is negated for a flipped one. With the ground as A and a box on it as B,
        // the box hears (0, 1) and the ground hears (0, -1).
        heard.normal = collision.m_Flipped ? Vector2f(-n.x, -n.y) : Vector2f(n.x, n.y);
        heard.points = collision.m_PointCount;
    }
    // Logged before the action below runs, so the message that sets off the action is itself
    // counted.
    Log().push_back(heard);
    if (OnFirstMessage())
    {
        std::function<void(Tovix::Component&)> action;
        // The slot is emptied before the call, so a message raised from inside the action cannot
        // run it again. The local copy keeps the callable alive while it runs.
        std::swap(action, OnFirstMessage());
        action(component);
    }
}

// The variable exists for its initializer: it stores the lambda in the support code's hook during
// static initialization, and the comma gives the bool its value. The handlers are registered only
// when that lambda is called.
const bool sReceiverHandlers = (Physics2DTestExtraHandlers() = [] {
    for (const MessageIdentifier* message : {&kCollisionEnter2D, &kCollisionStay2D, &kCollisionExit2D, &kTriggerEnter2D,
                                             &kTriggerStay2D, &kTriggerExit2D})
        Tovix::GameObject::RegisterMessageHandler(kReceiverClassID, *message, &Record, message->parameterClassId);
}, true);

class ContactMessages : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        // The log and the pending action are statics shared by the whole program. An action left
        // over from a test that stopped early would otherwise run in the next one.
        Log().clear();
        OnFirstMessage() = nullptr;
    }

    // Makes an object that can hear messages. An object from plain Make has no receiver and stays
    // silent, which the last test uses as its starting point.
    Tovix::GameObject& Listening(const char* name, const Vector3f& position)
    {
        Tovix::GameObject& go = Make(name, position);
        go.AddComponentInternal(
            static_cast<Tovix::Component*>(Object::Produce(kReceiverClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        return go;
    }

    // A static box 20 wide whose top is at y = 0.
    BoxCollider2D& Ground()
    {
        BoxCollider2D& box = Add<BoxCollider2D>(Listening("Ground", Vector3f(0, -0.5f, 0)));
        box.SetSize(Vector2f(20, 1));
        return box;
    }

    // The body and its collider sit on one object beside a single receiver. The tests count on a
    // collider 1 unit high: a centre at y = 0.5 rests on the ground.
    Rigidbody2D& Box(const char* name, const Vector3f& position)
    {
        Tovix::GameObject& go = Listening(name, position);
        Rigidbody2D& body = Add<Rigidbody2D>(go);
        Add<BoxCollider2D>(go);
        return body;
    }

    // Swaps the log out, so each call returns just what was heard since the previous one. A call
    // whose result is ignored discards messages that the next check must not count.
    static std::vector<Heard> Take()
    {
        std::vector<Heard> heard;
        std::swap(heard, Log());
        return heard;
    }

    static int Count(const std::vector<Heard>& heard, const std::string& receiver, const std::string& message)
    {
        int count = 0;
        for (const Heard& h : heard)
            count += h.receiver == receiver && h.message == message;
        return count;
    }

    // Steps until the first message arrives; the steps taken, or -1.
    static int StepUntilHeard(int limit)
    {
        // Counting starts at 1, so success is above 0 and ASSERT_GT(..., 0) catches the -1. The
        // log must be empty on entry, because an older entry would end the wait after the first
        // step.
        for (int i = 1; i <= limit; ++i)
        {
            Step();
            if (!Log().empty())
                return i;
        }
        return -1;
    }
};
} // namespace

TEST_F(ContactMessages, ABoxLandingIsEnteredOnceThenStaysThenExitsWhenLifted)
{
    Ground();
    Rigidbody2D& box = Box("Box", Vector3f(0, 1, 0));
    ASSERT_GT(StepUntilHeard(100), 0);
    const std::vector<Heard> enter = Take();
    // A rigid body and its collider on one object hear one message.
    EXPECT_EQ(2u, enter.size());
    // Together with the total of 2, one enter for each name leaves no room for a duplicate or for
    // another kind of message.
    EXPECT_EQ(1, Count(enter, "Box", "OnCollisionEnter2D"));
    EXPECT_EQ(1, Count(enter, "Ground", "OnCollisionEnter2D"));
    for (const Heard& h : enter)
    {
        EXPECT_EQ(h.receiver == "Box" ? "Ground" : "Box", h.other);
        // From the other object toward the receiver.
        EXPECT_NEAR(h.receiver == "Box" ? 1.0f : -1.0f, h.normal.y, 1e-4f) << h.receiver;
        EXPECT_GE(h.points, 1);
    }

    // The same pair is still touching one step later, so the enter must not repeat and both sides
    // turn to stay.
    Step();
    const std::vector<Heard> stay = Take();
    EXPECT_EQ(1, Count(stay, "Box", "OnCollisionStay2D"));
    EXPECT_EQ(1, Count(stay, "Ground", "OnCollisionStay2D"));
    EXPECT_EQ(2u, stay.size());

    // Resting on a static collider: stays go on after the box falls asleep.
    for (int i = 0; i < 300 && !box.IsSleeping(); ++i)
        Step();
    // The loop also ends after 300 steps, and a box still awake then would make the check below
    // prove nothing about sleep.
    ASSERT_TRUE(box.IsSleeping());
    // Drops the stays gathered while the box settled, so the count below covers exactly one step.
    Take();
    Step();
    EXPECT_EQ(1, Count(Take(), "Box", "OnCollisionStay2D"));

    // The box's bottom goes to y = 4.5, far from the ground's top at 0, so the next step has to
    // find the pair apart.
    box.GetTransform().SetPosition(Vector3f(0, 5, 0));
    Step();
    const std::vector<Heard> exit = Take();
    EXPECT_EQ(1, Count(exit, "Box", "OnCollisionExit2D"));
    EXPECT_EQ(1, Count(exit, "Ground", "OnCollisionExit2D"));
    EXPECT_EQ(2u, exit.size());
    Step();
    EXPECT_TRUE(Take().empty()) << "the exit retired the pair";
}

TEST_F(ContactMessages, AnOutlineOfSeveralPiecesIsOnePairWithOneEnter)
{
    Ground();
    // A comb: several convex pieces, most of them touching the ground at once.
    Tovix::GameObject& go = Listening("Comb", Vector3f(0, 0.6f, 0));
    Add<Rigidbody2D>(go);
    PolygonCollider2D& comb = Add<PolygonCollider2D>(go);
    // Three teeth reach down to y = -0.5, at x from -3 to -2, -1 to 0 and 1 to 2, with gaps up to
    // y = 0 between them. The object stands at 0.6, so the teeth start 0.1 above the ground and
    // land together.
    const std::vector<Vector2f> outline = {{-3, -0.5f}, {-2, -0.5f}, {-2, 0}, {-1, 0},  {-1, -0.5f}, {0, -0.5f},
                                           {0, 0},      {1, 0},      {1, -0.5f}, {2, -0.5f}, {2, 0.5f}, {-3, 0.5f}};
    comb.GetPolyForEditing().SetPoints(outline.data(), outline.size());
    comb.RefreshPoly();
    // Guards the premise: the outline must really be split into several fixtures, or a single
    // enter would say nothing about merging them into one pair.
    ASSERT_GT(comb.GetFixtures().size(), 2u);
    ASSERT_GT(StepUntilHeard(100), 0);
    const std::vector<Heard> enter = Take();
    EXPECT_EQ(1, Count(enter, "Comb", "OnCollisionEnter2D"));
    EXPECT_EQ(1, Count(enter, "Ground", "OnCollisionEnter2D"));
    EXPECT_EQ(2u, enter.size());
    for (int i = 0; i < 5; ++i)
        Step();
    Take();
    Step();
    EXPECT_EQ(1, Count(Take(), "Comb", "OnCollisionStay2D")) << "one record for the pair";
}

TEST_F(ContactMessages, TwoSleepingBodiesHearNoStayFromEachOther)
{
    Ground();
    Rigidbody2D& lower = Box("Lower", Vector3f(0, 0.5f, 0));
    // The lower box's top is at 1.0 and this one's bottom at 1.02, so a drop of 0.02 lets the
    // stack come to rest quickly.
    Rigidbody2D& upper = Box("Upper", Vector3f(0, 1.52f, 0));
    for (int i = 0; i < 400 && !(lower.IsSleeping() && upper.IsSleeping()); ++i)
        Step();
    // Both must be asleep, because the rule under test is about a pair in which neither body is
    // awake.
    ASSERT_TRUE(lower.IsSleeping() && upper.IsSleeping());
    Take();
    Step();
    const std::vector<Heard> heard = Take();
    // Lower touches both the ground and Upper, so a count of 1 instead of 2 shows that the pair of
    // sleeping bodies was left out. Upper touches nothing but Lower and hears no stay.
    EXPECT_EQ(1, Count(heard, "Lower", "OnCollisionStay2D")) << "from the static ground only";
    EXPECT_EQ(1, Count(heard, "Ground", "OnCollisionStay2D"));
    EXPECT_EQ(0, Count(heard, "Upper", "OnCollisionStay2D"));
}

TEST_F(ContactMessages, TriggersCarryTheOtherColliderAndAPassWithinOneStepIsNeverHeard)
{
    // Without gravity the ball keeps its height and its speed, so the time it spends in the gate
    // depends on the row's speed alone.
    settings->SetGravity(Vector2f(0, 0));
    BoxCollider2D& gate = Add<BoxCollider2D>(Listening("Gate", Vector3f(0, 0, 0)));
    // The gate covers x from -0.1 to 0.1. A ball of radius 0.1 at x = -0.1 covers -0.2 to 0 and so
    // overlaps it from the start.
    gate.SetSize(Vector2f(0.2f, 10));
    gate.SetIsTrigger(true);

    struct Row
    {
        float speed; // along +x from x = -0.1, overlapping the gate at the start
        // With a step of 0.02, speed 60 moves the ball 1.2, to x = 1.1, so it is out of the gate
        // by the end of the first step. Speed 2 moves it 0.04 a step, and it needs 8 steps to pass
        // x = 0.2, where it stops overlapping.
        bool heard;
    } rows[] = {{60.0f, false}, {2.0f, true}};
    for (const Row& row : rows)
    {
        Tovix::GameObject& ball = Listening("Ball", Vector3f(-0.1f, 0, 0));
        Rigidbody2D& body = Add<Rigidbody2D>(ball);
        Add<CircleCollider2D>(ball).SetRadius(0.1f);
        body.SetVelocity(Vector2f(row.speed, 0));
        Take();
        for (int i = 0; i < 60; ++i)
            Step();
        const std::vector<Heard> heard = Take();
        if (!row.heard)
        {
            // Covers both objects and every message: without a reported enter there must be no
            // lone exit either.
            EXPECT_TRUE(heard.empty()) << "speed " << row.speed;
        }
        else
        {
            EXPECT_EQ(1, Count(heard, "Ball", "OnTriggerEnter2D"));
            EXPECT_EQ(1, Count(heard, "Gate", "OnTriggerEnter2D"));
            EXPECT_EQ(1, Count(heard, "Ball", "OnTriggerExit2D"));
            EXPECT_EQ(1, Count(heard, "Gate", "OnTriggerExit2D"));
            EXPECT_GE(Count(heard, "Ball", "OnTriggerStay2D"), 1);
            for (const Heard& h : heard)
                EXPECT_EQ(h.receiver == "Ball" ? "Gate" : "Ball", h.other) << h.message;
        }
        // The next row makes another object named Ball, and the checks tell receivers apart by
        // name only.
        DestroyObjectHighLevel(&ball);
    }
}

TEST_F(ContactMessages, MovingARestingColliderByScriptStaysWithoutExitOrEnter)
{
    Ground();
    Rigidbody2D& box = Box("Box", Vector3f(0, 0.5f, 0));
    ASSERT_GT(StepUntilHeard(50), 0);
    Step(5);
    Take();
    // The move is made through the transform, not by the solver. The box then covers x from -0.25
    // to 0.75, still well inside the ground's -10 to 10, so the pair never stops touching.
    box.GetTransform().SetPosition(box.GetTransform().GetPosition() + Vector3f(0.25f, 0, 0));
    Step();
    const std::vector<Heard> heard = Take();
    EXPECT_EQ(1, Count(heard, "Box", "OnCollisionStay2D"));
    EXPECT_EQ(0, Count(heard, "Box", "OnCollisionExit2D"));
    EXPECT_EQ(0, Count(heard, "Box", "OnCollisionEnter2D"));
}

TEST_F(ContactMessages, DisablingOrDestroyingATouchingColliderEndsThePairSilently)
{
    // The first pass disables the box's collider, the second destroys its whole game object.
    for (int destroy = 0; destroy < 2; ++destroy)
    {
        BoxCollider2D& ground = Ground();
        Rigidbody2D& box = Box("Box", Vector3f(0, 0.5f, 0));
        ASSERT_GT(StepUntilHeard(50), 0);
        // A further step takes the pair past its enter, so what ends below is an established
        // contact.
        Step();
        Take();
        if (destroy)
            DestroyObjectHighLevel(&box.GetGameObject());
        else
            box.GetGameObject().QueryComponent<BoxCollider2D>()->SetEnabled(false);
        // Several steps, so that an exit reported late would be caught as well. The ground listens
        // too and must stay just as silent.
        Step(3);
        EXPECT_TRUE(Take().empty()) << (destroy ? "destroyed" : "disabled");
        DestroyObjectHighLevel(&ground.GetGameObject());
        // In the second pass the box is already gone, and its reference must not be used again.
        if (!destroy)
            DestroyObjectHighLevel(&box.GetGameObject());
    }
}

TEST_F(ContactMessages, ACallbackThatDisablesItsColliderStopsThePairOnlyWhenTheSettingSaysSo)
{
    for (bool stops : {true, false})
    {
        settings->SetChangeStopsCallbacks(stops);
        BoxCollider2D& ground = Ground();
        Rigidbody2D& box = Box("Box", Vector3f(0, 0.5f, 0));
        Take();
        // Disables the collider of whichever side hears first, between the two enters of one pair.
        // With the setting on, the second side's enter is dropped and 1 message remains; with it
        // off, both are delivered.
        OnFirstMessage() = [](Tovix::Component& receiver) {
            receiver.GetGameObject().QueryComponent<BoxCollider2D>()->SetEnabled(false);
        };
        ASSERT_GT(StepUntilHeard(50), 0);
        const std::vector<Heard> heard = Take();
        EXPECT_EQ(stops ? 1u : 2u, heard.size()) << (stops ? "stops" : "goes on");
        Step(2);
        EXPECT_TRUE(Take().empty()) << "no exit after the disabling";
        DestroyObjectHighLevel(&ground.GetGameObject());
        DestroyObjectHighLevel(&box.GetGameObject());
    }
}

TEST_F(ContactMessages, APairThatEndsAndBeginsAgainBetweenReportsHearsTheExitFirst)
{
    struct Row
    {
        bool trigger;
        std::vector<float> heights; // one solver step at each, with no report between
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {false, {10, 0.5f}, {"OnCollisionExit2D", "OnCollisionEnter2D"}},
        {true, {10, 0.5f}, {"OnTriggerExit2D", "OnTriggerEnter2D"}},
        {false, {10, 0.5f, 10}, {"OnCollisionExit2D"}},
    };
    Ground();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.expected.front() + " after " + std::to_string(row.heights.size()) + " steps");
        Rigidbody2D& box = Box("Box", Vector3f(0, 0.5f, 0));
        box.GetGameObject().QueryComponent<BoxCollider2D>()->SetIsTrigger(row.trigger);
        ASSERT_GT(StepUntilHeard(5), 0);
        Step();
        Take();
        // Moves the solver body and steps the solver world directly. That skips the reporting done
        // by the fixture's Step, so contacts begin and end here with nobody told.
        for (float y : row.heights)
        {
            box.GetBody()->SetTransform(b2Vec2(0, y), 0.0f);
            // Removes the speed gained by falling, so that the box stays near the height it was
            // just given.
            box.GetBody()->AssignLinearVelocity(b2Vec2(0, 0));
            World().Step(0.02f, 8, 3);
        }
        // The first reporting step since the moves; everything the pair went through has to come
        // out here.
        Step();
        std::vector<std::string> heard;
        // The ground hears its own copy of these messages, so only the box's are compared, in
        // order.
        for (const Heard& h : Take())
            if (h.receiver == "Box")
                heard.push_back(h.message);
        EXPECT_EQ(row.expected, heard);
        DestroyObjectHighLevel(&box.GetGameObject());
        Take();
    }
}

// Whether an object has a receiver is remembered between reports: changing
// the component list or switching the class's delivery must show in the next
// report, with the same receivers in list order.
TEST_F(ContactMessages, ReceiversFollowTheComponentListAndDeliveryBetweenReports)
{
    settings->SetGravity(Vector2f(0, 0));
    Tovix::GameObject& gate = Make("Gate", Vector3f(0, 0, 0));
    BoxCollider2D& trigger = Add<BoxCollider2D>(gate);
    trigger.SetSize(Vector2f(2, 2));
    trigger.SetIsTrigger(true);
    // The ball sits at the gate's centre without gravity, so the overlap lasts for the whole test
    // and every later step owes a stay.
    Tovix::GameObject& ball = Make("Ball", Vector3f(0, 0, 0));
    Add<Rigidbody2D>(ball);
    Add<CircleCollider2D>(ball).SetRadius(0.1f);
    Step(3);
    EXPECT_TRUE(Take().empty()) << "nobody listens yet";

    auto addReceiver = [](Tovix::GameObject& go) {
        Tovix::Component* receiver =
            static_cast<Tovix::Component*>(Object::Produce(kReceiverClassID, 0, kMemBaseObject, kCreateObjectDefault));
        go.AddComponentInternal(receiver);
        return receiver;
    };
    // Lists the receivers of stays in delivery order, with a name repeated for each receiver on
    // that object.
    auto stays = [](const std::vector<Heard>& heard) {
        std::vector<std::string> receivers;
        for (const Heard& h : heard)
            if (h.message == "OnTriggerStay2D")
                receivers.push_back(h.receiver);
        return receivers;
    };
    typedef std::vector<std::string> Names;

    // The enter has already passed unheard, so this receiver joins a running overlap and its first
    // message is a stay.
    Tovix::Component* first = addReceiver(gate);
    Step();
    EXPECT_EQ(Names({"Gate"}), stays(Take()));

    addReceiver(ball);
    Tovix::Component* second = addReceiver(gate);
    Step();
    // The gate's collider is older: its side hears first, each receiver once.
    EXPECT_EQ(Names({"Gate", "Gate", "Ball"}), stays(Take()));

    MessageHandler& handler = Tovix::GameObject::GetMessageHandler();
    // The switch is for the class and the message, so it silences the receivers on both objects at
    // once.
    handler.SetMessageHandled(kReceiverClassID, kTriggerStay2D.messageID, false);
    Step();
    EXPECT_TRUE(stays(Take()).empty()) << "delivery switched off";
    handler.SetMessageHandled(kReceiverClassID, kTriggerStay2D.messageID, true);
    Step();
    EXPECT_EQ(Names({"Gate", "Gate", "Ball"}), stays(Take())) << "and on again";

    // Only the two receiver components go. The gate and its trigger remain, so the ball's side
    // must still be told.
    DestroyObjectHighLevel(first);
    DestroyObjectHighLevel(second);
    Step();
    EXPECT_EQ(Names({"Ball"}), stays(Take())) << "removed receivers hear nothing";
}
