/*
 * Draws sprites, singly or in dynamic batches, and keeps the bounds, material properties and tint
 * they are drawn with. Changing or loading the sprite marks the bounds dirty and refills the
 * property block from the sprite's texture. Render draws one instance with the matrix already on
 * the device, while RenderMultiple measures a run, splits it into chunks within the batch limits
 * and hands each to DrawSpriteBatch. RenderBatch goes there directly with totals its caller has
 * already added up. Both routes convert the tint with GetDeviceColor, and when a dynamic batch
 * cannot begin, DrawSpriteBatch falls back to Render for each instance.
 */
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/SceneRendererServices.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRendererAnimationBinding.h"
#include "Runtime/Graphics/Sprites/SpriteUtility.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"

#include "External/tessaline/Library/FastPropertyName.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// The scene draws queued runs of these through this (it sits below).
static const bool sSpriteRendererBatchingInstalled = (SetBatchRenderFunction(kRendererTypeSprite, &RenderBatchOf<SpriteRenderer>), true);

namespace
{
ProfilerInformation gSpriteRenderSingleProfile("SpriteRenderer.RenderSingle", kProfilerRender);
ProfilerInformation gSpriteRenderBatchProfile("SpriteRenderer.RenderBatch", kProfilerRender);
ProfilerInformation gSpriteRenderSubmitVBO("Mesh.SubmitVBO", kProfilerRender);

// Once the graphics are up the built-in resources can be read.
void LookUpDefaultSpriteMaterial()
{
    Object* material = GetBuiltinResourceManager().GetResource(ClassID(Material), "Sprites-Default.mat");
    // The cast yields null when the resource is absent or is not a Material, and the default is
    // then null too.
    DefaultSpriteMaterial() = dynamic_cast<Tovix::Material*>(material);
}

// The cast is unchecked, so the instance must hold a SpriteRenderer. The batch function is
// registered for kRendererTypeSprite alone.
SpriteRenderer& RendererOf(const BatchInstanceData& instance)
{
    return *static_cast<SpriteRenderer*>(instance.renderer);
}

// (0, 0) without a sprite or without indices.
void SizeOf(Sprite* sprite, SpriteGeometrySize& size)
{
    // Both counts are cleared first, so the early return leaves a matching pair of zeros. A sprite
    // with vertices but no indices also counts as (0, 0) and takes no room in a batch.
    size.indices = size.vertices = 0;
    if (sprite == nullptr || sprite->GetRenderData().indices.empty())
        return;
    size.indices = uint32_t(sprite->GetRenderData().indices.size());
    size.vertices = uint32_t(sprite->GetRenderData().vertices.size());
}
} // namespace

SpriteRenderer::SpriteRenderer(MemLabelId label, ObjectCreationMode mode) : Super(kRendererSprite, label, mode) {}

SpriteRenderer::~SpriteRenderer() {}

void SpriteRenderer::InitializeClass()
{
    InitializeSpriteMaterialProperties();
    InitializeSpriteRendererAnimationBindingInterface();
    CallbackArray& graphicsUp = GlobalCallbacks::Get().initializedEngineGraphics;
    // Unregistering first keeps a single registration even if the class is initialized again.
    graphicsUp.Unregister(&LookUpDefaultSpriteMaterial);
    graphicsUp.Register(&LookUpDefaultSpriteMaterial);
}

void SpriteRenderer::CleanupClass()
{
    CleanupSpriteRendererAnimationBindingInterface();
    GlobalCallbacks::Get().initializedEngineGraphics.Unregister(&LookUpDefaultSpriteMaterial);
    DefaultSpriteMaterial() = PPtr<Tovix::Material>();
}

Tovix::Material* SpriteRenderer::GetDefaultSpriteMaterial()
{
    return DefaultSpriteMaterial();
}

void SpriteRenderer::SetDefaultSpriteMaterial(PPtr<Tovix::Material> material)
{
    DefaultSpriteMaterial() = material;
}

