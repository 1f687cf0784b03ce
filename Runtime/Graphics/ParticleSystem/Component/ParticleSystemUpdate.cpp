// The frame of the particle systems: the list of updated systems, the three
// stages, the module passes in their fixed order, the start of new
// particles, the staging merge, the bounds and the sharing of the ray budget.

#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemUpdate.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ParticleSystem/Component/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRendererLink.h"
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
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ParticleSystem/Services/ParticleSystemFrameServices.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include <xmmintrin.h>

namespace
{
// Runs the frame of the systems on the manager's list. BeginUpdateAll prepares each one with
// Update0, shares out the rays and starts Update1 as jobs; SyncJobs waits for them and runs
// Update2, which plays back sub-emitter commands, frees the caches and hands over the bounds;
// EndUpdateAll sends collision messages and drops finished systems. Update1 collects time in
// state.accumulatedDt and works it off in equal sub-steps, which move the existing particles
// before emitting new ones. Between BeginUpdateAll and SyncJobs the jobs may be using the particle
// arrays and states.
const float kMinFrameDeltaTime = 0.0001f;
// Longest step of a variable frame; ParticleSubStep cuts longer frames into equal parts.
const float kMaxSubStep = 0.03f;
// Update1 does nothing for a step below this.
const float kMinSubStep = 0.00001f;
const float kBoundsSizeFactor = 0.71f;
// Low-quality collision gets a ray budget in one frame out of five: the frame whose countdown is
// 0, then four skipped ones.
const int kLowQualitySkipFrames = 4;
// Beyond this a box's centre and extent can no longer be formed in float
// once it is turned into the renderer's space.
const float kMaxBoundsCoordinate = 1e30f;

// Within +-kMaxBoundsCoordinate; a NaN side (particles pushed past any
// float) opens to the limit, so the system is never culled for it.
MinMaxAABB LimitBounds(const MinMaxAABB& bounds)
{
    MinMaxAABB limited = bounds;
    for (int axis = 0; axis < 3; ++axis)
    {
        float& lo = limited.m_Min[axis];
        float& hi = limited.m_Max[axis];
        // NaN needs its own test, because the comparisons inside std::max and std::min are false
        // for it and would let it through.
        lo = std::isnan(lo) ? -kMaxBoundsCoordinate : std::min(std::max(lo, -kMaxBoundsCoordinate), kMaxBoundsCoordinate);
        hi = std::isnan(hi) ? kMaxBoundsCoordinate : std::min(std::max(hi, -kMaxBoundsCoordinate), kMaxBoundsCoordinate);
    }
    return limited;
}

const ProfilerInformation gUpdateProfile("ParticleSystem.Update", kProfilerParticles);
const ProfilerInformation gUpdateJobProfile("ParticleSystem.UpdateJob", kProfilerParticles);
const ProfilerInformation gWaitProfile("ParticleSystem.WaitForUpdateThreads", kProfilerParticles);

// The list does not own its systems. The m_ManagerIndex of a listed system is its slot here, and
// -1 means it is not listed.
struct ParticleSystemManager
{
    dynamic_array<ParticleSystem*> systems;
    // For both groups -1 means there is nothing to wait for.
    JobScheduler::JobGroupID rayCastingGroup = -1;
    JobScheduler::JobGroupID otherGroup = -1;
    // True from the end of the Update0 calls until SyncJobs has run Update2, also when the updates
    // ran without workers.
    bool jobsRunning = false;
    // Frames too short to simulate hand their time on to the next one, so
    // systems keep ageing at any frame rate.
    float carriedDeltaTime = 0;
    // The time the current frame simulates; below kMinFrameDeltaTime when
    // it simulates nothing.
    float frameDeltaTime = 0;

    ParticleSystemManager() { systems.reserve(32); }
};

ParticleSystemManager& GetManager()
{
    static ParticleSystemManager manager;
    return manager;
}

// Without a time manager no time passes, so the frame stays below kMinFrameDeltaTime and simulates
// nothing.
float FrameDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float FixedDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

// Entry point of a job. It gets just the system's pointer, so the delta time and the ray budget
// must be stored in the system before the job is submitted.
void* UpdateFunction(void* data)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(data);
    profiler_begin_thread_safe(&gUpdateJobProfile, &system);
    ParticleSystemUpdater::Update1(system, system.GetParticles(), ParticleSystemUpdater::JobDeltaTime(system), false, false,
                                   system.GetRayBudget());
    profiler_end_thread_safe();
    return nullptr;
}

// A system whose update this frame may cast physics rays: one with a ray
// budget, and one colliding with the world at the highest quality (it casts
// for every particle, also for those it emits during its job).
bool CastsRays(const ParticleSystem& system)
{
    if (system.GetRayBudget() > 0)
        return true;
    return ParticleSystemUpdater::SystemWannaRayCast(system) &&
           system.GetCollisionModule().GetQuality() < CollisionModule::kMediumQuality;
}

void WaitForGroup(JobScheduler::JobGroupID& group)
{
    if (group == -1)
        return;
    if (JobScheduler* scheduler = GetJobScheduler())
        scheduler->WaitForGroup(group);
    // Forgetting the group makes a second wait return at once; SyncJobs waits again for the group
    // that BeginUpdateAll has already waited for.
    group = -1;
}
} // namespace

// Variable time is cut into equal parts no longer than kMaxSubStep: 0.1 s needs four parts of
// 0.025. Fixed time returns the fixed step whatever dt is, and what does not fill a step stays in
// accumulatedDt.
float ParticleSubStep(float dt, bool fixedTimeStep)
{
    if (fixedTimeStep)
        return FixedDeltaTime();
    if (dt > kMaxSubStep)
        return dt / std::ceil(dt / kMaxSubStep);
    return dt;
}

