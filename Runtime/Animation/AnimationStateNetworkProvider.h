#pragma once
// What network state synchronisation reads and writes of a legacy Animation:
// per state its enabled flag, weight and time, in state-list order. The count
// comes from the network, so both directions clamp it to the states there are
// and return the count they used.
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"

class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkAnimationStateCount(Animation& animation) override;
    int GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* outStates, int count) override;
    int SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* states, int count) override;
};

void InitializeAnimationStateNetworkProvider();
void CleanupAnimationStateNetworkProvider();
