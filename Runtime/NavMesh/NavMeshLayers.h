#pragma once
// The project's navigation layers: 32 named areas with a traversal cost each.
// A polygon's area number is its layer; queries weigh distances by the cost.
// Reached through manager-context slot 15. Main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <string>
#include <vector>

class NavMeshLayers : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(NavMeshLayers, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kLayerCount = 32,
        kBuiltinLayerCount = 3,
        kNotWalkable = 1
    };
    // editType bits.
    enum
    {
        kEditName = 1,
        kEditCost = 2
    };

    struct NavMeshLayerData
    {
        DECLARE_SERIALIZE_NO_PPTR(NavMeshLayerData)
        std::string name;
        float cost = 1.0f; // values below 1 are kept
        int editType = kEditName | kEditCost;
    };

    // The default table: "Default", "Not Walkable", "Jump" (cost 2), then unnamed user layers.
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode) override {}
    // Costs a path search cannot add up: NaN takes the layer's default,
    // negative ones 0, larger ones kMaximumLayerCost.
    void CheckConsistency() override;
    // Path costs are cost x distance summed over a path: this keeps them finite.
    static constexpr float kMaximumLayerCost = 1e15f;

    // Layers past 31 (negative script values among them) log "Index out of bounds".
    void SetLayerCost(unsigned int layer, float cost);
    float GetLayerCost(unsigned int layer) const;
    // The lowest layer of exactly that name, or -1; an empty name finds the first unused layer.
    int GetNavMeshLayerFromName(const std::string& name) const;
    // The non-empty names in layer order: a position is a layer number only up to the first gap.
    std::vector<std::string> NavMeshLayerNames() const;

    const NavMeshLayerData& GetLayerData(int layer) const { return m_Layers[layer]; }

private:
    NavMeshLayerData m_Layers[kLayerCount];
};

NavMeshLayers& GetNavMeshLayers();

// The navigation manager's UpdateAllNavMeshAgentCosts: writes a changed cost
// into every crowd agent's filter. Installed by the manager when it starts;
// until then a cost change reaches no agent.
typedef void UpdateAllNavMeshAgentCostsFunction(unsigned int layer, float cost);
void SetUpdateAllNavMeshAgentCostsHook(UpdateAllNavMeshAgentCostsFunction* hook);
