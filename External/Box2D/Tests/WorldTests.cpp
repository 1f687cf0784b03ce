/*
 * Exercises b2World through its public calls: construction, locking, destruction order, sleeping,
 * queries, ray casts, origin shifts, sensors and debug drawing. WorldTest gives each test its own
 * world, and the tests fill it with a few bodies and then step or query it. What the world does
 * inside a call is observed through callback objects that record fixtures, events or draw calls,
 * which are compared with expected lists afterwards. Several of those lists depend on creation
 * order, because Box2D puts new bodies and fixtures at the head of their lists.
 */
#include "External/Box2D/Tests/Box2DWorldSupport.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2ChainShape.h"
#include "External/Box2D/Box2D/Common/b2Draw.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2RevoluteJoint.h"

#include <algorithm>

using namespace Box2DTest;

namespace
{
class WorldTest : public SolverTest
{
protected:
    // GoogleTest builds a new fixture object for each test, so no body, listener or setting
    // carries over from one test to the next.
    std::unique_ptr<b2World> world = MakeWorld();
};

TEST_F(WorldTest, StartsEmptyWithItsConstructionValues)
{
    // A world of its own, so that the gravity checked below is one passed to the constructor here.
    b2World fresh(b2Vec2(1.0f, -9.0f));
    EXPECT_EQ(fresh.GetGravity(), b2Vec2(1.0f, -9.0f));
    EXPECT_TRUE(fresh.GetAllowSleeping());
    EXPECT_TRUE(fresh.GetWarmStarting());
    EXPECT_TRUE(fresh.GetContinuousPhysics());
    EXPECT_FALSE(fresh.GetSubStepping());
    EXPECT_FALSE(fresh.IsLocked());
    EXPECT_EQ(fresh.GetBodyList(), nullptr);
    EXPECT_EQ(fresh.GetJointList(), nullptr);
    EXPECT_EQ(fresh.GetContactList(), nullptr);
    EXPECT_EQ(fresh.GetBodyCount(), 0);
    EXPECT_EQ(fresh.GetJointCount(), 0);
    EXPECT_EQ(fresh.GetContactCount(), 0);
    EXPECT_EQ(fresh.GetProxyCount(), 0);
    EXPECT_EQ(fresh.GetTreeHeight(), 0);
    // No step has run yet, so the timings are still zero.
    EXPECT_EQ(fresh.GetProfile().step, 0.0f);
    EXPECT_EQ(fresh.GetProfile().solveTOI, 0.0f);
    EXPECT_EQ(fresh.GetContactManager().m_contactFilter, &b2_defaultFilter);
    EXPECT_EQ(fresh.GetContactManager().m_contactListener, &b2_defaultListener);
    // The stack allocator serves the solver during a step and has not been used so far.
    EXPECT_EQ(fresh.GetStackAllocator().GetMaxAllocation(), 0);

    // Bodies go to the head of the list.
    b2Body* first = AddBody(&fresh, b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    b2Body* second = AddBody(&fresh, b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(fresh.GetBodyList(), second);
    EXPECT_EQ(second->GetNext(), first);
    EXPECT_EQ(fresh.GetBodyCount(), 2);
    EXPECT_EQ(first->GetWorld(), &fresh);

    // Gravity is a plain write: it wakes nothing.
    b2Body* sleeper = AddBody(&fresh, b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    sleeper->SetAwakeState(false);
    fresh.SetGravity(b2Vec2(0.0f, -1.0f));
    EXPECT_FALSE(sleeper->IsAwake());
}

TEST_F(WorldTest, ALockedWorldRefusesChanges)
{
    AddGround(world.get());
    // With a half height of 0.5 the lower side lies at y = -0.01. The box already overlaps the
    // ground, so the first step begins a contact and runs the callback.
    b2Body* box = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.49f));
    b2Fixture* boxFixture = AddBoxShape(box, 0.5f, 0.5f);
    b2Body* other = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(5.0f, 5.0f));
    b2RevoluteJointDef jointDef;
    jointDef.Initialize(box, other, b2Vec2(2.0f, 2.0f));
    b2Joint* joint = world->CreateJoint(&jointDef);

    // Tries to change the world from inside a contact callback, which runs while Step holds the
    // lock. Calls that create something answer with null; the others return without doing
    // anything, so their refusal shows only in the checks made after the step. The pointers are
    // borrowed and have to be filled in before the listener is installed.
    struct Locker : b2ContactListener
    {
        void BeginContact(b2Contact*) override
        {
            EXPECT_TRUE(world->IsLocked());
            b2BodyDef def;
            EXPECT_EQ(world->CreateBody(&def), nullptr);
            world->DestroyBody(other);
            b2PolygonShape shape;
            shape.SetAsBox(1.0f, 1.0f);
            EXPECT_EQ(box->CreateFixture(&shape, 1.0f), nullptr);
            box->DestroyFixture(fixture);
            EXPECT_EQ(world->CreateJoint(jointDef), nullptr);
            world->DestroyJoint(joint);
            box->SetType(b2BodyType::kStatic);
            box->SetTransform(b2Vec2(10.0f, 10.0f), 1.0f);
            box->SetActive(false);
            box->SetMassData(100.0f, b2Vec2(0.0f, 0.0f), 1.0f);
            world->ShiftOrigin(b2Vec2(100.0f, 0.0f));
            ++calls;
        }
        b2World* world;
        b2Body* box;
        b2Body* other;
        b2Fixture* fixture;
        const b2JointDef* jointDef;
        b2Joint* joint;
        int calls = 0;
    } locker;
    locker.world = world.get();
    locker.box = box;
    locker.other = other;
    locker.fixture = boxFixture;
    locker.jointDef = &jointDef;
    locker.joint = joint;
    world->SetContactListener(&locker);

    StepWorld(world.get());
    // Shows that the callback did run. Without this the checks below would hold simply because
    // nothing had been tried.
    ASSERT_EQ(locker.calls, 1);
    EXPECT_FALSE(world->IsLocked());
    // The ground, the box and the other body: none was added or destroyed.
    EXPECT_EQ(world->GetBodyCount(), 3);
    EXPECT_EQ(world->GetJointCount(), 1);
    EXPECT_EQ(box->GetFixtureCount(), 1);
    EXPECT_EQ(box->GetType(), b2BodyType::kDynamic);
    EXPECT_TRUE(box->IsActive());
    // SetTransform asked for x = 10.
    EXPECT_LT(box->GetPosition().x, 1.0f);
    // A 1 m by 1 m box of density 1 has a mass of 1 kg; SetMassData asked for 100.
    EXPECT_EQ(box->GetMass(), 1.0f);
    EXPECT_EQ(world->GetContactCount(), 1);
}

TEST_F(WorldTest, JointsWithoutCollideConnectedFilterTheirBodiesContacts)
{
    for (bool collideConnected : {false, true})
    {
        SCOPED_TRACE(collideConnected);
        auto scene = MakeWorld();
        b2Body* a = AddBody(scene.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
        // Two half widths of 0.5 at a distance of 0.9 overlap by 0.1, so a contact forms before
        // the joint exists.
        b2Body* b = AddBody(scene.get(), b2BodyType::kDynamic, b2Vec2(0.9f, 0.0f));
        AddBoxShape(a, 0.5f, 0.5f);
        b2Fixture* fixtureB = AddBoxShape(b, 0.5f, 0.5f);
        StepWorld(scene.get());
        ASSERT_EQ(scene->GetContactCount(), 1);

        b2RevoluteJointDef def;
        def.Initialize(a, b, b2Vec2(0.45f, 0.0f));
        // When false, creating the joint marks the contact between the two bodies for filtering,
        // and the next collide pass removes it.
        def.collideConnected = collideConnected;
        b2Joint* joint = scene->CreateJoint(&def);
        EXPECT_EQ(scene->GetContactCount(), 1); // until the next collide pass
        StepWorld(scene.get());
        EXPECT_EQ(scene->GetContactCount(), collideConnected ? 1 : 0);

        // Destroying the joint creates nothing by itself: the pair forms again
        // when the broad phase next reports it.
        scene->DestroyJoint(joint);
        // Destroying a joint wakes the bodies it held.
        EXPECT_TRUE(a->IsAwake());
        // Neither box leaves its fat box in these steps, so the broad phase has no moved proxy to
        // report and the filtered pair stays absent.
        StepWorld(scene.get(), 3);
        EXPECT_EQ(scene->GetContactCount(), collideConnected ? 1 : 0);
        // Refilter touches the fixture's proxies, which makes the broad phase report their pairs
        // again in the next step.
        fixtureB->Refilter();
        StepWorld(scene.get());
        EXPECT_EQ(scene->GetContactCount(), 1);
    }
}

TEST_F(WorldTest, DestroyBodyGoesJointsContactsFixtures)
{
    std::vector<std::string> events;
    // Serves as both listeners, so ended contacts, joints and fixtures land in one list and their
    // relative order can be compared.
    struct Listener : b2ContactListener, b2DestructionListener
    {
        void EndContact(b2Contact* contact) override { events->push_back("end " + PairName(contact)); }
        void JointWillBeDestroyed(b2Joint*) override { events->push_back("joint"); }
        void FixtureWillBeDestroyed(b2Fixture* fixture) override { events->push_back("fixture " + NameOf(fixture)); }
        std::vector<std::string>* events;
    } listener;
    listener.events = &events;
    world->SetContactListener(&listener);
    world->SetDestructionListener(&listener);

    TestCollider ground("ground"), first("first"), second("second");
    b2Body* groundBody = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, -1.0f));
    AddBoxShape(groundBody, 5.0f, 1.0f, FixtureSettings{0.0f, 0.2f, 0.0f, false, &ground});
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.49f));
    AddBoxShape(body, 0.5f, 0.5f, FixtureSettings{1.0f, 0.2f, 0.0f, false, &first});
    b2CircleShape circle;
    circle.m_radius = 0.25f;
    // Two metres above the body's origin, clear of the ground: only the box shape makes a contact.
    circle.m_p.Set(0.0f, 2.0f);
    AddShape(body, circle, FixtureSettings{1.0f, 0.2f, 0.0f, false, &second});
    b2RevoluteJointDef def;
    def.Initialize(groundBody, body, b2Vec2(3.0f, 3.0f));
    // The joint links the ground and the body, so without this their contact would be filtered out
    // and no end event could follow.
    def.collideConnected = true;
    world->CreateJoint(&def);
    StepWorld(world.get());
    ASSERT_EQ(world->GetContactCount(), 1);

    world->DestroyBody(body);
    // Joints go first, then contacts, then fixtures. The circle was added last and stands at the
    // head of the fixture list, so it goes before the box.
    EXPECT_EQ(events, (std::vector<std::string>{"joint", "end ground/first", "fixture second", "fixture first"}));
    EXPECT_EQ(world->GetBodyCount(), 1);
    EXPECT_EQ(world->GetJointCount(), 0);
    EXPECT_EQ(world->GetContactCount(), 0);
    // The proxy of the ground's box is the one left.
    EXPECT_EQ(world->GetProxyCount(), 1);
    // The surviving body must drop its links to the destroyed joint and contact, or its lists
    // would point at freed memory.
    EXPECT_EQ(groundBody->GetJointList(), nullptr);
    EXPECT_EQ(groundBody->GetContactList(), nullptr);
    EXPECT_EQ(world->GetBodyList(), groundBody);
    EXPECT_EQ(groundBody->GetNext(), nullptr);
}

