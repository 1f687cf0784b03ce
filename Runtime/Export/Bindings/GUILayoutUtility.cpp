// Internal calls of TovixEngine.GUILayoutUtility: the window rectangles the
// layout pass reads and moves.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"

namespace
{
// The zero rectangle for an unknown window, also before any window was shown.
void GetWindowRect(int id, Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetWindowRect");
    value = IMGUI::GetWindowRect(GetGUIState(), id);
}

void MoveWindow(int id, const Rectf& rect)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_MoveWindow");
    IMGUI::MoveWindowFromLayout(GetGUIState(), id, rect);
}

void GetWindowsBounds(Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetWindowsBounds");
    value = IMGUI::GetWindowsBounds(GetGUIState());
}
} // namespace

void ExportGUILayoutUtility()
{
    RegisterInternalCall("TovixEngine.GUILayoutUtility::Internal_GetWindowRect", &GetWindowRect);
    RegisterInternalCall("TovixEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow", &MoveWindow);
    RegisterInternalCall("TovixEngine.GUILayoutUtility::GetWindowsBounds", &GetWindowsBounds);
}
