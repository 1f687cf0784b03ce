#pragma once
// The one process-wide list of the canvases the frame drives: root canvases
// and nested canvases that override sorting, in render order (overlays by
// sorting order, camera canvases farthest plane first). It also keeps, per
// canvas, the canvas renderers with pending changes. Created by the canvas
// class's initialisation. Main thread only.

#include <map>
#include <set>
#include <vector>

namespace UI
{
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    typedef std::vector<Canvas*> Canvases;
    typedef std::map<Canvas*, std::set<CanvasRenderer*>> DirtyRenderers;

    // An overlay canvas goes before the first canvas of a greater sorting
    // order; any other is appended.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    // The canvas's position in the list, or the list's length when absent.
    int GetRenderOrder(const Canvas* canvas) const;
    void SortList();
    bool Contains(const Canvas* canvas) const;

    void AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    // Syncs the canvas's queued renderers once each, in set order, and empties the set.
    void UpdateDirtyRenderers(Canvas* canvas);

    // Lays out every listed canvas's own rect transform.
    void UpdateCanvasRectTransform();
    // Places every camera canvas in front of its camera.
    void AlignCanvasRectTransformWithCamera();

    const Canvases& GetCanvases() const { return m_Canvases; }
    const DirtyRenderers& GetDirtyRenderers() const { return m_DirtyRenderers; }

private:
    Canvases m_Canvases;
    DirtyRenderers m_DirtyRenderers;
};

// Made by the canvas class's initialisation, which also fills the layout
// slots of the player loop; freed by its clean-up.
void InitializeCanvasManager();
void CleanupCanvasManager();
CanvasManager* GetCanvasManager();
} // namespace UI