TEST_F(WorldTest, SwitchingSleepOffWakesEveryBody)
{
    b2Body* a = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    b2Body* b = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(5.0f, 0.0f));
    a->SetAwakeState(false);
    b->SetAwakeState(false);
    // Sleeping is already allowed, so this changes nothing and must not wake anybody.
    world->SetAllowSleeping(true);
    EXPECT_FALSE(a->IsAwake());
    world->SetAllowSleeping(false);
    EXPECT_TRUE(a->IsAwake());
    EXPECT_TRUE(b->IsAwake());
    EXPECT_FALSE(world->GetAllowSleeping());

    // Without sleep a resting body stays awake.
    StepWorld(world.get(), 120);
    // Two seconds at rest are well beyond the half second after which Box2D lets a body sleep.
    EXPECT_TRUE(a->IsAwake());
}

TEST_F(WorldTest, QueryAABBReportsFatBoxesUntilTheCallbackStops)
{
    struct Collector : b2QueryCallback
    {
        bool ReportFixture(b2Fixture* fixture) override
        {
            found.push_back(fixture);
            // True asks for more. With a limit of 1 the first fixture makes this 1 < 1, which is
            // false and ends the query.
            return static_cast<int>(found.size()) < limit;
        }
        std::vector<b2Fixture*> found;
        // Far more than these scenes hold, so by default a query runs to its end.
        int limit = 1000;
    };

    b2Body* body = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    b2Fixture* box = AddBoxShape(body, 0.5f, 0.5f);
    b2ChainShape chainShape;
    const b2Vec2 points[] = {b2Vec2(10.0f, 0.0f), b2Vec2(11.0f, 0.0f), b2Vec2(12.0f, 0.0f)};
    // Three points make two edges, and each edge is a child with its own proxy.
    chainShape.CreateChain(points, 3);
    b2Fixture* chain = AddShape(body, chainShape);

    // Outside the box (and its skin) but inside its fat box.
    Collector nearBox;
    // The box ends at x = 0.5 and its fat box about 0.1 further out. This query lies around 0.56,
    // inside that margin; the next one at 0.7 lies beyond it. A reported fixture is therefore a
    // candidate and need not touch the queried area.
    world->QueryAABB(&nearBox, MakeBox(0.56f, 0.0f, 0.01f, 0.01f));
    EXPECT_EQ(nearBox.found, std::vector<b2Fixture*>{box});
    Collector farAway;
    world->QueryAABB(&farAway, MakeBox(0.7f, 0.0f, 0.01f, 0.01f));
    EXPECT_TRUE(farAway.found.empty());

    // A chain is reported once per child.
    Collector chainChildren;
    world->QueryAABB(&chainChildren, MakeBox(11.0f, 0.0f, 2.0f, 1.0f));
    EXPECT_EQ(chainChildren.found, (std::vector<b2Fixture*>{chain, chain}));

    Collector first;
    first.limit = 1;
    // Reaches the box and both chain children, so it is the limit that keeps the count at one.
    world->QueryAABB(&first, MakeBox(5.0f, 0.0f, 10.0f, 1.0f));
    EXPECT_EQ(first.found.size(), 1u);
}

