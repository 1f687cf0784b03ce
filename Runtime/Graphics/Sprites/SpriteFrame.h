#pragma once
// A rectangle of a 2D texture with a pivot, a pixels-per-unit scale, a
// nine-slice border and a ready triangle mesh in world units around the
// pivot. The UVs are not stored: they come from uvTransform and the texture's
// size, computed once per awake.
//
// Render-thread fence: batched drawing that hands the arrays to a threaded
// device records its fence (SetCurrentCPUFence); destruction waits on it.
// Main thread only.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Mesh/IntermediateUsers.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/SpriteVertex.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <string>
#include <vector>

enum SpriteMeshType
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1
};

// settingsRaw bits.
enum
{
    kSpritePackedBit = 1u << 0,
    kSpritePackingModeBit = 1u << 1, // 0 tight, 1 rectangle
    kSpritePackingRotationShift = 2, // 4 bits
    kSpriteTightMeshBit = 1u << 6,
    kSpriteUVsFromTransformBit = 1u << 7
};

struct SpriteRenderData
{
    PPtr<Texture2D> texture;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf textureRect;
    Vector2f textureRectOffset = Vector2f(0.0f, 0.0f);
    uint32_t settingsRaw = 0;
    Vector4f uvTransform = Vector4f(1.0f, 0.0f, 1.0f, 0.0f);

    void GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits);
    // The tight mesh traced from the texture's opaque pixels; meshRect gets
    // the traced bounds in pixels of rect. The arrays and uvTransform stand
    // when the pixels cannot be read.
    void GenerateFullMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits, unsigned extrude, Rectf& meshRect);
    // Updates the vertices' UVs and the dirty flag though const: the UVs are a
    // cache of the stored positions.
    void CalculateUVs() const;
    void SetDirty() { m_UVsDirty = true; }
    bool AreUVsDirty() const { return m_UVsDirty; }
    // False (and the reason in message) when an index reaches past the
    // vertices or the indices are not whole triangles.
    bool CheckIndices(std::string& message) const;
    // False (and the reason in message) when a vertex position is NaN or infinite.
    bool CheckVertices(std::string& message) const;

    DECLARE_SERIALIZE(SpriteRenderData)

private:
    mutable bool m_UVsDirty = true;
};

class Sprite : public NamedObject
{
    REGISTER_DERIVED_CLASS(Sprite, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, unsigned int extrude,
                    SpriteMeshType meshType, const Vector4f& border);

    const SpriteRenderData& GetRenderData(bool /*playMode*/ = true) const { return m_RD; }
    const SpriteRenderData& GetRenderDataForPlayMode() const { return m_RD; }
    SpriteRenderData& GetRenderDataForTests() { return m_RD; }

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    unsigned int GetExtrude() const { return m_Extrude; }

    AABB GetBounds(const Vector2f& extraOffset = Vector2f(0.0f, 0.0f)) const;
    Vector4f GetPadding() const;
    Vector4f GetOuterUVs() const;
    Vector4f GetInnerUVs() const;
    Vector2f GetMinSize() const { return Vector2f(m_Border.x + m_Border.z, m_Border.y + m_Border.w); }

    // The traced outlines in world units around the pivot; a negative
    // extrude takes the sprite's own.
    void GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection, std::vector<std::vector<Vector2f>>& outlines,
                         int extrude) const;

    IntermediateUsers& GetIntermediateUsers() { return m_IntermediateUsers; }
    void SetCurrentCPUFence(uint32_t fence)
    {
        m_CurrentCPUFence = fence;
        m_WaitOnCPUFence = true;
    }
    void WaitOnRenderThreadUse();

    // Marks every live sprite's UVs dirty; the texture system calls it after
    // texture sizes may have changed.
    static void ReloadAll();

private:
    // After a read: NaN or infinite rectangles, offsets, border and UV
    // transform, and a pixels-per-unit scale that is not finite, zero or
    // denormal, take their defaults; finite values stay as they are.
    void RepairStoredValues();
    // The device-side size's inverse; false without a texture object.
    bool GetInverseTextureSize(float& invWidth, float& invHeight) const;

    Rectf m_Rect;
    Vector2f m_Offset = Vector2f(0.0f, 0.0f);
    Vector4f m_Border = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    unsigned int m_Extrude = 0;
    uint32_t m_CurrentCPUFence = 0;
    bool m_WaitOnCPUFence = false;
    IntermediateUsers m_IntermediateUsers;
};
