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

void Canvas::SetCachedMeshBoundsDirty()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_CachedMeshBoundsDirty = true;
}

bool Canvas::UpdateBatch()
{
    const float alpha = CalculateCanvasAlpha();
    UpdateBatchOrder();
    if (CanvasManager* manager = GetCanvasManager())
        manager->UpdateDirtyRenderers(this);
    if (m_CanvasData.dirty)
    {
        ProfilerScope sample(kBuildBatchSample, this);
        const int count = alpha > 0.0f ? int(m_CanvasData.instructions.size()) : 0;
        CreateBatchOutput(m_CanvasData.instructions.data(), count, alpha, m_BatchOutputs);
        m_CanvasData.dirty = false;
        SetCachedMeshBoundsDirty();
    }
    return SubBatchTotal(m_BatchOutputs) > 0;
}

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
            if (nested->m_CachedMeshBoundsDirty)
                open.push_back({nested, 0, nested->GetCanvasMeshBounds()}); // may move `top`
            else if (nested->m_CachedMeshBounds.IsValid())
                top.bounds.Encapsulate(nested->m_CachedMeshBounds);
            continue;
        }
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

template<class NestedFunction, class DrawFunction>
void Canvas::VisitSubBatches(bool hasSubBatches, NestedFunction nested, DrawFunction draw)
{
    if (!hasSubBatches)
    {
        for (Canvas* canvas : m_NestedCanvases)
            nested(*canvas);
        return;
    }
    size_t next = 0;
    for (auto& entry : m_BatchOutputs)
    {
        BatchOutput& output = entry.second;
        for (int i = 0; i < output.GetSubBatchCount(); ++i)
        {
            if (output.nestedCanvasFlags[size_t(i)] != 0 && next < m_NestedCanvases.size())
                nested(*m_NestedCanvases[next++]);
            else
                draw(output, i);
        }
    }
}

void Canvas::RenderOverlays()
{
    const bool hasSubBatches = UpdateBatch();
    if (!hasSubBatches && m_NestedCanvases.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    device.SetSRGBWrite(linear);
    VisitSubBatches(
        hasSubBatches,
        [&](Canvas& nested) {
            nested.RenderOverlays();
            // The nested canvas switched sRGB writing off when it finished.
            device.SetSRGBWrite(linear);
        },
        [&](BatchOutput& output, int i) {
            device.SetProjectionMatrix(GetProjectionMatrix());
            device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
            device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
            DrawRawMesh(output, i);
        });
    device.SetSRGBWrite(false);
}

void Canvas::DrawRawMesh(const BatchOutput& output, int subBatch)
{
    if (output.mesh == nullptr || subBatch < 0 || subBatch >= output.GetSubBatchCount())
        return;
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
        if ((subShader.GetPass(pass)->GetPassOptions() >> 16) != Tessaline::kPassAlways)
            continue;
        const ChannelAssigns* channels = material->SetPass(pass, subShaderIndex, true);
            if (channels == nullptr)
            continue;
        if (block != nullptr)
            GetGfxDevice().SetMaterialProperties(*block);
        DrawUtil::DrawMeshRaw(*channels, *output.mesh, subBatch);
    }
}

void Canvas::EmitWorldGeometry(Camera* camera, std::uint16_t& sortCounter, bool updateRectTransform, bool force)
{
    if (camera != nullptr && !force && !IsActiveAndEnabled(*camera))
        return;
    if (updateRectTransform)
        UpdateCanvasRectTransform(true);
    const bool hasSubBatches = UpdateBatch();
    if (!hasSubBatches && m_NestedCanvases.empty())
        return;
    Tovix::GameObject* go = GetGameObjectPtr();
    Transform* own = go != nullptr ? go->QueryComponentTransform() : nullptr;
    const int layer = go != nullptr ? go->GetLayer() : 0;
    const Matrix4x4f matrix = own != nullptr ? own->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    VisitSubBatches(
        hasSubBatches,
        [&](Canvas& nested) { nested.EmitWorldGeometry(camera, sortCounter, updateRectTransform, false); },
        [&](BatchOutput& output, int i) {
            ++sortCounter;
            DrawIntermediateRenderer(output, matrix, i, layer, camera, sortCounter);
        });
}

void Canvas::DrawIntermediateRenderer(const BatchOutput& output, const Matrix4x4f& matrix, int subBatch, int layer, Camera* camera,
                                      std::uint16_t sortOrder)
{
    if (subBatch < 0 || subBatch >= output.GetSubBatchCount())
        return;
    const AABB bounds = ToAABB(GetRootCanvasMeshBounds());
    Tovix::Scene* scene = Tovix::GetScenePtr();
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
    const Canvas& sorting = GetOrderOverrideCanvas();
    renderer->SetLayeringData((std::uint32_t(std::uint16_t(sorting.m_SortingOrder)) << 16) |
                              std::uint32_t(std::uint16_t(sorting.m_CachedSortingLayerValue)));
}
} // namespace UI
