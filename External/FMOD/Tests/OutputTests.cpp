// The outputs besides the loopback: no sound, the WAV writer, and the kit's
// memory callbacks and user sounds.

#include "External/FMOD/Tests/KitTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sndfile.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
// Checks three outputs of the kit and two of its callback hooks against numbers the tests can work
// out beforehand. The timed test compares the DSP clock with wall time, while the WAV test moves
// the clock only through its own updates and reads the file back with libsndfile. The memory test
// routes allocations through counting callbacks that share a locked map, and expects that map to
// be empty after the system is released. The user stream tests hand a read callback to a sound and
// compare what it supplied with what was rendered or played. Callbacks may run on the kit's own
// threads, so state shared with a test is atomic or under the lock.
unsigned long long ClockOf(FMOD::System* system)
{
    unsigned hi = 0, lo = 0;
    system->getDSPClock(&hi, &lo);
    return (unsigned long long)hi << 32 | lo;
}

TEST(NoSoundOutput, TheClockAdvancesAtWallRateAndStandsStillWhileStopped)
{
    QuietOpenAL();
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
    int drivers = 0;
    ASSERT_EQ(system->getNumDrivers(&drivers), FMOD_OK);
    EXPECT_EQ(drivers, 1);
    ASSERT_EQ(system->init(100, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A sleep of exactly 300 ms is 14400 frames at 48 kHz, so the clock has to land between 7200
    // and 16448; the upper slack is two blocks.
    double frames = double(ClockOf(system));
    // Whole blocks of 1024 frames, some scheduling slack.
    EXPECT_GT(frames, elapsed * 48000 * 0.5);
    EXPECT_LT(frames, elapsed * 48000 + 2048);

    ASSERT_EQ(system->stopOutput(), FMOD_OK);
    // Gives a block still under way at the stop time to land before the clock is sampled, or it
    // would look like movement during the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    unsigned long long held = ClockOf(system);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ClockOf(system), held);
    ASSERT_EQ(system->startOutput(), FMOD_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    unsigned long long after = ClockOf(system);
    EXPECT_GT(after, held);
    // The bound is 200 ms, or 9600 frames, against about 4800 for the 100 ms run. Catching up the
    // 230 ms of standstill would add some 11040 frames and break it.
    EXPECT_LT(after - held, 48000u / 5) << "no jump for the time stopped";
    system->release();
}

TEST(WavWriterOutput, EachUpdateWritesOneBlockInTheSoftwareFormat)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/fmod-wav-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/out.wav";
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_WAVWRITER_NRT), FMOD_OK);
    ASSERT_EQ(system->setSoftwareFormat(22050, FMOD_SOUND_FORMAT_PCM8, 0, 6, FMOD_DSP_RESAMPLER_LINEAR), FMOD_OK);
    // The WAV writer takes its target path through init's driver data pointer, which is not const,
    // hence the cast.
    ASSERT_EQ(system->init(100, 0x400001, const_cast<char*>(path.c_str())), FMOD_OK);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(system->update(), FMOD_OK);
    // No sleep is involved: five updates give exactly 5120 frames, so equality can be asserted
    // here, unlike with the timed output.
    EXPECT_EQ(ClockOf(system), 5u * 1024u);
    // Release comes before sf_open, so that the writer is done with the file when its header and
    // length are read.
    system->release();
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.frames, 5 * 1024);
    EXPECT_EQ(info.samplerate, 22050);
    // The format call passed 0 output channels, and the file comes out as stereo.
    EXPECT_EQ(info.channels, 2);
    // The mask strips the container type and leaves only the sample encoding to compare.
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_U8);
    sf_close(file);
    std::remove(path.c_str());
    // rmdir removes only an empty folder, so the file has to go first.
    rmdir(folder);

    // A path that cannot be written fails init.
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    system->setOutput(FMOD_OUTPUTTYPE_WAVWRITER_NRT);
    EXPECT_NE(system->init(100, 0, const_cast<char*>("/nonexistent-folder/out.wav")), FMOD_OK);
    system->release();
}

// Counts what the callbacks see; the kit's blocks must all come back.
std::mutex gBlocksLock;
// Live blocks by address, with the type each was requested under; guarded by gBlocksLock.
std::map<void*, unsigned> gBlocks;
// Frees of pointers that were not in the map, such as a second free of the same block.
std::atomic<int> gForeignFrees{0};
// The union of the type bits over all allocations, so one mask test tells whether a type ever
// occurred.
std::atomic<unsigned> gTypesSeen{0};

