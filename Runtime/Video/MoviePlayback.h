#pragma once
// Decodes one Ogg movie (at most one Theora and one Vorbis stream) from bytes
// in memory or from a download still arriving: Vorbis into 16-bit PCM blocks
// for the movie's audio clip, Theora into pictures converted into the target
// texture's buffer when due. Video follows the played audio when an audio
// source plays the clip, else a clock. Main thread.

#include "External/FMOD/FMODKit.h"

#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>

#include <cstdint>

class AudioClip;
class BaseVideoTexture;
class WWW;

// The comment of match number `count` (0-based) whose tag equals `tag`
// exactly, case included; null when there is none. (libvorbis's own lookup
// ignores case.)
const char* MovieCommentQuery(const vorbis_comment* comments, const char* tag, int count);

class MoviePlayback
{
public:
    enum { kAudioBufferBytes = 16384, kMinimumDownloadBytes = 16384, kChunkBytes = 4096 };
    // The frames the sound track's stream decodes ahead of the mixer.
    enum { kSoundDecodeFrames = 4096 };

    MoviePlayback();
    ~MoviePlayback();
    MoviePlayback(const MoviePlayback&) = delete;
    MoviePlayback& operator=(const MoviePlayback&) = delete;

    bool LoadMovieData(const std::uint8_t* data, long size);
    bool LoadMovieData(WWW* download);
    void ChangeMovieData(const std::uint8_t* data, long size)
    {
        m_Data = data;
        m_DataSize = std::int32_t(size);
    }

    bool MovieHasAudio() const { return m_VorbisInitialized; }
    bool MovieHasVideo() const { return m_TheoraInitialized; }
    int GetMovieWidth() const;
    int GetMovieHeight() const;
    int GetMovieAudioRate() const;
    int GetMovieAudioChannelCount() const;
    int GetMovieBitrate() const;
    double GetMovieTime(bool useAudio);

    void Play();
    void Pause();
    void PauseAudio();
    void Stop();
    void Rewind();
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    bool IsPlaying() const { return m_IsPlaying; }
    void SetAudioChannel(FMOD::Channel* channel);
    FMOD::Channel* GetAudioChannel() const { return m_AudioChannel; }

    bool Update();
    bool MovieStreamImage();

    float GetMovieDuration() const { return m_Duration; }
    void SetMovieDuration(float seconds) { m_Duration = seconds; }
    void SetMovieTexture(BaseVideoTexture* texture) { m_Texture = texture; }
    void SetMovieAudioClip(AudioClip* clip) { m_Clip = clip; }
    AudioClip* GetMovieAudioClip() const { return m_Clip; }
    WWW* GetDataStream() const { return m_DataStream; }
    std::int32_t GetDataPosition() const { return m_DataPosition; }
    bool DidReachEndOfData() const { return m_NoMoreData; }
    bool IsPlaybackStarted() const { return m_PlaybackStarted; }

    // Test hook: the real-time clock the movie clock reads (null restores
    // the time manager's).
    static void SetRealtimeSourceForTests(double (*source)());

private:
    bool InitStreams(int& theoraHeaders, int& vorbisHeaders);
    // False, with an error naming the movie, for frames above the largest texture.
    bool FrameSizeFits() const;
    void Cleanup();
    int ReadBufferIntoOggStream();
    void QueueOggPageIntoStream();
    bool DecodeAudio(bool audioPlaying);
    void PresentPicture();

    ogg_sync_state m_SyncState;
    ogg_page m_Page;
    ogg_stream_state m_TheoraStream;
    theora_info m_TheoraInfo;
    theora_comment m_TheoraComment;
    theora_state m_TheoraState;
    ogg_stream_state m_VorbisStream;
    vorbis_info m_VorbisInfo;
    vorbis_comment m_VorbisComment;
    vorbis_dsp_state m_VorbisDSP;
    vorbis_block m_VorbisBlock;
    bool m_PlaybackStarted = false;
    bool m_VideoBufferReady = false;
    double m_VideoBufferTime = 0;
    int m_AudioBufferFill = 0;
    bool m_AudioBufferReady = false;
    std::int16_t* m_AudioBuffer = nullptr;
    std::int64_t m_AudioBufferGranulePos = -1;
    double m_AudioBufferTime = 0;
    // Decoded bytes not yet heard at m_AudioBufferTime, before the kit's own
    // buffer: the block being filled and the clip's queue.
    int m_AudioHeldBytes = 0;
    bool m_NoMoreData = false;
    const std::uint8_t* m_Data = nullptr;
    std::int32_t m_DataSize = 0;
    std::int32_t m_DataPosition = 0;
    double m_StartTime = 0;
    double m_LastMovieTime = 0;
    bool m_IsPlaying = false;
    bool m_Loop = false;
    bool m_Initialized = false;
    bool m_VorbisInitialized = false;
    bool m_VorbisStreamFound = false;
    bool m_TheoraInitialized = false;
    bool m_TheoraStreamFound = false;
    float m_Duration = -1;
    BaseVideoTexture* m_Texture = nullptr;
    AudioClip* m_Clip = nullptr;
    WWW* m_DataStream = nullptr;
    FMOD::Channel* m_AudioChannel = nullptr;
};
