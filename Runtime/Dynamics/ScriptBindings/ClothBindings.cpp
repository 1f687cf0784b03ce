// Internal calls of TovixEngine.Cloth, TovixEngine.InteractiveCloth and
// TovixEngine.SkinnedCloth.
#include "Runtime/Dynamics/ScriptBindings/PhysicsBindingSupport.h"

#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cfloat>
#include <cstring>

using namespace PhysicsBindings;

namespace
{
// ---- Cloth

float Cloth_Get_Custom_PropBendingStiffness(Self<Tovix::Cloth> self)
{
    // The main-thread macro opens each cloth binding, ahead of the object lookup, and takes the
    // managed member's name as the table at the end spells it, but without the class.
    TOVIX_BINDING_MAIN_THREAD("get_bendingStiffness");
    // GetRefOrRaise hands back a reference, so no null test follows: a script object with no
    // native cloth behind it has to be dealt with inside that helper.
    return GetRefOrRaise(self).GetBendingStiffness();
}

// The value is checked first, then self is resolved, then the native setter runs. With both a bad
// value and a dead object, the value check therefore has the first say.
void Cloth_Set_Custom_PropBendingStiffness(Self<Tovix::Cloth> self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_bendingStiffness");
    // The label names the script property, not the accessor, so it differs on purpose from the
    // name given to the thread macro.
    CheckValue("Cloth.bendingStiffness", value);
    GetRefOrRaise(self).SetBendingStiffness(value);
}

float Cloth_Get_Custom_PropStretchingStiffness(Self<Tovix::Cloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_stretchingStiffness");
    return GetRefOrRaise(self).GetStretchingStiffness();
}

void Cloth_Set_Custom_PropStretchingStiffness(Self<Tovix::Cloth> self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_stretchingStiffness");
    CheckValue("Cloth.stretchingStiffness", value);
    GetRefOrRaise(self).SetStretchingStiffness(value);
}

float Cloth_Get_Custom_PropDamping(Self<Tovix::Cloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_damping");
    return GetRefOrRaise(self).GetDamping();
}

void Cloth_Set_Custom_PropDamping(Self<Tovix::Cloth> self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_damping");
    // Damping and the two stiffnesses share the general value check; this layer applies no range
    // of its own, such as 0 to 1, to them.
    CheckValue("Cloth.damping", value);
    GetRefOrRaise(self).SetDamping(value);
}

float Cloth_Get_Custom_PropThickness(Self<Tovix::Cloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_thickness");
    return GetRefOrRaise(self).GetThickness();
}

void Cloth_Set_Custom_PropThickness(Self<Tovix::Cloth> self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_thickness");
    // Thickness is a length, so it is held to the extent limit like the distances in the skinned
    // cloth's coefficients, not to the general value check used for damping.
    CheckExtent("Cloth.thickness", value);
    GetRefOrRaise(self).SetThickness(value);
}

// Vectors cross the script boundary by pointer: the result goes into the caller's storage and
// nothing is returned, whereas the float properties return by value. The storage is written only
// once self has been resolved.
void Cloth_CUSTOM_INTERNAL_get_externalAcceleration(Self<Tovix::Cloth> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_externalAcceleration");
    *value = GetRefOrRaise(self).GetExternalAcceleration();
}

// Precondition: value points to a vector, as it is read with no null test. The check and the
// setter both work on the vector behind the pointer.
void Cloth_CUSTOM_INTERNAL_set_externalAcceleration(Self<Tovix::Cloth> self, const Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_externalAcceleration");
    CheckValue("Cloth.externalAcceleration", *value);
    GetRefOrRaise(self).SetExternalAcceleration(*value);
}

void Cloth_CUSTOM_INTERNAL_get_randomAcceleration(Self<Tovix::Cloth> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_randomAcceleration");
    *value = GetRefOrRaise(self).GetRandomAcceleration();
}

void Cloth_CUSTOM_INTERNAL_set_randomAcceleration(Self<Tovix::Cloth> self, const Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_randomAcceleration");
    CheckValue("Cloth.randomAcceleration", *value);
    GetRefOrRaise(self).SetRandomAcceleration(*value);
}

ScriptingBool Cloth_Get_Custom_PropUseGravity(Self<Tovix::Cloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_useGravity");
    // The native bool is converted to the script runtime's own boolean type, so the getter must
    // not return the C++ bool directly.
    return ToScripting(GetRefOrRaise(self).GetUseGravity());
}

void Cloth_Set_Custom_PropUseGravity(Self<Tovix::Cloth> self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_useGravity");
    // Any non-zero value counts as true: 0 passes false, while 1 and also 2 pass true.
    GetRefOrRaise(self).SetUseGravity(value != 0);
}

ScriptingBool Cloth_Get_Custom_PropSelfCollision(Self<Tovix::Cloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_selfCollision");
    return ToScripting(GetRefOrRaise(self).GetSelfCollision());
}

void Cloth_Set_Custom_PropSelfCollision(Self<Tovix::Cloth> self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_selfCollision");
    GetRefOrRaise(self).SetSelfCollision(value != 0);
}

ScriptingBool Cloth_Get_Custom_PropEnabled(Self<Tovix::Cloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_enabled");
    return ToScripting(GetRefOrRaise(self).GetEnabled());
}

// Takes effect through SetEnabled with no time argument; the skinned cloth has SetEnabledFading
// for a change that is given a duration.
void Cloth_Set_Custom_PropEnabled(Self<Tovix::Cloth> self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_enabled");
    GetRefOrRaise(self).SetEnabled(value != 0);
}

// ---- InteractiveCloth

float InteractiveCloth_Get_Custom_PropFriction(Self<Tovix::InteractiveCloth> self)
{
    // Self is typed as InteractiveCloth from here on, so these accessors are registered under that
    // managed class and not under Cloth.
    TOVIX_BINDING_MAIN_THREAD("get_friction");
    return GetRefOrRaise(self).GetFriction();
}

void InteractiveCloth_Set_Custom_PropFriction(Self<Tovix::InteractiveCloth> self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_friction");
    // Friction gets the general value check, without the cloth coefficient limit that pressure and
    // the tear factors have.
    CheckValue("InteractiveCloth.friction", value);
    GetRefOrRaise(self).SetFriction(value);
}

float InteractiveCloth_Get_Custom_PropDensity(Self<Tovix::InteractiveCloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_density");
    return GetRefOrRaise(self).GetDensity();
}

void InteractiveCloth_Set_Custom_PropDensity(Self<Tovix::InteractiveCloth> self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_density");
    // Past the largest mass per cubic metre the cloth's node masses overflow
    // its normals to NaN; 0 and below are the setter's to refuse.
    RequireFiniteWithin("InteractiveCloth.density", value, kMaxPhysicsMass);
    GetRefOrRaise(self).SetDensity(value);
}

float InteractiveCloth_Get_Custom_PropPressure(Self<Tovix::InteractiveCloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_pressure");
    return GetRefOrRaise(self).GetPressure();
}

void InteractiveCloth_Set_Custom_PropPressure(Self<Tovix::InteractiveCloth> self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_pressure");
    // kMaxClothCoefficient is shared by pressure, collisionResponse, tearFactor and
    // attachmentTearFactor, so a change to it moves the limit of all four script properties at
    // once.
    RequireFiniteWithin("InteractiveCloth.pressure", value, kMaxClothCoefficient);
    GetRefOrRaise(self).SetPressure(value);
}

float InteractiveCloth_Get_Custom_PropCollisionResponse(Self<Tovix::InteractiveCloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_collisionResponse");
    return GetRefOrRaise(self).GetCollisionResponse();
}

void InteractiveCloth_Set_Custom_PropCollisionResponse(Self<Tovix::InteractiveCloth> self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_collisionResponse");
    RequireFiniteWithin("InteractiveCloth.collisionResponse", value, kMaxClothCoefficient);
    GetRefOrRaise(self).SetCollisionResponse(value);
}

float InteractiveCloth_Get_Custom_PropTearFactor(Self<Tovix::InteractiveCloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_tearFactor");
    return GetRefOrRaise(self).GetTearFactor();
}

void InteractiveCloth_Set_Custom_PropTearFactor(Self<Tovix::InteractiveCloth> self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_tearFactor");
    RequireFiniteWithin("InteractiveCloth.tearFactor", value, kMaxClothCoefficient);
    GetRefOrRaise(self).SetTearFactor(value);
}

float InteractiveCloth_Get_Custom_PropAttachmentTearFactor(Self<Tovix::InteractiveCloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_attachmentTearFactor");
    return GetRefOrRaise(self).GetAttachmentTearFactor();
}

void InteractiveCloth_Set_Custom_PropAttachmentTearFactor(Self<Tovix::InteractiveCloth> self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_attachmentTearFactor");
    // Attachments have a tear factor apart from the cloth's own, but both obey the same limit.
    RequireFiniteWithin("InteractiveCloth.attachmentTearFactor", value, kMaxClothCoefficient);
    GetRefOrRaise(self).SetAttachmentTearFactor(value);
}

float InteractiveCloth_Get_Custom_PropAttachmentResponse(Self<Tovix::InteractiveCloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_attachmentResponse");
    return GetRefOrRaise(self).GetAttachmentResponse();
}

void InteractiveCloth_Set_Custom_PropAttachmentResponse(Self<Tovix::InteractiveCloth> self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_attachmentResponse");
    // Unlike collisionResponse, the attachment response is not tied to kMaxClothCoefficient; it
    // only passes the general value check.
    CheckValue("InteractiveCloth.attachmentResponse", value);
    GetRefOrRaise(self).SetAttachmentResponse(value);
}

// A copy of the simulated positions or normals the kit writes (not the
// render copies): empty without simulated vertices.
MonoArray* Vector3Array(const dynamic_array<Vector3f>& source, uint32_t count)
{
    // The manager supplies the managed Vector3 class for the array. Without it no array can be
    // typed, so the caller gets null, which is distinct from the empty array for a cloth with no
    // vertices.
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // Takes the lesser of the requested count and what the buffer holds, so the copy below cannot
    // run past the source: a count of 100 with 80 entries gives 80, and a count of 50 with 80
    // entries gives 50.
    count = std::min<uint32_t>(count, uint32_t(source.size()));
    // 12 is the byte size of one Vector3f, three floats of 4 bytes. The managed element must have
    // the same size and field order, because the data is copied as one flat block.
    MonoArray* array = scripting_array_new(manager->GetCommonClasses().vector3, 12, count);
    // A failed allocation falls through and is returned as null. With a count of 0 there is no
    // first element to take the address of, so the copy is skipped. Three vertices copy 36 bytes.
    if (array != nullptr && count > 0)
        std::memcpy(scripting_array_element_ptr(array, 0, 12), source.data(), size_t(count) * 12);
    return array;
}

// Each call allocates a new managed array, so a script that reads the property in a loop pays for
// a copy each time. Writing to the array does not move the cloth, and the table has no setter for
// it.
MonoArray* Cloth_Get_Custom_PropVertices(Self<Tovix::Cloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_vertices");
    const Tovix::Cloth& o = GetRefOrRaise(self);
    return Vector3Array(o.GetVertices(), o.GetNumVertices());
}

MonoArray* Cloth_Get_Custom_PropNormals(Self<Tovix::Cloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_normals");
    const Tovix::Cloth& o = GetRefOrRaise(self);
    // The vertex count, not a count of normals, sets the length. While both buffers hold at least
    // that many entries, normal i belongs to vertex i of the vertices array.
    return Vector3Array(o.GetNormals(), o.GetNumVertices());
}

MonoObject* InteractiveCloth_Get_Custom_PropMesh(Self<Tovix::InteractiveCloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_mesh");
    // The mesh goes to the script side by its instance ID, through WrapReference, instead of
    // through a pointer to the Mesh.
    return WrapReference(GetRefOrRaise(self).GetMesh().GetInstanceID());
}

void InteractiveCloth_Set_Custom_PropMesh(Self<Tovix::InteractiveCloth> self, MonoObject* mesh)
{
    TOVIX_BINDING_MAIN_THREAD("set_mesh");
    Tovix::InteractiveCloth& o = GetRefOrRaise(self);
    // The managed object is reduced to its instance ID and stored as a PPtr. A null mesh is not
    // singled out here: it takes the same path, with whatever ID InstanceIDOf gives it.
    o.SetMesh(PPtr<Mesh>(InstanceIDOf(mesh)));
}

// Read-only for scripts: the table registers a getter and no setter.
ScriptingBool InteractiveCloth_Get_Custom_PropIsTeared(Self<Tovix::InteractiveCloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isTeared");
    return ToScripting(GetRefOrRaise(self).GetIsTeared());
}

// The two vectors come by pointer while radius and mode come by value, and this parameter order
// must match the managed declaration.
void InteractiveCloth_CUSTOM_INTERNAL_CALL_AddForceAtPosition(Self<Tovix::InteractiveCloth> self, const Vector3f* force,
                                                              const Vector3f* position, float radius, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_AddForceAtPosition");
    // The force has its own limit, kMaxPhysicsForce, while position and radius get the general
    // check. All three checks carry the method's name as label, not the name of the argument.
    RequireFiniteWithin("InteractiveCloth.AddForceAtPosition", *force, kMaxPhysicsForce);
    CheckValue("InteractiveCloth.AddForceAtPosition", *position);
    CheckValue("InteractiveCloth.AddForceAtPosition", radius);
    // mode is passed on as the plain integer from the script; its meaning is settled in
    // AddForceAtPosition.
    GetRefOrRaise(self).AddForceAtPosition(*force, *position, radius, mode);
}

// A null or missing collider goes on as null: the cloth then does nothing.
void InteractiveCloth_CUSTOM_AttachToCollider(Self<Tovix::InteractiveCloth> self, Self<Collider> collider, ScriptingBool tearable,
                                              ScriptingBool twoWay)
{
    TOVIX_BINDING_MAIN_THREAD("AttachToCollider");
    // Only self has to exist here: it goes through GetRefOrRaise, while the collider goes through
    // GetPtr. The flags keep the order tearable, then twoWay; as both are bools, the compiler
    // would not notice a swap.
    GetRefOrRaise(self).AttachToCollider(collider.GetPtr(), tearable != 0, twoWay != 0);
}

// Handles the collider as AttachToCollider does: its pointer is handed on without a null test, and
// the cloth decides what to do with it.
void InteractiveCloth_CUSTOM_DetachFromCollider(Self<Tovix::InteractiveCloth> self, Self<Collider> collider)
{
    TOVIX_BINDING_MAIN_THREAD("DetachFromCollider");
    GetRefOrRaise(self).DetachFromCollider(collider.GetPtr());
}

// ---- SkinnedCloth

const int kCoefficientSize = int(sizeof(ClothConstrainCoefficients));

// Looked up at each call: the engine assembly may have been reloaded.
MonoClass* CoefficientClass()
{
    MonoClass* klass = scripting_class_from_fullname(kEngineAssemblyName, "TovixEngine", "ClothSkinningCoefficient");
    // The class is accepted only if one array element has the size of the native record, since
    // both accessors step through the array by that size. With a native record of 16 bytes, a
    // managed struct of 20 bytes would put every element after the first at the wrong offset, so
    // it yields null instead.
    return klass != nullptr && scripting_class_array_element_size(klass) == kCoefficientSize ? klass : nullptr;
}

// Returns a copy of the cloth's records. Scripts have to assign the whole array back through the
// setter for an edit to reach the cloth.
MonoArray* SkinnedCloth_Get_Custom_PropCoefficients(Self<Tovix::SkinnedCloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_coefficients");
    // This is a reference to the cloth's own list, not a copy, so nothing between here and the
    // memcpy may change the coefficients.
    const std::vector<ClothConstrainCoefficients>& records = GetRefOrRaise(self).GetCoefficients();
    MonoClass* klass = CoefficientClass();
    // Null means that the managed class was not found or has another layout; a cloth without
    // coefficients gives an empty array instead.
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(klass, kCoefficientSize, records.size());
    // As in Vector3Array, a failed allocation is returned as null and an empty list skips the
    // copy, because element 0 would not exist.
    if (array != nullptr && !records.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, kCoefficientSize), records.data(), records.size() * size_t(kCoefficientSize));
    return array;
}

