/*
 * Collects raw input events into key sets, deltas and joystick positions, and answers key, button
 * and axis queries from them. Events set bits and numbers as they arrive; ProcessInput then merges
 * the joysticks into row 0 and updates the axes, queries read the result, and InputEndFrame drops
 * what belongs to a single frame. Axes are found by name, and several may share one, so a name
 * lookup combines the axes that match. WriteLog and ReadLog save and restore a frame's state for
 * reproduction runs. The key-name maps must be filled before a manager is constructed, since its
 * default axes are described by key names.
 */
#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Input/InputBackend.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/LogAssert.h"
#include <cmath>
#include <cstdio>

namespace
{
const int kStoredMetaFlags = 2048;
// The any-joystick buttons echo the numbered ones: remapping takes the latter.
const int kFirstSkippedConfigureKey = kKeyCodeAnyJoystickButton0;
// Evaluates to 349, so codes 330 to 349 are skipped and 350, the first button of joystick 1, is
// the first one accepted again.
const int kLastSkippedConfigureKey = kKeyCodeJoystick1Button0 - 1;

// Shared by all managers, so installing a query does not depend on one existing.
InputManager::ModalWindowQuery gModalWindowQuery = nullptr;

bool IsValidKey(int key)
{
    // Code 0 passes this test; callers that must ignore "no key" check for it themselves.
    return key >= 0 && key < kKeyCodeCount;
}

// Buttons are stored by name while the field holds a code, so the code is converted on the way out
// and back. A transfer that neither reads nor writes only presents the string field and leaves
// button alone.
template<class TransferFunction>
void TransferButton(TransferFunction& transfer, int& button, const char* name)
{
    std::string keyName;
    if constexpr (TransferFunction::IsWriting())
        keyName = KeyToString(button);
    transfer.Transfer(keyName, name, kStoredMetaFlags);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // If the stored data lacks this property, the button keeps its present code; converting
        // the unread string would overwrite it.
        if (transfer.DidReadLastProperty())
            button = StringToKey(keyName);
    }
    else if constexpr (TransferFunction::IsReading())
        button = StringToKey(keyName);
}

// Lists the set codes in ascending order, replacing whatever keys held before.
void CollectKeys(const InputManager::KeySet& set, std::vector<int>& keys)
{
    keys.clear();
    for (int key = 0; key < kKeyCodeCount; ++key)
        if (set.test(size_t(key)))
            keys.push_back(key);
}

void FillKeys(InputManager::KeySet& set, const std::vector<int>& keys)
{
    set.reset();
    // std::bitset::set throws on an index outside the set, so codes from a log that are out of
    // range are dropped here.
    for (int key : keys)
        if (IsValidKey(key))
            set.set(size_t(key));
}
} // namespace

// Streamed data carries no field names, so the order of these calls is the stored layout, and
// writer and reader share it by using this one function. Reordering or inserting a field changes
// the format.
template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferButton(transfer, negativeButton, "negativeButton");
    TransferButton(transfer, positiveButton, "positiveButton");
    TransferButton(transfer, altNegativeButton, "altNegativeButton");
    TransferButton(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", kStoredMetaFlags);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    // Pads after the flags so that the type that follows starts on an aligned position.
    transfer.Align();
    transfer.Transfer(type, "type", kStoredMetaFlags);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    // StringToKey answers 0 until InitializeClass has filled the name maps; a manager built
    // earlier would get default axes without buttons.
    MakeDefault();
    SetReproductionInput(this);
}

InputManager::~InputManager()
{
    // Another manager may have registered itself since; its registration must survive this
    // destructor.
    if (GetReproductionInput() == this)
        SetReproductionInput(nullptr);
}

void InputManager::InitializeClass()
{
    SetupKeyNameMapping();
}

void InputManager::CleanupClass()
{
    CleanupKeyNameMapping();
}

void InputManager::SetModalWindowQuery(ModalWindowQuery query)
{
    gModalWindowQuery = query;
}

