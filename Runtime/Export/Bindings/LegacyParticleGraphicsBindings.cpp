// Internal calls of the legacy particle components: TovixEngine.ParticleEmitter,
// ParticleAnimator and ParticleRenderer. Most calls read or write one member;
// the emitter's particle arrays convert between its radians and bytes and the
// scripts' degrees and float colours (SimpleParticle, the managed Particle).
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/GraphicsBindingAreas.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Filters/Particles/LegacyParticleValueLimits.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Lets scripts read and change the three legacy particle components through Mono internal calls. A
// call checks its thread and typically tests its float input, resolves the script object to the
// native component with GetRefOrRaise and uses a member of it. Simple properties are stamped out
// by macros, while arrays, emission and simulation are written out by hand. The table near the end
// pairs managed names with these functions, and ExportLegacyParticleGraphicsBindings registers it.
// No state is kept here between calls: it lives in the components.
typedef ReadOnlyScriptingObjectOfType<ParticleEmitter> EmitterArg;
typedef ReadOnlyScriptingObjectOfType<ParticleAnimator> AnimatorArg;
typedef ReadOnlyScriptingObjectOfType<ParticleRenderer> RendererArg;

// The argument record of Emit3, passed by reference, fields in this order.
struct MonoInternalEmitParticleArguments
{
    // The fields lie without gaps: position at byte 0, velocity at 12, size at 24, energy at 28,
    // colour at 32, rotation at 48 and angular velocity at 52. Emit3 reads the script's memory
    // through this struct directly, with no conversion step that could hide a mismatch.
    Vector3f position;
    Vector3f velocity;
    float size;
    float energy;
    // Four floats here; Emit3 turns them into the emitter's byte colour.
    ColorRGBAf color;
    float rotation;        // degrees
    float angularVelocity; // degrees per second
};
// 3 + 3 + 1 + 1 + 4 + 1 + 1 = 14 fields of 4 bytes make 56. The test sees only the total, so
// swapping two floats would still compile and would mix up their values.
static_assert(sizeof(MonoInternalEmitParticleArguments) == 56, "fourteen 32-bit fields");

const CommonScriptingClasses& Common()
{
    // Asks the scripting manager on each use, so no class handle is held in this file between
    // calls.
    return GetScriptingManager().GetCommonClasses();
}

// The element stride of a managed value array, as the runtime lays it out;
// 0 (with an error) when it cannot hold the native record.
int ValueStride(MonoClass* elementClass, size_t nativeSize, const char* what)
{
    // A class that was not found gives a stride of 0, which fails the next test and is reported
    // there with 0 bytes, instead of being passed to the runtime as null.
    const int stride = elementClass != nullptr ? scripting_class_array_element_size(elementClass) : 0;
    // A larger stride is accepted, because the callers step by the stride and copy only the native
    // size. The size is cast to int to keep the comparison signed: against a size_t, a negative
    // stride would turn into a huge number and pass.
    if (stride < int(nativeSize))
    {
        ErrorString(Format("The managed %s has %d bytes where %d are needed", what, stride, int(nativeSize)).c_str());
        return 0;
    }
    return stride;
}

// ---- ParticleEmitter

#define TOVIX_EMITTER_BOOL(Name, name, Getter, Setter)                          \
    ScriptingBool ParticleEmitter_Get_Custom_Prop##Name(EmitterArg self)        \
    {                                                                           \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                                \
        return GetRefOrRaise(self).Getter();                                    \
    }                                                                           \
    void ParticleEmitter_Set_Custom_Prop##Name(EmitterArg self, ScriptingBool value) \
    {                                                                           \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                                \
        GetRefOrRaise(self).Setter(value != 0);                                 \
    }

