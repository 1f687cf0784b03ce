#pragma once
// The render manager's camera renderables walked in queue order while a path
// loop draws: each queue's renderables draw once the loop reaches it.
#include "Runtime/Camera/RenderManager.h"

class CullResults;

class RenderableCursor
{
public:
    // From the render manager's first renderable; none without a manager.
    void Reset();
    // Draws the renderables keyed up to the queue. Those keyed below the
    // range start belong to an earlier range and are passed over.
    void InvokeUpTo(int rangeStart, int upToQueue, const CullResults* cullResults);

private:
    RenderManager::Renderables::const_iterator m_Next{};
    RenderManager::Renderables::const_iterator m_End{};
};
