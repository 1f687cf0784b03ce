/*
 * Walks the manager's renderables forwards only, so after a Reset the calls to InvokeUpTo must
 * come with rising queues.
 */
#include "Runtime/Camera/RenderLoops/RenderableCursor.h"

void RenderableCursor::Reset()
{
    if (const RenderManager* manager = GetRenderManagerPtr())
    {
        m_Next = manager->GetRenderables().begin();
        m_End = manager->GetRenderables().end();
    }
    else
        m_Next = m_End = RenderManager::Renderables::const_iterator();
}

void RenderableCursor::InvokeUpTo(int rangeStart, int upToQueue, const CullResults* cullResults)
{
    while (m_Next != m_End && m_Next->first < rangeStart)
        ++m_Next;
    while (m_Next != m_End && m_Next->first <= upToQueue)
    {
        // Without cull results the entries are still consumed, and no later call draws them.
        if (cullResults != nullptr)
            m_Next->second->RenderRenderable(*cullResults);
        ++m_Next;
    }
}
