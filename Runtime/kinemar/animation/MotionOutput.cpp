/*
 * Copies, blends and layers the root and foot transforms of motion outputs, touching only the
 * groups that root motion, a human avatar and its body mask select. SelectGroups makes that choice
 * and ForEachSelected applies one function to each selected transform, so the operations differ
 * mainly in the function they pass. The gravity weight goes along with the delta group.
 */
#include "Runtime/kinemar/animation/MotionOutput.h"

namespace kinemar
{
namespace animation
{
namespace
{
struct Groups
{
    bool delta;
    bool motion;
    bool legs;
    bool target;
    bool Any() const { return delta || motion || legs || target; }
};

// Root motion alone selects delta and motion; a human whose mask includes the root selects delta
// and target. Legs depend only on the avatar being human and on the mask.
Groups SelectGroups(bool hasRootMotion, bool isHuman, const human::HumanPoseMask& mask)
{
    const bool root = isHuman && mask.test(human::kMaskRootIndex);
    return {hasRootMotion || root, hasRootMotion, isHuman && human::MaskHasLegs(mask), root};
}

// Calls f(destination xform, source xform) for every xform of the selected groups.
template<class Output, class Input, class Function>
void ForEachSelected(const Groups& groups, Output& out, Input& in, Function f)
{
    if (groups.delta)
        f(out.m_DX, in.m_DX);
    if (groups.motion)
    {
        f(out.m_MotionX, in.m_MotionX);
        f(out.m_MotionStartX, in.m_MotionStartX);
        f(out.m_MotionStopX, in.m_MotionStopX);
    }
    if (groups.legs)
    {
        f(out.m_PrevRootX, in.m_PrevRootX);
        f(out.m_PrevLeftFootX, in.m_PrevLeftFootX);
        f(out.m_PrevRightFootX, in.m_PrevRightFootX);
    }
    if (groups.target)
        f(out.m_TargetX, in.m_TargetX);
}
} // namespace

void MotionOutputClear(MotionOutput* output)
{
    *output = MotionOutput();
}

void MotionOutputCopy(MotionOutput* output, const MotionOutput* motion, bool hasRootMotion, bool isHuman,
                      const human::HumanPoseMask& mask)
{
    const Groups groups = SelectGroups(hasRootMotion, isHuman, mask);
    ForEachSelected(groups, *output, *motion, [](math::xform& x, const math::xform& s) { x = s; });
    if (groups.delta)
        output->m_GravityWeight = motion->m_GravityWeight;
}

void MotionOutputBlend(MotionOutput* output, MotionOutput** motions, const float* weights, unsigned count,
                       bool hasRootMotion, bool isHuman, const human::HumanPoseMask& mask)
{
    // Groups that are not selected keep the cleared state: layer 0 is copied
    // whole into the avatar's root, so an all-zero rotation there would become
    // NaN further on.
    MotionOutputClear(output);
    const Groups groups = SelectGroups(hasRootMotion, isHuman, mask);
    if (!groups.Any())
        return;
    const math::float4 zero(0.0f);
    // The sums must start from zero, or the cleared rotation would count as one more input. The
    // output is passed as its own source because the function ignores the second argument.
    ForEachSelected(groups, *output, *output, [&](math::xform& x, const math::xform&) {
        x.t = zero;
        x.q = zero;
    });
    float sum = 0.0f;
    for (unsigned i = 0; i < count; ++i)
    {
        const float w = weights[i];
        sum += w;
        ForEachSelected(groups, *output, *motions[i], [w](math::xform& x, const math::xform& s) {
            // Translations are not divided by the weight sum afterwards, so weights that total 0.5
            // give half the average translation.
            x.t = x.t + s.t * w;
            // Hemisphere alignment against the running sum.
            x.q = x.q + s.q * (math::dot(x.q, s.q) < 0.0f ? -w : w);
        });
        if (groups.delta)
            output->m_GravityWeight += w * motions[i]->m_GravityWeight;
    }
    // The missing weight is filled with the identity rotation: weights 0.25 and 0.25 leave 0.5,
    // while 0.75 and 0.75 give -0.5, clamped to 0. With no inputs the rest is 1, so the zero sum
    // becomes identity instead of being normalized as it is.
    float rest = 1.0f - sum;
    rest = rest < 0.0f ? 0.0f : (rest > 1.0f ? 1.0f : rest);
    ForEachSelected(groups, *output, *output, [rest](math::xform& x, const math::xform&) {
        x.q = math::normalize(x.q + math::float4(0.0f, 0.0f, 0.0f, rest));
    });
    // Unlike the translations, this total is divided by the weight sum, so weights short of 1 do
    // not shrink it. A sum of 0 skips the division.
    if (groups.delta && sum > 0.0f)
        output->m_GravityWeight /= sum;
}

void MotionAddAdditiveLayer(MotionOutput* output, const MotionOutput* motion, float weight, bool hasRootMotion,
                            bool isHuman, const human::HumanPoseMask& mask)
{
    const Groups groups = SelectGroups(hasRootMotion, isHuman, mask);
    ForEachSelected(groups, *output, *motion, [weight](math::xform& x, const math::xform& s) {
        // The weighted layer is the right-hand factor, so it applies on top of what is already
        // accumulated; transform products depend on this order.
        x = math::xformMul(x, lsb::xformWeight(s, weight));
    });
    if (groups.delta)
        output->m_GravityWeight += weight * motion->m_GravityWeight;
}

void MotionAddOverrideLayer(MotionOutput* output, const MotionOutput* motion, float weight, bool hasRootMotion,
                            bool isHuman, const human::HumanPoseMask& mask)
{
    // Full weight takes the source exactly, with no blend arithmetic, and weights above 1 end up
    // here too, so the blend below does not run past the source.
    if (weight >= 1.0f)
    {
        MotionOutputCopy(output, motion, hasRootMotion, isHuman, mask);
        return;
    }
    const Groups groups = SelectGroups(hasRootMotion, isHuman, mask);
    ForEachSelected(groups, *output, *motion, [weight](math::xform& x, const math::xform& s) {
        x = lsb::xformBlend(x, s, weight);
    });
    // Moves linearly toward the layer: from 0.2 toward 1.0 at weight 0.5 gives 0.6.
    if (groups.delta)
        output->m_GravityWeight = output->m_GravityWeight + (motion->m_GravityWeight - output->m_GravityWeight) * weight;
}
} // namespace animation
} // namespace kinemar
