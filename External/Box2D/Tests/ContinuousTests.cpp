#include "External/Box2D/Tests/Box2DWorldSupport.h"

#include <algorithm>

using namespace Box2DTest;

namespace
{
class ContinuousTest : public SolverTest
{
protected:
    // A 0.1 m thick, 4 m tall box centred at x = 10.
    b2Body* AddWall(b2BodyType type)
    {
        b2Body* wall = AddBody(world.get(), type, b2Vec2(10.0f, 0.0f));
        AddBoxShape(wall, 0.05f, 2.0f, FixtureSettings{1.0f, 0.2f, 0.0f, false, &wallCollider});
        return wall;
    }

    // A ball of radius 0.05 at 100 m/s along +x.
    b2Body* AddBall(float x, bool bullet, float speed = 100.0f, float restitution = 0.0f)
    {
        b2Body* ball = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(x, 0.0f));
        AddCircleShape(ball, 0.05f, FixtureSettings{1.0f, 0.2f, restitution, false, &ballCollider});
        ball->SetBulletMode(bullet);
        ball->AssignLinearVelocity(b2Vec2(speed, 0.0f));
        return ball;
    }

    std::unique_ptr<b2World> world = MakeWorld();
    TestCollider wallCollider{"wall"};
    TestCollider ballCollider{"ball"};
};

// The pair's names in alphabetical order, whatever the contact's own order.
std::string SortedPair(const b2Contact* contact)
{
    std::string a = NameOf(contact->GetFixtureA()), b = NameOf(contact->GetFixtureB());
    return a < b ? a + "/" + b : b + "/" + a;
}

// Records "<kind> <sorted pair>" for every callback.
struct ContactPairRecorder : b2ContactListener
{
    void BeginContact(b2Contact* contact) override { events.push_back("Begin " + SortedPair(contact)); }
    void EndContact(b2Contact* contact) override { events.push_back("End " + SortedPair(contact)); }
    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        events.push_back("Pre " + SortedPair(contact));
        if (disable && SortedPair(contact) == *disable)
            contact->SetEnabled(false);
    }
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override
    {
        events.push_back("Post " + SortedPair(contact));
    }

    // The run of PostSolve reports that follows the first event of this text.
    std::vector<std::string> PostsAfter(const std::string& event) const
    {
        auto it = std::find(events.begin(), events.end(), event);
        while (it != events.end() && it->compare(0, 5, "Post ") != 0)
            ++it;
        std::vector<std::string> posts;
        for (; it != events.end() && it->compare(0, 5, "Post ") == 0; ++it)
            posts.push_back(*it);
        std::sort(posts.begin(), posts.end());
        return posts;
    }

    std::vector<std::string> events;
    const std::string* disable = nullptr;
};

const b2Contact* ContactOf(b2World* world, const std::string& pair)
{
    for (const b2Contact* c = world->GetContactList(); c; c = c->GetNext())
        if (SortedPair(c) == pair)
            return c;
    return nullptr;
}

