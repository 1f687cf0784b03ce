// Where a style places image and text inside its content rectangle, and the
// clip texture's matrix.

#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/Camera/RenderLayers/GUICoordinateLimits.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
struct Placement
{
    Rectf image, text;
    float width = 0, height = 0;
};

Placement Place(const Rectf& content, Vector2f image, Vector2f text, int imagePosition, int alignment,
                Vector2f offset = Vector2f(0, 0))
{
    Placement p;
    GUIStyle::CalcContentRects(content, image, text, p.image, p.text, p.width, p.height, imagePosition, alignment, offset);
    return p;
}

TEST(GUIStyleLayout, ImagesShrinkToFitNeverGrowAndTextFollowsThem)
{
    // Image left, 64 x 64 in a content 40 high: drawn 40 x 40, text one pixel past it.
    Placement p = Place(Rectf(0, 0, 200, 40), Vector2f(64, 64), Vector2f(30, 12), 0, 0);
    EXPECT_EQ(Rectf(0, 0, 40, 40), p.image);
    EXPECT_EQ(41, p.text.x);
    EXPECT_EQ(14, p.text.y) << "centred against the image";
    EXPECT_EQ(70, p.width);
    EXPECT_EQ(40, p.height);

    // Never grown.
    p = Place(Rectf(0, 0, 200, 100), Vector2f(16, 8), Vector2f(0, 0), 0, 0);
    EXPECT_EQ(Rectf(0, 0, 16, 8), p.image);
    EXPECT_EQ(0, p.text.width) << "no text, no text rectangle";

    // Image above: centred over the text.
    p = Place(Rectf(10, 10, 100, 100), Vector2f(20, 20), Vector2f(50, 12), 1, 0);
    EXPECT_EQ(Rectf(25, 10, 20, 20), p.image);
    EXPECT_EQ(Rectf(10, 30, 50, 12), p.text);

    // Image only fits the smaller side; text only ignores the image.
    p = Place(Rectf(0, 0, 30, 60), Vector2f(60, 60), Vector2f(10, 10), 2, 0);
    EXPECT_EQ(Rectf(0, 0, 30, 30), p.image);
    EXPECT_EQ(0, p.text.width);
    p = Place(Rectf(0, 0, 30, 60), Vector2f(0, 0), Vector2f(10, 10), 3, 0);
    EXPECT_EQ(Rectf(0, 0, 10, 10), p.text);

    p = Place(Rectf(0, 0, 30, 60), Vector2f(8, 8), Vector2f(10, 10), 7, 0);
    EXPECT_EQ(0, p.width) << "an unknown image position places nothing";
    EXPECT_EQ(0, p.image.width);
}

// An image with no height in a content with no room for it: 0 / 0 must not
// reach the placement.
TEST(GUIStyleLayout, AnImageOfNoHeightWithNoRoomStillPlacesFinitely)
{
    for (int imagePosition = 0; imagePosition < 3; ++imagePosition)
    {
        const Placement p = Place(Rectf(0, 0, 2, 0), Vector2f(4, 0), Vector2f(0, 0), imagePosition, 0);
        EXPECT_TRUE(std::isfinite(p.width) && std::isfinite(p.height)) << imagePosition;
        EXPECT_TRUE(std::isfinite(p.image.x) && std::isfinite(p.image.width) && std::isfinite(p.text.x)) << imagePosition;
        EXPECT_EQ(2, p.image.width) << "the width still limits the image";
    }
}

