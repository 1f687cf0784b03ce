#include "External/Box2D/Tests/Box2DWorldSupport.h"

using namespace Box2DTest;

namespace
{
class PyramidTest : public SolverTest
{
protected:
    // Rows of unit boxes 1.05 apart, rows wide at the bottom and 1 at the top,
    // each box on two of the row below with their skins just touching, on a
    // box ground.
    void BuildPyramid(int rows)
    {
        AddGround(world.get(), 0.0f, 40.0f, 1.0f);
        const float skins = 2.0f * b2_polygonRadius;
        for (int row = 0; row < rows; ++row)
        {
            int count = rows - row;
            for (int i = 0; i < count; ++i)
            {
                float x = (float(i) - 0.5f * float(count - 1)) * 1.05f;
                float y = 0.5f + skins + float(row) * (1.0f + skins);
                b2Body* box = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(x, y));
                AddBoxShape(box, 0.5f, 0.5f, FixtureSettings{1.0f, 0.6f});
                top = box;
            }
        }
    }

    // The deepest overlap of any touching contact's surfaces.
    float MinSeparation() const
    {
        float minimum = 0.0f;
        for (const b2Contact* c = world->GetContactList(); c; c = c->GetNext())
        {
            if (!c->IsTouching())
                continue;
            b2WorldManifold worldManifold;
            c->GetWorldManifold(&worldManifold);
            for (int32 i = 0; i < c->GetManifold()->entryCount; ++i)
                minimum = b2Min(minimum, worldManifold.gaps[i]);
        }
        return minimum;
    }

    bool AllAsleep() const
    {
        for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext())
            if (b->GetType() == b2BodyType::kDynamic && b->IsAwake())
                return false;
        return true;
    }

    std::unique_ptr<b2World> world = MakeWorld(b2Vec2(0.0f, -10.0f));
    b2Body* top = nullptr;
};

TEST_F(PyramidTest, ATwentyRowPyramidStandsAndFallsAsleep)
{
    BuildPyramid(20);
    ASSERT_EQ(world->GetBodyCount(), 211);
    b2Vec2 topStart = top->GetPosition();

    int asleepAt = -1;
    float minSeparation = 0.0f;
    for (int step = 1; step <= 400 && asleepAt < 0; ++step)
    {
        StepWorld(world.get(), 1);
        minSeparation = b2Min(minSeparation, MinSeparation());
        if (AllAsleep())
            asleepAt = step;
    }
    // When the last body falls asleep depends much on the order in which the
    // contacts are solved (the same pile built in other orders sleeps 100
    // steps sooner); this one is built row by row from the ground up.
    EXPECT_GE(asleepAt, 180);
    EXPECT_LE(asleepAt, 300);
    EXPECT_NEAR(top->GetPosition().x, topStart.x, 0.3f);
    EXPECT_GT(top->GetPosition().y, topStart.y - 0.3f);
    EXPECT_GE(minSeparation, -0.02f);
    RecordProperty("asleepAt", asleepAt);
}

TEST_F(PyramidTest, ALargeStepFallsBackToTheHeapAndSaysSo)
{
    BuildPyramid(20);
    StepWorld(world.get(), 30);
    // About 250 bytes per contact constraint: 400 of them do not fit.
    EXPECT_GT(world->GetStackAllocator().GetMaxAllocation(), b2_stackSize);
    EXPECT_EQ(world->GetStackAllocator().GetEntryCount(), 0);
    EXPECT_EQ(world->GetStackAllocator().GetBufferIndex(), 0);
    uint64_t before = b2GetAllocCount();
    StepWorld(world.get());
    EXPECT_GT(b2GetAllocCount(), before);
}

TEST_F(PyramidTest, ASceneWithinTheBudgetStepsWithoutHeapMemory)
{
    BuildPyramid(10);
    world->SetAllowSleeping(false);
    StepWorld(world.get(), 60);
    EXPECT_LE(world->GetStackAllocator().GetMaxAllocation(), b2_stackSize);
    uint64_t before = b2GetAllocCount();
    StepWorld(world.get(), 120);
    EXPECT_EQ(b2GetAllocCount(), before);
}
}
