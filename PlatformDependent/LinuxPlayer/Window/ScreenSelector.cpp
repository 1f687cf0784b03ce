/*
 * Runs the configuration dialog at start-up and turns the user's choices into preferences.
 * DisplayScreenSelectorIfNecessary registers the defaults, applies stored bindings, fills a
 * ScreenSelector from the preferences and hands control to RunModal, which feeds SDL events to
 * HandleEvent until m_Result leaves kRunning. Clicks and keys change only the dialog's members
 * until Save writes them out; a captured binding is the exception, going to the input manager and
 * the preferences at once. Captures block inside an event handler with a polling loop of their own
 * and reach the dialog through gShowing to show their prompt.
 */
#include "PlatformDependent/LinuxPlayer/Window/ScreenSelector.h"

#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "PlatformDependent/LinuxPlayer/Window/EventRouting.h"
#include "PlatformDependent/LinuxPlayer/Window/PlayerInput.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinux.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenSelectorLayout.h"
#include "PlatformDependent/LinuxPlayer/Window/WindowSystem.h"
#include "Runtime/GfxDevice/opengl/GLContextEGL.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace ScreenSelectorLayout;

namespace
{
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kFontSize = 13;
// A joystick axis counts as moved once it is this far from where it rested.
const float kJoystickAxisThreshold = 0.3f;

// Set only while RunModal is in its loop, so that the free capture functions can find the dialog
// without being passed it. The destructor clears it too, so it does not outlive the object it
// points to.
ScreenSelector* gShowing = nullptr; // the dialog that draws a capture prompt

// The right and bottom edges are outside. For the resolution table (y 40, height 144) the last hit
// is y 183, and (183 - 40) / 18 gives row 7, so a hit never yields a row beyond the eight shown.
bool Inside(const SDL_Rect& r, int x, int y)
{
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Axes of other types are left out of the input table. LoadUserConfiguredInput restores bindings
// for the same two types, so a type added here needs loading and storing as well.
bool HasRows(const InputAxisBinding& axis)
{
    return axis.type == InputAxisBinding::kKeyOrMouseButton || axis.type == InputAxisBinding::kJoystickAxis;
}

// The preference name is the prefix joined directly to the axis name: an axis "Fire1" is stored
// under "__Input Key PosFire1". LoadUserConfiguredInput builds the same names and converts the
// text back with StringToKey, so both places must change together.
void StoreKeys(IPlayerInput& input, const InputAxisBinding& axis)
{
    PlayerPrefs::SetString("__Input Key Pos" + axis.name, input.KeyToString(axis.positiveButton));
    PlayerPrefs::SetString("__Input Key Neg" + axis.name, input.KeyToString(axis.negativeButton));
    PlayerPrefs::SetString("__Input Key Alt Pos" + axis.name, input.KeyToString(axis.altPositiveButton));
    PlayerPrefs::SetString("__Input Key Alt Neg" + axis.name, input.KeyToString(axis.altNegativeButton));
}

// One pass of the capture loops: the input's frame, its devices, and the window's events.
void PollInput(IPlayerInput& input)
{
    SDL_Event event;
    // Events taken here go to DidSendEvent and not to ScreenSelector::HandleEvent, so the dialog's
    // focus and selection stay put while a capture runs inside one of its handlers.
    while (SDL_PollEvent(&event))
        DidSendEvent(event, EventRoutingState());
    input.InputEndFrame();
    input.ReadMouseState();
    input.ReadMousePosition();
    input.ReadKeyboardState();
    input.ReadJoysticks();
}

void ShowPrompt(const std::string& prompt)
{
    // Without a dialog the capture still runs, only unprompted. The message is limited to
    // non-empty prompts so that the call that hides the prompt does not log a second time.
    if (gShowing == nullptr)
    {
        if (!prompt.empty())
            printf_console("Can't show input window\n");
        return;
    }
    gShowing->SetPrompt(prompt);
}

// Lets the press that started the capture pass first; otherwise the Space, Return or mouse click
// used on the table cell could be taken as the new binding.
void WaitForNoKeyGoingDown(IPlayerInput& input)
{
    int key = 0;
    for (;;)
    {
        PollInput(input);
        // A quit request also ends this wait. The flag is only read here, so the caller's own loop
        // sees it as well and gives up in turn.
        if (!input.ConfigureButton(&key) || GetInputQuitRequested())
            return;
        SDL_Delay(10);
    }
}
} // namespace

// Blocks until a key or button arrives, polling about every 10 ms. Returns 0 at once when there is
// no input manager, which is distinct from the -1 of an abandoned capture.
int GetConfigureButton(const std::string& name)
{
    IPlayerInput* input = GetPlayerInput();
    if (input == nullptr)
        return 0;
    ShowPrompt("Press the button or key for \"" + name + "\"");
    WaitForNoKeyGoingDown(*input);
    int key = 0;
    for (;;)
    {
        PollInput(*input);
        // The key is tested before the quit request, so a press that arrives in the same pass as
        // the request is still returned.
        if (input->ConfigureButton(&key))
            break;
        // A terminate request gives up the capture: the dialog then quits.
        if (GetInputQuitRequested())
        {
            key = -1;
            break;
        }
        SDL_Delay(10);
    }
    ShowPrompt(std::string());
    return key;
}

// Compares each axis with a snapshot of its resting value, not with zero, so that an axis that
// rests away from the centre is not picked by mistake. One resting at -1 counts as moved at -0.6,
// a change of 0.4, while a steady -1 never does. The output arguments are written only when true
// is returned.
bool GetConfigureJoyAxis(const std::string& name, int* joystick, int* axis)
{
    IPlayerInput* input = GetPlayerInput();
    if (input == nullptr)
        return false;
    ShowPrompt("Move the Joystick Axis for \"" + name + "\" or press escape.");
    WaitForNoKeyGoingDown(*input);
    // Taken after the wait, so the snapshot comes from freshly polled devices. Taking it earlier
    // would measure movement against older values.
    const std::vector<std::vector<float>> rest = input->GetJoystickAxisValues();
    bool found = false;
    for (;;)
    {
        const std::vector<std::vector<float>> now = input->GetJoystickAxisValues();
        // Index 0 is skipped because joysticks count from 1 here. Both bounds are checked since
        // the two readings may differ in length, for instance when the set of joysticks changes
        // during the capture.
        for (size_t j = 1; j < now.size() && j < rest.size() && !found; ++j)
            for (size_t a = 0; a < now[j].size() && a < rest[j].size(); ++a)
                if (std::fabs(now[j][a] - rest[j][a]) >= kJoystickAxisThreshold)
                {
                    *joystick = int(j);
                    *axis = int(a);
                    // The break leaves only the loop over axes; the flag in the outer condition is
                    // what stops the search at the first joystick that moved.
                    found = true;
                    break;
                }
        if (found)
            break;
        PollInput(*input);
        // Checked after polling, so it sees the current state. The next pass reads the axis values
        // that this poll brought in.
        if (input->GetKey(kKeyCodeEscape) || input->GetKey(kKeyCodeMouse0) || GetInputQuitRequested())
            break;
        SDL_Delay(10);
    }
    ShowPrompt(std::string());
    return found;
}

// Works on a copy of each axis and writes it back with SetAxis, so an axis without usable stored
// values keeps the binding it already had.
void LoadUserConfiguredInput()
{
    IPlayerInput* input = GetPlayerInput();
    if (input == nullptr)
        return;
    for (int i = 0; i < input->GetAxisCount(); ++i)
    {
        InputAxisBinding axis = input->GetAxis(i);
        if (axis.type == InputAxisBinding::kJoystickAxis)
        {
            int value = 0;
            // The parsed number is copied only when the conversion succeeds, so missing or
            // malformed text leaves the joystick number alone. The axis index below is treated the
            // same way, independently of this one.
            if (TryStringToInt(PlayerPrefs::GetString("__Input Joystick Number " + axis.name, ""), value))
                axis.joystickNumber = value;
            if (TryStringToInt(PlayerPrefs::GetString("__Input Joystick Axis " + axis.name, ""), value))
                axis.axis = value;
        }
        else if (axis.type == InputAxisBinding::kKeyOrMouseButton)
        {
            // Pairs each preference prefix with the field it restores. The pointers refer to the
            // local copy of the axis, so nothing reaches the input manager before SetAxis.
            struct
            {
                const char* prefix;
                int* button;
            } keys[] = {{"__Input Key Pos", &axis.positiveButton},
                        {"__Input Key Neg", &axis.negativeButton},
                        {"__Input Key Alt Pos", &axis.altPositiveButton},
                        {"__Input Key Alt Neg", &axis.altNegativeButton}};
            for (auto& key : keys)
            {
                const int code = input->StringToKey(PlayerPrefs::GetString(key.prefix + axis.name, ""));
                // Code 0 stands for no key, so a name that cannot be converted does not wipe out
                // the existing button.
                if (code != 0)
                    *key.button = code;
            }
        }
        input->SetAxis(i, axis);
    }
}

bool ScreenSelectorIsWanted()
{
    // The window system is started before the Alt key is queried. The three conditions are
    // alternatives: the command line switch shows the dialog even when the preference asks for Alt
    // and Alt is up.
    InitializeWindowSystem();
    return IsAltKeyHeld() || PlayerPrefs::GetInt("Screenmanager Press alt to display", 1) == 0 ||
           HasARGV("show-screen-selector");
}

void DisplayScreenSelectorIfNecessary()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    const std::string title = settings->productName + " Configuration";
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The defaults are registered before any of the early returns below, so they exist even when
    // the dialog is never shown.
    PlayerPrefs::RegisterDefaultInt("Screenmanager Resolution Width", settings->defaultScreenWidth);
    PlayerPrefs::RegisterDefaultInt("Screenmanager Resolution Height", settings->defaultScreenHeight);
    PlayerPrefs::RegisterDefaultInt("Screenmanager Is Fullscreen mode", settings->defaultIsFullScreen ? 1 : 0);
    PlayerPrefs::RegisterDefaultInt("TovixGraphicsQuality", quality != nullptr ? quality->GetCurrentIndex() : 0);
    // A setting of 1 registers 0, so the dialog appears on each start until the user ticks the
    // box. Any other value registers 1, which asks for Alt; 0 returns just below without a dialog
    // at all.
    PlayerPrefs::RegisterDefaultInt("Screenmanager Press alt to display", settings->displayResolutionDialog != 1);
    if (settings->displayResolutionDialog == 0)
        return;

