/*
 * Keeps a terrain's layer weights in alpha textures, four layers to a texture, and blends all
 * layers into one basemap. Changing layers or resolutions resizes, adds or destroys textures and
 * rebuilds the basemap at once, while painting weights or a main-thread load only marks it dirty
 * for RecalculateBasemapIfDirty. A rebuild picks a mip of each layer texture, reads all weights
 * through GetAlphamaps, which may correct the alphamap resolution, and then blends texel by texel
 * in fixed point. Upload is a separate last step, so that the blend can run where uploading is not
 * wanted.
 */
#include "Runtime/Terrain/SplatDatabase.h"

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainTextures.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const int kLoadedOnLoadingThread = 2;
const int kRuntimeHideFlags = 13;

// Null covers three cases: an unset reference, an ID that finds no object, and an object that is
// not a Texture2D. The thread-safe lookup matters because a basemap rebuild may resolve textures
// on the loading thread.
Texture2D* ResolveTexture(const PPtr<Texture2D>& reference)
{
    if (reference.GetInstanceID() == 0)
        return nullptr;
    return dynamic_cast<Texture2D*>(InstanceIDToObjectThreadSafe(reference.GetInstanceID()));
}

// Rounds up to whole textures: 0 layers need 0, 4 need 1 and 5 need 2.
int AlphaTextureCount(size_t layers)
{
    return int((layers + 3) / 4);
}

// One layer's texture walked in 16.16 fixed point across the basemap.
struct LayerSampler
{
    std::vector<ColorRGBA32> pixels;
    int width = 1;
    // The masks hold (size << 16) - 1, so an AND wraps a position back into the tile when the size
    // is a power of two. For 16 texels the mask is 1048575.
    int maskX = 0, maskY = 0;
    int stepX = 0, stepY = 0;
    int startX = 0;
    int curY = 0;
    int curX = 0;
    int rowOffset = 0;
};

// Float to int for values a hostile tile size (0, infinite) can push out of range.
int ToInt(float value)
{
    if (!(value > -2147483520.0f))
        return value != value ? 0 : -2147483520;
    return value < 2147483520.0f ? int(value) : 2147483520;
}

// Stands in for a missing layer texture. Masks and steps stay 0, so each lookup lands on the
// single white pixel and the layer still adds its weight to the blend.
void MakeWhiteSampler(LayerSampler& sampler)
{
    sampler.pixels.assign(1, ColorRGBA32(255, 255, 255, 255));
    sampler.width = 1;
}
} // namespace

// Destroys only the generated basemap. The alpha textures are referenced through PPtr and are left
// alone here.
SplatDatabase::~SplatDatabase()
{
    DestroyOwnedObject(m_BaseMap, m_BaseMapInstanceID);
}

// Gives log messages the owning terrain data as their context, or 0 without an owner.
int SplatDatabase::ContextID() const
{
    return m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
}

// Only stores the sizes: nothing is clamped, resized or rebuilt here. Alpha textures allocated
// later take the first, and RecalculateBasemap clamps the second when it uses it.
void SplatDatabase::Init(int alphamapResolution, int basemapResolution)
{
    m_AlphamapResolution = alphamapResolution;
    m_BaseMapResolution = basemapResolution;
}

Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    if (index < 0 || size_t(index) >= m_AlphaTextures.size())
        return nullptr;
    return ResolveTexture(m_AlphaTextures[size_t(index)]);
}

