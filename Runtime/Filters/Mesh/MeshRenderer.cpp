/*
 * Ties a renderer to the mesh it was given and picks what to draw: that mesh, or a private copy
 * with non-uniform scale baked in. Messages about the transform or the mesh do not rebuild the
 * copy; they set flags and tell the base class. GetMeshUsedForRendering acts on those flags when
 * next called, so several changes in a row cost one rebuild at most. Subset indices, which mark a
 * renderer as part of a static batch, stop new copies from being made and narrow the bounds to the
 * sub-meshes in use.
 */
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/SceneRendererServices.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"

#include <algorithm>
#include <bit>
#include <limits>

// The scene draws queued runs of these through this (it sits below).
static const bool sMeshRendererBatchingInstalled = (SetBatchRenderFunction(kRendererTypeMesh, &RenderBatchOf<MeshRenderer>), true);

namespace
{
const int kHideAndDontSave = 13;
const int kTransformChangedScale = 8;

// The receiver has to be an Object pointer passed as void*, so the cast goes back through Object
// before going down. A direct cast from void* would skip any pointer adjustment between the two
// types.
MeshRenderer* AsMeshRenderer(void* receiver)
{
    return static_cast<MeshRenderer*>(static_cast<Object*>(receiver));
}

void OnTransformChanged(void* receiver, int, MessageData& data)
{
    AsMeshRenderer(receiver)->TransformChanged(data.GetData<int>());
}
void OnDidModifyBounds(void* receiver, int, MessageData&) { AsMeshRenderer(receiver)->DidModifyMeshBounds(); }
void OnDidModifyMesh(void* receiver, int, MessageData&) { AsMeshRenderer(receiver)->DidModifyMesh(); }
void OnDidDeleteMesh(void* receiver, int, MessageData&) { AsMeshRenderer(receiver)->DidDeleteMesh(); }

void GiveTextMesh(Tovix::Component& renderer, PPtr<Mesh> mesh)
{
    static_cast<MeshRenderer&>(renderer).SetSharedMesh(mesh);
}

// Brings an index into range: with three sub-meshes, -1 gives 0 and 7 gives 2. An empty mesh also
// gives 0, which names no sub-mesh, so the caller has to rule that case out first.
uint32_t ClampedSubMesh(const Mesh& mesh, int subsetIndex)
{
    const uint32_t count = mesh.GetSubMeshCount();
    if (count == 0)
        return 0;
    return std::min(uint32_t(std::max(subsetIndex, 0)), count - 1);
}
} // namespace

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode) : Super(kRendererMesh, label, mode), m_MeshNode(this)
{
}

MeshRenderer::~MeshRenderer()
{
    FreeScaledMesh();
    m_MeshNode.RemoveFromList();
}

void MeshRenderer::InitializeClass()
{
    const int id = ClassID(MeshRenderer);
    Tovix::GameObject::RegisterMessageHandler(id, kTransformChanged, &OnTransformChanged, kIntParameter);
    Tovix::GameObject::RegisterMessageHandler(id, kDidModifyBounds, &OnDidModifyBounds, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(id, kDidDeleteMesh, &OnDidDeleteMesh, ClassID(Mesh));
    Tovix::GameObject::RegisterMessageHandler(id, kDidModifyMesh, &OnDidModifyMesh, kNoParameter);
    SetTextMeshRendererHook(&GiveTextMesh);
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    FreeScaledMesh();
}

void MeshRenderer::SetSubsetIndex(int materialIndex, int subsetIndex)
{
    Super::SetSubsetIndex(materialIndex, subsetIndex);
    // While subset indices exist, GetMeshUsedForRendering builds no copy but would still return an
    // old one, so the copy goes here.
    FreeScaledMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh == m_CachedMesh)
        return;
    // A new mesh ends any static-batch mapping of the old one.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_ScaledMeshDirty = true;
    m_MeshWasModified = true;
    m_CachedMesh = mesh;
    Renderer::TransformChanged();
    // A node sits in one user list at a time, so it leaves the old mesh's list before joining the
    // new one. With no new mesh it stays out.
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->GetObjectUsers().push_back(m_MeshNode);
}

void MeshRenderer::TransformChanged(int mask)
{
    // Only scale is baked into the copy, so a change without this bit, such as a pure move, leaves
    // the copy valid.
    if (mask & kTransformChangedScale)
        m_ScaledMeshDirty = true;
    Renderer::TransformChanged();
}

