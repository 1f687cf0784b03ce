#pragma once
// A node's local rotation as up to three degrees of freedom through its axes
// (a twist about the bone and two swings, each scaled so that -1 and +1 are
// the ends of its range), the set-up of the axes from a reference pose, and
// bone alignment and end points.
#include <cstdint>
#include "Runtime/kinemar/skeleton/Skeleton.h"

namespace kinemar
{
namespace skeleton
{
// One bone's axes description (the body and finger tables). Plain floats.
struct SetupAxesInfo
{
    float m_PreQ[4];     // unnormalised pre-rotation offset (x, y, z, w)
    float m_MainAxis[4]; // the bone frame's y axis is made across it (w unread)
    float m_Min[4];      // range per degree of freedom, degrees
    float m_Max[4];
    float m_Sgn[4];
    std::int32_t m_Type;
    // 0: the bone's x axis points at the axis node; 1, 2, 3 force +X, +Y, +Z;
    // -1, -2 force -X, -Y; any other value forces -Z.
    std::int32_t m_ForceAxis;
};

// Fills node's axes from the global reference pose: limits in radians, signs
// (x and z flipped and w -1 for the right side, left false), the bone frame
// pointing at axisNode (-1: the node's own frame) scaled by lengthScale.
// Nothing for a node without axes.
void SetupAxes(Skeleton* skeleton, const SkeletonPose* globalPose, const SetupAxesInfo& info, int node, int axisNode,
               bool left, float lengthScale);

// The degree-of-freedom vector (w 0) of a rotation already in the axes'
// frame (conj(m_PreQ) q m_PostQ), and the rotation in that frame of a
// degree-of-freedom vector: the two halves of the functions below.
math::float4 AxesRotationToDoF(const math::Axes& axes, const math::float4& axesRotation);
math::float4 AxesDoFToRotation(const math::Axes& axes, const math::float4& dof);

// The degree-of-freedom vector (w 0) of the node's local rotation. Without
// axes: the half-angle tangents of the raw rotation.
math::float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* localPose, int node);
// Sets the node's local rotation from a degree-of-freedom vector; t and s stay.
void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* localPose, const math::float4& dof, int node);

// Turns rotation so that the node's bone points as it does under reference;
// the roll about the bone stays. Nothing for a node without axes.
void SkeletonAlign(const Skeleton* skeleton, const math::float4& reference, math::float4& rotation, int node);
// The same on the node's rotation of two (global) poses.
void SkeletonAlign(const Skeleton* skeleton, const SkeletonPose* referencePose, SkeletonPose* pose, int node);

// The far end of the node's bone in the pose's space (w 0); the node must
// have axes.
math::float4 SkeletonNodeEndPoint(const Skeleton* skeleton, int node, const SkeletonPose* pose);
} // namespace skeleton
} // namespace kinemar
