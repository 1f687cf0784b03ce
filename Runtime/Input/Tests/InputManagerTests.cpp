/*
 * Drives the input manager through raw device state and checks what axes, buttons and keys report.
 * A test sets keys, mouse or sticks, calls Frame() to turn them into axis values, and calls
 * InputEndFrame() where the per-frame edges and deltas have to go. Frame() alone leaves those
 * edges standing, so the order of the two calls matters in the expected numbers. Axes are
 * addressed by their index in the default list, where a name such as "Horizontal" occurs twice:
 * once for keys and once for the joystick.
 */
#include "Runtime/Input/Tests/InputTestSupport.h"

#include <cmath>

namespace
{
class Input : public InputFixture
{
protected:
    // Refers into the live axis list, so a write changes the manager's own axis. Fetch it again
    // after a call that rebuilds the list.
    InputAxis& Axis(int index) { return input->GetAxes()[size_t(index)]; }
    void Press(const char* key) { input->SetKeyState(StringToKey(key), true); }
    void Release(const char* key) { input->SetKeyState(StringToKey(key), false); }
};

const float kTolerance = 1e-5f;
} // namespace

TEST_F(Input, TheEighteenDefaultAxes)
{
    const InputManager::Axes& axes = input->GetAxes();
    // Order is part of the contract: the other tests use these indices, for example 0 and 9 for
    // "Horizontal", 2 and 11 for "Fire1".
    const char* names[] = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y",
                           "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump",
                           "Submit", "Submit", "Cancel"};
    ASSERT_EQ(18u, axes.size());
    for (size_t i = 0; i < axes.size(); ++i)
        EXPECT_EQ(names[i], axes[i].m_Name) << i;
    EXPECT_EQ(StringToKey("a"), axes[0].altNegativeButton);
    EXPECT_EQ(3.0f, axes[0].sensitivity);
    EXPECT_TRUE(axes[0].snap);
    EXPECT_EQ(StringToKey("mouse 0"), axes[2].altPositiveButton);
    EXPECT_EQ(1000.0f, axes[2].gravity);
    EXPECT_EQ(0.0f, axes[6].dead);
    EXPECT_EQ(0.19f, axes[10].dead);
    EXPECT_TRUE(axes[10].invert);
    EXPECT_EQ(StringToKey("space"), axes[16].altPositiveButton);

    // Reset must rebuild the defaults from an empty list, not merely restore values in existing
    // entries.
    input->GetAxes().clear();
    input->Reset();
    EXPECT_EQ(18u, input->GetAxes().size());
}

TEST_F(Input, KeyAxesIntegrateSnapAndFallBack)
{
    // "Horizontal" with "right" held: 0.3 per frame up to 1.
    Press("right");
    // Sensitivity 3 over a frame of 0.1 s adds 0.3. The fourth step would reach 1.2 and is clamped
    // to 1.
    const float rising[] = {0.3f, 0.6f, 0.9f, 1.0f};
    for (float expected : rising)
    {
        Frame();
        // Drops the key-down edge, so from the second frame on the axis moves because the key is
        // held.
        input->InputEndFrame();
        EXPECT_NEAR(expected, Axis(0).value, kTolerance);
    }
    EXPECT_EQ(1.0f, input->GetAxisRaw("Horizontal"));

    // Snap: the opposite key first jumps to 0, then moves on.
    Axis(0).value = 0.9f;
    Release("right");
    Press("left");
    Frame();
    EXPECT_EQ(0.0f, Axis(0).value);
    Frame();
    EXPECT_NEAR(-0.3f, Axis(0).value, kTolerance);

    // Without snap the gravity helps while the value is still on the other side.
    Axis(0).snap = false;
    // Moving left takes 0.3 from sensitivity and 0.3 from gravity: 0.5 - 0.6 = -0.1.
    Axis(0).value = 0.5f;
    Frame();
    EXPECT_NEAR(-0.1f, Axis(0).value, kTolerance);

    // Both sides: the value stays, the raw value is 0.
    Press("right");
    Axis(0).value = 0.4f;
    Frame();
    EXPECT_NEAR(0.4f, Axis(0).value, kTolerance);
    EXPECT_EQ(0.0f, Axis(0).rawValue);

    // Neither: gravity 3 brings 0.4 to 0.1, then to 0 without crossing.
    Release("right");
    Release("left");
    // Both keys went down since the last end of frame, and such a press still counts after its
    // release. Without this call the axis would see both sides pressed and stay at 0.4.
    input->InputEndFrame();
    Frame();
    EXPECT_NEAR(0.1f, Axis(0).value, kTolerance);
    Frame();
    EXPECT_EQ(0.0f, Axis(0).value);
}

