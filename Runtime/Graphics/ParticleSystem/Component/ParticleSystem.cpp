/*
 * Runs the life of one particle system: it owns the modules, the state and the particle arrays,
 * reads and repairs the settings, and turns play, stop, pause, clear and emit requests into
 * changes of the state. The stepping itself is left to ParticleSystemUpdater, which works on the
 * systems listed with it, so most requests end by adding or removing this one. The flags playing,
 * stopEmitting and needRestart together tell whether a system emits, lets its particles run out,
 * is paused or starts over. Systems that can be recomputed from their time are emptied while
 * invisible and simulated forward once they are seen again. Code that empties or rebuilds data a
 * job may be reading has to sync the jobs first.
 */
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/ParticleSystem/Component/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRendererLink.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemUpdate.h"
#include "Runtime/Graphics/ParticleSystem/Component/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorByVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationByVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeByVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"
#include "Runtime/Graphics/ParticleSystem/Services/ShapeModuleMesh.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Interfaces/ITimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

#include <xmmintrin.h>

namespace
{
// Stays null until SetAddComponentFunction is called; until then no renderer is added
// automatically.
ParticleSystem::AddComponentFunction* gAddComponent = nullptr;

// The receiver is an Object address behind a void pointer. Going through Object first lets the
// compiler apply any base class offset, which a direct cast would miss.
ParticleSystem* AsParticleSystem(void* receiver)
{
    return static_cast<ParticleSystem*>(static_cast<Object*>(receiver));
}

void OnDidModifyMesh(void* receiver, int, MessageData&)
{
    AsParticleSystem(receiver)->DidModifyMesh();
}

void OnDidDeleteMesh(void* receiver, int, MessageData&)
{
    AsParticleSystem(receiver)->DidDeleteMesh();
}

void EmitImmediately(ParticleSystem& target, const SubEmitterEmitCommand& command, ParticleSystemEmitMode mode)
{
    ParticleSystem::Emit(target, command, mode);
}

// After the modules' own repairs: the infinite curve scalars they leave
// (start speed, size, rotation, velocities, forces...) are held at the
// setting limit, where the bounds and the particles stay finite.
void LimitInfiniteCurveScalars(ParticleSystem& system)
{
    InitialModule& initial = system.GetInitialModule();
    // A fixed list: a curve that is not named here is not limited by this function, so a new
    // module curve has to be added by hand.
    MinMaxCurve* const curves[] = {
        &initial.GetLifeTimeCurve(), &initial.GetSpeedCurve(), &initial.GetSizeCurve(), &initial.GetRotationCurve(),
        &system.GetEmissionModule().GetEmissionData().rate, &system.GetSizeModule().GetCurve(), &system.GetRotationModule().GetCurve(),
        &system.GetUVModule().GetFrameOverTime(), &system.GetVelocityModule().GetXCurve(), &system.GetVelocityModule().GetYCurve(),
        &system.GetVelocityModule().GetZCurve(), &system.GetForceModule().GetXCurve(), &system.GetForceModule().GetYCurve(),
        &system.GetForceModule().GetZCurve(), &system.GetClampVelocityModule().GetXCurve(), &system.GetClampVelocityModule().GetYCurve(),
        &system.GetClampVelocityModule().GetZCurve(), &system.GetClampVelocityModule().GetMagnitudeCurve(),
        &system.GetSizeBySpeedModule().GetCurve(), &system.GetRotationBySpeedModule().GetCurve(),
    };
    for (MinMaxCurve* curve : curves)
        curve->LimitInfiniteScalar();
}

// Not a number becomes 0, and anything above 1, infinity included, is held at 255 before the cast,
// which would otherwise be undefined. The 0.5 rounds to nearest: a channel of 0.5 gives 127.5 +
// 0.5 = 128.
uint8_t StartColorByte(float channel)
{
    channel = channel > 0.0f ? channel : 0.0f;
    return uint8_t((channel > 1.0f ? 255.0f : channel * 255.0f) + 0.5f);
}
} // namespace