dynamic_array<ParticleSystem*>& ParticleSystemUpdater::GetSystems()
{
    return GetManager().systems;
}

void ParticleSystemUpdater::AddToManager(ParticleSystem& system)
{
    // Adding a listed system again does nothing, so a system takes up one slot at most.
    if (system.m_ManagerIndex != -1)
        return;
    dynamic_array<ParticleSystem*>& systems = GetSystems();
    system.m_ManagerIndex = int(systems.size());
    systems.push_back(&system);
}

// The last system fills the freed slot, so the order of the list changes, and a loop that removes
// must visit the same index again.
void ParticleSystemUpdater::RemoveFromManager(ParticleSystem& system)
{
    const int index = system.m_ManagerIndex;
    if (index == -1)
        return;
    dynamic_array<ParticleSystem*>& systems = GetSystems();
    ParticleSystem* last = systems.back();
    systems[size_t(index)] = last;
    last->m_ManagerIndex = index;
    systems.resize_uninitialized(systems.size() - 1);
    // Must come last: when the system is itself the last one, the lines above have just written
    // its old index back.
    system.m_ManagerIndex = -1;
}

int ParticleSystem::GetUpdatedSystemCount()
{
    return int(ParticleSystemUpdater::GetSystems().size());
}

// ---------------------------------------------------------------------------
// The frame

void ParticleSystem::BeginUpdateAll()
{
    ParticleSystemManager& manager = GetManager();
    // Two frames of 0.00006 s show the carry: the first is handed on, the second simulates
    // 0.00012.
    const float dt = manager.carriedDeltaTime + FrameDeltaTime();
    manager.frameDeltaTime = dt;
    if (dt < kMinFrameDeltaTime)
    {
        manager.carriedDeltaTime = dt;
        return;
    }
    manager.carriedDeltaTime = 0;
    ProfilerScope sample(gUpdateProfile);
    dynamic_array<ParticleSystem*>& systems = manager.systems;
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem& system = *systems[i];
        if (system.IsGameObjectActive())
        {
            // Set before Update0, which allocates the command buffer only when the flag is on.
            system.m_State->recordSubEmitterCommands = true;
            ParticleSystemUpdater::Update0(system, dt, false);
            ++i;
        }
        else
        {
            system.RemoveFromManager(); // the last system moved into this slot
        }
    }
    manager.jobsRunning = true;
    // CastsRays reads the budgets, both for counting the groups and for choosing one, so they are
    // assigned first.
    ParticleSystemUpdater::AssignRayBudgets();

    // The groups are opened with these counts, so CastsRays must give the same answers here and in
    // the submission loop.
    int rayCasting = 0;
    for (ParticleSystem* system : systems)
        rayCasting += CastsRays(*system) ? 1 : 0;
    const int others = int(systems.size()) - rayCasting;

    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler == nullptr)
    {
        // No workers: every update runs here, the ray casters first.
        for (ParticleSystem* system : systems)
        {
            system->m_JobDeltaTime = dt;
            if (CastsRays(*system))
                UpdateFunction(system);
        }
        for (ParticleSystem* system : systems)
            if (!CastsRays(*system))
                UpdateFunction(system);
        // Both groups are still -1 here, so SyncJobs goes on to Update2 without waiting.
        return;
    }
    manager.rayCastingGroup = rayCasting > 0 ? scheduler->BeginGroup(rayCasting) : -1;
    manager.otherGroup = others > 0 ? scheduler->BeginGroup(others) : -1;
    for (ParticleSystem* system : systems)
    {
        system->m_JobDeltaTime = dt;
        const JobScheduler::JobGroupID group = CastsRays(*system) ? manager.rayCastingGroup : manager.otherGroup;
        // A job that cannot be submitted runs here at once, so no system reaches Update2 without
        // its Update1.
        if (group == -1 || !scheduler->SubmitJob(group, &UpdateFunction, system, nullptr))
            UpdateFunction(system);
    }
    // Rays are cast only while the main thread waits here.
    WaitForGroup(manager.rayCastingGroup);
}

void ParticleSystem::SyncJobs()
{
    ParticleSystemManager& manager = GetManager();
    if (!manager.jobsRunning)
        return;
    {
        ProfilerScope sample(gWaitProfile);
        WaitForGroup(manager.rayCastingGroup);
        WaitForGroup(manager.otherGroup);
    }
    if (manager.frameDeltaTime < kMinFrameDeltaTime)
        return;
    // Systems that playback makes join the list were not updated this frame.
    const size_t count = manager.systems.size();
    // Playback may also shorten the list, hence the second test against its current size.
    for (size_t i = 0; i < count && i < manager.systems.size(); ++i)
        ParticleSystemUpdater::Update2(*manager.systems[i]);
    // Cleared after the Update2 calls, so AreJobsRunning still answers true while they run.
    manager.jobsRunning = false;
}

bool ParticleSystem::AreJobsRunning()
{
    return GetManager().jobsRunning;
}

