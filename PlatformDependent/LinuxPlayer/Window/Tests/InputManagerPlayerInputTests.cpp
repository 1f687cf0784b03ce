// The window layer's input target over the input manager and the GUI queue;
// no window is needed.

#include "PlatformDependent/LinuxPlayer/Window/InputManagerPlayerInput.h"

#include "PlatformDependent/LinuxPlayer/Window/SDLInput.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinux.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/FixedDisplayModes.h"
#include "Runtime/Input/InputBackend.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Tools/SampleGame/SampleInputNames.h"
#include <gtest/gtest.h>

namespace
{
// Gives each test a fresh InputManager, made the current one through the manager context. The
// input target under test is a plain member and is handed no pointer to that manager; it has to
// find it through the context.
class ManagerInput : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        manager = static_cast<InputManager*>(Object::Produce(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kInputManager, manager);
    }
    void TearDown() override
    {
        // The context is cleared first, so it does not point to a manager that the next line
        // destroys.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DestroyAllObjectsForTests();
    }
    InputManager* manager = nullptr;
    InputManagerPlayerInput input;
};
} // namespace

TEST_F(ManagerInput, KeysMotionTextAndTheDialogsAxes)
{
    input.SetKeyState(kKeyCodeMouse0, true);
    EXPECT_TRUE(input.GetKey(kKeyCodeMouse0));
    int key = 0;
    // The dialog's key capture: it reports the key held at this moment and writes its code. With
    // no manager it returns false, as the end of this test checks.
    ASSERT_TRUE(input.ConfigureButton(&key));
    EXPECT_EQ(kKeyCodeMouse0, key);
    // A quarter of the motion waits for the frame's mouse read; y turns up.
    input.ProcessMouseMove(4, 8);
    input.ProcessMouseMove(4, -4);
    // Still zero, as the moves are only gathered: (4, 8) and (4, -4) add up to (8, 4).
    // ReadMouseState then hands over a quarter, (2, 1), with y negated, so the manager sees (2,
    // -1).
    EXPECT_EQ(0.0f, manager->GetMouseDelta()[0]);
    input.ReadMouseState();
    EXPECT_EQ(2.0f, manager->GetMouseDelta()[0]);
    EXPECT_EQ(-1.0f, manager->GetMouseDelta()[1]);
    input.ReadMouseState();
    EXPECT_EQ(0.0f, manager->GetMouseDelta()[0]) << "taken once";
    input.AppendTypedText("ab");
    EXPECT_EQ("ab", manager->GetInputString());
    EXPECT_EQ(12u, input.GetJoystickAxisValues().size());
    input.ResetInputAxes();
    EXPECT_FALSE(input.GetKey(kKeyCodeMouse0));

    ASSERT_EQ(18, input.GetAxisCount());
    InputAxisBinding jump = input.GetAxis(5);
    EXPECT_EQ("Jump", jump.name);
    EXPECT_EQ(32, jump.positiveButton);
    // Both the key and the name of the copy are changed, to show that SetAxis writes back the one
    // and leaves the other.
    jump.positiveButton = input.StringToKey("j");
    jump.name = "renamed";
    input.SetAxis(5, jump);
    EXPECT_EQ('j', manager->GetAxes()[5].positiveButton);
    EXPECT_EQ("Jump", manager->GetAxes()[5].m_Name) << "the dialog edits keys, not names";
    // Indices outside the 18 axes are harmless: setting 99 does nothing that a caller has to
    // handle, and reading -1 gives a binding with an empty name.
    input.SetAxis(99, jump);
    EXPECT_EQ("", input.GetAxis(-1).name);
    EXPECT_EQ("left ctrl", input.KeyToString(306));

    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    input.SetKeyState(32, true); // no manager: nothing happens
    EXPECT_EQ(0, input.GetAxisCount());
    EXPECT_FALSE(input.ConfigureButton(&key));
}