// A manager index of -1 means the system is not listed for updates; the destructor relies on it.
ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_JobDeltaTime(1.0f), m_LastCollisionQuality(0), m_RaycastSkipFrames(0), m_RaycastCountdown(0),
      m_RayBudget(0), m_ManagerIndex(-1), m_RendererRenderMode(-1),
      m_RendererLengthScale(0.0f), m_RendererVelocityScale(0.0f), m_MeshUserLink(this)
{
    // The state and the modules are allocated with the object's own label, and the destructor has
    // to free them with the same one.
    m_ReadOnlyState = TOVIX_NEW(ParticleSystemReadOnlyState, label)();
    m_State = TOVIX_NEW(ParticleSystemState, label)();
    m_SizeModule = TOVIX_NEW(SizeModule, label)();
    m_RotationModule = TOVIX_NEW(RotationModule, label)();
    m_ColorModule = TOVIX_NEW(ColorModule, label)();
    m_UVModule = TOVIX_NEW(UVModule, label)();
    m_VelocityModule = TOVIX_NEW(VelocityModule, label)();
    m_ForceModule = TOVIX_NEW(ForceModule, label)();
    m_ExternalForcesModule = TOVIX_NEW(ExternalForcesModule, label)();
    m_ClampVelocityModule = TOVIX_NEW(ClampVelocityModule, label)();
    m_SizeBySpeedModule = TOVIX_NEW(SizeBySpeedModule, label)();
    m_RotationBySpeedModule = TOVIX_NEW(RotationBySpeedModule, label)();
    m_ColorBySpeedModule = TOVIX_NEW(ColorBySpeedModule, label)();
    m_CollisionModule = TOVIX_NEW(CollisionModule, label)();
    m_SubModule = TOVIX_NEW(SubModule, label)();
}

ParticleSystem::~ParticleSystem()
{
    // A system destroyed while listed must not be updated again.
    if (m_ManagerIndex != -1)
    {
        // A running job may still use the state and the modules that are deleted below.
        SyncJobs();
        RemoveFromManager();
    }
    // Taken out of the mesh's user list before the modules go, so no mesh message can reach a
    // system that is half destroyed.
    m_MeshUserLink.RemoveFromList();
    const MemLabelId label = GetMemoryLabel();
    TOVIX_DELETE(m_State, label);
    TOVIX_DELETE(m_ReadOnlyState, label);
    TOVIX_DELETE(m_SizeModule, label);
    TOVIX_DELETE(m_RotationModule, label);
    TOVIX_DELETE(m_ColorModule, label);
    TOVIX_DELETE(m_UVModule, label);
    TOVIX_DELETE(m_VelocityModule, label);
    TOVIX_DELETE(m_ForceModule, label);
    TOVIX_DELETE(m_ExternalForcesModule, label);
    TOVIX_DELETE(m_ClampVelocityModule, label);
    TOVIX_DELETE(m_SizeBySpeedModule, label);
    TOVIX_DELETE(m_RotationBySpeedModule, label);
    TOVIX_DELETE(m_ColorBySpeedModule, label);
    TOVIX_DELETE(m_CollisionModule, label);
    TOVIX_DELETE(m_SubModule, label);
}

// Hooks the class into the engine: mesh messages reach the shape module, sub-emitters can emit at
// once through EmitImmediately, and the render manager gets a way to wait for the particle jobs.
void ParticleSystem::InitializeClass()
{
    const int id = ClassID(ParticleSystem);
    Tovix::GameObject::RegisterMessageHandler(id, kDidDeleteMesh, &OnDidDeleteMesh, ClassID(Mesh));
    Tovix::GameObject::RegisterMessageHandler(id, kDidModifyMesh, &OnDidModifyMesh, kNoParameter);
    SetImmediateSubEmitFunction(&EmitImmediately);
    RenderManager::SetSyncParticleJobs(&ParticleSystem::SyncJobs);
}

void ParticleSystem::CleanupClass()
{
}

void ParticleSystem::SetAddComponentFunction(AddComponentFunction* function)
{
    gAddComponent = function;
}

