#pragma once
// Traces the pixels of an image whose alpha is above a tolerance into
// simplified polygons (outer outlines counter-clockwise, holes clockwise)
// and triangulates them. Coordinates are pixel-grid corners of the image:
// pixel (x, y) spans (x, y)..(x + 1, y + 1). The polygons are built to
// enclose every counted pixel: the mask is dilated, the traced outline is
// pushed outward, and simplification only ever moves edges outward or cuts
// across concave corners. Any thread; one generator per image.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>
#include <vector>

class SpriteMeshGenerator
{
public:
    struct vertex
    {
        Vector2f p = Vector2f(0.0f, 0.0f); // position
        Vector2f n = Vector2f(0.0f, 0.0f); // normal, unit length or zero
        int turn = 0;                      // -1 or 1
        float accumulatedCost = 0.0f;
        float cost = -1.0f; // removal cost; -1 cannot be removed now
        float offset = 0.0f;
    };

    // A flag per grid corner of a w x h pixel image.
    class mask
    {
    public:
        mask(const ColorRGBA32* pixels, int w, int h, uint8_t tolerance, unsigned extrude);
        int width() const { return m_W; } // corners per row: w + 1
        int height() const { return m_H; }
        bool get(int x, int y) const { return m_Bits[size_t(x) + size_t(y) * size_t(m_W)] != 0; }
        bool get(size_t index) const { return m_Bits[index] != 0; }
        void set(int x, int y, bool value) { m_Bits[size_t(x) + size_t(y) * size_t(m_W)] = value ? 1 : 0; }
        void toggle(int x, int y) { set(x, y, !get(x, y)); }

    private:
        int m_W, m_H;
        std::vector<uint8_t> m_Bits; // one byte per corner: the tracer reads them one by one
    };

    class path
    {
    public:
        std::vector<vertex> vertices;
        int w = 0, h = 0;
        float area = 0.0f;
        int kind = '+'; // '+' outer outline, '-' hole
        float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
        std::vector<vertex> straightened;
        std::vector<int> queue;

        void opt(float outlineOffset);
        void simplify(float tolerance, int mode);
        void clip();
        void dec(int i);
        void inf(int i);
        bool self_intersect(const Vector2f& a, const Vector2f& b) const;

    private:
        void cve_cost(int i);
        void cvx_cost(int i);
        bool select();
        void fit(int a, int b, std::vector<vertex>& out) const;
        void simplifyByCost(int target);
        void simplifyByFarthestPoints(int target);
        int wrap(int i) const
        {
            const int n = int(vertices.size());
            return ((i % n) + n) % n;
        }
    };

    void MakeShape(const ColorRGBA32* pixels, int w, int h, float hullTolerance, uint8_t alphaTolerance, bool holeDetection,
                   unsigned extrude, float outlineOffset, int mode);
    // Outputs untouched without paths.
    void Decompose(std::vector<Vector2f>& points, std::vector<int>& indices) const;
    // Path i with the points on straight runs removed.
    path GetOptimizedPath(size_t i) const;
    bool FindBounds(Rectf& bounds) const;
    float evaluateLOD(float area, float factor) const;
    const std::vector<path>& GetPaths() const { return m_Paths; }

private:
    // One contour per call; false when none is left.
    bool contour(mask& working, const mask& reference, size_t& scanFrom, std::vector<Vector2f>& points, int& kind,
                 float& area) const;
    float LODDivisor() const;

    std::vector<path> m_Paths;
};

// Removes points that lie on the segment between their neighbours.
void ProcessVertices(std::vector<SpriteMeshGenerator::vertex>& vertices);
