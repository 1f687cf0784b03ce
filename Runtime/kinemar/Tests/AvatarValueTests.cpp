// Moving values: a clip's curves into animated values (integer remapping
// included), its start and stop values, slot blending into a layer result,
// and skeleton poses from values and back.

#include "AvatarTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar_test;

namespace
{
// One position, quaternion, scale and float, four ints and a bool.
class AvatarValues : public ::testing::Test
{
protected:
    // The constant comes first because the arrays, the mask and the bindings are all created from
    // it.
    void SetUp() override
    {
        const std::uint32_t types[] = {kValuePosition, kValueQuaternion, kValueScale, kValueFloat, kValueInt,
                                       kValueInt,      kValueInt,        kValueInt,   kValueBool};
        constant = CreateValueArrayConstant(types, 9, alloc);
        defaults = Make();
        // The defaults are negative or otherwise unlike the clip curves used below, so a value
        // that fell back to its default can be told from one that was sampled.
        defaults->m_PositionValues[0] = math::float4(-1, -2, -3, 0);
        defaults->m_FloatValues[0] = 9.0f;
        for (int i = 0; i < 4; ++i)
            defaults->m_IntValues[i] = -7;
        mask = CreateValueArrayMask(constant, alloc);
        CreateClipBindings(bindings, constant, alloc);
    }
    // Reverse of SetUp: the constant, from which the rest was created, goes last. The defaults
    // array is in the made list too, so it needs no call of its own.
    void TearDown() override
    {
        DestroyClipBindings(bindings, alloc);
        DestroyValueArrayMask(mask, alloc);
        for (ValueArray* values : made)
            DestroyValueArray(values, alloc);
        DestroyValueArrayConstant(constant, alloc);
    }
    // Records each array so that TearDown destroys it; a test must not destroy one itself. The
    // returned pointer stays valid when the list grows, because the list holds pointers and not
    // the arrays.
    ValueArray* Make()
    {
        made.push_back(CreateValueArray(constant, alloc));
        return made.back();
    }

    memory::KinemarAllocator alloc{kMemAnimation};
    ValueArrayConstant* constant = nullptr;
    ValueArray* defaults = nullptr;
    ValueArrayMask* mask = nullptr;
    ClipBindings bindings;
    std::vector<ValueArray*> made;
};
} // namespace

TEST_F(AvatarValues, AClipFillsItsBoundValuesAndDefaultsTheRest)
{
    // Curves: position 0-2, rotation 3-6, scale 7-9, then four integer
    // selectors: in the table, past it, not a number, negative.
    float curves[] = {1, 2, 3, 0, 0.6f, 0, 0.8f, 2, 2, 2, 1.9f, 3, std::numeric_limits<float>::quiet_NaN(), -1};
    ClipOutput output;
    output.m_Values = curves;
    // A binding names the first curve of its value, and the components follow in order: the
    // quaternion at 3 reads curves 3 to 6. The float and the bool stay unbound on purpose.
    bindings.m_PositionIndex[0] = 0;
    bindings.m_QuaternionIndex[0] = 3;
    bindings.m_ScaleIndex[0] = 7;
    for (int i = 0; i < 4; ++i)
        bindings.m_IntIndex[i] = std::uint16_t(10 + i);
    const std::int32_t remap[] = {100, 200, 300};
    bindings.m_IntegerRemap = remap;
    bindings.m_IntegerRemapCount = 3;
    TestClip clip(alloc, {{0.0f}, {1.0f}});

    // The stride is a distance in bytes into the remap table. Selector 1.9 becomes 1, so stride 4
    // reads byte 4, the second entry (200), and stride 8 reads byte 8, the third entry (300).
    struct Row
    {
        std::int32_t stride;
        std::int32_t firstInt; // selector 1.9 truncates to 1
    };
    for (const Row row : {Row{4, 200}, Row{8, 300}})
    {
        ValueArray* values = Make();
        // Set before the call and checked after it, to show that an unbound bool is not
        // overwritten.
        values->m_BoolValues[0] = true;
        // Every flag starts true, so a false one afterwards must have been cleared by the call,
        // not left over from the setup.
        SetValueMask(mask, true);
        ValuesFromClip(defaults, *clip.constant, output, bindings, row.stride, values, mask);
        EXPECT_EQ(values->m_PositionValues[0], math::float4(1, 2, 3, 0));
        EXPECT_EQ(values->m_QuaternionValues[0], math::float4(0, 0.6f, 0, 0.8f));
        // Three curves feed the scale; the fourth component comes out as 1.
        EXPECT_EQ(values->m_ScaleValues[0], math::float4(2, 2, 2, 1));
        EXPECT_TRUE(mask->m_PositionValues[0] && mask->m_QuaternionValues[0] && mask->m_ScaleValues[0]);
        // The unbound float takes its default and loses its flag, so later steps can tell it from
        // a value the clip really supplied.
        EXPECT_EQ(values->m_FloatValues[0], 9.0f);
        EXPECT_FALSE(mask->m_FloatValues[0]);
        EXPECT_EQ(values->m_IntValues[0], row.firstInt) << row.stride;
        EXPECT_TRUE(mask->m_IntValues[0]);
        // Selectors 3, NaN and -1 have no entry in a table of three. Each falls back to the
        // default -7 with its flag cleared. The limit is on the selector, not on the byte offset,
        // so the outcome is the same for both strides.
        for (int i = 1; i < 4; ++i)
        {
            EXPECT_EQ(values->m_IntValues[i], -7) << "selector " << i << " stride " << row.stride;
            EXPECT_FALSE(mask->m_IntValues[i]) << "selector " << i << " stride " << row.stride;
        }
        EXPECT_TRUE(values->m_BoolValues[0]);
    }
    // Without a remap table every integer takes its default.
    bindings.m_IntegerRemap = nullptr;
    ValueArray* values = Make();
    ValuesFromClip(defaults, *clip.constant, output, bindings, 4, values, mask);
    EXPECT_EQ(values->m_IntValues[0], -7);
    // The last row left this flag true, so the call itself must have cleared it.
    EXPECT_FALSE(mask->m_IntValues[0]);
}

