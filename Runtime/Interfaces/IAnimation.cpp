/*
 * Holds the one installed animation interface, which callers fetch by pointer.
 */
#include "Runtime/Interfaces/IAnimation.h"

static IAnimation* gAnimation = nullptr;

IAnimation* GetAnimationInterface()
{
    return gAnimation;
}

void SetAnimationInterface(IAnimation* value)
{
    gAnimation = value;
}
