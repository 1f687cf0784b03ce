// The glyph cache of dynamic fonts: glyphs are rasterised on demand and packed
// into square packing areas of one alpha texture. Only the current area takes
// new glyphs; when none has room the texture is rebuilt from the glyphs used
// in this frame, and grown when even that does not fit.
//
// Glyphs go into a copy of the texels kept by the font; the rows they touched
// go to the texture in one upload when the text's glyphs are all in (one
// upload per glyph cost more than rasterising it).

#include "Runtime/Filters/Misc/Font.h"

#include "Runtime/Filters/Misc/FontServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace
{
ProfilerInformation gCacheFontForText("Font.CacheFontForText", kProfilerGUI);

// Font textures never pass this, whatever the device takes.
const unsigned kMaxFontTextureSize = 4096;

// Rebuilds that regenerate text meshes may rebuild again; only the outermost
// tells scripts.
int gRebuildNesting = 0;

// Rounds up to a power of two: 130 gives 256, and 0 gives 1. The second condition stops at 2^31,
// where one more shift would give 0 and the loop would not end.
unsigned NextPowerOfTwoAtLeast(unsigned value)
{
    unsigned result = 1;
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}

Texture2D* GetFontTexture(const PPtr<Tovix::Texture>& texture)
{
    return dynamic_cast<Texture2D*>(texture.Get());
}
} // namespace

bool Font::IsRectFree(const IntRect& rect) const
{
    const int side = int(m_PackingAreaSize);
    if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > side || rect.y + rect.height > side)
        return false;
    return !m_UsedRects.Overlaps(rect);
}

void Font::ResetPackingData()
{
    // Starts the area over with a single free position. The iterator has to be set again because
    // clearing the container invalidates it, and m_PackingAreaSize must be final before this call,
    // since the used rectangles are reset for that side.
    m_FreePositions.clear();
    m_FreePositions.insert(TexturePosition());
    m_UsedRects.Reset(int(m_PackingAreaSize));
    m_NextFreePosition = m_FreePositions.begin();
}

// Places a rectangle in the current area, or in a following one if that is full. Areas left behind
// are not tried again until ResetCachedTexture starts over. False means the last area has no room
// either, and the caller has to rebuild.
bool Font::FindFreeRect(int width, int height, IntRect& placed)
{
    const unsigned side = std::max(1u, m_PackingAreaSize);
    // A 1024 x 512 texture with areas of 256 has 4 * 2 = 8 of them.
    const unsigned areaCount = (m_TextureWidth / side) * (m_TextureHeight / side);
    for (;;)
    {
        IntRect rect;
        rect.width = width;
        rect.height = height;
        FreePositions::iterator found = m_FreePositions.end();
        const auto walk = [&](FreePositions::iterator it) {
            for (; it != m_FreePositions.end(); ++it)
            {
                rect.x = it->x;
                rect.y = it->y;
                if (IsRectFree(rect))
                {
                    found = it;
                    return;
                }
            }
        };
        // The search resumes where the last placement stopped and wraps round to the first
        // position once; when it starts at the first, there is nothing left to wrap to.
        const bool fromFirst = m_NextFreePosition == m_FreePositions.begin();
        walk(m_NextFreePosition);
        if (found == m_FreePositions.end() && !fromFirst)
        {
            m_NextFreePosition = m_FreePositions.begin();
            walk(m_FreePositions.begin());
        }
        if (found == m_FreePositions.end())
        {
            if (m_PackingAreaIndex + 1 >= areaCount)
                return false;
            ++m_PackingAreaIndex;
            ResetPackingData();
            continue;
        }

        rect.x = found->x;
        rect.y = found->y;
        // Slide towards the corner; a slide stops short of 0.
        for (IntRect left = rect; left.x - 1 >= 1;)
        {
            --left.x;
            if (!IsRectFree(left))
                break;
            rect.x = left.x;
        }
        for (IntRect up = rect; up.y - 1 >= 1;)
        {
            --up.y;
            if (!IsRectFree(up))
                break;
            rect.y = up.y;
        }
        m_UsedRects.Add(rect);
        // The position as found is used up, even if the slide moved the rectangle away from it.
        // The new candidates come from where it ended: 10 x 20 at (1, 1) adds (11, 1) and (1, 21).
        m_NextFreePosition = m_FreePositions.erase(found);
        TexturePosition right, below;
        right.x = rect.x + rect.width;
        right.y = rect.y;
        below.x = rect.x;
        below.y = rect.y + rect.height;
        m_FreePositions.insert(right);
        m_FreePositions.insert(below);
        placed = rect;
        return true;
    }
}