// One function serves reading, writing and the other transfers, so names and order here are the
// stored layout. The repairs run right after the module they belong to and change the values in
// place, also when the transfer is not a read.
template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    m_ReadOnlyState->Transfer(transfer);
    m_State->Transfer(transfer);
    transfer.Transfer(m_InitialModule, "InitialModule");
    m_InitialModule.CheckConsistency();
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    m_ShapeModule.CheckConsistency();
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    m_EmissionModule.CheckConsistency();
    transfer.Transfer(*m_SizeModule, "SizeModule");
    transfer.Transfer(*m_RotationModule, "RotationModule");
    transfer.Transfer(*m_ColorModule, "ColorModule");
    transfer.Transfer(*m_UVModule, "UVModule");
    m_UVModule->CheckConsistency();
    transfer.Transfer(*m_VelocityModule, "VelocityModule");
    transfer.Transfer(*m_ForceModule, "ForceModule");
    transfer.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
    m_ExternalForcesModule->CheckConsistency();
    transfer.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
    m_ClampVelocityModule->CheckConsistency();
    transfer.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
    m_SizeBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
    m_RotationBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
    m_ColorBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_CollisionModule, "CollisionModule");
    m_CollisionModule->CheckConsistency();
    transfer.Transfer(*m_SubModule, "SubModule");
    // Has to wait until every module is read: the curve limits reach across many of them, and
    // whether the system can be recomputed from its time depends on the settings as a whole.
    if (transfer.IsReading())
    {
        LimitInfiniteCurveScalars(*this);
        m_State->supportsProcedural = DetermineSupportsProcedural(*this);
        m_State->invalidateProcedural = true;
    }
}

// A system without a game object counts as inactive.
bool ParticleSystem::IsGameObjectActive() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

// The matrices hold rotation and position without scale; Emit fetches the scale separately as
// emitterScale. Needs a game object.
void ParticleSystem::SetTransformMatricesFromTransform()
{
    const Transform& transform = GetGameObject().GetTransform();
    m_State->localToWorld = transform.GetLocalToWorldMatrixNoScale();
    InvertMatrix4x4_General3D(m_State->localToWorld.GetPtr(), m_State->worldToLocal.GetPtr());
}

// The initial and shape modules are prepared in every mode. The rest is for an attached, active
// system and is skipped for the default mode.
void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_InitialModule.AwakeFromLoad(this, *m_ReadOnlyState);
    AwakeShapeModuleMesh(m_ShapeModule, this, *m_ReadOnlyState, m_MeshUserLink);
    if (GetGameObjectPtr() == nullptr || mode == kDefaultAwakeFromLoad || !IsGameObjectActive())
        return;
    SetTransformMatricesFromTransform();
    // A running maximum that later emission can raise but not lower, so it starts again from 0
    // here.
    m_State->maxSize = 0.0f;
    m_State->invalidateProcedural = false;
    // An awake caused by animation does not start the system again.
    if (IsWorldPlaying() && m_ReadOnlyState->playOnAwake && mode != kAnimationAwakeFromLoad)
        Play(true);
    // Particles that are already there have to go on being updated even if nothing is playing.
    if (m_Particles.array_size() != 0 || m_State->playing)
        AddToManager();
}

void ParticleSystem::SmartReset()
{
    Super::SmartReset();
    AddParticleSystemRenderer();
}

// Gives the game object a particle renderer if it has none; an existing one is left as it is. Does
// nothing without a game object or before the add function is set.
void ParticleSystem::AddParticleSystemRenderer()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || go->QueryComponentImplementation(kParticleSystemRendererClassID) != nullptr || gAddComponent == nullptr)
        return;
    std::string error;
    if (!gAddComponent(*go, kParticleSystemRendererClassID, &error))
    {
        // The error is passed as an argument and not as the format, so a percent sign in it is
        // printed as it stands.
        LogString(Format("%s", error.c_str()).c_str());
        return;
    }
    // The add function reports success but not the component, so the new renderer is looked up
    // before it is initialised.
    if (Tovix::Component* renderer = go->QueryComponentImplementation(kParticleSystemRendererClassID))
        InitializeAddedParticleRenderer(*renderer);
}

// The staging particles and the recorded emissions go together with the live particles, so nothing
// from before can come back.
void ParticleSystem::EmptyAllParticles()
{
    m_Particles.array_resize(0);
    m_ParticlesStaging.array_resize(0);
    m_State->emitReplay.resize_uninitialized(0);
}

