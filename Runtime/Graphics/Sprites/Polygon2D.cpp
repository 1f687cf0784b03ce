/*
 * Edits the paths of a 2D outline, fills them from a sprite's trace and searches them for the
 * point or edge nearest to a position. All of it works on the one list of paths, which may be
 * empty after SetPathCount or GenerateFrom. The searches write their output arguments only when
 * they find something, so callers must check the result first.
 */
#include "Runtime/Graphics/Sprites/Polygon2D.h"

#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Drops all paths but the first, or adds an empty one when there is none, so m_Paths[0] is valid
// afterwards.
void Polygon2D::KeepOnePath()
{
    m_Paths.resize(1);
}

void Polygon2D::Reset()
{
    KeepOnePath();
    Path& path = m_Paths[0];
    path.clear();
    path.reserve(4);
    path.assign({Vector2f(-1.0f, -1.0f), Vector2f(-1.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, -1.0f)});
}

void Polygon2D::SetPoints(const Vector2f* points, size_t count)
{
    // The points must not lie in this polygon's own paths, which are dropped or overwritten here.
    KeepOnePath();
    m_Paths[0].assign(points, points + count);
}

void Polygon2D::SetPathCount(int count)
{
    // A negative count becomes 0; cast directly to size_t it would be enormous. Added paths are
    // empty.
    m_Paths.resize(size_t(std::max(count, 0)));
}

void Polygon2D::SetPath(int index, const Path& points)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.resize(1);
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    m_Paths[size_t(index)] = points;
}

void Polygon2D::CopyFrom(const Polygon2D& other)
{
    m_Paths = other.m_Paths;
}

void Polygon2D::GenerateFrom(Sprite* sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance, bool holeDetection)
{
    // Cleared before the null check, so a null sprite leaves no paths rather than the old ones.
    m_Paths.clear();
    if (sprite == nullptr)
        return;
    // The sprite's own extrude is not used: outlines of colliders hug the pixels.
    sprite->GenerateOutline(detail, alphaTolerance, holeDetection, m_Paths, 0);
    if (offset == Vector2f(0.0f, 0.0f))
        return;
    for (Path& path : m_Paths)
        for (Vector2f& p : path)
            p = p + offset;
}

size_t Polygon2D::GetTotalPointCount() const
{
    size_t total = 0;
    for (const Path& path : m_Paths)
        total += path.size();
    return total;
}

bool Polygon2D::GetNearestPoint(const Vector2f& position, int& pathIndex, int& pointIndex, float& distance) const
{
    // In double: far points overflow a float square to infinity, and none
    // would be found.
    double best = std::numeric_limits<double>::infinity();
    bool found = false;
    for (size_t i = 0; i < m_Paths.size(); ++i)
        for (size_t j = 0; j < m_Paths[i].size(); ++j)
        {
            const double dx = double(m_Paths[i][j].x) - position.x, dy = double(m_Paths[i][j].y) - position.y;
            const double d2 = dx * dx + dy * dy;
            // A NaN distance fails this comparison, so such points are never chosen.
            if (d2 < best)
            {
                best = d2;
                pathIndex = int(i);
                pointIndex = int(j);
                found = true;
            }
        }
    if (found)
        distance = float(std::sqrt(best));
    return found;
}

// Projects the position onto each edge and clamps the result to the edge's ends. For the edge (0,
// 0) to (4, 0) and position (5, 3), t is 5 clamped to 4, the nearest point is (4, 0) and the
// distance is the root of 10, about 3.16.
bool Polygon2D::GetNearestEdge(const Vector2f& position, int& pathIndex, int& firstPoint, int& secondPoint, float& distance,
                               bool closed) const
{
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (size_t i = 0; i < m_Paths.size(); ++i)
    {
        const Path& path = m_Paths[i];
        const size_t d = path.size();
        // The check for 0 keeps the unsigned d - 1 from wrapping. A closed path of one point has
        // one edge, from the point to itself, and so can still be found.
        const size_t edges = closed ? d : (d > 0 ? d - 1 : 0);
        for (size_t j = 0; j < edges; ++j)
        {
            const Vector2f& a = path[j];
            const Vector2f& b = path[(j + 1) % d];
            Vector2f direction = b - a;
            const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
            // Avoids dividing by a zero length. For such a short edge t is at most 1e-5, so the
            // nearest point is practically a.
            if (length > 1e-5f)
                direction = direction / length;
            const Vector2f toPosition = position - a;
            const float t = std::clamp(toPosition.x * direction.x + toPosition.y * direction.y, 0.0f, length);
            const Vector2f nearest = a + direction * t;
            const double gapX = double(position.x) - nearest.x, gapY = double(position.y) - nearest.y;
            const float dist = float(std::sqrt(gapX * gapX + gapY * gapY));
            if (dist < best || (!found && dist == best)) // a far edge at float infinity still counts
            {
                best = dist;
                pathIndex = int(i);
                firstPoint = int(j);
                secondPoint = int((j + 1) % d);
                found = true;
            }
        }
    }
    if (found)
        distance = best;
    return found;
}