void ParticleSystem::EndUpdateAll()
{
    // The arrays and collision events read below are written by the jobs, which have to be
    // finished first.
    SyncJobs();
    dynamic_array<ParticleSystem*>& systems = GetManager().systems;
    // Collision handlers may destroy or stop any system, which moves the
    // list's last one into its slot: the systems to tell are taken by ID
    // first and looked up again in turn, so that each still there is told.
    std::vector<int> telling;
    for (ParticleSystem* system : systems)
        if (system->IsGameObjectActive() && system->m_CollisionModule->GetSendCollisionMessages())
            telling.push_back(system->GetInstanceID());
    for (int id : telling)
    {
        Object* object = Object::IDToPointer(id);
        // An earlier handler may have destroyed the system, in which case its ID finds nothing.
        if (object == nullptr || object->GetClassID() != ClassID(ParticleSystem))
            continue;
        ParticleSystem& system = *static_cast<ParticleSystem*>(object);
        // Asked again, since a handler may have deactivated the system or switched its messages
        // off after the list was made.
        if (system.IsGameObjectActive() && system.m_CollisionModule->GetSendCollisionMessages())
        {
            system.m_Particles.collisionEvents.SwapCollisionEventArrays();
            SendParticleCollisionEvents(system);
        }
    }
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem& system = *systems[i];
        // A system is finished once it is empty and no longer emits. An empty one that still emits
        // stays listed, as its next particle may be due later.
        if (system.m_Particles.array_size() == 0 && system.m_State->playing && system.m_State->stopEmitting)
        {
            system.m_State->playing = false;
            system.RemoveFromManager();
        }
        else
        {
            ++i;
        }
    }
}

void ParticleSystem::Update(ParticleSystem& system, float dt, bool fixedTimeStep, bool procedural, int rayBudget)
{
    // Runs the three stages in one go for a single system, without recording sub-emitter commands.
    system.m_State->recordSubEmitterCommands = false;
    ParticleSystemUpdater::Update0(system, dt, fixedTimeStep);
    ParticleSystemUpdater::Update1(system, system.m_Particles, dt, fixedTimeStep, procedural, rayBudget);
    ParticleSystemUpdater::Update2(system);
}

// ---------------------------------------------------------------------------
// Stages

void ParticleSystemUpdater::Update0(ParticleSystem& system, float dt, bool fixedTimeStep)
{
    // Stage before the jobs. What Update1 needs from the transform, the renderer, the services and
    // the sub-emitter targets is gathered here, since Update1 may run on a worker.
    ParticleSystemState& state = *system.m_State;
    const ParticleSystemReadOnlyState& settings = *system.m_ReadOnlyState;
    if (system.GetGameObjectPtr() != nullptr)
    {
        const Transform& transform = system.GetGameObject().GetTransform();
        // Read before the matrices are refreshed, which overwrites the old position.
        const Vector3f lastPosition = state.localToWorld.GetPosition();
        system.SetTransformMatricesFromTransform();
        state.emitterScale = transform.GetWorldScaleLossy();
        // An emitter that moved 0.5 units in 0.02 s has a velocity of 25. In local space the
        // particles move with the emitter, so the velocity is zero. A pause or a tiny dt keeps the
        // last value.
        if (state.playing && dt > kMinFrameDeltaTime)
            state.emitterVelocity = settings.useLocalSpace ? Vector3f::zero : (state.localToWorld.GetPosition() - lastPosition) / dt;
    }
    ReadParticleSystemFrameServices(state);
    system.RefreshRendererSettings();
    AddStagingBuffer(system);

    // The optional per-particle arrays are switched on here, ahead of the stage that works on
    // them.
    if (system.m_RendererRenderMode == kParticleRenderModeMesh)
    {
        system.SetUsesAxisOfRotation();
        SetParticleRendererUsesAxisOfRotation(system);
    }
    if (system.m_RotationModule->GetEnabled() || system.m_RotationBySpeedModule->GetEnabled())
        system.SetUsesRotationalSpeed();
    if (system.m_SubModule->GetEnabled())
    {
        const int births = system.m_SubModule->GetSubEmitterTypeCount(kParticleSystemSubTypeBirth);
        if (births > 0)
            system.SetUsesEmitAccumulator(births);
    }
    const int subEmitters = SetupSubEmitters(system);
    if (state.recordSubEmitterCommands)
    {
        // Multiplied in 64 bits, because the bound per target alone can be as large as an int
        // holds.
        const long long wanted = (long long)subEmitters * CalculateMaximumSubEmitterEmitCount(system, dt, fixedTimeStep);
        state.AllocateSubEmitterCommandBuffer(int(std::min<long long>(wanted, kMaxSubEmitterCommandCount)));
    }
    // The caches allocated here and for the external forces live until Update2 frees them.
    if (system.m_CollisionModule->GetEnabled())
        system.m_CollisionModule->AllocateAndCache(settings, state);
    if (system.m_ExternalForcesModule->GetEnabled())
        system.m_ExternalForcesModule->AllocateAndCache(settings, state);
}

