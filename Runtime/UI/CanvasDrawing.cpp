// A canvas's batches brought up to date and drawn: overlays straight on the
// device after all cameras, camera and world canvases as one-frame
// renderers of the scene or one camera. Inline nested canvases are drawn
// where their placeholders sit: the k-th placeholder met in draw order
// draws the k-th canvas of the sorted nested list.

#include "Runtime/UI/Canvas.h"

#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/UI/BatchGeneration.h"
#include "Runtime/UI/CanvasManager.h"

namespace UI
{
namespace
{
const ProfilerInformation kBuildBatchSample("Canvas.BuildBatch", kProfilerRender);

int SubBatchTotal(const Canvas::BatchOutputs& outputs)
{
    int total = 0;
    for (const auto& entry : outputs)
        total += entry.second.GetSubBatchCount();
    return total;
}

void Encapsulate(MinMaxAABB& into, const AABB& box)
{
    into.Encapsulate(box.GetMin());
    into.Encapsulate(box.GetMax());
}

// Without any mesh the bounds are still empty, with no meaningful centre or extent, so a zero-size
// box at the origin stands in.
AABB ToAABB(const MinMaxAABB& box)
{
    if (!box.IsValid())
        return AABB(Vector3f::zero, Vector3f::zero);
    return AABB(box.GetCenter(), box.GetExtent());
}

bool IsActiveAndEnabled(const Camera& camera)
{
    const Tovix::GameObject* go = camera.GetGameObjectPtr();
    return camera.GetEnabled() && go != nullptr && go->IsActive();
}
} // namespace

// A canvas's cached box also covers its nested canvases, so a change marks every canvas up to the
// root. EncapsulateChildrenMeshBounds relies on this when it stops at a clean canvas.
void Canvas::SetCachedMeshBoundsDirty()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_CachedMeshBoundsDirty = true;
}

bool Canvas::UpdateBatch()
{
    const float alpha = CalculateCanvasAlpha();
    // The order comes first: a rebuild empties the store, attaches the renderers to new slots and
    // sets dirty, so a changed order also rebuilds the batches below.
    UpdateBatchOrder();
    if (CanvasManager* manager = GetCanvasManager())
        manager->UpdateDirtyRenderers(this);
    if (m_CanvasData.dirty)
    {
        ProfilerScope sample(kBuildBatchSample, this);
        // A fully transparent canvas passes no instructions: with 12 in the list and alpha 0, the
        // count is 0.
        const int count = alpha > 0.0f ? int(m_CanvasData.instructions.size()) : 0;
        CreateBatchOutput(m_CanvasData.instructions.data(), count, alpha, m_BatchOutputs);
        m_CanvasData.dirty = false;
        SetCachedMeshBoundsDirty();
    }
    // The outputs are kept between calls, so a canvas that was not dirty still answers true if its
    // last build made sub-batches.
    return SubBatchTotal(m_BatchOutputs) > 0;
}

// Covers this canvas's own batches only; with no outputs the box stays empty, and callers test it
// with IsValid.
MinMaxAABB Canvas::GetCanvasMeshBounds() const
{
    MinMaxAABB bounds;
    for (const auto& entry : m_BatchOutputs)
        Encapsulate(bounds, entry.second.GetMeshBounds());
    return bounds;
}

