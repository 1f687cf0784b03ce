// Recording: OpenAL Soft capture devices (or the fake devices of the test
// hooks) written into a user sample by one capture thread per recording.

#include "External/FMOD/KitTestHooks.h"
#include "External/FMOD/SystemImpl.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace FMOD
{
namespace
{
// Records mono 16-bit input into a sample's own data. System::recordStart checks the target, opens
// a CaptureDevice and starts CaptureThreadMain, which polls the device and copies frames into the
// sound under the mixer lock. The control calls reach the Recording slots under Recorder::lock,
// while the thread reports back through atomics. StopRecording ends the thread before the device
// is destroyed. As the thread takes m_Lock and stopping waits for the thread, a caller that stops
// a recording must not hold m_Lock.
typedef std::lock_guard<GraphLock> Guard;

// The rates a capture device is offered; OpenAL Soft resamples from the device.
constexpr int kMinRecordFrequency = 8000;
constexpr int kMaxRecordFrequency = 96000;
// Bounds both the names listed and the slots in Recorder, so a listed driver id has a slot.
constexpr int kMaxRecordDrivers = 16;

// Guards the two fake-device variables below. It is not recursive, so it must be released before
// CaptureDeviceNames is called.
std::mutex gFakeLock;
bool gUseFake = false;
std::vector<std::string> gFakeNames;

// One capture device, opened for a recording.
class CaptureDevice : public KitObjectOf<kKitMemoryRecordBuffer>
{
public:
    virtual ~CaptureDevice() {}
    // Frames ready to be taken now.
    virtual unsigned Available() = 0;
    // Takes mono 16-bit frames; ask for no more than Available has just reported.
    virtual void Take(int16_t* out, unsigned frames) = 0;
};

class OpenALCapture : public CaptureDevice
{
public:
    // Capturing starts at once, so frames gather in the device's buffer even before the thread
    // first polls.
    explicit OpenALCapture(ALCdevice* device) : m_Device(device) { alcCaptureStart(device); }
    ~OpenALCapture() override
    {
        alcCaptureStop(m_Device);
        alcCaptureCloseDevice(m_Device);
    }
    unsigned Available() override
    {
        // Stays 0 if the query writes nothing, which then reads as nothing ready.
        ALCint frames = 0;
        alcGetIntegerv(m_Device, ALC_CAPTURE_SAMPLES, 1, &frames);
        return frames > 0 ? unsigned(frames) : 0;
    }
    void Take(int16_t* out, unsigned frames) override { alcCaptureSamples(m_Device, out, ALCsizei(frames)); }

private:
    ALCdevice* m_Device;
};

// A sine at the wall clock's rate: what a microphone gives, without one.
class FakeCapture : public CaptureDevice
{
public:
    explicit FakeCapture(int frequency) : m_Frequency(frequency), m_Start(std::chrono::steady_clock::now()) {}
    unsigned Available() override
    {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
        // Frames owed since the start, less those already taken: at 44100 Hz, 10 ms after the
        // start, 441 are due. Counting from the start rather than from the last call keeps
        // rounding errors from adding up.
        const unsigned long long due = (unsigned long long)(elapsed * m_Frequency);
        return unsigned(std::min<unsigned long long>(due - m_Delivered, 1u << 20));
    }
    void Take(int16_t* out, unsigned frames) override
    {
        // The phase comes from the running count m_Delivered, so the 1000 Hz tone stays continuous
        // across calls. Its amplitude, 16384, is half of full scale.
        for (unsigned i = 0; i < frames; ++i, ++m_Delivered)
            out[i] = int16_t(std::lround(16384.0 * std::sin(2.0 * M_PI * 1000.0 * double(m_Delivered) / m_Frequency)));
    }

private:
    int m_Frequency;
    std::chrono::steady_clock::time_point m_Start;
    unsigned long long m_Delivered = 0;
};

std::vector<std::string> CaptureDeviceNames()
{
    {
        // Held for the copy of the names only, not while real devices are probed below.
        std::lock_guard<std::mutex> guard(gFakeLock);
        if (gUseFake)
            return gFakeNames;
    }
    std::vector<std::string> names;
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // The list is a run of zero-terminated names closed by an empty one, so each step skips a name
    // and its terminator. A null list gives no names.
    for (const char* name = list; name != nullptr && *name != 0 && names.size() < size_t(kMaxRecordDrivers);
         name += std::strlen(name) + 1)
    {
        // Only devices that open count, as with the output devices.
        ALCdevice* device = alcCaptureOpenDevice(name, 44100, AL_FORMAT_MONO16, 4096);
        if (device == nullptr)
            continue;
        alcCaptureCloseDevice(device);
        names.push_back(name);
    }
    return names;
}

CaptureDevice* OpenCapture(int driver, int frequency, FMOD_RESULT* result)
{
    // Ids index the filtered list, not OpenAL's own, so the name has to be looked up through the
    // same function that reports the drivers.
    const std::vector<std::string> names = CaptureDeviceNames();
    if (driver < 0 || size_t(driver) >= names.size())
    {
        *result = FMOD_ERR_INVALID_PARAM;
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(gFakeLock);
        if (gUseFake)
        {
            *result = FMOD_OK;
            return new FakeCapture(frequency);
        }
    }
    // A quarter second of device buffer: the thread takes it every 10 ms.
    ALCdevice* device = alcCaptureOpenDevice(names[size_t(driver)].c_str(), ALCuint(frequency), AL_FORMAT_MONO16,
                                             ALCsizei(std::max(frequency / 4, 1024)));
    // The device was listed a moment ago but can still refuse this rate or have been taken since;
    // that is a recording error, not a bad id.
    if (device == nullptr)
    {
        *result = FMOD_ERR_RECORD;
        return nullptr;
    }
    *result = FMOD_OK;
    return new OpenALCapture(device);
}
} // namespace

// One recording: a device, the sound it fills and its thread.
struct Recording : KitObjectOf<kKitMemoryRecordBuffer>
{
    std::unique_ptr<CaptureDevice> device;
    SoundImpl* sound = nullptr;
    bool loop = false;
    // Set by StopRecording and read by the thread once per pass.
    std::atomic<bool> quit{false};
    // Turns false when the thread ends, also when a one-shot recording fills its sound. The slot
    // stays occupied until it is stopped or replaced.
    std::atomic<bool> running{false};
    // The next frame to be written, in frames rather than bytes.
    std::atomic<unsigned> position{0};
    // Must be joined before the Recording is destroyed: destroying a joinable std::thread
    // terminates the program.
    std::thread thread;
};

struct Recorder : KitObjectOf<kKitMemoryRecordBuffer>
{
    // Guards the slots. It is held while a recording thread is joined, so the thread itself must
    // not take it.
    std::mutex lock;
    std::unique_ptr<Recording> drivers[kMaxRecordDrivers];
};

namespace
{
void CaptureThreadMain(SystemImpl* system, Recording* recording)
{
    SoundImpl* sound = recording->sound;
    // Two bytes per frame, as recordStart admits only mono PCM16.
    const unsigned length = unsigned(sound->data.size() / 2);
    KitVector<int16_t, FMOD_MEMORY_NORMAL, kKitMemoryRecordBuffer> frames;
    unsigned at = 0;
    while (!recording->quit.load())
    {
        unsigned ready = recording->device->Available();
        if (ready > 0)
        {
            frames.resize(ready);
            // Taken before the mixer lock, so that reading the device does not hold up the mixer.
            recording->device->Take(frames.data(), ready);
            Guard guard(system->m_Lock);
            for (unsigned i = 0; i < ready; ++i)
            {
                // Wraps just before a write, not after one. With 1000 frames, at = 900 and 250
                // ready, a loop fills 900 to 999, then 0 to 149, and ends at 150. A one-shot
                // recording drops the 150 frames that do not fit.
                if (at >= length)
                {
                    if (!recording->loop)
                        break;
                    at = 0;
                }
                std::memcpy(sound->data.data() + size_t(at) * 2, &frames[i], 2);
                ++at;
            }
            // A loop that has just filled the last frame reports 0, though at wraps only with the
            // next frame. A finished one-shot recording reports the full length.
            recording->position.store(at >= length && recording->loop ? 0 : at);
            if (at >= length && !recording->loop)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    recording->running.store(false);
}

Recording* RecordingOf(SystemImpl* system, int id)
{
    // A bad id counts as an empty slot, so the position and state queries answer 0 or false with
    // FMOD_OK. Call with Recorder::lock held.
    if (system->m_Recorder == nullptr || id < 0 || id >= kMaxRecordDrivers)
        return nullptr;
    return system->m_Recorder->drivers[id].get();
}

void StopRecording(std::unique_ptr<Recording>& slot)
{
    if (slot == nullptr)
        return;
    slot->quit.store(true);
    // The thread uses the device and the Recording through raw pointers, so it must have ended
    // before the slot is reset. The wait can include one 10 ms sleep.
    if (slot->thread.joinable())
        slot->thread.join();
    slot.reset();
}
} // namespace

void SystemImpl::StopAllRecording()
{
    if (m_Recorder == nullptr)
        return;
    {
        // The inner scope releases the lock before the Recorder that contains it is deleted.
        std::lock_guard<std::mutex> guard(m_Recorder->lock);
        for (std::unique_ptr<Recording>& slot : m_Recorder->drivers)
            StopRecording(slot);
    }
    delete m_Recorder;
    m_Recorder = nullptr;
}

// Ends the recordings that write into this sound; needed before its data goes away, as the thread
// keeps a plain pointer to it.
void SystemImpl::StopRecordingInto(SoundImpl* sound)
{
    if (m_Recorder == nullptr)
        return;
    std::lock_guard<std::mutex> guard(m_Recorder->lock);
    for (std::unique_ptr<Recording>& slot : m_Recorder->drivers)
        if (slot != nullptr && slot->sound == sound)
            StopRecording(slot);
}

FMOD_RESULT System::getRecordNumDrivers(int* numdrivers)
{
    if (numdrivers == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numdrivers = int(CaptureDeviceNames().size());
    return FMOD_OK;
}

FMOD_RESULT System::getRecordDriverInfo(int id, char* name, int namelen)
{
    const std::vector<std::string> names = CaptureDeviceNames();
    if (id < 0 || size_t(id) >= names.size())
        return FMOD_ERR_INVALID_PARAM;
    if (name != nullptr && namelen > 0)
    {
        // strncpy writes no terminator when the name fills the space, so the last byte is set by
        // hand: namelen 8 keeps at most 7 characters.
        std::strncpy(name, names[size_t(id)].c_str(), size_t(namelen - 1));
        name[namelen - 1] = 0;
    }
    return FMOD_OK;
}

FMOD_RESULT System::getRecordDriverCaps(int id, FMOD_CAPS* caps, int* minfrequency, int* maxfrequency)
{
    if (id < 0 || size_t(id) >= CaptureDeviceNames().size())
        return FMOD_ERR_INVALID_PARAM;
    if (caps != nullptr)
        *caps = FMOD_CAPS_OUTPUT_FORMAT_PCM16;
    if (minfrequency != nullptr)
        *minfrequency = kMinRecordFrequency;
    if (maxfrequency != nullptr)
        *maxfrequency = kMaxRecordFrequency;
    return FMOD_OK;
}

FMOD_RESULT System::recordStart(int id, Sound* sound, bool loop)
{
    SystemImpl* self = impl();
    if (sound == nullptr || id < 0 || id >= kMaxRecordDrivers)
        return FMOD_ERR_INVALID_PARAM;
    SoundImpl* target = static_cast<SoundImpl*>(sound);
    // The thread writes raw 16-bit mono frames without converting them. At least one frame is
    // required: a loop over an empty sound would wrap to 0 and write outside the data.
    if (target->kind != SoundImpl::kSample || target->format.channels != 1 || target->format.format != FMOD_SOUND_FORMAT_PCM16 ||
        target->data.size() < 2)
        return FMOD_ERR_FORMAT;
    const int frequency = target->format.rate;
    if (frequency < kMinRecordFrequency || frequency > kMaxRecordFrequency)
        return FMOD_ERR_INVALID_PARAM;
    if (self->m_Recorder == nullptr)
        self->m_Recorder = new Recorder();
    std::lock_guard<std::mutex> guard(self->m_Recorder->lock);
    // The old recording goes first, so that its device is free to be opened again. If the opening
    // then fails, the old recording has ended all the same.
    StopRecording(self->m_Recorder->drivers[id]);
    FMOD_RESULT result = FMOD_OK;
    CaptureDevice* device = OpenCapture(id, frequency, &result);
    if (device == nullptr)
        return result;
    std::unique_ptr<Recording> recording(new Recording());
    recording->device.reset(device);
    recording->sound = target;
    recording->loop = loop;
    // Set before the thread starts: isRecording is true at once, and a thread that ends early
    // cannot have its false overwritten.
    recording->running.store(true);
    // The raw pointer stays valid when the unique_ptr moves into the slot, because the Recording
    // itself does not move.
    recording->thread = std::thread(CaptureThreadMain, self, recording.get());
    self->m_Recorder->drivers[id] = std::move(recording);
    return FMOD_OK;
}

FMOD_RESULT System::recordStop(int id)
{
    SystemImpl* self = impl();
    if (id < 0 || id >= kMaxRecordDrivers)
        return FMOD_ERR_INVALID_PARAM;
    // No recorder means that nothing was started, so stopping succeeds.
    if (self->m_Recorder == nullptr)
        return FMOD_OK;
    std::lock_guard<std::mutex> guard(self->m_Recorder->lock);
    StopRecording(self->m_Recorder->drivers[id]);
    return FMOD_OK;
}

FMOD_RESULT System::getRecordPosition(int id, unsigned* position)
{
    if (position == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *position = 0;
    SystemImpl* self = impl();
    if (self->m_Recorder == nullptr)
        return FMOD_OK;
    std::lock_guard<std::mutex> guard(self->m_Recorder->lock);
    if (Recording* recording = RecordingOf(self, id))
        *position = recording->position.load();
    return FMOD_OK;
}

FMOD_RESULT System::isRecording(int id, bool* recording)
{
    if (recording == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *recording = false;
    SystemImpl* self = impl();
    if (self->m_Recorder == nullptr)
        return FMOD_OK;
    std::lock_guard<std::mutex> guard(self->m_Recorder->lock);
    if (Recording* r = RecordingOf(self, id))
        *recording = r->running.load();
    return FMOD_OK;
}
} // namespace FMOD

void FMOD_Test_SetRecordDrivers(const char* const* names, int count)
{
    std::lock_guard<std::mutex> guard(FMOD::gFakeLock);
    // A negative count returns to the real devices; 0 keeps the fake ones on, with an empty list.
    FMOD::gUseFake = count >= 0;
    FMOD::gFakeNames.clear();
    for (int i = 0; i < count; ++i)
        FMOD::gFakeNames.push_back(names[i]);
}
