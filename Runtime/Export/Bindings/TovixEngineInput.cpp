// Internal calls of TovixEngine.Input, Gyroscope, LocationService and
// Compass. Keys, mouse, axes, buttons and text read the input manager; this
// platform has no touch, motion, location or compass hardware, so those give
// fixed answers and their event queries always raise.
#include <cstdio>
#include <string>
#include <vector>
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Input/InputBackend.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Size in bytes of the stack buffer for the unknown-key message. snprintf cuts a longer text to
// 5119 characters plus the terminator, so a huge key name shortens the message and does not
// overrun the buffer.
const int kKeyNameMessageSize = 5120;

// The managed records of the event queries, field for field.
struct AccelerationEvent
{
    Vector3f acceleration;
    float deltaTime;
};

// Order and types of the fields are a contract with the script side: moving or resizing one would
// shift those after it. No code here fills this record, since GetTouch raises for each index.
struct Touch
{
    int fingerId;
    Vector2f position;
    Vector2f rawPosition;
    Vector2f positionDelta;
    float timeDelta;
    int tapCount;
    int phase;
};

// The five floats take 20 bytes. Where a double is aligned to 8 bytes, timestamp then starts at
// offset 24 after 4 bytes of padding, and the record is 32 bytes long. The managed record has to
// leave the same gap.
struct LocationInfo
{
    float latitude;
    float longitude;
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
    double timestamp;
};

// Selects which of three questions is put to the input manager, so that the lookups by code, by
// name and by mouse button each need writing only once.
enum KeySet { kHeldOrDown, kWentDown, kWentUp };

// The common end of the three lookups. It makes no range check of its own: KeyByCode and
// MouseButton test the code before calling, and KeyByName calls it only with a non-zero result of
// StringToKey.
bool ReadKey(int key, KeySet set)
{
    InputManager& input = GetInputManager();
    switch (set)
    {
    case kHeldOrDown: return input.IsKeyPressed(key);
    case kWentDown: return input.GetKeyDown(key);
    case kWentUp: return input.GetKeyUp(key);
    }
    // Not reached with the three values of KeySet; it gives the function a result on the path
    // after the switch.
    return false;
}

// 0 is "no key"; anything outside the key sets is a script mistake.
bool KeyByCode(int key, KeySet set)
{
    // Has to come before the range test, which would otherwise raise for 0 as well.
    if (key == 0)
        return false;
    // Valid codes run from 1 to kKeyCodeCount - 1. Negative numbers and kKeyCodeCount itself
    // raise, so ReadKey does not see them.
    if (key < 1 || key >= kKeyCodeCount)
        Scripting::RaiseMonoException("Invalid KeyCode enum.");
    return ReadKey(key, set);
}

// Unlike code 0, which quietly answers false, a name that maps to 0 is unknown and raises. A
// typing mistake in a script therefore shows up at once and does not look like a key that is never
// pressed.
bool KeyByName(ICallString name, KeySet set)
{
    int key = 0;
    // Left uninitialised on purpose of cost alone would not matter here; what counts is that it is
    // written only when key is 0 and read only in that same case.
    char message[kKeyNameMessageSize];
    {
        // The inner block ends the life of this string before the raise below. The message has
        // been copied into the plain stack buffer by then, so no heap string is alive when the
        // exception leaves the function.
        const std::string text = name.AsUTF8();
        key = StringToKey(text);
        if (key == 0)
            snprintf(message, sizeof(message), "Input Key named: %s is unknown", text.c_str());
    }
    // Raising is kept outside the block for that reason. The text goes in as an argument to "%s"
    // and not as the format, so a percent sign in the key name is printed as it is.
    if (key == 0)
        Scripting::RaiseMonoException("%s", message);
    return ReadKey(key, set);
}

// Mouse buttons sit at key codes 323 and up; a number whose code falls
// outside the key sets is no button of any device and answers false.
bool MouseButton(int button, KeySet set)
{
    // The sum is made in 64 bits, since a large button number would overflow an int: 2147483647 +
    // 323 does not fit. Ordinary numbers map directly, with button 0 giving 323 and button 2
    // giving 325.
    const long long key = static_cast<long long>(kKeyCodeMouse0) + button;
    // Answers false where KeyByCode would raise: asking for a mouse button that does not exist is
    // not treated as a script mistake.
    if (key < 1 || key >= kKeyCodeCount)
        return false;
    // The value is now below kKeyCodeCount and at least 1, so narrowing it back to int loses
    // nothing.
    return ReadKey(int(key), set);
}

