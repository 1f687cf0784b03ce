#pragma once
// The input state that scripts query each frame: held keys and the keys that
// went down or up in this frame, mouse movement, scroll and position, the
// positions of up to eleven joysticks, the text typed in the frame, and the
// configured axes built from them. The platform layer writes this state as
// events arrive; the player loop calls ProcessInput once per frame and
// InputEndFrame at its end. Positions have their origin at the bottom left of
// the player's view (y up). Main thread only, except the quit flag.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"

#include <bitset>
#include <string>
#include <vector>

class InputManager : public GlobalGameManager, public ReproductionInput
{
    REGISTER_DERIVED_CLASS(InputManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kMaxJoysticks = 12, kMaxJoystickAxes = 20 };
    typedef std::vector<InputAxis> Axes;
    typedef std::bitset<kKeyCodeCount> KeySet;

    static void InitializeClass();
    static void CleanupClass();

    void CheckConsistency() override;
    void Reset() override;

    // Codes outside 0 ... 569 are refused with an error. Code 0 ("no key")
    // is not recorded: it would press every empty button slot of every axis.
    void SetKeyState(int key, bool down) override;
    bool GetKey(int key) override { return IsKeyHeld(key); }
    bool GetKeyDown(int key) override;
    bool GetKeyUp(int key) const;
    bool IsKeyHeld(int key) const;
    // Held, or went down in this frame (a key tapped between two frames counts).
    bool IsKeyPressed(int key) const;

    bool GetButton(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;
    // The value of largest magnitude among the axes of that name; the first wins a tie.
    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    bool HasAxisOrButton(const std::string& name) const;
    // False in a frame in which f5 or f6 went down (the reproduction screenshot keys).
    bool GetAnyKey() const;
    bool GetAnyKeyThisFrame() const;
    // The first key that went down this frame, any-joystick buttons skipped.
    bool ConfigureButton(int* key) const;

    float GetJoystickPosition(int joystick, int axis) const;
    void SetJoystickPosition(int joystick, int axis, float value);

    // Row 0 of the joysticks becomes their combination, then every axis updates.
    void ProcessInput();
    void ProcessInput(float deltaTime);
    void InputEndFrame();
    void ResetInputAxes();

    const float* GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(float x, float y);
    const float* GetScrollDelta() const { return m_ScrollDelta; }
    void AddScrollDelta(float x, float y);
    void SetScrollDelta(float x, float y);
    const float* GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(float x, float y);

    const std::string& GetInputString() const { return m_InputString; }
    void AppendInputString(const std::string& text) { m_InputString += text; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    const float* GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(float x, float y);

    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool active) { m_TextFieldInput = active; }
    // The script flag; with it off, keys are still eaten while the installed
    // modal-window query answers yes.
    bool GetEatKeyPressOnTextFieldFocus() const;
    // The query that says whether the GUI's current state holds a modal
    // window; null (the default) answers no. The player installs the GUI's.
    typedef bool (*ModalWindowQuery)();
    static void SetModalWindowQuery(ModalWindowQuery query);
    void SetEatKeyPressOnTextFieldFocus(bool eat) { m_EatKeyPressOnTextFieldFocus = eat; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    bool GetEnableIMEComposition() const;
    bool GetIMEIsSelected() const { return m_IMEIsSelected; }
    void SetIMEIsSelected(bool selected) { m_IMEIsSelected = selected; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }

    // The quit flag is the lock-free one of InputQuitRequest.h, so that a
    // signal handler may set it.
    bool ShouldQuit() const;
    void SetShouldQuit(bool quit);

    // 10 for 3 and 13, 8 for 8 and 127, otherwise the character unchanged.
    static unsigned short NormalizeInputCharacter(unsigned short character);

    // The input block of the reproduction log.
    void WriteLog(std::ostream& stream) override;
    void ReadLog(std::istream& stream) override;
    // With the log's version, which decides the text form and the cursor-lock field.
    void ReadLog(std::istream& stream, int version);

    Axes& GetAxes() { return m_Axes; }
    const Axes& GetAxes() const { return m_Axes; }
    // Appends the eighteen default axes.
    void MakeDefault();
    // Appends "Submit", "Submit" and "Cancel".
    static void AddGUIAxes(Axes& axes);

private:
    Axes m_Axes;
    KeySet m_CurrentKeyState;
    KeySet m_ThisFrameKeyDown;
    KeySet m_ThisFrameKeyUp;
    float m_MouseDelta[2] = {0, 0};
    float m_ScrollDelta[2] = {0, 0};
    float m_MousePosition[2] = {0, 0};
    float m_JoystickPos[kMaxJoysticks][kMaxJoystickAxes] = {};
    std::string m_InputString;
    std::string m_CompositionString;
    float m_CompositionCursorPos[2] = {0, 0};
    bool m_TextFieldInput = false;
    bool m_EatKeyPressOnTextFieldFocus = true;
    int m_IMECompositionMode = 0;
    bool m_IMEIsSelected = false;
    bool m_SimulateMouseWithTouches = true;
};

InputManager& GetInputManager();
// Null while no manager exists.
InputManager* GetInputManagerPtr();

// Forgets all input state: on focus loss, at the end of a pause, on
// resolution and device changes, and when the main data or a level finishes
// loading. The platform back end's steps first, then the manager's axes.
void ResetInput();
