/*
 * Exercises contacts at two levels. Some tests create, update and destroy a contact by hand with a
 * block allocator of their own, to look at the class chosen, the stored fixture order and the
 * impulses carried over. The others build bodies in a world, step it, and read the contact list,
 * the sleep state of the bodies or the events a listener saw. Several of those use a zero-length
 * step, which finds and evaluates contacts without letting the bodies move.
 */
#include "External/Box2D/Tests/Box2DWorldSupport.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2ChainShape.h"
#include "External/Box2D/Box2D/Common/b2BlockAllocator.h"
#include "External/Box2D/Box2D/Dynamics/Contacts/b2ShapeContacts.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2RevoluteJoint.h"

#include <typeinfo>

using namespace Box2DTest;

namespace
{
// The test framework builds a new fixture object for every test, so each one starts with an empty
// world. Bodies and fixtures are held as raw pointers and belong to that world.
class ContactTest : public SolverTest
{
protected:
    std::unique_ptr<b2World> world = MakeWorld();
};

// One fixture of every shape type on its own body, all at the origin.
struct ShapeSet
{
    explicit ShapeSet(b2World* world)
    {
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        b2EdgeShape edge;
        edge.Set(b2Vec2(-1.0f, 0.0f), b2Vec2(1.0f, 0.0f));
        b2PolygonShape polygon;
        polygon.SetAsBox(0.5f, 0.5f);
        b2ChainShape chain;
        const b2Vec2 points[] = {b2Vec2(-1.0f, 0.1f), b2Vec2(0.0f, -0.1f), b2Vec2(1.0f, 0.1f)};
        chain.CreateChain(points, 3);
        // The order has to follow the numeric order of b2Shape::Type, because the tests look
        // fixtures up by type; a shape out of place would pair the wrong classes with the wrong
        // rows.
        const b2Shape* shapes[] = {&circle, &edge, &polygon, &chain};
        for (int i = 0; i < b2Shape::kTypeCount; ++i)
            fixtures[i] = AddShape(AddBody(world, b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f)), *shapes[i]);
    }
    b2Fixture* fixtures[b2Shape::kTypeCount];
};

// Create picks the contact class from the two shape types and may exchange the fixtures, so that
// the class finds its own first shape as fixture A. A circle given with a polygon, for example,
// comes back with the polygon as A. Pairs of edges and chains have no class and give null.
TEST_F(ContactTest, RegistryPicksTheClassAndPutsItsFirstShapeAsFixtureA)
{
    ShapeSet set(world.get());
    b2BlockAllocator allocator;
    struct Row
    {
        b2Shape::Type typeA, typeB;
        const std::type_info* contactClass; // null: no contact
        // Not read in the rows without a contact, where the loop moves on first.
        b2Shape::Type storedA;
    };
    const Row rows[] = {
        {b2Shape::kCircle, b2Shape::kCircle, &typeid(b2CircleContact), b2Shape::kCircle},
        {b2Shape::kCircle, b2Shape::kPolygon, &typeid(b2PolygonAndCircleContact), b2Shape::kPolygon},
        {b2Shape::kPolygon, b2Shape::kCircle, &typeid(b2PolygonAndCircleContact), b2Shape::kPolygon},
        {b2Shape::kPolygon, b2Shape::kPolygon, &typeid(b2PolygonContact), b2Shape::kPolygon},
        {b2Shape::kCircle, b2Shape::kEdge, &typeid(b2EdgeAndCircleContact), b2Shape::kEdge},
        {b2Shape::kPolygon, b2Shape::kEdge, &typeid(b2EdgeAndPolygonContact), b2Shape::kEdge},
        {b2Shape::kEdge, b2Shape::kPolygon, &typeid(b2EdgeAndPolygonContact), b2Shape::kEdge},
        {b2Shape::kCircle, b2Shape::kChain, &typeid(b2ChainAndCircleContact), b2Shape::kChain},
        {b2Shape::kChain, b2Shape::kPolygon, &typeid(b2ChainAndPolygonContact), b2Shape::kChain},
        {b2Shape::kPolygon, b2Shape::kChain, &typeid(b2ChainAndPolygonContact), b2Shape::kChain},
        {b2Shape::kEdge, b2Shape::kEdge, nullptr, b2Shape::kEdge},
        {b2Shape::kEdge, b2Shape::kChain, nullptr, b2Shape::kEdge},
        {b2Shape::kChain, b2Shape::kEdge, nullptr, b2Shape::kEdge},
        {b2Shape::kChain, b2Shape::kChain, nullptr, b2Shape::kEdge},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.typeA) + " with " + std::to_string(row.typeB));
        b2Fixture* a = set.fixtures[row.typeA];
        b2Fixture* b = set.fixtures[row.typeB];
        // The chain's second child, so that the index travels with its fixture.
        int32 indexA = row.typeA == b2Shape::kChain ? 1 : 0;
        int32 indexB = row.typeB == b2Shape::kChain ? 1 : 0;
        b2Contact* contact = b2Contact::Create(a, indexA, b, indexB, &allocator);
        if (!row.contactClass)
        {
            EXPECT_EQ(contact, nullptr);
            continue;
        }
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ(typeid(*contact), *row.contactClass);
        EXPECT_EQ(contact->GetFixtureA()->GetType(), row.storedA);
        // Rows with twice the same type pass one fixture as both arguments, so there swapped is
        // false. In the other rows a child index must move along with its fixture.
        bool swapped = contact->GetFixtureA() != a;
        EXPECT_EQ(contact->GetChildIndexA(), swapped ? indexB : indexA);
        EXPECT_EQ(contact->GetChildIndexB(), swapped ? indexA : indexB);
        // A contact that has not been updated yet is enabled but has no points and does not touch.
        EXPECT_TRUE(contact->IsEnabled());
        EXPECT_FALSE(contact->IsTouching());
        EXPECT_EQ(contact->GetManifold()->entryCount, 0);
        b2Contact::Destroy(contact, &allocator);
    }
    // Shows that the contacts came from the allocator passed in; destroying them returns their
    // blocks but keeps the chunk.
    EXPECT_GT(allocator.GetChunkCount(), 0);
}