void ParticleSystemUpdater::Update1(ParticleSystem& system, ParticleSystemParticles& particles, float dt, bool fixedTimeStep, bool procedural,
                                    int rayBudget)
{
    ParticleSystemState& state = *system.m_State;
    const ParticleSystemReadOnlyState& settings = *system.m_ReadOnlyState;
    state.rayBudget = rayBudget;
    // A negative playback speed counts as zero; time does not run backwards.
    const float scaled = std::max(0.0f, settings.speed) * dt;
    const float h = ParticleSubStep(scaled, fixedTimeStep);
    // Also true for a NaN step. The bounds then stay as they were.
    if (!(h >= kMinSubStep))
        return;
    if (state.playing)
    {
        state.accumulatedDt += scaled;
        if (system.GetIsDistanceEmitter())
        {
            // A distance emitter emits once for the whole frame, by the emitter's velocity, and
            // not in the sub-steps. Its end time is where the clock will stand once the collected
            // time has been worked off.
            float to = state.accumulatedDt + state.t;
            to = settings.looping ? std::fmod(to, settings.lengthInSec) : std::min(to, settings.lengthInSec);
            size_t count = 0, continuous = 0;
            if (system.m_EmissionModule.GetEnabled())
                EmissionModule::Emit(state.emissionState, count, continuous, system.m_EmissionModule.GetEmissionDataRef(), state.emitterVelocity,
                                     state.t, to, scaled, settings.lengthInSec);
            if (count > 0)
            {
                const size_t first = AddNewParticles(system, particles, count);
                StartModules(system, state.emissionState, state.emitterVelocity, SimulationSpaceMatrix(system), particles, first, scaled, to,
                             continuous, 0.0f);
            }
        }
        Update1Incremental(system, particles, 0, h, procedural);
        // The steps have only recorded and aged the replays, so the particles are computed once,
        // after the last step.
        if (procedural)
            UpdateProcedural(system, particles);
    }
    // Reported by Update2 on the main thread.
    if (RemoveNonFiniteParticles(particles) != 0)
        state.removedNonFinite = true;
    // Runs after the removal, so a NaN or infinite position does not get into the box.
    UpdateBounds(system, particles);
}

void ParticleSystemUpdater::Update1Incremental(ParticleSystem& system, ParticleSystemParticles& particles, size_t first, float h, bool procedural)
{
    ParticleSystemState& state = *system.m_State;
    const ParticleSystemReadOnlyState& settings = *system.m_ReadOnlyState;
    if (state.delayT > 0.0f)
    {
        // The delay uses up collected time first: a delay of 0.05 against 0.02 leaves 0.03 and no
        // time, a delay of 0.01 against 0.02 leaves 0.01 to simulate.
        const float r = state.delayT - state.accumulatedDt;
        state.delayT = std::max(0.0f, r);
        state.accumulatedDt = r > 0.0f ? 0.0f : -r;
    }
    // Time too short for a step is kept for the next call.
    if (!(state.accumulatedDt >= h))
        return;
    // Counted in float: the step count of a huge time does not fit an int.
    const float steps = std::trunc(state.accumulatedDt / h);
    // Index of the last step, from which stepsLeft counts down. With 0.75 collected and a step of
    // 0.25 it is 2, and stepsLeft runs 2, 1, 0.
    const int last = steps < float(INT_MAX / 2) ? int(steps) - 1 : INT_MAX / 2;
    const bool timeEmission = !system.GetIsDistanceEmitter();
    for (int s = 0; state.accumulatedDt >= h; ++s)
    {
        const float from = state.t;
        state.Tick(settings, h);
        const float to = state.t;
        // The step that reaches the end of a system that does not loop already emits nothing, as
        // stopEmitting is tested below.
        if (!settings.looping && to >= settings.lengthInSec)
        {
            state.needRestart = true;
            state.stopEmitting = true;
        }
        // The emitter's matrix is that of the frame's end, so StartModules moves a new particle
        // back by the steps still to come. At velocity 10, a step of 0.025, two steps left and
        // half a step of age, that is 10 * 2.5 * 0.025 = 0.625 units.
        const float stepsLeft = float(std::max(last - s, 0));
        if (procedural)
        {
            for (ParticleSystemEmitReplay& replay : state.emitReplay)
                replay.aliveTime += h;
        }
        else
        {
            // Comes before the emission, so new particles get just their partial step from
            // StartModules and not a whole one on top.
            UpdateModulesIncremental(system, particles, first, h);
        }
        if (timeEmission && !state.stopEmitting)
        {
            size_t count = 0, continuous = 0;
            if (system.m_EmissionModule.GetEnabled())
                EmissionModule::Emit(state.emissionState, count, continuous, system.m_EmissionModule.GetEmissionDataRef(), state.emitterVelocity,
                                     from, to, h, settings.lengthInSec);
            if (procedural)
            {
                StartParticlesProcedural(system, to, h, continuous, count);
            }
            else if (count > 0)
            {
                const size_t firstNew = AddNewParticles(system, particles, count);
                StartModules(system, state.emissionState, state.emitterVelocity, SimulationSpaceMatrix(system), particles, firstNew, h, to,
                             continuous, stepsLeft);
            }
        }
        const float before = state.accumulatedDt;
        state.accumulatedDt -= h;
        // A time so large that a step no longer changes it cannot be counted
        // down: what is left is dropped rather than looped on for ever.
        if (state.accumulatedDt == before)
            state.accumulatedDt = 0.0f;
        // Particles that arrived in the staging arrays join now and are moved from the next step
        // on.
        AddStagingBuffer(system);
        // The wind zones are chosen by the bounds.
        if (!procedural && state.accumulatedDt >= h && system.m_ExternalForcesModule->GetEnabled())
            UpdateBounds(system, particles);
    }
}

void ParticleSystemUpdater::Update2(ParticleSystem& system)
{
    ParticleSystemState& state = *system.m_State;
    // The warning is logged once per system: warnedNonFinite stays set while removedNonFinite is
    // cleared for the next update.
    if (state.removedNonFinite && !state.warnedNonFinite)
    {
        state.warnedNonFinite = true;
        DebugStringToFile("ParticleSystem: a particle became NaN or infinite and was removed", 0, __FILE__, __LINE__, kLogModeWarning,
                          system.GetInstanceID());
    }
    state.removedNonFinite = false;
    // Playback reads the command buffer, so it has to run before the buffer is cleared.
    if (state.subEmitterCommandCount > 0)
        PlaybackSubEmitterCommandBuffer(system);
    state.ClearSubEmitterCommandBuffer();
    CollisionModule::FreeCache(state);
    ExternalForcesModule::FreeCache(state);
    AddStagingBuffer(system);
    // Last, when the box and the merged particles are in place.
    UpdateParticleRendererBounds(system);
}

