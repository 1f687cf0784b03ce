#pragma once
// GUI windows: floating panels a script shows from OnGUI. The window call
// only registers the window for the event and returns its rectangle; the
// windows' own functions run when the GUI manager (or a script) brackets the
// passes with BeginWindows and EndWindows, each inside its own clip, with its
// own control IDs and stacking order. The front window has focus; a handle
// rectangle drags a window; one modal window blocks everything behind it.
//
// The window state lives in the GUI state's m_Windows between the manager's
// load and save of the keyboard state; every call does nothing while no
// window state exists. Main thread only.

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>
#include <vector>

class GUIState;
class GUIStyle;

namespace IMGUI
{
struct GUIWindow;

// What windows need of the script host: handles to script objects (0 = none).
struct GUIWindowScripting
{
    // Runs the window function for the current event; exceptions are handled there.
    void (*callWindowFunction)(GUIWindow& window) = nullptr;
    // The native style of a script style object; null when it is gone.
    GUIStyle* (*resolveStyle)(uintptr_t style) = nullptr;
    void (*releaseHandle)(uintptr_t handle) = nullptr;
};
void SetGUIWindowScripting(const GUIWindowScripting& scripting);

struct GUIWindow
{
    explicit GUIWindow(int id) : m_ID(id) {}
    ~GUIWindow();
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    // Draws the frame and runs the window function for the current event.
    void OnGUI(GUIState& state);
    void ReleaseScriptingObjects();

    int m_ID;
    ObjectGUIState m_ObjectGUIState;
    Rectf m_Position;
    int m_Depth = -1; // lower is further in front
    GUIContent m_Title;
    bool m_Used = false;
    bool m_Moved = false;
    bool m_ForceRect = false;
    uintptr_t m_Delegate = 0;
    uintptr_t m_Skin = 0;
    uintptr_t m_Style = 0;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf m_BackgroundColor = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    Matrix4x4f m_Matrix;
    bool m_Enabled = true;
};

struct GUIWindowState
{
    GUIWindowState() {}
    ~GUIWindowState();
    GUIWindowState(const GUIWindowState&) = delete;
    GUIWindowState& operator=(const GUIWindowState&) = delete;

    // The list first, then the modal window; null when none has the ID.
    GUIWindow* GetWindow(int id);
    void SortWindows();
    GUIWindow* FindWindowUnderMouse(GUIState& state);
    void ReleaseScriptingObjects();

    std::vector<GUIWindow*> m_WindowList; // owned; index 0 is the front after a sort
    int m_FocusedWindow = -1;
    bool m_LayersChanged = false;
    GUIWindow* m_CurrentWindow = nullptr; // the window whose function runs
    GUIWindow* m_ModalWindow = nullptr;   // owned, never listed
};

// Registers the window for this event and returns its rectangle. The
// window takes over the three handles (released when refused).
Rectf DoWindow(GUIState& state, int id, const Rectf& rect, uintptr_t function, const GUIContent& title,
               uintptr_t style, uintptr_t skin, bool forceRect, bool modal);
// Makes the rectangle (in the running window's coordinates) a drag handle.
void DragWindow(GUIState& state, const Rectf& rect);

bool HasModalWindow(const GUIState& state);
// Lets the input manager ask whether the current GUI state holds a modal
// window, so that such a window eats key presses as a focused text field does.
void InstallModalWindowQuery();
// Before the participants' pass: runs the window the input event goes to.
void BeginWindows(GUIState& state, bool clipPass, bool ignoreModal);
// After the participants' pass: layout bookkeeping, or the windows' repaint.
void EndWindows(GUIState& state, bool ignoreModal);
// Paints the modal window on top of everything.
void RepaintModalWindow(GUIState& state);

GUIWindow* GetFocusedWindow(GUIState& state);
// The control IDs of the focused window; null when no window has focus.
IDList* GetFocusedWindowIDList(GUIState& state);
void BringWindowToFront(GUIState& state, int id);
void BringWindowToBack(GUIState& state, int id);
void MoveWindowFromLayout(GUIState& state, int id, const Rectf& rect);
Rectf GetWindowRect(GUIState& state, int id);
Rectf GetWindowsBounds(GUIState& state);
} // namespace IMGUI
