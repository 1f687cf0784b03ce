#pragma once
// Triangulates closed 2D contours (outer outlines and holes) with the GLU
// tessellator under the nonzero winding rule, or the odd rule on request. Every triangle comes out
// counter-clockwise; intersections the tessellator adds become extra
// vertices. Any thread; each thread reuses one tessellator.
#include "Runtime/Math/Vector2.h"

#include <vector>

struct TessellatedPolygon
{
    std::vector<Vector2f> vertices;
    std::vector<int> elements; // three vertex indices per triangle
};

enum class TessWinding { kNonZero, kOdd };

// False, with out left empty, when the tessellator reports an error.
bool TessellateContours(const std::vector<std::vector<Vector2f>>& contours, TessellatedPolygon& out,
                        TessWinding winding = TessWinding::kNonZero);
