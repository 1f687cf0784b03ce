// The glyph cache of dynamic fonts on the OpenGL device (EGL surfaceless):
// texels read back from GL against FreeType's own bitmaps, placement in the
// packing areas, transposed wide glyphs, rebuilds and growth of the texture,
// the size limit, and the follow-ups of a rebuild.

#include "Runtime/Filters/Misc/FontServices.h"
#include "Runtime/Filters/Misc/FontFreeType.h"
#include "Runtime/Filters/Misc/Tests/FontGLTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/Textures/TextureDeviceHooks.h"
#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/Misc/Strings/UTF16String.h"
#include "Tests/Support/Instrumented.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <map>
#include <sys/resource.h>

namespace
{
// The service hooks are plain functions with no object to count in, so the counters are file-wide.
// SetUp zeroes them for each test, which makes a count belong to one test.
int gFlushes = 0, gApplies = 0, gCallbacks = 0;
void CountFlush() { ++gFlushes; }
void CountApply() { ++gApplies; }
void CountCallback(Font&) { ++gCallbacks; }

// Copies the UTF-16 units out of the local string, because the vector has to outlive it. The two
// bytes C3 B6 of an "ö", for example, become the one unit 0x00F6.
std::vector<uint16_t> Units(const char* utf8)
{
    UTF16String text(utf8);
    return std::vector<uint16_t>(text.text, text.text + text.length);
}

// FreeType's own bitmap of a character, made here with the flags the font uses.
struct Reference
{
    // Coverage bytes without padding between rows: texel i of row j is at j * width + i. An empty
    // glyph leaves the vector empty and both sizes 0.
    std::vector<uint8_t> rows;
    int width = 0, height = 0;
};

// The checks are EXPECT and not ASSERT because ASSERT needs a function that returns void. A face
// that does not open therefore records a failure and gives back an empty reference.
Reference RenderWithFreeType(const char* path, unsigned character, int size, int loadFlags)
{
    Reference out;
    FT_Face face = nullptr;
    EXPECT_EQ(0, FT_New_Face(GetFontFreeTypeLibrary(), path, 0, &face));
    if (face == nullptr)
        return out;
    // The height is in 1/64 points, and at 72 dpi a point is a pixel: size 16 passes 1024 and
    // gives 16 pixels per em. The width 0 means the same as the height.
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    EXPECT_EQ(0, FT_Load_Glyph(face, FT_Get_Char_Index(face, character), loadFlags));
    EXPECT_EQ(0, FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL));
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    out.width = int(bitmap.width);
    out.height = int(bitmap.rows);
    // Copied row by row because the pitch may be larger than the width. The copy must come before
    // FT_Done_Face, which frees the glyph slot and the bitmap in it.
    for (int y = 0; y < out.height; ++y)
        out.rows.insert(out.rows.end(), bitmap.buffer + y * bitmap.pitch, bitmap.buffer + y * bitmap.pitch + out.width);
    FT_Done_Face(face);
    return out;
}

