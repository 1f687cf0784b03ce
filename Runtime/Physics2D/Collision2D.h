#pragma once
// The record of one pair of touching 2D colliders while the world steps, and
// the states it passes through between the solver's contact reports and the
// messages scripts receive.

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
    int m_ContactCount = 0;
    ContactMode m_ContactMode = kContactRemoved;
};
