#pragma once
// Full-body IK of one evaluated frame: the spine, chest, neck, head and eyes
// turn towards the pose's look-at target, the limbs reach for the goal
// positions and the hands and feet turn to the goal rotations, each stage by
// its weight. A fixed sequence of closed-form steps (no iteration to
// convergence, no allocation).
#include "Runtime/kinemar/human/Human.h"

namespace kinemar
{
namespace human
{
// L (read and written) and G, the global pose consistent with L on entry,
// are poses of the Human's skeleton; look-at target and goals are in G's
// space. On return L holds the solved pose; G is partly stale and S (scratch
// of the same skeleton) overwritten.
void FullBodySolve(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* L, skeleton::SkeletonPose* G,
                   skeleton::SkeletonPose* S);
} // namespace human
} // namespace kinemar
