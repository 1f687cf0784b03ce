/*
 * Keeps a renderer in the scene while it is enabled, visible and on an active game object, and
 * holds its materials, sub-mesh mapping, property overrides, lightmap and sorting data. Joining is
 * deferred: the renderer is queued in a shared list, and UpdateAllRenderersInternal later drains
 * it through UpdateRenderer, which adds the renderer to the scene and fills its node. Once it is
 * in, changes of bounds, layer and supported messages go straight to that node through
 * m_SceneHandle. Leaving can run scripts that destroy the renderer, so SetVisible and
 * RendererBecameInvisible check the instance ID before they touch it again.
 */
#include "Runtime/Filters/Renderer.h"

#include "Runtime/Shaders/Assets/Material.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/RendererAnimationBinding.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Transform/Transform.h"

#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>

namespace
{
// The supported-message bit of "OnWillRenderObject".
const int kSupportsOnWillRenderObject = 0x10;
// Object events raised on the renderer.
const int kBecameVisibleEvent = 0;
const int kBecameInvisibleEvent = 1;
const int kHideAndDontSave = 13;

// Linked through each renderer's own m_UpdateNode, so a renderer is queued at most once and can
// take itself out without a search.
List<Renderer> s_RenderersToUpdate;

// Null once the scene is gone at shutdown: renderers destroyed after it
// have nothing to leave.
Tovix::Scene* SceneOrNull()
{
    return Tovix::GetScenePtr();
}
// Filled on first use by GetIdentityTransform and forgotten when the class is set up or cleaned
// up.
Transform* s_IdentityTransform = nullptr;
// Constant-initialised: installed from another file's static initialiser.
Renderer::HiddenGameObjectMaker* s_HiddenGameObjectMaker = nullptr;

// Handlers are dispatched by class ID: the cast checks the receiver is a
// Renderer.
Renderer* AsRenderer(void* receiver)
{
    // The void pointer first has to become a Component again, since dynamic_cast needs a class
    // type to start from.
    return dynamic_cast<Renderer*>(static_cast<Tovix::Component*>(receiver));
}

void OnTransformChanged(void* receiver, int, MessageData&)
{
    if (Renderer* renderer = AsRenderer(receiver))
        renderer->TransformChanged();
}

void OnLayerChanged(void* receiver, int, MessageData&)
{
    if (Renderer* renderer = AsRenderer(receiver))
        renderer->LayerChanged();
}

// Just the SafeBinaryRead overload can report that a field was absent. For other transfers a field
// counts as read, so the fallback for older data is not taken.
template<class Reader> bool FieldWasRead(Reader&) { return true; }
bool FieldWasRead(SafeBinaryRead& transfer) { return transfer.DidReadLastProperty(); }
} // namespace

List<Renderer>& GetRenderersToUpdate()
{
    return s_RenderersToUpdate;
}

// A scene handle of -1 means not in the scene. Construction does not queue the renderer;
// AwakeFromLoad does that once the game object is known.
Renderer::Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , BaseRenderer(type)
    , m_SceneHandle(-1)
    , m_UpdateNode(this)
    , m_StaticBatchRoot()
    , m_LODGroup(nullptr)
    , m_PropertyBlock(nullptr)
    , m_Enabled(true)
    , m_Visible(true)
    , m_UseLightProbes(false)
    , m_LightProbeAnchor()
    , m_LastLightProbeTetIndex(-1)
    , m_SortingLayerID(0)
    , m_SortingOrder(0)
    , m_SortingLayer(0)
{
}

// Unlike RemoveFromScene, this sends no visibility events or messages.
Renderer::~Renderer()
{
    // Normally gone already (deactivation removes it); a renderer destroyed
    // without that must not leave its pointer in the scene.
    if (IsInScene() && SceneOrNull() != nullptr)
        SceneOrNull()->RemoveRenderer(m_SceneHandle);
    delete m_PropertyBlock;
    m_PropertyBlock = nullptr;
    // It points at the block just deleted and does not own it.
    m_CustomProperties = nullptr;
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(*this);
    // This works for the shared queue and also for the local list that UpdateAllRenderersInternal
    // is draining.
    m_UpdateNode.RemoveFromList();
}

