/*
 * Keeps one record per registered LOD group in a dense array and turns camera settings into a
 * level mask and a fade per record. Registration converts a group's relative heights into
 * distances, so the walk in CalculateLODMasks only has to compare numbers. A group is known by its
 * array index, and since removal fills the hole with the last record, the moved group has to be
 * told its new index. CalculateLODFade reads the arrays that walk filled and must use the same
 * indices.
 */
#include "Runtime/Camera/LODGroupManager.h"

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
LODGroupManager* s_LODGroupManager = nullptr;
ProfilerInformation gComputeLOD("LOD.ComputeLOD", kProfilerRender);

// Keeps the level usable as a shift count: -3 becomes 0 and 12 becomes 7, whose bit 0x80 still
// fits the byte masks.
int ClampLevel(int level)
{
    return std::clamp(level, 0, kMaximumLODLevels - 1);
}

// A group's relative screen heights, copied out of its levels.
struct GroupLevels
{
    float heights[kMaximumLODLevels];
    // Points into this object's own heights, so it is valid only while the object lives. The
    // temporaries below last until the end of the full call expression, which is long enough.
    LODLevels levels;

    explicit GroupLevels(const LODGroup& group)
    {
        // Only the first count heights are written; readers must stop at levels.count.
        const int count = std::min(group.GetLODCount(), int(kMaximumLODLevels));
        for (int i = 0; i < count; ++i)
            heights[i] = group.GetLOD(i).screenRelativeHeight;
        levels = {heights, count, group.GetScreenRelativeTransitionHeight()};
    }
};
} // namespace

RegisterRuntimeInitializeAndCleanup s_LODGroupManagerCallbacks(&InitializeLODGroupManager, &CleanupLODGroupManager);

LODGroupManager::LODGroupManager()
{
    // An all-zero record has no levels and no forced mask. It takes index 0, so the first real
    // group gets index 1, and GetLODGroupCount counts it too.
    LODSelectionData placeholder;
    std::memset(static_cast<void*>(&placeholder), 0, sizeof(placeholder));
    m_SelectionData.push_back(placeholder);
}

void LODGroupManager::SetMaximumLODLevel(int level)
{
    m_MaximumLODLevel = ClampLevel(level);
}

void LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    group.SetLODGroupManagerIndex(AddLODGroup(&group, GroupLevels(group).levels, worldReferencePoint, worldSize));
}

void LODGroupManager::UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    UpdateLODGroupParameters(index, &group, GroupLevels(group).levels, worldReferencePoint, worldSize);
}

void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    // The index is read first because it names the hole that the last record moves into. For index
    // 0 or -1 no record changes, yet the group still ends at -1.
    const int index = group.GetLODGroupManagerIndex();
    if (LODGroup* moved = RemoveLODGroup(index))
        moved->NotifyLODGroupManagerIndexChange(index);
    group.SetLODGroupManagerIndex(-1);
}

int LODGroupManager::AddLODGroup(LODGroup* group, const LODLevels& levels, const Vector3f& worldReferencePoint,
                                 float worldSize)
{
    const int index = int(m_SelectionData.size());
    // The record must exist before the update, which ignores an index past the end of the array.
    m_SelectionData.emplace_back();
    UpdateLODGroupParameters(index, group, levels, worldReferencePoint, worldSize);
    // The update leaves the forced mask alone, so a forced level survives later parameter changes;
    // a new record therefore has to clear it here.
    m_SelectionData.back().forceLODMask = 0;
    return index;
}

