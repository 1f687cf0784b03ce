// Internal calls of TovixEngine.Transform: position, rotation and scale,
// parent and siblings, matrices, rotation about axes, look-at, conversions
// between local and world space, children and search by path.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Graphics/Transform/TransformWorldRange.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
// A transform as the script passed it. GetRefOrRaise is used where one is required, GetPtr where
// null is a legal value, as for a new parent.
typedef ReadOnlyScriptingObjectOfType<Transform> TransformArg;

// A change whose world scale would leave the range is refused the way the
// setters refuse a component beyond theirs: its world pose would overflow.
void RaiseWorldScaleOutOfRange(const char* member)
{
    // The callers have no return after this call and would go on to make the change, so they rely
    // on the raise leaving the binding. The limit is printed twice because the range is symmetric
    // about zero.
    Scripting::RaiseArgumentOutOfRangeException("%s: the scale in the world (its own times its parents' and its children's) must "
                                                "lie within -%g..%g",
                                                member, kMaxWorldScale, kMaxWorldScale);
}

// Both ways a script can set a parent come through here. The check runs before the change, so a
// refused call leaves the hierarchy as it was. The same option goes to both, so that the check
// judges the very change that would be made; a null parent is passed on to both as well.
void SetParentWithinWorldRange(const char* member, Transform& transform, Transform* parent, SetParentOption option)
{
    if (!ParentKeepsWorldRange(transform, parent, option))
        RaiseWorldScaleOutOfRange(member);
    transform.SetParent(parent, option);
}

// Shared by the three rotate calls. Axis and angle are both tested because a NaN or an infinity in
// either would spread into the rotation, and from there to whatever is computed from it. The
// member name makes the error point at what the script called.
void RequireAxisAngle(const char* member, const Vector3f& axis, float angle)
{
    RequireFinite(member, axis);
    RequireFinite(member, angle);
}

// Like the other INTERNAL_get calls, this answers through the reference instead of a return value.
// The transform is resolved before the assignment, so when that raises the caller's value is left
// untouched.
void Transform_CUSTOM_INTERNAL_get_position(TransformArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_position");
    value = GetRefOrRaise(self).GetPosition();
}

void Transform_CUSTOM_INTERNAL_set_position(TransformArg self, const Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_position");
    // The value is tested before the transform is resolved, so a bad value is what gets reported
    // even when the transform is gone as well. Nothing has been changed at that point.
    RequireFiniteWithin("Transform.position", value, kMaxTransformComponent);
    GetRefOrRaise(self).SetPosition(value);
}

void Transform_CUSTOM_INTERNAL_get_localPosition(TransformArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_localPosition");
    value = GetRefOrRaise(self).GetLocalPosition();
}

void Transform_CUSTOM_INTERNAL_set_localPosition(TransformArg self, const Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_localPosition");
    // The same limit as for the world position, applied to the value relative to the parent.
    RequireFiniteWithin("Transform.localPosition", value, kMaxTransformComponent);
    GetRefOrRaise(self).SetLocalPosition(value);
}

void Transform_CUSTOM_INTERNAL_get_localEulerAngles(TransformArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_localEulerAngles");
    value = GetRefOrRaise(self).GetLocalEulerAngles();
}

void Transform_CUSTOM_INTERNAL_set_localEulerAngles(TransformArg self, const Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_localEulerAngles");
    // Only finiteness is asked for, with no range: an angle of 720 passes this check as well as
    // one of 0.
    RequireFinite("Transform.localEulerAngles", value);
    GetRefOrRaise(self).SetLocalEulerAngles(value);
}

void Transform_CUSTOM_INTERNAL_get_rotation(TransformArg self, Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_rotation");
    value = GetRefOrRaise(self).GetRotation();
}

