#pragma once
// Private to the kit: the swept capsule (a segment) of a raycast collider. A
// capsule of almost no radius tunnels through what it touches, so the segment
// collides by a ray of its own: from its top (local -y end) to its bottom,
// against the other object, giving one contact at the hit whose depth is the
// length of the segment left below it.

#include <btBulletDynamicsCommon.h>

class NxKitSegmentShape : public btCapsuleShape
{
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();
    NxKitSegmentShape(btScalar radius, btScalar height);
    const char* getName() const override { return "Segment"; }
};

// The segment's collision algorithms for every pair of it with a convex or
// concave shape (compounds split into their children first).
void NxKitRegisterSegmentAlgorithms(btCollisionDispatcher& dispatcher);
