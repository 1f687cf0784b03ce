/*
 * Links a component to one agent in the navigation crowd. AddToManager registers it and
 * AddToCrowdSystem obtains m_AgentHandle, which stays -1 while the agent is off the mesh; most
 * methods check for that and then refuse or fall back to a stored value. Settings flow to the
 * crowd through FillAgentParams, while positions and turning flow back to the transform in
 * UpdateTransform. UpdateState decides about stopping and finding a new path. The bits in m_State
 * tie these together: who stopped the agent, which parts of the transform it drives and whether a
 * destination is wanted.
 */
#include "Runtime/NavMesh/NavMeshAgent.h"

#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/Detour/DetourNavMeshQuery.h"
#include "External/Recast/DetourCrowd/DetourCrowd.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
// Keeps radius and height above zero, even for a transform scaled to zero.
const float kMinimumDimension = 0.00001f;
// Its square, 1e30, still fits in a float; the square of 1e20 would not.
const float kMaximumSpeed = 1e15f;
const float kMaximumDimension = 1e6f;
const float kTwoPi = 6.28318530717958647692f;
const float kPi = 3.14159265358979323846f;
// Compared with a squared speed, so turning starts at about 0.032 units per second.
const float kMinimumTurnSpeedSquared = 0.001f;
// Bits of the transform change mask, used both for the changes sent from here and for those
// received in OnTransformChanged.
const int kTransformPosition = 1, kTransformRotation = 2, kTransformScale = 8;

void TransformChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(data.GetData<int>());
}

} // namespace

// Infinity and -1 stand for "not known yet". An infinite destination makes
// StoredDestinationOrStandingPoint fall back to the ground point, an infinite yaw makes
// UpdateRotation read the transform first, and the two handles are -1 until the manager and the
// crowd give out real ones.
NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode),
      m_Destination(kInfinity, kInfinity, kInfinity),
      m_RequestedDestination(kInfinity, kInfinity, kInfinity),
      m_Radius(0.5f),
      m_Height(2.0f),
      m_BaseOffset(0.0f),
      m_Speed(3.5f),
      m_AngularSpeed(120.0f),
      m_Yaw(kInfinity),
      m_Acceleration(8.0f),
      m_StoppingDistance(0.0f),
      m_AgentHandle(-1),
      m_HeldLinkInstanceID(0),
      m_ManagerHandle(-1),
      m_TargetPolygon(kNoTarget),
      m_ObstacleAvoidanceType(4),
      m_WalkableMask(0xFFFFFFFFu),
      m_AvoidancePriority(50),
      m_AutoTraverseOffMeshLink(true),
      m_AutoBraking(true),
      m_AutoRepath(true),
      m_State(kUpdatePosition | kUpdateRotation)
{
}

NavMeshAgent::~NavMeshAgent()
{
    // An object unloaded without being disabled must not stay in the registry.
    if (m_ManagerHandle != -1)
        RemoveFromManager();
}

void NavMeshAgent::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(NavMeshAgent), kTransformChanged, &TransformChangedMessage,
                                              kIntParameter);
}

// ---- Life -------------------------------------------------------------------------

void NavMeshAgent::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Acceleration = 8.0f;
    m_AngularSpeed = 120.0f;
    m_Speed = 3.5f;
    m_AvoidancePriority = 50;
    m_ObstacleAvoidanceType = 4;
    // Turns both transform updates on and lifts a suspension. The other bits survive, so a stop or
    // a wanted destination outlasts the reset.
    m_State = std::uint8_t((m_State | kUpdatePosition | kUpdateRotation) & ~kUpdatesSuspended);
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_WalkableMask = 0xFFFFFFFFu;
    m_StoppingDistance = 0.0f;
    // Nothing here is sent to the crowd; a live agent keeps its old parameters until
    // UpdateActiveAgentParameters runs.
    m_HeldLinkInstanceID = 0;
}

// Fits the agent to the object's local bounds. A box centred on the origin with extents 0.5, 1,
// 0.5 gives radius 0.5, height 2 and base offset 1, which puts the ground point at the bottom of
// the box. Without bounds the default sizes are used.
void NavMeshAgent::SmartReset()
{
    AABB bounds;
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && CalculateLocalAABB(*go, bounds))
    {
        const Vector3f& c = bounds.GetCenter();
        const Vector3f& e = bounds.m_Extent;
        SetRadius(std::max(std::max(c.x + e.x, c.z + e.z), kMinimumDimension));
        SetHeight(std::max(2.0f * (c.y + e.y), kMinimumDimension));
        SetBaseOffset(c.y + e.y);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
        SetBaseOffset(0.0f);
    }
    if (InCrowdSystem() && GetUpdatePosition())
        SetTransformFromGroundPosition(ToVector3(GetInternalAgent()->position));
}