void LODGroupManager::UpdateLODGroupParameters(int index, LODGroup* group, const LODLevels& levels,
                                               const Vector3f& worldReferencePoint, float worldSize)
{
    if (index <= 0 || size_t(index) >= m_SelectionData.size())
        return;
    LODSelectionData& data = m_SelectionData[size_t(index)];
    const int count = std::clamp(levels.count, 0, int(kMaximumLODLevels));
    data.worldReferencePoint = worldReferencePoint;
    data.lodGroup = group;
    data.lodCount = count;
    float largest = 0.0f;
    for (int i = 0; i < kMaximumLODLevels; ++i)
    {
        // A level ends where the group's height on screen falls to its threshold: world size 2
        // with height 0.5 gives 4, and with height 0.1 gives 20. Camera angle and bias are applied
        // later.
        data.lodDistances[i] = i < count ? worldSize / levels.screenRelativeHeights[i] : 0.0f;
        // The maximum over the levels is kept instead of the last level's value, so heights out of
        // order still give a bound that covers them.
        largest = std::max(largest, data.lodDistances[i]);
    }
    data.maxDistanceSqr = largest * largest;
    const float t = levels.transitionHeight;
    if (t > 0.00001f && count > 0)
    {
        // One band width, taken from level 0, serves the whole group. With world size 1, h0 0.5
        // and t 0.1 it is 1 / 0.4 - 1 / 0.5 = 0.5.
        const float h0 = levels.screenRelativeHeights[0];
        data.fadeDistance = worldSize / (h0 - t) - worldSize / h0;
    }
    else
        data.fadeDistance = 0.0f;
}

void LODGroupManager::UpdateWorldReferencePoint(int index, const Vector3f& worldReferencePoint)
{
    // Distances depend on the world size, so this suffices for a move, while a change of scale
    // needs UpdateLODGroupParameters.
    if (index > 0 && size_t(index) < m_SelectionData.size())
        m_SelectionData[size_t(index)].worldReferencePoint = worldReferencePoint;
}

LODGroup* LODGroupManager::RemoveLODGroup(int index)
{
    if (index <= 0 || size_t(index) >= m_SelectionData.size())
        return nullptr;
    const size_t last = m_SelectionData.size() - 1;
    // The owner is read before the pop. Removing index 2 from records 0 to 5 copies record 5, with
    // its forced mask, into 2 and returns its group.
    LODGroup* moved = size_t(index) == last ? nullptr : m_SelectionData[last].lodGroup;
    m_SelectionData[size_t(index)] = m_SelectionData[last];
    m_SelectionData.pop_back();
    return moved;
}

void LODGroupManager::CalculateLODMasks(const CullingParameters& params, uint8_t* masks, float* fades) const
{
    ProfilerScope sample(gComputeLOD);
    // k is half the view height, at distance 1 for a perspective camera. At 90 degrees k is 1 and
    // s is 2 with bias 1, so a level distance of 4 holds up to 2 units away; bias 2 doubles that
    // to 4.
    const float k = params.orthographic ? params.orthographicSize
                                        : std::tan(params.fieldOfView / 360.0f * 2.0f * float(M_PI) * 0.5f);
    const float s = 2.0f * k / m_LODBias;
    const int maximumLevel = ClampLevel(m_MaximumLODLevel);
    // With mask 0 here, CalculateLODFade gives 0.999 for index 0.
    masks[0] = 0;
    fades[0] = 0.0f;
    for (size_t i = 1; i < m_SelectionData.size(); ++i)
    {
        const LODSelectionData& data = m_SelectionData[i];
        // A forced level skips the distance test and the maximum level alike.
        if (data.forceLODMask != 0)
        {
            masks[i] = uint8_t(data.forceLODMask & 0xFF);
            fades[i] = 1.0f;
            continue;
        }
        masks[i] = 0;
        fades[i] = 0.0f;
        // The bit moves along with j; starting at the maximum level leaves the more detailed
        // levels out of the search.
        uint32_t bit = 1u << maximumLevel;
        bool found = false;
        float gap = 0.0f;
        if (params.orthographic)
        {
            for (int j = maximumLevel; j < data.lodCount; ++j, bit <<= 1)
            {
                if (data.lodDistances[j] > s)
                {
                    found = true;
                    gap = data.lodDistances[j] - s;
                    break;
                }
            }
        }
        else
        {
            // A square past the float range is +inf: beyond every LOD distance, so culled, as so far a group is.
            const float q = s * s * SqrMagnitude(data.worldReferencePoint - params.viewPosition);
            // Spares the loop for a group beyond its farthest level; its mask stays 0.
            if (q > data.maxDistanceSqr)
                continue;
            for (int j = maximumLevel; j < data.lodCount; ++j, bit <<= 1)
            {
                const float d = data.lodDistances[j];
                // Comparing squares leaves the square root to the one level that is chosen. The
                // first match wins, so distances are expected to grow with the level.
                if (d * d > q)
                {
                    found = true;
                    gap = d - std::sqrt(q);
                    break;
                }
            }
        }
        if (!found)
            continue;
        // Near the end of a level the next one is drawn too. With distance 4, band 0.5 and a
        // scaled camera distance of 3.9, the gap is 0.1 and the fade 0.2. For level 7 the next bit
        // is 0x100, which the byte mask cuts off.
        if (data.fadeDistance != 0.0f && data.fadeDistance > gap)
        {
            masks[i] = uint8_t((bit | (bit << 1)) & 0xFF);
            fades[i] = gap / data.fadeDistance;
        }
        else
        {
            masks[i] = uint8_t(bit);
            fades[i] = 1.0f;
        }
    }
}

