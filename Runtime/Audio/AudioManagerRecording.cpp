// Microphones: the kit's recording drivers under unique names, recorded into
// new clips. Main thread, except GetRecordPosition and the name lookup it
// makes, which scripts may call from the mixer thread: the name map is kept
// under a mutex of its own.

#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include "External/FMOD/FMODErrors.h"

#include <atomic>

namespace
{
bool GrantedFromTheStart()
{
    return true;
}
// Atomic because a name lookup on the mixer thread can reach it through FillRecordDevices while
// the main thread sets another query.
std::atomic<bool (*)()> gMicrophoneAuthorization{&GrantedFromTheStart};
} // namespace

void SetMicrophoneAuthorizationQuery(bool (*query)())
{
    // Null puts the default back, so the stored pointer is never null and
    // HasMicrophoneAuthorization can call it untested.
    gMicrophoneAuthorization.store(query != nullptr ? query : &GrantedFromTheStart);
}

bool AudioManager::HasMicrophoneAuthorization() const
{
    return gMicrophoneAuthorization.load()();
}

void AudioManager::ReportError(const char* text, FMOD_RESULT result)
{
    // Only logs; unlike ValidateFMODResult it leaves the last error as it was.
    ErrorString(Format("%s. result=%d (%s)", text, int(result), FMOD_ErrorString(result)).c_str());
}

std::vector<std::string> AudioManager::GetRecordDevices()
{
    std::lock_guard<std::mutex> guard(m_RecordDeviceLock);
    return FillRecordDevices();
}

// The caller must hold m_RecordDeviceLock. It is not taken here because both callers already have
// it, and a std::mutex cannot be locked twice by one thread.
std::vector<std::string> AudioManager::FillRecordDevices()
{
    // Cleared before the early return, so without a system, authorization or drivers the map stays
    // empty and the next name lookup tries again.
    m_RecordDeviceIDs.clear();
    std::vector<std::string> devices;
    int count = 0;
    if (m_FMODSystem == nullptr || !HasMicrophoneAuthorization() || m_FMODSystem->getRecordNumDrivers(&count) != FMOD_OK || count <= 0)
        return devices;
    for (int i = 0; i < count; ++i)
    {
        char name[255] = {};
        m_FMODSystem->getRecordDriverInfo(i, name, sizeof(name));
        std::string unique = name;
        // Three drivers all called "Mic" become "Mic", "Mic 1" and "Mic 2". The number is added to
        // the kit's name each time, not to the previous attempt.
        for (int n = 1; m_RecordDeviceIDs.count(unique) != 0; ++n)
            unique = Format("%s %i", name, n);
        devices.push_back(unique);
        m_RecordDeviceIDs[unique] = i;
    }
    return devices;
}

int AudioManager::GetMicrophoneDeviceIDFromName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(m_RecordDeviceLock);
    // Filled on the first lookup only; a device plugged in later is found after GetRecordDevices
    // has rebuilt the map.
    if (m_RecordDeviceIDs.empty())
        FillRecordDevices();
    std::map<std::string, int>::const_iterator found = m_RecordDeviceIDs.find(name);
    // An unknown name gives 0, which is also the first driver's number, so callers cannot tell the
    // two apart.
    return found != m_RecordDeviceIDs.end() ? found->second : 0;
}

void AudioManager::GetDeviceCaps(int driver, int* minFrequency, int* maxFrequency)
{
    // Without a system the caller's two values stay as they were.
    if (m_FMODSystem == nullptr)
        return;
    FMOD_RESULT result = m_FMODSystem->getRecordDriverCaps(driver, nullptr, minFrequency, maxFrequency);
    if (result != FMOD_OK)
        ReportError("Failed to get record driver caps", result);
}

