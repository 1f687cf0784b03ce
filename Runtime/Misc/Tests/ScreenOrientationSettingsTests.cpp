/*
 * Checks how stored player settings drive the screen manager: the auto-rotation permissions become
 * enabled-orientation bits, and a stored default orientation becomes the current and the requested
 * one.
 */
#include "Runtime/Misc/MiscCore/ScreenOrientationSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include <gtest/gtest.h>

TEST(ScreenOrientationSettings, PermissionsBecomeBitsAndDefaultsMapToScreenOrientations)
{
    StartObjectModelForTests();
    ScreenManager screen;
    EnableOrientationsFromPlayerSettings(screen);
    EXPECT_EQ(screen.GetEnabledOrientations(), 0) << "no player settings: nothing changes";

    PlayerSettings* settings = static_cast<PlayerSettings*>(Object::Produce(ClassID(PlayerSettings), 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    settings->allowedAutorotateToPortrait = true;
    settings->allowedAutorotateToPortraitUpsideDown = false;
    settings->allowedAutorotateToLandscapeRight = true;
    settings->allowedAutorotateToLandscapeLeft = false;
    // Enables exactly the two bits that the settings forbid, so the result 1 | 8 proves that
    // forbidden bits are cleared as well as allowed ones set.
    screen.SetIsOrientationEnabled(2 | 4, true);
    EnableOrientationsFromPlayerSettings(screen);
    EXPECT_EQ(screen.GetEnabledOrientations(), 1 | 8);

    // The order matters: 4 and -1 have no mapping and expect the 3 left by the entry before them.
    const struct { int stored; int orientation; } cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 3}, {-1, 3}};
    for (const auto& c : cases)
    {
        SetConcreteOrientationFromPlayerSettings(screen, c.stored);
        RequestConcreteOrientationFromPlayerSettings(screen, c.stored);
        // Values without a mapping leave the last one in place.
        EXPECT_EQ(screen.GetScreenOrientation(), c.orientation) << c.stored;
        EXPECT_EQ(screen.GetRequestedOrientation(), c.orientation) << c.stored;
    }
    // The context must stop naming the settings before they are destroyed.
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    DestroySingleObject(settings);
}
