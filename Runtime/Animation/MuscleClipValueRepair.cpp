/*
 * Walks a muscle clip constant field by field and overwrites bad floats in place. One ValueRepair
 * serves the whole pass: its vector and array methods go through Value, while Rotation judges a
 * quaternion as a whole. All of them add to one running count, which becomes the return value.
 */
#include "Runtime/Animation/MuscleClipValueRepair.h"

#include <cmath>
#include "Runtime/Animation/AnimationClipKeyRepair.h"
#include "Runtime/Animation/AnimationValueLimits.h"
#include "Runtime/kinemar/math/quaternion.h"

namespace
{
using math::float4;
using math::xform;

class ValueRepair
{
public:
    void Value(float& value, float fallback = 0.0f, float limit = kMaxClipSample)
    {
        m_Changed += RepairStoredValue(value, fallback, limit) ? 1 : 0;
    }
    void Values(float* values, std::uint32_t count)
    {
        for (std::uint32_t i = 0; values != nullptr && i < count; ++i)
            Value(values[i]);
    }
    void Vector(float4& v, float fallback = 0.0f)
    {
        for (float* c : {&v.x, &v.y, &v.z, &v.w})
            Value(*c, fallback);
    }
    void Scale(float4& s)
    {
        // With a fallback of 1, a NaN component becomes a neutral scale here. The magnitude test
        // below would miss it, since comparisons with NaN are false.
        Vector(s, 1.0f);
        // Moves tiny values away from zero but keeps their sign, so a mirrored scale stays
        // mirrored: -1e-12 becomes -1e-9, and signbit sends -0.0 there too.
        for (float* c : {&s.x, &s.y, &s.z, &s.w})
            if (std::fabs(*c) < kMinClipScale)
            {
                *c = std::signbit(*c) ? -kMinClipScale : kMinClipScale;
                ++m_Changed;
            }
    }
    void Rotation(float4& q)
    {
        // Doubles keep the squares of huge floats finite: 1e30 squared overflows a float.
        const double x = q.x, y = q.y, z = q.z, w = q.w;
        const double lengthSquared = x * x + y * y + z * z + w * w;
        // Stored rotations are unit length to well within this.
        if (std::fabs(lengthSquared - 1.0) <= 1e-3)
            return;
        // A NaN length fails the test above and so arrives here too. The quaternion counts as one
        // change, however many components differ.
        q = math::normalizeOr(q, math::quatIdentity());
        ++m_Changed;
    }
    void Pose(xform& x)
    {
        Vector(x.t);
        Rotation(x.q);
        Scale(x.s);
    }
    int Changed() const { return m_Changed; }

private:
    int m_Changed = 0;
};
} // namespace

int RepairMuscleClipValues(kinemar::animation::ClipMuscleConstant& constant)
{
    using AnimationKeyRepair::kMaxKeyTime;
    ValueRepair repair;
    kinemar::human::HumanPose& delta = constant.m_DeltaPose;
    repair.Pose(delta.m_RootX);
    repair.Vector(delta.m_LookAtPosition);
    repair.Vector(delta.m_LookAtWeight);
    for (kinemar::human::HumanGoal& goal : delta.m_GoalArray)
    {
        repair.Pose(goal.m_X);
        repair.Value(goal.m_WeightT);
        repair.Value(goal.m_WeightR);
    }
    for (kinemar::hand::HandPose* hand : {&delta.m_LeftHandPose, &delta.m_RightHandPose})
    {
        repair.Pose(hand->m_GrabX);
        repair.Values(hand->m_DoFArray, kinemar::hand::s_DoFCount);
        for (float* value : {&hand->m_Override, &hand->m_CloseOpen, &hand->m_InOut, &hand->m_Grab})
            repair.Value(*value);
    }
    repair.Values(delta.m_DoFArray, kinemar::human::kLastDoF);
    for (xform* x : {&constant.m_StartX, &constant.m_LeftFootStartX, &constant.m_RightFootStartX,
                     &constant.m_MotionStartX, &constant.m_MotionStopX})
        repair.Pose(*x);
    repair.Vector(constant.m_AverageSpeed);
    // Normalized times become clip times through these; a cycle offset is
    // added to a normalized time.
    repair.Value(constant.m_StartTime, 0.0f, kMaxKeyTime);
    // Falling back to 1 instead of 0 leaves a non-empty range when the start time fell back to 0.
    repair.Value(constant.m_StopTime, 1.0f, kMaxKeyTime);
    repair.Value(constant.m_CycleOffset, 0.0f, kMaxKeyTime);
    repair.Value(constant.m_OrientationOffsetY);
    repair.Value(constant.m_Level);
    repair.Value(constant.m_AverageAngularSpeed);
    // A null array is skipped even when the count is not zero.
    kinemar::animation::ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    for (std::uint32_t i = 0; deltas != nullptr && i < constant.m_ValueArrayDeltaCount; ++i)
    {
        repair.Value(deltas[i].m_Start);
        repair.Value(deltas[i].m_Stop);
    }
    return repair.Changed();
}
