// Internal calls of TovixEngine.GUIUtility and TovixEngine.GUIClip: control
// IDs, the hot and keyboard controls, the clipboard, the built-in skins and
// the GUI state's clip stack. They act on whatever the GUI state holds when
// called; nothing checks that an OnGUI pass is running.
#include "PlatformDependent/Linux/CopyPaste.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
// GUIUtility

// Scripts may pass any number; all but native and passive mean keyboard.
FocusType AsFocusType(int value)
{
    return value == kFocusNative || value == kFocusPassive ? FocusType(value) : kFocusKeyboard;
}

int GetControlID(int hint, int focusType)
{
    TOVIX_BINDING_MAIN_THREAD("GetControlID");
    return GetGUIState().GetControlID(hint, AsFocusType(focusType));
}

int GetNextControlID2(int hint, int focusType, const Rectf& rect)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_GetNextControlID2");
    return GetGUIState().GetControlID(hint, AsFocusType(focusType), rect);
}

int GetPermanentControlID()
{
    TOVIX_BINDING_MAIN_THREAD("GetPermanentControlID");
    return GetEternalGUIState().m_UniqueID++;
}

int GetHotControl()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetHotControl");
    return GetEternalGUIState().m_HotControl;
}

void SetHotControl(int id)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetHotControl");
    GetEternalGUIState().m_HotControl = id;
}

void UpdateUndoName() { TOVIX_BINDING_MAIN_THREAD("UpdateUndoName"); }

int GetKeyboardControl()
{
    TOVIX_BINDING_MAIN_THREAD("get_keyboardControl");
    return GetGUIState().m_KeyboardControl;
}

void SetKeyboardControl(int id)
{
    TOVIX_BINDING_MAIN_THREAD("set_keyboardControl");
    GetGUIState().m_KeyboardControl = id;
}

MonoString* GetSystemCopyBuffer()
{
    TOVIX_BINDING_MAIN_THREAD("get_systemCopyBuffer");
    MonoString* result;
    {
        const std::string text = GetCopyBuffer();
        result = scripting_string_new(text.c_str());
    }
    return result;
}

void SetSystemCopyBuffer(ICallString text)
{
    TOVIX_BINDING_MAIN_THREAD("set_systemCopyBuffer");
    SetCopyBuffer(text.AsUTF8());
}

// A skin is a script object: its managed object, or null while it has none.
MonoObject* ManagedSkin(Object* skin) { return skin != nullptr ? skin->GetCachedScriptingObject() : nullptr; }

MonoObject* GetDefaultSkinCall(int skinMode)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetDefaultSkin");
    return ManagedSkin(GetDefaultSkin(skinMode));
}

MonoObject* GetBuiltinSkinCall(int skin)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetBuiltinSkin");
    return ManagedSkin(GetBuiltinSkin(skin));
}

void ExitGUI() { TOVIX_BINDING_MAIN_THREAD("Internal_ExitGUI"); }

int GetGUIDepth()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetGUIDepth");
    return GetGUIState().m_OnGUIDepth;
}

ScriptingBool GetMouseUsed()
{
    TOVIX_BINDING_MAIN_THREAD("get_mouseUsed");
    return GetGUIState().m_MouseUsed != 0;
}

void SetMouseUsed(ScriptingBool used)
{
    TOVIX_BINDING_MAIN_THREAD("set_mouseUsed");
    GetGUIState().m_MouseUsed = used != 0 ? 1 : 0;
}

// Asking never creates the window state.
ScriptingBool GetHasModalWindow()
{
    TOVIX_BINDING_MAIN_THREAD("get_hasModalWindow");
    return IMGUI::HasModalWindow(GetGUIState()) ? 1 : 0;
}

void SetDidGUIWindowsEatLastEvent(ScriptingBool eaten)
{
    TOVIX_BINDING_MAIN_THREAD("SetDidGUIWindowsEatLastEvent");
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->SetDidGUIWindowsEatLastEvent(eaten != 0);
}

ScriptingBool GetTextFieldInput()
{
    TOVIX_BINDING_MAIN_THREAD("get_textFieldInput");
    return GetInputManager().GetTextFieldInput() ? 1 : 0;
}

void SetTextFieldInput(ScriptingBool active)
{
    TOVIX_BINDING_MAIN_THREAD("set_textFieldInput");
    GetInputManager().SetTextFieldInput(active != 0);
}

// GUIClip

GUIClipState& Clips() { return GetGUIState().m_GUIClipState; }
InputEvent& CurrentEvent() { return GetGUIState().GetCurrentEvent(); }

void ClipPush(const Rectf& screenRect, const Vector2f& scrollOffset, const Vector2f& renderOffset, ScriptingBool resetOffset)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Push");
    Clips().Push(CurrentEvent(), screenRect, scrollOffset, renderOffset, resetOffset != 0);
}

void ClipPop()
{
    TOVIX_BINDING_MAIN_THREAD("Pop");
    Clips().Pop(CurrentEvent());
}

void ClipGetTopRect(Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetTopRect");
    value = Clips().GetTopRect();
}