// Takes the key as a number, so it can raise only for a code out of range, besides the thread
// check.
ScriptingBool Input_CUSTOM_GetKeyInt(int key)
{
    TOVIX_BINDING_MAIN_THREAD("GetKeyInt");
    return KeyByCode(key, kHeldOrDown);
}

// The same question by name. The name is converted and looked up again on each call, which the
// numeric form avoids.
ScriptingBool Input_CUSTOM_GetKeyString(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetKeyString");
    return KeyByName(name, kHeldOrDown);
}

ScriptingBool Input_CUSTOM_GetKeyDownInt(int key)
{
    TOVIX_BINDING_MAIN_THREAD("GetKeyDownInt");
    // Asks for the change to pressed, not for the state, so it goes to GetKeyDown and not to
    // IsKeyPressed.
    return KeyByCode(key, kWentDown);
}

ScriptingBool Input_CUSTOM_GetKeyDownString(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetKeyDownString");
    return KeyByName(name, kWentDown);
}

ScriptingBool Input_CUSTOM_GetKeyUpInt(int key)
{
    TOVIX_BINDING_MAIN_THREAD("GetKeyUpInt");
    // The release counterpart, with the same rules for code 0 and for codes out of range.
    return KeyByCode(key, kWentUp);
}

ScriptingBool Input_CUSTOM_GetKeyUpString(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetKeyUpString");
    return KeyByName(name, kWentUp);
}

float Input_CUSTOM_GetAxis(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetAxis");
    // Axis names are resolved by the input manager and not by StringToKey, so key names and axis
    // names are separate sets. No check for an unknown axis is made at this level.
    return GetInputManager().GetAxis(name.AsUTF8());
}

float Input_CUSTOM_GetAxisRaw(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetAxisRaw");
    // Differs from GetAxis only in the manager call; the name is treated the same way.
    return GetInputManager().GetAxisRaw(name.AsUTF8());
}

ScriptingBool Input_CUSTOM_GetButton(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetButton");
    // Buttons are named entries of the input manager, like axes. None of the key code rules above
    // apply to them, and the three button calls add no exception of their own for an unknown name.
    return GetInputManager().GetButton(name.AsUTF8());
}

ScriptingBool Input_CUSTOM_GetButtonDown(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetButtonDown");
    return GetInputManager().GetButtonDown(name.AsUTF8());
}

ScriptingBool Input_CUSTOM_GetButtonUp(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetButtonUp");
    return GetInputManager().GetButtonUp(name.AsUTF8());
}

MonoArray* Input_CUSTOM_GetJoystickNames()
{
    TOVIX_BINDING_MAIN_THREAD("GetJoystickNames");
    std::vector<std::string> names;
    // Fills the local vector, which must be complete before the array is made because its size
    // sets the length.
    GetJoystickNames(names);
    // With no joystick the script gets an array of length 0 and not null.
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().string, sizeof(MonoString*),
                                           names.size());
    // Each name keeps its position, so index i in the script's array is index i in the list
    // reported by the input code.
    for (size_t i = 0; i < names.size(); ++i)
        Scripting::SetScriptingArrayStringElementImpl(array, int(i), scripting_string_new(names[i]));
    return array;
}

ScriptingBool Input_CUSTOM_GetMouseButton(int button)
{
    TOVIX_BINDING_MAIN_THREAD("GetMouseButton");
    // Goes through MouseButton and on to the same key sets as the keyboard, so held, down and up
    // mean the same for buttons and keys.
    return MouseButton(button, kHeldOrDown);
}

ScriptingBool Input_CUSTOM_GetMouseButtonDown(int button)
{
    TOVIX_BINDING_MAIN_THREAD("GetMouseButtonDown");
    return MouseButton(button, kWentDown);
}

ScriptingBool Input_CUSTOM_GetMouseButtonUp(int button)
{
    TOVIX_BINDING_MAIN_THREAD("GetMouseButtonUp");
    return MouseButton(button, kWentUp);
}