FMOD::Sound* AudioManager::CreateSound(int driver, int lengthSec, int frequency, void* root)
{
    // Uses the system untested: the caller checks it first, as StartRecord does.
    FMOD_CAPS caps = 0;
    FMOD_RESULT result = m_FMODSystem->getRecordDriverCaps(driver, &caps, nullptr, nullptr);
    if (result != FMOD_OK)
    {
        ReportError("Failed to get record driver caps", result);
        return nullptr;
    }
    // Stays in force when the driver reports none of the formats below. Otherwise the first match
    // in the chain wins, so 16 bit is preferred even over float.
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCM16;
    unsigned bytes = 2;
    if (caps & FMOD_CAPS_OUTPUT_FORMAT_PCM16)
        format = FMOD_SOUND_FORMAT_PCM16, bytes = 2;
    else if (caps & FMOD_CAPS_OUTPUT_FORMAT_PCM8)
        format = FMOD_SOUND_FORMAT_PCM8, bytes = 1;
    else if (caps & FMOD_CAPS_OUTPUT_FORMAT_PCM24)
        format = FMOD_SOUND_FORMAT_PCM24, bytes = 3;
    else if (caps & FMOD_CAPS_OUTPUT_FORMAT_PCM32)
        format = FMOD_SOUND_FORMAT_PCM32, bytes = 4;
    else if (caps & FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT)
        format = FMOD_SOUND_FORMAT_PCMFLOAT, bytes = 4;
    FMOD_CREATESOUNDEXINFO exInfo = {};
    exInfo.cbsize = sizeof(exInfo);
    exInfo.numchannels = 1;
    exInfo.format = format;
    exInfo.defaultfrequency = frequency;
    // Computed in 64 bits so that the limit test sees the true size. 10 seconds at 44100 Hz in 16
    // bit are 882000 bytes; 3600 seconds at 192000 Hz in float are 2764800000, above the limit and
    // refused. Both factors must be positive, which StartRecord checks.
    const unsigned long long length = (unsigned long long)lengthSec * (unsigned long long)frequency * bytes;
    if (length > 0x7FFFFFFFull)
    {
        ReportError("Failed to create sound clip for recording", FMOD_ERR_MEMORY);
        return nullptr;
    }
    exInfo.length = unsigned(length);
    FMOD::Sound* sound = nullptr;
    result = CreateAllocationBoundSound(nullptr, FMOD_OPENUSER | FMOD_SOFTWARE | FMOD_2D, &exInfo, &sound, root != nullptr ? root : this);
    if (result != FMOD_OK)
    {
        ReportError("Failed to create sound clip for recording", result);
        return nullptr;
    }
    return sound;
}

PPtr<AudioClip> AudioManager::StartRecord(int driver, bool loop, int lengthSec, int frequency)
{
    if (m_FMODSystem == nullptr || !HasMicrophoneAuthorization())
        return PPtr<AudioClip>();
    if (lengthSec <= 0)
    {
        ErrorString("Length of the recording must be greater than zero (0)");
        return PPtr<AudioClip>();
    }
    if (frequency <= 0)
    {
        ErrorString("Frequency must be greater than zero (0)");
        return PPtr<AudioClip>();
    }
    // Made before the sound, which takes the clip as its root; every failure from here on must
    // destroy it again.
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kCreateObjectDefault));
    if (clip->GetInstanceID() == 0)
        Object::AllocateAndAssignInstanceID(clip);
    FMOD::Sound* sound = CreateSound(driver, lengthSec, frequency, clip);
    if (sound == nullptr)
    {
        DestroySingleObject(clip);
        return PPtr<AudioClip>();
    }
    FMOD_RESULT result = m_FMODSystem->recordStart(driver, sound, loop);
    if (result != FMOD_OK)
    {
        // The clip has not been given the sound yet, so the two are let go separately.
        sound->release();
        DestroySingleObject(clip);
        ReportError("Starting Microphone failed", result);
        return PPtr<AudioClip>();
    }
    // Reset comes first so that it cannot undo the sound and the name set after it.
    clip->Reset();
    clip->InitWSound(sound);
    clip->SetName("Microphone");
    return PPtr<AudioClip>(clip);
}

bool AudioManager::EndRecord(int driver)
{
    if (m_FMODSystem == nullptr)
        return false;
    m_FMODSystem->recordStop(driver);
    // True says only that there was a system to ask, not that the driver had been recording.
    return true;
}

bool AudioManager::IsRecording(int driver)
{
    bool recording = false;
    if (m_FMODSystem != nullptr)
        m_FMODSystem->isRecording(driver, &recording);
    return recording;
}

unsigned AudioManager::GetRecordPosition(int driver)
{
    // Reads 0 without a system. Takes no lock, as it does not touch the name map.
    unsigned position = 0;
    if (m_FMODSystem != nullptr)
        m_FMODSystem->getRecordPosition(driver, &position);
    return position;
}
