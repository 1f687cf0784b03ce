#pragma once
// Whether points make a convex polygon the solver accepts: 3 to 8 points,
// at least 3 left after welding points as the solver does, a gift-wrapped hull
// that closes within 8 vertices, no vanishing edge and a positive, finite
// area. The box collider checks its corners with it; the polygon colliders
// check their convex pieces.

#include "Runtime/Math/Vector2.h"

bool ValidatePolygonShape(const Vector2f* points, int count);
