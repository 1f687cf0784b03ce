// The font's stored form: the current version read back byte for byte, the
// table a dynamic font never stores, and the layouts of older files (grid
// fonts, records without an advance, the old line spacing).

#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"
#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
typedef std::vector<std::uint8_t> Bytes;

// A reference as the in-memory transfers store it: the instance ID as the file ID.
struct StoredRef
{
    // Both 0 is the null reference, which is what a font without a texture stores.
    int fileID = 0;
    int pathID = 0;
    const char* typeName;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

// The same Transfer describes the type tree and writes the bytes, so the two agree for each
// version. The version is a template argument because it decides which fields a record has.
template<int kVersion>
struct OldCharacterInfo
{
    unsigned index = 0;
    Rectf uv, vert;
    float width = 0;
    bool flipped = false;
    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(kVersion);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        // Records of version 1 end up without this field in the tree as well as in the data, which
        // leaves the reader to find an advance elsewhere.
        if (kVersion >= 2)
            transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        // The bool takes one byte and is padded to four. A record of version 2 has 4 + 16 + 16 + 4
        // + 4 = 44 bytes.
        transfer.Align();
    }
};

// The fields of a version 1 to 3 font that the reader converts.
template<int kCharacterVersion>
struct OldFont
{
    // A member and not a template argument, so a test can choose the font's version apart from
    // that of its records.
    int version = 3;
    std::string name = "old";
    int asciiStartOffset = 0;
    float lineSpacing = 2;
    std::vector<OldCharacterInfo<kCharacterVersion>> rects;
    StoredRef texture;
    float pixelScale = 0.1f;
    bool gridFont = false;
    int countX = 0, countY = 0;
    std::vector<std::pair<int, float>> perCharacterKerning;
    float fontSize = 0;
    static const char* GetTypeString() { return "Font"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(rects, "m_CharacterRects");
        transfer.TransferWithTypeString(texture, "m_Texture", "PPtr<Texture>");
        transfer.Transfer(pixelScale, "m_PixelScale");
        transfer.Transfer(gridFont, "m_GridFont");
        transfer.Align();
        // The counts and the kerning are stored just for grid fonts. Set the flag before the tree
        // is made: tree and bytes both come from this object and must take the same branch.
        if (gridFont)
        {
            transfer.Transfer(countX, "m_FontCountX");
            transfer.Transfer(countY, "m_FontCountY");
            transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
        }
        transfer.Transfer(fontSize, "m_FontSize");
    }
};

// Plays an old file: the legacy struct yields a type tree and its bytes, and the target object
// then reads them through SafeBinaryRead, which uses the tree to find and convert the fields. The
// target is not awakened, so a test can look at the state between reading and AwakeFromLoad.
template<class Legacy>
void ReadOld(Object& into, Legacy& legacy)
{
    TypeTree tree;
    GenerateTypeTreeOf(legacy, tree, 0);
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    SerializeTraits<Legacy>::Transfer(legacy, writer);
    // The writer is cached, so the bytes are complete only after this call. The ASSERT leaves this
    // helper but not the test that called it.
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(tree, 0, bytes.size(), 0).InitRead(source, 0, bytes.size());
    into.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

class FontStoredForm : public FontTest
{
protected:
    Font* MakeBaked()
    {
        Font* font = Make();
        // The font is marked dynamic just while its names are set. Convert case 0 then makes it a
        // baked font again, whose character table is stored.
        font->SetConvertCase(kDynamicFont);
        font->SetFontNames({"One", "Two"});
        font->SetConvertCase(0);
        font->SetName("baked");
        font->SetAsciiStartOffset(32);
        font->SetFontSize(13);
        font->SetAscent(11.5f);
        font->SetLineSpacing(15);
        Font::CharacterInfo info;
        info.index = 33;
        // These fractions are exact in binary and differ from each other, so swapped fields show
        // up and comparisons need no tolerance.
        info.uv = Rectf(0.5f, 0.25f, 0.125f, -0.0625f);
        info.vert = Rectf(1, -2, 7, -9);
        info.width = 8;
        info.flipped = true;
        font->SetCharacterRects({info});
        font->GetKerningValues().push_back(std::make_pair(Font::KerningPair('A', 'V'), -1.5f));
        font->SetFontData(std::vector<char>{'a', 'b', 'c'});
        // The font is its own fallback, which gives a reference with a real instance ID without a
        // second object.
        font->GetFallbackFonts().push_back(PPtr<Font>(font->GetInstanceID()));
        // Just a number that has to survive storing; the tests that use this font compare the ID
        // and do not follow it.
        font->SetTexturePtr(PPtr<Tovix::Texture>(1234));
        font->SetFontRenderingMode(2);
        return font;
    }
};
} // namespace

