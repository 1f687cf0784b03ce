#pragma once
// The component that makes a game object an obstacle for agents: a moving
// cylinder in the crowd that agents steer around, or, with carving on, a box
// the carving system cuts out of the mesh. A carving obstacle asks for a new
// cut only once it has moved, turned or been scaled past its move threshold.
// Main thread only.
#include "External/Recast/DetourCrowd/DetourCrowdAgent.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

class dtCrowd;

// What a carving obstacle hands the carving system at a cut.
struct NavMeshCarveData
{
    Matrix4x4f transform;
    Vector3f size; // half extents along the transform's local axes
};

class NavMeshObstacle : public Behaviour
{
    REGISTER_DERIVED_CLASS(NavMeshObstacle, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum RebuildFlags
    {
        kPositionChanged = 1,
        kRotationChanged = 2,
        kScaleChanged = 4,
        kForceRebuild = 8
    };

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    int CalculateSupportedMessages() override;

    int& GetManagerHandle() { return m_ManagerHandle; }
    int& GetCarveHandle() { return m_CarveHandle; }
    void OnNavMeshChanged();
    void OnNavMeshCleanup();
    void OnTransformChanged(int mask);
    void OnVelocityChanged(const Vector3f& velocity);

    float GetRadius() const { return m_Radius; }
    void SetRadius(float value);
    float GetHeight() const { return m_Height; }
    void SetHeight(float value);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    // Non-finite velocities are refused (the crowd integrates them).
    void SetVelocity(const Vector3f& velocity);
    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool carve);
    float GetMoveThreshold() const { return m_MoveThreshold; }
    void SetMoveThreshold(float value) { m_MoveThreshold = value; }

    Vector3f GetPosition() const;
    Vector3f GetScaledDimensions() const;
    void CalculateTransformAndSize(Matrix4x4f& transform, Vector3f& size) const;

    // Carving bookkeeping, read by the carving system.
    bool NeedsRebuild() const;
    void WillRebuildNavmesh(NavMeshCarveData& data);
    int GetRebuildFlags() const { return m_RebuildFlags; }

    bool InCrowdSystem() const { return m_ObstacleHandle != -1; }
    dtCrowdHandle GetObstacleHandle() const { return m_ObstacleHandle; }
    dtCrowd* GetCrowdSystem() const;

private:
    void AddToCrowdSystem();
    void RemoveFromCrowdSystem();
    void AddOrRemoveObstacle();
    void UpdateCrowdPosition();
    void UpdateCrowdDimensions();

    int m_ManagerHandle;
    dtCrowdHandle m_ObstacleHandle;
    float m_Radius;
    float m_Height;
    Vector3f m_Velocity;
    float m_MoveThreshold;
    Vector3f m_LastCarvedPosition;
    Quaternionf m_LastCarvedRotation;
    Vector3f m_LastCarvedScale;
    float m_LastCarvedSizeSquared;
    int m_RebuildFlags;
    int m_CarveHandle;
    bool m_Carve;
};

template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
}
