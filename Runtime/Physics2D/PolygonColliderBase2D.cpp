/*
 * Turns the outlines from GetPoly into Box2D fixtures. CreateInternal obtains the body and the
 * matrix, ExtractConvexShapes maps, splits and checks the outlines, and FinalizeCreate receives
 * the finished shapes. The shape list only points into a block of polygons, so that block must
 * stay alive and keep its size until FinalizeCreate returns. Failures are recorded in
 * m_ErrorState.
 */
#include "Runtime/Physics2D/PolygonColliderBase2D.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Physics2D/ConvexPieces2D.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Physics2DProfilerSites.h"
#include "Runtime/Physics2D/PolygonShapeValidation.h"

#include <cmath>

namespace
{
const ProfilerInformation gPolygonColliderCreate("Physics2D.PolygonColliderCreate", physics2d::kProfilerGroup);
const ProfilerInformation gPolygonColliderDecomposition("Physics2D.PolygonColliderDecomposition",
                                                        physics2d::kProfilerGroup);
// Squared distance under which neighbouring points are one point (0.005²).
const float kWeldDistanceSquared = 2.5e-5f;
using physics2d::kFarthestSquared;

float DistanceSquared(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}
} // namespace

PolygonColliderBase2D::PolygonColliderBase2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

PolygonColliderBase2D::~PolygonColliderBase2D() {}

size_t PolygonColliderBase2D::TransformPoints(const Polygon2D::Path& path, const Matrix4x4f& matrix,
                                              std::vector<Vector2f>& out)
{
    out.clear();
    out.reserve(path.size());
    for (const Vector2f& point : path)
    {
        const Vector3f p = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0.0f));
        // One bad point empties the whole path, since leaving it out would change the outline. The
        // z counts towards the distance although the result drops it, and a square that overflows
        // to infinity exceeds the limit too.
        if (!IsFinite(p) ||
            p.x * p.x + p.y * p.y + p.z * p.z > kFarthestSquared)
        {
            out.clear();
            return 0;
        }
        const Vector2f mapped(p.x, p.y);
        // Compared with the last point written, not the last one read, so a run of tiny steps
        // cannot vanish entirely: of x = 0, 0.004 and 0.008 the second is dropped and the third
        // kept.
        if (!out.empty() && DistanceSquared(mapped, out.back()) <= kWeldDistanceSquared)
            continue;
        out.push_back(mapped);
    }
    return out.size();
}

bool PolygonColliderBase2D::ExtractConvexShapes(std::vector<b2PolygonShape>& block,
                                                std::vector<const b2Shape*>& shapes, const Matrix4x4f& matrix)
{
    const Polygon2D& poly = GetPoly();
    std::vector<std::vector<Vector2f>> contours;
    for (size_t i = 0; i < poly.GetPathCount(); ++i)
    {
        if (poly.GetPath(i).size() < 3)
            continue;
        contours.emplace_back();
        // A path that TransformPoints refuses stays in the list as an empty contour, so the check
        // after the loop only tells whether some path had three points before mapping.
        TransformPoints(poly.GetPath(i), matrix, contours.back());
    }
    if (contours.empty())
        return false;
    physics2d::ConvexPieces pieces;
    if (!physics2d::DecomposeIntoConvexPieces(contours, pieces))
        return false;

    block.clear();
    block.reserve(pieces.elements.size());
    shapes.clear();
    for (const auto& element : pieces.elements)
    {
        Vector2f kept[physics2d::kMaxPieceVertices];
        int count = 0;
        for (int index : element)
        {
            // A negative index ends a piece that has fewer vertices than its array has places.
            if (index < 0)
                break;
            const Vector2f& v = pieces.vertices[size_t(index)];
            // These vertices come out of the decomposition and not straight from TransformPoints,
            // so neighbours are welded again.
            if (count > 0 && DistanceSquared(v, kept[count - 1]) <= kWeldDistanceSquared)
                continue;
            kept[count++] = v;
        }
        if (count < 3 || !ValidatePolygonShape(kept, count))
        {
            // A bad piece is left out and the others are still used. If none remains,
            // CreateInternal replaces this state with kNoShapeError.
            m_ErrorState = kSomePiecesDroppedError;
            continue;
        }
        b2Vec2 vertices[physics2d::kMaxPieceVertices];
        for (int k = 0; k < count; ++k)
            vertices[k] = b2Vec2(kept[k].x, kept[k].y);
        b2PolygonShape& shape = block.emplace_back();
        // Copied from the global that Physics2DSettings writes, so the shape takes the radius in
        // force when it is built.
        shape.m_radius = b2_polygonRadius;
        shape.Set(vertices, count);
    }
    // Addresses are taken only once the block is complete, because a growing vector could move its
    // elements.
    for (const b2PolygonShape& shape : block)
        shapes.push_back(&shape);
    return !shapes.empty();
}

void PolygonColliderBase2D::CreateInternal(const Rigidbody2D* excluded)
{
    if (!IsGameObjectActive())
        return;
    const Polygon2D& poly = GetPoly();
    // An outline with too few points is not treated as a failure: m_ErrorState is left alone.
    if (poly.GetPathCount() == 0 || poly.GetPath(0).size() < 3)
        return;
    ProfilerScope sample(gPolygonColliderCreate, this);
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(body, matrix, excluded);

    ProfilerScope decomposition(gPolygonColliderDecomposition, this);
    std::vector<b2PolygonShape> block;
    std::vector<const b2Shape*> shapes;
    if (!ExtractConvexShapes(block, shapes, matrix))
    {
        m_ErrorState = kNoShapeError;
        return;
    }
    // Fixed filter bits with a mask open to all 16 categories: they carry nothing about the
    // object's layer.
    b2FixtureDef def;
    def.filter.categoryBits = 1;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = 0;
    FinalizeCreate(def, body, &shapes);
}

IMPLEMENT_ABSTRACT_CLASS(PolygonColliderBase2D)
