/*
 * Places new particles on a mesh and gives them their start values. SetupParticles builds one view
 * of the mesh and one set of matrices per call, then chooses for each new particle between a
 * vertex in turn, a random vertex, a random triangle point or the emitter itself. The chosen path
 * draws the energy, finds a point and a normal, and ends in FinishParticle, which does the rest.
 * All draws come from one shared generator, so their order decides what a given seed produces.
 */
#include "Runtime/Filters/Particles/MeshParticleEmitter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Particles/LegacyParticleValueLimits.h"
#include "Runtime/Filters/Particles/MeshEmissionView.h"
#include "Runtime/Filters/Particles/ParticleRand.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// A zero vector is returned as it is, which avoids a division by zero and later adds no speed
// along the normal.
Vector3f UnitOrZero(const Vector3f& v)
{
    const float sqr = SqrMagnitude(v);
    return sqr != 0.0f ? v / std::sqrt(sqr) : v;
}

// The mesh filter hands its mesh to the game object's emitter.
void GiveMeshToEmitter(const Tovix::GameObject& go, PPtr<Mesh> mesh)
{
    MeshParticleEmitter* emitter =
        static_cast<MeshParticleEmitter*>(go.QueryComponentImplementation(ClassID(MeshParticleEmitter)));
    if (emitter != nullptr && emitter->GetMesh().GetInstanceID() != mesh.GetInstanceID())
        emitter->SetMesh(mesh);
}

struct Barycentric
{
    float u, v, w;
};

// Two draws cover a parallelogram, and the half beyond the triangle is folded back, which keeps
// the points evenly spread. For example, u 0.8 and v 0.6 become 0.2 and 0.4, leaving w 0.4;
// without the fold w would be -0.4, a point outside the triangle.
Barycentric DrawBarycentric(Rand& rand)
{
    float u = rand.GetFloatBelowOne();
    float v = rand.GetFloatBelowOne();
    if (u + v > 1.0f)
    {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    return Barycentric{u, v, 1.0f - u - v};
}
} // namespace

// Registered for the end of a level load, so each level starts from the same random sequence.
void ResetRandSeedForMeshParticleEmitter()
{
    gMeshEmitterRand.SetSeed(4);
}

MeshParticleEmitter::MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

MeshParticleEmitter::~MeshParticleEmitter()
{
}

void MeshParticleEmitter::InitializeClass()
{
    GlobalCallbacks::Get().levelLoadFinished.Register(&ResetRandSeedForMeshParticleEmitter);
    MeshFilter::SetParticleEmitterMeshReceiver(&GiveMeshToEmitter);
}

// Undoes both registrations of InitializeClass, so neither the mesh filter nor the callback list
// keeps a pointer to functions of this class.
void MeshParticleEmitter::CleanupClass()
{
    MeshFilter::SetParticleEmitterMeshReceiver(nullptr);
    GlobalCallbacks::Get().levelLoadFinished.Unregister(&ResetRandSeedForMeshParticleEmitter);
}

// The mesh and the next vertex index are not touched here.
void MeshParticleEmitter::Reset()
{
    Super::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0f;
    m_MaxNormalVelocity = 0.0f;
}

void MeshParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset,
                                         const Matrix3x3f& rotation, int firstIndex)
{
    const Mesh* mesh = m_Mesh;
    const MeshEmissionView view(mesh);

    Frame frame;
    frame.velocityOffset = velocityOffset;
    Matrix4x4f scale;
    GetGameObject().GetTransform().CalculateTransformMatrixScaleDelta(scale);
    frame.scale = Matrix3x3f(scale);
    frame.rotation = rotation;
    // Normals need the inverse transpose to stay perpendicular under uneven scale. With scale (2,
    // 1, 1), the normal (1, 1, 0) becomes (0.5, 1, 0) and the surface direction (1, -1, 0) becomes
    // (2, -1, 0); their dot product is still 0.
    frame.normalMatrix = rotation;
    frame.normalMatrix *= frame.scale;
    frame.normalMatrix.InvertTranspose();
    TimeManager* time = GetTimeManagerPtr();
    frame.deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;

    PrivateParticleInfo& info = GetPrivateInfo();
    const MeshEmissionView noMesh;
    // Also true for kOther, so such a mesh reaches the triangle branch below and is skipped there
    // instead of emitting at the emitter.
    const bool triangles = view.usable && view.topology != MeshEmissionView::kNone;
    // Particles before firstIndex already exist and are left alone.
    for (size_t i = size_t(firstIndex); i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        // Unusable triangles matter only when triangles are asked for; both vertex modes carry on
        // with the same mesh.
        if (!view.usable || (!m_Systematic && m_InterpolateTriangles && !triangles))
        {
            // Emitted as if there were no mesh: at the emitter.
            SetupParticle(0, p, frame, noMesh);
        }
        else if (m_Systematic)
        {
            if (view.vertexCount == 0)
                continue; // left zero-filled
            // The index carries over between calls, and the mesh may since have been replaced by
            // one with fewer vertices, so it is checked before use as well as after the step. With
            // 3 vertices, successive particles use 0, 1, 2, 0 and so on, even across calls.
            if (uint32_t(m_VertexIndex) >= view.vertexCount || m_VertexIndex < 0)
                m_VertexIndex = 0;
            SetupParticle(m_VertexIndex, p, frame, view);
            ++m_VertexIndex;
            if (uint32_t(m_VertexIndex) >= view.vertexCount)
                m_VertexIndex = 0;
        }
        else if (m_InterpolateTriangles)
        {
            if (view.topology == MeshEmissionView::kList)
                SetupParticleTri(p, frame, view);
            else if (view.topology == MeshEmissionView::kStrip)
                SetupParticleStrip(p, frame, view);
            else
                continue; // another topology: left zero-filled
        }
        else
        {
            // Guards the modulo below against a zero divisor.
            if (view.vertexCount == 0)
                continue;
            const uint32_t vertex = gMeshEmitterRand.Get() % view.vertexCount;
            SetupParticle(int(vertex), p, frame, view);
        }
        // The skipped particles above bypass this, so their zero positions do not stretch the
        // bounds.
        info.aabb.Encapsulate(p.position);
    }
}

