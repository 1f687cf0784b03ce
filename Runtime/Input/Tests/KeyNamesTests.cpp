/*
 * Walks the key codes past both ends of their range and checks that the name of a code leads back
 * to the same code. The total catches a name that is lost or added, and the rows after it catch a
 * name that has moved to another code.
 */
#include "Runtime/Input/KeyNames.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include <gtest/gtest.h>

TEST(KeyNames, EveryNamedCodeRoundTripsAndTheRestAreUnnamed)
{
    StartObjectModelForTests(); // the input manager's class initialisation fills the maps
    int named = 0;
    // The range runs five codes beyond each end, so a stray name out there would raise the count.
    for (int code = -5; code < kKeyCodeCount + 5; ++code)
    {
        const std::string name = KeyToString(code);
        if (name.empty())
            continue;
        ++named;
        EXPECT_EQ(code, StringToKey(name)) << name;
    }
    // Control keys, punctuation and digits, letters, delete, world keys, keypad,
    // navigation, function keys, locks and modifiers, mouse, joystick buttons.
    EXPECT_EQ(7 + 4 + 27 + 6 + 26 + 1 + 96 + 17 + 9 + 15 + 23 + 7 + 240, named);

    // The joystick rows pin both ends of their block: 350 + 10 * 20 + 19 = 569.
    struct Row
    {
        int code;
        const char* name;
    } rows[] = {{32, "space"}, {306, "left ctrl"}, {160, "world 0"}, {255, "world 95"}, {274, "down"},
                {271, "enter"}, {282, "f1"}, {296, "f15"}, {323, "mouse 0"}, {330, "joystick button 0"},
                {350, "joystick 1 button 0"}, {569, "joystick 11 button 19"}, {322, "undo"}, {34, "\""},
                {92, "\\"}, {127, "delete"}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.name, KeyToString(row.code)) << row.code;
        EXPECT_EQ(row.code, StringToKey(row.name)) << row.name;
    }
    for (int unnamed : {0, 37, 65, 90, 123, 159, 297, 299, 570, -1})
        EXPECT_EQ("", KeyToString(unnamed)) << unnamed;
    // 0 doubles as the answer for an unknown name, so code 0 itself must stay unnamed.
    for (const char* unknown : {"", "A", "Space", "joystick 12 button 0", "joystick 0 button 1", "mouse 7"})
        EXPECT_EQ(0, StringToKey(unknown)) << unknown;
}