    // Done before deciding on the dialog, so remapped keys take effect on starts that do not show
    // it. It also has to precede AwakeFromNib, which builds the input rows from the axes as they
    // are now bound.
    LoadUserConfiguredInput();
    if (!ScreenSelectorIsWanted())
        return;

    std::vector<std::string> names;
    if (quality != nullptr)
        names = quality->GetQualitySettingsNames();
    ScreenManager* screen = GetScreenManagerPtr();
    ScreenSelector selector;
    if (screen != nullptr)
        selector.AwakeFromNib(*screen, names);
    const ScreenSelector::Result result = selector.RunModal(title);
    // A terminate request goes back to start-up, which quits through the player's quit path.
    if (result == ScreenSelector::kQuit && !GetInputQuitRequested())
    {
        // exit does not unwind the stack, so the selector's destructor does not run here; RunModal
        // has already destroyed the window and the renderer by the time it returns kQuit.
        std::fflush(nullptr);
        exit(1);
    }
}

ScreenSelector::ScreenSelector() {}

// After a full RunModal only the font is left to release, as the loop's end clears the other
// pointers. The renderer and window cases cover a RunModal that returned early, and the renderer
// goes before the window it draws to.
ScreenSelector::~ScreenSelector()
{
    if (gShowing == this)
        gShowing = nullptr;
    if (m_Font != nullptr)
        TTF_CloseFont(static_cast<TTF_Font*>(m_Font));
    if (m_Renderer != nullptr)
        SDL_DestroyRenderer(m_Renderer);
    if (m_Window != nullptr)
        SDL_DestroyWindow(m_Window);
}