TEST_F(FontStoredForm, CurrentVersionReadsBackByteForByte)
{
    Font* font = MakeBaked();
    const Bytes bytes = WriteStreamedObject(*font);
    Font* copy = Make();
    ReadStreamedObject(*copy, bytes);
    // Comparing a second write covers the fields that have no check of their own. The values below
    // catch what it cannot: a field lost in the first write would be missing from both.
    EXPECT_EQ(bytes, WriteStreamedObject(*copy));
    EXPECT_EQ(13, copy->GetFontSize());
    EXPECT_EQ(1u, copy->GetCharacterRects().size());
    EXPECT_TRUE(copy->GetCharacterRects()[0].flipped);
    EXPECT_EQ((std::vector<std::string>{"One", "Two"}), copy->GetFontNames());
    EXPECT_EQ(1234, copy->GetTexturePtr().GetInstanceID());

    // The size is stored as a float and read back truncated.
    TypeTree tree;
    GenerateTypeTree(*font, tree, 0);
    EXPECT_EQ(4, tree.m_Version);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(child.m_Name + ":" + child.m_Type);
    // Names, types and order are the stored layout of version 4. A field that is added, renamed or
    // moved changes this list and with it what existing files mean.
    const std::vector<std::string> expected = {
        "m_Name:string", "m_AsciiStartOffset:int", "m_Kerning:float", "m_LineSpacing:float", "m_CharacterSpacing:int",
        "m_CharacterPadding:int", "m_ConvertCase:int", "m_DefaultMaterial:PPtr<Material>", "m_CharacterRects:vector",
        "m_Texture:PPtr<Texture>", "m_KerningValues:map", "m_PixelScale:float", "m_FontData:vector", "m_FontSize:float",
        "m_Ascent:float", "m_DefaultStyle:unsigned int", "m_FontNames:vector", "m_FallbackFonts:vector", "m_FontRenderingMode:int"};
    EXPECT_EQ(expected, fields);
}

TEST_F(FontStoredForm, DynamicFontsStoreNoTableAndReadersDropAStoredOne)
{
    Font* baked = MakeBaked();
    const Bytes withTable = WriteStreamedObject(*baked);
    baked->SetConvertCase(kDynamicFont);
    const Bytes dynamic = WriteStreamedObject(*baked);
    EXPECT_EQ(withTable.size() - 44, dynamic.size()); // the count stays, its one 44-byte record goes

    // The table of a file that holds one while marked dynamic is dropped.
    baked->SetConvertCase(7);
    const Bytes marked = WriteStreamedObject(*baked);
    baked->SetConvertCase(kDynamicFont + 0x100);
    const Bytes other = WriteStreamedObject(*baked);
    size_t at = 0;
    while (at < marked.size() && marked[at] == other[at])
        ++at;
    Bytes tampered = marked;
    const int32_t dynamicMark = kDynamicFont;
    // The first difference may be in any of the integer's four bytes, so the offset is rounded
    // down to a multiple of 4: 42 becomes 40. Overwriting it gives a dynamic font with a table,
    // which the writer itself does not produce.
    std::memcpy(&tampered[at & ~size_t(3)], &dynamicMark, 4);
    Font* read = Make();
    ReadStreamedObject(*read, tampered);
    EXPECT_TRUE(read->IsDynamic());
    EXPECT_TRUE(read->GetCharacterRects().empty());
}

TEST_F(FontStoredForm, VersionThreeGridOfSixteenBySixteenTilesFromTheTop)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 0));
    OldFont<2> old;
    old.gridFont = true;
    old.countX = old.countY = 16;
    old.asciiStartOffset = 32;
    // A key is a character, and its cell is the key minus the start offset: 32 + 17 is cell 17.
    // The key 5 would be cell -27, which does not exist.
    old.perCharacterKerning = {{32 + 17, 0.5f}, {32 + 17, 0.75f}, {5, 0.25f}};
    old.texture.fileID = texture->GetInstanceID();
    old.lineSpacing = 1;
    Font* font = Make();
    ReadOld(*font, old);

    const Font::CharacterInfos& rects = font->GetCharacterRects();
    ASSERT_EQ(256u, rects.size());
    // Reading leaves the column count as a negative scale, which marks the font as not yet
    // converted. AwakeFromLoad, where the texture can be asked for its width, turns it into 16 /
    // 256 = 1/16.
    EXPECT_EQ(-16.0f, font->GetPixelScale());
    EXPECT_EQ(Rectf(0, 1 - 0.0625f, 0.0625f, 0.0625f), rects[0].uv);
    // Cell 17 is column 1, row 1. Rows count from the top while v runs upwards, so its lower edge
    // is 1 - 2/16 = 0.875.
    EXPECT_EQ(Rectf(0.0625f, 1 - 0.125f, 0.0625f, 0.0625f), rects[17].uv);
    EXPECT_EQ(Rectf(0.9375f, 0, 0.0625f, 0.0625f), rects[255].uv);
    EXPECT_EQ(0.75f, rects[17].width); // the last kerning pair of the character wins
    EXPECT_EQ(1.0f, rects[5].width);    // 5 is below the offset: character 5 is no cell

    font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1.0f / 16.0f, font->GetPixelScale());
    EXPECT_EQ(Rectf(0, 0, 16, -16), font->GetCharacterRects()[200].vert); // one cell of 256 / 16 texels
    // Advances and line spacing are stored in cells and converted to pixels of 16 per cell: 0.75 *
    // 16 = 12, and a spacing of 1 becomes 16.
    EXPECT_EQ(12.0f, font->GetCharacterRects()[17].width);
    EXPECT_EQ(16.0f, font->GetLineSpacing());
}

