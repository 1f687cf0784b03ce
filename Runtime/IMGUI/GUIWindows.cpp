/*
 * Keeps GUI windows alive between events and decides which of them gets each event. DoWindow
 * creates or updates a window, BeginWindows hands an input event to at most one, and EndWindows
 * paints the listed windows on repaint or, on layout, destroys the ones not shown again and runs
 * the rest. The three share m_Used and so need that order: cleared by BeginWindows on layout, set
 * by DoWindow, tested by EndWindows. The list is sorted by depth with the front window first,
 * while a modal window is held outside it. Window functions and styles are script handles, reached
 * through callbacks that must be installed first.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <limits>

namespace IMGUI
{
namespace
{
// A callback left null switches off its step: handles are dropped without a call, styles are not
// drawn, window functions do not run.
GUIWindowScripting s_Scripting;
// The grab offset and window size of the drag in progress; only the control
// holding the mouse drags, so one pair serves every window.
Vector2f s_DragStartPos(0, 0);
Vector2f s_DragStartSize(0, 0);

// Takes the handle by reference and zeroes it, so releasing the same field twice reaches the
// callback only once.
void Release(uintptr_t& handle)
{
    if (handle != 0 && s_Scripting.releaseHandle != nullptr)
        s_Scripting.releaseHandle(handle);
    handle = 0;
}

// Left and top edges belong to the rectangle, right and bottom do not. Two windows side by side
// never both claim a point, and an empty rectangle contains none.
bool Contains(const Rectf& rect, const Vector2f& point)
{
    return rect.x <= point.x && point.x < rect.x + rect.width && rect.y <= point.y && point.y < rect.y + rect.height;
}

// The part of the GUI state that GUIWindow::OnGUI overwrites and does not put back. BeginWindows
// and EndWindows save it before running windows and restore it after.
struct GUIStatePropertiesCache
{
    Matrix4x4f matrix;
    ColorRGBAf color, contentColor, backgroundColor;
    int enabled;
};

GUIStatePropertiesCache CacheGUIStateProperties(const GUIState& state)
{
    return {state.m_GUIClipState.GetMatrix(), state.m_OnGUIState.m_Color, state.m_OnGUIState.m_ContentColor,
            state.m_OnGUIState.m_BackgroundColor, state.m_OnGUIState.m_Enabled};
}

void RestoreGUIStateProperties(GUIState& state, const GUIStatePropertiesCache& cache)
{
    // The event goes along because its mouse position follows the matrix; restoring the matrix
    // alone would leave the mouse in the last window's coordinates.
    state.m_GUIClipState.SetMatrix(*state.m_CurrentEvent, cache.matrix);
    state.m_OnGUIState.m_Color = cache.color;
    state.m_OnGUIState.m_ContentColor = cache.contentColor;
    state.m_OnGUIState.m_BackgroundColor = cache.backgroundColor;
    state.m_OnGUIState.m_Enabled = cache.enabled;
}

bool UnderModalRules(const GUIWindowState& windows, bool ignoreModal)
{
    return !ignoreModal && windows.m_ModalWindow != nullptr;
}

void RunWindow(GUIState& state, GUIWindow* window)
{
    // The delegate is 0 once the handles were released, so a window that DoWindow has not
    // refreshed since then is skipped.
    if (window != nullptr && window->m_Delegate != 0)
        window->OnGUI(state);
}

// The listed windows' IDs in list order. Window functions show, hide and make
// windows modal while the list is walked, so walks go over these IDs.
std::vector<int> ListedWindowIDs(const GUIWindowState& windows)
{
    std::vector<int> ids;
    ids.reserve(windows.m_WindowList.size());
    for (const GUIWindow* window : windows.m_WindowList)
        ids.push_back(window->m_ID);
    return ids;
}

// Null once the window left the list (destroyed, or made modal).
GUIWindow* FindListedWindow(const GUIWindowState& windows, int id)
{
    for (GUIWindow* window : windows.m_WindowList)
        if (window->m_ID == id)
            return window;
    return nullptr;
}
} // namespace

void SetGUIWindowScripting(const GUIWindowScripting& scripting)
{
    s_Scripting = scripting;
}

GUIWindow::~GUIWindow()
{
    ReleaseScriptingObjects();
}

void GUIWindow::ReleaseScriptingObjects()
{
    Release(m_Delegate);
    Release(m_Skin);
    Release(m_Style);
}

// Runs with the colours, enabled flag and matrix that DoWindow recorded. It undoes its own clip
// push, object state, current window and keyboard flag; the rest is left to the caller's cache.
void GUIWindow::OnGUI(GUIState& state)
{
    InputEvent& event = *state.m_CurrentEvent;
    GUIWindowState& windows = *state.m_Windows;
    state.m_OnGUIState.m_Color = m_Color;
    state.m_OnGUIState.m_BackgroundColor = m_BackgroundColor;
    state.m_OnGUIState.m_ContentColor = m_ContentColor;
    state.m_OnGUIState.m_Enabled = m_Enabled ? 1 : 0;
    state.m_GUIClipState.SetMatrix(event, m_Matrix);
    // Marks that a window function is running: DragWindow finds its window through this, and
    // EndWindows refuses to work while it is set.
    windows.m_CurrentWindow = this;

    // Tested after SetMatrix, so that the mouse and m_Position are in the same coordinates.
    const bool inside = Contains(m_Position, event.mousePosition);
    if (event.type == InputEvent::kRepaint && inside)
        state.m_MouseUsed = 1; // nothing behind a window gets the scripts' mouse events
    const bool focused = windows.m_FocusedWindow == m_ID;
    const int savedShowKeyboard = state.m_OnGUIState.m_ShowKeyboardControl;
    // The frame shows focus only if the window has it and the surrounding GUI shows keyboard
    // focus. Inside the window function the window's own focus alone counts.
    state.m_OnGUIState.m_ShowKeyboardControl = focused && savedShowKeyboard;

    if (event.type == InputEvent::kRepaint && m_Style != 0 && s_Scripting.resolveStyle != nullptr)
        if (GUIStyle* style = s_Scripting.resolveStyle(m_Style))
            style->Draw(state, m_Position, m_Title, inside, false, focused, false);

    // Pushed after the frame is drawn, as the frame uses m_Position in outer coordinates. The Pop
    // below has to match it.
    state.m_GUIClipState.Push(event, m_Position, Vector2f(0, 0), Vector2f(0, 0), false);
    ObjectGUIState* savedObjectState = state.m_ObjectGUIState;
    // Each window has its own object state, and with it its own control ID list. The pointer saved
    // above is put back after EndOnGUI.
    state.BeginOnGUI(m_ObjectGUIState);
    state.m_OnGUIState.m_ShowKeyboardControl = focused;
    if (s_Scripting.callWindowFunction != nullptr)
        s_Scripting.callWindowFunction(*this);
    state.EndOnGUI();
    state.m_ObjectGUIState = savedObjectState;
    state.m_GUIClipState.Pop(event);
    windows.m_CurrentWindow = nullptr;
    state.m_OnGUIState.m_ShowKeyboardControl = savedShowKeyboard;
}

GUIWindowState::~GUIWindowState()
{
    // The state owns its windows. DoWindow takes a window out of the list before making it modal,
    // so none is deleted twice.
    for (GUIWindow* window : m_WindowList)
        delete window;
    delete m_ModalWindow;
}

GUIWindow* GUIWindowState::GetWindow(int id)
{
    for (GUIWindow* window : m_WindowList)
        if (window->m_ID == id)
            return window;
    if (m_ModalWindow != nullptr && m_ModalWindow->m_ID == id)
        return m_ModalWindow;
    return nullptr;
}

// Lower depth means nearer the front. Depths are renumbered from 0 after sorting: if the last of
// 0, 1, 2 was set to -1, it comes first and the three are 0, 1, 2 again. The stable sort keeps
// windows of equal depth in their old order.
void GUIWindowState::SortWindows()
{
    std::stable_sort(m_WindowList.begin(), m_WindowList.end(),
                     [](const GUIWindow* a, const GUIWindow* b) { return a->m_Depth < b->m_Depth; });
    for (size_t i = 0; i < m_WindowList.size(); ++i)
        m_WindowList[i]->m_Depth = int(i);
    m_LayersChanged = false;
}

// The first hit wins, so the list has to be sorted front to back beforehand. The state's matrix is
// left at the last window tried; callers restore it from their cache.
GUIWindow* GUIWindowState::FindWindowUnderMouse(GUIState& state)
{
    InputEvent copy = *state.m_CurrentEvent;
    if (m_ModalWindow != nullptr && Contains(m_ModalWindow->m_Position, copy.mousePosition))
        return m_ModalWindow;
    for (GUIWindow* window : m_WindowList)
    {
        // A fresh copy for each window, since SetMatrix changes the mouse position in the event it
        // is given and the real event must stay untouched.
        InputEvent probe = *state.m_CurrentEvent;
        state.m_GUIClipState.SetMatrix(probe, window->m_Matrix);
        if (Contains(window->m_Position, probe.mousePosition))
            return window;
    }
    return nullptr;
}

void GUIWindowState::ReleaseScriptingObjects()
{
    // The windows themselves stay, with position, depth and object state; they only cannot run
    // until DoWindow supplies new handles.
    for (GUIWindow* window : m_WindowList)
        window->ReleaseScriptingObjects();
    if (m_ModalWindow != nullptr)
        m_ModalWindow->ReleaseScriptingObjects();
}

// Takes over the three handles: they are stored in the window or, if it is refused, released here.
// The function does not run now but later, from BeginWindows or EndWindows. The returned rectangle
// is where the window really is, which after a drag differs from the one passed in.
Rectf DoWindow(GUIState& state, int id, const Rectf& rect, uintptr_t function, const GUIContent& title,
               uintptr_t style, uintptr_t skin, bool forceRect, bool modal)
{
    if (state.m_Windows == nullptr)
        state.m_Windows = new GUIWindowState();
    GUIWindowState& windows = *state.m_Windows;
    GUIWindow* window = windows.GetWindow(id);
    if (window == nullptr)
    {
        if (modal && windows.m_ModalWindow != nullptr)
        {
            ErrorString("You cannot show two modal windows at once");
            // No window will hold these handles, so this is the only place left to release them.
            Release(function);
            Release(style);
            Release(skin);
            return rect;
        }
        window = new GUIWindow(id);
        if (modal)
            windows.m_ModalWindow = window;
        else
        {
            windows.m_WindowList.push_back(window);
            windows.m_LayersChanged = true;
        }
    }
    else if (modal && windows.m_ModalWindow == nullptr)
    {
        auto listed = std::find(windows.m_WindowList.begin(), windows.m_WindowList.end(), window);
        if (listed != windows.m_WindowList.end())
        {
            // Moves a listed window into the modal slot, keeping its position and object state. It
            // must leave the list, or it would have two owners and be run twice.
            windows.m_WindowList.erase(listed);
            windows.m_LayersChanged = true;
        }
        windows.m_ModalWindow = window;
    }
    else if (modal && windows.m_ModalWindow != window)
        ErrorString("Attempting to show modal windows at once; the newer windows will not be modal");

    // A move made since the last call beats the caller's rectangle once. If the window was dragged
    // to x 50 and the caller still passes 10, it stays at 50 and 50 is returned; the next call's
    // rectangle counts again.
    if (window->m_Moved)
        window->m_Moved = false;
    else
        window->m_Position = rect;
    window->m_Title.m_Text.CopyString(title.m_Text);
    window->m_Title.m_Tooltip.CopyString(title.m_Tooltip);
    window->m_Title.m_Image = title.m_Image;
    // The previous call's handles are released before the fields are overwritten, otherwise they
    // would be lost.
    window->ReleaseScriptingObjects();
    window->m_Style = style;
    window->m_Delegate = function;
    window->m_Skin = skin;
    window->m_Used = true;
    // Captured now because the function runs later, when the GUI state may hold other colours and
    // another matrix.
    window->m_Enabled = state.IsEnabled();
    window->m_Color = state.m_OnGUIState.m_Color;
    window->m_BackgroundColor = state.m_OnGUIState.m_BackgroundColor;
    window->m_ContentColor = state.m_OnGUIState.m_ContentColor;
    window->m_Matrix = state.m_GUIClipState.GetMatrix();
    window->m_ForceRect = forceRect;
    return window->m_Position;
}

void DragWindow(GUIState& state, const Rectf& rect)
{
    GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->m_CurrentWindow : nullptr;
    if (window == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    // The ID is requested on every event, not just the mouse ones, so that the controls after this
    // one keep the same IDs from event to event.
    const int id = state.GetControlID(0, kFocusPassive);
    InputEvent& event = *state.m_CurrentEvent;
    int& hot = state.m_EternalGUIState->m_HotControl;
    switch (GetEventTypeForControl(state, event, id))
    {
        case InputEvent::kMouseDown:
            if (Contains(rect, event.mousePosition))
            {
                hot = id;
                event.type = InputEvent::kUsed;
                // Stores the distance from the window's corner to the mouse in absolute
                // coordinates. With the corner at (100, 50) and the mouse at (110, 60) it is (10,
                // 10); moving the mouse to (150, 90) then puts the corner at (140, 80).
                const Vector3f corner = window->m_Matrix.MultiplyPoint3(Vector3f(window->m_Position.x, window->m_Position.y, 0));
                s_DragStartPos = state.m_GUIClipState.GetAbsoluteMousePosition() - Vector2f(corner.x, corner.y);
                s_DragStartSize = Vector2f(window->m_Position.width, window->m_Position.height);
            }
            break;
        case InputEvent::kMouseDrag:
            if (hot == id)
            {
                // The mouse is absolute but m_Position is in the window's own matrix space, so the
                // new corner goes back through the inverse.
                Matrix4x4f inverse;
                InvertMatrix4x4_Full(window->m_Matrix.GetPtr(), inverse.GetPtr());
                const Vector2f moved = state.m_GUIClipState.GetAbsoluteMousePosition() - s_DragStartPos;
                const Vector3f at = inverse.MultiplyPoint3(Vector3f(moved.x, moved.y, 0));
                window->m_Position = Rectf(at.x, at.y, s_DragStartSize.x, s_DragStartSize.y);
                // Without this flag the next DoWindow would overwrite the dragged position with
                // the script's rectangle.
                window->m_Moved = true;
                event.type = InputEvent::kUsed;
            }
            break;
        case InputEvent::kMouseUp:
            // Only the control that took the mouse gives it up; a release that belongs to another
            // control passes through unused.
            if (hot == id)
            {
                hot = 0;
                event.type = InputEvent::kUsed;
            }
            break;
        default: break;
    }
}

bool HasModalWindow(const GUIState& state)
{
    return state.m_Windows != nullptr && state.m_Windows->m_ModalWindow != nullptr;
}

void InstallModalWindowQuery()
{
    // The state is looked up at each query rather than captured, and a missing state counts as no
    // modal window.
    InputManager::SetModalWindowQuery([] {
        const GUIState* state = GetGUIStatePtr();
        return state != nullptr && HasModalWindow(*state);
    });
}

void BeginWindows(GUIState& state, bool clipPass, bool ignoreModal)
{
    if (state.m_Windows == nullptr)
        return;
    GUIWindowState& windows = *state.m_Windows;
    InputEvent& event = *state.m_CurrentEvent;
    const GUIStatePropertiesCache cache = CacheGUIStateProperties(state);
    if (clipPass)
        state.m_GUIClipState.BeginOnGUI(event);
    // Sorting comes before the hit tests below, which take the first window that contains the
    // mouse.
    if (windows.m_LayersChanged)
        windows.SortWindows();

    // Read before the window function runs, which may itself open a modal window; the whole event
    // is treated by the rules it started with.
    const bool modalRules = UnderModalRules(windows, ignoreModal);
    const bool mouseHeld = state.m_EternalGUIState->m_HotControl != 0;
    GUIWindow* chosen = nullptr;
    bool run = true;
    switch (event.type)
    {
        case InputEvent::kMouseDown:
            // Focus is cleared first, so a click outside all windows leaves none focused.
            windows.m_FocusedWindow = -1;
            chosen = modalRules ? windows.m_ModalWindow : windows.FindWindowUnderMouse(state);
            if (chosen != nullptr)
            {
                // Sorted depths start at 0, so -1 brings the clicked window to the front. The sort
                // follows at once and renumbers it.
                chosen->m_Depth = -1;
                windows.m_FocusedWindow = chosen->m_ID;
                windows.SortWindows();
            }
            break;
        case InputEvent::kMouseUp:
        case InputEvent::kMouseMove:
        case InputEvent::kMouseDrag:
            // While a control holds the mouse, the focused window keeps getting the events even if
            // the pointer has left it; otherwise a fast drag would lose its window.
            if (modalRules)
                chosen = windows.m_ModalWindow;
            else
                chosen = mouseHeld ? windows.GetWindow(windows.m_FocusedWindow) : windows.FindWindowUnderMouse(state);
            break;
        case InputEvent::kScrollWheel:
        case InputEvent::kDragUpdated:
        case InputEvent::kDragPerform:
        case 15:
            chosen = modalRules ? windows.m_ModalWindow : windows.FindWindowUnderMouse(state);
            break;
        case InputEvent::kRepaint:
            // What lies behind the windows may show hover only if no window covers the mouse. The
            // windows themselves are painted in EndWindows, hence no run here.
            state.m_EternalGUIState->m_AllowHover = modalRules ? false : windows.FindWindowUnderMouse(state) == nullptr;
            run = false;
            break;
        case InputEvent::kLayout:
            // Every window has to be shown again through DoWindow before EndWindows, or the layout
            // pass there destroys it.
            for (GUIWindow* window : windows.m_WindowList)
                window->m_Used = false;
            if (windows.m_ModalWindow != nullptr && !ignoreModal)
                windows.m_ModalWindow->m_Used = false;
            run = false;
            break;
        default:
            // Events without a mouse target, such as keys, go to the focused window, or to the
            // modal one while its rules apply.
            chosen = modalRules ? windows.m_ModalWindow : windows.GetWindow(windows.m_FocusedWindow);
            break;
    }
    if (run)
    {
        RunWindow(state, chosen);
        // What the modal window does not use, nothing behind it sees.
        if (modalRules)
        {
            // Read after the window ran, so an event it used has another type by now and is left
            // alone. While some control holds the mouse, moves, drags and releases are let through
            // so that it can finish.
            const int type = event.type;
            if (type == InputEvent::kMouseDown || type == InputEvent::kScrollWheel ||
                ((type == InputEvent::kMouseUp || type == InputEvent::kMouseMove || type == InputEvent::kMouseDrag) &&
                 state.m_EternalGUIState->m_HotControl == 0))
                event.type = InputEvent::kIgnore;
        }
    }
    RestoreGUIStateProperties(state, cache);
    if (clipPass)
        state.m_GUIClipState.EndOnGUI(event);
}

void EndWindows(GUIState& state, bool ignoreModal)
{
    if (state.m_Windows == nullptr)
        return;
    GUIWindowState& windows = *state.m_Windows;
    // From inside a window function it would run that function again, and
    // so on without end, and a layout pass would destroy windows mid-walk.
    if (windows.m_CurrentWindow != nullptr)
    {
        ErrorString("The windows cannot be ended from inside a window function");
        return;
    }
    InputEvent& event = *state.m_CurrentEvent;
    const GUIStatePropertiesCache cache = CacheGUIStateProperties(state);
    const bool isLayout = event.type == InputEvent::kLayout;
    if (event.type == InputEvent::kRepaint)
    {
        // Found once before painting, because the window functions run below may change the list.
        GUIWindow* hovered = windows.m_ModalWindow != nullptr ? windows.m_ModalWindow : windows.FindWindowUnderMouse(state);
        // Windows shown while painting are painted from the next repaint on.
        const std::vector<int> listed = ListedWindowIDs(windows);
        // Goes from back to front, so nearer windows are painted over those behind.
        for (auto id = listed.rbegin(); id != listed.rend(); ++id)
        {
            GUIWindow* window = FindListedWindow(windows, *id);
            // Only the window under the mouse may show hover, and no listed window does while a
            // modal one is up.
            state.m_EternalGUIState->m_AllowHover = window == hovered && windows.m_ModalWindow == nullptr;
            RunWindow(state, window);
        }
        state.m_EternalGUIState->m_AllowHover = ignoreModal || windows.m_ModalWindow == nullptr;
    }
    else if (isLayout)
    {
        // Runs backwards so that erasing an entry shifts only those already checked.
        for (size_t i = windows.m_WindowList.size(); i-- > 0;)
            if (!windows.m_WindowList[i]->m_Used)
            {
                delete windows.m_WindowList[i];
                windows.m_WindowList.erase(windows.m_WindowList.begin() + std::ptrdiff_t(i));
                windows.m_LayersChanged = true;
            }
        // Follows the same condition as the clearing in BeginWindows: when modal windows are
        // ignored, the flag was not reset and says nothing about this pass.
        if (!ignoreModal && windows.m_ModalWindow != nullptr && !windows.m_ModalWindow->m_Used)
        {
            delete windows.m_ModalWindow;
            windows.m_ModalWindow = nullptr;
        }
        // Focus falls back to -1 when its ID is no longer in the list, so that it does not point
        // at a destroyed window.
        bool focusListed = false;
        for (GUIWindow* window : windows.m_WindowList)
            focusListed = focusListed || window->m_ID == windows.m_FocusedWindow;
        if (!focusListed)
            windows.m_FocusedWindow = -1;
        if (windows.m_LayersChanged)
            windows.SortWindows();
        if (!ignoreModal)
            RunWindow(state, windows.m_ModalWindow);
        // A window function may end the event; the walk keeps the order sorted here.
        for (int id : ListedWindowIDs(windows))
            RunWindow(state, FindListedWindow(windows, id));
    }
    RestoreGUIStateProperties(state, cache);
    // Handles last until the event is done, and DoWindow brings new ones for the next. With a
    // modal window up they are kept, since RepaintModalWindow still needs them and releases them
    // itself.
    if (!isLayout && (ignoreModal || windows.m_ModalWindow == nullptr))
        windows.ReleaseScriptingObjects();
}

// Paints the modal window separately, since EndWindows paints only the list. Calling it after
// EndWindows puts that window on top.
void RepaintModalWindow(GUIState& state)
{
    if (state.m_Windows == nullptr)
        return;
    InputEvent& event = *state.m_CurrentEvent;
    if (event.type == InputEvent::kRepaint)
    {
        state.m_EternalGUIState->m_AllowHover = true;
        RunWindow(state, state.m_Windows->m_ModalWindow);
    }
    if (event.type != InputEvent::kLayout)
        state.m_Windows->ReleaseScriptingObjects();
}

GUIWindow* GetFocusedWindow(GUIState& state)
{
    return state.m_Windows != nullptr ? state.m_Windows->GetWindow(state.m_Windows->m_FocusedWindow) : nullptr;
}

// The pointer leads into the window itself and is valid only while that window exists; a layout
// pass in EndWindows may destroy it.
IDList* GetFocusedWindowIDList(GUIState& state)
{
    GUIWindow* window = GetFocusedWindow(state);
    return window != nullptr ? &window->m_ObjectGUIState.m_IDList : nullptr;
}

void BringWindowToFront(GUIState& state, int id)
{
    if (state.m_Windows == nullptr)
        return;
    GUIWindowState& windows = *state.m_Windows;
    GUIWindow* target = nullptr;
    // Starts at 0, so the target always ends up below 0 and ahead of sorted windows. From depths
    // 0, 1, 2 it gets -1; a second call before the next sort gives -2 and so wins over the first.
    int lowest = 0;
    for (GUIWindow* window : windows.m_WindowList)
    {
        lowest = std::min(lowest, window->m_Depth);
        if (window->m_ID == id)
            target = window;
    }
    if (target == nullptr)
        return;
    target->m_Depth = lowest - 1;
    // Only flagged here; the order changes when BeginWindows or the layout pass of EndWindows
    // sorts next.
    windows.m_LayersChanged = true;
}

void BringWindowToBack(GUIState& state, int id)
{
    if (state.m_Windows == nullptr)
        return;
    GUIWindowState& windows = *state.m_Windows;
    GUIWindow* target = nullptr;
    int highest = 0;
    for (GUIWindow* window : windows.m_WindowList)
    {
        highest = std::max(highest, window->m_Depth);
        if (window->m_ID == id)
            target = window;
    }
    if (target == nullptr)
        return;
    // One past the deepest window: from depths 0, 1, 2 the target gets 3, and the next sort turns
    // that into the last place.
    target->m_Depth = highest + 1;
    windows.m_LayersChanged = true;
}

void MoveWindowFromLayout(GUIState& state, int id, const Rectf& rect)
{
    GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->GetWindow(id) : nullptr;
    if (window == nullptr)
        return;
    const Rectf& at = window->m_Position;
    // An unchanged rectangle does not set the flag, so the rectangle passed to the next DoWindow
    // still counts. A changed one is kept over it for one call.
    if (at.x != rect.x || at.y != rect.y || at.width != rect.width || at.height != rect.height)
    {
        window->m_Position = rect;
        window->m_Moved = true;
    }
}

// An unknown ID gives an empty rectangle at the origin, which cannot be told from a window that
// really has those values.
Rectf GetWindowRect(GUIState& state, int id)
{
    GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->GetWindow(id) : nullptr;
    return window != nullptr ? window->m_Position : Rectf(0, 0, 0, 0);
}

Rectf GetWindowsBounds(GUIState& state)
{
    if (state.m_Windows == nullptr)
        return Rectf(0, 0, 0, 0);
    const float big = std::numeric_limits<float>::max();
    // Right and bottom start at 0, so the bounds always reach them.
    float left = big, top = big, right = 0, bottom = 0;
    // Windows at (10, 20) sized 100 by 50 and at (200, 5) sized 40 by 40 give left 10, top 5,
    // right 240 and bottom 70, so the result is (10, 5) sized 230 by 65. Positions are used as
    // stored, without each window's matrix.
    auto grow = [&](const GUIWindow* window) {
        const Rectf& r = window->m_Position;
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    };
    for (const GUIWindow* window : state.m_Windows->m_WindowList)
        grow(window);
    if (state.m_Windows->m_ModalWindow != nullptr)
        grow(state.m_Windows->m_ModalWindow);
    return Rectf(left, top, right - left, bottom - top);
}
} // namespace IMGUI
