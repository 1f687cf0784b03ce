#pragma once
// The crowd of generic Animators that the player runs in batch mode and the
// test evaluates offline: kActorCount actors of 20 Transforms each (the
// Animator's own and kBoneCount bones in chains of five below it), all
// playing one controller with two looping states, "Walk" and "Run", and a
// transition from the first to the second once the float "Speed" (default
// 0) exceeds 0.5, over 0.2 of Walk's length. Actor i plays at ActorSpeed(i).
// The player runs kFrames frames of 1/60 s and sets "Speed" to 1 on every
// Animator after frame kSpeedFrame.
//
// What the player writes (AnimatorCrowdResults, native floats and ints):
// the delta time of each frame's Animator passes, per actor the first frame
// after which "Run" is its current state (0: never), and per actor its
// Transforms' local poses after the last frame: the actor's rotation, then
// per bone its position and rotation.
#include <cstdint>
#include <string>

namespace AnimatorCrowd
{
const int kActorCount = 500;
const int kBoneCount = 19; // below the actor's own Transform
const int kChainLength = 5;
const int kFrames = 300;
const int kSpeedFrame = 100;
const float kFrameRate = 60.0f;
const char* const kSpeedParameter = "Speed";
const float kSpeedThreshold = 0.5f;
const float kTransitionDuration = 0.2f; // of Walk, normalised
const float kWalkLength = 1.0f;         // seconds
const float kRunLength = 0.75f;

inline std::string ActorName(int actor)
{
    return "Actor " + std::to_string(actor);
}
inline std::string BoneName(int bone)
{
    return "Bone" + std::to_string(bone);
}
// The bone's parent bone, or -1 for the actor itself.
inline int BoneParent(int bone)
{
    return bone % kChainLength == 0 ? -1 : bone - 1;
}
inline std::string BonePath(int bone)
{
    const int parent = BoneParent(bone);
    return parent < 0 ? BoneName(bone) : BonePath(parent) + "/" + BoneName(bone);
}
// Every actor plays at its own speed, so no two evaluate alike.
inline float ActorSpeed(int actor)
{
    return 0.75f + 0.5f * float(actor) / float(kActorCount - 1);
}

// Floats per actor in the results: the actor's rotation, then per bone its
// position and rotation.
const int kPoseFloats = 4 + kBoneCount * 7;

struct ResultsHeader
{
    std::int32_t frames = 0;
    std::int32_t actors = 0;
    std::int32_t bones = 0;
};
// After the header: float dt[frames]; int32 runFrame[actors];
// float pose[actors][kPoseFloats].
} // namespace AnimatorCrowd
