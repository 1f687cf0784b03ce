/*
 * Checks how command line switches and the machine decide the threading mode and the creation
 * flags. One test sends argument lists through ParseGfxDeviceArgs and reads the two forced-choice
 * globals; the other sets those globals itself and reads the result of GetGfxDeviceCreationFlags.
 * No device is created.
 */
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/Utilities/Argv.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct SwitchCase
{
    std::vector<const char*> arguments;
    int mode;
    int renderer;
};

// Puts a program name in front, as in a real argv, and resets both globals first, so that a case
// without switches shows the defaults and not the result of the case before it.
void Parse(const SwitchCase& c)
{
    std::vector<const char*> argv = {"player"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    SetupArgv(int(argv.size()), argv.data());
    g_ForcedGfxRenderer = -1;
    g_ForcedGfxThreadingMode = 3;
    ParseGfxDeviceArgs();
}
} // namespace

TEST(GfxDeviceSetup, SwitchesChooseModeAndRenderer)
{
    // Where a list holds two mode switches, the second one sets the mode: mt then ST gives 2, st
    // then direct gives 0. Upper case is accepted as well.
    const SwitchCase cases[] = {
        {{}, 3, -1},
        {{"-force-gfx-mt", "-FORCE-GFX-ST"}, 2, -1},
        {{"-force-gfx-st", "-force-gfx-direct"}, 0, -1},
        {{"-force-gfx-mt"}, 1, -1},
        {{"-force-opengl"}, 3, 0},
        {{"force-gfx-mt"}, 3, -1}, // not an option without its dash
    };
    for (const SwitchCase& c : cases)
    {
        Parse(c);
        EXPECT_EQ(c.mode, g_ForcedGfxThreadingMode) << c.arguments.size();
        EXPECT_EQ(c.renderer, g_ForcedGfxRenderer) << c.arguments.size();
    }
    // Leaves no test arguments behind for later tests in the process.
    SetupArgv(0, static_cast<const char**>(nullptr));
}

TEST(GfxDeviceSetup, ModeAndMachineGiveTheCreationFlags)
{
    struct Case
    {
        int mode, processors;
        bool human;
        int flags;
    };
    const Case cases[] = {
        {3, 8, true, kGfxCreateDeviceThreaded}, // a window on several cores: the render thread
        {3, 2, true, kGfxCreateDeviceThreaded},
        {3, 8, false, 0}, // batch mode: a non-threaded client, not direct
        {3, 1, true, 0},
        {1, 1, false, kGfxCreateDeviceThreaded}, // asked for
        {1, 8, true, kGfxCreateDeviceThreaded},
        {2, 8, true, 0},
        {0, 1, true, kGfxCreateDeviceDirect},
        {0, 8, true, kGfxCreateDeviceDirect},
    };
    g_ForcedGfxRenderer = -1;
    for (const Case& c : cases)
    {
        g_ForcedGfxThreadingMode = c.mode;
        EXPECT_EQ(c.flags, GetGfxDeviceCreationFlags(c.processors, c.human, true)) << c.mode << " " << c.processors;
    }
    g_ForcedGfxRenderer = 0;
    g_ForcedGfxThreadingMode = 3;
    // The first row's machine, which gave the threaded flag there. With renderer 0 forced and
    // false as the last argument, the answer becomes direct.
    EXPECT_EQ(kGfxCreateDeviceDirect, GetGfxDeviceCreationFlags(8, true, false));
    g_ForcedGfxRenderer = -1;
}
