// One frame of the sample game's level against the same frame over an empty
// level: the player loop step with rendering, as the headless frame capture
// and the batch replay run it, on a 1280 x 720 screen, with the game's data
// folder beside the benchmark (build/bin/Data). Time advances a fixed 1/50 s
// a frame. Main-thread CPU time is what counts: the game frame's budget is
// 4 ms.

#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLContextEGL.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Utilities/Argv.h"
#include "Tools/SampleGame/SampleGameLevels.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

#include <string>
#include <unistd.h>

namespace
{
// The level the game is played in.
const int kGameLevel = kSampleGameLevel;
const int kScreenWidth = 1280;
const int kScreenHeight = 720;
const int kFramerate = 50;
// Frames run before measuring: the level's start (scripts' Start, the
// bundle it loads, first draws of every shader) is not a game frame.
const int kWarmUpFrames = 100;

// The batch screen at the benchmark's size, drawn into a frame buffer of that size.
bool SwitchScreenToBenchmarkSize()
{
    GetScreenManager().SetupScreenManagerEditor(float(kScreenWidth), float(kScreenHeight));
    if (!IsGfxDevice() || !IsMasterGraphicsContextValid())
        return true;
    int antiAlias = 0;
    GraphicsContextHandle context =
        MakeNewContext(kScreenWidth, kScreenHeight, 0, true, false, kDepthFormat24, &antiAlias, true);
    if (!context.IsValid())
        return false;
    DestroyMainContextGL();
    ActivateGraphicsContext(context, false, 0);
    SetMainGraphicsContext(context);
    GetGfxDevice().SetViewport(0, 0, kScreenWidth, kScreenHeight);
    GetGfxDevice().GetFrameStats().SetScreenParams(kScreenWidth, kScreenHeight, 4, 4, 4, 0);
    return true;
}

void RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
        PlayerLoop(false, true, nullptr);
}

enum class Shown
{
    kGame,
    kEmpty
};
Shown s_Shown = Shown::kGame; // start-up loads the first level

bool ShowGameLevel()
{
    if (s_Shown != Shown::kGame || PlayerGetLoadedLevel() != kGameLevel)
    {
        if (!PlayerLoadLevel(kGameLevel))
            return false;
        for (int i = 0; i < 1000 && (IsLoadingLevel() || PlayerGetLoadedLevel() != kGameLevel); ++i)
            PlayerLoop(false, true, nullptr);
        s_Shown = Shown::kGame;
    }
    RunFrames(kWarmUpFrames);
    return PlayerGetLoadedLevel() == kGameLevel;
}

void ShowEmptyLevel()
{
    if (s_Shown != Shown::kEmpty)
    {
        DestroyWorld(true);
        s_Shown = Shown::kEmpty;
    }
    RunFrames(kWarmUpFrames);
}

void BM_SampleGameFrame(benchmark::State& state)
{
    if (!ShowGameLevel())
    {
        state.SkipWithError("the game level did not load");
        return;
    }
    for (auto _ : state)
        PlayerLoop(false, true, nullptr);
    state.counters["width"] = float(GetScreenManager().GetWidth());
    state.counters["height"] = float(GetScreenManager().GetHeight());
}
BENCHMARK(BM_SampleGameFrame)->Unit(benchmark::kMillisecond);

// The same frame without drawing: what the game's own update costs (the
// software GL driver of a machine without a GPU takes most of a drawn frame).
void BM_SampleGameFrameUndrawn(benchmark::State& state)
{
    if (!ShowGameLevel())
    {
        state.SkipWithError("the game level did not load");
        return;
    }
    for (auto _ : state)
        PlayerLoop(false, false, nullptr);
}
BENCHMARK(BM_SampleGameFrameUndrawn)->Unit(benchmark::kMillisecond);

void BM_EmptyPlayerLoop(benchmark::State& state)
{
    ShowEmptyLevel();
    for (auto _ : state)
        PlayerLoop(false, true, nullptr);
}
BENCHMARK(BM_EmptyPlayerLoop)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const char** args = const_cast<const char**>(argv);
    SetupArgv(argc, args);
    // Start-up sends standard output to the player's log (the game's own
    // lines among it): the report goes to the console it had.
    const int console = dup(STDOUT_FILENO);
    StartBatchRuntime();
    GetPlayerSubsystemHooks().switchScreenToBatchmode = SwitchScreenToBenchmarkSize;
    SetupTovixPlayer(true, argc, args);
    GetTimeManager().SetCaptureFramerate(kFramerate);
    std::ofstream report("/dev/fd/" + std::to_string(console));
    benchmark::ConsoleReporter reporter(isatty(console) ? benchmark::ConsoleReporter::OO_Defaults
                                                        : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&report);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report.flush();
    benchmark::Shutdown();
    std::fflush(stdout);
    DoQuit(); // ends the process through the player's quit path
    return 0;
}