void ScreenSelector::AwakeFromNib(ScreenManager& screen, const std::vector<std::string>& qualityNames)
{
    m_ResolutionList = screen.GetResolutions(0, false);
    m_SelectedResolution =
        ScreenManager::FindClosestResolution(m_ResolutionList, PlayerPrefs::GetInt("Screenmanager Resolution Width", 0),
                                             PlayerPrefs::GetInt("Screenmanager Resolution Height", 0));

    // Cleared first so that a second call does not append the rows again. Each row holds an axis
    // index and not a copy, so the cells show the current binding after a capture.
    m_InputRows.clear();
    if (IPlayerInput* input = GetPlayerInput())
        for (int i = 0; i < input->GetAxisCount(); ++i)
        {
            const InputAxisBinding axis = input->GetAxis(i);
            if (!HasRows(axis))
                continue;
            m_InputRows.push_back({i, false});
            // The negative side gets a row only if it has a primary button. An axis with buttons
            // on both sides thus takes two adjacent rows, and a jump-like axis with only a
            // positive button takes one.
            if (axis.negativeButton != 0)
                m_InputRows.push_back({i, true});
        }

    m_Windowed = PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", 0) == 0;
    m_OptionKey = PlayerPrefs::GetInt("Screenmanager Press alt to display", 1) != 0;
    m_QualityNames = qualityNames;
    const int last = int(m_QualityNames.size()) - 1;
    // Clamps a stored level that no longer exists: with four names, a stored 7 becomes 3. With no
    // names last is -1, and the outer max brings the result back to 0.
    m_SelectedQuality = std::max(0, std::min(PlayerPrefs::GetInt("TovixGraphicsQuality", 0), last));
}

