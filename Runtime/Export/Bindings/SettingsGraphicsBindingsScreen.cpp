// Internal calls of TovixEngine.Screen over the process's screen manager.
// Resolution and full-screen changes are requests the manager applies at the
// end of the frame. The width and height are read from any thread.
#include <cstring>
#include <vector>
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/SettingsGraphicsBindingsParts.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
// Forwards script calls to the process's screen manager, which holds all the state; the functions
// here keep none. Apart from the width and height getters, an entry point checks for the main
// thread first, then fetches the manager pointer and calls it. While there is no manager, setters
// do nothing and getters answer a fixed default, so a script still gets a value. SCREEN_CALLS
// pairs the managed names with these functions, and RegisterScreenBindings registers the pairs.
typedef ScreenManager::Resolution Resolution;
// The managed Resolution has this layout: width, height, refresh rate.
static_assert(sizeof(Resolution) == 12, "three int32 fields");

// One bit each, so that a mask can hold several: portrait and landscape left together are 1 | 4 =
// 5, and 5 & 2 is 0, so upside-down is off.
const EnabledOrientation kPortrait = 1, kPortraitUpsideDown = 2, kLandscapeLeft = 4, kLandscapeRight = 8;

// Without a manager the list stays empty and the script gets an array of length 0, not null.
MonoArray* Screen_Get_Custom_PropResolutions()
{
    TOVIX_BINDING_MAIN_THREAD("get_resolutions");
    std::vector<Resolution> list;
    if (ScreenManager* screen = GetScreenManagerPtr())
        list = screen->GetResolutions(0, false);
    // The element size given here must match the stride of the block copy below: three resolutions
    // take 3 * 12 = 36 bytes.
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().resolution, sizeof(Resolution), list.size());
    // An empty array has no element 0 whose address could be taken, and an empty vector's data()
    // may be null, which memcpy does not accept even for 0 bytes.
    if (!list.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Resolution)), list.data(), list.size() * sizeof(Resolution));
    return array;
}

// The struct goes back through the reference; without a manager it is overwritten with a default
// Resolution, so the caller's old content never survives.
void Screen_Get_Custom_PropCurrentResolution(Resolution& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_currentResolution");
    const ScreenManager* screen = GetScreenManagerPtr();
    value = screen != nullptr ? screen->GetCurrentResolution() : Resolution();
}

// Returns before the change takes effect, so a script should not expect the new size from a getter
// called right after it.
void Screen_CUSTOM_SetResolution(int width, int height, ScriptingBool fullscreen, int preferredRefreshRate)
{
    TOVIX_BINDING_MAIN_THREAD("SetResolution");
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, fullscreen != 0, preferredRefreshRate);
}

// A missing manager counts as a visible cursor; the || stops before the null pointer is used.
ScriptingBool Screen_Get_Custom_PropShowCursor()
{
    TOVIX_BINDING_MAIN_THREAD("get_showCursor");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen == nullptr || screen->GetShowCursor();
}

void Screen_Set_Custom_PropShowCursor(ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_showCursor");
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetShowCursor(value != 0);
}

// Here a missing manager means false, the opposite of the show-cursor default.
ScriptingBool Screen_Get_Custom_PropLockCursor()
{
    TOVIX_BINDING_MAIN_THREAD("get_lockCursor");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->GetLockCursor();
}

void Screen_Set_Custom_PropLockCursor(ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_lockCursor");
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetLockCursor(value != 0);
}

// No main-thread check: the manager's size is atomic.
int Screen_Get_Custom_PropWidth()
{
    // Fetched once into a local, so that the null test and the call use the same pointer.
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

// Also free of the thread check. Width and height are two separate reads, so a pair taken on
// another thread during a change can mix old and new.
int Screen_Get_Custom_PropHeight()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

// 0 is the answer without a manager, so a caller must test for it before dividing by it.
float Screen_Get_Custom_PropDpi()
{
    TOVIX_BINDING_MAIN_THREAD("get_dpi");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

ScriptingBool Screen_Get_Custom_PropFullScreen()
{
    TOVIX_BINDING_MAIN_THREAD("get_fullScreen");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsFullScreen();
}

// Asking for the state the screen is already in would override a pending
// resolution request's own full-screen flag.
void Screen_Set_Custom_PropFullScreen(ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_fullScreen");
    ScreenManager* screen = GetScreenManagerPtr();
    // The comparison is with the current state, not the pending one: in a window with a
    // full-screen request waiting, setting false is skipped and the request keeps its flag.
    if (screen != nullptr && screen->IsFullScreen() != (value != 0))
        screen->RequestSetFullscreen(value != 0);
}

// Does no thread check itself; the generated getters make it first. With mask 5, bit 4 gives 4 and
// so true, bit 8 gives 0 and so false.
bool OrientationEnabled(EnabledOrientation bit)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && (screen->GetEnabledOrientations() & bit) != 0;
}

void EnableOrientation(EnabledOrientation bit, ScriptingBool enabled)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetIsOrientationEnabled(bit, enabled != 0);
}