TEST(GUIStyleLayout, AlignmentPlacesTheBlockAndRoundsItsOrigin)
{
    const Rectf content(0, 0, 101, 51);
    const struct
    {
        int alignment;
        float x, y;
    } cases[] = {
        // (101 - 10) / 2 = 45.5 and (51 - 8) / 2 = 21.5 round up.
        {0, 0, 0},  {1, 46, 0},  {2, 91, 0},  {3, 0, 22}, {4, 46, 22},
        {5, 91, 22}, {6, 0, 43}, {7, 46, 43}, {8, 91, 43}, {9, 0, 0}, // 9: none, upper left
    };
    for (const auto& c : cases)
    {
        const Placement p = Place(content, Vector2f(0, 0), Vector2f(10, 8), 3, c.alignment);
        EXPECT_EQ(c.x, p.text.x) << c.alignment;
        EXPECT_EQ(c.y, p.text.y) << c.alignment;
    }
    // The content offset moves the block before rounding.
    const Placement moved = Place(content, Vector2f(0, 0), Vector2f(10, 8), 3, 4, Vector2f(0.25f, -0.75f));
    EXPECT_EQ(46, moved.text.x);
    EXPECT_EQ(21, moved.text.y);
}

TEST(GUIStyleClipMatrix, TheRectangleMapsOntoTheLitPartOfTheClipTextureAndAnEmptyOneMasksEverything)
{
    GUIStyle::SetGUIClipRect(Rectf(100, 50, 200, 100));
    const Matrix4x4f& m = GetBuiltinParamValues().GetMatrixParam(13);
    const Vector4f low = m.MultiplyVector4(Vector4f(100, 50, 0, 1)), high = m.MultiplyVector4(Vector4f(300, 150, 0, 1));
    EXPECT_FLOAT_EQ(0.0625f, low.x);
    EXPECT_FLOAT_EQ(0.0625f, low.y);
    EXPECT_FLOAT_EQ(0.9375f, high.x);
    EXPECT_FLOAT_EQ(0.9375f, high.y);
    EXPECT_EQ(1.0f, low.z);
    EXPECT_EQ(1.0f, low.w);
    EXPECT_EQ(Rectf(100, 50, 200, 100), GUIStyle::GetGUIClipRect());

    // Empty at the origin: a finite matrix that throws every point off the lit part.
    const Rectf empties[] = {Rectf(0, 0, 0, 0), Rectf(0, 0, 10, -5), Rectf(40, 0, -1, 10)};
    for (const Rectf& empty : empties)
    {
        GUIStyle::SetGUIClipRect(empty);
        const Matrix4x4f& e = GetBuiltinParamValues().GetMatrixParam(13);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(e.m_Data[i])) << i;
        const float points[][2] = {{0.5f, 0.5f}, {-3, 2}, {40.5f, 3.5f}, {9.5f, 0.5f}};
        for (const auto& point : points)
        {
            const Vector4f t = e.MultiplyVector4(Vector4f(point[0], point[1], 0, 1));
            const bool lit = t.x >= 0.0625f && t.x < 0.9375f && t.y >= 0.0625f && t.y < 0.9375f;
            EXPECT_FALSE(lit) << empty.x << "," << empty.y << "," << empty.width << "," << empty.height << " at " << point[0] << ","
                              << point[1];
        }
    }
}
} // namespace

// A style read from a skin's file: offsets and fixed sizes that are not
// finite or past the GUI's range, and text colours that are not finite, as
// the script setters would refuse them.
TEST(GUIStyleStoredForm, ReadingRepairsOffsetsSizesAndColours)
{
    GUIStyle written;
    written.m_Name = "damaged";
    written.m_ContentOffset = Vector2f(NAN, 3);
    written.m_FixedWidth = 3e38f;
    written.m_FixedHeight = -INFINITY;
    written.m_Hover.m_TextColor = ColorRGBAf(1, NAN, 0, 1);
    written.m_Normal.m_TextColor = ColorRGBAf(0.5f, 0.25f, 1, 1);
    std::vector<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    written.Transfer(writer);
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());

    GUIStyle read;
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    read.Transfer(reader);
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
    EXPECT_EQ(Vector2f(0, 3), read.m_ContentOffset);
    EXPECT_EQ(kMaxGUICoordinate, read.m_FixedWidth);
    EXPECT_EQ(0.0f, read.m_FixedHeight);
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 1), read.m_Hover.m_TextColor);
    EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 1, 1), read.m_Normal.m_TextColor) << "finite colours are kept";
    EXPECT_FALSE(read.RepairStoredValues()) << "nothing left to repair";
}
