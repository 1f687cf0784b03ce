// The text mesh cache: matching requests, collection after six unused
// frames, flushes, the entry's mesh, and cursor queries.

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Misc/FontServices.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/IMGUI/Tests/TextTestSupport.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"

namespace
{
// Tests set the frame by hand. The cache takes its counter as a plain function pointer, so the
// value has to live outside the fixture.
int gFrame = 0;
int TestFrame() { return gFrame; }

const ColorRGBA32 kWhite(255, 255, 255, 255);

class TextCache : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        // A skip in the base class ends only the base's SetUp, so the derived one has to check for
        // it before it goes on.
        if (IsSkipped())
            return;
        gFrame = 0;
        TextMeshGenerator2::SetFrameCounter(&TestFrame);
    }
    // Settings other than these four are fixed, so two calls with equal arguments ask for the same
    // entry. The entry belongs to the cache; the tests leave the reference alone once a collection
    // or flush may have removed it.
    TextMeshGenerator2& Request(const char* utf8, int anchor = 0, ColorRGBA32 color = kWhite, float wrap = 0)
    {
        UTF16String text(utf8);
        return TextMeshGenerator2::Get(text, font, anchor, 0, wrap, 4, 1, false, true, color);
    }
};

TEST_F(TextCache, RequestsMatchOnEverySettingAndAnchorNineOnAnyAnchor)
{
    TextMeshGenerator2& first = Request("Hello", kMiddleCenter);
    // Equal addresses mean that the same entry came back. The later checks also need the first
    // entry to stay in place while others are added.
    EXPECT_EQ(&first, &Request("Hello", kMiddleCenter));
    EXPECT_EQ(1u, TextMeshGenerator2::GetEntryCount());

    EXPECT_NE(&first, &Request("Hello", kMiddleCenter, ColorRGBA32(255, 0, 0, 255))) << "colour alone makes another entry";
    EXPECT_NE(&first, &Request("Hellp", kMiddleCenter));
    EXPECT_NE(&first, &Request("Hello", kMiddleCenter, kWhite, 50));
    // The first entry, the red one, the changed text and the wrapped one.
    EXPECT_EQ(4u, TextMeshGenerator2::GetEntryCount());

    Request("Hello", kLowerRight);
    EXPECT_EQ(&first, &Request("Hello", kDontCare)) << "anchor 9 takes the first entry of any anchor";
    // The lower right entry made the fifth. The request with kDontCare found an existing entry and
    // added none.
    EXPECT_EQ(5u, TextMeshGenerator2::GetEntryCount());
    // A new entry made for anchor 9 stands at the upper left.
    TextMeshGenerator2& any = Request("new", kDontCare);
    EXPECT_EQ(&any, &Request("new", kUpperLeft));
}

TEST_F(TextCache, EntriesGoAfterSixFramesUnused)
{
    // Made in frame 3 but drawn in frame 10. If drawing did not renew the entry, the collection in
    // frame 15 would already remove it.
    gFrame = 3;
    TextMeshGenerator2& entry = Request("Hello");
    gFrame = 10;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    entry.RenderRaw(channels); // drawn in frame 10
    EXPECT_EQ(10, entry.GetLastUsedFrame());
    // Five frames after the last use the entry stays; in frame 16 it is six and the entry goes.
    gFrame = 15;
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(1u, TextMeshGenerator2::GetEntryCount());
    gFrame = 16;
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(0u, TextMeshGenerator2::GetEntryCount());
    EXPECT_EQ(16, Request("Hello").GetLastUsedFrame()) << "a collected entry is made again";
}

TEST_F(TextCache, EngineAndFontFlushesEmptyTheCache)
{
    Request("a");
    Request("b");
    ASSERT_NE(nullptr, GetPlayerSubsystemHooks().flushTextMeshes);
    GetPlayerSubsystemHooks().flushTextMeshes();
    EXPECT_EQ(0u, TextMeshGenerator2::GetEntryCount());

    // The cache is filled again so that the second hook has something to remove; the first one has
    // just emptied it.
    Request("a");
    ASSERT_NE(nullptr, GetFontServices().flushTextMeshes);
    GetFontServices().flushTextMeshes();
    EXPECT_EQ(0u, TextMeshGenerator2::GetEntryCount());
}

