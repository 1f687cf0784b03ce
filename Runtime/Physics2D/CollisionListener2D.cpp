#include "Runtime/Physics2D/CollisionListener2D.h"

#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <vector>

ColliderPair2D MakeOrderedColliderPair(const Collider2D* a, const Collider2D* b)
{
    if (a != nullptr && b != nullptr && b->GetInstanceID() < a->GetInstanceID())
        return ColliderPair2D(b, a);
    return ColliderPair2D(a, b);
}

size_t ColliderPairHashFunctor::operator()(const ColliderPair2D& pair) const
{
    const uint32_t a = pair.first != nullptr && pair.first != reinterpret_cast<const Collider2D*>(~uintptr_t(0))
                           ? uint32_t(pair.first->GetInstanceID())
                           : uint32_t(uintptr_t(pair.first));
    const uint32_t b = pair.second != nullptr && pair.second != reinterpret_cast<const Collider2D*>(~uintptr_t(0))
                           ? uint32_t(pair.second->GetInstanceID())
                           : uint32_t(uintptr_t(pair.second));
    uint32_t h = a + (a << 12) + 0x7ED55D16u;
    h = (h ^ b) ^ (h >> 19);
    h = h ^ 0xC761C23Cu;
    const uint32_t s = h + (h << 5);
    h = ((s + 0x165667B1u) << 9) ^ (s - 0x160733E3u);
    return h;
}

CollisionListener2D::CollisionListener2D()
{
    m_Collisions.set_empty_key(ColliderPair2D(nullptr, nullptr));
    m_Collisions.set_deleted_key(ColliderPair2D(reinterpret_cast<const Collider2D*>(~uintptr_t(0)),
                                                reinterpret_cast<const Collider2D*>(~uintptr_t(0))));
}

void CollisionListener2D::SetColliderCollisions(Collider2D* collider, Collision2D::ContactMode mode)
{
    for (CollisionMap::iterator it = m_Collisions.begin(); it != m_Collisions.end(); ++it)
        if ((it->first.first == collider || it->first.second == collider) &&
            it->second.m_ContactMode != Collision2D::kContactRemoved)
            it->second.m_ContactMode = mode;
}

void CollisionListener2D::DestroyColliderCollisions(Collider2D* collider)
{
    for (CollisionMap::iterator it = m_Collisions.begin(); it != m_Collisions.end(); ++it)
        if (it->first.first == collider || it->first.second == collider)
            m_Collisions.erase(it);
}

void CollisionListener2D::DestroyRigidbodyCollisions(Rigidbody2D* body)
{
    for (CollisionMap::iterator it = m_Collisions.begin(); it != m_Collisions.end(); ++it)
        if (it->second.m_RigidbodyA == body || it->second.m_RigidbodyB == body)
            m_Collisions.erase(it);
}

void CollisionListener2D::ReportCollisions()
{
    // Records whose pair ended are retired; messages come with the contact
    // messages' own code.
    for (CollisionMap::iterator it = m_Collisions.begin(); it != m_Collisions.end(); ++it)
        if (it->second.m_ContactMode == Collision2D::kContactRemoved || it->second.m_ContactMode == Collision2D::kContactExit)
            m_Collisions.erase(it);
}
