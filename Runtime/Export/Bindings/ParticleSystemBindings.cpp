// Internal calls of TovixEngine.ParticleSystem and ParticleSystemRenderer.
// Every particle system call but the three that read the finished collision
// buffer (or take no system) waits for the particle update jobs and resolves
// the system again afterwards; the renderer calls do not wait. Particle and
// collision arrays are read and written in place in their native layouts.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Export/Bindings/ScriptingColorBytes.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemValueLimits.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Both handles are still unresolved when a call begins. GetRefOrRaise turns one into a native
// reference or raises, so no binding below tests for null itself.
typedef ReadOnlyScriptingObjectOfType<ParticleSystem> SystemArg;
typedef ReadOnlyScriptingObjectOfType<ParticleSystemRenderer> RendererArg;

// Resolves, waits for the update jobs, resolves afresh.
ParticleSystem& Synced(SystemArg self)
{
    // The result is dropped on purpose: this first resolve serves as a check, so a handle that
    // names no usable system raises before any time is spent waiting for jobs.
    GetRefOrRaise(self);
    // No reference is carried across this wait; callers get the one resolved on the next line.
    // Take the system from here rather than resolving it first and waiting afterwards.
    ParticleSystem::SyncJobs();
    return GetRefOrRaise(self);
}

// Gives a pointer into the managed array itself, not a copy. T must have the exact size and layout
// of the array's element type, since sizeof(T) is passed on as the element size. Pass the array's
// length, not the number of elements wanted: an empty array has no element 0 to take the address
// of, so it yields null, and callers must pair that null with a count of 0.
template<class T>
T* ArrayStart(MonoArray* array, uintptr_t length)
{
    return length != 0 ? static_cast<T*>(scripting_array_element_ptr(array, 0, int(sizeof(T)))) : nullptr;
}

MonoObject* ParticleSystem_CUSTOM_InstanceIDToCollider(int instanceID)
{
    TOVIX_BINDING_MAIN_THREAD("InstanceIDToCollider");
    // ID 0 stands for no object and is answered with null before any lookup. There is no system
    // argument here, so nothing waits for the jobs.
    if (instanceID == 0)
        return nullptr;
    return Scripting::ScriptingWrapperFor(static_cast<Object*>(PPtr<Object>(instanceID)));
}

// A NaN or infinite rate, lifetime, speed or time would reach every particle
// (and an emission count converted from NaN): refused, the old value kept.
// The settings the stored data holds within a bound get the same bound
// here (ParticleSystemValueLimits.h, ParticleSystemReadOnlyState.h): a
// start speed of 3e38 made the positions infinite within a second.
inline void CheckSystemValue(const char* member, float value, float limit) { RequireFiniteWithin(member, value, limit); }
// The property macros call CheckSystemValue for every Type they are given, so the integer types
// need overloads too. An integer cannot be NaN or infinite, and the limit is ignored: whatever a
// script sets for maxParticles or simulationSpace goes on to the component's setter.
inline void CheckSystemValue(const char*, int, float) {}
// Needed for randomSeed: without it a uint32_t would convert equally well to float or int, and the
// call would be ambiguous and not compile.
inline void CheckSystemValue(const char*, uint32_t, float) {}

// Refused above the upper bound only: the component takes negatives to 0.
inline void CheckSystemValueAtMost(const char* member, float value, float maximum)
{
    // Has to come before the comparison: NaN > maximum is false, and so is -infinity > maximum, so
    // both would slip past the test below.
    RequireFinite(member, value);
    // The bound itself is accepted. A value of -5 passes here too and is left to the setter.
    if (value > maximum)
        Scripting::RaiseArgumentOutOfRangeException("%s: %g is more than %g", member, double(value), double(maximum));
}

// The clock wraps into the duration at every step: any finite time is a time.
const float kAnyFinite = std::numeric_limits<float>::max();

