#pragma once
// A game made the way a build makes one, run by the real player: the player
// copied into a fresh application folder, a data folder written by the data
// writer around a compiled script assembly, and a batch-mode run of the
// player on it until the game quits.
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildWait.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"
#include "Tools/SampleGame/SampleScripts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <vector>

extern char** environ;

struct BatchPlayerRun
{
    bool written = false; // the data folder
    int status = -1;      // the player's exit status, -1 when it did not end
    std::string log;
};

// `scriptsFolder` holds the engine assembly and Assembly-CSharp.dll, with
// their debug symbols when there are any.
inline BatchPlayerRun RunBatchPlayerGame(const TempFolder& app, const std::string& scriptsFolder,
                                         const std::vector<GameLevelDescription>& levels, int seconds = 60)
{
    BatchPlayerRun run;
    const std::string program = app / "player";
    std::filesystem::copy_file(PLAYER_EXECUTABLE, program);
    const std::string data = app / "Data";
    std::filesystem::create_directories(data + "/Managed");
    for (const char* file : {"TovixEngine.dll", "TovixEngine.dll.mdb", "Assembly-CSharp.dll", "Assembly-CSharp.dll.mdb"})
        if (std::filesystem::exists(scriptsFolder + "/" + file))
            std::filesystem::copy_file(scriptsFolder + "/" + file, data + "/Managed/" + file);
    StartObjectModelForGameData();
    ScriptAssemblyContent scripts;
    run.written = CollectSampleScripts(data, scripts) && WriteGameDataFolder(data, levels, SerializedFileSettings(), scripts);
    ReleaseSampleScripts(scripts);
    if (!run.written)
        return run;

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
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    run.status = WaitForPlayerExit(pid, seconds);
    std::ifstream file(log);
    run.log.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return run;
}