const MinMaxAABB& Canvas::EncapsulateChildrenMeshBounds()
{
    if (!m_CachedMeshBoundsDirty)
        return m_CachedMeshBounds;
    // Each dirty canvas's bounds after its nested canvases', with an explicit
    // stack: nesting may be as deep as the hierarchy.
    struct Open
    {
        Canvas* canvas;
        size_t next;
        MinMaxAABB bounds;
    };
    std::vector<Open> open{{this, 0, GetCanvasMeshBounds()}};
    while (!open.empty())
    {
        Open& top = open.back();
        if (top.next < top.canvas->m_NestedCanvases.size())
        {
            Canvas* nested = top.canvas->m_NestedCanvases[top.next++];
            // A clean nested canvas already holds the box of everything nested in it, so it is
            // merged without being walked. A dirty one is pushed, and its box reaches this canvas
            // when it is popped.
            if (nested->m_CachedMeshBoundsDirty)
                open.push_back({nested, 0, nested->GetCanvasMeshBounds()}); // may move `top`
            else if (nested->m_CachedMeshBounds.IsValid())
                top.bounds.Encapsulate(nested->m_CachedMeshBounds);
            continue;
        }
        // Copied, because `top` refers to the stack entry that the next line removes.
        const Open done = top;
        open.pop_back();
        done.canvas->m_CachedMeshBounds = done.bounds;
        done.canvas->m_CachedMeshBoundsDirty = false;
        if (!open.empty() && done.bounds.IsValid())
            open.back().bounds.Encapsulate(done.bounds);
    }
    return m_CachedMeshBounds;
}

const MinMaxAABB& Canvas::GetRootCanvasMeshBounds()
{
    return GetRootCanvas().EncapsulateChildrenMeshBounds();
}

// `enter(canvas, hasSubBatches, state)` brings a canvas up to date and says
// whether it draws anything; `draw(canvas, state, output, i)` draws one
// sub-batch; `leave(canvas, state)` ends an entered canvas; `resume(canvas,
// state)` runs in a canvas after one of its nested canvases was visited.
template<class State, class Enter, class Draw, class Leave, class Resume>
void Canvas::VisitSubBatches(Enter enter, Draw draw, Leave leave, Resume resume)
{
    // One entry for each canvas between the starting one and the one being drawn. It remembers
    // where to go on after a nested canvas: the output, the sub-batch in it and the next nested
    // canvas.
    struct Open
    {
        Canvas* canvas;
        bool hasSubBatches;
        BatchOutputs::iterator output;
        int subBatch;
        size_t next; // the nested canvas met next
        State state;
    };
    std::vector<Open> open;
    const auto start = [&](Canvas& canvas) {
        Open frame{&canvas, false, canvas.m_BatchOutputs.end(), 0, 0, State()};
        // A refused canvas is never pushed, so `leave` does not run for it and its nested canvases
        // are not visited.
        if (!enter(canvas, frame.hasSubBatches, frame.state))
            return false;
        // Taken only after `enter`, which may rebuild the outputs and so invalidate an iterator
        // fetched earlier.
        frame.output = canvas.m_BatchOutputs.begin();
        open.push_back(frame);
        return true;
    };
    if (!start(*this))
        return;
    while (!open.empty())
    {
        Open& top = open.back();
        Canvas& canvas = *top.canvas;
        Canvas* nested = nullptr;
        if (top.hasSubBatches)
        {
            // A loop rather than a single step, so that outputs without sub-batches are passed
            // over too.
            while (top.output != canvas.m_BatchOutputs.end() && top.subBatch >= top.output->second.GetSubBatchCount())
            {
                ++top.output;
                top.subBatch = 0;
            }
            if (top.output != canvas.m_BatchOutputs.end())
            {
                BatchOutput& output = top.output->second;
                const int i = top.subBatch++;
                // `next` moves on even if the nested canvas is then refused, which keeps later
                // placeholders matched to their canvases. With sub-batches A, placeholder, B,
                // placeholder and nested canvases N0, N1, the order is A, N0, B, N1; if N0 is
                // refused, the second placeholder still gets N1. A flagged sub-batch with no
                // nested canvas left goes to `draw`.
                if (output.nestedCanvasFlags[size_t(i)] != 0 && top.next < canvas.m_NestedCanvases.size())
                    nested = canvas.m_NestedCanvases[top.next++];
                else
                {
                    draw(canvas, top.state, output, i);
                    continue;
                }
            }
        }
        else if (top.next < canvas.m_NestedCanvases.size())
            nested = canvas.m_NestedCanvases[top.next++];
        // Nothing is left to visit here. A canvas with sub-batches ends after its last one, while
        // a canvas without any ends after its last nested canvas.
        if (nested == nullptr)
        {
            // Must run before the pop, since the state lives in the stack entry.
            leave(canvas, top.state);
            open.pop_back();
            if (!open.empty())
                resume(*open.back().canvas, open.back().state);
            continue;
        }
        // If the nested canvas is refused, nothing was pushed: `top` still holds and this canvas
        // resumes at once. Otherwise it resumes when the nested one is popped.
        if (!start(*nested)) // pushing moves `top`
            resume(canvas, top.state);
    }
}

