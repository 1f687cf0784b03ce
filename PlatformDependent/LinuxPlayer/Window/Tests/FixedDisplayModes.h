/*
 * Answers a screen manager's questions about its display from public fields that are read anew on
 * each call, so a test can change them while the manager is in use.
 */
#pragma once
// A display with the modes, current mode and physical width a test gives it.
#include "PlatformDependent/LinuxPlayer/Window/DisplayModeSource.h"

class FixedModes : public DisplayModeSource
{
public:
    std::vector<DisplayModeInfo> modes;
    bool hasList = true;
    DisplayModeInfo current{1280, 1024, 60, 32, true};
    float widthMM = 0.0f;

    bool GetAvailableModes(unsigned, std::vector<DisplayModeInfo>& out) const override
    {
        out = modes;
        // The list is handed out even when false is returned.
        return hasList;
    }
    bool GetCurrentMode(unsigned, DisplayModeInfo& mode) const override
    {
        mode = current;
        return true;
    }
    bool GetBounds(unsigned, int& x, int& y, int& w, int& h) const override
    {
        // The bounds follow the current mode, so the two cannot disagree.
        x = y = 0;
        w = current.width;
        h = current.height;
        return true;
    }
    float GetPhysicalWidthMM(unsigned) const override { return widthMM; }
};
