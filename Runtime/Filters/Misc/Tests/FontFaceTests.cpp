// FreeType faces of dynamic fonts: the library over the engine allocator, the
// memory faces and their names, the face search through names, styles and
// fallback fonts, and the rasterisation modes.

#include "Runtime/Filters/Misc/FontFreeType.h"
#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>

namespace
{
const char* const kDejaVuSansBoldOblique = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";

// A copy of one rasterised character, so that two can be compared although the font reuses its
// conversion buffer.
struct Glyph
{
    std::vector<uint8_t> rows; // tight, top row first
    unsigned width = 0, height = 0;
    Rectf vert;
    float advance = 0;
};

Glyph Rasterise(Font& font, unsigned character, int size, unsigned style)
{
    Glyph glyph;
    unsigned pitch = 0;
    const uint8_t* rows = font.GetCharacterBitmap(glyph.width, glyph.height, pitch, glyph.vert, glyph.advance, character, size, style);
    // Rows lie pitch bytes apart but only width bytes are pixels: with width 10 and pitch 16, six
    // bytes of each row are left out. Without this, equal glyphs could differ in their padding.
    // With no bitmap the rows stay empty, while the advance can still be set, as for a space.
    if (rows != nullptr)
        for (unsigned y = 0; y < glyph.height; ++y)
            glyph.rows.insert(glyph.rows.end(), rows + size_t(y) * pitch, rows + size_t(y) * pitch + glyph.width);
    return glyph;
}

// Global because the callback has no other way to report here; a test sets it to 0 before use.
// Reallocations are not counted.
int gAllocations = 0;
void* CountingAlloc(FT_Memory, long size)
{
    ++gAllocations;
    return std::malloc(size_t(size));
}
void PlainFree(FT_Memory, void* block)
{
    std::free(block);
}
// FreeType also passes the block's current size, which realloc does not need.
void* PlainRealloc(FT_Memory, long, long size, void* block)
{
    return std::realloc(block, size_t(size));
}

class FontFaces : public FontTest
{
};
} // namespace

TEST_F(FontFaces, LibraryIsMadeOverTheGivenMemoryRecord)
{
    EXPECT_NE(nullptr, GetFontFreeTypeLibrary());
    // The library keeps using this record until it is closed, so it must outlive the library; both
    // end within this test.
    FT_MemoryRec_ memory = {nullptr, &CountingAlloc, &PlainFree, &PlainRealloc};
    FT_Library library = nullptr;
    gAllocations = 0;
    ASSERT_EQ(0, Tovix_FT_Init_FreeType(&library, &memory));
    EXPECT_GT(gAllocations, 0);
    FT_Face face = nullptr;
    EXPECT_EQ(0, FT_New_Face(library, kDejaVuSans, 0, &face)); // the default modules are there
    // The face goes before the library, since closing the library destroys the faces still open in
    // it and would leave this pointer dangling.
    FT_Done_Face(face);
    EXPECT_EQ(0, Tovix_FT_Done_FreeType(library));
}

TEST_F(FontFaces, TheFileFamilyGoesBeforeTheStoredNames)
{
    // The family read from the file is put in front of "B". In the second case the stored name is
    // that family already, and it must not appear twice.
    Font* font = MakeDynamic(kDejaVuSans, {"B"});
    EXPECT_EQ((std::vector<std::string>{"DejaVu Sans", "B"}), font->GetFontNames());
    Font* named = MakeDynamic(kDejaVuSans, {"DejaVu Sans"});
    EXPECT_EQ((std::vector<std::string>{"DejaVu Sans"}), named->GetFontNames());
}

TEST_F(FontFaces, BoldMemoryFaceIsFoundAsBoldAndAsRegular)
{
    // One bold file must answer two requests, bold and regular, with two separate faces: a text
    // asking for the regular style still gets this font's own bytes. The last check makes sure
    // that the two are not one shared face.
    Font* font = MakeDynamic(kDejaVuSansBold, {"DejaVu Sans"});
    DynamicFontData& faces = font->GetDynamicFontData();
    EXPECT_EQ(2u, faces.GetFaceCount());
    EXPECT_NE(nullptr, faces.FindFace(FontRef("DejaVu Sans", kStyleFlagBold)));
    EXPECT_NE(nullptr, faces.FindFace(FontRef("DejaVu Sans", 0)));
    EXPECT_NE(faces.FindFace(FontRef("DejaVu Sans", 0)), faces.FindFace(FontRef("DejaVu Sans", kStyleFlagBold)));
}