bool InputManager::GetEatKeyPressOnTextFieldFocus() const
{
    // With the flag on, the query is not called at all.
    if (m_EatKeyPressOnTextFieldFocus)
        return true;
    return gModalWindowQuery != nullptr && gModalWindowQuery();
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes", kStoredMetaFlags);
    // Version 1 data has no GUI axes, so they are appended after the stored list is read. A
    // version 1 list of 15 axes thus ends up with 18. Version 2 data already holds them and would
    // get duplicates.
    if constexpr (TransferFunction::IsSafeBinaryRead())
        if (transfer.IsVersionSmallerOrEqual(1))
            AddGUIAxes(m_Axes);
}

void InputManager::VirtualRedirectTransfer(StreamedBinaryWrite<false>& t) { Transfer(t); }
void InputManager::VirtualRedirectTransfer(StreamedBinaryRead<false>& t) { ObjectStreamedReadRedirect(*this, t); }
// The axes hold no object references: only the base part is walked.
void InputManager::VirtualRedirectTransfer(RemapPPtrTransfer& t) { Super::Transfer(t); }
void InputManager::VirtualRedirectTransfer(ProxyTransfer& t) { ObjectProxyTransferRedirect(*this, t); }
void InputManager::VirtualRedirectTransfer(StreamedBinaryRead<true>& t) { ObjectStreamedReadRedirect(*this, t); }
void InputManager::VirtualRedirectTransfer(SafeBinaryRead& t) { ObjectSafeBinaryReadRedirect(*this, t); }

IMPLEMENT_CLASS_HAS_INIT(InputManager)

void InputManager::CheckConsistency()
{
    // A stored dead zone of 1 or more would divide 0 by 0 at full deflection,
    // and a NaN or infinite one, sensitivity or gravity would make the axis
    // NaN (infinity times a frame of no time): the dead zone is kept in
    // [0, 1), the rates within their range, NaN counting as 0 everywhere.
    const float belowOne = std::nextafter(1.0f, 0.0f);
    // The limits apply to loaded or edited settings before any axis is updated with them.
    for (InputAxis& axis : m_Axes)
    {
        axis.dead = ClampOrLow(axis.dead, 0.0f, belowOne);
        axis.sensitivity = ClampOr(axis.sensitivity, 0.0f, -kMaxInputAxisRate, kMaxInputAxisRate);
        axis.gravity = ClampOr(axis.gravity, 0.0f, -kMaxInputAxisRate, kMaxInputAxisRate);
    }
    // Axis values computed with the old settings are dropped, and so are held keys, since the
    // reset covers both.
    ResetInputAxes();
}

// MakeDefault appends, so the list has to be emptied first; otherwise 18 axes would become 36.
// Key, mouse and joystick state is left as it is.
void InputManager::Reset()
{
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefault();
}

// Turns key events into a held state plus one-frame edges. The held bit is compared before it is
// changed, so only a real change makes an edge. A key pressed and released between two frames ends
// up not held, but with both its down and up bits set until InputEndFrame.
void InputManager::SetKeyState(int key, bool down)
{
    if (!IsValidKey(key))
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Invalid key code %d", key);
        ErrorString(message);
        return;
    }
    if (key == 0)
        return;
    const size_t bit = size_t(key);
    if (down)
    {
        // A repeated down event for a key already held must not count as a new press.
        if (!m_CurrentKeyState.test(bit))
            m_ThisFrameKeyDown.set(bit);
        m_CurrentKeyState.set(bit);
    }
    else
    {
        // A release of a key not known as held, for example after ResetInputAxes, leaves no up
        // edge.
        if (m_CurrentKeyState.test(bit))
            m_ThisFrameKeyUp.set(bit);
        m_CurrentKeyState.reset(bit);
    }
}

bool InputManager::IsKeyHeld(int key) const
{
    // The range check comes first because bitset::test throws for an index beyond the set.
    return IsValidKey(key) && m_CurrentKeyState.test(size_t(key));
}

