// Internal calls of the managed Animator and AnimationInfo. Each checks the
// thread, resolves the Animator (NullReferenceException when it is gone),
// converts its arguments and calls one Animator operation (the layer, state,
// humanoid, culling and recording calls are in
// AnimatorStateAndHumanoidBindings.cpp).
//
// A raise unwinds into the script without running destructors: every call
// resolves its Animator before it makes a string or a list, and raises
// nothing once one exists.
#include "Runtime/Animation/ScriptBindings/AnimatorStateAndHumanoidBindings.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationValueLimits.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/ScriptingStringToCRC32.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"

#include <cmath>
#include <string>

namespace
{
// The aliases name the class that each asset setter below expects from its managed argument, so
// the signatures of set_avatar and set_runtimeAnimatorController stay short.
typedef ReadOnlyScriptingObjectOfType<Avatar> AvatarArg;
typedef ReadOnlyScriptingObjectOfType<RuntimeAnimatorController> ControllerArg;

// String calls turn the name into its CRC32 here and then share the Animator operations of the ID
// calls: SetFloatString("Speed", 1) and SetFloatID(StringToHash("Speed"), 1) both reach
// Animator::SetFloat with the same id. Two names with equal CRC32 are therefore one and the same
// parameter to these calls.
int HashOf(ICallString name)
{
    // The cast keeps the bits and gives the signed type that the ID calls take. A CRC with its top
    // bit set comes out negative, for example 0xFFFFFFFF becomes -1, so a negative id is an
    // ordinary id and must not be used as a "not found" marker.
    return int(ScriptingStringToCRC32(name));
}

// Composes the warning of a failed parameter call (nothing is logged). The
// Animator is resolved again first, so the raise comes before the name's text
// exists.
void ValidateName(AnimatorArg self, GetSetValueResult result, ICallString name)
{
    // Kept as a statement of its own. Before C++17 the order of the object expression and the
    // arguments of a call is unspecified, so GetRefOrRaise(self).ValidateParameterString(result,
    // name.AsUTF8()) could build the text first and then lose it to a raise.
    Animator& animator = GetRefOrRaise(self);
    // The text is alive until this full expression ends, so a raise from inside
    // ValidateParameterString would skip its cleanup. Keep that method free of raises.
    animator.ValidateParameterString(result, name.AsUTF8());
}

// Counterpart of ValidateName for the calls that got a number. There is no text to convert, so
// nothing is lost if resolving the Animator raises, and a single expression is enough.
void ValidateID(AnimatorArg self, GetSetValueResult result, int id)
{
    GetRefOrRaise(self).ValidateParameterID(result, id);
}

// The target is a parameter value; the damp and delta times may be anything
// finite (the damp keeps its result between the stored value and the target).
void RequireDampArguments(float value, float dampTime, float deltaTime)
{
    // The order decides which argument is reported when several are bad: with NaN for both value
    // and dampTime, the value is the one refused. The limits are the same as those of the undamped
    // SetFloat, so damping opens no way to a larger target.
    RequireFiniteInRange("Animator.SetFloat", value, -kMaxAnimatorParameter, kMaxAnimatorParameter);
    // Tests for finiteness alone, so 0 or -1 passes and is left for SetFloatDamp to interpret,
    // while NaN and infinity are stopped. A NaN in the damping arithmetic could end up as the
    // stored value, which is where the next damped call starts.
    RequireFinite("Animator.SetFloat: dampTime", dampTime);
    RequireFinite("Animator.SetFloat: deltaTime", deltaTime);
}

// ---- AnimationInfo ---------------------------------------------------------

MonoObject* AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(int instanceID)
{
    TOVIX_BINDING_MAIN_THREAD("ClipInstanceToScriptingObject");
    // Instance ID 0 means "no object", so the script gets null without a lookup.
    if (instanceID == 0)
        return nullptr;
    // Only a clip: the managed result is typed AnimationClip.
    return Scripting::ScriptingWrapperFor(
        scripting_detail::ResolveInstanceIDOfClass(instanceID, ClassID(AnimationClip)));
}

// ---- name hashes and parameters ----------------------------------------------

int Animator_CUSTOM_StringToHash(ICallString name)
{
    // The result depends on the name alone and no Animator takes part, so a script can compute the
    // id once, keep it and use it with several Animators.
    return HashOf(name);
}

// Parameter calls come in pairs, String and ID, that differ in how the id is obtained and in which
// Validate function handles a failure. A change to one of a pair normally belongs in the other
// too.
void Animator_CUSTOM_SetFloatString(AnimatorArg self, ICallString name, float value)
{
    TOVIX_BINDING_MAIN_THREAD("SetFloatString");
    // Runs before the Animator is looked up, so a refused value is reported even if the Animator
    // is gone as well. NaN has to be stopped here, because a comparison against it is false and it
    // would slip through later range tests.
    RequireFiniteInRange("Animator.SetFloat", value, -kMaxAnimatorParameter, kMaxAnimatorParameter);
    // An unknown name or a wrong parameter type comes back as a result code, not as an exception,
    // so the script carries on after a failed set.
    const GetSetValueResult result = GetRefOrRaise(self).SetFloat(HashOf(name), value);
    // The text of the name is needed for a failure alone. A successful call costs one hash and one
    // Animator lookup, while a failing one resolves the Animator a second time inside
    // ValidateName.
    if (result != kGetSetSuccess)
        ValidateName(self, result, name);
}

// Takes the id as given, typically from StringToHash, which spares the hashing on each call. The
// value is held to the same limits as in the string form.
void Animator_CUSTOM_SetFloatID(AnimatorArg self, int id, float value)
{
    TOVIX_BINDING_MAIN_THREAD("SetFloatID");
    RequireFiniteInRange("Animator.SetFloat", value, -kMaxAnimatorParameter, kMaxAnimatorParameter);
    const GetSetValueResult result = GetRefOrRaise(self).SetFloat(id, value);
    // The result code is passed on along with the id, since it tells ValidateParameterID which
    // kind of failure to describe.
    if (result != kGetSetSuccess)
        ValidateID(self, result, id);
}

// The value travels through a reference argument because the return value of Animator::GetFloat is
// taken by the result code.
float Animator_CUSTOM_GetFloatString(AnimatorArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetFloatString");
    // Starting at zero gives the return value a defined content: if GetFloat fails without writing
    // to it, the script receives 0.
    float value = 0.0f;
    const GetSetValueResult result = GetRefOrRaise(self).GetFloat(HashOf(name), value);
    if (result != kGetSetSuccess)
        ValidateName(self, result, name);
    // Reached after a failure too, so a script cannot tell from the returned number whether the
    // parameter is missing or really holds 0.
    return value;
}

// Reads without a range check: the limits are applied where a value enters through SetFloat, not
// where it leaves.
float Animator_CUSTOM_GetFloatID(AnimatorArg self, int id)
{
    TOVIX_BINDING_MAIN_THREAD("GetFloatID");
    float value = 0.0f;
    const GetSetValueResult result = GetRefOrRaise(self).GetFloat(id, value);
    if (result != kGetSetSuccess)
        ValidateID(self, result, id);
    return value;
}

// Needs no argument check before the Animator is resolved, because whatever the flag holds can be
// read as true or false.
void Animator_CUSTOM_SetBoolString(AnimatorArg self, ICallString name, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("SetBoolString");
    // Comparing with 0 turns the managed flag into a proper bool, so a value of 2 sets the
    // parameter to true just as 1 does.
    const GetSetValueResult result = GetRefOrRaise(self).SetBool(HashOf(name), value != 0);
    if (result != kGetSetSuccess)
        ValidateName(self, result, name);
}

// Same conversion of the flag as in the string form; the id goes to SetBool unchanged.
void Animator_CUSTOM_SetBoolID(AnimatorArg self, int id, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("SetBoolID");
    const GetSetValueResult result = GetRefOrRaise(self).SetBool(id, value != 0);
    if (result != kGetSetSuccess)
        ValidateID(self, result, id);
}

ScriptingBool Animator_CUSTOM_GetBoolString(AnimatorArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetBoolString");
    // A real bool is needed for the reference argument of GetBool, and false is what a failed read
    // reports if GetBool leaves it alone.
    bool value = false;
    const GetSetValueResult result = GetRefOrRaise(self).GetBool(HashOf(name), value);
    if (result != kGetSetSuccess)
        ValidateName(self, result, name);
    // Written out as 1 or 0 so that the managed side sees exactly one of the two values.
    return value ? 1 : 0;
}

ScriptingBool Animator_CUSTOM_GetBoolID(AnimatorArg self, int id)
{
    TOVIX_BINDING_MAIN_THREAD("GetBoolID");
    // Starts as false, so an unknown id reads as "not set" unless GetBool writes something else.
    bool value = false;
    const GetSetValueResult result = GetRefOrRaise(self).GetBool(id, value);
    if (result != kGetSetSuccess)
        ValidateID(self, result, id);
    return value ? 1 : 0;
}

// The whole int range is accepted: an integer has no NaN or infinity that could spoil later
// arithmetic, so the limits of SetFloat have no counterpart here.
void Animator_CUSTOM_SetIntegerString(AnimatorArg self, ICallString name, int value)
{
    TOVIX_BINDING_MAIN_THREAD("SetIntegerString");
    const GetSetValueResult result = GetRefOrRaise(self).SetInteger(HashOf(name), value);
    if (result != kGetSetSuccess)
        ValidateName(self, result, name);
}

// The two int arguments are easy to swap without the compiler noticing: the parameter's id comes
// first, its new value second.
void Animator_CUSTOM_SetIntegerID(AnimatorArg self, int id, int value)
{
    TOVIX_BINDING_MAIN_THREAD("SetIntegerID");
    const GetSetValueResult result = GetRefOrRaise(self).SetInteger(id, value);
    if (result != kGetSetSuccess)
        ValidateID(self, result, id);
}

int Animator_CUSTOM_GetIntegerString(AnimatorArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetIntegerString");
    // Zero is the answer for a failed read, which makes it look the same as a parameter that holds
    // 0.
    int value = 0;
    const GetSetValueResult result = GetRefOrRaise(self).GetInteger(HashOf(name), value);
    if (result != kGetSetSuccess)
        ValidateName(self, result, name);
    return value;
}

// Both the id and the returned value are plain ints; the result code stays on this side and is not
// handed to the script.
int Animator_CUSTOM_GetIntegerID(AnimatorArg self, int id)
{
    TOVIX_BINDING_MAIN_THREAD("GetIntegerID");
    int value = 0;
    const GetSetValueResult result = GetRefOrRaise(self).GetInteger(id, value);
    if (result != kGetSetSuccess)
        ValidateID(self, result, id);
    return value;
}

// A trigger is raised without a value, so the name is the sole input that can be wrong.
// ResetTriggerString is the call that takes it back.
void Animator_CUSTOM_SetTriggerString(AnimatorArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("SetTriggerString");
    const GetSetValueResult result = GetRefOrRaise(self).SetTrigger(HashOf(name));
    if (result != kGetSetSuccess)
        ValidateName(self, result, name);
}

// A failed call leaves through ValidateID and returns normally, as in the other parameter setters.
void Animator_CUSTOM_SetTriggerID(AnimatorArg self, int id)
{
    TOVIX_BINDING_MAIN_THREAD("SetTriggerID");
    const GetSetValueResult result = GetRefOrRaise(self).SetTrigger(id);
    if (result != kGetSetSuccess)
        ValidateID(self, result, id);
}

// Goes through the same hash as SetTriggerString, so the same spelling, upper and lower case
// included, addresses the same trigger.
void Animator_CUSTOM_ResetTriggerString(AnimatorArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("ResetTriggerString");
    const GetSetValueResult result = GetRefOrRaise(self).ResetTrigger(HashOf(name));
    if (result != kGetSetSuccess)
        ValidateName(self, result, name);
}

// Undoes SetTriggerID for the same id; a result other than success is handled as a failed
// parameter call.
void Animator_CUSTOM_ResetTriggerID(AnimatorArg self, int id)
{
    TOVIX_BINDING_MAIN_THREAD("ResetTriggerID");
    const GetSetValueResult result = GetRefOrRaise(self).ResetTrigger(id);
    if (result != kGetSetSuccess)
        ValidateID(self, result, id);
}

// Only verdict 4 means "driven by a curve"; 0 is a plain parameter, and the
// others are failures that get their (discarded) warning.
ScriptingBool Animator_CUSTOM_IsParameterControlledByCurveString(AnimatorArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("IsParameterControlledByCurveString");
    const GetSetValueResult verdict = GetRefOrRaise(self).ParameterControlledByCurve(HashOf(name));
    // Has to be tested before the comparison with kGetSetSuccess. This verdict is not success
    // either, and would otherwise be treated as a failure and answered with 0.
    if (verdict == kGetSetControlledByCurve)
        return 1;
    if (verdict != kGetSetSuccess)
        ValidateName(self, verdict, name);
    // Shared by the plain parameter and by the failed lookup, so 0 does not prove that the
    // parameter exists.
    return 0;
}

// Same three outcomes as in the string form: controlled by a curve gives 1, success gives 0 at
// once, and anything else passes through ValidateID before giving 0.
ScriptingBool Animator_CUSTOM_IsParameterControlledByCurveID(AnimatorArg self, int id)
{
    TOVIX_BINDING_MAIN_THREAD("IsParameterControlledByCurveID");
    const GetSetValueResult verdict = GetRefOrRaise(self).ParameterControlledByCurve(id);
    if (verdict == kGetSetControlledByCurve)
        return 1;
    if (verdict != kGetSetSuccess)
        ValidateID(self, verdict, id);
    return 0;
}

// Checks all three numbers before the Animator is touched, so a bad time cannot leave a
// half-applied step in the parameter. The caller supplies deltaTime itself; no frame time is read
// here.
void Animator_CUSTOM_SetFloatStringDamp(AnimatorArg self, ICallString name, float value, float dampTime,
                                        float deltaTime)
{
    TOVIX_BINDING_MAIN_THREAD("SetFloatStringDamp");
    RequireDampArguments(value, dampTime, deltaTime);
    const GetSetValueResult result = GetRefOrRaise(self).SetFloatDamp(HashOf(name), value, dampTime, deltaTime);
    if (result != kGetSetSuccess)
        ValidateName(self, result, name);
}

// Shares RequireDampArguments with the string form, which keeps the accepted ranges and the
// reported argument names of the two alike.
void Animator_CUSTOM_SetFloatIDDamp(AnimatorArg self, int id, float value, float dampTime, float deltaTime)
{
    TOVIX_BINDING_MAIN_THREAD("SetFloatIDDamp");
    RequireDampArguments(value, dampTime, deltaTime);
    const GetSetValueResult result = GetRefOrRaise(self).SetFloatDamp(id, value, dampTime, deltaTime);
    if (result != kGetSetSuccess)
        ValidateID(self, result, id);
}

// ---- settings, assets and read-backs ------------------------------------------

ScriptingBool Animator_Get_Custom_PropIsHuman(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isHuman");
    // Asked of the Animator on each call and not cached here, so a change made through set_avatar
    // is not hidden by an old answer.
    return GetRefOrRaise(self).IsHuman() ? 1 : 0;
}

// Structs are returned through a reference to the caller's storage. If the Animator is gone, the
// raise comes before the assignment and that storage keeps its previous content.
void Animator_Get_Custom_PropDeltaPosition(AnimatorArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_deltaPosition");
    value = GetRefOrRaise(self).GetDeltaPosition();
}

// Reads the rotation half of the pair whose other half is get_deltaPosition. The registration
// table lists no setter for either, so scripts can read them but not assign them.
void Animator_Get_Custom_PropDeltaRotation(AnimatorArg self, Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_deltaRotation");
    value = GetRefOrRaise(self).GetDeltaRotation();
}

// What scripts call the root position is the Animator's avatar position. The setter below writes
// the same property through SetAvatarPosition, so keep both on that pair.
void Animator_CUSTOM_INTERNAL_get_rootPosition(AnimatorArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_rootPosition");
    value = GetRefOrRaise(self).GetAvatarPosition();
}

void Animator_CUSTOM_INTERNAL_set_rootPosition(AnimatorArg self, const Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_rootPosition");
    // Root motion moves the transform from here.
    RequireFiniteWithin("Animator.rootPosition", value, kMaxAnimatorPosition);
    // Reached after the bounds check, so the position handed over is finite and lies within
    // kMaxAnimatorPosition.
    GetRefOrRaise(self).SetAvatarPosition(value);
}

// Returns the avatar rotation as it stands. After a set, a script reads back a normalised
// quaternion and not necessarily the four numbers it assigned.
void Animator_CUSTOM_INTERNAL_get_rootRotation(AnimatorArg self, Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_rootRotation");
    value = GetRefOrRaise(self).GetAvatarRotation();
}

void Animator_CUSTOM_INTERNAL_set_rootRotation(AnimatorArg self, const Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_rootRotation");
    // Normalised on use: a zero-length quaternion would become NaN, and one
    // with huge components overflows when squared in float; handed over
    // already normalised (in double), the same rotation.
    RequireRotation("Animator.rootRotation", value);
    // Casting one factor of each product makes the whole product a double. A component of 1e30
    // squares to 1e60, far beyond the float maximum of about 3.4e38 but well inside double; even
    // four squares of the largest float fit. The check above has to come first, since this length
    // is the divisor below.
    const double length = std::sqrt(double(value.x) * value.x + double(value.y) * value.y + double(value.z) * value.z +
                                    double(value.w) * value.w);
    // Each division is done in double and rounded to float once, at the end. For (0, 0, 3, 4) the
    // length is sqrt(9 + 16) = 5 and the result is (0, 0, 0.6, 0.8).
    const Quaternionf unit(float(value.x / length), float(value.y / length), float(value.z / length), float(value.w / length));
    GetRefOrRaise(self).SetAvatarRotation(unit);
}

// Reports the setting, not whether root motion took place in the last step.
ScriptingBool Animator_Get_Custom_PropApplyRootMotion(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_applyRootMotion");
    return GetRefOrRaise(self).GetApplyRootMotion() ? 1 : 0;
}

void Animator_Set_Custom_PropApplyRootMotion(AnimatorArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_applyRootMotion");
    // Any non-zero flag switches root motion on.
    GetRefOrRaise(self).SetApplyRootMotion(value != 0);
}

// The mode crosses to the script as a plain int, so the numbers of the managed enum and of the
// native mode have to stay in step.
int Animator_Get_Custom_PropUpdateMode(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_updateMode");
    return GetRefOrRaise(self).GetUpdateMode();
}

void Animator_Set_Custom_PropUpdateMode(AnimatorArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_updateMode");
    // The number is handed on as the script passed it; SetUpdateMode decides what it means.
    GetRefOrRaise(self).SetUpdateMode(value);
}

// Read-only for scripts: the table below registers a getter for it and no setter.
ScriptingBool Animator_Get_Custom_PropHasTransformHierarchy(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_hasTransformHierarchy");
    return GetRefOrRaise(self).GetHasTransformHierarchy() ? 1 : 0;
}

ScriptingBool Animator_Get_Custom_PropAllowConstantClipSamplingOptimization(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_allowConstantClipSamplingOptimization");
    // The conversion to 1 or 0 matches the other flag getters, so managed code can compare two
    // flags directly.
    return GetRefOrRaise(self).GetAllowConstantClipSamplingOptimization() ? 1 : 0;
}

void Animator_Set_Custom_PropAllowConstantClipSamplingOptimization(AnimatorArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_allowConstantClipSamplingOptimization");
    // Takes effect inside the Animator; nothing is recomputed or rebound by this call itself.
    GetRefOrRaise(self).SetAllowConstantClipSamplingOptimization(value != 0);
}

// The float is returned exactly as the Animator reports it, without clamping or rounding, and has
// no setter in the table.
float Animator_Get_Custom_PropGravityWeight(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_gravityWeight");
    return GetRefOrRaise(self).GetGravityWeight();
}

// The count bounds the layer indices a script may use: with a count of 3, the layers are 0, 1 and
// 2.
int Animator_Get_Custom_PropLayerCount(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_layerCount");
    return GetRefOrRaise(self).GetLayerCount();
}

// May be negative, since the setter accepts both signs.
float Animator_Get_Custom_PropSpeed(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_speed");
    return GetRefOrRaise(self).GetSpeed();
}

void Animator_Set_Custom_PropSpeed(AnimatorArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_speed");
    // The limits are symmetric, so negative speeds are legal and -1 passes as readily as 1. Zero
    // passes too, and NaN and infinity do not.
    RequireFiniteInRange("Animator.speed", value, -kMaxAnimatorSpeed, kMaxAnimatorSpeed);
    GetRefOrRaise(self).SetSpeed(value);
}

// Kept for scripts; no Animator controls a Transform in this sense.
ScriptingBool Animator_CUSTOM_IsControlled(AnimatorArg, ReadOnlyScriptingObjectOfType<Transform>)
{
    TOVIX_BINDING_MAIN_THREAD("IsControlled");
    // Neither argument is named or resolved, so a destroyed Animator also gives 0 here, where most
    // other calls would raise.
    return 0;
}

// Returned as an int for the managed enum, like the update mode.
int Animator_Get_Custom_PropCullingMode(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_cullingMode");
    return GetRefOrRaise(self).GetCullingMode();
}

void Animator_Set_Custom_PropCullingMode(AnimatorArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_cullingMode");
    // Passed through as an int without a range check of its own, so an extra mode needs no change
    // here.
    GetRefOrRaise(self).SetCullingMode(value);
}

// The recorder's window is its own: assigning it from a script does nothing.
void Animator_Set_Custom_PropRecorderStartTime(AnimatorArg, float)
{
    // The thread check is the whole body. The function remains because the managed setter is bound
    // by name and needs a native function behind it.
    TOVIX_BINDING_MAIN_THREAD("set_recorderStartTime");
}

// Takes its arguments unnamed, as nothing reads them; the Animator is not resolved, so a missing
// one raises nothing.
void Animator_Set_Custom_PropRecorderStopTime(AnimatorArg, float)
{
    TOVIX_BINDING_MAIN_THREAD("set_recorderStopTime");
}

MonoObject* Animator_Get_Custom_PropRuntimeAnimatorController(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_runtimeAnimatorController");
    // The Animator returns a native object and the script needs the managed one, so the wrapper is
    // fetched as the last step, once resolving has succeeded.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetRuntimeAnimatorController());
}

void Animator_Set_Custom_PropRuntimeAnimatorController(AnimatorArg self, ControllerArg value)
{
    TOVIX_BINDING_MAIN_THREAD("set_runtimeAnimatorController");
    // Resolved in a statement of its own, so a missing Animator is reported before the controller
    // argument is looked at.
    Animator& animator = GetRefOrRaise(self);
    // GetPtr is used instead of GetRefOrRaise because having no controller is a legitimate
    // assignment: the argument is optional, the Animator is not.
    animator.SetRuntimeAnimatorController(value.GetPtr());
}

MonoObject* Animator_Get_Custom_PropAvatar(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_avatar");
    // Returns the managed object of the avatar, not a copy of its data, so scripts can compare it
    // by reference with the asset they assigned.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetAvatar());
}

void Animator_Set_Custom_PropAvatar(AnimatorArg self, AvatarArg value)
{
    TOVIX_BINDING_MAIN_THREAD("set_avatar");
    Animator& animator = GetRefOrRaise(self);
    // As with the controller, the avatar may be absent and is therefore passed as a pointer, while
    // the Animator itself is held by reference.
    animator.SetAvatar(value.GetPtr());
}

void Animator_CUSTOM_Update(AnimatorArg self, float deltaTime)
{
    TOVIX_BINDING_MAIN_THREAD("Update");
    // A step of the state's time: every layer time grows by it.
    RequireFiniteInRange("Animator.Update", deltaTime, -kMaxAnimationStateTime, kMaxAnimationStateTime);
    // The check admits negative steps down to -kMaxAnimationStateTime as well as 0. The bound
    // applies to a single step and does not limit the sum of many.
    GetRefOrRaise(self).Update(deltaTime);
}

void Animator_CUSTOM_Rebind(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Rebind");
    // Takes no arguments to check, so the Animator being gone is the one failure handled here.
    GetRefOrRaise(self).Rebind();
}

// A read-back of the Animator's registration state. Asking does not add it to the list or remove
// it.
ScriptingBool Animator_Get_Custom_PropIsInManagerList(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isInManagerList");
    return GetRefOrRaise(self).IsInManagerList() ? 1 : 0;
}

ScriptingBool Animator_Get_Custom_PropLogWarnings(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_logWarnings");
    // The parameter calls above do not consult this setting: they go to the Validate functions
    // whether it is on or off.
    return GetRefOrRaise(self).GetLogWarnings() ? 1 : 0;
}

void Animator_Set_Custom_PropLogWarnings(AnimatorArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_logWarnings");
    // The flag is stored by the Animator, so each Animator has its own setting.
    GetRefOrRaise(self).SetLogWarnings(value != 0);
}

// Reads the switch alone and says nothing about whether any event is pending.
ScriptingBool Animator_Get_Custom_PropFireEvents(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_fireEvents");
    return GetRefOrRaise(self).GetFireEvents() ? 1 : 0;
}

void Animator_Set_Custom_PropFireEvents(AnimatorArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_fireEvents");
    // Converted with != 0 like the other flags, so that a stray value such as 2 still means on.
    GetRefOrRaise(self).SetFireEvents(value != 0);
}

// Adjacent string literals are joined by the compiler: A("Play") becomes
// "TovixEngine.Animator::Play". AnimationInfo belongs to another class, which is why its row
// spells out the full name. The text must match the managed class and method exactly, as binding
// is by name.
#define A(name) "TovixEngine.Animator::" name
// Each row pairs a managed name with its native function, so names and functions generated from
// the list cannot drift apart. The function's parameters must agree with the managed declaration.
// Rows are joined by trailing backslashes, and joining happens before comments are removed: a //
// comment on one row would swallow all the rows after it.
#define TOVIX_ANIMATOR_ICALLS(X)                                                                                     \
    X("TovixEngine.AnimationInfo::ClipInstanceToScriptingObject", AnimationInfo_CUSTOM_ClipInstanceToScriptingObject) \
    X(A("get_isOptimizable"), Animator_Get_Custom_PropIsOptimizable)                                                 \
    X(A("get_isHuman"), Animator_Get_Custom_PropIsHuman)                                                             \
    X(A("get_hasRootMotion"), Animator_Get_Custom_PropHasRootMotion)                                                 \
    X(A("get_humanScale"), Animator_Get_Custom_PropHumanScale)                                                       \
    X(A("get_deltaPosition"), Animator_Get_Custom_PropDeltaPosition)                                                 \
    X(A("get_deltaRotation"), Animator_Get_Custom_PropDeltaRotation)                                                 \
    X(A("INTERNAL_get_rootPosition"), Animator_CUSTOM_INTERNAL_get_rootPosition)                                     \
    X(A("INTERNAL_set_rootPosition"), Animator_CUSTOM_INTERNAL_set_rootPosition)                                     \
    X(A("INTERNAL_get_rootRotation"), Animator_CUSTOM_INTERNAL_get_rootRotation)                                     \
    X(A("INTERNAL_set_rootRotation"), Animator_CUSTOM_INTERNAL_set_rootRotation)                                     \
    X(A("get_applyRootMotion"), Animator_Get_Custom_PropApplyRootMotion)                                             \
    X(A("set_applyRootMotion"), Animator_Set_Custom_PropApplyRootMotion)                                             \
    X(A("get_updateMode"), Animator_Get_Custom_PropUpdateMode)                                                       \
    X(A("set_updateMode"), Animator_Set_Custom_PropUpdateMode)                                                       \
    X(A("get_hasTransformHierarchy"), Animator_Get_Custom_PropHasTransformHierarchy)                                 \
    X(A("get_allowConstantClipSamplingOptimization"), Animator_Get_Custom_PropAllowConstantClipSamplingOptimization) \
    X(A("set_allowConstantClipSamplingOptimization"), Animator_Set_Custom_PropAllowConstantClipSamplingOptimization) \
    X(A("get_gravityWeight"), Animator_Get_Custom_PropGravityWeight)                                                 \
    X(A("INTERNAL_get_bodyPosition"), Animator_CUSTOM_INTERNAL_get_bodyPosition)                                     \
    X(A("INTERNAL_set_bodyPosition"), Animator_CUSTOM_INTERNAL_set_bodyPosition)                                     \
    X(A("INTERNAL_get_bodyRotation"), Animator_CUSTOM_INTERNAL_get_bodyRotation)                                     \
    X(A("INTERNAL_set_bodyRotation"), Animator_CUSTOM_INTERNAL_set_bodyRotation)                                     \
    X(A("GetIKPosition"), Animator_CUSTOM_GetIKPosition)                                                             \
    X(A("INTERNAL_CALL_SetIKPosition"), Animator_CUSTOM_INTERNAL_CALL_SetIKPosition)                                 \
    X(A("GetIKRotation"), Animator_CUSTOM_GetIKRotation)                                                             \
    X(A("INTERNAL_CALL_SetIKRotation"), Animator_CUSTOM_INTERNAL_CALL_SetIKRotation)                                 \
    X(A("GetIKPositionWeight"), Animator_CUSTOM_GetIKPositionWeight)                                                 \
    X(A("SetIKPositionWeight"), Animator_CUSTOM_SetIKPositionWeight)                                                 \
    X(A("GetIKRotationWeight"), Animator_CUSTOM_GetIKRotationWeight)                                                 \
    X(A("SetIKRotationWeight"), Animator_CUSTOM_SetIKRotationWeight)                                                 \
    X(A("INTERNAL_CALL_SetLookAtPosition"), Animator_CUSTOM_INTERNAL_CALL_SetLookAtPosition)                         \
    X(A("SetLookAtWeight"), Animator_CUSTOM_SetLookAtWeight)                                                         \
    X(A("get_stabilizeFeet"), Animator_Get_Custom_PropStabilizeFeet)                                                 \
    X(A("set_stabilizeFeet"), Animator_Set_Custom_PropStabilizeFeet)                                                 \
    X(A("get_layerCount"), Animator_Get_Custom_PropLayerCount)                                                       \
    X(A("GetLayerName"), Animator_CUSTOM_GetLayerName)                                                               \
    X(A("GetLayerWeight"), Animator_CUSTOM_GetLayerWeight)                                                           \
    X(A("SetLayerWeight"), Animator_CUSTOM_SetLayerWeight)                                                           \
    X(A("GetCurrentAnimatorStateInfo"), Animator_CUSTOM_GetCurrentAnimatorStateInfo)                                 \
    X(A("GetNextAnimatorStateInfo"), Animator_CUSTOM_GetNextAnimatorStateInfo)                                       \
    X(A("GetAnimatorTransitionInfo"), Animator_CUSTOM_GetAnimatorTransitionInfo)                                     \
    X(A("GetCurrentAnimationClipState"), Animator_CUSTOM_GetCurrentAnimationClipState)                               \
    X(A("GetNextAnimationClipState"), Animator_CUSTOM_GetNextAnimationClipState)                                     \
    X(A("IsInTransition"), Animator_CUSTOM_IsInTransition)                                                           \
    X(A("get_feetPivotActive"), Animator_Get_Custom_PropFeetPivotActive)                                             \
    X(A("set_feetPivotActive"), Animator_Set_Custom_PropFeetPivotActive)                                             \
    X(A("get_pivotWeight"), Animator_Get_Custom_PropPivotWeight)                                                     \
    X(A("get_pivotPosition"), Animator_Get_Custom_PropPivotPosition)                                                 \
    X(A("INTERNAL_CALL_MatchTarget"), Animator_CUSTOM_INTERNAL_CALL_MatchTarget)                                     \
    X(A("InterruptMatchTarget"), Animator_CUSTOM_InterruptMatchTarget)                                               \
    X(A("get_isMatchingTarget"), Animator_Get_Custom_PropIsMatchingTarget)                                           \
    X(A("get_speed"), Animator_Get_Custom_PropSpeed)                                                                 \
    X(A("set_speed"), Animator_Set_Custom_PropSpeed)                                                                 \
    X(A("CrossFade"), Animator_CUSTOM_CrossFade)                                                                     \
    X(A("Play"), Animator_CUSTOM_Play)                                                                               \
    X(A("SetTarget"), Animator_CUSTOM_SetTarget)                                                                     \
    X(A("get_targetPosition"), Animator_Get_Custom_PropTargetPosition)                                               \
    X(A("get_targetRotation"), Animator_Get_Custom_PropTargetRotation)                                               \
    X(A("IsControlled"), Animator_CUSTOM_IsControlled)                                                               \
    X(A("IsBoneTransform"), Animator_CUSTOM_IsBoneTransform)                                                         \
    X(A("get_avatarRoot"), Animator_Get_Custom_PropAvatarRoot)                                                       \
    X(A("GetBoneTransform"), Animator_CUSTOM_GetBoneTransform)                                                       \
    X(A("get_cullingMode"), Animator_Get_Custom_PropCullingMode)                                                     \
    X(A("set_cullingMode"), Animator_Set_Custom_PropCullingMode)                                                     \
    X(A("StartPlayback"), Animator_CUSTOM_StartPlayback)                                                             \
    X(A("StopPlayback"), Animator_CUSTOM_StopPlayback)                                                               \
    X(A("get_playbackTime"), Animator_Get_Custom_PropPlaybackTime)                                                   \
    X(A("set_playbackTime"), Animator_Set_Custom_PropPlaybackTime)                                                   \
    X(A("StartRecording"), Animator_CUSTOM_StartRecording)                                                           \
    X(A("StopRecording"), Animator_CUSTOM_StopRecording)                                                             \
    X(A("get_recorderStartTime"), Animator_Get_Custom_PropRecorderStartTime)                                         \
    X(A("get_recorderStopTime"), Animator_Get_Custom_PropRecorderStopTime)                                           \
    X(A("set_recorderStartTime"), Animator_Set_Custom_PropRecorderStartTime)                                         \
    X(A("set_recorderStopTime"), Animator_Set_Custom_PropRecorderStopTime)                                           \
    X(A("get_runtimeAnimatorController"), Animator_Get_Custom_PropRuntimeAnimatorController)                         \
    X(A("set_runtimeAnimatorController"), Animator_Set_Custom_PropRuntimeAnimatorController)                         \
    X(A("StringToHash"), Animator_CUSTOM_StringToHash)                                                               \
    X(A("get_avatar"), Animator_Get_Custom_PropAvatar)                                                               \
    X(A("set_avatar"), Animator_Set_Custom_PropAvatar)                                                               \
    X(A("GetStats"), Animator_CUSTOM_GetStats)                                                                       \
    X(A("SetFloatString"), Animator_CUSTOM_SetFloatString)                                                           \
    X(A("SetFloatID"), Animator_CUSTOM_SetFloatID)                                                                   \
    X(A("GetFloatString"), Animator_CUSTOM_GetFloatString)                                                           \
    X(A("GetFloatID"), Animator_CUSTOM_GetFloatID)                                                                   \
    X(A("SetBoolString"), Animator_CUSTOM_SetBoolString)                                                             \
    X(A("SetBoolID"), Animator_CUSTOM_SetBoolID)                                                                     \
    X(A("GetBoolString"), Animator_CUSTOM_GetBoolString)                                                             \
    X(A("GetBoolID"), Animator_CUSTOM_GetBoolID)                                                                     \
    X(A("SetIntegerString"), Animator_CUSTOM_SetIntegerString)                                                       \
    X(A("SetIntegerID"), Animator_CUSTOM_SetIntegerID)                                                               \
    X(A("GetIntegerString"), Animator_CUSTOM_GetIntegerString)                                                       \
    X(A("GetIntegerID"), Animator_CUSTOM_GetIntegerID)                                                               \
    X(A("SetTriggerString"), Animator_CUSTOM_SetTriggerString)                                                       \
    X(A("SetTriggerID"), Animator_CUSTOM_SetTriggerID)                                                               \
    X(A("ResetTriggerString"), Animator_CUSTOM_ResetTriggerString)                                                   \
    X(A("ResetTriggerID"), Animator_CUSTOM_ResetTriggerID)                                                           \
    X(A("IsParameterControlledByCurveString"), Animator_CUSTOM_IsParameterControlledByCurveString)                   \
    X(A("IsParameterControlledByCurveID"), Animator_CUSTOM_IsParameterControlledByCurveID)                           \
    X(A("SetFloatStringDamp"), Animator_CUSTOM_SetFloatStringDamp)                                                   \
    X(A("SetFloatIDDamp"), Animator_CUSTOM_SetFloatIDDamp)                                                           \
    X(A("get_layersAffectMassCenter"), Animator_Get_Custom_PropLayersAffectMassCenter)                               \
    X(A("set_layersAffectMassCenter"), Animator_Set_Custom_PropLayersAffectMassCenter)                               \
    X(A("get_leftFeetBottomHeight"), Animator_Get_Custom_PropLeftFeetBottomHeight)                                   \
    X(A("get_rightFeetBottomHeight"), Animator_Get_Custom_PropRightFeetBottomHeight)                                 \
    X(A("Update"), Animator_CUSTOM_Update)                                                                           \
    X(A("Rebind"), Animator_CUSTOM_Rebind)                                                                           \
    X(A("get_isInManagerList"), Animator_Get_Custom_PropIsInManagerList)                                             \
    X(A("get_logWarnings"), Animator_Get_Custom_PropLogWarnings)                                                     \
    X(A("set_logWarnings"), Animator_Set_Custom_PropLogWarnings)                                                     \
    X(A("get_fireEvents"), Animator_Get_Custom_PropFireEvents)                                                       \
    X(A("set_fireEvents"), Animator_Set_Custom_PropFireEvents)

// The list is expanded here, not where it is defined, so A has to stay defined up to this line and
// the functions have to be declared before it. The first argument becomes part of the generated
// names, such as s_AnimatorBindings_IcallNames in the assertion below. That assertion counts 112
// rows plus the closing null, 113 entries; adding a row makes 114 and stops the build until the
// number is raised.
TOVIX_ICALL_TABLES(AnimatorBindings, TOVIX_ANIMATOR_ICALLS)
#undef A
static_assert(sizeof(s_AnimatorBindings_IcallNames) / sizeof(s_AnimatorBindings_IcallNames[0]) == 112 + 1,
              "the Animator and AnimationInfo calls, closed by a null name");
} // namespace

// Stands outside the unnamed namespace so that other code can link to it; the functions above have
// internal linkage and are reached through the registered table. It has to run before scripts make
// these calls.
void ExportAnimatorBindings()
{
    RegisterAnimatorBindingsTable();
}