ScriptingBool ClipGetEnabled()
{
    TOVIX_BINDING_MAIN_THREAD("get_enabled");
    return Clips().GetEnabled() ? 1 : 0;
}

void ClipUnclipVector2(Vector2f& point)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Unclip_Vector2");
    point = Clips().Unclip(point);
}

void ClipGetTopmostRect(Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_topmostRect");
    value = Clips().GetTopMostPhysicalRect();
}

void ClipUnclipRect(Rectf& rect)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Unclip_Rect");
    rect = Clips().Unclip(rect);
}

void ClipClipVector2(Vector2f& point)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Clip_Vector2");
    point = Clips().Clip(point);
}

void ClipClipRect(Rectf& rect)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_Clip_Rect");
    rect = Clips().Clip(rect);
}

void ClipReapply()
{
    TOVIX_BINDING_MAIN_THREAD("Reapply");
    Clips().Reapply(CurrentEvent());
}

void ClipGetMatrix(Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetMatrix");
    value = Clips().GetMatrix();
}

void ClipSetMatrix(const Matrix4x4f& matrix)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetMatrix");
    Clips().SetMatrix(CurrentEvent(), matrix);
}

void ClipGetVisibleRect(Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_visibleRect");
    value = Clips().GetVisibleRect();
}

void ClipGetAbsoluteMousePosition(Vector2f& position)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetAbsoluteMousePosition");
    position = Clips().GetAbsoluteMousePosition();
}

#define GUIUTILITY_CALLS(X)                                                                    \
    X("TovixEngine.GUIUtility::GetControlID", GetControlID)                                    \
    X("TovixEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2", GetNextControlID2)   \
    X("TovixEngine.GUIUtility::GetPermanentControlID", GetPermanentControlID)                  \
    X("TovixEngine.GUIUtility::Internal_GetHotControl", GetHotControl)                         \
    X("TovixEngine.GUIUtility::Internal_SetHotControl", SetHotControl)                         \
    X("TovixEngine.GUIUtility::UpdateUndoName", UpdateUndoName)                                \
    X("TovixEngine.GUIUtility::get_keyboardControl", GetKeyboardControl)                       \
    X("TovixEngine.GUIUtility::set_keyboardControl", SetKeyboardControl)                       \
    X("TovixEngine.GUIUtility::SetDidGUIWindowsEatLastEvent", SetDidGUIWindowsEatLastEvent)   \
    X("TovixEngine.GUIUtility::get_systemCopyBuffer", GetSystemCopyBuffer)                     \
    X("TovixEngine.GUIUtility::set_systemCopyBuffer", SetSystemCopyBuffer)                     \
    X("TovixEngine.GUIUtility::Internal_GetDefaultSkin", GetDefaultSkinCall)                   \
    X("TovixEngine.GUIUtility::Internal_GetBuiltinSkin", GetBuiltinSkinCall)                   \
    X("TovixEngine.GUIUtility::Internal_ExitGUI", ExitGUI)                                     \
    X("TovixEngine.GUIUtility::Internal_GetGUIDepth", GetGUIDepth)                             \
    X("TovixEngine.GUIUtility::get_mouseUsed", GetMouseUsed)                                   \
    X("TovixEngine.GUIUtility::set_mouseUsed", SetMouseUsed)                                   \
    X("TovixEngine.GUIUtility::get_hasModalWindow", GetHasModalWindow)                         \
    X("TovixEngine.GUIUtility::get_textFieldInput", GetTextFieldInput)                         \
    X("TovixEngine.GUIUtility::set_textFieldInput", SetTextFieldInput)                         \
    X("TovixEngine.GUIClip::INTERNAL_CALL_Push", ClipPush)                                     \
    X("TovixEngine.GUIClip::Pop", ClipPop)                                                     \
    X("TovixEngine.GUIClip::GetTopRect", ClipGetTopRect)                                       \
    X("TovixEngine.GUIClip::get_enabled", ClipGetEnabled)                                      \
    X("TovixEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2", ClipUnclipVector2)                  \
    X("TovixEngine.GUIClip::get_topmostRect", ClipGetTopmostRect)                              \
    X("TovixEngine.GUIClip::INTERNAL_CALL_Unclip_Rect", ClipUnclipRect)                        \
    X("TovixEngine.GUIClip::INTERNAL_CALL_Clip_Vector2", ClipClipVector2)                      \
    X("TovixEngine.GUIClip::INTERNAL_CALL_Internal_Clip_Rect", ClipClipRect)                   \
    X("TovixEngine.GUIClip::Reapply", ClipReapply)                                             \
    X("TovixEngine.GUIClip::GetMatrix", ClipGetMatrix)                                         \
    X("TovixEngine.GUIClip::INTERNAL_CALL_SetMatrix", ClipSetMatrix)                           \
    X("TovixEngine.GUIClip::get_visibleRect", ClipGetVisibleRect)                              \
    X("TovixEngine.GUIClip::Internal_GetAbsoluteMousePosition", ClipGetAbsoluteMousePosition)
TOVIX_ICALL_TABLES(GUIUtility, GUIUTILITY_CALLS)
} // namespace

void ExportGUIUtility()
{
    RegisterGUIUtilityTable();
}
