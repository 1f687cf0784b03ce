#pragma once
// SDL's events to the input manager and the GUI event queue: keys become key
// states and GUI key events with the characters they type, text and input
// method composition go through the keyboard's text input
// (SDLTextInput.h), mouse buttons become key codes 323 and up, motion
// waits for the next frame's mouse read, scroll adds to the scroll delta, and
// joystick events are buffered for the next joystick read. Main thread only.
//
// While the configuration dialog collects a binding (gIsConfiguring), only
// mouse buttons change key states (the dialog reads the keyboard itself), and
// every event still reaches the dialog.

#include <cstdint>

union SDL_Event;

// True while the start-up configuration dialog may be showing.
extern bool gIsConfiguring;

struct EventRoutingState
{
    bool didStart = false;        // the engine has started
    uint32_t playerWindowID = 0;  // SDL window ID of the player window; 0 when there is none
};

// Routes one event; true when it is consumed and must go no further.
bool DidSendEvent(const SDL_Event& event, const EventRoutingState& state);
