/*
 * Converts between native physics data and the script objects, arrays and records that the
 * internal calls exchange with Mono. Wrap is the shared step: stored references, single hits and
 * collider arrays all get their script objects through it, while whole hit lists go to the raycast
 * converter. The only state is the terrain registration pointer, which stays null until the
 * terrain library installs its function.
 */
#include "Runtime/Dynamics/ScriptBindings/PhysicsBindingSupport.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsScripting.h"
#include "Runtime/Dynamics/PhysicsUtility.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/Scripting/Scripting_Mono.h"

#include <cmath>

namespace
{
ExportTerrainColliderBindingsFunction* gTerrainColliderBindings = nullptr;
}

void SetTerrainColliderBindingsExport(ExportTerrainColliderBindingsFunction* function)
{
    // A later call replaces the earlier function, and null removes it.
    gTerrainColliderBindings = function;
}

ExportTerrainColliderBindingsFunction* GetTerrainColliderBindingsExport()
{
    return gTerrainColliderBindings;
}

namespace PhysicsBindings
{
MonoObject* Wrap(Object* object)
{
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}

MonoObject* WrapReference(int instanceID)
{
    // Zero stands for no reference, so it skips the lookup.
    if (instanceID == 0)
        return nullptr;
    return Wrap(PPtr<Object>(instanceID).Get());
}

int InstanceIDOf(MonoObject* object)
{
    return object != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(object) : 0;
}

bool UnitDirection(const Vector3f& direction, Vector3f& unit)
{
    return UnitQueryDirection(direction, unit);
}

MonoArray* HitArray(const std::vector<RaycastHit>& hits)
{
    return ConvertNativeRaycastHitsToManaged(hits);
}

void StoreHit(void* record, const RaycastHit& hit)
{
    StoreManagedRaycastHit(record, hit, Wrap(hit.collider));
}

void ClearHitCollider(void* record)
{
    ClearManagedRaycastHitCollider(record);
}

MonoArray* ColliderArray(const std::vector<Collider*>& colliders)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // Sized up front, so an empty list gives an empty array; null means there was no manager or
    // the allocation failed.
    MonoArray* array = scripting_array_new(manager->ClassIDToScriptingClass(ClassID(Collider)), sizeof(void*), colliders.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < colliders.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, int(i), Wrap(colliders[i]));
    return array;
}

MonoJointMotor ToMonoMotor(const JointMotor& motor)
{
    // Only the low 16 bits cross: 1 stays 1, but 0x10000 would arrive as 0.
    return MonoJointMotor{motor.targetVelocity, motor.force, int16_t(motor.freeSpin & 0xFFFF)};
}

JointMotor FromMonoMotor(const MonoJointMotor& motor)
{
    JointMotor native;
    native.targetVelocity = motor.targetVelocity;
    native.force = motor.force;
    // Widening keeps the sign, so a 16-bit -1 comes back as -1 and not 65535.
    native.freeSpin = int(motor.freeSpin);
    return native;
}
} // namespace PhysicsBindings
