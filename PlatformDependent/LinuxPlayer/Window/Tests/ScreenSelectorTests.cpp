/*
 * Drives the configuration dialog without a user: scripted key events go into SDL's queue before
 * RunModal runs, and a fake input manager plays back key and joystick polls for the binding
 * captures. Results are read back from PlayerPrefs, from the fake's axes and from the selector's
 * cell texts. The fixture points the preferences at a folder of its own and empties them before
 * each test. Only the tests that call RunModal need a window system and skip without one. In the
 * others the order is to create the input, fill the selector with AwakeFromNib, script the polls
 * and then capture.
 */
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "PlatformDependent/LinuxPlayer/Window/DisplayModeSource.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinux.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenSelector.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/FixedDisplayModes.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/InputRecorder.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/WindowTestSupport.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Utilities/Argv.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <deque>
#include <filesystem>

namespace
{
// Three listed modes and the 1280 x 1024 desktop.
class FourModes : public FixedModes
{
public:
    FourModes() { modes = {{640, 480, 60, 32, true}, {800, 600, 60, 32, true}, {1024, 768, 60, 32, true}}; }
};

// Axes to remap, key names "k<code>", and a scripted device poll.
class RemappableInput : public InputRecorder
{
public:
    std::vector<InputAxisBinding> axes;
    std::deque<int> downKeys; // per poll: 0 none, else the key that went down
    // Indexed by frame, then joystick, then axis.
    std::vector<std::vector<std::vector<float>>> joystickFrames;
    size_t joystickFrame = 0;
    std::map<int, bool> held;