void ParticleSystem::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The arrays are emptied below, so no job may still be working on them.
    SyncJobs();
    // Makes the next Play start from the beginning instead of resuming.
    m_State->needRestart = true;
    m_State->stopEmitting = true;
    EmptyAllParticles();
    if (m_State->stopEmitting)
        m_State->playing = false;
    RemoveFromManager();
}

void ParticleSystem::AddToManager()
{
    ParticleSystemUpdater::AddToManager(*this);
}

void ParticleSystem::RemoveFromManager()
{
    ParticleSystemUpdater::RemoveFromManager(*this);
}

// Starts, restarts or resumes, depending on needRestart: Stop and Deactivate set it, Pause clears
// it. Does nothing while the game object is inactive.
void ParticleSystem::Play(bool autoPrewarm)
{
    if (!IsGameObjectActive())
        return;
    ParticleSystemState& state = *m_State;
    // A sub-emitter just becomes listed and playing. It skips the start delay, the prewarm and the
    // time reset below, and a second call while playing changes nothing.
    if (state.isSubEmitter)
    {
        if (state.playing)
            return;
        state.playing = true;
        state.needRestart = true;
    }
    else
    {
        state.stopEmitting = false;
        state.playing = true;
        if (state.needRestart)
        {
            // The start delay applies only without prewarm. Prewarming itself also needs a looping
            // system and a caller that asked for it.
            if (!m_ReadOnlyState->prewarm)
                state.delayT = m_ReadOnlyState->startDelay;
            else if (autoPrewarm && m_ReadOnlyState->looping)
                AutoPrewarm();
            state.playing = true;
            // The clock is reset after the prewarm, so the prewarmed particles stay while playback
            // counts from 0.
            state.t = 0.0f;
            state.numLoops = 0;
            state.invalidateProcedural = false;
            state.accumulatedDt = 0.0f;
            state.emissionState.Clear();
        }
        RefreshRendererSettings();
        // Playing a culled system leaves it culled, with the current time noted. The playing flag
        // stays set, and that lets RendererBecameVisible catch up later.
        if (state.culled && CheckSupportsProcedural())
        {
            Cull();
            return;
        }
    }
    AddToManager();
}

// Ends the emission and nothing else: the system stays listed, so its particles live out their
// time. The next Play then starts over.
void ParticleSystem::Stop()
{
    m_State->needRestart = true;
    m_State->stopEmitting = true;
}

// Particles and time are kept. With needRestart cleared, the next Play goes on from here, and
// IsAlive reports true in the meantime.
void ParticleSystem::Pause()
{
    m_State->playing = false;
    m_State->needRestart = false;
    RemoveFromManager();
}

void ParticleSystem::Clear(bool updateBounds)
{
    EmptyAllParticles();
    // A stopped system without particles has nothing left to update. One that still emits stays
    // listed and fills up again.
    if (m_State->stopEmitting)
    {
        m_State->playing = false;
        RemoveFromManager();
    }
    // The renderer settings come first, then the bounds of the now empty arrays, then the second
    // update stage that follows them.
    if (updateBounds)
    {
        RefreshRendererSettings();
        ParticleSystemUpdater::UpdateBounds(*this, m_Particles);
        ParticleSystemUpdater::Update2(*this);
    }
}

// True while playing, while paused (needRestart is cleared then) or while particles remain.
bool ParticleSystem::IsAlive() const
{
    return m_State->playing || !m_State->needRestart || m_Particles.array_size() != 0;
}

// Keeps the particles that a caller adds moving without starting the regular emission: the system
// plays, but with stopEmitting set.
void ParticleSystem::KeepUpdating()
{
    if (!IsGameObjectActive())
        return;
    m_State->playing = true;
    m_State->stopEmitting = true;
    AddToManager();
}

