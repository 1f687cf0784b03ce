#pragma once
// The kit's inner records. Everything here is guarded by SystemImpl::m_Lock
// (the graph lock) except the mixer clock (atomic) and a stream's ring (its
// own lock, shared by the stream thread and the mixer).
//
// User code (the read of a unit made by createDSP, a user sound's PCM and
// file callbacks) is never called under the graph lock. Whoever calls it
// holds the unit or sound by its `calls` count; a release unlinks it at once
// and then waits, without the lock, until no call of it runs, so the owner of
// its user data may free that data when release returns. A release from
// inside the object's own callback cannot wait: the call that runs it frees
// it when it returns. Groups and units released while a mix pass is under
// way stay allocated until the pass ends, as the mixer may still point at them.

#include "External/FMOD/BuiltinDSP.h"
#include "External/FMOD/Decoder.h"
#include "External/FMOD/FMODKit.h"
#include "External/FMOD/KitMemory.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace FMOD
{
// The graph lock: recursive, and aware of how deep its holder holds it, so
// that the mixer can let go of it entirely around user code.
class GraphLock
{
public:
    void lock()
    {
        m_Mutex.lock();
        ++m_Depth;
        ++tHeld;
    }
    bool try_lock()
    {
        if (!m_Mutex.try_lock())
            return false;
        ++m_Depth;
        ++tHeld;
        return true;
    }
    void unlock()
    {
        --m_Depth;
        --tHeld;
        m_Mutex.unlock();
    }
    // The holder lets go of every level it holds; returns how many.
    unsigned UnlockAll()
    {
        const unsigned depth = m_Depth;
        for (unsigned i = 0; i < depth; ++i)
            unlock();
        return depth;
    }
    void RelockAll(unsigned depth)
    {
        for (unsigned i = 0; i < depth; ++i)
            lock();
    }
    // Whether the calling thread holds the graph lock of any system.
    static bool HeldByThisThread() { return tHeld > 0; }

private:
    std::recursive_mutex m_Mutex;
    unsigned m_Depth = 0; // touched by the holder only
    static inline thread_local unsigned tHeld = 0;
};

// Holding the graph lock at every level, for waits that must let go of all.
struct WholeGraphLock
{
    GraphLock& graph;
    unsigned depth = 0;
    void unlock() { depth = graph.UnlockAll(); }
    void lock() { graph.RelockAll(depth); }
};

// What a thread running user code holds, so that a release it makes of that
// very object does not wait for itself.
struct UserCallCount
{
    unsigned calls = 0;         // user calls of the object under way
    bool releasePending = false; // released meanwhile from inside one of them
};

// The top volume of a group (larger is refused) and of a voice (larger is
// held there): products of a few such gains and a sample stay finite.
constexpr float kMaxVolume = 1e6f;

// A vector handed to a 3D setter: null (keep the old value) or finite.
inline bool IsFiniteOrNull(const FMOD_VECTOR* v)
{
    return v == nullptr || (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
}

class SystemImpl;
class Output;
struct ChannelGroupImpl;
struct DSPImpl;

// Adds the time from its making to its end to a running total, in
// nanoseconds: the CPU figures of the mixer, the stream thread and update.
class BusyTime
{
public:
    explicit BusyTime(std::atomic<long long>& total) : m_Total(total), m_Start(std::chrono::steady_clock::now()) {}
    ~BusyTime()
    {
        m_Total.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_Start).count());
    }
    BusyTime(const BusyTime&) = delete;
    BusyTime& operator=(const BusyTime&) = delete;

private:
    std::atomic<long long>& m_Total;
    std::chrono::steady_clock::time_point m_Start;
};

// The most recent frames of a voice or group, for wave and spectrum reads.
struct History
{
    static constexpr int kFrames = 16384;
    KitVector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> samples; // kFrames x channels, a ring
    int channels = 0;
    unsigned next = 0;
    void Reset(int channelCount);
    void Record(const float* frames, unsigned count);
    // The last `count` samples of one channel, oldest first.
    void Read(float* out, int count, int channel) const;
};

// An ordered chain of DSP units: the front is the head (runs last).
struct DSPChain
{
    KitVector<DSPImpl*, FMOD_MEMORY_NORMAL, kKitMemoryDSPConnection> units;
    void Run(float* buffer, unsigned frames, int channels);
};

