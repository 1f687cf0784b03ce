/*
 * Keeps the cluster renderer in one global pointer, which starts out null.
 */
#include "Runtime/Interfaces/IClusterRenderer.h"

static IClusterRenderer* gIClusterRenderer = nullptr;

IClusterRenderer* GetIClusterRenderer()
{
    return gIClusterRenderer;
}

void SetIClusterRenderer(IClusterRenderer* value)
{
    gIClusterRenderer = value;
}