std::string ScreenSelector::GetResolutionRowText(int row) const
{
    if (row < 0 || row >= int(m_ResolutionList.size()))
        return "null";
    return std::to_string(m_ResolutionList[row].width) + " x " + std::to_string(m_ResolutionList[row].height);
}

std::string ScreenSelector::GetInputCellText(int row, int column) const
{
    IPlayerInput* input = GetPlayerInput();
    if (input == nullptr || row < 0 || row >= int(m_InputRows.size()))
        return "null";
    const InputRow& r = m_InputRows[row];
    const InputAxisBinding axis = input->GetAxis(r.axis);
    if (column == 0)
        return r.negative ? axis.descriptiveNegativeName : axis.descriptiveName;
    // Column 1 is the primary binding and column 2 the alternative. A joystick axis has a single
    // binding, so its alternative cell is empty and both of its rows show the same axis.
    const bool alternative = column == 2;
    if (axis.type == InputAxisBinding::kJoystickAxis)
        return alternative ? std::string() : input->GetJoystickAxisName(axis.joystickNumber, axis.axis);
    const int key = r.negative ? (alternative ? axis.altNegativeButton : axis.negativeButton)
                               : (alternative ? axis.altPositiveButton : axis.positiveButton);
    return input->GetNiceKeyname(key);
}