void SplatDatabase::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Creating textures is left to a main-thread load, so on the loading thread nothing changes,
    // the dirty flag included.
    if ((int(mode) & kLoadedOnLoadingThread) != 0)
        return;
    // The list only grows here. Surplus textures stay, unlike in SetSplatPrototypes, which
    // destroys them.
    const int count = AlphaTextureCount(m_Splats.size());
    if (int(m_AlphaTextures.size()) < count)
        m_AlphaTextures.resize(size_t(count));
    for (int k = 0; k < count; ++k)
        if (ResolveTexture(m_AlphaTextures[size_t(k)]) == nullptr)
        {
            // Red in texture 0 is the weight of layer 0, so a new terrain shows its first layer
            // everywhere. Later textures start at zero and add nothing.
            const ColorRGBAf color = k == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0);
            Texture2D* texture = AllocateAlphamap(color);
            // Named after the slot it fills, not the end of the list.
            texture->SetName(Format("SplatAlpha %u", unsigned(k)).c_str());
            m_AlphaTextures[size_t(k)] = PPtr<Texture2D>(texture);
        }
    m_BaseMapDirty = true;
}

// Painted weights are not resampled: every alpha texture that resolves is cleared, which gives the
// whole terrain back to layer 0.
void SplatDatabase::SetAlphamapResolution(int resolution)
{
    m_AlphamapResolution = ClampResolution(resolution);
    for (size_t k = 0; k < m_AlphaTextures.size(); ++k)
    {
        Texture2D* texture = ResolveTexture(m_AlphaTextures[k]);
        if (texture == nullptr)
            continue;
        texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, 1);
        ClearAlphaMap(texture, k == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0));
    }
    RecalculateBasemap(true);
}

void SplatDatabase::SetBaseMapResolution(int resolution)
{
    m_BaseMapResolution = ClampResolution(resolution);
    RecalculateBasemap(true);
}

// Weights belong to a layer's index, not to its prototype, so textures that remain keep their
// painted content even if the layers are reordered. Going from 4 to 5 layers adds a zeroed second
// texture, and going back destroys it.
void SplatDatabase::SetSplatPrototypes(const std::vector<SplatPrototype>& prototypes)
{
    const size_t count = size_t(AlphaTextureCount(prototypes.size()));
    while (m_AlphaTextures.size() < count)
    {
        // An empty list means this texture becomes slot 0, the one that must start with full
        // weight for the first layer. Pushing each texture before making the next also keeps the
        // names right, since AllocateAlphamap numbers them by list size.
        const ColorRGBAf color = m_AlphaTextures.empty() ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0);
        m_AlphaTextures.push_back(PPtr<Texture2D>(AllocateAlphamap(color)));
    }
    // Must come before the resize, which drops the last references this object holds to the
    // surplus textures.
    for (size_t k = count; k < m_AlphaTextures.size(); ++k)
        DestroySingleObject(ResolveTexture(m_AlphaTextures[k]));
    m_AlphaTextures.resize(count);
    m_Splats = prototypes;
    RecalculateBasemap(true);
}

// The texture is not added to m_AlphaTextures; the caller has to store it.
Texture2D* SplatDatabase::AllocateAlphamap(const ColorRGBAf& color)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kDefaultAwakeFromLoad, kMemTerrain);
    texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, 1);
    SetTerrainTextureClamped(*texture);
    ClearAlphaMap(texture, color);
    texture->SetName(Format("SplatAlpha %u", unsigned(m_AlphaTextures.size())).c_str());
    return texture;
}

void SplatDatabase::ClearAlphaMap(Texture2D* texture, const ColorRGBAf& color)
{
    if (texture == nullptr)
        return;
    ImageReference image;
    if (!texture->GetWriteImageReference(&image, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    // Clamps to 0..1 and rounds to nearest: 1 gives 255 and 0.5 gives 128.
    auto byte = [](float c) { return uint8_t(std::min(std::max(c, 0.0f), 1.0f) * 255.0f + 0.5f); };
    // ARGB32 keeps A, R, G, B in memory order.
    const uint8_t pixel[4] = {byte(color.a), byte(color.r), byte(color.g), byte(color.b)};
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < image.GetWidth(); ++x)
            std::memcpy(row + 4 * x, pixel, 4);
    }
    texture->UpdateImageData();
}

// ---- weights ---------------------------------------------------------------

