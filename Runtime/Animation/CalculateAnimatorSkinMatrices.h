#pragma once
// Skin matrices from an Animator's global skeleton pose, for skinned meshes
// below an Animator whose hierarchy is flattened (no bone Transforms).
#include <cstdint>

class Animator;
class Matrix4x4f;
namespace kinemar
{
namespace skeleton
{
struct SkeletonPose;
}
} // namespace kinemar

// The job of one skinning task record (CalculateSkinMatricesTask): per bone the
// pose node's TRS matrix, then world-to-local x that x bind pose. Reads the
// pose, writes only the task's output. Returns null.
void* DoCalculateAnimatorSkinMatrices(void* task);

// out[i] = the TRS matrix of node indices[i] of a global pose; an index past
// the pose (a stale binding) gives the identity.
void SkeletonPoseToMatrices(const kinemar::skeleton::SkeletonPose& pose, const std::uint16_t* indices, int count,
                            Matrix4x4f* out);

// World-space matrices of the bones named by indices, on the main thread: from
// the Animator's pose once a write made one, else from the avatar's default
// pose placed at the Animator's Transform. False without an avatar skeleton.
bool CalculateWordSpaceMatrices(Animator& animator, const std::uint16_t* indices, Matrix4x4f* out, int count);
