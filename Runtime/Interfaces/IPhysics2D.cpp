/*
 * Keeps the 2D physics interface in one global pointer and never deletes it.
 */
#include "Runtime/Interfaces/IPhysics2D.h"

static IPhysics2D* gIPhysics2D = nullptr;

IPhysics2D* GetIPhysics2D()
{
    return gIPhysics2D;
}

void SetIPhysics2D(IPhysics2D* value)
{
    gIPhysics2D = value;
}