// Makes a getter and setter pair. The name is pasted into the function names that the call table
// spells out, and also becomes the text of the thread check and of the error message. The setter
// checks the value before calling Synced, so a refused value raises without waiting for the jobs
// and without touching the system. The getter's Type(...) converts whatever the component returns
// to the type that scripts receive.
#define TOVIX_PS_PROPERTY_WITHIN(name, Type, Getter, Setter, limit)    \
    Type ParticleSystem_Get_##name(SystemArg self)                     \
    {                                                                  \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                       \
        return Type(Synced(self).Getter());                            \
    }                                                                  \
    void ParticleSystem_Set_##name(SystemArg self, Type value)         \
    {                                                                  \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                       \
        CheckSystemValue("ParticleSystem." #name, value, limit);       \
        Synced(self).Setter(value);                                    \
    }
// The usual form, bounded by kMaxParticleSetting. For int and uint32_t properties the bound is
// still passed, but their overloads drop it.
#define TOVIX_PS_PROPERTY(name, Type, Getter, Setter) TOVIX_PS_PROPERTY_WITHIN(name, Type, Getter, Setter, kMaxParticleSetting)
// For float settings that have an upper bound only. It differs from the pair above just in the
// check it calls, and again checks before waiting.
#define TOVIX_PS_PROPERTY_AT_MOST(name, Getter, Setter, maximum)       \
    float ParticleSystem_Get_##name(SystemArg self)                    \
    {                                                                  \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                       \
        return Synced(self).Getter();                                  \
    }                                                                  \
    void ParticleSystem_Set_##name(SystemArg self, float value)        \
    {                                                                  \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                       \
        CheckSystemValueAtMost("ParticleSystem." #name, value, maximum); \
        Synced(self).Setter(value);                                    \
    }
// Booleans cross the script boundary as ScriptingBool: any nonzero value coming in counts as true,
// and exactly 1 or 0 goes out. There is no value to refuse, so the setter goes straight to Synced.
#define TOVIX_PS_BOOL_PROPERTY(name, Getter, Setter)                   \
    ScriptingBool ParticleSystem_Get_##name(SystemArg self)            \
    {                                                                  \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                       \
        return Synced(self).Getter() ? 1 : 0;                          \
    }                                                                  \
    void ParticleSystem_Set_##name(SystemArg self, ScriptingBool value) \
    {                                                                  \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                       \
        Synced(self).Setter(value != 0);                               \
    }
// Makes a getter alone, for state that scripts may read but not set through these calls, such as
// duration and particleCount.
#define TOVIX_PS_GETTER(name, Type, Getter)                            \
    Type ParticleSystem_Get_##name(SystemArg self)                     \
    {                                                                  \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                       \
        return Type(Synced(self).Getter());                            \
    }

// Each line here defines the functions for one property, but does not register them. A new
// property also needs its get_ and set_ entries in TOVIX_PARTICLE_SYSTEM_ICALLS, under the same
// pasted names. The time property passes kAnyFinite as its bound, so no finite value is too large
// for it, while emissionRate and the start values share kMaxParticleSetting.
TOVIX_PS_PROPERTY_AT_MOST(startDelay, GetStartDelay, SetStartDelay, ParticleSystemReadOnlyState::kMaxStartDelay)
TOVIX_PS_GETTER(isPlaying, ScriptingBool, IsPlaying)
TOVIX_PS_GETTER(isStopped, ScriptingBool, IsStopped)
TOVIX_PS_GETTER(isPaused, ScriptingBool, IsPaused)
TOVIX_PS_BOOL_PROPERTY(loop, GetLoop, SetLoop)
TOVIX_PS_BOOL_PROPERTY(playOnAwake, GetPlayOnAwake, SetPlayOnAwake)
TOVIX_PS_PROPERTY_WITHIN(time, float, GetSecPosition, SetSecPosition, kAnyFinite)
TOVIX_PS_GETTER(duration, float, GetLengthInSec)
TOVIX_PS_PROPERTY_AT_MOST(playbackSpeed, GetPlaybackSpeed, SetPlaybackSpeed, ParticleSystemReadOnlyState::kMaxPlaybackSpeed)
TOVIX_PS_GETTER(particleCount, int, GetParticleCount)
TOVIX_PS_BOOL_PROPERTY(enableEmission, GetEnableEmission, SetEnableEmission)
TOVIX_PS_PROPERTY(emissionRate, float, GetEmissionRate, SetEmissionRate)
TOVIX_PS_PROPERTY(startSpeed, float, GetStartSpeed, SetStartSpeed)
TOVIX_PS_PROPERTY(startSize, float, GetStartSize, SetStartSize)
TOVIX_PS_PROPERTY(startRotation, float, GetStartRotation, SetStartRotation)
TOVIX_PS_PROPERTY(startLifetime, float, GetStartLifeTime, SetStartLifeTime)
TOVIX_PS_PROPERTY(gravityModifier, float, GetGravityModifier, SetGravityModifier)
TOVIX_PS_PROPERTY(maxParticles, int, GetMaxNumParticles, SetMaxNumParticles)
TOVIX_PS_PROPERTY(simulationSpace, int, GetSimulationSpace, SetSimulationSpace)
TOVIX_PS_PROPERTY(randomSeed, uint32_t, GetRandomSeed, SetRandomSeed)
#undef TOVIX_PS_PROPERTY
#undef TOVIX_PS_PROPERTY_WITHIN
#undef TOVIX_PS_PROPERTY_AT_MOST
#undef TOVIX_PS_BOOL_PROPERTY
#undef TOVIX_PS_GETTER

// The finished buffer: no waiting.
int ParticleSystem_Get_safeCollisionEventSize(SystemArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_safeCollisionEventSize");
    // Resolves directly instead of through Synced, so reading the size never stalls the main
    // thread on a running update.
    return GetRefOrRaise(self).GetSafeCollisionEventSize();
}

// The colour travels by reference in both start colour calls. Here value is written only after
// Synced has returned, so when the system cannot be resolved the caller's colour stays as it was.
void ParticleSystem_CUSTOM_INTERNAL_get_startColor(SystemArg self, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_startColor");
    value = Synced(self).GetStartColor();
}

void ParticleSystem_CUSTOM_INTERNAL_set_startColor(SystemArg self, const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_startColor");
    // Waiting first matters for writes as much as for reads: the colour is changed only when no
    // update job is still at work on the system.
    Synced(self).SetStartColor(value);
}

// A script's particle with a NaN or infinite field would be drawn NaN, or
// never die, until the update removes it: refused where it enters, the
// system's particles left as they were. The update's own guard then needs
// to test only what it integrates.
bool IsFiniteRecord(const ParticleSystemParticle& p)
{
    // The fields are listed by hand, so a floating-point field added to ParticleSystemParticle
    // goes untested until it is added here. One bad component is enough to fail the record: a
    // position of (0, infinity, 0) is refused even if all else is finite.
    return IsFinite(p.position) && IsFinite(p.velocity) && IsFinite(p.animatedVelocity) && IsFinite(p.axisOfRotation) &&
           std::isfinite(p.rotation) && std::isfinite(p.rotationalSpeed) && std::isfinite(p.size) && std::isfinite(p.lifetime) &&
           std::isfinite(p.startLifetime) && std::isfinite(p.emitAccumulator[0]) && std::isfinite(p.emitAccumulator[1]);
}

// Scans the whole range before the caller hands anything to the system, so a bad record in the
// middle cannot leave half of the array applied. It raises at the first bad one, giving its
// zero-based index: with three records and a NaN in the second, the message names particle 1. A
// count of 0 reads nothing, which is why a null pointer from ArrayStart is acceptable.
void RequireFiniteRecords(const char* member, const ParticleSystemParticle* records, uintptr_t count)
{
    for (uintptr_t i = 0; i < count; ++i)
        if (!IsFiniteRecord(records[i]))
            Scripting::RaiseArgumentException("%s: particle %d has a NaN or infinite field", member, int(i));
}

void ParticleSystem_CUSTOM_SetParticles(SystemArg self, MonoArray* particles, int size)
{
    TOVIX_BINDING_MAIN_THREAD("SetParticles");
    // The system is resolved before the array is looked at, so an unusable system is reported
    // ahead of a bad particle. The property setters do it the other way round.
    ParticleSystem& system = Synced(self);
    const uintptr_t length = scripting_array_length_safe(particles);
    // A negative size means the whole array, and a size past the end is cut to the length. For an
    // array of 10, size 4 gives 4, size -1 gives 10, size 25 gives 10, and size 0 gives an empty
    // set.
    const uintptr_t count = size < 0 || uintptr_t(size) > length ? length : uintptr_t(size);
    // Only the records that will be used are checked. With size 4 and an array of 10, a NaN in
    // element 7 is no reason to refuse the call.
    RequireFiniteRecords("ParticleSystem.SetParticles", ArrayStart<ParticleSystemParticle>(particles, length), count);
    // The count is capped before it is narrowed, because a 64-bit length above INT32_MAX would not
    // fit in the int that the system takes.
    system.SetParticlesExternal(ArrayStart<ParticleSystemParticle>(particles, length), int(std::min<uintptr_t>(count, uintptr_t(INT32_MAX))));
}

int ParticleSystem_CUSTOM_GetParticles(SystemArg self, MonoArray* particles)
{
    TOVIX_BINDING_MAIN_THREAD("GetParticles");
    ParticleSystem& system = Synced(self);
    const uintptr_t length = scripting_array_length_safe(particles);
    // The smaller of the live particle count and the room in the array. With 50 particles, an
    // array of 20 gets 20 and an array of 100 gets 50. The result can never exceed the particle
    // count, so it fits an int without the cap that SetParticles needs.
    const int count = int(std::min<uintptr_t>(uintptr_t(system.GetParticleCount()), length));
    system.GetParticlesExternal(ArrayStart<ParticleSystemParticle>(particles, length), count);
    // The caller needs this number to know how many entries at the front of its array are
    // meaningful, since the array may be longer than the particle count.
    return count;
}

// The finished buffer: no waiting.
int ParticleSystem_CUSTOM_GetCollisionEvents(SystemArg self, ReadOnlyScriptingObjectOfType<Tovix::GameObject> go, MonoArray* events)
{
    TOVIX_BINDING_MAIN_THREAD("GetCollisionEvents");
    ParticleSystem& system = GetRefOrRaise(self);
    // Both objects are resolved before the array length is tested, so a missing system or game
    // object raises even when the array is empty.
    Tovix::GameObject& owner = GetRefOrRaise(go);
    const uintptr_t length = scripting_array_length_safe(events);
    // With no room there is nothing to fetch. Returning here also means that ArrayStart below
    // cannot yield null.
    if (length == 0)
        return 0;
    // The game object is passed on as its instance ID, to say whose collisions are wanted. The
    // events go straight into the script's array, whose elements must match
    // MonoParticleCollisionEvent, and the capacity is capped so that it fits an int.
    return system.GetCollisionEventsExternal(owner.GetInstanceID(), ArrayStart<MonoParticleCollisionEvent>(events, length),
                                             int(std::min<uintptr_t>(length, uintptr_t(INT32_MAX))));
}

void ParticleSystem_CUSTOM_Internal_Simulate(SystemArg self, float t, ScriptingBool restart)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Simulate");
    // Refuses NaN and infinity before waiting for the jobs. No other limit is set here: a negative
    // or very large t goes on to Simulate unchanged.
    RequireFinite("ParticleSystem.Simulate", t);
    Synced(self).Simulate(t, restart != 0);
}

void ParticleSystem_CUSTOM_Internal_Play(SystemArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Play");
    // The script passes nothing but the system, so the argument to Play is fixed at true here, as
    // it is for Clear below.
    Synced(self).Play(true);
}

void ParticleSystem_CUSTOM_Internal_Stop(SystemArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Stop");
    // Goes through Synced like Play, Pause and Clear, so the playback state does not change
    // underneath a running update.
    Synced(self).Stop();
}

void ParticleSystem_CUSTOM_Internal_Pause(SystemArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Pause");
    Synced(self).Pause();
}

void ParticleSystem_CUSTOM_Internal_Clear(SystemArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Clear");
    Synced(self).Clear(true);
}

ScriptingBool ParticleSystem_CUSTOM_Internal_IsAlive(SystemArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_IsAlive");
    // Asked only once the update has finished, so the answer does not depend on how far the jobs
    // had got.
    return Synced(self).IsAlive() ? 1 : 0;
}

void ParticleSystem_CUSTOM_INTERNAL_CALL_Emit(SystemArg self, int count)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Emit");
    // The only argument besides the system is an integer, so there is no finiteness to check. Zero
    // and negative counts reach Emit as they are.
    Synced(self).Emit(count);
}