// There is no size limit as there is for positions, because normalising drops the length: (0, 0,
// 0, 2) ends up as (0, 0, 0, 1).
void Transform_CUSTOM_INTERNAL_set_rotation(TransformArg self, const Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_rotation");
    // Finite ones are normalised there; one too short becomes the identity.
    RequireFinite("Transform.rotation", value);
    GetRefOrRaise(self).SetRotationSafe(value);
}

void Transform_CUSTOM_INTERNAL_get_localRotation(TransformArg self, Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_localRotation");
    value = GetRefOrRaise(self).GetLocalRotation();
}

void Transform_CUSTOM_INTERNAL_set_localRotation(TransformArg self, const Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_localRotation");
    // Finite ones are normalised there; one too short becomes the identity.
    RequireFinite("Transform.localRotation", value);
    GetRefOrRaise(self).SetLocalRotationSafe(value);
}

void Transform_CUSTOM_INTERNAL_get_localScale(TransformArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_localScale");
    value = GetRefOrRaise(self).GetLocalScale();
}

// Two limits apply. The first bounds each component of the local scale by itself; the second
// bounds what it becomes in the world, since scales multiply down the hierarchy: a local 1000
// under a parent at 1000 is already 1000000.
void Transform_CUSTOM_INTERNAL_set_localScale(TransformArg self, const Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_localScale");
    RequireFiniteWithin("Transform.localScale", value, kMaxTransformComponent);
    Transform& transform = GetRefOrRaise(self);
    // Asked with the new value while the old one is still in place. The transform goes along
    // because the answer depends on its parents and its children, not on the value alone.
    if (!LocalScaleKeepsWorldRange(transform, value))
        RaiseWorldScaleOutOfRange("Transform.localScale");
    // Reached only when both checks have passed, so a refused scale leaves the old one standing.
    transform.SetLocalScale(value);
}

MonoObject* Transform_Get_Custom_PropParentInternal(TransformArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_parentInternal");
    // A root has no parent, so the pointer handed over here can be null.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetParent());
}

void Transform_Set_Custom_PropParentInternal(TransformArg self, TransformArg parent)
{
    TOVIX_BINDING_MAIN_THREAD("set_parentInternal");
    // GetPtr, not GetRefOrRaise: assigning null is how a script turns the transform into a root.
    // The property has no way to ask for anything but keeping the world pose; SetParent below lets
    // the script choose.
    SetParentWithinWorldRange("Transform.parent", GetRefOrRaise(self), parent.GetPtr(), kWorldPositionStays);
}

// The flag decides which pose survives. Take a root at x = 5 put under an unrotated, unscaled
// parent at x = 3: with the flag set it stays at 5 in the world and its local x becomes 2; without
// it the local x stays 5 and it moves to 8 in the world.
void Transform_CUSTOM_SetParent(TransformArg self, TransformArg parent, ScriptingBool worldPositionStays)
{
    TOVIX_BINDING_MAIN_THREAD("SetParent");
    Transform& transform = GetRefOrRaise(self);
    // Any non-zero flag counts as true. A null parent is accepted here too.
    SetParentWithinWorldRange("Transform.SetParent", transform, parent.GetPtr(),
                              worldPositionStays != 0 ? kWorldPositionStays : kLocalPositionStays);
}

void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(TransformArg self, Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_worldToLocalMatrix");
    value = GetRefOrRaise(self).GetWorldToLocalMatrix();
}

void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(TransformArg self, Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_localToWorldMatrix");
    value = GetRefOrRaise(self).GetLocalToWorldMatrix();
}

// Does the same as RotateAround further down, under another managed name; only the member named in
// an error differs. A change to one belongs in both.
void Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal(TransformArg self, const Vector3f& axis, float angle)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_RotateAroundInternal");
    RequireAxisAngle("Transform.RotateAroundInternal", axis, angle);
    GetRefOrRaise(self).RotateAroundSafe(axis, angle);
}

