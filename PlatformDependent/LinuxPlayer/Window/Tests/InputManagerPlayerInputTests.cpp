// The window layer's input target over the input manager and the GUI queue;
// no window is needed.

#include "PlatformDependent/LinuxPlayer/Window/InputManagerPlayerInput.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include <gtest/gtest.h>

namespace
{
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
    ASSERT_TRUE(input.ConfigureButton(&key));
    EXPECT_EQ(kKeyCodeMouse0, key);
    input.ProcessMouseMove(3, 4);
    input.ProcessMouseMove(1, 1);
    EXPECT_EQ(4.0f, manager->GetMouseDelta()[0]);
    EXPECT_EQ(-5.0f, manager->GetMouseDelta()[1]) << "y turns up";
    input.AppendTypedText("ab");
    EXPECT_EQ("ab", manager->GetInputString());
    EXPECT_EQ(12u, input.GetJoystickAxisValues().size());
    input.ResetInputAxes();
    EXPECT_FALSE(input.GetKey(kKeyCodeMouse0));

    ASSERT_EQ(18, input.GetAxisCount());
    InputAxisBinding jump = input.GetAxis(5);
    EXPECT_EQ("Jump", jump.name);
    EXPECT_EQ(32, jump.positiveButton);
    jump.positiveButton = input.StringToKey("j");
    jump.name = "renamed";
    input.SetAxis(5, jump);
    EXPECT_EQ('j', manager->GetAxes()[5].positiveButton);
    EXPECT_EQ("Jump", manager->GetAxes()[5].m_Name) << "the dialog edits keys, not names";
    input.SetAxis(99, jump);
    EXPECT_EQ("", input.GetAxis(-1).name);
    EXPECT_EQ("left ctrl", input.KeyToString(306));

    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    input.SetKeyState(32, true); // no manager: nothing happens
    EXPECT_EQ(0, input.GetAxisCount());
    EXPECT_FALSE(input.ConfigureButton(&key));
}

TEST(ManagerInputEvents, PlatformEventsBecomeGUIEvents)
{
    PlatformInputEvent scroll;
    scroll.type = PlatformInputEvent::kScrollWheel;
    scroll.deltaX = 1;
    scroll.deltaY = -2;
    scroll.shift = true;
    InputEvent e = MakeInputEvent(scroll);
    EXPECT_EQ(InputEvent::kScrollWheel, e.type);
    EXPECT_EQ(-1.0f, e.delta.x);
    EXPECT_EQ(2.0f, e.delta.y);
    EXPECT_EQ(InputEvent::kShift, e.modifiers);

    PlatformInputEvent down;
    down.type = PlatformInputEvent::kMouseDown;
    down.mouseX = 10;
    down.mouseY = 20;
    down.button = 1;
    down.command = true;
    e = MakeInputEvent(down);
    EXPECT_EQ(InputEvent::kMouseDown, e.type);
    EXPECT_EQ(20.0f, e.mousePosition.y);
    EXPECT_EQ(1, e.button);
    EXPECT_EQ(1, e.clickCount);
    EXPECT_EQ(1.0f, e.pressure);
    EXPECT_EQ(InputEvent::kCommand, e.modifiers);

    PlatformInputEvent key;
    key.type = PlatformInputEvent::kKeyUp;
    key.keyCode = 273;
    e = MakeInputEvent(key);
    EXPECT_EQ(273, e.keyCode);
    EXPECT_EQ(0, e.character);
    EXPECT_EQ(0.0f, e.pressure);

    InputManagerPlayerInput input;
    input.QueueEvent(key); // no queue yet: dropped
    InitGUIEventManager();
    input.QueueEvent(key);
    input.QueueEvent(down);
    EXPECT_EQ(2, GetGUIEventManager().GetEventCount());
    CleanupGUIEventManager();
}