// Blocks until the user supplies a binding or gives up. It edits a copy of the axis and commits it
// with SetAxis, so a capture that is given up changes nothing.
void ScreenSelector::CaptureBinding(int row, int column)
{
    IPlayerInput* input = GetPlayerInput();
    if (input == nullptr || row < 0 || row >= int(m_InputRows.size()) || (column != 1 && column != 2))
        return;
    const InputRow& r = m_InputRows[row];
    InputAxisBinding axis = input->GetAxis(r.axis);
    if (axis.type == InputAxisBinding::kJoystickAxis)
    {
        // A joystick axis is bound as a whole: either side's row and either column replaces the
        // same joystick and axis number.
        int joystick = 0, index = 0;
        if (!GetConfigureJoyAxis(axis.name, &joystick, &index))
            return;
        axis.joystickNumber = joystick;
        axis.axis = index;
        input->SetAxis(r.axis, axis);
        PlayerPrefs::SetString("__Input Joystick Number " + axis.name, std::to_string(joystick));
        PlayerPrefs::SetString("__Input Joystick Axis " + axis.name, std::to_string(index));
        return;
    }
    const int key = GetConfigureButton(r.negative ? axis.descriptiveNegativeName : axis.descriptiveName);
    if (key < 0)
        return; // given up: the binding stays as it was
    const bool alternative = column == 2;
    // A reference to the one field that the cell shows, chosen by the same rule as in
    // GetInputCellText. If the two differed, the captured key would appear in another cell.
    int& button = r.negative ? (alternative ? axis.altNegativeButton : axis.negativeButton)
                             : (alternative ? axis.altPositiveButton : axis.positiveButton);
    button = key;
    input->SetAxis(r.axis, axis);
    StoreKeys(*input, axis);
}

// Must run while the dialog's window still exists, because the display is taken from it. Play and
// SaveAndQuit call it from inside RunModal's loop, before the window is destroyed.
void ScreenSelector::Save()
{
    // Without a selected row the stored resolution stays as it was.
    if (m_SelectedResolution >= 0 && m_SelectedResolution < int(m_ResolutionList.size()))
    {
        PlayerPrefs::SetInt("Screenmanager Resolution Width", m_ResolutionList[m_SelectedResolution].width);
        PlayerPrefs::SetInt("Screenmanager Resolution Height", m_ResolutionList[m_SelectedResolution].height);
    }
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", m_Windowed ? 0 : 1);
    PlayerPrefs::SetInt("TovixGraphicsQuality", m_SelectedQuality);
    PlayerPrefs::SetInt("Screenmanager Press alt to display", m_OptionKey ? 1 : 0);

    // The display that shows the dialog becomes the player's.
    if (m_Window != nullptr)
    {
        const int display = SDL_GetWindowDisplayIndex(m_Window);
        // SDL returns a negative index on failure; the display chosen before then stays in force.
        if (display >= 0)
        {
            SetDisplayID(uint32_t(display));
            if (ScreenManagerLinux* screen = dynamic_cast<ScreenManagerLinux*>(GetScreenManagerPtr()))
                screen->SetDisplayID(unsigned(display));
        }
    }
    // Last, so that it covers every value set above as well as bindings set by earlier captures.
    PlayerPrefs::Sync();
}

void ScreenSelector::Play()
{
    // Marks the choice so that a close arriving later cannot turn the result into kQuit; see
    // WindowWillClose.
    m_PlayPressed = true;
    Save();
    m_Result = kPlay;
}

void ScreenSelector::SaveAndQuit()
{
    Save();
    m_Result = kQuit;
}

void ScreenSelector::Quit()
{
    m_Result = kQuit;
}

void ScreenSelector::WindowWillClose()
{
    if (!m_PlayPressed)
        m_Result = kQuit;
}

// Adding kControlCount keeps the remainder non-negative when stepping back: from 0 with step -1,
// (0 - 1 + 8) % 8 gives 7, the Quit button. An empty input table is passed over by stepping again
// in the same direction, so from the quality list Tab goes to the Alt box.
void ScreenSelector::MoveFocus(int step)
{
    int focus = int(m_Focus);
    do
        focus = (focus + step + kControlCount) % kControlCount;
    while (focus == kInputTable && m_InputRows.empty());
    m_Focus = Control(focus);
}

