/*
 * Registers a group of detail levels with the LOD manager and marks the scene nodes of its
 * renderers with the group's index and one bit per level. m_LODGroupManagerIndex holds the state:
 * -1 is out of use, 0 is active but disabled, and above 0 is a record in the manager. Setters,
 * loading and deactivation go through UpdateEnabledState, which undoes the whole registration and,
 * for an active group, builds it anew from the current fields. m_CachedRenderers remembers which
 * renderers to release, since the levels may have changed by then.
 */
#include "Runtime/Camera/LODGroup.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

namespace
{
void HandleTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<LODGroup*>(receiver)->OnTransformChanged(data.GetData<int>());
}

// The scene node of a renderer that is in the scene, else null.
SceneNode* SceneNodeOf(const Renderer& renderer)
{
    // Callers look the node up each time and accept null: a renderer outside the scene keeps its
    // group but has no node to mark.
    Tovix::Scene* scene = Tovix::GetScenePtr();
    if (scene == nullptr || !renderer.IsInScene())
        return nullptr;
    return &scene->GetRendererNode(renderer.GetSceneHandle());
}

const char* GameObjectName(const Tovix::Component& component)
{
    const Tovix::GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? go->GetName() : "";
}

bool IsActiveOnGameObject(const Tovix::Component& component)
{
    const Tovix::GameObject* go = component.GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}
} // namespace

template<class TransferFunction>
void LODRenderer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
}

template<class TransferFunction>
void LOD::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(renderers, "renderers");
}

LODGroup::LODGroup(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_LocalReferencePoint(0.0f, 0.0f, 0.0f)
    , m_Size(1.0f)
    , m_LODGroupManagerIndex(-1)
    , m_Enabled(true)
    , m_ScreenRelativeTransitionHeight(0.0f)
{
}

LODGroup::~LODGroup()
{
    // Normally left already by deactivation; a group destroyed without it
    // must leave neither its record nor its renderers pointing at it.
    if (m_LODGroupManagerIndex != -1)
    {
        ClearCachedRenderers();
        // Index 0 has no record to remove, and the manager may already be gone.
        if (m_LODGroupManagerIndex > 0 && GetLODGroupManagerPtr() != nullptr)
            GetLODGroupManager().RemoveLODGroup(*this);
        m_LODGroupManagerIndex = -1;
    }
}

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Must stay directly before the flag step below, which marks the last child of the active
    // node, the one this call has just added.
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    // Tools show the point as one plain vector.
    if constexpr (TransferFunction::IsTypeTreeTransfer())
        transfer.GetActiveNode()->m_Children.back().m_MetaFlag |= kTransferAsPlainVectorMask;
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
}

void LODGroup::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(LODGroup), kTransformChanged, &HandleTransformChanged, kIntParameter);
}

void LODGroup::Reset()
{
    Super::Reset();
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_ScreenRelativeTransitionHeight = 0.0f;
    m_LODs.clear();
}

void LODGroup::SmartReset()
{
    Super::SmartReset();
    const float heights[] = {0.6f, 0.3f, 0.1f};
    m_LODs.clear();
    for (float height : heights)
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_LODs.size() > size_t(kMaximumLODLevels))
        m_LODs.resize(size_t(kMaximumLODLevels));
    // A NaN height defeats the order the LOD manager relies on: the levels
    // from it on are dropped.
    for (size_t i = 0; i < m_LODs.size(); ++i)
        if (std::isnan(m_LODs[i].screenRelativeHeight))
        {
            // With heights 0.6, NaN and 0.1 the cut is at 1, so 0.1 goes too although it is a
            // number.
            m_LODs.resize(i);
            break;
        }
}

void LODGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading may have replaced the levels, so an active group is registered afresh and an
    // inactive one only released.
    UpdateEnabledState(IsActiveOnGameObject(*this));
    SyncLODGroupManager();
}

void LODGroup::Deactivate(DeactivateOperation)
{
    UpdateEnabledState(false);
}

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    SyncLODGroupManager();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    SyncLODGroupManager();
}

void LODGroup::SetScreenRelativeTransitionHeight(float height)
{
    m_ScreenRelativeTransitionHeight = height;
    SyncLODGroupManager();
}

void LODGroup::SetLODArray(const LODArray& lods)
{
    m_LODs = lods;
    // The manager's record holds eight levels; the rest could never be drawn.
    if (m_LODs.size() > size_t(kMaximumLODLevels))
        m_LODs.resize(size_t(kMaximumLODLevels));
    SyncLODGroupManager();
}

void LODGroup::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    UpdateEnabledState(IsActiveOnGameObject(*this));
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return m_LocalReferencePoint;
    return go->GetTransform().TransformPoint(m_LocalReferencePoint);
}

float LODGroup::GetWorldSpaceScale() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return 1.0f;
    const Vector3f scale = go->GetTransform().GetWorldScaleLossy();
    // A size needs one number, so the largest axis counts, without its sign: scale (-2, 1, 0.5)
    // gives 2, and an m_Size of 3 is registered as 6.
    return std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
}