TEST_F(AvatarValues, StartAndStopValuesComeFromTheClipsDeltas)
{
    // The two lists are the clip's first and last values for eleven curves: position 0 to 2,
    // quaternion 3 to 6, scale 7 to 9 and float 10.
    TestClip clip(alloc, {{1, 2, 3, 0, 0, 0, 1, 4, 4, 4, 5}, {6, 7, 8, 0, 1, 0, 0, 9, 9, 9, 10}});
    bindings.m_PositionIndex[0] = 0;
    bindings.m_QuaternionIndex[0] = 3;
    bindings.m_ScaleIndex[0] = 7;
    bindings.m_FloatIndex[0] = 10;
    ValueArray* start = Make();
    ValueArray* stop = Make();
    start->m_FloatValues[0] = -5.0f;
    // Here the mask is an input that selects what gets written, whereas ValuesFromClip fills it
    // in. The float is bound to curve 10 (5 at the start, 10 at the stop), so its cleared flag is
    // the one thing that keeps -5 in place.
    SetValueMask(mask, true);
    mask->m_FloatValues[0] = false;
    DeltasFromClip(*clip.constant, bindings, mask, start, stop);
    EXPECT_EQ(start->m_PositionValues[0], math::float4(1, 2, 3, 0));
    EXPECT_EQ(stop->m_PositionValues[0], math::float4(6, 7, 8, 0));
    EXPECT_EQ(start->m_QuaternionValues[0], math::float4(0, 0, 0, 1));
    EXPECT_EQ(stop->m_QuaternionValues[0], math::float4(0, 1, 0, 0));
    // Scales keep w 0 here, unlike sampled ones.
    EXPECT_EQ(start->m_ScaleValues[0], math::float4(4, 4, 4, 0));
    EXPECT_EQ(stop->m_ScaleValues[0], math::float4(9, 9, 9, 0));
    // An unflagged value keeps what it held.
    EXPECT_EQ(start->m_FloatValues[0], -5.0f);
}

