// Internal calls of the audio classes: AudioSettings, AudioClip,
// AudioListener, AudioSource, AudioReverbZone, the six filters and
// Microphone. Every call runs on the main thread only, except four that
// script filters use on the mixer thread: get_dspTime, Microphone.GetPosition
// and AudioSource.get/set_timeSamples. The audio module registers them.

#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include "External/FMOD/FMODErrors.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Connects the managed audio classes to the native ones. A typical call checks its thread,
// resolves the managed object or looks up the audio manager, refuses values that are not finite
// where they would do harm, and forwards to the native method. Most property pairs are stamped out
// by macros, whose pasted function names must match the rows of the list near the end. That list
// is expanded into the registration table, which ExportAudioBindings enters. The manager can be
// absent, so calls that need it fall back to a neutral value or do nothing.
typedef ReadOnlyScriptingObjectOfType<AudioClip> ClipArg;
typedef ReadOnlyScriptingObjectOfType<AudioListener> ListenerArg;
typedef ReadOnlyScriptingObjectOfType<AudioSource> SourceArg;
typedef ReadOnlyScriptingObjectOfType<AudioReverbZone> ZoneArg;
typedef ReadOnlyScriptingObjectOfType<AudioLowPassFilter> LowPassArg;
typedef ReadOnlyScriptingObjectOfType<AudioHighPassFilter> HighPassArg;
typedef ReadOnlyScriptingObjectOfType<AudioDistortionFilter> DistortionArg;
typedef ReadOnlyScriptingObjectOfType<AudioEchoFilter> EchoArg;
typedef ReadOnlyScriptingObjectOfType<AudioChorusFilter> ChorusArg;
typedef ReadOnlyScriptingObjectOfType<AudioReverbFilter> ReverbArg;

// Null when there is no manager or the manager has no kit system, so callers test the result
// before using it. The pointer is fetched anew for each call and not kept, since SetDSPBufferSize
// closes and reloads the kit.
FMOD::System* KitSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}

// Points straight at the first element of the managed array, so what the kit writes lands in the
// script's own array without a copy. A null array gives a null pointer. The callers below use the
// pointer within one call and do not store it.
float* FloatsOf(MonoArray* array)
{
    return array != nullptr ? static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float))) : nullptr;
}

// Counts single floats, not frames. Callers that need frames divide by the channel count: 2048
// floats of stereo are 1024 frames.
int FloatCount(MonoArray* array)
{
    return int(scripting_array_length_safe(array));
}

// ---- AudioSettings

int AudioSettings_Get_Custom_PropDriverCaps()
{
    TOVIX_BINDING_MAIN_THREAD("get_driverCaps");
    AudioManager* manager = GetAudioManagerPtr();
    // Stereo is the answer while no manager exists, the same fallback as get_speakerMode, so a
    // script comparing the two sees them agree.
    return manager != nullptr ? manager->GetDriverSpeakerMode() : FMOD_SPEAKERMODE_STEREO;
}

int AudioSettings_Get_Custom_PropSpeakerMode()
{
    TOVIX_BINDING_MAIN_THREAD("get_speakerMode");
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->m_SpeakerMode : FMOD_SPEAKERMODE_STEREO;
}

void AudioSettings_Set_Custom_PropSpeakerMode(int mode)
{
    TOVIX_BINDING_MAIN_THREAD("set_speakerMode");
    // The script's integer is cast to the kit's enum without a range check here. Without a manager
    // the request is dropped and nothing remembers it.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetSpeakerMode(FMOD_SPEAKERMODE(mode));
}

// Any thread: the mixer clock is atomic.
double AudioSettings_Get_Custom_PropDspTime()
{
    // There is no main-thread check here on purpose, as script filters read the clock while
    // mixing. Without a manager the time is 0.
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetDSPTime() : 0.0;
}