void ScreenSelector::MoveSelection(int step)
{
    switch (m_Focus)
    {
        case kResolutionTable:
            // The empty check comes first because std::clamp requires the lower bound not to
            // exceed the upper, which would be -1 here. With nothing selected (-1), either arrow
            // selects row 0.
            if (!m_ResolutionList.empty())
                m_SelectedResolution =
                    std::clamp(m_SelectedResolution + step, 0, int(m_ResolutionList.size()) - 1);
            break;
        case kQualityList:
            if (!m_QualityNames.empty())
                m_SelectedQuality = std::clamp(m_SelectedQuality + step, 0, int(m_QualityNames.size()) - 1);
            break;
        case kInputTable:
            if (!m_InputRows.empty())
                m_SelectedInputRow = std::clamp(m_SelectedInputRow + step, 0, int(m_InputRows.size()) - 1);
            break;
        default:
            break;
    }
}

// The argument tells Return from Space. On a check box Space toggles and Return plays; on the
// buttons and the input table both do the same; on the two lists only Return acts.
void ScreenSelector::Activate(bool returnKey)
{
    switch (m_Focus)
    {
        case kWindowedBox:
            if (!returnKey)
                m_Windowed = !m_Windowed;
            else
                Play();
            break;
        case kOptionKeyBox:
            if (!returnKey)
                m_OptionKey = !m_OptionKey;
            else
                Play();
            break;
        case kInputTable:
            CaptureBinding(m_SelectedInputRow, m_SelectedInputColumn);
            break;
        case kSaveAndQuitButton:
            SaveAndQuit();
            break;
        case kQuitButton:
            Quit();
            break;
        case kPlayButton:
            Play();
            break;
        default:
            if (returnKey)
                Play();
            break;
    }
}

void ScreenSelector::Click(int x, int y)
{
    if (Inside(kResolutionTableRect, x, y))
    {
        m_Focus = kResolutionTable;
        // Computed from the selection before the click, since that decides which rows are on
        // screen. With row 10 selected the list starts at 3, so a click at y 80 gives 3 + (80 -
        // 40) / 18 = row 5. Clicks below the last entry only move the focus.
        const int row = FirstShownRow(m_SelectedResolution, kResolutionRowsShown) + (y - kResolutionTableRect.y) / kRowHeight;
        if (row < int(m_ResolutionList.size()))
            m_SelectedResolution = row;
    }
    else if (Inside(kQualityListRect, x, y))
    {
        m_Focus = kQualityList;
        const int row = FirstShownRow(m_SelectedQuality, kQualityRowsShown) + (y - kQualityListRect.y) / kRowHeight;
        if (row < int(m_QualityNames.size()))
            m_SelectedQuality = row;
    }
    else if (Inside(kInputTableRect, x, y) && !m_InputRows.empty())
    {
        m_Focus = kInputTable;
        const int row = FirstShownRow(m_SelectedInputRow, kInputRowsShown) + (y - kInputTableRect.y) / kRowHeight;
        // Splits the width of 528 into thirds: x 200 gives (200 - 16) * 3 / 528 = 1, the primary
        // binding, and x 400 gives 2.
        const int column = std::min(2, (x - kInputTableRect.x) * 3 / kInputTableRect.w);
        if (row < int(m_InputRows.size()))
        {
            m_SelectedInputRow = row;
            // Column 0 holds the name and cannot be edited, so a click there selects the row with
            // its primary cell and starts no capture.
            m_SelectedInputColumn = std::max(1, column);
            if (column >= 1)
                CaptureBinding(row, column);
        }
    }
    else if (Inside(kWindowedBoxRect, x, y))
    {
        m_Focus = kWindowedBox;
        m_Windowed = !m_Windowed;
    }
    else if (Inside(kOptionKeyBoxRect, x, y))
    {
        m_Focus = kOptionKeyBox;
        m_OptionKey = !m_OptionKey;
    }
    else
        for (int i = 0; i < 3; ++i)
            if (Inside(kButtonRects[i], x, y))
            {
                // Relies on the three button controls being consecutive in the enum and in the
                // same order as kButtonRects: i = 1 is Save and Quit in both.
                m_Focus = Control(kPlayButton + i);
                Activate(false);
            }
}

