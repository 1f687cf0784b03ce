#pragma once
// Geometric questions about rect transforms for the script side: hit tests
// of screen points, distances to rectangles, and snapping points and
// rectangles to the pixel grid of a screen-space canvas. Stateless; main
// thread only.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

float DistancePointToLineSegment(const Vector3f& point, const Vector3f& a, const Vector3f& b);
// 0 inside the quadrilateral, else the distance to its outline, in the xy plane.
float DistanceToRectangle(const Vector3f* corners, const Vector2f& point);
// A null rect transform contains every point; without a camera world units
// are screen pixels (overlay).
bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rectTransform, Camera* camera);
// How far the ancestors below `stop` would move with their local positions
// snapped to whole pixels (a value halfway goes down).
Vector3f GetInheritedPixelAdjustment(Transform* element, RectTransform* stop, float scale);
// In the element's local space; the input back for world-space canvases and
// wherever snapping has no grid.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* element, Canvas* canvas);
} // namespace UI
