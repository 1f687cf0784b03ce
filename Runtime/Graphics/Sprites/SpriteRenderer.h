#pragma once
// The renderer that draws one sprite on its game object, tinted by a colour
// written into every vertex. Alone it copies the sprite's mesh into the
// device's dynamic buffer (the device holds the world matrix); a queued run
// is drawn through dynamic batching in chunks of at most 2048 indices. The
// sprite's texture reaches the material through the renderer's property
// block, written only when the sprite changes or the renderer is awoken.
// Main thread only.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Color.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ChannelAssigns;
class GfxDevice;
class Sprite;
class Texture2D;
struct BatchInstanceData;
struct SpriteVertex;
namespace Tovix
{
class Material;
}

class SpriteRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(SpriteRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A NaN or infinite stored colour channel takes white's.
    void CheckConsistency() override;
    void SmartReset() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // Refreshes bounds and texture properties only on a real change.
    void SetSprite(PPtr<Sprite> sprite);
    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    const ColorRGBAf& GetColor() const { return m_Color; }

    void SetupMaterialProperties();
    // "_MainTex" and "_MainTex_TexelSize" of the texture (id 0 and zeros without one).
    static void SetupMaterialPropertyBlock(MaterialPropertyBlock& block, Texture2D* texture);
    // Null until the built-in sprite material is given.
    static Tovix::Material* GetDefaultSpriteMaterial();
    static void SetDefaultSpriteMaterial(PPtr<Tovix::Material> material);

    // (0, 0) and nulls without a loadable sprite or without indices.
    void GetGeometrySize(uint32_t& indexCount, uint32_t& vertexCount) const;
    void GetGeometry(const SpriteVertex*& vertices, const uint16_t*& indices) const;

    // A queued run of sprite renderers with one channel assignment.
    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
    static void RenderBatch(const BatchInstanceData* instances, size_t count, uint32_t indexTotal, uint32_t vertexTotal,
                            const ChannelAssigns& channels);

private:
    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
};

// The vertex colour bytes: linearised in linear colour space (alpha never),
// in the device's byte order.
ColorRGBA32 GetDeviceColor(const ColorRGBAf& color, const GfxDevice& device);

// Consecutive instances whose index counts add up to at most the limit; an
// instance above the limit on its own. Instances with nothing to draw count
// zero and stay inside their chunk.
struct SpriteBatchChunk
{
    size_t begin, end;
    uint32_t indices, vertices;
};
const uint32_t kMaxSpriteBatchIndices = 2048;
// A batch is drawn with 16-bit indices: stored sprites may carry many
// vertices their indices never use, so vertices are bounded too.
const uint32_t kMaxSpriteBatchVertices = 65536;
struct SpriteGeometrySize
{
    uint32_t indices, vertices;
};
std::vector<SpriteBatchChunk> SplitSpriteRun(const std::vector<SpriteGeometrySize>& sizes);
