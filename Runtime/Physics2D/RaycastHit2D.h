#pragma once
// One hit of a 2D line, ray or shape cast.

#include "Runtime/Math/Vector2.h"

class Collider2D;

struct RaycastHit2D
{
    Vector2f m_Centroid; // the hit point, or the cast shape's position at contact
    Vector2f m_Point;    // on the collider
    Vector2f m_Normal;   // away from the collider, toward the caster
    float m_Distance = 0.0f;
    float m_Fraction = 0.0f;
    Collider2D* m_Collider = nullptr;
};
