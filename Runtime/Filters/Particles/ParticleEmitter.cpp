/*
 * Keeps a list of active emitters and updates them one after another. Each update refreshes the
 * shared per-frame info, emits new particles, and passes the same particle array to the animator,
 * the collider and the renderer, in that order. TimedEmit turns the emission settings into a
 * count, and Emit makes room for the particles and leaves their setup to SetupParticles.
 * World-space emission works from the previous and current emitter positions, so these have to be
 * brought up to date before a batch is set up. Scripts can also add, read and replace particles
 * directly.
 */
#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Filters/Particles/LegacyParticleValueLimits.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRand.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Links the m_EmittersListNode member of the emitters and owns none of them, so an emitter has to
// leave the list before its memory goes.
List<ParticleEmitter> gActiveEmitters;
// The emitter the running update walk goes to next. An emitter that leaves
// the list moves it on first, as script callbacks inside an update may
// deactivate or destroy any emitter.
ListNode<ParticleEmitter>* gNextToUpdate = nullptr;

// With A, B and C linked and A updating, the cursor stands on B. If A's update destroys B, the
// cursor moves to C here and the walk goes on there.
void LeaveActiveEmitters(ListNode<ParticleEmitter>& node)
{
    // Has to come before the removal, while node still knows its successor.
    if (gNextToUpdate == &node)
        gNextToUpdate = node.GetNext();
    node.RemoveFromList();
}

const ProfilerInformation gParticleEmitterProfile("Particle.Update", kProfilerParticles);

const int kHiddenMetaFlag = 0x1;
const int kEditorMetaFlag = 0x800;
const int kPlainVectorMetaFlag = 0x200000;

// A particle count from a float limit: not a number or negative gives 0.
int CountFromLimit(float limit)
{
    if (!(limit > 0.0f))
        return 0;
    // The cap is tested before the cast because converting a float beyond the range of int is
    // undefined. The cast drops the fraction, so callers that want rounding add it first: 2.5 +
    // 0.5 gives 3.
    return limit >= float(kMaxParticleCount) ? kMaxParticleCount : int(limit);
}

// An infinite energy comes out as 1e20, which keeps lifetimes and the size padding computed from
// them off infinity.
float ClampEnergy(float energy)
{
    // NaN takes 0, where std::max would keep it.
    return !(energy > 0.0f) ? 0.0f : std::min(energy, 1e20f);
}
} // namespace

// Runs after a level load. The generator is shared by the emitters, so an extra or missing draw
// anywhere shifts the values that all later draws get.
void ResetRandSeedForEmitter()
{
    gEmitterRand.SetSeed(5);
}

ParticleEmitter::ParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Particles(MemLabelId(kMemParticlesId, get_current_allocation_root_header_internal()))
    , m_EmittersListNode(this)
{
}

ParticleEmitter::~ParticleEmitter()
{
    // Otherwise the list, or the cursor of a walk in progress, would keep pointing into freed
    // memory.
    LeaveActiveEmitters(m_EmittersListNode);
}

void ParticleEmitter::InitializeClass()
{
    GlobalCallbacks::Get().levelLoadFinished.Register(&ResetRandSeedForEmitter);
}

void ParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().levelLoadFinished.Unregister(&ResetRandSeedForEmitter);
}

bool ParticleEmitter::IsGameObjectActive() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

void ParticleEmitter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const bool active = IsGameObjectActive();
    if (active)
        ResetEmitterPos();
    // A one-shot emitter bursts only while its array is empty, so stored particles would hold the
    // burst back.
    if (m_OneShot)
        ClearParticles();
    UpdateManagerState(IsGameObjectActive());
}

void ParticleEmitter::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // An armed autodestruct waits for an effect that has emitted and then stopped. Forgetting the
    // emission here keeps a reactivated effect from counting as finished before it emits again.
    m_PrivateInfo.hadEverEmitted = false;
    LeaveActiveEmitters(m_EmittersListNode);
}