TEST_F(ContinuousTest, OnlyBulletsStopAtTheirFirstImpact)
{
    struct Row
    {
        const char* name;
        b2BodyType wall;
        bool bullet;
        float startX;
        float lowest, highest; // the ball's x after six steps
    };
    // From 0.5 the sixth step carries the ball from 8.83 clean over the wall
    // to 10.5; from 0 it would end inside it.
    const Row rows[] = {
        {"bullet, static wall", b2BodyType::kStatic, true, 0.5f, 9.85f, 9.9f},
        {"ball, static wall", b2BodyType::kStatic, false, 0.5f, 10.49f, 10.51f},
        {"bullet, free plank", b2BodyType::kDynamic, true, 0.0f, 9.894f, 9.904f},
        {"ball, free plank", b2BodyType::kDynamic, false, 0.5f, 10.49f, 10.51f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        world = MakeWorld();
        b2Body* wall = AddWall(row.wall);
        b2Body* ball = AddBall(row.startX, row.bullet);
        StepWorld(world.get(), 6);
        EXPECT_GE(ball->GetPosition().x, row.lowest);
        EXPECT_LE(ball->GetPosition().x, row.highest);

        // The broad phase paired the two during the step of the pass; a pair
        // without a bullet was never given a time of impact.
        const b2Contact* contact = ContactOf(world.get(), "ball/wall");
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ((contact->GetFlags() & b2Contact::kTOIFlag) != 0 || contact->GetTOICount() > 0, row.bullet);
        if (row.bullet && row.wall == b2BodyType::kDynamic)
        {
            // The plank took the ball's momentum.
            EXPECT_GT(wall->GetLinearVelocity().x, 1.0f);
            EXPECT_NEAR(ball->GetLinearVelocity().x, wall->GetLinearVelocity().x, 0.01f);
        }
    }
}

TEST_F(ContinuousTest, TwoBulletsStopAtTheirFirstContact)
{
    b2Body* left = AddBall(-0.9f, true, 100.0f);
    b2Body* right = AddBall(0.9f, true, -100.0f);
    StepWorld(world.get());
    // Within the step each would pass the other by 0.77 m.
    EXPECT_NEAR(left->GetPosition().x, -0.0475f, 0.002f);
    EXPECT_NEAR(right->GetPosition().x, 0.0475f, 0.002f);
    EXPECT_NEAR(left->GetLinearVelocity().x, 0.0f, 1e-3f);
    EXPECT_NEAR(right->GetLinearVelocity().x, 0.0f, 1e-3f);
}

TEST_F(ContinuousTest, ABulletPassesAContactTheListenerDisables)
{
    ContactPairRecorder recorder;
    const std::string pair = "ball/wall";
    recorder.disable = &pair;
    world->SetContactListener(&recorder);
    AddWall(b2BodyType::kStatic);
    b2Body* ball = AddBall(0.5f, true);
    StepWorld(world.get(), 6);

    EXPECT_GT(ball->GetPosition().x, 10.49f);
    const b2Contact* contact = ContactOf(world.get(), pair);
    ASSERT_NE(contact, nullptr);
    // One event, then out for the rest of the step.
    EXPECT_EQ(contact->GetTOICount(), 1);
    EXPECT_FALSE(contact->IsEnabled());
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "Pre ball/wall"), 1);
}

TEST_F(ContinuousTest, AContactStopsProducingEventsAfterNine)
{
    // A bouncing bullet between two walls 0.4 m apart, at 300 m/s: five
    // metres of travel in one step would be some 24 impacts.
    TestCollider left("left"), right("right");
    b2Body* walls = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    b2PolygonShape box;
    box.SetAsBox(0.05f, 2.0f, b2Vec2(-0.2f, 0.0f), 0.0f);
    AddShape(walls, box, FixtureSettings{0.0f, 0.0f, 1.0f, false, &left});
    box.SetAsBox(0.05f, 2.0f, b2Vec2(0.2f, 0.0f), 0.0f);
    AddShape(walls, box, FixtureSettings{0.0f, 0.0f, 1.0f, false, &right});
    b2Body* ball = AddBall(0.0f, true, 300.0f, 1.0f);

    StepWorld(world.get());
    ASSERT_EQ(world->GetContactCount(), 2);
    int32 most = 0;
    for (const b2Contact* c = world->GetContactList(); c; c = c->GetNext())
    {
        EXPECT_LE(c->GetTOICount(), 9);
        most = b2Max(most, c->GetTOICount());
    }
    EXPECT_EQ(most, 9);
    // The wall that ran out of events let the ball through.
    EXPECT_GT(fabsf(ball->GetPosition().x), 0.25f);
}