TEST_F(WorldTest, RayCastIsSteeredByTheCallbacksAnswer)
{
    struct Hit
    {
        b2Fixture* fixture;
        b2Vec2 point;
        b2Vec2 normal;
        float fraction;
    };
    // An answer that stands for "the hit's own fraction".
    const float kClip = 2.0f;
    // Records each reported hit and steers the cast with a fixed answer, or with the hit's own
    // fraction when the answer equals the clip marker. Hits are stored in the order the tree
    // reports them, which need not be the order along the ray.
    struct Steered : b2RayCastCallback
    {
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
        {
            hits.push_back({fixture, point, normal, fraction});
            // An exact comparison is enough: both sides hold the same constant, copied without
            // arithmetic.
            if (answer == clip)
                return fraction;
            return answer;
        }
        float answer = 1.0f;
        float clip = 0.0f;
        std::vector<Hit> hits;
    };

    std::vector<b2Fixture*> boxes;
    for (float x : {2.0f, 4.0f, 6.0f})
    {
        b2Body* body = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(x, 0.0f));
        boxes.push_back(AddBoxShape(body, 0.5f, 0.5f));
    }
    const b2Vec2 p1(0.0f, 0.0f), p2(10.0f, 0.0f);

    struct Row
    {
        const char* name;
        float answer;
        // A range, because clipping depends on the tree's order: one hit if the nearest box is
        // visited first, up to three if the farthest is.
        size_t minHits, maxHits;
    };
    const Row rows[] = {
        {"1 goes on unclipped", 1.0f, 3, 3},
        {"-1 ignores each fixture", -1.0f, 3, 3},
        {"0 ends the cast", 0.0f, 1, 1},
        {"the fraction clips to the closest", kClip, 1, 3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Steered callback;
        callback.answer = row.answer;
        // Set for every row. With the default of 0 the row that answers 0 would match the marker
        // and clip the ray instead of ending the cast.
        callback.clip = kClip;
        world->RayCast(&callback, p1, p2);
        EXPECT_GE(callback.hits.size(), row.minHits);
        EXPECT_LE(callback.hits.size(), row.maxHits);
        for (const Hit& hit : callback.hits)
        {
            // The fraction is measured along the original p1 to p2, even after the ray was
            // clipped.
            b2Vec2 expected = (1.0f - hit.fraction) * p1 + hit.fraction * p2;
            EXPECT_NEAR(hit.point.x, expected.x, 1e-5f);
            // The ray runs towards +x and enters through the left sides, whose normals point back
            // at it.
            EXPECT_NEAR(hit.normal.x, -1.0f, 1e-6f);
        }
        if (row.answer == kClip)
        {
            // Each answer shortens the ray to the hit just reported, so a later hit can only be
            // closer and the last one is the closest.
            EXPECT_EQ(callback.hits.back().fixture, boxes[0]);
            // The first box begins at 2 - 0.5 = 1.5, and 1.5 of 10 m is 0.15.
            EXPECT_NEAR(callback.hits.back().fraction, 0.15f, 1e-6f);
        }
    }
}

