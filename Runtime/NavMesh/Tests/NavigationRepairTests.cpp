// Stored values that navigation cannot use, as a damaged file holds them:
// what the agent, the obstacle and the layer table make of them on load, and
// what an agent that never reached a mesh reports instead of its unset
// destination.
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace NavigationTest;

// Named: the folder's tests build as one unit.
namespace NavigationRepairTest
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const float kLargest = std::numeric_limits<float>::max();

// Byte offsets in the stored forms, after the detached Behaviour part
// (game object reference, enabled byte, alignment: 12 bytes).
const std::size_t kAgentStoppingDistance = 32, kAgentBaseOffset = 44, kAgentSize = 56;
// The 12 bytes of the Behaviour part, then radius and height at 4 bytes each, put the threshold at
// 20.
const std::size_t kObstacleMoveThreshold = 20;

// The assertion leaves only this helper: a bad offset is reported, nothing is written and the
// calling test goes on.
void PutFloat(Bytes& bytes, std::size_t offset, float value)
{
    ASSERT_LE(offset + 4, bytes.size());
    std::memcpy(&bytes[offset], &value, 4);
}

// NaN equals NaN here: a row may expect it kept.
bool SameFloat(float a, float b)
{
    // NaN never compares equal to itself, so it needs its own test. Equal infinities already pass
    // the plain comparison.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Gives these tests a suite name of their own on the shared scene fixture.
typedef SceneTest RepairTest;

TEST_F(RepairTest, AgentFieldsReadFromAFileAreBroughtIntoTheirRange)
{
    NavMeshAgent* original = Produce<NavMeshAgent>();
    const Bytes stored = WriteStreamedObject(*original);
    // Pins the layout the offsets rely on: 12 bytes and five 4-byte fields put the stopping
    // distance at 32. Three bools and a padding byte follow it, then the height at 40 and the base
    // offset at 44. A field added or removed fails here before a wrong one is patched.
    ASSERT_EQ(kAgentSize, stored.size());
    const struct
    {
        std::size_t offset;
        const char* field;
        float stored, repaired;
    } rows[] = {
        // A stopping distance only compares: the largest float stops wherever +infinity did.
        {kAgentStoppingDistance, "stopping distance", kInf, kLargest},
        {kAgentStoppingDistance, "stopping distance", kNaN, 0.0f},
        {kAgentStoppingDistance, "stopping distance", -kInf, 0.0f},
        {kAgentStoppingDistance, "stopping distance", 3e38f, 3e38f},
        {kAgentStoppingDistance, "stopping distance", 1.5f, 1.5f},
        // The offset goes through the transform's scale: kept where that cannot overflow.
        {kAgentBaseOffset, "base offset", -3e38f, -1e6f},
        {kAgentBaseOffset, "base offset", 3e38f, 1e6f},
        {kAgentBaseOffset, "base offset", kNaN, 0.0f},
        {kAgentBaseOffset, "base offset", kInf, 0.0f},
        {kAgentBaseOffset, "base offset", -0.75f, -0.75f},
    };
    for (const auto& row : rows)
    {
        // Each row patches a fresh copy of the bytes and reads it into a new agent, so no row sees
        // another's damage.
        Bytes bytes = stored;
        PutFloat(bytes, row.offset, row.stored);
        NavMeshAgent* agent = Produce<NavMeshAgent>();
        ReadStreamedObject(*agent, bytes);
        // Any offset other than the base offset is read as a stopping distance, so rows for a
        // third field need a getter chosen here.
        const float read = row.offset == kAgentBaseOffset ? agent->GetBaseOffset() : agent->GetStoppingDistance();
        EXPECT_TRUE(SameFloat(row.repaired, read)) << row.field << " stored " << row.stored << " reads " << read;
    }
}

TEST_F(RepairTest, ScriptedBaseOffsetsAreKeptWithinTheStoredRange)
{
    NavMeshAgent* agent = Produce<NavMeshAgent>();
    // The setter applies the same limit of 1e6 as loading does, so a scripted value survives being
    // stored and read back.
    agent->SetBaseOffset(-3e38f);
    EXPECT_EQ(-1e6f, agent->GetBaseOffset());
    agent->SetBaseOffset(2.5f);
    EXPECT_EQ(2.5f, agent->GetBaseOffset());
}

TEST_F(RepairTest, AnInfiniteObstacleMoveThresholdBecomesTheLargestFloat)
{
    NavMeshObstacle* original = Produce<NavMeshObstacle>();
    const Bytes stored = WriteStreamedObject(*original);
    // Only +infinity becomes the largest float. NaN and -infinity become 0, and a finite value
    // such as 3e38 is kept however large.
    const struct
    {
        float stored, repaired;
    } rows[] = {{kInf, kLargest}, {kNaN, 0.0f}, {-kInf, 0.0f}, {3e38f, 3e38f}, {0.2f, 0.2f}};
    for (const auto& row : rows)
    {
        Bytes bytes = stored;
        PutFloat(bytes, kObstacleMoveThreshold, row.stored);
        NavMeshObstacle* obstacle = Produce<NavMeshObstacle>();
        ReadStreamedObject(*obstacle, bytes);
        EXPECT_TRUE(SameFloat(row.repaired, obstacle->GetMoveThreshold()))
            << "stored " << row.stored << " reads " << obstacle->GetMoveThreshold();
    }
}

TEST_F(RepairTest, LayerCostsAPathSearchCannotSumAreRepairedWithAWarning)
{
    // NaN falls back to the layer's default, which is 2 for layer 2 and 1 for layers 0 and 5.
    // Negative costs become 0, those above 1e15 become 1e15, and costs in between stay without a
    // warning.
    const struct
    {
        unsigned layer;
        float stored, repaired;
        bool warned;
    } rows[] = {
        {0, kNaN, 1.0f, true},       {2, kNaN, 2.0f, true},        {5, kNaN, 1.0f, true},
        {0, -3e38f, 0.0f, true},     {0, -kInf, 0.0f, true},       {0, -0.5f, 0.0f, true},
        {0, 3e38f, 1e15f, true},     {0, kInf, 1e15f, true},       {0, 0.5f, 0.5f, false},
        {0, 0.0f, 0.0f, false},      {2, 40.0f, 40.0f, false},
    };
    for (const auto& row : rows)
    {
        // Back to the defaults for each row, so only the layer under test can cause a warning.
        layers->Reset();
        layers->SetLayerCost(row.layer, row.stored);
        // Capturing starts after the cost is set, so the text holds only what CheckConsistency
        // logs.
        LogCapture log;
        layers->CheckConsistency();
        const std::string text = log.Stop();
        EXPECT_TRUE(SameFloat(row.repaired, layers->GetLayerCost(row.layer)))
            << "layer " << row.layer << " stored " << row.stored << " reads " << layers->GetLayerCost(row.layer);
        EXPECT_EQ(row.warned, text.find("NavMeshLayers: the cost") != std::string::npos)
            << "layer " << row.layer << " stored " << row.stored << ": " << text;
    }
    // The last row left layer 2 at 40, so the defaults are put back.
    layers->Reset();
}

TEST_F(RepairTest, AnAgentThatNeverReachedAMeshReportsItsGroundPointAsDestination)
{
    {
        LogCapture log;
        NavMeshAgent& agent = MakeAgent(Vector3f(5, 1, 5));
        agent.SetBaseOffset(0.5f);
        ASSERT_FALSE(agent.InCrowdSystem()) << "no mesh loaded";
        // The ground point is the position lowered by the base offset: 1 - 0.5 = 0.5. These values
        // are exact in binary, so plain equality works.
        EXPECT_EQ(Vector3f(5, 0.5f, 5), agent.GetDestination());
        EXPECT_EQ(Vector3f(5, 0.5f, 5), agent.GetEndPositionOfCurrentPath());
        EXPECT_EQ(kInf, agent.GetRemainingDistance()) << "still no path to measure";
        log.Stop();
    }
    LoadScene();
    LogCapture log;
    // The mesh is loaded this time, but an agent at a height of 3 finds no place on it and reports
    // its ground point just the same.
    NavMeshAgent& far = MakeAgent(Vector3f(5, 3, 5));
    log.Stop();
    ASSERT_FALSE(far.InCrowdSystem()) << "too far above the mesh";
    EXPECT_EQ(Vector3f(5, 3, 5), far.GetDestination());

    NavMeshAgent& placed = MakeAgent(Vector3f(5, 0, 5));
    ASSERT_TRUE(placed.InCrowdSystem());
    const Vector3f standing = placed.GetDestination();
    // Only the horizontal distance is compared, so a small height difference on the mesh does not
    // matter.
    EXPECT_LT(HorizontalDistance(standing, Vector3f(5, 0, 5)), 0.01f) << "the corridor position, as before";
}
} // namespace NavigationRepairTest
