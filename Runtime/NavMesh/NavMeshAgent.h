/*
 * Declares the agent component and defines inline its simple accessors and its serialization.
 * Motion, path and link calls share one set of private fields: the settings, a byte of state bits,
 * a crowd handle and a target polygon. The handle and the polygon each reserve a marker value for
 * "none", and InCrowdSystem and HasTargetPolygon test for those markers. Serialization covers the
 * settings alone, so the handle, the destinations and the state bits have to be established again
 * at run time.
 */
#pragma once
// The component that walks a game object over the scene's navigation mesh.
// While enabled in a playing world it owns one crowd agent, mirrors its
// settings into the agent's parameters, takes destinations and ready paths,
// and after each crowd update writes the simulated position and a turned
// heading back to its transform. Main thread only.
#include "External/Recast/DetourCrowd/DetourCrowdAgent.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/NavMesh/NavMeshTypes.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>

// Forward declarations are enough for these four, as the header names them only through pointers
// and references. dtCrowdHandle is different: a member holds it by value, so its full type must
// come from an include.
class dtCrowd;
class dtNavMeshQuery;
class dtQueryFilter;
class Transform;

// What scripts learn of an off-mesh link.
struct OffMeshLinkData
{
    // The integers start at zero, so a fresh object reads as not valid. The two positions have no
    // initializer here, so what they hold before being filled rests on Vector3f's default
    // constructor.
    int m_Valid = 0;
    int m_Activated = 0;
    int m_InstanceID = 0;
    int m_LinkType = 0;
    Vector3f m_StartPos;
    Vector3f m_EndPos;
};

class NavMeshAgent : public Behaviour
{
    // The class body has no written declaration of Transfer, though its definition stands below
    // the class. The declaration comes from these macros, so removing them breaks that definition.
    REGISTER_DERIVED_CLASS(NavMeshAgent, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Each value is a separate power of two, so the bits combine freely in m_State. Updating both
    // position and rotation is 1 + 2 = 3, and adding a stop by script gives 11. The two stop
    // reasons have their own bits, so clearing one leaves the other set. All six together make 63,
    // which fits the 8-bit field and leaves 64 and 128 free.
    enum StateBits
    {
        kUpdatePosition = 1,
        kUpdateRotation = 2,
        kStoppedByDistance = 4,
        kStoppedByScript = 8,
        kUpdatesSuspended = 16,
        kHasDestination = 32
    };

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Called by the navigation manager ---------------------------------
    int& GetManagerHandle() { return m_ManagerHandle; }
    void OnNavMeshChanged();
    void RemoveFromCrowdSystem();
    void UpdateState();
    void UpdateTransform(float dt);
    std::uint32_t GetInternalAnimationPolyRef() const;
    void SetInternalAnimationPolyRef(std::uint32_t ref);

    // ---- Paths and destinations -------------------------------------------
    bool SetDestination(const Vector3f& point);
    Vector3f GetDestination() const;
    Vector3f GetRequestedDestination() const { return m_RequestedDestination; }
    bool HasPath() const;
    bool PathPending() const;
    bool IsPathStale() const;
    bool IsPathValid() const;
    bool IsPathPartial() const;
    int GetPathStatus() const;
    Vector3f GetEndPositionOfCurrentPath() const;
    float GetRemainingDistance() const;
    bool CalculatePolygonPath(const Vector3f& target, NavMeshPath* path);
    bool SetPath(const NavMeshPath* path);
    void CopyPath(NavMeshPath* path) const;
    void ResetPath();

    // ---- Motion -------------------------------------------------------------
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetDesiredVelocity() const;
    Vector3f GetNextPosition() const;
    void SetInternalAgentPosition(const Vector3f& point);
    Vector3f GetNextCorner() const;
    bool Warp(const Vector3f& point);
    void Move(const Vector3f& offset);
    void Stop(bool stopUpdates);
    void Resume();

    // ---- Off-mesh links -----------------------------------------------------
    bool IsOnOffMeshLink() const;
    void ActivateCurrentOffMeshLink(bool activated);
    bool GetCurrentOffMeshLinkData(OffMeshLinkData* data) const;
    bool GetNextOffMeshLinkData(OffMeshLinkData* data) const;
    void CompleteOffMeshLink();

    // ---- Queries ------------------------------------------------------------
    bool DistanceToEdge(NavMeshHit* hit) const;
    bool Raycast(const Vector3f& target, NavMeshHit* hit) const;
    bool SamplePathPosition(std::uint32_t mask, float maxDistance, NavMeshHit* hit) const;
    void SetLayerCost(unsigned int layer, float cost);
    float GetLayerCost(unsigned int layer) const;
    std::uint32_t GetCurrentPolygonMask() const;

    // ---- Settings -----------------------------------------------------------
    float GetRadius() const { return m_Radius; }
    void SetRadius(float value);
    float GetHeight() const { return m_Height; }
    void SetHeight(float value);
    // Larger offsets overflow once the transform's scale is applied.
    static constexpr float kMaximumBaseOffset = 1e6f;
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float value);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float value);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float value);
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float value);
    float GetStoppingDistance() const { return m_StoppingDistance; }
    // Changes the field alone and pushes nothing to the crowd, so a new distance takes effect only
    // when code next reads m_StoppingDistance.
    void SetStoppingDistance(float value) { m_StoppingDistance = value; }
    int GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int value);
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int value);
    std::uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(std::uint32_t mask);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool value);
    bool GetAutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool value);
    bool GetAutoRepath() const { return m_AutoRepath; }
    void SetAutoRepath(bool value) { m_AutoRepath = value; }
    // The mask is needed because m_State carries unrelated bits too: with a state of 11, 11 & 1 is
    // nonzero and the answer is true, while a state of 10 gives false.
    bool GetUpdatePosition() const { return (m_State & kUpdatePosition) != 0; }
    void SetUpdatePosition(bool value);
    bool GetUpdateRotation() const { return (m_State & kUpdateRotation) != 0; }
    void SetUpdateRotation(bool value);
    float CalculateScaledRadius() const;
    float CalculateScaledHeight() const;

    // ---- State --------------------------------------------------------------
    std::uint8_t GetStateBits() const { return m_State; }
    bool InCrowdSystem() const { return m_AgentHandle != -1; }
    dtCrowdHandle GetAgentHandle() const { return m_AgentHandle; }
    float GetYaw() const { return m_Yaw; }
    // Returns the raw field, so a caller may receive the kNoTarget marker and must compare before
    // using it as a polygon reference.
    std::uint32_t GetTargetPolygon() const { return m_TargetPolygon; }
    dtCrowd* GetCrowdSystem() const;
    const dtCrowdAgent* GetInternalAgent() const;
    const dtNavMeshQuery* GetInternalNavMeshQuery() const;
    const dtQueryFilter* GetFilter() const;

    // The transform-changed message (mask: 1 position, 2 rotation, 8 scale).
    void OnTransformChanged(int mask);

