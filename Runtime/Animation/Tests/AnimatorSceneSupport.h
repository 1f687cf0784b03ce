#pragma once
// Scenes for the Animator's layer, humanoid and sampling tests: controllers
// with layers of their own choosing (own, shared, synchronised or no state
// machine, per-layer IK pass), humanoid rigs with avatars built by the
// avatar builder, and humanoid clips built by the clip builders into clip
// assets.
#include <deque>
#include <vector>
#include "Runtime/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Tools/MuscleClipFixture/MuscleClipFixture.h"

namespace AnimatorTest
{
// The step the scene tests advance the Animator by: one frame at 60 Hz.
constexpr float kFrame = 1.0f / 60.0f;

struct LayerSpec
{
    int stateMachine = 0; // -1: none
    int motionSet = 0;    // above 0: synchronised with the layer that owns the state machine
    bool ikPass = false;
    float weight = 1;
    const char* name = nullptr; // the layer's name in the controller's table of strings
};

// Every state machine has the recipe's states (paths "SM<n>.<name>", tags
// "Tag.<name>") and transitions; every motion set of a state plays its clip.
// Transition k of a state machine has the key 1000 + k and the user key 100 + k.
struct LayeredRecipe
{
    std::vector<ParameterSpec> parameters;
    std::vector<StateSpec> states;
    std::vector<TransitionSpec> transitions;
    int stateMachines = 1;
    int motionSets = 1;
    std::vector<LayerSpec> layers{LayerSpec()};
};

AnimatorController& NewLayeredController(const LayeredRecipe& recipe);
std::uint32_t StatePath(int stateMachine, const char* state);

// A humanoid clip asset of the clip fixture's motions.
AnimationClip& NewHumanoidClip(const char* name, MuscleClipFixture::Motion motion,
                               const MuscleClipFixture::Options& options = MuscleClipFixture::Options());

class HumanoidFixture : public AnimatorFixture
{
protected:
    void TearDown() override;
    AvatarTest::HumanoidRig& Rig(bool fingers = true);
    Avatar& BuildAvatar(AvatarTest::HumanoidRig& rig);
    // A rig with its avatar and an Animator on its root playing the controller.
    Animator& HumanoidAnimator(RuntimeAnimatorController* controller, bool fingers = true);
    // A one-state controller playing the clip (looping), IK pass on layer 0.
    AnimatorController& OneClipController(AnimationClip& clip, bool ikPass = false);

    std::deque<AvatarTest::HumanoidRig> m_Rigs;
};
} // namespace AnimatorTest
