#pragma once
// What network state synchronisation reads and writes of a legacy Animation.
// No virtual destructor: the animation module owns its implementation.

class Animation;

// One state as networking sees it: 12 bytes, records contiguous.
struct AnimationStateForNetwork
{
    bool enabled; // in a 4-byte slot
    float weight;
    float time;
};
static_assert(sizeof(AnimationStateForNetwork) == 12, "records are read as a contiguous array");

class IAnimationStateNetworkProvider
{
public:
    virtual int GetNetworkAnimationStateCount(Animation& animation) = 0;
    virtual int GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* outStates, int count) = 0;
    virtual int SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* states, int count) = 0;

protected:
    ~IAnimationStateNetworkProvider() {}
};

// Null until the animation manager installs the provider; not owned.
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
