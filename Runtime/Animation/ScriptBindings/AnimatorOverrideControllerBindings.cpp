// Internal calls of the managed AnimatorOverrideController, and the empty
// export of RuntimeAnimatorController (whose managed class has no native
// methods). Main thread only.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
// Each typedef wraps a managed argument by its native type. Only the self argument goes through
// GetRefOrRaise in these calls. Clip and controller arguments are asked for nothing but their
// instance ID, so this code does not test whether they stand for a live object.
typedef ReadOnlyScriptingObjectOfType<AnimatorOverrideController> OverrideArg;
typedef ReadOnlyScriptingObjectOfType<AnimationClip> ClipArg;
typedef ReadOnlyScriptingObjectOfType<RuntimeAnimatorController> ControllerArg;

// Keeps the length and order of the native list. A clip that no longer resolves becomes ID 0
// instead of being dropped: three entries whose second clip is gone give the IDs first, 0, third,
// and an array of length 3. Dropping it would shift every later index.
MonoArray* ClipArray(const RuntimeAnimatorController::AnimationClipVector& clips)
{
    MonoClass* clipClass = ClassIDToScriptingClassChecked(ClassID(AnimationClip));
    // Without the managed class no array can be typed, so the script receives null here, which is
    // different from the zero-length array that an empty list gives.
    if (clipClass == nullptr)
        return nullptr;
    std::vector<PPtr<Object>> objects;
    objects.reserve(clips.size());
    for (const PPtr<AnimationClip>& clip : clips)
        objects.push_back(PPtr<Object>(clip.Get() != nullptr ? clip.GetInstanceID() : 0));
    // The elements are object references, hence the pointer size. AnimationInfoListToScripting
    // differs in that its array holds whole structs.
    MonoArray* array = scripting_array_new(clipClass, sizeof(MonoObject*), objects.size());
    FillScriptingArrayFromTovixObjects(array, objects, 0);
    return array;
}

// Takes the raw managed object instead of an OverrideArg because the native object does not exist
// yet; this call makes it and ties the two together.
void AnimatorOverrideController_CUSTOM_Internal_CreateAnimationSet(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CreateAnimationSet");
    // The static_cast is unchecked, so the ClassID passed to Produce and the type in the cast must
    // stay the same class.
    AnimatorOverrideController* controller = static_cast<AnimatorOverrideController*>(
        Object::Produce(ClassID(AnimatorOverrideController), 0, kMemBaseObject, kCreateObjectDefault));
    // The order matters: the object is reset first, then joined to its wrapper, and only then
    // awakened, so AwakeFromLoad runs on an object that has its reset state and its managed side.
    controller->Reset();
    Scripting::ConnectScriptingWrapperToObject(self, controller);
    controller->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

MonoObject* AnimatorOverrideController_Get_Custom_PropRuntimeAnimatorController(OverrideArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_runtimeAnimatorController");
    // The stored reference is resolved on each read. If it resolves to nothing, null goes on to
    // ScriptingWrapperFor.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetAnimatorController().Get());
}

void AnimatorOverrideController_Set_Custom_PropRuntimeAnimatorController(OverrideArg self, ControllerArg value)
{
    TOVIX_BINDING_MAIN_THREAD("set_runtimeAnimatorController");
    GetRefOrRaise(self).SetAnimatorController(PPtr<RuntimeAnimatorController>(value.GetInstanceID()));
}

MonoObject* AnimatorOverrideController_CUSTOM_Internal_GetClipByName(OverrideArg self, ICallString name,
                                                                     ScriptingBool returnEffectiveClip)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetClipByName");
    // Resolved in a statement of its own so that a raise comes before AsUTF8 converts the name. In
    // one combined expression, C++ before C++17 would leave that order open.
    AnimatorOverrideController& controller = GetRefOrRaise(self);
    return Scripting::ScriptingWrapperFor(controller.GetClip(name.AsUTF8(), returnEffectiveClip != 0).Get());
}

void AnimatorOverrideController_CUSTOM_Internal_SetClipByName(OverrideArg self, ICallString name, ClipArg clip)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetClipByName");
    AnimatorOverrideController& controller = GetRefOrRaise(self);
    controller.SetClip(name.AsUTF8(), PPtr<AnimationClip>(clip.GetInstanceID()));
}

