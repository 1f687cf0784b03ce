// The 3D text component: defaults, its stored form in both byte orders,
// regeneration on real changes only, placement by anchor and scale, the
// hand-over to a mesh renderer added later, and a missing font.

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/IMGUI/Tests/TextTestSupport.h"
#include "Runtime/IMGUI/TextLayoutLimits.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

namespace
{
// Holds instance IDs and not pointers, so a record can still be compared after its objects are
// gone.
struct HandOver
{
    int renderer = 0;
    int mesh = 0;
};
// The hook is a free function, so its records live outside the fixture, which clears them for each
// test.
std::vector<HandOver> gHandOvers;

// Gets one call for each mesh handed to a renderer. With a renderer present, the number of records
// therefore tells how often the text was regenerated.
void RecordHandOver(Tovix::Component& renderer, PPtr<Mesh> mesh)
{
    gHandOvers.push_back({renderer.GetInstanceID(), mesh.GetInstanceID()});
}

// The stored fields in stream order, written here so that a byte-swapped
// stream can be made (the component writes only the native order).
struct StoredRef
{
    int fileID = 0, pathID = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};
// The default values equal those the round-trip test sets on a real component, so the two streams
// can be compared byte for byte. The order in Transfer is the layout: a field added to or moved in
// the component must change here as well.
struct StoredTextMesh
{
    StoredRef gameObject;
    std::string text = "stored";
    float offsetZ = 1.5f, characterSize = 2, lineSpacing = 1.25f;
    // Two bytes each, so the pair fills four and the float after it needs no padding.
    int16_t anchor = kMiddleLeft, alignment = kRight;
    float tabSize = 8;
    int fontSize = 18, fontStyle = 2;
    bool richText = false;
    StoredRef font;
    ColorRGBA32 color = ColorRGBA32(1, 2, 3, 4);
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(text, "m_Text");
        // Text can have any length, so padding brings the next float back to its boundary.
        transfer.Align();
        transfer.Transfer(offsetZ, "m_OffsetZ");
        transfer.Transfer(characterSize, "m_CharacterSize");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(anchor, "m_Anchor");
        transfer.Transfer(alignment, "m_Alignment");
        transfer.Transfer(tabSize, "m_TabSize");
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(fontStyle, "m_FontStyle");
        transfer.Transfer(richText, "m_RichText");
        // The bool takes one byte; three bytes of padding follow before the font reference.
        transfer.Align();
        transfer.Transfer(font, "m_Font");
        transfer.Transfer(color, "m_Color");
    }
};

template<bool kSwap, class T> std::vector<uint8_t> Write(T& from)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<kSwap> writer;
    writer.Init(kSwap ? kSwapEndianess : 0).InitWrite(sink);
    if constexpr (std::is_base_of_v<Object, T>)
        from.VirtualRedirectTransfer(writer);
    else
        from.Transfer(writer);
    // Writing is completed before the vector is returned, so that it holds the whole stream.
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// Reads a stream into an existing component. kSwap must match the value it was written with.
template<bool kSwap> void Read(TextMesh& into, const std::vector<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<kSwap> reader;
    reader.Init(kSwap ? kSwapEndianess : 0).InitRead(source, 0, bytes.size());
    into.VirtualRedirectTransfer(reader);
    // The reader must end exactly at the last byte. Ending elsewhere means that the component and
    // the stream disagree on the layout, even if the values look right.
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
}

