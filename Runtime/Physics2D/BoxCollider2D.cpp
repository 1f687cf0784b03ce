/*
 * Turns a size and a centre into one four-corner polygon fixture. The setters store a new value
 * and ask the base to rebuild, which leads back to CreateInternal. That method maps the corners
 * into the frame of the body the base chose, checks them and hands the polygon to
 * FinalizeCreateWithShape. Corners that make no valid polygon leave an error state for the base to
 * report.
 */
#include "Runtime/Physics2D/BoxCollider2D.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Physics2D/Physics2DProfilerSites.h"
#include "Runtime/Physics2D/PolygonShapeValidation.h"

#include <algorithm>
#include <cmath>

namespace
{
const ProfilerInformation gBoxColliderCreate("Physics2D.BoxColliderCreate", physics2d::kProfilerGroup);
const float kMinimumSize = 0.0001f;

// Negative and zero components end at the minimum too: (-2, 3) becomes (0.0001, 3). A NaN would
// pass through std::max unchanged, so callers test for finite values first.
Vector2f RaiseSize(const Vector2f& size)
{
    return Vector2f(std::max(size.x, kMinimumSize), std::max(size.y, kMinimumSize));
}
} // namespace

BoxCollider2D::BoxCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Collider2D(label, mode), m_Size(0.0f, 0.0f), m_Center(0.0f, 0.0f)
{
}

BoxCollider2D::~BoxCollider2D() {}

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1.0f, 1.0f);
    m_Center = Vector2f(0.0f, 0.0f);
}

void BoxCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (Tovix::GameObject* go = GetGameObjectPtr(); go != nullptr && CalculateLocalAABB(*go, bounds))
    {
        // Extents are half sizes: extents of (1.5, 0.5) give a 3 by 1 box.
        m_Size = Vector2f(2.0f * bounds.GetExtent().x, 2.0f * bounds.GetExtent().y);
        m_Center = Vector2f(bounds.GetCenter().x, bounds.GetCenter().y);
        return;
    }
    m_Size = Vector2f(1.0f, 1.0f);
    m_Center = Vector2f(0.0f, 0.0f);
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsFinite(m_Size))
        m_Size = Vector2f(1.0f, 1.0f);
    else
        m_Size = RaiseSize(m_Size);
    if (!IsFinite(m_Center))
        m_Center = Vector2f(0.0f, 0.0f);
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    // A size or centre the solver cannot hold keeps the old one.
    if (size == m_Size || !IsFinite(size))
        return;
    m_Size = RaiseSize(size);
    // Passing true marks touching pairs as changed instead of removed. On an inactive object this
    // only cleans up, and the stored size waits for the next build.
    RecreateCollider(true, nullptr);
}

void BoxCollider2D::SetCenter(const Vector2f& center)
{
    if (center == m_Center || !IsFinite(center))
        return;
    m_Center = center;
    RecreateCollider(true, nullptr);
}

void BoxCollider2D::CreateInternal(const Rigidbody2D* excluded)
{
    if (!IsGameObjectActive())
        return;
    ProfilerScope sample(gBoxColliderCreate, this);
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(body, matrix, excluded);

    const Vector2f h = m_Size * 0.5f;
    const Vector2f& c = m_Center;
    // Counter-clockwise from the lower left before mapping: size (2, 4) at centre (1, 0) gives (0,
    // -2), (2, -2), (2, 2), (0, 2).
    const Vector2f corners[4] = {
        MapColliderPoint(matrix, Vector2f(c.x - h.x, c.y - h.y)),
        MapColliderPoint(matrix, Vector2f(c.x + h.x, c.y - h.y)),
        MapColliderPoint(matrix, Vector2f(c.x + h.x, c.y + h.y)),
        MapColliderPoint(matrix, Vector2f(c.x - h.x, c.y + h.y)),
    };
    if (!ValidatePolygonShape(corners, 4))
    {
        // CreateAndReport reads this after the call to decide on its warning.
        m_ErrorState = kNoShapeError;
        return;
    }
    b2Vec2 vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = b2Vec2(corners[i].x, corners[i].y);
    b2PolygonShape shape;
    shape.m_radius = b2_polygonRadius;
    shape.Set(vertices, 4);

    FinalizeCreateWithShape(shape, body);
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider2D)
IMPLEMENT_CLASS(BoxCollider2D)