MonoObject* AnimatorOverrideController_CUSTOM_Internal_GetClip(OverrideArg self, ClipArg originalClip,
                                                               ScriptingBool returnEffectiveClip)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetClip");
    AnimatorOverrideController& controller = GetRefOrRaise(self);
    return Scripting::ScriptingWrapperFor(
        controller.GetClip(PPtr<AnimationClip>(originalClip.GetInstanceID()), returnEffectiveClip != 0).Get());
}

void AnimatorOverrideController_CUSTOM_Internal_SetClip(OverrideArg self, ClipArg originalClip, ClipArg overrideClip)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetClip");
    // Both arguments have the same type, so swapping them would still compile: the original clip
    // comes first, its replacement second.
    GetRefOrRaise(self).SetClip(PPtr<AnimationClip>(originalClip.GetInstanceID()),
                                PPtr<AnimationClip>(overrideClip.GetInstanceID()));
}

ScriptingBool AnimatorOverrideController_CUSTOM_ShouldHideDuplicateOriginalClips(OverrideArg self)
{
    TOVIX_BINDING_MAIN_THREAD("ShouldHideDuplicateOriginalClips");
    // Called only for its raise when the native object is gone; the reference is dropped. The
    // answer is 1 whatever the controller holds.
    GetRefOrRaise(self);
    return 1;
}

MonoArray* AnimatorOverrideController_CUSTOM_GetOriginalClips(OverrideArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetOriginalClips");
    return ClipArray(GetRefOrRaise(self).GetOriginalClips());
}

MonoArray* AnimatorOverrideController_CUSTOM_GetOverrideClips(OverrideArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetOverrideClips");
    return ClipArray(GetRefOrRaise(self).GetOverrideClips());
}

// One list of pairs, managed name and native function, which TOVIX_ICALL_TABLES expands below.
// Mono binds by the name, so each string must match the managed class and method exactly, and a
// new call needs an entry here as well as its function. Parameters and return type must also agree
// with the managed declaration, since a name lookup does not compare them.
#define TOVIX_OVERRIDE_CONTROLLER_ICALLS(X)                                                                             \
    X("TovixEngine.AnimatorOverrideController::Internal_CreateAnimationSet",                                            \
      AnimatorOverrideController_CUSTOM_Internal_CreateAnimationSet)                                                    \
    X("TovixEngine.AnimatorOverrideController::get_runtimeAnimatorController",                                          \
      AnimatorOverrideController_Get_Custom_PropRuntimeAnimatorController)                                              \
    X("TovixEngine.AnimatorOverrideController::set_runtimeAnimatorController",                                          \
      AnimatorOverrideController_Set_Custom_PropRuntimeAnimatorController)                                              \
    X("TovixEngine.AnimatorOverrideController::Internal_GetClipByName",                                                 \
      AnimatorOverrideController_CUSTOM_Internal_GetClipByName)                                                         \
    X("TovixEngine.AnimatorOverrideController::Internal_SetClipByName",                                                 \
      AnimatorOverrideController_CUSTOM_Internal_SetClipByName)                                                         \
    X("TovixEngine.AnimatorOverrideController::Internal_GetClip", AnimatorOverrideController_CUSTOM_Internal_GetClip)   \
    X("TovixEngine.AnimatorOverrideController::Internal_SetClip", AnimatorOverrideController_CUSTOM_Internal_SetClip)   \
    X("TovixEngine.AnimatorOverrideController::ShouldHideDuplicateOriginalClips",                                       \
      AnimatorOverrideController_CUSTOM_ShouldHideDuplicateOriginalClips)                                               \
    X("TovixEngine.AnimatorOverrideController::GetOriginalClips", AnimatorOverrideController_CUSTOM_GetOriginalClips)   \
    X("TovixEngine.AnimatorOverrideController::GetOverrideClips", AnimatorOverrideController_CUSTOM_GetOverrideClips)

// The first argument names the table and has to agree with the Register call in
// ExportAnimatorOverrideControllerBindings.
TOVIX_ICALL_TABLES(AnimatorOverrideController, TOVIX_OVERRIDE_CONTROLLER_ICALLS)
} // namespace

void ExportRuntimeAnimatorControllerBindings() {}

// Has to run before a script first uses one of these methods, because Mono finds them through the
// registered names.
void ExportAnimatorOverrideControllerBindings()
{
    RegisterAnimatorOverrideControllerTable();
}