unsigned Font::GlyphTextureLimit()
{
    return std::min(unsigned(std::max(gGraphicsCaps.maxTextureSize, 1)), kMaxFontTextureSize);
}

// The list is set only while CacheFontForText runs. The result points into a vector, so it holds
// until the next glyph is appended.
const Font::KeptGlyph* Font::FindKeptGlyph(unsigned int character, int size, unsigned int style) const
{
    if (m_KeptGlyphs == nullptr)
        return nullptr;
    for (const KeptGlyph& glyph : *m_KeptGlyphs)
        if (glyph.character == character && glyph.size == size && glyph.style == style)
            return &glyph;
    return nullptr;
}

const uint8_t* Font::RasteriseGlyph(unsigned int character, int size, unsigned int style, KeptGlyph& glyph)
{
    glyph.character = character;
    glyph.size = size;
    // The caller's style is the key; m_DefaultStyle is added just for drawing, so that later
    // look-ups with the same arguments match.
    glyph.style = style;
    // Its padded, spaced rectangle must fit a packing area of the largest texture.
    const unsigned limit = GlyphTextureLimit();
    // With a limit of 4096, spacing 1 and padding 1 this is 4093 texels for the longer side. The
    // call below passes at least 1, because 0 would turn the size check off.
    const int room = int(limit) - m_CharacterSpacing - 2 * m_CharacterPadding;
    bool tooLarge = false;
    unsigned int w = 0, h = 0, pitch = 0;
    const uint8_t* rows = GetCharacterBitmap(w, h, pitch, glyph.vert, glyph.advance, character, size, style | m_DefaultStyle,
                                             unsigned(std::max(room, 1)), &tooLarge);
    if (tooLarge)
    {
        const int reported = size == 0 ? m_FontSize : size;
        if (std::find(m_RefusedGlyphSizes.begin(), m_RefusedGlyphSizes.end(), reported) == m_RefusedGlyphSizes.end())
        {
            m_RefusedGlyphSizes.push_back(reported);
            char message[256];
            std::snprintf(message, sizeof(message),
                          "Glyphs of size %d do not fit into the largest font texture (%u x %u) and are drawn as missing.",
                          reported, limit, limit);
            ErrorStringObject(message, GetInstanceID());
        }
        // Entered as a character that no face has.
        glyph.vert = Rectf();
        glyph.advance = 0;
    }
    else if (rows == nullptr && w * h != 0)
        glyph.advance = 0; // rasterising failed: an empty glyph
    // Without rows the measures are 0, so a space takes up just spacing and padding in the texture
    // while keeping its advance.
    glyph.width = rows != nullptr ? w : 0;
    glyph.height = rows != nullptr ? h : 0;
    glyph.pitch = rows != nullptr ? pitch : 0;
    return rows;
}

