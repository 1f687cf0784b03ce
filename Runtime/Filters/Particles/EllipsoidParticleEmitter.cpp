#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Filters/Particles/LegacyParticleValueLimits.h"
#include "Runtime/Filters/Particles/ParticleRand.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix3x3.h"

#include <cmath>

namespace
{
// Below this length a tangent direction is taken as zero.
const float kTangentEpsilon = 0.00001f;

Vector3f NormalizedOrZero(const Vector3f& v, float length)
{
    return length > kTangentEpsilon ? v / length : Vector3f::zero;
}

float FrameDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}
} // namespace

void ResetEllipsoidEmitterRand()
{
    gEllipsoidEmitterRand.SetSeed(3);
}

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

EllipsoidParticleEmitter::~EllipsoidParticleEmitter()
{
}

void EllipsoidParticleEmitter::InitializeClass()
{
    GlobalCallbacks::Get().levelLoadFinished.Register(&ResetEllipsoidEmitterRand);
}

void EllipsoidParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().levelLoadFinished.Unregister(&ResetEllipsoidEmitterRand);
}

void EllipsoidParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset,
                                              const Matrix3x3f& rotation, int firstIndex)
{
    // The frame's delta time, also for emission asked by a script.
    const float deltaTime = FrameDeltaTime();
    PrivateParticleInfo& info = GetPrivateInfo();
    for (size_t i = size_t(firstIndex); i < particles.size(); ++i)
    {
        SetupParticle(particles[i], velocityOffset, rotation, deltaTime);
        info.aabb.Encapsulate(particles[i].position);
    }
}

void EllipsoidParticleEmitter::SetupParticle(Particle& p, const Vector3f& velocityOffset, const Matrix3x3f& rotation,
                                             float deltaTime)
{
    Rand& rand = gEllipsoidEmitterRand;
    InitParticleEnergy(rand, p, deltaTime);
    p.position = EmitterPathPosition(rand, velocityOffset, deltaTime);

    // A point of the shell: a uniform direction, then a radius uniform in volume.
    const float u = rand.GetFloatBelowOne();
    const float a = RangedRandom(rand, 0.0f, 6.2831855f);
    const float g = rand.GetFloatBelowOne();
    const float z = 1.0f - 2.0f * u;
    const float s = std::sqrt(1.0f - z * z);
    // Stored as given; a negative or non-finite share would hand std::pow a
    // negative or NaN base.
    const float minRange = std::isfinite(m_MinEmitterRange) && m_MinEmitterRange > 0.0f ? m_MinEmitterRange : 0.0f;
    const float k = std::pow(g * minRange + (1.0f - g), 0.33333334f);
    const Vector3f offset =
        Vector3f(std::cos(a) * s * m_Ellipsoid.x, std::sin(a) * s * m_Ellipsoid.y, z * m_Ellipsoid.z) * k;
    p.position += rotation.MultiplyVector3(offset);

    p.velocity = velocityOffset;
    p.velocity += rotation.MultiplyVector3(RandomVelocity(rand));
    SetupRotation(rand, p);

    // Around the vertical axis, around z in the xy plane, and outward.
    const Vector3f d1 = NormalizedOrZero(Vector3f(offset.z, 0.0f, -offset.x), Magnitude(Vector3f(offset.z, 0.0f, -offset.x)));
    const Vector3f d2 = NormalizedOrZero(Vector3f(offset.x, 0.0f, -offset.y), std::sqrt(offset.x * offset.x + offset.y * offset.y));
    const Vector3f d3 = NormalizedOrZero(offset, Magnitude(offset));
    const Vector3f& tangent = GetTangentVelocity();
    p.velocity += rotation.MultiplyVector3(d1 * tangent.x);
    p.velocity += rotation.MultiplyVector3(d2 * tangent.y);
    p.velocity += rotation.MultiplyVector3(d3 * tangent.z);

    p.color = ColorRGBA32(255, 255, 255, 255);
    p.size = RangedRandom(rand, GetMinSize(), GetMaxSize());
}

template<class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", 0x800 | 0x200000);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
    // Extents within the particle settings' bound (the emitted positions
    // scale with them); NaN takes the default 1.
    if (transfer.IsReading())
        m_Ellipsoid = LegacySettingOr(m_Ellipsoid, Vector3f(1.0f, 1.0f, 1.0f));
}

IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)
IMPLEMENT_CLASS_HAS_INIT(EllipsoidParticleEmitter)