void ParticleSystem_CUSTOM_Internal_Emit(SystemArg self, ParticleSystemParticle& particle)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Emit");
    // A single particle is checked as an array of one, so a refusal always names particle 0. The
    // check runs before Synced, and a bad record therefore raises without waiting.
    RequireFiniteRecords("ParticleSystem.Emit", &particle, 1);
    Synced(self).EmitParticleExternal(particle);
}

// Scales and sizes go into every billboard's corners: a NaN or infinity is
// refused, the old value kept, and so is a value beyond the stored bound.
inline void CheckSystemRendererValue(const char* member, float value) { RequireFiniteWithin(member, value, kMaxParticleSetting); }
// Lets the macro below serve renderMode as well. The value is not checked here and goes to
// SetRenderMode as given.
inline void CheckSystemRendererValue(const char*, int) {}

// The renderer's counterpart of the property macros above. It resolves with GetRefOrRaise alone,
// as renderer state is read and written without waiting for the update jobs. The setter checks
// first, so a refused value leaves the renderer unresolved and unchanged. Unlike the system
// getters there is no explicit conversion: what Getter returns must convert to Type by itself.
#define TOVIX_PSR_PROPERTY(name, Type, Getter, Setter)                \
    Type ParticleSystemRenderer_Get_##name(RendererArg self)          \
    {                                                                 \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                      \
        return GetRefOrRaise(self).Getter();                          \
    }                                                                 \
    void ParticleSystemRenderer_Set_##name(RendererArg self, Type value) \
    {                                                                 \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                      \
        CheckSystemRendererValue("ParticleSystemRenderer." #name, value); \
        GetRefOrRaise(self).Setter(value);                            \
    }
// The int picks the empty check and the four floats the bounded one, purely by overload. As with
// the system's properties, each name must also appear in the call table.
TOVIX_PSR_PROPERTY(renderMode, int, GetRenderMode, SetRenderMode)
TOVIX_PSR_PROPERTY(lengthScale, float, GetLengthScale, SetLengthScale)
TOVIX_PSR_PROPERTY(velocityScale, float, GetVelocityScale, SetVelocityScale)
TOVIX_PSR_PROPERTY(cameraVelocityScale, float, GetCameraVelocityScale, SetCameraVelocityScale)
TOVIX_PSR_PROPERTY(maxParticleSize, float, GetMaxParticleSize, SetMaxParticleSize)
#undef TOVIX_PSR_PROPERTY

MonoObject* ParticleSystemRenderer_Get_mesh(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_mesh");
    // Scripts see one mesh per renderer through this property: it reads slot 0, the same slot that
    // the setter writes.
    return Scripting::ScriptingWrapperFor(static_cast<Mesh*>(GetRefOrRaise(self).GetMesh(0)));
}

// Stores the script object's instance ID as it is (0 for null).
void ParticleSystemRenderer_Set_mesh(RendererArg self, ReadOnlyScriptingObjectOfType<Mesh> mesh)
{
    TOVIX_BINDING_MAIN_THREAD("set_mesh");
    ParticleSystemRenderer& renderer = GetRefOrRaise(self);
    // The mesh is never resolved, only its ID is taken, so passing null raises nothing and clears
    // slot 0 to ID 0. The renderer itself must still resolve.
    renderer.SetMesh(0, PPtr<Mesh>(mesh.GetInstanceID()));
    // Must follow SetMesh: it brings the renderer's cached mesh in line with the slot just
    // written. Run earlier, it would work from the previous mesh.
    renderer.UpdateCachedMesh();
}

// One list pairs each managed method name with its native function, and X decides what is made of
// a pair. The string has to match the managed declaration exactly, as the runtime finds the call
// by name. A misspelt function name fails to compile, but a misspelt string does not. Every entry
// but the last ends in a backslash, so adding one at the end means giving the present last line
// its backslash.
#define TOVIX_PARTICLE_SYSTEM_ICALLS(X)                                                                         \
    X("TovixEngine.ParticleSystem::InstanceIDToCollider", ParticleSystem_CUSTOM_InstanceIDToCollider)           \
    X("TovixEngine.ParticleSystem::get_startDelay", ParticleSystem_Get_startDelay)                              \
    X("TovixEngine.ParticleSystem::set_startDelay", ParticleSystem_Set_startDelay)                              \
    X("TovixEngine.ParticleSystem::get_isPlaying", ParticleSystem_Get_isPlaying)                                \
    X("TovixEngine.ParticleSystem::get_isStopped", ParticleSystem_Get_isStopped)                                \
    X("TovixEngine.ParticleSystem::get_isPaused", ParticleSystem_Get_isPaused)                                  \
    X("TovixEngine.ParticleSystem::get_loop", ParticleSystem_Get_loop)                                          \
    X("TovixEngine.ParticleSystem::set_loop", ParticleSystem_Set_loop)                                          \
    X("TovixEngine.ParticleSystem::get_playOnAwake", ParticleSystem_Get_playOnAwake)                            \
    X("TovixEngine.ParticleSystem::set_playOnAwake", ParticleSystem_Set_playOnAwake)                            \
    X("TovixEngine.ParticleSystem::get_time", ParticleSystem_Get_time)                                          \
    X("TovixEngine.ParticleSystem::set_time", ParticleSystem_Set_time)                                          \
    X("TovixEngine.ParticleSystem::get_duration", ParticleSystem_Get_duration)                                  \
    X("TovixEngine.ParticleSystem::get_playbackSpeed", ParticleSystem_Get_playbackSpeed)                        \
    X("TovixEngine.ParticleSystem::set_playbackSpeed", ParticleSystem_Set_playbackSpeed)                        \
    X("TovixEngine.ParticleSystem::get_particleCount", ParticleSystem_Get_particleCount)                        \
    X("TovixEngine.ParticleSystem::get_safeCollisionEventSize", ParticleSystem_Get_safeCollisionEventSize)      \
    X("TovixEngine.ParticleSystem::get_enableEmission", ParticleSystem_Get_enableEmission)                      \
    X("TovixEngine.ParticleSystem::set_enableEmission", ParticleSystem_Set_enableEmission)                      \
    X("TovixEngine.ParticleSystem::get_emissionRate", ParticleSystem_Get_emissionRate)                          \
    X("TovixEngine.ParticleSystem::set_emissionRate", ParticleSystem_Set_emissionRate)                          \
    X("TovixEngine.ParticleSystem::get_startSpeed", ParticleSystem_Get_startSpeed)                              \
    X("TovixEngine.ParticleSystem::set_startSpeed", ParticleSystem_Set_startSpeed)                              \
    X("TovixEngine.ParticleSystem::get_startSize", ParticleSystem_Get_startSize)                                \
    X("TovixEngine.ParticleSystem::set_startSize", ParticleSystem_Set_startSize)                                \
    X("TovixEngine.ParticleSystem::INTERNAL_get_startColor", ParticleSystem_CUSTOM_INTERNAL_get_startColor)     \
    X("TovixEngine.ParticleSystem::INTERNAL_set_startColor", ParticleSystem_CUSTOM_INTERNAL_set_startColor)     \
    X("TovixEngine.ParticleSystem::get_startRotation", ParticleSystem_Get_startRotation)                        \
    X("TovixEngine.ParticleSystem::set_startRotation", ParticleSystem_Set_startRotation)                        \
    X("TovixEngine.ParticleSystem::get_startLifetime", ParticleSystem_Get_startLifetime)                        \
    X("TovixEngine.ParticleSystem::set_startLifetime", ParticleSystem_Set_startLifetime)                        \
    X("TovixEngine.ParticleSystem::get_gravityModifier", ParticleSystem_Get_gravityModifier)                    \
    X("TovixEngine.ParticleSystem::set_gravityModifier", ParticleSystem_Set_gravityModifier)                    \
    X("TovixEngine.ParticleSystem::get_maxParticles", ParticleSystem_Get_maxParticles)                          \
    X("TovixEngine.ParticleSystem::set_maxParticles", ParticleSystem_Set_maxParticles)                          \
    X("TovixEngine.ParticleSystem::get_simulationSpace", ParticleSystem_Get_simulationSpace)                    \
    X("TovixEngine.ParticleSystem::set_simulationSpace", ParticleSystem_Set_simulationSpace)                    \
    X("TovixEngine.ParticleSystem::get_randomSeed", ParticleSystem_Get_randomSeed)                              \
    X("TovixEngine.ParticleSystem::set_randomSeed", ParticleSystem_Set_randomSeed)                              \
    X("TovixEngine.ParticleSystem::SetParticles", ParticleSystem_CUSTOM_SetParticles)                           \
    X("TovixEngine.ParticleSystem::GetParticles", ParticleSystem_CUSTOM_GetParticles)                           \
    X("TovixEngine.ParticleSystem::GetCollisionEvents", ParticleSystem_CUSTOM_GetCollisionEvents)               \
    X("TovixEngine.ParticleSystem::Internal_Simulate", ParticleSystem_CUSTOM_Internal_Simulate)                 \
    X("TovixEngine.ParticleSystem::Internal_Play", ParticleSystem_CUSTOM_Internal_Play)                         \
    X("TovixEngine.ParticleSystem::Internal_Stop", ParticleSystem_CUSTOM_Internal_Stop)                         \
    X("TovixEngine.ParticleSystem::Internal_Pause", ParticleSystem_CUSTOM_Internal_Pause)                       \
    X("TovixEngine.ParticleSystem::Internal_Clear", ParticleSystem_CUSTOM_Internal_Clear)                       \
    X("TovixEngine.ParticleSystem::Internal_IsAlive", ParticleSystem_CUSTOM_Internal_IsAlive)                   \
    X("TovixEngine.ParticleSystem::INTERNAL_CALL_Emit", ParticleSystem_CUSTOM_INTERNAL_CALL_Emit)               \
    X("TovixEngine.ParticleSystem::Internal_Emit", ParticleSystem_CUSTOM_Internal_Emit)                         \
    X("TovixEngine.ParticleSystemRenderer::get_renderMode", ParticleSystemRenderer_Get_renderMode)              \
    X("TovixEngine.ParticleSystemRenderer::set_renderMode", ParticleSystemRenderer_Set_renderMode)              \
    X("TovixEngine.ParticleSystemRenderer::get_lengthScale", ParticleSystemRenderer_Get_lengthScale)            \
    X("TovixEngine.ParticleSystemRenderer::set_lengthScale", ParticleSystemRenderer_Set_lengthScale)            \
    X("TovixEngine.ParticleSystemRenderer::get_velocityScale", ParticleSystemRenderer_Get_velocityScale)        \
    X("TovixEngine.ParticleSystemRenderer::set_velocityScale", ParticleSystemRenderer_Set_velocityScale)        \
    X("TovixEngine.ParticleSystemRenderer::get_cameraVelocityScale", ParticleSystemRenderer_Get_cameraVelocityScale) \
    X("TovixEngine.ParticleSystemRenderer::set_cameraVelocityScale", ParticleSystemRenderer_Set_cameraVelocityScale) \
    X("TovixEngine.ParticleSystemRenderer::get_maxParticleSize", ParticleSystemRenderer_Get_maxParticleSize)    \
    X("TovixEngine.ParticleSystemRenderer::set_maxParticleSize", ParticleSystemRenderer_Set_maxParticleSize)    \
    X("TovixEngine.ParticleSystemRenderer::get_mesh", ParticleSystemRenderer_Get_mesh)                          \
    X("TovixEngine.ParticleSystemRenderer::set_mesh", ParticleSystemRenderer_Set_mesh)

// Turns the list into the table behind RegisterParticleSystemBindingsTable. It stays inside the
// unnamed namespace because the functions it refers to are visible only there.
TOVIX_ICALL_TABLES(ParticleSystemBindings, TOVIX_PARTICLE_SYSTEM_ICALLS)
} // namespace

// The one function here that other code can link to. It has to run before a script makes its first
// particle system call.
void ExportParticleSystemBindings()
{
    RegisterParticleSystemBindingsTable();
}
