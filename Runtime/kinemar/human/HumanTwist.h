#pragma once
// Fixes that move what a bone cannot carry (a mid bone's side swing, an end
// bone's twist, a share of a bone's twist) into its neighbour while the
// chain's end keeps its orientation. L is a local pose of the Human's
// skeleton, changed in place (rotations only); S a scratch pose of the same
// skeleton, overwritten. The bones are required bones (mapped, with axes);
// a chain without a node, or whose first node has no parent, is left alone.
#include "Runtime/kinemar/human/Human.h"

namespace kinemar
{
namespace human
{
// The mid bone loses its y swing; the top bone turns about its own axis to
// take up the difference.
void HumanFixMidDoF(const Human* human, skeleton::SkeletonPose* L, skeleton::SkeletonPose* S, int topBone,
                    int midBone);
// The end bone's twist moves into the mid bone.
void HumanFixEndDoF(const Human* human, skeleton::SkeletonPose* L, skeleton::SkeletonPose* S, int midBone,
                    int endBone);
// The bone keeps the share `factor` of its twist; the child takes the rest.
void HumanFixTwist(const Human* human, skeleton::SkeletonPose* L, skeleton::SkeletonPose* S, int bone, int childBone,
                   const math::float1& factor);
// HumanFixTwist along both arms and legs with the Human's twist factors,
// each lower bone before the upper one.
void TwistSolve(const Human* human, skeleton::SkeletonPose* L, skeleton::SkeletonPose* S);
} // namespace human
} // namespace kinemar