void ScreenSelector::HandleEvent(const SDL_Event& event)
{
    const uint32_t window = m_Window != nullptr ? SDL_GetWindowID(m_Window) : 0;
    switch (event.type)
    {
        case SDL_QUIT:
            WindowWillClose();
            break;
        case SDL_WINDOWEVENT:
            // The window is compared so that a close event for some other window does not end the
            // dialog. Mouse presses get the same check, as their coordinates are relative to the
            // window they name.
            if (event.window.windowID == window && event.window.event == SDL_WINDOWEVENT_CLOSE)
                WindowWillClose();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.windowID == window && event.button.button == SDL_BUTTON_LEFT)
                Click(event.button.x, event.button.y);
            break;
        case SDL_KEYDOWN:
        {
            // The dialog is modal: keys belong to it whichever window SDL names.
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_TAB)
                MoveFocus((event.key.keysym.mod & KMOD_SHIFT) ? -1 : 1);
            else if (key == SDLK_UP || key == SDLK_DOWN)
                MoveSelection(key == SDLK_UP ? -1 : 1);
            else if ((key == SDLK_LEFT || key == SDLK_RIGHT) && m_Focus == kInputTable)
                m_SelectedInputColumn = key == SDLK_LEFT ? 1 : 2;
            else if (key == SDLK_SPACE)
                Activate(false);
            else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
                Activate(true);
            break;
        }
        default:
            break;
    }
}

// Owns the event loop from creating the window to destroying it. The handlers end it by setting
// m_Result, and events still queued at that moment are left unhandled.
ScreenSelector::Result ScreenSelector::RunModal(const std::string& title)
{
    if (!InitializeWindowSystem())
    {
        printf_console("Couldn't load Screen selector nib!\n");
        return kPlay;
    }
    m_Window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                                kWindowHeight, 0);
    // A software renderer: a GL one would make a GLX context current over the engine's EGL one.
    m_Renderer = m_Window != nullptr ? SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (m_Renderer == nullptr)
    {
        printf_console("Couldn't load Screen selector nib!\n");
        return kPlay;
    }
    // TTF_Init is called only if the library is not yet initialised. Without a font the dialog
    // still works, as the drawing code skips text when the pointer is null.
    if (TTF_WasInit() || TTF_Init() == 0)
        m_Font = TTF_OpenFont(kFontPath, kFontSize);
    if (m_Font == nullptr)
        WarningString("The configuration dialog has no font; its texts are not drawn.");
    gShowing = this;
    m_Result = kRunning;
    while (m_Result == kRunning)
    {
        // A terminate request while the dialog is up quits, as closing it does.
        if (GetInputQuitRequested())
            WindowWillClose();
        Draw();
        SDL_Event event;
        // The timeout lets the loop notice a quit request that comes without an SDL event, after
        // about 100 ms at most when idle. Waiting events are then drained before the next pass, so
        // a burst of them costs one redraw.
        if (SDL_WaitEventTimeout(&event, 100))
        {
            HandleEvent(event);
            while (m_Result == kRunning && SDL_PollEvent(&event))
                HandleEvent(event);
        }
    }
    gShowing = nullptr;
    SDL_DestroyRenderer(m_Renderer);
    SDL_DestroyWindow(m_Window);
    // Nulled so that the destructor does not destroy them again and so that Draw does nothing from
    // now on.
    m_Renderer = nullptr;
    m_Window = nullptr;
    return m_Result;
}
