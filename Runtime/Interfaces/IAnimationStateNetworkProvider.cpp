/*
 * Holds a single provider pointer, null at first; setting another replaces it and deletes nothing.
 */
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"

static IAnimationStateNetworkProvider* gAnimationProvider = nullptr;

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider()
{
    return gAnimationProvider;
}

void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* value)
{
    gAnimationProvider = value;
}
