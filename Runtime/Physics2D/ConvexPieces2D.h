#pragma once
// Splits closed outlines into convex pieces of at most 8 vertices: the odd
// rule decides what is inside (overlaps of two outlines are holes), the GLU
// tessellator triangulates, and neighbouring triangles are merged greedily
// while the union stays convex and small enough.

#include "Runtime/Math/Vector2.h"

#include <array>
#include <vector>

namespace physics2d
{
constexpr int kMaxPieceVertices = 8;

struct ConvexPieces
{
    std::vector<Vector2f> vertices;
    // Counter-clockwise vertex indices, unused slots -1.
    std::vector<std::array<int, kMaxPieceVertices>> elements;
};

// False (and no elements) when the tessellator fails or finds no area.
bool DecomposeIntoConvexPieces(const std::vector<std::vector<Vector2f>>& contours, ConvexPieces& out);
} // namespace physics2d
