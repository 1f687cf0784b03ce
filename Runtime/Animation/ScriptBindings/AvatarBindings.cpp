// Internal calls of the managed Avatar and HumanTrait: the avatar's queries
// and tuning calls and the fixed humanoid tables. Main thread only; an Avatar
// that is gone raises NullReferenceException.
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationValueLimits.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"

#include <string>
#include <vector>

namespace
{
// Resolving this handle is what raises for an Avatar that is gone, so each binding does it before
// touching the avatar.
typedef ReadOnlyScriptingObjectOfType<Avatar> AvatarArg;

// Copies a native name table into a new managed string array in the same order, so index i means
// the same entry on both sides. Every call allocates the array and its strings again: script may
// change its copy without touching the native table, but reading the property in a loop creates
// garbage each time.
MonoArray* NameArray(const std::vector<std::string>& names)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // A missing manager and a missing string class both end in a null array, which script receives
    // as null instead of an empty array.
    MonoClass* stringClass = manager != nullptr ? manager->GetCommonClasses().string : nullptr;
    if (stringClass == nullptr)
        return nullptr;
    // The elements are references to managed strings, hence the pointer size and not the size of a
    // string.
    MonoArray* array = scripting_array_new(stringClass, sizeof(MonoString*), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        Scripting::SetScriptingArrayStringElementImpl(
            array, int(i), scripting_string_new(names[i]));
    return array;
}

ScriptingBool Avatar_Get_Custom_PropIsValid(AvatarArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isValid");
    return GetRefOrRaise(self).IsValid() ? 1 : 0;
}

// Valid, with a Human whose skeleton has a node.
ScriptingBool Avatar_Get_Custom_PropIsHuman(AvatarArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isHuman");
    const Avatar& avatar = GetRefOrRaise(self);
    // Validity is tested first, and the short circuit means IsHuman is not asked of an invalid
    // avatar.
    return avatar.IsValid() && avatar.IsHuman() ? 1 : 0;
}

// Checks the two floats before resolving the avatar. The muscle index and the order of min and max
// are passed on to the Avatar as given.
void Avatar_CUSTOM_SetMuscleMinMax(AvatarArg self, int muscleId, float min, float max)
{
    TOVIX_BINDING_MAIN_THREAD("SetMuscleMinMax");
    // The avatar's Human is shared by every humanoid on it: a NaN would make
    // each of them evaluate a non-finite pose every frame.
    RequireFinite("Avatar.SetMuscleMinMax", min);
    // Both limits are checked before either is stored, so a bad max cannot leave a half-applied
    // change: with min -0.5 and max infinity the first check passes, this one stops the call, and
    // the avatar keeps its old limits.
    RequireFinite("Avatar.SetMuscleMinMax", max);
    GetRefOrRaise(self).SetMuscleMinMax(muscleId, min, max);
}

void Avatar_CUSTOM_SetParameter(AvatarArg self, int parameterId, float value)
{
    TOVIX_BINDING_MAIN_THREAD("SetParameter");
    // The allowed range is symmetric around zero, and a NaN or infinity is refused as well as a
    // finite value that is too large.
    RequireFiniteInRange("Avatar.SetParameter", value, -kMaxHumanParameter, kMaxHumanParameter);
    GetRefOrRaise(self).SetParameter(parameterId, value);
}

float Avatar_CUSTOM_GetAxisLength(AvatarArg self, int humanId)
{
    TOVIX_BINDING_MAIN_THREAD("GetAxisLength");
    return GetRefOrRaise(self).GetAxisLength(humanId);
}

// The avatar is resolved before the assignment, so when that raises, the caller's quaternion is
// left as it was. The other calls here that return a struct through value behave alike.
void Avatar_CUSTOM_GetPreRotation(AvatarArg self, int humanId, Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetPreRotation");
    value = GetRefOrRaise(self).GetPreRotation(humanId);
}

void Avatar_CUSTOM_GetPostRotation(AvatarArg self, int humanId, Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetPostRotation");
    value = GetRefOrRaise(self).GetPostRotation(humanId);
}

// Both input rotations are read in full before value is written, so the call still works if the
// caller uses one quaternion as input and output.
void Avatar_CUSTOM_INTERNAL_CALL_GetZYPostQ(AvatarArg self, int humanId, const Quaternionf& parentQ,
                                            const Quaternionf& q, Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_GetZYPostQ");
    value = GetRefOrRaise(self).GetZYPostQ(humanId, parentQ, q);
}

void Avatar_CUSTOM_INTERNAL_CALL_GetZYRoll(AvatarArg self, int humanId, const Vector3f& uvw, Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_GetZYRoll");
    value = GetRefOrRaise(self).GetZYRoll(humanId, uvw);
}

void Avatar_CUSTOM_GetLimitSign(AvatarArg self, int humanId, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetLimitSign");
    value = GetRefOrRaise(self).GetLimitSign(humanId);
}

// The count is a compile-time constant of the humanoid tables, so no Avatar is needed.
int HumanTrait_Get_Custom_PropMuscleCount()
{
    TOVIX_BINDING_MAIN_THREAD("get_MuscleCount");
    return HumanTrait::kMuscleCount;
}

// Builds a fresh managed array on each read, so script should keep the result if it needs many
// names.
MonoArray* HumanTrait_Get_Custom_PropMuscleName()
{
    TOVIX_BINDING_MAIN_THREAD("get_MuscleName");
    return NameArray(HumanTrait::GetMuscleName());
}

int HumanTrait_Get_Custom_PropBoneCount()
{
    TOVIX_BINDING_MAIN_THREAD("get_BoneCount");
    return HumanTrait::kBoneCount;
}

MonoArray* HumanTrait_Get_Custom_PropBoneName()
{
    TOVIX_BINDING_MAIN_THREAD("get_BoneName");
    return NameArray(HumanTrait::GetBoneName());
}

// Takes two indices, while BoneFromMuscle takes one and returns one int, so the way back does not
// give the dofIndex.
int HumanTrait_CUSTOM_MuscleFromBone(int i, int dofIndex)
{
    TOVIX_BINDING_MAIN_THREAD("MuscleFromBone");
    return HumanTrait::MuscleFromBone(i, dofIndex);
}

int HumanTrait_CUSTOM_BoneFromMuscle(int i)
{
    TOVIX_BINDING_MAIN_THREAD("BoneFromMuscle");
    return HumanTrait::BoneFromMuscle(i);
}

ScriptingBool HumanTrait_CUSTOM_RequiredBone(int i)
{
    TOVIX_BINDING_MAIN_THREAD("RequiredBone");
    return HumanTrait::RequiredBone(i) ? 1 : 0;
}

// Asks HumanTrait through a function, unlike the muscle and bone counts, which are constants.
int HumanTrait_Get_Custom_PropRequiredBoneCount()
{
    TOVIX_BINDING_MAIN_THREAD("get_RequiredBoneCount");
    return HumanTrait::RequiredBoneCount();
}

// The one HumanTrait call that depends on a particular avatar. The handle is an ordinary argument
// here, not the object the method is called on, but it is resolved the same way and raises if the
// avatar is gone.
ScriptingBool HumanTrait_CUSTOM_HasCollider(AvatarArg avatar, int i)
{
    TOVIX_BINDING_MAIN_THREAD("HasCollider");
    return HumanTrait::HasCollider(GetRefOrRaise(avatar), i) ? 1 : 0;
}

float HumanTrait_CUSTOM_GetMuscleDefaultMin(int i)
{
    TOVIX_BINDING_MAIN_THREAD("GetMuscleDefaultMin");
    return HumanTrait::GetMuscleDefaultMin(i);
}

float HumanTrait_CUSTOM_GetMuscleDefaultMax(int i)
{
    TOVIX_BINDING_MAIN_THREAD("GetMuscleDefaultMax");
    return HumanTrait::GetMuscleDefaultMax(i);
}

// The string must equal the managed namespace, class and method name exactly, with a property
// getter spelled get_ and its name. A managed internal call without a matching row fails in Mono
// when script first calls it, not at build time.
#define TOVIX_AVATAR_ICALLS(X)                                                                         \
    X("TovixEngine.Avatar::get_isValid", Avatar_Get_Custom_PropIsValid)                                \
    X("TovixEngine.Avatar::get_isHuman", Avatar_Get_Custom_PropIsHuman)                                \
    X("TovixEngine.Avatar::SetMuscleMinMax", Avatar_CUSTOM_SetMuscleMinMax)                            \
    X("TovixEngine.Avatar::SetParameter", Avatar_CUSTOM_SetParameter)                                  \
    X("TovixEngine.Avatar::GetAxisLength", Avatar_CUSTOM_GetAxisLength)                                \
    X("TovixEngine.Avatar::GetPreRotation", Avatar_CUSTOM_GetPreRotation)                              \
    X("TovixEngine.Avatar::GetPostRotation", Avatar_CUSTOM_GetPostRotation)                            \
    X("TovixEngine.Avatar::INTERNAL_CALL_GetZYPostQ", Avatar_CUSTOM_INTERNAL_CALL_GetZYPostQ)          \
    X("TovixEngine.Avatar::INTERNAL_CALL_GetZYRoll", Avatar_CUSTOM_INTERNAL_CALL_GetZYRoll)            \
    X("TovixEngine.Avatar::GetLimitSign", Avatar_CUSTOM_GetLimitSign)                                  \
    X("TovixEngine.HumanTrait::get_MuscleCount", HumanTrait_Get_Custom_PropMuscleCount)                \
    X("TovixEngine.HumanTrait::get_MuscleName", HumanTrait_Get_Custom_PropMuscleName)                  \
    X("TovixEngine.HumanTrait::get_BoneCount", HumanTrait_Get_Custom_PropBoneCount)                    \
    X("TovixEngine.HumanTrait::get_BoneName", HumanTrait_Get_Custom_PropBoneName)                      \
    X("TovixEngine.HumanTrait::MuscleFromBone", HumanTrait_CUSTOM_MuscleFromBone)                      \
    X("TovixEngine.HumanTrait::BoneFromMuscle", HumanTrait_CUSTOM_BoneFromMuscle)                      \
    X("TovixEngine.HumanTrait::RequiredBone", HumanTrait_CUSTOM_RequiredBone)                          \
    X("TovixEngine.HumanTrait::get_RequiredBoneCount", HumanTrait_Get_Custom_PropRequiredBoneCount)    \
    X("TovixEngine.HumanTrait::HasCollider", HumanTrait_CUSTOM_HasCollider)                            \
    X("TovixEngine.HumanTrait::GetMuscleDefaultMin", HumanTrait_CUSTOM_GetMuscleDefaultMin)            \
    X("TovixEngine.HumanTrait::GetMuscleDefaultMax", HumanTrait_CUSTOM_GetMuscleDefaultMax)

// Avatar and HumanTrait share this one table, so a single registration covers both classes.
TOVIX_ICALL_TABLES(Avatar, TOVIX_AVATAR_ICALLS)
} // namespace

// Stands outside the unnamed namespace because other source files must be able to link to it; the
// bindings themselves are reached only through the table.
void ExportAvatar()
{
    RegisterAvatarTable();
}
