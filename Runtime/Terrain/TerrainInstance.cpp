/*
 * Keeps one set of renderers per camera for a terrain and brings them up to date when the terrain
 * data changes. GetRenderer finds or makes the set for the current camera and stamps it with the
 * frame, and GarbageCollectRenderers drops sets whose stamp has grown old. Change messages either
 * flush all sets at once or leave flags for FlushDirty to apply later. Edits made through an
 * instance go to the shared TerrainData first and then to each set.
 */
#include "Runtime/Terrain/TerrainInstance.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TerrainRendererSet.h"

#include <algorithm>
#include <cmath>

namespace
{
// Every live instance: one that goes clears itself from those naming it as a
// neighbour, which scripts set with raw pointers.
std::vector<TerrainInstance*>& LiveInstances()
{
    // A function-local static is constructed on first use, so even an instance created during
    // static initialisation finds the list ready.
    static std::vector<TerrainInstance*> instances;
    return instances;
}

unsigned CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? unsigned(time->GetFrameCount()) : 0u;
}
} // namespace

TerrainInstance::TerrainInstance(Tovix::GameObject* gameObject) : m_GameObject(gameObject)
{
    LiveInstances().push_back(this);
}

TerrainInstance::~TerrainInstance()
{
    // Takes itself off the list first, so the loop reaches only the other instances.
    std::vector<TerrainInstance*>& live = LiveInstances();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    for (TerrainInstance* other : live)
        other->ForgetNeighbor(this);
    m_Renderers.clear();
}

void TerrainInstance::ForgetNeighbor(const TerrainInstance* gone)
{
    for (TerrainInstance** link : {&m_LeftNeighbor, &m_TopNeighbor, &m_RightNeighbor, &m_BottomNeighbor})
        if (*link == gone)
            *link = nullptr;
}

// Null covers both no data assigned and data that has been destroyed; callers check on every use
// instead of keeping the pointer.
TerrainData* TerrainInstance::ResolveTerrainData() const
{
    return m_TerrainData.GetInstanceID() != 0 ? m_TerrainData.Get() : nullptr;
}

int TerrainInstance::GetLayer() const
{
    return m_GameObject != nullptr ? m_GameObject->GetLayer() : 0;
}

void TerrainInstance::OnEnable()
{
    if (TerrainData* data = ResolveTerrainData())
        data->AddUser(m_GameObject);
}

void TerrainInstance::OnDisable()
{
    if (TerrainData* data = ResolveTerrainData())
        data->RemoveUser(m_GameObject);
}

Vector3f TerrainInstance::GetPosition() const
{
    Transform* transform = m_GameObject != nullptr ? m_GameObject->QueryComponentTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

void TerrainInstance::DestroyRenderers(Renderers& renderers)
{
    DestroyRendererSet(renderers);
}

// The result points into m_Renderers, so it holds only until a set is added, collected or flushed.
// Do not keep it across calls.
TerrainInstance::Renderers* TerrainInstance::GetRenderer()
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    // A camera that does not draw this layer gets no set at all; layer 8 tests bit 256 of the
    // culling mask.
    if (camera == nullptr || (camera->GetCullingMask() & (1u << GetLayer())) == 0)
        return nullptr;
    for (Renderers& set : m_Renderers)
    {
        if (set.camera != camera)
            continue;
        const PPtr<TerrainData> data = set.terrain != nullptr ? set.terrain->GetTerrainData() : PPtr<TerrainData>();
        // The data behind this set is gone, and the other sets draw the same terrain, so all of
        // them go. The break is required: Flush empties the vector this loop is walking.
        if (data.GetInstanceID() == 0 || data.Get() == nullptr)
        {
            Flush();
            break;
        }
        set.lastUsedFrame = CurrentFrame();
        return &set;
    }
    ObjectAllocationRootScope root(m_GameObject);
    // Checked before anything is made, so a terrain without data never gets an empty set.
    if (ResolveTerrainData() == nullptr)
        return nullptr;
    Renderers set;
    set.camera = camera;
    MakeRendererSet(set, *this);
    set.lastUsedFrame = CurrentFrame();
    m_Renderers.push_back(set);
    return &m_Renderers.back();
}

// Unlike GetRenderer it leaves lastUsedFrame alone, so asking through here does not keep a set
// from being collected.
TerrainRenderer* TerrainInstance::GetTerrainRendererDontCreate()
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr || (camera->GetCullingMask() & (1u << GetLayer())) == 0)
        return nullptr;
    for (Renderers& set : m_Renderers)
        if (set.camera == camera)
            return set.terrain;
    return nullptr;
}

void TerrainInstance::Flush()
{
    for (Renderers& set : m_Renderers)
        DestroyRenderers(set);
    m_Renderers.clear();
    m_Renderers.shrink_to_fit();
}

