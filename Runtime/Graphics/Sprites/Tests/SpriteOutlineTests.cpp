// Outline tracing and tight meshes: the traced corners of simple images, the
// cases that give no path, extrude limits, the mesh through the tessellator,
// and the tight sprite with its fallbacks to the quad.
#include "Runtime/Graphics/Sprites/PolygonTessellator.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteMeshGenerator.h"
#include "Runtime/Graphics/Sprites/SpriteUtility.h"

#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"

#include <algorithm>
#include <cmath>

namespace
{
// Paints simple alpha shapes in memory and compares the paths, triangles and sprite meshes derived
// from them with corners, areas and UVs worked out by hand. The plain tests hand the pixels
// straight to MakeShape, mostly through Trace; it fills the generator's paths, which Decompose
// then turns into triangles, so MakeShape has to run first. The fixture tests copy the same kind
// of image into a texture and go through GenerateSpriteOutline or Sprite::Initialize, which bring
// in units, pivot, UVs and the fallbacks. Signed area ties many checks together: its sign tells
// the winding and its sum the covered surface.
struct Image
{
    int w, h;
    std::vector<ColorRGBA32> pixels;
    // Pixels start as transparent black, so a test paints just the part that should count.
    Image(int width, int height) : w(width), h(height), pixels(size_t(width) * height, ColorRGBA32(0, 0, 0, 0)) {}
    // The upper bounds are exclusive: Fill(8, 8, 40, 40) covers 32 x 32 pixels, and equal bounds
    // paint nothing. The rectangle is not clipped, so it must lie inside the image.
    void Fill(int x0, int y0, int x1, int y1, uint8_t alpha = 255)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                pixels[size_t(x) + size_t(y) * w] = ColorRGBA32(255, 255, 255, alpha);
    }
};

// A negative hullTolerance asks for automatic detail, while zero or more is taken as given. Hole
// detection is fixed to on here; a test that needs it off calls MakeShape itself.
SpriteMeshGenerator Trace(const Image& image, uint8_t tolerance = 0, unsigned extrude = 1, float hullTolerance = -1.0f)
{
    SpriteMeshGenerator generator;
    generator.MakeShape(image.pixels.data(), image.w, image.h, hullTolerance, tolerance, true, extrude, 1.0f, 1);
    return generator;
}

// Keeps just the positions, in path order, so that a whole path can be compared with a list of
// points in one step.
std::vector<Vector2f> PointsOf(const SpriteMeshGenerator::path& p)
{
    std::vector<Vector2f> out;
    for (const SpriteMeshGenerator::vertex& v : p.vertices)
        out.push_back(v.p);
    return out;
}

// Signed, counter-clockwise positive.
float TriangleArea(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    // Half the cross product of the edges from a. For (0, 0), (4, 0), (4, 3) this is (4 * 3 - 4 *
    // 0) / 2 = 6; with the last two points exchanged it is -6.
    return ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
}

// Trace extrudes by one pixel, yet the expected corners lie exactly on the image border: growth
// stops at the edge of the image.
TEST(SpriteMeshGenerator, OpaqueRectangleTracesItsFourCornersAndTwoTriangles)
{
    Image image(32, 32);
    image.Fill(0, 0, 32, 32);
    SpriteMeshGenerator generator = Trace(image);
    ASSERT_EQ(1u, generator.GetPaths().size());
    const SpriteMeshGenerator::path& p = generator.GetPaths()[0];
    EXPECT_EQ('+', p.kind);
    // The path may start at any corner, so it is rotated until (0, 0) leads. If that corner is
    // missing, find returns end, the rotation changes nothing and the comparison below fails.
    std::vector<Vector2f> points = PointsOf(p);
    // Counter-clockwise from the corner at the origin.
    std::rotate(points.begin(), std::find(points.begin(), points.end(), Vector2f(0, 0)), points.end());
    EXPECT_EQ((std::vector<Vector2f>{{0, 0}, {32, 0}, {32, 32}, {0, 32}}), points);

    std::vector<Vector2f> meshPoints;
    std::vector<int> indices;
    generator.Decompose(meshPoints, indices);
    EXPECT_EQ(4u, meshPoints.size());
    // Four corners give two triangles of three indices. A fatal check, because the loop reads the
    // indices in threes.
    ASSERT_EQ(6u, indices.size());
    float area = 0.0f;
    for (size_t t = 0; t < indices.size(); t += 3)
    {
        const float a = TriangleArea(meshPoints[indices[t]], meshPoints[indices[t + 1]], meshPoints[indices[t + 2]]);
        EXPECT_GT(a, 0.0f) << "triangle " << t / 3 << " is not counter-clockwise";
        area += a;
    }
    // Two positive triangles of 512 each fill the 32 x 32 square. The values are small enough for
    // floats to hold exactly, so no tolerance is needed.
    EXPECT_EQ(1024.0f, area);

    Rectf bounds;
    ASSERT_TRUE(generator.FindBounds(bounds));
    EXPECT_EQ(Rectf(0, 0, 32, 32), bounds);
}

