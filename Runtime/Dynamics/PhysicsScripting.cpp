/*
 * Turns native contacts, raycast hits and controller hits into managed objects by writing into
 * their fields at offsets found by name. The offsets are cached and looked up again when the
 * scripting manager offers other classes. If a class or a field is absent the layout counts as
 * invalid, and the conversions answer null or false without writing. Plain values are copied as
 * bytes, while non-null object references go through the scripting runtime so that the collector
 * learns of them.
 */
#include "Runtime/Dynamics/PhysicsScripting.h"

#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// A value type's field offsets count the box header of a boxed value.
const int kBoxHeader = int(2 * sizeof(void*));

// The offsets of three managed classes under one validity flag: a field absent from one of them
// disables the conversion of contacts and raycast hits alike.
struct ManagedLayout
{
    // The three class pointers are also the key of the cache: Layout compares them with the
    // manager's current classes.
    MonoClass* collision = nullptr;
    MonoClass* contactPoint = nullptr;
    MonoClass* raycastHit = nullptr;
    // Collision (offsets within the object).
    int relativeVelocity = -1, rigidbody = -1, collider = -1, contacts = -1;
    // ContactPoint (within an array element).
    int contactSize = 0, point = -1, normal = -1, thisCollider = -1, otherCollider = -1;
    // RaycastHit (within an array element).
    int hitSize = 0, hitPoint = -1, hitNormal = -1, hitFaceID = -1, hitDistance = -1, hitUV = -1, hitCollider = -1;
    bool valid = false;
};

// Answers -1 for a null class or an unknown field. `adjust` is 0 for reference types and the box
// header for value types in arrays: with 8-byte pointers the header is 16, so a field reported at
// 28 lies 12 bytes into the element.
int Offset(MonoClass* klass, const char* name, int adjust)
{
    MonoClassField* field = klass != nullptr ? scripting_class_get_field_from_name(klass, name) : nullptr;
    return field != nullptr ? scripting_field_get_offset(field) - adjust : -1;
}

// Read once for the classes of the current domain; read again when they change.
const ManagedLayout* Layout()
{
    // Starts with null classes and an invalid flag, so a call made before the manager knows its
    // classes matches the cache below and answers null.
    static ManagedLayout layout;
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    // A failed lookup is cached as well: the same classes give null again without another search
    // or another error message.
    if (common.collision == layout.collision && common.contactPoint == layout.contactPoint && common.raycastHit == layout.raycastHit)
        return layout.valid ? &layout : nullptr;
    // Back to the defaults first, so that no offset of the former classes survives if the function
    // returns early.
    layout = ManagedLayout();
    layout.collision = common.collision;
    layout.contactPoint = common.contactPoint;
    layout.raycastHit = common.raycastHit;
    if (common.collision == nullptr || common.contactPoint == nullptr || common.raycastHit == nullptr)
        return nullptr;
    layout.relativeVelocity = Offset(common.collision, "m_RelativeVelocity", 0);
    layout.rigidbody = Offset(common.collision, "m_Rigidbody", 0);
    layout.collider = Offset(common.collision, "m_Collider", 0);
    layout.contacts = Offset(common.collision, "m_Contacts", 0);
    // The distance between array elements, which the conversions use to step through the contacts;
    // the offsets below are relative to the start of an element.
    layout.contactSize = scripting_class_array_element_size(common.contactPoint);
    layout.point = Offset(common.contactPoint, "m_Point", kBoxHeader);
    layout.normal = Offset(common.contactPoint, "m_Normal", kBoxHeader);
    layout.thisCollider = Offset(common.contactPoint, "m_ThisCollider", kBoxHeader);
    layout.otherCollider = Offset(common.contactPoint, "m_OtherCollider", kBoxHeader);
    layout.hitSize = scripting_class_array_element_size(common.raycastHit);
    layout.hitPoint = Offset(common.raycastHit, "m_Point", kBoxHeader);
    layout.hitNormal = Offset(common.raycastHit, "m_Normal", kBoxHeader);
    layout.hitFaceID = Offset(common.raycastHit, "m_FaceID", kBoxHeader);
    layout.hitDistance = Offset(common.raycastHit, "m_Distance", kBoxHeader);
    layout.hitUV = Offset(common.raycastHit, "m_UV", kBoxHeader);
    layout.hitCollider = Offset(common.raycastHit, "m_Collider", kBoxHeader);
    // Every offset that the conversions write through has to be listed here. One left out would
    // not be checked, and a value of -1 would make the write land in front of the field area.
    const int offsets[] = {layout.relativeVelocity, layout.rigidbody, layout.collider, layout.contacts, layout.point, layout.normal,
                           layout.thisCollider, layout.otherCollider, layout.hitPoint, layout.hitNormal, layout.hitFaceID,
                           layout.hitDistance, layout.hitUV, layout.hitCollider};
    layout.valid = layout.contactSize > 0 && layout.hitSize > 0;
    for (int offset : offsets)
        layout.valid = layout.valid && offset >= 0;
    if (!layout.valid)
        ErrorString("The managed Collision, ContactPoint or RaycastHit class lacks a field the engine fills");
    return layout.valid ? &layout : nullptr;
}

