#pragma once
// A level-of-detail group on a game object: up to eight levels, most detailed
// first, each with a relative screen height and the renderers that draw it.
//
// The group's manager index is -1 while it is inactive, 0 while it is active
// but disabled (its renderers carry index 0 and are never drawn), and its
// record index in the LOD group manager while active and enabled. Every change
// of levels, size or reference point re-registers the group, which rebuilds
// its cached renderer list and its renderers' scene-node fields. A renderer
// belongs to the first group that claims it. Main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <vector>

class Renderer;

struct LODRenderer
{
    PPtr<Renderer> renderer;

    DECLARE_SERIALIZE(LODRenderer)
};

struct LOD
{
    // Drawn while the group's relative screen height times the LOD bias exceeds it.
    float screenRelativeHeight = 0.0f;
    std::vector<LODRenderer, stl_allocator<LODRenderer, kMemDynamicArrayId>> renderers;

    DECLARE_SERIALIZE(LOD)
};

class LODGroup : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(LODGroup, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<LOD> LODArray;
    typedef std::vector<Renderer*, stl_allocator<Renderer*, kMemDynamicArrayId>> RendererArray;

    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void SmartReset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float height);
    const LODArray& GetLODArray() const { return m_LODs; }
    void SetLODArray(const LODArray& lods);
    int GetLODCount() const { return int(m_LODs.size()); }
    const LOD& GetLOD(int index) const { return m_LODs[size_t(index)]; }

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);

    Vector3f GetWorldReferencePoint() const;
    // The largest absolute component of the transform's lossy world scale.
    float GetWorldSpaceScale() const;
    float GetWorldSpaceSize() const { return GetWorldSpaceScale() * m_Size; }

    int GetLODGroupManagerIndex() const { return m_LODGroupManagerIndex; }
    // The group's manager index and the levels that list the renderer.
    void GetLODGroupIndexAndMask(const Renderer& renderer, int& outIndex, uint32_t& outMask) const;
    // Called by a renderer's destructor.
    void RemoveFromCachedRenderers(Renderer& renderer);
    // The manager moved this group's record; its renderers' nodes follow.
    void NotifyLODGroupManagerIndexChange(int index);
    void SetLODGroupManagerIndex(int index) { m_LODGroupManagerIndex = index; }
    const RendererArray& GetCachedRenderers() const { return m_CachedRenderers; }

    void UpdateEnabledState(bool active);
    void SyncLODGroupManager();
    void OnTransformChanged(int changeMask);

private:
    void ClearCachedRenderers();
    void RegisterCachedRenderers();

    Vector3f m_LocalReferencePoint;
    float m_Size;
    LODArray m_LODs;
    int m_LODGroupManagerIndex;
    bool m_Enabled;
    float m_ScreenRelativeTransitionHeight;
    RendererArray m_CachedRenderers;
};
