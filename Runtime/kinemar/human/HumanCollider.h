#pragma once
// Body colliders sized from the setup pose, the transforms between a bone and
// its collider, and small queries of a Human's per-bone axes.
#include "Runtime/kinemar/human/Human.h"

namespace kinemar
{
namespace human
{
// One collider per mapped body bone, in bone order, sized from the global
// setup pose; run after HumanSetupAxes. Bones beyond the collider count the
// Human was created with get none.
void HumanSetupCollider(Human* human, const skeleton::SkeletonPose* globalPose);
// A bone's global transform to its collider's and back; identity for a bone
// without node, collider or axes (or outside 0 to 23).
math::xform HumanGetColliderXform(const Human* human, const math::xform& boneX, int bone);
math::xform HumanSubColliderXform(const Human* human, const math::xform& colliderX, int bone);

// A copy of the bone's axes; the default axes for a bone without node or axes
// (or outside 0 to 23).
math::Axes GetAxes(const Human* human, int bone);
// The axes of every bone both Humans map with axes, source to destination.
void HumanCopyAxes(const Human* source, Human* destination);
// The range (radians) of a muscle's axis; min 1 and max -1 for a muscle whose
// bone has no node or axes, or outside 0 to 51.
void GetMuscleRange(const Human* human, int muscle, float& min, float& max);
// q with the node's bone frame added (q * post) or removed (q * conj(post));
// the node must have axes.
math::float4 AddAxis(const Human* human, int node, const math::float4& q);
math::float4 RemoveAxis(const Human* human, int node, const math::float4& q);
// A handle in the frame of its bone's axes in the reference pose.
math::xform NormalizedHandleX(const Human* human, int handle);
// The ankle's height in the setup pose (the foot's axis length), and the foot
// bottom (that height, 0, 0, 0).
float HumanGetFootHeight(const Human* human, bool left);
math::float4 HumanGetFootBottom(const Human* human, bool left);
} // namespace human
} // namespace kinemar