TEST_F(FontFaces, BoldAndItalicInTheNameFindTheStyledFaceOfAFallbackWithoutSyntheticStyle)
{
    Font* boldItalic = MakeDynamic(kDejaVuSansBoldOblique, {});
    // Asserted first, because without this face in the fallback the comparison below would prove
    // nothing.
    ASSERT_NE(nullptr, boldItalic->GetDynamicFontData().FindFace(FontRef("DejaVu Sans", kStyleFlagBold | kStyleFlagItalic)));
    Font* font = Make();
    font->SetConvertCase(kDynamicFont);
    font->SetFontSize(24);
    font->SetFontNames({"DejaVu Sans Bold Italic"});
    font->GetFallbackFonts().push_back(PPtr<Font>(boldItalic));
    font->AwakeFromLoad(kDidLoadFromDisk);

    const Glyph found = Rasterise(*font, 'A', 24, 0);
    // Both fonts must draw at the same size for the rows to be comparable.
    boldItalic->SetFontSize(24);
    const Glyph own = Rasterise(*boldItalic, 'A', 24, kStyleFlagBold | kStyleFlagItalic);
    ASSERT_FALSE(found.rows.empty());
    // The left side asked for the styles by flags, the right side only through the words in the
    // name, with style 0. Equal pixels show that the same face was used and that no slant or
    // emboldening was added on top.
    EXPECT_EQ(own.rows, found.rows);
    EXPECT_EQ(own.advance, found.advance);
}

TEST_F(FontFaces, SyntheticStylesChangeTheImageButKeepTheAdvance)
{
    // A family with no bold or italic face installed: the styles are synthetic.
    Font* font = MakeDynamic("/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf", {});
    // An "l" is little more than an upright stem, so a slant or a thicker stroke shows directly in
    // the bitmap's width.
    const Glyph plain = Rasterise(*font, 'l', 32, 0);
    const Glyph italic = Rasterise(*font, 'l', 32, kStyleFlagItalic);
    const Glyph bold = Rasterise(*font, 'l', 32, kStyleFlagBold);
    ASSERT_GT(plain.width, 0u);
    EXPECT_GT(italic.width, plain.width);
    EXPECT_GT(bold.width, plain.width);
    // Equal advances keep the text layout the same whichever synthetic style is on.
    EXPECT_EQ(plain.advance, italic.advance);
    EXPECT_EQ(plain.advance, bold.advance);
}

TEST_F(FontFaces, RenderingModesChooseTheLoadFlags)
{
    struct Row
    {
        int size, mode, flags;
    };
    // Mode 3 depends on the size: 4 and below give monochrome, 5 and above the unhinted smooth
    // flags, so the rows test both sides of that step.
    const Row rows[] = {{16, 0, FT_LOAD_NO_HINTING}, {16, 1, FT_LOAD_DEFAULT}, {16, 2, int(FT_LOAD_TARGET_MONO)},
                        {4, 3, int(FT_LOAD_TARGET_MONO)}, {5, 3, FT_LOAD_NO_HINTING}, {1, 3, int(FT_LOAD_TARGET_MONO)}};
    for (const Row& row : rows)
        EXPECT_EQ(row.flags, GetLoadTarget(row.size, row.mode)) << row.size << " " << row.mode;
    // Capture starts after the table, so the message checked below comes from the unknown mode 9,
    // which falls back to the flags of mode 0.
    LogMessageCapture log;
    EXPECT_EQ(FT_LOAD_NO_HINTING, GetLoadTarget(16, 9));
    EXPECT_EQ("Unknown font rendering mode.", log.Last());
}