// Membership follows the game object's active state alone. A disabled or non-emitting emitter
// stays listed, the latter because its living particles still have to age and move.
void ParticleEmitter::UpdateManagerState(bool active)
{
    // Also keeps a node from being linked twice, as several callers ask for the state the emitter
    // is already in.
    if (active == m_EmittersListNode.IsInList())
        return;
    if (active)
        gActiveEmitters.push_back(m_EmittersListNode);
    else
        LeaveActiveEmitters(m_EmittersListNode);
}

void ParticleEmitter::UpdateAllParticleSystems()
{
    TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // With no time manager or a step this small nothing runs: particles neither age nor move, and
    // no emission is accumulated.
    if (deltaTime < 0.0001f)
        return;
    // The successor is taken first, and moved on by any emitter that leaves
    // the list meanwhile (this one included).
    ListNode<ParticleEmitter>* const outer = gNextToUpdate;
    for (ListNode<ParticleEmitter>* node = gActiveEmitters.front(); node != gActiveEmitters.end();)
    {
        gNextToUpdate = node->GetNext();
        node->GetData()->UpdateParticleSystem(deltaTime);
        node = gNextToUpdate;
    }
    gNextToUpdate = outer;
}

void ParticleEmitter::UpdateParticleSystem(float deltaTime)
{
    profiler_begin(&gParticleEmitterProfile, this);
    Tovix::GameObject* go = GetGameObjectPtr();
    // Disabling freezes the living particles too, since ageing, collision and the renderer update
    // all lie below. Every return from here on needs its own profiler_end.
    if (go == nullptr || !go->IsActive() || !m_Enabled)
    {
        profiler_end();
        return;
    }

    // Starting values for this frame. The animator raises maxParticleSize for growth: size 0.5,
    // sizeGrow 1 and energy 2 give 0.5 * 2^2 = 2, within its limit. Without an animator the plain
    // maximum stands.
    m_PrivateInfo.maxEmitterParticleSize = m_MaxSize;
    m_PrivateInfo.maxParticleSize = m_MaxSize;
    m_PrivateInfo.maxEnergy = ClampEnergy(m_MaxEnergy);
    m_PrivateInfo.useWorldSpace = m_UseWorldSpace;
    if (m_Emit)
        m_PrivateInfo.hadEverEmitted = true;
    m_PrivateInfo.isEmitting = m_Emit;

    ParticleAnimator* animator = static_cast<ParticleAnimator*>(go->QueryComponentImplementation(ClassID(ParticleAnimator)));
    if (m_Emit)
    {
        // A finished one-shot effect whose animator is about to destroy it bursts no more.
        const bool finished = animator != nullptr && m_OneShot && m_Particles.empty() &&
                              animator->WillAutoDestructIfNoParticles(m_PrivateInfo);
        // Leaving the array empty sends UpdateAnimator into its empty branch, which requests the
        // destruction; a new burst would restart the effect instead.
        if (!finished)
            TimedEmit(deltaTime);
    }
    // Runs after the emission, so particles born in this frame are aged and moved by the full step
    // as well.
    if (animator != nullptr)
        animator->UpdateAnimator(m_Particles, m_PrivateInfo, deltaTime);
    if (WorldParticleCollider* collider =
            static_cast<WorldParticleCollider*>(go->QueryComponentImplementation(ClassID(WorldParticleCollider))))
    {
        // Taken before the call, as go may not be read afterwards.
        const int goID = go->GetInstanceID();
        collider->UpdateParticleCollider(m_Particles, m_PrivateInfo, deltaTime);
        // Its collision receivers may have destroyed the game object, this
        // emitter with it.
        go = PPtr<Tovix::GameObject>(goID);
        if (go == nullptr)
        {
            profiler_end();
            return;
        }
    }
    // Comes last, so the renderer works with this frame's final positions, bounds and maximum
    // size.
    if (ParticleRenderer* renderer = static_cast<ParticleRenderer*>(go->QueryComponentImplementation(ClassID(ParticleRenderer))))
        renderer->UpdateParticleRenderer();
    profiler_end();
}

