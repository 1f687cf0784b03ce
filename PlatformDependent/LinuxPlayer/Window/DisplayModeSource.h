#pragma once
// Where the screen manager reads a display's modes: SDL in the player, a
// fixed list in tests. Display 0 is the main display.

#include <vector>

struct DisplayModeInfo
{
    int width = 0;
    int height = 0;
    int refreshRate = 0;      // Hz; 0 when not reported
    int bitsPerPixel = 32;
    bool safeForHardware = true;
};

class DisplayModeSource
{
public:
    virtual ~DisplayModeSource() {}
    // False when the display has no mode list.
    virtual bool GetAvailableModes(unsigned display, std::vector<DisplayModeInfo>& modes) const = 0;
    // False when the display has no current mode.
    virtual bool GetCurrentMode(unsigned display, DisplayModeInfo& mode) const = 0;
    // The display's origin and size in pixels; false when unknown.
    virtual bool GetBounds(unsigned display, int& x, int& y, int& width, int& height) const = 0;
    // Physical width in millimetres; 0 when the display does not report it.
    virtual float GetPhysicalWidthMM(unsigned display) const = 0;
};

// The SDL form; needs the window system (InitializeWindowSystem).
DisplayModeSource& GetSDLDisplayModeSource();