TEST_F(TextCache, TheEntryMeshHoldsPositionColourAndUvWithOneSubMeshPerMaterial)
{
    // 25 characters with the tags, so 4 × 25 + 4 = 104 vertices and 26 cursor positions. Only a
    // and b are drawn, which gives each sub-mesh a single quad of six indices.
    UTF16String text("a<material=1>b</material>");
    TextMeshGenerator2& entry = TextMeshGenerator2::Get(text, font, 0, 0, 0, 4, 1, true, true, kWhite);
    Mesh* mesh = entry.GetMesh();
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(13u, mesh->GetAvailableChannels());
    EXPECT_EQ(24u, mesh->GetVertexData().m_Streams[0].stride);
    EXPECT_EQ(uint32_t(4 * text.length + 4), mesh->GetVertexCount());
    ASSERT_EQ(2u, mesh->GetSubMeshCount());
    EXPECT_EQ(6u, mesh->GetSubMesh(0).indexCount);
    EXPECT_EQ(6u, mesh->GetSubMesh(1).indexCount);
    const Rectf bounds = entry.GetBounds();
    // The mesh stores half sizes, so its extent is doubled before the comparison.
    EXPECT_EQ(bounds.width, 2 * mesh->GetBounds().m_Extent.x);
    EXPECT_EQ(bounds.height, 2 * mesh->GetBounds().m_Extent.y);
    EXPECT_EQ(size_t(text.length + 1), entry.GetCursorPositions().size());
}

TEST_F(TextCache, CursorPositionsClampTheIndex)
{
    TextMeshGenerator2& entry = Request("Hello");
    const Rectf rect(10, 20, 100, 50);
    const std::vector<Vector2f>& positions = entry.GetCursorPositions();
    // Cursor positions are relative to the corner of the rectangle. Indices below 0 use the first
    // position, and those beyond the text use the last one, 5, after the o.
    struct Row
    {
        int index;
        size_t expected;
    } rows[] = {{-3, 0}, {0, 0}, {2, 2}, {5, 5}, {99, 5}};
    for (const Row& row : rows)
        EXPECT_EQ(Vector2f(10 + positions[row.expected].x, 20 + positions[row.expected].y), entry.GetCursorPosition(rect, row.index))
            << row.index;

    const std::string longText(20000, 'a');
    TextMeshGenerator2& longEntry = Request(longText.c_str());
    // 17000 lies within the 20000 characters of the string but past those that were laid out, so
    // the limit decides here and not the length of the text.
    EXPECT_EQ(longEntry.GetCursorPositions()[kMaxTextCharacters], longEntry.GetCursorPosition(Rectf(0, 0, 0, 0), 17000))
        << "indices past the 16-bit limit stop at its last character";
}

TEST_F(TextCache, CursorIndexAtAPointFindsTheNearestPositionOnItsLine)
{
    TextMeshGenerator2& entry = Request("ab\ncd");
    const Rectf rect(0, 0, 200, 100);
    const std::vector<Vector2f>& p = entry.GetCursorPositions();
    const float line = kTestLineSpacing;
    // Positions 0 to 2 are on the first line and 3 to 5 on the second. Far right of the first line
    // the answer is 2, in front of the line break, not 3, which already starts the next line. The
    // last row lies one pixel past the middle between 3 and 4, so 4 is nearer.
    struct Row
    {
        Vector2f point;
        int index;
    } rows[] = {
        {Vector2f(-50, 5), 0},                 // left of the first line
        {Vector2f(1000, 5), 2},                // right of the first line: its last position
        {Vector2f(-50, line + 5), 3},          // left of the second line
        {Vector2f(1000, line + 5), 5},         // right of the last position of all
        {Vector2f(p[1].x + 1, 5), 1},          // just past a position
        {Vector2f((p[3].x + p[4].x) / 2 + 1, line + 5), 4},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.index, entry.GetCursorIndexAtPosition(rect, row.point)) << row.point.x << ", " << row.point.y;
}
} // namespace