TEST_F(WorldTest, ShiftOriginMovesBodiesAndTheirProxies)
{
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(105.0f, 3.0f));
    AddBoxShape(body, 0.5f, 0.5f);
    b2Body* anchor = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(100.0f, 3.0f));
    b2RevoluteJointDef def;
    def.Initialize(anchor, body, b2Vec2(102.0f, 3.0f));
    b2Joint* joint = world->CreateJoint(&def);

    // The given point becomes the new origin, so it is subtracted from world positions: 105 - 100
    // = 5.
    world->ShiftOrigin(b2Vec2(100.0f, 0.0f));
    EXPECT_EQ(body->GetPosition(), b2Vec2(5.0f, 3.0f));
    EXPECT_EQ(body->GetWorldCenter(), b2Vec2(5.0f, 3.0f));
    // The start of the sweep has to move too, or continuous collision would see the body travel
    // 100 m.
    EXPECT_EQ(body->GetSweep().startCenter, b2Vec2(5.0f, 3.0f));
    // The anchors are stored relative to their bodies and follow them: 102 - 100 = 2.
    EXPECT_NEAR(joint->GetAnchorA().x, 2.0f, 1e-5f);
    EXPECT_NEAR(joint->GetAnchorB().x, 2.0f, 1e-5f);

    struct Count : b2QueryCallback
    {
        bool ReportFixture(b2Fixture*) override
        {
            ++found;
            return true;
        }
        int found = 0;
    } atNew, atOld;
    world->QueryAABB(&atNew, MakeBox(5.0f, 3.0f, 0.1f, 0.1f));
    world->QueryAABB(&atOld, MakeBox(105.0f, 3.0f, 0.1f, 0.1f));
    // The tree was shifted along with the bodies. The anchor body has no fixture, so the box is
    // the one thing to find.
    EXPECT_EQ(atNew.found, 1);
    EXPECT_EQ(atOld.found, 0);
}