// Text meshes here live on game objects, which this fixture owns and destroys. Objects created
// with Make belong to the base fixtures.
class TextMeshTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself. TearDown still runs after a skip and then finds no objects.
        if (IsSkipped())
            return;
        gHandOvers.clear();
        SetTextMeshRendererHook(&RecordHandOver);
    }
    void TearDown() override
    {
        // The game objects go before the base TearDown, while the font their text meshes refer to
        // is still there.
        for (Tovix::GameObject* go : objects)
            DestroyHierarchy(*go);
        objects.clear();
        // Removed so that later tests do not write into these records.
        SetTextMeshRendererHook(nullptr);
        TextTest::TearDown();
    }
    // An active game object holding a text mesh in the test font, and a renderer when asked.
    TextMesh& MakeTextMesh(bool withRenderer, const char* text = "Hello")
    {
        Tovix::GameObject& go = NewGameObject("text", nullptr, withRenderer);
        objects.push_back(&go);
        // The renderer goes in before the text mesh, so it is already there to receive the mesh
        // when the font and text are set.
        if (withRenderer)
            go.AddComponentInternal(static_cast<Tovix::Component*>(Object::Produce(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault)));
        TextMesh* textMesh = static_cast<TextMesh*>(Object::Produce(ClassID(TextMesh), 0, kMemBaseObject, kCreateObjectDefault));
        textMesh->Reset();
        go.AddComponentInternal(textMesh);
        // These two setters can already cause hand-overs when there is a renderer. Tests that
        // count them must clear the records first.
        textMesh->SetFont(PPtr<Font>(font));
        textMesh->SetText(text);
        return *textMesh;
    }
    // Returns a copy, which stays valid for comparison after a setter has regenerated the mesh.
    static std::vector<Vector3f> Vertices(TextMesh& textMesh)
    {
        // Sized beforehand because ExtractVertexArray writes through a bare pointer.
        std::vector<Vector3f> out(textMesh.GetMesh()->GetVertexCount());
        textMesh.GetMesh()->ExtractVertexArray(out.data());
        return out;
    }

    std::vector<Tovix::GameObject*> objects;
};

TEST_F(TextMeshTest, ConstructionAndResetGiveTheLayoutDefaults)
{
    TextMesh* textMesh = Make<TextMesh>();
    EXPECT_EQ("", textMesh->GetText());
    // Instance ID 0 stands for no font assigned.
    EXPECT_EQ(0, textMesh->GetFontPtr().GetInstanceID());
    EXPECT_EQ(kUpperLeft, textMesh->GetAnchor());
    EXPECT_EQ(kLeft, textMesh->GetAlignment());
    EXPECT_EQ(1, textMesh->GetCharacterSize());
    EXPECT_EQ(1, textMesh->GetLineSpacing());
    EXPECT_EQ(4, textMesh->GetTabSize());
    EXPECT_EQ(0, textMesh->GetOffsetZ());
    EXPECT_EQ(0, textMesh->GetFontSize());
    EXPECT_EQ(0, textMesh->GetFontStyle());
    EXPECT_TRUE(textMesh->GetRichText());
    // Opaque white, all four channels at 255.
    EXPECT_EQ(0xffffffffu, textMesh->GetColor().GetUInt32());
    EXPECT_EQ(GetBuiltinDefaultFont(), textMesh->GetFont()) << "no font: the built-in one";

    // Reset brings back the layout settings and keeps the text and look.
    textMesh->SetText("kept");
    textMesh->SetFontSize(20);
    textMesh->SetAnchor(kLowerRight);
    textMesh->SetCharacterSize(3);
    // Of the four values just changed, this second Reset must restore the anchor and character
    // size and leave the text and font size.
    textMesh->Reset();
    EXPECT_EQ("kept", textMesh->GetText());
    EXPECT_EQ(20, textMesh->GetFontSize());
    EXPECT_EQ(kUpperLeft, textMesh->GetAnchor());
    EXPECT_EQ(1, textMesh->GetCharacterSize());
}

