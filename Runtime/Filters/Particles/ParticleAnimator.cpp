#include "Runtime/Filters/Particles/ParticleAnimator.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Filters/Particles/LegacyParticleValueLimits.h"
#include "Runtime/Filters/Particles/ParticleRand.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <emmintrin.h>

#include <cfloat>
#include <cmath>
#include <cstddef>

namespace
{
ParticleAnimator::DestroyObjectFunction* gDestroyObject = nullptr;

// Due at the next pass of the delayed calls.
const float kDestroyAtOnce = -100.0f;

const float kLastColorKeyPosition = 3.99999f; // 4 - 0.00001: key [k + 1] always exists

static_assert(offsetof(Particle, velocity) == 12 && offsetof(Particle, size) == 24 && offsetof(Particle, rotation) == 28,
              "the particle step loads and stores these fields as groups of four floats");

// A colour with each channel in its own 16-bit lane (r lowest), so four
// channels blend in one multiply-add.
uint64_t SpreadChannels(const ColorRGBA32& c)
{
    return uint64_t(c.r) | (uint64_t(c.g) << 16) | (uint64_t(c.b) << 32) | (uint64_t(c.a) << 48);
}

// from + floor((to - from) * weight / 256) per channel, which equals
// floor((from * (256 - weight) + to * weight) / 256): no lane exceeds
// 255 * 256, so the lanes never carry into each other.
ColorRGBA32 BlendSpread(uint64_t from, uint64_t to, uint32_t weight)
{
    uint64_t lanes = ((from * (256u - weight) + to * weight) >> 8) & 0x00FF00FF00FF00FFull;
    lanes = (lanes | (lanes >> 8)) & 0x0000FFFF0000FFFFull;
    lanes = (lanes | (lanes >> 16)) & 0xFFFFFFFFull;
    return ColorRGBA32(uint32_t(lanes));
}

// The stored values are kept as a script gave them and clamped here: a
// negative or NaN base makes std::pow NaN for a non-integer step.
float UsableDamping(float damping)
{
    return damping > 0.0f ? (damping < 1.0f ? damping : 1.0f) : 0.0f;
}

// 1 + sizeGrow, at 0 or above and finite; a NaN growth is no growth.
float GrowthBase(float sizeGrow)
{
    if (!(sizeGrow == sizeGrow))
        return 1.0f;
    const float base = 1.0f + sizeGrow;
    return base > 0.0f ? (base < FLT_MAX ? base : FLT_MAX) : 0.0f;
}

float KeyPosition(float energy, float startEnergy)
{
    // An infinite energy (a script's single Emit) or a zero start energy must
    // not index outside the keys.
    const float q = (energy * 4.0f) / startEnergy;
    if (!(q > 0.0f))
        return 0.0f;
    return q < kLastColorKeyPosition ? q : kLastColorKeyPosition;
}
} // namespace

void ResetRandSeed()
{
    gParticleAnimRand.SetSeed(2);
}

ParticleAnimator::ParticleAnimator(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    const uint8_t alphas[kColorKeys] = {10, 180, 255, 180, 10};
    for (int i = 0; i < kColorKeys; ++i)
        m_ColorAnimation[i] = ColorRGBA32(255, 255, 255, alphas[i]);
}

ParticleAnimator::~ParticleAnimator()
{
}

void ParticleAnimator::InitializeClass()
{
    GlobalCallbacks::Get().levelLoadFinished.Register(&ResetRandSeed);
}

void ParticleAnimator::CleanupClass()
{
    GlobalCallbacks::Get().levelLoadFinished.Unregister(&ResetRandSeed);
}

void ParticleAnimator::SetDestroyObjectFunction(DestroyObjectFunction* function)
{
    gDestroyObject = function;
}

bool ParticleAnimator::WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const
{
    return m_Autodestruct != kAutodestructOff && IsWorldPlaying() &&
           (m_Autodestruct == kAutodestructParticlesExisted || (info.hadEverEmitted && !info.isEmitting));
}

void ParticleAnimator::UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime)
{
    if (particles.empty())
    {
        if (WillAutoDestructIfNoParticles(info) && gDestroyObject != nullptr)
            if (Tovix::GameObject* go = GetGameObjectPtr())
                gDestroyObject(go, kDestroyAtOnce);
        return;
    }
    if (m_Autodestruct == kAutodestructArmed)
        m_Autodestruct = kAutodestructParticlesExisted;
    if (m_StopSimulation)
        return;

    info.aabb.Init();
    if (UpdateParticles(particles, info, deltaTime) && !m_WarnedNonFinite)
    {
        m_WarnedNonFinite = true;
        DebugStringToFile("ParticleAnimator: a particle became NaN or infinite and was removed", 0, __FILE__, __LINE__, kLogModeWarning,
                          GetInstanceID());
    }
    // A large growth overflows the padding: particles grow no larger than
    // kMaxLegacyParticleSize.
    const float padded = m_SizeGrow >= 0.0f
                             ? info.maxEmitterParticleSize * std::pow(GrowthBase(m_SizeGrow), info.maxEnergy)
                             : info.maxEmitterParticleSize;
    info.maxParticleSize = padded < kMaxLegacyParticleSize ? padded : kMaxLegacyParticleSize;
}