// The bodies overlap at the origin, so the broad phase offers the edge with both chain children
// too. If those pairs were accepted, the count at the end would be 9 instead of 7.
TEST_F(ContactTest, TheWorldNeverPairsEdgesWithEdgesOrChains)
{
    ShapeSet set(world.get());
    StepWorld(world.get());
    for (const b2Contact* c = world->GetContactList(); c; c = c->GetNext())
    {
        b2Shape::Type a = c->GetFixtureA()->GetType();
        b2Shape::Type b = c->GetFixtureB()->GetType();
        EXPECT_FALSE((a == b2Shape::kEdge || a == b2Shape::kChain) && (b == b2Shape::kEdge || b == b2Shape::kChain));
    }
    // circle-polygon, circle-edge, circle-chain (2 children), polygon-edge,
    // polygon-chain (2 children).
    EXPECT_EQ(world->GetContactCount(), 7);
}

TEST_F(ContactTest, MaterialsMixPerContact)
{
    b2Body* a = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    b2Body* b = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.5f, 0.0f));
    AddBoxShape(a, 0.5f, 0.5f, FixtureSettings{1.0f, 0.25f, 0.3f});
    AddBoxShape(b, 0.5f, 0.5f, FixtureSettings{1.0f, 0.64f, 0.7f});
    StepWorld(world.get());
    const b2Contact* contact = world->GetContactList();
    ASSERT_NE(contact, nullptr);
    // Friction mixes as the geometric mean, sqrt(0.25 * 0.64) = 0.4, and restitution as the larger
    // of the two, max(0.3, 0.7) = 0.7.
    EXPECT_FLOAT_EQ(contact->GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(contact->GetRestitution(), 0.7f);
    EXPECT_EQ(contact->GetTangentSpeed(), 0.0f);
}

TEST_F(ContactTest, NewPairsWakeBodiesUnlessASensorIsInvolved)
{
    b2Body* sleeper = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    AddBoxShape(sleeper, 0.5f, 0.5f);
    StepWorld(world.get());
    // Put to sleep after a step has taken in its new fixture, so that a later wake-up can be put
    // down to a new pair.
    sleeper->SetAwakeState(false);

    b2Body* sensorBody = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.25f, 0.0f));
    AddBoxShape(sensorBody, 0.5f, 0.5f, FixtureSettings{0.0f, 0.2f, 0.0f, true});
    StepWorld(world.get());
    ASSERT_EQ(world->GetContactCount(), 1);
    // The sensor re-evaluation still sees the overlap, without waking.
    EXPECT_TRUE(world->GetContactList()->IsTouching());
    EXPECT_FALSE(sleeper->IsAwake());

    b2Body* solid = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(-0.25f, 0.0f));
    AddBoxShape(solid, 0.5f, 0.5f);
    StepWorld(world.get(), 1, 0.0f);
    // The sleeper pairs with the sensor and with the solid box. Those two overlap as well, but
    // both bodies are static and make no contact.
    EXPECT_EQ(world->GetContactCount(), 2);
    EXPECT_TRUE(sleeper->IsAwake());
}