// A decoded stream waiting for its voice: the stream thread fills it, the
// mixer drains it. Frames are float, interleaved.
struct StreamRing
{
    std::mutex lock;
    KitVector<float, FMOD_MEMORY_STREAM_DECODE, kKitMemoryStreamBuffer> frames;
    unsigned capacityFrames = 0;
    unsigned readIndex = 0;
    unsigned count = 0;
    bool ended = false;    // the decoder reached its end (and the sound does not loop)
    bool notReady = false; // the source had nothing yet
    bool failed = false;
    unsigned seekTo = 0xFFFFFFFFu; // a position the stream thread must go to first
    unsigned generation = 0;       // bumped by each seek: frames decoded before it are dropped
    bool wrapPending = false;      // seekTo is a wrap to the start behind what the ring holds
};

struct SoundImpl : public Sound, public KitObjectOf<kKitMemorySound>
{
    enum Kind { kSample, kCompressed, kStream };
    SystemImpl* system = nullptr;
    Kind kind = kSample;
    FMOD_MODE mode = 0;
    DecoderFormat format;
    float defaultFrequency = 48000;
    float defaultVolume = 1;
    float defaultPan = 0;
    int defaultPriority = 128;
    void* userData = nullptr;
    bool locked = false;

    // kSample: the decoded frames in format.format (each byte is written by
    // the decoder before the sound can be played or locked).
    KitUnsetVector<unsigned char, FMOD_MEMORY_SAMPLEDATA> data;
    // kCompressed: the encoded bytes each voice decodes on its own.
    KitVector<unsigned char, FMOD_MEMORY_SAMPLEDATA> encoded;
    FMOD_CREATESOUNDEXINFO exinfo = {};
    bool hasExinfo = false;
    // kStream: the decoder (run on the stream thread only) and its ring.
    Decoder* decoder = nullptr;
    StreamRing ring;
    std::mutex fillLock;          // one fill at a time: the stream thread's or a loopback render's
    unsigned decodedFrames = 0;   // frames the stream thread took from the decoder
    int streamVoice = -1;         // the one voice that plays the stream
    bool everPlayed = false;      // the ring still holds the start that creation decoded
    // Whether a fill goes on from the start at the end of the data: the loop
    // mode of the voice that plays the stream (callers loop on the channel,
    // not on the sound), off while no voice plays it. Written under m_Lock,
    // read by fills, which run without it.
    std::atomic<bool> wraps{false};

    // OPENUSER streams read through the PCM callback.
    FMOD_SOUND_PCMREADCALLBACK pcmRead = nullptr;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmSetPos = nullptr;
    unsigned userDecodeBytes = 16384;
    // Frames come from the owner's callbacks (PCM or file): filled without
    // the graph lock.
    bool callsUser = false;
    UserCallCount inUse;
};

// A voice's source of frames, read forward (compressed samples and streams)
// or anywhere (samples).
struct VoiceReader
{
    Decoder* decoder = nullptr;   // compressed samples: this voice's own
    KitVector<float, FMOD_MEMORY_STREAM_DECODE> buffer;
    long long bufferStart = 0;
    unsigned bufferCount = 0;
    KitVector<float, FMOD_MEMORY_NORMAL, kKitMemoryChannel> previous; // the frame before bufferStart
    bool ended = false;
    bool starved = false;
};

struct Voice
{
    uint32_t generation = 1;
    bool inUse = false;
    SoundImpl* sound = nullptr;
    DSPImpl* dspSource = nullptr;
    ChannelGroupImpl* group = nullptr;
    FMOD_MODE mode = 0;
    bool paused = false;
    bool mute = false;
    float volume = 1;
    float frequency = 48000;
    float pan = 0;
    int priority = 128;
    unsigned long long order = 0; // when it started; older voices are stolen first
    void* userData = nullptr;

    bool hasStart = false, hasEnd = false;
    unsigned long long startClock = 0, endClock = 0;

    // Position in source frames, 32.32 fixed point.
    long long position = 0;
    unsigned fraction = 0;
    VoiceReader reader;