void MeshRenderer::DidModifyMeshBounds()
{
    Renderer::TransformChanged();
}

void MeshRenderer::DidModifyMesh()
{
    // Both flags are needed: the dirty flag makes the next draw look again, and this one defeats
    // the shortcut that keeps the copy when the scale matrix has not changed.
    m_MeshWasModified = true;
    m_ScaledMeshDirty = true;
    Renderer::TransformChanged();
}

void MeshRenderer::FreeScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    DestroySingleObject(m_ScaledMesh->mesh);
    delete m_ScaledMesh;
    m_ScaledMesh = nullptr;
    m_ScaledMeshDirty = false;
}

Mesh* MeshRenderer::GetMeshUsedForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    if (!m_ScaledMeshDirty || !GetSubsetIndices().empty())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : m_CachedMesh;
    m_ScaledMeshDirty = false;

    Matrix4x4f world, scale;
    float uniformScale = 1.0f;
    const int type = GetTransform().CalculateTransformMatrixDisableNonUniformScale(world, scale, uniformScale);
    // Uniform scale such as (2, 2, 2) is left to the device, while (2, 1, 1) needs a copy. Without
    // vertex data in memory there is nothing to transform, so the mesh is drawn as it is.
    if (!(type & kNonUniformScaleTransform) || m_CachedMesh->GetVertexData().m_Data == nullptr)
    {
        FreeScaledMesh();
        m_MeshWasModified = false;
        return m_CachedMesh;
    }
    // The approximate comparison keeps rounding noise in the matrix from forcing a rebuild.
    if (m_ScaledMesh != nullptr && !m_MeshWasModified && CompareApproximately(m_ScaledMesh->matrix, scale))
        return m_ScaledMesh->mesh;

    if (m_ScaledMesh == nullptr)
    {
        Mesh* copy = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        if (copy == nullptr)
            return m_CachedMesh;
        copy->Reset();
        copy->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        copy->SetHideFlags(kHideAndDontSave);
        m_ScaledMesh = new ScaledMeshData{Matrix4x4f(), copy};
    }
    m_MeshWasModified = false;
    m_ScaledMesh->matrix = scale;
    m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scale);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& bounds = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    const std::vector<uint32_t>& subsets = GetSubsetIndices();
    if (subsets.empty() || m_CachedMesh->GetSubMeshCount() == 0)
    {
        bounds = m_CachedMesh->GetBounds();
        return;
    }
    const int materials = GetMaterialCount();
    if (materials == 1)
    {
        bounds = m_CachedMesh->GetSubMesh(ClampedSubMesh(*m_CachedMesh, GetSubsetIndex(0))).localAABB;
        return;
    }
    // Inverted infinite corners lose to the first real box. Sub-meshes spanning 0 to 2 and 5 to 6
    // on x then give 0 and 6.
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (int i = 0; i < materials; ++i)
    {
        const AABB& sub = m_CachedMesh->GetSubMesh(ClampedSubMesh(*m_CachedMesh, GetSubsetIndex(i))).localAABB;
        lo = min(lo, sub.GetMin());
        hi = max(hi, sub.GetMax());
    }
    bounds = AABB(CenterOfCorners(lo, hi), ExtentOfCorners(lo, hi));
}

// Zero stands for no static batching. Otherwise the mesh's own ID is the key, so RenderMultiple
// can join renderers that draw from the same combined mesh.
int MeshRenderer::GetStaticBatchIndex() const
{
    if (GetSubsetIndices().empty() || m_CachedMesh == nullptr)
        return 0;
    return m_CachedMesh->GetInstanceID();
}

uint16_t MeshRenderer::GetMeshIDSmall() const
{
    // Cut to 16 bits, so 65537 and 1 give the same value: equal results do not prove equal meshes.
    return m_CachedMesh != nullptr ? uint16_t(m_CachedMesh->GetInternalMeshID()) : 0;
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = GetMeshUsedForRendering();
    if (mesh == nullptr)
        return;
    if (GetCustomProperties() != nullptr)
        GetGfxDevice().SetMaterialProperties(*GetCustomProperties());
    DrawUtil::DrawMeshRaw(channels, *mesh, subsetIndex);
}

IMPLEMENT_CLASS_FULL(MeshRenderer, &MeshRenderer::InitializeClass, nullptr, nullptr)
