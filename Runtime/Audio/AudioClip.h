#pragma once
// The sound asset: the encoded bytes as the authoring tool stored them (Ogg
// Vorbis, MPEG, WAV, AIFF, a tracker module or raw PCM), turned into a kit
// sound through the audio manager. A clip can also read a download while or
// after it arrives, or play a movie's decoded sound through a PCM queue.
// Main thread, except the kit callbacks (stream thread) and LoadSound, which
// may run on the loading thread.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Threads/Mutex.h"

#include "External/FMOD/FMODKit.h"

#include <cstdint>
#include <utility>
#include <vector>

class WWW;
class MoviePlayback;
class AudioSource;

class AudioClip : public NamedObject
{
    REGISTER_DERIVED_CLASS(AudioClip, NamedObject)
public:
    static void InitializeClass() {}
    static void CleanupClass() {}

    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>&) override;
    void VirtualRedirectTransfer(RemapPPtrTransfer&) override;
    void VirtualRedirectTransfer(ProxyTransfer&) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<true>&) override;
    void VirtualRedirectTransfer(SafeBinaryRead&) override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;

    // Creation and loading.
    bool LoadSound();
    FMOD::Sound* CreateSound();
    FMOD_MODE GetMode() const;
    bool InitStream(WWW* download, MoviePlayback* movie, bool stream, bool compressed, FMOD_SOUND_TYPE type);
    bool SetAudioData(const std::uint8_t* bytes, std::uint32_t size, bool threeD, bool hardware, int streamMode, bool external,
                      FMOD_SOUND_TYPE type, FMOD_SOUND_FORMAT format);
    void Reload();
    void Cleanup();
    void ReleaseSound();
    static FMOD_SOUND_TYPE GetFormatFromExtension(const std::string& extension);
    static bool IsFormatSupportedByPlatform(const std::string& extension);

    // Playing.
    bool ReadyToPlay();
    FMOD::Channel* CreateChannel(AudioSource* source);
    FMOD::Channel* GetCachedChannel();
    void Set3D(bool threeD);

    // Properties.
    int GetChannelCount() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    int GetBitRate() const { return m_BitsPerSample * m_Frequency; }
    unsigned GetLength() const;
    float GetLengthSec() const;
    unsigned GetSampleCount() const;
    bool GetSoundProps();
    unsigned GetSoundSize() const;
    bool IsFMODStream() const;
    bool IsOggCompressible() const;
    const std::vector<std::uint8_t>& GetAudioData() const { return m_AudioData; }
    FMOD::Sound* GetSound() const { return m_Sound; }
    FMOD_OPENSTATE GetOpenState() const { return m_OpenState; }
    int GetType() const { return m_Type; }
    int GetFormat() const { return m_Format; }
    int GetStreamMode() const { return m_Stream; }
    bool Is3D() const { return m_3D; }
    const StreamingInfo& GetStreamingInfo() const { return m_StreamData; }
    size_t GetCachedSoundCount() const { return m_CachedSounds.size(); }

    // The movie PCM queue (movie decoding produces, the stream thread consumes).
    // The movie whose sound track this clip plays; a movie sets the clip's
    // format from its audio track, the sound is made at the next ReadyToPlay.
    void SetMoviePlayback(MoviePlayback* movie);
    MoviePlayback* GetMoviePlayback() const { return m_MoviePlayback; }
    bool QueueAudioData(const void* bytes, std::uint32_t count);
    bool GetQueuedAudioData(void* destination, std::uint32_t count);
    size_t GetQueuedAudioBytes();
    void ClearQueue();

    // Kit callbacks: the download's file callbacks and the movie sound's reader.
    static FMOD_RESULT WWWOpen(const char* name, int unicode, unsigned* filesize, void** handle, void** userdata);
    static FMOD_RESULT WWWClose(void* handle, void* userdata);
    static FMOD_RESULT WWWRead(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread, void* userdata);
    static FMOD_RESULT WWWSeek(void* handle, unsigned pos, void* userdata);
    static FMOD_RESULT pcmread(FMOD::Sound* sound, void* data, unsigned datalen);

    // Script-generated clips (AudioClipScript.cpp): the kit asks the clip's
    // managed object for samples (stream thread, or the creating thread for a
    // clip that is not streamed).
    bool CreateUserSound(const std::string& name, std::uint32_t lengthSamples, short channels, std::uint32_t frequency, bool threeD,
                         bool stream);
    void CreateScriptCallback();
    static FMOD_RESULT ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned datalen);
    static FMOD_RESULT ScriptPCMSetPositionCallback(FMOD::Sound* sound, int subsound, unsigned position, FMOD_TIMEUNIT postype);
    bool IsUserGenerated() const { return m_UserGenerated; }
    // Decoded samples of a clip held as a sample, as interleaved floats.
    void SetData(const float* samples, std::uint32_t frames, std::uint32_t offset);
    void GetData(float* samples, std::uint32_t frames, std::uint32_t offset) const;
    // Adopts a sound made elsewhere (a recording), reading its properties.
    void InitWSound(FMOD::Sound* sound);

    static int s_AudioClipCount;
    // Every live clip, for the kit's shutdown and restart: a clip unlinks
    // itself when destroyed, so the list never holds a freed clip (a search
    // of the object registry may, while objects are being unloaded).
    static void ForEachLiveClip(void (*visit)(AudioClip&));

    // Stored fields.
    int m_Frequency = 0;
    int m_Type = FMOD_SOUND_TYPE_UNKNOWN;
    int m_Format = FMOD_SOUND_FORMAT_NONE;
    int m_Channels = 0;
    bool m_3D = true;
    bool m_UseHardware = false;
    int m_BitsPerSample = 0;
    std::vector<std::uint8_t> m_AudioData;
    int m_Stream = 0;

private:
    template<class TransferFunction> void TransferLegacy(TransferFunction& transfer);
    void ReadLegacyVersion12(int oldFormat, bool otherByteOrder, bool decompressOnLoad);
    void ReadSoundProps(FMOD::Sound* sound);
    FMOD::Sound* CreateUserGeneratedSound();

    std::vector<std::uint8_t> m_AudioQueue;
    Mutex m_AudioQueueMutex;
    StreamingInfo m_StreamData;
    bool m_UserGenerated = false;
    std::uint32_t m_UserLengthSamples = 0;
    bool m_UserIsStream = true;
    WWW* m_WWW = nullptr;
    bool m_ExternalStream = false;
    MoviePlayback* m_MoviePlayback = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    FMOD_OPENSTATE m_OpenState = FMOD_OPENSTATE_CONNECTING;
    std::vector<std::pair<FMOD::Sound*, FMOD::Channel*>> m_CachedSounds;
    bool m_WWWStream = false;
    bool m_WWWCompressed = false;
    // The managed domain and methods the PCM callbacks call.
    MonoDomain* m_ScriptDomain = nullptr;
    MonoMethod* m_PCMReaderMethod = nullptr;
    MonoMethod* m_PCMSetPositionMethod = nullptr;
};

// A movie's sound track in whole units (frames, samples or bytes) from its
// stored duration and a per-second count: 0 for a negative or NaN duration,
// at most the kit's 32-bit range, where a duration of 1e30 overflowed the
// conversion.
unsigned MovieTrackUnits(float seconds, double perSecond);
