#pragma once
// Test tooling: a humanoid for Animators, made in memory: a rig of one
// transform per human bone (no fingers), named like its bone, standing in a
// T-pose on its root facing +z with the left side at -x; its humanoid avatar
// built by the avatar builder from the live hierarchy; and a looping walk
// clip from the clip builders. Data writers make the rig's game objects in
// row order themselves (a level's entries), then pose and build here.
#include <string>
#include <vector>
#include "Runtime/Math/Vector3.h"

class AnimationClip;
class Avatar;
namespace Tovix
{
class GameObject;
}

namespace AnimatorContent
{
struct HumanoidBoneRow
{
    const char* name; // the transform's and its human bone's name
    int parent;       // an earlier row, or -1 for the rig's root
    Vector3f position; // in the T-pose, relative to the root
};

const std::vector<HumanoidBoneRow>& HumanoidRigRows();

// Gives bones[i] (row i's object, already parented as the rows say) its
// T-pose local position and no turn.
bool PoseHumanoidRig(const std::vector<Tovix::GameObject*>& bones);

// The avatar of the posed rig under `root` (unturned at the origin while it
// is built), produced with the class registry; null after logging the
// builder's message. The caller owns it.
Avatar* MakeHumanoidAvatar(Tovix::GameObject& root, const char* name);

// A looping humanoid walk of `length` seconds forward along +z at `speed`
// metres per second, feet goals on the ground; null when the builders made
// nothing. The caller owns it.
AnimationClip* MakeHumanoidWalkClip(const char* name, float length, float speed);
} // namespace AnimatorContent
