#pragma once
// The GUI windows' side of an event, as the GUI manager brackets the
// participants' passes with it. The window state lives in the GUI state's
// m_Windows between the manager's load and save of the keyboard state; every
// call does nothing while no window state exists.

class GUIState;
class IDList;

namespace IMGUI
{
bool HasModalWindow(const GUIState& state);
// Before the participants' pass: runs the window the input event goes to.
void BeginWindows(GUIState& state, bool clipPass, bool ignoreModal);
// After the participants' pass: layout bookkeeping, or the windows' repaint.
void EndWindows(GUIState& state, bool ignoreModal);
// Paints the modal window on top of everything.
void RepaintModalWindow(GUIState& state);
// The control IDs of the focused window; null when no window has focus.
IDList* GetFocusedWindowIDList(GUIState& state);
} // namespace IMGUI
