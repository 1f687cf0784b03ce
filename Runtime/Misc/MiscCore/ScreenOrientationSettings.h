#pragma once
// The screen manager's orientation set-up from the player settings, for
// platforms whose screens rotate. The screen manager sits below the settings,
// so these live here and drive it from outside. Nothing on this platform
// calls them.

class ScreenManager;

// Orientation bits 1, 2, 8 and 4 follow the autorotation permissions for
// portrait, portrait upside down, landscape right and landscape left.
// Without player settings nothing changes.
void EnableOrientationsFromPlayerSettings(ScreenManager& screen);
// The player settings' default orientation 0, 1, 2, 3 as screen orientation
// 1, 2, 4, 3; other values change nothing.
void SetConcreteOrientationFromPlayerSettings(ScreenManager& screen, int defaultOrientation);
void RequestConcreteOrientationFromPlayerSettings(ScreenManager& screen, int defaultOrientation);
