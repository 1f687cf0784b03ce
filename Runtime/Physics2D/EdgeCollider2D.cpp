/*
 * Turns a stored list of local points into one Box2D chain. CreateInternal asks for the collider's
 * body and matrix, lets TransformPoints map and thin the points, and builds the shape from what is
 * left. With fewer than two usable points it sets kNoShapeError and stops. SetPoints stores the
 * list as given and rebuilds, so welding affects the solver's vertices but not m_Points.
 */
#include "Runtime/Physics2D/EdgeCollider2D.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2ChainShape.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Physics2DProfilerSites.h"

namespace
{
const ProfilerInformation gEdgeColliderCreate("Physics2D.EdgeColliderCreate", physics2d::kProfilerGroup);
// The chain's weld: neighbours closer than about 0.0071 are one point.
const float kWeldDistanceSquared = 5.0249997e-5f;
} // namespace

EdgeCollider2D::EdgeCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

EdgeCollider2D::~EdgeCollider2D() {}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_Points = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
}

void EdgeCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !CalculateLocalAABB(*go, bounds))
        return;
    const Vector3f c = bounds.GetCenter();
    const Vector3f e = bounds.GetExtent();
    if (e.x < kWeldDistanceSquared)
    {
        m_Points = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
        return;
    }
    const float y = ((c.y - e.y) + (c.y + e.y)) * 0.5f;
    // A centre of (2, 3) with extent (1.5, 1) gives a line from (0.5, 3) to (3.5, 3).
    m_Points = {Vector2f(c.x - e.x, y), Vector2f(c.x + e.x, y)};
    RecreateCollider(true, nullptr);
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (count < 2 || points == nullptr)
        return false;
    m_Points.assign(points, points + count);
    RecreateCollider(true, nullptr);
    return true;
}

size_t EdgeCollider2D::TransformPoints(const Matrix4x4f& matrix, std::vector<Vector2f>& out) const
{
    out.clear();
    out.reserve(m_Points.size());
    for (const Vector2f& point : m_Points)
    {
        const Vector2f mapped = MapColliderPoint(matrix, point);
        // As the polygon collider: a point the solver cannot hold makes no chain.
        if (!IsFinite(mapped) || mapped.x * mapped.x + mapped.y * mapped.y > physics2d::kFarthestSquared)
        {
            // One bad point rejects the whole chain; clearing keeps the caller from seeing the
            // points mapped before it.
            out.clear();
            return 0;
        }
        if (!out.empty())
        {
            const float dx = mapped.x - out.back().x;
            const float dy = mapped.y - out.back().y;
            // Measured from the last kept point, not the last input point, so small steps add up:
            // x of 0, 0.005 and 0.01 keeps 0 and 0.01.
            if (dx * dx + dy * dy <= kWeldDistanceSquared)
                continue;
        }
        out.push_back(mapped);
    }
    return out.size();
}

void EdgeCollider2D::CreateInternal(const Rigidbody2D* excluded)
{
    if (!IsGameObjectActive())
        return;
    ProfilerScope sample(gEdgeColliderCreate, this);
    if (m_Points.size() < 2)
    {
        m_ErrorState = kNoShapeError;
        return;
    }
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(body, matrix, excluded);
    std::vector<Vector2f> kept;
    // Two stored points may still weld into one under a small scale, so the count is tested again
    // after mapping.
    if (TransformPoints(matrix, kept) < 2)
    {
        m_ErrorState = kNoShapeError;
        return;
    }
    std::vector<b2Vec2> vertices;
    vertices.reserve(kept.size());
    for (const Vector2f& p : kept)
        vertices.push_back(b2Vec2(p.x, p.y));
    b2ChainShape chain;
    // Gives the chain the same skin radius Box2D uses for polygons.
    chain.m_radius = b2_polygonRadius;
    chain.CreateChain(vertices.data(), int32(vertices.size()));
    FinalizeCreateWithShape(chain, body);
}

IMPLEMENT_OBJECT_SERIALIZE(EdgeCollider2D)
IMPLEMENT_CLASS(EdgeCollider2D)