    // 3D, applied by update on the main thread.
    FMOD_VECTOR position3D = {0, 0, 0};
    FMOD_VECTOR velocity3D = {0, 0, 0};
    float minDistance = 1, maxDistance = 10000;
    float panLevel = 1, dopplerLevel = 1;
    float gain3D = 1, pan3D = 0, doppler = 1;
    float spread = 0;
    // The cone: full angles in degrees, and the level outside the outer one.
    float coneInside = 360, coneOutside = 360, coneOutsideVolume = 1;
    FMOD_VECTOR coneOrientation = {0, 0, 1};

    // The send into the world's reverb and the direct level, in millibels.
    FMOD_REVERB_CHANNELPROPERTIES reverb = {0, 0, 0, nullptr};

    DSPChain chain;
    History history;
    unsigned long long mixedBlock = 0; // the mix block that took it last
};

struct ChannelGroupImpl : public ChannelGroup, public KitObjectOf<kKitMemoryChannelGroup>
{
    SystemImpl* system = nullptr;
    char name[64] = {};
    float volume = 1;
    bool paused = false;
    bool mute = false;
    ChannelGroupImpl* parent = nullptr;
    KitVector<ChannelGroupImpl*, FMOD_MEMORY_NORMAL, kKitMemoryChannelGroup> children;
    DSPChain chain;
    DSPImpl* head = nullptr;
    History history;
    KitVector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> mix;
    void* userData = nullptr;
    unsigned long long mixedBlock = 0;
};

struct DSPImpl : public DSP, public KitObjectOf<kKitMemoryDSP>
{
    SystemImpl* system = nullptr;
    FMOD_DSP_DESCRIPTION description = {};
    FMOD_DSP_STATE state = {};
    bool active = false;
    bool bypass = false;
    bool isHead = false;
    DSPChain* owner = nullptr;
    KitVector<float, FMOD_MEMORY_NORMAL, kKitMemoryDSP> parameters;
    void* userData = nullptr;
    FMOD_DSP_TYPE type = FMOD_DSP_TYPE_UNKNOWN;
    UserCallCount inUse;
    // Made by createDSP: its read is user code. The kit's own units have a type.
    bool IsUser() const { return type == FMOD_DSP_TYPE_UNKNOWN && !isHead; }
};

struct ReverbImpl : public Reverb, public KitObjectOf<kKitMemoryReverb>
{
    SystemImpl* system = nullptr;
    FMOD_REVERB_PROPERTIES properties = {};
    FMOD_VECTOR position = {0, 0, 0};
    float minDistance = 0, maxDistance = 0;
    bool active = true;
};

// The window, twiddles and bit reversal of the last spectrum size asked for.
struct SpectrumTables
{
    int size = 0;
    FMOD_DSP_FFT_WINDOW window = FMOD_DSP_FFT_WINDOW_RECT;
    KitVector<float> windowTable;
    KitVector<std::complex<double>> twiddles, split, work;
    KitVector<int> reversed;
};

class SystemImpl : public KitObjectOf<kKitMemorySystem>
{
public:
    SystemImpl();
    ~SystemImpl();
    static SystemImpl* FromSystem(System* system);
    System* AsSystem();

    // Channel handles.
    Channel* HandleFor(int voice);
    // Null when the handle is stale; the caller holds m_Lock.
    Voice* Resolve(Channel* channel, int* index = nullptr);
    static SystemImpl* SystemOfHandle(Channel* channel);

    // Mixes `frames` frames (any count) into `out`, interleaved at the output
    // channel count, and advances the clock. Takes m_Lock, and lets go of it
    // around user units and user sounds.
    void Mix(float* out, unsigned frames);
    void WaitForStreams(unsigned frames);

    int OutputChannels() const { return m_OutputChannels; }
    int SampleRate() const { return m_SampleRate; }
    unsigned BlockFrames() const { return m_DSPBufferLength; }