    // The tests use these positions: axes[0] is Horizontal, axes[1] Fire1 and axes[3] Throttle. In
    // the dialog's rows Horizontal takes 0 and 1, Fire1 takes 2 and Throttle 3, since the mouse
    // axis gets no row.
    RemappableInput()
    {
        InputAxisBinding horizontal;
        horizontal.name = "Horizontal";
        horizontal.descriptiveName = "Right";
        horizontal.descriptiveNegativeName = "Left";
        horizontal.positiveButton = 'd';
        horizontal.negativeButton = 'a';
        InputAxisBinding fire;
        fire.name = "Fire1";
        fire.descriptiveName = "Fire";
        fire.positiveButton = 323;
        InputAxisBinding mouse;
        mouse.name = "Mouse X";
        mouse.type = InputAxisBinding::kMouseMovement;
        InputAxisBinding stick;
        stick.name = "Throttle";
        stick.descriptiveName = "Throttle";
        stick.type = InputAxisBinding::kJoystickAxis;
        stick.joystickNumber = 1;
        axes = {horizontal, fire, mouse, stick};
    }
    int GetAxisCount() const override { return int(axes.size()); }
    InputAxisBinding GetAxis(int i) const override { return axes[i]; }
    void SetAxis(int i, const InputAxisBinding& axis) override { axes[i] = axis; }
    std::string KeyToString(int key) const override { return key != 0 ? "k" + std::to_string(key) : ""; }
    // The inverse of KeyToString: "k120" gives 120. Text that does not start with 'k' and a lone
    // "k" give 0, the value for no key.
    int StringToKey(const std::string& name) const override
    {
        return name.size() > 1 && name[0] == 'k' ? atoi(name.c_str() + 1) : 0;
    }
    std::string GetJoystickAxisName(int joystick, int axis) const override
    {
        return "Joystick " + std::to_string(joystick) + " Axis " + std::to_string(axis);
    }
    // Each poll uses up one script entry. A 0 entry reports that nothing went down, and once the
    // script is empty every poll does so and leaves *key alone.
    bool ConfigureButton(int* key) override
    {
        if (downKeys.empty())
            return false;
        const int k = downKeys.front();
        downKeys.pop_front();
        *key = k;
        return k != 0;
    }
    void ReadJoysticks() override
    {
        // Playback stops on the last frame and repeats it. The 1 is added on the left because
        // size() - 1 would wrap around for an empty list.
        if (joystickFrame + 1 < joystickFrames.size())
            ++joystickFrame;
    }
    // Needs at least one frame, so a test that captures a joystick axis fills joystickFrames
    // first.
    std::vector<std::vector<float>> GetJoystickAxisValues() const override { return joystickFrames[joystickFrame]; }
    bool GetKey(int key) const override
    {
        auto found = held.find(key);
        return found != held.end() && found->second;
    }
};

class ConfigurationDialog : public testing::Test
{
protected:
    std::filesystem::path folder;
    FourModes modes;

    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. The variable is set before the first PlayerPrefs call, so that the preferences
        // are looked up under this folder.
        folder = std::filesystem::temp_directory_path() / ("screen-selector-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static std::vector<std::string> QualityNames()
    {
        return {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    }

    // Only queues the key press. RunModal does not return until the dialog is left, so a test
    // pushes its whole script beforehand, ending with a key that leaves.
    static void PushKey(SDL_Keycode key, uint16_t mod = 0)
    {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
};
} // namespace

TEST_F(ConfigurationDialog, DrivenByKeysItStoresTheChoices)
{
    REQUIRE_WINDOW_SYSTEM();
    // Stored before AwakeFromNib, which takes its first selection from them: 800 x 600 is row 1 of
    // the list.
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 800);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", 600);
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", 1);
    PlayerPrefs::SetInt("TovixGraphicsQuality", 1);
    ScreenManagerLinux screen(&modes);
    ScreenSelector selector;
    selector.AwakeFromNib(screen, QualityNames());
    ASSERT_EQ(4u, selector.GetResolutionList().size()); // and the desktop's 1280 x 1024
    EXPECT_EQ(1, selector.GetSelectedResolution());
    EXPECT_FALSE(selector.IsWindowed());
    EXPECT_EQ(1, selector.GetSelectedQuality());

    // Drops events left from starting SDL, so the dialog sees the scripted keys first.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    PushKey(SDLK_DOWN);            // 1024 x 768
    PushKey(SDLK_TAB);             // windowed
    PushKey(SDLK_SPACE);
    PushKey(SDLK_TAB);             // quality
    PushKey(SDLK_DOWN);
    PushKey(SDLK_DOWN);
    PushKey(SDLK_TAB);             // no input rows: the Alt box
    PushKey(SDLK_SPACE);
    // One step back and two forward move the focus on by one in total, from the Alt box to Play.
    // This covers Shift+Tab without changing a choice.
    PushKey(SDLK_TAB, KMOD_LSHIFT); // back to the Alt box from the Play button
    PushKey(SDLK_TAB);
    PushKey(SDLK_TAB);             // Play!
    PushKey(SDLK_SPACE);
    EXPECT_EQ(ScreenSelector::kPlay, selector.RunModal("Sample Configuration"));

    EXPECT_EQ(1024, PlayerPrefs::GetInt("Screenmanager Resolution Width", 0));
    EXPECT_EQ(768, PlayerPrefs::GetInt("Screenmanager Resolution Height", 0));
    // The default of -1 tells a stored 0 from a value that was never stored.
    EXPECT_EQ(0, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
    // Quality started at 1 and went down twice, so index 3, "Good", is stored.
    EXPECT_EQ(3, PlayerPrefs::GetInt("TovixGraphicsQuality", -1));
    EXPECT_EQ(0, PlayerPrefs::GetInt("Screenmanager Press alt to display", -1));
    // Saved to the file, not only in memory.
    EXPECT_TRUE(std::filesystem::exists(PlayerPrefs::GetPlayerPrefsPath()));
}

TEST_F(ConfigurationDialog, ReturnInTheResolutionTablePlaysAndTheOtherWaysOutQuit)
{
    REQUIRE_WINDOW_SYSTEM();
    ScreenManagerLinux screen(&modes);
    // From the resolution table, four Tabs reach Play, five reach Save and Quit and six reach the
    // plain quit button. The last two both answer kQuit, so only the stored width tells them
    // apart.
    struct Case
    {
        std::vector<SDL_Keycode> keys;
        ScreenSelector::Result result;
        bool saved;
    } cases[] = {
        {{SDLK_RETURN}, ScreenSelector::kPlay, true},
        {{SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_SPACE}, ScreenSelector::kQuit, true}, // Save and Quit
        {{SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_RETURN}, ScreenSelector::kQuit, false},
    };
    for (const Case& c : cases)
    {
        // Without this the width saved by an earlier case would make HasKey true for the case that
        // must not save.
        PlayerPrefs::DeleteAll();
        ScreenSelector selector;
        selector.AwakeFromNib(screen, QualityNames());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (SDL_Keycode key : c.keys)
            PushKey(key);
        EXPECT_EQ(c.result, selector.RunModal("Sample Configuration"));
        EXPECT_EQ(c.saved, PlayerPrefs::HasKey("Screenmanager Resolution Width"));
    }

    // Closing the window quits without saving.
    ScreenSelector selector;
    selector.AwakeFromNib(screen, QualityNames());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(ScreenSelector::kQuit, selector.RunModal("Sample Configuration"));
}

TEST_F(ConfigurationDialog, InputRowsAndTheirCells)
{
    // The selector is never handed this object but finds its axes all the same. The key-driven
    // test above creates none and gets no input rows.
    RemappableInput input;
    ScreenManagerLinux screen(&modes);
    ScreenSelector selector;
    selector.AwakeFromNib(screen, QualityNames());
    // Horizontal has two sides, Fire one, the mouse axis none, the joystick axis one.
    ASSERT_EQ(4u, selector.GetInputRows().size());
    EXPECT_EQ("Right", selector.GetInputCellText(0, 0));
    EXPECT_EQ("Left", selector.GetInputCellText(1, 0));
    EXPECT_EQ("k97", selector.GetInputCellText(1, 1));
    EXPECT_EQ("k323", selector.GetInputCellText(2, 1));
    EXPECT_EQ("Joystick 1 Axis 0", selector.GetInputCellText(3, 1));
    // Column 0 holds the name, 1 the binding and 2 the alternative. A joystick axis has no
    // alternative, so its cell is empty.
    EXPECT_EQ("", selector.GetInputCellText(3, 2));
    // Row 4 is one past the last row and answers this text instead of reading beyond the list.
    EXPECT_EQ("null", selector.GetInputCellText(4, 0));
    EXPECT_EQ("640 x 480", selector.GetResolutionRowText(0));
}

TEST_F(ConfigurationDialog, CapturingAKeyWaitsForAFreshPressAndStoresAllFourButtons)
{
    RemappableInput input;
    ScreenManagerLinux screen(&modes);
    ScreenSelector selector;
    selector.AwakeFromNib(screen, QualityNames());
    // A key still going down from the click that opened the capture is not taken.
    input.downKeys = {'x', 0, 0, 0, 'q'};
    // The polls give 'x' at once, then nothing three times, then 'q'. Only a press that follows a
    // quiet poll counts, so 'q' (113) is taken.
    selector.CaptureBinding(1, 2); // Horizontal's negative side, alternative column
    EXPECT_EQ('q', input.axes[0].altNegativeButton);
    EXPECT_EQ('a', input.axes[0].negativeButton);
    // Only one button changed, yet all four are stored. 'd' is written as "k100", and the unbound
    // alternative as an empty string, which the default "unset" tells apart from a missing entry.
    EXPECT_EQ("k100", PlayerPrefs::GetString("__Input Key PosHorizontal", ""));
    EXPECT_EQ("k97", PlayerPrefs::GetString("__Input Key NegHorizontal", ""));
    EXPECT_EQ("", PlayerPrefs::GetString("__Input Key Alt PosHorizontal", "unset"));
    EXPECT_EQ("k113", PlayerPrefs::GetString("__Input Key Alt NegHorizontal", ""));
}

TEST_F(ConfigurationDialog, ATerminateRequestGivesUpACaptureAndKeepsTheBinding)
{
    RemappableInput input;
    ScreenManagerLinux screen(&modes);
    ScreenSelector selector;
    selector.AwakeFromNib(screen, QualityNames());
    // No key goes down and no axis moves: only the quit request ends the waits.
    input.joystickFrames = {{{0, 0}, {0, 0}}};
    // Set before the captures because they block. With nothing scripted to arrive, no other event
    // would end them.
    SetInputQuitRequested(true);
    selector.CaptureBinding(1, 2);
    selector.CaptureBinding(3, 1); // the joystick axis
    // The request is global and would end the captures of later tests as well.
    SetInputQuitRequested(false);
    EXPECT_EQ(0, input.axes[0].altNegativeButton);
    EXPECT_EQ(1, input.axes[3].joystickNumber);
    EXPECT_EQ("unset", PlayerPrefs::GetString("__Input Key Alt NegHorizontal", "unset"));
}

TEST_F(ConfigurationDialog, CapturingAJoystickAxisIgnoresJoystickZeroAndSmallMoves)
{
    RemappableInput input;
    ScreenManagerLinux screen(&modes);
    ScreenSelector selector;
    selector.AwakeFromNib(screen, QualityNames());
    const std::vector<float> rest = {0, 0, 0};
    input.joystickFrames = {
        {rest, rest},
        {{0.9f, 0, 0}, rest},            // joystick 0 does not count
        {rest, {0, 0, 0.2f}},            // too small
        {rest, {0, 0, -0.5f}},
    };
    // The first frame is the position at rest. The capture passes over the next two and takes the
    // last: joystick 1, axis 2, moved by -0.5, so the size of the move counts and not its sign.
    selector.CaptureBinding(3, 1);
    EXPECT_EQ(1, input.axes[3].joystickNumber);
    EXPECT_EQ(2, input.axes[3].axis);
    EXPECT_EQ("1", PlayerPrefs::GetString("__Input Joystick Number Throttle", ""));
    EXPECT_EQ("2", PlayerPrefs::GetString("__Input Joystick Axis Throttle", ""));

    // Escape gives up and stores nothing.
    PlayerPrefs::DeleteAll();
    input.joystickFrames = {{rest, rest}};
    // The first capture left the index at 3, which would lie outside the new list of one frame.
    input.joystickFrame = 0;
    // 27 is the key code of Escape. The axes stay at rest, so nothing else can end this capture.
    input.held[27] = true;
    selector.CaptureBinding(3, 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("__Input Joystick Axis Throttle"));
}

TEST_F(ConfigurationDialog, StoredRemappingIsAppliedWhereItConverts)
{
    RemappableInput input;
    PlayerPrefs::SetString("__Input Key PosHorizontal", "k120");
    PlayerPrefs::SetString("__Input Key NegHorizontal", "no such key");
    PlayerPrefs::SetString("__Input Key Alt PosFire1", "k324");
    PlayerPrefs::SetString("__Input Joystick Number Throttle", "3");
    PlayerPrefs::SetString("__Input Joystick Axis Throttle", "99999999999999999999");
    // Each entry is applied by itself. "no such key" converts to 0, so 'a' stays, and the
    // twenty-digit number does not fit an int, so the axis stays 0.
    LoadUserConfiguredInput();
    EXPECT_EQ('x', input.axes[0].positiveButton);
    EXPECT_EQ('a', input.axes[0].negativeButton);
    EXPECT_EQ(324, input.axes[1].altPositiveButton);
    EXPECT_EQ(3, input.axes[3].joystickNumber);
    EXPECT_EQ(0, input.axes[3].axis);

    // The whole text must be one decimal number. Leading space and a sign are accepted, but
    // trailing characters are not, so "0x10" fails at the 'x'.
    struct Case
    {
        const char* text;
        bool applied;
    } numbers[] = {{"-1", true}, {"12abc", false}, {"", false}, {" 4", true}, {"0x10", false}};
    for (const Case& c : numbers)
    {
        // None of the texts converts to 77, so a value still at 77 means the entry was ignored.
        input.axes[3].axis = 77;
        PlayerPrefs::SetString("__Input Joystick Axis Throttle", c.text);
        LoadUserConfiguredInput();
        EXPECT_EQ(c.applied, input.axes[3].axis != 77) << c.text;
    }
}

TEST_F(ConfigurationDialog, ShownWithThePreferenceOffOrTheCommandLineOption)
{
    PlayerPrefs::RegisterDefaultInt("Screenmanager Press alt to display", 1);
    const char* plain[] = {"player"};
    SetupArgv(1, plain);
    EXPECT_FALSE(ScreenSelectorIsWanted());
    // The option is written in mixed case and still has to be recognized.
    const char* asked[] = {"player", "-Show-Screen-Selector"};
    SetupArgv(2, asked);
    EXPECT_TRUE(ScreenSelectorIsWanted());
    // The option is taken away again, so the last answer can come only from the stored 0.
    SetupArgv(1, plain);
    PlayerPrefs::SetInt("Screenmanager Press alt to display", 0);
    EXPECT_TRUE(ScreenSelectorIsWanted());
}
