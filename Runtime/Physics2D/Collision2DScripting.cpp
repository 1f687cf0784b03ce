#include "Runtime/Physics2D/Collision2DScripting.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Collision2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

#include <cstring>

namespace
{
// Byte offset of a field from the start of the instance's fields (past the
// object header), or -1 when the class lacks it.
int FieldOffset(MonoClass* klass, const char* name)
{
    MonoClassField* field = scripting_class_get_field_from_name(klass, name);
    return field != nullptr ? scripting_field_get_offset(field) - scripting_object_header_size() : -1;
}

void StoreFloats(void* at, float x, float y)
{
    const float values[2] = {x, y};
    std::memcpy(at, values, sizeof(values));
}
} // namespace

MonoObject* ConvertCollision2DToScripting(const Collision2D& collision)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    MonoClass* collisionClass = common.collision2D;
    MonoClass* contactClass = common.contactPoint2D;
    if (collisionClass == nullptr || contactClass == nullptr)
        return nullptr;
    const int rigidbodyField = FieldOffset(collisionClass, "m_Rigidbody");
    const int colliderField = FieldOffset(collisionClass, "m_Collider");
    const int contactsField = FieldOffset(collisionClass, "m_Contacts");
    const int velocityField = FieldOffset(collisionClass, "m_RelativeVelocity");
    const int pointField = FieldOffset(contactClass, "m_Point");
    const int normalField = FieldOffset(contactClass, "m_Normal");
    const int ownField = FieldOffset(contactClass, "m_Collider");
    const int otherField = FieldOffset(contactClass, "m_OtherCollider");
    if (rigidbodyField < 0 || colliderField < 0 || contactsField < 0 || velocityField < 0 || pointField < 0 ||
        normalField < 0 || ownField < 0 || otherField < 0)
        return nullptr;

    // The side that receives is A while the record is flipped; everything is
    // seen from it: the normal points at it, the velocity is its own minus
    // the other's.
    const bool aReceives = collision.m_Flipped;
    Rigidbody2D* otherBody = aReceives ? collision.m_RigidbodyB : collision.m_RigidbodyA;
    Collider2D* otherCollider = aReceives ? collision.m_ColliderB : collision.m_ColliderA;
    Collider2D* ownCollider = aReceives ? collision.m_ColliderA : collision.m_ColliderB;
    const float sign = aReceives ? -1.0f : 1.0f;
    const float nx = sign * collision.m_WorldManifold.worldNormal.x, ny = sign * collision.m_WorldManifold.worldNormal.y;

    // Every object is made before any is stored: locals on this stack keep
    // them alive and in place, and each store into managed memory goes
    // through the collector's write barrier.
    MonoObject* rigidbody = Scripting::ScriptingWrapperFor(otherBody);
    MonoObject* collider = Scripting::ScriptingWrapperFor(otherCollider);
    MonoObject* own = Scripting::ScriptingWrapperFor(ownCollider);
    const int pointCount = collision.m_PointCount < 0 ? 0 : collision.m_PointCount > 2 ? 2 : collision.m_PointCount;
    MonoArray* contacts = scripting_array_new(contactClass, 0, uintptr_t(pointCount));
    MonoObject* result = scripting_object_new(collisionClass);
    if (contacts == nullptr || result == nullptr)
        return nullptr;

    const int elementSize = scripting_array_element_size(scripting_object_get_class(reinterpret_cast<MonoObject*>(contacts)));
    for (int i = 0; i < pointCount; ++i)
    {
        char* element = static_cast<char*>(scripting_array_element_ptr(contacts, i, elementSize));
        StoreFloats(element + pointField, collision.m_WorldManifold.worldPoints[i].x, collision.m_WorldManifold.worldPoints[i].y);
        StoreFloats(element + normalField, nx, ny);
        scripting_generic_store(element + otherField, collider);
        scripting_generic_store(element + ownField, own);
    }
    char* fields = reinterpret_cast<char*>(result) + scripting_object_header_size();
    scripting_object_set_field_reference(result, fields + rigidbodyField, rigidbody);
    scripting_object_set_field_reference(result, fields + colliderField, collider);
    scripting_object_set_field_reference(result, fields + contactsField, reinterpret_cast<MonoObject*>(contacts));
    StoreFloats(fields + velocityField, sign * collision.m_RelativeVelocity.x, sign * collision.m_RelativeVelocity.y);
    return result;
}
