/*
 * Keeps the 3D physics interface in one global pointer and never deletes it.
 */
#include "Runtime/Interfaces/IPhysics.h"

static IPhysics* gIPhysics = nullptr;

IPhysics* GetIPhysics()
{
    return gIPhysics;
}

void SetIPhysics(IPhysics* value)
{
    gIPhysics = value;
}