bool LODGroupManager::ForceLODLevel(int index, int level)
{
    const bool registered = index > 0 && size_t(index) < m_SelectionData.size();
    // Registration is tested first because it guards the array read. A negative level passes and
    // clears the mask; level 2 stores 4.
    if (!registered || level >= m_SelectionData[size_t(index)].lodCount)
    {
        WarningString("SetLODs: Attempting to force a LOD outside the number available LODs");
        return false;
    }
    m_SelectionData[size_t(index)].forceLODMask = level < 0 ? 0u : 1u << level;
    return true;
}

void LODGroupManager::ClearAllForceLODMask()
{
    for (LODSelectionData& data : m_SelectionData)
        data.forceLODMask = 0;
}

float CalculateLODFade(int groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades)
{
    const uint32_t current = masks[groupIndex];
    // A renderer listed in each level being drawn, or in no level, needs no blending.
    if (rendererMask == 0 || (current & ~rendererMask) == 0)
        return 0.999f;
    float fade;
    // With a single level drawn, getting here means the renderer is not in it; a fade of 1 gives
    // it 0.
    if ((current & (current - 1)) == 0)
        fade = 1.0f - fades[groupIndex];
    else
    {
        // Isolates the lowest set bit, the more detailed of the two levels. For mask 6 and fade
        // 0.2, a renderer of level 1 gets 0.2 and one of level 2 gets 0.8.
        const uint32_t lower = current & (~current + 1);
        fade = (rendererMask & lower) != 0 ? fades[groupIndex] : 1.0f - fades[groupIndex];
    }
    return std::clamp(fade, 0.0f, 0.999f);
}

void SetLODSettingsFromQuality(float lodBias, int maximumLODLevel)
{
    if (s_LODGroupManager == nullptr)
        return;
    s_LODGroupManager->SetLODBias(lodBias);
    s_LODGroupManager->SetMaximumLODLevel(maximumLODLevel);
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return s_LODGroupManager;
}

LODGroupManager& GetLODGroupManager()
{
    // There is no null check, so call this only between initialisation and clean-up; elsewhere
    // test GetLODGroupManagerPtr.
    return *s_LODGroupManager;
}

void InitializeLODGroupManager()
{
    // A repeated call keeps the existing manager and its records.
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = TOVIX_NEW_AS_ROOT(LODGroupManager(), kMemRenderer, "LODGroupManager", "");
}

void CleanupLODGroupManager()
{
    TOVIX_DELETE(s_LODGroupManager, kMemRenderer);
    s_LODGroupManager = nullptr;
}
