#include "Runtime/IMGUI/GUIWindows.h"

#include "Runtime/IMGUI/GUIState.h"

// The window state holds focus and the running window only: no window call
// creates windows yet, so there is nothing to run, paint or cycle through.
namespace IMGUI
{
bool HasModalWindow(const GUIState&)
{
    return false;
}

void BeginWindows(GUIState&, bool, bool) {}

void EndWindows(GUIState&, bool) {}

void RepaintModalWindow(GUIState&) {}

IDList* GetFocusedWindowIDList(GUIState&)
{
    return nullptr;
}
} // namespace IMGUI