void Canvas::RenderOverlays()
{
    struct NoState
    {
    };
    GfxDevice& device = GetGfxDevice();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    VisitSubBatches<NoState>(
        [&](Canvas& canvas, bool& hasSubBatches, NoState&) {
            hasSubBatches = canvas.UpdateBatch();
            // A canvas with nothing of its own to draw is still entered when it has nested
            // canvases, as those may draw.
            if (!hasSubBatches && canvas.m_NestedCanvases.empty())
                return false;
            device.SetSRGBWrite(linear);
            return true;
        },
        [&](Canvas& canvas, NoState&, BatchOutput& output, int i) {
            // Set again for each sub-batch, because a nested canvas drawn in between leaves its
            // own projection on the device. World and view are identity, so the projection alone
            // places the mesh.
            device.SetProjectionMatrix(canvas.GetProjectionMatrix());
            device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
            device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
            canvas.DrawRawMesh(output, i);
        },
        [&](Canvas&, NoState&) { device.SetSRGBWrite(false); },
        // A nested canvas switched sRGB writing off when it finished.
        [&](Canvas&, NoState&) { device.SetSRGBWrite(linear); });
}

void Canvas::DrawRawMesh(const BatchOutput& output, int subBatch)
{
    if (output.mesh == nullptr || subBatch < 0 || subBatch >= output.GetSubBatchCount())
        return;
    // One index selects the material, the property block and the part of the mesh. ID 0, or an ID
    // whose material no longer exists, draws nothing.
    const int materialID = output.materials[size_t(subBatch)];
    Tovix::Material* material = materialID != 0 ? static_cast<Tovix::Material*>(PPtr<Tovix::Material>(materialID)) : nullptr;
    if (material == nullptr)
        return;
    Shader* shader = material->GetShader();
    Tessaline::IntShader* parsed = shader != nullptr ? shader->GetTessalineShader() : nullptr;
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return;
    const int subShaderIndex = parsed->GetActiveSubShaderIndex();
    const Tessaline::SubShader& subShader = parsed->GetActiveSubShader();
    const MaterialPropertyBlock* block = output.propertyBlocks[size_t(subBatch)];
    for (int pass = 0; pass < subShader.GetValidPassCount(); ++pass)
    {
        // The upper 16 bits of the pass options are compared; passes with a value other than
        // kPassAlways are skipped.
        if ((subShader.GetPass(pass)->GetPassOptions() >> 16) != Tessaline::kPassAlways)
            continue;
        const ChannelAssigns* channels = material->SetPass(pass, subShaderIndex, true);
            if (channels == nullptr)
            continue;
        // Applied after SetPass, so that the block's values take the place of those the material
        // has just set.
        if (block != nullptr)
            GetGfxDevice().SetMaterialProperties(*block);
        DrawUtil::DrawMeshRaw(*channels, *output.mesh, subBatch);
    }
}