// Works in three stages: the length is compared, then each record is checked, and only then is the
// cloth written. Keep this order, so that no records are stored before the whole array has been
// looked at.
void SkinnedCloth_Set_Custom_PropCoefficients(Self<Tovix::SkinnedCloth> self, MonoArray* value)
{
    TOVIX_BINDING_MAIN_THREAD("set_coefficients");
    Tovix::SkinnedCloth& cloth = GetRefOrRaise(self);
    // A null array counts as length 0, so it is accepted only by a cloth that has no coefficients
    // itself.
    const size_t length = value != nullptr ? scripting_array_length(value) : 0;
    // The length must match exactly: for a cloth with 100 coefficients, both 99 and 101 records
    // are turned down and the cloth keeps what it has.
    if (length != cloth.GetCoefficients().size())
    {
        ErrorString("Number of coefficients must match number of vertices!");
        // The return is needed as well as the message: SetCoefficients is given no length, so an
        // array that is too short must not get that far.
        return;
    }
    // Points straight into the managed array without copying it. The element address is asked for
    // only when there is an element 0.
    const ClothConstrainCoefficients* records =
        length > 0 ? static_cast<const ClothConstrainCoefficients*>(scripting_array_element_ptr(value, 0, kCoefficientSize))
                   : nullptr;
    // An empty array skips the loop, so the null records pointer is never indexed.
    for (size_t i = 0; i < length; ++i)
    {
        const ClothConstrainCoefficients& c = records[i];
        // Gathers the record's floats so that one loop can check them. A float added to the struct
        // must be added here too, or it would reach the cloth unchecked.
        const float fields[] = {c.maxDistance, c.maxDistanceBias, c.collisionSphereRadius, c.collisionSphereDistance};
        // Distances (and a bias that scales one): their products stay finite.
        for (float field : fields)
            CheckExtent("SkinnedCloth.coefficients", field);
    }
    // No count is passed: the length test above is what guarantees that records holds as many
    // entries as the cloth had coefficients. The pointer is null when that number is 0.
    cloth.SetCoefficients(records);
}

