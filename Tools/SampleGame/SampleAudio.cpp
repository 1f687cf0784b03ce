// The sound of the game beside the player: its game level (build index 1,
// loaded right after start-up in place of the title) started as batch mode
// starts it, the audio kit on OpenAL's loopback device, 2 s of the mix
// rendered while the player loop runs and written as a 48 kHz stereo float
// WAV file.
//
//   sample_audio [-output <wav>] [-seconds S] [player options...]
//
// The output defaults to "sample-audio.wav" in the current folder; its path is
// printed.

#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "PlatformDependent/LinuxPlayer/TerminateSignals.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/SampleGame/SampleGameLevels.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const int kRate = 48000;
const unsigned kFramesPerLoop = 2400; // 50 ms of sound per player frame

std::string AbsoluteOutput(const std::string& path)
{
    if (IsAbsoluteFilePath(path))
        return path;
    char folder[4096];
    return getcwd(folder, sizeof(folder)) != nullptr ? AppendPathName(folder, path) : path;
}

bool WriteWav(const std::string& path, const std::vector<float>& stereo)
{
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t frames = sf_count_t(stereo.size() / 2);
    const bool ok = sf_writef_float(file, stereo.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    const char** args = const_cast<const char**>(argv);
    SetupArgv(argc, args);
    const std::string output = AbsoluteOutput(HasARGV("output") ? GetFirstValueForARGV("output") : std::string("sample-audio.wav"));
    const double seconds = HasARGV("seconds") ? std::atof(GetFirstValueForARGV("seconds").c_str()) : 2.0;
    if (!(seconds > 0 && seconds <= 60))
    {
        std::fprintf(stderr, "sample_audio: -seconds takes 0 to 60\n");
        return 2;
    }
    // The mix goes nowhere but into this program.
    setenv("ALSOFT_CONF", "/dev/null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    AudioManager::SetOutputForTests(FMOD_OUTPUTTYPE_LOOPBACK);

    StartBatchRuntime();
    SetupTovixPlayer(true, argc, args);
    if (!LoadSampleLevelAtStart(kSampleGameLevel))
    {
        std::fprintf(stderr, "sample_audio: the game has no level %d\n", kSampleGameLevel);
        return 1;
    }

    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr || audio->GetFMODSystem() == nullptr)
    {
        std::fprintf(stderr, "sample_audio: the game started without sound\n");
        return 1;
    }
    const unsigned total = unsigned(seconds * kRate);
    std::vector<float> mix;
    mix.reserve(size_t(total) * 2);
    std::vector<float> block(size_t(kFramesPerLoop) * 2);
    for (unsigned done = 0; done < total; done += kFramesPerLoop)
    {
        PlayerLoop(true, false, nullptr);
        const unsigned frames = std::min(kFramesPerLoop, total - done);
        if (audio->GetFMODSystem()->renderLoopback(block.data(), frames) != FMOD_OK)
        {
            std::fprintf(stderr, "sample_audio: the loopback device did not render\n");
            return 1;
        }
        mix.insert(mix.end(), block.begin(), block.begin() + std::ptrdiff_t(frames) * 2);
    }
    if (!WriteWav(output, mix))
    {
        std::fprintf(stderr, "sample_audio: could not write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s\n", output.c_str());
    std::fflush(stdout);
    // The player's own quit path ends the process.
    DoQuit();
}