// A resting bullet box is hit by a fast kinematic hammer from above. Touching
// it are the static ground, a kinematic block and a dynamic box.
TEST_F(ContinuousTest, TheSubStepIslandTakesStaticAndKinematicNeighboursOnly)
{
    ContactPairRecorder recorder;
    world->SetContactListener(&recorder);
    TestCollider ground("ground"), bullet("bullet"), kinematic("kinematic"), dynamic("dynamic"), hammer("hammer");
    FixtureSettings settings{1.0f, 0.0f};

    b2Body* groundBody = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, -1.0f));
    settings.owner = &ground;
    AddBoxShape(groundBody, 10.0f, 1.0f, settings);

    // Each neighbour sinks 0.005 into the bullet's skin: touching, but far
    // from the time-of-impact target.
    const float touching = 1.0f + 0.02f - 0.005f;
    b2Body* bulletBody = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.5f + 0.015f));
    settings.owner = &bullet;
    AddBoxShape(bulletBody, 0.5f, 0.5f, settings);
    bulletBody->SetBulletMode(true);

    b2Body* kinematicBody = AddBody(world.get(), b2BodyType::kKinematic, b2Vec2(touching, 1.0f));
    settings.owner = &kinematic;
    AddBoxShape(kinematicBody, 0.5f, 0.5f, settings);

    b2Body* dynamicBody = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(-touching, 0.5f + 0.015f));
    settings.owner = &dynamic;
    AddBoxShape(dynamicBody, 0.5f, 0.5f, settings);

    b2Body* hammerBody = AddBody(world.get(), b2BodyType::kKinematic, b2Vec2(0.0f, 2.0f));
    settings.owner = &hammer;
    AddBoxShape(hammerBody, 0.25f, 0.25f, settings);

    StepWorld(world.get());
    ASSERT_TRUE(ContactOf(world.get(), "bullet/dynamic") && ContactOf(world.get(), "bullet/kinematic") &&
                ContactOf(world.get(), "bullet/ground"));
    ASSERT_TRUE(ContactOf(world.get(), "bullet/dynamic")->IsTouching());
    ASSERT_TRUE(ContactOf(world.get(), "bullet/kinematic")->IsTouching());

    // 1.6 m in one step, through the bullet's top.
    hammerBody->AssignLinearVelocity(b2Vec2(0.0f, -100.0f));
    recorder.events.clear();
    StepWorld(world.get());

    EXPECT_EQ(recorder.PostsAfter("Pre bullet/hammer"),
              (std::vector<std::string>{"Post bullet/ground", "Post bullet/hammer", "Post bullet/kinematic"}));
}

TEST_F(ContinuousTest, TheSubStepIslandHoldsAtMostThirtyTwoContacts)
{
    ContactPairRecorder recorder;
    world->SetContactListener(&recorder);
    TestCollider post("post"), plank("plank"), hammer("hammer");

    // A 20 m bullet plank on 40 static posts.
    for (int i = 0; i < 40; ++i)
    {
        b2Body* body = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(-9.75f + 0.5f * float(i), -0.5f));
        AddBoxShape(body, 0.1f, 0.5f, FixtureSettings{0.0f, 0.0f, 0.0f, false, &post});
    }
    b2Body* plankBody = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.1f + 0.015f));
    AddBoxShape(plankBody, 10.0f, 0.1f, FixtureSettings{1.0f, 0.0f, 0.0f, false, &plank});
    plankBody->SetBulletMode(true);
    b2Body* hammerBody = AddBody(world.get(), b2BodyType::kKinematic, b2Vec2(0.0f, 1.5f));
    AddBoxShape(hammerBody, 0.25f, 0.25f, FixtureSettings{1.0f, 0.0f, 0.0f, false, &hammer});
    StepWorld(world.get());

    hammerBody->AssignLinearVelocity(b2Vec2(0.0f, -100.0f));
    recorder.events.clear();
    StepWorld(world.get());

    std::vector<std::string> posts = recorder.PostsAfter("Pre hammer/plank");
    EXPECT_EQ(posts.size(), 32u);
    EXPECT_EQ(std::count(posts.begin(), posts.end(), "Post hammer/plank"), 1);
    EXPECT_EQ(std::count(posts.begin(), posts.end(), "Post plank/post"), 31);
}

TEST_F(ContinuousTest, SubSteppingTakesOneEventAStepAndHoldsTheNextSolve)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    world->SetSubStepping(true);
    AddWall(b2BodyType::kStatic);
    b2Body* ball = AddBall(0.5f, true);
    ball->SetGravityScale(0.0f);
    b2Body* probe = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(-20.0f, 0.0f));
    AddCircleShape(probe, 0.5f);

    StepWorld(world.get(), 6); // the sixth step stops the ball at the wall
    EXPECT_LE(ball->GetPosition().x, 9.9f);
    // The phase ended after its event, unfinished: the next step skips the
    // island solve, so the probe does not fall, and finishes the phase.
    b2Vec2 probeAt = probe->GetPosition();
    StepWorld(world.get());
    EXPECT_EQ(probe->GetPosition(), probeAt);
    StepWorld(world.get());
    EXPECT_LT(probe->GetPosition().y, probeAt.y);
}

TEST_F(ContinuousTest, AnImpactAtTheVeryEndOfTheStepWaitsForTheNext)
{
    struct Row
    {
        float alpha;
        bool event;
    };
    for (const Row& row : {Row{0.5f, true}, Row{0.99999881f, true}, Row{0.9999995f, false}, Row{1.0f, false}})
    {
        SCOPED_TRACE(row.alpha);
        EXPECT_EQ(b2IsTOIEvent(row.alpha), row.event);
    }
}
}