template<class TransferFunction>
void Renderer::TransferSortingLayer(TransferFunction& transfer)
{
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
    {
        if (!FieldWasRead(transfer))
        {
            // Older data stored the layer's value instead of its unique ID.
            int16_t value = 0;
            transfer.Transfer(value, "m_SortingLayer");
            // If neither field was in the data, the layer ID keeps the value it had.
            if (FieldWasRead(transfer))
                m_SortingLayerID = uint32_t(GetSortingLayerUniqueIDFromValue(value));
        }
    }
}

// The order of the calls, with the Align calls after the small fields, is part of the stored
// layout, so a new field must not be slipped in without regard for existing data.
template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const int kPerObjectLightmapFlags = 0x800001;
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kPerObjectLightmapFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kPerObjectLightmapFlags);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kHideInEditorMask);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kHideInEditorMask);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
    transfer.Align();
    TransferSortingLayer(transfer);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHideInEditorMask);
    transfer.Align();
    // Only the layer's unique ID is stored; its sort value is looked up again after reading.
    // AwakeFromLoad then packs it into the layering data.
    if constexpr (TransferFunction::IsReading())
        m_SortingLayer = int16_t(GetSortingLayerValueFromUniqueID(int(m_SortingLayerID)));
}

// ---- Scene membership ------------------------------------------------------

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the unchanged visibility makes SetVisible decide again about scene membership with
    // the new enabled flag.
    SetVisible(m_Visible);
}

void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    // An enabled and visible renderer is queued if its object is active but it is not in the scene
    // yet, and left alone if both already agree. If it is in the scene with an inactive object or
    // none, it falls through to the removal below.
    if (m_Enabled && visible)
    {
        Tovix::GameObject* go = GetGameObjectPtr();
        if (go == nullptr)
        {
            if (!IsInScene())
                return;
        }
        else
        {
            const bool active = go->IsActive();
            if (active == IsInScene())
                return;
            if (active)
            {
                UpdateManagerState(true);
                return;
            }
        }
    }
    // A renderer that is still queued stays in the list here; UpdateRenderer checks the flags
    // again and does not add it.
    if (!IsInScene())
        return;
    // Read before the removal, because afterwards this object may no longer exist.
    const int instanceID = GetInstanceID();
    RemoveFromSceneAndUpdateList();
    if (Object::IDToPointer(instanceID) == this)
        InvokeEvent(kBecameInvisibleEvent);
}

void Renderer::UpdateManagerState(bool needsUpdate)
{
    if (needsUpdate)
    {
        // A renderer already queued keeps its place. A new one goes to the front, so the one
        // queued last is updated first.
        if (!m_UpdateNode.IsInList())
            m_UpdateNode.InsertBefore(s_RenderersToUpdate.front());
    }
    else
        m_UpdateNode.RemoveFromList();
}

void Renderer::UpdateAllRenderersInternal()
{
    // An update may call scripts (a renderer leaving the scene is told it
    // became invisible), which may destroy other queued renderers: the queue
    // is taken whole, and a destroyed renderer's node leaves it on its own.
    List<Renderer> queued;
    // Renderers queued during the loop go into the shared list and wait for the next call, so one
    // that requeues itself cannot keep this loop running forever.
    queued.append(s_RenderersToUpdate);
    while (!queued.empty())
    {
        ListNode<Renderer>* node = queued.front();
        // Unlinked before the update, so that the renderer can queue itself again from within
        // UpdateRenderer.
        node->RemoveFromList();
        node->GetData()->UpdateRenderer();
    }
}

void Renderer::UpdateRenderer()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    if (m_Enabled && m_Visible && go != nullptr && go->IsActive())
    {
        if (!IsInScene())
        {
            // At shutdown there is no scene to join, and the renderer is not queued again.
            if (SceneOrNull() == nullptr)
                return;
            m_SceneHandle = SceneOrNull()->AddRenderer(this);
            if (!IsInScene())
            {
                // Additions are prevented while the scene calls out: try again
                // in the next update step instead of dropping out for good.
                UpdateManagerState(true);
                return;
            }
        }
        // Also reached by a renderer that was already in the scene, so queuing one is a way to
        // refresh its whole node.
        UpdateSceneHandle();
    }
    else if (IsInScene())
        RemoveFromScene();
}