// Copies raw bytes, so the target needs no alignment for T. Managed references must not be stored
// this way, as the collector would not be told of them.
template<class T> void Put(char* base, int offset, const T& value)
{
    std::memcpy(base + offset, &value, sizeof(T));
}

// Lets a missing body or collider become a null reference in the managed object.
MonoObject* WrapperOf(Object* object)
{
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}
} // namespace

// Describes one contact from the receiver's side: body and collider are those of the other party,
// and the signs of vectors follow the receiver. The dispatch must have set `receiver` beforehand.
// Null means no collision, no valid layout or a failed allocation.
ScriptingObjectPtr ConvertContactToMono(Collision* collision)
{
    const ManagedLayout* layout = collision != nullptr ? Layout() : nullptr;
    if (layout == nullptr)
        return nullptr;
    const int self = collision->receiver == 0 ? 0 : 1;
    const int other = 1 - self;
    MonoObject* result = scripting_object_new(layout->collision);
    if (result == nullptr)
        return nullptr;
    char* base = reinterpret_cast<char*>(result);
    // The record holds first party minus second. With (5, 0, 0) recorded, party 0 is given (-5, 0,
    // 0) and party 1 (5, 0, 0): both times the velocity of the other party as seen from the
    // receiver.
    const Vector3f relative = self == 0 ? -collision->relativeVelocity : collision->relativeVelocity;
    Put(base, layout->relativeVelocity, relative);
    scripting_object_set_field_reference(result, base + layout->rigidbody, WrapperOf(collision->rigidbody[other]));
    scripting_object_set_field_reference(result, base + layout->collider, WrapperOf(collision->collider[other]));

    const int count = int(collision->contacts.size());
    MonoArray* contacts = scripting_array_new(layout->contactPoint, layout->contactSize, uintptr_t(count));
    // Without the array the object is still returned, with its contacts field not filled.
    if (contacts == nullptr)
        return result;
    for (int i = 0; i < count; ++i)
    {
        const ContactPoint& contact = collision->contacts[size_t(i)];
        char* element = static_cast<char*>(scripting_array_element_ptr(contacts, i, layout->contactSize));
        Put(element, layout->point, contact.point);
        // The normal is kept for party 0 and reversed for party 1, so it points the same way
        // relative to whichever party receives it.
        Put(element, layout->normal, self == 0 ? contact.normal : -contact.normal);
        scripting_generic_store(element + layout->thisCollider, WrapperOf(contact.collider[self]));
        scripting_generic_store(element + layout->otherCollider, WrapperOf(contact.collider[other]));
    }
    // The array is attached after its elements are filled. No contacts give an array of length 0,
    // not a null.
    scripting_object_set_field_reference(result, base + layout->contacts, reinterpret_cast<MonoObject*>(contacts));
    return result;
}

// No hits give an empty array; null is kept for an invalid layout or a failed allocation, so
// callers can tell the two apart.
ScriptingArrayPtr ConvertNativeRaycastHitsToManaged(const std::vector<RaycastHit>& hits)
{
    const ManagedLayout* layout = Layout();
    if (layout == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(layout->raycastHit, layout->hitSize, uintptr_t(hits.size()));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < hits.size(); ++i)
    {
        const RaycastHit& hit = hits[i];
        char* element = static_cast<char*>(scripting_array_element_ptr(array, int(i), layout->hitSize));
        Put(element, layout->hitPoint, hit.point);
        Put(element, layout->hitNormal, hit.normal);
        Put(element, layout->hitFaceID, hit.faceID);
        Put(element, layout->hitDistance, hit.distance);
        Put(element, layout->hitUV, hit.barycentricCoordinate);
        // The element lies inside an array, so the reference is stored by address, without naming
        // an owning object as the field store above does.
        scripting_generic_store(element + layout->hitCollider, WrapperOf(hit.collider));
    }
    return array;
}

