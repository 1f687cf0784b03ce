#pragma once
// Level-of-detail selection: one flat record per active LOD group, walked once
// per camera cull to give every group a byte mask of the levels to draw and a
// cross-fade value. Record 0 belongs to no group: nodes outside any group and
// the renderers of disabled groups carry index 0.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class LODGroup;
struct CullingParameters;

enum
{
    kMaximumLODLevels = 8
};

struct LODSelectionData
{
    Vector3f worldReferencePoint;
    float maxDistanceSqr;
    float lodDistances[kMaximumLODLevels];
    int lodCount;
    float fadeDistance; // width of the cross-fade band; 0 for none
    LODGroup* lodGroup;
    uint32_t forceLODMask; // non-zero: used instead of any computation
};

// What the manager needs of a group's levels: the relative screen heights,
// most detailed first, and the transition height of the cross-fade band.
struct LODLevels
{
    const float* screenRelativeHeights = nullptr;
    int count = 0;
    float transitionHeight = 0.0f;
};

class LODGroupManager
{
public:
    LODGroupManager();

    // A group's record from its own levels; the group is told its index.
    void AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // The group that owns the last record re-tags its renderers with the
    // removed group's index; the removed group's index becomes -1.
    void RemoveLODGroup(LODGroup& group);

    // The new record's index (1 or more).
    int AddLODGroup(LODGroup* group, const LODLevels& levels, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupParameters(int index, LODGroup* group, const LODLevels& levels, const Vector3f& worldReferencePoint,
                                  float worldSize);
    void UpdateWorldReferencePoint(int index, const Vector3f& worldReferencePoint);
    // Moves the last record into the hole; returns the group whose index is
    // now `index` (it re-tags its renderers), or null when the last was removed
    // or the index names no group.
    LODGroup* RemoveLODGroup(int index);

    // Both arrays hold GetLODGroupCount() entries.
    void CalculateLODMasks(const CullingParameters& params, uint8_t* masks, float* fades) const;
    // Forces level n (a negative n clears the forcing); false, with a warning,
    // for a level the group does not have or an unregistered group.
    bool ForceLODLevel(int index, int level);
    void ClearAllForceLODMask();

    size_t GetLODGroupCount() const { return m_SelectionData.size(); }
    const LODSelectionData& GetSelectionData(int index) const { return m_SelectionData[size_t(index)]; }

    void SetLODBias(float bias) { m_LODBias = bias; }
    float GetLODBias() const { return m_LODBias; }
    // Quality settings may hold any value; only levels 0 to 7 exist.
    void SetMaximumLODLevel(int level);
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }

private:
    std::vector<LODSelectionData, stl_allocator<LODSelectionData, kMemDynamicArrayId>> m_SelectionData;
    float m_LODBias = 1.0f;
    int m_MaximumLODLevel = 0;
};

// A renderer's cross-fade value in [0, 0.999] from its group's mask and fade.
float CalculateLODFade(int groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades);

// What applying a quality level gives the global manager (nothing without one).
void SetLODSettingsFromQuality(float lodBias, int maximumLODLevel);

// Null before InitializeLODGroupManager and after CleanupLODGroupManager.
LODGroupManager* GetLODGroupManagerPtr();
LODGroupManager& GetLODGroupManager();
void InitializeLODGroupManager();
void CleanupLODGroupManager();