// The rotation that looks along the direction with worldUp as up; when up is
// unusable, the shortest turn of the z axis onto the direction. False when
// the direction is too short to look along.
bool LookAtRotation(const Vector3f& direction, const Vector3f& worldUp, Quaternionf& rotation)
{
    // Gives the output a defined value before either way of finding a rotation runs. On a false
    // return the caller does not use it.
    rotation = Quaternionf::identity();
    // The preferred way, since it honours worldUp. The code below is reached when it fails, either
    // for want of a usable up or because the direction itself is too short, and the length test
    // tells the two apart.
    if (LookRotationToQuaternion(direction, worldUp, &rotation))
        return true;
    // Measured without overflow: a target far away is still a direction.
    const double magnitude = MagnitudeNoOverflow(direction);
    // Written as a negated greater-than so that a NaN magnitude also counts as too short; a plain
    // <= would let it through to the division.
    if (!(magnitude > Vector3f::epsilon))
        return false;
    Matrix3x3f turn;
    // The direction is brought to length one first, as the turn is between two unit vectors. For
    // the direction (0, 5, 0) with up (0, 1, 0), up lies along the direction and fixes no sideways
    // axis; the magnitude is 5, the unit direction (0, 1, 0), and the turn takes z onto y. Up has
    // no say in the roll that results.
    turn.SetFromToRotation(Vector3f::zAxis, DivideNoOverflow(direction, magnitude));
    MatrixToQuaternion(turn, rotation);
    return true;
}

// Turns the transform towards a point in the world without moving it. Both vectors must be finite,
// but worldUp need be neither of unit length nor at right angles to the direction: LookAtRotation
// has a way round an unusable one.
void Transform_CUSTOM_INTERNAL_CALL_LookAt(TransformArg self, const Vector3f& worldPosition, const Vector3f& worldUp)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_LookAt");
    RequireFinite("Transform.LookAt", worldPosition);
    RequireFinite("Transform.LookAt", worldUp);
    // From the transform to the target, so the z axis ends up pointing at it; the opposite order
    // would turn its back. For a transform at (0, 0, 2) and a target at (0, 0, 12) this is (0, 0,
    // 10).
    const Vector3f direction = worldPosition - GetRefOrRaise(self).GetPosition();
    Quaternionf rotation;
    // A target at the transform's own position gives a zero direction and a false answer. The
    // rotation is then left as it was, without an error.
    if (LookAtRotation(direction, worldUp, rotation))
        GetRefOrRaise(self).SetRotationSafe(rotation);
}

// This and the five conversions after it do not test their input for finiteness as the setters do:
// the result goes straight back to the script and the binding stores nothing in the transform.
void Transform_CUSTOM_INTERNAL_CALL_TransformDirection(TransformArg self, const Vector3f& direction, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_TransformDirection");
    value = GetRefOrRaise(self).TransformDirection(direction);
}

void Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(TransformArg self, const Vector3f& direction, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_InverseTransformDirection");
    value = GetRefOrRaise(self).InverseTransformDirection(direction);
}

void Transform_CUSTOM_INTERNAL_CALL_TransformVector(TransformArg self, const Vector3f& vector, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_TransformVector");
    value = GetRefOrRaise(self).TransformVector(vector);
}

void Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector(TransformArg self, const Vector3f& vector, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_InverseTransformVector");
    value = GetRefOrRaise(self).InverseTransformVector(vector);
}

void Transform_CUSTOM_INTERNAL_CALL_TransformPoint(TransformArg self, const Vector3f& position, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_TransformPoint");
    value = GetRefOrRaise(self).TransformPoint(position);
}

void Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(TransformArg self, const Vector3f& position, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_InverseTransformPoint");
    value = GetRefOrRaise(self).InverseTransformPoint(position);
}

MonoObject* Transform_Get_Custom_PropRoot(TransformArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_root");
    // GetRoot gives a reference, so there is no null case here as there is for the parent.
    return Scripting::ScriptingWrapperFor(&GetRefOrRaise(self).GetRoot());
}