    GraphLock m_Lock;
    std::atomic<unsigned long long> m_Clock{0};
    // One mix pass at a time: a pass lets go of m_Lock around user code.
    std::mutex m_MixPass;
    bool m_Mixing = false;
    unsigned long long m_MixBlock = 0;
    KitVector<ChannelGroupImpl*> m_DeadGroups;
    KitVector<DSPImpl*> m_DeadDSPs;
    // Signalled when a user call ends, for the releases that wait for it.
    std::condition_variable_any m_CallEnded;
    // Under m_Lock: the calling thread starts or ends a user call of an
    // object. EndCall answers true when the object was released meanwhile
    // and this was its last call: the caller completes the release.
    // BeginCall returns what the thread ran before, for EndCall to restore.
    const UserCallCount* BeginCall(UserCallCount& object);
    bool EndCall(UserCallCount& object, const UserCallCount* previous);
    // Under `hold`: true when no user call of the object runs any more
    // (waiting, without the lock, for the ones running); false when the
    // calling thread is inside one of them, which then completes the release.
    bool WaitForCalls(UserCallCount& object, std::unique_lock<GraphLock>& hold);
    int m_Slot = -1;

    // Settings before init.
    FMOD_OUTPUTTYPE m_OutputType = FMOD_OUTPUTTYPE_AUTODETECT;
    int m_Driver = 0;
    FMOD_SPEAKERMODE m_SpeakerMode = FMOD_SPEAKERMODE_STEREO;
    int m_SampleRate = 48000;
    FMOD_SOUND_FORMAT m_SoftwareFormat = FMOD_SOUND_FORMAT_PCMFLOAT;
    int m_ForcedOutputChannels = 0;
    int m_MaxInputChannels = 8;
    FMOD_DSP_RESAMPLER m_Resampler = FMOD_DSP_RESAMPLER_LINEAR;
    unsigned m_DSPBufferLength = 1024;
    int m_DSPBufferCount = 4;
    unsigned m_StreamBufferSize = 16384;
    FMOD_TIMEUNIT m_StreamBufferUnit = FMOD_TIMEUNIT_RAWBYTES;

    // Time spent mixing, filling streams and updating (BusyTime), and the
    // totals and the moment getCPUUsage last read them (main thread).
    std::atomic<long long> m_MixNanos{0}, m_StreamNanos{0}, m_UpdateNanos{0};
    // Blocks of the whole mix that came out NaN or infinite and were
    // silenced; taken by update.
    std::atomic<unsigned> m_MixResets{0};
    long long m_SeenMixNanos = 0, m_SeenStreamNanos = 0, m_SeenUpdateNanos = 0;
    std::chrono::steady_clock::time_point m_CPUSeenAt = std::chrono::steady_clock::now();

    // Loopback renders fill a starving stream on the spot, so that what they
    // render never depends on the stream thread's timing.
    bool m_FillOnStarve = false;
    bool m_Initialized = false;
    FMOD_INITFLAGS m_InitFlags = 0;
    int m_OutputChannels = 2;
    FMOD_OUTPUTTYPE m_ActiveOutput = FMOD_OUTPUTTYPE_NOSOUND;
    Output* m_Output = nullptr;

    FMOD_SYSTEM_CALLBACK m_Callback = nullptr;
    FMOD_3D_ROLLOFFCALLBACK m_Rolloff = nullptr;
    float m_DopplerScale = 1, m_DistanceFactor = 1, m_RolloffScale = 1;
    FMOD_VECTOR m_ListenerPos = {0, 0, 0}, m_ListenerVel = {0, 0, 0};
    FMOD_VECTOR m_ListenerForward = {0, 0, 1}, m_ListenerUp = {0, 1, 0};
    void* m_UserData = nullptr;

    KitVector<Voice, FMOD_MEMORY_NORMAL, kKitMemoryChannel> m_Voices;
    unsigned long long m_NextOrder = 1;
    ChannelGroupImpl* m_Master = nullptr;
    KitVector<ChannelGroupImpl*> m_Groups;
    KitVector<SoundImpl*> m_Sounds;
    KitVector<DSPImpl*> m_DSPs;
    KitVector<ReverbImpl*> m_Reverbs;
    SpectrumTables m_SpectrumTables;

    // The world's reverb: the zones around the listener blended by distance
    // (MixZoneReverb), fed by every voice's reverb send.
    BuiltinUnit* m_ZoneUnit = nullptr;
    float m_ZoneWeight = 0;
    float m_ZoneApplied[14] = {};
    KitVector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> m_ReverbBus;
    void PrepareZoneReverb();
    void MixZoneReverb(float* mix, unsigned frames);
    void ReleaseReverb(ReverbImpl* reverb);