void ParticleEmitter::TimedEmit(float deltaTime)
{
    // Reserved first, so the frame's emission reallocates at most once.
    const int maxCount = m_OneShot ? CountFromLimit(std::min(float(kMaxParticleCount), m_MaxEmission) + 0.5f)
                                   : CountFromLimit(std::min(float(kMaxParticleCount), m_MaxEmission * m_MaxEnergy) + 0.99999994f);
    // Room for the most particles alive at once: 10 a second living up to 0.25 seconds is 2.5,
    // which gives 3. For a one-shot emitter it is the rounded burst size.
    m_Particles.reserve(size_t(maxCount));

    // Particles per second, or the size of the burst for a one-shot emitter. It is drawn even
    // while a burst is still alive, so moving it below that test would change the random sequence.
    float rate = RangedRandom(gEmitterRand, m_MinEmission, m_MaxEmission);
    rate = std::min(float(maxCount), rate);

    int64_t count = 0;
    if (m_OneShot)
    {
        if (m_Particles.empty())
            count = CountFromLimit(rate + 0.5f);
    }
    else
    {
        // At 10 a second and a step of 0.25 seconds the sum is 2.5: two particles are emitted and
        // 0.5 is carried. The next frame reaches 3.0 and emits three.
        const float accumulated = rate * deltaTime + m_EmittingRemainder;
        count = CountFromLimit(accumulated);
        // Only the fraction is carried: what the cap cut off is dropped, so a
        // huge step emits the cap once and the next frames emit as before. A
        // float of 1e30 minus the cap is still 1e30, and NaN stays NaN.
        m_EmittingRemainder = std::isfinite(accumulated) && accumulated > 0.0f ? accumulated - std::floor(accumulated) : 0.0f;
    }
    // Keeps Emit from reallocating. The bound is the real capacity, which may exceed maxCount
    // after scripts have added particles; a full array gives 0.
    count = std::min<int64_t>(count, int64_t(m_Particles.capacity()) - int64_t(m_Particles.size()));

    if (m_UseWorldSpace)
    {
        // Done even when nothing is emitted, so a later batch spreads over one frame's movement
        // and not over all the movement since the last batch.
        m_PreviousEmitterPos = m_EmitterPos;
        m_EmitterPos = GetGameObject().GetTransform().GetPosition();
    }
    else
    {
        // Local particles move along with the emitter, so there is no path to spread them over.
        m_PreviousEmitterPos = Vector3f::zero;
        m_EmitterPos = Vector3f::zero;
    }
    if (count > 0)
        Emit(count, TimeManager::CalcInvDeltaTime(deltaTime));
}

void ParticleEmitter::Emit(int64_t count, float invDeltaTime)
{
    // 64-bit: a script's negative count emits nothing instead of wrapping.
    if (count <= 0)
        return;
    if (m_FirstFrame)
    {
        // Previous and current position become equal, so the first batch gets no streak and no
        // velocity from a position that was never a real one.
        ResetEmitterPos();
        m_FirstFrame = false;
    }
    const size_t oldSize = m_Particles.size();
    const size_t newSize = size_t(std::min<int64_t>(int64_t(oldSize) + count, kMaxParticleCount));
    if (newSize <= oldSize)
        return;
    m_Particles.resize_uninitialized(newSize);
    // The resize leaves the new elements uninitialized; zeroing them gives a defined value to any
    // field the setup doesn't write.
    std::memset(static_cast<void*>(m_Particles.data() + oldSize), 0, (newSize - oldSize) * sizeof(Particle));

    Vector3f velocityOffset;
    Matrix3x3f rotation;
    CalcOffsets(velocityOffset, rotation, invDeltaTime);
    SetupParticles(m_Particles, velocityOffset, rotation, int(oldSize));
}

