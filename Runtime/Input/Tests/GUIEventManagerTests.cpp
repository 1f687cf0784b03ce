/*
 * Checks the queue of GUI events and the event record it holds. The fixture creates the global
 * manager before a test and destroys it afterwards, so a test starts with an empty queue. Events
 * go in by copy and come out from the front into a caller's record. An event that carries a
 * command name owns that string, so the copies must stay valid after the source is gone. The debug
 * text is compared whole, spaces and line ends included.
 */
#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include <gtest/gtest.h>
#include <cstring>

namespace
{
InputEvent Event(int type, unsigned short character = 0)
{
    InputEvent event;
    event.type = type;
    event.character = character;
    return event;
}

class GUIEvents : public testing::Test
{
protected:
    void SetUp() override { InitGUIEventManager(); }
    void TearDown() override { CleanupGUIEventManager(); }
    GUIEventManager& queue() { return GetGUIEventManager(); }
};
} // namespace

TEST_F(GUIEvents, TheQueueKeepsOrderAndDropsOnlyIgnoredEvents)
{
    queue().QueueEvent(Event(InputEvent::kIgnore));
    EXPECT_EQ(0, queue().GetEventCount());
    const int types[] = {InputEvent::kMouseDown, InputEvent::kKeyDown, InputEvent::kUsed};
    for (int type : types)
        queue().QueueEvent(Event(type));
    ASSERT_EQ(3, queue().GetEventCount());
    EXPECT_EQ(InputEvent::kMouseDown, queue().GetEventAtIndex(0).type);

    // Removing the middle event closes the gap: kUsed moves from index 2 to index 1.
    queue().RemoveEventAtIndex(1);
    ASSERT_EQ(2, queue().GetEventCount());
    EXPECT_EQ(InputEvent::kUsed, queue().GetEventAtIndex(1).type);
    queue().RemoveEventAtIndex(7); // outside: nothing

    InputEvent out = Event(InputEvent::kRepaint);
    ASSERT_TRUE(queue().PopEvent(out));
    EXPECT_EQ(InputEvent::kMouseDown, out.type);
    queue().ClearEvents();
    // Clearing an already empty queue must be harmless.
    queue().ClearEvents();
    EXPECT_FALSE(queue().PopEvent(out));
    EXPECT_EQ(InputEvent::kMouseDown, out.type) << "left untouched";
}

TEST_F(GUIEvents, CopiesOwnTheirCommandName)
{
    InputEvent popped;
    {
        InputEvent command = InputEvent::CommandStringEvent("Copy", true);
        EXPECT_EQ(InputEvent::kExecuteCommand, command.type);
        EXPECT_EQ(InputEvent::kValidateCommand, InputEvent::CommandStringEvent("Paste", false).type);
        queue().QueueEvent(command);
        InputEvent copy(command);
        EXPECT_NE(copy.commandName, command.commandName);
        copy = command;
        // Self-assignment must not free the name before copying it.
        copy = copy;
        EXPECT_STREQ("Copy", copy.commandName);
    }
    // Both `command` and `copy` are destroyed by now, so the name can come only from the queue's
    // own copy.
    ASSERT_TRUE(queue().PopEvent(popped));
    EXPECT_STREQ("Copy", popped.commandName);
    popped.Init();
    EXPECT_EQ(nullptr, popped.commandName);
    EXPECT_EQ(InputEvent::kIgnore, popped.type);
}

TEST(InputEventDebug, TextOfEachKind)
{
    struct Case
    {
        InputEvent event;
        const char* text;
    };
    InputEvent mouse = Event(InputEvent::kMouseDrag);
    mouse.mousePosition = Vector2f(1, 2);
    mouse.delta = Vector2f(3, 4);
    mouse.button = 1;
    mouse.clickCount = 2;
    mouse.modifiers = InputEvent::kShift | InputEvent::kFunctionKey;
    InputEvent returnKey = Event(InputEvent::kKeyDown, 13);
    returnKey.keyCode = 13;
    InputEvent scroll = Event(InputEvent::kScrollWheel);
    scroll.mousePosition = Vector2f(5, 6);
    // The character decides its form: 13 and 0 print as "code N", while 127 prints as the raw
    // character. Both command types share the label kCommand, and an unknown type such as 99
    // prints its number.
    const Case cases[] = {
        {mouse, "Event: kMouseDrag\n  Pos (1.000000, 2.000000) \t   Delta: (3.000000, 4.000000)\n  Button: 1  Click count: 2"
                "  Mod: shift fkey \n"},
        {returnKey, "Event: kKeyDown\n  character: code 13\n  keycode: '13'\n  Mod: none \n"},
        {Event(InputEvent::kKeyUp, 127), "Event: kKeyUp\n  character: '\x7f'\n  keycode: '0'\n  Mod: none \n"},
        {scroll, "Event: kScrollWheel\n  character: code 0\n  keycode: '0'\n  Mod: none \n"},
        {InputEvent::CommandStringEvent("Copy", false), "Event: kCommand\n  Mod: none \n"},
        {InputEvent::CommandStringEvent("Copy", true), "Event: kCommand\n  Mod: none \n"},
        {Event(99), "Event: type 99\n  Mod: none \n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.event.GetDebugText());

    LogCapture log;
    returnKey.Debug();
    EXPECT_NE(std::string::npos, log.Stop().find("character: code 13")) << log.Stop();
}
