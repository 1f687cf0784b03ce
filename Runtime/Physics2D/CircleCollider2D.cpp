/*
 * Turns a radius and a centre into one circle fixture. The two take different routes in
 * CreateInternal: the centre goes through the matrix from the base, while the radius is multiplied
 * by the transform's world scale. The radius is clamped both when stored and after scaling, so a
 * collapsed scale still yields a tiny circle and no shape error is raised here.
 */
#include "Runtime/Physics2D/CircleCollider2D.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2CircleShape.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Physics2DProfilerSites.h"

#include <algorithm>
#include <cmath>

namespace
{
const ProfilerInformation gCircleColliderCreate("Physics2D.CircleColliderCreate", physics2d::kProfilerGroup);
const float kMinimumRadius = 0.0001f;

float ClampRadius(float radius) { return physics2d::Clamp(radius, kMinimumRadius, physics2d::kGeneralLimit); }
} // namespace

CircleCollider2D::CircleCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Collider2D(label, mode), m_Radius(0.5f), m_Center(0.0f, 0.0f)
{
}

CircleCollider2D::~CircleCollider2D() {}

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector2f(0.0f, 0.0f);
}

void CircleCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (Tovix::GameObject* go = GetGameObjectPtr(); go != nullptr && CalculateLocalAABB(*go, bounds))
    {
        // The larger half extent wins, so extents of (2, 0.5) give a radius of 2 and the circle
        // spans the longer side.
        m_Radius = ClampRadius(std::max(bounds.GetExtent().x, bounds.GetExtent().y));
        m_Center = Vector2f(bounds.GetCenter().x, bounds.GetCenter().y);
        return;
    }
    m_Radius = 0.5f;
    m_Center = Vector2f(0.0f, 0.0f);
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A non-finite radius is replaced before the clamp, because the clamp lets a NaN through.
    m_Radius = ClampRadius(physics2d::FiniteOr(m_Radius, 0.5f));
    if (!IsFinite(m_Center))
        m_Center = Vector2f(0.0f, 0.0f);
}

void CircleCollider2D::SetRadius(float radius)
{
    // A NaN keeps the old radius: the clamp would keep it.
    if (radius == m_Radius || radius != radius)
        return;
    m_Radius = ClampRadius(radius);
    // Without fixtures there is nothing to replace; the stored radius is read by the next build.
    if (!m_Fixtures.empty())
        RecreateCollider(true, nullptr);
}

void CircleCollider2D::SetCenter(const Vector2f& center)
{
    if (center == m_Center || !IsFinite(center))
        return;
    m_Center = center;
    RecreateCollider(true, nullptr);
}

void CircleCollider2D::CreateInternal(const Rigidbody2D* excluded)
{
    if (!IsGameObjectActive())
        return;
    ProfilerScope sample(gCircleColliderCreate, this);
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(body, matrix, excluded);

    const Vector2f position = MapColliderPoint(matrix, m_Center);
    const Vector3f scale = GetGameObject().GetTransform().GetWorldScaleLossy();
    // The absolute values keep a mirrored scale from shrinking the circle: scale (-3, 2) with
    // radius 0.5 gives max(3, 2) * 0.5 = 1.5. A scale of zero on both axes gives 0, which the
    // clamp raises to 0.0001.
    const float radius = ClampRadius(std::max(std::fabs(scale.x), std::fabs(scale.y)) * m_Radius);

    b2CircleShape shape;
    shape.m_p = b2Vec2(position.x, position.y);
    shape.m_radius = radius;
    FinalizeCreateWithShape(shape, body);
}

IMPLEMENT_OBJECT_SERIALIZE(CircleCollider2D)
IMPLEMENT_CLASS(CircleCollider2D)