TEST_F(AvatarValues, SlotsBlendIntoTheLayerResult)
{
    ValueArray* slot0 = Make();
    ValueArray* slot1 = Make();
    slot0->m_FloatValues[0] = 2.0f;
    slot1->m_FloatValues[0] = 6.0f;
    ValueArray* outputValues = Make();
    outputValues->m_FloatValues[0] = 10.0f;
    AvatarOutput output;
    output.m_DynamicValuesOutput = outputValues;
    ValueArray* slots[] = {slot0, slot1};
    // Just the float takes part in the blend; the position serves below as the witness for values
    // outside the mask.
    SetValueMask(mask, false);
    mask->m_FloatValues[0] = true;

    // withOutput passes the avatar output, whose values array then stands in for slot 0. inOutput
    // is the expected return value: true means that the result was left in that array and the
    // layer array was not written.
    struct Row
    {
        const char* name;
        std::uint32_t count;
        float w0, w1;
        bool withOutput, additive;
        float expected;
        bool inOutput;
    };
    // Traced with slots 2 and 6, output 10 and default 9: two slots give 0.25 * 2 + 0.75 * 6 = 5.
    // With the output in place of slot 0 it is 0.25 * 10 + 4.5 = 7. Weights of 0.25 and 0.25 leave
    // 0.5 uncovered, which adds 0.5 * 9 = 4.5 unless the blend is additive.
    const Row rows[] = {
        {"no slot: defaults", 0, 0, 0, false, false, 9.0f, false},
        {"one full slot: copied", 1, 1, 0, false, false, 2.0f, false},
        {"one full slot of layer 0: already in the output", 1, 1, 0, true, false, -1.0f, true},
        {"two slots", 2, 0.25f, 0.75f, false, false, 0.5f + 4.5f, false},
        {"two slots of layer 0: slot 0 read from the output", 2, 0.25f, 0.75f, true, false, 2.5f + 4.5f, false},
        {"weights short of 1: the defaults fill in", 2, 0.25f, 0.25f, false, false, 0.5f + 1.5f + 4.5f, false},
        {"additive: no defaults", 2, 0.25f, 0.25f, false, true, 0.5f + 1.5f, false},
    };
    for (const Row& row : rows)
    {
        ValueArray* result = Make();
        // This seed is what the row that stays in the output expects to find again, proving that
        // no copy was made.
        result->m_FloatValues[0] = -1.0f;
        result->m_PositionValues[0] = math::float4(5, 5, 5, 0);
        ValueArray* snapshot = Make();
        ValueArrayMask* snapshotMask = CreateValueArrayMask(constant, alloc);
        const float weights[] = {row.w0, row.w1};
        const bool inOutput = BlendDynamicStates(defaults, mask, slots, weights, row.count, result, snapshot,
                                                 snapshotMask, row.withOutput ? &output : nullptr, row.additive);
        EXPECT_EQ(inOutput, row.inOutput) << row.name;
        EXPECT_NEAR(result->m_FloatValues[0], row.expected, 1e-6f) << row.name;
        // Unflagged values are left alone; the slot array is as it was.
        EXPECT_EQ(result->m_PositionValues[0], math::float4(5, 5, 5, 0)) << row.name;
        EXPECT_EQ(slots[0], slot0) << row.name;
        // The snapshot takes this frame's result and mask, wherever it sits.
        EXPECT_NEAR(snapshot->m_FloatValues[0], row.inOutput ? 10.0f : row.expected, 1e-6f) << row.name;
        EXPECT_TRUE(snapshotMask->m_FloatValues[0]) << row.name;
        EXPECT_FALSE(snapshotMask->m_PositionValues[0]) << row.name;
        // The mask is made per row and is not in the made list, so it is released here; the arrays
        // wait for TearDown.
        DestroyValueArrayMask(snapshotMask, alloc);
    }
}