// Adds count particles at once, at the place where the transform is now and not where the last
// update left it. Zero or less does nothing.
void ParticleSystem::Emit(int count)
{
    if (count <= 0)
        return;
    KeepUpdating();
    ParticleSystemState& state = *m_State;
    // The state's pose belongs to the regular update. It is replaced for this one emission and put
    // back at the end, so the next update still finds its own values.
    const Matrix4x4f savedLocalToWorld = state.localToWorld;
    const Matrix4x4f savedWorldToLocal = state.worldToLocal;
    const Vector3f savedScale = state.emitterScale;
    if (GetGameObjectPtr() != nullptr)
    {
        SetTransformMatricesFromTransform();
        state.emitterScale = GetGameObject().GetTransform().GetWorldScaleLossy();
    }
    const size_t first = ParticleSystemUpdater::AddNewParticles(*this, m_Particles, size_t(count));
    // Initialises just the new particles, from first to the end, with a zero time step: if 40 were
    // there before, the modules start at index 40.
    ParticleSystemUpdater::StartModules(*this, state.emissionState, state.emitterVelocity, ParticleSystemUpdater::SimulationSpaceMatrix(*this),
                                        m_Particles, first, 0.0f, state.t, 0, 0.0f);
    state.localToWorld = savedLocalToWorld;
    state.worldToLocal = savedWorldToLocal;
    state.emitterScale = savedScale;
}

// Adds one particle as the caller describes it. The lifetime is cut to the start lifetime in the
// caller's own record, since the parameter is a reference.
void ParticleSystem::EmitParticleExternal(ParticleSystemParticle& particle)
{
    // A particle from outside does not follow from the settings, so recomputing the system from
    // its time would lose it.
    m_State->invalidateProcedural = true;
    particle.lifetime = std::min(particle.lifetime, particle.startLifetime);
    m_State->maxSize = std::max(m_State->maxSize, particle.size);
    // Written as a negation so that a lifetime that is not a number is refused along with 0 and
    // below.
    if (!(particle.lifetime > 0.0f))
        return;
    KeepUpdating();
    m_Particles.AddParticle(particle);
    // Still not playing means KeepUpdating found the game object inactive. No update will follow,
    // so the bounds are brought up to date here.
    if (!m_State->playing)
    {
        RefreshRendererSettings();
        ParticleSystemUpdater::UpdateBounds(*this, m_Particles);
    }
}

namespace
{
// Each lifetime at most its start lifetime; returns the running
// std::max(maxSize, size) over the sizes in turn and sets anyDead when a
// lifetime is below 0. Four lanes at once; the lanes' maximum is the in-turn
// one unless the start is not a number (which in turn never leaves) or the
// maximum is a zero (in turn the first of the tied zeros): then in turn.
float ClampExternalLifetimes(float* lifetime, const float* startLifetime, const float* sizes, size_t count, float maxSize, bool& anyDead)
{
    __m128 dead = _mm_setzero_ps();
    __m128 largest = _mm_set1_ps(maxSize);
    size_t i = 0;
    // With 10 particles, two rounds cover 0..7 and the plain loop below takes 8 and 9.
    for (; i + 4 <= count; i += 4)
    {
        // min(b, a) keeps a unless b < a, as std::min(a, b); max likewise.
        const __m128 clamped = _mm_min_ps(_mm_loadu_ps(startLifetime + i), _mm_loadu_ps(lifetime + i));
        _mm_storeu_ps(lifetime + i, clamped);
        // Collects one flag per lane over all rounds. A lifetime that is not a number or exactly 0
        // does not count as dead.
        dead = _mm_or_ps(dead, _mm_cmplt_ps(clamped, _mm_setzero_ps()));
        largest = _mm_max_ps(_mm_loadu_ps(sizes + i), largest);
    }
    // The four lanes hold separate maxima, which are reduced to one before the remaining elements
    // join in.
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, largest);
    float result = lanes[0];
    for (int k = 1; k < 4; ++k)
        result = std::max(result, lanes[k]);
    anyDead = _mm_movemask_ps(dead) != 0;
    for (; i < count; ++i)
    {
        lifetime[i] = std::min(lifetime[i], startLifetime[i]);
        result = std::max(result, sizes[i]);
        anyDead |= lifetime[i] < 0.0f;
    }
    if (maxSize != maxSize || result == 0.0f)
    {
        result = maxSize;
        for (size_t k = 0; k < count; ++k)
            result = std::max(result, sizes[k]);
    }
    return result;
}
} // namespace