void SplatDatabase::GetAlphamaps(std::vector<uint8_t>& weights)
{
    // Works in two passes: the first settles the resolution and reports mismatches, the second
    // copies the weights. Copying earlier would size the output by a resolution that could still
    // change.
    const int layers = int(m_Splats.size());
    const int textures = AlphaTextureCount(m_Splats.size());
    for (size_t k = 0; k < m_AlphaTextures.size(); ++k)
    {
        Texture2D* texture = ResolveTexture(m_AlphaTextures[k]);
        if (texture == nullptr)
        {
            ErrorStringObject(Format("splatdatabase alphamap %d is null", int(k)).c_str(), ContextID());
            continue;
        }
        if (texture->GetDataWidth() == m_AlphamapResolution)
            continue;
        const int width = texture->GetDataWidth();
        if (k == 0)
        {
            // A size the resolution's setter would refuse (an empty or a
            // refused texture's among them) is not taken: it reads as invalid.
            if (ClampResolution(width) != width)
                continue;
            DebugStringToFile(Format("splatdatabase alphamap %d texture size doesn't match alphamap resolution "
                                     "setting: please resave the terrain asset.",
                                     int(k))
                                  .c_str(),
                              0, __FILE__, __LINE__, kLogModeWarning, ContextID());
            // The first texture's width wins over the stored setting. With a setting of 512 and
            // textures of 256, texture 0 changes it to 256 and the following ones then match.
            m_AlphamapResolution = width;
        }
        else
            ErrorStringObject(
                Format("splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", int(k))
                    .c_str(),
                ContextID());
    }
    const int resolution = m_AlphamapResolution;
    const size_t texels = size_t(resolution) * size_t(resolution);
    // Starting from zero lets the skipped textures below simply leave their layers without weight.
    weights.assign(texels * size_t(layers), 0);
    std::vector<ColorRGBA32> pixels;
    // A list shorter than the layers need reads the missing weights as zero.
    for (int k = 0; k < textures && size_t(k) < m_AlphaTextures.size(); ++k)
    {
        Texture2D* texture = ResolveTexture(m_AlphaTextures[size_t(k)]);
        // The last texture may be partly used: with 6 layers, texture 1 supplies min(4, 6 - 4) = 2
        // channels.
        const int channels = std::min(4, layers - 4 * k);
        if (texture == nullptr || texture->GetDataWidth() != resolution || texture->GetDataHeight() != resolution)
        {
            ErrorStringObject(Format("splatdatabase alphamap %d is invalid", k).c_str(), ContextID());
            continue;
        }
        pixels.assign(texels, ColorRGBA32(0, 0, 0, 0));
        if (!texture->GetPixels32(0, pixels.data()))
            std::fill(pixels.begin(), pixels.end(), ColorRGBA32(0, 0, 0, 0));
        // Weights are interleaved by texel. With 6 layers, texel 10 and layer 5 (texture 1, green)
        // land at 10 * 6 + 4 + 1 = 65.
        for (size_t p = 0; p < texels; ++p)
        {
            const uint8_t rgba[4] = {pixels[p].r, pixels[p].g, pixels[p].b, pixels[p].a};
            for (int c = 0; c < channels; ++c)
                weights[p * size_t(layers) + size_t(4 * k + c)] = rgba[c];
        }
    }
}

// The caller's buffer must hold width * height * layer count floats. Textures that are missing or
// cannot be read write zeros, so no old buffer content survives. The rectangle itself is passed on
// without clipping.
void SplatDatabase::GetAlphamaps(int x, int y, int width, int height, float* weights)
{
    if (width <= 0 || height <= 0 || weights == nullptr)
        return;
    const int layers = int(m_Splats.size());
    const size_t texels = size_t(width) * size_t(height);
    std::vector<ColorRGBAf> colors(texels);
    for (int k = 0; k < AlphaTextureCount(m_Splats.size()); ++k)
    {
        const int channels = std::min(4, layers - 4 * k);
        Texture2D* texture = GetAlphaTexture(k);
        if (texture == nullptr)
        {
            ErrorStringObject(Format("splatdatabase alphamap %d is null", k).c_str(), ContextID());
            std::fill(colors.begin(), colors.end(), ColorRGBAf(0, 0, 0, 0));
        }
        else if (!texture->GetPixels(x, y, width, height, 0, colors.data()))
            std::fill(colors.begin(), colors.end(), ColorRGBAf(0, 0, 0, 0));
        for (size_t p = 0; p < texels; ++p)
        {
            const float rgba[4] = {colors[p].r, colors[p].g, colors[p].b, colors[p].a};
            for (int c = 0; c < channels; ++c)
                weights[p * size_t(layers) + size_t(4 * k + c)] = rgba[c];
        }
    }
}