class GlyphCache : public FontGLTest
{
protected:
    void SetUp() override
    {
        FontGLTest::SetUp();
        // A skip in the base's SetUp returns from that function alone, so each level has to ask
        // again before it touches the device or the hooks.
        if (IsSkipped())
            return;
        gFlushes = gApplies = gCallbacks = 0;
        GetFontServices().flushTextMeshes = &CountFlush;
        GetFontServices().applyToTextMeshes = &CountApply;
        GetFontServices().invokeTextureRebuilt = &CountCallback;
    }
    void TearDown() override
    {
        // The base destroys the fonts first, while the hooks still lead to the counters. After
        // that the whole service table goes back to its default-constructed state, so no hook of
        // this fixture reaches a later test.
        FontGLTest::TearDown();
        GetFontServices() = FontServices();
    }
    // Needs a font that has a Texture2D, as MakeFont gives it; a font straight from Make<Font>()
    // has been given none.
    static Texture2D& TextureOf(Font& font) { return *dynamic_cast<Texture2D*>(font.GetTexturePtr().Get()); }
    // The font texture's alpha texels, row 0 first.
    static std::vector<uint8_t> ReadBack(Font& font)
    {
        Texture2D& texture = TextureOf(font);
        glBindTexture(GL_TEXTURE_2D, GLuint(TextureIdMap::QueryNativeTexture(texture.GetTextureID())));
        // The filler is not zero, so texels that GL did not write cannot pass for empty ones.
        std::vector<uint8_t> texels(size_t(texture.GetDataWidth()) * size_t(texture.GetDataHeight()), 0xCD);
        // GL pads each row to a multiple of 4 bytes by default. The buffer has exactly width *
        // height bytes, so rows must be packed without padding.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }
    // The entry of a character at the font's own size and style.
    static const Font::CharacterInfo* Find(const Font& font, unsigned character)
    {
        // Size 0 and style 0 in an entry stand for the font's own. A request for 16 on a font of
        // size 16 is found here, while one for 8 on the same font is not and has to be searched
        // for by its index.
        for (const Font::CharacterInfo& info : font.GetCharacterRects())
            if (info.index == character && info.size == 0 && info.style == 0)
                return &info;
        // A found entry lies in the font's own table, so use the pointer before the font caches or
        // resets again.
        return nullptr;
    }
    struct Placement
    {
        // In texels of the stored image, with y counted from the row that ReadBack returns first.
        // For a flipped glyph these are the transposed sides.
        int x, y, width, height;
    };
    static Placement PlacementOf(const Font& font, const Font::CharacterInfo& info)
    {
        // Turns the texture rectangle back into texels. Its height is negative and its y is the
        // far edge, so the near edge is y * H - height: 12 rows at the top of a 256 texture have
        // uv.y = 12/256 and uv.height = -12/256, which gives height 12 and y = 12 - 12 = 0.
        // Rounding removes the float error of sizes such as 300. The result fits the texture only
        // while the font's stated size matches it.
        const float W = float(font.GetTextureWidth()), H = float(font.GetTextureHeight());
        const int width = int(std::lround(info.uv.width * W)), height = int(std::lround(-info.uv.height * H));
        const int x = int(std::lround(info.uv.x * W)), y = int(std::lround(info.uv.y * H)) - height;
        return {x, y, width, height};
    }
};
} // namespace

TEST_F(GlyphCache, TexelsAreFreeTypesOwnBitmapsFromTheTopLeftCorner)
{
    Font* font = MakeFont(16);
    EXPECT_EQ(128u, font->GetPackingAreaSize());
    const std::vector<uint16_t> text = Units("Hello, W\xC3\xB6rld!");
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 16));
    EXPECT_EQ(0, gFlushes); // no rebuild

    const Font::CharacterInfo* first = Find(*font, 'H');
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, PlacementOf(*font, *first).x);
    EXPECT_EQ(0, PlacementOf(*font, *first).y);

    const std::vector<uint8_t> texels = ReadBack(*font);
    // The letter l occurs three times and finds the same entry each time. The space has no texels,
    // so for it the size checks are the whole comparison.
    for (uint16_t character : text)
    {
        const Font::CharacterInfo* info = Find(*font, character);
        ASSERT_NE(nullptr, info) << character;
        const Reference expected = RenderWithFreeType(kDejaVuSans, character, 16, GetLoadTarget(16, 0));
        const Placement at = PlacementOf(*font, *info);
        if (info->flipped)
        {
            ASSERT_EQ(expected.width, at.height) << character;
            ASSERT_EQ(expected.height, at.width) << character;
        }
        else
        {
            ASSERT_EQ(expected.width, at.width) << character;
            ASSERT_EQ(expected.height, at.height) << character;
        }
        // With a flipped glyph 14 wide and 2 high, stored 2 wide and 14 high, the source texel i =
        // 0, j = 0 is expected at column 1, row 13 of the placement, and i = 13, j = 1 at column
        // 0, row 0. Both axes are swapped and both run backwards.
        for (int j = 0; j < expected.height; ++j)
            for (int i = 0; i < expected.width; ++i)
            {
                // Transposed: source row j, column i lands at row w - 1 - i, column h - 1 - j.
                const int x = info->flipped ? at.x + (expected.height - 1 - j) : at.x + i;
                const int y = info->flipped ? at.y + (expected.width - 1 - i) : at.y + j;
                ASSERT_EQ(expected.rows[size_t(j) * expected.width + i], texels[size_t(y) * font->GetTextureWidth() + x])
                    << "character " << character << " texel " << i << ", " << j;
            }
    }
}

