#pragma once
// Test tooling: small animator controllers made in memory, as the authoring
// tool stores them: one layer of full weight playing one state machine whose
// states each play one clip, transitions between them on parameters and exit
// time, and the names of the layer, states and parameters in the
// controller's string table. The blob is built in the controller's own arena.
#include <cstdint>
#include <string>
#include <vector>

class AnimationClip;
class AnimatorController;

namespace AnimatorContent
{
struct ParameterRecipe
{
    std::string name;
    std::uint32_t type = 1; // kinemar value type: 1 float, 3 int, 4 bool, 9 trigger
    float defaultValue = 0;
};

struct ConditionRecipe
{
    std::uint32_t mode = 0;      // kinemar condition mode (3 greater, 5 exit time, ...)
    std::string parameter;       // "" for exit time
    float threshold = 0;
    float exitTime = 0;          // normalised time of the source state
};

struct TransitionRecipe
{
    int from = 0;
    int to = 1;
    float duration = 0;          // in the source state's normalised time
    std::vector<ConditionRecipe> conditions;
};

// One child of a state's 1D blend tree: its clip, full at the threshold.
struct BlendChildRecipe
{
    AnimationClip* clip = nullptr;
    float threshold = 0;
};

struct StateRecipe
{
    std::string name;
    AnimationClip* clip = nullptr; // unused when the state blends
    float speed = 1;
    bool loop = true;
    bool footIK = false; // a humanoid's feet held on their goals
    // When not empty, the state plays a 1D blend tree over the float
    // parameter `blendParameter` instead of `clip`: thresholds ascending.
    std::string blendParameter = {};
    std::vector<BlendChildRecipe> blend = {};
};

struct ControllerRecipe
{
    std::string name = "Controller";
    std::string layerName = "Base Layer"; // also the prefix of the states' paths
    std::vector<ParameterRecipe> parameters;
    std::vector<StateRecipe> states; // the first is the default state
    std::vector<TransitionRecipe> transitions;
    bool ikPass = true; // the layer runs its IK pass (OnAnimatorIK, foot IK)
};

// Produced with the class registry and awake (its animation set bindings
// built); the caller owns it, the clips stay the caller's.
AnimatorController* MakeController(const ControllerRecipe& recipe);
} // namespace AnimatorContent