void* CountingAlloc(unsigned size, unsigned type, const char*)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 20
    // becomes 32, and 32 stays 32.
    void* block = std::aligned_alloc(16, (size + 15) & ~15u);
    std::lock_guard<std::mutex> guard(gBlocksLock);
    gBlocks[block] = type;
    gTypesSeen |= type;
    return block;
}

void* CountingRealloc(void* ptr, unsigned size, unsigned type, const char* where)
{
    // CountingAlloc takes gBlocksLock itself and the mutex is not recursive, so the lock may be
    // taken here only after it returns.
    void* block = CountingAlloc(size, type, where);
    if (ptr != nullptr)
    {
        std::memcpy(block, ptr, size);
        std::lock_guard<std::mutex> guard(gBlocksLock);
        // The entry goes before the memory does. Once freed, the address may be handed to another
        // thread, whose new entry a late erase would remove.
        gBlocks.erase(ptr);
        std::free(ptr);
    }
    return block;
}

void CountingFree(void* ptr, unsigned, const char*)
{
    std::lock_guard<std::mutex> guard(gBlocksLock);
    if (gBlocks.erase(ptr) == 0)
        gForeignFrees++;
    std::free(ptr);
}

TEST(KitMemory, TheCallbacksSeeEveryBlockOfTheKit)
{
    QuietOpenAL();
    // Installed before the system exists, so that no block from another allocator can reach
    // CountingFree and count as foreign.
    ASSERT_EQ(FMOD_Memory_Initialize(nullptr, 0, &CountingAlloc, &CountingRealloc, &CountingFree, FMOD_MEMORY_ALL), FMOD_OK);
    {
        FMOD::System* system = nullptr;
        ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
        ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_LOOPBACK), FMOD_OK);
        ASSERT_EQ(system->init(16, 0, nullptr), FMOD_OK);
        std::vector<float> frames(4800, 0.25f);
        FMOD_CREATESOUNDEXINFO info = {};
        info.cbsize = sizeof(info);
        info.length = unsigned(frames.size() * sizeof(float));
        info.numchannels = 1;
        info.defaultfrequency = 48000;
        info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
        FMOD::Sound* sample = nullptr;
        FMOD::Sound* stream = nullptr;
        ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(frames.data()), FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sample), FMOD_OK);
        ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(frames.data()), FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_CREATESTREAM, &info,
                                      &stream),
                  FMOD_OK);
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sample, false, &channel);
        system->playSound(FMOD_CHANNEL_FREE, stream, false, &channel);
        std::vector<float> out(2000);
        system->renderLoopback(out.data(), 1000);
        int current = 0;
        FMOD_Memory_GetStats(&current, nullptr, false);
        // The sample's data alone is 4800 floats, or 19200 bytes; the total has to exceed that
        // while both sounds are alive.
        EXPECT_GT(current, 4800 * 4);
        system->release();
    }
    {
        std::lock_guard<std::mutex> guard(gBlocksLock);
        EXPECT_TRUE(gBlocks.empty()) << gBlocks.size() << " blocks never freed";
    }
    EXPECT_EQ(gForeignFrees.load(), 0);
    for (unsigned type : {FMOD_MEMORY_SAMPLEDATA, FMOD_MEMORY_STREAM_DECODE, FMOD_MEMORY_DSP_OUTPUTBUFFER})
        EXPECT_NE(gTypesSeen.load() & type, 0u) << type;
    int current = -1;
    FMOD_Memory_GetStats(&current, nullptr, false);
    EXPECT_EQ(current, 0);
    // Null callbacks take the counting functions out again, once nothing they allocated is left.
    EXPECT_EQ(FMOD_Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0), FMOD_OK);
}

// An endless mono 48 kHz float stream read through the callback.
FMOD_CREATESOUNDEXINFO MonoFloatUserStream(FMOD_SOUND_PCMREADCALLBACK read, void* userData, unsigned decodeBuffer)
{
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = 0xFFFFFFFFu;
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    info.decodebuffersize = decodeBuffer;
    info.pcmreadcallback = read;
    info.userdata = userData;
    return info;
}

// A user stream whose data comes in late: silence meanwhile, then the data
// from where it was.
struct LateData
{
    std::atomic<bool> ready{false};
    std::atomic<int> reads{0};
    std::atomic<unsigned> largest{0};
    // Not atomic, as only LateRead touches it.
    float next = 0;
};