void Renderer::UpdateSceneHandle()
{
    if (!IsInScene() || SceneOrNull() == nullptr)
        return;
    Tovix::Scene& scene = *SceneOrNull();
    AABB box;
    GetWorldAABB(box);
    scene.SetRendererAABB(m_SceneHandle, box);
    SceneNode& node = scene.GetRendererNode(m_SceneHandle);
    // The box set above is fresh, so an earlier request to recompute it is settled.
    node.dirtyAABB = false;
    Tovix::GameObject* go = GetGameObjectPtr();
    // Only objects with a handler for "OnWillRenderObject" ask for the callback during culling.
    node.needsCullCallback = go != nullptr && (go->GetSupportedMessages() & kSupportsOnWillRenderObject) != 0;
    node.layer = GetLayer();
    // Zero for both is what a renderer without an LOD group leaves in its node.
    int lodGroup = 0;
    uint32_t lodIndexMask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, lodGroup, lodIndexMask);
    node.lodGroup = lodGroup;
    node.lodIndexMask = lodIndexMask;
}

void Renderer::RemoveFromScene()
{
    if (!IsInScene())
        return;
    if (SceneOrNull() != nullptr)
        SceneOrNull()->RemoveRenderer(m_SceneHandle);
    // Cleared before the scripts are told: they then see a renderer outside the scene, and if they
    // destroy it, the destructor does not remove the same handle a second time.
    m_SceneHandle = -1;
    if (m_IsVisibleInScene)
        RendererBecameInvisible();
}

void Renderer::RemoveFromSceneAndUpdateList()
{
    // Leaving the scene may run scripts that destroy this renderer.
    m_UpdateNode.RemoveFromList();
    // Nothing may touch this object after the call, so it has to stay the last step.
    RemoveFromScene();
}

void Renderer::BoundsChanged()
{
    // This flag makes UpdateTransformInfo recompute the local box; the scene keeps a separate flag
    // for the world box. Outside the scene the second is not needed, since joining sets the box
    // anyway.
    m_BoundsDirty = true;
    if (IsInScene() && SceneOrNull() != nullptr)
        SceneOrNull()->SetDirtyAABB(m_SceneHandle);
}

void Renderer::TransformChanged()
{
    m_TransformDirty = true;
    BoundsChanged();
}

void Renderer::LayerChanged()
{
    // The layer is written to the node at once, without a pass through the update queue.
    if (IsInScene() && SceneOrNull() != nullptr)
        SceneOrNull()->GetRendererNode(m_SceneHandle).layer = GetLayer();
}

void Renderer::SupportedMessagesDidChange(int supported)
{
    if (IsInScene() && SceneOrNull() != nullptr)
        SceneOrNull()->GetRendererNode(m_SceneHandle).needsCullCallback = (supported & kSupportsOnWillRenderObject) != 0;
}

int Renderer::GetLayer() const
{
    Tovix::GameObject* go = GetGameObjectPtr();
    // A renderer without a game object counts as being on layer 0.
    return go != nullptr ? go->GetLayer() : 0;
}

void Renderer::RendererBecameVisible()
{
    // The base state changes first, then listeners are told, and scripts last, so nothing here
    // uses the renderer after a script may have destroyed it.
    BaseRenderer::RendererBecameVisible();
    InvokeEvent(kBecameVisibleEvent);
    MessageData data;
    SendMessageAny(kBecameVisible, data);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    // The scripts' handlers may destroy this renderer: its listeners are told
    // only while it lives.
    const int instanceID = GetInstanceID();
    MessageData data;
    SendMessageAny(kBecameInvisible, data);
    if (Object::IDToPointer(instanceID) == this)
        InvokeEvent(kBecameInvisibleEvent);
}

// ---- Lifecycle -------------------------------------------------------------

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // After a load from disk the queue below is enough. In the other modes the flags may have
    // changed on a renderer that is already in the scene, and SetVisible takes it out if it no
    // longer belongs there.
    if ((int(mode) & int(kDidLoadFromDisk)) == 0)
        SetVisible(m_Visible);
    Tovix::GameObject* go = GetGameObjectPtr();
    // Looks only at the game object: a disabled renderer is queued too, and UpdateRenderer sorts
    // it out.
    UpdateManagerState(go != nullptr && go->IsActive());
    SetupSortingOverride();
}