bool Font::AddCharacterToTexture(unsigned int character, int size, unsigned int style)
{
    KeptGlyph rasterised;
    const KeptGlyph* kept = FindKeptGlyph(character, size, style);
    const uint8_t* rows = nullptr;
    if (kept != nullptr)
        rows = kept->rows.empty() ? nullptr : kept->rows.data();
    else
        rows = RasteriseGlyph(character, size, style, rasterised);
    const KeptGlyph& glyph = kept != nullptr ? *kept : rasterised;
    unsigned int w = glyph.width, h = glyph.height;
    const unsigned pitch = glyph.pitch;
    Rectf vert = glyph.vert;
    const float advance = glyph.advance;
    // Wide glyphs are stored transposed, so that packed glyphs are taller than wide.
    const bool flipped = rows != nullptr && w > h;
    const unsigned sourceWidth = w, sourceHeight = h;
    if (flipped)
        std::swap(w, h);

    const int padding = m_CharacterPadding;
    // The quad grows by the padding on each side. As the height is negative, padding 1 turns y 10
    // and height -12 into 11 and -14, which moves the bottom from -2 to -3.
    vert.x -= float(padding);
    vert.y += float(padding);
    vert.width += float(2 * padding);
    vert.height -= float(2 * padding);

    IntRect placed;
    const int spacing = m_CharacterSpacing;
    if (!FindFreeRect(spacing + int(w) + 2 * padding, spacing + int(h) + 2 * padding, placed))
    {
        // The call rebuilds or grows the texture and comes back for it.
        if (m_KeptGlyphs != nullptr && kept == nullptr)
        {
            // FreeType's rows last only until the next rasterisation.
            if (rows != nullptr)
                rasterised.rows.assign(rows, rows + size_t(sourceHeight) * pitch);
            m_KeptGlyphs->push_back(std::move(rasterised));
        }
        return false;
    }

    const unsigned side = std::max(1u, m_PackingAreaSize);
    // Areas are numbered along rows: in a texture 1024 wide with side 256, index 5 gives 1280, so
    // x is 1280 % 1024 = 256 and y is 256 * 1 = 256.
    const unsigned areaX = (side * m_PackingAreaIndex) % m_TextureWidth;
    const unsigned areaY = side * ((side * m_PackingAreaIndex) / m_TextureWidth);
    const int tx = placed.x + int(areaX), ty = placed.y + int(areaY);
    const int gx = tx + padding, gy = ty + padding;
    if (rows != nullptr && m_Texels.size() == size_t(m_TextureWidth) * m_TextureHeight && gx >= 0 && gy >= 0 &&
        gx + int(w) <= int(m_TextureWidth) && gy + int(h) <= int(m_TextureHeight))
    {
        uint8_t* target = m_Texels.data() + size_t(gy) * m_TextureWidth + size_t(gx);
        if (flipped)
        {
            // Swaps the axes and reverses both: for a source 3 wide and 2 high, texel (0, 0) goes
            // to row 2, column 1, and texel (2, 1) to row 0, column 0.
            for (unsigned i = 0; i < sourceWidth; ++i)
                for (unsigned j = 0; j < sourceHeight; ++j)
                    target[size_t(sourceWidth - 1 - i) * m_TextureWidth + (sourceHeight - 1 - j)] = rows[size_t(j) * pitch + i];
        }
        else
            for (unsigned j = 0; j < h; ++j)
                std::copy(rows + size_t(j) * pitch, rows + size_t(j) * pitch + w, target + size_t(j) * m_TextureWidth);
        // The padding rows need no upload, because the reset has already sent them as zeros.
        m_DirtyRowsBegin = std::min(m_DirtyRowsBegin, gy);
        m_DirtyRowsEnd = std::max(m_DirtyRowsEnd, gy + int(h));
        // Outside a batch the glyph goes up at once; inside CacheFontForText its UploadBatch does
        // it at the end.
        if (m_UploadBatchDepth == 0)
            UploadDirtyTexels();
    }

    const float W = float(m_TextureWidth), H = float(m_TextureHeight);
    // Covers glyph and padding like vert, without the spacing. The y starts at the far edge and
    // the height is negative: 12 padded rows at ty 4 in a texture 64 high give 16 / 64 = 0.25 and
    // -0.1875.
    const Rectf uv(float(tx) / W, float(ty + int(h) + 2 * padding) / H, float(int(w) + 2 * padding) / W,
                   -float(int(h) + 2 * padding) / H);
    AddCharacterInfoEntry(uv, vert, advance, int(character), flipped, size, style);
    return true;
}

bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    // The glyph entries are dropped here, also when the function fails later on, so the caller has
    // to add the glyphs again.
    m_CharacterRects.clear();
    CacheRects();

    const unsigned limit = GlyphTextureLimit();
    if (m_TextureWidth > limit || m_TextureHeight > limit)
    {
        ErrorString("Failed to generate dynamic font texture, because all the needed characters do not fit onto a single texture. "
                    "Try using less text or a smaller font size.");
        m_TextureWidth = m_TextureHeight = limit;
        return false;
    }
    // Without a device (tools, tests of loading) there is nothing to draw into.
    Texture2D* texture = GetFontTexture(m_Texture);
    if (texture == nullptr || !IsGfxDevice())
        return false;
    const bool resized = texture->GetDataWidth() != int(m_TextureWidth) || texture->GetDataHeight() != int(m_TextureHeight);
    if (resized || !texture->IsUploaded() || !texture->IsDeviceCopyOnly())
    {
        if ((resized || !texture->IsUploaded()) &&
            !texture->InitTexture(int(m_TextureWidth), int(m_TextureHeight), kTexFormatAlpha8, 0, 1, 0))
            return false;
        // Device copy only: reloads of device resources leave the glyphs alone.
        texture->Apply(false, true);
    }
    m_Texels.assign(size_t(m_TextureWidth) * m_TextureHeight, 0);
    // Marking the full height sends the zeros at once and wipes the old glyphs from the device
    // texture.
    m_DirtyRowsBegin = 0;
    m_DirtyRowsEnd = int(m_TextureHeight);
    UploadDirtyTexels();
    // The side is at least eight font sizes, rounded up: size 20 asks for 160 and gets 256. It
    // does not shrink from rebuild to rebuild, unless the texture width caps it.
    if (m_FontSize > 0)
        m_PackingAreaSize = std::min(m_TextureWidth, std::max(m_PackingAreaSize, NextPowerOfTwoAtLeast(8u * unsigned(m_FontSize))));
    ResetPackingData();
    m_PackingAreaIndex = 0;
    return true;
}

void Font::UploadDirtyTexels()
{
    if (m_DirtyRowsBegin >= m_DirtyRowsEnd)
        return;
    // Whole rows of the copy are contiguous: the band goes up without repacking.
    const int first = m_DirtyRowsBegin, count = m_DirtyRowsEnd - m_DirtyRowsBegin;
    // Back to the empty band before the early return, so rows that could not be sent are not tried
    // again. With these values the next glyph's minimum and maximum replace both ends.
    m_DirtyRowsBegin = INT_MAX;
    m_DirtyRowsEnd = 0;
    Texture2D* texture = GetFontTexture(m_Texture);
    if (texture == nullptr || !IsGfxDevice() || m_Texels.size() != size_t(m_TextureWidth) * m_TextureHeight)
        return;
    uint8_t* band = m_Texels.data() + size_t(first) * m_TextureWidth;
    GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), band, int(size_t(count) * m_TextureWidth), 0, 0, first,
                                          int(m_TextureWidth), count, kTexFormatAlpha8, texture->GetActiveTextureColorSpace());
}

void Font::GrowTexture(int largestSize)
{
    // Doubles the shorter side, the height on a tie: 256 x 256, 256 x 512, 512 x 512. Just the
    // fields change; ResetCachedTexture must follow to size the texture and the texels, and it
    // rejects sizes past the limit.
    if (m_TextureWidth < m_TextureHeight)
        m_TextureWidth *= 2;
    else
        m_TextureHeight *= 2;
    if (largestSize > 0)
        m_PackingAreaSize = std::min(m_TextureWidth, std::max(m_PackingAreaSize, NextPowerOfTwoAtLeast(4u * unsigned(largestSize))));
}

int Font::CollectAllUsedCharacters(const uint16_t* text, int length, std::vector<uint16_t>& characters, std::vector<int>& sizes,
                                   std::vector<int>& styles) const
{
    // The text comes first, so that positions still match the format changes, and its -1 entries
    // leave size and style to those. Glyphs appended after it carry their own: 5 characters and 3
    // used glyphs give 8 entries, the last 3 with real sizes.
    characters.assign(text, text + length);
    sizes.assign(size_t(length), -1);
    styles.assign(size_t(length), -1);
    // The look-ups hold the frame marks that HasCharacterInTexture sets.
    const auto collect = [&](const CharacterInfo& info) {
        if (info.index != 0xffffffffu && info.lastUsedInFrame == s_FrameCount)
        {
            characters.push_back(uint16_t(info.index));
            sizes.push_back(info.size);
            styles.push_back(int(info.style));
        }
    };
    for (const CharacterInfo& info : m_DirectCharacterRects)
        collect(info);
    for (const CharacterInfo& info : m_SortedCharacterRects)
        collect(info);
    return int(characters.size());
}

void Font::InvokeFontTextureRebuildCallback()
{
    if (GetCachedScriptingObject() != nullptr && GetFontServices().invokeTextureRebuilt != nullptr)
        GetFontServices().invokeTextureRebuilt(*this);
}