FMOD_RESULT LateRead(FMOD::Sound* sound, void* data, unsigned bytes)
{
    void* user = nullptr;
    sound->getUserData(&user);
    LateData* late = static_cast<LateData*>(user);
    late->reads++;
    if (bytes > late->largest.load())
        late->largest.store(bytes);
    // Returns before next moves, so a refused read consumes nothing and the ramp later starts at
    // its first value.
    if (!late->ready.load())
        return FMOD_ERR_NOTREADY;
    float* out = static_cast<float*>(data);
    for (unsigned i = 0; i < bytes / 4; ++i)
    {
        // The step is a power of two, so the sums are exact in float and the test can compare with
        // equality. The first value is already nonzero, which tells data from silence.
        late->next += 1.0f / 65536.0f;
        out[i] = late->next;
    }
    return FMOD_OK;
}

TEST_F(LoopbackKit, AUserStreamThatIsNotReadyGivesSilenceAndKeepsItsPlace)
{
    LateData late;
    // 65536 frames of mono float are 262144 bytes, far more than one read may ask for, so the size
    // limit checked below is really put to the test.
    FMOD_CREATESOUNDEXINFO info = MonoFloatUserStream(&LateRead, &late, 65536);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(nullptr, FMOD_OPENUSER | FMOD_CREATESTREAM | FMOD_2D, &info, &sound), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    std::vector<float> out = Render(2000);
    EXPECT_EQ(FirstNonZero(out), -1);
    late.ready.store(true);
    out = Render(2000);
    EXPECT_EQ(out[0], 1.0f / 65536.0f) << "the first frame, not one further on";
    // The output is interleaved stereo, so index 2 is the left side of the second frame.
    EXPECT_EQ(out[2], 2.0f / 65536.0f);
    EXPECT_LE(late.largest.load(), 16384u) << "reads are at most 16384 bytes";
    bool playing = false;
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
    // The stream thread reads into `late` until the sound goes: release it
    // before `late` leaves scope.
    EXPECT_EQ(sound->release(), FMOD_OK);
}

// A PCM callback stream reads ahead of its voice as far as its ring holds:
// the stream buffer, or a smaller decode buffer it asks for.
std::atomic<unsigned> gFramesRead{0};

FMOD_RESULT CountingRead(FMOD::Sound*, void* data, unsigned bytes)
{
    std::memset(data, 0, bytes);
    // Four bytes make one mono float frame: a read of 16384 bytes counts 4096.
    gFramesRead += bytes / 4;
    return FMOD_OK;
}

TEST_F(LoopbackKit, AUserStreamReadsAheadNoFurtherThanTheDecodeBufferItAsksFor)
{
    // frames read ahead of the voice after the stream thread has had time: at least, at most
    struct Case
    {
        unsigned decodeBuffer;
        unsigned atLeast, atMost;
    } cases[] = {
        {0, 4096, 4096 + 1024},    // the stream buffer (16384 bytes of mono floats)
        {1024, 1024, 1024 + 1024}, // plus one mixer read
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.decodeBuffer);
        // Cleared before the sound is created, since reads may begin from then on.
        gFramesRead = 0;
        FMOD_CREATESOUNDEXINFO info = MonoFloatUserStream(&CountingRead, nullptr, c.decodeBuffer);
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(nullptr, FMOD_OPENUSER | FMOD_CREATESTREAM | FMOD_2D, &info, &sound), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
        unsigned most = 0;
        for (int step = 0; step < 10; ++step)
        {
            // Ten steps of 480 frames play 4800 in all, more than the 4096 of the larger ring, so
            // it has to be refilled along the way.
            Render(480);
            unsigned played = 0;
            ASSERT_EQ(channel->getPosition(&played, FMOD_TIMEUNIT_PCM), FMOD_OK);
            // The stream thread refills every 2 ms: wait, bounded, until it reached the ring's end.
            for (int wait = 0; wait < 500 && gFramesRead.load() - played < c.atLeast; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Keeps the largest lead of the ten steps: the upper bound thereby holds at every
            // step, the lower one needs to be reached only once.
            most = std::max(most, gFramesRead.load() - played);
        }
        EXPECT_GE(most, c.atLeast);
        EXPECT_LE(most, c.atMost);
        channel->stop();
        // Ends this case's reads before the next one clears the shared counter.
        sound->release();
    }
}
} // namespace
