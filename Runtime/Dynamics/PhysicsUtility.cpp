/*
 * Small stateless rules for mass, contact reports and direction vectors, where unusable vectors
 * are turned away before any division by their length.
 */
#include "Runtime/Dynamics/PhysicsUtility.h"

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>

bool ShapeCountsForMass(const NxShape& shape)
{
    const Collider* collider = static_cast<const Collider*>(shape.userData);
    // A shape without a collider still counts.
    return collider == nullptr || collider->GetClassID() != ClassID(RaycastCollider);
}

int ReportGroupForMessages(int supportedMessages)
{
    // The stay bit is tested first and wins: a mask of 3 gives 2.
    if (supportedMessages & 1)
        return 2;
    if (supportedMessages & 2)
        return 1;
    return 0;
}

bool UnitQueryDirection(const Vector3f& direction, Vector3f& unit)
{
    const double length = MagnitudeWide(direction);
    // Written as a negated comparison so that a NaN length fails too; unit is then left untouched.
    if (!(length > Vector3f::epsilon) || !std::isfinite(length))
        return false;
    unit = DivideWide(direction, length);
    return true;
}

Vector3f UnitAxisOr(const Vector3f& axis, const Vector3f& fallback)
{
    const double length = MagnitudeWide(axis);
    if (!(length * length >= Vector3f::epsilon) || !std::isfinite(length))
        return fallback;
    return DivideWide(axis, length);
}