TEST_F(WorldTest, ASensorReportsAtTheSolvedPositions)
{
    RecordingListener listener;
    world->SetContactListener(&listener);
    TestCollider sensor("sensor"), ball("ball");
    b2Body* sensorBody = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    AddBoxShape(sensorBody, 1.0f, 1.0f, FixtureSettings{0.0f, 0.2f, 0.0f, true, &sensor});
    b2Body* ballBody = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(-5.0f, 0.0f));
    AddCircleShape(ballBody, 0.25f, FixtureSettings{1.0f, 0.2f, 0.0f, false, &ball});
    // 6 m/s is 0.1 m per step. The 1.26 m used below is the sensor's half width of 1, the ball's
    // radius of 0.25 and the polygon's skin of 0.01.
    ballBody->AssignLinearVelocity(b2Vec2(6.0f, 0.0f));
    for (int step = 1; step <= 100; ++step)
    {
        // Set before stepping, so that events raised during the step carry its number.
        listener.step = step;
        StepWorld(world.get());
    }
    // The ball touches at x = -1.26 (after step 37.4) and leaves at 1.26
    // (step 62.6): each is reported in the step that gets there.
    EXPECT_EQ(listener.StepOf("Begin sensor/ball"), 38);
    // 6.26 m at 0.1 m per step is 62.6 steps. Sensing at the positions from before the solve would
    // report both events one step later.
    EXPECT_EQ(listener.StepOf("End sensor/ball"), 63);
}

