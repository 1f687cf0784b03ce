#pragma once
// Rules that colliders and rigid bodies share.

class NxShape;

// Shapes that count for a body's mass besides the kit's own rule (triggers
// weigh nothing): raycast colliders do not.
bool ShapeCountsForMass(const NxShape& shape);

// The report group of an actor from its game object's supported messages:
// 2 with OnCollisionStay, 1 with OnCollisionEnter or OnCollisionExit, else 0.
int ReportGroupForMessages(int supportedMessages);