void ParticleEmitter::Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy,
                           const ColorRGBA32& color, float rotation, float angularVelocity)
{
    // A NaN energy never reaches 0: the particle would never expire and keep
    // its slot for good.
    if (m_Particles.size() >= size_t(kMaxParticleCount) || energy != energy)
        return;
    Particle p;
    p.position = position;
    p.velocity = velocity;
    p.size = size;
    p.rotation = ParticleDegreesToRadians(rotation);
    p.angularVelocity = ParticleDegreesToRadians(angularVelocity);
    p.energy = energy;
    // The colour position is therefore 4, clamped to 3.99999, and the particle starts at
    // practically the first colour of the animator's list.
    p.startEnergy = energy;
    p.color = color;
    m_Particles.push_back(p);
    // Covers the particle until the animator next rebuilds the bounds.
    m_PrivateInfo.aabb.Encapsulate(position);
    UpdateManagerState(IsGameObjectActive());
}

void ParticleEmitter::ClearParticles()
{
    // If a one-shot emitter is still emitting, the empty array lets it burst again at its next
    // update.
    m_Particles.clear();
    UpdateManagerState(IsGameObjectActive());
}

void ParticleEmitter::ReadParticles(SimpleParticle* destination, int first, int count) const
{
    // The sum is formed in 64 bits, so two large ints can't wrap to a small value and pass. On
    // failure destination is left untouched.
    if (first < 0 || count < 0 || int64_t(first) + int64_t(count) > int64_t(m_Particles.size()))
    {
        ErrorString("Reading out of bounds particles");
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const Particle& p = m_Particles[size_t(first + i)];
        SimpleParticle& out = destination[i];
        out.position = p.position;
        out.velocity = p.velocity;
        out.size = p.size;
        out.rotation = ParticleRadiansToDegrees(p.rotation);
        out.angularVelocity = ParticleRadiansToDegrees(p.angularVelocity);
        out.energy = p.energy;
        out.startEnergy = p.startEnergy;
        out.color = ParticleColorToFloats(p.color);
    }
}

void ParticleEmitter::WriteParticles(const SimpleParticle* source, int count)
{
    if (count > kMaxParticleCount)
    {
        ErrorString(Format("You are assigning more than %d particles", kMaxParticleCount).c_str());
        count = kMaxParticleCount;
    }
    if (count < 0)
        count = 0;
    m_PrivateInfo.aabb.Init();
    m_Particles.resize_uninitialized(size_t(count));
    size_t kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const SimpleParticle& in = source[i];
        m_PrivateInfo.aabb.Encapsulate(in.position);
        // Survivors are packed to the front: for energies 1, 0, 2 the second is written to slot 1
        // but not kept, and the third overwrites it. As kept never exceeds i, the slot is always
        // inside the array.
        Particle& p = m_Particles[kept];
        p.position = in.position;
        p.velocity = in.velocity;
        p.size = in.size;
        p.rotation = ParticleDegreesToRadians(in.rotation);
        p.angularVelocity = ParticleDegreesToRadians(in.angularVelocity);
        p.energy = in.energy;
        // Keeps energy from exceeding the start energy, so the colour position stays within the
        // keys.
        p.startEnergy = std::max(in.energy, in.startEnergy);
        p.color = ParticleColorToBytes(in.color);
        // Spent particles and those with a NaN energy are dropped; an infinite energy is kept.
        if (p.energy > 0.0f)
            ++kept;
    }
    m_Particles.resize_uninitialized(kept);
}

void ParticleEmitter::SetEmit(bool emit)
{
    // Setting true again must not reach the position reset below, which would discard the movement
    // of the current frame.
    if (emit == m_Emit)
        return;
    m_Emit = emit;
    UpdateManagerState(IsGameObjectActive());
    // Switched on: no streak along the path travelled while it was off.
    if (emit)
        ResetEmitterPos();
}

void ParticleEmitter::SetEnabled(bool enabled)
{
    // The list needs no change, as UpdateParticleSystem tests the flag itself.
    if (enabled != m_Enabled)
        m_Enabled = enabled;
}

