// Internal calls of TovixEngine.GUI: the colours, flags, tooltips and depth
// of the current pass, the native label, button and toggle, named keyboard
// controls, windows and the shared GUI materials.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/GUIWindowScripting.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/MonoGUIContent.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Shaders/Assets/Material.h"

#include <mono/metadata/object.h>

namespace
{
// Returns a reference into the live GUI state, so an assignment through it takes effect at once.
// It is fetched anew for each use rather than kept.
OnGUIState& PassState() { return GetGUIState().m_OnGUIState; }

// The managed style's record; a disposed style (pointer 0) raises "GetRef"
// rather than being drawn through.
GUIStyle& StyleOrRaise(void* style)
{
    // Tested before the cast result is used, since a reference to a null style could no longer be
    // tested by the callers.
    if (style == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *static_cast<GUIStyle*>(style);
}

// A NaN or infinite tint would multiply into every control drawn after it:
// refused, the old tint kept. Finite values beyond 0..1 stay allowed (HDR tints).
void RequireFiniteColor(const char* member, const ColorRGBAf& color)
{
    // The member name travels along so that the error names the property the script used, such as
    // GUI.color.
    RequireFinite(member, color);
}

// Makes one getter and one setter per colour field. The binding names serve the main thread check,
// scriptName serves the value check. The assignment comes last, so a refused colour leaves the
// field untouched.
#define GUI_COLOR(member, getName, setName, scriptName) \
    void Get_##member(ColorRGBAf& color)                \
    {                                                   \
        TOVIX_BINDING_MAIN_THREAD(getName);             \
        color = PassState().member;                     \
    }                                                   \
    void Set_##member(const ColorRGBAf& color)          \
    {                                                   \
        TOVIX_BINDING_MAIN_THREAD(setName);             \
        RequireFiniteColor(scriptName, color);          \
        PassState().member = color;                     \
    }
// The field name goes into the function names as it stands, giving Get_m_Color and Set_m_Color,
// which ExportGUI registers.
GUI_COLOR(m_Color, "INTERNAL_get_color", "INTERNAL_set_color", "GUI.color")
GUI_COLOR(m_BackgroundColor, "INTERNAL_get_backgroundColor", "INTERNAL_set_backgroundColor", "GUI.backgroundColor")
GUI_COLOR(m_ContentColor, "INTERNAL_get_contentColor", "INTERNAL_set_contentColor", "GUI.contentColor")
#undef GUI_COLOR

ScriptingBool GetChanged()
{
    TOVIX_BINDING_MAIN_THREAD("get_changed");
    // Any non-zero field value reads as true.
    return PassState().m_Changed != 0;
}

void SetChanged(ScriptingBool changed)
{
    TOVIX_BINDING_MAIN_THREAD("set_changed");
    // Stored as exactly 1 or 0, whatever non-zero value the managed side passes for true.
    PassState().m_Changed = changed != 0 ? 1 : 0;
}

ScriptingBool GetEnabled()
{
    TOVIX_BINDING_MAIN_THREAD("get_enabled");
    // The flag of the current pass only; it is read from the same state that the native controls
    // below are given.
    return PassState().m_Enabled != 0;
}

void SetEnabled(ScriptingBool enabled)
{
    TOVIX_BINDING_MAIN_THREAD("set_enabled");
    // Normalised to 1 or 0 in the same way as the changed flag.
    PassState().m_Enabled = enabled != 0 ? 1 : 0;
}

// A set tooltip answers a string even when it is empty; an unset one null.
MonoString* ManagedTooltip(const UTF16String* tooltip)
{
    if (tooltip == nullptr)
        return nullptr;
    // The length is passed along, so the text is not searched for a closing zero.
    return scripting_string_new(tooltip->text, int(tooltip->length));
}

MonoString* GetTooltip()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetTooltip");
    const OnGUIState& state = PassState();
    // The mouse tooltip wins whenever it is set, even if it is empty: with an empty mouse tooltip
    // and "Save" as the key tooltip the answer is the empty string. Only an unset mouse tooltip
    // lets the key tooltip through, and with both unset the answer is null.
    return ManagedTooltip(state.m_MouseTooltip != nullptr ? state.m_MouseTooltip : state.m_KeyTooltip);
}

void SetTooltip(ICallString text)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetTooltip");
    // Kept in a local because the next line reads its buffer; the UTF-16 text is then built from
    // the UTF-8 bytes.
    const std::string utf8 = text.AsUTF8();
    const UTF16String tooltip(utf8.c_str());
    // Both tooltips get the same text, so a tooltip set by script is what Internal_GetTooltip and
    // Internal_GetMouseTooltip both answer afterwards.
    PassState().SetMouseTooltip(tooltip);
    PassState().SetKeyTooltip(tooltip);
}