// The vertex must be below view.vertexCount; for the view without a mesh that leaves only 0.
void MeshParticleEmitter::SetupParticle(int vertex, Particle& p, const Frame& frame, const MeshEmissionView& view)
{
    InitParticleEnergy(gMeshEmitterRand, p, frame.deltaTime);
    const Vector3f normal =
        view.HasNormals() ? UnitOrZero(frame.normalMatrix.MultiplyVector3(view.GetNormal(uint32_t(vertex)))) : Vector3f::zero;
    FinishParticle(p, view.GetPosition(uint32_t(vertex)), normal, frame);
}

// Called only for kList, which guarantees at least three indices, all in range. Leftover indices
// are ignored: 7 indices give 2 triangles, and k = 1 reads indices 3 to 5.
void MeshParticleEmitter::SetupParticleTri(Particle& p, const Frame& frame, const MeshEmissionView& view)
{
    Rand& rand = gMeshEmitterRand;
    InitParticleEnergy(rand, p, frame.deltaTime);
    const uint32_t triangleCount = view.indexCount / 3;
    const uint32_t k = triangleCount > 0 ? rand.Get() % triangleCount : 0;
    FinishParticleInTriangle(p, view.indices[3 * k], view.indices[3 * k + 1], view.indices[3 * k + 2], frame, view);
}

void MeshParticleEmitter::SetupParticleStrip(Particle& p, const Frame& frame, const MeshEmissionView& view)
{
    Rand& rand = gMeshEmitterRand;
    InitParticleEnergy(rand, p, frame.deltaTime);
    // At least 1, since kStrip requires three indices. The draw then gives an i from 2 to
    // indexCount - 1, the last corner of a strip triangle.
    const uint32_t span = view.indexCount - 2;
    uint32_t i = rand.Get() % span + 2;
    if (IsDegenerateStripTriangle(view.indices, i))
    {
        // Draw a start until a forward scan from it can find a whole triangle
        // (known without scanning: the view holds the last one), then scan
        // once. The view guarantees the strip has one.
        uint32_t j;
        do
            j = rand.Get() % span;
        while (j + 2 > view.lastGoodStripIndex);
        // Ends at lastGoodStripIndex at the latest, because the accepted start is not beyond it.
        // With 6 indices and a last good index of 4, j = 3 is drawn again, while 0 to 2 are
        // accepted.
        i = j + 2;
        while (IsDegenerateStripTriangle(view.indices, i))
            ++i;
    }
    FinishParticleInTriangle(p, view.indices[i - 2], view.indices[i - 1], view.indices[i], frame, view);
}

// The same weights blend the points and the normals. Blended normals come out shorter than unit
// length, so they are normalised after the matrix is applied.
void MeshParticleEmitter::FinishParticleInTriangle(Particle& p, uint16_t a, uint16_t b, uint16_t c, const Frame& frame,
                                                   const MeshEmissionView& view)
{
    const Barycentric w = DrawBarycentric(gMeshEmitterRand);
    const Vector3f point = view.GetPosition(a) * w.u + view.GetPosition(b) * w.v + view.GetPosition(c) * w.w;
    Vector3f normal = Vector3f::zero;
    if (view.HasNormals())
        normal = UnitOrZero(frame.normalMatrix.MultiplyVector3(view.GetNormal(a) * w.u + view.GetNormal(b) * w.v +
                                                               view.GetNormal(c) * w.w));
    FinishParticle(p, point, normal, frame);
}

// Expects the point in mesh space but the normal already rotated and of unit or zero length. That
// is why the normal speed is added directly, while the random velocity still has to be rotated.
void MeshParticleEmitter::FinishParticle(Particle& p, const Vector3f& point, const Vector3f& normal, const Frame& frame)
{
    Rand& rand = gMeshEmitterRand;
    p.position = EmitterPathPosition(rand, frame.velocityOffset, frame.deltaTime);
    p.position += frame.rotation.MultiplyVector3(frame.scale.MultiplyVector3(point));
    const float speed = RangedRandom(rand, m_MinNormalVelocity, m_MaxNormalVelocity);
    p.velocity = frame.velocityOffset + normal * speed;
    p.velocity += frame.rotation.MultiplyVector3(RandomVelocity(rand));
    SetupRotation(rand, p);
    p.color = ColorRGBA32(255, 255, 255, 255);
    p.size = RangedRandom(rand, GetMinSize(), GetMaxSize());
}

template<class TransferFunction>
void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    // The two bools before this take less than a full word, so the floats need the padding. The
    // order of the transfers is part of the stored layout.
    transfer.Align();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
    // Emitted velocities: within the particle settings' bound, NaN 0.
    if (transfer.IsReading())
    {
        // Repairs stored values on reading only: 5e6 becomes 1e6, and writing leaves the members
        // as they are.
        m_MinNormalVelocity = LegacySettingOr(m_MinNormalVelocity, 0.0f);
        m_MaxNormalVelocity = LegacySettingOr(m_MaxNormalVelocity, 0.0f);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)
IMPLEMENT_CLASS_HAS_INIT(MeshParticleEmitter)
