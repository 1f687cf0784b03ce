// Blend trees: the weight rules of each blend type, the weight pass over a
// tree with its clip slots and mix duration, and the counting queries.

#include "Runtime/kinemar/animation/BlendTree.h"
#include "Runtime/kinemar/animation/ClipSlot.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace kinemar;
using namespace kinemar::animation;

namespace
{
// Nodes name their parameter by this hash, and the lookup matches it against the m_ID fields
// filled in by SetUp.
const std::uint32_t kX = processCRC32("Speed");
const std::uint32_t kY = processCRC32("Direction");

// Slot s holds a clip of length s + 1.
float SlotLength(const AnimationSet*, std::uint32_t slot)
{
    // Every slot has a different length, so the mix duration reveals which slot a leaf read.
    return float(slot) + 1.0f;
}

class BlendTrees : public ::testing::Test
{
protected:
    // Order matters: the values array is created from the parameter constant, and the input points
    // at both without owning them. A test may therefore repoint the input and TearDown still frees
    // the right objects.
    void SetUp() override
    {
        const std::uint32_t types[] = {kValueFloat, kValueFloat};
        parameters = CreateValueArrayConstant(types, 2, alloc);
        parameters->m_ValueArray[0].m_ID = kX;
        parameters->m_ValueArray[1].m_ID = kY;
        values = CreateValueArray(parameters, alloc);
        input.m_ValuesConstant = parameters;
        input.m_Values = values;
        SetClipSlotLengthFunction(SlotLength);
    }
    void TearDown() override
    {
        // The length function is set through a free function and not held by the fixture, so it is
        // taken out again rather than left for the next test.
        SetClipSlotLengthFunction(nullptr);
        DestroyValueArray(values, alloc);
        DestroyValueArrayConstant(parameters, alloc);
    }
    // The indices follow the order in which SetUp assigned the IDs: float 0 belongs to kX and
    // float 1 to kY.
    void SetParameter(float x, float y = 0.0f)
    {
        values->m_FloatValues[0] = x;
        values->m_FloatValues[1] = y;
    }
    // Child weights of one 2D node at p.
    std::vector<float> Weights2d(BlendTreeNodeConstant* node, float x, float y)
    {
        // The scratch space is sized to the child count of this one node.
        BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(node->m_ChildCount, alloc);
        // No valid weight is negative, so the -1 fill exposes an entry that GetWeights did not
        // write.
        std::vector<float> weights(node->m_ChildCount, -1.0f);
        EXPECT_TRUE(GetWeights(*node, *workspace, weights.data(), x, y));
        DestroyBlendTreeWorkspace(workspace, alloc);
        return weights;
    }
    // Child indices start at 1 because index 0 is the parent's own place in a tree. The tests ask
    // such a node for its weights directly, so no child nodes have to exist.
    BlendTreeNodeConstant* Node2d(std::uint32_t type, const std::vector<Vector2f>& positions)
    {
        std::vector<std::uint32_t> children(positions.size());
        for (size_t i = 0; i < children.size(); ++i)
            children[i] = std::uint32_t(i + 1);
        return CreateBlendTreeNodeConstant(kX, kY, type, std::uint32_t(positions.size()), children.data(),
                                           positions.data(), alloc);
    }

    memory::KinemarAllocator alloc{kMemAnimation};
    ValueArrayConstant* parameters = nullptr;
    ValueArray* values = nullptr;
    BlendTreeInput input;
};

// A centre with one child on each half axis, the plain case for directional blending.
const std::vector<Vector2f> kPlus = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
// The plus layout with four more children on the diagonals, farther out, so some children share a
// direction sector but not a distance.
const std::vector<Vector2f> kNine = {{0, 0},  {1, 0},   {0, 1},  {-1, 0}, {0, -1},
                                     {2, 2}, {-2, 2}, {-2, -2}, {2, -2}};
// Uneven on purpose: neither the angles nor the distances from the centre are regular.
const std::vector<Vector2f> kFive = {{0, 0}, {0.5f, 1}, {-0.5f, 1}, {1, -0.2f}, {-1.5f, -0.5f}};
} // namespace