TEST_F(TextMeshTest, StoredFormRoundTripsInBothByteOrders)
{
    TextMesh* source = Make<TextMesh>();
    source->SetText("stored");
    source->SetAnchor(kMiddleLeft);
    source->SetAlignment(kRight);
    source->SetOffsetZ(1.5f);
    source->SetCharacterSize(2);
    source->SetLineSpacing(1.25f);
    source->SetTabSize(8);
    source->SetFontSize(18);
    source->SetFontStyle(2);
    source->SetRichText(false);
    source->SetColor(ColorRGBA32(1, 2, 3, 4));

    // Shared by both byte orders, so that the same values are demanded of each; the label tells
    // which one failed.
    const auto check = [](TextMesh& read, const char* order) {
        EXPECT_EQ("stored", read.GetText()) << order;
        EXPECT_EQ(kMiddleLeft, read.GetAnchor()) << order;
        EXPECT_EQ(kRight, read.GetAlignment()) << order;
        EXPECT_EQ(1.5f, read.GetOffsetZ()) << order;
        EXPECT_EQ(2, read.GetCharacterSize()) << order;
        EXPECT_EQ(1.25f, read.GetLineSpacing()) << order;
        EXPECT_EQ(8, read.GetTabSize()) << order;
        EXPECT_EQ(18, read.GetFontSize()) << order;
        EXPECT_EQ(2, read.GetFontStyle()) << order;
        EXPECT_FALSE(read.GetRichText()) << order;
        const ColorRGBA32 c = read.GetColor();
        // Red and alpha are the two ends of the colour. Were its bytes reversed, they would read 4
        // and 1.
        EXPECT_EQ(1, c.r) << order;
        EXPECT_EQ(4, c.a) << order;
    };

    // From the end: colour 4, font 8, rich text 1 + 3, style, size and tab
    // size 4 each, then alignment and, before it, the anchor.
    const std::vector<uint8_t> plain = Write<false>(*source);
    StoredTextMesh stored;
    ASSERT_EQ(Write<false>(stored), plain) << "the stand-in writes the component's layout";
    const size_t n = plain.size();
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), std::vector<uint8_t>(plain.end() - 4, plain.end()));
    // The fields after the alignment take 4 + 8 + 4 + 4 + 4 + 4 = 28 bytes. The alignment
    // therefore starts at n - 30 and the anchor at n - 32, with the low byte first in native
    // order.
    EXPECT_EQ(3, plain[n - 32]) << "anchor first";
    EXPECT_EQ(2, plain[n - 30]);
    TextMesh* plainRead = Make<TextMesh>();
    Read<false>(*plainRead, plain);
    check(*plainRead, "plain");

    const std::vector<uint8_t> swapped = Write<true>(stored);
    // Swapping reorders bytes within a value and never changes the length.
    ASSERT_EQ(n, swapped.size());
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), std::vector<uint8_t>(swapped.end() - 4, swapped.end())) << "colour never swapped";
    // With the high byte first, the low byte of each two-byte value lies one place later: n - 31
    // for the anchor and n - 29 for the alignment.
    EXPECT_EQ(3, swapped[n - 31]);
    EXPECT_EQ(2, swapped[n - 29]);
    TextMesh* swappedRead = Make<TextMesh>();
    Read<true>(*swappedRead, swapped);
    check(*swappedRead, "swapped");
}

