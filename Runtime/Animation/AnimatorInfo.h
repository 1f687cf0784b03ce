#pragma once
// The records an Animator fills for scripts (state, transition and clip
// information) and the weights of a target match. Their layouts are those
// of the managed structs of the same names: they cross the binding by value.
#include <cstdint>
#include "Runtime/Math/Vector3.h"

namespace kinemar
{
namespace animation
{
struct ControllerConstant;
}
} // namespace kinemar

// Where one state of a layer stands.
struct AnimatorStateInfo
{
    std::uint32_t m_NameHash = 0;
    std::uint32_t m_PathHash = 0;
    float m_NormalizedTime = 0; // in cycles of the state's motion
    float m_Length = 0;         // the state's duration as the state machine computed it
    std::uint32_t m_TagHash = 0;
    std::int32_t m_Loop = 0;
};
static_assert(sizeof(AnimatorStateInfo) == 24, "the managed record is six 32-bit fields");

// The running transition of a layer; both hashes 0 for a scripted jump.
struct AnimatorTransitionInfo
{
    std::uint32_t m_NameHash = 0;
    std::uint32_t m_UserNameHash = 0;
    float m_NormalizedTime = 0;
};
static_assert(sizeof(AnimatorTransitionInfo) == 12, "the managed record is three 32-bit fields");

// One clip that a state plays and its share of the layer.
struct AnimationInfo
{
    std::int32_t m_ClipInstanceID = 0;
    float m_Weight = 0;
};
static_assert(sizeof(AnimationInfo) == 8, "the managed record is two 32-bit fields");

// Per-axis weights of a match's position correction (in the avatar's own
// frame) and the weight of its rotation correction.
struct MatchTargetWeightMask
{
    MatchTargetWeightMask() = default;
    MatchTargetWeightMask(const Vector3f& position, float rotation)
        : positionWeights(position), orientationWeight(rotation)
    {
    }

    Vector3f positionWeights = Vector3f(1, 1, 1);
    float orientationWeight = 0;
};
static_assert(sizeof(MatchTargetWeightMask) == 16, "the managed record is four floats");

// The first layer (synchronised ones skipped) whose state machine has a state
// with that path or name key, and the state's index there; false when none.
bool GetLayerAndStateIndex(const kinemar::animation::ControllerConstant* controller, std::uint32_t id, int& layer,
                           int& stateIndex);
