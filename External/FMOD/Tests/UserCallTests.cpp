// User units and user sounds are called without the graph lock, so kit calls
// from other threads go on while they run; a release never frees one while
// its callback runs.

#include "External/FMOD/Tests/KitTestSupport.h"

#include "External/FMOD/KitTestHooks.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
typedef std::chrono::steady_clock Clock;

bool WaitFor(const std::atomic<bool>& flag, double seconds = 5)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!flag.load())
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void* UserDataOf(FMOD_DSP_STATE* state)
{
    void* user = nullptr;
    state->instance->getUserData(&user);
    return user;
}

void* UserDataOf(FMOD::Sound* sound)
{
    void* user = nullptr;
    sound->getUserData(&user);
    return user;
}

// What user callbacks saw of the graph lock.
struct LockProbe
{
    std::atomic<int> calls{0};
    std::atomic<int> underLock{0};
    void Note()
    {
        ++calls;
        if (FMOD_Test_GraphLockHeld())
            ++underLock;
    }
};

FMOD_RESULT ProbeRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int channels, int)
{
    static_cast<LockProbe*>(UserDataOf(state))->Note();
    std::memcpy(out, in, sizeof(float) * length * unsigned(channels));
    return FMOD_OK;
}

FMOD_RESULT ProbePCMRead(FMOD::Sound* sound, void* data, unsigned bytes)
{
    static_cast<LockProbe*>(UserDataOf(sound))->Note();
    float* samples = static_cast<float*>(data);
    for (unsigned i = 0; i < bytes / 4; ++i)
        samples[i] = 0.25f;
    return FMOD_OK;
}

FMOD_RESULT ProbeSetPosition(FMOD::Sound* sound, int, unsigned, FMOD_TIMEUNIT)
{
    static_cast<LockProbe*>(UserDataOf(sound))->Note();
    return FMOD_OK;
}

FMOD::DSP* MakeUnit(FMOD::System* system, FMOD_DSP_READCALLBACK read, void* user, FMOD_DSP_RELEASECALLBACK release = nullptr)
{
    FMOD_DSP_DESCRIPTION description = {};
    description.read = read;
    description.release = release;
    description.userdata = user;
    FMOD::DSP* dsp = nullptr;
    EXPECT_EQ(system->createDSP(&description, &dsp), FMOD_OK);
    return dsp;
}

FMOD::Sound* MakeUserStream(FMOD::System* system, FMOD_SOUND_PCMREADCALLBACK read, FMOD_SOUND_PCMSETPOSCALLBACK setPosition, void* user)
{
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = 48000 * 4 * 4;
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    info.pcmreadcallback = read;
    info.pcmsetposcallback = setPosition;
    info.userdata = user;
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(nullptr, FMOD_OPENUSER | FMOD_CREATESTREAM | FMOD_2D | FMOD_LOOP_NORMAL, &info, &sound), FMOD_OK);
    return sound;
}

// A system whose mixer runs on its own thread at the wall clock's rate.
struct ThreadedKit
{
    FMOD::System* system = nullptr;
    ThreadedKit()
    {
        QuietOpenAL();
        EXPECT_EQ(FMOD_System_Create(&system), FMOD_OK);
        EXPECT_EQ(system->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
        EXPECT_EQ(system->setDSPBufferSize(256, 4), FMOD_OK);
        EXPECT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    }
    ~ThreadedKit() { system->release(); }
};

// Every place the mixer and the stream thread call user code: a unit on a
// group, on a channel, a unit played as a voice, and a user stream read on
// the stream thread, filled by the mixer when it starves, and seeked.
TEST_F(LoopbackKit, UserUnitsAndUserSoundsAreCalledWithoutTheGraphLock)
{
    LockProbe onGroup, onChannel, played, stream;
    FMOD::DSP* groupUnit = MakeUnit(system, &ProbeRead, &onGroup);
    FMOD::DSP* channelUnit = MakeUnit(system, &ProbeRead, &onChannel);
    FMOD::DSP* playedUnit = MakeUnit(system, &ProbeRead, &played);
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("fx", &group), FMOD_OK);
    ASSERT_EQ(group->addDSP(groupUnit), FMOD_OK);
    FMOD::Sound* sound = MakeUserStream(system, &ProbePCMRead, &ProbeSetPosition, &stream);
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    ASSERT_EQ(channel->setChannelGroup(group), FMOD_OK);
    ASSERT_EQ(channel->addDSP(channelUnit), FMOD_OK);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    ASSERT_EQ(system->playDSP(FMOD_CHANNEL_FREE, playedUnit, false, nullptr), FMOD_OK);

    const std::vector<float> out = Render(24000); // longer than the stream's ring
    EXPECT_FLOAT_EQ(out[2 * 20000], 0.25f) << "the stream through its units, beside the played unit's silence";
    ASSERT_EQ(channel->setPosition(1000, FMOD_TIMEUNIT_PCM), FMOD_OK);
    Render(24000);
    for (const LockProbe* probe : {&onGroup, &onChannel, &played, &stream})
    {
        EXPECT_GT(probe->calls.load(), 2);
        EXPECT_EQ(probe->underLock.load(), 0);
    }
    sound->release();
    for (FMOD::DSP* unit : {groupUnit, channelUnit, playedUnit})
        unit->release();
    group->release();
}

// A unit that waits for the main thread while the main thread calls into the
// kit: the calls go through at once, and the unit's wait ends.
struct Gate
{
    std::atomic<bool> entered{false}, open{false}, passed{false}, done{false};
};