// ---------------------------------------------------------------------------
// Module passes

void ParticleSystemUpdater::UpdateModulesPreSimulationIncremental(ParticleSystem& system, ParticleSystemParticles& particles, size_t from,
                                                                  size_t to, float dt)
{
    const ParticleSystemReadOnlyState& settings = *system.m_ReadOnlyState;
    const ParticleSystemState& state = *system.m_State;
    // The order of the passes affects the result: the clamp follows the velocity and force passes,
    // and rotation by speed follows the clamp.
    system.m_InitialModule.Update(settings, state, particles, from, to, dt);
    if (system.m_RotationModule->GetEnabled())
        system.m_RotationModule->Update(settings, state, particles, from, to);
    if (system.m_VelocityModule->GetEnabled())
        system.m_VelocityModule->Update(settings, state, particles, from, to);
    if (system.m_ForceModule->GetEnabled())
        system.m_ForceModule->Update(settings, state, particles, from, to, dt);
    if (system.m_ExternalForcesModule->GetEnabled())
        system.m_ExternalForcesModule->Update(settings, state, particles, from, to, dt);
    if (system.m_ClampVelocityModule->GetEnabled())
        system.m_ClampVelocityModule->Update(settings, state, particles, from, to);
    if (system.m_RotationBySpeedModule->GetEnabled())
        system.m_RotationBySpeedModule->Update(settings, state, particles, from, to);
}

void ParticleSystemUpdater::SimulateParticles(ParticleSystem& system, ParticleSystemParticles& particles, size_t from, float dt)
{
    // KillParticle lowers count and refills slot i, so i does not advance after a kill and the
    // particle now in the slot is aged in its turn. The array is cut to count once, after the
    // loop.
    size_t count = particles.array_size();
    for (size_t i = from; i < count;)
    {
        particles.lifetime[i] -= dt;
        // A NaN lifetime dies too, where it would live for good.
        if (!(particles.lifetime[i] >= 0.0f))
            KillParticle(*system.m_ReadOnlyState, *system.m_State, particles, i, count);
        else
            ++i;
    }
    particles.array_resize(count);
    // Runs after the deaths, so only survivors are moved. velocity and animatedVelocity stay
    // separate and are summed just for the move.
    for (size_t i = from; i < count; ++i)
        particles.position[i] += (particles.velocity[i] + particles.animatedVelocity[i]) * dt;
    if (particles.usesRotationalSpeed)
        for (size_t i = from; i < count; ++i)
            particles.rotation[i] += particles.rotationalSpeed[i] * dt;
}

void ParticleSystemUpdater::UpdateModulesPostSimulationIncremental(ParticleSystem& system, ParticleSystemParticles& particles, size_t from,
                                                                   float dt)
{
    // The particle count is read anew, since the simulation may have removed some. Sub-emitters
    // run before collision.
    if (system.m_SubModule->GetEnabled())
        system.m_SubModule->Update(*system.m_ReadOnlyState, *system.m_State, particles, from, particles.array_size(), dt);
    if (system.m_CollisionModule->GetEnabled())
        system.m_CollisionModule->Update(*system.m_ReadOnlyState, *system.m_State, particles, from, dt);
}

// One whole step for the particles from the given index on; earlier ones are left alone, which
// lets Emit catch up just its new particles.
void ParticleSystemUpdater::UpdateModulesIncremental(ParticleSystem& system, ParticleSystemParticles& particles, size_t from, float dt)
{
    UpdateModulesPreSimulationIncremental(system, particles, from, particles.array_size(), dt);
    SimulateParticles(system, particles, from, dt);
    UpdateModulesPostSimulationIncremental(system, particles, from, dt);
}

void ParticleSystem::UpdateModulesNonIncremental(const ParticleSystem& system, const ParticleSystemParticles& particles,
                                                 ParticleSystemParticlesTempData& temp, size_t from, size_t to)
{
    // Works on copies in temp. The particles keep their own colour and size, so the effects of
    // these modules do not build up from frame to frame.
    if (to > from)
    {
        std::memcpy(temp.color + from, particles.color.data() + from, (to - from) * sizeof(ColorRGBA32));
        std::memcpy(temp.size + from, particles.size.data() + from, (to - from) * sizeof(float));
    }
    if (system.m_ColorModule->GetEnabled())
        system.m_ColorModule->Update(particles, temp.color, from, to);
    if (system.m_ColorBySpeedModule->GetEnabled())
        system.m_ColorBySpeedModule->Update(particles, temp.color, from, to);
    if (system.m_SizeModule->GetEnabled())
        system.m_SizeModule->Update(particles, temp.size, from, to);
    if (system.m_SizeBySpeedModule->GetEnabled())
        system.m_SizeBySpeedModule->Update(particles, temp.size, from, to);
    // Red and blue are swapped after the colour modules, which work on the unswapped order.
    if (gGraphicsCaps.needsToSwizzleVertexColors && from != to)
        for (size_t i = from; i < to; ++i)
            std::swap(temp.color[i].r, temp.color[i].b);
    if (system.m_UVModule->GetEnabled())
    {
        // The array is made on first need for the full particle count. Slots before this range
        // were handled while it did not exist, so they are set to 0.
        if (temp.sheetIndex == nullptr)
        {
            temp.sheetIndex = static_cast<float*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, std::max<size_t>(temp.particleCount, 1) * sizeof(float), 16));
            std::fill(temp.sheetIndex, temp.sheetIndex + std::min(from, temp.particleCount), 0.0f);
        }
        system.m_UVModule->Update(particles, temp.sheetIndex, from, to);
    }
    else if (temp.sheetIndex != nullptr)
    {
        // Another range has already made the array, so this one needs defined values although the
        // module is off.
        std::fill(temp.sheetIndex + from, temp.sheetIndex + to, 0.0f);
    }
}