TEST(SpriteMeshGenerator, WhichImagesGiveAPath)
{
    struct Case
    {
        const char* name;
        int w, h;
        int x0, y0, x1, y1; // the counted pixels
        // A pixel counts when its alpha is above this value, not equal to it: 128 against 128
        // gives no path, and at 255 not even opaque pixels count.
        uint8_t tolerance;
        unsigned extrude;
        bool path;
    } cases[] = {
        // Dilation cut by the border leaves 3 pixels, an area below 4.
        {"pixel in a corner", 16, 16, 0, 0, 1, 1, 0, 1, false},
        {"pixel in the middle", 16, 16, 8, 8, 9, 9, 0, 1, true},
        {"nothing above tolerance 255", 32, 32, 0, 0, 32, 32, 255, 1, false},
        {"alpha 128 below tolerance 128", 32, 32, 0, 0, 32, 32, 128, 1, false},
        // However far the extrude reaches, no counted pixel grows nothing.
        {"empty image, extrude beyond its size", 10, 10, 0, 0, 0, 0, 0, 32, false},
    };
    for (const Case& c : cases)
    {
        Image image(c.w, c.h);
        // The row with tolerance 128 is painted with alpha 128, to sit right on the threshold. The
        // other rows paint opaque pixels, and the empty one has equal bounds and paints nothing.
        image.Fill(c.x0, c.y0, c.x1, c.y1, c.tolerance == 128 ? 128 : 255);
        SpriteMeshGenerator generator = Trace(image, c.tolerance, c.extrude);
        EXPECT_EQ(c.path, !generator.GetPaths().empty()) << c.name;
    }
}

TEST(SpriteMeshGenerator, HolesFollowHoleDetectionAndDetail)
{
    // A 4 x 4 hole in a 32 x 32 square: well below a quarter of the image.
    Image image(32, 32);
    image.Fill(0, 0, 32, 32);
    for (int y = 14; y < 18; ++y)
        for (int x = 14; x < 18; ++x)
            image.pixels[size_t(x) + size_t(y) * 32] = ColorRGBA32(0, 0, 0, 0);
    // Extrude is 0 here, so the hole is not narrowed by a requested extrude. The hole has 16 of
    // 1024 pixels, where a quarter of the image would be 256.
    auto holes = [&](bool detection, float hullTolerance) {
        // A new generator for each call, so the count covers the paths of that call alone.
        SpriteMeshGenerator generator;
        generator.MakeShape(image.pixels.data(), 32, 32, hullTolerance, 0, detection, 0, 1.0f, 1);
        return std::count_if(generator.GetPaths().begin(), generator.GetPaths().end(),
                             [](const SpriteMeshGenerator::path& p) { return p.kind == '-'; });
    };
    EXPECT_EQ(0, holes(true, -1.0f)) << "automatic detail drops small holes";
    EXPECT_EQ(1, holes(true, 0.0f)) << "a given detail keeps them";
    EXPECT_EQ(0, holes(false, 0.0f)) << "hole detection off";
}