float ParticleAnimator::ColorKeyPosition(float energy, float startEnergy)
{
    return KeyPosition(energy, startEnergy);
}

bool ParticleAnimator::UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float dt) const
{
    const Vector3f forceStep = m_Force * dt;
    const Vector3f randomStep = m_RndForce * dt;
    const float damping = std::pow(UsableDamping(m_Damping), dt);
    const float growth = std::pow(GrowthBase(m_SizeGrow), dt);
    const Transform& transform = GetGameObject().GetTransform();
    const Vector3f axis = info.useWorldSpace ? m_WorldRotationAxis + transform.TransformDirection(m_LocalRotationAxis)
                                             : transform.InverseTransformDirection(m_WorldRotationAxis) + m_LocalRotationAxis;
    const Vector3f axisStep = axis * dt;
    // Key 0 is the colour at death.
    uint64_t keys[kColorKeys];
    for (int i = 0; i < kColorKeys; ++i)
        keys[i] = SpreadChannels(m_ColorAnimation[kColorKeys - 1 - i]);

    // Locals, so the loop keeps them in registers: the particles are floats
    // and could alias anything stored through a reference.
    Rand rand = gParticleAnimRand;
    __m128 boundsMin = _mm_setr_ps(info.aabb.GetMin().x, info.aabb.GetMin().y, info.aabb.GetMin().z, 0.0f);
    __m128 boundsMax = _mm_setr_ps(info.aabb.GetMax().x, info.aabb.GetMax().y, info.aabb.GetMax().z, 0.0f);
    const __m128 damping4 = _mm_set1_ps(damping);
    const __m128 dt4 = _mm_set1_ps(dt);
    const __m128 one4 = _mm_set1_ps(1.0f);
    const __m128 drawScale4 = _mm_set1_ps(1.0f / 8388608.0f);
    const __m128 forceStep4 = _mm_setr_ps(forceStep.x, forceStep.y, forceStep.z, 0.0f);
    const __m128 randomStep4 = _mm_setr_ps(randomStep.x, randomStep.y, randomStep.z, 0.0f);
    const __m128 negativeRandomStep4 = _mm_setr_ps(-randomStep.x, -randomStep.y, -randomStep.z, 0.0f);
    const __m128 axisYZX = _mm_setr_ps(axisStep.y, axisStep.z, axisStep.x, 0.0f);
    const __m128 axisZXY = _mm_setr_ps(axisStep.z, axisStep.x, axisStep.y, 0.0f);
    const __m128 maxSize4 = _mm_set_ss(kMaxLegacyParticleSize);
    const bool animateColor = m_DoesAnimateColor;
    bool removedNonFinite = false;
    size_t count = particles.size();
    Particle* data = particles.data();
    for (size_t i = 0; i < count;)
    {
        Particle& p = data[i];
        p.energy -= dt;
        // A NaN energy counts as spent; an infinite one never ages out.
        if (!(p.energy > 0.0f))
        {
            // The last particle takes the slot and is updated in this pass.
            data[i] = data[count - 1];
            --count;
            continue;
        }
        if (animateColor)
        {
            const float q = KeyPosition(p.energy, p.startEnergy);
            const int k = int(q);
            const int m = int((q - float(k)) * 255.0f + 0.5f);
            p.color = BlendSpread(keys[k], keys[k + 1], uint32_t(m));
        }
        // The three axes side by side in one register, each lane doing the
        // scalar sums in their order; lane 3 is scratch.
        float* const fields = reinterpret_cast<float*>(&p);
        __m128 velocity = _mm_mul_ps(_mm_loadu_ps(fields + 3), damping4);
        // One draw per axis, x first, as RangedRandom(-step, step) would.
        const int drawX = int(rand.Get() & 0x7FFFFFu), drawY = int(rand.Get() & 0x7FFFFFu);
        const int drawZ = int(rand.Get() & 0x7FFFFFu);
        const __m128 r = _mm_mul_ps(_mm_cvtepi32_ps(_mm_setr_epi32(drawX, drawY, drawZ, 0)), drawScale4);
        const __m128 random = _mm_add_ps(_mm_mul_ps(negativeRandomStep4, r), _mm_mul_ps(randomStep4, _mm_sub_ps(one4, r)));
        velocity = _mm_add_ps(velocity, _mm_add_ps(forceStep4, random));
        // velocity + Cross(axisStep, velocity)
        const __m128 cross = _mm_sub_ps(_mm_mul_ps(axisYZX, _mm_shuffle_ps(velocity, velocity, _MM_SHUFFLE(3, 1, 0, 2))),
                                        _mm_mul_ps(axisZXY, _mm_shuffle_ps(velocity, velocity, _MM_SHUFFLE(3, 0, 2, 1))));
        velocity = _mm_add_ps(velocity, cross);
        const __m128 position = _mm_add_ps(_mm_loadu_ps(fields), _mm_mul_ps(velocity, dt4));
        // Grown no larger than the bound; minss hands back its second
        // operand for a NaN, so a NaN size stays NaN for the check below.
        const __m128 size4 = _mm_min_ss(maxSize4, _mm_mul_ss(_mm_load_ss(&p.size), _mm_set_ss(growth)));
        const float rotation = p.rotation + p.angularVelocity * dt;
        const __m128 sizeAndRotation = _mm_unpacklo_ps(size4, _mm_set_ss(rotation));
        // The end-of-step guard: x - x is NaN exactly when x is NaN or
        // infinite. A non-finite velocity shows in the position (its product
        // with dt >= 0 is infinite or NaN), so position, size and rotation
        // are tested, in lanes 0 to 2. Such a particle is removed as a dead
        // one, so that it never reaches the bounds or the renderer.
        const __m128 unordered = _mm_cmpunord_ps(_mm_sub_ps(position, position), _mm_sub_ps(sizeAndRotation, sizeAndRotation));
        if ((_mm_movemask_ps(unordered) & 7) != 0)
        {
            removedNonFinite = true;
            data[i] = data[count - 1];
            --count;
            continue;
        }
        boundsMin = _mm_min_ps(boundsMin, position);
        boundsMax = _mm_max_ps(boundsMax, position);
        // Stored as floats 0-3 (position, velocity x) and 4-7 (velocity y, z, size, rotation).
        const __m128 zAndVelocityX = _mm_shuffle_ps(position, velocity, _MM_SHUFFLE(0, 0, 2, 2));
        _mm_storeu_ps(fields, _mm_shuffle_ps(position, zAndVelocityX, _MM_SHUFFLE(2, 0, 1, 0)));
        _mm_storeu_ps(fields + 4, _mm_shuffle_ps(velocity, sizeAndRotation, _MM_SHUFFLE(1, 0, 2, 1)));
        ++i;
    }
    particles.resize_uninitialized(count);
    float lo[4], hi[4];
    _mm_storeu_ps(lo, boundsMin);
    _mm_storeu_ps(hi, boundsMax);
    info.aabb = MinMaxAABB(Vector3f(lo[0], lo[1], lo[2]), Vector3f(hi[0], hi[1], hi[2]));
    gParticleAnimRand = rand;
    return removedNonFinite;
}