FMOD_RESULT GateRead(FMOD_DSP_STATE* state, float*, float*, unsigned, int, int)
{
    Gate& gate = *static_cast<Gate*>(UserDataOf(state));
    if (gate.done.load())
        return FMOD_OK;
    gate.entered.store(true);
    gate.passed.store(WaitFor(gate.open, 3));
    gate.done.store(true);
    return FMOD_OK;
}

TEST(KitUserCalls, AKitCallMadeWhileAUnitWaitsForTheCallerGoesThrough)
{
    ThreadedKit kit;
    Gate gate;
    FMOD::DSP* unit = MakeUnit(kit.system, &GateRead, &gate);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(kit.system->playDSP(FMOD_CHANNEL_FREE, unit, false, &channel), FMOD_OK);
    ASSERT_TRUE(WaitFor(gate.entered));
    const auto start = Clock::now();
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(kit.system->getMasterChannelGroup(&master), FMOD_OK);
    EXPECT_EQ(master->setVolume(0.5f), FMOD_OK);
    EXPECT_EQ(channel->setVolume(0.5f), FMOD_OK);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    gate.open.store(true);
    ASSERT_TRUE(WaitFor(gate.done));
    EXPECT_TRUE(gate.passed.load()) << "the unit waited for the kit call's caller in vain";
    EXPECT_LT(seconds, 1.0);
    unit->release();
}

// A callback that waits until its object's release was asked for, then a
// little longer: release returns only after it, and the unit's release
// callback comes after the last read.
struct Latch
{
    std::atomic<bool> armed{false}, entered{false}, releaseAsked{false}, returned{false};
    std::atomic<int> releasedAfterReturn{-1};
    void Hold()
    {
        if (!armed.load() || entered.exchange(true))
            return;
        WaitFor(releaseAsked);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        returned.store(true);
    }
};

FMOD_RESULT LatchRead(FMOD_DSP_STATE* state, float*, float*, unsigned, int, int)
{
    static_cast<Latch*>(UserDataOf(state))->Hold();
    return FMOD_OK;
}

FMOD_RESULT LatchRelease(FMOD_DSP_STATE* state)
{
    Latch& latch = *static_cast<Latch*>(UserDataOf(state));
    latch.releasedAfterReturn.store(latch.returned.load() ? 1 : 0);
    return FMOD_OK;
}

FMOD_RESULT LatchPCMRead(FMOD::Sound* sound, void* data, unsigned bytes)
{
    static_cast<Latch*>(UserDataOf(sound))->Hold();
    std::memset(data, 0, bytes);
    return FMOD_OK;
}

TEST(KitUserCalls, ReleasingAUnitOrAStreamWhileItsCallbackRunsWaitsForTheCallback)
{
    ThreadedKit kit;
    for (const bool stream : {false, true})
    {
        Latch latch;
        FMOD::DSP* unit = nullptr;
        FMOD::Sound* sound = nullptr;
        if (stream)
        {
            sound = MakeUserStream(kit.system, &LatchPCMRead, nullptr, &latch);
            ASSERT_NE(sound, nullptr);
            ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, nullptr), FMOD_OK);
        }
        else
        {
            unit = MakeUnit(kit.system, &LatchRead, &latch, &LatchRelease);
            ASSERT_EQ(kit.system->playDSP(FMOD_CHANNEL_FREE, unit, false, nullptr), FMOD_OK);
        }
        latch.armed.store(true);
        ASSERT_TRUE(WaitFor(latch.entered)) << stream;
        latch.releaseAsked.store(true);
        EXPECT_EQ(stream ? sound->release() : unit->release(), FMOD_OK);
        EXPECT_TRUE(latch.returned.load()) << stream << ": released while its callback ran";
        if (!stream)
        {
            EXPECT_EQ(latch.releasedAfterReturn.load(), 1);
        }
    }
}

// A unit that releases its group and itself from its own read (on the thread
// that mixes) cannot wait for itself: both go once the read has returned and
// the pass is over, and the sound goes on through the master group.
struct SelfReleasing
{
    FMOD::ChannelGroup* group = nullptr;
    int reads = 0;
    bool inRead = false;
    int releasedInRead = -1;
};

FMOD_RESULT SelfReleasingRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int channels, int)
{
    SelfReleasing& self = *static_cast<SelfReleasing*>(UserDataOf(state));
    self.inRead = true;
    ++self.reads;
    std::memcpy(out, in, sizeof(float) * length * unsigned(channels));
    self.group->release();
    state->instance->release();
    self.inRead = false;
    return FMOD_OK;
}

FMOD_RESULT SelfReleasingRelease(FMOD_DSP_STATE* state)
{
    SelfReleasing& self = *static_cast<SelfReleasing*>(UserDataOf(state));
    self.releasedInRead = self.inRead ? 1 : 0;
    return FMOD_OK;
}

TEST_F(LoopbackKit, AUnitReleasingItselfAndItsGroupFromItsReadGoesWhenTheReadReturns)
{
    SelfReleasing self;
    ASSERT_EQ(system->createChannelGroup("fx", &self.group), FMOD_OK);
    FMOD::DSP* unit = MakeUnit(system, &SelfReleasingRead, &self, &SelfReleasingRelease);
    ASSERT_EQ(self.group->addDSP(unit), FMOD_OK);
    FMOD::Sound* sound = MakeSound(std::vector<float>(48000 * 2, 0.25f), 2);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    ASSERT_EQ(channel->setChannelGroup(self.group), FMOD_OK);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    Render(1024);
    const std::vector<float> out = Render(1024);
    EXPECT_EQ(self.reads, 1);
    EXPECT_EQ(self.releasedInRead, 0);
    EXPECT_FLOAT_EQ(out[100], 0.25f);
    sound->release();
}
} // namespace
