/*
 * Fills the collider's stored outline from the sprite, from the object's bounds or from a regular
 * polygon. The two reset methods change only the outline, while CreatePrimitive also rebuilds the
 * collider. Every regular outline comes from CreateNgon, which writes to the polygon it is handed.
 */
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

PolygonCollider2D::PolygonCollider2D(MemLabelId label, ObjectCreationMode mode) : PolygonColliderBase2D(label, mode) {}

PolygonCollider2D::~PolygonCollider2D() {}

void PolygonCollider2D::Reset()
{
    Super::Reset();
    CreateNgon(5, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), m_Poly);
}

void PolygonCollider2D::SmartReset()
{
    Super::SmartReset();
    Tovix::GameObject* go = GetGameObjectPtr();
    // The query asks for the exact type, which is what permits the static cast.
    if (go != nullptr)
        if (SpriteRenderer* renderer =
                static_cast<SpriteRenderer*>(go->QueryComponentExactTypeImplementation(ClassID(SpriteRenderer))))
            if (Sprite* sprite = renderer->GetSprite())
            {
                m_Poly.GenerateFrom(sprite, Vector2f(0.0f, 0.0f), 0.25f, 200, true);
                // A sprite that yields no path falls through to the pentagon, which then replaces
                // the outline.
                if (m_Poly.GetPathCount() > 0)
                    return;
            }
    float radius = 1.0f;
    Vector2f offset(0.0f, 0.0f);
    AABB bounds;
    if (go != nullptr && CalculateLocalAABB(*go, bounds))
    {
        // The larger half extent is the radius, so extents of 2 by 0.5 give 2. The negated test
        // below also catches a NaN, which a test for radius <= 0 would let through.
        radius = std::max(bounds.GetExtent().x, bounds.GetExtent().y);
        if (!(radius > 0.0f))
            radius = 1.0f;
        offset = Vector2f(bounds.GetCenter().x, bounds.GetCenter().y);
    }
    CreateNgon(5, Vector2f(radius, radius), offset, m_Poly);
}

void PolygonCollider2D::CreateNgon(int sides, const Vector2f& scale, const Vector2f& offset, Polygon2D& target)
{
    Polygon2D::Path points;
    if (sides > 0)
    {
        points.reserve(size_t(sides));
        const float step = 6.2831855f / float(sides);
        float angle = 0.0f;
        for (int i = 0; i < sides; ++i)
        {
            // Sine gives x and cosine gives y, so angle 0 points up: four sides at scale 1 around
            // the origin give (0, 1), (1, 0), (0, -1) and (-1, 0).
            points.push_back(Vector2f(std::sin(angle) * scale.x + offset.x, std::cos(angle) * scale.y + offset.y));
            angle += step;
        }
    }
    // Also reached when sides is 0 or less. The single empty path then makes CreateInternal return
    // without building a fixture.
    target.SetPathCount(1);
    target.SetPath(0, points);
}

void PolygonCollider2D::CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset)
{
    CreateNgon(sides, scale, offset, m_Poly);
    RecreateCollider(true, nullptr);
}

IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)
IMPLEMENT_CLASS(PolygonCollider2D)
