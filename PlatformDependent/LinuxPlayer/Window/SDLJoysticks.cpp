/*
 * Keeps a list of open SDL joysticks and turns their value events into key states and axis
 * positions of the input manager. HandleJoystickEvent finds the device by SDL instance and appends
 * the raw value to that device's queue under gJoystickListMutex; InputReadJoysticks later drains
 * the queues in arrival order and applies them through ApplyValue. A device change discards the
 * list with its queues and raises gInputForceReset, which the next read consumes before it touches
 * the list. Helpers that walk gJoysticks without locking, such as CloseAll and FindDevice, rely on
 * the caller holding the mutex.
 */
#include "PlatformDependent/LinuxPlayer/Window/SDLJoysticks.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Threads/Mutex.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>

namespace
{
const int kMaxAxisNumber = 19;
const int kHatPlaceholderAxis = 10;
// A device's values beyond this wait for a read that does not come (the
// player in the background): newer ones are dropped.
const size_t kMaxBufferedValues = 1024;

// One axis, hat or button of a device. A number left at -1 means the element feeds nothing of that
// sort; a button from kJoystickButtonCount up is still listed, so that SDL's indices keep
// matching, but is never reported.
struct JoystickElement
{
    enum Kind { kAxis, kHat, kButton };
    Kind kind = kAxis;
    int axisNumber = -1;
    int buttonNumber = -1;
    // Set once a button has been reported; further changes are then only stored in value until a
    // read finds it 0 and sends the release.
    bool pending = false;
    // The last drained SDL value in raw form: int16 for an axis, direction bits for a hat, 0 or 1
    // for a button.
    int value = 0;
};

struct JoystickDevice
{
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
    int joystickNumber = -1;
    std::string name;
    // Axes, then hats, then buttons, in SDL's order within each kind.
    std::vector<JoystickElement> elements;
    // Indices into elements where the hats and the buttons begin. With 5 axes, 1 hat and 10
    // buttons they are 5 and 6, so SDL button 3 is element 9.
    int firstHat = 0, firstButton = 0;
    struct Value
    {
        // Index into this device's elements, checked before queuing. The queue dies with its
        // device on a rebuild, so an index never meets another device's elements.
        int element;
        int value;
    };
    std::deque<Value> values;
};

Mutex gJoystickListMutex;
std::vector<JoystickDevice> gJoysticks;
std::atomic<bool> gInputForceReset{false};
bool gSubsystemStarted = false;

// The caller holds gJoystickListMutex. The handles are closed before the list is cleared because
// JoystickDevice has no destructor that would do it.
void CloseAll()
{
    for (JoystickDevice& device : gJoysticks)
        SDL_JoystickClose(device.joystick);
    gJoysticks.clear();
}

JoystickDevice MakeDevice(SDL_Joystick* joystick, int joystickNumber)
{
    JoystickDevice device;
    device.joystick = joystick;
    device.instance = SDL_JoystickInstanceID(joystick);
    device.joystickNumber = joystickNumber;
    const char* name = SDL_JoystickName(joystick);
    device.name = name != nullptr ? name : "";
    // SDL returns a negative count on error, which is taken as none.
    const int axes = std::max(SDL_JoystickNumAxes(joystick), 0);
    const int hats = std::max(SDL_JoystickNumHats(joystick), 0);
    const int buttons = std::max(SDL_JoystickNumButtons(joystick), 0);
    int counter = 0;
    for (int a = 0; a < axes; ++a)
    {
        JoystickElement e;
        e.axisNumber = counter++;
        device.elements.push_back(e);
    }
    device.firstHat = int(device.elements.size());
    for (int h = 0; h < hats; ++h)
    {
        JoystickElement e;
        e.kind = JoystickElement::kHat;
        e.axisNumber = kHatPlaceholderAxis;
        // A hat needs two adjacent axis numbers. At counter 18 it takes 18 and 19; at 19 it would
        // need 20, so it keeps the placeholder and the counter stays.
        if (counter + 1 <= kMaxAxisNumber)
        {
            e.axisNumber = counter;
            counter += 2;
        }
        device.elements.push_back(e);
    }
    device.firstButton = int(device.elements.size());
    for (int b = 0; b < buttons; ++b)
    {
        JoystickElement e;
        e.kind = JoystickElement::kButton;
        if (b < kJoystickButtonCount)
            e.buttonNumber = b;
        device.elements.push_back(e);
    }
    return device;
}

// The pointer points into gJoysticks, so it is valid only while the caller keeps holding the
// mutex; a rebuild would leave it dangling.
JoystickDevice* FindDevice(SDL_JoystickID instance)
{
    for (JoystickDevice& device : gJoysticks)
        if (device.instance == instance)
            return &device;
    return nullptr;
}

// The key code is looked up by name, so the format has to match the key names StringToKey knows.
int ButtonKeyCode(int joystickNumber, int button)
{
    char name[64];
    snprintf(name, sizeof(name), "joystick %d button %d", joystickNumber, button);
    return StringToKey(name);
}

int AnyJoystickButtonKeyCode(int button)
{
    char name[64];
    snprintf(name, sizeof(name), "joystick button %d", button);
    return StringToKey(name);
}

// Sets both the key of this joystick and the key shared by all joysticks. The caller has checked
// that buttonNumber is not -1.
void ReportButton(InputManager& input, const JoystickDevice& device, const JoystickElement& e, bool down)
{
    input.SetKeyState(ButtonKeyCode(device.joystickNumber, e.buttonNumber), down);
    input.SetKeyState(AnyJoystickButtonKeyCode(e.buttonNumber), down);
}

// SDL's hat bits as the eight directions clockwise from up, 8 for centred.
int HatDirection(int bits)
{
    switch (bits)
    {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 1;
        case SDL_HAT_RIGHT: return 2;
        case SDL_HAT_RIGHTDOWN: return 3;
        case SDL_HAT_DOWN: return 4;
        case SDL_HAT_LEFTDOWN: return 5;
        case SDL_HAT_LEFT: return 6;
        case SDL_HAT_LEFTUP: return 7;
        default: return 8;
    }
}

// Writes x to axis and y to axis + 1, with up as -1 like a stick's y axis. Right and up together
// are direction 1, giving x 1 and y -1; direction 8 puts both back to 0.
void SetHat(InputManager& input, int joystick, int axis, int direction)
{
    static const float kDirections[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    const float x = direction < 8 ? kDirections[direction][0] : 0.0f;
    const float y = direction < 8 ? kDirections[direction][1] : 0.0f;
    input.SetJoystickPosition(joystick, axis, x);
    input.SetJoystickPosition(joystick, axis + 1, y);
}

void ApplyValue(InputManager& input, JoystickDevice& device, JoystickElement& e)
{
    switch (e.kind)
    {
        case JoystickElement::kButton:
            // A press and release drained in one read report down at the press and set pending;
            // the release only stores 0, and the next read sends the up. Without pending, both
            // would land in the same frame and the press would be lost to anyone polling.
            if (e.buttonNumber >= 0 && !e.pending)
            {
                ReportButton(input, device, e, e.value != 0);
                e.pending = true;
            }
            break;
        case JoystickElement::kHat:
            SetHat(input, device.joystickNumber, e.axisNumber, HatDirection(e.value));
            break;
        // The sum is done in double and narrowed at the end. The range has no exact middle, so a
        // raw 0 gives about 0.000015 and not 0.
        case JoystickElement::kAxis:
            // SDL's fixed int16 range: -32768 is -1, 32767 is 1.
            input.SetJoystickPosition(device.joystickNumber, e.axisNumber,
                                      float(2.0 * (double(e.value) + 32768.0) / 65535.0 - 1.0));
            break;
    }
}
} // namespace

void RebuildJoystickList()
{
    {
        Mutex::AutoLock lock(gJoystickListMutex);
        CloseAll();
        const int count = SDL_NumJoysticks();
        // Counts only the devices that open: if the second of three fails, the first and third
        // become joysticks 1 and 2.
        int number = 1;
        for (int i = 0; i < count; ++i)
            if (SDL_Joystick* joystick = SDL_JoystickOpen(i))
                gJoysticks.push_back(MakeDevice(joystick, number++));
    }
    // Several rebuilds between two reads still lead to a single reset.
    gInputForceReset.store(true);
}

void InputInitJoysticks()
{
    // SDL counts subsystem starts, so a repeated call skips this and only rebuilds the list; the
    // single quit at shut-down then matches.
    if (!gSubsystemStarted && SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0)
        gSubsystemStarted = true;
    if (gSubsystemStarted)
        RebuildJoystickList();
}

void InputShutdownJoysticks()
{
    {
        // The devices are closed while the subsystem that owns them is still running.
        Mutex::AutoLock lock(gJoystickListMutex);
        CloseAll();
    }
    gInputForceReset.store(false);
    if (gSubsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    gSubsystemStarted = false;
}

bool HandleJoystickEvent(const SDL_Event& event)
{
    switch (event.type)
    {
        case SDL_JOYAXISMOTION:
        {
            Mutex::AutoLock lock(gJoystickListMutex);
            JoystickDevice* device = FindDevice(event.jaxis.which);
            // Axes come first in elements, so SDL's axis index is the element index. An unknown
            // device, an index out of range or a full queue drops the value, yet the event still
            // counts as handled.
            if (device != nullptr && event.jaxis.axis < device->firstHat &&
                device->values.size() < kMaxBufferedValues)
                device->values.push_back({int(event.jaxis.axis), int(event.jaxis.value)});
            return true;
        }
        case SDL_JOYHATMOTION:
        {
            Mutex::AutoLock lock(gJoystickListMutex);
            JoystickDevice* device = FindDevice(event.jhat.which);
            if (device != nullptr && device->firstHat + event.jhat.hat < device->firstButton &&
                device->values.size() < kMaxBufferedValues)
                device->values.push_back({device->firstHat + int(event.jhat.hat), int(event.jhat.value)});
            return true;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
        {
            Mutex::AutoLock lock(gJoystickListMutex);
            JoystickDevice* device = FindDevice(event.jbutton.which);
            if (device != nullptr && device->firstButton + event.jbutton.button < int(device->elements.size()) &&
                device->values.size() < kMaxBufferedValues)
                device->values.push_back({device->firstButton + int(event.jbutton.button),
                                          event.jbutton.state == SDL_PRESSED ? 1 : 0});
            return true;
        }
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
            // Without a started subsystem there is no list to rebuild, but the event is still
            // consumed.
            if (gSubsystemStarted)
                RebuildJoystickList();
            return true;
        default:
            return false;
    }
}

void InputReadJoysticks()
{
    // Done before the lock is taken, because ResetInput includes ClearJoystickEvents, which locks
    // the same mutex. Values queued before this point are dropped by it.
    if (gInputForceReset.exchange(false))
        ResetInput();
    InputManager* input = GetInputManagerPtr();
    Mutex::AutoLock lock(gJoystickListMutex);
    // Must run before the queues are drained: a release stored by this read's drain would
    // otherwise go out in the same frame as its press.
    for (JoystickDevice& device : gJoysticks)
        for (JoystickElement& e : device.elements)
            if (e.pending && e.value == 0)
            {
                e.pending = false;
                if (input != nullptr && e.buttonNumber >= 0)
                    ReportButton(*input, device, e, false);
            }
    for (JoystickDevice& device : gJoysticks)
    {
        // Drained even without an input manager, so that old values do not pile up; they then only
        // update the elements.
        while (!device.values.empty())
        {
            const JoystickDevice::Value value = device.values.front();
            device.values.pop_front();
            JoystickElement& e = device.elements[size_t(value.element)];
            e.value = value.value;
            if (input != nullptr)
                ApplyValue(*input, device, e);
        }
    }
}

void ClearJoystickEvents()
{
    // Only the queues are emptied. An element's value and pending mark stay, so a release already
    // held back still goes out with the next read.
    Mutex::AutoLock lock(gJoystickListMutex);
    for (JoystickDevice& device : gJoysticks)
        device.values.clear();
}

void GetSDLJoystickNames(std::vector<std::string>& names)
{
    Mutex::AutoLock lock(gJoystickListMutex);
    names.clear();
    for (const JoystickDevice& device : gJoysticks)
        names.push_back(device.name);
}

std::string GetNiceKeyname(int code)
{
    switch (code)
    {
        case kKeyCodeMouse0: return "Left Mouse";
        case kKeyCodeMouse0 + 1: return "Right Mouse";
        case kKeyCodeMouse0 + 2: return "Middle Mouse";
        default: return KeyToString(code); // SDL names no joystick button
    }
}

std::string GetJoystickAxisName(int joystick, int axis)
{
    // SDL names no joystick axis, so the name is always the numbered one.
    char name[64];
    if (joystick != 0)
        snprintf(name, sizeof(name), "joystick %d axis %d", joystick, axis);
    else
        snprintf(name, sizeof(name), "joystick axis %d", axis);
    return name;
}

int GetJoystickNumber(int instanceID)
{
    Mutex::AutoLock lock(gJoystickListMutex);
    const JoystickDevice* device = FindDevice(instanceID);
    return device != nullptr ? device->joystickNumber : -1;
}

int GetJoystickAxisNumber(int instanceID, int sdlAxis)
{
    Mutex::AutoLock lock(gJoystickListMutex);
    const JoystickDevice* device = FindDevice(instanceID);
    if (device == nullptr || sdlAxis < 0 || sdlAxis >= device->firstHat)
        return -1;
    return device->elements[size_t(sdlAxis)].axisNumber;
}

// Gives the hat's first axis number, the x one; y is the next. A hat that found no room gives the
// placeholder.
int GetJoystickHatAxisNumber(int instanceID, int sdlHat)
{
    Mutex::AutoLock lock(gJoystickListMutex);
    const JoystickDevice* device = FindDevice(instanceID);
    if (device == nullptr || sdlHat < 0 || device->firstHat + sdlHat >= device->firstButton)
        return -1;
    return device->elements[size_t(device->firstHat + sdlHat)].axisNumber;
}
