#pragma once
// Renderers that draw one mesh subset or one sprite with one material for a
// single frame, without a game object. Each lives in one IntermediateRenderers
// list, which deletes it; its block comes from its class's memory pool. The
// drawn asset keeps a list of its users and tells them when it is deleted
// (they then draw nothing) or its bounds change (they keep the bounds they
// were made with).

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Filters/Mesh/IntermediateUsers.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Math/Color.h"

#include <cstddef>
#include <cstdint>

class IntermediateRenderers;
class Mesh;
class Sprite;

class IntermediateRenderer : public BaseRenderer, public IntermediateUser
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    // Transform information is final here: no later update.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Tovix::Material> material, int layer,
                    bool castShadows, bool receiveShadows);

    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Tovix::Material> GetMaterial(int) const override { return m_Material; }
    virtual uint32_t GetLayerMask() const { return 1u << m_Layer; }
    void OnAssetBoundsChanged() override {}
    virtual void UpdateAABB() {}

    // Copies the overrides (the mesh-drawing calls of scripts use it).
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    // The sorting key of renderers without a component of their own (canvas geometry).
    void SetLayeringData(uint32_t data) { m_LayeringData = data; }

protected:
    PPtr<Tovix::Material> m_Material;
    MaterialPropertyBlock m_Properties;
    int m_Layer;
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer() = default;
    ~MeshIntermediateRenderer() override = default;

    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Tovix::Material> material, int layer,
                    bool castShadows, bool receiveShadows, int subMeshIndex);

    // The subset argument is ignored: the renderer draws its own sub-mesh.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetSubsetIndex(int) const override { return m_SubMeshIndex; }
    void OnAssetDeleted() override { m_Mesh = nullptr; }

    Mesh* GetMesh() const { return m_Mesh; }

    static void* operator new(size_t size);
    static void operator delete(void* p);

protected:
    Mesh* m_Mesh = nullptr; // not owned; null once the mesh is deleted
    int m_SubMeshIndex = 0;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    explicit MeshIntermediateRendererWithDistanceSortingOrder(uint16_t priority) : m_DistanceSortPriority(priority) {}

    int16_t GetDistanceSortPriority() const override { return int16_t(m_DistanceSortPriority); }

    static void* operator new(size_t size);
    static void operator delete(void* p);

private:
    uint16_t m_DistanceSortPriority;
};

class SpriteIntermediateRenderer : public IntermediateRenderer
{
public:
    SpriteIntermediateRenderer() = default;
    ~SpriteIntermediateRenderer() override = default;

    // Never casts or receives shadows. An unresolvable material gives the
    // default sprite material; the sprite's texture reaches the material
    // through the renderer's own property block.
    void Initialize(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localBounds, PPtr<Tovix::Material> material, int layer,
                    const ColorRGBA32& color);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void OnAssetDeleted() override { m_Sprite = nullptr; }

    Sprite* GetSprite() const { return m_Sprite; }
    const ColorRGBAf& GetColor() const { return m_Color; }

    static void* operator new(size_t size);
    static void operator delete(void* p);

private:
    Sprite* m_Sprite = nullptr; // not owned; null once the sprite is deleted
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
};

namespace IntermediateRendererPools
{
// The classes' pools; the runtime's start-up and clean-up call these.
void StaticInitialize();
void StaticDestroy();
}

// Each appends the new renderer to the given list (a camera's), or to the
// scene's list when it is null, and returns it. Without a mesh the bounds are
// zero; a sub-mesh index outside the mesh draws sub-mesh 0; a layer outside 0
// to 31 is stored as 0.
BaseRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Tovix::Material> material, int layer,
                                          bool castShadows, bool receiveShadows, int subMeshIndex, IntermediateRenderers* list);
BaseRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Tovix::Material> material,
                                          int layer, bool castShadows, bool receiveShadows, int subMeshIndex, IntermediateRenderers* list);
BaseRenderer* AddMeshIntermediateRendererWithDistanceSortOrder(const Matrix4x4f& matrix, Mesh* mesh, uint16_t priority,
                                                               const AABB& localBounds, PPtr<Tovix::Material> material, int layer,
                                                               bool castShadows, bool receiveShadows, int subMeshIndex,
                                                               IntermediateRenderers* list);
BaseRenderer* AddMeshIntermediateRendererWithDistanceSortOrder(const Matrix4x4f& matrix, Mesh* mesh, uint16_t priority,
                                                               PPtr<Tovix::Material> material, int layer, bool castShadows,
                                                               bool receiveShadows, int subMeshIndex, IntermediateRenderers* list);
// Without a sprite the bounds are zero, otherwise the sprite's own.
BaseRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, PPtr<Tovix::Material> material, int layer,
                                            const ColorRGBA32& color, IntermediateRenderers* list);
BaseRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localBounds,
                                            PPtr<Tovix::Material> material, int layer, const ColorRGBA32& color,
                                            IntermediateRenderers* list);
