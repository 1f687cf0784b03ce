// Traced outlines of random blob images checked with an independent geometry
// library: every counted pixel lies inside the outer outlines minus the
// holes, every outline is a valid polygon, and the triangle mesh covers
// exactly the outlined area.
#include "Runtime/Graphics/Sprites/SpriteMeshGenerator.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Pixels are stored row by row, w * h of them. Only alpha is ever set, since that is what the
// tracing counts.
struct Blob
{
    int w, h;
    std::vector<ColorRGBA32> pixels;
};

// A smooth star-shaped blob around the image centre with up to two round
// holes well inside it. Left out on purpose: necks a pixel or two wide, where
// pushing the outline outward can make it cross itself, and holes under
// 4 pixels in radius, which rounding can flatten into a degenerate ring.
Blob MakeBlob(std::mt19937& random)
{
    std::uniform_int_distribution<int> size(24, 72);
    Blob b{size(random), size(random), {}};
    b.pixels.assign(size_t(b.w) * b.h, ColorRGBA32(0, 0, 0, 0));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float cx = b.w * 0.5f, cy = b.h * 0.5f;
    // Between 0.3 and 0.55 of the shorter side. With the lobes added the edge can reach 0.55 *
    // 1.25, about 0.69 of that side, so some blobs are cut off by the image border and outlines
    // along it are exercised too.
    const float radius = std::min(b.w, b.h) * (0.3f + 0.25f * unit(random));
    const int lobes = std::uniform_int_distribution<int>(2, 5)(random);
    const float amplitude = 0.25f * unit(random), phase = 6.2831853f * unit(random);
    struct Hole
    {
        float x, y, r;
    };
    std::vector<Hole> holes;
    const int holeCount = std::uniform_int_distribution<int>(0, 2)(random);
    // The smallest radius the wavy edge can have in any direction; holes are placed relative to
    // it.
    const float inner = radius * (1.0f - amplitude);
    for (int i = 0; i < holeCount; ++i)
    {
        const float angle = 6.2831853f * unit(random), distance = inner * 0.5f * unit(random);
        // The first limit keeps the hole 4 pixels inside that radius, the second keeps it from
        // filling the blob. With inner 16 and distance 4 the limits are 8 and 7.2, so r falls
        // between 2.88 and 7.2, and values under 4 are dropped. Two holes may overlap.
        const float r = std::min(inner - distance - 4.0f, inner * 0.45f) * (0.4f + 0.6f * unit(random));
        if (r >= 4.0f)
            holes.push_back({cx + distance * std::cos(angle), cy + distance * std::sin(angle), r});
    }
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
        {
            // Sampled at pixel centres, hence the half-pixel shift.
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float edge = radius * (1.0f + amplitude * std::sin(lobes * std::atan2(dy, dx) + phase));
            bool opaque = dx * dx + dy * dy <= edge * edge;
            for (const Hole& h : holes)
                if ((x + 0.5f - h.x) * (x + 0.5f - h.x) + (y + 0.5f - h.y) * (y + 0.5f - h.y) <= h.r * h.r)
                    opaque = false;
            // Alpha starts at 1, so at a tolerance of 0 even the faintest of these pixels counts.
            if (opaque)
                b.pixels[size_t(x) + size_t(y) * b.w].a = uint8_t(1 + 254 * unit(random));
        }
    return b;
}

// Owns the library context that every geometry here is created with. Geometries belong to the
// caller and must be destroyed before this object goes.
class Geos
{
public:
    Geos() : m_Context(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(m_Context); }
    GEOSContextHandle_t operator*() const { return m_Context; }

    // The library wants closed rings, so the first point is repeated at the end: four points
    // become five coordinates, the last taken from index 4 % 4 = 0. The list must not be empty.
    // The ring takes over the sequence and the polygon the ring, so only the result needs
    // destroying.
    GEOSGeometry* Polygon(const std::vector<Vector2f>& points) const
    {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(m_Context, unsigned(points.size() + 1), 2);
        for (size_t i = 0; i <= points.size(); ++i)
        {
            const Vector2f& p = points[i % points.size()];
            GEOSCoordSeq_setXY_r(m_Context, seq, unsigned(i), p.x, p.y);
        }
        return GEOSGeom_createPolygon_r(m_Context, GEOSGeom_createLinearRing_r(m_Context, seq), nullptr, 0);
    }
    GEOSGeometry* Box(double x0, double y0, double x1, double y1) const
    {
        return Polygon({Vector2f(float(x0), float(y0)), Vector2f(float(x1), float(y0)), Vector2f(float(x1), float(y1)),
                        Vector2f(float(x0), float(y1))});
    }
    // Takes both.
    GEOSGeometry* Union(GEOSGeometry* a, GEOSGeometry* b) const
    {
        // Null is the empty start of an accumulation; b itself then becomes the result.
        if (a == nullptr)
            return b;
        GEOSGeometry* u = GEOSUnion_r(m_Context, a, b);
        GEOSGeom_destroy_r(m_Context, a);
        GEOSGeom_destroy_r(m_Context, b);
        return u;
    }

private:
    GEOSContextHandle_t m_Context;
};

