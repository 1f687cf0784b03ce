/*
 * Represents one obstacle, either as a radius and height the crowd steers around or as a box cut
 * out of the mesh. AddToManager registers it and offers it to the crowd, and AddOrRemoveObstacle
 * then moves it to the carving system if m_Carve is set. Transform messages collect change bits in
 * m_RebuildFlags; NeedsRebuild weighs them against the state of the last cut, and
 * WillRebuildNavmesh stores the new state and clears them.
 */
#include "Runtime/NavMesh/NavMeshObstacle.h"

#include "External/Recast/DetourCrowd/DetourCrowd.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/NavMesh/NavMeshCarving.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const float kMinimumDimension = 1e-5f;
// The crowd squares radii and the carve box adds them to positions.
const float kMaximumDimension = 1e6f;
const int kVelocityChangeMessage = 32;
// Bits of the transform message: a mask of 9 means position and scale changed together.
const int kTransformPosition = 1, kTransformRotation = 2, kTransformScale = 8;

// NaN, zero and negative values become the minimum; +infinity and huge ones the maximum.
float ClampDimension(float value)
{
    return ClampOrLow(value, kMinimumDimension, kMaximumDimension);
}

void TransformChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<NavMeshObstacle*>(receiver)->OnTransformChanged(data.GetData<int>());
}

void VelocityChangedMessage(void* receiver, int, MessageData& data)
{
    if (const Vector3f* velocity = data.GetData<const Vector3f*>())
        static_cast<NavMeshObstacle*>(receiver)->OnVelocityChanged(*velocity);
}
} // namespace

// A handle of -1 means no entry in that system. The zeroed last-carved values are not compared,
// because kForceRebuild makes NeedsRebuild return early and WillRebuildNavmesh fills them in
// before it clears that flag.
NavMeshObstacle::NavMeshObstacle(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode),
      m_ManagerHandle(-1),
      m_ObstacleHandle(-1),
      m_Radius(0.5f),
      m_Height(2.0f),
      m_Velocity(0, 0, 0),
      m_MoveThreshold(0.0f),
      m_LastCarvedPosition(0, 0, 0),
      m_LastCarvedRotation(0, 0, 0, 1),
      m_LastCarvedScale(0, 0, 0),
      m_LastCarvedSizeSquared(0.0f),
      m_RebuildFlags(kForceRebuild),
      m_CarveHandle(-1),
      m_Carve(false)
{
}

NavMeshObstacle::~NavMeshObstacle()
{
    // An object unloaded without being disabled must not stay in the registry.
    if (m_ManagerHandle != -1)
        RemoveFromManager();
}

void NavMeshObstacle::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(NavMeshObstacle), kTransformChanged, &TransformChangedMessage,
                                              kIntParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(NavMeshObstacle), kDidVelocityChange, &VelocityChangedMessage,
                                              kVelocityParameter);
}

int NavMeshObstacle::CalculateSupportedMessages()
{
    return kVelocityChangeMessage;
}

dtCrowd* NavMeshObstacle::GetCrowdSystem() const
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetCrowdSystem() : nullptr;
}

void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_MoveThreshold = 0.0f;
    m_Carve = false;
}

// Measures reach from the pivot as centre plus extent: centre x 0.25 and extent x 0.5 give radius
// 0.75 if z reaches less far. The setters clamp the result and pass it to the crowd.
void NavMeshObstacle::SmartReset()
{
    AABB bounds;
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && CalculateLocalAABB(*go, bounds))
    {
        const Vector3f& c = bounds.GetCenter();
        const Vector3f& e = bounds.m_Extent;
        SetRadius(std::max(c.z + e.z, c.x + e.x));
        SetHeight(2.0f * (c.y + e.y));
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = ClampDimension(m_Radius);
    m_Height = ClampDimension(m_Height);
    // The largest finite threshold never recarves on a move, as +infinity did.
    m_MoveThreshold = ClampOrLow(m_MoveThreshold, 0.0f, std::numeric_limits<float>::max());
}

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_ManagerHandle != -1)
        AddOrRemoveObstacle();
    // Loaded fields bypass the setters, so the crowd is updated here. The test follows
    // AddOrRemoveObstacle, which may just have changed whether the obstacle is in the crowd.
    if (GetCrowdSystem() != nullptr && InCrowdSystem())
    {
        UpdateCrowdPosition();
        UpdateCrowdDimensions();
    }
}

void NavMeshObstacle::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return;
    manager->RegisterObstacle(*this, m_ManagerHandle);
    AddToCrowdSystem();
    AddOrRemoveObstacle();
}

