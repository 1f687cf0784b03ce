#pragma once
// Rules that colliders and rigid bodies share.

class NxShape;
struct Vector3f;

// Shapes that count for a body's mass besides the kit's own rule (triggers
// weigh nothing): raycast colliders do not.
bool ShapeCountsForMass(const NxShape& shape);

// The report group of an actor from its game object's supported messages:
// 2 with OnCollisionStay, 1 with OnCollisionEnter or OnCollisionExit, else 0.
int ReportGroupForMessages(int supportedMessages);

// The unit direction of a ray or sweep, its length taken in double so that a
// long (finite) direction cannot overflow to a zero one; false, and no
// query, unless the direction is longer than Vector3f::epsilon.
bool UnitQueryDirection(const Vector3f& direction, Vector3f& unit);

// A joint axis a script or file gave, of unit length (taken in double): the
// fallback when it is shorter than sqrt(Vector3f::epsilon). A huge axis would
// overflow the cross products and normalisation of the hinge space.
Vector3f UnitAxisOr(const Vector3f& axis, const Vector3f& fallback);
