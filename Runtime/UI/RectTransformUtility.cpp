#include "Runtime/UI/RectTransformUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"

#include <cmath>

namespace UI
{
namespace
{
float Length(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The projective point transform: (0, 0, 0) where w vanishes.
Vector3f MapPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f(0.0f, 0.0f, 0.0f);
    const float inv = 1.0f / w;
    return Vector3f((m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3)) * inv,
                    (m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3)) * inv,
                    (m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3)) * inv);
}

// What both snapping functions share: element space to canvas space and
// back, the canvas rectangle's origin, the scale and the ancestors' offset.
struct PixelGrid
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    float originX, originY;
    float scale;
    Vector3f adjustment;

    Vector3f Snap(const Vector3f& elementPoint) const
    {
        const Vector3f q = MapPoint(toCanvas, elementPoint);
        const float inv = 1.0f / scale;
        const Vector3f snapped((originX + std::floor(q.x * scale - originX + 0.5f)) * inv,
                               (originY + std::floor(q.y * scale - originY + 0.5f)) * inv, q.z);
        return MapPoint(fromCanvas, snapped);
    }
};

bool MakePixelGrid(Transform* element, Canvas* canvas, PixelGrid& grid)
{
    if (canvas == nullptr || element == nullptr || canvas->GetRenderMode() == Canvas::kWorldSpace)
        return false;
    const float scale = canvas->GetRootCanvas().GetScaleFactor();
    if (scale == 0.0f)
        return false;
    Tovix::GameObject* go = canvas->GetGameObjectPtr();
    RectTransform* canvasRect =
        go != nullptr ? static_cast<RectTransform*>(go->QueryComponentExactTypeImplementation(ClassID(RectTransform))) : nullptr;
    if (canvasRect == nullptr)
        return false;
    const Matrix4x4f worldToCanvas = canvasRect->GetWorldToLocalMatrix();
    const Matrix4x4f elementToWorld = element->GetLocalToWorldMatrix();
    MultiplyMatrices4x4(&worldToCanvas, &elementToWorld, &grid.toCanvas);
    InvertMatrix4x4_Full(grid.toCanvas.GetPtr(), grid.fromCanvas.GetPtr());
    const Rectf& rect = canvasRect->GetRect();
    grid.originX = rect.x;
    grid.originY = rect.y;
    grid.scale = scale;
    grid.adjustment = GetInheritedPixelAdjustment(element, canvasRect, scale);
    return true;
}
} // namespace

float DistancePointToLineSegment(const Vector3f& point, const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = b - a;
    const float lengthSquared = d.x * d.x + d.y * d.y + d.z * d.z;
    if (lengthSquared == 0.0f)
        return Length(point - a);
    const float t = ::Dot(point - a, d) / lengthSquared;
    if (t < 0.0f)
        return Length(point - a);
    if (t > 1.0f)
        return Length(point - b);
    return Length(point - (a + d * t));
}

float DistanceToRectangle(const Vector3f* corners, const Vector2f& point)
{
    // Even-odd crossing rule over the edges (1, 0), (2, 1), (3, 2), (0, 3).
    bool inside = false;
    for (int i = 1, j = 0; j < 4; ++j, i = (i + 1) % 4)
    {
        const Vector3f& ci = corners[i];
        const Vector3f& cj = corners[j];
        if ((ci.y > point.y) != (cj.y > point.y) && (cj.x - ci.x) * (point.y - ci.y) / (cj.y - ci.y) + ci.x > point.x)
            inside = !inside;
    }
    if (inside)
        return 0.0f;
    const Vector3f p(point.x, point.y, 0.0f);
    float nearest = -1.0f;
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f a(corners[k].x, corners[k].y, 0.0f);
        const Vector3f b(corners[(k + 1) % 4].x, corners[(k + 1) % 4].y, 0.0f);
        const float distance = DistancePointToLineSegment(p, a, b);
        if (nearest < 0.0f || nearest > distance)
            nearest = distance;
    }
    return nearest;
}

bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rectTransform, Camera* camera)
{
    if (rectTransform == nullptr)
        return true;
    Vector3f corners[4];
    rectTransform->GetWorldCorners(corners);
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    return DistanceToRectangle(corners, screenPoint) == 0.0f;
}

Vector3f GetInheritedPixelAdjustment(Transform* element, RectTransform* stop, float scale)
{
    Vector3f adjustment(0.0f, 0.0f, 0.0f);
    for (Transform* t = element != nullptr ? element->GetParent() : nullptr; t != nullptr && t != stop; t = t->GetParent())
    {
        const float gx = t->GetLocalPosition().x * scale;
        const float gy = t->GetLocalPosition().y * scale;
        adjustment.x += std::floor(gx + 0.4999f) - gx;
        adjustment.y += std::floor(gy + 0.4999f) - gy;
    }
    const float inv = 1.0f / scale;
    return Vector3f(adjustment.x * inv, adjustment.y * inv, adjustment.z * inv);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    PixelGrid grid;
    if (!MakePixelGrid(element, canvas, grid))
        return point;
    const Vector3f& adj = grid.adjustment;
    const Vector3f snapped = grid.Snap(Vector3f(point.x + adj.x, point.y + adj.y, 0.0f + adj.z));
    return Vector2f(snapped.x, snapped.y);
}

Rectf PixelAdjustRect(RectTransform* element, Canvas* canvas)
{
    if (element == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Rectf r = element->GetRect();
    PixelGrid grid;
    if (!MakePixelGrid(element, canvas, grid))
        return r;
    const Vector3f& adj = grid.adjustment;
    const float z = adj.z + 0.0f;
    const Vector3f left = grid.Snap(Vector3f(r.x + adj.x, (r.height * 0.5f + r.y) + adj.y, z));
    const Vector3f bottom = grid.Snap(Vector3f((r.width * 0.5f + r.x) + adj.x, r.y + adj.y, z));
    const Vector3f right = grid.Snap(Vector3f((r.x + r.width) + adj.x, (r.height * 0.5f + r.y) + adj.y, z));
    const Vector3f top = grid.Snap(Vector3f((r.width * 0.5f + r.x) + adj.x, (r.y + r.height) + adj.y, z));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
} // namespace UI