TEST_F(Input, JoystickAndMouseAxes)
{
    struct Case
    {
        // The axes under test read joystick row 0, so input from joystick 1, 2 or 3 reaches the
        // same axis.
        int joystick, axis;
        float raw;
        int axisIndex;
        float expected;
    } cases[] = {
        {1, 0, 0.595f, 9, 0.5f},  // (0.595 - 0.19) / 0.81
        {1, 1, -1.0f, 10, 1.0f},  // "Vertical" is inverted
        {2, 1, 0.1f, 10, 0.0f},   // inside the dead zone
        {3, 0, 0.19f, 9, 0.0f},   // exactly at the dead zone
        {1, 0, 2.0f, 9, 1.0f},    // clamped
    };
    for (const Case& c : cases)
    {
        // Clears the sticks of the previous case. Otherwise the -1 left on joystick 1 would
        // outweigh the 0.1 of joystick 2 in the third case.
        input->ResetInputAxes();
        input->SetJoystickPosition(c.joystick, c.axis, c.raw);
        Frame();
        EXPECT_NEAR(c.expected, Axis(c.axisIndex).value, kTolerance) << c.raw;
    }

    // Stored dead zones are kept below 1 on load, NaN counting as 0: full
    // deflection still reads full, and a NaN never reaches the axis.
    struct StoredCase
    {
        // The value is rescaled by 1 - dead, so a dead zone of exactly 1 would divide by zero. A
        // NaN dead zone reads as 0, which lets 0.5 through unchanged.
        float dead, raw, expected;
    } stored[] = {{1.0f, 1.0f, 1.0f}, {1.0f, -1.0f, -1.0f}, {5.0f, 1.0f, 1.0f}, {NAN, 0.5f, 0.5f}, {0.19f, 1.0f, 1.0f}};
    for (const StoredCase& c : stored)
    {
        Axis(9).dead = c.dead;
        input->CheckConsistency();
        input->SetJoystickPosition(1, 0, c.raw);
        Frame();
        EXPECT_NEAR(c.expected, Axis(9).value, kTolerance) << c.dead << " " << c.raw;
        // The key axis "Horizontal" is at rest, so the shared name reports the joystick axis.
        EXPECT_NEAR(c.expected, input->GetAxis("Horizontal"), kTolerance) << c.dead << " " << c.raw;
    }
    Axis(9).sensitivity = NAN;
    Axis(0).gravity = NAN;
    input->CheckConsistency();
    input->SetJoystickPosition(1, 0, 0.5f);
    // Set after CheckConsistency, which zeroes the axis values.
    Axis(0).value = 0.4f;
    Frame();
    EXPECT_EQ(0.0f, Axis(9).value) << "a NaN sensitivity counts as 0";
    EXPECT_NEAR(0.4f, Axis(0).value, kTolerance) << "a NaN gravity counts as none";
    input->SetJoystickPosition(1, 0, 0.0f);

    input->ResetInputAxes();
    // Mouse movement is not clamped to 1 as a stick is: 20 gives 2.0, -10 gives -1.0 and a scroll
    // of 3 gives 0.3.
    input->SetMouseDelta(20.0f, -10.0f);
    input->AddScrollDelta(0.0f, 3.0f);
    Frame();
    EXPECT_NEAR(2.0f, input->GetAxis("Mouse X"), kTolerance);
    EXPECT_NEAR(2.0f, input->GetAxisRaw("Mouse X"), kTolerance) << "the value, not the delta";
    EXPECT_NEAR(-1.0f, input->GetAxis("Mouse Y"), kTolerance);
    EXPECT_NEAR(0.3f, input->GetAxis("Mouse ScrollWheel"), kTolerance);
}

