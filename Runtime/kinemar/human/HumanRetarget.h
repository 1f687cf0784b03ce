#pragma once
// Retargeting between muscle space (a HumanPose, the same for every humanoid)
// and a local pose of one Human's skeleton, and the single-bone steps and
// measures it is made of. Nothing here allocates: every pose is the caller's
// and has the node count of the Human's skeleton.
#include "Runtime/kinemar/human/Human.h"

namespace kinemar
{
namespace human
{
// Muscle space to the skeleton. The root, goals, muscles and fingers of the
// source go to the output pose, root and goals scaled by the human scale and
// mapped by the avatar frame (foot goals moved back from the sole to the
// ankle); the local pose gets the muscles, the hips placed so that the body's
// mass centre and orientation sit at the root, and the root in node 0. With a
// second pose (not the output), the hips still follow the source's muscles,
// the limbs, fingers and goals follow the second pose. The global pose is
// scratch: it is left holding the pose from before the hips were placed.
// Look-at fields and goal weights of the output are left as they are.
void RetargetTo(const Human* human, const HumanPose* source, const HumanPose* second, const math::xform& avatarX,
                HumanPose* output, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* globalPose);
// The skeleton to muscle space: the input local pose is aligned limb by limb
// (iterations times; 0 or less skips alignment and mid fixes) onto what the
// muscles can express, then read as muscles, root and goals (relative to the
// root and divided by the human scale). Afterwards the local work pose holds
// the muscle-space reconstruction and the global work pose its global pose;
// the input global pose holds the input's.
void RetargetFrom(const Human* human, const skeleton::SkeletonPose* inputLocal, HumanPose* output,
                  skeleton::SkeletonPose* inputGlobal, skeleton::SkeletonPose* globalWork,
                  skeleton::SkeletonPose* localWork, skeleton::SkeletonPose* scratch, int iterations);

// One bone keeps only what its muscles express (written to the pose), then
// turns to point as in the reference global pose; local rotations from the
// bone up to the top bone follow. The global pose must hold a rotation for
// the top bone's parent.
void HumanAlignSkeletonPose(const Human* human, const skeleton::SkeletonPose* reference, HumanPose* pose,
                            skeleton::SkeletonPose* globalPose, skeleton::SkeletonPose* localPose, int bone,
                            int topBone);
// The end bone takes the reference's global rotation, then its twist moves
// into the mid bone.
void HumanFixEndPointsSkeletonPose(const Human* human, const skeleton::SkeletonPose* reference, HumanPose* pose,
                                   skeleton::SkeletonPose* globalPose, skeleton::SkeletonPose* localPose,
                                   skeleton::SkeletonPose* scratch, int endBone, int midBone);
// The goal's end bone takes the global rotation goalQ, its twist moved into
// the mid bone. The global pose must hold the end node's parent.
void ReachGoalRotation(const Human* human, const math::float4& goalQ, int goal, skeleton::SkeletonPose* localPose,
                       const skeleton::SkeletonPose* globalPose, skeleton::SkeletonPose* scratch);
// The rotation about the pivot that carries the point at the target's
// distance from the eye along -axis (in the eye rotation's frame) towards the
// target, its vector part scaled by the weight. Identity when the pivot, the
// eye and the target leave no direction to turn.
math::float4 GetLookAtDeltaQ(const math::float4& pivot, const math::float4& eyePosition,
                             const math::float4& eyeRotation, const math::float4& lookAxis,
                             const math::float4& target, const math::float1& weight);
// The default mass of the bone and every bone below it, written for each.
float ComputeHierarchicMass(int bone, float masses[kLastBone]);
// How close the pose's muscles lie to 0 within the tolerance, each weighted
// by the hierarchic mass of its bone: 1 all at 0, 0 all at or beyond it.
float DeltaPoseQuality(const HumanPose& pose, float tolerance);
} // namespace human
} // namespace kinemar
