#pragma once
// What the 3D physics internal calls share: the typed lookup of the object a
// call works on, bools as bytes, engine objects as script objects and the
// other way, the direction rule of rays and sweeps, and the script-side
// joint motor.

#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"

#include <cmath>
#include <cstdint>
#include <vector>

struct RaycastHit;
class Collider;

namespace PhysicsBindings
{
template<class T>
using Self = ReadOnlyScriptingObjectOfType<T>;

// The values a setter or call takes from a script: refused with
// ArgumentException naming the member, before anything changes, when they
// could not be simulated (NaN, infinite, or a rotation without length).
inline void CheckValue(const char* member, float value) { RequireFinite(member, value); }
inline void CheckValue(const char* member, const Vector3f& value) { RequireFinite(member, value); }
inline void CheckValue(const char* member, const Quaternionf& value) { RequireRotation(member, value); }
// A collider's size, radius or height (either sign): finite and within kMaxColliderExtent.
template<class T>
inline void CheckExtent(const char* member, const T& value)
{
    RequireFiniteWithin(member, value, kMaxColliderExtent);
}
// A limit that +infinity switches off; NaN is refused.
inline void CheckLimit(const char* member, float value)
{
    if (value != INFINITY)
        RequireFinite(member, value);
}

inline ScriptingBool ToScripting(bool value)
{
    return value ? 1 : 0;
}

// The script object of an engine object; null for null.
MonoObject* Wrap(Object* object);
// The script object of a stored reference, resolved through the instance-ID
// table or from disk without a class test; null for 0 or nothing found.
MonoObject* WrapReference(int instanceID);
// The instance ID a script object wraps; 0 for null.
int InstanceIDOf(MonoObject* object);

// Rays and sweeps: the unit direction, or false (and no query) unless the
// direction is longer than 0.00001.
bool UnitDirection(const Vector3f& direction, Vector3f& unit);

// Hits into script form: a new RaycastHit array (empty for none, never
// null while the managed class exists), and one hit into a caller's record.
MonoArray* HitArray(const std::vector<RaycastHit>& hits);
void StoreHit(void* record, const RaycastHit& hit);
void ClearHitCollider(void* record);
MonoArray* ColliderArray(const std::vector<Collider*>& colliders);

// The script-side motor: free spin as a 16-bit integer after the two floats.
struct MonoJointMotor
{
    float targetVelocity;
    float force;
    int16_t freeSpin;
};
MonoJointMotor ToMonoMotor(const JointMotor& motor);
JointMotor FromMonoMotor(const MonoJointMotor& motor);

// Registration of each group of calls.
void ExportPhysicsBindings();
void ExportRigidbodyBindings();
void ExportJointBindings();
void ExportColliderBindings();
void ExportMaterialBindings();
void ExportClothBindings();
void ExportClothRendererBindings();
} // namespace PhysicsBindings

// The terrain collider's calls live with the terrain collider, whose library
// sits above this one: it installs their registration.
typedef void ExportTerrainColliderBindingsFunction();
void SetTerrainColliderBindingsExport(ExportTerrainColliderBindingsFunction* function);
ExportTerrainColliderBindingsFunction* GetTerrainColliderBindingsExport();
