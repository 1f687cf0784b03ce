#pragma once
// A renderer for tests that need no meshes: its bounds are a box the test
// sets, and it draws each subset as one immediate-mode quad in its local XY
// plane spanning the box. It reports class Renderer (it is never stored).

#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <functional>

class TestRenderer : public Renderer
{
public:
    TestRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}

    void SetLocalBounds(const AABB& bounds)
    {
        m_Bounds = bounds;
        BoundsChanged();
    }

    void UpdateLocalAABB() override { m_TransformInfo.localAABB = m_Bounds; }

    void Render(int, const ChannelAssigns&) override
    {
        GfxDevice& device = GetGfxDevice();
        const Vector3f lo = m_Bounds.GetMin();
        const Vector3f hi = m_Bounds.GetMax();
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateVertex(lo.x, lo.y, 0.0f);
        device.ImmediateVertex(hi.x, lo.y, 0.0f);
        device.ImmediateVertex(hi.x, hi.y, 0.0f);
        device.ImmediateVertex(lo.x, hi.y, 0.0f);
        device.ImmediateEnd();
        ++renderCount;
    }

    void RendererBecameVisible() override
    {
        Renderer::RendererBecameVisible();
        ++becameVisibleCount;
        if (whenBecameVisible)
            whenBecameVisible(*this);
    }

    void RendererBecameInvisible() override
    {
        Renderer::RendererBecameInvisible();
        ++becameInvisibleCount;
        if (whenBecameInvisible)
            whenBecameInvisible(*this); // last: it may destroy this renderer
    }

    int renderCount = 0;
    int becameVisibleCount = 0;
    int becameInvisibleCount = 0;
    // Stands for a script's callback: it may move or destroy the renderer.
    std::function<void(TestRenderer&)> whenBecameVisible;
    std::function<void(TestRenderer&)> whenBecameInvisible;

private:
    AABB m_Bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
};