// An old grid font whose texture is only its default material's main texture
// converts by that texture's width, as one with a texture of its own does.
TEST_F(FontStoredForm, AGridFontWithItsTextureOnItsMaterialConvertsByThatTexture)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 0));
    Tovix::Material* material = Make<Tovix::Material>();
    // As a stored material holds it: in its saved properties.
    material->GetSavedProperties().m_TexEnvs[Tessaline::MakeFastPropertyName("_MainTex")].m_Texture = PPtr<Tovix::Texture>(texture);
    OldFont<2> old;
    old.gridFont = true;
    old.countX = old.countY = 16;
    old.asciiStartOffset = 32;
    old.lineSpacing = 1;
    Font* font = Make();
    ReadOld(*font, old);
    // The old layout written here has no material field, so the material is set after reading. It
    // has to be there before AwakeFromLoad, which does the conversion.
    font->SetMaterialPtr(PPtr<Material>(material->GetInstanceID()));
    font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1.0f / 16.0f, font->GetPixelScale());
    EXPECT_EQ(16.0f, font->GetLineSpacing());
}

// A stored scale so small that its conversion has no finite inverse converts
// as a font without texture does: scale 1.
TEST_F(FontStoredForm, AGridScaleWithoutAFiniteInverseConvertsAsScaleOne)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 0));
    // The inverse of 1e-40 is 1e40, beyond the largest float of about 3.4e38. The inverse of 1e-38
    // would still fit, but divided by the 256 texels the scale is about 3.9e-41, whose inverse
    // does not. The second value therefore tests the converted scale and not the stored one.
    for (const float stored : {-1e-40f, -1e-38f})
    {
        OldFont<2> old;
        old.pixelScale = stored;
        old.texture.fileID = texture->GetInstanceID();
        OldCharacterInfo<2> record;
        old.rects.push_back(record);
        Font* font = Make();
        ReadOld(*font, old);
        font->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(1.0f, font->GetPixelScale()) << stored;
        ASSERT_EQ(1u, font->GetCharacterRects().size());
        // The record was stored with zeros throughout, so this quad of one unit comes from the
        // conversion alone.
        EXPECT_EQ(Rectf(0, 0, 1, -1), font->GetCharacterRects()[0].vert) << stored;
        EXPECT_TRUE(std::isfinite(font->GetLineSpacing())) << stored;
    }
}

TEST_F(FontStoredForm, GridCountsOutsideOneTo256AreRefused)
{
    // One bad count is enough, whichever side it is on. The last pair would ask for 10 billion
    // cells, more than a 32-bit count can hold.
    for (const std::pair<int, int>& counts : {std::make_pair(0, 16), std::make_pair(16, -1), std::make_pair(100000, 100000)})
    {
        OldFont<2> old;
        old.gridFont = true;
        old.countX = counts.first;
        old.countY = counts.second;
        Font* font = Make();
        LogMessageCapture log;
        ReadOld(*font, old);
        EXPECT_TRUE(font->GetCharacterRects().empty()) << counts.first << " x " << counts.second;
        // The scale keeps its stored positive value, so the font is not marked for conversion and
        // AwakeFromLoad leaves it alone.
        EXPECT_EQ(0.1f, font->GetPixelScale());
        ASSERT_EQ(1u, log.Count());
        EXPECT_NE(std::string::npos, log.Last().find("1 to 256 are allowed")) << log.Last();
        font->AwakeFromLoad(kDidLoadFromDisk); // no grid conversion, no division
        EXPECT_EQ(0.1f, font->GetPixelScale());
    }
}