// Each float and vector is refused beyond its bound (LegacyParticleValueLimits.h),
// the old value kept. Energies and emission rates only need to be finite:
// the emitter holds energies to 1e20 s and counts to its cap.
#define TOVIX_EMITTER_FLOAT(Name, name, Getter, Setter, limit)                  \
    float ParticleEmitter_Get_Custom_Prop##Name(EmitterArg self)                \
    {                                                                           \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                                \
        return GetRefOrRaise(self).Getter();                                    \
    }                                                                           \
    void ParticleEmitter_Set_Custom_Prop##Name(EmitterArg self, float value)    \
    {                                                                           \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                                \
        RequireFiniteWithin("ParticleEmitter." #name, value, limit);            \
        GetRefOrRaise(self).Setter(value);                                      \
    }

// Defines the getter and setter of one vector property. The name is pasted into both function
// names and into the thread check's text, so it must be spelled as in the registration table.
// Vectors travel by reference in both directions, which is why the getter returns void and fills
// its argument. The setter tests the value before it resolves the emitter, so a refused vector
// changes nothing.
#define TOVIX_EMITTER_VECTOR(name, Getter, Setter)                                         \
    void ParticleEmitter_CUSTOM_INTERNAL_get_##name(EmitterArg self, Vector3f& value)      \
    {                                                                                      \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_" #name);                                  \
        value = GetRefOrRaise(self).Getter();                                              \
    }                                                                                      \
    void ParticleEmitter_CUSTOM_INTERNAL_set_##name(EmitterArg self, const Vector3f& value) \
    {                                                                                      \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_" #name);                                  \
        RequireFiniteWithin("ParticleEmitter." #name, value, kMaxLegacyParticleSetting);   \
        GetRefOrRaise(self).Setter(value);                                                 \
    }

// Used as a limit, the largest finite float turns the range check into a plain finiteness check:
// 3e38 passes, while infinity and NaN do not. The renderer's uvAnimationCycles uses it too.
const float kAnyFinite = std::numeric_limits<float>::max();

// Each line below expands to a getter and a setter. This one yields
// ParticleEmitter_Get_Custom_PropEmit and ParticleEmitter_Set_Custom_PropEmit, the names the
// registration table refers to, so a new property needs a line here and two rows there.
TOVIX_EMITTER_BOOL(Emit, emit, IsEmitting, SetEmit)
TOVIX_EMITTER_BOOL(Enabled, enabled, GetEnabled, SetEnabled)
TOVIX_EMITTER_FLOAT(MinSize, minSize, GetMinSize, SetMinSize, kMaxLegacyParticleSize)
TOVIX_EMITTER_FLOAT(MaxSize, maxSize, GetMaxSize, SetMaxSize, kMaxLegacyParticleSize)
TOVIX_EMITTER_FLOAT(MinEnergy, minEnergy, GetMinEnergy, SetMinEnergy, kAnyFinite)
TOVIX_EMITTER_FLOAT(MaxEnergy, maxEnergy, GetMaxEnergy, SetMaxEnergy, kAnyFinite)
TOVIX_EMITTER_FLOAT(MinEmission, minEmission, GetMinEmission, SetMinEmission, kAnyFinite)
TOVIX_EMITTER_FLOAT(MaxEmission, maxEmission, GetMaxEmission, SetMaxEmission, kAnyFinite)
TOVIX_EMITTER_FLOAT(EmitterVelocityScale, emitterVelocityScale, GetEmitterVelocityScale, SetEmitterVelocityScale,
                    kMaxLegacyParticleSetting)
TOVIX_EMITTER_VECTOR(worldVelocity, GetWorldVelocity, SetWorldVelocity)
TOVIX_EMITTER_VECTOR(localVelocity, GetLocalVelocity, SetLocalVelocity)
TOVIX_EMITTER_VECTOR(rndVelocity, GetRndVelocity, SetRndVelocity)
TOVIX_EMITTER_BOOL(UseWorldSpace, useWorldSpace, GetUseWorldSpace, SetUseWorldSpace)
TOVIX_EMITTER_BOOL(RndRotation, rndRotation, GetRndRotation, SetRndRotation)
TOVIX_EMITTER_FLOAT(AngularVelocity, angularVelocity, GetAngularVelocity, SetAngularVelocity, kMaxLegacyParticleSetting)
TOVIX_EMITTER_FLOAT(RndAngularVelocity, rndAngularVelocity, GetRndAngularVelocity, SetRndAngularVelocity, kMaxLegacyParticleSetting)
#undef TOVIX_EMITTER_BOOL
#undef TOVIX_EMITTER_FLOAT
#undef TOVIX_EMITTER_VECTOR

// A new array of every live particle, from particle 0 on.
MonoArray* ParticleEmitter_Get_Custom_PropParticles(EmitterArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_particles");
    // Resolved before anything is allocated, so a destroyed emitter raises with nothing to clean
    // up.
    const ParticleEmitter& emitter = GetRefOrRaise(self);
    MonoClass* elementClass = Common().particle;
    const int stride = ValueStride(elementClass, sizeof(SimpleParticle), "Particle");
    // When the managed class cannot hold the record the script gets null, with the error already
    // logged by ValueStride. An emitter without particles gives an empty array instead.
    if (stride == 0)
        return nullptr;
    const int count = emitter.GetParticleCount();
    MonoArray* array = scripting_array_new(elementClass, stride, uintptr_t(count));
    // Leaves before the address of element 0 is taken, since an empty array has no such element.
    if (count == 0)
        return array;
    // The particles are read into a tightly packed buffer first, because the managed elements may
    // lie further apart than the native records.
    std::vector<SimpleParticle> copies(static_cast<size_t>(count));
    // The conversion to the scripts' units is finished after this call: from here on bytes are
    // only moved.
    emitter.ReadParticles(copies.data(), 0, count);
    char* elements = static_cast<char*>(scripting_array_element_ptr(array, 0, stride));
    // Element i starts at i times the stride. If the record took 40 bytes and the stride were 44,
    // particle 3 would go from byte 120 of the buffer to byte 132 of the array. The product is
    // formed in size_t, so a large array cannot overflow an int.
    for (int i = 0; i < count; ++i)
        std::memcpy(elements + size_t(i) * size_t(stride), &copies[size_t(i)], sizeof(SimpleParticle));
    return array;
}

// Replaces every particle with the array's (null counts as empty).
void ParticleEmitter_Set_Custom_PropParticles(EmitterArg self, MonoArray* value)
{
    TOVIX_BINDING_MAIN_THREAD("set_particles");
    ParticleEmitter& emitter = GetRefOrRaise(self);
    // Null gets length 0 here, so that everything below treats it as an empty array and never
    // passes it to the runtime.
    const uintptr_t length = value != nullptr ? scripting_array_length_safe(value) : 0;
    // The stride is looked up only when there are elements to copy, so clearing the emitter with
    // null or an empty array works even if the managed class is unusable.
    const int stride = length != 0 ? ValueStride(Common().particle, sizeof(SimpleParticle), "Particle") : 0;
    // Returning here leaves the emitter's present particles as they were.
    if (length != 0 && stride == 0)
        return;
    // The emitter logs and keeps the first kMaxParticleCount; copying one
    // more than that still lets it see that the array was too long.
    const size_t copied = size_t(std::min<uintptr_t>(length, uintptr_t(kMaxParticleCount) + 1));
    std::vector<SimpleParticle> particles(copied);
    // With nothing to copy, value may be null, so its element pointer must not be taken.
    if (copied != 0)
    {
        const char* elements = static_cast<const char*>(scripting_array_element_ptr(value, 0, stride));
        for (size_t i = 0; i < copied; ++i)
            std::memcpy(&particles[i], elements + i * size_t(stride), sizeof(SimpleParticle));
    }
    // Called for an empty array as well: a count of 0 is what removes the old particles. The
    // elements were copied byte for byte, so the buffer still holds the scripts' units and the
    // emitter has to convert them.
    emitter.WriteParticles(particles.data(), int(copied));
}

int ParticleEmitter_Get_Custom_PropParticleCount(EmitterArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_particleCount");
    // The same count that sizes the array returned by get_particles.
    return GetRefOrRaise(self).GetParticleCount();
}

void ParticleEmitter_CUSTOM_INTERNAL_CALL_ClearParticles(EmitterArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_ClearParticles");
    GetRefOrRaise(self).ClearParticles();
}

// Emits count particles at once, as if no time had passed.
void ParticleEmitter_CUSTOM_Emit2(EmitterArg self, int count)
{
    TOVIX_BINDING_MAIN_THREAD("Emit2");
    ParticleEmitter& emitter = GetRefOrRaise(self);
    // The emitter's position is reset before the emission, so that the burst does not depend on
    // where the emitter stood at an earlier step.
    emitter.ResetEmitterPos();
    // A step of zero length has no finite inverse: a plain 1.0f / 0.0f would give infinity, so the
    // value comes from the time manager's helper. The count is widened to the 64 bits that are
    // passed to Emit.
    emitter.Emit(int64_t(count), TimeManager::CalcInvDeltaTime(0.0f));
}

// The particle's values go through the settings' bounds, its position
// through the transform's: a velocity of float.MaxValue made the particle's
// position and the renderer's bounds infinite within a frame.
void ParticleEmitter_CUSTOM_Emit3(EmitterArg self, const MonoInternalEmitParticleArguments& arguments)
{
    TOVIX_BINDING_MAIN_THREAD("Emit3");
    // All the checks run before the emitter is resolved, so one refused value means that no
    // particle is emitted at all.
    RequireFiniteWithin("ParticleEmitter.Emit: position", arguments.position, kMaxTransformComponent);
    RequireFiniteWithin("ParticleEmitter.Emit: velocity", arguments.velocity, kMaxLegacyParticleSetting);
    RequireFiniteWithin("ParticleEmitter.Emit: size", arguments.size, kMaxLegacyParticleSize);
    // Needs only to be finite, as an angle may run over many turns: 7200 degrees is twenty full
    // turns and is accepted.
    RequireFinite("ParticleEmitter.Emit: rotation", arguments.rotation);
    RequireFiniteWithin("ParticleEmitter.Emit: angularVelocity", arguments.angularVelocity, kMaxLegacyParticleSetting);
    // Rotation and angular velocity are passed on in degrees; nothing is converted to radians in
    // this function. Only the colour changes its form, from floats to bytes.
    GetRefOrRaise(self).Emit(arguments.position, arguments.velocity, arguments.size, arguments.energy,
                             ParticleColorToBytes(arguments.color), arguments.rotation, arguments.angularVelocity);
}

// A NaN step left the emission remainder NaN for good; a negative one would
// age the particles backwards.
void ParticleEmitter_CUSTOM_Simulate(EmitterArg self, float deltaTime)
{
    TOVIX_BINDING_MAIN_THREAD("Simulate");
    // Must stay beside the sign test below: NaN < 0 is false, so a NaN step would get past that
    // test alone.
    RequireFinite("ParticleEmitter.Simulate: deltaTime", deltaTime);
    // Zero is accepted. The raise is not followed by a return, so the code relies on it never
    // coming back: otherwise the negative step would reach the update.
    if (deltaTime < 0.0f)
        Scripting::RaiseArgumentException("ParticleEmitter.Simulate: deltaTime must not be negative");
    // The step runs inside this call, so the script sees the particles already advanced when
    // Simulate returns.
    GetRefOrRaise(self).UpdateParticleSystem(deltaTime);
}

// ---- ParticleAnimator

ScriptingBool ParticleAnimator_Get_Custom_PropDoesAnimateColor(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_doesAnimateColor");
    return GetRefOrRaise(self).GetDoesAnimateColor();
}

void ParticleAnimator_Set_Custom_PropDoesAnimateColor(AnimatorArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_doesAnimateColor");
    // Any nonzero value from the script counts as true, not just 1.
    GetRefOrRaise(self).SetDoesAnimateColor(value != 0);
}

// The animator's counterpart of the emitter's vector macro. It differs in the argument type and in
// the member name that the check reports; the bound is fixed inside the macro, so it has no limit
// parameter.
#define TOVIX_ANIMATOR_VECTOR(name, Getter, Setter)                                          \
    void ParticleAnimator_CUSTOM_INTERNAL_get_##name(AnimatorArg self, Vector3f& value)      \
    {                                                                                        \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_" #name);                                    \
        value = GetRefOrRaise(self).Getter();                                                \
    }                                                                                        \
    void ParticleAnimator_CUSTOM_INTERNAL_set_##name(AnimatorArg self, const Vector3f& value) \
    {                                                                                        \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_" #name);                                    \
        RequireFiniteWithin("ParticleAnimator." #name, value, kMaxLegacyParticleSetting);    \
        GetRefOrRaise(self).Setter(value);                                                   \
    }

// Name supplies the capitalised part of the function names and name the script's spelling, used in
// the thread check and in the check of the value. Unlike the emitter's float macro it takes no
// limit, so a large finite value goes to the setter as given.
#define TOVIX_ANIMATOR_FLOAT(Name, name, Getter, Setter)                         \
    float ParticleAnimator_Get_Custom_Prop##Name(AnimatorArg self)               \
    {                                                                            \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                                 \
        return GetRefOrRaise(self).Getter();                                     \
    }                                                                            \
    void ParticleAnimator_Set_Custom_Prop##Name(AnimatorArg self, float value)   \
    {                                                                            \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                                 \
        RequireFinite("ParticleAnimator." #name, value);                         \
        GetRefOrRaise(self).Setter(value);                                       \
    }

// Forces and axes are refused beyond kMaxLegacyParticleSetting. Growth and
// damping only need to be finite: the step holds the damping to 0 ... 1 and
// a grown size to kMaxLegacyParticleSize.
TOVIX_ANIMATOR_VECTOR(worldRotationAxis, GetWorldRotationAxis, SetWorldRotationAxis)
TOVIX_ANIMATOR_VECTOR(localRotationAxis, GetLocalRotationAxis, SetLocalRotationAxis)
TOVIX_ANIMATOR_FLOAT(SizeGrow, sizeGrow, GetSizeGrow, SetSizeGrow)
TOVIX_ANIMATOR_VECTOR(rndForce, GetRndForce, SetRndForce)
TOVIX_ANIMATOR_VECTOR(force, GetForce, SetForce)
TOVIX_ANIMATOR_FLOAT(Damping, damping, GetDamping, SetDamping)
#undef TOVIX_ANIMATOR_VECTOR
#undef TOVIX_ANIMATOR_FLOAT

ScriptingBool ParticleAnimator_Get_Custom_PropAutodestruct(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_autodestruct");
    // Written out as 1 or 0, so the script receives exactly one of these two values.
    return GetRefOrRaise(self).GetAutodestruct() ? 1 : 0;
}

void ParticleAnimator_Set_Custom_PropAutodestruct(AnimatorArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_autodestruct");
    GetRefOrRaise(self).SetAutodestruct(value != 0);
}

MonoArray* ParticleAnimator_Get_Custom_PropColorAnimation(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_colorAnimation");
    const ParticleAnimator& animator = GetRefOrRaise(self);
    // A fixed array on the stack: the animator has a constant number of keys, so no length has to
    // be asked for and nothing has to be freed.
    ColorRGBAf colors[ParticleAnimator::kColorKeys];
    animator.GetColorAnimation(colors);
    MonoArray* array = scripting_array_new(Common().color, sizeof(ColorRGBAf), ParticleAnimator::kColorKeys);
    // One block copy covers all the keys: five colours of four floats are 5 x 16 = 80 bytes.
    // sizeof(colors) gives that total only while colors is a true array; for a pointer it would
    // give the pointer's size. The copy also needs the managed Color to have the same layout as
    // ColorRGBAf.
    std::memcpy(scripting_array_element_ptr(array, 0, sizeof(ColorRGBAf)), colors, sizeof(colors));
    return array;
}

// The array is checked before the animator is resolved.
void ParticleAnimator_Set_Custom_PropColorAnimation(AnimatorArg self, MonoArray* value)
{
    TOVIX_BINDING_MAIN_THREAD("set_colorAnimation");
    // The raise has to leave the function, because the next statement asks the array for its
    // length.
    if (value == nullptr)
        Scripting::RaiseNullObject(nullptr);
    // Four or six colours are refused like any other wrong length; there is no padding or cutting.
    // The 5 in the message is fixed text, so it has to be changed by hand together with
    // kColorKeys.
    if (scripting_array_length_safe(value) != uintptr_t(ParticleAnimator::kColorKeys))
        Scripting::RaiseMonoException(" Array needs to contain exactly 5 Colors for colorAnimation.");
    ParticleAnimator& animator = GetRefOrRaise(self);
    ColorRGBAf colors[ParticleAnimator::kColorKeys];
    // Copies a fixed number of bytes whatever the array's length, which is why the exact length
    // test has to come first.
    std::memcpy(colors, scripting_array_element_ptr(value, 0, sizeof(ColorRGBAf)), sizeof(colors));
    // The keys are handed over together, so a refused array never leaves a mixture of old and new
    // colours.
    animator.SetColorAnimation(colors);
}

// ---- ParticleRenderer

// Scales and sizes go into every billboard's corners: a NaN or infinity is
// refused, the old value kept, and so is a value beyond the settings' bound
// (a velocity scale of 3e38 stretched every billboard to infinity). The
// animation's cycles only need to be finite: the frame count is saturated.
inline void CheckRendererValue(const char* member, float value, float limit) { RequireFiniteWithin(member, value, limit); }
// Chosen by overload for the int properties, for which nothing is checked at this point. Without
// it an int would convert to float and be held to the limit of 0.0f in its row, so a tile count of
// 4 would be refused.
inline void CheckRendererValue(const char*, int, float) {}

// Type does two jobs: it is the type the script passes and gets back, and it selects the
// CheckRendererValue overload. The check comes before the renderer is resolved, so a refused value
// leaves the renderer alone.
#define TOVIX_RENDERER_VALUE(Name, name, Type, Getter, Setter, limit)            \
    Type ParticleRenderer_Get_Custom_Prop##Name(RendererArg self)                \
    {                                                                            \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                                 \
        return GetRefOrRaise(self).Getter();                                     \
    }                                                                            \
    void ParticleRenderer_Set_Custom_Prop##Name(RendererArg self, Type value)    \
    {                                                                            \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                                 \
        CheckRendererValue("ParticleRenderer." #name, value, limit);             \
        GetRefOrRaise(self).Setter(value);                                       \
    }

// The 0.0f in the int rows only fills the parameter and is never read. A row changed from int to
// float needs a real limit, or the check would accept nothing but zero.
TOVIX_RENDERER_VALUE(ParticleRenderMode, particleRenderMode, int, GetRenderMode, SetRenderMode, 0.0f)
TOVIX_RENDERER_VALUE(LengthScale, lengthScale, float, GetLengthScale, SetLengthScale, kMaxLegacyParticleSetting)
TOVIX_RENDERER_VALUE(VelocityScale, velocityScale, float, GetVelocityScale, SetVelocityScale, kMaxLegacyParticleSetting)
TOVIX_RENDERER_VALUE(CameraVelocityScale, cameraVelocityScale, float, GetCameraVelocityScale, SetCameraVelocityScale,
                     kMaxLegacyParticleSetting)
TOVIX_RENDERER_VALUE(MaxParticleSize, maxParticleSize, float, GetMaxParticleSize, SetMaxParticleSize, kMaxLegacyParticleSetting)
TOVIX_RENDERER_VALUE(UvAnimationXTile, uvAnimationXTile, int, GetUVAnimationXTile, SetUVAnimationXTile, 0.0f)
TOVIX_RENDERER_VALUE(UvAnimationYTile, uvAnimationYTile, int, GetUVAnimationYTile, SetUVAnimationYTile, 0.0f)
TOVIX_RENDERER_VALUE(UvAnimationCycles, uvAnimationCycles, float, GetUVAnimationCycles, SetUVAnimationCycles, kAnyFinite)
#undef TOVIX_RENDERER_VALUE

MonoArray* ParticleRenderer_Get_Custom_PropUvTiles(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_uvTiles");
    // A reference to the renderer's own list, not a copy; the elements are copied into the managed
    // array below.
    const dynamic_array<Rectf>& frames = GetRefOrRaise(self).GetUVFrames();
    MonoArray* array = scripting_array_new(Common().rect, sizeof(Rectf), frames.size());
    // Without frames the script gets an empty array, not null, and element 0 is not addressed
    // because it does not exist.
    if (!frames.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Rectf)), frames.data(), frames.size() * sizeof(Rectf));
    return array;
}

// The array is checked before the renderer is resolved.
void ParticleRenderer_Set_Custom_PropUvTiles(RendererArg self, MonoArray* value)
{
    TOVIX_BINDING_MAIN_THREAD("set_uvTiles");
    // Null is an error here, unlike in the emitter's particle setter, where it clears. To remove
    // the frames a script passes an empty array.
    if (value == nullptr)
        Scripting::RaiseNullObject(nullptr);
    ParticleRenderer& renderer = GetRefOrRaise(self);
    const uintptr_t length = scripting_array_length_safe(value);
    // Every frame's corners become texture coordinates of every billboard:
    // checked in the script's array, before anything is copied or stored.
    if (length != 0)
    {
        // Points straight into the script's array, so the test needs no memory of its own.
        const Rectf* given = static_cast<const Rectf*>(scripting_array_element_ptr(value, 0, sizeof(Rectf)));
        // The four numbers of a rectangle are packed into one vector so that a single check covers
        // them. One bad number at any index refuses the whole array, and the renderer keeps its
        // old frames.
        for (uintptr_t i = 0; i < length; ++i)
            RequireFinite("ParticleRenderer.uvTiles", Vector4f(given[i].x, given[i].y, given[i].width, given[i].height));
    }
    // Allocated after the last check that can raise: a Mono exception would pass over this
    // vector's destructor and leak its memory.
    std::vector<Rectf> frames(length);
    if (length != 0)
        std::memcpy(frames.data(), scripting_array_element_ptr(value, 0, sizeof(Rectf)), length * sizeof(Rectf));
    // The length is cut to the largest int before the cast. Without that, a length of 3000000000
    // would become -1294967296. An empty array passes a count of 0.
    renderer.SetUVFrames(frames.data(), int(std::min<uintptr_t>(length, 0x7fffffff)));
}

// One row for each internal call: the managed name, then the function behind it. X is a macro
// supplied by the user of the list, so the rows can be expanded in more than one way. Vector
// properties appear under INTERNAL_ names because they are passed by reference, while plain values
// use get_ and set_. Many of the functions exist only through the macros above, so a search for
// their full names finds just these rows.
#define TOVIX_LEGACY_PARTICLE_ICALLS(X)                                                                                  \
    X("TovixEngine.ParticleEmitter::get_emit", ParticleEmitter_Get_Custom_PropEmit)                                      \
    X("TovixEngine.ParticleEmitter::set_emit", ParticleEmitter_Set_Custom_PropEmit)                                      \
    X("TovixEngine.ParticleEmitter::get_enabled", ParticleEmitter_Get_Custom_PropEnabled)                                \
    X("TovixEngine.ParticleEmitter::set_enabled", ParticleEmitter_Set_Custom_PropEnabled)                                \
    X("TovixEngine.ParticleEmitter::get_minSize", ParticleEmitter_Get_Custom_PropMinSize)                                \
    X("TovixEngine.ParticleEmitter::set_minSize", ParticleEmitter_Set_Custom_PropMinSize)                                \
    X("TovixEngine.ParticleEmitter::get_maxSize", ParticleEmitter_Get_Custom_PropMaxSize)                                \
    X("TovixEngine.ParticleEmitter::set_maxSize", ParticleEmitter_Set_Custom_PropMaxSize)                                \
    X("TovixEngine.ParticleEmitter::get_minEnergy", ParticleEmitter_Get_Custom_PropMinEnergy)                            \
    X("TovixEngine.ParticleEmitter::set_minEnergy", ParticleEmitter_Set_Custom_PropMinEnergy)                            \
    X("TovixEngine.ParticleEmitter::get_maxEnergy", ParticleEmitter_Get_Custom_PropMaxEnergy)                            \
    X("TovixEngine.ParticleEmitter::set_maxEnergy", ParticleEmitter_Set_Custom_PropMaxEnergy)                            \
    X("TovixEngine.ParticleEmitter::get_minEmission", ParticleEmitter_Get_Custom_PropMinEmission)                        \
    X("TovixEngine.ParticleEmitter::set_minEmission", ParticleEmitter_Set_Custom_PropMinEmission)                        \
    X("TovixEngine.ParticleEmitter::get_maxEmission", ParticleEmitter_Get_Custom_PropMaxEmission)                        \
    X("TovixEngine.ParticleEmitter::set_maxEmission", ParticleEmitter_Set_Custom_PropMaxEmission)                        \
    X("TovixEngine.ParticleEmitter::get_emitterVelocityScale", ParticleEmitter_Get_Custom_PropEmitterVelocityScale)      \
    X("TovixEngine.ParticleEmitter::set_emitterVelocityScale", ParticleEmitter_Set_Custom_PropEmitterVelocityScale)      \
    X("TovixEngine.ParticleEmitter::INTERNAL_get_worldVelocity", ParticleEmitter_CUSTOM_INTERNAL_get_worldVelocity)      \
    X("TovixEngine.ParticleEmitter::INTERNAL_set_worldVelocity", ParticleEmitter_CUSTOM_INTERNAL_set_worldVelocity)      \
    X("TovixEngine.ParticleEmitter::INTERNAL_get_localVelocity", ParticleEmitter_CUSTOM_INTERNAL_get_localVelocity)      \
    X("TovixEngine.ParticleEmitter::INTERNAL_set_localVelocity", ParticleEmitter_CUSTOM_INTERNAL_set_localVelocity)      \
    X("TovixEngine.ParticleEmitter::INTERNAL_get_rndVelocity", ParticleEmitter_CUSTOM_INTERNAL_get_rndVelocity)          \
    X("TovixEngine.ParticleEmitter::INTERNAL_set_rndVelocity", ParticleEmitter_CUSTOM_INTERNAL_set_rndVelocity)          \
    X("TovixEngine.ParticleEmitter::get_useWorldSpace", ParticleEmitter_Get_Custom_PropUseWorldSpace)                    \
    X("TovixEngine.ParticleEmitter::set_useWorldSpace", ParticleEmitter_Set_Custom_PropUseWorldSpace)                    \
    X("TovixEngine.ParticleEmitter::get_rndRotation", ParticleEmitter_Get_Custom_PropRndRotation)                        \
    X("TovixEngine.ParticleEmitter::set_rndRotation", ParticleEmitter_Set_Custom_PropRndRotation)                        \
    X("TovixEngine.ParticleEmitter::get_angularVelocity", ParticleEmitter_Get_Custom_PropAngularVelocity)                \
    X("TovixEngine.ParticleEmitter::set_angularVelocity", ParticleEmitter_Set_Custom_PropAngularVelocity)                \
    X("TovixEngine.ParticleEmitter::get_rndAngularVelocity", ParticleEmitter_Get_Custom_PropRndAngularVelocity)          \
    X("TovixEngine.ParticleEmitter::set_rndAngularVelocity", ParticleEmitter_Set_Custom_PropRndAngularVelocity)          \
    X("TovixEngine.ParticleEmitter::get_particles", ParticleEmitter_Get_Custom_PropParticles)                            \
    X("TovixEngine.ParticleEmitter::set_particles", ParticleEmitter_Set_Custom_PropParticles)                            \
    X("TovixEngine.ParticleEmitter::get_particleCount", ParticleEmitter_Get_Custom_PropParticleCount)                    \
    X("TovixEngine.ParticleEmitter::INTERNAL_CALL_ClearParticles", ParticleEmitter_CUSTOM_INTERNAL_CALL_ClearParticles)  \
    X("TovixEngine.ParticleEmitter::Emit2", ParticleEmitter_CUSTOM_Emit2)                                                \
    X("TovixEngine.ParticleEmitter::Emit3", ParticleEmitter_CUSTOM_Emit3)                                                \
    X("TovixEngine.ParticleEmitter::Simulate", ParticleEmitter_CUSTOM_Simulate)                                          \
    X("TovixEngine.ParticleAnimator::get_doesAnimateColor", ParticleAnimator_Get_Custom_PropDoesAnimateColor)            \
    X("TovixEngine.ParticleAnimator::set_doesAnimateColor", ParticleAnimator_Set_Custom_PropDoesAnimateColor)            \
    X("TovixEngine.ParticleAnimator::INTERNAL_get_worldRotationAxis", ParticleAnimator_CUSTOM_INTERNAL_get_worldRotationAxis) \
    X("TovixEngine.ParticleAnimator::INTERNAL_set_worldRotationAxis", ParticleAnimator_CUSTOM_INTERNAL_set_worldRotationAxis) \
    X("TovixEngine.ParticleAnimator::INTERNAL_get_localRotationAxis", ParticleAnimator_CUSTOM_INTERNAL_get_localRotationAxis) \
    X("TovixEngine.ParticleAnimator::INTERNAL_set_localRotationAxis", ParticleAnimator_CUSTOM_INTERNAL_set_localRotationAxis) \
    X("TovixEngine.ParticleAnimator::get_sizeGrow", ParticleAnimator_Get_Custom_PropSizeGrow)                            \
    X("TovixEngine.ParticleAnimator::set_sizeGrow", ParticleAnimator_Set_Custom_PropSizeGrow)                            \
    X("TovixEngine.ParticleAnimator::INTERNAL_get_rndForce", ParticleAnimator_CUSTOM_INTERNAL_get_rndForce)              \
    X("TovixEngine.ParticleAnimator::INTERNAL_set_rndForce", ParticleAnimator_CUSTOM_INTERNAL_set_rndForce)              \
    X("TovixEngine.ParticleAnimator::INTERNAL_get_force", ParticleAnimator_CUSTOM_INTERNAL_get_force)                    \
    X("TovixEngine.ParticleAnimator::INTERNAL_set_force", ParticleAnimator_CUSTOM_INTERNAL_set_force)                    \
    X("TovixEngine.ParticleAnimator::get_damping", ParticleAnimator_Get_Custom_PropDamping)                              \
    X("TovixEngine.ParticleAnimator::set_damping", ParticleAnimator_Set_Custom_PropDamping)                              \
    X("TovixEngine.ParticleAnimator::get_autodestruct", ParticleAnimator_Get_Custom_PropAutodestruct)                    \
    X("TovixEngine.ParticleAnimator::set_autodestruct", ParticleAnimator_Set_Custom_PropAutodestruct)                    \
    X("TovixEngine.ParticleAnimator::get_colorAnimation", ParticleAnimator_Get_Custom_PropColorAnimation)                \
    X("TovixEngine.ParticleAnimator::set_colorAnimation", ParticleAnimator_Set_Custom_PropColorAnimation)                \
    X("TovixEngine.ParticleRenderer::get_particleRenderMode", ParticleRenderer_Get_Custom_PropParticleRenderMode)        \
    X("TovixEngine.ParticleRenderer::set_particleRenderMode", ParticleRenderer_Set_Custom_PropParticleRenderMode)        \
    X("TovixEngine.ParticleRenderer::get_lengthScale", ParticleRenderer_Get_Custom_PropLengthScale)                      \
    X("TovixEngine.ParticleRenderer::set_lengthScale", ParticleRenderer_Set_Custom_PropLengthScale)                      \
    X("TovixEngine.ParticleRenderer::get_velocityScale", ParticleRenderer_Get_Custom_PropVelocityScale)                  \
    X("TovixEngine.ParticleRenderer::set_velocityScale", ParticleRenderer_Set_Custom_PropVelocityScale)                  \
    X("TovixEngine.ParticleRenderer::get_cameraVelocityScale", ParticleRenderer_Get_Custom_PropCameraVelocityScale)      \
    X("TovixEngine.ParticleRenderer::set_cameraVelocityScale", ParticleRenderer_Set_Custom_PropCameraVelocityScale)      \
    X("TovixEngine.ParticleRenderer::get_maxParticleSize", ParticleRenderer_Get_Custom_PropMaxParticleSize)              \
    X("TovixEngine.ParticleRenderer::set_maxParticleSize", ParticleRenderer_Set_Custom_PropMaxParticleSize)              \
    X("TovixEngine.ParticleRenderer::get_uvAnimationXTile", ParticleRenderer_Get_Custom_PropUvAnimationXTile)            \
    X("TovixEngine.ParticleRenderer::set_uvAnimationXTile", ParticleRenderer_Set_Custom_PropUvAnimationXTile)            \
    X("TovixEngine.ParticleRenderer::get_uvAnimationYTile", ParticleRenderer_Get_Custom_PropUvAnimationYTile)            \
    X("TovixEngine.ParticleRenderer::set_uvAnimationYTile", ParticleRenderer_Set_Custom_PropUvAnimationYTile)            \
    X("TovixEngine.ParticleRenderer::get_uvAnimationCycles", ParticleRenderer_Get_Custom_PropUvAnimationCycles)          \
    X("TovixEngine.ParticleRenderer::set_uvAnimationCycles", ParticleRenderer_Set_Custom_PropUvAnimationCycles)          \
    X("TovixEngine.ParticleRenderer::get_uvTiles", ParticleRenderer_Get_Custom_PropUvTiles)                              \
    X("TovixEngine.ParticleRenderer::set_uvTiles", ParticleRenderer_Set_Custom_PropUvTiles)

// The first argument becomes part of the name of the function called below,
// RegisterLegacyParticleGraphicsBindingsTable, so the two have to be renamed together.
TOVIX_ICALL_TABLES(LegacyParticleGraphicsBindings, TOVIX_LEGACY_PARTICLE_ICALLS)
} // namespace

// The way into this file from outside, as everything else sits in the unnamed namespace.
// ExportGraphicsBindings calls it fifth, after the text meshes and before the line and trail
// renderers.
void ExportLegacyParticleGraphicsBindings()
{
    RegisterLegacyParticleGraphicsBindingsTable();
}
