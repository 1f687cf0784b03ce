#pragma once
// GUI event records (InputEvent) from SDL's events. Mouse positions are in
// the player's pixels with the origin at the top left; positions of other
// events come from the input manager. A key event carries its key code and
// no character: typed characters follow as events of their own (key code 0).
// Main thread only.

struct InputEvent;
union SDL_Event;

// Mouse, scroll and key events; every other event leaves the record kIgnore.
// With ignoreAboveTop, a press above the top edge is kIgnore too.
void InitInputEventFromSDL(InputEvent& event, const SDL_Event& sdlEvent, bool ignoreAboveTop);

// The key rules on a key record whose modifiers are set: the code of the
// scancode, no character with ctrl, the function-key bit for the editing,
// arrow and function keys (which type nothing) and never for the keypad, and
// 13 typed as 10.
void ProcessSDLKeyInput(InputEvent& event, unsigned short character, int scancode);
// The same rules on a record whose character and key code are already set.
void SanitizeKeyEvent(InputEvent& event);

// The input manager's mouse position with the origin at the top left; (0, 0) without a manager.
void GetMousePositionFromInputManager(float& x, float& y);
