#include "PlatformDependent/Linux/CopyPaste.h"

#include "Runtime/Utilities/LogAssert.h"

#include <SDL2/SDL.h>

#include <string>

// SDL keeps the clipboard in its video layer; without one (no display and no
// headless driver) there is no clipboard, which is reported once.
static bool EnsureClipboard()
{
    static int state = 0; // 0 not tried, 1 ready, -1 unavailable
    if (state == 0)
    {
        // The player handles SIGINT and SIGTERM itself: SDL must not take them over.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            state = 1;
        else
        {
            state = -1;
            WarningString((std::string("The clipboard is not available: ") + SDL_GetError()).c_str());
        }
    }
    return state == 1;
}

std::string GetCopyBuffer()
{
    if (!EnsureClipboard())
        return std::string();
    char* text = SDL_GetClipboardText();
    if (text == nullptr)
        return std::string();
    std::string result(text);
    SDL_free(text);
    return result;
}

void SetCopyBuffer(const std::string& text)
{
    if (!EnsureClipboard())
        return;
    // c_str() stops at the first zero byte, as the clipboard keeps C text.
    if (SDL_SetClipboardText(text.c_str()) != 0)
        WarningString((std::string("Could not set the clipboard: ") + SDL_GetError()).c_str());
}
