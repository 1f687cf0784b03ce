#pragma once
// Private to the kit: the contact and trigger reports of a scene. Bullet has
// neither; after each step the kit diffs what touches now with what touched
// before the step.

#include "External/PhysicsKit/NxQueries.h"

#include <utility>
#include <vector>

class NxScene;
class NxActor;
class NxShape;

class NxKitReports
{
public:
    explicit NxKitReports(NxScene& scene) : m_Scene(scene) {}
    // dt 0: a refresh without a step (no forces).
    void afterStep(float dt);
    void forgetActor(const NxActor& actor);
    void forgetShape(const NxShape& shape);

private:
    void ScanTriggers();
    void ScanContacts(float dt);

    NxScene& m_Scene;
    std::vector<std::pair<NxActor*, NxActor*>> m_Touching;  // the pairs touching after the last step
    std::vector<std::pair<NxShape*, NxShape*>> m_Overlaps;  // trigger, other
};