void Canvas::EmitWorldGeometry(Camera* camera, std::uint16_t& sortCounter, bool updateRectTransform, bool force)
{
    struct Placement
    {
        Matrix4x4f matrix;
        int layer = 0;
    };
    VisitSubBatches<Placement>(
        [&](Canvas& canvas, bool& hasSubBatches, Placement& placement) {
            // `force` lifts the camera test only for the canvas the call was made on. With a
            // disabled camera that canvas is still emitted, but its nested canvases are refused.
            if (camera != nullptr && !(force && &canvas == this) && !IsActiveAndEnabled(*camera))
                return false;
            if (updateRectTransform)
            {
                // The layout tells scripts, which may destroy the canvas.
                const int canvasID = canvas.GetInstanceID();
                canvas.UpdateCanvasRectTransform(true);
                // Compares addresses only, without touching the canvas, which may be gone.
                // Anything that uses it has to come after this test.
                if (FindLoadedCanvas(canvasID) != &canvas)
                    return false;
            }
            hasSubBatches = canvas.UpdateBatch();
            if (!hasSubBatches && canvas.m_NestedCanvases.empty())
                return false;
            Tovix::GameObject* go = canvas.GetGameObjectPtr();
            Transform* own = go != nullptr ? go->QueryComponentTransform() : nullptr;
            placement.layer = go != nullptr ? go->GetLayer() : 0;
            // Fetched after the layout update and kept for all sub-batches of this canvas. Without
            // a transform the matrix is identity.
            placement.matrix = own != nullptr ? own->GetLocalToWorldMatrix() : Matrix4x4f::identity;
            return true;
        },
        [&](Canvas& canvas, Placement& placement, BatchOutput& output, int i) {
            // Raised before use and shared with the caller: starting from 0, three sub-batches get
            // 1, 2 and 3, nested canvases included, and the caller goes on from 3.
            ++sortCounter;
            canvas.DrawIntermediateRenderer(output, placement.matrix, i, placement.layer, camera, sortCounter);
        },
        [](Canvas&, Placement&) {}, [](Canvas&, Placement&) {});
}

void Canvas::DrawIntermediateRenderer(const BatchOutput& output, const Matrix4x4f& matrix, int subBatch, int layer, Camera* camera,
                                      std::uint16_t sortOrder)
{
    if (subBatch < 0 || subBatch >= output.GetSubBatchCount())
        return;
    // Each sub-batch carries the box of the whole root canvas, not its own. It is recomputed only
    // after some canvas in the tree was marked dirty.
    const AABB bounds = ToAABB(GetRootCanvasMeshBounds());
    Tovix::Scene* scene = Tovix::GetScenePtr();
    // A given camera takes the renderer into its own list; without one it goes to the scene's
    // list.
    IntermediateRenderers* list = camera != nullptr ? &camera->GetIntermediateRenderers()
                                  : scene != nullptr ? &scene->GetIntermediateRenderers()
                                                     : nullptr;
    if (list == nullptr)
        return;
    BaseRenderer* added = AddMeshIntermediateRendererWithDistanceSortOrder(
        matrix, output.mesh, sortOrder, bounds, PPtr<Tovix::Material>(output.materials[size_t(subBatch)]), layer, false, false,
        subBatch, list);
    if (added == nullptr)
        return;
    IntermediateRenderer* renderer = static_cast<IntermediateRenderer*>(added);
    if (const MaterialPropertyBlock* block = output.propertyBlocks[size_t(subBatch)])
        renderer->SetPropertyBlock(*block);
    // Inline nested canvases take the order and layer of the nearest canvas up that overrides
    // sorting, or of the root, so they sort together with it.
    const Canvas& sorting = GetOrderOverrideCanvas();
    // Sorting order in the high half, layer value in the low half. Narrowing to 16 bits first
    // keeps a negative layer's sign bits out of the order: order -1 with layer 2 gives 0xFFFF0002,
    // and order 1 with layer -1 gives 0x0001FFFF.
    renderer->SetLayeringData((std::uint32_t(std::uint16_t(sorting.m_SortingOrder)) << 16) |
                              std::uint32_t(std::uint16_t(sorting.m_CachedSortingLayerValue)));
}
} // namespace UI