// Defines a getter and a setter for one orientation. The pasted names must equal those that
// SCREEN_PROPERTY_CALLS builds, or the table will not compile.
#define TOVIX_AUTOROTATE_PROPERTY(Name, bit)                      \
    ScriptingBool Screen_Get_Custom_PropAutorotateTo##Name()      \
    {                                                             \
        TOVIX_BINDING_MAIN_THREAD("get_autorotateTo" #Name);      \
        return OrientationEnabled(bit);                           \
    }                                                             \
    void Screen_Set_Custom_PropAutorotateTo##Name(ScriptingBool value) \
    {                                                             \
        TOVIX_BINDING_MAIN_THREAD("set_autorotateTo" #Name);      \
        EnableOrientation(bit, value);                            \
    }

TOVIX_AUTOROTATE_PROPERTY(Portrait, kPortrait)
TOVIX_AUTOROTATE_PROPERTY(PortraitUpsideDown, kPortraitUpsideDown)
TOVIX_AUTOROTATE_PROPERTY(LandscapeLeft, kLandscapeLeft)
TOVIX_AUTOROTATE_PROPERTY(LandscapeRight, kLandscapeRight)

int Screen_Get_Custom_PropOrientation()
{
    TOVIX_BINDING_MAIN_THREAD("get_orientation");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetScreenOrientation() : 0;
}

// Recorded only: the current orientation changes when the platform turns.
void Screen_Set_Custom_PropOrientation(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_orientation");
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestOrientation(value);
}

// Without a manager this gives -1, where the other numeric getters give 0.
int Screen_Get_Custom_PropSleepTimeout()
{
    TOVIX_BINDING_MAIN_THREAD("get_sleepTimeout");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetScreenTimeout() : -1;
}

void Screen_Set_Custom_PropSleepTimeout(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_sleepTimeout");
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetScreenTimeout(value);
}

// Takes the name in two spellings, as the preprocessor cannot change case: ShowCursor forms the
// function name, showCursor the managed one.
#define SCREEN_PROPERTY_CALLS(X, Name, name)                             \
    X("TovixEngine.Screen::get_" #name, Screen_Get_Custom_Prop##Name) \
    X("TovixEngine.Screen::set_" #name, Screen_Set_Custom_Prop##Name)

// A property with only a getter is listed by a plain X entry, since the pair macro would name a
// setter that does not exist.
#define SCREEN_CALLS(X)                                                                 \
    X("TovixEngine.Screen::get_resolutions", Screen_Get_Custom_PropResolutions)         \
    X("TovixEngine.Screen::get_currentResolution", Screen_Get_Custom_PropCurrentResolution) \
    X("TovixEngine.Screen::SetResolution", Screen_CUSTOM_SetResolution)                 \
    SCREEN_PROPERTY_CALLS(X, ShowCursor, showCursor)                                    \
    SCREEN_PROPERTY_CALLS(X, LockCursor, lockCursor)                                    \
    X("TovixEngine.Screen::get_width", Screen_Get_Custom_PropWidth)                     \
    X("TovixEngine.Screen::get_height", Screen_Get_Custom_PropHeight)                   \
    X("TovixEngine.Screen::get_dpi", Screen_Get_Custom_PropDpi)                         \
    SCREEN_PROPERTY_CALLS(X, FullScreen, fullScreen)                                    \
    SCREEN_PROPERTY_CALLS(X, AutorotateToPortrait, autorotateToPortrait)                \
    SCREEN_PROPERTY_CALLS(X, AutorotateToPortraitUpsideDown, autorotateToPortraitUpsideDown) \
    SCREEN_PROPERTY_CALLS(X, AutorotateToLandscapeLeft, autorotateToLandscapeLeft)      \
    SCREEN_PROPERTY_CALLS(X, AutorotateToLandscapeRight, autorotateToLandscapeRight)    \
    SCREEN_PROPERTY_CALLS(X, Orientation, orientation)                                  \
    SCREEN_PROPERTY_CALLS(X, SleepTimeout, sleepTimeout)

TOVIX_ICALL_TABLES(Screen, SCREEN_CALLS)
} // namespace

// Stands outside the unnamed namespace, so that code in other source files can link to it.
void RegisterScreenBindings()
{
    RegisterScreenTable();
}