TEST_F(WorldTest, AZeroStepCollidesAndSensesButDoesNotSolve)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    RecordingListener listener;
    world->SetContactListener(&listener);
    TestCollider ground("ground"), box("box"), sensor("sensor");
    b2Body* groundBody = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, -1.0f));
    AddBoxShape(groundBody, 5.0f, 1.0f, FixtureSettings{0.0f, 0.2f, 0.0f, false, &ground});
    b2Body* boxBody = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.49f));
    AddBoxShape(boxBody, 0.5f, 0.5f, FixtureSettings{1.0f, 0.2f, 0.0f, false, &box});
    // The sensor spans y = 0.75 to 1.25 and the box reaches 0.99, so they overlap from the start.
    b2Body* sensorBody = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 1.0f));
    AddBoxShape(sensorBody, 0.25f, 0.25f, FixtureSettings{0.0f, 0.2f, 0.0f, true, &sensor});

    world->Step(0.0f, 8, 3);
    // The sensor's begin event comes ahead of those of the solid contact.
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"Begin box/sensor", "Begin ground/box", "Pre ground/box"}));
    // A position solve would have pushed the box out of its 1 cm overlap with the ground. Exact
    // equality shows that none ran.
    EXPECT_EQ(boxBody->GetPosition(), b2Vec2(0.0f, 0.49f));
    EXPECT_EQ(boxBody->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(world->GetProfile().solve, 0.0f);

    // A sensor moved away between zero steps is let go by the sensor pass.
    listener.events.clear();
    sensorBody->SetTransform(b2Vec2(0.0f, 3.0f), 0.0f);
    world->Step(0.0f, 8, 3);
    // The ground contact goes on touching: it gets no second begin event, only the pre-solve call
    // that comes with each collide pass.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"End box/sensor", "Pre ground/box"}));
}

// The draw calls as text.
class RecordingDraw : public b2Draw
{
public:
    void DrawPolygonOutline(const b2Vec2*, int32 count, const b2Color& color) override
    {
        Add("outline", count, color);
    }
    void DrawPolygonFilled(const b2Vec2*, int32 count, const b2Color& color) override
    {
        Add("polygon", count, color);
    }
    void DrawCircleOutline(const b2Vec2&, float radius, const b2Color& color) override
    {
        // The radius is written in whole hundredths, so 0.5 appears as 50.
        Add("ring", int(radius * 100.0f), color);
    }
    void DrawCircleFilled(const b2Vec2&, float radius, const b2Vec2&, const b2Color& color) override
    {
        Add("circle", int(radius * 100.0f), color);
    }
    void DrawLineSegment(const b2Vec2&, const b2Vec2&, const b2Color& color) override { Add("segment", 2, color); }
    void DrawTransformAxes(const b2Transform&) override { calls.push_back("axes"); }