// ---------------------------------------------------------------------------
// New particles

size_t ParticleSystemUpdater::LimitParticleCount(const ParticleSystem& system, size_t n)
{
    // A negative maximum (a script may set one) is no limit at all.
    const int maximum = system.m_InitialModule.GetMaxNumParticles();
    if (maximum < 0)
        return n;
    return std::min(n, size_t(maximum));
}

// Returns the index of the first new particle; the caller must start those from there to the end.
// With a maximum of 100, 95 present and 10 asked for, the array grows to 100 and the result is 95.
// If the maximum has dropped to 50 with 80 present, the array is cut to 50 and the result 50 means
// nothing is new.
size_t ParticleSystemUpdater::AddNewParticles(const ParticleSystem& system, ParticleSystemParticles& particles, size_t n)
{
    const size_t count = particles.array_size();
    const size_t newCount = LimitParticleCount(system, count + n);
    particles.array_resize(newCount);
    return std::min(newCount, count);
}

// Takes the emitter's space to the one the particles are stored in: nothing to do in local space,
// the emitter's transform otherwise.
Matrix4x4f ParticleSystemUpdater::SimulationSpaceMatrix(const ParticleSystem& system)
{
    return system.m_ReadOnlyState->useLocalSpace ? Matrix4x4f::identity : system.m_State->localToWorld;
}

void ParticleSystemUpdater::StartModules(ParticleSystem& system, const ParticleSystemEmissionState& emission, const Vector3f& emitterVelocity,
                                         const Matrix4x4f& matrix, ParticleSystemParticles& particles, size_t first, float dt, float t,
                                         size_t numContinuous, float frameOffset)
{
    // Starts the particles from first to the end, as AddNewParticles returned it: start values,
    // shape, speed, and then for each one the part of the step it has already lived.
    const ParticleSystemReadOnlyState& settings = *system.m_ReadOnlyState;
    ParticleSystemState& state = *system.m_State;
    system.m_InitialModule.Start(settings, state, particles, matrix, first, t);
    if (system.m_ShapeModule.GetEnabled())
        system.m_ShapeModule.Start(settings, state, particles, matrix, first, t);

    size_t count = particles.array_size();
    const float normalizedTime = t / settings.lengthInSec;
    const MinMaxCurve& speed = system.m_InitialModule.GetSpeedCurve();
    const Vector3f inherited = emitterVelocity * system.m_InitialModule.GetInheritVelocity();
    for (size_t i = first; i < count; ++i)
    {
        const float random = GenerateRandom(particles.randomSeed[i], InitialModule::kStartSpeedRandomOffset);
        // The start speed scales the velocity before the emitter's share is added, so the
        // inherited part is not scaled by it.
        particles.velocity[i] *= Evaluate(speed, normalizedTime, random);
        particles.velocity[i] += inherited;
    }

    const bool births = system.m_SubModule->GetEnabled();
    for (size_t i = first; i < count;)
    {
        const size_t k = i - first;
        // The part of the step since the particle was emitted. With an accumulator of 0.5, a
        // spacing of 0.25 and k 1 it is 0.375, or 0.0075 s of a 0.02 step. Particles past
        // numContinuous were emitted at the end of the step and get 0.
        const float f = k < numContinuous ? std::clamp((emission.toEmitAccumulator + float(k)) * emission.particleSpacing, 0.0f, 1.0f) : 0.0f;
        const float simDt = f * dt;
        bool alive = true;
        // A particle may die within its partial step. The kill puts another one into slot i, which
        // then needs the same treatment, so the loop repeats until one survives or none is left.
        for (;;)
        {
            UpdateModulesPreSimulationIncremental(system, particles, i, i + 1, simDt);
            // Where the emitter was when the particle was emitted.
            particles.position[i] -= emitterVelocity * ((f + frameOffset) * dt);
            particles.lifetime[i] -= simDt;
            if (particles.lifetime[i] >= 0.0f || count == 0)
                break;
            KillParticle(settings, state, particles, i, count);
            if (i >= count)
            {
                alive = false;
                break;
            }
        }
        if (!alive)
            break;
        particles.position[i] += (particles.velocity[i] + particles.animatedVelocity[i]) * (f * dt);
        if (particles.usesRotationalSpeed)
            particles.rotation[i] += particles.rotationalSpeed[i] * (f * dt);
        // Runs for this particle alone over its partial step, so birth sub-emitters get the time
        // since its birth.
        if (births)
            system.m_SubModule->Update(settings, state, particles, i, i + 1, simDt);
        ++i;
    }
    // The kills above lowered count alone; the array is cut here.
    particles.array_resize(count);
}

