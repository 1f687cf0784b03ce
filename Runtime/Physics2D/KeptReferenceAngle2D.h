#pragma once
// The reference angle the hinge and slider joints measure once and keep
// across re-creations of their solver joint: kept at a clean-up of a live
// joint, forgotten when the joint or a body goes away or the connection
// changes.

#include "External/Box2D/Box2D/Dynamics/b2Body.h"

namespace physics2d
{
class KeptReferenceAngle
{
public:
    // At a clean-up: live is whether a solver joint exists, current its
    // reference angle.
    void Cleanup(bool forget, bool live, float current)
    {
        if (forget)
            m_Kept = false;
        else if (live)
        {
            m_Radians = current;
            m_Kept = true;
        }
    }

    // The kept angle, else body B's angle less body A's now.
    float For(const b2Body* bodyA, const b2Body* bodyB) const
    {
        if (m_Kept)
            return m_Radians;
        return bodyA != nullptr && bodyB != nullptr ? bodyB->GetAngle() - bodyA->GetAngle() : 0.0f;
    }

private:
    bool m_Kept = false;
    float m_Radians = 0.0f;
};
} // namespace physics2d