TEST_F(GlyphCache, WideGlyphsAreStoredTransposed)
{
    Font* font = MakeFont(16);
    const uint16_t dash[] = {0x2014};
    ASSERT_TRUE(font->CacheFontForText(dash, 1, 16));
    const Font::CharacterInfo* info = Find(*font, 0x2014);
    ASSERT_NE(nullptr, info);
    EXPECT_TRUE(info->flipped);
    const Reference expected = RenderWithFreeType(kDejaVuSans, 0x2014, 16, GetLoadTarget(16, 0));
    // The case needs a glyph wider than it is high; without this check a change of font file could
    // leave the test without its subject.
    ASSERT_GT(expected.width, expected.height);
    // The texture rectangle follows the stored (transposed) size; the quad keeps the glyph's own.
    EXPECT_EQ(float(expected.height) / 256.0f, info->uv.width);
    // Exact comparison is possible because the texture is still 256 texels on both sides, and a
    // small integer divided by a power of two has no rounding error in a float. The sign is
    // negative as for an unflipped glyph.
    EXPECT_EQ(-float(expected.width) / 256.0f, info->uv.height);
    EXPECT_EQ(float(expected.width), info->vert.width);
}

TEST_F(GlyphCache, NextGlyphGoesRightOfATallOneAndBelowASquareOne)
{
    Font* tall = MakeFont(16);
    const uint16_t text[] = {'l', 'o'};
    ASSERT_TRUE(tall->CacheFontForText(text, 2, 16));
    const Placement l = PlacementOf(*tall, *Find(*tall, 'l'));
    // Being taller than wide is what sends the next glyph to the right, so it is checked before
    // the position of the second one.
    ASSERT_LT(l.width, l.height);
    EXPECT_EQ(1 + l.width, PlacementOf(*tall, *Find(*tall, 'o')).x); // spacing 1, padding 0
    EXPECT_EQ(0, PlacementOf(*tall, *Find(*tall, 'o')).y);

    // A space is an empty glyph: a 1 x 1 square with the spacing.
    Font* square = MakeFont(16);
    square->SetCharacterPadding(2);
    // The reset comes after the new padding, so that packing starts over with it.
    square->ResetCachedTexture();
    const uint16_t spaced[] = {' ', 'l'};
    ASSERT_TRUE(square->CacheFontForText(spaced, 2, 16));
    const Font::CharacterInfo* space = Find(*square, ' ');
    ASSERT_NE(nullptr, space);
    const Placement spacePlace = PlacementOf(*square, *space);
    EXPECT_EQ(0, spacePlace.x);
    const Placement next = PlacementOf(*square, *Find(*square, 'l'));
    EXPECT_EQ(0, next.x);
    // With spacing 1, glyph height 0 and padding 2 on both sides the next glyph starts at row 1 +
    // 0 + 2 * 2 = 5, in the same column as the space.
    EXPECT_EQ(1 + 0 + 4, next.y); // S + h + 2P below the empty glyph
}

TEST_F(GlyphCache, CharactersBelowThirtyTwoAreNeverRasterised)
{
    Font* font = MakeFont(16);
    const uint16_t text[] = {'\t', '\n', 'a'};
    // The call succeeds although two of the three characters get no entry, so true does not mean
    // that each character of the text is in the table.
    ASSERT_TRUE(font->CacheFontForText(text, 3, 16));
    EXPECT_EQ(1u, font->GetCharacterRects().size());
}

TEST_F(GlyphCache, RichTextTagsAreSkippedAndSetSizeAndStyle)
{
    Font* font = MakeFont(16);
    const std::vector<uint16_t> text = Units("a<size=30><b>c</b></size>");
    std::vector<TextFormatChange> changes;
    GetFormatString(text.data(), int(text.size()), changes);
    // Each tag is one change, opening or closing: <size=30>, <b>, </b> and </size>.
    ASSERT_EQ(4u, changes.size());
    // Size 0 and style 0 ask for the font's own, which the tags then override for the characters
    // inside them. The entries come in text order, so 'a' is entry 0 and 'c' entry 1.
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, &changes));
    ASSERT_EQ(2u, font->GetCharacterRects().size()); // no tag character is rasterised
    EXPECT_EQ('c', font->GetCharacterRects()[1].index);
    EXPECT_EQ(30, font->GetCharacterRects()[1].size);
    EXPECT_EQ(unsigned(kStyleFlagBold), font->GetCharacterRects()[1].style);
}

