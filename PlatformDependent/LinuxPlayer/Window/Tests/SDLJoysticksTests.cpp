// Joysticks over SDL's virtual joysticks: no device, no display.
#include "PlatformDependent/LinuxPlayer/Window/SDLJoysticks.h"

#include "PlatformDependent/LinuxPlayer/Window/EventRouting.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLInput.h"
#include "Runtime/Input/InputBackend.h"
#include "Runtime/Input/Tests/InputTestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace
{
// Fixture in which a test moves virtual pads through its own SDL handles, then calls JoystickFrame
// to let the input code see the change.
class VirtualJoysticks : public InputFixture
{
protected:
    void SetUp() override
    {
        // Lets SDL report joystick input even when no window of the program has keyboard focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        InputFixture::SetUp();
        InputInitJoysticks();
    }
    void TearDown() override
    {
        // The test's own handles are closed first, while the joysticks are still running.
        for (SDL_Joystick* handle : handles)
            SDL_JoystickClose(handle);
        InputShutdownJoysticks();
        InputFixture::TearDown();
    }

    // Attaches a pad and keeps a handle of the test's own to move it.
    SDL_Joystick* Attach(int axes, int buttons, int hats)
    {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
        EXPECT_GE(index, 0) << SDL_GetError();
        // SDL counts the opens of a joystick, so closing this handle leaves any other handle to
        // the same pad open.
        SDL_Joystick* handle = SDL_JoystickOpen(index);
        EXPECT_NE(nullptr, handle) << SDL_GetError();
        handles.push_back(handle);
        return handle;
    }
    void Detach(SDL_Joystick* handle)
    {
        // The instance id is read while the handle is still open. It stays with the pad, whereas
        // device indexes shift as pads come and go, so the loop below finds the index again by id.
        const SDL_JoystickID instance = SDL_JoystickInstanceID(handle);
        // Taken off the list so that TearDown does not close it a second time.
        handles.erase(std::find(handles.begin(), handles.end(), handle));
        SDL_JoystickClose(handle);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance)
                SDL_JoystickDetachVirtual(i);
    }

    // SDL's pump, the window layer's routing, then one frame's joystick read.
    void JoystickFrame()
    {
        // Ends the previous frame before new events arrive, so that its key-down and key-up states
        // do not carry over into this one.
        input->InputEndFrame();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            DidSendEvent(event, EventRoutingState());
        InputReadJoysticks();
    }

    std::vector<SDL_Joystick*> handles;
};
} // namespace

TEST_F(VirtualJoysticks, AxesHatsAndButtonsOfTheFirstPad)
{
    SDL_Joystick* pad = Attach(2, 4, 1);
    JoystickFrame(); // the attach rebuilds the list and resets input
    ASSERT_EQ(1, GetJoystickNumber(SDL_JoystickInstanceID(pad)));
    EXPECT_EQ(1, GetJoystickAxisNumber(SDL_JoystickInstanceID(pad), 1));
    EXPECT_EQ(2, GetJoystickHatAxisNumber(SDL_JoystickInstanceID(pad), 0)) << "after the two axes";

    // The raw range is not symmetric, yet both ends must map to exactly 1 and -1.
    SDL_JoystickSetVirtualAxis(pad, 0, 32767);
    SDL_JoystickSetVirtualAxis(pad, 1, -32768);
    // One hat fills two axes, here 2 for left and right and 3 for up and down, so a diagonal moves
    // both.
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHTUP);
    JoystickFrame();
    EXPECT_EQ(1.0f, input->GetJoystickPosition(1, 0));
    EXPECT_EQ(-1.0f, input->GetJoystickPosition(1, 1));
    EXPECT_EQ(1.0f, input->GetJoystickPosition(1, 2));
    EXPECT_EQ(-1.0f, input->GetJoystickPosition(1, 3)) << "up is -1";
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
    JoystickFrame();
    EXPECT_EQ(0.0f, input->GetJoystickPosition(1, 2));
    EXPECT_EQ(0.0f, input->GetJoystickPosition(1, 3));

    // A press and a release between two frames: down in one, up in the next.
    SDL_JoystickSetVirtualButton(pad, 2, SDL_PRESSED);
    // Makes SDL take note of the press now. Without this, the release would overwrite the virtual
    // button's state before SDL looked at it, and no press would be reported.
    SDL_JoystickUpdate();
    SDL_JoystickSetVirtualButton(pad, 2, SDL_RELEASED);
    JoystickFrame();
    // The first pad's button codes start at 350 and those without a pad number at 330, so button 2
    // sets both 352 and 332.
    EXPECT_TRUE(input->GetKeyDown(352));
    EXPECT_TRUE(input->GetKeyDown(332)) << "joystick button 2";
    JoystickFrame();
    EXPECT_TRUE(input->GetKeyUp(352));
    EXPECT_TRUE(input->GetKeyUp(332));
    EXPECT_FALSE(input->IsKeyHeld(352));

    // The old entry must be gone afterwards: the call has to replace the list, not append to it.
    std::vector<std::string> names{"stale"};
    InstallSDLInputBackend();
    GetJoystickNames(names); // the scripting API's call
    // Removed before the checks, so that a failing ASSERT, which returns at once, cannot leave the
    // backend installed.
    SetInputBackend(nullptr);
    ASSERT_EQ(1u, names.size());
    EXPECT_EQ(SDL_JoystickName(pad), names[0]);
}