// Expects the same layout as the float GetAlphamaps reads out. Weights are stored as given,
// without making them sum to 1, and a missing texture loses its layers' share of the input.
void SplatDatabase::SetAlphamaps(int x, int y, int width, int height, const float* weights)
{
    if (width <= 0 || height <= 0 || weights == nullptr)
        return;
    const int layers = int(m_Splats.size());
    const size_t texels = size_t(width) * size_t(height);
    std::vector<ColorRGBAf> colors(texels);
    for (int k = 0; k < AlphaTextureCount(m_Splats.size()); ++k)
    {
        Texture2D* texture = GetAlphaTexture(k);
        if (texture == nullptr)
        {
            ErrorStringObject(Format("splatdatabase alphamap %d is null", k).c_str(), ContextID());
            continue;
        }
        const int channels = std::min(4, layers - 4 * k);
        for (size_t p = 0; p < texels; ++p)
        {
            // Channels beyond the last layer are written as zero, so a layer added later does not
            // pick up stray weight in this rectangle.
            float rgba[4] = {0, 0, 0, 0};
            for (int c = 0; c < channels; ++c)
                rgba[c] = weights[p * size_t(layers) + size_t(4 * k + c)];
            colors[p] = ColorRGBAf(rgba[0], rgba[1], rgba[2], rgba[3]);
        }
        texture->SetPixels(x, y, width, height, int(texels), colors.data(), 0);
        texture->UpdateImageData();
    }
    // Rebuilding is deferred, so several edits in a row cost one rebuild at the next
    // RecalculateBasemapIfDirty.
    m_BaseMapDirty = true;
}

// ---- the basemap -----------------------------------------------------------