void ParticleEmitter::ResetEmitterPos()
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    if (m_UseWorldSpace && go != nullptr)
        m_EmitterPos = go->GetTransform().GetPosition();
    else
        m_EmitterPos = Vector3f::zero;
    // Equal positions make the path zero long, which removes both the spread and the velocity
    // inherited from movement.
    m_PreviousEmitterPos = m_EmitterPos;
}

void ParticleEmitter::CalcOffsets(Vector3f& velocityOffset, Matrix3x3f& rotation, float invDeltaTime)
{
    Transform& transform = GetGameObject().GetTransform();
    if (!m_UseWorldSpace)
    {
        rotation.SetIdentity();
        // Local particles live in the emitter's axes, so the world velocity is turned into them
        // and the rotation stays identity.
        velocityOffset = m_LocalVelocity + transform.InverseTransformDirection(m_WorldVelocity);
        return;
    }
    // Read again because Emit can also be reached without TimedEmit having refreshed it.
    m_EmitterPos = transform.GetPosition();
    QuaternionToMatrix(transform.GetRotation(), rotation);
    // The last term is the share of the emitter's own speed: a move of 0.5 with invDeltaTime 50 is
    // 25 units a second, and a scale of 0.05 passes on 1.25.
    velocityOffset = rotation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity +
                     (m_EmitterPos - m_PreviousEmitterPos) * invDeltaTime * m_EmitterVelocityScale;
}

void ParticleEmitter::InitParticleEnergy(Rand& rand, Particle& particle, float deltaTime) const
{
    particle.startEnergy = ClampEnergy(RangedRandom(rand, m_MinEnergy, m_MaxEnergy));
    // The animator takes this frame's step off at once, so it is added in advance. The extra 0.001
    // lets even a zero lifetime survive that step: 0.02 + 0 + 0.001 - 0.02 is still above 0.
    particle.energy = deltaTime + particle.startEnergy + 0.001f;
}

Vector3f ParticleEmitter::EmitterPathPosition(Rand& rand, const Vector3f& velocityOffset, float deltaTime) const
{
    const float t = RangedRandom(rand, 0.0f, deltaTime);
    Vector3f position = m_PreviousEmitterPos + velocityOffset * t;
    const float f = rand.GetFloatBelowOne();
    // A separate draw picks the point on the path: from 0 to 4, an f of 0.25 adds 1.
    position += (m_EmitterPos - m_PreviousEmitterPos) * f;
    return position;
}

// A uniformly distributed point in the unit ball, stretched per axis by m_RndVelocity. A uniform z
// and a uniform angle cover the sphere's surface evenly.
Vector3f ParticleEmitter::RandomVelocity(Rand& rand) const
{
    const float u = rand.GetFloatBelowOne();
    const float a = RangedRandom(rand, 0.0f, 6.2831855f);
    const float h = rand.GetFloatBelowOne();
    const float z = 1.0f - 2.0f * u;
    const float s = std::sqrt(1.0f - z * z);
    // Volume grows with the cube of the radius, hence the cube root. An eighth of the draws have h
    // below 0.125 and land within radius 0.5, which holds an eighth of the volume.
    const float k = std::pow(h, 0.33333334f);
    return Vector3f(std::cos(a) * s * k * m_RndVelocity.x, std::sin(a) * s * k * m_RndVelocity.y, z * k * m_RndVelocity.z);
}

void ParticleEmitter::SetupRotation(Rand& rand, Particle& particle) const
{
    particle.rotation = m_RndRotation ? RangedRandom(rand, 0.0f, 6.2831855f) : 0.0f;
    float angularVelocity = m_AngularVelocity;
    // Without a spread no number is drawn, so this setting also affects the random values that
    // follow. The sum is in degrees per second: 90 with a spread of 30 gives 60 to 120.
    if (m_RndAngularVelocity > 0.00001f)
        angularVelocity += RangedRandom(rand, -m_RndAngularVelocity, m_RndAngularVelocity);
    particle.angularVelocity = ParticleDegreesToRadians(angularVelocity);
}