// Fills a single record in the caller's memory, which must have the layout of the managed
// RaycastHit. The caller passes the collider's wrapper ready-made, so `hit.collider` is not looked
// at here. On false the record is unchanged.
bool StoreManagedRaycastHit(void* record, const RaycastHit& hit, ScriptingObjectPtr collider)
{
    const ManagedLayout* layout = Layout();
    if (layout == nullptr || record == nullptr)
        return false;
    char* element = static_cast<char*>(record);
    Put(element, layout->hitPoint, hit.point);
    Put(element, layout->hitNormal, hit.normal);
    Put(element, layout->hitFaceID, hit.faceID);
    Put(element, layout->hitDistance, hit.distance);
    Put(element, layout->hitUV, hit.barycentricCoordinate);
    scripting_generic_store(element + layout->hitCollider, collider);
    return true;
}

// Touches the collider reference alone; the point, normal, distance and other values of the record
// stay as they were.
void ClearManagedRaycastHitCollider(void* record)
{
    const ManagedLayout* layout = Layout();
    // A null creates no reference for the collector to track: a plain store
    // (the barrier's runtime entry costs more than the ray on a small scene).
    if (layout != nullptr && record != nullptr)
        *reinterpret_cast<MonoObject**>(static_cast<char*>(record) + layout->hitCollider) = nullptr;
}

namespace
{
// Kept apart from ManagedLayout, so a field absent from this class does not disable contacts and
// raycast hits, and the other way round.
struct ControllerHitLayout
{
    MonoClass* klass = nullptr;
    int controller = -1, collider = -1, point = -1, normal = -1, moveDirection = -1, moveLength = -1, push = -1;
    bool valid = false;
};

const ControllerHitLayout* HitLayout()
{
    static ControllerHitLayout layout;
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().controllerColliderHit : nullptr;
    // Returns before the cache is touched, so a layout found earlier can be used again once the
    // same class is back.
    if (klass == nullptr)
        return nullptr;
    if (klass == layout.klass)
        return layout.valid ? &layout : nullptr;
    layout = ControllerHitLayout();
    layout.klass = klass;
    // No header is taken off: this class is filled as an object of its own, from its start, and
    // the reported offsets already count the header.
    layout.controller = Offset(klass, "m_Controller", 0);
    layout.collider = Offset(klass, "m_Collider", 0);
    layout.point = Offset(klass, "m_Point", 0);
    layout.normal = Offset(klass, "m_Normal", 0);
    layout.moveDirection = Offset(klass, "m_MoveDirection", 0);
    layout.moveLength = Offset(klass, "m_MoveLength", 0);
    layout.push = Offset(klass, "m_Push", 0);
    // As in Layout, an offset that the conversion writes through has to be part of this test.
    layout.valid = layout.controller >= 0 && layout.collider >= 0 && layout.point >= 0 && layout.normal >= 0 && layout.moveDirection >= 0 &&
                   layout.moveLength >= 0 && layout.push >= 0;
    if (!layout.valid)
        ErrorString("The managed ControllerColliderHit class lacks a field the engine fills");
    return layout.valid ? &layout : nullptr;
}
} // namespace

// The controller is wrapped from the argument and the rest comes from the record. A hit without a
// collider gives a null reference, and null is returned if the layout is invalid or the allocation
// fails.
ScriptingObjectPtr ConvertControllerHitToMono(CharacterController& controller, const RecordedControllerColliderHit& hit)
{
    const ControllerHitLayout* layout = HitLayout();
    if (layout == nullptr)
        return nullptr;
    MonoObject* result = scripting_object_new(layout->klass);
    if (result == nullptr)
        return nullptr;
    char* base = reinterpret_cast<char*>(result);
    scripting_object_set_field_reference(result, base + layout->controller, WrapperOf(&controller));
    scripting_object_set_field_reference(result, base + layout->collider, WrapperOf(hit.collider));
    Put(base, layout->point, hit.point);
    Put(base, layout->normal, hit.normal);
    Put(base, layout->moveDirection, hit.moveDirection);
    Put(base, layout->moveLength, hit.moveLength);
    // Written as a 32-bit zero for every hit; the record does not supply this value. The explicit
    // type fixes the number of bytes that Put copies.
    Put(base, layout->push, int32_t(0));
    return result;
}
