#pragma once
// Draws the particle system of its game object, together with the systems
// on descendant game objects that have no renderer of their own, as quads or
// mesh copies built on the CPU into the device's dynamic vertex buffer: one
// system at a time (Render) or several renderers of one material pass in
// shared chunks (RenderMultiple, through the batch renderer). Every drawing
// entry waits for the particle update jobs first.

#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemGeometry.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Mesh;
class ParticleSystem;
class ParticleSystemParticles;
struct BatchInstanceData;
struct ParticleSystemParticlesTempData;

// One sort record: the particle's index before sorting and its key.
struct ParticleSort
{
    int index;
    int key;
    static bool CompareValue(const ParticleSort& a, const ParticleSort& b) { return a.key < b.key; }
};

class ParticleSystemRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ParticleSystemRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateLocalAABB() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    float GetSortingFudge() const override { return m_Data.sortingFudge; }

    // Several particle renderers of one material pass, in shared chunks of at
    // most 5333 particles.
    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
    static void RenderBatch(const BatchInstanceData* instances, size_t count, size_t totalParticles, const ChannelAssigns& channels);
    // One system with its renderer-less descendants: into the vertices when
    // given (drawing is the caller's), else in chunks of its own.
    static void RenderInternal(ParticleSystem& system, ParticleSystemRenderer& renderer, const ChannelAssigns& channels,
                               ParticleSystemVertex* vertices, size_t particleCount);

    // The bounds from the particle update: stored, and the renderer queued.
    void Update(const AABB& bounds);
    // The usable meshes of "m_Mesh" .. "m_Mesh3", packed to the front.
    int UpdateCachedMesh();
    void OnDidDeleteMesh(Mesh* mesh);

    // The walk over the system and its renderer-less descendants.
    static void CalculateTotalParticleCount(size_t& count, ParticleSystem& system, bool isRoot);
    static void SetUsesAxisOfRotationRec(ParticleSystem& system, bool isRoot);
    static void CombineParticleBuffersRec(size_t& offset, ParticleSystemParticles& destination, ParticleSystemParticlesTempData& temp,
                                          ParticleSystem& system, bool isRoot, bool copyAxes);
    static void CombineBoundsRec(ParticleSystem& system, MinMaxAABB& bounds, bool isRoot);

    // Reorders the particles (and the temp data when asked) by the mode's key.
    static void Sort(const Matrix4x4f& matrix, ParticleSystemParticles& particles, int sortMode, ParticleSystemParticlesTempData* temp,
                     bool swapTemp);
    static void GenerateSortIndices(ParticleSort* indices, const Vector3f& direction, const ParticleSystemParticles& particles, int sortMode);

    void GetLocalAABB(AABB& out) const { out = m_LocalBounds; }
    void GetWorldAABB(AABB& out) const;

    const ParticleSystemRendererData& GetData() const { return m_Data; }
    int GetRenderMode() const { return m_Data.renderMode; }
    void SetRenderMode(int mode) { m_Data.renderMode = mode; }
    int GetSortMode() const { return m_Data.sortMode; }
    void SetSortMode(int mode) { m_Data.sortMode = mode; }
    float GetMaxParticleSize() const { return m_Data.maxParticleSize; }
    void SetMaxParticleSize(float value) { m_Data.maxParticleSize = value; }
    float GetCameraVelocityScale() const { return m_Data.cameraVelocityScale; }
    void SetCameraVelocityScale(float value) { m_Data.cameraVelocityScale = value; }
    float GetVelocityScale() const { return m_Data.velocityScale; }
    void SetVelocityScale(float value) { m_Data.velocityScale = value; }
    float GetLengthScale() const { return m_Data.lengthScale; }
    void SetLengthScale(float value) { m_Data.lengthScale = value; }
    float GetNormalDirection() const { return m_Data.normalDirection; }
    void SetNormalDirection(float value) { m_Data.normalDirection = value; }
    void SetSortingFudge(float value) { m_Data.sortingFudge = value; }
    PPtr<Mesh> GetMesh(int index) const { return m_Mesh[index]; }
    void SetMesh(int index, PPtr<Mesh> mesh) { m_Mesh[index] = mesh; }
    const dynamic_array<uint16_t>& GetCachedIndices(int index) const { return m_CachedIndices[index]; }

    // The stored scales and sizes made usable: NaN takes the default, the
    // scales stay within +-kMaxParticleSetting (they stretch every billboard
    // and its bounds), the maximum size and normal direction within their
    // ranges. Runs on every read and in CheckConsistency.
    void RepairSettings();

private:
    ParticleSystemRendererData m_Data;
    PPtr<Mesh> m_Mesh[kParticleSystemMaxMeshes];
    ListNode<Object> m_MeshUserLink[kParticleSystemMaxMeshes];
    dynamic_array<uint16_t> m_CachedIndices[kParticleSystemMaxMeshes];
    AABB m_LocalBounds;
};
