#include "Runtime/UI/CanvasManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>

namespace UI
{
namespace
{
CanvasManager* gCanvasManager = nullptr;

// Canvases of one effective mode ordered among themselves; other pairs
// have no required order, so modes are grouped in mode order.
bool RendersBefore(const Canvas* a, const Canvas* b)
{
    const int modeA = a->GetRenderMode();
    const int modeB = b->GetRenderMode();
    if (modeA != modeB)
        return modeA < modeB;
    if (modeA == Canvas::kScreenSpaceOverlay)
        return a->GetSortingOrder() < b->GetSortingOrder();
    if (modeA == Canvas::kScreenSpaceCamera)
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    return false;
}

void UpdateCanvasRectTransformSlot()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->UpdateCanvasRectTransform();
}

void AlignCanvasRectTransformWithCameraSlot()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->AlignCanvasRectTransformWithCamera();
}
} // namespace

void CanvasManager::AddCanvas(Canvas* canvas)
{
    if (canvas->GetRenderMode() == Canvas::kScreenSpaceOverlay)
    {
        const int order = canvas->GetSortingOrder();
        auto later = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                                  [order](const Canvas* listed) { return listed->GetSortingOrder() > order; });
        m_Canvases.insert(later, canvas);
        return;
    }
    m_Canvases.push_back(canvas);
}

void CanvasManager::RemoveCanvas(Canvas* canvas)
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    if (found != m_Canvases.end())
        m_Canvases.erase(found);
    m_DirtyRenderers.erase(canvas);
}

int CanvasManager::GetRenderOrder(const Canvas* canvas) const
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    return int(found - m_Canvases.begin());
}

void CanvasManager::SortList()
{
    std::stable_sort(m_Canvases.begin(), m_Canvases.end(), &RendersBefore);
}

bool CanvasManager::Contains(const Canvas* canvas) const
{
    return std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end();
}

void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas != nullptr)
        m_DirtyRenderers[canvas].insert(renderer);
}

void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas != nullptr)
        m_DirtyRenderers[canvas].erase(renderer);
}

void CanvasManager::UpdateDirtyRenderers(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    // Taken out first: a sync may queue renderers again.
    std::set<CanvasRenderer*> renderers;
    renderers.swap(m_DirtyRenderers[canvas]);
    for (CanvasRenderer* renderer : renderers)
        renderer->SyncDirtyElements();
}

void CanvasManager::UpdateCanvasRectTransform()
{
    // A canvas's layout may send messages that change the list: walk a copy.
    const Canvases canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        canvas->UpdateCanvasRectTransform(false);
}

void CanvasManager::AlignCanvasRectTransformWithCamera()
{
    const Canvases canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (canvas->GetRenderMode() == Canvas::kScreenSpaceCamera)
            canvas->AlignCanvasRectTransformWithCamera();
}

void InitializeCanvasManager()
{
    if (gCanvasManager == nullptr)
        gCanvasManager = TOVIX_NEW_AS_ROOT(CanvasManager, kMemRenderer, "CanvasManager", "");
    gPlayerLoopCallbacks.UpdateCanvasRectTransform = &UpdateCanvasRectTransformSlot;
    gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera = &AlignCanvasRectTransformWithCameraSlot;
}

void CleanupCanvasManager()
{
    TOVIX_DELETE(gCanvasManager, kMemRenderer);
    gCanvasManager = nullptr;
}

CanvasManager* GetCanvasManager()
{
    return gCanvasManager;
}
} // namespace UI
