/*
 * Answers the screen manager's questions about a display by asking SDL on each call. Nothing is
 * cached, so a changed mode shows at the next call, and the display number is passed on as SDL's
 * display index.
 */
#include "PlatformDependent/LinuxPlayer/Window/DisplayModeSource.h"

#include <SDL2/SDL.h>

namespace
{
class SDLDisplayModeSource : public DisplayModeSource
{
public:
    bool GetAvailableModes(unsigned display, std::vector<DisplayModeInfo>& modes) const override
    {
        modes.clear();
        // Negative on an error and 0 without modes; either way the caller gets false and an empty
        // list.
        const int count = SDL_GetNumDisplayModes(int(display));
        if (count <= 0)
            return false;
        for (int i = 0; i < count; ++i)
        {
            SDL_DisplayMode mode;
            // A mode that cannot be read is left out, so the list may be shorter than `count`.
            if (SDL_GetDisplayMode(int(display), i, &mode) == 0)
                modes.push_back(FromSDL(mode));
        }
        return true;
    }

    bool GetCurrentMode(unsigned display, DisplayModeInfo& mode) const override
    {
        SDL_DisplayMode current;
        // On failure `mode` keeps what the caller had in it.
        if (SDL_GetCurrentDisplayMode(int(display), &current) != 0)
            return false;
        mode = FromSDL(current);
        return true;
    }

    bool GetBounds(unsigned display, int& x, int& y, int& width, int& height) const override
    {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(int(display), &r) != 0)
            return false;
        x = r.x;
        y = r.y;
        width = r.w;
        height = r.h;
        return true;
    }

    float GetPhysicalWidthMM(unsigned display) const override
    {
        float hdpi = 0.0f;
        SDL_Rect r;
        if (SDL_GetDisplayDPI(int(display), nullptr, &hdpi, nullptr) != 0 || hdpi <= 0.0f ||
            SDL_GetDisplayBounds(int(display), &r) != 0)
            return 0.0f;
        // Pixels over dots per inch gives inches, at 25.4 mm each: 1920 pixels at 96 dpi are 20
        // inches, 508 mm. A zero dpi was turned away above, before the division.
        return float(r.w) / hdpi * 25.4f;
    }

private:
    // SDL lists only modes the driver can set: each counts as safe.
    static DisplayModeInfo FromSDL(const SDL_DisplayMode& mode)
    {
        DisplayModeInfo info;
        info.width = mode.w;
        info.height = mode.h;
        info.refreshRate = mode.refresh_rate;
        // Counts storage, not colour bits: a format with 24 colour bits in 4 bytes gives 32.
        info.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) * 8;
        info.safeForHardware = true;
        return info;
    }
};
} // namespace

DisplayModeSource& GetSDLDisplayModeSource()
{
    static SDLDisplayModeSource source;
    return source;
}
