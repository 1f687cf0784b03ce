// The real player in batch mode runs a game whose script makes graphics
// calls the way a game does (settings, lights, cameras, GL, meshes,
// textures, a render texture drawn by the device, a call from another
// thread), logs how many behaved as expected and quits.
#include "PlatformDependent/LinuxPlayer/Tests/BatchPlayerGame.h"

#include <gtest/gtest.h>

TEST(PlayerScriptRows, AGameScriptsGraphicsCallsBehaveInTheBatchPlayer)
{
    TempFolder app;
    ASSERT_FALSE(app.Path().empty());
    const BatchPlayerRun run =
        RunBatchPlayerGame(app, PLAYER_SCRIPTS_DIR, {{"Assets/First.scene", {{"Rows", -1, {{"GraphicsRows", {}}}}}}});
    ASSERT_TRUE(run.written);
    EXPECT_EQ(0, run.status) << run.log;
    EXPECT_NE(std::string::npos, run.log.find("graphics rows: 8 passed, 0 failed")) << run.log;
}