void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    ClampSettings();
}

void NavMeshAgent::ClampSettings()
{
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    // NaN goes to the low end, +infinity to the cap: the crowd squares and
    // sums these every update.
    m_Speed = ClampOrLow(m_Speed, 0.0f, kMaximumSpeed);
    // The largest finite distance stops the agent wherever +infinity would.
    m_StoppingDistance = ClampOrLow(m_StoppingDistance, 0.0f, std::numeric_limits<float>::max());
    m_Acceleration = ClampOrLow(m_Acceleration, 0.0f, kMaximumSpeed);
    m_AngularSpeed = ClampOrLow(m_AngularSpeed, 0.0f, kMaximumSpeed);
    m_Height = ClampOrLow(m_Height, kMinimumDimension, kMaximumDimension);
    m_Radius = ClampOrLow(m_Radius, kMinimumDimension, kMaximumDimension);
    // Comes before the clamp because std::clamp would pass NaN through. An infinite offset becomes
    // 0 too, not the limit.
    if (!std::isfinite(m_BaseOffset))
        m_BaseOffset = 0.0f;
    m_BaseOffset = std::clamp(m_BaseOffset, -kMaximumBaseOffset, kMaximumBaseOffset);
}

// A live agent may have been given new serialized values, so they are clamped and passed on to the
// crowd.
void NavMeshAgent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return;
    // The registration stands even if the crowd then refuses the agent, for instance because it is
    // too far from the mesh. OnNavMeshChanged can try to place it later.
    manager->RegisterAgent(*this, m_ManagerHandle);
    AddToCrowdSystem();
}

void NavMeshAgent::RemoveFromManager()
{
    RemoveFromCrowdSystem();
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->UnregisterAgent(m_ManagerHandle);
    // Tells the destructor that there is nothing left to unregister.
    m_ManagerHandle = -1;
}

dtCrowd* NavMeshAgent::GetCrowdSystem() const
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetCrowdSystem() : nullptr;
}

// Null when there is no manager, no crowd or no place in it. The getters below take null as the
// sign to return their fallback.
const dtCrowdAgent* NavMeshAgent::GetInternalAgent() const
{
    dtCrowd* crowd = GetCrowdSystem();
    return crowd != nullptr && InCrowdSystem() ? crowd->getAgent(m_AgentHandle) : nullptr;
}

const dtNavMeshQuery* NavMeshAgent::GetInternalNavMeshQuery() const
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetInternalNavMeshQuery() : nullptr;
}

const dtQueryFilter* NavMeshAgent::GetFilter() const
{
    dtCrowd* crowd = GetCrowdSystem();
    return crowd != nullptr && InCrowdSystem() ? crowd->getAgentFilter(m_AgentHandle) : nullptr;
}

// Places the agent on the mesh at its ground point. The handle is overwritten here, so the agent
// must be out of the crowd beforehand, as Warp sees to. When the place is refused, the agent stays
// out with a warning.
void NavMeshAgent::AddToCrowdSystem()
{
    if (!IsWorldPlaying())
        return;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    dtCrowd* crowd = GetCrowdSystem();
    if (manager == nullptr || crowd == nullptr || manager->GetInternalNavMeshQuery() == nullptr)
    {
        DebugStringToFile("Failed to create agent because there is no valid NavMesh", 0, __FILE__, __LINE__,
                          kLogModeWarning, GetInstanceID());
        return;
    }
    dtCrowdAgentParams params;
    FillAgentParams(params);
    const Vector3f ground = GetGroundPositionFromTransform();
    if (!IsFinite(ground) || !crowd->addAgent(m_AgentHandle, &ground.x, &params))
    {
        // Resets the handle, since addAgent received it by name and a refused agent must not look
        // placed.
        m_AgentHandle = -1;
        DebugStringToFile("Failed to create agent because it is not close enough to the NavMesh", 0, __FILE__,
                          __LINE__, kLogModeWarning, GetInstanceID());
        return;
    }
    const dtCrowdAgent* agent = crowd->getAgent(m_AgentHandle);
    // The agent starts with its own polygon as target and its corridor position as destination, so
    // it has nowhere to go until a request arrives.
    m_TargetPolygon = agent->corridor.getFirstPoly();
    m_Destination = m_RequestedDestination = ToVector3(agent->corridor.getPos());
    // Makes the next UpdateRotation start from the way the transform faces.
    m_Yaw = kInfinity;
    float costs[NavMeshLayers::kLayerCount];
    const NavMeshLayers* layers = static_cast<NavMeshLayers*>(GetManagerPtrFromContext(ManagerContext::kNavMeshLayers));
    // Without a layers manager, the layers all cost 1.
    for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        costs[i] = layers != nullptr ? layers->GetLayerCost(unsigned(i)) : 1.0f;
    crowd->initializeAgentFilter(m_AgentHandle, costs, NavMeshLayers::kLayerCount);
}