// Answers the same count as GetChildCount at the end; the managed class reaches it under both
// names.
int Transform_Get_Custom_PropChildCount(TransformArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_childCount");
    return GetRefOrRaise(self).GetChildrenCount();
}

// Every child becomes a root keeping its world pose, each taken once from a
// list made first: a child's callback may put it back, and one whose parent
// change is refused stays. The callbacks may also destroy this transform, so
// it is found again by its ID after every change.
void Transform_CUSTOM_DetachChildren(TransformArg self)
{
    TOVIX_BINDING_MAIN_THREAD("DetachChildren");
    Transform& transform = GetRefOrRaise(self);
    // The ID stays meaningful after the object is destroyed, which the reference above does not.
    // Past the listing loop only the ID is used.
    const int selfID = transform.GetInstanceID();
    std::vector<int> children;
    children.reserve(size_t(transform.GetChildrenCount()));
    // Listing comes before any change because detaching shifts the indices. With children A, B and
    // C, detaching index 0 moves B to index 0, and going on at index 1 would reach C and miss B.
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        children.push_back(transform.GetChild(i).GetInstanceID());
    for (int childID : children)
    {
        Transform* parent = FindLoadedTransform(selfID);
        // The rest of the list is dropped: there is no parent left to detach those children from.
        if (parent == nullptr)
            return;
        Transform* child = FindLoadedTransform(childID);
        // An earlier callback may have destroyed this child or moved it under another parent; in
        // both cases it is left alone. SetParent is called directly, without the world range
        // check, so no range error can break the loop off halfway.
        if (child != nullptr && child->GetParent() == parent)
            child->SetParent(nullptr, kWorldPositionStays);
    }
}

void Transform_CUSTOM_SetAsFirstSibling(TransformArg self)
{
    TOVIX_BINDING_MAIN_THREAD("SetAsFirstSibling");
    GetRefOrRaise(self).SetAsFirstSibling();
}

void Transform_CUSTOM_SetAsLastSibling(TransformArg self)
{
    TOVIX_BINDING_MAIN_THREAD("SetAsLastSibling");
    GetRefOrRaise(self).SetAsLastSibling();
}

// The index is passed on as given; unlike GetChild, this binding does not compare it with the
// number of siblings.
void Transform_CUSTOM_SetSiblingIndex(TransformArg self, int index)
{
    TOVIX_BINDING_MAIN_THREAD("SetSiblingIndex");
    GetRefOrRaise(self).SetSiblingIndex(index);
}

int Transform_CUSTOM_GetSiblingIndex(TransformArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetSiblingIndex");
    return GetRefOrRaise(self).GetOrder();
}

MonoObject* Transform_CUSTOM_Find(TransformArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("Find");
    // Resolved before the name is looked at, so a destroyed transform raises even when the name is
    // null.
    Transform& transform = GetRefOrRaise(self);
    // A null name finds nothing instead of raising. The UTF-8 copy is a temporary that lives until
    // the end of this full expression, so the c_str() pointer holds for the search but must not be
    // kept beyond it.
    Transform* found = name.IsNull() ? nullptr : FindRelativeTransformWithPath(transform, name.AsUTF8().c_str());
    return Scripting::ScriptingWrapperFor(found);
}

// Read only: the table below has no setter for it. Scripts change the scale through localScale.
void Transform_CUSTOM_INTERNAL_get_lossyScale(TransformArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_lossyScale");
    value = GetRefOrRaise(self).GetWorldScaleLossy();
}

ScriptingBool Transform_CUSTOM_IsChildOf(TransformArg self, TransformArg parent)
{
    TOVIX_BINDING_MAIN_THREAD("IsChildOf");
    Transform& transform = GetRefOrRaise(self);
    // A transform counts as a child of itself. The parent must exist here: null raises, whereas
    // SetParent takes it to mean no parent. The transform itself is resolved first, so its error
    // wins when both are gone.
    return IsChildOrSameTransform(transform, GetRefOrRaise(parent));
}

