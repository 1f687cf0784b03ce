/*
 * Declares the object that owns the 2D physics configuration and, in Transfer, the sequence in
 * which it is stored. Getters return the fields as held, with angles in degrees. SetGravity and
 * the tunable setters test their argument and pass the result on to Box2D, while the iteration
 * counts, the default material and the switches are only kept for their readers to fetch. Transfer
 * uses one field sequence for reading and writing, and restores the matrix to full size after a
 * read.
 */
#pragma once
// The project-wide settings of 2D physics (manager-context slot 16): gravity,
// the solver's iteration counts and tunables, the default material, the query
// switches and the layer collision matrix. Loading it, and every setter,
// pushes the values into the world and the solver's globals at once. Its
// class initialisation brings the 2D physics module to life.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <vector>

// A tunable has to be changed through its setter: writing the field alone would leave Box2D's
// global at the old value until the next UpdateBox2DProperties.
class Physics2DSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(Physics2DSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Both the number of rows in the matrix and the number of bits in a row's UInt32. A layer
    // number serves as row index and as bit number, so the two must stay equal.
    enum { kLayerCount = 32 };
    // Solver iterations per step: each walks every contact of the world, so
    // more would stall the step. Stored counts above it are lowered to it.
    static constexpr int kMaxSolverIterations = 100;

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void InitializeDefaults();
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Needs a world and may wake bodies, so it is separate from UpdateBox2DProperties, which
    // writes only globals and can therefore run from the constructor.
    void UpdateBox2DGravity();
    void UpdateBox2DProperties();

    void SetGravity(const Vector2f& gravity);
    const Vector2f& GetGravity() const { return m_Gravity; }
    PPtr<PhysicsMaterial2D> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicsMaterial2D> material) { m_DefaultMaterial = material; }
    // Counts below 1 are raised to 1, so a step has at least one pass to run.
    void SetVelocityIterations(int iterations);
    int GetVelocityIterations() const { return m_VelocityIterations; }
    void SetPositionIterations(int iterations);
    int GetPositionIterations() const { return m_PositionIterations; }
    void SetVelocityThreshold(float value);
    float GetVelocityThreshold() const { return m_VelocityThreshold; }
    void SetMaxLinearCorrection(float value);
    float GetMaxLinearCorrection() const { return m_MaxLinearCorrection; }
    // Degrees go in and come back out of the getter; only the solver's global holds radians.
    void SetMaxAngularCorrection(float degrees);
    float GetMaxAngularCorrection() const { return m_MaxAngularCorrection; }
    void SetMaxTranslationSpeed(float value);
    float GetMaxTranslationSpeed() const { return m_MaxTranslationSpeed; }
    void SetMaxRotationSpeed(float degrees);
    float GetMaxRotationSpeed() const { return m_MaxRotationSpeed; }
    // Kept between 0.0001 and 1. Polygon colliders copy the resulting global into each piece as
    // they build it, so a new value shows in the pieces built after the change.
    void SetMinPenetrationForPenalty(float value);
    float GetMinPenetrationForPenalty() const { return m_MinPenetrationForPenalty; }
    void SetBaumgarteScale(float value);
    float GetBaumgarteScale() const { return m_BaumgarteScale; }
    void SetBaumgarteTOIScale(float value);
    float GetBaumgarteTOIScale() const { return m_BaumgarteTimeOfImpactScale; }
    void SetTimeToSleep(float seconds);
    float GetTimeToSleep() const { return m_TimeToSleep; }
    void SetLinearSleepTolerance(float value);
    float GetLinearSleepTolerance() const { return m_LinearSleepTolerance; }
    void SetAngularSleepTolerance(float degrees);
    float GetAngularSleepTolerance() const { return m_AngularSleepTolerance; }
    // The three switches have no Box2D global behind them here, so their setters store the value
    // and push nothing.
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsStartInColliders(bool value) { m_RaycastsStartInColliders = value; }
    bool GetRaycastsStartInColliders() const { return m_RaycastsStartInColliders; }
    void SetChangeStopsCallbacks(bool value) { m_ChangeStopsCallbacks = value; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }

    // Layers outside [0, 31] log an error and change nothing (the getter
    // then answers false).
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    // True means the pair does not collide, the reverse of what a set bit means in the matrix.
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    // Row a, bit b tells whether layers a and b collide. The reference is to the live member, so
    // later changes show through it.
    const std::vector<UInt32>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

private:
    // The layer tests index the matrix by layer: it always holds 32 masks.
    void NormalizeLayerCollisionMatrix();

    Vector2f m_Gravity;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int m_VelocityIterations;
    int m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    // In degrees, as are m_MaxRotationSpeed and m_AngularSleepTolerance.
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_RaycastsHitTriggers;
    bool m_RaycastsStartInColliders;
    bool m_ChangeStopsCallbacks;
    // One mask per layer, a set bit meaning that the pair collides. IgnoreLayerCollision changes
    // both rows of a pair to keep the matrix symmetric.
    std::vector<UInt32> m_LayerCollisionMatrix;
};

// The strings name the fields in the stored data, so renaming one cuts it off from existing data
// unless a name conversion is registered, as InitializeClass does for m_ChangeStopsCallbacks.
template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const int kVectorMetaFlag = 0x200000;
    transfer.Transfer(m_Gravity, "m_Gravity", kVectorMetaFlag);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    // The bools before this point may end off an aligned position, so the stream is aligned before
    // the matrix. Reading and writing must both do this at the same place.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    // Stored data may hold any number of rows, while the layer tests index without checking the
    // size. Ten stored rows, for example, gain 22 more that collide with everything.
    if (transfer.IsReading())
        NormalizeLayerCollisionMatrix();
}

Physics2DSettings& GetPhysics2DSettings();
Physics2DSettings* GetPhysics2DSettingsPtr();
