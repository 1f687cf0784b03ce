// Clips whose samples a script makes (the kit's PCM callbacks call the
// clip's managed object), and reading and writing the samples of a clip held
// as a sample.

#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioScriptThread.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include "External/FMOD/FMODErrors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// A managed method of the engine's AudioClip class by name, with one argument.
MonoMethod* FindClipMethod(MonoObject* clip, const char* name)
{
    MonoClass* klass = clip != nullptr ? scripting_object_get_class(clip) : nullptr;
    for (; klass != nullptr; klass = scripting_class_get_parent(klass))
    {
        ScriptingMethodMono method = scripting_class_get_method_from_name(klass, name, 1);
        if (!method.IsNull())
            return method.monoMethod;
    }
    return nullptr;
}

// Runs the method on the clip's managed object with one argument; a thrown
// exception is logged against the object and reported as false.
bool InvokeClipMethod(MonoObject* clip, MonoMethod* method, int instanceID, MonoArray* array, const int* position)
{
    ScriptingMethodMono handle;
    handle.monoMethod = method;
    handle.isInstance = true;
    ScriptingInvocation invocation(handle);
    invocation.object = clip;
    invocation.logException = false;
    if (array != nullptr)
        invocation.arguments.AddArray(array);
    else
        invocation.arguments.AddInt(*position);
    MonoException* exception = nullptr;
    invocation.Invoke(&exception);
    if (exception == nullptr)
        return true;
    Scripting::LogException(exception, instanceID);
    return false;
}

// Float to the stored integer: clamped to the format's range first, so full
// scale stays full scale instead of wrapping to the other end.
template<class T>
T ToInteger(float value, double scale)
{
    const double scaled = std::trunc(double(value) * scale);
    const double lowest = -scale, highest = scale - 1.0;
    if (!(scaled == scaled))
        return T(0);
    return T(static_cast<long long>(std::min(highest, std::max(lowest, scaled))));
}

void WriteSamples(int format, const float* from, unsigned char* to, size_t count)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
        for (size_t i = 0; i < count; ++i)
            to[i] = static_cast<unsigned char>(ToInteger<int8_t>(from[i], 128.0));
        break;
    case FMOD_SOUND_FORMAT_PCM16:
        for (size_t i = 0; i < count; ++i)
        {
            const int16_t v = ToInteger<int16_t>(from[i], 32768.0);
            std::memcpy(to + i * 2, &v, 2);
        }
        break;
    case FMOD_SOUND_FORMAT_PCM32:
        for (size_t i = 0; i < count; ++i)
        {
            const int32_t v = ToInteger<int32_t>(from[i], 2147483648.0);
            std::memcpy(to + i * 4, &v, 4);
        }
        break;
    case FMOD_SOUND_FORMAT_PCMFLOAT: std::memcpy(to, from, count * 4); break;
    default: break; // 24-bit samples are read, not written
    }
}

bool ReadSamples(int format, const unsigned char* from, float* to, size_t count)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
        for (size_t i = 0; i < count; ++i)
            to[i] = float(int8_t(from[i])) * (1.0f / 128.0f);
        return true;
    case FMOD_SOUND_FORMAT_PCM16:
        for (size_t i = 0; i < count; ++i)
        {
            int16_t v;
            std::memcpy(&v, from + i * 2, 2);
            to[i] = float(v) * (1.0f / 32768.0f);
        }
        return true;
    case FMOD_SOUND_FORMAT_PCM24:
        for (size_t i = 0; i < count; ++i)
        {
            const unsigned char* p = from + i * 3;
            const int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            to[i] = float(v) * (1.0f / 8388608.0f);
        }
        return true;
    case FMOD_SOUND_FORMAT_PCM32:
        for (size_t i = 0; i < count; ++i)
        {
            int32_t v;
            std::memcpy(&v, from + i * 4, 4);
            to[i] = float(double(v) * (1.0 / 2147483648.0));
        }
        return true;
    case FMOD_SOUND_FORMAT_PCMFLOAT: std::memcpy(to, from, count * 4); return true;
    default: return false;
    }
}

void LogKitError(FMOD_RESULT result)
{
    ErrorString(FMOD_ErrorString(result));
}