void NavMeshAgent::RemoveFromCrowdSystem()
{
    if (!InCrowdSystem())
        return;
    if (dtCrowd* crowd = GetCrowdSystem())
        crowd->removeAgent(m_AgentHandle);
    // Cleared even when the crowd itself is already gone, so the handle cannot be used with a
    // later crowd.
    m_AgentHandle = -1;
    m_TargetPolygon = kNoTarget;
}

// Brings the agent over to a changed mesh. One outside the crowd gets a new chance to be placed;
// one inside keeps its place if its path start can be mapped, and otherwise leaves the crowd.
void NavMeshAgent::OnNavMeshChanged()
{
    if (!InCrowdSystem())
    {
        AddToCrowdSystem();
        return;
    }
    // The old polygon reference may mean nothing on the changed mesh. Without a target,
    // SetDestination has to make a full request and cannot merely adjust the old one.
    m_TargetPolygon = kNoTarget;
    dtCrowd* crowd = GetCrowdSystem();
    if (!crowd->remapAgentPathStart(m_AgentHandle))
    {
        crowd->removeAgent(m_AgentHandle);
        m_AgentHandle = -1;
        return;
    }
    if (m_AutoRepath && (m_State & kHasDestination))
    {
        // SetDestination wakes an agent stopped by script and turns position updates back on.
        // These two bits are put back afterwards, so after Stop(true) a mesh change does not set
        // the agent going.
        const std::uint8_t kept = m_State & (kStoppedByScript | kUpdatePosition);
        if (SetDestination(m_RequestedDestination))
            crowd->searchRequestWhole(m_AgentHandle);
        m_State = std::uint8_t((m_State & ~(kStoppedByScript | kUpdatePosition)) | kept);
    }
}

// ---- Parameters -------------------------------------------------------------------

void NavMeshAgent::CalculateDimensionScales(float& radiusScale, float& heightScale) const
{
    const Vector3f s = GetGameObject().GetTransform().GetWorldScaleLossy();
    // The footprint is round, so the larger horizontal scale counts, and mirrored axes are made
    // positive. A scale of (2, 3, -4) gives 4 for the radius and 3 for the height.
    radiusScale = std::max(std::fabs(s.x), std::fabs(s.z));
    heightScale = std::fabs(s.y);
}

float NavMeshAgent::CalculateScaledRadius() const
{
    float rs, hs;
    CalculateDimensionScales(rs, hs);
    return rs * m_Radius;
}

float NavMeshAgent::CalculateScaledHeight() const
{
    float rs, hs;
    CalculateDimensionScales(rs, hs);
    return hs * m_Height;
}

void NavMeshAgent::FillAgentParams(dtCrowdAgentParams& params) const
{
    float rs = 1.0f, hs = 1.0f;
    // With no game object there is no transform to read, so the scales stay 1.
    if (GetGameObjectPtr() != nullptr)
        CalculateDimensionScales(rs, hs);
    params.radius = std::max(rs * m_Radius, kMinimumDimension);
    params.height = std::max(hs * m_Height, kMinimumDimension);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    // The order is reversed for the crowd: setting 0 becomes 99 and setting 50 becomes 49.
    // ClampSettings keeps the setting within 0 to 99, so the result never turns negative.
    params.priority = 99 - m_AvoidancePriority;
    params.obstacleAvoidanceType = static_cast<unsigned char>(m_ObstacleAvoidanceType);
    params.includeMask = m_WalkableMask;
    // Avoidance type 0 means no avoidance, so the flag is left out. The other two flags mirror
    // their settings.
    params.updateFlags = static_cast<unsigned char>((m_ObstacleAvoidanceType != 0 ? kDtCrowdObstacleAvoidance : 0) |
                                                    (m_AutoTraverseOffMeshLink ? kDtCrowdAutoTraverseOffMeshLink : 0) |
                                                    (m_AutoBraking ? kDtCrowdAutoBraking : 0));
}