bool Font::CacheFontForText(const uint16_t* text, int length, int size, unsigned int style,
                            const std::vector<TextFormatChange>* changes)
{
    if (!IsDynamic())
        return true;
    ProfilerScope sample(gCacheFontForText, this);

    // A reset that failed at the size limit left the sizes apart from the texture's.
    Texture2D* texture = GetFontTexture(m_Texture);
    if (texture == nullptr || texture->GetDataWidth() != int(m_TextureWidth) || texture->GetDataHeight() != int(m_TextureHeight))
        if (!ResetCachedTexture())
            return false;

    // The glyphs of the whole text go up together, also on the way out of a failed rebuild.
    struct UploadBatch
    {
        Font& font;
        explicit UploadBatch(Font& f) : font(f) { ++font.m_UploadBatchDepth; }
        ~UploadBatch()
        {
            if (--font.m_UploadBatchDepth == 0)
                font.UploadDirtyTexels();
        }
    } batch(*this);
    // Glyphs rasterised in this call that found no room wait here for the rebuilt texture.
    struct KeepGlyphs
    {
        Font& font;
        std::vector<KeptGlyph> glyphs;
        explicit KeepGlyphs(Font& f) : font(f) { font.m_KeptGlyphs = &glyphs; }
        // The list lives on this call's stack, so the pointer must not survive it.
        ~KeepGlyphs() { font.m_KeptGlyphs = nullptr; }
    } keep(*this);

    std::vector<uint16_t> collected;
    std::vector<int> sizes, styles;
    const uint16_t* input = text;
    int inputLength = length;
    bool collectedOnce = false, rebuilt = false;
    // Each pass runs from the start, since a rebuild empties the texture. The first lack of room
    // rebuilds at the same size, later ones grow it; passes end when everything fits or the reset
    // fails, as it does past the size limit.
    for (bool restart = true; restart;)
    {
        restart = false;
        TextFormat base;
        base.style = style;
        base.size = size;
        FormatStack stack(base);
        size_t nextChange = 0;
        int largestSize = 0;
        for (int p = 0; p < inputLength; ++p)
        {
            // A loop, because several changes can follow one another directly. A change at 4 that
            // skips 3 characters moves p to 7, and the skip may pass the end, which the next check
            // catches.
            while (changes != nullptr && nextChange < changes->size() && (*changes)[nextChange].startPosition <= p && p < inputLength)
            {
                stack.PushFormat((*changes)[nextChange]);
                p += (*changes)[nextChange].skipCharacters;
                ++nextChange;
            }
            if (p >= inputLength)
                break;
            int glyphSize = stack.Current().size;
            unsigned glyphStyle = stack.Current().style;
            if (!sizes.empty() && sizes[size_t(p)] != -1)
            {
                glyphSize = sizes[size_t(p)];
                glyphStyle = unsigned(styles[size_t(p)]);
            }
            // Resolved here, so that the cache and the kept glyphs are keyed by the real size and
            // not by 0.
            if (glyphSize == 0)
                glyphSize = m_FontSize;
            largestSize = std::max(largestSize, glyphSize);

            const uint16_t character = input[p];
            if (character < 32 || HasCharacterInTexture(character, glyphSize, glyphStyle))
                continue;
            if (AddCharacterToTexture(character, glyphSize, glyphStyle))
                continue;

            if (!collectedOnce)
            {
                collectedOnce = true;
                // Must come before the reset, which clears the entries it reads. It runs once,
                // because afterwards input is the collected vector and cannot be assigned to
                // itself.
                inputLength = CollectAllUsedCharacters(input, inputLength, collected, sizes, styles);
                input = collected.data();
            }
            else
                GrowTexture(largestSize);
            if (!ResetCachedTexture())
                return false;
            rebuilt = true;
            restart = true;
            break;
        }
    }

    // Texture coordinates handed out earlier are stale after a rebuild, so the meshes are made
    // anew. That can lead back into this function, and the counter leaves the script callback to
    // the outermost rebuild.
    if (rebuilt)
    {
        ++gRebuildNesting;
        const FontServices& services = GetFontServices();
        if (services.flushTextMeshes != nullptr)
            services.flushTextMeshes();
        if (services.applyToTextMeshes != nullptr)
            services.applyToTextMeshes();
        --gRebuildNesting;
        if (gRebuildNesting == 0)
            InvokeFontTextureRebuildCallback();
    }
    return true;
}