float SkinnedCloth_Get_Custom_PropWorldVelocityScale(Self<Tovix::SkinnedCloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_worldVelocityScale");
    return GetRefOrRaise(self).GetWorldVelocityScale();
}

void SkinnedCloth_Set_Custom_PropWorldVelocityScale(Self<Tovix::SkinnedCloth> self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_worldVelocityScale");
    // The two world scales are factors, not lengths, so they take the general value check and not
    // the extent limit used for the coefficients.
    CheckValue("SkinnedCloth.worldVelocityScale", value);
    GetRefOrRaise(self).SetWorldVelocityScale(value);
}

float SkinnedCloth_Get_Custom_PropWorldAccelerationScale(Self<Tovix::SkinnedCloth> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_worldAccelerationScale");
    return GetRefOrRaise(self).GetWorldAccelerationScale();
}

void SkinnedCloth_Set_Custom_PropWorldAccelerationScale(Self<Tovix::SkinnedCloth> self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_worldAccelerationScale");
    CheckValue("SkinnedCloth.worldAccelerationScale", value);
    GetRefOrRaise(self).SetWorldAccelerationScale(value);
}

void SkinnedCloth_CUSTOM_SetEnabledFading(Self<Tovix::SkinnedCloth> self, ScriptingBool enabled, float interpolationTime)
{
    TOVIX_BINDING_MAIN_THREAD("SetEnabledFading");
    // A fade of negative length would run away from its target.
    RequireFiniteInRange("SkinnedCloth.SetEnabledFading", interpolationTime, 0.0f, FLT_MAX);
    // The time is handed over even when enabled is false, so fading out has a duration just as
    // fading in does.
    GetRefOrRaise(self).SetEnabledFading(enabled != 0, interpolationTime);
}

