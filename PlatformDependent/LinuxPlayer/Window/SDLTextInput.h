#pragma once
// The keyboard's text input: GUI events for keys and for typed, composed and
// committed text. A key-down queues its key (character 0); the characters
// follow as events of their own (key code 0): SDL's text events, and for
// Return, keypad Enter, Tab, shift+Tab and Escape, which SDL types nothing
// for, 10, 10, 9, 25 and 27. While the input manager allows composition, the
// input method's text being composed is the manager's composition string;
// commits arrive as text. Main thread only.

#include <string>

struct SDL_KeyboardEvent;
struct SDL_TextInputEvent;
struct SDL_TextEditingEvent;

// Queues the key and, on a press, the character SDL leaves out; appends that
// character (8 for Backspace, shift+Tab as 9) to `typed` unless ctrl or GUI is held.
void TextInputKey(const SDL_KeyboardEvent& key, std::string& typed);
// One event per UTF-16 unit, its UTF-8 appended to `typed`. Ill-formed UTF-8
// is dropped whole, and the text a reset just committed is not taken twice.
void TextInputText(const SDL_TextInputEvent& text, std::string& typed);
// The composition update; dropped when the manager does not allow composition.
void TextInputEditing(const SDL_TextEditingEvent& edit);

// Commits the composition as typed characters and ends the input method's
// composing; its own commit of the same text is then dropped.
void ResetUnicodeInput();
// Where the input method shows its candidates: at the manager's composition
// cursor, or off the window while composition is not allowed.
void UpdateTextInputRect();
// Forgets the text a reset committed (start-up and tests).
void ClearTextInputState();

// Strict UTF-8 of at most `capacity` bytes (ending at the first zero byte) to
// UTF-16 units; false, with `units` empty, for ill-formed text.
bool DecodeSDLText(const char* text, int capacity, std::u16string& units);