TEST_F(GlyphCache, TextureGrowsOneSideAtATimeWithTheArea)
{
    Font* font = MakeFont(16);
    // Width and height after each call, starting from 256 x 256. A square texture doubles its
    // height, the next step doubles the width, so the height is either equal to the width or twice
    // as large.
    const std::pair<unsigned, unsigned> expected[] = {{256, 512}, {512, 512}, {512, 1024}, {1024, 1024}};
    for (const std::pair<unsigned, unsigned>& size : expected)
    {
        font->GrowTexture(32);
        EXPECT_EQ(size.first, font->GetTextureWidth());
        EXPECT_EQ(size.second, font->GetTextureHeight());
        EXPECT_EQ(128u, font->GetPackingAreaSize()); // 4 x 32 rounded up to a power of two
    }
    // 4 x 300 = 1200 would round up to 2048, but the texture is 1024 wide.
    font->GrowTexture(300); // an area wider than the texture is capped at its width
    EXPECT_EQ(1024u, font->GetPackingAreaSize());
}

TEST_F(GlyphCache, FourThousandGlyphsRebuildAndGrowWithListenersOnce)
{
    Font* font = MakeFont(32);
    FT_Face face = nullptr;
    ASSERT_EQ(0, FT_New_Face(GetFontFreeTypeLibrary(), kDejaVuSans, 0, &face));
    std::vector<uint16_t> text;
    // Takes the first 4000 characters that the font file has a glyph for, so that no two of them
    // share the missing glyph and each needs a place of its own.
    for (unsigned c = 0x21; c < 0xFFFF && text.size() < 4000; ++c)
        if (FT_Get_Char_Index(face, c) != 0)
            text.push_back(uint16_t(c));
    FT_Done_Face(face);
    ASSERT_EQ(4000u, text.size());

    Font::s_FrameCount++;
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 32));
    // Reaching a width of 512 from 256 x 256 takes at least two growth steps, yet each hook runs
    // once for the whole call.
    EXPECT_EQ(1, gFlushes);
    EXPECT_EQ(1, gApplies);
    EXPECT_EQ(0, gCallbacks) << "no managed runtime here, so no wrapper listens for the rebuild";
    const unsigned W = font->GetTextureWidth(), H = font->GetTextureHeight();
    EXPECT_TRUE(W == H || W * 2 == H) << W << " x " << H;
    EXPECT_GE(W, 512u);
    // The font's stated size scales the texture rectangles, so it has to be the size of the real
    // texture.
    EXPECT_EQ(int(W), TextureOf(*font).GetDataWidth());
    EXPECT_EQ(int(H), TextureOf(*font).GetDataHeight());

    // Every glyph is in the table once, inside the texture, overlapping no other.
    std::vector<Placement> placed;
    for (uint16_t c : text)
    {
        const Font::CharacterInfo* info = Find(*font, c);
        ASSERT_NE(nullptr, info) << c;
        ASSERT_TRUE(font->HasCharacterInTexture(c, 32, 0));
        placed.push_back(PlacementOf(*font, *info));
    }
    // Sorted by first row, the inner loop can stop at the first glyph that starts below the
    // current one. Comparing each pair of 4000 glyphs would take about 8 million checks.
    std::sort(placed.begin(), placed.end(), [](const Placement& a, const Placement& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    for (size_t i = 0; i < placed.size(); ++i)
    {
        const Placement& a = placed[i];
        ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= int(W) && a.y + a.height <= int(H));
        for (size_t j = i + 1; j < placed.size() && placed[j].y < a.y + a.height; ++j)
        {
            const Placement& b = placed[j];
            // The comparisons are strict, so glyphs that merely touch do not overlap: one from
            // column 0 with width 10 and one at column 10 pass. Empty glyphs cover nothing and are
            // left out.
            const bool overlap = a.width > 0 && b.width > 0 && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                                 b.y < a.y + a.height;
            ASSERT_FALSE(overlap) << i << " and " << j;
        }
    }
}