TEST(SpriteOutlineBlobs, OutlinesEncloseTheCountedPixelsAndTheMeshCoversThem)
{
    Geos geos;
    // A fixed seed repeats the same images on every run, so a reported image number can be looked
    // at again.
    std::mt19937 random(38);
    int holePaths = 0;
    for (int image = 0; image < 200; ++image)
    {
        const Blob blob = MakeBlob(random);
        SpriteMeshGenerator generator;
        // Automatic detail drops small holes; every other image keeps them.
        const float hullTolerance = image % 2 == 0 ? -1.0f : float(image % 5) * 0.25f;
        // The odd images cycle through tolerances 0.25, 0.75, 0, 0.5 and 1, covering the whole
        // range.
        generator.MakeShape(blob.pixels.data(), blob.w, blob.h, hullTolerance, 0, true, 1, 1.0f, 1);

        GEOSGeometry* outer = nullptr;
        GEOSGeometry* holes = nullptr;
        for (const SpriteMeshGenerator::path& p : generator.GetPaths())
        {
            std::vector<Vector2f> points;
            for (const SpriteMeshGenerator::vertex& v : p.vertices)
                points.push_back(v.p);
            // Checked before the polygon is built, since fewer than three points form no ring.
            ASSERT_GE(points.size(), 3u) << "image " << image;
            GEOSGeometry* polygon = geos.Polygon(points);
            // Validity has to be tested first: the union below consumes the polygon.
            EXPECT_TRUE(GEOSisValid_r(*geos, polygon)) << "image " << image << ": " << GEOSisValidReason_r(*geos, polygon);
            (p.kind == '+' ? outer : holes) = geos.Union(p.kind == '+' ? outer : holes, polygon);
            holePaths += p.kind == '-';
        }
        bool anyPixel = false;
        for (const ColorRGBA32& c : blob.pixels)
            anyPixel |= c.a > 0;
        // Acceptable only for an image without counted pixels; there is no region to compare, so
        // the remaining checks are skipped.
        if (outer == nullptr)
        {
            EXPECT_FALSE(anyPixel) << "image " << image << " has pixels but no outline";
            GEOSGeom_destroy_r(*geos, holes);
            continue;
        }
        // Cloned when there are no holes, so that region is a separate geometry either way and the
        // cleanup can destroy both it and outer.
        GEOSGeometry* region = holes != nullptr ? GEOSDifference_r(*geos, outer, holes) : GEOSGeom_clone_r(*geos, outer);
        // Preparing pays off because one region is queried for every counted pixel. It refers to
        // region and so is destroyed before it.
        const GEOSPreparedGeometry* prepared = GEOSPrepare_r(*geos, region);
        for (int y = 0; y < blob.h; ++y)
            for (int x = 0; x < blob.w; ++x)
                if (blob.pixels[size_t(x) + size_t(y) * blob.w].a > 0)
                {
                    // The pixel's full square is tested, not just its centre. Covering allows
                    // shared borders, which matters for pixels along the outline.
                    GEOSGeometry* pixel = geos.Box(x, y, x + 1, y + 1);
                    EXPECT_TRUE(GEOSPreparedCovers_r(*geos, prepared, pixel)) << "image " << image << ": pixel " << x << ", " << y;
                    GEOSGeom_destroy_r(*geos, pixel);
                }
        GEOSPreparedGeom_destroy_r(*geos, prepared);

        std::vector<Vector2f> points;
        std::vector<int> indices;
        generator.Decompose(points, indices);
        // Areas are signed: (0, 0), (2, 0), (0, 2) adds 2, and the same triangle wound the other
        // way subtracts 2. The sum therefore matches only if the triangles also run
        // counter-clockwise.
        double meshArea = 0.0;
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            const Vector2f& a = points[size_t(indices[t])];
            const Vector2f& b = points[size_t(indices[t + 1])];
            const Vector2f& c = points[size_t(indices[t + 2])];
            meshArea += ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
        }
        double regionArea = 0.0;
        GEOSArea_r(*geos, region, &regionArea);
        // The tolerance is relative, a thousandth of the region's area, so it scales with the
        // blob.
        EXPECT_NEAR(regionArea, meshArea, 1e-3 * regionArea) << "image " << image;

        GEOSGeom_destroy_r(*geos, region);
        GEOSGeom_destroy_r(*geos, outer);
        if (holes != nullptr)
            GEOSGeom_destroy_r(*geos, holes);
    }
    // Keeps the test meaningful: if the generator stopped producing hole paths, the checks above
    // could pass without ever subtracting one.
    EXPECT_GT(holePaths, 20) << "the images hardly exercise holes";
}
} // namespace
