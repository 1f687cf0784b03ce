#pragma once
// Where new particles start relative to the emitter and where they head: ten
// emission shapes (spheres, hemispheres and cones as volumes or shells, a
// box, and the vertices, edges or triangles of a mesh). The module draws from
// a generator of its own, seeded from the system's seed, and keeps a
// sampling-ready copy of its mesh, rebuilt whenever the mesh changes.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemEmitterMesh.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class ParticleSystem;
class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

// "m_Mesh": a mesh reference held as its instance ID, stored as the object
// model stores every reference ("m_FileID", "m_PathID"). The conversion is
// the object model's: the transfer calls its TransferPPtrStoredForm, found
// where the owner's transfer is instantiated.
struct ParticleSystemMeshReference
{
    int32_t instanceID = 0;

    int GetInstanceID() const { return instanceID; }
    void SetInstanceID(int id) { instanceID = id; }
    static const char* GetTypeString() { return "PPtr<Mesh>"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtrStoredForm(instanceID, transfer); }
};

class ShapeModule : public ParticleSystemModule
{
public:
    enum ShapeType
    {
        kSphere = 0,
        kSphereShell = 1,
        kHemiSphere = 2,
        kHemiSphereShell = 3,
        kCone = 4,
        kBox = 5,
        kMesh = 6,
        kConeShell = 7,
        kConeVolume = 8,
        kConeVolumeShell = 9,
        kMaxShapeType = kConeVolumeShell
    };
    enum PlacementMode
    {
        kVertex = 0,
        kEdge = 1,
        kTriangle = 2,
        kMaxPlacementMode = kTriangle
    };

    ShapeModule();

    // Remembers the owner, takes the resolved mesh (null when "m_Mesh" names
    // none) and reseeds. The caller resolves the reference and joins the
    // mesh's users; the source need only outlive the call.
    void AwakeFromLoad(ParticleSystem* system, const ParticleSystemReadOnlyState& readOnlyState,
                       const ParticleSystemEmitterMeshSource* mesh);
    void ResetSeed(const ParticleSystemReadOnlyState& readOnlyState);

    // Moves and turns particles fromIndex..count-1 that the initial module
    // started: start offset and direction by the shape.
    void Start(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
               const Matrix4x4f& matrix, size_t fromIndex, float t);
    // The shape's share of the procedural bounds for particles that travel
    // between distanceRange.x and distanceRange.y along their start direction.
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& emitterScale, Vector2f distanceRange) const;

    // Rebuilds the vertex and triangle copies from the mesh (after it
    // changed). Without a mesh, or for a mesh of another topology (the mesh
    // is then dropped), the shape has nothing to emit from. Triangles naming
    // a vertex past the vertex count are left out.
    void DidModifyMeshData(const ParticleSystemEmitterMeshSource* mesh);
    // The mesh is gone: mesh emission stops at once.
    void DidDeleteMesh(ParticleSystem* system);
    bool HasMesh() const { return m_HasMesh; }

    // "type" into 0..9, "radius" at least 0.01, "angle" into 0..90, lengths
    // and box sizes at least 0, "placementMode" into 0..2; radius, length and
    // box sizes at most kMaxParticleSetting.
    void CheckConsistency();
    Rand* GetRandom() { return &m_Random; }

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetAngle() const { return m_Angle; }
    void SetAngle(float angle) { m_Angle = angle; }
    float GetLength() const { return m_Length; }
    void SetLength(float length) { m_Length = length; }
    Vector3f GetBoxSize() const { return Vector3f(m_BoxX, m_BoxY, m_BoxZ); }
    void SetBoxSize(const Vector3f& size);
    int GetPlacementMode() const { return m_PlacementMode; }
    void SetPlacementMode(int mode) { m_PlacementMode = mode; }
    bool GetRandomDirection() const { return m_RandomDirection; }
    void SetRandomDirection(bool random) { m_RandomDirection = random; }
    const ParticleSystemMeshReference& GetMesh() const { return m_Mesh; }
    void SetMesh(int meshInstanceID) { m_Mesh.instanceID = meshInstanceID; }

    const dynamic_array<ParticleSystemEmitterMeshVertex>& GetMeshVertices() const { return m_Vertices; }
    const dynamic_array<MeshTriangleData>& GetMeshTriangles() const { return m_Triangles; }
    float GetTotalTriangleArea() const { return m_TotalTriangleArea; }

    // Transfer version 2: the base, "type", "radius", "angle", "length",
    // "boxX", "boxY", "boxZ", "placementMode", "m_Mesh", "randomDirection",
    // aligned to 4. A version-1 cone read by the type-tolerant reader takes
    // random directions. The reference remapping visits "m_Mesh" only.
    static const char* GetTypeString() { return "ShapeModule"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void StoreEmitted(const ParticleSystemState& state, ParticleSystemParticles& particles, size_t i, const Matrix4x4f& matrix,
                      Vector3f offset, Vector3f direction, bool randomDirection);
    Vector3f RandomUnitVector();
    Vector3f RandomDiscPoint();
    Vector3f RandomRimPoint();
    // A point, normal and colour on a triangle picked by area; with onEdge
    // the point lies on one of its edges.
    void GetPositionMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& color, bool onEdge);
    void StartMesh(const ParticleSystemState& state, ParticleSystemParticles& particles, const Matrix4x4f& matrix, size_t fromIndex);

    int m_Type;
    float m_Radius;
    float m_Angle;
    float m_Length;
    float m_BoxX, m_BoxY, m_BoxZ;
    int m_PlacementMode;
    ParticleSystemMeshReference m_Mesh;
    bool m_RandomDirection;

    bool m_HasMesh;
    AABB m_MeshBounds;
    dynamic_array<ParticleSystemEmitterMeshVertex> m_Vertices;
    dynamic_array<MeshTriangleData> m_Triangles;
    float m_TotalTriangleArea;
    ParticleSystem* m_Owner;
    Rand m_Random;
};

template<class TransferFunction>
void ShapeModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    ParticleSystemModule::Transfer(transfer);
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
    {
        transfer.Transfer(m_Mesh, "m_Mesh");
        return;
    }
    transfer.Transfer(m_Type, "type");
    transfer.Transfer(m_Radius, "radius");
    transfer.Transfer(m_Angle, "angle");
    transfer.Transfer(m_Length, "length");
    transfer.Transfer(m_BoxX, "boxX");
    transfer.Transfer(m_BoxY, "boxY");
    transfer.Transfer(m_BoxZ, "boxZ");
    transfer.Transfer(m_PlacementMode, "placementMode");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_RandomDirection, "randomDirection");
    transfer.Align();
    if (transfer.IsReading() && transfer.IsOldVersion(1) && m_Type == kCone)
        m_RandomDirection = true;
}