bool InputManager::GetKeyDown(int key)
{
    return IsValidKey(key) && m_ThisFrameKeyDown.test(size_t(key));
}

bool InputManager::GetKeyUp(int key) const
{
    return IsValidKey(key) && m_ThisFrameKeyUp.test(size_t(key));
}

bool InputManager::IsKeyPressed(int key) const
{
    return IsValidKey(key) && (m_CurrentKeyState.test(size_t(key)) || m_ThisFrameKeyDown.test(size_t(key)));
}

namespace
{
// Tries the four button slots of each axis with the given name until one passes the test. Axes
// sharing a name act as alternatives: "Fire1" exists once for keyboard and mouse and once for
// joysticks. Empty slots hold 0, a code SetKeyState does not record. With keyAxesOnly, axes of
// other types are passed over even if they have buttons assigned.
template<class Test>
bool AnyButtonOf(const InputManager::Axes& axes, const std::string& name, bool keyAxesOnly, Test test)
{
    for (const InputAxis& axis : axes)
    {
        if (axis.m_Name != name || (keyAxesOnly && axis.type != InputAxis::kKeyOrButton))
            continue;
        if (test(axis.positiveButton) || test(axis.negativeButton) || test(axis.altPositiveButton) ||
            test(axis.altNegativeButton))
            return true;
    }
    return false;
}

// Compares magnitudes but returns the signed value: with -0.8 from the keys and 0.3 from a stick
// the result is -0.8. The strict comparison keeps the first of equals and lets a NaN never win. An
// unknown name gives 0, the same as an axis at rest; HasAxisOrButton tells the two apart.
template<class Value>
float LargestOf(const InputManager::Axes& axes, const std::string& name, Value value)
{
    float best = 0.0f;
    for (const InputAxis& axis : axes)
        if (axis.m_Name == name && std::fabs(value(axis)) > std::fabs(best))
            best = value(axis);
    return best;
}
} // namespace

bool InputManager::GetButton(const std::string& name) const
{
    return AnyButtonOf(m_Axes, name, false, [this](int key) { return IsKeyPressed(key); });
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    // The bit is tested directly because GetKeyDown is not const and cannot be called from this
    // const method.
    return AnyButtonOf(m_Axes, name, true, [this](int key) { return IsValidKey(key) && m_ThisFrameKeyDown.test(size_t(key)); });
}

bool InputManager::GetButtonUp(const std::string& name) const
{
    return AnyButtonOf(m_Axes, name, true, [this](int key) { return GetKeyUp(key); });
}

float InputManager::GetAxis(const std::string& name) const
{
    return LargestOf(m_Axes, name, [](const InputAxis& axis) { return axis.GetValue(); });
}

float InputManager::GetAxisRaw(const std::string& name) const
{
    return LargestOf(m_Axes, name, [](const InputAxis& axis) { return axis.GetValueRaw(); });
}

bool InputManager::HasAxisOrButton(const std::string& name) const
{
    for (const InputAxis& axis : m_Axes)
        if (axis.m_Name == name)
            return true;
    return false;
}

bool InputManager::GetAnyKey() const
{
    if (m_ThisFrameKeyDown.test(kKeyCodeF5) || m_ThisFrameKeyDown.test(kKeyCodeF6))
        return false;
    // The second test catches a key tapped between two frames, whose held bit is already clear
    // again.
    return m_CurrentKeyState.any() || m_ThisFrameKeyDown.any();
}

bool InputManager::GetAnyKeyThisFrame() const
{
    if (m_ThisFrameKeyDown.test(kKeyCodeF5) || m_ThisFrameKeyDown.test(kKeyCodeF6))
        return false;
    // Keys held since an earlier frame do not count here, unlike in GetAnyKey.
    return m_ThisFrameKeyDown.any();
}

// Scans codes upwards, so if several keys went down in the same frame the lowest code is reported,
// not the earliest press: 97 wins over 323. The caller's variable is written only when the result
// is true.
bool InputManager::ConfigureButton(int* key) const
{
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        if (code >= kFirstSkippedConfigureKey && code <= kLastSkippedConfigureKey)
            continue;
        if (m_ThisFrameKeyDown.test(size_t(code)))
        {
            *key = code;
            return true;
        }
    }
    return false;
}

