#pragma once
// The record of one pair of touching 2D colliders while the world steps, and
// the states it passes through between the solver's contact reports and the
// messages scripts receive. Copied by value into the report list.

#include "External/Box2D/Box2D/Collision/b2Collision.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class Collider2D;
class Rigidbody2D;

class Collision2D
{
public:
    // Stored as a 32-bit value in the records.
    enum ContactMode : int
    {
        kContactRemoved = 0, // drop without any message
        kContactEnter = 1,
        kContactExit = 2,
        kContactStay = 3,
        kContactChanged = 4 // a collider was rebuilt while touching
    };

    Rigidbody2D* m_RigidbodyA = nullptr;
    Rigidbody2D* m_RigidbodyB = nullptr;
    Collider2D* m_ColliderA = nullptr;
    Collider2D* m_ColliderB = nullptr;
    int m_PointCount = 0;   // points of the last manifold seen before a solve
    int m_ContactCount = 0; // touching solver contacts making up the pair
    b2WorldManifold m_WorldManifold = {};
    Vector2f m_RelativeVelocity = Vector2f(0.0f, 0.0f); // B minus A at the first point
    ContactMode m_ContactMode = kContactRemoved;
    bool m_Flipped = false; // while reporting: the A side receives
    bool m_IsTriggerContact = false;
    bool m_Reported = false; // reported as entered or staying at least once
    // Ended and began again between two reports: scripts still owe the exit
    // of the enter they heard, sent before the new enter.
    bool m_ExitOwed = false;

    // The report's four targets (body A, collider A, body B, collider B) as
    // last seen: per target, its game object's component classes in list
    // order, or one of the marks below. Valid while the component-list
    // generation equals m_TargetsGeneration; it lets a report pass over
    // objects with no receiving class without reading them.
    enum : uint8_t
    {
        kTargetSkipped = 0xFE,  // no target: null, or the collider sharing its body's object
        kTargetUncached = 0xFF, // too many components: walk the list
        kTargetClassSlots = 3
    };
    uint64_t m_TargetsGeneration = 0;
    uint16_t m_TargetClasses[4][kTargetClassSlots] = {};
    uint8_t m_TargetClassCounts[4] = {};
};
