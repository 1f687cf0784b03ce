// OpenAL Soft does the device I/O only: one streaming source with direct
// channels plays the mixed float blocks. The loopback device renders only
// when asked, on the caller's thread, so tests get every frame exactly.

#define AL_ALEXT_PROTOTYPES
#include "External/FMOD/SystemImpl.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <chrono>
#include <cstring>
#include <string>

namespace FMOD
{
namespace
{
// Plays the blocks that SystemImpl::Mix produces through an OpenAL device, or renders them into
// memory through a loopback one. CreateOpenALOutput turns a driver index into a name, and Open
// builds the device, context, source and buffers; if Open fails, the destructor releases whatever
// part was built. With a real device, Start launches Run, which refills played buffers until Stop.
// In loopback mode there is no thread, and RenderLoopback mixes and renders in one call. The
// context is current per thread, so each stretch of AL work sets it first and clears it at the
// end.
const char* DeviceList()
{
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
        return alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
    return alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
}

// Copies the list into a string of its own, so that Update can find a change by comparing it with
// the text kept from before.
std::string DeviceListText()
{
    std::string text;
    const char* list = DeviceList();
    // The list is a run of null-terminated names closed by an empty one, so each step skips the
    // name and its terminator. "A" and "BC" become "A\nBC\n".
    for (const char* name = list; name != nullptr && *name != 0; name += std::strlen(name) + 1)
        text.append(name).push_back('\n');
    return text;
}

// Asks for the formats by name at run time. Other channel counts, such as 3, give 0, which Open
// rejects.
ALenum BufferFormat(int channels)
{
    switch (channels)
    {
    case 1: return alGetEnumValue("AL_FORMAT_MONO_FLOAT32");
    case 2: return alGetEnumValue("AL_FORMAT_STEREO_FLOAT32");
    case 4: return alGetEnumValue("AL_FORMAT_QUAD32");
    case 6: return alGetEnumValue("AL_FORMAT_51CHN32");
    case 8: return alGetEnumValue("AL_FORMAT_71CHN32");
    default: return 0;
    }
}

// Accepts the same channel counts as BufferFormat; 0 makes Open fail before it creates a context.
ALCint LoopbackChannels(int channels)
{
    switch (channels)
    {
    case 1: return ALC_MONO_SOFT;
    case 2: return ALC_STEREO_SOFT;
    case 4: return ALC_QUAD_SOFT;
    case 6: return ALC_5POINT1_SOFT;
    case 8: return ALC_7POINT1_SOFT;
    default: return 0;
    }
}

class OpenALOutput : public Output
{
public:
    OpenALOutput(SystemImpl* system, bool loopback) : m_System(system), m_Loopback(loopback) {}
    ~OpenALOutput() override
    {
        // The thread has to end first, because Run uses the context, source and buffers released
        // below.
        Stop();
        if (m_Context != nullptr)
        {
            alcSetThreadContext(m_Context);
            if (m_Source != 0)
            {
                alSourceStop(m_Source);
                // Detaches the queue; OpenAL refuses to delete a buffer that a source still holds.
                alSourcei(m_Source, AL_BUFFER, 0);
                alDeleteSources(1, &m_Source);
            }
            if (!m_Buffers.empty())
                alDeleteBuffers(ALsizei(m_Buffers.size()), m_Buffers.data());
            // A context must not be current when it is destroyed.
            alcSetThreadContext(nullptr);
            alcDestroyContext(m_Context);
        }
        // Comes after the context and outside its check, as Open can fail with only the device
        // open.
        if (m_Device != nullptr)
            alcCloseDevice(m_Device);
    }

