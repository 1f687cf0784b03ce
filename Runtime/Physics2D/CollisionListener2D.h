#pragma once
// The 2D world's contact listener. It keeps one Collision2D record per pair of
// colliders that touch, keyed by the ordered pair, so that colliders and rigid
// bodies can drop or keep their records when they are rebuilt or go away.
//
// After each fixed step ReportCollisions turns the records into the enter,
// stay and exit messages of triggers and collisions, sent to the game objects
// of both rigid bodies and both colliders. Main thread only.

#include "External/Box2D/Box2D/Dynamics/b2WorldCallbacks.h"
#include "Runtime/Allocator/HashTableAllocator.h"
#include "Runtime/Physics2D/Collision2D.h"
#include "Runtime/Utilities/dynamic_array.h"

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
                                   hash_table_allocator<std::pair<const ColliderPair2D, Collision2D>>>
        CollisionMap;

    // Constructed with the module state at program start: the table takes
    // its first buckets then, and gives them back at exit.
    CollisionListener2D();

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    // A collider was rebuilt (kContactChanged keeps its records alive) or
    // withdrawn (kContactRemoved drops them without a message).
    void SetColliderCollisions(Collider2D* collider, Collision2D::ContactMode mode);
    void DestroyColliderCollisions(Collider2D* collider);
    void DestroyRigidbodyCollisions(Rigidbody2D* body);
    // After each fixed step, with immediate destruction disabled: sends the
    // recorded contacts' messages and retires finished records.
    void ReportCollisions();

    const CollisionMap& GetCollisions() const { return m_Collisions; }

private:
    // Pending report entries naming the object stop being served.
    template<class Match> void RemovePendingReports(Match match);
    void SendReport(Collision2D& entry, bool changeStops);

    CollisionMap m_Collisions;
    dynamic_array<Collision2D> m_CollisionsToReport;
};