template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    // Remapping visits object references alone, so the plain colour data is passed over.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
}

// Transfer writes m_Sprite directly and bypasses SetSprite, so the bounds and the property block
// have to be refreshed here.
void SpriteRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    BoundsChanged();
    SetupMaterialProperties();
}

// Replaces NaN and infinite channels by 1, the neutral factor: (NaN, 0.5, inf, 1) becomes (1, 0.5,
// 1, 1). Finite values outside 0..1 are kept.
void SpriteRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The colour tints every vertex drawn.
    for (float* channel : {&m_Color.r, &m_Color.g, &m_Color.b, &m_Color.a})
        if (!std::isfinite(*channel))
            *channel = 1.0f;
}

void SpriteRenderer::SmartReset()
{
    Super::SmartReset();
    // Slot 0 has to exist before a material is put in it.
    SetMaterialCount(1);
    SetMaterial(DefaultSpriteMaterial(), 0);
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    if (sprite == m_Sprite)
        return;
    m_Sprite = sprite;
    BoundsChanged();
    SetupMaterialProperties();
}

void SpriteRenderer::SetupMaterialPropertyBlock(MaterialPropertyBlock& block, Texture2D* texture)
{
    SetupSpriteMaterialPropertyBlock(block, texture);
}

void SpriteRenderer::SetupMaterialProperties()
{
    Sprite* sprite = m_Sprite;
    if (sprite == nullptr)
        return;
    Texture2D* texture = sprite->GetRenderData().texture;
    SetupMaterialPropertyBlock(GetPropertyBlockRememberToUpdateHash(), texture);
    // The block was fetched through the accessor that leaves the hash to its caller, so the hash
    // is recomputed once the new texture is in.
    ComputeCustomPropertiesHash();
}