TEST_F(TextMeshTest, SettersRegenerateOnlyOnAChangeAndNaNAlways)
{
    // The renderer is needed here, since regeneration is seen only through hand-overs.
    TextMesh& textMesh = MakeTextMesh(true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Rows run in order on one text mesh, so each change stays in force for the rows after it.
    // Most "same" actions therefore read the current value back instead of naming one; the rich
    // text row relies on the default, true.
    struct Row
    {
        const char* name;
        std::function<void()> same, changed;
    } rows[] = {
        {"text", [&] { textMesh.SetText(textMesh.GetText()); }, [&] { textMesh.SetText("Other"); }},
        {"font", [&] { textMesh.SetFont(PPtr<Font>(font)); }, [&] { textMesh.SetFont(PPtr<Font>(MakeTextFont())); }},
        {"anchor", [&] { textMesh.SetAnchor(textMesh.GetAnchor()); }, [&] { textMesh.SetAnchor(kLowerRight); }},
        {"alignment", [&] { textMesh.SetAlignment(textMesh.GetAlignment()); }, [&] { textMesh.SetAlignment(kCenter); }},
        {"character size", [&] { textMesh.SetCharacterSize(textMesh.GetCharacterSize()); }, [&] { textMesh.SetCharacterSize(nan); }},
        {"offset", [&] { textMesh.SetOffsetZ(textMesh.GetOffsetZ()); }, [&] { textMesh.SetOffsetZ(2); }},
        {"line spacing", [&] { textMesh.SetLineSpacing(textMesh.GetLineSpacing()); }, [&] { textMesh.SetLineSpacing(2); }},
        {"tab size", [&] { textMesh.SetTabSize(textMesh.GetTabSize()); }, [&] { textMesh.SetTabSize(nan); }},
        {"rich text", [&] { textMesh.SetRichText(true); }, [&] { textMesh.SetRichText(false); }},
        {"colour", [&] { textMesh.SetColor(textMesh.GetColor()); }, [&] { textMesh.SetColor(ColorRGBA32(0, 0, 0, 255)); }},
        {"font size", [&] { textMesh.SetFontSize(textMesh.GetFontSize()); }, [&] { textMesh.SetFontSize(20); }},
        {"font style", [&] { textMesh.SetFontStyle(textMesh.GetFontStyle()); }, [&] { textMesh.SetFontStyle(1); }},
    };
    for (Row& row : rows)
    {
        // Clears what the row before left, so the counts below belong to this row alone.
        gHandOvers.clear();
        row.same();
        EXPECT_EQ(0u, gHandOvers.size()) << row.name;
        row.changed();
        // Not cleared after the "same" action, so exactly one record means the change regenerated
        // once and not once per affected part.
        EXPECT_EQ(1u, gHandOvers.size()) << row.name;
    }
    gHandOvers.clear();
    // The character size is already NaN from its row above, so both calls pass the value that is
    // stored. Since NaN compares unequal to itself, both count as changes.
    textMesh.SetCharacterSize(nan);
    textMesh.SetCharacterSize(nan);
    EXPECT_EQ(2u, gHandOvers.size()) << "NaN never equals";
}

TEST_F(TextMeshTest, AnchorsPlaceTheBlockOnTheOrigin)
{
    TextMesh& textMesh = MakeTextMesh(false, "Hello\nWorld");
    textMesh.SetAlignment(kCenter);
    textMesh.SetAnchor(kMiddleCenter);
    // The size of one font pixel in mesh units. It is the tolerance for x, where centring may
    // round to whole pixels; y is held to a much tighter one.
    const float k = textMesh.GetCharacterSize() * font->GetPixelScale();
    AABB box = textMesh.GetMesh()->GetBounds();
    EXPECT_NEAR(0, box.GetCenter().x, k) << "within one pixel of rounding";
    EXPECT_NEAR(0, box.GetCenter().y, 1e-5f);

    textMesh.SetAlignment(kLeft);
    textMesh.SetAnchor(kLowerRight);
    box = textMesh.GetMesh()->GetBounds();
    // With the lower right anchor, the right edge lies at x = 0 and the bottom edge at y = 0.
    EXPECT_NEAR(0, box.GetMax().x, 1e-5f);
    EXPECT_NEAR(0, box.GetMin().y, 1e-5f);
    // Y grows upwards. A block hanging below the origin would have its top, not its bottom, at 0.
    EXPECT_GT(box.GetMax().y, 0) << "the block stands above the origin";
}

TEST_F(TextMeshTest, CharacterSizeScalesWithThePixelScaleAndTheOffsetDoesNot)
{
    // Asserted first because the test is written for this scale.
    ASSERT_EQ(0.1f, font->GetPixelScale());
    TextMesh& textMesh = MakeTextMesh(false);
    // Taken before the setters below, as they replace the mesh contents.
    const std::vector<Vector3f> unit = Vertices(textMesh);
    textMesh.SetCharacterSize(2);
    textMesh.SetOffsetZ(1);
    const std::vector<Vector3f> scaled = Vertices(textMesh);
    ASSERT_EQ(unit.size(), scaled.size());
    ASSERT_FALSE(unit.empty());
    bool anyNonZero = false;
    for (size_t i = 0; i < unit.size(); ++i)
    {
        EXPECT_FLOAT_EQ(unit[i].x * 2, scaled[i].x) << i;
        EXPECT_FLOAT_EQ(unit[i].y * 2, scaled[i].y) << i;
        // The offset is 1 and the size 2, so a z of 2 would mean that the offset had been scaled
        // as well.
        EXPECT_EQ(1, scaled[i].z) << i;
        // Zero doubled is still zero, so without one x that differs from 0 the comparisons above
        // could pass on an empty layout.
        anyNonZero |= unit[i].x != 0;
    }
    EXPECT_TRUE(anyNonZero);
    // At size 1 a glyph x of n pixels lands at n × 0.1.
    const Vector2f pen = TextMeshGenerator2::Get(UTF16String("Hello"), font, 0, 0, 0, 4, 1, true, false, ColorRGBA32(255, 255, 255, 255))
                             .GetCursorPositions()[1];
    // The generator works in unscaled font pixels: the pen after the first letter has moved by
    // exactly the advance of 'H'. Pixel scale and character size come in later, when the mesh is
    // built.
    EXPECT_EQ(FreeTypeAdvance('H', kTestFontSize), pen.x);
}

TEST_F(TextMeshTest, AMeshRendererAddedLaterReceivesTheMesh)
{
    TextMesh& textMesh = MakeTextMesh(false);
    // Font and text are set by now, but without a renderer there is nobody to hand the mesh to.
    EXPECT_TRUE(gHandOvers.empty());
    Tovix::Component* renderer =
        static_cast<Tovix::Component*>(Object::Produce(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    // No setter of the text mesh follows; adding the component must be enough to cause the
    // hand-over.
    textMesh.GetGameObject().AddComponentInternal(renderer);
    // Asserted because the checks below index the first record. Exactly one also rules out a
    // repeated hand-over.
    ASSERT_EQ(1u, gHandOvers.size());
    EXPECT_EQ(renderer->GetInstanceID(), gHandOvers[0].renderer);
    EXPECT_EQ(textMesh.GetMesh()->GetInstanceID(), gHandOvers[0].mesh);
}

TEST_F(TextMeshTest, AMeshDestroyedElsewhereIsMadeAgain)
{
    TextMesh& textMesh = MakeTextMesh(true);
    Mesh* first = textMesh.GetMesh();
    // Kept now, because the pointer must not be used once the mesh is destroyed.
    const int firstID = first->GetInstanceID();
    DestroySingleObject(first); // as a clean-up of all objects may do before the component goes
    textMesh.SetText("again");
    ASSERT_NE(nullptr, textMesh.GetMesh());
    // A different ID shows a new mesh object, not the old one filled again.
    EXPECT_NE(firstID, textMesh.GetMesh()->GetInstanceID());
    EXPECT_GT(textMesh.GetMesh()->GetVertexCount(), 0u);
}

// Every vertex and both bounds corners of the text mesh.
bool MeshIsFinite(TextMesh& textMesh)
{
    Mesh& mesh = *textMesh.GetMesh();
    std::vector<Vector3f> vertices(mesh.GetVertexCount());
    mesh.ExtractVertexArray(vertices.data());
    // The bounds are checked on their own because finite vertices do not guarantee them: the
    // distance between 3e38 and -3e38 is 6e38, which overflows a float to infinity.
    return AllFinite(vertices.data(), vertices.size()) && IsFinite(mesh.GetBounds().GetCenter()) &&
           IsFinite(mesh.GetBounds().GetExtent());
}

TEST_F(TextMeshTest, StoredSizesSpacingsAndOffsetsOutOfRangeTakeTheirDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* name;
        float StoredTextMesh::*field;
        float value, expected;
        float (TextMesh::*read)() const;
    } rows[] = {
        {"character size NaN", &StoredTextMesh::characterSize, nan, 1, &TextMesh::GetCharacterSize},
        {"character size +inf", &StoredTextMesh::characterSize, inf, 1, &TextMesh::GetCharacterSize},
        {"character size 3e38", &StoredTextMesh::characterSize, 3e38f, 1, &TextMesh::GetCharacterSize},
        {"character size -FLT_MAX", &StoredTextMesh::characterSize, -FLT_MAX, 1, &TextMesh::GetCharacterSize},
        {"character size at the limit", &StoredTextMesh::characterSize, kMaxTextMeshCharacterSize, kMaxTextMeshCharacterSize,
         &TextMesh::GetCharacterSize},
        {"line spacing NaN", &StoredTextMesh::lineSpacing, nan, 1, &TextMesh::GetLineSpacing},
        {"line spacing -inf", &StoredTextMesh::lineSpacing, -inf, 1, &TextMesh::GetLineSpacing},
        {"line spacing FLT_MAX", &StoredTextMesh::lineSpacing, FLT_MAX, 1, &TextMesh::GetLineSpacing},
        {"line spacing at the limit", &StoredTextMesh::lineSpacing, -kMaxTextLineSpacing, -kMaxTextLineSpacing,
         &TextMesh::GetLineSpacing},
        {"offset NaN", &StoredTextMesh::offsetZ, nan, 0, &TextMesh::GetOffsetZ},
        {"offset +inf", &StoredTextMesh::offsetZ, inf, 0, &TextMesh::GetOffsetZ},
        {"offset FLT_MAX", &StoredTextMesh::offsetZ, FLT_MAX, 0, &TextMesh::GetOffsetZ},
        {"tab size NaN", &StoredTextMesh::tabSize, nan, 4, &TextMesh::GetTabSize},
        {"control", &StoredTextMesh::offsetZ, 2.5f, 2.5f, &TextMesh::GetOffsetZ},
    };
    for (const Row& row : rows)
    {
        // Made afresh for each row, so that a single field is out of range at a time.
        StoredTextMesh stored;
        stored.*row.field = row.value;
        // Two lines, so that the line spacing takes part in the layout and a bad one would reach
        // the vertices.
        stored.text = "Hello\nWorld";
        TextMesh* read = Make<TextMesh>();
        {
            LogMessageCapture log;
            Read<false>(*read, Write<false>(stored));
            // The replacement is expected after this call, which follows the read. A value is
            // judged once the whole stream is in.
            read->CheckConsistency();
            // A value that is kept logs nothing and a replaced one logs once. NaN is never equal
            // to the expected value and so counts as replaced. The rows at the limits expect no
            // message: the ranges include their ends, and the line spacing may be negative.
            EXPECT_EQ(row.value == row.expected ? 0 : 1, log.CountContaining("is not finite or out of range")) << row.name;
        }
        EXPECT_EQ(row.expected, (read->*row.read)()) << row.name;
        // The stored font reference is empty, so this is a change and makes the text mesh lay out
        // the values just read.
        read->SetFont(PPtr<Font>(font)); // lays the text out
        EXPECT_GT(read->GetMesh()->GetVertexCount(), 0u) << row.name;
        EXPECT_TRUE(MeshIsFinite(*read)) << row.name;
    }
}

// The ranges hold what they promise: the largest size at the largest spacing
// over many lines, placed by every anchor, stays finite.
TEST_F(TextMeshTest, TheLargestSizeAndSpacingOverManyLinesStayFinite)
{
    std::string lines;
    // Line positions add up, so 2000 lines carry the spacing far beyond what two lines would show.
    for (int i = 0; i < 2000; ++i)
        lines += "Wide line\n";
    TextMesh& textMesh = MakeTextMesh(false, lines.c_str());
    // Negative on purpose: the size is limited by magnitude, and a mirrored block must stay finite
    // too.
    textMesh.SetCharacterSize(-kMaxTextMeshCharacterSize);
    textMesh.SetLineSpacing(kMaxTextLineSpacing);
    textMesh.SetOffsetZ(kMaxTextMeshOffsetZ);
    // These three lie on a diagonal, so between them they cover left, centre and right as well as
    // top, middle and bottom. The first is already the default, so its mesh comes from the setters
    // above.
    for (short anchor : {kUpperLeft, kMiddleCenter, kLowerRight})
    {
        textMesh.SetAnchor(anchor);
        EXPECT_TRUE(MeshIsFinite(textMesh)) << anchor;
    }
}

TEST_F(TextMeshTest, WithoutAnyFontTheMeshStaysAsItWas)
{
    TextMesh& textMesh = MakeTextMesh(true);
    const uint32_t before = textMesh.GetMesh()->GetVertexCount();
    // With an empty mesh the comparisons below would hold without proving anything.
    ASSERT_GT(before, 0u);
    // The test process has no built-in resources, so a dangling font leaves no font at all.
    ASSERT_EQ(nullptr, GetBuiltinDefaultFont());
    // The ID names no object, so the reference is set but leads to no font. The old vertices must
    // stay and not be cleared.
    textMesh.SetFont(PPtr<Font>(123456789));
    EXPECT_EQ(before, textMesh.GetMesh()->GetVertexCount());
    textMesh.SetText("Longer text");
    // The new text has more letters than "Hello", so an unchanged count shows that the mesh was
    // not rebuilt.
    EXPECT_EQ(before, textMesh.GetMesh()->GetVertexCount());
}
} // namespace
