#pragma once
// A 2D shape of one or more paths of points: the outline a polygon collider
// builds its shapes from, or a sprite's traced outline. A value held inside
// its owner. Each path is an open list of points; callers that treat it as
// closed join the last point back to the first.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Sprite;

class Polygon2D
{
public:
    typedef std::vector<Vector2f> Path;

    Polygon2D() { Reset(); }

    // One path: the square (-1, -1), (-1, 1), (1, 1), (1, -1).
    void Reset();
    // One path holding exactly the points.
    void SetPoints(const Vector2f* points, size_t count);
    void SetPathCount(int count);
    // Logs and changes nothing when the index is outside the paths (index 0
    // on a polygon without paths adds one).
    void SetPath(int index, const Path& points);
    void CopyFrom(const Polygon2D& other);
    // The sprite's traced outlines in sprite units around its pivot, moved by
    // offset. No path when the sprite's pixels cannot be read.
    void GenerateFrom(Sprite* sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance, bool holeDetection);

    size_t GetPathCount() const { return m_Paths.size(); }
    const Path& GetPath(size_t index) const { return m_Paths[index]; }
    size_t GetTotalPointCount() const;

    // Squared distances compared; the first strictly nearer point wins.
    bool GetNearestPoint(const Vector2f& position, int& pathIndex, int& pointIndex, float& distance) const;
    // Closed adds each path's edge from its last point back to its first.
    bool GetNearestEdge(const Vector2f& position, int& pathIndex, int& firstPoint, int& secondPoint, float& distance,
                        bool closed) const;

    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Paths, "m_Paths"); }
    static const char* GetTypeString() { return "Polygon2D"; }

private:
    void KeepOnePath();

    std::vector<Path> m_Paths;
};