// The byte range of `frames` frames from frame `offset`, in the kit's 32-bit
// lock arguments; false (logged as the kit's refusal) when it does not fit
// them, where narrowing would wrap to the clip's first bytes.
bool LockRange(std::uint32_t offset, std::uint32_t frames, std::uint64_t frameBytes, unsigned& start, unsigned& length)
{
    const std::uint64_t first = std::uint64_t(offset) * frameBytes, count = std::uint64_t(frames) * frameBytes;
    if (first > UINT32_MAX || count > UINT32_MAX)
    {
        LogKitError(FMOD_ERR_INVALID_PARAM);
        return false;
    }
    start = unsigned(first);
    length = unsigned(count);
    return true;
}
} // namespace

bool AudioClip::CreateUserSound(const std::string& name, std::uint32_t lengthSamples, short channels, std::uint32_t frequency, bool threeD,
                                bool stream)
{
    Cleanup();
    m_UserGenerated = true;
    m_UserLengthSamples = lengthSamples;
    m_UserIsStream = stream;
    m_Channels = channels;
    m_Frequency = int(frequency);
    m_3D = threeD;
    m_Format = FMOD_SOUND_FORMAT_PCMFLOAT;
    m_BitsPerSample = 32;
    SetName(name.c_str());
    CreateScriptCallback();
    LoadSound();
    return true;
}

void AudioClip::CreateScriptCallback()
{
    m_ScriptDomain = scripting_domain_get();
    MonoObject* managed = GetCachedScriptingObject();
    m_PCMReaderMethod = FindClipMethod(managed, "InvokePCMReaderCallback_Internal");
    m_PCMSetPositionMethod = FindClipMethod(managed, "InvokePCMSetPositionCallback_Internal");
}

FMOD::Sound* AudioClip::CreateUserGeneratedSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || m_Channels <= 0)
        return nullptr;
    FMOD_CREATESOUNDEXINFO exInfo = {};
    exInfo.cbsize = sizeof(exInfo);
    exInfo.length = std::uint32_t(std::uint64_t(m_Channels) * m_UserLengthSamples * 4u);
    exInfo.numchannels = m_Channels;
    exInfo.defaultfrequency = m_Frequency;
    exInfo.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    exInfo.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
    exInfo.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
    exInfo.userdata = this;
    m_Sound = manager->CreateFMODSound(GetName(), exInfo, GetMode(), false, this);
    return m_Sound;
}

FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned datalen)
{
    void* user = nullptr;
    sound->getUserData(&user);
    AudioClip* clip = static_cast<AudioClip*>(user);
    AudioScriptBufferManager* shared = AudioScriptBufferManager::ForKitThreads();
    if (clip == nullptr || shared == nullptr || clip->m_PCMReaderMethod == nullptr)
        return FMOD_OK;
    AudioScriptThreadScope attach(clip->m_ScriptDomain);
    MonoObject* managed = attach.CanRunScripts() ? clip->GetCachedScriptingObject() : nullptr;
    if (managed == nullptr)
        return FMOD_OK;
    AudioScriptBufferManager& buffers = *shared;
    // One reader of the array at a time, from borrowing it to copying out:
    // another thread's reader would overwrite it meanwhile.
    std::unique_lock<std::recursive_mutex> hold = buffers.LockPCMArray();
    // The kit reads at most 16384 bytes, the array's 4096 floats; a longer
    // read would go in parts of the array's size.
    unsigned char* out = static_cast<unsigned char*>(data);
    unsigned left = datalen / 4;
    while (left > 0)
    {
        const unsigned part = std::min(left, std::max(1u, buffers.GetPCMCapacity()));
        MonoArray* array = nullptr;
        buffers.GetPCMReadArray(part, array);
        if (array == nullptr)
            break;
        // The array is shared: a reader that writes nothing gives silence,
        // not the samples of the clip read last.
        std::memset(scripting_array_element_ptr(array, 0, sizeof(float)), 0, size_t(part) * 4);
        if (!InvokeClipMethod(managed, clip->m_PCMReaderMethod, clip->GetInstanceID(), array, nullptr))
            break; // the kit's buffer stays as it was
        std::memcpy(out, scripting_array_element_ptr(array, 0, sizeof(float)), size_t(part) * 4);
        out += size_t(part) * 4;
        left -= part;
    }
    return FMOD_OK;
}

FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD::Sound* sound, int, unsigned position, FMOD_TIMEUNIT)
{
    void* user = nullptr;
    sound->getUserData(&user);
    AudioClip* clip = static_cast<AudioClip*>(user);
    if (clip == nullptr || clip->m_PCMSetPositionMethod == nullptr)
        return FMOD_OK;
    AudioScriptThreadScope attach(clip->m_ScriptDomain);
    MonoObject* managed = attach.CanRunScripts() ? clip->GetCachedScriptingObject() : nullptr;
    if (managed != nullptr)
    {
        const int value = int(position);
        InvokeClipMethod(managed, clip->m_PCMSetPositionMethod, clip->GetInstanceID(), nullptr, &value);
    }
    return FMOD_OK;
}

void AudioClip::SetData(const float* samples, std::uint32_t frames, std::uint32_t offset)
{
    if (m_Sound == nullptr)
        return;
    if (IsFMODStream())
    {
        ErrorStringObject("Cannot set data on streamed sample", GetInstanceID());
        return;
    }
    const std::uint32_t total = GetSampleCount();
    if (std::uint64_t(offset) + frames > total)
    {
        WarningString(Format("Data too long to fit the audioclip: %s. %i sample(s) discarded", GetName(),
                             int(std::uint64_t(offset) + frames - total))
                          .c_str());
        frames = total > offset ? total - offset : 0;
    }
    const unsigned bytesPerSample = unsigned(m_BitsPerSample) / 8;
    const std::uint64_t frameBytes = std::uint64_t(m_Channels) * bytesPerSample;
    if (frames == 0 || frameBytes == 0)
        return;
    unsigned start = 0, length = 0;
    if (!LockRange(offset, frames, frameBytes, start, length))
        return;
    void* first = nullptr;
    void* second = nullptr;
    unsigned firstLength = 0, secondLength = 0;
    FMOD_RESULT result = m_Sound->lock(start, length, &first, &second, &firstLength, &secondLength);
    if (result != FMOD_OK)
    {
        LogKitError(result);
        return;
    }
    const size_t count = size_t(frames) * size_t(m_Channels);
    const size_t firstCount = std::min(count, size_t(firstLength / bytesPerSample));
    WriteSamples(m_Format, samples, static_cast<unsigned char*>(first), firstCount);
    if (second != nullptr)
        WriteSamples(m_Format, samples + firstCount, static_cast<unsigned char*>(second),
                     std::min(count - firstCount, size_t(secondLength / bytesPerSample)));
    m_Sound->unlock(first, second, firstLength, secondLength);
}

void AudioClip::GetData(float* samples, std::uint32_t frames, std::uint32_t offset) const
{
    if (m_Sound == nullptr)
        return;
    if (IsFMODStream())
    {
        ErrorStringObject("Cannot get data from streamed sample", GetInstanceID());
        return;
    }
    const std::uint32_t total = GetSampleCount();
    if (total < frames)
    {
        WarningString(Format("Data longer than the AudioClip: %s. %i sample(s) copied", GetName(), int(total)).c_str());
        frames = total;
    }
    const unsigned bytesPerSample = unsigned(m_BitsPerSample) / 8;
    const std::uint64_t frameBytes = std::uint64_t(m_Channels) * bytesPerSample;
    if (frames == 0 || frameBytes == 0)
        return;
    const std::uint64_t wanted = frames * frameBytes;
    unsigned start = 0, length = 0;
    if (!LockRange(offset, frames, frameBytes, start, length))
        return;
    void* first = nullptr;
    void* second = nullptr;
    unsigned firstLength = 0, secondLength = 0;
    FMOD_RESULT result = m_Sound->lock(start, length, &first, &second, &firstLength, &secondLength);
    if (result != FMOD_OK)
    {
        LogKitError(result);
        return;
    }
    if (std::uint64_t(firstLength) + secondLength > wanted)
        WarningString(Format("Array can not hold the number of samples (%d)", int(std::uint64_t(firstLength) + secondLength - wanted)).c_str());
    else if (!ReadSamples(m_Format, static_cast<const unsigned char*>(first), samples, firstLength / bytesPerSample) ||
             (second != nullptr &&
              !ReadSamples(m_Format, static_cast<const unsigned char*>(second), samples + firstLength / bytesPerSample, secondLength / bytesPerSample)))
        ErrorString("Conversion from this format NOT supported");
    m_Sound->unlock(first, second, firstLength, secondLength);
}

void AudioClip::InitWSound(FMOD::Sound* sound)
{
    Cleanup();
    m_Sound = sound;
    m_OpenState = FMOD_OPENSTATE_READY;
    ReadSoundProps(sound);
}
