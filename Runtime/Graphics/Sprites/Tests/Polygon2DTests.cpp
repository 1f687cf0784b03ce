// 2D polygons: the default square, path edits and their refusal, nearest
// points and edges, and outlines generated from a sprite.
#include "Runtime/Graphics/Sprites/Polygon2D.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"

#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Math/Color.h"

#include <cmath>

namespace
{
typedef std::vector<Vector2f> Points;

TEST(Polygon2D, StartsAndResetsAsTheUnitSquare)
{
    // The order matters beyond this test: the nearest-point test below names corners and edges by
    // their index in it.
    const Points square = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    Polygon2D polygon;
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ(square, polygon.GetPath(0));
    // Leaves extra paths behind, one of them filled, so that Reset has to drop them and not merely
    // restore path 0.
    polygon.SetPathCount(3);
    polygon.SetPath(2, {{5, 5}});
    polygon.Reset();
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ(square, polygon.GetPath(0));
}

TEST(Polygon2D, PathEdits)
{
    const Points three = {{0, 0}, {1, 0}, {0, 1}};
    {
        Polygon2D polygon;
        polygon.SetPathCount(0);
        EXPECT_EQ(0u, polygon.GetPathCount());
        polygon.SetPath(0, three); // adds the first path
        ASSERT_EQ(1u, polygon.GetPathCount());
        EXPECT_EQ(three, polygon.GetPath(0));
    }
    {
        Polygon2D polygon;
        polygon.SetPathCount(3);
        ASSERT_EQ(3u, polygon.GetPathCount());
        EXPECT_TRUE(polygon.GetPath(1).empty());
        EXPECT_TRUE(polygon.GetPath(2).empty());
        // Replaces the whole polygon: the two empty paths go as well, not just the contents of
        // path 0.
        polygon.SetPoints(three.data(), three.size());
        ASSERT_EQ(1u, polygon.GetPathCount());
        EXPECT_EQ(three, polygon.GetPath(0));
    }
    // Index 1 equals the path count of a new polygon and is still refused; only an empty polygon
    // grows through SetPath. After the error the default square must be intact.
    for (int index : {1, -1})
    {
        Polygon2D polygon;
        LogMessageCapture logged;
        polygon.SetPath(index, three);
        EXPECT_TRUE(logged.Contains("Failed setting path. Index is out of bounds.", kLogTypeError)) << index;
        ASSERT_EQ(1u, polygon.GetPathCount());
        EXPECT_EQ(4u, polygon.GetPath(0).size());
    }
    {
        Polygon2D source, copy;
        source.SetPathCount(2);
        source.SetPath(1, three);
        copy.CopyFrom(source);
        ASSERT_EQ(2u, copy.GetPathCount());
        EXPECT_EQ(three, copy.GetPath(1));
        // An empty source must empty the copy too, rather than leave its two earlier paths in
        // place.
        source.SetPathCount(0);
        copy.CopyFrom(source);
        EXPECT_EQ(0u, copy.GetPathCount());
    }
}

TEST(Polygon2D, NearestPointAndEdge)
{
    Polygon2D polygon; // (-1, -1), (-1, 1), (1, 1), (1, -1)
    int path = -1, a = -1, b = -1;
    float distance = -1.0f;
    ASSERT_TRUE(polygon.GetNearestPoint(Vector2f(2, 2), path, a, distance));
    // Corner 2 is (1, 1), one unit away on each axis, hence the square root of 2.
    EXPECT_EQ(2, a);
    EXPECT_FLOAT_EQ(std::sqrt(2.0f), distance);

    // Nearest to the closing edge (1, -1) -> (-1, -1): only a closed polygon has it.
    const Vector2f below(0, -3);
    ASSERT_TRUE(polygon.GetNearestEdge(below, path, a, b, distance, true));
    EXPECT_EQ(3, a);
    EXPECT_EQ(0, b);
    EXPECT_FLOAT_EQ(2.0f, distance);
    ASSERT_TRUE(polygon.GetNearestEdge(below, path, a, b, distance, false));
    // Without the closing edge the nearest places are the corners (-1, -1) and (1, -1), both
    // sqrt(1 + 4) away. Edges 0 and 2 tie, so the test only rules out edge 3.
    EXPECT_NE(3, a);
    EXPECT_FLOAT_EQ(std::sqrt(5.0f), distance);

    // One point: the closed zero-length edge from it to itself.
    const Vector2f one(3, 4);
    polygon.SetPoints(&one, 1);
    ASSERT_TRUE(polygon.GetNearestEdge(Vector2f(0, 0), path, a, b, distance, true));
    EXPECT_EQ(0, a);
    EXPECT_EQ(0, b);
    EXPECT_FLOAT_EQ(5.0f, distance);
    // An open path through a single point has no edge at all, so the search reports failure.
    EXPECT_FALSE(polygon.GetNearestEdge(Vector2f(0, 0), path, a, b, distance, false));

    // Far away, where a float square overflows: the points are still there.
    const Vector2f far(3e19f, -3e19f);
    EXPECT_TRUE(polygon.GetNearestPoint(far, path, a, distance));
    EXPECT_EQ(0, a);
    EXPECT_TRUE(polygon.GetNearestEdge(far, path, a, b, distance, true));
    EXPECT_EQ(0, a);

    polygon.SetPathCount(0);
    EXPECT_FALSE(polygon.GetNearestPoint(Vector2f(0, 0), path, a, distance));
}

class Polygon2DFromSprite : public TextureTest
{
};

TEST_F(Polygon2DFromSprite, TracedOutlineMovedByTheOffset)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(32, 32, kTexFormatRGBA32, 0, 1, 0));
    std::vector<ColorRGBA32> opaque(32 * 32, ColorRGBA32(255, 255, 255, 255));
    // Every pixel is opaque, so the traced outline should be the image's own border.
    texture->SetPixels32(0, opaque.data(), int(opaque.size()));
    Sprite* sprite = Make<Sprite>();
    // The sprite's own extrude is not used.
    sprite->Initialize(texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 16.0f, 20, kSpriteMeshTypeFullRect, Vector4f());

    Polygon2D polygon;
    // At 16 pixels per unit the 32-pixel sprite spans -1 to 1 around its centred pivot, so each
    // traced coordinate is exactly 1 in magnitude.
    polygon.GenerateFrom(sprite, Vector2f(0, 0), -1.0f, 0, true);
    ASSERT_EQ(1u, polygon.GetPathCount());
    // Taken as a copy, because the next GenerateFrom replaces the polygon's path.
    Points traced = polygon.GetPath(0);
    for (const Vector2f& p : traced)
    {
        EXPECT_EQ(1.0f, std::fabs(p.x));
        EXPECT_EQ(1.0f, std::fabs(p.y));
    }
    polygon.GenerateFrom(sprite, Vector2f(0.5f, 0), -1.0f, 0, true);
    ASSERT_EQ(1u, polygon.GetPathCount());
    for (size_t i = 0; i < traced.size(); ++i)
        EXPECT_EQ(traced[i] + Vector2f(0.5f, 0), polygon.GetPath(0)[i]);

    // From here the pixels can no longer be read. The failed trace must log and leave no paths,
    // not the outline generated before.
    texture->MakeDeviceCopyOnly();
    LogMessageCapture logged;
    polygon.GenerateFrom(sprite, Vector2f(0, 0), -1.0f, 0, true);
    EXPECT_EQ(0u, polygon.GetPathCount());
    EXPECT_FALSE(logged.Empty());
}
} // namespace
