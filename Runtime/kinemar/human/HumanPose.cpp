/*
 * Does arithmetic on humanoid poses by walking two fixed sequences, the scalar muscles and the
 * rigid transforms, and applying a small function to each slot. The walkers hand that function an
 * index, a mask bit or a goal number, by which it finds the same slot in another pose or in the
 * mask, so the operations share one numbering. Most operations compute a slot from the same slot
 * of their inputs and can therefore work in place. Mirroring exchanges slots through temporaries
 * instead, and blending clears its result before it reads the sources.
 */
#include "Runtime/kinemar/human/HumanPose.h"

#include "Runtime/kinemar/generic/lsb.h"

namespace kinemar
{
namespace human
{
namespace
{
// Calls f on every value of the body and of both hands' finger muscles.
template<class Function>
void ForEachMuscle(HumanPose& pose, Function f)
{
    // The running index is 0 to 51 for the body, 52 to 71 for the left hand and 72 to 91 for the
    // right; MuscleOf and MuscleInMask must decode the same layout.
    for (int i = 0; i < kLastDoF; ++i)
        f(pose.m_DoFArray[i], i);
    for (int i = 0; i < hand::s_DoFCount; ++i)
        f(pose.m_LeftHandPose.m_DoFArray[i], kLastDoF + i);
    for (int i = 0; i < hand::s_DoFCount; ++i)
        f(pose.m_RightHandPose.m_DoFArray[i], kLastDoF + hand::s_DoFCount + i);
}

// The same value of another pose, by the index ForEachMuscle passes.
inline float MuscleOf(const HumanPose& pose, int index)
{
    if (index < kLastDoF)
        return pose.m_DoFArray[index];
    // Index 75, for example, becomes 23 here, which is past the left hand's 20 values, so it reads
    // finger muscle 3 of the right hand.
    index -= kLastDoF;
    if (index < hand::s_DoFCount)
        return pose.m_LeftHandPose.m_DoFArray[index];
    return pose.m_RightHandPose.m_DoFArray[index - hand::s_DoFCount];
}

// The mask bit of a value by the index ForEachMuscle passes.
inline bool MuscleInMask(const HumanPoseMask& mask, int index)
{
    if (index < kLastDoF)
        return mask.test(kMaskDoFStartIndex + index);
    // The fingers of a hand share one mask bit, so they are selected or left out together.
    return mask.test(index < kLastDoF + hand::s_DoFCount ? kMaskLeftHand : kMaskRightHand);
}

// Calls f on the root and the four goal transforms of the pose, with the
// transform's mask bit.
template<class Function>
void ForEachXform(HumanPose& pose, Function f)
{
    // The root passes -1 as its goal number, which XformOf turns back into the root.
    f(pose.m_RootX, kMaskRootIndex, -1);
    for (int g = 0; g < kLastGoal; ++g)
        f(pose.m_GoalArray[g].m_X, kMaskGoalStartIndex + g, g);
}

inline const math::xform& XformOf(const HumanPose& pose, int goal)
{
    return goal < 0 ? pose.m_RootX : pose.m_GoalArray[goal].m_X;
}

// m(q) and mp(t) of the left-right mirror (the x = 0 plane).
inline math::float4 MirrorQ(const math::float4& q) { return math::float4(q.x, -q.y, -q.z, q.w); }
inline math::float4 MirrorT(const math::float4& t) { return math::float4(-t.x, t.y, t.z, t.w); }

template<class T>
void Swap(T& a, T& b)
{
    const T t = a;
    a = b;
    b = t;
}
} // namespace

void HumanPoseClear(HumanPose& pose)
{
    ForEachXform(pose, [](math::xform& x, unsigned, int) { x = math::xform(); });
    ForEachMuscle(pose, [](float& m, int) { m = 0.0f; });
}

void HumanPoseCopy(HumanPose& pose, const HumanPose& source, bool musclesOnly)
{
    if (!musclesOnly)
        ForEachXform(pose, [&](math::xform& x, unsigned, int goal) { x = XformOf(source, goal); });
    ForEachMuscle(pose, [&](float& m, int i) { m = MuscleOf(source, i); });
}

void HumanPoseCopy(HumanPose& pose, const HumanPose& source, const HumanPoseMask& mask)
{
    if (mask == FullBodyMask())
    {
        HumanPoseCopy(pose, source, false);
        return;
    }
    // Choosing between value and neutral per slot, without a clear beforehand, keeps this correct
    // when pose and source are the same object.
    ForEachMuscle(pose, [&](float& m, int i) { m = MuscleInMask(mask, i) ? MuscleOf(source, i) : 0.0f; });
    ForEachXform(pose, [&](math::xform& x, unsigned bit, int goal) {
        x = mask.test(bit) ? XformOf(source, goal) : math::xform();
    });
}

void HumanPoseAdd(HumanPose& pose, const HumanPose& a, const HumanPose& b)
{
    ForEachXform(pose, [&](math::xform& x, unsigned, int goal) {
        x = math::xformMul(XformOf(a, goal), XformOf(b, goal));
    });
    ForEachMuscle(pose, [&](float& m, int i) { m = MuscleOf(a, i) + MuscleOf(b, i); });
}

void HumanPoseSub(HumanPose& pose, const HumanPose& a, const HumanPose& b)
{
    ForEachXform(pose, [&](math::xform& x, unsigned, int goal) {
        x = math::xformRelative(XformOf(b, goal), XformOf(a, goal));
    });
    ForEachMuscle(pose, [&](float& m, int i) { m = MuscleOf(a, i) - MuscleOf(b, i); });
}

void HumanPoseWeight(HumanPose& pose, const HumanPose& source, float weight)
{
    ForEachXform(pose, [&](math::xform& x, unsigned, int goal) {
        x = lsb::xformWeight(XformOf(source, goal), weight);
    });
    ForEachMuscle(pose, [&](float& m, int i) { m = MuscleOf(source, i) * weight; });
}

void HumanPoseMirror(HumanPose& pose, const HumanPose& source)
{
    // This copies the whole struct, look-at fields and goal weights included; the steps below then
    // work on pose alone.
    if (&pose != &source)
        pose = source;

    // Left-right and twist muscles of the middle of the body change sign;
    // the eyes keep their sides.
    static const int kNegated[] = {1, 2, 4, 5, 7, 8, 10, 11, 13, 15, 17};
    for (const int m : kNegated)
        pose.m_DoFArray[m] = -pose.m_DoFArray[m];
    // Muscles 18 to 25 trade places with 26 to 33, then 34 to 42 with 43 to 51. No sign changes
    // here, since a muscle value means the same on either side.
    for (int i = 18; i <= 25; ++i)
        Swap(pose.m_DoFArray[i], pose.m_DoFArray[i + 8]);
    for (int i = 34; i <= 42; ++i)
        Swap(pose.m_DoFArray[i], pose.m_DoFArray[i + 9]);

    // The goals change sides; each mirrored rotation turns half round its own
    // y (feet) or z (hands) axis so that it keeps its handedness.
    const math::float4 kFootTurn(0, 1, 0, 0), kHandTurn(0, 0, 1, 0);
    for (int g = 0; g < kLastGoal; g += 2)
    {
        // The turn is applied after mirroring, on the right, so it acts in the goal's own frame.
        // Mirroring negates the turn's axis, so a second mirror cancels the first turn and gives
        // back the original rotation.
        const math::float4 turn = g < 2 ? kFootTurn : kHandTurn;
        math::xform& left = pose.m_GoalArray[g].m_X;
        math::xform& right = pose.m_GoalArray[g + 1].m_X;
        // The left transform is overwritten before the right one is computed, so its old value has
        // to be kept. The goal weights stay in their slots.
        const math::xform oldLeft = left;
        left = math::xform(MirrorT(right.t), math::normalize(math::quatMul(MirrorQ(right.q), turn)), right.s);
        right = math::xform(MirrorT(oldLeft.t), math::normalize(math::quatMul(MirrorQ(oldLeft.q), turn)), oldLeft.s);
    }
    pose.m_RootX.t = MirrorT(pose.m_RootX.t);
    pose.m_RootX.q = MirrorQ(pose.m_RootX.q);

    for (int i = 0; i < hand::s_DoFCount; ++i)
        Swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);
}

void HumanPoseBlend(HumanPose& pose, const HumanPose* const* poses, const float* weights, unsigned count)
{
    // The sums start from zero, rotations included: starting those at identity would pull the
    // result towards it even at full weight. The clearing is also why the result cannot be among
    // the sources.
    ForEachMuscle(pose, [](float& m, int) { m = 0.0f; });
    ForEachXform(pose, [](math::xform& x, unsigned, int) {
        x = math::xform(math::float4(), math::float4(), lsb::scaleInit());
    });
    float sum = 0.0f;
    for (unsigned p = 0; p < count; ++p)
    {
        const HumanPose& source = *poses[p];
        const float w = weights[p];
        ForEachMuscle(pose, [&](float& m, int i) { m += MuscleOf(source, i) * w; });
        ForEachXform(pose, [&](math::xform& x, unsigned, int goal) {
            const math::xform& s = XformOf(source, goal);
            x.t = x.t + s.t * w;
            // q and -q are the same rotation, so a source on the opposite side of the running sum
            // is subtracted. Without this, q and -q at weight 0.5 each would cancel to zero
            // instead of giving q.
            x.q = x.q + s.q * (math::dot(x.q, s.q) < 0.0f ? -w : w);
            x.s = lsb::scaleAdd(x.s, s.s, math::float1(w));
        });
        sum += w;
    }
    // The rotations are completed towards identity by what the weights leave
    // to 1; a sum that cancels out (weights of opposite signs) gives identity.
    const float rest = sum < 1.0f ? (sum > 0.0f ? 1.0f - sum : 1.0f) : 0.0f;
    ForEachXform(pose, [&](math::xform& x, unsigned, int) {
        x.q = math::normalizeOr(x.q + math::float4(0, 0, 0, rest), math::quatIdentity());
    });
}

void HumanPoseAddOverrideLayer(HumanPose& base, const HumanPose& layer, float weight, const HumanPoseMask& mask)
{
    // Written as a negated comparison so that a NaN weight also returns here.
    if (!(weight > 0.0f))
        return;
    // From weight 1 upwards the layer is copied exactly, so larger weights do not overshoot. Below
    // that, a base muscle of 0.2 and a layer of 0.6 at weight 0.25 give 0.3.
    const bool full = weight >= 1.0f;
    ForEachMuscle(base, [&](float& m, int i) {
        if (MuscleInMask(mask, i))
            m = full ? MuscleOf(layer, i) : m * (1.0f - weight) + MuscleOf(layer, i) * weight;
    });
    ForEachXform(base, [&](math::xform& x, unsigned bit, int goal) {
        if (mask.test(bit))
            x = full ? XformOf(layer, goal) : lsb::xformBlend(x, XformOf(layer, goal), weight);
    });
}

void HumanPoseAddAdditiveLayer(HumanPose& base, const HumanPose& layer, float weight, const HumanPoseMask& mask)
{
    if (!(weight > 0.0f))
        return;
    ForEachMuscle(base, [&](float& m, int i) {
        if (MuscleInMask(mask, i))
            m += MuscleOf(layer, i) * weight;
    });
    ForEachXform(base, [&](math::xform& x, unsigned bit, int goal) {
        // The weighted layer is multiplied on the right, so its offset acts in the base
        // transform's own frame. There is no upper limit on the weight, and muscle sums are not
        // clamped.
        if (mask.test(bit))
            x = math::xformMul(x, lsb::xformWeight(XformOf(layer, goal), weight));
    });
}
} // namespace human
} // namespace kinemar
