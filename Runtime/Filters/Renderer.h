#pragma once
// Renderer: the component base of every renderer on a game object (mesh,
// skinned mesh, sprite, particles, lines, trails). It owns the material list,
// the sub-mesh mapping, the stored lighting and sorting settings and the
// property overrides, and it keeps the renderer in the scene exactly while it
// is enabled, marked visible by its subclass and its game object is active.
// Scene membership changes wait for the frame's renderer-update step
// (UpdateAllRenderersInternal) through gRenderersToUpdate.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Containers/IntrusiveList.h"

#include <cstdint>
#include <vector>

class LODGroup;
class MaterialPropertyBlock;
class Transform;

class Renderer : public Tovix::Component, public BaseRenderer
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Renderer, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void SmartReset() override;
    void SupportedMessagesDidChange(int supported) override;
    void Deactivate(DeactivateOperation operation) override;

    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    void UpdateTransformInfo() override;
    // Recomputes the local bounds of the transform information; subclasses know their bounds.
    virtual void UpdateLocalAABB() {}
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Tovix::Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
    int GetSubsetIndex(int materialIndex) const override;
    virtual void SetSubsetIndex(int materialIndex, int subsetIndex);
    virtual void UpdateRenderer();

    // Scene membership.
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    bool GetVisible() const { return m_Visible; }
    void UpdateManagerState(bool needsUpdate);
    bool IsQueuedForUpdate() const { return m_UpdateNode.IsInList(); }
    bool IsInScene() const { return m_SceneHandle != -1; }
    int GetSceneHandle() const { return m_SceneHandle; }
    void NotifySceneHandleChange(int handle) { m_SceneHandle = handle; }
    void RemoveFromScene();
    void BoundsChanged();
    void LayerChanged();
    void TransformChanged();
    // The frame's renderer-update step.
    static void UpdateAllRenderersInternal();

    // The LOD group that claimed this renderer, or null.
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }

    // Transform.
    Transform& GetTransform() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    static Transform* GetIdentityTransform();
    // The identity transform's hidden game object is made by the scene code
    // above (InstallGameObjectUtilityCalls, with the class registration): a
    // new active game object with the hide flags and the named component.
    typedef Tovix::GameObject& HiddenGameObjectMaker(int hideFlags, const char* componentName);
    static void SetHiddenGameObjectMaker(HiddenGameObjectMaker* maker);

    // Materials and sub-mesh mapping.
    void SetMaterialCount(int count);
    void SetMaterial(PPtr<Tovix::Material> material, int index) { m_Materials[size_t(index)] = material; }
    void SetMaterialArray(const std::vector<PPtr<Tovix::Material>>& materials, const std::vector<uint32_t>& subsetIndices);
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void ClearSubsetIndices();
    void HealSubsetIndices();
    // A NaN or infinite lightmap scale and offset component back to the untiled one.
    void RepairLightmapTilingOffset();
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    // This renderer's own copy of material i, made once and stored in slot i
    // (the list grows to hold it).
    Tovix::Material* GetAndAssignInstantiatedMaterial(int index);

    // Property overrides.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    void ClearPropertyBlock();
    // The caller must call ComputeCustomPropertiesHash after writing to it.
    MaterialPropertyBlock& GetPropertyBlockRememberToUpdateHash();

    // Lightmaps, probes and sorting.
    void SetLightmapIndexInt(int index) { SetLightmapIndexIntNoDirty(index); }
    void SetLightmapST(const Vector4f& st);
    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool use) { m_UseLightProbes = use; }
    PPtr<Transform> GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    void SetLightProbeAnchor(PPtr<Transform> anchor) { m_LightProbeAnchor = anchor; }
    Vector3f GetLightProbeInterpolationPosition(const AABB& worldBounds) const;
    Vector3f GetLightProbeInterpolationPosition();
    // The probe cell found by the last sample, -1 before the first.
    int GetLastLightProbeTetIndex() const { return m_LastLightProbeTetIndex; }
    void SetLastLightProbeTetIndex(int index) { m_LastLightProbeTetIndex = index; }
    int GetSortingLayerUserID() const;
    void SetSortingLayerUserID(int id);
    uint32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerUniqueID(uint32_t id);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingLayer() const { return m_SortingLayer; }
    void SetupSortingOverride();

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

protected:
    void SetVisible(bool visible);

private:
    void UpdateSceneHandle();
    void RemoveFromSceneAndUpdateList();
    template<class TransferFunction> void TransferSortingLayer(TransferFunction& transfer);

    int m_SceneHandle;
    ListNode<Renderer> m_UpdateNode;
    std::vector<PPtr<Tovix::Material>> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup;
    MaterialPropertyBlock* m_PropertyBlock;
    bool m_Enabled;
    bool m_Visible;
    bool m_UseLightProbes;
    PPtr<Transform> m_LightProbeAnchor;
    int m_LastLightProbeTetIndex;
    uint32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int16_t m_SortingLayer;
};

// Renderers whose scene state the next renderer-update step refreshes.
List<Renderer>& GetRenderersToUpdate();
