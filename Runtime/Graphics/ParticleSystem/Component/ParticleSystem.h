#pragma once
// The particle system component: it owns its particles (live and staging),
// its settings, its run-time state and its sixteen modules, joins the list
// of updated systems while it plays or finishes, and offers what scripts
// drive: play, stop, pause, clear, simulate, emit, particle read and write,
// collision events and the main settings.
//
// Every frame the listed systems advance in three stages (BeginUpdateAll on
// the main thread, one job per system on the workers, SyncJobs back on the
// main thread); whoever reads particle data between BeginUpdateAll and
// EndUpdateAll calls SyncJobs first. All other operations are main-thread only
// and expect the jobs to be waited for.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/Color.h"

#include <cstddef>
#include <string>

class ClampVelocityModule;
class CollisionModule;
class ColorBySpeedModule;
class ColorModule;
class ExternalForcesModule;
class ForceModule;
class Mesh;
class RotationBySpeedModule;
class RotationModule;
class SizeBySpeedModule;
class SizeModule;
class SubModule;
class UVModule;
class VelocityModule;
struct MonoParticleCollisionEvent;
struct ParticleSystemSubEmitterData;

class ParticleSystem : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(ParticleSystem, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kParticleSystemRendererClassID = 199 };

    static void InitializeClass();
    static void CleanupClass();

    // Adds the renderer component to a game object; installed by the scene
    // code above (InstallGameObjectUtilityCalls). Returns false and fills the
    // error text on failure.
    typedef bool AddComponentFunction(Tovix::GameObject& go, int classID, std::string* error);
    static void SetAddComponentFunction(AddComponentFunction* function);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SmartReset() override;
    void Deactivate(DeactivateOperation operation) override;

    // The frame: after script Update, at the first reader, before the
    // renderers update.
    static void BeginUpdateAll();
    static void SyncJobs();
    static void EndUpdateAll();
    // Between BeginUpdateAll and the SyncJobs that completes the frame.
    static bool AreJobsRunning();
    // All three stages at once on the calling thread, sub-emissions emitted
    // at once (no command buffer).
    static void Update(ParticleSystem& system, float dt, bool fixedTimeStep, bool procedural, int rayBudget = 0);

    // Playback.
    void Play(bool autoPrewarm = true);
    void Stop();
    void Pause();
    void Clear(bool updateBounds = true);
    // Advances the system by time at once, in fixed sub-steps; with restart
    // from the start of the cycle (prewarmed). The system ends paused.
    void Simulate(float time, bool restart);
    void AutoPrewarm();
    bool IsPlaying() const { return m_State->playing; }
    bool IsStopped() const { return !m_State->playing && m_State->needRestart; }
    bool IsPaused() const { return !m_State->playing && !m_State->needRestart; }
    bool IsAlive() const;
    // Keeps the system updated (without emitting) while particles added from
    // outside live.
    void KeepUpdating();

    // Emission from outside.
    void Emit(int count);
    void EmitParticleExternal(ParticleSystemParticle& particle);
    void SetParticlesExternal(const ParticleSystemParticle* particles, int count);
    void GetParticlesExternal(ParticleSystemParticle* particles, int count);
    // One target emits from one sub-emitter command, into its live (mode 0)
    // or staging (mode 1) storage.
    static void Emit(ParticleSystem& target, const SubEmitterEmitCommand& command, ParticleSystemEmitMode mode);

    ParticleSystemParticles& GetParticles(int = 0) { return m_Particles; }
    const ParticleSystemParticles& GetParticles(int = 0) const { return m_Particles; }
    const ParticleSystemParticles& GetStagingParticles() const { return m_ParticlesStaging; }
    int GetParticleCount() const { return int(m_Particles.array_size()); }

    // Collision events of the last finished frame.
    int GetSafeCollisionEventSize() const;
    int GetCollisionEventsExternal(int gameObjectInstanceID, MonoParticleCollisionEvent* events, int size) const;

    // Visibility, from the renderer; culling applies only to procedural systems.
    void RendererBecameVisible();
    void RendererBecameInvisible();
    void Cull();

    // Settings.
    float GetStartDelay() const { return m_ReadOnlyState->startDelay; }
    void SetStartDelay(float value) { m_ReadOnlyState->startDelay = value; }
    bool GetLoop() const { return m_ReadOnlyState->looping; }
    void SetLoop(bool loop) { m_ReadOnlyState->looping = loop; }
    bool GetPlayOnAwake() const { return m_ReadOnlyState->playOnAwake; }
    void SetPlayOnAwake(bool play) { m_ReadOnlyState->playOnAwake = play; }
    // 0 local (moves with the transform), 1 world.
    int GetSimulationSpace() const { return m_ReadOnlyState->useLocalSpace ? 0 : 1; }
    void SetSimulationSpace(int space) { m_ReadOnlyState->useLocalSpace = space == 0; }
    float GetSecPosition() const { return m_State->t; }
    void SetSecPosition(float t) { m_State->t = t; }
    float GetPlaybackSpeed() const { return m_ReadOnlyState->speed; }
    void SetPlaybackSpeed(float speed) { m_ReadOnlyState->speed = speed; }
    float GetLengthInSec() const { return m_ReadOnlyState->lengthInSec; }
    bool GetEnableEmission() const { return m_EmissionModule.GetEnabled(); }
    void SetEnableEmission(bool enable);
    float GetEmissionRate() const;
    void SetEmissionRate(float rate);
    float GetStartSpeed() const { return m_InitialModule.GetSpeedCurve().scalar; }
    void SetStartSpeed(float speed);
    float GetStartSize() const { return m_InitialModule.GetSizeCurve().scalar; }
    void SetStartSize(float size);
    float GetStartRotation() const { return m_InitialModule.GetRotationCurve().scalar; }
    void SetStartRotation(float rotation);
    float GetStartLifeTime() const { return m_InitialModule.GetLifeTimeCurve().scalar; }
    void SetStartLifeTime(float lifetime);
    ColorRGBAf GetStartColor() const;
    // Each channel clamped to at least 0, 255 above 1, else times 255, rounded.
    void SetStartColor(const ColorRGBAf& color);
    float GetGravityModifier() const { return m_InitialModule.GetGravityModifier(); }
    void SetGravityModifier(float value);
    uint32_t GetRandomSeed() const { return m_ReadOnlyState->randomSeed; }
    void SetRandomSeed(uint32_t seed) { m_ReadOnlyState->randomSeed = seed; }
    // Stored as given; a negative count means no limit.
    int GetMaxNumParticles() const { return m_InitialModule.GetMaxNumParticles(); }
    void SetMaxNumParticles(int value) { m_InitialModule.SetMaxNumParticles(value); }

    void GetNumTiles(int& tilesX, int& tilesY) const;
    const Matrix4x4f& GetLocalToWorldMatrix() const { return m_State->localToWorld; }
    bool GetIsDistanceEmitter() const;
    void SetUsesRotationalSpeed();
    void SetUsesAxisOfRotation();
    void SetUsesEmitAccumulator(int count);
    void AllocateAllStructuresOfArrays();
    void SetRayBudget(int budget) { m_RayBudget = budget; }
    int GetRayBudget() const { return m_RayBudget; }

    // The mesh messages of the shape module: the jobs are waited for first.
    void DidModifyMesh();
    void DidDeleteMesh();

    // Whether the system is in procedural mode now (by the renderer settings
    // last read, RefreshRendererSettings).
    bool CheckSupportsProcedural() const;
    // Reads the render mode and stretch scales that the update uses, so that
    // the jobs never look at the renderer. Main thread.
    void RefreshRendererSettings();
    int GetCachedRenderMode() const { return m_RendererRenderMode; }
    // Whether the settings allow procedural mode.
    static bool DetermineSupportsProcedural(const ParticleSystem& system);
    // The longest a particle of a sub-emitter chain outlives its emission.
    float CalculateSubEmitterMaximumLifeTime(float parentLifeTime) const;

    // The index in the list of updated systems, -1 when not in it.
    int GetManagerIndex() const { return m_ManagerIndex; }
    static int GetUpdatedSystemCount();

    const ParticleSystemReadOnlyState& GetReadOnlyState() const { return *m_ReadOnlyState; }
    ParticleSystemReadOnlyState& GetReadOnlyState() { return *m_ReadOnlyState; }
    const ParticleSystemState& GetState() const { return *m_State; }
    ParticleSystemState& GetState() { return *m_State; }
    InitialModule& GetInitialModule() { return m_InitialModule; }
    const InitialModule& GetInitialModule() const { return m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    const EmissionModule& GetEmissionModule() const { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return *m_SizeModule; }
    RotationModule& GetRotationModule() { return *m_RotationModule; }
    ColorModule& GetColorModule() { return *m_ColorModule; }
    UVModule& GetUVModule() { return *m_UVModule; }
    VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
    ForceModule& GetForceModule() { return *m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeedModule; }
    CollisionModule& GetCollisionModule() { return *m_CollisionModule; }
    const CollisionModule& GetCollisionModule() const { return *m_CollisionModule; }
    SubModule& GetSubModule() { return *m_SubModule; }
    const SubModule& GetSubModule() const { return *m_SubModule; }

    // The per-draw colour, size and sheet index of particles from..to-1.
    static void UpdateModulesNonIncremental(const ParticleSystem& system, const ParticleSystemParticles& particles,
                                            ParticleSystemParticlesTempData& temp, size_t from, size_t to);

private:
    friend struct ParticleSystemUpdater;

    void AddParticleSystemRenderer();
    void AddToManager();
    void RemoveFromManager();
    bool IsGameObjectActive() const;
    // Settings, state and modules after a read: consistency and procedural support.
    void EmptyAllParticles();
    void SetTransformMatricesFromTransform();

    ParticleSystemParticles m_Particles;
    ParticleSystemParticles m_ParticlesStaging;
    ParticleSystemReadOnlyState* m_ReadOnlyState;
    ParticleSystemState* m_State;
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule* m_SizeModule;
    RotationModule* m_RotationModule;
    ColorModule* m_ColorModule;
    UVModule* m_UVModule;
    VelocityModule* m_VelocityModule;
    ForceModule* m_ForceModule;
    ExternalForcesModule* m_ExternalForcesModule;
    ClampVelocityModule* m_ClampVelocityModule;
    SizeBySpeedModule* m_SizeBySpeedModule;
    RotationBySpeedModule* m_RotationBySpeedModule;
    ColorBySpeedModule* m_ColorBySpeedModule;
    CollisionModule* m_CollisionModule;
    SubModule* m_SubModule;

    float m_JobDeltaTime;
    int m_LastCollisionQuality;
    int m_RaycastSkipFrames;
    int m_RaycastCountdown;
    int m_RayBudget;
    int m_ManagerIndex;
    int m_RendererRenderMode;
    float m_RendererLengthScale;
    float m_RendererVelocityScale;

    // The system's place in its shape mesh's users.
    ListNode<Object> m_MeshUserLink;
};

// The script-side collision event: intersection, normal, velocity and the
// collider's instance ID, 40 bytes.
struct MonoParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int colliderInstanceID;
};
static_assert(sizeof(MonoParticleCollisionEvent) == 40, "the script record is 40 bytes");
