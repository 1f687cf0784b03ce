// Internal calls of PhysicsMaterial2D: creation from a script, bounciness
// and friction.
#include "Runtime/Physics2D/ScriptBindings/Physics2DBindings.h"

#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"

#include <string>

namespace
{
using namespace Physics2DBindings;

// ---- PhysicsMaterial2D

void PhysicsMaterial2D_CUSTOM_Internal_Create(ScriptingObjectOfType<PhysicsMaterial2D> self, ICallString name)
{
    // The main-thread macro opens the call, before any object is made.
    TOVIX_BINDING_MAIN_THREAD("Internal_Create");
    // The cast holds because the class ID passed to Produce asks for this same type.
    PhysicsMaterial2D* material = static_cast<PhysicsMaterial2D*>(
        Object::Produce(ClassID(PhysicsMaterial2D), 0, kMemBaseObject, kCreateObjectDefault));
    // Reset before the name, so a reset cannot clear it.
    material->Reset();
    material->SmartReset();
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    {
        // The inner block ends the UTF-8 copy's life once SetName returns; c_str() points into
        // that copy, so the string must outlive the call.
        const std::string utf8 = name.AsUTF8();
        material->SetName(utf8.c_str());
    }
    // The managed object already exists as self, so the call returns nothing and joins the two
    // halves here, once the material is reset, awake and named.
    Scripting::ConnectScriptingWrapperToObject(self.GetScriptingObject(), material);
}

// The third argument is the property name as scripts see it; the second one forms the function
// name that the table below lists.
TOVIX_GET(PhysicsMaterial2D, Bounciness, "bounciness", float, o.GetBounciness())
TOVIX_SET(PhysicsMaterial2D, Bounciness, "bounciness", float, o.SetBounciness(value))
TOVIX_GET(PhysicsMaterial2D, Friction, "friction", float, o.GetFriction())
TOVIX_SET(PhysicsMaterial2D, Friction, "friction", float, o.SetFriction(value))
} // namespace

// The last entry ends in a backslash too, so the empty line after it closes the macro and has to
// stay.
#define PHYSICS2D_MATERIAL_ICALLS(X) \
    X("TovixEngine.PhysicsMaterial2D::Internal_Create", PhysicsMaterial2D_CUSTOM_Internal_Create) \
    X("TovixEngine.PhysicsMaterial2D::get_bounciness", PhysicsMaterial2D_Get_Custom_PropBounciness) \
    X("TovixEngine.PhysicsMaterial2D::set_bounciness", PhysicsMaterial2D_Set_Custom_PropBounciness) \
    X("TovixEngine.PhysicsMaterial2D::get_friction", PhysicsMaterial2D_Get_Custom_PropFriction) \
    X("TovixEngine.PhysicsMaterial2D::set_friction", PhysicsMaterial2D_Set_Custom_PropFriction) \

// The first argument gives the table its name, which the register call below repeats.
TOVIX_ICALL_TABLES(PhysicsMaterial2DBindings, PHYSICS2D_MATERIAL_ICALLS)
#undef PHYSICS2D_MATERIAL_ICALLS

void Physics2DBindings::RegisterMaterialCalls()
{
    RegisterPhysicsMaterial2DBindingsTable();
}