TEST_F(FontFaces, MonochromeGlyphsComeOutAsZeroAnd255)
{
    Font* font = MakeDynamic(kDejaVuSans, {});
    // In turn, as a cache fills: each glyph's conversion reuses the buffer of
    // the one before, whose rows are wider than its own (row padding left).
    for (const std::pair<int, int>& sizeAndMode :
         {std::make_pair(32, 2), std::make_pair(11, 2), std::make_pair(9, 2), std::make_pair(4, 3)})
    {
        font->SetFontRenderingMode(sizeAndMode.second);
        const Glyph glyph = Rasterise(*font, 'W', sizeAndMode.first, 0);
        ASSERT_FALSE(glyph.rows.empty()) << sizeAndMode.first;
        bool sawZero = false, sawFull = false;
        for (uint8_t v : glyph.rows)
        {
            EXPECT_TRUE(v == 0 || v == 255) << int(v);
            sawZero = sawZero || v == 0;
            sawFull = sawFull || v == 255;
        }
        EXPECT_TRUE(sawFull);
        // A glyph of fewer than four pixels may be fully covered and have no zero at all.
        EXPECT_TRUE(sawZero || glyph.rows.size() < 4);
    }
    // The same mode as the last pair above but one size larger, where the glyph must turn from two
    // values to smooth greys.
    font->SetFontRenderingMode(3);
    const Glyph smooth = Rasterise(*font, 'W', 5, 0);
    bool sawGrey = false;
    for (uint8_t v : smooth.rows)
        sawGrey = sawGrey || (v != 0 && v != 255);
    EXPECT_TRUE(sawGrey);
}

TEST_F(FontFaces, GlyphMetricsFollowTheBitmapAndTheAscent)
{
    Font* font = MakeDynamic(kDejaVuSans, {});
    font->SetAscent(10);
    const Glyph glyph = Rasterise(*font, 'H', 20, 0);
    // The face's slot holds the glyph loaded last, so these checks must run before the space is
    // rasterised below.
    FT_Face face = font->GetDynamicFontData().FindFace(FontRef("DejaVu Sans", 0));
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(float(face->glyph->bitmap_left), glyph.vert.x);
    // The ascent set above is taken from the bitmap's top: a top of 15 would give y = 5.
    EXPECT_EQ(float(face->glyph->bitmap_top) - 10.0f, glyph.vert.y);
    // The height is negative because y points up and the rectangle starts at the top row.
    EXPECT_EQ(Rectf(glyph.vert.x, glyph.vert.y, float(glyph.width), -float(glyph.height)), glyph.vert);
    // FreeType gives the advance in 1/64 pixel, and it is rounded to whole pixels: 992 is 15.5 and
    // becomes 16.
    EXPECT_EQ(std::floor(float(face->glyph->metrics.horiAdvance) / 64.0f + 0.5f), glyph.advance);
    // A space has an advance and no rows.
    const Glyph space = Rasterise(*font, ' ', 20, 0);
    EXPECT_TRUE(space.rows.empty());
    EXPECT_GT(space.advance, 0.0f);
}

TEST_F(FontFaces, BytesFreeTypeRefusesLeaveTheFontWithoutOwnFace)
{
    Font* font = Make();
    font->SetConvertCase(kDynamicFont);
    // A family that is not expected to be installed, so that no other face can stand in for the
    // refused bytes.
    font->SetFontNames({"Nothing Such"});
    font->SetFontData(std::vector<char>(200, 'x'));
    LogMessageCapture log;
    font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(std::vector<std::string>{"Failed to load font from memory"}, log.Messages());
    EXPECT_EQ(0u, font->GetDynamicFontData().GetFaceCount());
    // With no face there is no family to put in front, so the names stay as they were set.
    EXPECT_EQ(std::vector<std::string>{"Nothing Such"}, font->GetFontNames());
}

TEST_F(FontFaces, ReplacedOrReloadedBytesCloseTheFacesThatReadThem)
{
    Font* font = MakeDynamic(kDejaVuSans, {});
    ASSERT_EQ(1u, font->GetDynamicFontData().GetFaceCount());
    // A FreeType memory face reads the caller's bytes in place, so the old face must be closed as
    // soon as they are replaced. New faces come only with the next AwakeFromLoad.
    font->SetFontData(ReadFontFile(kDejaVuSansBold));
    EXPECT_EQ(0u, font->GetDynamicFontData().GetFaceCount());
    font->AwakeFromLoad(kDidLoadFromDisk);
    // Two, as the bold file is entered both as bold and as regular; the plain file above gave one.
    EXPECT_EQ(2u, font->GetDynamicFontData().GetFaceCount());
    font->Reset();
    EXPECT_EQ(0u, font->GetDynamicFontData().GetFaceCount());
}
