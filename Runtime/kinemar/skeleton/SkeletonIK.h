#pragma once
// Closed-form solvers that move the end of a short chain towards a goal: a
// two-bone limb (with a little stretch when the goal is out of reach) and a
// three-bone finger. They read a global pose consistent with the local one
// along the chain and write the local pose; the global pose is left stale.
#include "Runtime/kinemar/skeleton/Skeleton.h"

namespace kinemar
{
namespace skeleton
{
// Lengthens mid and end (their local translations) by up to 1 + stretch as
// the goal lies between (1 - stretch) and (1 + stretch) of the limb's length.
void Skeleton2BoneAdjustLength(const Skeleton* skeleton, int top, int mid, int end, const math::float4& goal,
                               const math::float1& stretch, SkeletonPose* localPose, const SkeletonPose* globalPose);
// Bends mid and turns top so that end reaches the goal (or points at it from
// full reach); the mid joint follows weight linearly, the top joint faster.
void Skeleton2BoneIK(const Skeleton* skeleton, int top, int mid, int end, const math::float4& goal, float weight,
                     SkeletonPose* localPose, SkeletonPose* globalPose);
// Bends the second and third joints together by the goal's distance and turns
// the first so that the chain's tip points at the goal. Nothing at weight 0.
void Skeleton3BoneIK(const Skeleton* skeleton, int first, int second, int third, const math::float4& goal,
                     float weight, SkeletonPose* localPose, SkeletonPose* globalPose);
} // namespace skeleton
} // namespace kinemar
