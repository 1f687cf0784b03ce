/*
 * Copies playback values between an Animation's state list and a flat array, entry i matching
 * state i in both directions. The two copy methods share one clamp, so the caller's array needs
 * room for no more than the count it passes. A free function creates the provider and registers it
 * as the global interface; its counterpart deletes it and clears that registration.
 */
#include "Runtime/Animation/AnimationStateNetworkProvider.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"

#include <algorithm>

namespace
{
// Five requested entries against three states give 3; a negative request gives 0, so the copy
// loops do not run.
int ClampedCount(Animation& animation, int count)
{
    return std::max(0, std::min(count, animation.GetAnimationStateCount()));
}
} // namespace

int AnimationStateNetworkProvider::GetNetworkAnimationStateCount(Animation& animation)
{
    return animation.GetAnimationStateCount();
}

int AnimationStateNetworkProvider::GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* outStates,
                                                            int count)
{
    const int used = ClampedCount(animation, count);
    for (int i = 0; i < used; ++i)
    {
        AnimationState& state = *animation.GetAnimationStateAtIndex(i);
        outStates[i].enabled = state.GetEnabled();
        outStates[i].weight = state.GetWeight();
        // The state's time is narrowed to float to fit the network record.
        outStates[i].time = float(state.GetTime());
    }
    return used;
}

int AnimationStateNetworkProvider::SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* states,
                                                            int count)
{
    const int used = ClampedCount(animation, count);
    for (int i = 0; i < used; ++i)
    {
        AnimationState& state = *animation.GetAnimationStateAtIndex(i);
        state.SetEnabled(states[i].enabled);
        state.SetWeight(states[i].weight);
        state.SetTime(states[i].time);
    }
    return used;
}

void InitializeAnimationStateNetworkProvider()
{
    AnimationStateNetworkProvider* provider =
        TOVIX_NEW_AS_ROOT(AnimationStateNetworkProvider(), kMemPhysics, "Managers", "AnimationStateNetworkInterface");
    SetIAnimationStateNetworkProvider(provider);
}

void CleanupAnimationStateNetworkProvider()
{
    // The registered interface pointer is cast back to the concrete class that was allocated, and
    // the delete names the same memory label as the allocation.
    AnimationStateNetworkProvider* provider = static_cast<AnimationStateNetworkProvider*>(GetIAnimationStateNetworkProvider());
    TOVIX_DELETE(provider, kMemPhysics);
    SetIAnimationStateNetworkProvider(nullptr);
}