void Renderer::Deactivate(DeactivateOperation)
{
    // Takes effect at once instead of waiting for the next update, and also cancels a pending
    // addition.
    RemoveFromSceneAndUpdateList();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    HealSubsetIndices();
    RepairLightmapTilingOffset();
}

void Renderer::RepairLightmapTilingOffset()
{
    // The scale and offset go straight into the lightmap coordinates of every
    // vertex: a NaN or infinite component takes the untiled value, (1, 1, 0, 0).
    Vector4f& st = m_LightmapTilingOffset;
    if (IsFinite(st))
        return;
    const Vector4f untiled(1.0f, 1.0f, 0.0f, 0.0f);
    // The text is built before the repair so that it shows the values as they were. A long object
    // name is cut off at the size of the buffer.
    char what[256];
    std::snprintf(what, sizeof(what), "Renderer of '%s': lightmap tiling and offset (%g, %g, %g, %g) is not finite; its "
                  "non-finite components are set to (1, 1, 0, 0).",
                  GetName(), st.x, st.y, st.z, st.w);
    // Each component is judged by itself: (2, NaN, 0.5, 0) becomes (2, 1, 0.5, 0).
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(st[i]))
            st[i] = untiled[i];
    DebugStringToFile(what, 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
}

void Renderer::SmartReset()
{
    Super::SmartReset();
    // A renderer that already has exactly one slot keeps the material in it; any other count
    // becomes a single empty slot.
    if (m_Materials.size() != 1)
    {
        m_Materials.assign(1, PPtr<Tovix::Material>());
        HealSubsetIndices();
        BoundsChanged();
    }
}

// ---- Transform -------------------------------------------------------------

Transform& Renderer::GetTransform() const
{
    // A filled index list is what marks a renderer as statically batched. Its vertices are then
    // taken relative to the batch root, not to its own object.
    if (!m_SubsetIndices.empty())
    {
        // Statically batched: the batch root, or the identity transform.
        if (Transform* root = m_StaticBatchRoot)
            return *root;
        return *GetIdentityTransform();
    }
    return GetGameObject().GetTransform();
}

Matrix4x4f Renderer::GetLocalToWorldMatrix() const
{
    return GetTransform().GetLocalToWorldMatrix();
}

Matrix4x4f Renderer::GetWorldToLocalMatrix() const
{
    return GetTransform().GetWorldToLocalMatrix();
}

Transform* Renderer::GetIdentityTransform()
{
    // Made on first use: only statically batched renderers without a root need it.
    if (s_IdentityTransform == nullptr)
    {
        // The maker has to be installed through SetHiddenGameObjectMaker before the first batched
        // renderer without a root gets here.
        Tovix::GameObject& go = s_HiddenGameObjectMaker(kHideAndDontSave, "Transform");
        s_IdentityTransform = go.QueryComponentTransform();
    }
    return s_IdentityTransform;
}

void Renderer::SetHiddenGameObjectMaker(HiddenGameObjectMaker* maker)
{
    s_HiddenGameObjectMaker = maker;
}