void Input_CUSTOM_ResetInputAxes()
{
    TOVIX_BINDING_MAIN_THREAD("ResetInputAxes");
    // Calls a free function and not a method of the input manager, unlike the calls around it.
    ResetInput();
}

void Input_Get_Custom_PropMousePosition(Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_mousePosition");
    // Points at two floats, x and y. They are copied into value at once and the pointer is not
    // kept.
    const float* position = GetInputManager().GetMousePosition();
    // The script side takes a three-part vector, so z is filled with a fixed 0.
    value = Vector3f(position[0], position[1], 0.0f);
}

void Input_Get_Custom_PropMouseScrollDelta(Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_mouseScrollDelta");
    const float* delta = GetInputManager().GetScrollDelta();
    // Two scroll directions in a three-part vector, with z fixed at 0 as for the mouse position.
    value = Vector3f(delta[0], delta[1], 0.0f);
}

ScriptingBool Input_Get_Custom_PropSimulateMouseWithTouches()
{
    TOVIX_BINDING_MAIN_THREAD("get_simulateMouseWithTouches");
    // This setting is really kept by the input manager, unlike the multi-touch one below, which
    // drops what is written to it.
    return GetInputManager().GetSimulateMouseWithTouches();
}

void Input_Set_Custom_PropSimulateMouseWithTouches(ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_simulateMouseWithTouches");
    GetInputManager().SetSimulateMouseWithTouches(value != 0);
}

ScriptingBool Input_Get_Custom_PropAnyKey()
{
    TOVIX_BINDING_MAIN_THREAD("get_anyKey");
    return GetInputManager().GetAnyKey();
}

ScriptingBool Input_Get_Custom_PropAnyKeyDown()
{
    TOVIX_BINDING_MAIN_THREAD("get_anyKeyDown");
    // Asks about the current frame only, whereas get_anyKey asks for the general state.
    return GetInputManager().GetAnyKeyThisFrame();
}

MonoString* Input_Get_Custom_PropInputString()
{
    TOVIX_BINDING_MAIN_THREAD("get_inputString");
    // Makes a new managed string on each read. A script that needs the text several times in a
    // frame does better to read it once.
    return scripting_string_new(GetInputManager().GetInputString());
}

ScriptingBool Input_Get_Custom_PropEatKeyPressOnTextFieldFocus()
{
    TOVIX_BINDING_MAIN_THREAD("get_eatKeyPressOnTextFieldFocus");
    // Kept by the input manager: the setter below stores through the matching call, so both sides
    // use one value.
    return GetInputManager().GetEatKeyPressOnTextFieldFocus();
}

void Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_eatKeyPressOnTextFieldFocus");
    GetInputManager().SetEatKeyPressOnTextFieldFocus(value != 0);
}

int Input_Get_Custom_PropImeCompositionMode()
{
    TOVIX_BINDING_MAIN_THREAD("get_imeCompositionMode");
    return GetInputManager().GetIMECompositionMode();
}

void Input_Set_Custom_PropImeCompositionMode(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_imeCompositionMode");
    // The number is passed on without being compared with the known modes.
    GetInputManager().SetIMECompositionMode(value);
}

MonoString* Input_Get_Custom_PropCompositionString()
{
    TOVIX_BINDING_MAIN_THREAD("get_compositionString");
    // Text still being composed by the input method, separate from get_inputString; it too becomes
    // a new managed string on each read.
    return scripting_string_new(GetInputManager().GetCompositionString());
}

ScriptingBool Input_Get_Custom_PropImeIsSelected()
{
    TOVIX_BINDING_MAIN_THREAD("get_imeIsSelected");
    return GetInputManager().GetIMEIsSelected();
}

void Input_CUSTOM_INTERNAL_get_compositionCursorPos(Vector2f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_compositionCursorPos");
    const float* position = GetInputManager().GetCompositionCursorPos();
    // Here the script side takes a two-part vector, so no third value is added.
    value = Vector2f(position[0], position[1]);
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_compositionCursorPos");
    // The input method places its candidate window here: it needs a real point.
    RequireFinite("Input.compositionCursorPos", value);
    // Comes after the finite check, so a NaN or an infinity is dealt with before the input manager
    // stores anything.
    GetInputManager().SetCompositionCursorPos(value.x, value.y);
}