// Replaces all particles with the caller's records. A negative count is taken as 0 and empties the
// system.
void ParticleSystem::SetParticlesExternal(const ParticleSystemParticle* particles, int count)
{
    count = std::max(count, 0);
    m_State->invalidateProcedural = true;
    // The optional arrays have to exist before the copy, so that each field of the records has a
    // place to go.
    AllocateAllStructuresOfArrays();
    m_Particles.array_resize(size_t(count));
    m_Particles.CopyFromArrayAOS(particles, size_t(count));
    // The clamps work on the copies: the records stay as the caller gave them.
    size_t alive = size_t(count);
    bool anyDead = false;
    m_State->maxSize = ClampExternalLifetimes(m_Particles.lifetime.data(), m_Particles.startLifetime.data(), m_Particles.size.data(), alive,
                                              m_State->maxSize, anyDead);
    // Skipped as a whole when no lifetime is below 0. After a removal the index stays, because
    // another particle has taken the freed place and must be tested too.
    for (size_t i = 0; anyDead && i < alive;)
    {
        if (m_Particles.lifetime[i] < 0.0f)
            KillParticle(*m_ReadOnlyState, *m_State, m_Particles, i, alive);
        else
            ++i;
    }
    m_Particles.array_resize(alive);
    // A system that is not playing gets no update to refresh its bounds, so it is done here.
    if (!m_State->playing)
    {
        RefreshRendererSettings();
        ParticleSystemUpdater::UpdateBounds(*this, m_Particles);
    }
}

// Creates the optional arrays first, so that the records can be filled from them. A negative count
// copies nothing.
void ParticleSystem::GetParticlesExternal(ParticleSystemParticle* particles, int count)
{
    AllocateAllStructuresOfArrays();
    m_Particles.CopyToArrayAOS(particles, size_t(std::max(count, 0)));
}

void ParticleSystem::AllocateAllStructuresOfArrays()
{
    if (!m_Particles.usesAxisOfRotation)
        m_Particles.SetUsesAxisOfRotation();
    m_Particles.SetUsesEmitAccumulator(ParticleSystemParticles::kMaxNumEmitAccumulators);
}

// The live and the staging particles get the same optional arrays, so their layouts match. The two
// functions below follow the same rule.
void ParticleSystem::SetUsesRotationalSpeed()
{
    if (!m_Particles.usesRotationalSpeed)
        m_Particles.SetUsesRotationalSpeed();
    if (!m_ParticlesStaging.usesRotationalSpeed)
        m_ParticlesStaging.SetUsesRotationalSpeed();
}

void ParticleSystem::SetUsesAxisOfRotation()
{
    if (!m_Particles.usesAxisOfRotation)
        m_Particles.SetUsesAxisOfRotation();
    if (!m_ParticlesStaging.usesAxisOfRotation)
        m_ParticlesStaging.SetUsesAxisOfRotation();
}

void ParticleSystem::SetUsesEmitAccumulator(int count)
{
    m_Particles.SetUsesEmitAccumulator(count);
    m_ParticlesStaging.SetUsesEmitAccumulator(count);
}

// Counts the events that the collision module recorded in the live particles while collision
// messages were on.
int ParticleSystem::GetSafeCollisionEventSize() const
{
    return m_Particles.collisionEvents.GetCollisionEventCount();
}

// Changing the emission in mid-play breaks the link between the settings and the particles already
// there, so the system is flagged as no longer recomputable from its time. Other setters here set
// the flag for the same reason.
void ParticleSystem::SetEnableEmission(bool enable)
{
    m_State->invalidateProcedural = true;
    m_EmissionModule.SetEnabled(enable);
}

// The curve's scalar alone; a rate that varies over time is not evaluated.
float ParticleSystem::GetEmissionRate() const
{
    return m_EmissionModule.GetEmissionDataRef().rate.scalar;
}

void ParticleSystem::SetEmissionRate(float rate)
{
    m_State->invalidateProcedural = true;
    m_EmissionModule.GetEmissionData().rate.SetScalar(rate);
}

void ParticleSystem::SetStartSpeed(float speed)
{
    m_State->invalidateProcedural = true;
    m_InitialModule.GetSpeedCurve().SetScalar(speed);
}

void ParticleSystem::SetStartSize(float size)
{
    m_InitialModule.GetSizeCurve().SetScalar(size);
}

void ParticleSystem::SetStartRotation(float rotation)
{
    m_InitialModule.GetRotationCurve().SetScalar(rotation);
}