// Brings the matrices and both boxes up to date. The world box is taken from the full matrix
// first, because the step for scaled transforms then replaces that matrix.
void Renderer::UpdateTransformInfo()
{
    const Transform& transform = GetTransform();
    TransformInfo& info = m_TransformInfo;
    if (m_TransformDirty)
    {
        info.invScale = 1.0f;
        info.transformType = transform.CalculateTransformMatrix(info.worldMatrix);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(info.localAABB, info.worldMatrix, info.worldAABB);

    if (info.transformType != kNoScaleTransform)
    {
        // The device draws without the non-uniform part; the local bounds
        // take it over, the world bounds stay those of the full matrix.
        Matrix4x4f scaleMatrix;
        float uniformScale = 1.0f;
        // Overwrites worldMatrix with one free of non-uniform scale and returns the part taken out
        // in scaleMatrix. A uniform scale of 2 gives an invScale of 0.5.
        const int type = transform.CalculateTransformMatrixDisableNonUniformScale(info.worldMatrix, scaleMatrix, uniformScale);
        info.invScale = 1.0f / uniformScale;
        if (type & kNonUniformScaleTransform)
        {
            // The local box may still carry the scale from an earlier call, so it is computed
            // afresh; otherwise a scale of 3 would grow to 9 on the second pass.
            UpdateLocalAABB();
            AABB scaled;
            TransformAABB(info.localAABB, scaleMatrix, scaled);
            info.localAABB = scaled;
        }
    }
}

// ---- Materials and sub-mesh mapping ------------------------------------------

int Renderer::GetSubsetIndex(int materialIndex) const
{
    // Stored data may carry fewer entries than materials until the list is healed.
    if (materialIndex < 0 || size_t(materialIndex) >= m_SubsetIndices.size())
        return materialIndex;
    return int(m_SubsetIndices[size_t(materialIndex)]);
}

void Renderer::SetSubsetIndex(int materialIndex, int subsetIndex)
{
    // An empty list means that every material draws the sub-mesh of its own number, so that
    // mapping is written out before one entry changes. With three materials, setting entry 1 to 4
    // gives 0, 4, 2. A filled list also makes GetTransform use the batch root or the identity
    // transform.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (materialIndex >= 0 && size_t(materialIndex) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(materialIndex)] = uint32_t(subsetIndex);
    BoundsChanged();
}

void Renderer::SetMaterialCount(int count)
{
    // A negative count is ignored, and an unchanged one does not mark the bounds dirty.
    if (count < 0 || size_t(count) == m_Materials.size())
        return;
    m_Materials.resize(size_t(count));
    HealSubsetIndices();
    BoundsChanged();
}

Tovix::Material* Renderer::GetAndAssignInstantiatedMaterial(int index)
{
    if (index < 0)
        return nullptr;
    // A slot beyond the end is treated like an empty one.
    Tovix::Material* material = size_t(index) < m_Materials.size() ? static_cast<Tovix::Material*>(m_Materials[size_t(index)]) : nullptr;
    Tovix::Material* copy = Tovix::Material::GetInstantiatedMaterial(material, this);
    // The same pointer back means that there is nothing to store, so the material array is not
    // grown either.
    if (copy == material)
        return copy;
    // Slots in between stay empty: index 3 on a renderer with one material makes four slots.
    if (m_Materials.size() < size_t(index) + 1)
        SetMaterialCount(index + 1);
    m_Materials[size_t(index)] = PPtr<Tovix::Material>(copy != nullptr ? copy->GetInstanceID() : 0);
    return copy;
}

void Renderer::SetMaterialArray(const std::vector<PPtr<Tovix::Material>>& materials, const std::vector<uint32_t>& subsetIndices)
{
    // Both lists are stored as given, without matching their sizes. GetSubsetIndex copes with a
    // shorter index list by using the material's own number.
    m_Materials = materials;
    m_SubsetIndices = subsetIndices;
}

void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear();
    m_SubsetIndices.shrink_to_fit();
    // With the list empty, GetTransform returns the object's own transform again, so the old
    // bounds no longer hold.
    BoundsChanged();
}