void TerrainInstance::GarbageCollectRenderers()
{
    const unsigned frame = CurrentFrame();
    size_t kept = 0;
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        Renderers& set = m_Renderers[i];
        // A set last used in frame 40 survives frame 140 and goes in frame 141. The subtraction is
        // unsigned, so it stays right when the frame counter wraps round.
        if (frame - set.lastUsedFrame > 100u || set.camera == nullptr)
        {
            DestroyRenderers(set);
            continue;
        }
        // Closes the gaps in place: if the second of three sets goes, the third moves to index 1
        // and the vector shrinks to two. kept never passes i, so no unread set is overwritten.
        m_Renderers[kept++] = set;
    }
    m_Renderers.resize(kept);
}

void TerrainInstance::OnTerrainChanged(int flags)
{
    if ((flags & TerrainData::kReloadDirtyDetails) != 0)
        for (Renderers& set : m_Renderers)
            ReloadDirtyDetails(set);
    // A flush makes finer updates pointless, since new sets are built from the current data; these
    // flags are therefore not recorded.
    if ((flags & TerrainData::kFlushAll) != 0)
    {
        Flush();
        return;
    }
    // Flags add up until FlushDirty, so several height edits in between cost one reload.
    m_DirtyFlags |= flags;
}

void TerrainInstance::FlushDirty()
{
    const int flags = m_DirtyFlags;
    if ((flags & TerrainData::kHeightsChangedDelayedLod) != 0)
        for (Renderers& set : m_Renderers)
            set.terrain->ReloadPrecomputedError();
    // Height changes reload the trees too, as trees stand on the ground. Flag 2 alone reloads just
    // the trees, flag 1 also the details and the whole terrain, and flag 4 only the precomputed
    // error.
    if ((flags & (TerrainData::kHeightsChanged | TerrainData::kTreeInstancesChanged)) != 0)
        for (Renderers& set : m_Renderers)
            ReloadTrees(set);
    if ((flags & TerrainData::kHeightsChanged) != 0)
        for (Renderers& set : m_Renderers)
        {
            ReloadAllDetails(set);
            set.terrain->ReloadAll();
        }
    m_DirtyFlags = 0;
}

void TerrainInstance::ApplyDelayedHeightmapModification()
{
    TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return;
    std::vector<int> recomputed;
    // Tells which patches were out of date; with none, the costly steps below are skipped. The
    // order matters: tree positions follow the new heights, and the sets are refreshed after both.
    data->GetHeightmap().RecomputeInvalidPatches(recomputed);
    if (recomputed.empty())
        return;
    data->GetTreeDatabase().RecalculateTreePositions();
    for (Renderers& set : m_Renderers)
    {
        set.terrain->ReloadPrecomputedError();
        set.terrain->ReloadBounds();
        ReloadAllDetails(set);
    }
}

void TerrainInstance::AddTreeInstance(const TreeInstance& instance)
{
    TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return;
    TreeDatabase& trees = data->GetTreeDatabase();
    // Must be read before AddTree, after which the list is no longer empty. Each set is told
    // whether this was the first tree.
    const bool wasEmpty = trees.GetInstances().empty();
    if (!trees.AddTree(instance))
        return;
    for (Renderers& set : m_Renderers)
        TreeAdded(set, *this, wasEmpty);
}

void TerrainInstance::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return;
    // Nothing removed means the sets are still right and are left alone.
    if (data->GetTreeDatabase().RemoveTrees(position, radius, prototypeIndex) == 0)
        return;
    for (Renderers& set : m_Renderers)
        TreesRemoved(set, Vector3f(position.x, position.y, 0.0f), radius, prototypeIndex);
}

float TerrainInstance::SampleHeight(const Vector3f& p) const
{
    const TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return 0.0f;
    const Vector3f t = GetPosition();
    const Vector3f s = data->GetHeightmap().GetSize();
    // Converts to a fraction of the terrain: with the terrain at x = 100 and 500 wide, p.x = 225
    // gives 0.25. The terrain's own y position is not added to the result.
    return data->GetHeightmap().GetInterpolatedHeight((p.x - t.x) / s.x, (p.z - t.z) / s.z);
}

// Sets this side only; the neighbours need calls of their own. The pointers are not owned, and
// null means no neighbour. ForgetNeighbor clears a link when the instance behind it is destroyed.
void TerrainInstance::SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right,
                                   TerrainInstance* bottom)
{
    m_LeftNeighbor = left;
    m_TopNeighbor = top;
    m_RightNeighbor = right;
    m_BottomNeighbor = bottom;
}

void TerrainInstance::SetLightmapIndex(int index)
{
    m_LightmapIndex = index;
    for (Renderers& set : m_Renderers)
        SetRendererSetLightmapIndex(set, index);
}

void TerrainInstance::SetDetailObjectDensity(float density)
{
    // NaN stays out: it would never compare equal and reload every time.
    const float clamped = density > 0.0f ? (density < 1.0f ? density : 1.0f) : 0.0f;
    // Compared after clamping, so asking for 1.5 when the density is already 1 reloads nothing. A
    // real change rebuilds the details of every set.
    if (clamped == m_DetailObjectDensity)
        return;
    m_DetailObjectDensity = clamped;
    for (Renderers& set : m_Renderers)
        ReloadAllDetails(set);
}
