/*
 * Places rectangles in a binary tree of free space and copies texture pixels into the leaves they
 * were given. Texture packing settles sizes, placement and format first and only then creates the
 * atlas, so a failed placement leaves it as it was. DXT blocks are moved as they are while no
 * texture needs scaling; otherwise pixels are blitted. Packing bare rectangles uses the same tree
 * without touching pixels.
 */
#include "Runtime/Graphics/Textures/TextureAtlas.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

// Of the image operations (their header's wrap-mode typedef clashes with the
// device's enumeration).
void BlitCopyCompressedImage(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* dest,
                             int destWidth, int destHeight, bool clearRest);
void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* dest, int destWidth,
                                  int destHeight);

namespace TextureAtlasPacking
{
Node::~Node()
{
    delete child[0];
    delete child[1];
}

// Depth first: recursion tries the first child, the loop moves on to the second. A 30 × 20
// rectangle with padding 2 in an empty 64 × 64 node cuts off a 64 × 22 strip, then a 32 × 22 cell
// from it, which is taken.
Node* Node::Insert(float w, float h, float padding, bool alignTo4)
{
    Node* node = this;
    // Children are created in pairs, so testing the first is enough to tell an inner node from a
    // leaf.
    while (node->child[0] != nullptr)
    {
        if (Node* placed = node->child[0]->Insert(w, h, padding, alignTo4))
            return placed;
        node = node->child[1];
    }
    if (node->taken)
        return nullptr;
    // The half texel of tolerance keeps a cell cut to exactly w + padding from being refused over
    // float rounding.
    if (w > node->width - padding + 0.5f || h > node->height - padding + 0.5f)
        return nullptr;
    const float dw = node->width - w, dh = node->height - h;
    // A leaf with little to spare on both axes is taken whole, not split into slivers. With
    // alignment, under 4 spare texels are given up too, as no further block fits there.
    if ((dw <= 2 * padding && dh <= 2 * padding) || (alignTo4 && dw < 4 && dh < 4))
    {
        node->taken = true;
        return node;
    }
    // Cutting across the axis with more slack leaves the first child just the padding to spare
    // there, so at most one more cut, across the other axis, follows.
    if (dw > dh)
    {
        int split = int(w + padding);
        // Only the second child's origin is rounded up to a block boundary: w = 32 with padding 2
        // gives 34, and the sibling starts at 36.
        if (alignTo4)
            split = (split + 3) & ~3;
        node->child[0] = new Node(node->x, node->y, (node->x + w + padding) - node->x, node->height);
        node->child[1] = new Node(node->x + float(split), node->y, (node->x + node->width) - (node->x + float(split)), node->height);
    }
    else
    {
        int split = int(h + padding);
        if (alignTo4)
            split = (split + 3) & ~3;
        node->child[0] = new Node(node->x, node->y, node->width, (node->y + h + padding) - node->y);
        node->child[1] = new Node(node->x, node->y + float(split), node->width, (node->y + node->height) - (node->y + float(split)));
    }
    return node->child[0]->Insert(w, h, padding, alignTo4);
}
} // namespace TextureAtlasPacking

using TextureAtlasPacking::Node;