TEST(SpriteMeshGenerator, HoleWindsClockwiseAndIsLeftOutOfTheMesh)
{
    Image image(40, 40);
    image.Fill(0, 0, 40, 40);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            image.pixels[size_t(x) + size_t(y) * 40] = ColorRGBA32(0, 0, 0, 0);
    // No extrude beyond one pixel: the hole shrinks by the dilation and the push.
    SpriteMeshGenerator generator = Trace(image, 0, 1, 0.0f);
    // One outer path and one hole. With more paths the areas below would overwrite each other,
    // since each kind has a single variable.
    ASSERT_EQ(2u, generator.GetPaths().size());
    float outerArea = 0.0f, holeArea = 0.0f;
    for (const SpriteMeshGenerator::path& p : generator.GetPaths())
    {
        const std::vector<Vector2f> pts = PointsOf(p);
        // Sums the signed triangles from the origin to each edge, which gives the signed area of
        // the closed path wherever the origin lies. For the outer square, the two edges through
        // the origin add 0 and the other two add 800 each, 1600 in all. The modulo closes the path
        // from its last point to its first.
        float a = 0.0f;
        for (size_t i = 0; i < pts.size(); ++i)
            a += TriangleArea(Vector2f(0, 0), pts[i], pts[(i + 1) % pts.size()]);
        (p.kind == '+' ? outerArea : holeArea) = a;
    }
    // The outer edge is held at the image border, so the area is exactly 40 * 40.
    EXPECT_EQ(1600.0f, outerArea);
    EXPECT_LT(holeArea, 0.0f) << "holes run clockwise";

    std::vector<Vector2f> points;
    std::vector<int> indices;
    generator.Decompose(points, indices);
    float meshArea = 0.0f;
    for (size_t t = 0; t < indices.size(); t += 3)
        meshArea += TriangleArea(points[indices[t]], points[indices[t + 1]], points[indices[t + 2]]);
    // The hole's area is negative, so adding it takes the hole away: a hole of -300 would leave
    // 1300. A mesh that covered the hole would come out at 1600.
    EXPECT_NEAR(outerArea + holeArea, meshArea, 1e-3f);
}

TEST(SpriteMeshGenerator, ProcessVerticesDropsPointsOnStraightRuns)
{
    std::vector<SpriteMeshGenerator::vertex> v(6);
    // A 2 x 2 square with two extra points. The last one, (0, 1), lies between (0, 2) and the
    // first point, so it is found only if the list is treated as a closed loop.
    const Vector2f points[6] = {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}};
    for (int i = 0; i < 6; ++i)
        v[i].p = points[i];
    // Works in place and shortens the vector, here from six vertices to four.
    ProcessVertices(v);
    std::vector<Vector2f> left;
    for (const SpriteMeshGenerator::vertex& x : v)
        left.push_back(x.p);
    // (1, 0) on the first run and (0, 1) across the wrap; the corners stay.
    EXPECT_EQ((std::vector<Vector2f>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}), left);
}

TEST(PolygonTessellator, TrianglesComeOutCounterClockwiseForEitherInputWinding)
{
    const std::vector<Vector2f> ccw = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    // The same corners read backwards, so the winding flips and nothing else changes.
    const std::vector<Vector2f> cw(ccw.rbegin(), ccw.rend());
    for (const std::vector<Vector2f>& contour : {ccw, cw})
    {
        TessellatedPolygon out;
        // Under the nonzero rule a reversed contour winds -1 instead of 1 around its inside, so it
        // is filled as well.
        ASSERT_TRUE(TessellateContours({contour}, out));
        ASSERT_EQ(6u, out.elements.size());
        EXPECT_EQ(4u, out.vertices.size());
        float area = 0.0f;
        for (size_t t = 0; t < out.elements.size(); t += 3)
        {
            const float a = TriangleArea(out.vertices[out.elements[t]], out.vertices[out.elements[t + 1]],
                                         out.vertices[out.elements[t + 2]]);
            EXPECT_GT(a, 0.0f);
            area += a;
        }
        // 4 * 3, with the same positive sign for both windings.
        EXPECT_EQ(12.0f, area);
    }
}

