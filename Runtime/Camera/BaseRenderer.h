#pragma once
// The one renderer interface the scene, culling and the render loops see. Two
// families implement it: the components on game objects (Renderer and its
// subclasses) and the one-frame intermediate renderers. The transform
// information is cached and refreshed on the first read after a change.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class ChannelAssigns;
class GfxDevice;
class MaterialPropertyBlock;
namespace Tovix
{
class Material;
}
namespace Tessaline
{
class IntShader;
}

// Fixed at construction; no other value is ever given.
enum RendererType
{
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererCloth = 3,
    kRendererSprite = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 9
};

// Lightmap index bytes with a meaning of their own.
enum
{
    kLightmapIndexShadowsOnly = 254,
    kLightmapIndexNone = 255
};

// Copied by value into every visible node of a cull.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB; // in the space of worldMatrix
    float invScale;
    int transformType; // TransformType bits
};

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type);
    virtual ~BaseRenderer();

    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
    virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Tovix::Material> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual uint16_t GetMeshIDSmall() const { return 0; }
    virtual int16_t GetDistanceSortPriority() const { return 0; }

    // Refresh the cache first when either dirty flag is set.
    void GetWorldAABB(AABB& out);
    void GetLocalAABB(AABB& out);
    const TransformInfo& GetTransformInfo();
    // The cache as it is, without a refresh.
    const TransformInfo& GetCachedTransformInfo() const { return m_TransformInfo; }

    RendererType GetRendererType() const { return RendererType(m_RendererType); }
    int GetLightmapIndexInt() const { return m_LightmapIndex == kLightmapIndexNone ? -1 : int(m_LightmapIndex); }
    uint8_t GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndexIntNoDirty(int index);
    bool IsLightmappedForRendering() const { return m_LightmapIndex < kLightmapIndexShadowsOnly; }
    bool IsLightmappedForShadows() const { return m_LightmapIndex != kLightmapIndexNone; }
    const Vector4f& GetLightmapST() const { return m_LightmapTilingOffset; }

    bool GetCastShadows() const { return m_CastShadows; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetCastShadows(bool value) { m_CastShadows = value; }
    void SetReceiveShadows(bool value) { m_ReceiveShadows = value; }
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }
    bool GetNeedsForwardLighting() const { return m_NeedsForwardLighting; }
    void SetNeedsForwardLighting(bool value) { m_NeedsForwardLighting = value; }
    bool IsTransformDirty() const { return m_TransformDirty; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }

    const MaterialPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
    uint32_t GetCustomPropertiesHash() const { return m_CustomPropertiesHash; }
    // Every writer of the overrides calls it afterwards.
    uint32_t ComputeCustomPropertiesHash();
    // Writes the overrides the sub-shader's passes read into the material.
    void ApplyCustomProperties(Tovix::Material& material, Tessaline::IntShader* shader, int subShaderIndex) const;

    uint32_t GetLayeringData() const { return m_LayeringData; }

protected:
    Vector4f m_LightmapTilingOffset;
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex;
    bool m_CastShadows;
    bool m_ReceiveShadows;
    bool m_IsVisibleInScene;
    bool m_TransformDirty;
    bool m_BoundsDirty;
    bool m_NeedsForwardLighting;
    TransformInfo m_TransformInfo;
    // Owned by the concrete renderer, never by this class.
    MaterialPropertyBlock* m_CustomProperties;
    uint32_t m_CustomPropertiesHash;
    // Bits 0-15 the sorting layer value, 16-31 the sorting order (16-bit patterns).
    uint32_t m_LayeringData;
};

// Hands a renderer's inverse scale and LOD fade to the device before it draws.
// A fade of exactly 0.999 means no cross-fade.
void SetObjectScale(GfxDevice& device, float lodFade, float invScale);