void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, int& outIndex, uint32_t& outMask) const
{
    // Works from the levels, not the cache, so it also answers for a renderer that is not
    // registered yet. IDs are compared without resolving the references. A renderer in levels 0
    // and 2 gets 1 | 4 = 5; one in no level gets 0.
    const int id = renderer.GetInstanceID();
    uint32_t mask = 0;
    for (size_t i = 0; i < m_LODs.size() && i < size_t(kMaximumLODLevels); ++i)
        for (const LODRenderer& entry : m_LODs[i].renderers)
            if (entry.renderer.GetInstanceID() == id)
                mask |= 1u << i;
    outIndex = m_LODGroupManagerIndex;
    outMask = mask;
}

void LODGroup::RemoveFromCachedRenderers(Renderer& renderer)
{
    // Order in the cache has no meaning, so the last entry fills the gap. The renderer's group
    // pointer and scene node are not touched. A renderer destroyed while still cached would leave
    // ClearCachedRenderers with a dead pointer.
    RendererArray::iterator it = std::find(m_CachedRenderers.begin(), m_CachedRenderers.end(), &renderer);
    if (it == m_CachedRenderers.end())
        return;
    *it = m_CachedRenderers.back();
    m_CachedRenderers.pop_back();
}

void LODGroup::NotifyLODGroupManagerIndexChange(int index)
{
    // Scene nodes hold copies of the index, so a change must reach them too; the level masks stay
    // valid.
    m_LODGroupManagerIndex = index;
    for (Renderer* renderer : m_CachedRenderers)
        if (SceneNode* node = SceneNodeOf(*renderer))
            node->lodGroup = index;
}

void LODGroup::ClearCachedRenderers()
{
    for (Renderer* renderer : m_CachedRenderers)
    {
        // Frees the renderer for another group: RegisterCachedRenderers only claims one whose
        // group is null.
        renderer->SetLODGroup(nullptr);
        if (SceneNode* node = SceneNodeOf(*renderer))
        {
            node->lodGroup = 0;
            node->lodIndexMask = 0;
        }
    }
    m_CachedRenderers.clear();
}

void LODGroup::UpdateEnabledState(bool active)
{
    // Release runs first, whatever the new state, because registering expects an empty cache and
    // renderers without an owner; a renderer still owned by this group would only get its bit
    // added to the old mask.
    if (m_LODGroupManagerIndex != -1)
    {
        ClearCachedRenderers();
        if (m_LODGroupManagerIndex != 0 && GetLODGroupManagerPtr() != nullptr)
            GetLODGroupManager().RemoveLODGroup(*this);
        m_LODGroupManagerIndex = -1;
    }
    if (!active)
        return;
    if (m_Enabled)
    {
        LODGroupManager* manager = GetLODGroupManagerPtr();
        if (manager == nullptr)
            return;
        manager->AddLODGroup(*this, GetWorldReferencePoint(), m_Size * GetWorldSpaceScale());
    }
    else
        m_LODGroupManagerIndex = 0;
    // Runs last because it copies m_LODGroupManagerIndex into the scene nodes. A disabled group
    // also claims its renderers, marking them with index 0.
    RegisterCachedRenderers();
}

void LODGroup::SyncLODGroupManager()
{
    // An inactive group only stores the new value, which is read when it is next registered.
    if (m_LODGroupManagerIndex == -1)
        return;
    UpdateEnabledState(true);
}

void LODGroup::RegisterCachedRenderers()
{
    for (size_t i = 0; i < m_LODs.size() && i < size_t(kMaximumLODLevels); ++i)
    {
        const uint32_t bit = 1u << i;
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            // Stored references may name anything; only renderers join.
            Renderer* renderer = dynamic_cast<Renderer*>(PPtrToObject(entry.renderer.GetInstanceID()));
            if (renderer == nullptr)
                continue;
            LODGroup* owner = renderer->GetLODGroup();
            if (owner == nullptr)
            {
                // First sighting: claim the renderer, set its mask and cache it once. Later levels
                // take the last branch and add their bit, so a renderer in levels 0 and 1 goes
                // from 1 to 3 without a second cache entry.
                renderer->SetLODGroup(this);
                if (SceneNode* node = SceneNodeOf(*renderer))
                {
                    node->lodGroup = m_LODGroupManagerIndex;
                    node->lodIndexMask = bit;
                }
                m_CachedRenderers.push_back(renderer);
            }
            else if (owner != this)
            {
                // The group that claimed the renderer first keeps it; here only a warning is
                // logged, and the node is unchanged.
                const std::string message = Format("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                                   GameObjectName(*renderer), GameObjectName(*this), GameObjectName(*owner));
                DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, renderer->GetInstanceID());
            }
            else if (SceneNode* node = SceneNodeOf(*renderer))
                node->lodIndexMask |= bit;
        }
    }
}

void LODGroup::OnTransformChanged(int changeMask)
{
    if (m_LODGroupManagerIndex == -1 || GetLODGroupManagerPtr() == nullptr)
        return;
    LODGroupManager& manager = GetLODGroupManager();
    // World size depends on scale, so a scale change sends point and size; any other change sends
    // the point alone.
    if (changeMask & kScaleChanged)
        manager.UpdateLODGroupParameters(m_LODGroupManagerIndex, *this, GetWorldReferencePoint(), m_Size * GetWorldSpaceScale());
    else
        manager.UpdateWorldReferencePoint(m_LODGroupManagerIndex, GetWorldReferencePoint());
}

IMPLEMENT_OBJECT_SERIALIZE(LODGroup)
IMPLEMENT_CLASS_HAS_INIT(LODGroup)