TEST_F(GlyphCache, PastTheDeviceLimitTheCallFailsWithTheMessage)
{
    gGraphicsCaps.maxTextureSize = 256;
    Font* font = MakeFont(16);
    std::vector<uint16_t> text;
    // This range has 94 characters and the next one 192. At 256 x 256 that leaves 65536 / 286,
    // about 229 texels or 15 x 15 for each, far too little for glyphs of size 64.
    for (uint16_t c = 0x21; c < 0x7F; ++c)
        text.push_back(c);
    for (uint16_t c = 0xC0; c < 0x180; ++c)
        text.push_back(c);
    LogMessageCapture log;
    EXPECT_FALSE(font->CacheFontForText(text.data(), int(text.size()), 64));
    // The whole list is compared, so the failure must be reported once and nothing else may be
    // logged with it.
    EXPECT_EQ(std::vector<std::string>{"Failed to generate dynamic font texture, because all the needed characters do not fit onto a "
                                       "single texture. Try using less text or a smaller font size."},
              log.Messages());
    EXPECT_EQ(256u, font->GetTextureWidth());
    EXPECT_EQ(256u, font->GetTextureHeight());
    // Text that fits is cached again at the limit size.
    const uint16_t small[] = {'a'};
    EXPECT_TRUE(font->CacheFontForText(small, 1, 16));
    EXPECT_NE(nullptr, Find(*font, 'a'));
}

TEST_F(GlyphCache, AfterAFailedResetTheTextureIsMadeAtTheLimitBeforePacking)
{
    // A limit that is no power of two: the failed growth leaves the sizes at
    // 300 x 300 while the texture is still 256 x 256.
    gGraphicsCaps.maxTextureSize = 300;
    Font* font = MakeFont(16);
    std::vector<uint16_t> big;
    for (uint16_t c = 'A'; c <= 'Z'; ++c)
        big.push_back(c);
    LogMessageCapture log;
    // 26 capitals of size 100 in 300 x 300 texels would have to fit into about 59 x 59 each, so
    // even the largest allowed texture is too small.
    ASSERT_FALSE(font->CacheFontForText(big.data(), int(big.size()), 100));
    ASSERT_EQ(1u, log.Count());
    // This mismatch is the state under test: placements would be scaled by 300 while the texels
    // still belong to a texture of 256.
    EXPECT_EQ(300u, font->GetTextureWidth());
    EXPECT_EQ(256, TextureOf(*font).GetDataWidth());

    // A small glyph would fit the stale packing state; it must land in a texture of the stated size.
    const uint16_t text[] = {'.'};
    ASSERT_TRUE(font->CacheFontForText(text, 1, 8));
    EXPECT_EQ(300, TextureOf(*font).GetDataWidth());
    EXPECT_EQ(300, TextureOf(*font).GetDataHeight());
    const Font::CharacterInfo* info = nullptr;
    // Searched by index alone, because the request was for size 8 and Find matches entries of the
    // font's own size, here 16.
    for (const Font::CharacterInfo& entry : font->GetCharacterRects())
        if (entry.index == '.')
            info = &entry;
    ASSERT_NE(nullptr, info);
    const Placement at = PlacementOf(*font, *info);
    EXPECT_EQ(0, at.x);
    EXPECT_EQ(0, at.y);
    const std::vector<uint8_t> texels = ReadBack(*font);
    int covered = 0;
    for (int y = at.y; y < at.y + at.height; ++y)
        for (int x = at.x; x < at.x + at.width; ++x)
            covered += texels[size_t(y) * 300 + size_t(x)] != 0;
    // A right position and size would not show that the texels arrived; at least one covered texel
    // does.
    EXPECT_GT(covered, 0);
}

TEST_F(GlyphCache, BakedFontsAnswerTrueAndResetNothing)
{
    // A font straight from Make is not marked dynamic. Caching and resetting then report success
    // without any work, so callers need not tell the two kinds apart.
    Font* font = Make<Font>();
    const uint16_t text[] = {'a'};
    EXPECT_TRUE(font->CacheFontForText(text, 1));
    EXPECT_TRUE(font->ResetCachedTexture());
    EXPECT_TRUE(font->GetCharacterRects().empty());
}

TEST_F(GlyphCache, ARebuiltDeviceEmptiesEveryFontsCache)
{
    EXPECT_EQ(&Font::ResetAllFontCaches, GetTextureDeviceRebuiltListener());
    Font* first = MakeFont(16);
    Font* second = MakeFont(20);
    const uint16_t text[] = {'a', 'b'};
    ASSERT_TRUE(first->CacheFontForText(text, 2, 16));
    ASSERT_TRUE(second->CacheFontForText(text, 2, 20));
    // The listener is called by hand in place of a real device rebuild. It takes no font, so it
    // has to reach both of them by itself.
    GetTextureDeviceRebuiltListener()();
    EXPECT_TRUE(first->GetCharacterRects().empty());
    EXPECT_TRUE(second->GetCharacterRects().empty());
    EXPECT_TRUE(first->CacheFontForText(text, 2, 16));
    EXPECT_EQ(2u, first->GetCharacterRects().size());
}