// The dialog's first column: the game's words for each side of an axis, the
// axis's own name where the game gave none; the sample game names them all.
TEST_F(ManagerInput, TheDialogNamesEveryAxisSide)
{
    // Before the game gives any words, the two sides are told apart by a suffix on the axis's
    // name, while Jump comes back as the bare name.
    const InputAxisBinding horizontal = input.GetAxis(0);
    ASSERT_EQ("Horizontal", horizontal.name);
    EXPECT_EQ("Horizontal (+)", horizontal.descriptiveName);
    EXPECT_EQ("Horizontal (-)", horizontal.descriptiveNegativeName);
    EXPECT_EQ("Jump", input.GetAxis(5).descriptiveName);

    NameSampleInputAxes(*manager);
    EXPECT_EQ("Move right", input.GetAxis(0).descriptiveName);
    EXPECT_EQ("Move left", input.GetAxis(0).descriptiveNegativeName);
    for (const InputAxis& axis : manager->GetAxes())
    {
        EXPECT_FALSE(axis.descriptiveName.empty()) << axis.m_Name << " of type " << axis.type;
        // The two conditions must agree: an axis with a negative button needs a word for that
        // side, and an axis without one must not have any.
        EXPECT_EQ(axis.negativeButton != 0, !axis.descriptiveNegativeName.empty()) << axis.m_Name;
    }
}

TEST_F(ManagerInput, ResetInputCommitsTheCompositionAndDropsWaitingMotion)
{
    InstallSDLInputBackend();
    // The queue has to exist before the reset, since QueueEvent drops what comes earlier and the
    // committed characters would be lost.
    InitGUIEventManager();
    SetGUIEventQueue(&input);
    manager->SetCompositionString("ok");
    manager->SetKeyState('k', true);
    input.ProcessMouseMove(40, 40);
    ResetInput();
    // Had the waiting motion survived the reset, this read would hand over 40 / 4 = 10.
    input.ReadMouseState();
    EXPECT_EQ(0.0f, manager->GetMouseDelta()[0]);
    EXPECT_EQ("", manager->GetCompositionString());
    EXPECT_EQ(2, GetGUIEventManager().GetEventCount()) << "'o' and 'k' committed";
    EXPECT_FALSE(manager->IsKeyHeld('k'));
    SetGUIEventQueue(nullptr);
    CleanupGUIEventManager();
    SetInputBackend(nullptr);
}

TEST_F(ManagerInput, AResolutionChangeResetsInputFromStartUpToShutDown)
{
    FixedModes source;
    ScreenManagerLinux screen(&source);
    SetScreenManager(&screen);
    InstallSDLInputBackend();
    // From here on a resolution change reaches the input reset. SwitchToBatchmode serves as the
    // change, and the held 'k' as the probe: a reset lets it go.
    InputInit();
    manager->SetKeyState('k', true);
    screen.SwitchToBatchmode();
    EXPECT_FALSE(manager->IsKeyHeld('k'));
    InputShutdown();
    // The reset above released 'k', so it is pressed again; that it stays held shows that no reset
    // ran.
    manager->SetKeyState('k', true);
    screen.SwitchToBatchmode();
    EXPECT_TRUE(manager->IsKeyHeld('k')) << "unregistered";
    SetInputBackend(nullptr);
    SetScreenManager(nullptr);
}

TEST(ManagerInputEvents, EventsReachTheGUIQueueOnceItExists)
{
    InputEvent key;
    key.type = InputEvent::kKeyUp;
    key.keyCode = 273;
    InputEvent ignored;
    InputManagerPlayerInput input;
    // Of the three calls only the second counts: the first comes before the queue exists, and the
    // third carries an event whose type was never set.
    input.QueueEvent(key); // no queue yet: dropped
    InitGUIEventManager();
    input.QueueEvent(key);
    input.QueueEvent(ignored);
    EXPECT_EQ(1, GetGUIEventManager().GetEventCount());
    CleanupGUIEventManager();
}

TEST(ManagerInputEvents, TheDialogsNamesOfKeysAndJoystickAxes)
{
    InputManagerPlayerInput input;
    SetupKeyNameMapping();
    // Mouse buttons count from 323. The first three have words, and from the fourth on the name
    // holds the zero-based number, so 326 is 326 - 323 = 3. A code without a name, such as 37,
    // gives an empty string.
    struct Case
    {
        int code;
        const char* name;
    } cases[] = {{323, "Left Mouse"}, {324, "Right Mouse"}, {325, "Middle Mouse"}, {326, "mouse 3"},
                 {13, "return"},      {352, "joystick 1 button 2"}, {37, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(c.name, input.GetNiceKeyname(c.code)) << c.code;
    // Joystick 0 leaves the number out of the name; other numbers are spelled out.
    EXPECT_EQ("joystick axis 4", input.GetJoystickAxisName(0, 4));
    EXPECT_EQ("joystick 2 axis 4", input.GetJoystickAxisName(2, 4));
}