float InputManager::GetJoystickPosition(int joystick, int axis) const
{
    // Row 0 is a valid argument and reads the combination of all joysticks; 1 to 11 are the single
    // devices.
    if (joystick < 0 || joystick >= kMaxJoysticks || axis < 0 || axis >= kMaxJoystickAxes)
        return 0.0f;
    return m_JoystickPos[joystick][axis];
}

// A value written to row 0 lasts only until the next ProcessInput, which rebuilds that row from
// the others.
void InputManager::SetJoystickPosition(int joystick, int axis, float value)
{
    if (joystick < 0 || joystick >= kMaxJoysticks || axis < 0 || axis >= kMaxJoystickAxes)
        return;
    m_JoystickPos[joystick][axis] = value;
}

void InputManager::ProcessInput()
{
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the axes still update, with a frame of no time.
    ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::ProcessInput(float deltaTime)
{
    // Per axis, the joystick of largest magnitude; the lowest number wins a tie.
    for (float& value : m_JoystickPos[0])
        value = 0.0f;
    // Row 0 was zeroed above, so a released stick does not leave its old position there. With
    // joystick 1 at 0.4 and joystick 2 at -0.7 on the same axis, row 0 gets -0.7.
    for (int joystick = 1; joystick < kMaxJoysticks; ++joystick)
        for (int axis = 0; axis < kMaxJoystickAxes; ++axis)
            if (std::fabs(m_JoystickPos[joystick][axis]) > std::fabs(m_JoystickPos[0][axis]))
                m_JoystickPos[0][axis] = m_JoystickPos[joystick][axis];
    // Runs after the merge, so an axis that looks at row 0 finds this frame's positions.
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Clears only what describes a single frame: key edges, deltas and typed text. Held keys, mouse
// position and joystick positions carry over until an event changes them. It must follow the
// frame's last query; skipping it would report the same key press again in the next frame.
void InputManager::InputEndFrame()
{
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    SetMouseDelta(0.0f, 0.0f);
    SetScrollDelta(0.0f, 0.0f);
    m_InputString.clear();
}

// Clears held keys without setting up edges, so a key held at this moment disappears with no
// GetKeyUp, and its later release is ignored. The mouse position, typed text and composition
// string are kept.
void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    m_CurrentKeyState.reset();
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    for (auto& row : m_JoystickPos)
        for (float& value : row)
            value = 0.0f;
    SetMouseDelta(0.0f, 0.0f);
    SetScrollDelta(0.0f, 0.0f);
}

void InputManager::SetMouseDelta(float x, float y)
{
    m_MouseDelta[0] = x;
    m_MouseDelta[1] = y;
}

// Adds up, so several scroll events within a frame all count; SetMouseDelta replaces its value
// instead.
void InputManager::AddScrollDelta(float x, float y)
{
    m_ScrollDelta[0] += x;
    m_ScrollDelta[1] += y;
}

void InputManager::SetScrollDelta(float x, float y)
{
    m_ScrollDelta[0] = x;
    m_ScrollDelta[1] = y;
}

void InputManager::SetMousePosition(float x, float y)
{
    m_MousePosition[0] = x;
    m_MousePosition[1] = y;
}

void InputManager::SetCompositionCursorPos(float x, float y)
{
    m_CompositionCursorPos[0] = x;
    m_CompositionCursorPos[1] = y;
}

bool InputManager::GetEnableIMEComposition() const
{
    // Mode 0 follows whether a text field has the input, mode 1 forces composition on, and any
    // other value turns it off.
    if (m_IMECompositionMode == 0)
        return m_TextFieldInput;
    return m_IMECompositionMode == 1;
}

bool InputManager::ShouldQuit() const
{
    // The flag lives outside the manager, so a request made before one is created, or after it is
    // destroyed, is not lost.
    return GetInputQuitRequested();
}

void InputManager::SetShouldQuit(bool quit)
{
    SetInputQuitRequested(quit);
}

unsigned short InputManager::NormalizeInputCharacter(unsigned short character)
{
    // In ASCII terms, end of text and carriage return become line feed, and below, delete becomes
    // backspace.
    if (character == 3 || character == 13)
        return 10;
    if (character == 8 || character == 127)
        return 8;
    return character;
}

// Copies the frame's state into a record, writes it, then takes the numbers back from the record.
// Joystick positions are not part of it; their effect is kept through the axis values.
void InputManager::WriteLog(std::ostream& stream)
{
    ReproductionInputFrame frame;
    // Axes are recorded by position without their names, so a replay needs the same axes in the
    // same order.
    frame.axes.resize(m_Axes.size());
    for (size_t i = 0; i < m_Axes.size(); ++i)
    {
        frame.axes[i].value = m_Axes[i].value;
        frame.axes[i].rawValue = m_Axes[i].rawValue;
    }
    CollectKeys(m_CurrentKeyState, frame.heldKeys);
    CollectKeys(m_ThisFrameKeyDown, frame.downKeys);
    CollectKeys(m_ThisFrameKeyUp, frame.upKeys);
    for (int i = 0; i < 2; ++i)
    {
        frame.mouseDelta[i] = m_MouseDelta[i];
        frame.scrollDelta[i] = m_ScrollDelta[i];
        frame.mousePosition[i] = m_MousePosition[i];
    }
    frame.typedText = m_InputString;
    // With no screen manager the record keeps its default for this field.
    if (ScreenManager* screen = GetScreenManagerPtr())
        frame.allowCursorLock = screen->GetAllowCursorLock();

    WriteReproductionInputRecord(stream, frame);

    // The recording run goes on with the values a replay will read.
    for (size_t i = 0; i < m_Axes.size(); ++i)
    {
        m_Axes[i].value = frame.axes[i].value;
        m_Axes[i].rawValue = frame.axes[i].rawValue;
    }
    for (int i = 0; i < 2; ++i)
    {
        m_MouseDelta[i] = frame.mouseDelta[i];
        m_ScrollDelta[i] = frame.scrollDelta[i];
        m_MousePosition[i] = frame.mousePosition[i];
    }
}

void InputManager::ReadLog(std::istream& stream)
{
    // Uses the version of the reproduction now running; the other overload takes it from the
    // caller.
    ReadLog(stream, GetReproduceVersion());
}

// Replaces the frame's state with the logged one, bypassing SetKeyState, so the edges come from
// the log and are not derived again. A ProcessInput afterwards would update the axes on top of the
// logged values.
void InputManager::ReadLog(std::istream& stream, int version)
{
    ReproductionInputFrame frame;
    // Sized before reading, and the loop below relies on the record still holding one entry for
    // each axis afterwards.
    frame.axes.resize(m_Axes.size());
    ReadReproductionInputRecord(stream, frame, kKeyCodeCount, version);
    for (size_t i = 0; i < m_Axes.size(); ++i)
    {
        m_Axes[i].value = frame.axes[i].value;
        m_Axes[i].rawValue = frame.axes[i].rawValue;
    }
    FillKeys(m_CurrentKeyState, frame.heldKeys);
    FillKeys(m_ThisFrameKeyDown, frame.downKeys);
    FillKeys(m_ThisFrameKeyUp, frame.upKeys);
    for (int i = 0; i < 2; ++i)
    {
        m_MouseDelta[i] = frame.mouseDelta[i];
        m_ScrollDelta[i] = frame.scrollDelta[i];
        m_MousePosition[i] = frame.mousePosition[i];
    }
    m_InputString = frame.typedText;
    // Older logs have no cursor-lock field, so the screen manager's setting is left untouched for
    // them.
    if (version >= 5)
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetAllowCursorLock(frame.allowCursorLock);
}

// Appends 15 axes here and 3 through AddGUIAxes. "Horizontal", "Vertical", the "Fire" names and
// "Jump" each appear twice, once for keyboard or mouse and once for joysticks, and the name
// lookups merge the pairs.
void InputManager::MakeDefault()
{
    // The first two keys are the main pair and the last two the alternates, as in right, left, d,
    // a.
    struct AnalogKeyRow { const char* name; const char* keys[4]; };
    struct ButtonRow { const char* name; const char* positive; const char* altPositive; };

    auto addAnalogKey = [this](const AnalogKeyRow& row) {
        InputAxis axis(row.name);
        axis.MakeAnalogKey(StringToKey(row.keys[0]), StringToKey(row.keys[1]), StringToKey(row.keys[2]),
                           StringToKey(row.keys[3]));
        m_Axes.push_back(axis);
    };
    auto addButton = [](Axes& axes, const ButtonRow& row) {
        InputAxis axis(row.name);
        axis.MakeButton(StringToKey(row.positive), StringToKey(row.altPositive));
        axes.push_back(axis);
    };
    auto addMouse = [this](const char* name, int mouseAxis) {
        InputAxis axis(name);
        axis.MakeMouse(mouseAxis);
        m_Axes.push_back(axis);
    };
    auto addJoystick = [this](const char* name, int joystickAxis, bool invert) {
        InputAxis axis(name);
        axis.MakeJoystick(joystickAxis);
        // Set after MakeJoystick, so nothing that call assigns can override it.
        axis.invert = invert;
        m_Axes.push_back(axis);
    };

    addAnalogKey({"Horizontal", {"right", "left", "d", "a"}});
    addAnalogKey({"Vertical", {"up", "down", "w", "s"}});
    const ButtonRow keyboardButtons[] = {
        {"Fire1", "left ctrl", "mouse 0"}, {"Fire2", "left alt", "mouse 1"}, {"Fire3", "left cmd", "mouse 2"},
        {"Jump", "space", ""}};
    for (const ButtonRow& row : keyboardButtons)
        addButton(m_Axes, row);
    addMouse("Mouse X", InputAxis::kMouseX);
    addMouse("Mouse Y", InputAxis::kMouseY);
    addMouse("Mouse ScrollWheel", InputAxis::kScrollY);
    addJoystick("Horizontal", 0, false);
    addJoystick("Vertical", 1, true);
    // These names without a joystick number map to codes 330 to 333, so a button counts whichever
    // joystick it is on.
    const ButtonRow joystickButtons[] = {{"Fire1", "joystick button 0", ""},
                                         {"Fire2", "joystick button 1", ""},
                                         {"Fire3", "joystick button 2", ""},
                                         {"Jump", "joystick button 3", ""}};
    for (const ButtonRow& row : joystickButtons)
        addButton(m_Axes, row);
    AddGUIAxes(m_Axes);
}

// Works on the list passed in, which lets both the defaults and the upgrade of old data use it. A
// row has room for two keys, so "Submit" takes two rows to cover return, enter, space and a
// joystick button.
void InputManager::AddGUIAxes(Axes& axes)
{
    const char* rows[3][3] = {
        {"Submit", "return", "joystick button 0"}, {"Submit", "enter", "space"}, {"Cancel", "escape", "joystick button 1"}};
    for (const auto& row : rows)
    {
        InputAxis axis(row[0]);
        axis.MakeButton(StringToKey(row[1]), StringToKey(row[2]));
        axes.push_back(axis);
    }
}

InputManager& GetInputManager()
{
    // The cast is unchecked and relies on this context slot holding nothing but an InputManager.
    return static_cast<InputManager&>(GetManagerFromContext(ManagerContext::kInputManager));
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
}

void ResetInput()
{
    const InputBackend* backend = GetInputBackend();
    // The back end and its reset step are both optional; the manager is cleared either way.
    if (backend != nullptr && backend->reset != nullptr)
        backend->reset();
    // Comes second, so any key changes the back end reports while resetting are wiped as well.
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputAxes();
}