void SpriteRenderer::UpdateLocalAABB()
{
    Sprite* sprite = m_Sprite;
    // Without a sprite the box is a point at the local origin, which still gives the renderer a
    // defined world box.
    m_TransformInfo.localAABB = sprite != nullptr ? sprite->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SpriteRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    if (m_TransformDirty)
    {
        // Sprites draw with the whole matrix on the device: the scale stays in
        // it and lighting never sees these vertices' normals scaled.
        const int type = GetTransform().CalculateTransformMatrix(info.worldMatrix);
        // Both scale bits are cleared and the non-uniform one is set, so an unscaled or uniformly
        // scaled transform is reported as non-uniform as well. The other bits of the type survive.
        info.transformType = (type & ~(kUniformScaleTransform | kNonUniformScaleTransform)) | kNonUniformScaleTransform;
        info.invScale = 1.0f;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Runs on each call, after both refreshes, because the world box depends on the matrix as well
    // as on the local box.
    TransformAABBSlow(info.localAABB, info.worldMatrix, info.worldAABB);
}

void SpriteRenderer::GetGeometrySize(uint32_t& indexCount, uint32_t& vertexCount) const
{
    SpriteGeometrySize size;
    SizeOf(m_Sprite, size);
    indexCount = size.indices;
    vertexCount = size.vertices;
}

// Either both pointers are set or both are null, under the same test as SizeOf, so null pointers
// go with zero counts. They point into the sprite's own vectors and hold only while those stay
// unchanged.
void SpriteRenderer::GetGeometry(const SpriteVertex*& vertices, const uint16_t*& indices) const
{
    vertices = nullptr;
    indices = nullptr;
    Sprite* sprite = m_Sprite;
    if (sprite == nullptr || sprite->GetRenderData().indices.empty())
        return;
    vertices = sprite->GetRenderData().vertices.data();
    indices = sprite->GetRenderData().indices.data();
}

void SpriteRenderer::Render(int, const ChannelAssigns& channels)
{
    Sprite* sprite = m_Sprite;
    if (sprite == nullptr)
        return;
    profiler_begin(&gSpriteRenderSingleProfile, this);
    uint32_t indexCount, vertexCount;
    GetGeometrySize(indexCount, vertexCount);
    // A sprite without indices skips the draw but still reaches the closing profiler_end, which
    // keeps the samples paired.
    if (indexCount >= 1)
    {
        GfxDevice& device = GetGfxDevice();
        if (GetCustomProperties() != nullptr)
            device.SetMaterialProperties(*GetCustomProperties());
        const SpriteRenderData& rd = sprite->GetRenderData();
        profiler_begin(&gSpriteRenderSubmitVBO, nullptr);
        // The identity: the world matrix is already on the device.
        if (DrawUtil::DrawSpriteGeometry(channels, CalculateSpriteChannelMask(channels), rd.vertices.data(), vertexCount,
                                         rd.indices.data(), indexCount, GetDeviceColor(m_Color, device)))
            GPUProfiler::GPUTimeSample();
        profiler_end();
    }
    profiler_end();
}

// Cuts a run into consecutive chunks [begin, end) in the original order, filling each greedily.
// With a limit of 100 indices and ample vertices, sizes 60, 30, 50 give [0, 2) with 90 and [2, 3)
// with 50. An instance too large for an empty chunk gets one of its own.
std::vector<SpriteBatchChunk> SplitSpriteRun(const std::vector<SpriteGeometrySize>& sizes)
{
    std::vector<SpriteBatchChunk> chunks;
    size_t start = 0;
    uint32_t t = 0, v = 0;
    for (size_t j = 0; j < sizes.size();)
    {
        const SpriteGeometrySize& s = sizes[j];
        // The vertex sum is widened to 64 bits so that it cannot wrap around and pass the test.
        if (t + s.indices <= kMaxSpriteBatchIndices && uint64_t(v) + s.vertices <= kMaxSpriteBatchVertices)
        {
            t += s.indices;
            v += s.vertices;
            ++j;
        }
        else if (t == 0)
        {
            if (s.indices > 0) // nothing to draw makes no chunk of its own
                chunks.push_back({j, j + 1, s.indices, s.vertices});
            // The next chunk starts after this instance. Any instances skipped before it had no
            // indices, so no drawing is lost.
            start = ++j;
            v = 0;
        }
        else
        {
            // Close the chunk before this instance and look at it again.
            chunks.push_back({start, j, t, v});
            // j stays put, but with t back at zero the next pass must take the instance or give it
            // its own chunk, so the loop always advances.
            start = j;
            t = v = 0;
        }
    }
    if (t > 0 && start < sizes.size())
        chunks.push_back({start, sizes.size(), t, v});
    return chunks;
}

namespace
{
// The device colour of the last tint asked for: the renderers of a run mostly
// share one, and its conversion is a good part of what a sprite costs.
class DeviceColorCache
{
public:
    explicit DeviceColorCache(const GfxDevice& device) : m_Device(device) {}
    ColorRGBA32 Get(const ColorRGBAf& color)
    {
        // m_Valid forces a conversion on the first call, when m_Color holds no tint yet. The
        // comparison is bitwise and remembers one colour only: tints A, A, B, A convert three
        // times.
        if (!m_Valid || memcmp(&color, &m_Color, sizeof(ColorRGBAf)) != 0)
        {
            m_Color = color;
            m_Converted = GetDeviceColor(color, m_Device);
            m_Valid = true;
        }
        return m_Converted;
    }

private:
    const GfxDevice& m_Device;
    ColorRGBAf m_Color;
    ColorRGBA32 m_Converted;
    bool m_Valid = false;
};

// Draws the instances through one dynamic batch, their sprites looked up
// already (null: nothing to draw).
void DrawSpriteBatch(const BatchInstanceData* instances, Sprite* const* sprites, size_t count, uint32_t indexTotal, uint32_t vertexTotal,
                     const ChannelAssigns& channels)
{
    profiler_begin(&gSpriteRenderBatchProfile, nullptr);
    GfxDevice& device = GetGfxDevice();
    // The first instance's properties apply to the whole batch, so the instances passed together
    // must be able to share them.
    if (count >= 1 && RendererOf(instances[0]).GetCustomProperties() != nullptr)
        device.SetMaterialProperties(*RendererOf(instances[0]).GetCustomProperties());
    const uint32_t mask = CalculateSpriteChannelMask(channels);
    // Obtained before drawing so that each sprite can be marked with it as its geometry is
    // submitted; the fence itself is inserted after the batch ends.
    const uint32_t fence = device.GetNextCPUFence();
    // The totals size the batch up front, so they must cover what the loop below submits.
    if (!device.BeginDynamicBatching(channels, mask, vertexTotal, indexTotal, kPrimitiveTriangles))
    {
        // No room in the streaming buffer: each renderer draws on its own.
        for (size_t i = 0; i < count; ++i)
        {
            // Render expects the world matrix on the device, so it is set before each call.
            SetupObjectMatrix(instances[i].xform, instances[i].xformType);
            instances[i].renderer->Render(instances[i].subsetIndex, channels);
        }
        profiler_end();
        return;
    }
    DeviceColorCache colors(device);
    for (size_t i = 0; i < count; ++i)
    {
        Sprite* sprite = sprites[i];
        // The same test as in SizeOf, so skipped instances are those that added nothing to the
        // totals.
        if (sprite == nullptr || sprite->GetRenderData().indices.empty())
            continue;
        const SpriteRenderData& rd = sprite->GetRenderData();
        sprite->SetCurrentCPUFence(fence);
        device.DynamicBatchSprite(&instances[i].xform, rd.vertices.data(), uint32_t(rd.vertices.size()), rd.indices.data(),
                                  uint32_t(rd.indices.size()), colors.Get(RendererOf(instances[i]).GetColor()));
    }
    device.SetInverseScale(1.0f);
    device.EndDynamicBatching(kNoScaleTransform);
    device.InsertCPUFence();
    GPUProfiler::GPUTimeSample();
    profiler_end();
}
} // namespace

void SpriteRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    // Each sprite is looked up once, here, for its size and its batch.
    std::vector<Sprite*> sprites(count);
    std::vector<SpriteGeometrySize> sizes(count);
    for (size_t i = 0; i < count; ++i)
    {
        sprites[i] = RendererOf(instances[i]).m_Sprite;
        SizeOf(sprites[i], sizes[i]);
    }
    // Chunk positions count from the start of the run, so both arrays are shifted by the same
    // begin to stay aligned.
    for (const SpriteBatchChunk& chunk : SplitSpriteRun(sizes))
        DrawSpriteBatch(instances + chunk.begin, sprites.data() + chunk.begin, chunk.end - chunk.begin, chunk.indices, chunk.vertices,
                        channels);
}

// Does no splitting: the caller's totals go straight to the batch and must match these instances.
void SpriteRenderer::RenderBatch(const BatchInstanceData* instances, size_t count, uint32_t indexTotal, uint32_t vertexTotal,
                                 const ChannelAssigns& channels)
{
    std::vector<Sprite*> sprites(count);
    for (size_t i = 0; i < count; ++i)
        sprites[i] = RendererOf(instances[i]).m_Sprite;
    DrawSpriteBatch(instances, sprites.data(), count, indexTotal, vertexTotal, channels);
}

ColorRGBA32 GetDeviceColor(const ColorRGBAf& color, const GfxDevice&)
{
    ColorRGBAf c = color;
    // In linear colour space the tint is converted while still in floats, before it is packed to 8
    // bits per channel. Alpha is coverage, not light, and stays as it is.
    if (GetActiveColorSpace() == kLinearColorSpace)
        c = ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
    return ToVertexColor(c, gGraphicsCaps.needsToSwizzleVertexColors);
}

IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)
IMPLEMENT_CLASS_HAS_INIT(SpriteRenderer)