TEST(PolygonTessellator, CrossingContoursGetTheCombinedPoints)
{
    // Two overlapping squares under the nonzero rule: their union, with the
    // two crossing points the tessellator adds.
    TessellatedPolygon out;
    // The edges cross at (2, 1) and (1, 2), which are corners of neither square.
    ASSERT_TRUE(TessellateContours({{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}}, out));
    float area = 0.0f;
    for (size_t t = 0; t < out.elements.size(); t += 3)
        area += TriangleArea(out.vertices[out.elements[t]], out.vertices[out.elements[t + 1]], out.vertices[out.elements[t + 2]]);
    // 4 + 4 minus the shared unit square from (1, 1) to (2, 2). Counting the overlap twice would
    // give 8.
    EXPECT_FLOAT_EQ(7.0f, area);
    // Eight input corners and two crossings. The corners (1, 1) and (2, 2) stay as vertices
    // although they lie inside the union.
    EXPECT_EQ(10u, out.vertices.size());
}

class SpriteOutlineTest : public TextureTest
{
protected:
    // Uses EXPECT because a fatal ASSERT returns without a value and does not compile in a
    // function that returns one. A failed InitTexture is therefore reported, and the function goes
    // on.
    Texture2D* NewTexture(const Image& image)
    {
        Texture2D* texture = Make<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(image.w, image.h, kTexFormatRGBA32, 0, 1, 0));
        texture->SetPixels32(0, image.pixels.data(), int(image.pixels.size()));
        return texture;
    }
};

TEST_F(SpriteOutlineTest, OutlinesAndMeshAreInUnitsAroundThePivot)
{
    // The rectangle cuts a fully opaque 32 x 32 image out of the texture;
    // the pivot at its lower left; 32 pixels per unit.
    Image image(64, 64);
    image.Fill(0, 0, 64, 64);
    Texture2D* texture = NewTexture(image);
    const Rectf rect(16, 8, 32, 32);
    std::vector<std::vector<Vector2f>> outlines;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf meshRect;
    Vector4f uvTransform;
    // At 32 pixels per unit the 32 pixel sides become 1 unit. With the pivot at the lower left,
    // the outline starts at (0, 0), although the rectangle starts at (16, 8) in the texture.
    GenerateSpriteOutline(texture, 32.0f, rect, PivotToSpriteOffset(rect, Vector2f(0, 0)), -1.0f, 0, true, 0, 1, &outlines,
                          &vertices, &indices, &meshRect, &uvTransform);
    ASSERT_EQ(1u, outlines.size());
    std::vector<Vector2f> outline = outlines[0];
    std::rotate(outline.begin(), std::find(outline.begin(), outline.end(), Vector2f(0, 0)), outline.end());
    EXPECT_EQ((std::vector<Vector2f>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}), outline);
    // In pixels relative to the sprite rectangle, not to the texture; otherwise it would start at
    // (16, 8).
    EXPECT_EQ(Rectf(0, 0, 32, 32), meshRect);
    // Scale and offset for x, then for y, from units back to texture pixels: the corner (1, 1)
    // maps to 1 * 32 + 16 = 48 and 1 * 32 + 8 = 40, the upper right of the rectangle.
    EXPECT_EQ(Vector4f(32.0f, 16.0f, 32.0f, 8.0f), uvTransform);
    ASSERT_EQ(4u, vertices.size());
    ASSERT_EQ(6u, indices.size());
    for (const SpriteVertex& v : vertices)
        EXPECT_EQ(0.0f, v.pos.z);
    // Reversed from the tessellator: every triangle winds clockwise.
    for (size_t t = 0; t < indices.size(); t += 3)
    {
        const Vector3f& a = vertices[indices[t]].pos;
        const Vector3f& b = vertices[indices[t + 1]].pos;
        const Vector3f& c = vertices[indices[t + 2]].pos;
        EXPECT_LT(TriangleArea(Vector2f(a.x, a.y), Vector2f(b.x, b.y), Vector2f(c.x, c.y)), 0.0f);
    }
}

TEST_F(SpriteOutlineTest, NoPathLeavesTheMeshArraysAndGivesTheWholeImage)
{
    Image image(40, 20);
    Texture2D* texture = NewTexture(image); // fully transparent
    // The outputs start with recognisable contents, so that an array left alone can be told from
    // one that was cleared or filled.
    std::vector<std::vector<Vector2f>> outlines(2);
    std::vector<SpriteVertex> vertices(3);
    std::vector<uint16_t> indices = {0, 1, 2};
    Rectf meshRect(1, 2, 3, 4);
    GenerateSpriteOutline(texture, 100.0f, Rectf(0, 0, 40, 20), Vector2f(0, 0), -1.0f, 255, true, 0, 1, &outlines, &vertices,
                          &indices, &meshRect, nullptr);
    // The outlines are cleared while vertices and indices keep their old contents. Without a path,
    // the empty outlines are the sign to go by, not the mesh arrays.
    EXPECT_TRUE(outlines.empty());
    EXPECT_EQ(3u, vertices.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), indices);
    EXPECT_EQ(Rectf(0, 0, 40, 20), meshRect);
}