TEST_F(ContactTest, PairsAreFilteredByJointsAndTheContactFilter)
{
    struct RejectAll : b2ContactFilter
    {
        bool ShouldCollide(b2Fixture*, b2Fixture*) override
        {
            ++calls;
            return false;
        }
        int calls = 0;
    } reject;

    b2Body* a = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    b2Body* b = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.5f, 0.0f));
    AddBoxShape(a, 0.5f, 0.5f);
    AddBoxShape(b, 0.5f, 0.5f);
    b2RevoluteJointDef jointDef;
    // The definition leaves collideConnected at its default of false, so the joint alone is enough
    // to keep its two overlapping bodies from making a contact.
    jointDef.Initialize(a, b, b2Vec2(0.25f, 0.0f));
    world->CreateJoint(&jointDef);
    StepWorld(world.get(), 1, 0.0f);
    EXPECT_EQ(world->GetContactCount(), 0);

    b2Body* c = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(-0.5f, 0.0f));
    world->SetContactFilter(&reject);
    // Added after the filter is set, so the new fixture's pairs are put to the filter from the
    // start.
    AddBoxShape(c, 0.5f, 0.5f);
    StepWorld(world.get(), 1, 0.0f);
    EXPECT_EQ(world->GetContactCount(), 0);
    // Without this, a count of 0 could also mean that no pair was ever offered.
    EXPECT_GT(reject.calls, 0);

    // Without a filter only the joint keeps a and b apart. The touched proxy
    // pairs at the end of the next solve.
    world->SetContactFilter(nullptr);
    c->GetFixtureList()->Refilter();
    StepWorld(world.get());
    // The two contacts are c with a, which overlap, and c with b, whose sides meet at x = 0. The
    // pair a and b is still held back by the joint.
    EXPECT_EQ(world->GetContactCount(), 2);
}

TEST_F(ContactTest, CollideLeavesSleepingPairsAloneUnlessTheyNeedFiltering)
{
    b2Body* a = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    b2Body* b = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.9f, 0.0f));
    AddBoxShape(a, 0.5f, 0.5f);
    b2Fixture* fixtureB = AddBoxShape(b, 0.5f, 0.5f);
    StepWorld(world.get(), 1, 0.0f);
    ASSERT_EQ(world->GetContactCount(), 1);
    ASSERT_TRUE(world->GetContactList()->IsTouching());

    a->SetAwakeState(false);
    b->SetAwakeState(false);
    // SetTransform does not wake the body, so the pair stays asleep although its boxes are now far
    // apart. If the collide pass looked at it, the contact would end.
    b->SetTransform(b2Vec2(50.0f, 0.0f), 0.0f);
    StepWorld(world.get(), 5);
    ASSERT_EQ(world->GetContactCount(), 1);
    EXPECT_TRUE(world->GetContactList()->IsTouching());
    EXPECT_FALSE(a->IsAwake());

    // A filter that still accepts keeps the sleeping pair as it is...
    fixtureB->Refilter();
    StepWorld(world.get());
    ASSERT_EQ(world->GetContactCount(), 1);
    // The flag is cleared once the filter has been asked; left set, it would have the pair
    // filtered again in each step.
    EXPECT_EQ(world->GetContactList()->GetFlags() & b2Contact::kFilterFlag, 0u);

    // ...one that rejects destroys it, sleeping or not.
    b2Filter none;
    // An empty mask accepts no category, so this fixture collides with nothing.
    none.maskBits = 0;
    fixtureB->SetFilterData(none);
    StepWorld(world.get());
    EXPECT_EQ(world->GetContactCount(), 0);
    EXPECT_TRUE(a->IsAwake()); // the destroyed contact had points
}

