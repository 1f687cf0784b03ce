#pragma once
// The one process-wide list of the canvases the frame drives: root canvases
// and nested canvases that override sorting, in render order (overlays by
// sorting order, camera canvases farthest plane first). It also keeps, per
// canvas, the canvas renderers with pending changes. Created by the canvas
// class's initialisation. Main thread only.

#include "Runtime/Scripting/Backend/ScriptingInvocation.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class Camera;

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
    // Tells scripts that the canvases are about to render.
    void WillRenderCanvases();

    // Draws the overlay canvases in list order.
    void RenderOverlays();
    // Each emitting call shares one sort counter among the canvases it
    // emits, in list order.
    // World canvases, for every camera.
    void EmitWorldGeometry();
    // Camera canvases, each into its root canvas's camera.
    void EmitScreenSpaceCamerasGeometry();
    // The camera canvases whose root canvas uses `target`, into `render`.
    void EmitScreenSpaceCamerasGeometryForCamera(Camera* target, Camera* render);
    // World canvases and the camera's own camera canvases, into the camera.
    void EmitGeometryForCamera(Camera* camera);

    const Canvases& GetCanvases() const { return m_Canvases; }
    const DirtyRenderers& GetDirtyRenderers() const { return m_DirtyRenderers; }

private:
    // Calls `each` for every listed canvas, by instance ID (see the definition).
    template<class Each> void ForEachListed(Each each);
    template<class Target> void EmitCanvases(Target into);

    Canvases m_Canvases;
    std::uint64_t m_ListGeneration = 0; // advances on every change of the list
    DirtyRenderers m_DirtyRenderers;
    // Looked up once, not every frame.
    CachedStaticMethod m_SendWillRenderCanvases{"TovixEngine", "Canvas", "SendWillRenderCanvases"};
};

// Made by the canvas class's initialisation, which also fills the UI slots
// of the player loop and the scripted camera render's hook; freed by its
// clean-up, which leaves the slots as they are.
void InitializeCanvasManager();
void CleanupCanvasManager();
CanvasManager* GetCanvasManager();
} // namespace UI