TEST_F(Input, SharedNamesReportTheLargestMagnitudeTheFirstOnATie)
{
    struct Case
    {
        // A later axis replaces an earlier one only when its magnitude is strictly larger, so 0.5
        // against -0.5 keeps the first, sign included.
        float first, second, expected;
    } cases[] = {{0.3f, -0.7f, -0.7f}, {0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}};
    for (const Case& c : cases)
    {
        Axis(2).value = c.first;
        Axis(11).value = c.second;
        EXPECT_EQ(c.expected, input->GetAxis("Fire1"));
    }
    // Unknown names answer 0 or false, and names are matched with their case.
    EXPECT_EQ(0.0f, input->GetAxis("No such axis"));
    EXPECT_FALSE(input->GetButton("No such axis"));
    EXPECT_FALSE(input->HasAxisOrButton("fire1"));
    EXPECT_TRUE(input->HasAxisOrButton("Fire1"));
}

TEST_F(Input, KeyStateEdgesAndButtons)
{
    const int a = StringToKey("a");
    // The second press is a repeat. After the release the key is no longer held, but both edges
    // stay set until the end of the frame.
    input->SetKeyState(a, true);
    input->SetKeyState(a, true);
    input->SetKeyState(a, false);
    EXPECT_TRUE(input->IsKeyPressed(a)) << "a tap between frames counts in its frame";
    EXPECT_TRUE(input->GetKeyDown(a));
    EXPECT_TRUE(input->GetKeyUp(a));
    EXPECT_FALSE(input->GetKey(a));
    // "a" is the alternative negative key of "Horizontal": a button query accepts the negative
    // side of an axis too.
    EXPECT_TRUE(input->GetButton("Horizontal"));
    EXPECT_TRUE(input->GetButtonDown("Horizontal"));
    EXPECT_TRUE(input->GetButtonUp("Horizontal"));

    input->InputEndFrame();
    Press("left ctrl");
    // The end of frame removes the down edge but not the held state, so the button still reads as
    // pressed while its down query turns false.
    input->InputEndFrame();
    EXPECT_TRUE(input->GetKey(StringToKey("left ctrl"))) << "held across the end of frame";
    EXPECT_FALSE(input->GetKeyDown(StringToKey("left ctrl")));
    EXPECT_TRUE(input->GetButton("Fire1"));
    EXPECT_FALSE(input->GetButtonDown("Fire1"));
    EXPECT_FALSE(input->GetKeyDown(a));
}

TEST_F(Input, KeyCodesOutsideTheTableAreRefusedAndNoKeyIsNotRecorded)
{
    // 570 is the first code past the table; 569 is still valid.
    for (int bad : {-1, 570, 100000})
    {
        LogCapture log;
        input->SetKeyState(bad, true);
        EXPECT_NE(std::string::npos, log.Stop().find("Invalid key code")) << bad;
    }
    // A refused code must leave no key state behind.
    EXPECT_FALSE(input->GetAnyKey());

    // Code 0 would press the empty negative slots of every button axis.
    input->SetKeyState(0, true);
    Frame();
    EXPECT_FALSE(input->GetAnyKey());
    EXPECT_FALSE(input->GetButton("Jump"));
    EXPECT_EQ(0.0f, input->GetAxis("Fire1"));
}