// One list pairs each managed method name with its native function, and the table macro below
// expands it. The string must match the managed class and method exactly. A new binding needs a
// line here, or it is never registered. Each line but the last ends in a backslash, so a blank
// line or a line comment in between would break the list.
#define CLOTHBINDINGS_ICALLS(X) \
    X("TovixEngine.Cloth::get_bendingStiffness", Cloth_Get_Custom_PropBendingStiffness) \
    X("TovixEngine.Cloth::set_bendingStiffness", Cloth_Set_Custom_PropBendingStiffness) \
    X("TovixEngine.Cloth::get_stretchingStiffness", Cloth_Get_Custom_PropStretchingStiffness) \
    X("TovixEngine.Cloth::set_stretchingStiffness", Cloth_Set_Custom_PropStretchingStiffness) \
    X("TovixEngine.Cloth::get_damping", Cloth_Get_Custom_PropDamping) \
    X("TovixEngine.Cloth::set_damping", Cloth_Set_Custom_PropDamping) \
    X("TovixEngine.Cloth::get_thickness", Cloth_Get_Custom_PropThickness) \
    X("TovixEngine.Cloth::set_thickness", Cloth_Set_Custom_PropThickness) \
    X("TovixEngine.Cloth::INTERNAL_get_externalAcceleration", Cloth_CUSTOM_INTERNAL_get_externalAcceleration) \
    X("TovixEngine.Cloth::INTERNAL_set_externalAcceleration", Cloth_CUSTOM_INTERNAL_set_externalAcceleration) \
    X("TovixEngine.Cloth::INTERNAL_get_randomAcceleration", Cloth_CUSTOM_INTERNAL_get_randomAcceleration) \
    X("TovixEngine.Cloth::INTERNAL_set_randomAcceleration", Cloth_CUSTOM_INTERNAL_set_randomAcceleration) \
    X("TovixEngine.Cloth::get_useGravity", Cloth_Get_Custom_PropUseGravity) \
    X("TovixEngine.Cloth::set_useGravity", Cloth_Set_Custom_PropUseGravity) \
    X("TovixEngine.Cloth::get_selfCollision", Cloth_Get_Custom_PropSelfCollision) \
    X("TovixEngine.Cloth::set_selfCollision", Cloth_Set_Custom_PropSelfCollision) \
    X("TovixEngine.Cloth::get_enabled", Cloth_Get_Custom_PropEnabled) \
    X("TovixEngine.Cloth::set_enabled", Cloth_Set_Custom_PropEnabled) \
    X("TovixEngine.Cloth::get_vertices", Cloth_Get_Custom_PropVertices) \
    X("TovixEngine.Cloth::get_normals", Cloth_Get_Custom_PropNormals) \
    X("TovixEngine.InteractiveCloth::get_friction", InteractiveCloth_Get_Custom_PropFriction) \
    X("TovixEngine.InteractiveCloth::set_friction", InteractiveCloth_Set_Custom_PropFriction) \
    X("TovixEngine.InteractiveCloth::get_density", InteractiveCloth_Get_Custom_PropDensity) \
    X("TovixEngine.InteractiveCloth::set_density", InteractiveCloth_Set_Custom_PropDensity) \
    X("TovixEngine.InteractiveCloth::get_pressure", InteractiveCloth_Get_Custom_PropPressure) \
    X("TovixEngine.InteractiveCloth::set_pressure", InteractiveCloth_Set_Custom_PropPressure) \
    X("TovixEngine.InteractiveCloth::get_collisionResponse", InteractiveCloth_Get_Custom_PropCollisionResponse) \
    X("TovixEngine.InteractiveCloth::set_collisionResponse", InteractiveCloth_Set_Custom_PropCollisionResponse) \
    X("TovixEngine.InteractiveCloth::get_tearFactor", InteractiveCloth_Get_Custom_PropTearFactor) \
    X("TovixEngine.InteractiveCloth::set_tearFactor", InteractiveCloth_Set_Custom_PropTearFactor) \
    X("TovixEngine.InteractiveCloth::get_attachmentTearFactor", InteractiveCloth_Get_Custom_PropAttachmentTearFactor) \
    X("TovixEngine.InteractiveCloth::set_attachmentTearFactor", InteractiveCloth_Set_Custom_PropAttachmentTearFactor) \
    X("TovixEngine.InteractiveCloth::get_attachmentResponse", InteractiveCloth_Get_Custom_PropAttachmentResponse) \
    X("TovixEngine.InteractiveCloth::set_attachmentResponse", InteractiveCloth_Set_Custom_PropAttachmentResponse) \
    X("TovixEngine.InteractiveCloth::get_mesh", InteractiveCloth_Get_Custom_PropMesh) \
    X("TovixEngine.InteractiveCloth::set_mesh", InteractiveCloth_Set_Custom_PropMesh) \
    X("TovixEngine.InteractiveCloth::get_isTeared", InteractiveCloth_Get_Custom_PropIsTeared) \
    X("TovixEngine.InteractiveCloth::INTERNAL_CALL_AddForceAtPosition", InteractiveCloth_CUSTOM_INTERNAL_CALL_AddForceAtPosition) \
    X("TovixEngine.InteractiveCloth::AttachToCollider", InteractiveCloth_CUSTOM_AttachToCollider) \
    X("TovixEngine.InteractiveCloth::DetachFromCollider", InteractiveCloth_CUSTOM_DetachFromCollider) \
    X("TovixEngine.SkinnedCloth::get_coefficients", SkinnedCloth_Get_Custom_PropCoefficients) \
    X("TovixEngine.SkinnedCloth::set_coefficients", SkinnedCloth_Set_Custom_PropCoefficients) \
    X("TovixEngine.SkinnedCloth::get_worldVelocityScale", SkinnedCloth_Get_Custom_PropWorldVelocityScale) \
    X("TovixEngine.SkinnedCloth::set_worldVelocityScale", SkinnedCloth_Set_Custom_PropWorldVelocityScale) \
    X("TovixEngine.SkinnedCloth::get_worldAccelerationScale", SkinnedCloth_Get_Custom_PropWorldAccelerationScale) \
    X("TovixEngine.SkinnedCloth::set_worldAccelerationScale", SkinnedCloth_Set_Custom_PropWorldAccelerationScale) \
    X("TovixEngine.SkinnedCloth::SetEnabledFading", SkinnedCloth_CUSTOM_SetEnabledFading)

// Expands the list into the tables and the RegisterClothBindingsTable function used below; that
// name is built from the first argument. The list macro has no further use after this and is
// undefined at once.
TOVIX_ICALL_TABLES(ClothBindings, CLOTHBINDINGS_ICALLS)
#undef CLOTHBINDINGS_ICALLS
} // namespace

// The one function here with a name visible to other source files; the bindings sit in the unnamed
// namespace and are reached only through the table.
void PhysicsBindings::ExportClothBindings()
{
    // Has to run before scripts first use these members, because the runtime finds internal calls
    // by their registered names.
    RegisterClothBindingsTable();
}