private:
    void AddToCrowdSystem();
    // The class checks of the stored settings, also run before every parameter update.
    void ClampSettings();
    // Being const, this can write only to the caller's structure and leaves the component's own
    // settings as they are.
    void FillAgentParams(dtCrowdAgentParams& params) const;
    void UpdateActiveAgentParameters();
    void CalculateDimensionScales(float& radiusScale, float& heightScale) const;
    Vector3f GetGroundPositionFromTransform() const;
    // The stored destination, or the ground point while none was ever found.
    Vector3f StoredDestinationOrStandingPoint() const;
    void SetTransformFromGroundPosition(const Vector3f& position);
    Vector3f TransformPositionOf(const float* crowdPosition) const;
    void SyncCrowdPositionToTransform();
    void UpdateRotation(Transform& transform, float dt);
    void SendOwnTransformChanged(int mask);
    bool ReportOutsideCrowd(const char* operation) const;
    bool HasTargetPolygon() const { return m_TargetPolygon != kNoTarget; }

    // The marker is all ones, not zero. A stored reference of 0 therefore still makes
    // HasTargetPolygon return true, and clearing the target means assigning this constant.
    static constexpr std::uint32_t kNoTarget = 0xFFFFFFFFu;

    // None of these fields has an initializer here, so they must be set before first use. That
    // matters most for m_AgentHandle, since any leftover value other than -1 would make
    // InCrowdSystem report true.
    Vector3f m_Destination;
    Vector3f m_RequestedDestination;
    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_Yaw;
    float m_Acceleration;
    float m_StoppingDistance;
    dtCrowdHandle m_AgentHandle;
    int m_HeldLinkInstanceID;
    // GetManagerHandle hands this out as a mutable reference, so its holder can change the value
    // without the component being told.
    int m_ManagerHandle;
    std::uint32_t m_TargetPolygon;
    int m_ObstacleAvoidanceType;
    std::uint32_t m_WalkableMask;
    int m_AvoidancePriority;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    std::uint8_t m_State;
};

// Reading and writing both run this one function, which keeps the two in step. For a sequential
// stream the order of the calls is the data layout, so moving, adding or removing one alters the
// format.
template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(1);
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    // This key has no m_ prefix, unlike its neighbours. Data matched by name depends on the exact
    // string, so renaming it to fit would lose values already saved.
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    // The three bools take one byte each, which would leave the next float misaligned. Counted
    // from the end of the base data, six four-byte values reach 24, the bools reach 27, and the
    // padding moves m_Height to 28.
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}