TEST_F(ContactTest, UpdateCarriesImpulsesOfMatchingKeys)
{
    b2Body* ground = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    b2Body* box = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 1.0f));
    b2Fixture* groundFixture = AddBoxShape(ground, 2.0f, 0.5f);
    b2Fixture* boxFixture = AddBoxShape(box, 0.5f, 0.5f);
    b2BlockAllocator allocator;
    // Created directly, the contact is not in the world's list. The world is not stepped here, so
    // nothing but the calls below updates it, and the test has to destroy it itself.
    b2Contact* contact = b2Contact::Create(groundFixture, 0, boxFixture, 0, &allocator);
    contact->Update(nullptr);
    // The pointer stays valid across updates, as the manifold is part of the contact. The test
    // writes impulses through it in the place of the solver.
    b2Manifold* manifold = contact->GetManifold();
    ASSERT_EQ(manifold->entryCount, 2);
    ASSERT_NE(manifold->entries[0].key.Value(), manifold->entries[1].key.Value());
    EXPECT_EQ(manifold->entries[0].normalImpulse, 0.0f);

    // Both points persist: their impulses follow them.
    manifold->entries[0].normalImpulse = 1.0f;
    manifold->entries[0].tangentImpulse = 0.1f;
    manifold->entries[1].normalImpulse = 2.0f;
    manifold->entries[1].tangentImpulse = 0.2f;
    uint32 key0 = manifold->entries[0].key.Value();
    contact->Update(nullptr);
    EXPECT_EQ(manifold->entries[0].normalImpulse, 1.0f);
    EXPECT_EQ(manifold->entries[0].tangentImpulse, 0.1f);
    EXPECT_EQ(manifold->entries[1].normalImpulse, 2.0f);

    // An old point whose key no longer matches gives nothing; of two old
    // points with one key the first wins.
    manifold->entries[1].key = manifold->entries[0].key;
    manifold->entries[0].normalImpulse = 3.0f;
    manifold->entries[1].normalImpulse = 4.0f;
    // Before this call both old points carry key0, with impulses 3 and 4. The update computes the
    // real keys again: the first new point finds key0 and takes 3 from the first match, the second
    // has a key no old point holds and starts from 0.
    contact->Update(nullptr);
    EXPECT_EQ(manifold->entries[0].key.Value(), key0);
    EXPECT_EQ(manifold->entries[0].normalImpulse, 3.0f);
    EXPECT_EQ(manifold->entries[1].normalImpulse, 0.0f);
    EXPECT_EQ(manifold->entries[1].tangentImpulse, 0.0f);
    b2Contact::Destroy(contact, &allocator);
}

TEST_F(ContactTest, DestroyingATouchingContactWakesItsBodiesUnlessItSenses)
{
    for (bool sensor : {false, true})
    {
        SCOPED_TRACE(sensor ? "sensor" : "solid");
        b2Body* a = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
        b2Body* b = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.9f, 0.0f));
        AddBoxShape(a, 0.5f, 0.5f);
        b2Fixture* fixtureB = AddBoxShape(b, 0.5f, 0.5f, FixtureSettings{1.0f, 0.2f, 0.0f, sensor});
        StepWorld(world.get(), 1, 0.0f);
        ASSERT_EQ(world->GetContactCount(), 1);
        ASSERT_TRUE(world->GetContactList()->IsTouching());
        // A solid contact's manifold has points, a sensor's never.
        EXPECT_EQ(world->GetContactList()->GetManifold()->entryCount > 0, !sensor);

        // Both bodies must be asleep before the fixture goes, or being awake afterwards would
        // prove nothing.
        a->SetAwakeState(false);
        b->SetAwakeState(false);
        b->DestroyFixture(fixtureB);
        EXPECT_EQ(world->GetContactCount(), 0);
        EXPECT_EQ(a->IsAwake(), !sensor);
        EXPECT_EQ(b->IsAwake(), !sensor);
        // Leaves the world empty for the next round, which expects to find exactly one contact.
        world->DestroyBody(a);
        world->DestroyBody(b);
    }
}

TEST_F(ContactTest, SensorsReportBeginAndEndOnly)
{
    RecordingListener listener;
    world->SetContactListener(&listener);
    TestCollider ball("ball"), sensor("sensor");
    b2Body* sensorBody = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    AddBoxShape(sensorBody, 1.0f, 1.0f, FixtureSettings{0.0f, 0.2f, 0.0f, true, &sensor});
    b2Body* ballBody = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(-3.0f, 0.0f));
    AddCircleShape(ballBody, 0.25f, FixtureSettings{1.0f, 0.2f, 0.0f, false, &ball});
    ballBody->AssignLinearVelocity(b2Vec2(6.0f, 0.0f));
    // At 60 steps per second this is two seconds, which takes the ball 12 units from x = -3 to 9,
    // in through one side of the sensor and out through the other.
    StepWorld(world.get(), 120);

    // Comparing the whole list also shows that a sensor contact gives no PreSolve or PostSolve
    // event. The sensor is named first because the polygon is stored as fixture A.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"Begin sensor/ball", "End sensor/ball"}));
    // The ball went straight through.
    EXPECT_NEAR(ballBody->GetLinearVelocity().x, 6.0f, 1e-5f);
}

