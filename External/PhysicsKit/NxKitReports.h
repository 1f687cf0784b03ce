#pragma once
// Private to the kit: the contact and trigger reports of a scene. Bullet has
// neither; after each step the kit diffs what touches now with what touched
// before the step.

#include "External/PhysicsKit/NxQueries.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class NxScene;
class NxActor;
class NxShape;

struct NxActorPairHash
{
    size_t operator()(const std::pair<NxActor*, NxActor*>& p) const
    {
        return std::hash<uintptr_t>()(reinterpret_cast<uintptr_t>(p.first) * 31u ^ reinterpret_cast<uintptr_t>(p.second));
    }
};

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
    // This step's pairs (to their records) and the last step's, frozen ones included.
    std::unordered_map<std::pair<NxActor*, NxActor*>, size_t, NxActorPairHash> m_Index;
    std::unordered_map<std::pair<NxActor*, NxActor*>, size_t, NxActorPairHash> m_PreviousIndex;
    std::vector<NxContactPair> m_Pairs;
    std::vector<std::pair<NxShape*, NxShape*>> m_Overlaps;  // trigger, other
};
