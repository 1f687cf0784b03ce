#pragma once
// Test tooling: generic clips for Animators, made in memory from keyed
// Transform curves by the engine's clip builder, as the authoring tool bakes
// them. Every curve is linear between its keys (each key's slopes are those
// of its segments), so a clip's value at any time is the straight line
// between the two keys around it. Data writers store the clips; tests that
// evaluate the same payload offline build them again from the same keys.
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class AnimationClip;

namespace AnimatorContent
{
// The curve of one Transform below the Animator ("" is the Animator's own).
struct PositionTrack
{
    std::string path;
    std::vector<std::pair<float, Vector3f>> keys; // time, local position
};
struct RotationTrack
{
    std::string path;
    std::vector<std::pair<float, Quaternionf>> keys; // time, local rotation
};

struct ClipRecipe
{
    std::string name;
    std::vector<PositionTrack> positions;
    std::vector<RotationTrack> rotations;
    bool loop = true;
    // Every curve that is not constant into the streamed part, whatever its
    // key spacing (keys at least one sample period apart are dense otherwise).
    bool forceStreamed = false;
};

// A generic clip asset from first key to last key, produced with the class
// registry and awake; null (and nothing left behind) when the builder made
// nothing. The caller owns it.
AnimationClip* MakeGenericClip(const ClipRecipe& recipe);
} // namespace AnimatorContent