ScriptingBool Input_Get_Custom_PropCompensateSensors()
{
    TOVIX_BINDING_MAIN_THREAD("get_compensateSensors");
    // Fixed answer: since the setter below drops its value, writing true and reading back gives
    // false.
    return false;
}

void Input_Set_Custom_PropCompensateSensors(ScriptingBool)
{
    TOVIX_BINDING_MAIN_THREAD("set_compensateSensors");
}

ScriptingBool Input_Get_Custom_PropIsGyroAvailable()
{
    TOVIX_BINDING_MAIN_THREAD("get_isGyroAvailable");
    return false;
}

int Input_CUSTOM_mainGyroIndex_Internal()
{
    TOVIX_BINDING_MAIN_THREAD("mainGyroIndex_Internal");
    // Answers 0 even though get_isGyroAvailable says there is none. The gyroscope calls leave
    // their index unnamed and unread, so this number does not select anything.
    return 0;
}

void Input_Get_Custom_PropAcceleration(Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_acceleration");
    // The output is written in full even without a sensor, so the script does not see old contents
    // of its variable.
    value = Vector3f(0.0f, 0.0f, 0.0f);
}

int Input_Get_Custom_PropAccelerationEventCount()
{
    TOVIX_BINDING_MAIN_THREAD("get_accelerationEventCount");
    // Agrees with the count used in GetAccelerationEvent: a loop from 0 up to this number does not
    // run, and so does not meet the exception there.
    return 0;
}

void Input_CUSTOM_GetAccelerationEvent(int index, AccelerationEvent& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetAccelerationEvent");
    // With a count of 0 no index passes: -1 fails the first half of the test and 0 fails the
    // second, because 0 >= 0 holds.
    const int count = 0;
    if (index < 0 || index >= count)
        Scripting::RaiseMonoException("Index out of bounds.");
    value = AccelerationEvent{};
}

int Input_Get_Custom_PropTouchCount()
{
    TOVIX_BINDING_MAIN_THREAD("get_touchCount");
    // Scripts that loop up to this count stay clear of GetTouch, which raises for any index. The
    // two have to change together.
    return 0;
}

void Input_CUSTOM_GetTouch(int index, Touch& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetTouch");
    // Must agree with get_touchCount. As it is 0, index 0 is already out of bounds and the request
    // ends in the bounds exception.
    const int count = 0;
    if (index < 0 || index >= count)
        Scripting::RaiseMonoException("Index out of bounds.");
    // No touch can be read on this platform.
    Scripting::RaiseMonoException("Internal error.");
}

ScriptingBool Input_Get_Custom_PropMultiTouchEnabled()
{
    TOVIX_BINDING_MAIN_THREAD("get_multiTouchEnabled");
    // Stays false whatever the setter was given.
    return false;
}

void Input_Set_Custom_PropMultiTouchEnabled(ScriptingBool)
{
    // The value is unnamed and dropped; setting it is accepted without an error so that scripts
    // written for touch devices keep running.
    TOVIX_BINDING_MAIN_THREAD("set_multiTouchEnabled");
}

int Input_Get_Custom_PropDeviceOrientation()
{
    TOVIX_BINDING_MAIN_THREAD("get_deviceOrientation");
    // A constant, so a script that waits for the orientation to change sees no change.
    return 0;
}

void Gyroscope_CUSTOM_rotationRate_Internal(int, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("rotationRate_Internal");
    // Zero in all three parts reads as "not turning". The index is ignored, as in the other
    // gyroscope calls.
    value = Vector3f(0.0f, 0.0f, 0.0f);
}

void Gyroscope_CUSTOM_rotationRateUnbiased_Internal(int, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("rotationRateUnbiased_Internal");
    // Identical to the plain rate, so the two readings do not differ here.
    value = Vector3f(0.0f, 0.0f, 0.0f);
}

void Gyroscope_CUSTOM_gravity_Internal(int, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("gravity_Internal");
    // Gravity is reported as the zero vector and has no direction, so a script that normalises it
    // must be ready for a length of 0.
    value = Vector3f(0.0f, 0.0f, 0.0f);
}

void Gyroscope_CUSTOM_userAcceleration_Internal(int, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("userAcceleration_Internal");
    value = Vector3f(0.0f, 0.0f, 0.0f);
}

