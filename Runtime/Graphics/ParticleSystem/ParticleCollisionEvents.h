#pragma once
// Collision events gathered for scripts, double-buffered: the update writes
// the thread array while scripts read the script array.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int colliderInstanceID;
    int rigidBodyOrColliderInstanceID; // the collider's rigid body, else the collider

    ParticleCollisionEvent() : colliderInstanceID(0), rigidBodyOrColliderInstanceID(0) {}
    ParticleCollisionEvent(const Vector3f& inIntersection, const Vector3f& inNormal, const Vector3f& inVelocity,
                           int colliderID, int rigidBodyOrColliderID)
        : intersection(inIntersection), normal(inNormal), velocity(inVelocity), colliderInstanceID(colliderID),
          rigidBodyOrColliderInstanceID(rigidBodyOrColliderID)
    {
    }
};

class CollisionEvents
{
public:
    CollisionEvents() : m_ThreadIndex(0) {}

    // Frees both arrays.
    void Clear()
    {
        m_Events[0].clear_dealloc();
        m_Events[1].clear_dealloc();
    }
    void AddEvent(const ParticleCollisionEvent& event) { GetCollisionEventThreadArray().push_back(event); }
    dynamic_array<ParticleCollisionEvent>& GetCollisionEventThreadArray() { return m_Events[m_ThreadIndex]; }
    const dynamic_array<ParticleCollisionEvent>& GetCollisionEventScriptArray() const { return m_Events[1 - m_ThreadIndex]; }
    int GetCollisionEventCount() const { return int(GetCollisionEventScriptArray().size()); }
    // By rigid-body-or-collider ID, ascending, so that one body's events are
    // consecutive for the messages.
    void SortCollisionEventThreadArray()
    {
        dynamic_array<ParticleCollisionEvent>& events = GetCollisionEventThreadArray();
        std::sort(events.begin(), events.end(), [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
            return a.rigidBodyOrColliderInstanceID < b.rigidBodyOrColliderInstanceID;
        });
    }
    // The finished thread array becomes the script array; the new thread
    // array starts empty.
    void SwapCollisionEventArrays()
    {
        m_ThreadIndex = (m_ThreadIndex + 1) % 2;
        m_Events[m_ThreadIndex].clear_dealloc();
    }

private:
    dynamic_array<ParticleCollisionEvent> m_Events[2];
    int m_ThreadIndex; // which array is the thread array
};