TEST_F(FontStoredForm, VersionOneAddsOneToLineSpacingAndOldRecordsAdvanceByTheirWidth)
{
    OldFont<1> old;
    old.version = 1;
    old.lineSpacing = 2.5f;
    old.fontSize = 12.9f;
    OldCharacterInfo<1> record;
    record.index = 7;
    record.vert = Rectf(0, 0, 6, -10);
    old.rects.push_back(record);
    Font* font = Make();
    // The spacing becomes 2.5 + 1 = 3.5 and the size 12.9 is cut to 12. The record has no advance,
    // so it gets the width of its quad, 6.
    ReadOld(*font, old);
    EXPECT_EQ(3.5f, font->GetLineSpacing());
    EXPECT_EQ(12, font->GetFontSize());
    ASSERT_EQ(1u, font->GetCharacterRects().size());
    EXPECT_EQ(6.0f, font->GetCharacterRects()[0].width);

    // The same spacing in a font of version 2 stays 2.5: the added 1 belongs to version 1 alone.
    OldFont<2> current;
    current.version = 2;
    current.lineSpacing = 2.5f;
    Font* second = Make();
    ReadOld(*second, current);
    EXPECT_EQ(2.5f, second->GetLineSpacing());
}

// A stored metric that is not finite or beyond the font's range takes its
// default, and a character or kerning pair holding one is dropped: text
// measured over them would come out infinite.
TEST_F(FontStoredForm, StoredMetricsOutOfRangeAreRepairedAndTheirCharactersDropped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each row names one damaged value and the full state expected after reading, so harm to a
    // neighbouring value shows too. The value 3e38 is finite and still has to be refused, which a
    // test for NaN and infinity alone would miss. The lambdas capture nothing and so convert to
    // plain function pointers; those for characters change a copy of the table and set it back.
    struct Row
    {
        const char* name;
        void (*damage)(Font&, float);
        float value;
        size_t characters, pairs;
        float lineSpacing, kerning, pixelScale, ascent;
    } rows[] = {
        {"control", [](Font&, float) {}, 0, 1, 1, 15, 1, 0.1f, 11.5f},
        {"width NaN", [](Font& f, float v) { auto t = f.GetCharacterRects(); t[0].width = v; f.SetCharacterRects(t); }, nan, 0, 1, 15, 1, 0.1f, 11.5f},
        {"width 3e38", [](Font& f, float v) { auto t = f.GetCharacterRects(); t[0].width = v; f.SetCharacterRects(t); }, 3e38f, 0, 1, 15, 1, 0.1f, 11.5f},
        {"quad +inf", [](Font& f, float v) { auto t = f.GetCharacterRects(); t[0].vert.height = v; f.SetCharacterRects(t); }, inf, 0, 1, 15, 1, 0.1f, 11.5f},
        {"texture rectangle -3e38", [](Font& f, float v) { auto t = f.GetCharacterRects(); t[0].uv.x = v; f.SetCharacterRects(t); }, -3e38f, 0, 1, 15, 1, 0.1f, 11.5f},
        {"kerning pair NaN", [](Font& f, float v) { f.GetKerningValues()[0].second = v; }, nan, 1, 0, 15, 1, 0.1f, 11.5f},
        {"line spacing 3e38", [](Font& f, float v) { f.SetLineSpacing(v); }, 3e38f, 1, 1, 0.1f, 1, 0.1f, 11.5f},
        {"kerning -inf", [](Font& f, float v) { f.SetKerning(v); }, -inf, 1, 1, 15, 1, 0.1f, 11.5f},
        {"pixel scale NaN", [](Font& f, float v) { f.SetPixelScale(v); }, nan, 1, 1, 15, 1, 0.1f, 11.5f},
        {"ascent 1e20", [](Font& f, float v) { f.SetAscent(v); }, 1e20f, 1, 1, 15, 1, 0.1f, 0},
    };
    for (const Row& row : rows)
    {
        Font* font = MakeBaked();
        // The damage is done before writing, so the bytes hold the bad value and the repair has to
        // happen in the reader.
        row.damage(*font, row.value);
        const Bytes bytes = WriteStreamedObject(*font);
        Font* read = Make();
        LogMessageCapture log;
        ReadStreamedObject(*read, bytes);
        EXPECT_EQ(row.characters, read->GetCharacterRects().size()) << row.name;
        EXPECT_EQ(row.pairs, read->GetKerningValues().size()) << row.name;
        EXPECT_EQ(row.lineSpacing, read->GetLineSpacing(0)) << row.name;
        EXPECT_EQ(row.kerning, read->GetKerning()) << row.name;
        EXPECT_EQ(row.pixelScale, read->GetPixelScale()) << row.name;
        EXPECT_EQ(row.ascent, read->GetAscent()) << row.name;
        // For kerning and pixel scale the default equals the undamaged value, 1 and 0.1, so there
        // the message helps to show that the bad value was noticed. The capture starts after the
        // write and counts what reading logs.
        EXPECT_EQ(std::string(row.name) == "control" ? 0u : 1u, log.Count()) << row.name;
    }
}