// Without a kit system, the rate the next start-up would use.
int CurrentOutputSampleRate()
{
    // Preset before the query, so that the default is what comes back when there is no kit system.
    // Both the getter and the setter of outputSampleRate go through this function and therefore
    // agree on the current rate.
    int rate = AudioManager::kDefaultOutputSampleRate;
    if (FMOD::System* system = KitSystem())
        system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

int AudioSettings_Get_Custom_PropOutputSampleRate()
{
    TOVIX_BINDING_MAIN_THREAD("get_outputSampleRate");
    return CurrentOutputSampleRate();
}

void AudioSettings_Set_Custom_PropOutputSampleRate(int rate)
{
    TOVIX_BINDING_MAIN_THREAD("set_outputSampleRate");
    // Asking for the rate already in use must not disturb the output, so the manager is not called
    // at all. Without a manager the comparison is against the default rate, and any other rate is
    // then dropped below.
    if (rate == CurrentOutputSampleRate())
        return;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetSampleRate(rate);
}

void AudioSettings_CUSTOM_SetDSPBufferSize(int bufferLength, int numBuffers)
{
    TOVIX_BINDING_MAIN_THREAD("SetDSPBufferSize");
    // Only the length is limited: 10 becomes 64 and 10000 becomes 4096. The buffer count goes to
    // the kit as given, and the kit's result decides whether it is accepted.
    bufferLength = std::clamp(bufferLength, 64, 4096);
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    // FMOD takes a buffer size only before its system is initialized, so the running system is
    // closed first and the sounds are reloaded last. The system pointer is fetched after the
    // close, because one taken earlier could refer to the system that was just closed.
    manager->CloseFMOD();
    FMOD::System* system = manager->GetFMODSystem();
    const FMOD_RESULT result = system != nullptr ? system->setDSPBufferSize(unsigned(bufferLength), numBuffers) : FMOD_ERR_INVALID_HANDLE;
    // A refused size is logged and does not end the call: the reload below still has to run, or
    // the audio closed above would stay down.
    if (result != FMOD_OK)
        ErrorString(Format("DSP ringbuffer of %d samples (x %d) is invalid for this platform", bufferLength, numBuffers).c_str());
    manager->ReloadFMODSounds();
}

void AudioSettings_CUSTOM_GetDSPBufferSize(int* bufferLength, int* numBuffers)
{
    TOVIX_BINDING_MAIN_THREAD("GetDSPBufferSize");
    FMOD::System* system = KitSystem();
    // The kit wants a pointer to unsigned, hence the local copy. The script's bufferLength is
    // written only after success, so a failed query leaves it as it was; numBuffers is handed to
    // the kit directly.
    unsigned length = unsigned(*bufferLength);
    const FMOD_RESULT result = system != nullptr ? system->getDSPBufferSize(&length, numBuffers) : FMOD_ERR_INVALID_HANDLE;
    if (result != FMOD_OK)
    {
        ErrorString(FMOD_ErrorString(result));
        return;
    }
    *bufferLength = int(length);
}

// ---- AudioClip

float AudioClip_Get_Custom_PropLength(ClipArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_length");
    // GetRefOrRaise raises a managed exception when the wrapper no longer resolves to a native
    // object. The code after it uses the reference without a test, here and in the other members,
    // and so depends on the raise not returning.
    return GetRefOrRaise(self).GetLengthSec();
}

int AudioClip_Get_Custom_PropSamples(ClipArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_samples");
    // The same count bounds the offset in SetData, so the valid offsets there run from 0 to this
    // value minus 1.
    return int(GetRefOrRaise(self).GetSampleCount());
}

int AudioClip_Get_Custom_PropChannels(ClipArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_channels");
    return GetRefOrRaise(self).GetChannelCount();
}

int AudioClip_Get_Custom_PropFrequency(ClipArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_frequency");
    return GetRefOrRaise(self).GetFrequency();
}

ScriptingBool AudioClip_Get_Custom_PropIsReadyToPlay(ClipArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isReadyToPlay");
    // The native result becomes a ScriptingBool on return, the type the managed side of these
    // calls uses for booleans.
    return GetRefOrRaise(self).ReadyToPlay();
}

// A clip of no channels (no sound yet) reads no frames.
void AudioClip_CUSTOM_GetData(ClipArg self, MonoArray* data, int offsetSamples)
{
    TOVIX_BINDING_MAIN_THREAD("GetData");
    AudioClip& clip = GetRefOrRaise(self);
    const int channels = clip.GetChannelCount();
    // Whole frames only: 5 floats on a stereo clip ask for 2 frames, and the fifth float is not
    // part of the request. The test for channels comes first because a clip without a sound would
    // otherwise divide by zero.
    const unsigned frames = channels > 0 ? unsigned(FloatCount(data)) / unsigned(channels) : 0;
    clip.GetData(FloatsOf(data), frames, unsigned(offsetSamples));
}

void AudioClip_CUSTOM_SetData(ClipArg self, MonoArray* data, int offsetSamples)
{
    TOVIX_BINDING_MAIN_THREAD("SetData");
    // Negative offsets need a check of their own. The next comparison is signed, so -1 would pass
    // it and then turn into 4294967295 in the unsigned conversion at the end.
    if (offsetSamples < 0)
        Scripting::RaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
    AudioClip& clip = GetRefOrRaise(self);
    // An offset equal to the sample count is already past the end. A clip of zero samples refuses
    // even offset 0, so nothing can be written to it.
    if (offsetSamples >= int(clip.GetSampleCount()))
        Scripting::RaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
    // An array without elements is an error here, while GetData simply asks for no frames.
    if (FloatCount(data) == 0)
        Scripting::RaiseArgumentException("AudioClip.SetData failed; invalid data");
    // The length is cut down to whole frames: 7 floats on a stereo clip write 3 frames. The offset
    // is known to be non-negative and below the sample count by now, so its conversion to unsigned
    // keeps its value.
    clip.SetData(FloatsOf(data), unsigned(FloatCount(data)) / unsigned(clip.GetChannelCount()), unsigned(offsetSamples));
}

// First half of creating a clip from script: makes the native object and returns its wrapper. The
// clip gets its sound from Init_Internal, which takes this wrapper as self.
MonoObject* AudioClip_CUSTOM_Construct_Internal()
{
    TOVIX_BINDING_MAIN_THREAD("Construct_Internal");
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kCreateObjectDefault));
    // Object::Produce was asked for instance ID 0, so an ID is assigned if the object still has
    // none. This is done before the wrapper is made, so that the managed side gets an object that
    // can be found by its ID.
    if (clip->GetInstanceID() == 0)
        Object::AllocateAndAssignInstanceID(clip);
    return Scripting::ScriptingWrapperFor(clip);
}

// Bad sizes are refused before anything is made: a huge length, a channel
// count the kit cannot mix or a non-positive rate would otherwise become a
// huge allocation or a narrowed channel count.
void AudioClip_CUSTOM_Init_Internal(ClipArg self, ICallString name, int lengthSamples, int channels, int frequency, ScriptingBool threeD,
                                    ScriptingBool stream)
{
    TOVIX_BINDING_MAIN_THREAD("Init_Internal");
    AudioClip& clip = GetRefOrRaise(self);
    // The checks run in the order of the arguments, and the first bad one names itself and its
    // value in the message. Nothing on the clip has been touched yet, so a refused call leaves it
    // as Construct_Internal made it.
    if (lengthSamples <= 0)
        Scripting::RaiseArgumentException("AudioClip.Create failed; lengthSamples must be greater than zero (%d)", lengthSamples);
    // The upper limit also makes the conversion to short further down lossless.
    if (channels < 1 || channels > 8)
        Scripting::RaiseArgumentException("AudioClip.Create failed; channels must be between 1 and 8 (%d)", channels);
    if (frequency <= 0)
        Scripting::RaiseArgumentException("AudioClip.Create failed; frequency must be greater than zero (%d)", frequency);
    // Widening the first factor makes the whole product 64-bit; in 32 bits it could overflow and
    // pass. The limit itself is allowed: 268435456 samples of 2 channels give exactly 2147483648,
    // and one sample more is refused.
    if ((long long)lengthSamples * channels * 4 > (1ll << 31))
        Scripting::RaiseArgumentException("AudioClip.Create failed; lengthSamples x channels is too large (%d x %d)", lengthSamples,
                                          channels);
    // Length and frequency are both known to be positive here, so the conversions to unsigned keep
    // their values. The two flags are compared with 0 to turn a ScriptingBool into a plain bool.
    clip.CreateUserSound(name.AsUTF8(), std::uint32_t(lengthSamples), short(channels), std::uint32_t(frequency), threeD != 0, stream != 0);
}

// ---- AudioListener

float AudioListener_Get_Custom_PropVolume()
{
    TOVIX_BINDING_MAIN_THREAD("get_volume");
    AudioManager* manager = GetAudioManagerPtr();
    // Master volume belongs to the manager, not to one listener, which is why this property takes
    // no self. Full volume is reported while there is no manager.
    return manager != nullptr ? manager->GetVolume() : 1.0f;
}

void AudioListener_Set_Custom_PropVolume(float volume)
{
    TOVIX_BINDING_MAIN_THREAD("set_volume");
    // A NaN master volume would silence or poison every channel's mix.
    RequireFinite("AudioListener.volume", volume);
    // Reached only with a finite volume. Negative or large values are not limited here; they go on
    // to the manager as given.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(volume);
}

ScriptingBool AudioListener_Get_Custom_PropPause()
{
    TOVIX_BINDING_MAIN_THREAD("get_pause");
    AudioManager* manager = GetAudioManagerPtr();
    // The null test short-circuits, so without a manager the answer is false: not paused.
    return manager != nullptr && manager->GetPause();
}

void AudioListener_Set_Custom_PropPause(ScriptingBool pause)
{
    TOVIX_BINDING_MAIN_THREAD("set_pause");
    // Any nonzero ScriptingBool pauses. Like the volume, the pause is kept by the manager and
    // applies without a listener object being named.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(pause != 0);
}

int AudioListener_Get_Custom_PropVelocityUpdateMode(ListenerArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_velocityUpdateMode");
    // Unlike volume and pause, this belongs to one listener, so self must resolve or the call
    // raises.
    return GetRefOrRaise(self).GetVelocityUpdateMode();
}

