// Internal calls of TovixEngine.ClothRenderer: whether it suspends its cloth
// while no camera sees it.
#include "Runtime/Dynamics/ScriptBindings/PhysicsBindingSupport.h"

#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"

using namespace PhysicsBindings;

namespace
{
ScriptingBool ClothRenderer_Get_Custom_PropPauseWhenNotVisible(Self<ClothRenderer> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_pauseWhenNotVisible");
    return ToScripting(GetRefOrRaise(self).GetPauseWhenNotVisible());
}

// Stored only: a cloth suspended already stays so until it is seen.
void ClothRenderer_Set_Custom_PropPauseWhenNotVisible(Self<ClothRenderer> self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_pauseWhenNotVisible");
    GetRefOrRaise(self).SetPauseWhenNotVisible(value != 0);
}

#define CLOTH_RENDERER_ICALLS(X)                                                                        \
    X("TovixEngine.ClothRenderer::get_pauseWhenNotVisible", ClothRenderer_Get_Custom_PropPauseWhenNotVisible) \
    X("TovixEngine.ClothRenderer::set_pauseWhenNotVisible", ClothRenderer_Set_Custom_PropPauseWhenNotVisible)

TOVIX_ICALL_TABLES(ClothRendererBindings, CLOTH_RENDERER_ICALLS)
#undef CLOTH_RENDERER_ICALLS
} // namespace

void PhysicsBindings::ExportClothRendererBindings()
{
    RegisterClothRendererBindingsTable();
}