template<class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    // The order of the transfers is the layout of the binary stream; moving one makes existing
    // data read into the wrong fields.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Enabled, "m_Enabled", kHiddenMetaFlag);
    transfer.Transfer(m_Emit, "m_Emit", kEditorMetaFlag);
    transfer.Align();
    transfer.Transfer(m_MinSize, "minSize", kEditorMetaFlag);
    transfer.Transfer(m_MaxSize, "maxSize", kEditorMetaFlag);
    transfer.Transfer(m_MinEnergy, "minEnergy", kEditorMetaFlag);
    transfer.Transfer(m_MaxEnergy, "maxEnergy", kEditorMetaFlag);
    transfer.Transfer(m_MinEmission, "minEmission", kEditorMetaFlag);
    transfer.Transfer(m_MaxEmission, "maxEmission", kEditorMetaFlag);
    transfer.Transfer(m_WorldVelocity, "worldVelocity", kEditorMetaFlag | kPlainVectorMetaFlag);
    transfer.Transfer(m_LocalVelocity, "localVelocity", kEditorMetaFlag | kPlainVectorMetaFlag);
    transfer.Transfer(m_RndVelocity, "rndVelocity", kEditorMetaFlag | kPlainVectorMetaFlag);
    transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
    // Older data stored the share per 1/40 second.
    if (transfer.IsOldVersion(1))
        m_EmitterVelocityScale /= 40.0f;
    transfer.Transfer(m_TangentVelocity, "tangentVelocity", kPlainVectorMetaFlag);
    transfer.Transfer(m_AngularVelocity, "angularVelocity", kEditorMetaFlag);
    transfer.Transfer(m_RndAngularVelocity, "rndAngularVelocity", kEditorMetaFlag);
    transfer.Transfer(m_RndRotation, "rndRotation", kEditorMetaFlag);
    transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
    // No alignment here: each subclass continues the stream.
    if (transfer.IsReading())
        RepairStoredSettings();
}

// Emission and energy limits are not touched here; CountFromLimit and ClampEnergy deal with bad
// values where they are used.
void ParticleEmitter::RepairStoredSettings()
{
    // Within the setters' bounds (LegacyParticleValueLimits.h); NaN takes the default.
    m_MinSize = LegacySizeOr(m_MinSize, 0.1f);
    m_MaxSize = LegacySizeOr(m_MaxSize, 0.1f);
    m_WorldVelocity = LegacySettingOr(m_WorldVelocity, Vector3f::zero);
    m_LocalVelocity = LegacySettingOr(m_LocalVelocity, Vector3f::zero);
    m_RndVelocity = LegacySettingOr(m_RndVelocity, Vector3f::zero);
    m_EmitterVelocityScale = LegacySettingOr(m_EmitterVelocityScale, 0.05f);
    m_TangentVelocity = LegacySettingOr(m_TangentVelocity, Vector3f::zero);
    m_AngularVelocity = LegacySettingOr(m_AngularVelocity, 0.0f);
    m_RndAngularVelocity = NonNegative(LegacySettingOr(m_RndAngularVelocity, 0.0f));
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)
IMPLEMENT_ABSTRACT_CLASS_FULL(ParticleEmitter, &ParticleEmitter::InitializeClass, nullptr, &ParticleEmitter::CleanupClass)

// The subclasses' transfers start with this one.
template void ParticleEmitter::Transfer(StreamedBinaryWrite<false>& transfer);
// The template's body is in this source file, so a transfer type that subclasses use has to be
// instantiated here or their calls fail to link.
template void ParticleEmitter::Transfer(StreamedBinaryRead<false>& transfer);
template void ParticleEmitter::Transfer(StreamedBinaryRead<true>& transfer);
template void ParticleEmitter::Transfer(RemapPPtrTransfer& transfer);
template void ParticleEmitter::Transfer(ProxyTransfer& transfer);
template void ParticleEmitter::Transfer(SafeBinaryRead& transfer);