TEST_F(BlendTrees, OneDimensionalRows)
{
    const float thresholds[] = {0, 1, 2};
    const std::uint32_t children[] = {1, 2, 3};
    BlendTreeNodeConstant* node = CreateBlendTreeNodeConstant(kX, 3, children, thresholds, alloc);
    struct Row
    {
        float x;
        float w[3];
    };
    // Between thresholds the nearer child gets more: 0.25 lies a quarter of the way from 0 to 1,
    // giving 0.75 and 0.25. Values beyond either end give the end child full weight, and a value
    // exactly on a threshold belongs wholly to that child.
    const Row rows[] = {{0.25f, {0.75f, 0.25f, 0}}, {5.0f, {0, 0, 1}}, {-3.0f, {1, 0, 0}}, {1.0f, {0, 1, 0}}};
    for (const Row& row : rows)
    {
        float w[3];
        GetWeights1d(*node->m_Blend1dData, w, row.x);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(w[i], row.w[i]) << "x " << row.x << " child " << i;
    }
    DestroyBlendTreeNodeConstant(node, alloc);
}

TEST_F(BlendTrees, SimpleDirectionalRows)
{
    BlendTreeNodeConstant* node = Node2d(kBlendSimpleDirectional2D, kPlus);
    // The point is 0.5 * (1, 0) + 0.5 * (0, 1). Those two weights already add up to 1, so nothing
    // is left for the centre.
    std::vector<float> w = Weights2d(node, 0.5f, 0.5f);
    EXPECT_NEAR(w[1], 0.5f, 1e-6f);
    EXPECT_NEAR(w[2], 0.5f, 1e-6f);
    EXPECT_EQ(w[0], 0.0f);
    // A quarter of the way towards (1, 0) gives that child 0.25; the centre takes the remaining
    // 0.75.
    w = Weights2d(node, 0.25f, 0.0f);
    EXPECT_NEAR(w[1], 0.25f, 1e-6f);
    EXPECT_NEAR(w[0], 0.75f, 1e-6f);
    EXPECT_EQ(Weights2d(node, 0, 0)[0], 1.0f) << "the centre child at the origin";
    DestroyBlendTreeNodeConstant(node, alloc);

    // With no child at the origin, the weight the centre would have taken is shared equally: 1 / 4
    // each.
    BlendTreeNodeConstant* noCentre = Node2d(kBlendSimpleDirectional2D, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    for (float weight : Weights2d(noCentre, 0, 0))
        EXPECT_FLOAT_EQ(weight, 0.25f);
    DestroyBlendTreeNodeConstant(noCentre, alloc);

    // Two children at the origin are an exception to the rule that weights sum to one: every
    // weight is 0, yet GetWeights still returns true, as Weights2d checks.
    BlendTreeNodeConstant* twoCentres = Node2d(kBlendSimpleDirectional2D, {{0, 0}, {1, 0}, {0, 0}, {0, 1}});
    for (float weight : Weights2d(twoCentres, 0.3f, 0.2f))
        EXPECT_EQ(weight, 0.0f);
    DestroyBlendTreeNodeConstant(twoCentres, alloc);

    // Opposite children with the parameter beside them: no NaN.
    BlendTreeNodeConstant* line = Node2d(kBlendSimpleDirectional2D, {{1, 0}, {-1, 0}});
    // The point is at a right angle to both children, so neither direction claims any weight and
    // the whole is shared: 1 / 2 each.
    for (float weight : Weights2d(line, 0.0f, 0.5f))
        EXPECT_FLOAT_EQ(weight, 0.5f);
    DestroyBlendTreeNodeConstant(line, alloc);
}

TEST_F(BlendTrees, FreeformCartesianChildOnTheParameter)
{
    BlendTreeNodeConstant* node = Node2d(kBlendFreeformCartesian2D, kNine);
    for (size_t i = 0; i < kNine.size(); ++i)
    {
        // The parameter sits exactly on child i, so that child must take the full weight and the
        // other eight must add nothing to it.
        const std::vector<float> w = Weights2d(node, kNine[i].x, kNine[i].y);
        EXPECT_NEAR(w[i], 1.0f, 1e-6f) << i;
    }
    DestroyBlendTreeNodeConstant(node, alloc);
}

TEST_F(BlendTrees, WeightsSumToOne)
{
    // A fixed seed makes the samples repeat from run to run, so a failure can be reproduced.
    std::mt19937 random(11u);
    // The range reaches past the outermost child coordinate of 2, so points outside the layouts
    // are covered too.
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    const float thresholds[] = {-1, 0, 0.5f, 2};
    const std::uint32_t children[] = {1, 2, 3, 4};
    std::vector<BlendTreeNodeConstant*> nodes = {
        CreateBlendTreeNodeConstant(kX, 4, children, thresholds, alloc),
        Node2d(kBlendSimpleDirectional2D, kPlus),
        Node2d(kBlendFreeformDirectional2D, kFive),
        Node2d(kBlendFreeformDirectional2D, kNine),
        Node2d(kBlendFreeformCartesian2D, kFive),
        Node2d(kBlendFreeformCartesian2D, kNine),
    };
    // One workspace and one weight buffer serve all six nodes, whose child counts run from 4 to 9.
    // Sixteen entries cover the largest, and whatever the previous node left behind must not
    // influence the next.
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(16, alloc);
    float weights[16];
    for (int sample = 0; sample < 10000; ++sample)
    {
        const float x = coordinate(random), y = coordinate(random);
        for (size_t n = 0; n < nodes.size(); ++n)
        {
            ASSERT_TRUE(GetWeights(*nodes[n], *workspace, weights, x, y));
            float sum = 0.0f;
            for (std::uint32_t i = 0; i < nodes[n]->m_ChildCount; ++i)
            {
                // The sum alone would accept a negative weight balanced by a larger one. A NaN
                // fails this comparison as well.
                ASSERT_GE(weights[i], 0.0f);
                sum += weights[i];
            }
            ASSERT_NEAR(sum, 1.0f, 1e-5f) << "node " << n << " at " << x << ", " << y;
        }
    }
    DestroyBlendTreeWorkspace(workspace, alloc);
    for (BlendTreeNodeConstant* node : nodes)
        DestroyBlendTreeNodeConstant(node, alloc);
}

TEST_F(BlendTrees, LargeFreeformNodeUsesTemporaryScratch)
{
    // 45 children: the precomputation's scratch passes 2000 bytes.
    std::vector<Vector2f> ring;
    // Angles advance by 0.14 and end at 44 * 0.14 = 6.16, just short of a full turn, while the
    // radius cycles through 1, 2 and 3. No two children share a position.
    for (int i = 0; i < 45; ++i)
        ring.push_back(Vector2f(std::cos(0.14f * float(i)) * (1.0f + float(i % 3)),
                                std::sin(0.14f * float(i)) * (1.0f + float(i % 3))));
    BlendTreeNodeConstant* node = Node2d(kBlendFreeformCartesian2D, ring);
    ASSERT_NE(node, nullptr);
    // Adds up the neighbour lists that were built when the node was created; a total of zero would
    // mean that the precomputation left them empty.
    std::uint32_t listed = 0;
    for (std::uint32_t i = 0; i < 45; ++i)
        listed += node->m_Blend2dData->m_ChildNeighborListArray[i].m_Count;
    EXPECT_GT(listed, 0u);
    std::vector<float> w = Weights2d(node, 0.3f, -0.7f);
    float sum = 0.0f;
    for (float weight : w)
        sum += weight;
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    DestroyBlendTreeNodeConstant(node, alloc);
}

TEST_F(BlendTrees, WeightPassSlotsAndDuration)
{
    // Root 1D over leaves A (scale 1), B (scale -1), C (scale 2).
    const float thresholds[] = {0, 1, 2};
    const std::uint32_t children[] = {1, 2, 3};
    // A child index is a position in this array, so child 1 is nodes[1]. The leaf arguments are
    // its ID, duration scale, mirror flag and cycle offset.
    BlendTreeNodeConstant* nodes[] = {
        CreateBlendTreeNodeConstant(kX, 3, children, thresholds, alloc),
        CreateBlendTreeNodeConstant(101u, 1.0f, false, 0.0f, alloc),
        CreateBlendTreeNodeConstant(102u, -1.0f, true, 0.25f, alloc),
        CreateBlendTreeNodeConstant(103u, 2.0f, false, 0.0f, alloc),
    };
    // From here the nodes go with the tree: the test destroys the tree and none of the nodes.
    BlendTreeConstant* tree = CreateBlendTreeConstant(nodes, 4, alloc);
    // Three leaves but at most two blends, since a value lies between two neighbouring thresholds.
    // The output is sized from this number, hence the assertion.
    ASSERT_EQ(GetMaxBlendCount(*tree), 2u);
    ASSERT_EQ(GetLeafCount(*tree), 3u);
    BlendTreeOutput* output = CreateBlendTreeOutput(GetMaxBlendCount(*tree), alloc);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(4, alloc);

    // x = 1.5: B and C at 0.5 each; A (weight 0) still takes slot 10, so B
    // reads slot 11 (length 12) and C slot 12 (length 13).
    SetParameter(1.5f);
    EvaluateBlendTree(*tree, input, *output, *workspace, nullptr, 10);
    // Leaf A has no weight and gets no output entry, so B comes first although it is the second
    // child.
    ASSERT_EQ(output->m_OutputBlendArray[0].m_ID, 102u);
    // The sign of the scale becomes the reverse flag; its size still scales the length.
    EXPECT_TRUE(output->m_OutputBlendArray[0].m_Reverse);
    EXPECT_TRUE(output->m_OutputBlendArray[0].m_Mirror);
    EXPECT_EQ(output->m_OutputBlendArray[0].m_CycleOffset, 0.25f);
    EXPECT_EQ(output->m_OutputBlendArray[1].m_ID, 103u);
    EXPECT_FALSE(output->m_OutputBlendArray[1].m_Reverse);
    // B adds 12 * 1 * 0.5 = 6 and C adds 13 * 2 * 0.5 = 13, so the mix lasts 19.
    EXPECT_FLOAT_EQ(output->m_Duration, 12.0f * 0.5f + 26.0f * 0.5f);

    // A parameter the controller does not have: no weights, mix duration 1.
    input.m_ValuesConstant = nullptr;
    EvaluateBlendTree(*tree, input, *output, *workspace, nullptr, 0);
    // With nothing blended, the first entry holds the no-key marker rather than the 102 from the
    // previous evaluation.
    EXPECT_EQ(output->m_OutputBlendArray[0].m_ID, kNoBlendTreeKey);
    EXPECT_EQ(output->m_Duration, 1.0f);
    input.m_ValuesConstant = parameters;

    // The list starts with a key already in it, showing that the query appends what it finds and
    // does not clear the caller's entries.
    std::vector<std::uint32_t> keys = {kY};
    GetAllBlendValue(*tree, keys);
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{kY, kX}));
    // The caller supplies the room: one entry per leaf, the 3 asserted above. IDs arrive in child
    // order.
    std::uint32_t leaves[3];
    FillLeafIDArray(*tree, leaves);
    EXPECT_EQ(leaves[2], 103u);

    DestroyBlendTreeWorkspace(workspace, alloc);
    DestroyBlendTreeOutput(output, alloc);
    DestroyBlendTreeConstant(tree, alloc);

    BlendTreeConstant* single = CreateBlendTreeConstant(55u, alloc);
    EXPECT_EQ(GetMaxBlendCount(*single), 1u);
    BlendTreeConstant* empty = CreateBlendTreeConstant(nullptr, 0, alloc);
    EXPECT_EQ(GetMaxBlendCount(*empty), 0u);
    // The empty tree reports a blend count of 0, but the output is given one entry. The evaluation
    // must still finish and set the neutral duration of 1.
    BlendTreeOutput* out = CreateBlendTreeOutput(1, alloc);
    BlendTreeWorkspace* none = CreateBlendTreeWorkspace(0, alloc);
    EvaluateBlendTree(*empty, input, *out, *none, nullptr, 0);
    EXPECT_EQ(out->m_Duration, 1.0f);
    DestroyBlendTreeWorkspace(none, alloc);
    DestroyBlendTreeOutput(out, alloc);
    DestroyBlendTreeConstant(empty, alloc);
    DestroyBlendTreeConstant(single, alloc);
}

