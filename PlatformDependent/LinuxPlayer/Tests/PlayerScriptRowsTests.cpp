// The real player in batch mode runs a game whose script makes graphics
// calls the way a game does (settings, lights, cameras, GL, meshes,
// textures, a render texture drawn by the device, a call from another
// thread), logs how many behaved as expected and quits.
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildWait.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"
#include "Tools/SampleGame/SampleScripts.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <string>
#include <vector>

extern char** environ;

TEST(PlayerScriptRows, AGameScriptsGraphicsCallsBehaveInTheBatchPlayer)
{
    TempFolder app;
    ASSERT_FALSE(app.Path().empty());
    const std::string program = app / "player";
    std::filesystem::copy_file(PLAYER_EXECUTABLE, program);
    const std::string data = app / "Data";
    std::filesystem::create_directories(data + "/Managed");
    for (const char* file : {"TovixEngine.dll", "Assembly-CSharp.dll"})
        std::filesystem::copy_file(std::string(ROWS_SCRIPTS_DIR) + "/" + file, data + "/Managed/" + file);
    StartObjectModelForGameData();
    ScriptAssemblyContent scripts;
    ASSERT_TRUE(CollectSampleScripts(data, scripts));
    const bool written = WriteGameDataFolder(data, {{"Assets/First.scene", {{"Rows", -1, {{"GraphicsRows", {}}}}}}},
                                             SerializedFileSettings(), scripts);
    ReleaseSampleScripts(scripts);
    ASSERT_TRUE(written);

    const std::string config = app / "config";
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string log = app / "player.log";
    std::vector<std::string> args = {program, "-batchmode", "-logfile", log};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(0, posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ));
    const int status = WaitForPlayerExit(pid, 60);
    std::ifstream file(log);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(0, status) << text;
    EXPECT_NE(std::string::npos, text.find("graphics rows: 8 passed, 0 failed")) << text;
}
