#pragma once
// Keyboard, mouse, scroll and text events of SDL's queue to the input
// manager's key states, mouse movement, scroll delta and typed text, with a
// copy of each mouse event queued for the GUI. Main thread only.
//
// While the configuration dialog collects a binding (gIsConfiguring), only
// mouse buttons change key states, and every event still reaches the dialog.

#include <cstdint>

union SDL_Event;
struct PlatformInputEvent;

// True while the start-up configuration dialog may be showing.
extern bool gIsConfiguring;

struct EventRoutingState
{
    bool didStart = false;        // the engine has started
    uint32_t playerWindowID = 0;  // SDL window ID of the player window; 0 when there is none
};

// Routes one event; true when it is consumed and must go no further.
bool DidSendEvent(const SDL_Event& event, const EventRoutingState& state);

// The GUI's copy of a mouse, scroll or key event; false for other events.
bool MakePlatformInputEvent(const SDL_Event& event, PlatformInputEvent* out);
