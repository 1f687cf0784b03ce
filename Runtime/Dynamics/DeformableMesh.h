#pragma once
// The base of the cloth components: one kit cloth made from a Mesh, the
// settings both kinds share, the welded simulation arrays the kit writes
// after each step and the render copies the cloth renderer draws. Abstract:
// interactive and skinned cloth each build their own kit cloth.

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Mesh;
class NxCloth;
class NxClothMesh;
class NxScene;
class StoredValueRepair;
struct NxClothDesc;

namespace Tovix
{
class Cloth : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Cloth, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass();
    // The shared generator of the random accelerations back at its seed.
    static void ResetRandSeed();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void CheckConsistency() override;
    void Deactivate(DeactivateOperation operation) override;
    void FixedUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // What the kit gets as this step's acceleration: each component within
    // the strongest gravity the scene takes, an overflowed (NaN) sum as none.
    static Vector3f SendableAcceleration(const Vector3f& acceleration);

    virtual void ProcessMeshForRenderer();
    virtual void PauseSimulation();
    virtual void ResumeSimulation();
    virtual void Create() = 0;
    virtual void Cleanup();

    void SetBendingStiffness(float value);
    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetStretchingStiffness(float value);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetDamping(float value);
    float GetDamping() const { return m_Damping; }
    void SetThickness(float value);
    float GetThickness() const { return m_Thickness; }
    void SetUseGravity(bool value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetSelfCollision(bool value);
    bool GetSelfCollision() const { return m_SelfCollision; }
    void SetExternalAcceleration(const Vector3f& value);
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetRandomAcceleration(const Vector3f& value);
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    void SetSuspended(bool suspended);

    NxCloth* GetKitCloth() const { return m_Cloth; }
    bool IsPaused() const { return m_IsPaused; }
    bool NeedsWakeUp() const { return m_NeedsWakeUp; }
    int GetSuspendCount() const { return m_SuspendCount; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }

    // What the renderer and the script calls read.
    uint32_t GetNumVertices() const { return m_NumVertices; }
    uint32_t GetSimulatedVertexCount() const { return m_SimulatedVertexCount; }
    void ClearSimulatedVertexCount() { m_SimulatedVertexCount = 0; }
    uint32_t GetNumRenderVertices() const { return m_NumRenderVertices; }
    uint32_t GetNumIndices() const { return m_NumIndices; }
    uint32_t GetNumRenderIndices() const { return m_NumRenderIndices; }
    const dynamic_array<Vector3f>& GetVertices() const { return m_Vertices; }
    const dynamic_array<Vector3f>& GetNormals() const { return m_Normals; }
    const dynamic_array<Vector3f>& GetRenderVertices() const { return *m_RenderVertexSource; }
    const dynamic_array<Vector3f>& GetRenderNormals() const { return *m_RenderNormalSource; }
    const dynamic_array<uint16_t>& GetRenderIndices() const { return *m_RenderIndexSource; }
    const dynamic_array<float>& GetTangents() const { return m_Tangents; }
    const dynamic_array<float>& GetUVs() const { return m_UVs; }
    const dynamic_array<float>& GetUVs1() const { return m_UVs1; }
    dynamic_array<uint32_t>& GetColors() { return m_Colors; }
    const dynamic_array<uint16_t>& GetParentIndices() const { return m_ParentIndices; }
    const dynamic_array<uint16_t>& GetVertexRemap() const { return m_VertexRemap; }
    bool IsSplit() const { return m_RenderVertexSource != &m_Vertices; }

protected:
    // The load repair of the stored settings; each kind adds its own.
    virtual void RepairStoredValues(StoredValueRepair& repair);
    bool SetupMeshData(bool toWorld, bool skinned, int tearMultiplier);
    NxClothMesh* CookClothMesh(bool tearable);
    void SetupClothDesc(NxClothDesc& desc, bool tearable);
    // A setting changed: the kit cloth wakes at the next step.
    void MarkChanged() { m_NeedsWakeUp = true; }
    void SetKitFlag(unsigned flag, bool on);
    // The setters' range checks: the message, then the bound for the bad value.
    static float AtLeastZero(float value);
    static float ZeroToOne(float value);
    // A changed value is stored and asks for a wake-up; false when equal.
    bool StoreChanged(float& field, float value);
    // With a kit cloth: a value above 0 is sent and its flag set, else only
    // the flag is cleared (the kit keeps its last value).
    void SendOrSwitchOff(float value, unsigned flag, void (NxCloth::*send)(float));
    void RandomAcceleration(Vector3f& out);

    PPtr<Mesh> m_Mesh;
    float m_BendingStiffness;
    float m_StretchingStiffness;
    float m_Damping;
    float m_Thickness;
    bool m_UseGravity;
    bool m_SelfCollision;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;
    NxCloth* m_Cloth;
    NxScene* m_ClothScene;
    int m_SuspendCount;
    bool m_IsPaused;
    bool m_NeedsWakeUp;
    uint32_t m_NumVertices;
    uint32_t m_SimulatedVertexCount;
    uint32_t m_NumRenderVertices;
    uint32_t m_NumIndices;
    uint32_t m_SimulatedIndexCount;
    uint32_t m_NumRenderIndices;
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<Vector3f> m_RenderVertices;
    dynamic_array<Vector3f>* m_RenderVertexSource;
    dynamic_array<Vector3f> m_Normals;
    dynamic_array<Vector3f> m_RenderNormals;
    dynamic_array<Vector3f>* m_RenderNormalSource;
    dynamic_array<uint16_t> m_Indices;
    dynamic_array<uint16_t> m_RenderIndices;
    dynamic_array<uint16_t>* m_RenderIndexSource;
    dynamic_array<float> m_Tangents; // four floats a vertex
    dynamic_array<float> m_UVs;      // two floats a vertex
    dynamic_array<float> m_UVs1;
    dynamic_array<uint32_t> m_Colors; // RGBA bytes
    uint32_t m_SimulatedParentIndexCount;
    dynamic_array<uint16_t> m_ParentIndices;
    dynamic_array<uint16_t> m_VertexRemap;
    BehaviourListNode m_FixedUpdateNode;
};

// In the header: the cloth classes' transfers start with it.
template<class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_SelfCollision, "m_SelfCollision");
    transfer.Align();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
}
} // namespace Tovix
