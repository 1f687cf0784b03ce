#pragma once
// The start-up configuration dialog: before graphics start, the user picks the
// screen resolution, windowed or full-screen mode, the graphics quality level
// and the keys, buttons and joystick axes of the game's input axes, and
// whether the dialog shows again only with Alt held. The player draws it in a
// window of its own; keyboard: Tab and Shift-Tab move between the controls,
// the arrows move in lists, Space toggles and presses, Return plays (or, in the
// input table, captures a binding). The choices are stored as preferences that
// the rest of start-up reads. Main thread only.

#include "Runtime/Graphics/Screen/ScreenManager.h"

#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;

// Registers the preference defaults, applies the stored input remapping and
// shows the dialog when the project and the user ask for it. Closing the
// dialog without playing ends the process with status 1; a terminate request
// closes it and returns with the input quit flag set, for the caller to quit.
void DisplayScreenSelectorIfNecessary();
// Applies the stored input remapping to the input manager's axes.
void LoadUserConfiguredInput();
// Once the defaults are registered: Alt is held, the preference
// "Screenmanager Press alt to display" is off, or the command line has
// "show-screen-selector".
bool ScreenSelectorIsWanted();

class ScreenSelector
{
public:
    enum Result { kRunning, kPlay, kQuit };
    enum Control { kResolutionTable, kWindowedBox, kQualityList, kInputTable, kOptionKeyBox, kPlayButton,
                   kSaveAndQuitButton, kQuitButton, kControlCount };
    // One row of the input table: a side of an input axis.
    struct InputRow
    {
        int axis;
        bool negative;
    };

    ScreenSelector();
    ~ScreenSelector();

    // Fills the controls from the screen's resolutions, the quality level
    // names and the stored preferences.
    void AwakeFromNib(ScreenManager& screen, const std::vector<std::string>& qualityNames);

    // Shows the dialog in a window titled so until the user plays or quits;
    // kQuit also when the window cannot be made.
    Result RunModal(const std::string& title);
    // One event of the dialog's window.
    void HandleEvent(const SDL_Event& event);

    void Save();
    void Play();
    void SaveAndQuit();
    void Quit();
    void WindowWillClose();

    // What the tables show: "%d x %d" rows, and the input table's cells
    // (column 0 the side's name, 1 the primary binding, 2 the alternative).
    std::string GetResolutionRowText(int row) const;
    std::string GetInputCellText(int row, int column) const;
    // Captures a new binding for an editable cell (column 1 or 2).
    void CaptureBinding(int row, int column);
    // Shown over the dialog while a binding is captured; empty hides it.
    void SetPrompt(const std::string& prompt);

    Result GetResult() const { return m_Result; }
    Control GetFocus() const { return m_Focus; }
    int GetSelectedResolution() const { return m_SelectedResolution; }
    int GetSelectedQuality() const { return m_SelectedQuality; }
    bool IsWindowed() const { return m_Windowed; }
    bool GetOptionKey() const { return m_OptionKey; }
    const std::vector<ScreenManager::Resolution>& GetResolutionList() const { return m_ResolutionList; }
    const std::vector<InputRow>& GetInputRows() const { return m_InputRows; }

private:
    void MoveFocus(int step);
    void MoveSelection(int step);
    void Activate(bool returnKey);
    void Click(int x, int y);
    void Draw();

    bool m_OptionKey = true;
    int m_SelectedResolution = -1;
    bool m_Windowed = false;
    int m_SelectedQuality = 0;
    std::vector<std::string> m_QualityNames;
    std::vector<InputRow> m_InputRows;
    int m_SelectedInputRow = 0;
    int m_SelectedInputColumn = 1;
    std::vector<ScreenManager::Resolution> m_ResolutionList;
    bool m_PlayPressed = false;

    Control m_Focus = kResolutionTable;
    Result m_Result = kRunning;
    SDL_Window* m_Window = nullptr;
    SDL_Renderer* m_Renderer = nullptr;
    void* m_Font = nullptr; // TTF_Font
    std::string m_Prompt;   // shown while a binding is captured
};

// The key code that went down first, polled until one does (mouse buttons are
// 323 and up), or -1 when a terminate request gives up the wait; the prompt
// names the binding.
int GetConfigureButton(const std::string& name);
// The first joystick axis (joysticks 1 and up) that moves by 0.3 or more; false
// when Escape, the left mouse button or a terminate request gives up.
bool GetConfigureJoyAxis(const std::string& name, int* joystick, int* axis);