TEST_F(BlendTrees, UnsortedThresholdsNeverPassTheOutputCapacity)
{
    // (0, 2, 1, 3) at 1.5 weights all four leaves; the tree allows two.
    const float thresholds[] = {0, 2, 1, 3};
    const std::uint32_t children[] = {1, 2, 3, 4};
    BlendTreeNodeConstant* nodes[] = {
        CreateBlendTreeNodeConstant(kX, 4, children, thresholds, alloc),
        CreateBlendTreeNodeConstant(1u, 1.0f, false, 0.0f, alloc),
        CreateBlendTreeNodeConstant(2u, 1.0f, false, 0.0f, alloc),
        CreateBlendTreeNodeConstant(3u, 1.0f, false, 0.0f, alloc),
        CreateBlendTreeNodeConstant(4u, 1.0f, false, 0.0f, alloc),
    };
    BlendTreeConstant* tree = CreateBlendTreeConstant(nodes, 5, alloc);
    EXPECT_FALSE(BlendTreeThresholdsAscend(*tree));
    ASSERT_EQ(GetMaxBlendCount(*tree), 2u);
    BlendTreeOutput* output = CreateBlendTreeOutput(2, alloc);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(5, alloc);
    SetParameter(1.5f);
    // The return value counts the entries written. It stops at the capacity of 2, so the extra
    // weighted leaves are dropped instead of written past the end of the array.
    EXPECT_EQ(ComputeBlends(*tree, input, *output, *workspace, nullptr, 0), 2u);
    DestroyBlendTreeWorkspace(workspace, alloc);
    DestroyBlendTreeOutput(output, alloc);
    DestroyBlendTreeConstant(tree, alloc);

    // Equal neighbours still count as ascending; just a decrease, such as 2 followed by 1 above,
    // makes the check fail.
    const float sorted[] = {0, 1, 1, 3};
    BlendTreeNodeConstant* ascending = CreateBlendTreeNodeConstant(kX, 4, children, sorted, alloc);
    BlendTreeConstant* fine = CreateBlendTreeConstant(&ascending, 1, alloc);
    EXPECT_TRUE(BlendTreeThresholdsAscend(*fine));
    float w[4];
    // The value sits on the threshold shared by children 1 and 2. Counting both would give a sum
    // of 2, and counting neither would give 0.
    GetWeights1d(*ascending->m_Blend1dData, w, 1.0f);
    EXPECT_FLOAT_EQ(w[0] + w[1] + w[2] + w[3], 1.0f) << "a shared threshold gives its point to one child";
    DestroyBlendTreeConstant(fine, alloc);
}