MonoString* GetMouseTooltip()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetMouseTooltip");
    // Does not fall back to the key tooltip: null here can go together with a text from
    // Internal_GetTooltip.
    return ManagedTooltip(PassState().m_MouseTooltip);
}

int GetDepth()
{
    TOVIX_BINDING_MAIN_THREAD("get_depth");
    return PassState().m_Depth;
}

void SetDepth(int depth)
{
    TOVIX_BINDING_MAIN_THREAD("set_depth");
    // Stored without a range check; negative depths are accepted too.
    PassState().m_Depth = depth;
}

void DoLabel(const Rectf& rect, MonoObject* content, void* style)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DoLabel");
    // The style is resolved before the content is converted, so a disposed style raises before
    // anything is converted or drawn. The button and the toggle keep the same order.
    GUIStyle& native = StyleOrRaise(style);
    // The converted content is meant for this one call; it is passed straight on and not kept.
    IMGUI::GUILabel(GetGUIState(), rect, MonoGUIContentToTempNative(content), native);
}

void InitializeClipTexture()
{
    TOVIX_BINDING_MAIN_THREAD("InitializeGUIClipTexture");
    // The wrapper's name differs from the engine function's, so this call reaches the engine and
    // not the wrapper itself.
    InitializeGUIClipTexture();
}

MonoObject* GetBlendMaterial()
{
    TOVIX_BINDING_MAIN_THREAD("get_blendMaterial");
    // The script gets a wrapper around the engine's own material and not a copy, so changes made
    // through it affect the other users of that material.
    return Scripting::ScriptingWrapperFor(GetGUIBlendMaterial());
}

MonoObject* GetBlitMaterial()
{
    TOVIX_BINDING_MAIN_THREAD("get_blitMaterial");
    // Shared in the same way as the blend material.
    return Scripting::ScriptingWrapperFor(GetGUIBlitMaterial());
}

ScriptingBool DoButton(const Rectf& rect, MonoObject* content, void* style)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DoButton");
    GUIStyle& native = StyleOrRaise(style);
    // No control ID is passed, unlike in DoToggle, so the choice of ID is left to the engine's
    // button.
    return IMGUI::GUIButton(GetGUIState(), rect, MonoGUIContentToTempNative(content), native) ? 1 : 0;
}

void SetNextControlName(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("SetNextControlName");
    // The name waits in the pass state for the next keyboard control, so a script has to call this
    // before the control it wants to name.
    PassState().SetNameOfNextKeyboardControl(name.AsUTF8());
}

MonoString* GetNameOfFocusedControl()
{
    TOVIX_BINDING_MAIN_THREAD("GetNameOfFocusedControl");
    // Declared outside the block so that the native string is already destroyed when the method
    // returns; only the managed string leaves the block.
    MonoString* result;
    {
        const std::string name = GetGUIState().GetNameOfFocusedControl();
        // Built from the C string, so the managed text is complete before the native one goes
        // away.
        result = scripting_string_new(name.c_str());
    }
    return result;
}

void FocusControl(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("FocusControl");
    // Goes to the whole GUI state and not just to the pass state, since focus is looked up there
    // by GetNameOfFocusedControl too.
    GetGUIState().FocusKeyboardControl(name.AsUTF8());
}

// The control ID comes before the value here and last in the engine's call.
ScriptingBool DoToggle(const Rectf& rect, int id, ScriptingBool value, MonoObject* content, void* style)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DoToggle");
    GUIStyle& native = StyleOrRaise(style);
    // For id 7 and value 1 the engine receives true as the third argument and 7 as the last. Both
    // are plain numbers to the compiler, so a swap would build without an error.
    return IMGUI::GUIToggle(GetGUIState(), rect, value != 0, MonoGUIContentToTempNative(content), native, id) ? 1 : 0;
}