void ParticleAnimator::GetColorAnimation(ColorRGBAf* colors) const
{
    for (int i = 0; i < kColorKeys; ++i)
        colors[i] = ParticleColorToFloats(m_ColorAnimation[i]);
}

void ParticleAnimator::SetColorAnimation(const ColorRGBAf* colors)
{
    for (int i = 0; i < kColorKeys; ++i)
        m_ColorAnimation[i] = ParticleColorToBytes(colors[i]);
}

template<class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    static const char* const kColorNames[kColorKeys] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                                        "colorAnimation[3]", "colorAnimation[4]"};
    for (int i = 0; i < kColorKeys; ++i)
        transfer.Transfer(m_ColorAnimation[i], kColorNames[i], 0x800);
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis", 0x200000);
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis", 0x200000);
    transfer.Transfer(m_SizeGrow, "sizeGrow", 0x800);
    transfer.Transfer(m_RndForce, "rndForce", 0x800 | 0x200000);
    transfer.Transfer(m_Force, "force", 0x800 | 0x200000);
    transfer.Transfer(m_Damping, "damping", 0x800);
    if (transfer.IsReading())
    {
        m_Damping = UsableDamping(m_Damping);
        // Within the setters' bounds; a NaN component becomes 0 (the default).
        m_WorldRotationAxis = LegacySettingOr(m_WorldRotationAxis, Vector3f::zero);
        m_LocalRotationAxis = LegacySettingOr(m_LocalRotationAxis, Vector3f::zero);
        m_RndForce = LegacySettingOr(m_RndForce, Vector3f::zero);
        m_Force = LegacySettingOr(m_Force, Vector3f::zero);
    }
    transfer.Transfer(m_StopSimulation, "stopSimulation", 0x1);
    // Stored as a flag: reading "on" arms an effect that is not armed yet and
    // keeps one that has already seen its particles.
    bool autodestruct = m_Autodestruct != kAutodestructOff;
    transfer.Transfer(autodestruct, "autodestruct");
    if (transfer.IsReading())
    {
        if (!autodestruct)
            m_Autodestruct = kAutodestructOff;
        else if (m_Autodestruct == kAutodestructOff)
            m_Autodestruct = kAutodestructArmed;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)
IMPLEMENT_CLASS_HAS_INIT(ParticleAnimator)