TEST_F(SpriteOutlineTest, ExtrudeIsLimitedTo32AndAtLeastOne)
{
    Image image(96, 96);
    // 40 pixels stay free on every side. Even an extrude of 32 reaches just 8 and 88, so the image
    // border does not cut the growth and hide the limit.
    image.Fill(40, 40, 56, 56);
    Texture2D* texture = NewTexture(image);
    auto bounds = [&](unsigned extrude) {
        Rectf r;
        std::vector<SpriteVertex> vertices;
        GenerateSpriteOutline(texture, 1.0f, Rectf(0, 0, 96, 96), Vector2f(0, 0), 0.0f, 0, true, extrude, 1, nullptr, &vertices,
                              nullptr, &r, nullptr);
        return r;
    };
    EXPECT_EQ(bounds(32), bounds(40));
    EXPECT_EQ(bounds(1), bounds(0));
    // Shows that the extrude does move the bounds; if it had no effect, the two equalities above
    // would hold for nothing.
    EXPECT_NE(bounds(1), bounds(2));
}

TEST_F(SpriteOutlineTest, UnreadablePixelsLogAndTouchNothing)
{
    Image image(32, 32);
    image.Fill(0, 0, 32, 32);
    Texture2D* texture = NewTexture(image);
    // Has to follow NewTexture, which still writes the pixels. From here on the generator finds
    // none to read.
    texture->MakeDeviceCopyOnly();
    std::vector<std::vector<Vector2f>> outlines(1);
    // At 100 pixels per unit a computed transform would have 100 as its scale, so this value shows
    // whether anything was written.
    Vector4f uvTransform(1, 0, 1, 0);
    LogMessageCapture logged;
    GenerateSpriteOutline(texture, 100.0f, Rectf(0, 0, 32, 32), Vector2f(0, 0), -1.0f, 0, true, 0, 1, &outlines, nullptr, nullptr,
                          nullptr, &uvTransform);
    EXPECT_TRUE(logged.Contains("Sprite outline generation failed - could not read texture pixel data. Did you forget to make the "
                                "texture readable?",
                                kLogTypeError));
    // Unlike the case without a path, the failure leaves even the outlines as they were.
    EXPECT_EQ(1u, outlines.size());
    EXPECT_EQ(Vector4f(1, 0, 1, 0), uvTransform);
}