// The paging preference has no source on this platform: it counts as
// missing, which means page scroll bars.
ScriptingBool GetUsePageScrollbars()
{
    TOVIX_BINDING_MAIN_THREAD("get_usePageScrollbars");
    // A constant: no GUI state is read, and the answer is the same at each call.
    return 1;
}

// Beyond the thread check it does nothing. The entry is still registered, so a script that calls
// it finds a function.
void InternalRepaintEditorWindow() { TOVIX_BINDING_MAIN_THREAD("InternalRepaintEditorWindow"); }

void FocusWindowCall(int windowID)
{
    TOVIX_BINDING_MAIN_THREAD("FocusWindow");
    // Nothing here tests whether a window with this ID exists; the ID goes to the engine as given.
    IMGUI::FocusWindow(GetGUIState(), windowID);
}

void UnfocusWindow()
{
    TOVIX_BINDING_MAIN_THREAD("UnfocusWindow");
    // Uses the same engine call as FocusWindow, with -1 standing for no window.
    IMGUI::FocusWindow(GetGUIState(), -1);
}

// A window keeps its rectangle from frame to frame: one that is not finite
// would be stored, drawn and hit-tested as NaN. Refused before anything is made.
void RequireFiniteWindowRect(const char* member, const Rectf& rect)
{
    // Packed into a vector only to reuse the four-component check. Just finiteness is asked for: a
    // negative or very large size passes.
    RequireFinite(member, Vector4f(rect.x, rect.y, rect.width, rect.height));
}

void DoModalWindow(int id, const Rectf& rect, MonoObject* function, MonoObject* title, MonoObject* style,
                   MonoObject* skin, Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DoModalWindow");
    // Must stay ahead of the call below, whose arguments create the handles; a raise after that
    // point would leave them behind.
    RequireFiniteWindowRect("GUI.ModalWindow", rect);
    // The last two flags are what sets this apart from DoWindow: the first is the forced
    // rectangle, always on for a modal window, and the second marks the window as modal.
    value = IMGUI::DoWindow(GetGUIState(), id, rect, NewGUIWindowHandle(function), MonoGUIContentToTempNative(title),
                            NewGUIWindowHandle(style), NewGUIWindowHandle(skin), true, true);
}

void DoWindow(int id, const Rectf& rect, MonoObject* function, MonoObject* title, MonoObject* style, MonoObject* skin,
              ScriptingBool forceRect, Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DoWindow");
    // The same check as for the modal window, under the script name GUI.Window so that the error
    // points at the right call.
    RequireFiniteWindowRect("GUI.Window", rect);
    // The resulting rectangle goes back through value, so the script can pass it in again next
    // frame. C++ leaves the order of these argument conversions open, so none of them may depend
    // on another having run.
    value = IMGUI::DoWindow(GetGUIState(), id, rect, NewGUIWindowHandle(function), MonoGUIContentToTempNative(title),
                            NewGUIWindowHandle(style), NewGUIWindowHandle(skin), forceRect != 0, false);
}

void DragWindow(const Rectf& rect)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DragWindow");
    IMGUI::DragWindow(GetGUIState(), rect);
}

void BringWindowToFront(int id)
{
    TOVIX_BINDING_MAIN_THREAD("BringWindowToFront");
    IMGUI::BringWindowToFront(GetGUIState(), id);
}

void BringWindowToBack(int id)
{
    TOVIX_BINDING_MAIN_THREAD("BringWindowToBack");
    IMGUI::BringWindowToBack(GetGUIState(), id);
}

void BeginWindows()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_BeginWindows");
    // Begins the window part of the pass, which Internal_EndWindows closes; the script side has to
    // call them in that order.
    IMGUI::BeginWindows(GetGUIState(), false, true);
}

void EndWindows()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_EndWindows");
    IMGUI::EndWindows(GetGUIState(), true);
}
} // namespace