namespace
{
const char* const kTooLargeMessage = "Glyphs of size 30000 do not fit into the largest font texture (4096 x 4096)";

// The kernel reports the highest resident size so far, in kilobytes on Linux, and it does not fall
// when memory is freed. A difference of two readings therefore shows growth beyond the earlier
// peak.
long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

TEST_F(GlyphCache, AGlyphLargerThanAnyTextureIsRefusedBeforeItIsRasterised)
{
    // The device would allow 8192, but the message names 4096: the limit for font textures is the
    // lower of the two here.
    gGraphicsCaps.maxTextureSize = 8192;
    Font* font = MakeFont(16);
    const std::vector<uint16_t> text = Units("<size=30000>W</size>");
    std::vector<TextFormatChange> changes;
    GetFormatString(text.data(), int(text.size()), changes);
    ASSERT_EQ(2u, changes.size());
    LogMessageCapture log;
    // Time and memory are measured around the call because the result alone could not show that
    // the glyph was refused early: 30000 x 30000 texels take 900 million bytes and have to be
    // filled.
    const long peakBefore = PeakResidentKilobytes();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, &changes));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::milliseconds(100 * kInstrumentedSlowdown));
    // A rasterised glyph of that size would take 900 MB.
    EXPECT_LT(PeakResidentKilobytes() - peakBefore, (50 * 1024 * kResidentFactor + kQuarantineBytes / 1024));
    EXPECT_EQ(1, log.CountContaining(kTooLargeMessage)) << log.Last();
    EXPECT_EQ(0, gFlushes) << "no rebuild for a glyph that can never fit";

    // Laid out as a missing glyph: present, with nothing to draw and no advance.
    const Font::CharacterInfo* entry = nullptr;
    for (const Font::CharacterInfo& info : font->GetCharacterRects())
        if (info.index == 'W' && info.size == 30000)
            entry = &info;
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(0.0f, entry->width);
    EXPECT_EQ(0.0f, entry->vert.width);

    // Once per font and size, also after the texture was reset.
    ASSERT_TRUE(font->ResetCachedTexture());
    EXPECT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, &changes));
    // The capture covers both calls, so the count of 1 means that the second one added no message.
    EXPECT_EQ(1, log.CountContaining(kTooLargeMessage));
}

TEST_F(GlyphCache, AGlyphThatFailsToPackIsRasterisedOncePerCall)
{
    // 1500 is below the largest font texture, so the glyph is not refused in advance. It does not
    // fit 256 x 256 either, so packing fails and the texture has to grow before it succeeds.
    gGraphicsCaps.maxTextureSize = 4096;
    Font* font = MakeFont(16);
    // Every rasterisation reports the unknown mode once: the count is the rasterisations.
    font->SetFontRenderingMode(99);
    const std::vector<uint16_t> text = Units("<size=1500>W</size>");
    std::vector<TextFormatChange> changes;
    GetFormatString(text.data(), int(text.size()), changes);
    LogMessageCapture log;
    ASSERT_TRUE(font->CacheFontForText(text.data(), int(text.size()), 0, 0, &changes));
    EXPECT_GE(font->GetTextureWidth(), 1024u) << "the texture grew until the glyph fitted";
    // Packing was tried at more than one texture size, so a count of 1 shows that the bitmap was
    // kept between the tries.
    EXPECT_EQ(1, log.CountContaining("Unknown font rendering mode."));
    const Font::CharacterInfo* entry = nullptr;
    for (const Font::CharacterInfo& info : font->GetCharacterRects())
        if (info.index == 'W' && info.size == 1500)
            entry = &info;
    ASSERT_NE(nullptr, entry);
    EXPECT_GT(entry->vert.width, 1000.0f);
    const Placement at = PlacementOf(*font, *entry);
    const std::vector<uint8_t> texels = ReadBack(*font);
    int covered = 0;
    for (int y = at.y; y < at.y + at.height; ++y)
        for (int x = at.x; x < at.x + at.width; ++x)
            covered += texels[size_t(y) * font->GetTextureWidth() + size_t(x)] != 0;
    EXPECT_GT(covered, 100000) << "the kept bitmap is the one packed";
}
