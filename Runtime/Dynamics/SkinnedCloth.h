#pragma once
// Cloth that follows the animated skin of the skinned mesh renderer on the
// same game object: each frame the skinned vertices become the kit cloth's
// constraint positions, every vertex may stray from its skinned place by its
// own maximum distance, and the simulated vertices go back into the
// renderer's skinned buffers before they are uploaded. Simulated in the
// physics manager's skinned-cloth scenes, one job per scene.

#include "Runtime/Dynamics/DeformableMesh.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstddef>
#include <vector>

class SkinnedMeshRenderer;
class Transform;

// Per simulated vertex; laid out as the kit's constraint record, which takes
// the array unchanged.
struct ClothConstrainCoefficients
{
    DECLARE_SERIALIZE(ClothConstrainCoefficients)
    float maxDistance = 0.05f;
    float maxDistanceBias = 0.0f;
    float collisionSphereRadius = 0.5f;
    float collisionSphereDistance = 0.0f;
};
static_assert(sizeof(ClothConstrainCoefficients) == 16, "the kit and the scripts read 16-byte records");

template<class TransferFunction>
void ClothConstrainCoefficients::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(maxDistance, "maxDistance");
    transfer.Transfer(maxDistanceBias, "maxDistanceBias");
    transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
    transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
}

namespace Tovix
{
class SkinnedCloth : public Cloth
{
    REGISTER_DERIVED_CLASS(SkinnedCloth, Cloth)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Create() override;
    void Cleanup() override;
    void WillDestroyComponent() override;

    // Fades the maximum distances in (enabling first when disabled) or out
    // over `interpolationTime` seconds; faded out, the component disables.
    void SetEnabledFading(bool enabled, float interpolationTime);
    // Takes as many records from `records` as the cloth holds.
    void SetCoefficients(const ClothConstrainCoefficients* records);
    const std::vector<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    float GetFade() const { return m_Fade; }
    float GetTargetFade() const { return m_TargetFade; }

    // The coefficients to the kit, maximum distances scaled by the fade.
    void SetupCoefficients();
    // Main thread: the renderer has skinned its mesh into these buffers
    // (normals and tangents may be null), one vertex every `stride` bytes.
    void SetUpSkinnedBuffers(void* positions, void* normals, void* tangents, size_t stride);
    // Job thread, after the step: the simulated vertices into the buffers of
    // this frame's hand-over. The addresses are forgotten afterwards.
    void ReadBackSkinnedBuffers();

protected:
    void RepairStoredValues(StoredValueRepair& repair) override;

private:
    SkinnedMeshRenderer* GetRenderer() const;
    Transform* GetRootBone() const;
    void LinkRenderer(SkinnedMeshRenderer* renderer, bool link);

    float m_Fade;
    float m_TargetFade;
    float m_FadeTime;
    bool m_NeedsTeleport;
    void* m_SkinnedPositions;
    void* m_SkinnedNormals;
    void* m_SkinnedTangents;
    Matrix3x3f m_InverseRootRotation;
    size_t m_SkinnedStride;
    Vector3f m_LastRootPosition;
    Vector3f m_LastRootVelocity;
    float m_WorldVelocityScale;
    float m_WorldAccelerationScale;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    BehaviourListNode m_LateUpdateNode;
};
} // namespace Tovix