TEST_F(AvatarValues, SkeletonPosesFromValuesAndBack)
{
    // A chain 0 - 1 - 2 - 3: node 2's translation and node 3's rotation are
    // animated, everything else comes from the default pose.
    SkeletonFixture chain(4, 0);
    // Starts at 1, so node 0 gets no parent and is the root.
    for (int i = 1; i < 4; ++i)
        chain.Parent(i, i - 1);
    skeleton::SkeletonPose* defaults_ = chain.NewPose();
    // The x translation equals the node index, so a default copied from the wrong node would be
    // noticed.
    for (int i = 0; i < 4; ++i)
        defaults_->m_X[i] = math::xform(math::float4(float(i), 0, 0, 0), math::quatIdentity(), math::float4(1));
    // Entries left unset mean that the part is not animated and comes from the default pose. Index
    // 0 is the first value of its own type, so the three zeros do not collide.
    SkeletonTQSMap map[4];
    map[2].m_TIndex = 0;
    map[3].m_QIndex = 0;
    map[3].m_SIndex = 0;
    const std::int32_t identity[] = {0, 1, 2, 3};
    ValueArray* values = Make();
    values->m_PositionValues[0] = math::float4(7, 7, 7, 0);
    values->m_QuaternionValues[0] = math::float4(0, 1, 0, 0);
    values->m_ScaleValues[0] = math::float4(2, 2, 2, 1);
    // Differs from both the defaults and the animated values, so a node that still holds it was
    // not written.
    const math::xform sentinel(math::float4(-9, -9, -9, 0), math::quatIdentity(), math::float4(3));

    skeleton::SkeletonPose* pose = chain.NewPose();
    for (int i = 0; i < 4; ++i)
        pose->m_X[i] = sentinel;
    // Walks from node 3 through the parents and stops before node 0, so nodes 3, 2 and 1 are
    // written.
    SkeletonPoseFromValue(chain.skeleton, defaults_, values, map, identity, pose, 3, 0);
    EXPECT_EQ(pose->m_X[0], sentinel) << "the stop node is not written";
    EXPECT_EQ(pose->m_X[1], defaults_->m_X[1]);
    EXPECT_EQ(pose->m_X[2].t, math::float4(7, 7, 7, 0));
    EXPECT_EQ(pose->m_X[2].q, math::quatIdentity());
    EXPECT_EQ(pose->m_X[3].t, defaults_->m_X[3].t);
    EXPECT_EQ(pose->m_X[3].q, math::float4(0, 1, 0, 0));
    EXPECT_EQ(pose->m_X[3].s, math::float4(2, 2, 2, 1));
    // From -1, or from the stop node itself, nothing is written.
    skeleton::SkeletonPose* untouched = chain.NewPose();
    SkeletonPoseFromValue(chain.skeleton, defaults_, values, map, identity, untouched, -1, 0);
    SkeletonPoseFromValue(chain.skeleton, defaults_, values, map, identity, untouched, 2, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(untouched->m_X[i], math::xform());

    // Back: only the mapped parts of the chain's nodes, up to the stop node.
    pose->m_X[2].t = math::float4(1, 1, 1, 0);
    // The pose now differs from the values array, so the copy back leaves a visible change.
    pose->m_X[3].q = math::float4(1, 0, 0, 0);
    // Stopping at node 2 leaves node 3 as the one node read: its rotation is stored, while the
    // position mapped from node 2 keeps its 7s.
    ValueFromSkeletonPose(chain.skeleton, pose, map, identity, values, 3, 2);
    EXPECT_EQ(values->m_QuaternionValues[0], math::float4(1, 0, 0, 0));
    EXPECT_EQ(values->m_PositionValues[0], math::float4(7, 7, 7, 0)) << "node 2 is the stop node";
    // Without a node range the whole pose is read, so node 2's translation now arrives as well.
    ValueFromSkeletonPose(chain.skeleton, pose, map, values);
    EXPECT_EQ(values->m_PositionValues[0], math::float4(1, 1, 1, 0));

    // The whole form, root and a skipped node left alone.
    const std::int32_t skip[] = {-1, -1, 5, -1};
    for (int i = 0; i < 4; ++i)
        pose->m_X[i] = sentinel;
    // An entry other than -1 in the skip list keeps its node (node 2 here), and the final flag
    // keeps the root. Nodes 1 and 3 are written.
    SkeletonPoseFromValue(chain.skeleton, defaults_, values, map, pose, skip, true);
    EXPECT_EQ(pose->m_X[0], sentinel);
    EXPECT_EQ(pose->m_X[1], defaults_->m_X[1]);
    EXPECT_EQ(pose->m_X[2], sentinel);
    EXPECT_EQ(pose->m_X[3].q, math::float4(1, 0, 0, 0));
    // A null skip list skips no node, and with the flag off the root is written as well.
    SkeletonPoseFromValue(chain.skeleton, defaults_, values, map, pose, nullptr, false);
    EXPECT_EQ(pose->m_X[0], defaults_->m_X[0]);
    EXPECT_EQ(pose->m_X[2].t, math::float4(1, 1, 1, 0));
    // Poses are not in the made list, so TearDown does not cover them.
    for (skeleton::SkeletonPose* p : {defaults_, pose, untouched})
        skeleton::DestroySkeletonPose(p, chain.alloc);
}