TEST_F(BlendTrees, IntAndBoolParametersDriveTheirNodesByTheirOwnValues)
{
    const std::uint32_t gear = processCRC32("Gear");
    const std::uint32_t crouch = processCRC32("Crouch");
    const std::uint32_t types[] = {kValueFloat, kValueInt, kValueBool};
    ValueArrayConstant* mixed = CreateValueArrayConstant(types, 3, alloc);
    mixed->m_ValueArray[0].m_ID = kX;
    mixed->m_ValueArray[1].m_ID = gear;
    mixed->m_ValueArray[2].m_ID = crouch;
    // Each type's first slot: a node must read its own parameter's part.
    ValueArray* mixedValues = CreateValueArray(mixed, alloc);
    // Three values that lead to three different leaves. An int or bool node that read the float
    // part would see -5 and choose leaf 101.
    mixedValues->m_FloatValues[0] = -5.0f;
    mixedValues->m_IntValues[0] = 2;
    mixedValues->m_BoolValues[0] = true;
    BlendTreeInput mixedInput;
    mixedInput.m_ValuesConstant = mixed;
    mixedInput.m_Values = mixedValues;

    // With thresholds 0, 1 and 2, the int 2 meets the third child, true counts as 1 and meets the
    // second, and -5 lies below the range and falls to the first.
    struct Row
    {
        const char* what;
        std::uint32_t key;
        std::uint32_t leaf; // the one leaf at full weight
    } rows[] = {{"int 2", gear, 103u}, {"bool true", crouch, 102u}, {"float -5", kX, 101u}};
    // The parameter key is fixed when the root is created, so each row needs a tree of its own.
    for (const Row& row : rows)
    {
        const float thresholds[] = {0, 1, 2};
        const std::uint32_t children[] = {1, 2, 3};
        BlendTreeNodeConstant* nodes[] = {
            CreateBlendTreeNodeConstant(row.key, 3, children, thresholds, alloc),
            CreateBlendTreeNodeConstant(101u, 1.0f, false, 0.0f, alloc),
            CreateBlendTreeNodeConstant(102u, 1.0f, false, 0.0f, alloc),
            CreateBlendTreeNodeConstant(103u, 1.0f, false, 0.0f, alloc),
        };
        BlendTreeConstant* tree = CreateBlendTreeConstant(nodes, 4, alloc);
        BlendTreeOutput* output = CreateBlendTreeOutput(GetMaxBlendCount(*tree), alloc);
        BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(4, alloc);
        // Each value lands on a threshold or outside the range, so one leaf has all the weight and
        // the other two produce no entry.
        ASSERT_EQ(ComputeBlends(*tree, mixedInput, *output, *workspace, nullptr, 0), 1u) << row.what;
        EXPECT_EQ(output->m_OutputBlendArray[0].m_ID, row.leaf) << row.what;
        EXPECT_EQ(output->m_OutputBlendArray[0].m_Weight, 1.0f) << row.what;
        DestroyBlendTreeWorkspace(workspace, alloc);
        DestroyBlendTreeOutput(output, alloc);
        DestroyBlendTreeConstant(tree, alloc);
    }
    DestroyValueArray(mixedValues, alloc);
    DestroyValueArrayConstant(mixed, alloc);
}