void AudioListener_Set_Custom_PropVelocityUpdateMode(ListenerArg self, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("set_velocityUpdateMode");
    GetRefOrRaise(self).SetVelocityUpdateMode(mode);
}

// The group that the kit's whole output runs through. A missing system and a failed query both
// give null, so the two callers need a single test.
FMOD::ChannelGroup* MasterGroup()
{
    FMOD::System* system = KitSystem();
    FMOD::ChannelGroup* group = nullptr;
    if (system == nullptr || system->getMasterChannelGroup(&group) != FMOD_OK)
        return nullptr;
    return group;
}

void AudioListener_CUSTOM_GetOutputDataHelper(MonoArray* samples, int channel)
{
    TOVIX_BINDING_MAIN_THREAD("GetOutputDataHelper");
    // The array's length decides how many samples are asked for. Without a master group the
    // script's array keeps its old contents instead of being cleared.
    if (FMOD::ChannelGroup* group = MasterGroup())
        group->getWaveData(FloatsOf(samples), FloatCount(samples), channel);
}

void AudioListener_CUSTOM_GetSpectrumDataHelper(MonoArray* samples, int channel, int window)
{
    TOVIX_BINDING_MAIN_THREAD("GetSpectrumDataHelper");
    // The window arrives as the integer of the script's enum and is cast to the kit's type. As
    // with the output data, the array's length sets the request and a missing group leaves the
    // array untouched.
    if (FMOD::ChannelGroup* group = MasterGroup())
        group->getSpectrum(FloatsOf(samples), FloatCount(samples), channel, FMOD_DSP_FFT_WINDOW(window));
}

// ---- AudioSource

#define TOVIX_SOURCE_PROPERTY(Name, name, Type, NativeType, getter, setter)          \
    Type AudioSource_Get_Custom_Prop##Name(SourceArg self)                          \
    {                                                                               \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                                    \
        return Type(GetRefOrRaise(self).getter());                                  \
    }                                                                               \
    void AudioSource_Set_Custom_Prop##Name(SourceArg self, Type value)              \
    {                                                                               \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                                    \
        GetRefOrRaise(self).setter(NativeType(value));                              \
    }
// A variant for booleans, because the managed side passes a ScriptingBool: the setter compares
// with 0, so any nonzero value becomes true. The lower-case name is used only for the text of the
// thread check; the capitalized one forms the function names that the table refers to.
#define TOVIX_SOURCE_BOOL_PROPERTY(Name, name, getter, setter)                      \
    ScriptingBool AudioSource_Get_Custom_Prop##Name(SourceArg self)                 \
    {                                                                               \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                                    \
        return GetRefOrRaise(self).getter();                                        \
    }                                                                               \
    void AudioSource_Set_Custom_Prop##Name(SourceArg self, ScriptingBool value)     \
    {                                                                               \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                                    \
        GetRefOrRaise(self).setter(value != 0);                                     \
    }

