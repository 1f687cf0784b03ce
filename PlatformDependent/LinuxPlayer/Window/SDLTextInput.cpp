/*
 * Feeds keyboard and input method events to two receivers: the GUI event queue, as InputEvent
 * records, and the string of typed text that the caller passes in as UTF-8. Keys go through
 * TextInputKey, finished text through TextInputText and unfinished compositions through
 * TextInputEditing into the input manager. ResetUnicodeInput commits a composition early and
 * remembers it in gCommittedByReset, so that TextInputText can drop the input method's own copy.
 * UpdateTextInputRect tells SDL where the candidate list belongs.
 */
#include "PlatformDependent/LinuxPlayer/Window/SDLTextInput.h"

#include "PlatformDependent/LinuxPlayer/Window/PlayerInput.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLInputEvent.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLKeyTables.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinuxStandalone.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Misc/Strings/UTF8.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keyboard.h>
#include <cstring>

namespace
{
// Off the window: where the candidates go while composition is not allowed.
const int kOffWindow = 10000;

// The text a reset committed; the input method's own commit of it is dropped.
std::string gCommittedByReset;
// The last point sent to SDL; -1, -1 stands for none sent yet.
SDL_Rect gTextInputRect = {-1, -1, 0, 0};

void QueueGUIEvent(const InputEvent& event)
{
    if (IGUIEventQueue* queue = GetGUIEventQueue())
        queue->QueueEvent(event);
}

// A text-only key press at the manager's mouse position.
InputEvent CharacterEvent(unsigned short character, int modifiers)
{
    InputEvent e;
    e.type = InputEvent::kKeyDown;
    e.modifiers = modifiers;
    e.character = character;
    float x = 0, y = 0;
    GetMousePositionFromInputManager(x, y);
    e.mousePosition = Vector2f(x, y);
    SanitizeKeyEvent(e);
    return e;
}

// The character of a key that SDL sends no text for, as the GUI gets it and as typed text.
bool UntypedKeyCharacter(int keyCode, bool shift, unsigned short& guiCharacter, char& typedCharacter)
{
    switch (keyCode)
    {
        case 13:
        case 271: guiCharacter = 10; typedCharacter = '\n'; return true;
        // Shift+Tab reaches the GUI as 25 so that it can be told from Tab, while typed text gets a
        // tab either way.
        case 9: guiCharacter = shift ? 25 : 9; typedCharacter = '\t'; return true;
        case 27: guiCharacter = 27; typedCharacter = 27; return true;
        // Backspace has no GUI character, so the GUI sees the key record alone; typed text still
        // gets '\b'.
        case 8: guiCharacter = 0; typedCharacter = '\b'; return true;
        default: return false;
    }
}
} // namespace

// Reads at most capacity bytes, so the text need not be terminated. Empty text succeeds with no
// units; malformed UTF-8 gives false and leaves units empty.
bool DecodeSDLText(const char* text, int capacity, std::u16string& units)
{
    units.clear();
    const int length = capacity > 0 ? int(strnlen(text, size_t(capacity))) : 0;
    if (length == 0)
        return true;
    // One unit per byte is always enough: a three-byte character needs one unit and a four-byte
    // one needs two. The surplus is cut off after the conversion.
    units.resize(size_t(length));
    const UTF8* source = reinterpret_cast<const UTF8*>(text);
    UTF16* target = reinterpret_cast<UTF16*>(units.data());
    const ConversionResult result =
        ConvertUTF8toUTF16(&source, source + length, &target, target + length, strictConversion);
    if (result != conversionOK)
    {
        units.clear();
        return false;
    }
    units.resize(size_t(target - reinterpret_cast<UTF16*>(units.data())));
    return true;
}

void TextInputKey(const SDL_KeyboardEvent& key, std::string& typed)
{
    SDL_Event sdl = {};
    // The event type is the first field of SDL_KeyboardEvent, so this copy also sets sdl.type.
    sdl.key = key;
    InputEvent e;
    InitInputEventFromSDL(e, sdl, true);
    QueueGUIEvent(e);
    if (key.type != SDL_KEYDOWN)
        return;
    unsigned short guiCharacter = 0;
    char typedCharacter = 0;
    if (!UntypedKeyCharacter(e.keyCode, (key.keysym.mod & KMOD_SHIFT) != 0, guiCharacter, typedCharacter))
        return;
    // The function-key bit describes the key and not the character it types, so it is not passed
    // on. With ctrl held the character is removed and no second record is queued.
    const InputEvent character = CharacterEvent(guiCharacter, e.modifiers & ~InputEvent::kFunctionKey);
    if (character.character != 0)
        QueueGUIEvent(character);
    if ((key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) == 0)
        typed.push_back(typedCharacter);
}