void NavMeshObstacle::RemoveFromManager()
{
    RemoveFromCrowdSystem();
    NavMeshManager* manager = GetNavMeshManagerPtr();
    // The registry went away with the manager, so only the handle is left to forget.
    if (manager == nullptr)
    {
        m_ManagerHandle = -1;
        return;
    }
    manager->UnregisterObstacle(m_ManagerHandle);
    if (m_CarveHandle != -1 && manager->GetCarvingSystem() != nullptr)
        manager->GetCarvingSystem()->RemoveObstacle(m_CarveHandle);
}

void NavMeshObstacle::AddToCrowdSystem()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    // Outside play, or before a mesh is attached, the obstacle stays out; OnNavMeshChanged tries
    // again when a mesh arrives.
    if (!IsWorldPlaying() || manager == nullptr || manager->GetInternalNavMeshQuery() == nullptr)
        return;
    dtCrowd* crowd = manager->GetCrowdSystem();
    if (crowd == nullptr || !crowd->AddObstacle(m_ObstacleHandle))
    {
        m_ObstacleHandle = -1;
        return;
    }
    UpdateCrowdPosition();
    UpdateCrowdDimensions();
}

void NavMeshObstacle::RemoveFromCrowdSystem()
{
    if (!InCrowdSystem())
        return;
    if (dtCrowd* crowd = GetCrowdSystem())
        crowd->RemoveObstacle(m_ObstacleHandle);
    // Cleared even when the crowd no longer exists, since the number would mean nothing in a new
    // crowd.
    m_ObstacleHandle = -1;
}

void NavMeshObstacle::AddOrRemoveObstacle()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr || manager->GetCarvingSystem() == nullptr)
        return;
    NavMeshCarving& carving = *manager->GetCarvingSystem();
    // Acts only when the setting and the carve entry disagree, so repeated calls add nothing
    // twice. Switching to carving leaves the crowd; switching back rejoins it.
    if (m_Carve && m_CarveHandle == -1)
    {
        carving.AddObstacle(*this, m_CarveHandle);
        RemoveFromCrowdSystem();
    }
    else if (!m_Carve && m_CarveHandle != -1)
    {
        carving.RemoveObstacle(m_CarveHandle);
        AddToCrowdSystem();
    }
    // Every membership change forces the next cut.
    m_RebuildFlags |= kForceRebuild;
}

void NavMeshObstacle::OnNavMeshChanged()
{
    if (!InCrowdSystem())
        AddToCrowdSystem();
    // The last cut may belong to an earlier mesh, so the move threshold must not hold back the
    // next one.
    m_RebuildFlags |= kForceRebuild;
}

void NavMeshObstacle::OnNavMeshCleanup()
{
    // The crowd goes away with the mesh: only the handle is forgotten here
    // when the crowd is already gone.
    RemoveFromCrowdSystem();
}

void NavMeshObstacle::UpdateCrowdPosition()
{
    dtCrowd* crowd = GetCrowdSystem();
    if (crowd == nullptr || !InCrowdSystem())
        return;
    const Vector3f position = GetPosition();
    crowd->SetObstaclePosition(m_ObstacleHandle, &position.x);
}

void NavMeshObstacle::UpdateCrowdDimensions()
{
    dtCrowd* crowd = GetCrowdSystem();
    if (crowd == nullptr || !InCrowdSystem())
        return;
    const Vector3f dimensions = GetScaledDimensions();
    crowd->SetObstacleDimensions(m_ObstacleHandle, dimensions.x, dimensions.y);
}

void NavMeshObstacle::SetRadius(float value)
{
    m_Radius = ClampDimension(value);
    UpdateCrowdDimensions();
}

void NavMeshObstacle::SetHeight(float value)
{
    m_Height = ClampDimension(value);
    UpdateCrowdDimensions();
}

void NavMeshObstacle::SetVelocity(const Vector3f& velocity)
{
    // One NaN or infinite component rejects the whole vector, and the last finite velocity stays.
    if (!IsFinite(velocity))
        return;
    m_Velocity = velocity;
    dtCrowd* crowd = GetCrowdSystem();
    if (crowd != nullptr && InCrowdSystem())
        crowd->SetObstacleVelocity(m_ObstacleHandle, &m_Velocity.x);
}

void NavMeshObstacle::OnVelocityChanged(const Vector3f& velocity)
{
    SetVelocity(velocity);
}

void NavMeshObstacle::SetCarving(bool carve)
{
    if (carve == m_Carve)
        return;
    m_Carve = carve;
    // An unregistered obstacle just remembers the setting; AddToManager applies it.
    if (m_ManagerHandle != -1)
        AddOrRemoveObstacle();
}

