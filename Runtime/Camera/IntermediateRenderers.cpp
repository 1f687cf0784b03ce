/*
 * Keeps scene nodes and world boxes in two parallel arrays that grow and shrink together, so index
 * i names the same renderer in both.
 */
#include "Runtime/Camera/IntermediateRenderers.h"

#include "Runtime/Camera/IntermediateRenderer.h"

void IntermediateRenderers::Add(IntermediateRenderer* renderer, int layer)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_SceneNodes.push_back(node);
    AABB box;
    renderer->GetWorldAABB(box);
    m_BoundingBoxes.push_back(box);
}

void IntermediateRenderers::Clear(size_t first)
{
    if (first >= m_SceneNodes.size())
        return;
    // The downcast holds because Add accepts only this type.
    for (size_t i = first; i < m_SceneNodes.size(); ++i)
        delete static_cast<IntermediateRenderer*>(m_SceneNodes[i].renderer);
    m_SceneNodes.resize(first);
    m_BoundingBoxes.resize(first);
}