void ParticleSystem::SetStartLifeTime(float lifetime)
{
    m_State->invalidateProcedural = true;
    m_InitialModule.GetLifeTimeCurve().SetScalar(lifetime);
}

// Reads back the stored bytes, so a value set earlier returns rounded: 0.5 is kept as 128 and
// comes back as about 0.502.
ColorRGBAf ParticleSystem::GetStartColor() const
{
    const ColorRGBA32& c = m_InitialModule.GetColor().maxColor;
    return ColorRGBAf(float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, float(c.a) / 255.0f);
}

void ParticleSystem::SetStartColor(const ColorRGBAf& color)
{
    m_InitialModule.GetColor().maxColor =
        ColorRGBA32(StartColorByte(color.r), StartColorByte(color.g), StartColorByte(color.b), StartColorByte(color.a));
}

void ParticleSystem::SetGravityModifier(float value)
{
    m_State->invalidateProcedural = true;
    m_InitialModule.SetGravityModifier(value);
}

// With the UV module off, the whole texture counts as one tile.
void ParticleSystem::GetNumTiles(int& tilesX, int& tilesY) const
{
    tilesX = tilesY = 1;
    if (m_UVModule->GetEnabled())
        m_UVModule->GetNumTiles(tilesX, tilesY);
}

bool ParticleSystem::GetIsDistanceEmitter() const
{
    return m_EmissionModule.GetEmissionDataRef().type == ParticleSystemEmissionData::kEmissionTypeDistance;
}

void ParticleSystem::DidModifyMesh()
{
    // The shape module's copies are rebuilt: no job may still read them.
    SyncJobs();
    RebuildShapeModuleMesh(m_ShapeModule, PPtr<Mesh>(m_ShapeModule.GetMesh().GetInstanceID()));
}

// Waits for the jobs for the same reason as DidModifyMesh.
void ParticleSystem::DidDeleteMesh()
{
    SyncJobs();
    m_ShapeModule.DidDeleteMesh(this);
}

// Copies the renderer's mode and stretch scales into this object. The functions here call it
// before they update the bounds or decide on culling, so that those work with current values.
void ParticleSystem::RefreshRendererSettings()
{
    m_RendererRenderMode = GetParticleRenderMode(*this);
    GetParticleStretchScales(*this, m_RendererLengthScale, m_RendererVelocityScale);
}

// Culls a system that has just left the view, provided it can be recomputed from its time; any
// other would lose its particles for good. One that is already culled keeps its first cull time.
void ParticleSystem::RendererBecameInvisible()
{
    RefreshRendererSettings();
    if (IsParticleRendererInScene(*this) && !m_State->culled && CheckSupportsProcedural())
        Cull();
}

// Drops the particles and takes the system off the update list while playing. The playing flag
// survives unless emission had stopped, in which case there is nothing to bring back later.
void ParticleSystem::Cull()
{
    if (!IsWorldPlaying())
        return;
    m_State->culled = true;
    EmptyAllParticles();
    if (m_State->stopEmitting)
        m_State->playing = false;
    // The start of the gap that RendererBecameVisible adds to the playback time.
    m_State->cullTime = GetCurTimeOrZero();
    RemoveFromManager();
}

void ParticleSystem::RendererBecameVisible()
{
    ParticleSystemState& state = *m_State;
    if (!state.culled)
        return;
    state.culled = false;
    RefreshRendererSettings();
    // A system that stopped, or that can no longer be recomputed, becomes visible again without
    // the catch-up.
    if (!state.playing || state.stopEmitting || !IsWorldPlaying() || !CheckSupportsProcedural())
        return;
    // Whole playback time including the invisible part: 2 into the loop, 3 loops of length 5 and 4
    // spent culled make 2 + 15 + 4 = 21. The sum is formed in double and narrowed only for the
    // call.
    const double elapsed = double(state.t) + double(state.numLoops) * double(m_ReadOnlyState->lengthInSec) + (GetCurTimeOrZero() - state.cullTime);
    Simulate(float(elapsed), true);
    // Cull took the system off the update list, and Play puts it back once the particles are
    // rebuilt.
    Play(true);
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)
IMPLEMENT_CLASS_HAS_INIT(ParticleSystem)