    // Has to succeed before any other call. Early returns release nothing themselves and leave
    // that to the destructor.
    FMOD_RESULT Open(const char* deviceName)
    {
        const int channels = m_System->OutputChannels();
        if (!alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context"))
            return FMOD_ERR_OUTPUT_INIT;
        if (m_Loopback)
        {
            m_Device = alcLoopbackOpenDeviceSOFT(nullptr);
            if (m_Device == nullptr)
                return FMOD_ERR_OUTPUT_INIT;
            ALCint layout = LoopbackChannels(channels);
            if (layout == 0 || !alcIsRenderFormatSupportedSOFT(m_Device, m_System->SampleRate(), layout, ALC_FLOAT_SOFT))
                return FMOD_ERR_OUTPUT_FORMAT;
            // HRTF and the limiter are off because either would alter the mixed samples on their
            // way to the caller.
            const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, layout, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY,
                                         m_System->SampleRate(), ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
            m_Context = alcCreateContext(m_Device, attributes);
        }
        else
        {
            m_Device = alcOpenDevice(deviceName);
            if (m_Device == nullptr)
                return FMOD_ERR_OUTPUT_INIT;
            const ALCint attributes[] = {ALC_FREQUENCY, m_System->SampleRate(), ALC_HRTF_SOFT, ALC_FALSE, 0};
            m_Context = alcCreateContext(m_Device, attributes);
        }
        if (m_Context == nullptr)
            return FMOD_ERR_OUTPUT_INIT;
        alcSetThreadContext(m_Context);
        // Mono and stereo need only the float extension; 4, 6 and 8 channels need the multichannel
        // formats as well.
        bool formats = alIsExtensionPresent("AL_EXT_FLOAT32") && (channels <= 2 || alIsExtensionPresent("AL_EXT_MCFORMATS"));
        m_Format = formats ? BufferFormat(channels) : 0;
        // Both 0 and -1 count as an unknown format name.
        if (m_Format == 0 || m_Format == -1 || !alIsExtensionPresent("AL_SOFT_direct_channels"))
        {
            alcSetThreadContext(nullptr);
            return FMOD_ERR_OUTPUT_FORMAT;
        }
        alGenSources(1, &m_Source);
        // Sends each channel straight to the matching output channel, with no virtual speaker
        // placement. The next two settings keep the listener's position and distance out of the
        // level.
        alSourcei(m_Source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(m_Source, AL_ROLLOFF_FACTOR, 0.0f);
        // Loopback reuses one buffer for each render. A device cycles through several, which sets
        // how far ahead it is mixed: 4 buffers of 1024 frames at 48000 Hz hold about 85 ms.
        m_Buffers.resize(size_t(m_Loopback ? 1 : m_System->m_DSPBufferCount));
        alGenBuffers(ALsizei(m_Buffers.size()), m_Buffers.data());
        // OpenAL keeps the first error until it is read, so one check covers the calls above.
        bool ok = alGetError() == AL_NO_ERROR;
        alcSetThreadContext(nullptr);
        // The baseline for Update, so that devices already there are not reported as a change.
        m_DeviceList = DeviceListText();
        return ok ? FMOD_OK : FMOD_ERR_OUTPUT_INIT;
    }

    FMOD_RESULT Start() override
    {
        if (m_Loopback)
            return FMOD_OK;
        m_Quit.store(false);
        m_Thread = std::thread([this] { Run(); });
        return FMOD_OK;
    }

    void Stop() override
    {
        if (!m_Thread.joinable())
            return;
        // Run polls this flag once per pass, so the join lasts at most the current refills and one
        // nap.
        m_Quit.store(true);
        m_Thread.join();
    }

    FMOD_RESULT Pause() override
    {
        // The thread keeps running, but a paused device plays out no buffers, so Run soon has
        // nothing to refill and stops calling Mix.
        alcDevicePauseSOFT(m_Device);
        return FMOD_OK;
    }

    FMOD_RESULT Resume() override
    {
        alcDeviceResumeSOFT(m_Device);
        return FMOD_OK;
    }

    // Returns true when the device is first found lost or the device list differs from the last
    // one seen.
    bool Update() override
    {
        if (m_Loopback)
            return false;
        bool changed = false;
        // Starts as connected, so a query that writes nothing is not taken for a loss.
        ALCint connected = 1;
        alcGetIntegerv(m_Device, ALC_CONNECTED, 1, &connected);
        if (connected == 0 && !m_ReportedLoss)
        {
            m_ReportedLoss = true;
            changed = true;
        }
        auto now = std::chrono::steady_clock::now();
        // Enumerates at most once a second, however often Update is called.
        if (now - m_LastPoll > std::chrono::seconds(1))
        {
            m_LastPoll = now;
            std::string list = DeviceListText();
            if (list != m_DeviceList)
            {
                m_DeviceList = list;
                changed = true;
            }
        }
        return changed;
    }

    // Renders on the calling thread. The out array must hold frames times channels floats, so 300
    // stereo frames need 600.
    FMOD_RESULT RenderLoopback(float* out, unsigned frames) override
    {
        if (!m_Loopback)
            return FMOD_ERR_UNSUPPORTED;
        const size_t channels = size_t(m_System->OutputChannels());
        m_System->WaitForStreams(frames);
        // Sized anew on each call, since frames may differ; the single buffer then holds just what
        // is rendered below.
        m_Block.resize(size_t(frames) * channels);
        m_System->Mix(m_Block.data(), frames);
        alcSetThreadContext(m_Context);
        ALint queued = 0;
        alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
        if (queued > 0)
        {
            // The last render played it out: take it back for these frames.
            ALint processed = 0;
            alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
            if (processed > 0)
                alSourceUnqueueBuffers(m_Source, 1, &m_Buffers[0]);
            else
                alSourcei(m_Source, AL_BUFFER, 0);
        }
        alBufferData(m_Buffers[0], m_Format, m_Block.data(), ALsizei(m_Block.size() * sizeof(float)), m_System->SampleRate());
        alSourceQueueBuffers(m_Source, 1, &m_Buffers[0]);
        alSourcePlay(m_Source);
        alcRenderSamplesSOFT(m_Device, out, ALCsizei(frames));
        bool ok = alGetError() == AL_NO_ERROR;
        alcSetThreadContext(nullptr);
        return ok ? FMOD_OK : FMOD_ERR_OUTPUT_DRIVERCALL;
    }

private:
    void Run()
    {
        alcSetThreadContext(m_Context);
        const unsigned block = m_System->BlockFrames();
        m_Block.resize(size_t(block) * size_t(m_System->OutputChannels()));
        // Queues every buffer before playback starts, so the source begins with its full lead.
        for (ALuint buffer : m_Buffers)
            Fill(buffer, block);
        alSourcePlay(m_Source);
        // A quarter of a block in microseconds: 1024 frames at 48000 Hz last about 21.3 ms and
        // give a nap of 5333. Played buffers are thus noticed well before the next block ends.
        const auto nap = std::chrono::microseconds((long long)(250000.0 * block / m_System->SampleRate()));
        while (!m_Quit.load())
        {
            ALint processed = 0;
            alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
            while (processed-- > 0)
            {
                ALuint buffer = 0;
                // Hands back the oldest played buffer, which Fill puts at the end of the queue, so
                // blocks stay in order.
                alSourceUnqueueBuffers(m_Source, 1, &buffer);
                Fill(buffer, block);
            }
            // Checked after the refill, because playing a stopped source starts at the head of its
            // queue and would repeat old blocks still there.
            ALint state = AL_PLAYING;
            alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING && state != AL_PAUSED)
                alSourcePlay(m_Source); // it ran dry: go on
            std::this_thread::sleep_for(nap);
        }
        alcSetThreadContext(nullptr);
    }

    // Needs the context current, a buffer that is not queued, and m_Block already sized for the
    // block. alBufferData copies the samples, so m_Block is free for the next call.
    void Fill(ALuint buffer, unsigned block)
    {
        m_System->Mix(m_Block.data(), block);
        alBufferData(buffer, m_Format, m_Block.data(), ALsizei(m_Block.size() * sizeof(float)), m_System->SampleRate());
        alSourceQueueBuffers(m_Source, 1, &buffer);
    }

    SystemImpl* m_System;
    bool m_Loopback;
    ALCdevice* m_Device = nullptr;
    ALCcontext* m_Context = nullptr;
    ALuint m_Source = 0;
    ALenum m_Format = 0;
    KitVector<ALuint> m_Buffers;
    KitVector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> m_Block;
    std::thread m_Thread;
    std::atomic<bool> m_Quit{false};
    std::string m_DeviceList;
    bool m_ReportedLoss = false;
    std::chrono::steady_clock::time_point m_LastPoll = std::chrono::steady_clock::now();
};
} // namespace

// Returns how many devices open, which can exceed maxNames: with 20 devices and room for 16, it
// writes 16 names and returns 20. A null names array just counts.
int EnumerateOpenALDrivers(char names[][256], int maxNames)
{
    int count = 0;
    const char* list = DeviceList();
    for (const char* name = list; name != nullptr && *name != 0; name += std::strlen(name) + 1)
    {
        // Only devices that open count: a machine without a card has none.
        ALCdevice* device = alcOpenDevice(name);
        if (device == nullptr)
            continue;
        alcCloseDevice(device);
        if (names != nullptr && count < maxNames)
        {
            std::strncpy(names[count], name, 255);
            // strncpy adds no terminator when the name fills all 255 characters.
            names[count][255] = 0;
        }
        ++count;
    }
    return count;
}

// The caller gets an output that is open but not started, and owns it. On failure it gets null and
// the reason in result. Loopback ignores driver.
Output* CreateOpenALOutput(SystemImpl* system, int driver, bool loopback, FMOD_RESULT* result)
{
    std::string deviceName;
    if (!loopback)
    {
        char names[16][256];
        int count = EnumerateOpenALDrivers(names, 16);
        // The index counts only devices that opened, and only 16 names are stored, so index 17
        // fails even when count is 20.
        if (driver < 0 || driver >= count || driver >= 16)
        {
            *result = FMOD_ERR_OUTPUT_INIT;
            return nullptr;
        }
        deviceName = names[driver];
    }
    OpenALOutput* output = new OpenALOutput(system, loopback);
    *result = output->Open(loopback ? nullptr : deviceName.c_str());
    if (*result != FMOD_OK)
    {
        delete output;
        return nullptr;
    }
    return output;
}
} // namespace FMOD
