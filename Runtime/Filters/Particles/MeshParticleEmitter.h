#pragma once
// The legacy emitter that starts particles on a mesh: at its vertices (one
// after another, or at random) or at random points of its triangles, with a
// start speed along the surface normal. The game object's MeshFilter gives it
// its mesh. A mesh it cannot read (none, no sub-mesh, fewer than three
// indices in a triangle list or strip, a strip of degenerate triangles only,
// indices past the vertices) emits as if no mesh were set: at the emitter.
// Randomness from gMeshEmitterRand.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Math/Matrix3x3.h"

#include <cstdint>

class Mesh;
struct MeshEmissionView;

class MeshParticleEmitter : public ParticleEmitter
{
    REGISTER_DERIVED_CLASS(MeshParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& rotation,
                        int firstIndex) override;

    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    bool GetInterpolateTriangles() const { return m_InterpolateTriangles; }
    void SetInterpolateTriangles(bool value) { m_InterpolateTriangles = value; }
    bool GetSystematic() const { return m_Systematic; }
    void SetSystematic(bool value) { m_Systematic = value; }
    float GetMinNormalVelocity() const { return m_MinNormalVelocity; }
    void SetMinNormalVelocity(float value) { m_MinNormalVelocity = value; }
    float GetMaxNormalVelocity() const { return m_MaxNormalVelocity; }
    void SetMaxNormalVelocity(float value) { m_MaxNormalVelocity = value; }
    int GetNextVertex() const { return m_VertexIndex; }

    // The matrices of one emission: S the transform's scale, R the rotation
    // handed in by the base, N the inverse transpose of R x S.
    struct Frame
    {
        Vector3f velocityOffset;
        Matrix3x3f scale;
        Matrix3x3f rotation;
        Matrix3x3f normalMatrix;
        float deltaTime;
    };
    void SetupParticle(int vertex, Particle& particle, const Frame& frame, const MeshEmissionView& view);
    void SetupParticleTri(Particle& particle, const Frame& frame, const MeshEmissionView& view);
    void SetupParticleStrip(Particle& particle, const Frame& frame, const MeshEmissionView& view);

private:
    // Steps after the energy and the point are known: path spread, position,
    // normal speed, random velocity, rotation, colour and size.
    void FinishParticle(Particle& particle, const Vector3f& point, const Vector3f& normal, const Frame& frame);
    // A random point of the triangle (two draws), then FinishParticle.
    void FinishParticleInTriangle(Particle& particle, uint16_t a, uint16_t b, uint16_t c, const Frame& frame,
                                  const MeshEmissionView& view);

    bool m_InterpolateTriangles = false;
    bool m_Systematic = false;
    float m_MinNormalVelocity = 0.0f;
    float m_MaxNormalVelocity = 0.0f;
    PPtr<Mesh> m_Mesh;
    int32_t m_VertexIndex = 0; // the vertex the systematic mode uses next
};

void ResetRandSeedForMeshParticleEmitter();
