/*
 * Keeps the table of 32 navigation layers and passes cost changes on to the running agents. Reset
 * fills in the built-in entries, Transfer moves the table through serialization under fixed field
 * names, and CheckConsistency repairs costs that a path sum could not use. SetLayerCost writes the
 * table first and then calls a hook held in a file-level pointer, so the table does not depend on
 * the navigation manager. Lookups by name scan from layer 0 upward.
 */
#include "Runtime/NavMesh/NavMeshLayers.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>

namespace
{
const int kNotEditableMetaFlag = 0x10;
// 17 contains the 0x10 bit as well, so editType itself is marked not editable whatever its value.
const int kEditTypeMetaFlags = 17;

UpdateAllNavMeshAgentCostsFunction* gUpdateAllNavMeshAgentCosts = nullptr;

// Field names of the 32 entries; type trees keep pointers to them.
const char* LayerFieldName(int layer)
{
    // Each name is built once and then left alone, because rewriting a string could move the
    // characters a type tree points at. Layer 2 gives "Built-in Layer 2", layer 3 "User Layer 0"
    // and layer 31 "User Layer 28".
    static std::string names[NavMeshLayers::kLayerCount];
    if (names[layer].empty())
    {
        char buffer[32];
        if (layer < NavMeshLayers::kBuiltinLayerCount)
            std::snprintf(buffer, sizeof(buffer), "Built-in Layer %d", layer);
        else
            std::snprintf(buffer, sizeof(buffer), "User Layer %d", layer - NavMeshLayers::kBuiltinLayerCount);
        names[layer] = buffer;
    }
    return names[layer].c_str();
}
} // namespace

void SetUpdateAllNavMeshAgentCostsHook(UpdateAllNavMeshAgentCostsFunction* hook)
{
    gUpdateAllNavMeshAgentCosts = hook;
}

// editType goes last, so the flags for name and cost come from the value it held before this
// transfer.
template<class TransferFunction>
void NavMeshLayers::NavMeshLayerData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name", (editType & kEditName) != 0 ? 0 : kNotEditableMetaFlag);
    transfer.Transfer(cost, "cost", (editType & kEditCost) != 0 ? 0 : kNotEditableMetaFlag);
    transfer.Transfer(editType, "editType", kEditTypeMetaFlags);
}

NavMeshLayers::NavMeshLayers(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    for (NavMeshLayerData& layer : m_Layers)
        layer = NavMeshLayerData();
}

NavMeshLayers::~NavMeshLayers() {}

void NavMeshLayers::Reset()
{
    Super::Reset();
    // Clearing the whole table first drops user names and costs: layers 3 to 31 end up unnamed, at
    // cost 1 and editable in both fields.
    for (NavMeshLayerData& layer : m_Layers)
        layer = NavMeshLayerData();
    m_Layers[0].name = "Default";
    m_Layers[0].editType = kEditCost;
    m_Layers[1].name = "Not Walkable";
    m_Layers[1].editType = 0;
    m_Layers[2].name = "Jump";
    m_Layers[2].cost = 2.0f;
    m_Layers[2].editType = kEditCost;
}

void NavMeshLayers::CheckConsistency()
{
    Super::CheckConsistency();
    for (int i = 0; i < kLayerCount; ++i)
    {
        float& cost = m_Layers[i].cost;
        // NaN fails both comparisons and so reaches the repair, as do -3, which becomes 0, and
        // +infinity, which becomes 1e15.
        if (cost >= 0.0f && cost <= kMaximumLayerCost)
            continue;
        // Reset's costs: "Jump" 2, every other layer 1.
        const float repaired = std::isnan(cost) ? (i == 2 ? 2.0f : 1.0f) : (cost < 0.0f ? 0.0f : kMaximumLayerCost);
        char message[256];
        std::snprintf(message, sizeof(message),
                      "NavMeshLayers: the cost %g of layer %d ('%s') cannot be used for path costs; it is set to %g.",
                      double(cost), i, m_Layers[i].name.c_str(), double(repaired));
        DebugStringToFile(message, 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
        cost = repaired;
    }
}

void NavMeshLayers::SetLayerCost(unsigned int layer, float cost)
{
    if (layer >= unsigned(kLayerCount))
    {
        ErrorString("Index out of bounds");
        return;
    }
    m_Layers[layer].cost = cost;
    if (gUpdateAllNavMeshAgentCosts != nullptr)
        gUpdateAllNavMeshAgentCosts(layer, cost);
}

float NavMeshLayers::GetLayerCost(unsigned int layer) const
{
    if (layer >= unsigned(kLayerCount))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Layers[layer].cost;
}

int NavMeshLayers::GetNavMeshLayerFromName(const std::string& name) const
{
    for (int i = 0; i < kLayerCount; ++i)
        if (m_Layers[i].name == name)
            return i;
    return -1;
}

std::vector<std::string> NavMeshLayers::NavMeshLayerNames() const
{
    std::vector<std::string> names;
    // With layers 3 and 4 unnamed and layer 5 called "Water", that name lands at position 3;
    // GetNavMeshLayerFromName still gives 5.
    for (const NavMeshLayerData& layer : m_Layers)
        if (!layer.name.empty())
            names.push_back(layer.name);
    return names;
}

template<class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    for (int i = 0; i < kLayerCount; ++i)
        transfer.Transfer(m_Layers[i], LayerFieldName(i));
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshLayers)
IMPLEMENT_CLASS(NavMeshLayers)

NavMeshLayers& GetNavMeshLayers()
{
    return static_cast<NavMeshLayers&>(GetManagerFromContext(ManagerContext::kNavMeshLayers));
}