TEST_F(SpriteOutlineTest, TightSpriteFollowsTheOpaquePixels)
{
    Image image(64, 64);
    image.Fill(8, 8, 40, 40);
    Texture2D* texture = NewTexture(image);
    {
        // Exactly the opaque square: its corners, with UVs back on its pixels.
        Sprite* sprite = Make<Sprite>();
        // The rectangle is 0.32 units wide and the pivot sits in its centre, so the corners lie at
        // x = -0.16 and 0.16.
        sprite->Initialize(texture, Rectf(8, 8, 32, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeTight, Vector4f());
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        const SpriteRenderData& rd = sprite->GetRenderData();
        EXPECT_EQ(uint32_t(kSpriteTightMeshBit | kSpriteUVsFromTransformBit), rd.settingsRaw);
        EXPECT_EQ(Rectf(8, 8, 32, 32), rd.textureRect);
        // Relative to the sprite rectangle: the mesh starts where the rectangle does, although
        // both start at (8, 8) in the texture.
        EXPECT_EQ(Vector2f(0, 0), rd.textureRectOffset);
        ASSERT_EQ(4u, rd.vertices.size());
        for (const SpriteVertex& v : rd.vertices)
        {
            EXPECT_TRUE(std::fabs(v.pos.x) == 0.16f) << v.pos.x;
            EXPECT_TRUE(v.uv.x == 8 / 64.0f || v.uv.x == 40 / 64.0f) << v.uv.x;
            EXPECT_TRUE(v.uv.y == 8 / 64.0f || v.uv.y == 40 / 64.0f) << v.uv.y;
        }
    }
    {
        // The whole texture: the mesh and its bounds hug the square.
        Sprite* sprite = Make<Sprite>();
        // Here the square has free pixels around it, so the extrude can push the mesh outwards,
        // which the tight rectangle above did not allow.
        sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeTight, Vector4f());
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        const SpriteRenderData& rd = sprite->GetRenderData();
        EXPECT_NE(0u, rd.settingsRaw & kSpriteTightMeshBit);
        const Rectf& tr = rd.textureRect;
        // The edges move outwards by less than 3 pixels: the low ones from 8 to somewhere above 5,
        // the high ones from 40 to below 43.
        EXPECT_TRUE(tr.x > 5 && tr.x < 8 && tr.y > 5 && tr.y < 8 && tr.x + tr.width > 40 && tr.x + tr.width < 43)
            << tr.x << ", " << tr.y << ", " << tr.width << ", " << tr.height;
        // The rectangle starts at the texture origin, so here the offset equals the position in
        // the texture.
        EXPECT_EQ(Vector2f(tr.x, tr.y), rd.textureRectOffset);
        std::string message;
        EXPECT_TRUE(rd.CheckIndices(message)) << message;
        for (const SpriteVertex& v : rd.vertices)
        {
            // No vertex lies more than 2 pixels outside the square: 8 - 2 = 6 and 40 + 2 = 42.
            EXPECT_TRUE(v.uv.x >= 6 / 64.0f && v.uv.x <= 42 / 64.0f) << v.uv.x;
            EXPECT_TRUE(v.uv.y >= 6 / 64.0f && v.uv.y <= 42 / 64.0f) << v.uv.y;
        }
        // Sprite bounds still span the whole rectangle.
        EXPECT_EQ(Vector3f(0.32f, 0.32f, 0.1f), sprite->GetBounds().GetExtent());
    }
}

TEST_F(SpriteOutlineTest, TightRequestsThatGetTheQuad)
{
    Image image(64, 64);
    image.Fill(8, 8, 40, 40);
    // 31 is one pixel below the 32 x 32 rectangle that gets a tight mesh in the test before, and
    // one short side is enough for the quad.
    struct Case
    {
        const char* name;
        Rectf rect;
        bool keepPixels;
    } cases[] = {
        {"31 pixels wide", Rectf(0, 0, 31, 64), true},
        {"31 pixels high", Rectf(0, 0, 64, 31), true},
        {"no pixels kept after upload", Rectf(0, 0, 64, 64), false},
        // The tracer would read left of the texture's pixels.
        {"negative origin", Rectf(-4, 0, 40, 40), true},
        {"negative y origin", Rectf(0, -1, 40, 40), true},
    };
    for (const Case& c : cases)
    {
        // A new texture for each case, because one of them gives up its pixels.
        Texture2D* texture = NewTexture(image);
        if (!c.keepPixels)
        {
            // The flag is cleared before the upload, so that the upload can drop the pixels; the
            // check below confirms that they are gone.
            texture->SetIsReadable(false);
            texture->UploadTexture(false);
            ASSERT_FALSE(texture->HasPixelData());
        }
        // Starts after the texture is prepared, so it catches messages from the sprite alone. The
        // fallback is silent, whereas GenerateSpriteOutline logs an error for unreadable pixels.
        LogMessageCapture logged;
        Sprite* sprite = Make<Sprite>();
        sprite->Initialize(texture, c.rect, Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeTight, Vector4f());
        const SpriteRenderData& rd = sprite->GetRenderData();
        EXPECT_EQ(4u, rd.vertices.size()) << c.name;
        // Four vertices alone prove nothing, since a tight rectangle has four as well; the missing
        // bit tells the quad apart.
        EXPECT_EQ(0u, rd.settingsRaw & kSpriteTightMeshBit) << c.name;
        // The quad keeps the requested rectangle unchanged, even with a negative origin.
        EXPECT_EQ(c.rect, rd.textureRect) << c.name;
        EXPECT_TRUE(logged.Empty()) << c.name << ": " << logged.Last();
    }
}
} // namespace