void ParticleSystemUpdater::AddStagingBuffer(ParticleSystem& system)
{
    ParticleSystemParticles& staging = system.m_ParticlesStaging;
    const size_t n = staging.array_size();
    if (n == 0)
        return;
    ParticleSystemParticles& live = system.m_Particles;
    const size_t old = live.array_size();
    // The merge writes into space that must already exist, from the old end onwards. The staging
    // arrays are emptied afterwards, so a second call adds nothing.
    live.array_resize(old + n);
    live.array_merge_preallocated(staging, old, live.usesAxisOfRotation, live.numEmitAccumulators > 0);
    staging.array_resize(0);
}

// ---------------------------------------------------------------------------
// Bounds and ray budgets

namespace
{
// bounds.Encapsulate of each position in turn, a whole vector per step: each
// lane takes the same min and max as its component would. The 16-byte loads
// read a float past the position, so the last one goes alone.
void EncapsulatePositionsInTurn(MinMaxAABB& bounds, const Vector3f* positions, size_t count)
{
    __m128 lo = _mm_setr_ps(bounds.m_Min.x, bounds.m_Min.y, bounds.m_Min.z, 0.0f);
    __m128 hi = _mm_setr_ps(bounds.m_Max.x, bounds.m_Max.y, bounds.m_Max.z, 0.0f);
    for (size_t i = 0; i + 1 < count; ++i)
    {
        const __m128 p = _mm_loadu_ps(&positions[i].x);
        // The running side is the first operand: for a NaN or two zeros these instructions return
        // the second, here the position.
        lo = _mm_min_ps(lo, p);
        hi = _mm_max_ps(hi, p);
    }
    alignas(16) float low[4], high[4];
    _mm_store_ps(low, lo);
    _mm_store_ps(high, hi);
    bounds = MinMaxAABB(Vector3f(low[0], low[1], low[2]), Vector3f(high[0], high[1], high[2]));
    if (count != 0)
        bounds.Encapsulate(positions[count - 1]);
}

// The same bounds from four chains of positions at once, which keeps the
// loop off the min/max latency. The chains give the in-turn result unless a
// value is not a number (which the in-turn order keeps or drops) or a side
// ends at zero (whose sign is the last of the tied zeros): then in turn.
void EncapsulatePositions(MinMaxAABB& bounds, const Vector3f* positions, size_t count)
{
    if (count < 16)
    {
        EncapsulatePositionsInTurn(bounds, positions, count);
        return;
    }
    const __m128 startLo = _mm_setr_ps(bounds.m_Min.x, bounds.m_Min.y, bounds.m_Min.z, 0.0f);
    const __m128 startHi = _mm_setr_ps(bounds.m_Max.x, bounds.m_Max.y, bounds.m_Max.z, 0.0f);
    __m128 lo0 = startLo, lo1 = startLo, lo2 = startLo, lo3 = startLo;
    __m128 hi0 = startHi, hi1 = startHi, hi2 = startHi, hi3 = startHi;
    // Marks a lane where a side of the starting box is already NaN.
    __m128 unordered = _mm_cmpunord_ps(startLo, startHi);
    size_t i = 0;
    // The bound leaves at least one position after each block of four, because the load of the
    // fourth reads a float beyond it.
    for (; i + 4 < count; i += 4)
    {
        const __m128 p0 = _mm_loadu_ps(&positions[i].x), p1 = _mm_loadu_ps(&positions[i + 1].x);
        const __m128 p2 = _mm_loadu_ps(&positions[i + 2].x), p3 = _mm_loadu_ps(&positions[i + 3].x);
        lo0 = _mm_min_ps(lo0, p0);
        hi0 = _mm_max_ps(hi0, p0);
        lo1 = _mm_min_ps(lo1, p1);
        hi1 = _mm_max_ps(hi1, p1);
        lo2 = _mm_min_ps(lo2, p2);
        hi2 = _mm_max_ps(hi2, p2);
        lo3 = _mm_min_ps(lo3, p3);
        hi3 = _mm_max_ps(hi3, p3);
        // An unordered compare marks a lane if either operand is NaN, so two compares check four
        // positions.
        unordered = _mm_or_ps(unordered, _mm_or_ps(_mm_cmpunord_ps(p0, p1), _mm_cmpunord_ps(p2, p3)));
    }
    __m128 lo = _mm_min_ps(_mm_min_ps(_mm_min_ps(lo0, lo1), lo2), lo3);
    __m128 hi = _mm_max_ps(_mm_max_ps(_mm_max_ps(hi0, hi1), hi2), hi3);
    // Up to three positions are left before the last one, which again goes alone.
    for (; i + 1 < count; ++i)
    {
        const __m128 p = _mm_loadu_ps(&positions[i].x);
        lo = _mm_min_ps(lo, p);
        hi = _mm_max_ps(hi, p);
        unordered = _mm_or_ps(unordered, _mm_cmpunord_ps(p, p));
    }
    const __m128 zero = _mm_setzero_ps();
    // Marks lanes that hold a NaN or end at zero, where the four chains may differ from the
    // in-turn result.
    const __m128 doubtful = _mm_or_ps(unordered, _mm_or_ps(_mm_cmpeq_ps(lo, zero), _mm_cmpeq_ps(hi, zero)));
    // The fourth lanes hold floats past the positions.
    if ((_mm_movemask_ps(doubtful) & 7) != 0)
    {
        // bounds has not been written yet, so the second pass starts from the same box.
        EncapsulatePositionsInTurn(bounds, positions, count);
        return;
    }
    alignas(16) float low[4], high[4];
    _mm_store_ps(low, lo);
    _mm_store_ps(high, hi);
    bounds = MinMaxAABB(Vector3f(low[0], low[1], low[2]), Vector3f(high[0], high[1], high[2]));
    // The last position was neither loaded nor checked above. Encapsulate takes it just as the
    // in-turn version does.
    bounds.Encapsulate(positions[count - 1]);
}
} // namespace