Vector3f NavMeshObstacle::GetPosition() const
{
    return GetGameObject().GetTransform().GetPosition();
}

// The larger horizontal scale wins, and signs are dropped so mirrored objects keep positive sizes:
// scale (2, 3, -4) with radius 0.5 and height 2 gives (2, 6, 2).
Vector3f NavMeshObstacle::GetScaledDimensions() const
{
    const Vector3f s = GetGameObject().GetTransform().GetWorldScaleLossy();
    const float radiusScale = std::max(std::fabs(s.x), std::fabs(s.z));
    return Vector3f(radiusScale * m_Radius, std::fabs(s.y) * m_Height, radiusScale * m_Radius);
}

// The size stays in local units because the matrix already carries the scale; scaling it here too
// would count it twice.
void NavMeshObstacle::CalculateTransformAndSize(Matrix4x4f& transform, Vector3f& size) const
{
    Tovix::GameObject& go = GetGameObject();
    transform = go.GetTransform().GetLocalToWorldMatrix();
    AABB bounds;
    if (CalculateLocalAABB(go, bounds))
        size = bounds.m_Extent; // the centre is not used: the box stays on the pivot
    else
        size = Vector3f(m_Radius, m_Height, m_Radius);
}

// Bits add up across messages until the next cut. They are recorded before the crowd test, since a
// carving obstacle outside the crowd needs them too. Rotation is not passed on, as the crowd gets
// just a radius and a height.
void NavMeshObstacle::OnTransformChanged(int mask)
{
    if (mask & kTransformPosition)
        m_RebuildFlags |= kPositionChanged;
    if (mask & kTransformRotation)
        m_RebuildFlags |= kRotationChanged;
    if (mask & kTransformScale)
        m_RebuildFlags |= kScaleChanged;
    if (!InCrowdSystem())
        return;
    if (mask & kTransformPosition)
        UpdateCrowdPosition();
    if (mask & kTransformScale)
        UpdateCrowdDimensions();
}

bool NavMeshObstacle::NeedsRebuild() const
{
    if (m_RebuildFlags == 0)
        return false;
    if (m_RebuildFlags & kForceRebuild)
        return true;
    const Transform& transform = GetGameObject().GetTransform();
    const float threshold2 = m_MoveThreshold * m_MoveThreshold;
    // Distance counts from the last cut, not the last frame, so slow drift adds up: with threshold
    // 0.5, a move of 0.3 gives 0.09 against 0.25 and waits, while 0.6 gives 0.36 and triggers a
    // cut.
    if ((m_RebuildFlags & kPositionChanged) &&
        threshold2 < SqrMagnitude(m_LastCarvedPosition - transform.GetPosition()))
        return true;
    if (m_RebuildFlags & kRotationChanged)
    {
        // Angle times scaled size estimates how far the box's edge swings. An angle of 0.1, last
        // scale (1, 1, 1) and squared size 1 give 0.01 x 3 x 1 = 0.03, which exceeds the 0.01 of
        // threshold 0.1.
        const float angle = AngularDistance(m_LastCarvedRotation, transform.GetRotation());
        if (threshold2 < angle * angle * SqrMagnitude(m_LastCarvedScale) * m_LastCarvedSizeSquared)
            return true;
    }
    // Going from scale (1, 1, 1) to (1.5, 1, 1) with squared size 1 gives 0.25; at threshold 0.5
    // that only equals the limit, so no cut follows.
    if ((m_RebuildFlags & kScaleChanged) &&
        threshold2 < SqrMagnitude(m_LastCarvedScale - transform.GetWorldScaleLossy()) * m_LastCarvedSizeSquared)
        return true;
    return false;
}

void NavMeshObstacle::WillRebuildNavmesh(NavMeshCarveData& data)
{
    const Transform& transform = GetGameObject().GetTransform();
    const Vector3f position = transform.GetPosition();
    const Quaternionf rotation = transform.GetRotation();
    const Vector3f scale = transform.GetWorldScaleLossy();
    CalculateTransformAndSize(data.transform, data.size);
    m_LastCarvedPosition = position;
    m_LastCarvedRotation = rotation;
    m_LastCarvedScale = scale;
    m_LastCarvedSizeSquared = SqrMagnitude(data.size);
    // From here NeedsRebuild returns false until a transform message, a mesh change or a
    // membership change sets a flag again.
    m_RebuildFlags = 0;
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)
IMPLEMENT_CLASS_HAS_INIT(NavMeshObstacle)
