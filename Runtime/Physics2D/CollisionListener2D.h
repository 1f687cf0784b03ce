#pragma once
// The 2D world's contact listener. It keeps one Collision2D record per pair of
// colliders that touch, keyed by the ordered pair, so that colliders and rigid
// bodies can drop or keep their records when they are rebuilt or go away.
//
// This listener keeps the records' table and the entry points the manager
// forwards to; turning the records into the enter, stay and exit messages of
// scripts (ReportCollisions) comes with the contact messages, which are not
// built yet: until then no message is sent.

#include "External/Box2D/Box2D/Dynamics/b2WorldCallbacks.h"
#include "Runtime/Physics2D/Physics2DHashAllocator.h"
#include "Runtime/Physics2D/Collision2D.h"

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <utility>

class Collider2D;
class Rigidbody2D;

typedef std::pair<const Collider2D*, const Collider2D*> ColliderPair2D;

// The ordered pair: the collider with the smaller instance ID first. Null
// colliders keep their order.
ColliderPair2D MakeOrderedColliderPair(const Collider2D* a, const Collider2D* b);

struct ColliderPairHashFunctor
{
    size_t operator()(const ColliderPair2D& pair) const;
};

class CollisionListener2D : public b2ContactListener
{
public:
    typedef google::dense_hash_map<ColliderPair2D, Collision2D, ColliderPairHashFunctor, std::equal_to<ColliderPair2D>,
                                   Physics2DHashAllocator<std::pair<const ColliderPair2D, Collision2D>>>
        CollisionMap;

    // Constructed with the module state at program start: the table takes
    // its first buckets then, and gives them back at exit.
    CollisionListener2D();

    // A collider was rebuilt (kContactChanged keeps its records alive) or
    // withdrawn (kContactRemoved drops them without a message).
    void SetColliderCollisions(Collider2D* collider, Collision2D::ContactMode mode);
    void DestroyColliderCollisions(Collider2D* collider);
    void DestroyRigidbodyCollisions(Rigidbody2D* body);
    // After each fixed step: sends the recorded contacts' messages.
    void ReportCollisions();

    const CollisionMap& GetCollisions() const { return m_Collisions; }

private:
    CollisionMap m_Collisions;
};
