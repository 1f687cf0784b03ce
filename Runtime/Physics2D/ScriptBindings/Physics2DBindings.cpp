// Internal calls of the 2D physics script classes, registered with the
// module in the order of the classes' tables: Physics2D (settings, ignored
// pairs, queries), Rigidbody2D, the colliders, the joints and
// PhysicsMaterial2D. Each group is a file of its own
// (Physics2DBindings<Group>.cpp); this one holds the conversions they share.
#include "Runtime/Physics2D/ScriptBindings/Physics2DBindings.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics2D/Physics2DModuleRegistration.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace Physics2DBindings
{
MonoObject* Wrap(Object* object)
{
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}

const CommonScriptingClasses* Common()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

int ElementSize(MonoArray* array)
{
    return scripting_array_element_size(scripting_object_get_class(reinterpret_cast<MonoObject*>(array)));
}
} // namespace Physics2DBindings

void ExportPhysics2DBindings()
{
    Physics2DBindings::RegisterSettingsCalls();
    Physics2DBindings::RegisterQueryCalls();
    Physics2DBindings::RegisterRigidbodyCalls();
    Physics2DBindings::RegisterColliderCalls();
    Physics2DBindings::RegisterJointCalls();
    Physics2DBindings::RegisterMaterialCalls();
}
