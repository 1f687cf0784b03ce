#pragma once
// The window layer's input target and GUI event queue over the input manager,
// the GUI event queue of the runtime and the SDL input back end (SDLInput.h).
// Every call does nothing while the manager (or queue) does not exist. Main
// thread only.

#include "PlatformDependent/LinuxPlayer/Window/PlayerInput.h"

class InputManagerPlayerInput : public IPlayerInput, public IGUIEventQueue
{
public:
    void SetKeyState(int key, bool down) override;
    void ProcessMouseMove(float deltaX, float deltaY) override;
    void AddScrollDelta(float x, float y) override;
    void AppendTypedText(const std::string& text) override;
    bool GetTextFieldInput() const override;
    bool GetEatKeyPressOnTextFieldFocus() const override;
    void ResetUnicodeInput() override;
    void ResetInputAxes() override;
    void ReadMouseState() override;
    void ReadMousePosition() override;
    void ReadKeyboardState() override;
    void ReadJoysticks() override;
    void ReadKeyboardIMEMode() override;
    void InputEndFrame() override;
    bool GetKey(int key) const override;
    bool ConfigureButton(int* key) override;
    std::vector<std::vector<float>> GetJoystickAxisValues() const override;

    int GetAxisCount() const override;
    InputAxisBinding GetAxis(int index) const override;
    void SetAxis(int index, const InputAxisBinding& axis) override;

    std::string KeyToString(int key) const override;
    int StringToKey(const std::string& name) const override;
    std::string GetNiceKeyname(int key) const override;
    std::string GetJoystickAxisName(int joystick, int axis) const override;

    void QueueEvent(const InputEvent& event) override;
};

// Installs one process-wide instance as the player input and the GUI queue,
// and the SDL back end of InputInit, InputShutdown and ResetInput.
void InstallInputManagerPlayerInput();