// Each line defines one getter and one setter, for example AudioSource_Get_Custom_PropVolume and
// AudioSource_Set_Custom_PropVolume. No finite check is built in: the Doppler, pan level and
// spread setters ignore a NaN themselves and clamp an infinity to the end of their range. The
// separate native type matters for rolloffMode, which is an int to the script and an enum to the
// source. Both macros are undefined after the last use, so later sections cannot pick them up.
TOVIX_SOURCE_PROPERTY(Volume, volume, float, float, GetVolume, SetVolume)
TOVIX_SOURCE_PROPERTY(Time, time, float, float, GetSecPosition, SetSecPosition)
TOVIX_SOURCE_BOOL_PROPERTY(Loop, loop, GetLoop, SetLoop)
TOVIX_SOURCE_BOOL_PROPERTY(IgnoreListenerVolume, ignoreListenerVolume, GetIgnoreListenerVolume, SetIgnoreListenerVolume)
TOVIX_SOURCE_BOOL_PROPERTY(PlayOnAwake, playOnAwake, GetPlayOnAwake, SetPlayOnAwake)
TOVIX_SOURCE_BOOL_PROPERTY(IgnoreListenerPause, ignoreListenerPause, GetIgnoreListenerPause, SetIgnoreListenerPause)
TOVIX_SOURCE_PROPERTY(VelocityUpdateMode, velocityUpdateMode, int, int, GetVelocityUpdateMode, SetVelocityUpdateMode)
TOVIX_SOURCE_PROPERTY(PanLevel, panLevel, float, float, GetPanLevel, SetPanLevel)
TOVIX_SOURCE_BOOL_PROPERTY(BypassEffects, bypassEffects, GetBypassEffects, SetBypassEffects)
TOVIX_SOURCE_BOOL_PROPERTY(BypassListenerEffects, bypassListenerEffects, GetBypassListenerEffects, SetBypassListenerEffects)
TOVIX_SOURCE_BOOL_PROPERTY(BypassReverbZones, bypassReverbZones, GetBypassReverbZones, SetBypassReverbZones)
TOVIX_SOURCE_PROPERTY(DopplerLevel, dopplerLevel, float, float, GetDopplerLevel, SetDopplerLevel)
TOVIX_SOURCE_PROPERTY(Spread, spread, float, float, GetSpread, SetSpread)
TOVIX_SOURCE_PROPERTY(Priority, priority, int, int, GetPriority, SetPriority)
TOVIX_SOURCE_BOOL_PROPERTY(Mute, mute, GetMute, SetMute)
// An infinite distance breaks the rolloff curve (inf / inf): refused, the old
// distance kept.
#define TOVIX_SOURCE_DISTANCE(Name, name, getter, setter)                           \
    float AudioSource_Get_Custom_Prop##Name(SourceArg self)                         \
    {                                                                               \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                                    \
        return GetRefOrRaise(self).getter();                                        \
    }                                                                               \
    void AudioSource_Set_Custom_Prop##Name(SourceArg self, float value)             \
    {                                                                               \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                                    \
        RequireFinite("AudioSource." #name, value);                                 \
        GetRefOrRaise(self).setter(value);                                          \
    }
TOVIX_SOURCE_DISTANCE(MinDistance, minDistance, GetMinDistance, SetMinDistance)
TOVIX_SOURCE_DISTANCE(MaxDistance, maxDistance, GetMaxDistance, SetMaxDistance)
#undef TOVIX_SOURCE_DISTANCE
TOVIX_SOURCE_PROPERTY(Pan, pan, float, float, GetPan, SetPan)
TOVIX_SOURCE_PROPERTY(RolloffMode, rolloffMode, int, RolloffMode, GetRolloffMode, SetRolloffMode)
#undef TOVIX_SOURCE_PROPERTY
#undef TOVIX_SOURCE_BOOL_PROPERTY

float AudioSource_Get_Custom_PropPitch(SourceArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_pitch");
    // Written out by hand, with its setter, because a bad pitch is handled differently from the
    // macro properties: it is ignored with a warning.
    return GetRefOrRaise(self).GetPitch();
}

void AudioSource_Set_Custom_PropPitch(SourceArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_pitch");
    // A pitch that is not finite is only warned about and dropped, where other setters raise. A
    // script that sets a bad pitch therefore runs on, with the old pitch in place.
    if (std::isinf(value) || std::isnan(value))
    {
        // GetPtr and not GetRefOrRaise: on this path a source that no longer resolves must not
        // raise either. The warning then carries instance ID 0 instead of the source's.
        AudioSource* source = self.GetPtr();
        DebugStringToFile(std::isinf(value) ? "Attempt to set pitch to infinite value from script ignored!"
                                            : "Attempt to set pitch to NaN value from script ignored!",
                          0, __FILE__, __LINE__, kLogModeWarning, source != nullptr ? source->GetInstanceID() : 0);
        return;
    }
    // Only a finite pitch gets here, and only here does an unresolved source raise.
    GetRefOrRaise(self).SetPitch(value);
}

// Any thread: a script filter on the mixer thread moves its source.
int AudioSource_Get_Custom_PropTimeSamples(SourceArg self)
{
    // No main-thread check, unlike get_time, which reads the position in seconds. Adding one would
    // break the script filters that call this while mixing.
    return int(GetRefOrRaise(self).GetSamplePosition());
}

void AudioSource_Set_Custom_PropTimeSamples(SourceArg self, int value)
{
    // The counterpart for the mixer thread, so it also goes without the check. The value reaches
    // the source as an unsigned sample position, and no range check is made here.
    GetRefOrRaise(self).SetSamplePosition(unsigned(value));
}

MonoObject* AudioSource_Get_Custom_PropClip(SourceArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_clip");
    // The source holds a native clip; the script gets the managed wrapper that stands for it.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetAudioClip());
}

void AudioSource_Set_Custom_PropClip(SourceArg self, ClipArg clip)
{
    TOVIX_BINDING_MAIN_THREAD("set_clip");
    // The two arguments are treated differently: an unresolved source raises, while a clip that
    // does not resolve is passed on as null. That is how a script can take the clip off a source
    // by assigning null.
    GetRefOrRaise(self).SetAudioClip(clip.GetPtr());
}

ScriptingBool AudioSource_Get_Custom_PropIsPlaying(SourceArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isPlaying");
    // Asks for the source's scripting view of playing, a method of its own, and hands the answer
    // on unchanged.
    return GetRefOrRaise(self).IsPlayingScripting();
}

// Retired: the log says what replaces them; the stored members stay.
#define TOVIX_SOURCE_RETIRED(Name, name)                                                                              \
    float AudioSource_Get_Custom_Prop##Name(SourceArg)                                                                \
    {                                                                                                                 \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                                                                      \
        ErrorString(#name " is not supported anymore. Use min-, maxDistance and rolloffMode instead.");              \
        return 0.0f;                                                                                                  \
    }                                                                                                                 \
    void AudioSource_Set_Custom_Prop##Name(SourceArg, float)                                                          \
    {                                                                                                                 \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                                                                      \
        ErrorString(#name " is not supported anymore. Use min-, maxDistance and rolloffMode instead.");              \
    }
// Getters log and return 0, setters log and drop the value. The source argument is unnamed and
// never resolved, so even a destroyed source gets the message and not an exception. The pairs stay
// in the table so that scripts which still use these names find a call to bind to.
TOVIX_SOURCE_RETIRED(MinVolume, minVolume)
TOVIX_SOURCE_RETIRED(MaxVolume, maxVolume)
TOVIX_SOURCE_RETIRED(RolloffFactor, rolloffFactor)
#undef TOVIX_SOURCE_RETIRED

// The delay counts samples at 44.1 kHz; a negative time is a delay from now.
void AudioSource_CUSTOM_Play(SourceArg self, std::uint64_t delay)
{
    TOVIX_BINDING_MAIN_THREAD("Play");
    // Only a nonzero delay is worth the warning, since a plain Play arrives with 0. GetPtr is used
    // for the log so that the message comes out even for a source that does not resolve; the
    // exception follows from the call below.
    if (delay != 0)
    {
        AudioSource* source = self.GetPtr();
        DebugStringToFile("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", 0, __FILE__, __LINE__,
                          kLogModeWarning, source != nullptr ? source->GetInstanceID() : 0);
    }
    // Turns the sample count into negative seconds, the form Play takes for a delay: 44100 becomes
    // -1.0 and 22050 becomes -0.5. The fixed 44100 applies whatever rate the output or the clip
    // has. A count of 0 gives negative zero, which compares equal to 0 and so is no delay.
    GetRefOrRaise(self).Play(double(delay) * (-1.0 / 44100.0));
}

// A NaN or infinite delay or time (a distance over a speed of 0) is refused,
// the source left as it was; a finite one beyond the clock's range stays
// pending (AudioClock.h).
void AudioSource_CUSTOM_PlayDelayed(SourceArg self, float delay)
{
    TOVIX_BINDING_MAIN_THREAD("PlayDelayed");
    RequireFinite("AudioSource.PlayDelayed: delay", delay);
    // The sign is flipped because Play reads a negative number as a delay: 2.5 becomes -2.5. A
    // negative delay has to become 0 first, or -2 would turn into +2 and be taken for a point on
    // the clock.
    GetRefOrRaise(self).Play(delay < 0 ? 0.0 : -double(delay));
}

void AudioSource_CUSTOM_PlayScheduled(SourceArg self, double time)
{
    TOVIX_BINDING_MAIN_THREAD("PlayScheduled");
    RequireFinite("AudioSource.PlayScheduled: time", time);
    // Positive numbers are clock times to Play, so the time keeps its sign. A negative one is
    // raised to 0, as -3 would otherwise mean a delay of three seconds.
    GetRefOrRaise(self).Play(std::max(0.0, time));
}

void AudioSource_CUSTOM_SetScheduledStartTime(SourceArg self, double time)
{
    TOVIX_BINDING_MAIN_THREAD("SetScheduledStartTime");
    // The value is checked before the source is resolved. A NaN is therefore reported as a bad
    // time even if the source is gone, and a refused call has not touched the source.
    RequireFinite("AudioSource.SetScheduledStartTime: time", time);
    GetRefOrRaise(self).SetScheduledStartTime(time);
}

void AudioSource_CUSTOM_SetScheduledEndTime(SourceArg self, double time)
{
    TOVIX_BINDING_MAIN_THREAD("SetScheduledEndTime");
    // Same order as for the start time: the check first, then the source. The end time is passed
    // on without any comparison with the start time.
    RequireFinite("AudioSource.SetScheduledEndTime: time", time);
    GetRefOrRaise(self).SetScheduledEndTime(time);
}

void AudioSource_CUSTOM_Stop(SourceArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Stop");
    GetRefOrRaise(self).Stop(true);
}

void AudioSource_CUSTOM_INTERNAL_CALL_Pause(SourceArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Pause");
    // Reaches the script under the name INTERNAL_CALL_Pause, which the table has to repeat
    // exactly; the function name alone would not connect it.
    GetRefOrRaise(self).Pause();
}

// A clip that does not resolve plays nothing and raises nothing.
void AudioSource_CUSTOM_PlayOneShot(SourceArg self, ClipArg clip, float volumeScale)
{
    TOVIX_BINDING_MAIN_THREAD("PlayOneShot");
    // The clip is looked at first, so an unresolved clip ends the call quietly even when the
    // source would have raised. With a clip in hand, an unresolved source raises as usual.
    AudioClip* shot = clip.GetPtr();
    if (shot == nullptr)
        return;
    // The clip goes in by reference, which is why null had to be ruled out above. The volume scale
    // is passed on without a check or a limit here.
    GetRefOrRaise(self).PlayOneShot(*shot, volumeScale);
}

void AudioSource_CUSTOM_GetOutputDataHelper(SourceArg self, MonoArray* samples, int channel)
{
    TOVIX_BINDING_MAIN_THREAD("GetOutputDataHelper");
    // The same request as the listener's, but answered by this one source instead of the master
    // group. Here an unresolved source raises, where a missing master group is passed over in
    // silence.
    GetRefOrRaise(self).GetOutputData(FloatsOf(samples), FloatCount(samples), channel);
}

void AudioSource_CUSTOM_GetSpectrumDataHelper(SourceArg self, MonoArray* samples, int channel, int window)
{
    TOVIX_BINDING_MAIN_THREAD("GetSpectrumDataHelper");
    // The array's length sets the size of the request and the window is cast from the script's
    // integer, exactly as in the listener's version.
    GetRefOrRaise(self).GetSpectrumData(FloatsOf(samples), FloatCount(samples), channel, FMOD_DSP_FFT_WINDOW(window));
}

// ---- AudioReverbZone

// A NaN or infinite member would reach the mix and, through a reverb's
// feedback, keep it NaN after it is repaired: refused with ArgumentException,
// the old value kept. Finite values are stored as given (stored data is
// clamped on load); the kit's units hold every level to +20 dB, every mix
// to +-10 and delays, times and cutoffs to their ranges, so no finite value
// makes the mix infinite.
inline void CheckAudioValue(const char* member, float value) { RequireFinite(member, value); }
// An integer cannot be NaN or infinite, so there is nothing to check. The overload lets one macro
// serve both types: reverbPreset and the zone's int levels pick this one, the float members the
// checking one.
inline void CheckAudioValue(const char*, int) {}

// For zone values that have a getter and setter of their own. The check stands before the setter,
// so a refused value leaves the zone unchanged. TOVIX_ZONE_MEMBER further down is for values
// written straight into the zone's fields, which then need the range check and the push to the kit
// spelled out.
#define TOVIX_ZONE_ACCESSOR(Name, name, Type, getter, setter)                \
    Type AudioReverbZone_Get_Custom_Prop##Name(ZoneArg self)                \
    {                                                                       \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                            \
        return GetRefOrRaise(self).getter();                                \
    }                                                                       \
    void AudioReverbZone_Set_Custom_Prop##Name(ZoneArg self, Type value)    \
    {                                                                       \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                            \
        CheckAudioValue("AudioReverbZone." #name, value);                   \
        GetRefOrRaise(self).setter(value);                                  \
    }
// The zone's setters take it from here, with no separate VerifyValues or SetFMODValues call in the
// binding. The preset is an int, so it passes the value check unexamined.
TOVIX_ZONE_ACCESSOR(MinDistance, minDistance, float, GetMinDistance, SetMinDistance)
TOVIX_ZONE_ACCESSOR(MaxDistance, maxDistance, float, GetMaxDistance, SetMaxDistance)
TOVIX_ZONE_ACCESSOR(ReverbPreset, reverbPreset, int, GetReverbPreset, SetReverbPreset)
#undef TOVIX_ZONE_ACCESSOR

// The zone's range check runs before its values reach the kit.
#define TOVIX_ZONE_MEMBER(Name, name, Type, member)                         \
    Type AudioReverbZone_Get_Custom_Prop##Name(ZoneArg self)                \
    {                                                                       \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                            \
        return GetRefOrRaise(self).member;                                  \
    }                                                                       \
    void AudioReverbZone_Set_Custom_Prop##Name(ZoneArg self, Type value)    \
    {                                                                       \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                            \
        CheckAudioValue("AudioReverbZone." #name, value);                   \
        AudioReverbZone& zone = GetRefOrRaise(self);                        \
        zone.member = value;                                                \
        zone.VerifyValues();                                                \
        zone.SetFMODValues();                                               \
    }
TOVIX_ZONE_MEMBER(Room, room, int, m_Room)
TOVIX_ZONE_MEMBER(RoomHF, roomHF, int, m_RoomHF)
TOVIX_ZONE_MEMBER(RoomLF, roomLF, int, m_RoomLF)
TOVIX_ZONE_MEMBER(DecayTime, decayTime, float, m_DecayTime)
TOVIX_ZONE_MEMBER(DecayHFRatio, decayHFRatio, float, m_DecayHFRatio)
TOVIX_ZONE_MEMBER(Reflections, reflections, int, m_Reflections)
TOVIX_ZONE_MEMBER(ReflectionsDelay, reflectionsDelay, float, m_ReflectionsDelay)
TOVIX_ZONE_MEMBER(Reverb, reverb, int, m_Reverb)
TOVIX_ZONE_MEMBER(ReverbDelay, reverbDelay, float, m_ReverbDelay)
TOVIX_ZONE_MEMBER(HFReference, HFReference, float, m_HFReference)
TOVIX_ZONE_MEMBER(LFReference, LFReference, float, m_LFReference)
TOVIX_ZONE_MEMBER(RoomRolloffFactor, roomRolloffFactor, float, m_RoomRolloffFactor)
TOVIX_ZONE_MEMBER(Diffusion, diffusion, float, m_Diffusion)
TOVIX_ZONE_MEMBER(Density, density, float, m_Density)
#undef TOVIX_ZONE_MEMBER

// ---- Filters: each setter stores and passes the members to the unit.

#define TOVIX_FILTER_PROPERTY(Class, Arg, Name, name, getter, setter)   \
    float Class##_Get_Custom_Prop##Name(Arg self)                       \
    {                                                                   \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                        \
        return GetRefOrRaise(self).getter();                            \
    }                                                                   \
    void Class##_Set_Custom_Prop##Name(Arg self, float value)           \
    {                                                                   \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                        \
        CheckAudioValue(#Class "." #name, value);                       \
        GetRefOrRaise(self).setter(value);                              \
    }
TOVIX_FILTER_PROPERTY(AudioLowPassFilter, LowPassArg, CutoffFrequency, cutoffFrequency, GetCutoffFrequency, SetCutoffFrequency)
TOVIX_FILTER_PROPERTY(AudioLowPassFilter, LowPassArg, LowpassResonaceQ, lowpassResonaceQ, GetLowpassResonanceQ, SetLowpassResonanceQ)
TOVIX_FILTER_PROPERTY(AudioHighPassFilter, HighPassArg, CutoffFrequency, cutoffFrequency, GetCutoffFrequency, SetCutoffFrequency)
TOVIX_FILTER_PROPERTY(AudioHighPassFilter, HighPassArg, HighpassResonaceQ, highpassResonaceQ, GetHighpassResonanceQ, SetHighpassResonanceQ)
TOVIX_FILTER_PROPERTY(AudioDistortionFilter, DistortionArg, DistortionLevel, distortionLevel, GetDistortionLevel, SetDistortionLevel)
TOVIX_FILTER_PROPERTY(AudioEchoFilter, EchoArg, DecayRatio, decayRatio, GetDecayRatio, SetDecayRatio)
TOVIX_FILTER_PROPERTY(AudioEchoFilter, EchoArg, DryMix, dryMix, GetDryMix, SetDryMix)
TOVIX_FILTER_PROPERTY(AudioEchoFilter, EchoArg, WetMix, wetMix, GetWetMix, SetWetMix)
TOVIX_FILTER_PROPERTY(AudioChorusFilter, ChorusArg, DryMix, dryMix, GetDryMix, SetDryMix)
TOVIX_FILTER_PROPERTY(AudioChorusFilter, ChorusArg, WetMix1, wetMix1, GetWetMix1, SetWetMix1)
TOVIX_FILTER_PROPERTY(AudioChorusFilter, ChorusArg, WetMix2, wetMix2, GetWetMix2, SetWetMix2)
TOVIX_FILTER_PROPERTY(AudioChorusFilter, ChorusArg, WetMix3, wetMix3, GetWetMix3, SetWetMix3)
TOVIX_FILTER_PROPERTY(AudioChorusFilter, ChorusArg, Delay, delay, GetDelay, SetDelay)
TOVIX_FILTER_PROPERTY(AudioChorusFilter, ChorusArg, Rate, rate, GetRate, SetRate)
TOVIX_FILTER_PROPERTY(AudioChorusFilter, ChorusArg, Depth, depth, GetDepth, SetDepth)
#undef TOVIX_FILTER_PROPERTY

// The delay is whole milliseconds: truncated toward zero, low 32 bits kept.
float AudioEchoFilter_Get_Custom_PropDelay(EchoArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_delay");
    // The delay is written out apart from the other echo properties because the filter keeps it as
    // a whole number while the script's property is a float.
    return float(GetRefOrRaise(self).GetDelay());
}

void AudioEchoFilter_Set_Custom_PropDelay(EchoArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_delay");
    // Converting a float outside the 64-bit range, or a NaN, to an integer is undefined in C++, so
    // such values become 0 first; the limit lies just under 2 to the power 63. Unlike the other
    // echo properties this raises nothing: 350.9 is stored as 350, and NaN as 0.
    const long long whole = std::isfinite(value) && std::fabs(value) < 9.2e18f ? (long long)value : 0;
    // Going through the unsigned 64-bit type makes the narrowing well defined: it keeps the value
    // modulo 4294967296. So 6442450944 becomes 2147483648, and -1.5, cut to -1 above, becomes
    // 4294967295.
    GetRefOrRaise(self).SetDelay(std::uint32_t(std::uint64_t(whole)));
}

// The chorus has no feedback: nothing is resolved, nothing is stored.
float AudioChorusFilter_Get_Custom_PropFeedback(ChorusArg)
{
    // The thread check is all that is left of the usual pattern, so a call from another thread is
    // still treated like any other property's.
    TOVIX_BINDING_MAIN_THREAD("get_feedback");
    return 0.0f;
}

void AudioChorusFilter_Set_Custom_PropFeedback(ChorusArg, float)
{
    // Accepts a value and drops it. The function has to exist because the table's property macro
    // names both a getter and a setter.
    TOVIX_BINDING_MAIN_THREAD("set_feedback");
}

int AudioReverbFilter_Get_Custom_PropReverbPreset(ReverbArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_reverbPreset");
    // Returns the stored number, which need not select a row: 27 stands for the filter's own
    // values.
    return GetRefOrRaise(self).GetReverbPreset();
}

void AudioReverbFilter_Set_Custom_PropReverbPreset(ReverbArg self, int preset)
{
    TOVIX_BINDING_MAIN_THREAD("set_reverbPreset");
    // Passed on without a range check, because numbers outside 0 to 26 have a meaning: no preset
    // row applies and the filter's own values count.
    GetRefOrRaise(self).SetReverbPreset(preset);
}

// Writes the field directly and then calls Update, in that order, so that the unit receives the
// new value. The check comes before both: a NaN or infinity is refused with the old value still in
// the field. Each assignment from script causes one Update, so setting five members runs it five
// times.
#define TOVIX_REVERB_MEMBER(Name, name, member)                         \
    float AudioReverbFilter_Get_Custom_Prop##Name(ReverbArg self)       \
    {                                                                   \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                        \
        return GetRefOrRaise(self).member;                              \
    }                                                                   \
    void AudioReverbFilter_Set_Custom_Prop##Name(ReverbArg self, float value) \
    {                                                                   \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                        \
        CheckAudioValue("AudioReverbFilter." #name, value);             \
        AudioReverbFilter& filter = GetRefOrRaise(self);                \
        filter.member = value;                                          \
        filter.Update();                                                \
    }
// The first name forms the C++ function and the second the text of the thread check. Their
// spellings differ irregularly, as in HfReference with hfReference but LFReference with
// lFReference, and the rows of the table have to use the same pairs.
TOVIX_REVERB_MEMBER(DryLevel, dryLevel, m_DryLevel)
TOVIX_REVERB_MEMBER(Room, room, m_Room)
TOVIX_REVERB_MEMBER(RoomHF, roomHF, m_RoomHF)
TOVIX_REVERB_MEMBER(RoomRolloff, roomRolloff, m_RoomRolloff)
TOVIX_REVERB_MEMBER(DecayTime, decayTime, m_DecayTime)
TOVIX_REVERB_MEMBER(DecayHFRatio, decayHFRatio, m_DecayHFRatio)
TOVIX_REVERB_MEMBER(ReflectionsLevel, reflectionsLevel, m_ReflectionsLevel)
TOVIX_REVERB_MEMBER(ReflectionsDelay, reflectionsDelay, m_ReflectionsDelay)
TOVIX_REVERB_MEMBER(ReverbLevel, reverbLevel, m_ReverbLevel)
TOVIX_REVERB_MEMBER(ReverbDelay, reverbDelay, m_ReverbDelay)
TOVIX_REVERB_MEMBER(Diffusion, diffusion, m_Diffusion)
TOVIX_REVERB_MEMBER(Density, density, m_Density)
TOVIX_REVERB_MEMBER(HfReference, hfReference, m_HFReference)
TOVIX_REVERB_MEMBER(RoomLF, roomLF, m_RoomLF)
TOVIX_REVERB_MEMBER(LFReference, lFReference, m_LFReference)
#undef TOVIX_REVERB_MEMBER

// ---- Microphone: a device name selects a driver (unknown names driver 0).

int DriverOf(ICallString deviceName)
{
    // Shared by all Microphone calls that take a device name. Each of them tests for the manager
    // before coming here, so the 0 for a missing manager is a fallback they do not rely on.
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetMicrophoneDeviceIDFromName(deviceName.AsUTF8()) : 0;
}

MonoObject* Microphone_CUSTOM_Start(ICallString deviceName, ScriptingBool loop, int lengthSec, int frequency)
{
    TOVIX_BINDING_MAIN_THREAD("Start");
    AudioManager* manager = GetAudioManagerPtr();
    // Returns a null clip to the script when there is no manager, without an exception or a log
    // entry.
    if (manager == nullptr)
        return nullptr;
    // The name is resolved to a driver number first, as recording is started, ended and queried by
    // number. A misspelled name therefore records from driver 0 and does not fail.
    const int driver = DriverOf(deviceName);
    // StartRecord's result is followed through its instance ID and a PPtr, which looks the object
    // up again and yields a plain Object pointer for the wrapper call.
    Object* clip = PPtr<Object>(manager->StartRecord(driver, loop != 0, lengthSec, frequency).GetInstanceID());
    return Scripting::ScriptingWrapperFor(clip);
}

void Microphone_CUSTOM_End(ICallString deviceName)
{
    TOVIX_BINDING_MAIN_THREAD("End");
    // Resolves the name anew, so End has to be given the same device name as Start to reach the
    // same driver.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->EndRecord(DriverOf(deviceName));
}

MonoArray* Microphone_Get_Custom_PropDevices()
{
    TOVIX_BINDING_MAIN_THREAD("get_devices");
    AudioManager* manager = GetAudioManagerPtr();
    // Without a manager the list is empty, so the script gets an array of length 0 and not null,
    // and can loop over it without a test.
    const std::vector<std::string> names = manager != nullptr ? manager->GetRecordDevices() : std::vector<std::string>();
    // The managed array is created at its full length from the string class, then filled by index
    // in the manager's order.
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().string, sizeof(MonoString*), names.size());
    // The elements are managed references, so each new string is stored through the scripting
    // helper instead of being written into the array's memory directly.
    for (size_t i = 0; i < names.size(); ++i)
        Scripting::SetScriptingArrayStringElementImpl(array, int(i), scripting_string_new(names[i].c_str()));
    return array;
}

ScriptingBool Microphone_CUSTOM_IsRecording(ICallString deviceName)
{
    TOVIX_BINDING_MAIN_THREAD("IsRecording");
    AudioManager* manager = GetAudioManagerPtr();
    // The short circuit keeps the device lookup from running without a manager; the answer is then
    // false.
    return manager != nullptr && manager->IsRecording(DriverOf(deviceName));
}

// Any thread: the device map is kept under the manager's lock.
int Microphone_CUSTOM_GetPosition(ICallString deviceName)
{
    // Called from script filters as well, so it carries no main-thread check. Both the name lookup
    // and the position query run on the calling thread. Without a manager the position is 0.
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? int(manager->GetRecordPosition(DriverOf(deviceName))) : 0;
}

void Microphone_CUSTOM_GetDeviceCaps(ICallString deviceName, int* minFreq, int* maxFreq)
{
    TOVIX_BINDING_MAIN_THREAD("GetDeviceCaps");
    // The results go out through the two pointers. Without a manager neither is written, so the
    // script keeps whatever it had put there.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetDeviceCaps(DriverOf(deviceName), minFreq, maxFreq);
}

// Makes two rows from one property: AudioSource, pitch and Pitch give
// TovixEngine.AudioSource::get_pitch and set_pitch with their two functions. A wrong Name does not
// compile, as no such function exists. A wrong name does compile, because it only ends up inside a
// string, and the managed property would then find no native function.
#define TOVIX_AUDIO_PROPERTY(X, Class, name, Name) \
    X("TovixEngine." #Class "::get_" #name, Class##_Get_Custom_Prop##Name) \
    X("TovixEngine." #Class "::set_" #name, Class##_Set_Custom_Prop##Name)

// The single list of every call that is registered. X is a macro handed in by the user of the
// list, so each row, a managed name with its function, can be expanded in more than one way
// without being written twice. Properties without a setter, such as get_length and get_isPlaying,
// have a plain row. A new binding needs its function above and its row here; a function without a
// row cannot be reached from script.
#define TOVIX_AUDIO_ICALLS(X)                                                                         \
    X("TovixEngine.AudioSettings::get_driverCaps", AudioSettings_Get_Custom_PropDriverCaps)           \
    TOVIX_AUDIO_PROPERTY(X, AudioSettings, speakerMode, SpeakerMode)                                  \
    X("TovixEngine.AudioSettings::get_dspTime", AudioSettings_Get_Custom_PropDspTime)                 \
    TOVIX_AUDIO_PROPERTY(X, AudioSettings, outputSampleRate, OutputSampleRate)                        \
    X("TovixEngine.AudioSettings::SetDSPBufferSize", AudioSettings_CUSTOM_SetDSPBufferSize)           \
    X("TovixEngine.AudioSettings::GetDSPBufferSize", AudioSettings_CUSTOM_GetDSPBufferSize)           \
    X("TovixEngine.AudioClip::get_length", AudioClip_Get_Custom_PropLength)                           \
    X("TovixEngine.AudioClip::get_samples", AudioClip_Get_Custom_PropSamples)                         \
    X("TovixEngine.AudioClip::get_channels", AudioClip_Get_Custom_PropChannels)                       \
    X("TovixEngine.AudioClip::get_frequency", AudioClip_Get_Custom_PropFrequency)                     \
    X("TovixEngine.AudioClip::get_isReadyToPlay", AudioClip_Get_Custom_PropIsReadyToPlay)             \
    X("TovixEngine.AudioClip::GetData", AudioClip_CUSTOM_GetData)                                     \
    X("TovixEngine.AudioClip::SetData", AudioClip_CUSTOM_SetData)                                     \
    X("TovixEngine.AudioClip::Construct_Internal", AudioClip_CUSTOM_Construct_Internal)               \
    X("TovixEngine.AudioClip::Init_Internal", AudioClip_CUSTOM_Init_Internal)                         \
    TOVIX_AUDIO_PROPERTY(X, AudioListener, volume, Volume)                                            \
    TOVIX_AUDIO_PROPERTY(X, AudioListener, pause, Pause)                                              \
    TOVIX_AUDIO_PROPERTY(X, AudioListener, velocityUpdateMode, VelocityUpdateMode)                    \
    X("TovixEngine.AudioListener::GetOutputDataHelper", AudioListener_CUSTOM_GetOutputDataHelper)     \
    X("TovixEngine.AudioListener::GetSpectrumDataHelper", AudioListener_CUSTOM_GetSpectrumDataHelper) \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, volume, Volume)                                              \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, pitch, Pitch)                                                \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, time, Time)                                                  \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, timeSamples, TimeSamples)                                    \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, clip, Clip)                                                  \
    X("TovixEngine.AudioSource::get_isPlaying", AudioSource_Get_Custom_PropIsPlaying)                 \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, loop, Loop)                                                  \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, ignoreListenerVolume, IgnoreListenerVolume)                  \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, playOnAwake, PlayOnAwake)                                    \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, ignoreListenerPause, IgnoreListenerPause)                    \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, velocityUpdateMode, VelocityUpdateMode)                      \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, panLevel, PanLevel)                                          \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, bypassEffects, BypassEffects)                                \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, bypassListenerEffects, BypassListenerEffects)                \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, bypassReverbZones, BypassReverbZones)                        \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, dopplerLevel, DopplerLevel)                                  \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, spread, Spread)                                              \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, priority, Priority)                                          \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, mute, Mute)                                                  \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, minDistance, MinDistance)                                    \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, maxDistance, MaxDistance)                                    \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, pan, Pan)                                                    \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, rolloffMode, RolloffMode)                                    \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, minVolume, MinVolume)                                        \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, maxVolume, MaxVolume)                                        \
    TOVIX_AUDIO_PROPERTY(X, AudioSource, rolloffFactor, RolloffFactor)                                \
    X("TovixEngine.AudioSource::Play", AudioSource_CUSTOM_Play)                                       \
    X("TovixEngine.AudioSource::PlayDelayed", AudioSource_CUSTOM_PlayDelayed)                         \
    X("TovixEngine.AudioSource::PlayScheduled", AudioSource_CUSTOM_PlayScheduled)                     \
    X("TovixEngine.AudioSource::SetScheduledStartTime", AudioSource_CUSTOM_SetScheduledStartTime)     \
    X("TovixEngine.AudioSource::SetScheduledEndTime", AudioSource_CUSTOM_SetScheduledEndTime)         \
    X("TovixEngine.AudioSource::Stop", AudioSource_CUSTOM_Stop)                                       \
    X("TovixEngine.AudioSource::INTERNAL_CALL_Pause", AudioSource_CUSTOM_INTERNAL_CALL_Pause)         \
    X("TovixEngine.AudioSource::PlayOneShot", AudioSource_CUSTOM_PlayOneShot)                         \
    X("TovixEngine.AudioSource::GetOutputDataHelper", AudioSource_CUSTOM_GetOutputDataHelper)         \
    X("TovixEngine.AudioSource::GetSpectrumDataHelper", AudioSource_CUSTOM_GetSpectrumDataHelper)     \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, minDistance, MinDistance)                                \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, maxDistance, MaxDistance)                                \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, reverbPreset, ReverbPreset)                              \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, room, Room)                                              \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, roomHF, RoomHF)                                          \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, roomLF, RoomLF)                                          \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, decayTime, DecayTime)                                    \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, decayHFRatio, DecayHFRatio)                              \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, reflections, Reflections)                                \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, reflectionsDelay, ReflectionsDelay)                      \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, reverb, Reverb)                                          \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, reverbDelay, ReverbDelay)                                \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, HFReference, HFReference)                                \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, LFReference, LFReference)                                \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, roomRolloffFactor, RoomRolloffFactor)                    \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, diffusion, Diffusion)                                    \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbZone, density, Density)                                        \
    TOVIX_AUDIO_PROPERTY(X, AudioLowPassFilter, cutoffFrequency, CutoffFrequency)                     \
    TOVIX_AUDIO_PROPERTY(X, AudioLowPassFilter, lowpassResonaceQ, LowpassResonaceQ)                   \
    TOVIX_AUDIO_PROPERTY(X, AudioHighPassFilter, cutoffFrequency, CutoffFrequency)                    \
    TOVIX_AUDIO_PROPERTY(X, AudioHighPassFilter, highpassResonaceQ, HighpassResonaceQ)                \
    TOVIX_AUDIO_PROPERTY(X, AudioDistortionFilter, distortionLevel, DistortionLevel)                  \
    TOVIX_AUDIO_PROPERTY(X, AudioEchoFilter, delay, Delay)                                            \
    TOVIX_AUDIO_PROPERTY(X, AudioEchoFilter, decayRatio, DecayRatio)                                  \
    TOVIX_AUDIO_PROPERTY(X, AudioEchoFilter, dryMix, DryMix)                                          \
    TOVIX_AUDIO_PROPERTY(X, AudioEchoFilter, wetMix, WetMix)                                          \
    TOVIX_AUDIO_PROPERTY(X, AudioChorusFilter, dryMix, DryMix)                                        \
    TOVIX_AUDIO_PROPERTY(X, AudioChorusFilter, wetMix1, WetMix1)                                      \
    TOVIX_AUDIO_PROPERTY(X, AudioChorusFilter, wetMix2, WetMix2)                                      \
    TOVIX_AUDIO_PROPERTY(X, AudioChorusFilter, wetMix3, WetMix3)                                      \
    TOVIX_AUDIO_PROPERTY(X, AudioChorusFilter, delay, Delay)                                          \
    TOVIX_AUDIO_PROPERTY(X, AudioChorusFilter, rate, Rate)                                            \
    TOVIX_AUDIO_PROPERTY(X, AudioChorusFilter, depth, Depth)                                          \
    TOVIX_AUDIO_PROPERTY(X, AudioChorusFilter, feedback, Feedback)                                    \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, reverbPreset, ReverbPreset)                            \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, dryLevel, DryLevel)                                    \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, room, Room)                                            \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, roomHF, RoomHF)                                        \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, roomRolloff, RoomRolloff)                              \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, decayTime, DecayTime)                                  \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, decayHFRatio, DecayHFRatio)                            \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, reflectionsLevel, ReflectionsLevel)                    \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, reflectionsDelay, ReflectionsDelay)                    \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, reverbLevel, ReverbLevel)                              \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, reverbDelay, ReverbDelay)                              \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, diffusion, Diffusion)                                  \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, density, Density)                                      \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, hfReference, HfReference)                              \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, roomLF, RoomLF)                                        \
    TOVIX_AUDIO_PROPERTY(X, AudioReverbFilter, lFReference, LFReference)                              \
    X("TovixEngine.Microphone::Start", Microphone_CUSTOM_Start)                                       \
    X("TovixEngine.Microphone::End", Microphone_CUSTOM_End)                                           \
    X("TovixEngine.Microphone::get_devices", Microphone_Get_Custom_PropDevices)                       \
    X("TovixEngine.Microphone::IsRecording", Microphone_CUSTOM_IsRecording)                           \
    X("TovixEngine.Microphone::GetPosition", Microphone_CUSTOM_GetPosition)                           \
    X("TovixEngine.Microphone::GetDeviceCaps", Microphone_CUSTOM_GetDeviceCaps)

// Expands the list into the names and functions used below, RegisterAudioBindingsTable and
// s_AudioBindings_IcallNames, both built from the first argument. It must come after all the
// binding functions, since the rows refer to them. Being inside the unnamed namespace, the results
// are visible in this file only, which is why the two functions below exist.
TOVIX_ICALL_TABLES(AudioBindings, TOVIX_AUDIO_ICALLS)
} // namespace

// The entry point for the audio module. The rows become known to the managed runtime here, so this
// has to run before a script makes its first audio call.
void ExportAudioBindings()
{
    RegisterAudioBindingsTable();
}

// For tests: the registration table as the module enters it.
const char* const* GetAudioBindingNames()
{
    // Hands out the table's own array of names, not a copy, so the caller must not free it.
    // Because it comes from the same list as the registration, a test sees exactly the names that
    // are registered.
    return s_AudioBindings_IcallNames;
}