TEST_F(ContactTest, ADisabledContactStaysOutOfTheSolve)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    RecordingListener listener;
    listener.onPreSolve = [](b2Contact* contact) { contact->SetEnabled(false); };
    world->SetContactListener(&listener);
    AddGround(world.get());
    b2Body* box = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.5f));
    AddBoxShape(box, 0.5f, 0.5f);
    // With the contact disabled the box falls freely: three steps at 10 / 60 each give a speed of
    // 0.5. It sinks by about 0.017 in that time, so it still touches the ground and PreSolve is
    // called in every step.
    StepWorld(world.get(), 3);

    EXPECT_EQ(listener.Count("Pre"), 3);
    EXPECT_EQ(listener.Count("Post"), 0);
    EXPECT_NEAR(box->GetLinearVelocity().y, -0.5f, 1e-5f);
    // Its next update enables it again.
    EXPECT_FALSE(world->GetContactList()->IsEnabled());
    listener.onPreSolve = nullptr;
    StepWorld(world.get());
    EXPECT_TRUE(world->GetContactList()->IsEnabled());
    EXPECT_EQ(listener.Count("Post"), 1);
}

TEST_F(ContactTest, TheStepReportsInItsDocumentedOrder)
{
    RecordingListener listener;
    world->SetContactListener(&listener);
    TestCollider groundName("ground"), a("a"), b("b"), sensor("sensor"), ball("ball");

    b2Body* ground = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, -1.0f));
    AddBoxShape(ground, 20.0f, 1.0f, FixtureSettings{0.0f, 0.6f, 0.0f, false, &groundName});
    b2Body* boxA = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(-5.0f, 0.5f));
    AddBoxShape(boxA, 0.5f, 0.5f, FixtureSettings{1.0f, 0.6f, 0.0f, false, &a});
    b2Body* boxB = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(5.0f, 0.5f));
    AddBoxShape(boxB, 0.5f, 0.5f, FixtureSettings{1.0f, 0.6f, 0.0f, false, &b});
    b2Body* sensorBody = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(5.0f, 5.0f));
    AddBoxShape(sensorBody, 0.5f, 0.5f, FixtureSettings{0.0f, 0.2f, 0.0f, true, &sensor});
    // The ball reaches the sensor during the first solve.
    b2Body* ballBody = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(4.2f, 5.0f));
    AddCircleShape(ballBody, 0.25f, FixtureSettings{1.0f, 0.2f, 0.0f, false, &ball});
    // One step moves the ball by 6 / 60 = 0.1, taking its right side from 4.45 to 4.55, past the
    // sensor's left face at 4.5. The collide pass before the solve therefore sees no overlap, and
    // only the sensor pass after it can report the beginning.
    ballBody->AssignLinearVelocity(b2Vec2(6.0f, 0.0f));

    StepWorld(world.get());
    // Collide pass in contact-list order (newest first), the islands'
    // PostSolve in body-list order of their seeds (newest first), then the
    // sensors at the solved positions.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"Begin ground/b", "Pre ground/b", "Begin ground/a",
                                                         "Pre ground/a", "Post ground/b", "Post ground/a",
                                                         "Begin sensor/ball"}));

    // Moved away, b's contact is destroyed by the collide pass.
    listener.events.clear();
    boxB->SetTransform(b2Vec2(5.0f, 20.0f), 0.0f);
    StepWorld(world.get());
    // b's contact is the newer one and comes first in the list, so its end is reported before a's
    // PreSolve. The ball is still inside the sensor, which gives no new event.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"End ground/b", "Pre ground/a", "Post ground/a"}));
}

TEST_F(ContactTest, ASensorContactDisabledByTheListenerStaysOutOfTheSensorPass)
{
    struct Disabler : b2ContactListener
    {
        void BeginContact(b2Contact* contact) override { contact->SetEnabled(false); }
    } listener;
    world->SetContactListener(&listener);
    b2Body* sensorBody = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    AddBoxShape(sensorBody, 1.0f, 1.0f, FixtureSettings{0.0f, 0.2f, 0.0f, true});
    // Placed inside the sensor, so the collide pass already reports the beginning and the contact
    // is disabled before the sensor pass runs.
    b2Body* ballBody = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    AddCircleShape(ballBody, 0.25f);
    StepWorld(world.get());
    ASSERT_EQ(world->GetContactCount(), 1);
    EXPECT_TRUE(world->GetContactList()->IsTouching());
    // An update would have enabled the contact again, so finding it disabled shows that the sensor
    // pass skipped it.
    EXPECT_FALSE(world->GetContactList()->IsEnabled());
}
}
