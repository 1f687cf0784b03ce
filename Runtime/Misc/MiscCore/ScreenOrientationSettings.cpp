/*
 * Turns stored player settings into calls on the screen manager it is given, and keeps no state of
 * its own. Permissions are passed on one by one, while the default orientation goes through one
 * shared table before it is either set or requested.
 */
#include "Runtime/Misc/MiscCore/ScreenOrientationSettings.h"

#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"

namespace
{
// -1 for a value that maps to no orientation.
int ConcreteOrientation(int defaultOrientation)
{
    static const int kOrientations[] = {1, 2, 4, 3};
    // The range is tested before the table is indexed, so -1 or 4 never reads outside it.
    return defaultOrientation >= 0 && defaultOrientation < 4 ? kOrientations[defaultOrientation] : -1;
}
} // namespace

void EnableOrientationsFromPlayerSettings(ScreenManager& screen)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    // Withdrawn permissions are passed on as well as granted ones. The first arguments are bits,
    // not the orientation numbers of the table above.
    screen.SetIsOrientationEnabled(1, settings->allowedAutorotateToPortrait);
    screen.SetIsOrientationEnabled(2, settings->allowedAutorotateToPortraitUpsideDown);
    screen.SetIsOrientationEnabled(8, settings->allowedAutorotateToLandscapeRight);
    screen.SetIsOrientationEnabled(4, settings->allowedAutorotateToLandscapeLeft);
}

void SetConcreteOrientationFromPlayerSettings(ScreenManager& screen, int defaultOrientation)
{
    const int orientation = ConcreteOrientation(defaultOrientation);
    if (orientation != -1)
        screen.SetScreenOrientation(orientation);
}

void RequestConcreteOrientationFromPlayerSettings(ScreenManager& screen, int defaultOrientation)
{
    const int orientation = ConcreteOrientation(defaultOrientation);
    if (orientation != -1)
        screen.RequestOrientation(orientation);
}