void SplatDatabase::RecalculateBasemap(bool upload)
{
    const int R = ClampResolution(m_BaseMapResolution);
    // The basemap object is created once and then reused; later calls resize it only when its
    // size, format or mip chain no longer fits.
    if (m_BaseMap == nullptr)
    {
        // This may run on the loading thread: the upload makes it known to the device.
        m_BaseMap = static_cast<Texture2D*>(
            Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectFromNonMainThread));
        m_BaseMapInstanceID = m_BaseMap->GetInstanceID();
        m_BaseMap->SetHideFlags(kRuntimeHideFlags);
        m_BaseMap->Reset();
        m_BaseMap->InitTexture(R, R, kTexFormatRGBA32, 5, 1);
    }
    else if (m_BaseMap->GetDataWidth() != R || m_BaseMap->GetDataHeight() != R ||
             m_BaseMap->GetTextureFormat() != kTexFormatRGBA32 || !m_BaseMap->HasMipMap())
        m_BaseMap->ResizeWithFormat(R, R, kTexFormatRGBA32, 1);

    // The terrain size turns tile sizes in world units into tile counts. Without an owner a unit
    // size is used.
    const Vector3f S = m_Owner != nullptr ? m_Owner->GetHeightmap().GetSize() : Vector3f(1, 1, 1);
    const size_t layers = m_Splats.size();
    std::vector<LayerSampler> samplers(layers);
    bool anySRGB = false;
    for (size_t i = 0; i < layers; ++i)
    {
        const SplatPrototype& splat = m_Splats[i];
        LayerSampler& sampler = samplers[i];
        Texture2D* texture = ResolveTexture(splat.texture);
        if (texture == nullptr)
        {
            ErrorStringObject(Format("Terrain splat %d is null.", int(i)).c_str(), ContextID());
            MakeWhiteSampler(sampler);
            continue;
        }
        // One layer with a nonzero stored colour space is enough to mark the whole basemap that
        // way.
        if (texture->GetStoredColorSpace() != 0)
            anySRGB = true;
        const float tilesX = S.x / splat.tileSize.x;
        const float tilesZ = S.z / splat.tileSize.y;
        const int W = texture->GetDataWidth();
        const int H = texture->GetDataHeight();
        // Basemap pixels covered by one tile, at least 1 each way. A tile size of 0 makes the tile
        // count infinite and this quotient 0, which the lower bound catches. The 64-bit product
        // holds even two values at ToInt's upper limit.
        const int64_t across = std::max(1, ToInt(float(R) / tilesX)) * int64_t(std::max(1, ToInt(float(R) / tilesZ)));
        const int64_t ratio = (int64_t(W) * int64_t(H)) / across;
        // Half the log2 of the area ratio is the number of halvings per side. A 480 unit terrain
        // with 15 unit tiles has 32 tiles across; at R = 512 each covers 16 x 16 pixels. A 512 x
        // 512 texture gives 262144 / 256 = 1024, so mip 5, which is 16 texels wide: one per pixel.
        int mip = ratio > 0 ? int(0.5 * std::log2(double(ratio))) : 0;
        mip = std::clamp(mip, 0, std::max(0, texture->CountDataMipmaps() - 1));
        const int minimum = GetMinimumTextureMipSizeForFormat(texture->GetTextureFormat());
        const int w = std::max(W >> mip, minimum);
        const int h = std::max(H >> mip, minimum);
        const int levelW = std::max(W >> mip, 1);
        const int levelH = std::max(H >> mip, 1);
        // Sized for the larger of the two level sizes, with and without the format's minimum, as
        // GetPixels32 gets a bare pointer and no length.
        sampler.pixels.assign(std::max(size_t(w) * size_t(h), size_t(levelW) * size_t(levelH)), ColorRGBA32(0, 0, 0, 0));
        if (!texture->GetPixels32(mip, sampler.pixels.data()))
        {
            std::fill(sampler.pixels.begin(), sampler.pixels.end(), ColorRGBA32(0, 0, 0, 0));
            ErrorStringObject("Failed to get pixels of splat texture", ContextID());
        }
        sampler.width = w;
        sampler.maskX = (w << 16) - 1;
        sampler.maskY = (h << 16) - 1;
        // Texels advanced per basemap pixel, times 65536. The example above gives 32 * 16 / 512 =
        // 1 texel, so 65536.
        sampler.stepX = ToInt(tilesX * float(w) / float(R) * 65536.0f);
        sampler.stepY = ToInt(tilesZ * float(h) / float(R) * 65536.0f);
        sampler.startX = ToInt(splat.tileOffset.x / S.x * tilesX * float(w) * 65536.0f);
        // Half a step is added to sample at pixel centres. The sum is unsigned so that it wraps
        // without signed overflow, and the mask brings negative offsets into the tile: -0.25 texel
        // in a 4 texel tile becomes 3.75.
        sampler.curY = int((unsigned(ToInt(splat.tileOffset.y / S.z * tilesZ * float(h) * 65536.0f)) + unsigned(sampler.stepY / 2)) &
                           unsigned(sampler.maskY));
    }
    m_BaseMap->SetStoredColorSpaceNoDirtyNoApply(anySRGB ? TextureColorSpace(1) : TextureColorSpace(0));

    std::vector<uint8_t> weights;
    GetAlphamaps(weights);
    // Has to be read after GetAlphamaps, which may have changed it; the weight array is laid out
    // with the new value.
    const int Ra = m_AlphamapResolution;
    const int64_t aStep = (int64_t(Ra) << 16) / R;

    ImageReference image;
    if (!m_BaseMap->GetWriteImageReference(&image, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        m_BaseMapDirty = false;
        return;
    }
    for (int r = 0; r < R && r < image.GetHeight(); ++r)
    {
        uint8_t* out = image.GetRowPtr(r);
        if (layers == 0)
        {
            std::memset(out, 0, size_t(R) * 4);
            continue;
        }
        // Picks the weight row without filtering. With Ra = 512 and R = 1024 the step is 32768, so
        // row 3 reads weight row 1. Rounding aStep down keeps the result below Ra.
        const int ay = int((int64_t(r) * aStep) >> 16);
        for (LayerSampler& sampler : samplers)
        {
            // The horizontal position restarts on each row, while curY carries on from the row
            // before.
            sampler.curX = int((unsigned(sampler.stepX / 2) + unsigned(sampler.startX)) & unsigned(sampler.maskX));
            sampler.rowOffset = (sampler.curY >> 16) * sampler.width;
        }
        for (int c = 0; c < R; ++c)
        {
            const int ax = int((int64_t(c) * aStep) >> 16);
            const uint8_t* weight = weights.data() + (size_t(ax) + size_t(Ra) * size_t(ay)) * layers;
            // Channel sums saturate: weights summing past 255 brighten, they
            // never carry into the next channel.
            unsigned sum[3] = {0, 0, 0};
            for (size_t l = 0; l < layers; ++l)
            {
                LayerSampler& sampler = samplers[l];
                const size_t index = size_t((sampler.curX >> 16) + sampler.rowOffset);
                // Guards the read if the wrapped position falls outside the loaded pixels; such a
                // texel counts as black.
                const ColorRGBA32 texel = index < sampler.pixels.size() ? sampler.pixels[index] : ColorRGBA32(0, 0, 0, 0);
                sampler.curX = int((unsigned(sampler.curX) + unsigned(sampler.stepX)) & unsigned(sampler.maskX));
                const unsigned w = weight[l];
                // Shifting by 8 divides by 256 instead of 255, so full weight darkens slightly:
                // 200 * 255 >> 8 is 199.
                sum[0] += (unsigned(texel.r) * w) >> 8;
                sum[1] += (unsigned(texel.g) * w) >> 8;
                sum[2] += (unsigned(texel.b) * w) >> 8;
            }
            out[4 * c + 0] = uint8_t(std::min(sum[0], 255u));
            out[4 * c + 1] = uint8_t(std::min(sum[1], 255u));
            out[4 * c + 2] = uint8_t(std::min(sum[2], 255u));
            out[4 * c + 3] = 0;
        }
        for (LayerSampler& sampler : samplers)
            sampler.curY = int((unsigned(sampler.curY) + unsigned(sampler.stepY)) & unsigned(sampler.maskY));
    }
    // Without layers the final basemap is white with alpha 255, whereas blended pixels have alpha
    // 0.
    if (layers == 0)
        for (int r = 0; r < R && r < image.GetHeight(); ++r)
            std::memset(image.GetRowPtr(r), 255, size_t(R) * 4);
    // The loop above wrote only the top level, so the smaller mips must be rebuilt before the
    // upload.
    m_BaseMap->RebuildMipMap();
    // A caller passing false must call UploadBasemap later on its own: the dirty flag is cleared
    // either way, so RecalculateBasemapIfDirty will not do it.
    if (upload)
        UploadBasemap();
    m_BaseMapDirty = false;
}

bool SplatDatabase::RecalculateBasemapIfDirty()
{
    if (!m_BaseMapDirty)
        return false;
    RecalculateBasemap(true);
    return true;
}

// Clamping is set before AwakeFromLoad, which hands the finished texture over to the device. Does
// nothing until a basemap has been computed.
void SplatDatabase::UploadBasemap()
{
    if (m_BaseMap == nullptr)
        return;
    SetTerrainTextureClamped(*m_BaseMap);
    m_BaseMap->AwakeFromLoad(kDefaultAwakeFromLoad);
}