void ExportGUI()
{
    // Struct values travel by reference, which is why the colour calls are registered under
    // INTERNAL_ names instead of the plain property names.
    RegisterInternalCall("TovixEngine.GUI::INTERNAL_get_color", &Get_m_Color);
    RegisterInternalCall("TovixEngine.GUI::INTERNAL_set_color", &Set_m_Color);
    RegisterInternalCall("TovixEngine.GUI::INTERNAL_get_backgroundColor", &Get_m_BackgroundColor);
    RegisterInternalCall("TovixEngine.GUI::INTERNAL_set_backgroundColor", &Set_m_BackgroundColor);
    RegisterInternalCall("TovixEngine.GUI::INTERNAL_get_contentColor", &Get_m_ContentColor);
    RegisterInternalCall("TovixEngine.GUI::INTERNAL_set_contentColor", &Set_m_ContentColor);
    RegisterInternalCall("TovixEngine.GUI::get_changed", &GetChanged);
    RegisterInternalCall("TovixEngine.GUI::set_changed", &SetChanged);
    RegisterInternalCall("TovixEngine.GUI::get_enabled", &GetEnabled);
    RegisterInternalCall("TovixEngine.GUI::set_enabled", &SetEnabled);
    RegisterInternalCall("TovixEngine.GUI::Internal_GetTooltip", &GetTooltip);
    RegisterInternalCall("TovixEngine.GUI::Internal_SetTooltip", &SetTooltip);
    RegisterInternalCall("TovixEngine.GUI::Internal_GetMouseTooltip", &GetMouseTooltip);
    RegisterInternalCall("TovixEngine.GUI::get_depth", &GetDepth);
    RegisterInternalCall("TovixEngine.GUI::set_depth", &SetDepth);
    RegisterInternalCall("TovixEngine.GUI::INTERNAL_CALL_DoLabel", &DoLabel);
    // The managed name keeps the word GUI that the native function's name drops; the string is
    // what counts for the lookup.
    RegisterInternalCall("TovixEngine.GUI::InitializeGUIClipTexture", &InitializeClipTexture);
    RegisterInternalCall("TovixEngine.GUI::get_blendMaterial", &GetBlendMaterial);
    RegisterInternalCall("TovixEngine.GUI::get_blitMaterial", &GetBlitMaterial);
    RegisterInternalCall("TovixEngine.GUI::INTERNAL_CALL_DoButton", &DoButton);
    RegisterInternalCall("TovixEngine.GUI::SetNextControlName", &SetNextControlName);
    RegisterInternalCall("TovixEngine.GUI::GetNameOfFocusedControl", &GetNameOfFocusedControl);
    RegisterInternalCall("TovixEngine.GUI::FocusControl", &FocusControl);
    RegisterInternalCall("TovixEngine.GUI::INTERNAL_CALL_DoToggle", &DoToggle);
    RegisterInternalCall("TovixEngine.GUI::get_usePageScrollbars", &GetUsePageScrollbars);
    RegisterInternalCall("TovixEngine.GUI::InternalRepaintEditorWindow", &InternalRepaintEditorWindow);
    RegisterInternalCall("TovixEngine.GUI::INTERNAL_CALL_DoModalWindow", &DoModalWindow);
    RegisterInternalCall("TovixEngine.GUI::INTERNAL_CALL_DoWindow", &DoWindow);
    RegisterInternalCall("TovixEngine.GUI::INTERNAL_CALL_DragWindow", &DragWindow);
    RegisterInternalCall("TovixEngine.GUI::BringWindowToFront", &BringWindowToFront);
    RegisterInternalCall("TovixEngine.GUI::BringWindowToBack", &BringWindowToBack);
    // The managed name is FocusWindow although the function is called FocusWindowCall.
    RegisterInternalCall("TovixEngine.GUI::FocusWindow", &FocusWindowCall);
    RegisterInternalCall("TovixEngine.GUI::UnfocusWindow", &UnfocusWindow);
    RegisterInternalCall("TovixEngine.GUI::Internal_BeginWindows", &BeginWindows);
    RegisterInternalCall("TovixEngine.GUI::Internal_EndWindows", &EndWindows);
    // Installed together with the window calls, so the scripting side of windows is in place
    // before a script can reach DoWindow or DoModalWindow.
    InstallGUIWindowScripting();
}