void TextInputText(const SDL_TextInputEvent& text, std::string& typed)
{
    const int length = int(strnlen(text.text, sizeof(text.text)));
    const std::string utf8(text.text, size_t(length));
    if (!gCommittedByReset.empty())
    {
        // Only the first text after a reset is compared. If it differs, it is ordinary input, and
        // the remembered text is forgotten all the same.
        const bool duplicate = utf8 == gCommittedByReset;
        gCommittedByReset.clear();
        if (duplicate)
            return;
    }
    std::u16string units;
    if (!DecodeSDLText(text.text, int(sizeof(text.text)), units))
        return;
    const int modifiers = ConvertSDLModifiers(SDL_GetModState());
    // A character outside the basic plane reaches the GUI as two records, one per surrogate.
    for (char16_t unit : units)
    {
        const InputEvent e = CharacterEvent((unsigned short)unit, modifiers);
        if (e.character != 0)
            QueueGUIEvent(e);
    }
    // Only ASCII bytes are normalized; the bytes of longer sequences are copied untouched so that
    // typed stays valid UTF-8.
    for (char c : utf8)
        typed.push_back((unsigned char)c < 0x80 ? char(InputManager::NormalizeInputCharacter((unsigned char)c)) : c);
}

void TextInputEditing(const SDL_TextEditingEvent& edit)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !input->GetEnableIMEComposition())
        return;
    // A new composition has begun, so the next commit belongs to it and must not be taken for the
    // one a reset sent.
    gCommittedByReset.clear();
    std::u16string units;
    // The decoded units serve only as a validity check: malformed text leaves the previous
    // composition in place, and good text is stored as UTF-8.
    if (!DecodeSDLText(edit.text, int(sizeof(edit.text)), units))
        return;
    input->SetCompositionString(std::string(edit.text, strnlen(edit.text, sizeof(edit.text))));
}

void ResetUnicodeInput()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || input->GetCompositionString().empty())
        return;
    // A copy, because the manager's string is emptied next and the text is still needed for the
    // records and for gCommittedByReset.
    const std::string composed = input->GetCompositionString();
    input->SetCompositionString(std::string());
    UTF16Array units;
    ConvertUTF8toUTF16(composed, units);
    for (UTF16 unit : units)
    {
        InputEvent e;
        e.type = InputEvent::kKeyDown;
        e.character = unit;
        QueueGUIEvent(e);
    }
    gCommittedByReset = composed;
    SDL_ClearComposition();
}

void UpdateTextInputRect()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    SDL_Rect rect = {kOffWindow, kOffWindow, 0, 0};
    if (input->GetEnableIMEComposition())
    {
        float scaleX = 1.0f, scaleY = 1.0f;
        // The scale stays 1 with any other screen manager or none. The cursor position is divided
        // by it, so 300 at a scale of 1.5 becomes 200.
        if (const auto* screen = dynamic_cast<const ScreenManagerLinuxStandalone*>(GetScreenManagerPtr()))
            screen->GetMouseScale(scaleX, scaleY);
        // A script's point: saturated, never an undefined conversion.
        rect.x = FloatToIntSaturated(input->GetCompositionCursorPos()[0] / scaleX);
        rect.y = FloatToIntSaturated(input->GetCompositionCursorPos()[1] / scaleY);
    }
    // SDL is called only when the point moves; the size is always 0 and needs no comparison.
    if (rect.x == gTextInputRect.x && rect.y == gTextInputRect.y)
        return;
    gTextInputRect = rect;
    SDL_SetTextInputRect(&rect);
}

void ClearTextInputState()
{
    gCommittedByReset.clear();
    // Forgets the last point, so the next update sends its own even if it has not moved.
    gTextInputRect = {-1, -1, 0, 0};
}