// The one way from the settings to a live agent. It clamps first, which is why several setters may
// store their argument as it is: a priority of 150 is already 99 when the crowd sees it.
void NavMeshAgent::UpdateActiveAgentParameters()
{
    ClampSettings();
    if (!InCrowdSystem())
        return;
    dtCrowd* crowd = GetCrowdSystem();
    if (crowd == nullptr)
        return;
    dtCrowdAgentParams params;
    FillAgentParams(params);
    crowd->updateAgentParameters(m_AgentHandle, &params);
}

void NavMeshAgent::SetRadius(float value)
{
    m_Radius = std::max(value, kMinimumDimension);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetHeight(float value)
{
    m_Height = std::max(value, kMinimumDimension);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetSpeed(float value)
{
    m_Speed = std::clamp(value, 0.0f, kMaximumSpeed);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAcceleration(float value)
{
    m_Acceleration = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAngularSpeed(float value)
{
    m_AngularSpeed = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAvoidancePriority(int value)
{
    m_AvoidancePriority = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetObstacleAvoidanceType(int value)
{
    m_ObstacleAvoidanceType = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoTraverseOffMeshLink(bool value)
{
    m_AutoTraverseOffMeshLink = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoBraking(bool value)
{
    m_AutoBraking = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetWalkableMask(std::uint32_t mask)
{
    // An unchanged mask is not sent to the crowd again.
    if (mask == m_WalkableMask)
        return;
    m_WalkableMask = mask;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetBaseOffset(float value)
{
    // A non-finite offset would leave the transform nowhere.
    if (!std::isfinite(value))
        return;
    m_BaseOffset = std::clamp(value, -kMaximumBaseOffset, kMaximumBaseOffset);
    // The crowd keeps the ground point, which the offset does not move. Only the transform has to
    // follow, and at once, not at the next update.
    if (InCrowdSystem() && GetUpdatePosition())
        SetTransformFromGroundPosition(ToVector3(GetInternalAgent()->position));
}

void NavMeshAgent::SetUpdatePosition(bool value)
{
    // Must return early: setting true twice would otherwise move the crowd agent to the transform
    // again.
    if (value == GetUpdatePosition())
        return;
    m_State = std::uint8_t(value ? (m_State | kUpdatePosition) : (m_State & ~kUpdatePosition));
    // The two may have drifted apart while updates were off. The transform wins, and the crowd
    // agent is moved to it.
    if (value && InCrowdSystem())
        SyncCrowdPositionToTransform();
}

void NavMeshAgent::SetUpdateRotation(bool value)
{
    m_State = std::uint8_t(value ? (m_State | kUpdateRotation) : (m_State & ~kUpdateRotation));
    // Turning goes on from the way the object faces now, not from a yaw kept since before updates
    // were switched off.
    if (value)
        m_Yaw = QuaternionToEuler(GetGameObject().GetTransform().GetRotation()).y;
}

// ---- Positions --------------------------------------------------------------------

Vector3f NavMeshAgent::GetGroundPositionFromTransform() const
{
    // The agent stands m_BaseOffset below its pivot. Unscaled and unrotated, a pivot at height 5
    // with offset 1 stands on 4.
    return GetGameObject().GetTransform().TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

void NavMeshAgent::SetTransformFromGroundPosition(const Vector3f& position)
{
    // The reverse of GetGroundPositionFromTransform: the pivot is put where its ground point falls
    // on the given position.
    GetGameObject().GetTransform().SetPositionWithLocalOffset(position, Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

Vector3f NavMeshAgent::TransformPositionOf(const float* crowdPosition) const
{
    return GetGameObject().GetTransform().TransformPointWithLocalOffset(ToVector3(crowdPosition),
                                                                        Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

void NavMeshAgent::SyncCrowdPositionToTransform()
{
    const Vector3f ground = GetGroundPositionFromTransform();
    // A non-finite transform is not passed on; the crowd agent keeps its last position.
    if (IsFinite(ground))
        GetCrowdSystem()->updateAgentPosition(m_AgentHandle, &ground.x);
}

// Guards the calls that need a placed agent. True means "refuse": the error has been logged and
// the caller should return. The code after a false result relies on the crowd and the handle being
// there.
bool NavMeshAgent::ReportOutsideCrowd(const char* operation) const
{
    if (InCrowdSystem() && GetCrowdSystem() != nullptr)
        return false;
    const std::string message = std::string("\"") + operation +
                                "\" can only be called on an active agent that has been placed on a NavMesh.";
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
    return true;
}

// ---- Destinations and paths -------------------------------------------------------

bool NavMeshAgent::SetDestination(const Vector3f& point)
{
    if (ReportOutsideCrowd("SetDestination"))
        return false;
    if (!IsFinite(point))
        return false;
    // Stored before the search, and as asked for, not snapped. Even if no polygon is found now,
    // UpdateState and OnNavMeshChanged can try the same point again when automatic repathing is
    // on.
    m_RequestedDestination = point;
    m_State |= kHasDestination;

    dtCrowd* crowd = GetCrowdSystem();
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    dtPolyRef ref = 0;
    Vector3f nearest;
    query->findNearestPoly(&point.x, crowd->getQueryExtents(), crowd->getAgentFilter(m_AgentHandle), &ref, &nearest.x);
    if (ref == 0)
        return false;
    const dtCrowdAgent* agent = crowd->getAgent(m_AgentHandle);
    // A target that moves within the same polygon, say from one corner of 7 to another, only
    // adjusts the end of the path. A first target, another polygon or a stale path needs a full
    // request.
    if (!HasTargetPolygon() || ref != m_TargetPolygon || agent->corridor.isPathStale())
    {
        if (!crowd->requestMoveTarget(m_AgentHandle, ref, &nearest.x))
            return false;
        m_TargetPolygon = ref;
    }
    else if (!crowd->adjustMoveTarget(m_AgentHandle, m_TargetPolygon, &nearest.x))
    {
        return false;
    }
    // The snapped point, kept apart from the requested one and set only after the crowd has
    // accepted it.
    m_Destination = nearest;
    // A new destination also ends a stop by script. If Stop had switched position updates off,
    // they return, and the crowd agent first moves to where the transform is now.
    if (m_State & kStoppedByScript)
    {
        m_State &= std::uint8_t(~kStoppedByScript);
        if (!GetUpdatePosition())
        {
            m_State |= kUpdatePosition;
            SyncCrowdPositionToTransform();
        }
    }
    return true;
}

Vector3f NavMeshAgent::GetDestination() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    // While a request is pending, the corridor may still lead to the previous target, so the
    // stored destination is returned until the crowd has dealt with it.
    if (agent != nullptr && HasTargetPolygon() && HasPath() && !agent->moveRequestPending)
        return ToVector3(agent->corridor.getTarget());
    return StoredDestinationOrStandingPoint();
}

Vector3f NavMeshAgent::StoredDestinationOrStandingPoint() const
{
    if (IsFinite(m_Destination))
        return m_Destination;
    // Never placed on a mesh (none loaded, or too far from it): there is no
    // point found yet, so the agent's own ground point stands for it, as the
    // corridor position does once it is placed.
    const Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || go->QueryComponentTransform() == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f ground = GetGroundPositionFromTransform();
    // Falls back to the origin, so callers do not receive infinity or NaN from a broken transform.
    return IsFinite(ground) ? ground : Vector3f(0.0f, 0.0f, 0.0f);
}

bool NavMeshAgent::HasPath() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    if (agent == nullptr || !HasTargetPolygon())
        return false;
    // On a link, or waiting for one, the agent is under way whatever its corner count is.
    if (agent->state == kDtCrowdAgentOffMesh || agent->state == kDtCrowdAgentWaitingForLink)
        return true;
    // A walking agent with no corner ahead has nothing to steer to and counts as having no path.
    return agent->state == kDtCrowdAgentWalking && agent->cornerCount > 0;
}

bool NavMeshAgent::PathPending() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr && agent->moveRequestPending;
}

bool NavMeshAgent::IsPathStale() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr && agent->corridor.isPathStale();
}

bool NavMeshAgent::IsPathValid() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr && agent->corridor.isPathValid();
}

bool NavMeshAgent::IsPathPartial() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr && agent->corridor.isPathPartial();
}

int NavMeshAgent::GetPathStatus() const
{
    // Validity comes first. An agent outside the crowd fails it and is reported as invalid, not as
    // complete.
    if (!IsPathValid())
        return kPathInvalid;
    return IsPathPartial() ? kPathPartial : kPathComplete;
}

Vector3f NavMeshAgent::GetEndPositionOfCurrentPath() const
{
    // Outside the crowd: the stored destination.
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr ? ToVector3(agent->corridor.getTarget()) : StoredDestinationOrStandingPoint();
}

float NavMeshAgent::GetRemainingDistance() const
{
    if (ReportOutsideCrowd("GetRemainingDistance"))
        return kInfinity;
    return GetCrowdSystem()->CalculateRemainingPath(m_AgentHandle);
}

bool NavMeshAgent::CalculatePolygonPath(const Vector3f& target, NavMeshPath* path)
{
    if (ReportOutsideCrowd("CalculatePolygonPath"))
        return false;
    if (!IsFinite(target) || path == nullptr)
        return false;
    NavMesh* navmesh = GetSceneNavMeshAsset();
    if (navmesh == nullptr)
        return false;
    // Starts from the agent's corridor position and uses its own filter, but leaves its current
    // path alone. A partial path counts as success too.
    return navmesh->CalculatePolygonPath(path, ToVector3(GetInternalAgent()->corridor.getPos()), target, *GetFilter()) > 0;
}

bool NavMeshAgent::SetPath(const NavMeshPath* path)
{
    if (ReportOutsideCrowd("SetPath"))
        return false;
    dtCrowd* crowd = GetCrowdSystem();
    // The old path is dropped before the new one is examined, so an unusable path leaves the agent
    // with none. Passing null is thus a way to clear it.
    crowd->resetAgentPath(m_AgentHandle);
    // Clears the wanted destination as well, otherwise automatic repathing could replace the given
    // path with one to an older destination.
    m_State &= std::uint8_t(~(kStoppedByDistance | kStoppedByScript | kHasDestination));
    m_TargetPolygon = kNoTarget;
    if (path == nullptr || path->m_Status == kPathInvalid || path->m_PolygonCount <= 0 ||
        path->m_PolygonCount > NavMeshPath::kMaxPathPolygons)
        return false;
    if (!IsFinite(path->m_SourcePosition) || !IsFinite(path->m_TargetPosition))
        return false;
    crowd->setAgentPath(m_AgentHandle, &path->m_SourcePosition.x, &path->m_TargetPosition.x, path->m_Polygons,
                        path->m_PolygonCount, path->m_Status == kPathPartial);
    const dtPolyRef last = path->m_Polygons[path->m_PolygonCount - 1];
    // The crowd need not take over the path as given. Only a corridor that ends at the path's last
    // polygon counts, and only then does the agent get a target.
    if (crowd->getAgent(m_AgentHandle)->corridor.getLastPoly() != last)
        return false;
    m_TargetPolygon = last;
    return true;
}

// The path must not be null. Outside the crowd it comes back empty and invalid; otherwise the
// corridor is copied and cut at the path's capacity, while the target stays the corridor's own.
void NavMeshAgent::CopyPath(NavMeshPath* path) const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    if (agent == nullptr)
    {
        path->m_PolygonCount = 0;
        path->m_Status = kPathInvalid;
        return;
    }
    const int count = std::min(agent->corridor.getPathCount(), int(NavMeshPath::kMaxPathPolygons));
    std::copy(agent->corridor.getPath(), agent->corridor.getPath() + count, path->m_Polygons);
    path->m_PolygonCount = count;
    path->m_SourcePosition = ToVector3(agent->corridor.getPos());
    path->m_TargetPosition = ToVector3(agent->corridor.getTarget());
    path->m_Status = GetPathStatus();
}

void NavMeshAgent::ResetPath()
{
    if (ReportOutsideCrowd("ResetPath"))
        return;
    GetCrowdSystem()->resetAgentPath(m_AgentHandle);
    // With the destination bit gone, UpdateState does not look for a new path by itself, and both
    // kinds of stop are lifted.
    m_State &= std::uint8_t(~(kStoppedByDistance | kStoppedByScript | kHasDestination));
    m_TargetPolygon = kNoTarget;
}

// ---- Motion -----------------------------------------------------------------------

Vector3f NavMeshAgent::GetVelocity() const
{
    // The measured velocity of the agent, as opposed to newVelocity, which GetDesiredVelocity
    // returns.
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr ? ToVector3(agent->measuredVelocity) : Vector3f(0, 0, 0);
}

void NavMeshAgent::SetVelocity(const Vector3f& velocity)
{
    if (GetInternalAgent() == nullptr || !IsFinite(velocity))
        return;
    GetCrowdSystem()->updateAgentVelocity(m_AgentHandle, &velocity.x);
}

Vector3f NavMeshAgent::GetDesiredVelocity() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr ? ToVector3(agent->newVelocity) : Vector3f(0, 0, 0);
}

Vector3f NavMeshAgent::GetNextPosition() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    // The crowd's ground position is turned into a pivot position, so both branches return a point
    // of the same kind.
    return agent != nullptr ? TransformPositionOf(agent->position) : GetGameObject().GetTransform().GetPosition();
}

void NavMeshAgent::SetInternalAgentPosition(const Vector3f& point)
{
    if (GetInternalAgent() == nullptr || !IsFinite(point))
        return;
    // Takes a pivot position, so the offset has the opposite sign from TransformPositionOf. With
    // offset 1, unscaled and unrotated, a point at height 5 moves the agent to 4. The transform is
    // not touched here.
    const Vector3f ground =
        GetGameObject().GetTransform().TransformPointWithLocalOffset(point, Vector3f(0.0f, m_BaseOffset, 0.0f));
    GetCrowdSystem()->moveAgent(m_AgentHandle, &ground.x);
}

Vector3f NavMeshAgent::GetNextCorner() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    if (agent == nullptr)
        return GetGameObject().GetTransform().GetPosition();
    Vector3f corner;
    GetCrowdSystem()->getSteerTarget(&corner.x, agent);
    return corner;
}

// Puts the agent somewhere else by leaving and joining the crowd again, which drops its path. The
// transform stays at the new point even when false is returned because no place was found there.
bool NavMeshAgent::Warp(const Vector3f& point)
{
    if (!IsFinite(point))
        return false;
    // Comes before the transform moves: with the agent out of the crowd, OnTransformChanged
    // ignores the move and does not drag the old agent along.
    RemoveFromCrowdSystem();
    GetGameObject().GetTransform().SetPosition(point);
    AddToCrowdSystem();
    return InCrowdSystem();
}

void NavMeshAgent::Move(const Vector3f& offset)
{
    if (ReportOutsideCrowd("Move"))
        return;
    if (!IsFinite(offset))
        return;
    dtCrowd* crowd = GetCrowdSystem();
    const Vector3f target = ToVector3(crowd->getAgent(m_AgentHandle)->position) + offset;
    crowd->moveAgent(m_AgentHandle, &target.x);
    // Reads the position back, because the crowd decides where the agent ends up, which need not
    // be the target.
    if (GetUpdatePosition())
        SetTransformFromGroundPosition(ToVector3(crowd->getAgent(m_AgentHandle)->position));
}

// Only marks the stop; stopAgent is called in the next UpdateState. With stopUpdates the velocity
// is also zeroed at once, and neither position nor rotation is written to the transform any
// longer.
void NavMeshAgent::Stop(bool stopUpdates)
{
    if (ReportOutsideCrowd("Stop"))
        return;
    m_State |= kStoppedByScript;
    if (stopUpdates)
    {
        const float zero[3] = {0, 0, 0};
        GetCrowdSystem()->updateAgentVelocity(m_AgentHandle, zero);
        m_State = std::uint8_t((m_State & ~kUpdatePosition) | kUpdatesSuspended);
    }
}

void NavMeshAgent::Resume()
{
    if (ReportOutsideCrowd("Resume"))
        return;
    m_State &= std::uint8_t(~kStoppedByScript);
    // The transform may have been moved while position updates were off, so the crowd agent goes
    // there before it carries on. The suspension bit is cleared in the next UpdateState.
    if (!GetUpdatePosition())
    {
        m_State |= kUpdatePosition;
        SyncCrowdPositionToTransform();
    }
}

// ---- The frame --------------------------------------------------------------------

void NavMeshAgent::UpdateState()
{
    const dtCrowdAgent* agent = GetInternalAgent();
    if (agent == nullptr)
        return;
    dtCrowd* crowd = GetCrowdSystem();
    const float remaining = crowd->CalculateRemainingPath(m_AgentHandle);

    // Strictly less, so a stopping distance of 0 does not stop the agent here, while 2 stops it
    // with 1.9 to go. The target and path checks keep an agent without a path from counting as
    // arrived.
    const bool closeEnough = remaining < m_StoppingDistance && HasTargetPolygon() && HasPath();
    m_State = std::uint8_t(closeEnough ? (m_State | kStoppedByDistance) : (m_State & ~kStoppedByDistance));
    if (!(m_State & kStoppedByScript))
        m_State &= std::uint8_t(~kUpdatesSuspended);
    // The two reasons to stop have separate bits, so moving out of the stopping distance does not
    // cancel a stop by script.
    if (m_State & (kStoppedByDistance | kStoppedByScript))
        crowd->stopAgent(m_AgentHandle);
    else
        crowd->resumeAgent(m_AgentHandle);

    if (m_AutoRepath && (m_State & kHasDestination))
    {
        // An invalid path is replaced at once. A partial one must also be stale and nearly used
        // up: with radius 0.5 the agent looks again once 0.5 or less remains. An agent on a link
        // is left to finish it.
        const bool stuck = !agent->corridor.isPathValid() ||
                           (agent->state != kDtCrowdAgentOffMesh && agent->corridor.isPathPartial() &&
                            agent->corridor.isPathStale() && remaining <= agent->params.radius);
        if (stuck)
        {
            // Forces a full request, even if the same polygon is found again.
            m_TargetPolygon = kNoTarget;
            SetDestination(m_RequestedDestination);
        }
    }
}

void NavMeshAgent::UpdateTransform(float dt)
{
    const dtCrowdAgent* agent = GetInternalAgent();
    if (agent == nullptr)
        return;
    Transform& transform = GetGameObject().GetTransform();
    int changed = 0;
    if (m_State & kUpdatePosition)
    {
        // Written without notification; the changes are gathered in a mask and announced once
        // below.
        transform.SetPositionWithoutNotification(TransformPositionOf(agent->position));
        changed |= kTransformPosition;
    }
    if ((m_State & kUpdateRotation) && !(m_State & kUpdatesSuspended))
    {
        UpdateRotation(transform, dt);
        changed |= kTransformRotation;
    }
    if (changed != 0)
        SendOwnTransformChanged(changed);
}

void NavMeshAgent::UpdateRotation(Transform& transform, float dt)
{
    // Infinity means that the facing is unknown, so it is read from the transform once and then
    // carried on in radians.
    if (m_Yaw == kInfinity)
        m_Yaw = QuaternionToEuler(transform.GetRotation()).y;
    const dtCrowdAgent* agent = GetInternalAgent();
    const Vector3f v = ToVector3(agent->velocity);
    // Slower than this, the direction of the velocity says little, so the agent keeps its facing.
    if (v.x * v.x + v.z * v.z > kMinimumTurnSpeedSquared)
    {
        // The argument order makes yaw 0 face along positive z.
        const float target = std::atan2(v.x, v.z);
        float d = target - m_Yaw;
        // Brings the difference into 0 to two pi, and the next step into minus pi to pi, so the
        // turn takes the short way. From yaw 3 to target -3 the raw -6 becomes about 0.28, a small
        // turn onward and not almost a full one back.
        d = d - kTwoPi * std::floor(d / kTwoPi);
        if (d > kPi)
            d -= kTwoPi;
        // The setting is in degrees: 120 gives about 2.09 radians per second. The second term
        // eases the turn as it closes in: at speed 1 with 0.5 left it allows 1 radian per second.
        const float rate = std::min(m_AngularSpeed / 360.0f * kTwoPi, (Magnitude(v) + 1.0f) * std::fabs(d));
        // The step is capped at the remaining angle, so a long frame cannot swing past the target.
        m_Yaw += std::min(rate * dt, std::fabs(d)) * (d < 0.0f ? -1.0f : 1.0f);
    }
    // Built from yaw alone, so any tilt of the transform is lost while the agent drives its
    // rotation.
    transform.SetRotationWithoutNotification(Quaternionf(0.0f, std::sin(m_Yaw * 0.5f), 0.0f, std::cos(m_Yaw * 0.5f)));
}

void NavMeshAgent::SendOwnTransformChanged(int mask)
{
    // The agent's own handler is off meanwhile, so it does not react to its own change.
    MessageHandler* handler = Tovix::GameObject::GetMessageHandlerPtr();
    if (handler != nullptr)
        handler->SetMessageHandled(ClassID(NavMeshAgent), kTransformChanged.messageID, false);
    // Other receivers still get the message. Handling is switched by class and message, not for
    // this one agent, so it must be switched on again right after sending.
    GetGameObject().GetTransform().SendTransformChanged(mask);
    if (handler != nullptr)
        handler->SetMessageHandled(ClassID(NavMeshAgent), kTransformChanged.messageID, true);
}

// Reacts to changes made by others. A moved transform takes the crowd agent with it, even when the
// agent's own position updates are off.
void NavMeshAgent::OnTransformChanged(int mask)
{
    if (!InCrowdSystem() || GetCrowdSystem() == nullptr)
        return;
    if (mask & kTransformPosition)
        SyncCrowdPositionToTransform();
    // Drops the remembered yaw, so the next UpdateRotation starts from the new facing and does not
    // turn back to the old one.
    if (mask & kTransformRotation)
        m_Yaw = kInfinity;
    // Radius and height are sent scaled by the transform, so a new scale means new crowd
    // parameters.
    if (mask & kTransformScale)
        UpdateActiveAgentParameters();
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)
IMPLEMENT_CLASS_HAS_INIT(NavMeshAgent)