ScriptingBool Transform_Get_Custom_PropHasChanged(TransformArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_hasChanged");
    // This binding only reads the flag. A script that wants to notice the next change sets it back
    // to false through set_hasChanged.
    return GetRefOrRaise(self).GetChangedFlag();
}

void Transform_Set_Custom_PropHasChanged(TransformArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_hasChanged");
    GetRefOrRaise(self).SetChangedFlag(value != 0);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAround(TransformArg self, const Vector3f& axis, float angle)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_RotateAround");
    RequireAxisAngle("Transform.RotateAround", axis, angle);
    GetRefOrRaise(self).RotateAroundSafe(axis, angle);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(TransformArg self, const Vector3f& axis, float angle)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_RotateAroundLocal");
    RequireAxisAngle("Transform.RotateAroundLocal", axis, angle);
    // The one rotate call that goes to the local variant; the argument checks are the same.
    GetRefOrRaise(self).RotateAroundLocalSafe(axis, angle);
}

MonoObject* Transform_CUSTOM_GetChild(TransformArg self, int index)
{
    TOVIX_BINDING_MAIN_THREAD("GetChild");
    Transform& transform = GetRefOrRaise(self);
    // Both ends are tested here because GetChild returns a reference and so has no way to say that
    // there is no such child. With three children the indices 0 to 2 pass, while -1 and 3 raise;
    // with none, every index raises.
    if (index < 0 || index >= transform.GetChildrenCount())
        Scripting::RaiseMonoException("Transform child out of bounds");
    return Scripting::ScriptingWrapperFor(&transform.GetChild(index));
}

int Transform_CUSTOM_GetChildCount(TransformArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetChildCount");
    return GetRefOrRaise(self).GetChildrenCount();
}

