// Internal calls of TovixEngine.CanvasGroup: its four settings.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/UI/ScriptBindings/UIBindings.h"
#include "Runtime/UI/CanvasGroup.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<UI::CanvasGroup> GroupArg;

#define TOVIX_GROUP_PROPERTY(name, Type, Native, getter, setter)             \
    Type CanvasGroup_Get_Custom_Prop_##name(GroupArg self)                    \
    {                                                                        \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                             \
        return Type(GetRefOrRaise(self).getter());                           \
    }                                                                        \
    void CanvasGroup_Set_Custom_Prop_##name(GroupArg self, Type value)        \
    {                                                                        \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                             \
        GetRefOrRaise(self).setter(Native(value));                           \
    }
TOVIX_GROUP_PROPERTY(alpha, float, float, GetAlpha, SetAlpha)
TOVIX_GROUP_PROPERTY(interactable, ScriptingBool, bool, GetInteractable, SetInteractable)
TOVIX_GROUP_PROPERTY(blocksRaycasts, ScriptingBool, bool, GetBlocksRaycasts, SetBlocksRaycasts)
TOVIX_GROUP_PROPERTY(ignoreParentGroups, ScriptingBool, bool, GetIgnoreParentGroups, SetIgnoreParentGroups)
#undef TOVIX_GROUP_PROPERTY

#define TOVIX_CANVAS_GROUP_CALLS(X)                                                                   \
    X("TovixEngine.CanvasGroup::get_alpha", CanvasGroup_Get_Custom_Prop_alpha)                         \
    X("TovixEngine.CanvasGroup::set_alpha", CanvasGroup_Set_Custom_Prop_alpha)                         \
    X("TovixEngine.CanvasGroup::get_interactable", CanvasGroup_Get_Custom_Prop_interactable)           \
    X("TovixEngine.CanvasGroup::set_interactable", CanvasGroup_Set_Custom_Prop_interactable)           \
    X("TovixEngine.CanvasGroup::get_blocksRaycasts", CanvasGroup_Get_Custom_Prop_blocksRaycasts)       \
    X("TovixEngine.CanvasGroup::set_blocksRaycasts", CanvasGroup_Set_Custom_Prop_blocksRaycasts)       \
    X("TovixEngine.CanvasGroup::get_ignoreParentGroups", CanvasGroup_Get_Custom_Prop_ignoreParentGroups) \
    X("TovixEngine.CanvasGroup::set_ignoreParentGroups", CanvasGroup_Set_Custom_Prop_ignoreParentGroups)

TOVIX_ICALL_TABLES(CanvasGroup, TOVIX_CANVAS_GROUP_CALLS)
#undef TOVIX_CANVAS_GROUP_CALLS
} // namespace

void ExportCanvasGroupBindings()
{
    RegisterCanvasGroupTable();
}
