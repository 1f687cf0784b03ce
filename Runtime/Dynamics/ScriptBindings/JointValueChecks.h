#pragma once
// What the joint setters take from a script, refused with ArgumentException
// (ArgumentOutOfRangeException past a range) naming the member, the old value
// kept: every value finite; anchors and distances within the collider extent;
// springs, dampers and motor forces within kMaxJointStiffness, below which a
// step's spring force (stiffness times a distance or a velocity) stays finite.
#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/ScriptBindings/PhysicsBindingSupport.h"

#include <string>

namespace PhysicsBindings
{
inline void CheckDistance(const char* member, float value) { RequireFiniteWithin(member, value, kMaxColliderExtent); }
inline void CheckAnchor(const char* member, const Vector3f& value) { RequireFiniteWithin(member, value, kMaxColliderExtent); }
inline void CheckStiffness(const char* member, float value) { RequireFiniteWithin(member, value, kMaxJointStiffness); }

// Each field under "member.field", so the message names what was wrong.
inline std::string FieldName(const char* member, const char* field) { return std::string(member) + "." + field; }

inline void CheckRecord(const char* member, const JointSpring& v)
{
    CheckStiffness(FieldName(member, "spring").c_str(), v.spring);
    CheckStiffness(FieldName(member, "damper").c_str(), v.damper);
    // A position along the travel or an angle: a spring times it stays finite.
    CheckDistance(FieldName(member, "targetPosition").c_str(), v.targetPosition);
}

inline void CheckRecord(const char* member, const MonoJointMotor& v)
{
    CheckValue(FieldName(member, "targetVelocity").c_str(), v.targetVelocity);
    CheckStiffness(FieldName(member, "force").c_str(), v.force);
}

inline void CheckRecord(const char* member, const JointLimits& v)
{
    const float fields[] = {v.min, v.max, v.minBounce, v.maxBounce, v.minHardness, v.maxHardness};
    const char* names[] = {"min", "max", "minBounce", "maxBounce", "minHardness", "maxHardness"};
    for (int i = 0; i < 6; ++i)
        CheckValue(FieldName(member, names[i]).c_str(), fields[i]);
}

inline void CheckRecord(const char* member, const SoftJointLimit& v)
{
    CheckDistance(FieldName(member, "limit").c_str(), v.limit);
    // A share of the approach turned around, as the hinge's bounces are.
    RequireFiniteInRange(FieldName(member, "bounciness").c_str(), v.bounciness, 0.0f, 1.0f);
    CheckStiffness(FieldName(member, "spring").c_str(), v.spring);
    CheckStiffness(FieldName(member, "damper").c_str(), v.damper);
}

// The maximum force caps what the drive applies: +infinity and float.MaxValue mean no cap.
inline void CheckRecord(const char* member, const JointDrive& v)
{
    CheckStiffness(FieldName(member, "positionSpring").c_str(), v.positionSpring);
    CheckStiffness(FieldName(member, "positionDamper").c_str(), v.positionDamper);
    CheckLimit(FieldName(member, "maximumForce").c_str(), v.maximumForce);
}
} // namespace PhysicsBindings