    // Turns a call into text such as "polygon 4 (0.9 0.7 0.7)". Colours keep one decimal, so the
    // expected strings do not depend on small float differences.
    void Add(const char* kind, int count, const b2Color& color)
    {
        char text[96];
        snprintf(text, sizeof(text), "%s %d (%.1f %.1f %.1f)", kind, count, double(color.r), double(color.g),
                 double(color.b));
        calls.push_back(text);
    }

    std::vector<std::string> calls;
};

TEST_F(WorldTest, DebugDrawingFollowsTheFlags)
{
    RecordingDraw draw;
    world->DrawDebugData(); // no draw installed: nothing happens
    world->SetDebugDraw(&draw);

    // Bodies are drawn from the head of the list, so the calls come in the reverse of the order in
    // which they are created here.
    b2Body* ground = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    b2ChainShape chain;
    const b2Vec2 points[] = {b2Vec2(-2.0f, 0.0f), b2Vec2(0.0f, 0.0f), b2Vec2(2.0f, 0.0f)};
    chain.CreateChain(points, 3);
    AddShape(ground, chain);
    b2Body* kinematic = AddBody(world.get(), b2BodyType::kKinematic, b2Vec2(0.0f, 5.0f));
    AddEdgeShape(kinematic, b2Vec2(-1.0f, 0.0f), b2Vec2(1.0f, 0.0f));
    b2Body* sleeper = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(3.0f, 3.0f));
    AddCircleShape(sleeper, 0.5f);
    sleeper->SetAwakeState(false);
    b2Body* awake = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(-3.0f, 3.0f));
    AddBoxShape(awake, 0.5f, 0.5f);
    b2Body* inactive = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(-6.0f, 3.0f));
    AddBoxShape(inactive, 0.5f, 0.5f);
    // An inactive body keeps its shape and is still drawn, in a colour of its own, but it has no
    // proxy in the broad phase.
    inactive->SetActive(false);
    b2RevoluteJointDef def;
    def.Initialize(ground, awake, b2Vec2(-3.0f, 2.0f));
    world->CreateJoint(&def);

    draw.SetFlags(b2Draw::kDrawShapes);
    world->DrawDebugData();
    // The chain is drawn child by child, a segment and a vertex ring of radius 0.05 for each of
    // its two edges.
    EXPECT_EQ(draw.calls, (std::vector<std::string>{
                              "polygon 4 (0.5 0.5 0.3)", // inactive
                              "polygon 4 (0.9 0.7 0.7)", // awake
                              "circle 50 (0.6 0.6 0.6)", // asleep
                              "segment 2 (0.5 0.5 0.9)", // kinematic
                              "segment 2 (0.5 0.9 0.5)", "ring 5 (0.5 0.9 0.5)", // static chain
                              "segment 2 (0.5 0.9 0.5)", "ring 5 (0.5 0.9 0.5)",
                          }));

    draw.calls.clear();
    draw.SetFlags(b2Draw::kDrawJoints | b2Draw::kDrawPairs);
    world->DrawDebugData();
    // A revolute joint is drawn as three segments: from each body to its anchor and between the
    // anchors. No step has run, so there are no contacts and the pairs flag adds nothing.
    EXPECT_EQ(draw.calls, (std::vector<std::string>{"segment 2 (0.5 0.8 0.8)", "segment 2 (0.5 0.8 0.8)",
                                                    "segment 2 (0.5 0.8 0.8)"}));

    draw.calls.clear();
    draw.SetFlags(b2Draw::kDrawBoundingBoxes | b2Draw::kDrawCentersOfMass);
    world->DrawDebugData();
    // One fat box per proxy of the active bodies (the chain has two), then
    // the centres of all five bodies.
    std::vector<std::string> expected(5, "outline 4 (0.9 0.3 0.9)");
    // The five boxes are the chain's two, the kinematic edge, the sleeping circle and the awake
    // box. The inactive body has no fat box, but its centre is drawn all the same.
    expected.insert(expected.end(), 5, "axes");
    EXPECT_EQ(draw.calls, expected);
}
}