TEST_F(Input, AnyKeyIgnoresTheFramesOfTheScreenshotKeys)
{
    Press("a");
    // The down edge of "f5" hides "a" as well for this frame, both as a held key and as a new
    // press.
    Press("f5");
    EXPECT_FALSE(input->GetAnyKey());
    EXPECT_FALSE(input->GetAnyKeyThisFrame());
    // "f5" is still held here, yet "a" shows again: the suppression depends on the down edge, not
    // on the held key.
    input->InputEndFrame();
    EXPECT_TRUE(input->GetAnyKey());
    EXPECT_FALSE(input->GetAnyKeyThisFrame());
    Press("b");
    EXPECT_TRUE(input->GetAnyKeyThisFrame());
    // "b" also went down in this frame, but the edge of "f6" hides it.
    Press("f6");
    EXPECT_FALSE(input->GetAnyKeyThisFrame());
}

TEST_F(Input, ConfigureButtonSkipsTheAnyJoystickButtons)
{
    // On success the pressed code is written here. Code 333 belongs to the range that stands for
    // any joystick, so it is passed over while 353, a button of one particular joystick, is
    // accepted.
    int key = -1;
    EXPECT_FALSE(input->ConfigureButton(&key));
    input->SetKeyState(333, true);
    EXPECT_FALSE(input->ConfigureButton(&key));
    input->SetKeyState(353, true);
    ASSERT_TRUE(input->ConfigureButton(&key));
    EXPECT_EQ(353, key);
    // Codes 333 and 353 are still down, and the answer is now 32, the code of "space".
    Press("space");
    ASSERT_TRUE(input->ConfigureButton(&key));
    EXPECT_EQ(32, key);
}

