// A replayed reproduction run renders its sound into the run's folder instead
// of a device: "Audio/audio_output.wav", 8-bit stereo at 22050 Hz.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Misc/Tests/ChildProcess.h"
#include "Runtime/Utilities/Tests/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <sndfile.h>
#include <string>

namespace
{
TEST_F(AudioManagerTest, AReplayedRunWritesItsSoundIntoTheRunsFolder)
{
    TempFolder state;
    // The environment variable and the reproduction state belong to the whole process, so the run
    // happens in a child and other tests keep theirs. The string returned becomes the report, and
    // an empty one means that no check failed.
    const ChildResult result = RunInChildProcess([&]() -> std::string {
        setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        ResetReproductionLogForTests();
        const std::string folder = GetReproductionRootFolder() + "/audio";
        CreateDirectoryRecursive(folder);
        std::ofstream(folder + "/Reproduction.log") << "Version 6\n";
        // The instructions name the run's folder on the first line and the argument on the second.
        // They must be on disk before BatchInitializeReproductionLog is called, which is what
        // starts the replay.
        const std::string instructions = GetReproductionInstructionsPath();
        CreateDirectoryRecursive(instructions.substr(0, instructions.rfind('/')));
        std::ofstream(instructions) << folder << "\n-reproduceInput\n";
        BatchInitializeReproductionLog();
        if (!RunningReproduction() || GetReproduceInStream() == nullptr)
            return "the replay did not start";

        AudioManager::SetOutputForTests(FMOD_OUTPUTTYPE_AUTODETECT);
        AudioManager& audio = MakeManager();
        audio.AwakeFromLoad(kDidLoadFromDisk);
        if (audio.GetFMODSystem() == nullptr)
            return "the kit did not start";
        for (int i = 0; i < 4; ++i)
            audio.GetFMODSystem()->update();
        // Closed before the file is opened for reading, so the frame count checked below is that
        // of a finished file.
        audio.CloseFMOD();

        SF_INFO info = {};
        SNDFILE* file = sf_open((folder + "/Audio/audio_output.wav").c_str(), SFM_READ, &info);
        if (file == nullptr)
            return "no Audio/audio_output.wav in the run's folder";
        sf_close(file);
        // Mismatches are gathered instead of ending the run at the first: a mono file at 44100 Hz
        // would report "rate 44100; channels 1; ".
        std::string report;
        if (info.samplerate != 22050)
            report += "rate " + std::to_string(info.samplerate) + "; ";
        if (info.channels != 2)
            report += "channels " + std::to_string(info.channels) + "; ";
        if (info.format != (SF_FORMAT_WAV | SF_FORMAT_PCM_U8))
            report += "format " + std::to_string(info.format) + "; ";
        if (info.frames <= 0)
            report += "no frames; ";
        return report;
    });
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.report);
}
} // namespace