void Gyroscope_CUSTOM_attitude_Internal(int, Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("attitude_Internal");
    // Identity is the rotation that changes nothing. Zeros in all four parts, the pattern used for
    // the vectors, would not be a valid rotation and would spoil any rotation multiplied by it.
    value = Quaternionf::identity();
}

ScriptingBool Gyroscope_CUSTOM_getEnabled_Internal(int)
{
    TOVIX_BINDING_MAIN_THREAD("getEnabled_Internal");
    // Independent of setEnabled_Internal, which discards its argument: enabling and then asking
    // still gives false.
    return false;
}

void Gyroscope_CUSTOM_setEnabled_Internal(int, ScriptingBool)
{
    TOVIX_BINDING_MAIN_THREAD("setEnabled_Internal");
}

float Gyroscope_CUSTOM_getUpdateInterval_Internal(int)
{
    TOVIX_BINDING_MAIN_THREAD("getUpdateInterval_Internal");
    // Fixed at 0 whatever interval was set. A script that divides by it to get a rate has to allow
    // for that.
    return 0.0f;
}

void Gyroscope_CUSTOM_setUpdateInterval_Internal(int, float)
{
    TOVIX_BINDING_MAIN_THREAD("setUpdateInterval_Internal");
}

ScriptingBool LocationService_Get_Custom_PropIsEnabledByUser(MonoObject*)
{
    TOVIX_BINDING_MAIN_THREAD("get_isEnabledByUser");
    // Answers true although the service does not run, so this alone does not tell a script that
    // positions will arrive. A script that goes on to call Start still finds the fixed status
    // below.
    return true;
}

int LocationService_Get_Custom_PropStatus(MonoObject*)
{
    TOVIX_BINDING_MAIN_THREAD("get_status");
    // The status is constant: neither Start nor Stop changes it, so a script that waits for it to
    // change needs a time limit of its own.
    return 0;
}

void LocationService_Get_Custom_PropLastData(MonoObject*, LocationInfo& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_lastData");
    // The service never runs here.
    printf_console("Location service updates are not enabled. Check Handheld.locationServiceStatus before querying "
                   "last location.\n");
    // Value-initialises the whole record, so position, accuracies and timestamp are all 0. No
    // exception is raised, which means the numbers look like a real reading at latitude 0,
    // longitude 0. Each read also prints the console line above.
    value = LocationInfo{};
}

void LocationService_CUSTOM_Start(MonoObject*, float, float)
{
    // The two numbers are dropped and no error is given; the call returns as if accepted, and
    // get_status goes on answering 0.
    TOVIX_BINDING_MAIN_THREAD("Start");
}

void LocationService_CUSTOM_Stop(MonoObject*)
{
    // May be called without a Start before it, since neither call keeps any state.
    TOVIX_BINDING_MAIN_THREAD("Stop");
}

float Compass_Get_Custom_PropMagneticHeading(MonoObject*)
{
    TOVIX_BINDING_MAIN_THREAD("get_magneticHeading");
    // The compass calls take the managed object but leave it unread, so all compass objects give
    // the same answers.
    return 0.0f;
}

float Compass_Get_Custom_PropTrueHeading(MonoObject*)
{
    TOVIX_BINDING_MAIN_THREAD("get_trueHeading");
    return 0.0f;
}

float Compass_Get_Custom_PropHeadingAccuracy(MonoObject*)
{
    TOVIX_BINDING_MAIN_THREAD("get_headingAccuracy");
    // The accuracy is 0 like the headings themselves, so it cannot be used to tell these fixed
    // values from a measured heading.
    return 0.0f;
}

double Compass_Get_Custom_PropTimestamp(MonoObject*)
{
    TOVIX_BINDING_MAIN_THREAD("get_timestamp");
    // Does not advance, so a script that compares timestamps to spot a new reading finds none.
    return 0.0;
}

void Compass_Get_Custom_PropRawVector(MonoObject*, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_rawVector");
    value = Vector3f(0.0f, 0.0f, 0.0f);
}

ScriptingBool Compass_Get_Custom_PropEnabled(MonoObject*)
{
    TOVIX_BINDING_MAIN_THREAD("get_enabled");
    // Remains false after a script enables the compass, as the setter keeps nothing.
    return false;
}

void Compass_Set_Custom_PropEnabled(MonoObject*, ScriptingBool)
{
    TOVIX_BINDING_MAIN_THREAD("set_enabled");
}