void Renderer::HealSubsetIndices()
{
    // An empty list is complete as it is and must stay empty, since filling it would mark the
    // renderer as batched.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    // Added entries map to their own number: 5, 6 with four materials becomes 5, 6, 2, 3. Surplus
    // entries were cut off by the resize.
    for (size_t i = old; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = uint32_t(i);
    BoundsChanged();
}

// ---- Property overrides ------------------------------------------------------

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    delete m_PropertyBlock;
    m_PropertyBlock = new MaterialPropertyBlock(block);
    // The base class sees the overrides through this second pointer, so it has to follow each time
    // the owned block is replaced.
    m_CustomProperties = m_PropertyBlock;
    ComputeCustomPropertiesHash();
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const
{
    // The output is overwritten in both cases, so nothing the caller left in it survives.
    if (m_PropertyBlock != nullptr)
        out = *m_PropertyBlock;
    else
        out.Clear();
}

void Renderer::ClearPropertyBlock()
{
    delete m_PropertyBlock;
    m_PropertyBlock = nullptr;
    m_CustomProperties = nullptr;
    ComputeCustomPropertiesHash();
}

// Creates an empty block if there is none. The hash is not recomputed here, so a caller that
// writes to the block has to call ComputeCustomPropertiesHash afterwards.
MaterialPropertyBlock& Renderer::GetPropertyBlockRememberToUpdateHash()
{
    if (m_PropertyBlock == nullptr)
    {
        m_PropertyBlock = new MaterialPropertyBlock();
        m_CustomProperties = m_PropertyBlock;
    }
    return *m_PropertyBlock;
}

// ---- Lightmaps, probes and sorting -------------------------------------------

void Renderer::SetLightmapST(const Vector4f& st)
{
    const Vector4f& current = m_LightmapTilingOffset;
    if (st.x == current.x && st.y == current.y && st.z == current.z && st.w == current.w)
        return;
    m_LightmapTilingOffset = st;
}

Vector3f Renderer::GetLightProbeInterpolationPosition(const AABB& worldBounds) const
{
    // An anchor takes precedence over the bounds, so several renderers sharing one are lit from
    // the same point.
    if (Transform* anchor = m_LightProbeAnchor)
        return anchor->GetPosition();
    return worldBounds.GetCenter();
}

Vector3f Renderer::GetLightProbeInterpolationPosition()
{
    if (Transform* anchor = m_LightProbeAnchor)
        return anchor->GetPosition();
    AABB box;
    GetWorldAABB(box);
    // The extent is checked as well as the centre: a box of infinite size also falls back to the
    // origin, even if its centre is finite.
    const float values[6] = {box.m_Center.x, box.m_Center.y, box.m_Center.z, box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    for (float v : values)
        if (!std::isfinite(v))
            return Vector3f(0.0f, 0.0f, 0.0f);
    return box.GetCenter();
}

int Renderer::GetSortingLayerUserID() const
{
    // Value 0 is answered directly as user ID 0, without a lookup.
    return m_SortingLayer == 0 ? 0 : GetSortingLayerUserIDFromValue(m_SortingLayer);
}

void Renderer::SetSortingLayerUserID(int id)
{
    SetSortingLayerUniqueID(uint32_t(GetSortingLayerUniqueIDFromUserID(id)));
}

void Renderer::SetSortingLayerUniqueID(uint32_t id)
{
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    // The ID and its sort value have to change together, and the packed layering data after both.
    m_SortingLayer = int16_t(GetSortingLayerValueFromUniqueID(int(id)));
    SetupSortingOverride();
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    SetupSortingOverride();
}

void Renderer::SetupSortingOverride()
{
    // The order fills the upper 16 bits and the layer the lower 16. The casts to uint16_t stop a
    // negative value from spreading: order 1 with layer -1 gives 0x0001FFFF, whereas a
    // sign-extended layer would overwrite the order with ones.
    m_LayeringData = (uint32_t(uint16_t(m_SortingOrder)) << 16) | uint32_t(uint16_t(m_SortingLayer));
}

// ---- Class set-up ------------------------------------------------------------

void Renderer::InitializeClass()
{
    // The scene is set up first and, in CleanupClass, taken down last.
    Tovix::Scene::InitializeClass();
    InitializeRendererAnimationBindingInterface();
    Tovix::GameObject::RegisterMessageHandler(ClassID(Renderer), kTransformChanged, &OnTransformChanged, kIntParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(Renderer), kLayerChanged, &OnLayerChanged, kNoParameter);
}

void Renderer::PostInitializeClass()
{
    s_IdentityTransform = nullptr;
}

void Renderer::CleanupClass()
{
    // Only the cached pointer is dropped here; the hidden game object is not destroyed.
    s_IdentityTransform = nullptr;
    CleanupRendererAnimationBindingInterface();
    Tovix::Scene::CleanupClass();
}

IMPLEMENT_OBJECT_SERIALIZE(Renderer)
IMPLEMENT_ABSTRACT_CLASS_FULL(Renderer, &Renderer::InitializeClass, &Renderer::PostInitializeClass, &Renderer::CleanupClass)

// Subclasses with stored fields of their own transfer the renderer's first.
template void Renderer::Transfer(StreamedBinaryWrite<false>& transfer);
// The body of Transfer is in this source file, so a subclass elsewhere can link only against the
// transfer types instantiated here.
template void Renderer::Transfer(StreamedBinaryRead<false>& transfer);
template void Renderer::Transfer(StreamedBinaryRead<true>& transfer);
template void Renderer::Transfer(RemapPPtrTransfer& transfer);
template void Renderer::Transfer(ProxyTransfer& transfer);
template void Renderer::Transfer(SafeBinaryRead& transfer);