TEST_F(Input, JoystickRowZeroCombinesAllJoysticks)
{
    struct Case
    {
        // Row 0 takes the position of largest magnitude, not a sum: 0.4 and -0.6 give -0.6, not
        // -0.2. On a tie the lower joystick wins.
        float first, second, expected;
    } cases[] = {{0.4f, -0.6f, -0.6f}, {0.5f, -0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        input->SetJoystickPosition(0, 0, 0.9f); // replaced every frame
        input->SetJoystickPosition(1, 0, c.first);
        input->SetJoystickPosition(2, 0, c.second);
        Frame();
        EXPECT_EQ(c.expected, input->GetJoystickPosition(0, 0));
    }
    // Writes outside the table are dropped, and reads outside it answer 0.
    input->SetJoystickPosition(12, 0, 1.0f);
    input->SetJoystickPosition(1, 20, 1.0f);
    input->SetJoystickPosition(-1, 0, 1.0f);
    EXPECT_EQ(0.0f, input->GetJoystickPosition(12, 0));
    EXPECT_EQ(0.0f, input->GetJoystickPosition(1, 20));
    EXPECT_EQ(0.0f, input->GetJoystickPosition(0, -1));
}

TEST_F(Input, EndOfFrameAndResetClearTheirParts)
{
    Press("a");
    input->SetMouseDelta(1, 2);
    input->AddScrollDelta(3, 4);
    input->SetMousePosition(5, 6);
    input->SetJoystickPosition(3, 2, 0.5f);
    input->AppendInputString("hi");
    input->SetCompositionString("ka");
    Frame();
    // The end of frame clears deltas and typed text. Held keys, mouse position, stick positions
    // and the IME composition carry over.
    input->InputEndFrame();
    EXPECT_TRUE(input->GetKey(StringToKey("a")));
    EXPECT_EQ(0.0f, input->GetMouseDelta()[0]);
    EXPECT_EQ(0.0f, input->GetScrollDelta()[1]);
    EXPECT_EQ(5.0f, input->GetMousePosition()[0]);
    EXPECT_EQ(0.5f, input->GetJoystickPosition(3, 2));
    EXPECT_EQ("", input->GetInputString());
    EXPECT_EQ("ka", input->GetCompositionString());

    input->AppendInputString("x");
    // Held keys, sticks and axis values go back to rest, while typed text and the mouse position
    // survive.
    input->CheckConsistency(); // resets the axes
    EXPECT_FALSE(input->GetKey(StringToKey("a")));
    EXPECT_EQ(0.0f, input->GetJoystickPosition(3, 2));
    EXPECT_EQ(0.0f, Axis(0).value);
    EXPECT_EQ("x", input->GetInputString());
    EXPECT_EQ(6.0f, input->GetMousePosition()[1]);
}

namespace
{
// The query is a plain function pointer and can capture nothing, so its answer has to live at
// namespace scope.
bool gModalWindowOpen = false;
bool ModalWindowOpen() { return gModalWindowOpen; }
} // namespace

TEST_F(Input, KeysAreEatenWhileAModalWindowShowsEvenWithTheFlagOff)
{
    input->SetEatKeyPressOnTextFieldFocus(false);
    EXPECT_FALSE(input->GetEatKeyPressOnTextFieldFocus()); // no GUI query installed
    InputManager::SetModalWindowQuery(&ModalWindowOpen);
    gModalWindowOpen = false;
    EXPECT_FALSE(input->GetEatKeyPressOnTextFieldFocus());
    gModalWindowOpen = true;
    EXPECT_TRUE(input->GetEatKeyPressOnTextFieldFocus());
    // The query is static and outlives this fixture's manager. Left installed, it would go on
    // answering true in later tests.
    InputManager::SetModalWindowQuery(nullptr);
    EXPECT_FALSE(input->GetEatKeyPressOnTextFieldFocus());
}

TEST_F(Input, FlagsAndCharacters)
{
    EXPECT_FALSE(input->GetEnableIMEComposition());
    // In the initial mode, composition follows text field focus. Mode 2 forces it off despite the
    // focus, and mode 1 forces it on without one.
    input->SetTextFieldInput(true);
    EXPECT_TRUE(input->GetEnableIMEComposition());
    input->SetIMECompositionMode(2);
    EXPECT_FALSE(input->GetEnableIMEComposition());
    input->SetIMECompositionMode(1);
    input->SetTextFieldInput(false);
    EXPECT_TRUE(input->GetEnableIMEComposition());
    EXPECT_TRUE(input->GetEatKeyPressOnTextFieldFocus());
    EXPECT_TRUE(input->GetSimulateMouseWithTouches());

    // 3 and 13 both become the line feed 10, and 127 becomes the backspace 8. The tab 9 and
    // ordinary characters pass through.
    const unsigned short in[] = {3, 13, 8, 127, 9, 'a'};
    const unsigned short out[] = {10, 10, 8, 8, 9, 'a'};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], InputManager::NormalizeInputCharacter(in[i]));

    input->SetShouldQuit(true);
    EXPECT_TRUE(input->ShouldQuit());
    input->SetShouldQuit(false);
    EXPECT_FALSE(input->ShouldQuit());
}

TEST(InputAxisNames, DescriptiveNamesFallBackToTheAxisName)
{
    InputAxis axis("Throttle");
    // The (+) and (-) suffixes appear only while the axis has a negative button and no separate
    // negative name.
    axis.negativeButton = 115;
    EXPECT_EQ("Throttle (+)", axis.GetDescriptiveName(false));
    EXPECT_EQ("Throttle (-)", axis.GetDescriptiveName(true));
    axis.descriptiveName = "Faster";
    EXPECT_EQ("Faster (+)", axis.GetDescriptiveName(false));
    EXPECT_EQ("Faster (-)", axis.GetDescriptiveName(true));
    axis.descriptiveNegativeName = "Slower";
    EXPECT_EQ("Faster", axis.GetDescriptiveName(false));
    EXPECT_EQ("Slower", axis.GetDescriptiveName(true));
    // Without a negative button there is just one direction to name, so the suffix goes even
    // though the text falls back to the axis name.
    axis.negativeButton = 0;
    axis.descriptiveName.clear();
    EXPECT_EQ("Throttle", axis.GetDescriptiveName(false));
}