TEST_F(VirtualJoysticks, ASecondPadResetsInputAndUnpluggingRenumbers)
{
    SDL_Joystick* first = Attach(2, 2, 0);
    JoystickFrame();
    SDL_JoystickSetVirtualButton(first, 0, SDL_PRESSED);
    JoystickFrame();
    EXPECT_TRUE(input->IsKeyHeld(350));

    SDL_Joystick* second = Attach(2, 2, 0);
    JoystickFrame();
    // The button is still pressed on the virtual pad, so it is the reset that clears the held key.
    EXPECT_FALSE(input->IsKeyHeld(350)) << "the plug reset all input";
    EXPECT_EQ(1, GetJoystickNumber(SDL_JoystickInstanceID(first)));
    EXPECT_EQ(2, GetJoystickNumber(SDL_JoystickInstanceID(second)));

    SDL_JoystickSetVirtualAxis(second, 1, 32767);
    Detach(first);
    JoystickFrame();
    // With the first pad gone, the second moves up from number 2 to 1, and its axis below is read
    // under the new number.
    EXPECT_EQ(1, GetJoystickNumber(SDL_JoystickInstanceID(second)));
    SDL_JoystickSetVirtualAxis(second, 0, 32767);
    JoystickFrame();
    EXPECT_EQ(1.0f, input->GetJoystickPosition(1, 0));
}

TEST_F(VirtualJoysticks, HatsTakeAxesWhileTheyFitAndButtonsPastTwentyAreNone)
{
    SDL_Joystick* wide = Attach(18, 24, 2);
    JoystickFrame();
    const SDL_JoystickID id = SDL_JoystickInstanceID(wide);
    // The first hat takes axes 18 and 19; the second would need 20 and 21 and gets axis 10
    // instead.
    EXPECT_EQ(18, GetJoystickHatAxisNumber(id, 0));
    EXPECT_EQ(10, GetJoystickHatAxisNumber(id, 1)) << "no room: the placeholder axis";

    // A pad has twenty button codes, so button 19 is the last one with a code: 350 + 19 = 369, and
    // 330 + 19 = 349 without a pad number.
    SDL_JoystickSetVirtualButton(wide, 19, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(wide, 20, SDL_PRESSED);
    JoystickFrame();
    EXPECT_TRUE(input->IsKeyHeld(369));
    EXPECT_TRUE(input->IsKeyHeld(349));
    EXPECT_FALSE(input->IsKeyHeld(370)) << "button 20 has no code; 370 is joystick 2 button 0";
}
