/*
 * Gives each test a fresh FMOD system that mixes only when Render asks, so results don't hang on
 * real time. SetUp silences OpenAL before creating the system, and picks loopback before init.
 * Sounds come from MakeSound, and the two finders locate audible frames by the left sample.
 */
#include "External/FMOD/Tests/KitTestSupport.h"

#include <cstdlib>

void QuietOpenAL()
{
    setenv("ALSOFT_CONF", "/dev/null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
}

void LoopbackKit::SetUp()
{
    QuietOpenAL();
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_LOOPBACK), FMOD_OK);
    ASSERT_EQ(system->init(100, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
}

void LoopbackKit::TearDown()
{
    if (system != nullptr)
        system->release();
}

FMOD::Sound* LoopbackKit::MakeSound(const std::vector<float>& frames, int channels, FMOD_MODE extra)
{
    // Growing keep moves the inner vectors, so float buffers handed over earlier stay at their
    // addresses.
    keep.push_back(frames);
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = unsigned(frames.size() * sizeof(float));
    info.numchannels = channels;
    info.defaultfrequency = 48000;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = system->createSound(reinterpret_cast<const char*>(keep.back().data()),
                                             FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_2D | FMOD_LOOP_OFF | extra, &info, &sound);
    EXPECT_EQ(result, FMOD_OK);
    return sound;
}

std::vector<float> LoopbackKit::Render(unsigned frames)
{
    std::vector<float> out(size_t(frames) * 2);
    EXPECT_EQ(system->renderLoopback(out.data(), frames), FMOD_OK);
    return out;
}

unsigned long long LoopbackKit::Clock()
{
    unsigned hi = 0, lo = 0;
    system->getDSPClock(&hi, &lo);
    // hi 1 and lo 5 give 4294967301; the cast comes first because a 32-bit shift would lose hi.
    return (unsigned long long)hi << 32 | lo;
}

int FirstNonZero(const std::vector<float>& stereo)
{
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[2 * i] != 0.0f)
            return int(i);
    return -1;
}

int LastNonZero(const std::vector<float>& stereo)
{
    // Tests before decrementing, so the unsigned index can't wrap, even when empty.
    for (size_t i = stereo.size() / 2; i-- > 0;)
        if (stereo[2 * i] != 0.0f)
            return int(i);
    return -1;
}