    // The stream thread.
    std::thread m_StreamThread;
    std::mutex m_StreamWake;
    std::condition_variable m_StreamSignal;
    std::atomic<bool> m_StreamQuit{false};
    void StreamThreadMain();
    void FillStream(SoundImpl* sound);
    void StartStreamThread();
    void StopStreamThread();

    // Recording (Recording.cpp); stopped by close and release.
    struct Recorder* m_Recorder = nullptr;
    void StopAllRecording();
    void StopRecordingInto(SoundImpl* sound);

    // Voices.
    FMOD_RESULT AllocateVoice(int priority, int* index);
    void StopVoice(int index);
    void StartVoice(int index, SoundImpl* sound, DSPImpl* dsp, bool paused);
    // The loop mode of a stream's voice reaches its fills; a stream that had
    // ended goes on from its start.
    void SetStreamWraps(SoundImpl* sound, bool wraps);
    void Update3D();

    // Sounds, groups and DSPs.
    FMOD_RESULT CreateSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, SoundImpl** out);
    void ReleaseSound(SoundImpl* sound);
    // Its decoder and itself, without the lock (file callbacks may run).
    static void FreeSound(SoundImpl* sound);
    ChannelGroupImpl* NewGroup(const char* name);
    void ReleaseGroup(ChannelGroupImpl* group);
    void ReleaseDSP(DSPImpl* dsp);
    // The end of a release, once no call of the unit runs: its release
    // callback, without the lock, then its memory (after the mix pass).
    void FinishReleaseDSP(DSPImpl* dsp, std::unique_lock<GraphLock>& hold);
    void RemoveDSP(DSPImpl* dsp);
    // The units and the mix silenced since the last update, one system
    // callback each (type FMOD_SYSTEM_CALLBACKTYPE_NONFINITERESET).
    void ReportNonFiniteResets(System* system);

private:
    void MixGroup(ChannelGroupImpl* group, unsigned frames, unsigned long long clock);
    // A chain with a user unit runs a copy of its units, as the chain may
    // change while a user unit runs.
    void RunChain(DSPChain& chain, float* buffer, unsigned frames, int channels);
    FMOD_RESULT CallUserRead(DSPImpl* unit, float* in, float* out, unsigned frames, int channels);
    // A starving user stream filled on the spot; false when the voice was
    // stopped or replaced meanwhile.
    bool FillUserStream(Voice& voice);
    void FreeDeadObjects();
    std::unique_lock<GraphLock>* m_MixHold = nullptr;
    bool m_VoiceLost = false;
    void MixVoice(int index, float* into, unsigned frames, unsigned long long clock);
    bool ReadFrame(Voice& voice, long long frame, float* out);
    bool FillReader(Voice& voice, long long frame);
    bool GroupPaused(ChannelGroupImpl* group) const;
    KitVector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> m_VoiceBuffer;
    KitVector<float> m_FrameA, m_FrameB;
};

// The output: where mixed frames go.
class Output : public KitObjectOf<kKitMemoryOutput>
{
public:
    virtual ~Output() {}
    virtual FMOD_RESULT Start() = 0;
    virtual void Stop() = 0;
    virtual FMOD_RESULT Pause() { return FMOD_OK; }
    virtual FMOD_RESULT Resume() { return FMOD_OK; }
    // update: device polling or the writer's block. True when the device
    // list changed or the device was lost.
    virtual bool Update() { return false; }
    virtual FMOD_RESULT RenderLoopback(float*, unsigned) { return FMOD_ERR_UNSUPPORTED; }
};

Output* CreateNoSoundOutput(SystemImpl* system);
Output* CreateWavWriterOutput(SystemImpl* system, const char* path, FMOD_RESULT* result);
// The OpenAL device of `driver` (see the driver list), or the loopback device.
Output* CreateOpenALOutput(SystemImpl* system, int driver, bool loopback, FMOD_RESULT* result);
// The output devices that open, refreshed on each call.
int EnumerateOpenALDrivers(char names[][256], int maxNames);
int SpeakerModeChannels(FMOD_SPEAKERMODE mode);

void ConvertToFloat(const void* in, FMOD_SOUND_FORMAT format, size_t samples, float* out);

// Spectrum of the last 2 x count samples: `count` magnitudes.
void ComputeSpectrum(SpectrumTables& tables, const float* samples, int count, FMOD_DSP_FFT_WINDOW window, float* out);
} // namespace FMOD