// The names are plain strings, so a misspelt one still compiles. A new call needs its function
// above and a row here, with the backslash carried on in every row but the last.
#define TOVIX_TRANSFORM_ICALLS(X)                                                                                   \
    X("TovixEngine.Transform::INTERNAL_get_position", Transform_CUSTOM_INTERNAL_get_position)                       \
    X("TovixEngine.Transform::INTERNAL_set_position", Transform_CUSTOM_INTERNAL_set_position)                       \
    X("TovixEngine.Transform::INTERNAL_get_localPosition", Transform_CUSTOM_INTERNAL_get_localPosition)             \
    X("TovixEngine.Transform::INTERNAL_set_localPosition", Transform_CUSTOM_INTERNAL_set_localPosition)             \
    X("TovixEngine.Transform::INTERNAL_get_localEulerAngles", Transform_CUSTOM_INTERNAL_get_localEulerAngles)       \
    X("TovixEngine.Transform::INTERNAL_set_localEulerAngles", Transform_CUSTOM_INTERNAL_set_localEulerAngles)       \
    X("TovixEngine.Transform::INTERNAL_get_rotation", Transform_CUSTOM_INTERNAL_get_rotation)                       \
    X("TovixEngine.Transform::INTERNAL_set_rotation", Transform_CUSTOM_INTERNAL_set_rotation)                       \
    X("TovixEngine.Transform::INTERNAL_get_localRotation", Transform_CUSTOM_INTERNAL_get_localRotation)             \
    X("TovixEngine.Transform::INTERNAL_set_localRotation", Transform_CUSTOM_INTERNAL_set_localRotation)             \
    X("TovixEngine.Transform::INTERNAL_get_localScale", Transform_CUSTOM_INTERNAL_get_localScale)                   \
    X("TovixEngine.Transform::INTERNAL_set_localScale", Transform_CUSTOM_INTERNAL_set_localScale)                   \
    X("TovixEngine.Transform::get_parentInternal", Transform_Get_Custom_PropParentInternal)                         \
    X("TovixEngine.Transform::set_parentInternal", Transform_Set_Custom_PropParentInternal)                         \
    X("TovixEngine.Transform::SetParent", Transform_CUSTOM_SetParent)                                               \
    X("TovixEngine.Transform::INTERNAL_get_worldToLocalMatrix", Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix)   \
    X("TovixEngine.Transform::INTERNAL_get_localToWorldMatrix", Transform_CUSTOM_INTERNAL_get_localToWorldMatrix)   \
    X("TovixEngine.Transform::INTERNAL_CALL_RotateAroundInternal", Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal) \
    X("TovixEngine.Transform::INTERNAL_CALL_LookAt", Transform_CUSTOM_INTERNAL_CALL_LookAt)                         \
    X("TovixEngine.Transform::INTERNAL_CALL_TransformDirection", Transform_CUSTOM_INTERNAL_CALL_TransformDirection) \
    X("TovixEngine.Transform::INTERNAL_CALL_InverseTransformDirection",                                             \
      Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection)                                                     \
    X("TovixEngine.Transform::INTERNAL_CALL_TransformVector", Transform_CUSTOM_INTERNAL_CALL_TransformVector)       \
    X("TovixEngine.Transform::INTERNAL_CALL_InverseTransformVector", Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector) \
    X("TovixEngine.Transform::INTERNAL_CALL_TransformPoint", Transform_CUSTOM_INTERNAL_CALL_TransformPoint)         \
    X("TovixEngine.Transform::INTERNAL_CALL_InverseTransformPoint", Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint) \
    X("TovixEngine.Transform::get_root", Transform_Get_Custom_PropRoot)                                             \
    X("TovixEngine.Transform::get_childCount", Transform_Get_Custom_PropChildCount)                                 \
    X("TovixEngine.Transform::DetachChildren", Transform_CUSTOM_DetachChildren)                                     \
    X("TovixEngine.Transform::SetAsFirstSibling", Transform_CUSTOM_SetAsFirstSibling)                               \
    X("TovixEngine.Transform::SetAsLastSibling", Transform_CUSTOM_SetAsLastSibling)                                 \
    X("TovixEngine.Transform::SetSiblingIndex", Transform_CUSTOM_SetSiblingIndex)                                   \
    X("TovixEngine.Transform::GetSiblingIndex", Transform_CUSTOM_GetSiblingIndex)                                   \
    X("TovixEngine.Transform::Find", Transform_CUSTOM_Find)                                                         \
    X("TovixEngine.Transform::INTERNAL_get_lossyScale", Transform_CUSTOM_INTERNAL_get_lossyScale)                   \
    X("TovixEngine.Transform::IsChildOf", Transform_CUSTOM_IsChildOf)                                               \
    X("TovixEngine.Transform::get_hasChanged", Transform_Get_Custom_PropHasChanged)                                 \
    X("TovixEngine.Transform::set_hasChanged", Transform_Set_Custom_PropHasChanged)                                 \
    X("TovixEngine.Transform::INTERNAL_CALL_RotateAround", Transform_CUSTOM_INTERNAL_CALL_RotateAround)             \
    X("TovixEngine.Transform::INTERNAL_CALL_RotateAroundLocal", Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal)   \
    X("TovixEngine.Transform::GetChild", Transform_CUSTOM_GetChild)                                                 \
    X("TovixEngine.Transform::GetChildCount", Transform_CUSTOM_GetChildCount)

// Uses the functions above, which are visible only in this source file, so it has to stay below
// them and inside the namespace.
TOVIX_ICALL_TABLES(TovixEngineTransform, TOVIX_TRANSFORM_ICALLS)
} // namespace

// The one function here with external linkage; the bindings above are reached through the table it
// registers.
void ExportTovixEngineTransform()
{
    RegisterTovixEngineTransformTable();
}