namespace
{
// What InitTexture takes: an atlas growing past it can never be made.
const int kLargestAtlasSide = 10000;
const int kMaxShrinkRounds = 99;

// Smallest power of two not below n: 443 gives 512, and zero or less gives 1. The cap stops the
// shift before it overflows.
int NextPOT(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

struct Size
{
    int width, height;
};

// Level `level` of image 0 as RGBA32 when the format is not viewable in place.
bool LevelView(Texture2D& texture, int level, Image& scratch, ImageReference& view)
{
    if (!IsAnyCompressedTextureFormat(texture.GetTextureFormat()))
        return texture.GetWriteImageReference(&view, 0, level);
    const int w = std::max(1, texture.GetDataWidth() >> level), h = std::max(1, texture.GetDataHeight() >> level);
    // One scratch image serves a whole pack, so a decoded view is good only until the next call.
    if (scratch.NeedsReformat(w, h, kTexFormatRGBA32))
        scratch.SetImage(w, h, kTexFormatRGBA32, false);
    if (!texture.GetPixels32(level, reinterpret_cast<ColorRGBA32*>(scratch.GetImageData())))
        return false;
    view = scratch;
    return true;
}

void CopyUncompressed(Texture2D& atlas, Texture2D& texture, const Size& size, const Node& leaf, int padding, Image& scratch)
{
    const int levels = std::min(texture.CountDataMipmaps(), atlas.CountDataMipmaps());
    int texW = size.width, texH = size.height;
    int destW = std::min(texW, std::max(1, int(leaf.width) - padding));
    int destH = std::min(texH, std::max(1, int(leaf.height) - padding));
    int x = int(leaf.x), y = int(leaf.y);
    for (int level = 0; level < levels; ++level)
    {
        ImageReference atlasLevel, source;
        if (!atlas.GetWriteImageReference(&atlasLevel, 0, level) || !LevelView(texture, level, scratch, source))
            return;
        ImageReference dest = atlasLevel.ClipImage(x, y, destW, destH);
        if (dest.GetImageData() != nullptr)
        {
            // Sizes differ when the texture was shrunk to fit: a 100 × 60 source placed at 75 × 45
            // is scaled.
            const bool same = source.GetWidth() == dest.GetWidth() && source.GetHeight() == dest.GetHeight();
            dest.BlitImage(source, same ? ImageReference::BLIT_COPY : ImageReference::BLIT_SCALE);
        }
        texW = std::max(1, texW / 2);
        texH = std::max(1, texH / 2);
        destW = std::max(1, destW / 2);
        destH = std::max(1, destH / 2);
        x /= 2;
        y /= 2;
    }
}

// Copies whole 4 × 4 blocks, so it relies on leaves aligned to 4 and on textures kept at their own
// size. Any shrinking in PackTextureAtlas sets compressedMode to 0, which rules this path out.
void CopyCompressed(Texture2D& atlas, Texture2D& texture, const Node& leaf)
{
    const uint8_t* pixels = texture.GetRawImageData();
    if (pixels == nullptr)
    {
        const std::string message = std::string("Could not read texture data for texture '") + texture.GetName() +
                                    "'. Make sure that Read/Write access is enabled in the texture importer advanced settings\n";
        // Packing goes on after this; the texture's rectangle keeps the zeros the atlas was
        // cleared to.
        ErrorStringObject(message.c_str(), texture.GetInstanceID());
        return;
    }
    const int atlasFormat = atlas.GetTextureFormat(), format = texture.GetTextureFormat();
    const int blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int levels = std::min(texture.CountDataMipmaps(), atlas.CountDataMipmaps());
    uint8_t* atlasPixels = atlas.GetRawImageData();
    int x = int(leaf.x), y = int(leaf.y);
    int texW = texture.GetDataWidth(), texH = texture.GetDataHeight();
    int atlasW = atlas.GetDataWidth(), atlasH = atlas.GetDataHeight();
    float leafW = leaf.width, leafH = leaf.height;
    for (int level = 0; level < levels; ++level)
    {
        // The offset within the level counts blocks: with atlasW 256, x = 64 and y = 32 give 16 +
        // 512 = 528 blocks, or 4224 bytes in DXT1.
        uint8_t* dest = atlasPixels + CalculateMipMapOffset(atlas.GetDataWidth(), atlas.GetDataHeight(), uint32_t(atlasFormat), level) +
                        size_t(x / 4 + (y / 4 * atlasW) / 4) * size_t(blockBytes);
        const uint8_t* source =
            pixels + CalculateMipMapOffset(texture.GetDataWidth(), texture.GetDataHeight(), uint32_t(format), level);
        // A mismatch can only be a DXT1 source in a DXT5 atlas, since one DXT5 texture turns the
        // whole atlas to DXT5.
        if (format == atlasFormat)
            BlitCopyCompressedImage(format, source, texW, texH, dest, atlasW, atlasH - y, false);
        else
            BlitCopyCompressedDXT1ToDXT5(source, texW, texH, dest, atlasW, atlasH - y);
        if (leafW < 8 || leafH < 8)
            return;
        x /= 2;
        y /= 2;
        // Blocks can only land on multiples of 4: a leaf at x = 40 gives 20, then 10, so at most
        // levels 0 and 1 are copied.
        if (x % 4 != 0 || y % 4 != 0)
            return;
        texW = std::max(4, texW / 2);
        texH = std::max(4, texH / 2);
        atlasW = std::max(4, atlasW / 2);
        atlasH = std::max(4, atlasH / 2);
        leafW /= 2;
        leafH /= 2;
    }
}
} // namespace

bool PackTextureAtlas(Texture2D* atlas, int maxAtlasSize, int textureCount, Texture2D** textures, Rectf* outRects,
                      int padding, int textureCreationFlags)
{
    const int maxSize = std::max(maxAtlasSize, 8);
    std::vector<Size> sizes(static_cast<size_t>(textureCount));
    int compressedMode = 1; // 0 none, 1 DXT1, 2 DXT5
    bool all16Bit = true, anyMips = false, anyWithoutMips = false;
    for (int i = 0; i < textureCount; ++i)
    {
        Texture2D& texture = *textures[i];
        Size& size = sizes[size_t(i)];
        size = {texture.GetDataWidth(), texture.GetDataHeight()};
        // Each side is halved on its own, so the shape may change: with a limit of 1024, 3000 ×
        // 800 becomes 750 × 800.
        for (int* side : {&size.width, &size.height})
            while (*side > maxSize && *side > 4)
            {
                const bool last = *side <= 9;
                *side /= 2;
                compressedMode = 0;
                if (last)
                    break;
            }
        const int format = texture.GetTextureFormat();
        if (format != kTexFormatDXT1 && format != kTexFormatDXT5)
            compressedMode = 0;
        else if (compressedMode == 1 && format == kTexFormatDXT5)
            compressedMode = 2;
        all16Bit = all16Bit && (format == kTexFormatARGB4444 || format == kTexFormatRGBA4444);
        (texture.HasMipMap() ? anyMips : anyWithoutMips) = true;
    }
    // PackTextureAtlasSimple rebuilds mips only for uncompressed atlases, so in a compressed one a
    // texture without a chain would leave its lower levels empty.
    if (anyMips && anyWithoutMips)
        compressedMode = 0;

    std::vector<int> order(static_cast<size_t>(textureCount));
    for (int i = 0; i < textureCount; ++i)
        order[size_t(i)] = i;
    // Large images go first, while big leaves are still whole. Sorting indices keeps the outputs
    // in the caller's order.
    std::sort(order.begin(), order.end(), [&sizes](int a, int b) {
        return int64_t(sizes[size_t(a)].width) * sizes[size_t(a)].height > int64_t(sizes[size_t(b)].width) * sizes[size_t(b)].height;
    });

    int64_t area = 0;
    for (const Size& size : sizes)
        area += int64_t(size.width) * size.height;
    // Two 256 × 256 textures give a root of about 362, so 512 wide, and 131072 / 512 = 256 high.
    int atlasW = std::min(NextPOT(int(std::sqrt(float(area)))), maxSize);
    int atlasH = std::min(NextPOT(int(std::min<int64_t>(area / atlasW, 1 << 30))), maxSize);

    std::unique_ptr<Node> tree;
    std::vector<Node*> leaves(static_cast<size_t>(textureCount));
    int shrinkRounds = 0;
    for (;;)
    {
        if (atlasW > kLargestAtlasSide || atlasH > kLargestAtlasSide)
        {
            ErrorStringObject("Texture atlas would grow past the largest texture size; nothing was packed", atlas->GetInstanceID());
            return false;
        }
        // Replacing the tree frees the last attempt's nodes. The leaves are read only after a
        // round that has set every entry anew.
        tree.reset(new Node(0, 0, float(atlasW), float(atlasH)));
        bool fits = true;
        for (int index : order)
        {
            leaves[size_t(index)] = tree->Insert(float(sizes[size_t(index)].width), float(sizes[size_t(index)].height),
                                                 float(padding), compressedMode != 0);
            if (leaves[size_t(index)] == nullptr)
            {
                fits = false;
                break;
            }
        }
        // Otherwise the shorter side doubles, or the height when they are equal, unless one is at
        // the limit. Two 256 × 256 textures with padding 2 fail at 512 × 256 and 512 × 512 and fit
        // at 512 × 1024.
        if (fits)
            break;
        // At full size the textures shrink instead, 100 × 60 to 75 × 45 to 56 × 33. Those with a
        // side of 4 or less stay as they are, so the round limit ends a pack that can never fit.
        if (atlasW == maxSize && atlasH == maxSize)
        {
            for (Size& size : sizes)
                if (size.width > 4 && size.height > 4)
                    size = {size.width * 3 / 4, size.height * 3 / 4};
            compressedMode = 0;
            if (++shrinkRounds > kMaxShrinkRounds)
                return false;
        }
        else if (atlasW == maxSize)
            atlasH *= 2;
        else if (atlasH == maxSize || atlasW < atlasH)
            atlasW *= 2;
        else
            atlasH *= 2;
    }

    int format = kTexFormatARGB32;
    if (compressedMode == 1)
        format = kTexFormatDXT1;
    else if (compressedMode == 2)
        format = kTexFormatDXT5;
    else if (all16Bit && gGraphicsCaps.supportsTextureFormat[kTexFormatARGB4444])
        format = kTexFormatARGB4444;
    else if (all16Bit && gGraphicsCaps.supportsTextureFormat[kTexFormatRGBA4444])
        format = kTexFormatRGBA4444;
    if (!atlas->InitTexture(atlasW, atlasH, format, (anyMips ? Texture2D::kMipmapMask : 0) | textureCreationFlags, 1, 0) ||
        atlas->GetRawImageData() == nullptr)
        return false;
    // The copies write only the packed rectangles, so padding and gaps depend on this for their
    // zeros.
    std::memset(atlas->GetRawImageData(), 0, size_t(atlas->GetStorageMemorySize()));

    const float W = float(atlasW), H = float(atlasH);
    for (int i = 0; i < textureCount; ++i)
    {
        const Node& leaf = *leaves[size_t(i)];
        const float w = float(sizes[size_t(i)].width), h = float(sizes[size_t(i)].height);
        // Padding is left out: a 256 × 256 texture at (0, 258) in a 512 × 1024 atlas gets y ≈
        // 0.252, width 0.5 and height 0.25.
        outRects[i] = Rectf(leaf.x / W, leaf.y / H, (w + leaf.x) / W - leaf.x / W, (h + leaf.y) / H - leaf.y / H);
    }
    Image scratch;
    for (int index : order)
    {
        if (compressedMode == 0)
            CopyUncompressed(*atlas, *textures[index], sizes[size_t(index)], *leaves[size_t(index)], padding, scratch);
        else
            CopyCompressed(*atlas, *textures[index], *leaves[size_t(index)]);
    }
    return true;
}

bool PackTextureAtlasSimple(Texture2D* atlas, int maxAtlasSize, int textureCount, Texture2D** textures, Rectf* outRects,
                            int padding, bool upload, bool makeNoLongerReadable)
{
    const int maxSize = std::min(maxAtlasSize, gGraphicsCaps.maxTextureSize);
    std::vector<Texture2D*> distinct;
    std::vector<int> slot(static_cast<size_t>(textureCount), -1);
    // Entries A, null, B, A give distinct A, B and slots 0, -1, 1, 0.
    for (int i = 0; i < textureCount; ++i)
    {
        if (textures[i] == nullptr)
            continue;
        auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // For a new texture this equals the index push_back will give it; it must be computed
        // first, as push_back may invalidate the iterator.
        slot[size_t(i)] = int(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    std::vector<Rectf> rects(distinct.size());
    if (!distinct.empty() &&
        !PackTextureAtlas(atlas, maxSize, int(distinct.size()), distinct.data(), rects.data(), padding, upload ? 0 : Texture2D::kKeepOldStorage))
        return false;
    for (int i = 0; i < textureCount; ++i)
        outRects[i] = slot[size_t(i)] < 0 ? Rectf() : rects[size_t(slot[size_t(i)])];
    if (upload)
    {
        if (!IsAnyCompressedTextureFormat(atlas->GetTextureFormat()))
            atlas->RebuildMipMap();
        // As Apply with its make-no-longer-readable flag: the pixels stay
        // for device rebuilds, since the atlas has no file to be read from.
        if (makeNoLongerReadable)
            atlas->MakeDeviceCopyOnly();
        atlas->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    return true;
}

void PackAtlases(std::vector<Vector2f>& sizes, int atlasSize, float padding, std::vector<Vector2f>& outPositions,
                 std::vector<int>& outAtlasIndices, int& outAtlasCount)
{
    std::vector<std::unique_ptr<Node>> atlases;
    outPositions.assign(sizes.size(), Vector2f());
    outAtlasIndices.assign(sizes.size(), 0);
    const float side = float(atlasSize);
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        Vector2f& size = sizes[i];
        Node* leaf = nullptr;
        int index = 0;
        for (; index < int(atlases.size()) && leaf == nullptr; ++index)
            leaf = atlases[size_t(index)]->Insert(size.x, size.y, padding, false);
        // The loop's increment still runs after a hit, so a leaf in atlas 0 leaves index at 1.
        if (leaf != nullptr)
            --index;
        else
        {
            atlases.emplace_back(new Node(0, 0, side, side));
            index = int(atlases.size()) - 1;
            leaf = atlases.back()->Insert(size.x, size.y, padding, false);
            if (leaf == nullptr)
            {
                // A size that an empty atlas refuses with its padding is scaled until its longer
                // side equals the atlas side, then placed without padding: 1024 × 256 becomes 512
                // × 128 for a side of 512. The caller's vector is changed, so the new size can be
                // read back there.
                size = size.x <= size.y ? Vector2f(size.x * side / size.y, side) : Vector2f(side, size.y * side / size.x);
                leaf = atlases.back()->Insert(size.x, size.y, 0.0f, false);
            }
        }
        if (leaf != nullptr)
            outPositions[i] = Vector2f(leaf->x, leaf->y);
        outAtlasIndices[i] = index;
    }
    outAtlasCount = int(atlases.size());
}
