/*
 * Forwards the window layer's calls to the input manager, the SDL input functions or the GUI event
 * queue. The manager and queue pointers are fetched anew in each call that needs them, so the
 * object holds no state and can be installed before they exist; its queries then answer false,
 * zero or empty. Key, scroll and text changes go straight to the manager, while mouse motion is
 * gathered on the SDL side until ReadMouseState hands it over.
 */
#include "PlatformDependent/LinuxPlayer/Window/InputManagerPlayerInput.h"

#include "PlatformDependent/LinuxPlayer/Window/SDLInput.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLJoysticks.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLTextInput.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"

namespace
{
// With 18 axes, 17 passes while 18 and -1 fail. GetAxis and SetAxis both ask this before they
// index the list.
bool IsAxisIndex(const InputManager& input, int index)
{
    return index >= 0 && index < int(input.GetAxes().size());
}
} // namespace

void InputManagerPlayerInput::SetKeyState(int key, bool down)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(key, down);
}

// Needs no manager: the motion adds to a sum, so several events between two ReadMouseState calls
// accumulate instead of replacing each other.
void InputManagerPlayerInput::ProcessMouseMove(float deltaX, float deltaY)
{
    InputProcessMouseMove(deltaX, deltaY);
}

void InputManagerPlayerInput::AddScrollDelta(float x, float y)
{
    if (InputManager* input = GetInputManagerPtr())
        input->AddScrollDelta(x, y);
}

void InputManagerPlayerInput::AppendTypedText(const std::string& text)
{
    if (InputManager* input = GetInputManagerPtr())
        input->AppendInputString(text);
}

bool InputManagerPlayerInput::GetTextFieldInput() const
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetTextFieldInput();
}

bool InputManagerPlayerInput::GetEatKeyPressOnTextFieldFocus() const
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetEatKeyPressOnTextFieldFocus();
}

void InputManagerPlayerInput::ResetInputAxes()
{
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputAxes();
}

// The leading :: picks the global function; without it the name would find this member, which
// would call itself without end. The key and joystick name lookups below need it for the same
// reason.
void InputManagerPlayerInput::ResetUnicodeInput()
{
    ::ResetUnicodeInput();
}

void InputManagerPlayerInput::ReadMouseState()
{
    InputReadMouseState();
}

void InputManagerPlayerInput::ReadMousePosition()
{
    InputReadMousePosition();
}

void InputManagerPlayerInput::ReadKeyboardState()
{
    InputReadKeyboardState();
}

void InputManagerPlayerInput::ReadJoysticks()
{
    InputReadJoysticks();
}

void InputManagerPlayerInput::ReadKeyboardIMEMode()
{
    InputGetKeyboardIMEMode();
}

void InputManagerPlayerInput::InputEndFrame()
{
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndFrame();
}

bool InputManagerPlayerInput::GetKey(int key) const
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->IsKeyHeld(key);
}

bool InputManagerPlayerInput::ConfigureButton(int* key)
{
    InputManager* input = GetInputManagerPtr();
    // Without a manager the key pointer is not touched, so the caller's value stays as it was.
    return input != nullptr && input->ConfigureButton(key);
}

std::vector<std::vector<float>> InputManagerPlayerInput::GetJoystickAxisValues() const
{
    std::vector<std::vector<float>> rows;
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return rows;
    // One row per possible joystick, each filled with kMaxJoystickAxes values, so a row number is
    // the joystick number. With no manager there are no rows at all, and callers must check the
    // size before indexing.
    rows.resize(InputManager::kMaxJoysticks);
    for (int joystick = 0; joystick < InputManager::kMaxJoysticks; ++joystick)
        for (int axis = 0; axis < InputManager::kMaxJoystickAxes; ++axis)
            rows[size_t(joystick)].push_back(input->GetJoystickPosition(joystick, axis));
    return rows;
}

int InputManagerPlayerInput::GetAxisCount() const
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr ? int(input->GetAxes().size()) : 0;
}

// Returns a copy: edits to it reach the manager through SetAxis. A bad index or a missing manager
// gives a default binding, with empty names and zero buttons.
InputAxisBinding InputManagerPlayerInput::GetAxis(int index) const
{
    InputAxisBinding binding;
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !IsAxisIndex(*input, index))
        return binding;
    const InputAxis& axis = input->GetAxes()[size_t(index)];
    binding.name = axis.m_Name;
    // The axis's name stands in where the game gave no descriptive one.
    binding.descriptiveName = axis.GetDescriptiveName(false);
    binding.descriptiveNegativeName = axis.GetDescriptiveName(true);
    binding.positiveButton = axis.positiveButton;
    binding.negativeButton = axis.negativeButton;
    binding.altPositiveButton = axis.altPositiveButton;
    binding.altNegativeButton = axis.altNegativeButton;
    binding.joystickNumber = axis.joyNum;
    binding.type = axis.type;
    binding.axis = axis.axis;
    return binding;
}

// The dialog changes the buttons, joystick and axis; names and type stay.
void InputManagerPlayerInput::SetAxis(int index, const InputAxisBinding& binding)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !IsAxisIndex(*input, index))
        return;
    // Has to be a reference; a copy would take the edits and lose them on return.
    InputAxis& axis = input->GetAxes()[size_t(index)];
    axis.positiveButton = binding.positiveButton;
    axis.negativeButton = binding.negativeButton;
    axis.altPositiveButton = binding.altPositiveButton;
    axis.altNegativeButton = binding.altNegativeButton;
    axis.joyNum = binding.joystickNumber;
    axis.axis = binding.axis;
}

std::string InputManagerPlayerInput::KeyToString(int key) const
{
    return ::KeyToString(key);
}

int InputManagerPlayerInput::StringToKey(const std::string& name) const
{
    return ::StringToKey(name);
}

std::string InputManagerPlayerInput::GetNiceKeyname(int key) const
{
    return ::GetNiceKeyname(key);
}

std::string InputManagerPlayerInput::GetJoystickAxisName(int joystick, int axis) const
{
    return ::GetJoystickAxisName(joystick, axis);
}

void InputManagerPlayerInput::QueueEvent(const InputEvent& event)
{
    // The GUI queue does not depend on the input manager, so events still pass without one.
    if (GUIEventManager* queue = GetGUIEventManagerPtr())
        queue->QueueEvent(event);
}

void InstallInputManagerPlayerInput()
{
    // Built on the first call and kept until the process exits, so the pointers registered below
    // stay valid. Calling again registers the same object.
    static InputManagerPlayerInput instance;
    SetPlayerInput(&instance);
    SetGUIEventQueue(&instance);
    InstallSDLInputBackend();
}