// Rows for four managed classes share this one table. The class is part of each name, which keeps
// members with common names such as Start or get_enabled apart. As with any text key, a wrong name
// compiles, so each row should be compared with the script declaration.
#define TOVIX_INPUT_ICALLS(X)                                                                                      \
    X("TovixEngine.Input::GetKeyInt", Input_CUSTOM_GetKeyInt)                                                      \
    X("TovixEngine.Input::GetKeyString", Input_CUSTOM_GetKeyString)                                                \
    X("TovixEngine.Input::GetKeyDownInt", Input_CUSTOM_GetKeyDownInt)                                              \
    X("TovixEngine.Input::GetKeyDownString", Input_CUSTOM_GetKeyDownString)                                        \
    X("TovixEngine.Input::GetKeyUpInt", Input_CUSTOM_GetKeyUpInt)                                                  \
    X("TovixEngine.Input::GetKeyUpString", Input_CUSTOM_GetKeyUpString)                                            \
    X("TovixEngine.Input::GetAxis", Input_CUSTOM_GetAxis)                                                          \
    X("TovixEngine.Input::GetAxisRaw", Input_CUSTOM_GetAxisRaw)                                                    \
    X("TovixEngine.Input::GetButton", Input_CUSTOM_GetButton)                                                      \
    X("TovixEngine.Input::GetButtonDown", Input_CUSTOM_GetButtonDown)                                              \
    X("TovixEngine.Input::GetButtonUp", Input_CUSTOM_GetButtonUp)                                                  \
    X("TovixEngine.Input::GetJoystickNames", Input_CUSTOM_GetJoystickNames)                                        \
    X("TovixEngine.Input::GetMouseButton", Input_CUSTOM_GetMouseButton)                                            \
    X("TovixEngine.Input::GetMouseButtonDown", Input_CUSTOM_GetMouseButtonDown)                                    \
    X("TovixEngine.Input::GetMouseButtonUp", Input_CUSTOM_GetMouseButtonUp)                                        \
    X("TovixEngine.Input::ResetInputAxes", Input_CUSTOM_ResetInputAxes)                                            \
    X("TovixEngine.Input::get_mousePosition", Input_Get_Custom_PropMousePosition)                                  \
    X("TovixEngine.Input::get_mouseScrollDelta", Input_Get_Custom_PropMouseScrollDelta)                            \
    X("TovixEngine.Input::get_simulateMouseWithTouches", Input_Get_Custom_PropSimulateMouseWithTouches)            \
    X("TovixEngine.Input::set_simulateMouseWithTouches", Input_Set_Custom_PropSimulateMouseWithTouches)            \
    X("TovixEngine.Input::get_anyKey", Input_Get_Custom_PropAnyKey)                                                \
    X("TovixEngine.Input::get_anyKeyDown", Input_Get_Custom_PropAnyKeyDown)                                        \
    X("TovixEngine.Input::get_inputString", Input_Get_Custom_PropInputString)                                      \
    X("TovixEngine.Input::get_eatKeyPressOnTextFieldFocus", Input_Get_Custom_PropEatKeyPressOnTextFieldFocus)      \
    X("TovixEngine.Input::set_eatKeyPressOnTextFieldFocus", Input_Set_Custom_PropEatKeyPressOnTextFieldFocus)      \
    X("TovixEngine.Input::get_imeCompositionMode", Input_Get_Custom_PropImeCompositionMode)                        \
    X("TovixEngine.Input::set_imeCompositionMode", Input_Set_Custom_PropImeCompositionMode)                        \
    X("TovixEngine.Input::get_compositionString", Input_Get_Custom_PropCompositionString)                          \
    X("TovixEngine.Input::get_imeIsSelected", Input_Get_Custom_PropImeIsSelected)                                  \
    X("TovixEngine.Input::INTERNAL_get_compositionCursorPos", Input_CUSTOM_INTERNAL_get_compositionCursorPos)      \
    X("TovixEngine.Input::INTERNAL_set_compositionCursorPos", Input_CUSTOM_INTERNAL_set_compositionCursorPos)      \
    X("TovixEngine.Input::get_compensateSensors", Input_Get_Custom_PropCompensateSensors)                          \
    X("TovixEngine.Input::set_compensateSensors", Input_Set_Custom_PropCompensateSensors)                          \
    X("TovixEngine.Input::get_isGyroAvailable", Input_Get_Custom_PropIsGyroAvailable)                              \
    X("TovixEngine.Input::mainGyroIndex_Internal", Input_CUSTOM_mainGyroIndex_Internal)                            \
    X("TovixEngine.Input::get_acceleration", Input_Get_Custom_PropAcceleration)                                    \
    X("TovixEngine.Input::get_accelerationEventCount", Input_Get_Custom_PropAccelerationEventCount)                \
    X("TovixEngine.Input::GetAccelerationEvent", Input_CUSTOM_GetAccelerationEvent)                                \
    X("TovixEngine.Input::get_touchCount", Input_Get_Custom_PropTouchCount)                                        \
    X("TovixEngine.Input::GetTouch", Input_CUSTOM_GetTouch)                                                        \
    X("TovixEngine.Input::get_multiTouchEnabled", Input_Get_Custom_PropMultiTouchEnabled)                          \
    X("TovixEngine.Input::set_multiTouchEnabled", Input_Set_Custom_PropMultiTouchEnabled)                          \
    X("TovixEngine.Input::get_deviceOrientation", Input_Get_Custom_PropDeviceOrientation)                          \
    X("TovixEngine.Gyroscope::rotationRate_Internal", Gyroscope_CUSTOM_rotationRate_Internal)                      \
    X("TovixEngine.Gyroscope::rotationRateUnbiased_Internal", Gyroscope_CUSTOM_rotationRateUnbiased_Internal)      \
    X("TovixEngine.Gyroscope::gravity_Internal", Gyroscope_CUSTOM_gravity_Internal)                                \
    X("TovixEngine.Gyroscope::userAcceleration_Internal", Gyroscope_CUSTOM_userAcceleration_Internal)              \
    X("TovixEngine.Gyroscope::attitude_Internal", Gyroscope_CUSTOM_attitude_Internal)                              \
    X("TovixEngine.Gyroscope::getEnabled_Internal", Gyroscope_CUSTOM_getEnabled_Internal)                          \
    X("TovixEngine.Gyroscope::setEnabled_Internal", Gyroscope_CUSTOM_setEnabled_Internal)                          \
    X("TovixEngine.Gyroscope::getUpdateInterval_Internal", Gyroscope_CUSTOM_getUpdateInterval_Internal)            \
    X("TovixEngine.Gyroscope::setUpdateInterval_Internal", Gyroscope_CUSTOM_setUpdateInterval_Internal)            \
    X("TovixEngine.LocationService::get_isEnabledByUser", LocationService_Get_Custom_PropIsEnabledByUser)          \
    X("TovixEngine.LocationService::get_status", LocationService_Get_Custom_PropStatus)                            \
    X("TovixEngine.LocationService::get_lastData", LocationService_Get_Custom_PropLastData)                        \
    X("TovixEngine.LocationService::Start", LocationService_CUSTOM_Start)                                          \
    X("TovixEngine.LocationService::Stop", LocationService_CUSTOM_Stop)                                            \
    X("TovixEngine.Compass::get_magneticHeading", Compass_Get_Custom_PropMagneticHeading)                          \
    X("TovixEngine.Compass::get_trueHeading", Compass_Get_Custom_PropTrueHeading)                                  \
    X("TovixEngine.Compass::get_headingAccuracy", Compass_Get_Custom_PropHeadingAccuracy)                          \
    X("TovixEngine.Compass::get_timestamp", Compass_Get_Custom_PropTimestamp)                                      \
    X("TovixEngine.Compass::get_rawVector", Compass_Get_Custom_PropRawVector)                                      \
    X("TovixEngine.Compass::get_enabled", Compass_Get_Custom_PropEnabled)                                          \
    X("TovixEngine.Compass::set_enabled", Compass_Set_Custom_PropEnabled)

// Builds the register function used below; its name contains the first argument given here.
TOVIX_ICALL_TABLES(TovixEngineInput, TOVIX_INPUT_ICALLS)
} // namespace

void ExportTovixEngineInput()
{
    // Registers the calls of all four classes in one step, so none of them needs an export
    // function of its own.
    RegisterTovixEngineInputTable();
}
