// Root-motion records: clear, masked copy, blend and the two layer forms.

#include "Runtime/kinemar/animation/MotionOutput.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kinemar::animation;
using kinemar::human::HumanPoseMask;

namespace
{
// Works from the half angle, so the axis must have unit length for the result to be a unit
// quaternion; the angle is in radians. About y with angle 1.0 it gives (0, 0.479, 0, 0.878).
math::float4 MotionAxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return math::float4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

// Compares component by component, so q and -q count as different here although they are the same
// rotation.
void ExpectNear(const math::float4& a, const math::float4& b, float tolerance = 2e-6f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

bool IsIdentity(const math::xform& x)
{
    return x == math::xform();
}

// Gives the eight xforms one shared value, so a test may read whichever member of a group it
// likes. The translation's y of 1 keeps them off identity even for an angle and tx of 0.
MotionOutput Sample(float angle, float tx)
{
    MotionOutput m;
    MotionOutputClear(&m);
    math::xform* all[] = {&m.m_DX, &m.m_MotionX, &m.m_MotionStartX, &m.m_MotionStopX,
                          &m.m_PrevRootX, &m.m_PrevLeftFootX, &m.m_PrevRightFootX, &m.m_TargetX};
    for (math::xform* x : all)
    {
        x->t = math::float4(tx, 1, 0, 0);
        x->q = MotionAxisAngle(0, 1, 0, angle);
    }
    m.m_GravityWeight = 0.5f;
    return m;
}

// Bits 19 to 34 inclusive, sixteen in total; GroupSelection shows that dropping just bit 34
// deselects the legs.
HumanPoseMask LegsOnly()
{
    HumanPoseMask mask;
    for (unsigned bit = 19; bit <= 34; ++bit)
        mask.set(bit);
    return mask;
}
} // namespace

TEST(MotionOutput, BlendKeepsTheMissingWeightAsIdentity)
{
    MotionOutput a = Sample(1.0f, 2.0f), b = Sample(-0.5f, 4.0f);
    MotionOutput* sources[] = {&a, &b};
    const float weights[] = {0.3f, 0.3f};
    // The output starts with unrelated values, so the identity checks below prove that the blend
    // itself resets the groups it does not select.
    MotionOutput out = Sample(2.0f, 9.0f);
    MotionOutputBlend(&out, sources, weights, 2, true, false, HumanPoseMask());
    // t = 0.3a + 0.3b, not renormalised; q takes 0.4 of identity.
    ExpectNear(out.m_DX.t, math::float4(0.3f * 2 + 0.3f * 4, 0.6f, 0, 0));
    // With these inputs y is 0.3 * 0.479 - 0.3 * 0.247 = 0.070 and w is 0.3 * 0.878 + 0.3 * 0.969
    // + 0.4 = 0.954 before normalising.
    const math::float4 sum = a.m_DX.q * 0.3f + b.m_DX.q * 0.3f + math::float4(0, 0, 0, 0.4f);
    ExpectNear(out.m_MotionStopX.q, math::normalize(sum));
    EXPECT_EQ(out.m_DX.s, math::float4(1.0f));
    // Unlike the translation, gravity is divided by the weight sum: (0.3 * 0.5 + 0.3 * 0.5) / 0.6
    // = 0.5.
    EXPECT_NEAR(out.m_GravityWeight, 0.5f, 1e-6f);
    // Legs and target were not selected: the cleared state, never all-zero rotations.
    EXPECT_TRUE(IsIdentity(out.m_PrevRootX));
    EXPECT_TRUE(IsIdentity(out.m_TargetX));

    // q and -q are the same rotation: the blend gives q, not identity.
    MotionOutput c = Sample(1.2f, 0), d = Sample(1.2f, 0);
    // A plain weighted sum of q and -q would cancel to zero, so the blend has to bring the signs
    // into line first.
    d.m_DX.q = -d.m_DX.q;
    MotionOutput* pair[] = {&c, &d};
    const float halves[] = {0.5f, 0.5f};
    MotionOutputBlend(&out, pair, halves, 2, true, false, HumanPoseMask());
    ExpectNear(out.m_DX.q, c.m_DX.q);

    // Weights summing to 0: identity rotations, zero translations, gravity 0.
    const float zeros[] = {0.0f, 0.0f};
    // Both flags and the full mask select every group, so identity here comes from the weights and
    // not from deselection.
    MotionOutputBlend(&out, pair, zeros, 2, true, true, kinemar::human::FullBodyMask());
    EXPECT_TRUE(IsIdentity(out.m_DX));
    EXPECT_TRUE(IsIdentity(out.m_PrevLeftFootX));
    EXPECT_EQ(out.m_GravityWeight, 0.0f);

    // Neither flag: everything cleared.
    MotionOutputBlend(&out, sources, weights, 2, false, false, kinemar::human::FullBodyMask());
    EXPECT_TRUE(IsIdentity(out.m_DX) && IsIdentity(out.m_MotionX) && IsIdentity(out.m_TargetX));
}

TEST(MotionOutput, GroupSelection)
{
    const MotionOutput source = Sample(0.7f, 3.0f);
    struct Row
    {
        bool hasRootMotion, isHuman;
        HumanPoseMask mask;
        // The groups expected to be selected. Delta follows root motion or a human's bit 0, motion
        // follows root motion alone, legs need a human's complete leg bits, and target needs a
        // human's bit 0.
        bool delta, motion, legs, target;
    };
    HumanPoseMask root;
    root.set(0);
    HumanPoseMask almostLegs = LegsOnly();
    almostLegs.set(34, false);
    const Row rows[] = {
        {false, false, kinemar::human::FullBodyMask(), false, false, false, false},
        {true, false, HumanPoseMask(), true, true, false, false},
        {false, true, root, true, false, false, true},
        {false, true, LegsOnly(), false, false, true, false},
        {false, true, almostLegs, false, false, false, false},
        {true, true, kinemar::human::FullBodyMask(), true, true, true, true},
    };
    for (const Row& row : rows)
    {
        MotionOutput out;
        MotionOutputClear(&out);
        MotionOutputCopy(&out, &source, row.hasRootMotion, row.isHuman, row.mask);
        EXPECT_EQ(out.m_DX == source.m_DX, row.delta);
        EXPECT_EQ(out.m_GravityWeight == source.m_GravityWeight, row.delta);
        EXPECT_EQ(out.m_MotionX == source.m_MotionX && out.m_MotionStopX == source.m_MotionStopX, row.motion);
        EXPECT_EQ(out.m_PrevRootX == source.m_PrevRootX && out.m_PrevRightFootX == source.m_PrevRightFootX, row.legs);
        EXPECT_EQ(out.m_TargetX == source.m_TargetX, row.target);

        // The layers select the same groups; the others stay untouched.
        MotionOutput layered;
        MotionOutputClear(&layered);
        // A weight of 0.5 still moves a selected xform off identity, so the identity test reveals
        // selection. This call is checked for delta and legs, the override below for motion and
        // target.
        MotionAddAdditiveLayer(&layered, &source, 0.5f, row.hasRootMotion, row.isHuman, row.mask);
        EXPECT_EQ(!IsIdentity(layered.m_DX), row.delta);
        EXPECT_EQ(!IsIdentity(layered.m_PrevLeftFootX), row.legs);
        MotionOutputClear(&layered);
        MotionAddOverrideLayer(&layered, &source, 0.5f, row.hasRootMotion, row.isHuman, row.mask);
        EXPECT_EQ(!IsIdentity(layered.m_MotionStartX), row.motion);
        EXPECT_EQ(!IsIdentity(layered.m_TargetX), row.target);
    }
}

TEST(MotionOutput, Layers)
{
    const MotionOutput source = Sample(0.8f, 2.0f);
    MotionOutput base = Sample(-0.4f, 1.0f);
    // With 1.0 here and 0.5 in the source, replacing gives 0.5 and adding gives 1.5, so the two
    // layer forms cannot be confused.
    base.m_GravityWeight = 1.0f;

    // Override at 1 or more copies; at 0.999 it interpolates.
    for (float weight : {1.0f, 1.5f})
    {
        MotionOutput out = base;
        MotionAddOverrideLayer(&out, &source, weight, true, false, HumanPoseMask());
        EXPECT_EQ(out.m_DX, source.m_DX);
        EXPECT_EQ(out.m_GravityWeight, source.m_GravityWeight);
    }
    MotionOutput out = base;
    MotionAddOverrideLayer(&out, &source, 0.999f, true, false, HumanPoseMask());
    EXPECT_FALSE(out.m_DX == source.m_DX);
    ExpectNear(out.m_DX.t, base.m_DX.t + (source.m_DX.t - base.m_DX.t) * 0.999f);
    EXPECT_NEAR(out.m_GravityWeight, 1.0f + (0.5f - 1.0f) * 0.999f, 1e-6f);

    // Additive: X composed with the weighted source; rotations about one axis add up.
    out = base;
    MotionAddAdditiveLayer(&out, &source, 1.0f, true, false, HumanPoseMask());
    ExpectNear(out.m_MotionX.q, MotionAxisAngle(0, 1, 0, 0.4f));
    EXPECT_NEAR(out.m_GravityWeight, 1.5f, 1e-6f);
    out = base;
    MotionAddAdditiveLayer(&out, &source, 0.0f, true, false, HumanPoseMask());
    ExpectNear(out.m_MotionX.t, base.m_MotionX.t);
    ExpectNear(out.m_MotionX.q, base.m_MotionX.q);
}