void ParticleSystemUpdater::UpdateBounds(ParticleSystem& system, const ParticleSystemParticles& particles)
{
    ParticleSystemState& state = *system.m_State;
    const size_t count = particles.array_size();
    // Without particles the box is a point at the origin.
    if (count == 0)
    {
        state.minMaxAABB = MinMaxAABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    MinMaxAABB bounds;
    // Asks whether the system qualifies, not whether this update ran procedurally, so a qualifying
    // system gets the box from its settings in normal frames too, without a pass over its
    // positions.
    if (system.CheckSupportsProcedural())
    {
        CalculateProceduralBounds(system, bounds);
    }
    else
    {
        EncapsulatePositions(bounds, particles.position.data(), count);
        if (system.m_RendererRenderMode == kParticleRenderModeStretch)
            for (size_t i = 0; i < count; ++i)
            {
                const Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
                const float sqrSpeed = SqrMagnitude(v);
                if (sqrSpeed > 0.00001f)
                {
                    // Adds the far end of the stretched particle. A length scale of 2, size 0.5,
                    // speed 4 and velocity scale 0.1 give s = 0.25 + 0.1 = 0.35, so the end lies
                    // 1.4 units behind the particle. The test above keeps the division away from
                    // zero speed.
                    const float s = system.m_RendererLengthScale * particles.size[i] / std::sqrt(sqrSpeed) + system.m_RendererVelocityScale;
                    bounds.Encapsulate(particles.position[i] - particles.velocity[i] * s);
                }
            }
    }
    // Positions are centres, so the box must grow by the largest particle. A start size of 2 gives
    // 1.42, and a size curve peaking at 1.5 makes that 2.13.
    float margin = system.m_InitialModule.GetSizeCurve().FindMinMax().y * kBoundsSizeFactor;
    if (system.m_SizeModule->GetEnabled())
        margin *= system.m_SizeModule->GetCurve().FindMinMax().y;
    if (system.m_SizeBySpeedModule->GetEnabled())
        margin *= system.m_SizeBySpeedModule->GetCurve().FindMinMax().y;
    // The larger of the recorded size and the computed margin counts, and it is added on every
    // side.
    const float e = std::max(state.maxSize, margin);
    const Vector3f grow(e, e, e);
    state.minMaxAABB = LimitBounds(MinMaxAABB(bounds.GetMin() - grow, bounds.GetMax() + grow));
}

bool ParticleSystemUpdater::SystemWannaRayCast(const ParticleSystem& system)
{
    const CollisionModule& collision = *system.m_CollisionModule;
    // The countdown is part of the answer, so it must not change while AssignRayBudgets is still
    // sharing.
    return system.IsGameObjectActive() && collision.GetEnabled() && collision.IsWorldCollision() && system.m_RaycastCountdown == 0;
}

void ParticleSystemUpdater::AssignRayBudgets()
{
    dynamic_array<ParticleSystem*>& systems = GetSystems();
    int sharing = 0;
    for (ParticleSystem* system : systems)
    {
        const int quality = system->m_CollisionModule->GetQuality();
        if (quality != system->m_LastCollisionQuality)
        {
            // A change of quality restarts the cycle. Low quality begins with its skipped frames;
            // the others have nothing to skip and may cast in each frame.
            system->m_RaycastSkipFrames = system->m_RaycastCountdown = quality == CollisionModule::kLowQuality ? kLowQualitySkipFrames : 0;
            system->m_LastCollisionQuality = quality;
        }
        system->m_RayBudget = 0;
        if (SystemWannaRayCast(*system))
        {
            // The highest quality gets a ray for each particle, outside the shared budget.
            if (quality < CollisionModule::kMediumQuality)
                system->m_RayBudget = system->GetParticleCount();
            else
                ++sharing;
        }
    }
    if (sharing > 0)
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        int budget = std::max(0, quality != nullptr ? quality->GetCurrent().particleRaycastBudget : QualitySettings::QualitySetting().particleRaycastBudget);
        // The budget is split evenly, then the remainder goes out in list order. With 100 rays and
        // systems of 10, 50 and 60 particles the share is 33: the first pass gives 10, 33 and 33
        // and leaves 24, the second raises the last two to 50 and 40. With fewer rays than systems
        // the share is 0, and the first in the list get them.
        const int share = budget / sharing;
        // Must pick the same systems as the counting loop above, or the shares would not fit the
        // budget.
        auto isSharing = [](const ParticleSystem& system) {
            return SystemWannaRayCast(system) && system.m_CollisionModule->GetQuality() >= CollisionModule::kMediumQuality;
        };
        for (ParticleSystem* system : systems)
            if (isSharing(*system))
            {
                system->m_RayBudget = std::min(system->GetParticleCount(), share);
                budget = std::max(0, budget - system->m_RayBudget);
            }
        for (ParticleSystem* system : systems)
            if (isSharing(*system))
            {
                const int extra = std::min(system->GetParticleCount() - system->m_RayBudget, budget);
                system->m_RayBudget += extra;
                budget -= extra;
            }
    }
    // Comes after the sharing, which reads the countdown. A system at 0 has had its turn and goes
    // back to its number of skipped frames.
    for (ParticleSystem* system : systems)
    {
        if (system->m_RaycastCountdown > 0)
            --system->m_RaycastCountdown;
        else
            system->m_RaycastCountdown = system->m_RaycastSkipFrames;
    }
}
