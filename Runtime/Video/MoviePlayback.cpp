/*
 * Plays an Ogg movie by moving bytes in chunks through one synchroniser into a packet queue per
 * stream, and from there into one PCM block and one waiting picture. Loading finds the streams,
 * reads their headers and sets up the decoders; each Update then decodes until a picture is shown
 * or nothing more can be done. A picture is shown when the movie clock reaches its time, and that
 * clock follows the decoded audio while sound plays. The found and initialized flags tell Cleanup
 * what to free. Rewinding, and so looping, is a complete reload from the first byte.
 */
#include "Runtime/Video/MoviePlayback.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Export/WWW/WWW.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Video/BaseVideoTexture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
double (*sRealtimeSource)() = nullptr;

double Realtime()
{
    if (sRealtimeSource != nullptr)
        return sRealtimeSource();
    if (TimeManager* time = GetTimeManagerPtr())
        return time->GetRealtime();
    // Set on the first call that gets this far, so this fallback clock starts near zero.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double FrameTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

int CaptureFramerate()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCaptureFramerate() : 0;
}

// One-shot channels carry a tagged record, not a source (low bit set).
AudioSource* SourceOfChannel(FMOD::Channel* channel)
{
    void* user = nullptr;
    if (channel->getUserData(&user) != FMOD_OK || user == nullptr)
        return nullptr;
    // Alignment keeps bit 0 of an AudioSource address clear, which leaves it free to mark the
    // other kind of record.
    if ((reinterpret_cast<std::uintptr_t>(user) & 1) != 0)
        return nullptr;
    return static_cast<AudioSource*>(user);
}

// Leaves the duration alone when the text is null or does not start with a number. Loading reads
// the Theora tag first and the Vorbis tag second, so a number in the latter wins. "12.5s" gives
// 12.5.
void ParseDuration(const char* text, float& duration)
{
    float value = 0;
    if (text != nullptr && std::sscanf(text, "%f", &value) == 1)
        duration = value;
}
} // namespace

const char* MovieCommentQuery(const vorbis_comment* comments, const char* tag, int count)
{
    if (comments == nullptr || tag == nullptr)
        return nullptr;
    const std::string key = std::string(tag) + "=";
    int found = 0;
    for (int i = 0; i < comments->comments; ++i)
    {
        const char* text = comments->user_comments[i];
        const int length = comments->comment_lengths != nullptr ? comments->comment_lengths[i] : 0;
        // The length is tested first so that memcmp does not read past a short comment. The key
        // includes the "=", so "DURATION" does not match "DURATIONX=5". Without a length array
        // every comment counts as empty and is skipped.
        if (text == nullptr || length < int(key.size()) || std::memcmp(text, key.data(), key.size()) != 0)
            continue;
        // The result points into the comment's own storage and lives only as long as that does.
        if (found == count)
            return text + key.size();
        ++found;
    }
    return nullptr;
}

void MoviePlayback::SetRealtimeSourceForTests(double (*source)())
{
    sRealtimeSource = source;
}

MoviePlayback::MoviePlayback()
{
    std::memset(&m_Page, 0, sizeof(m_Page));
    std::memset(&m_TheoraStream, 0, sizeof(m_TheoraStream));
    std::memset(&m_TheoraInfo, 0, sizeof(m_TheoraInfo));
    std::memset(&m_TheoraComment, 0, sizeof(m_TheoraComment));
    std::memset(&m_TheoraState, 0, sizeof(m_TheoraState));
    std::memset(&m_VorbisStream, 0, sizeof(m_VorbisStream));
    std::memset(&m_VorbisInfo, 0, sizeof(m_VorbisInfo));
    std::memset(&m_VorbisComment, 0, sizeof(m_VorbisComment));
    std::memset(&m_VorbisDSP, 0, sizeof(m_VorbisDSP));
    std::memset(&m_VorbisBlock, 0, sizeof(m_VorbisBlock));
    m_AudioBuffer = static_cast<std::int16_t*>(TOVIX_MALLOC_ALIGNED(kMemAudioData, kAudioBufferBytes, 16));
    // The synchroniser and the PCM block live as long as the object. Loads only reset the
    // synchroniser, while Cleanup frees the state that belongs to one movie.
    ogg_sync_init(&m_SyncState);
}

MoviePlayback::~MoviePlayback()
{
    Cleanup();
    // The clip may have been given another player since, and that link must survive.
    if (m_Clip != nullptr && m_Clip->GetMoviePlayback() == this)
        m_Clip->SetMoviePlayback(nullptr);
    TOVIX_FREE(kMemAudioData, m_AudioBuffer);
    ogg_sync_clear(&m_SyncState);
    // Gives back the reference that LoadMovieData took on the download.
    if (m_DataStream != nullptr)
        m_DataStream->Release();
}

bool MoviePlayback::FrameSizeFits() const
{
    const int largest = BaseVideoTexture::GetLargestVideoSide();
    // The coded frame is the picture rounded up to whole 16-pixel blocks.
    const std::uint32_t coded = (std::uint32_t(largest) + 15u) & ~15u;
    const theora_info& info = m_TheoraInfo;
    // The visible size is held to the texture limit itself, the coded size to the limit rounded
    // up. With a limit of 1000, (1000 + 15) & ~15 = 1008, so a movie 1000 pixels high and coded as
    // 1008 still passes.
    if (info.frame_width <= std::uint32_t(largest) && info.frame_height <= std::uint32_t(largest) && info.width <= coded &&
        info.height <= coded)
        return true;
    const std::string name = m_Texture != nullptr ? m_Texture->GetName() : "";
    const std::string message = "Movie '" + name + "' is refused: its frames of " + std::to_string(info.frame_width) +
                                " x " + std::to_string(info.frame_height) + " pixels (coded " + std::to_string(info.width) +
                                " x " + std::to_string(info.height) + ") are above the largest texture side, " +
                                std::to_string(largest);
    ErrorStringObject(message.c_str(), m_Texture != nullptr ? m_Texture->GetInstanceID() : 0);
    return false;
}

int MoviePlayback::GetMovieWidth() const
{
    return m_TheoraInitialized ? int(m_TheoraInfo.frame_width) : 0;
}

int MoviePlayback::GetMovieHeight() const
{
    return m_TheoraInitialized ? int(m_TheoraInfo.frame_height) : 0;
}

int MoviePlayback::GetMovieAudioRate() const
{
    return m_VorbisInitialized ? int(m_VorbisInfo.rate) : 0;
}

int MoviePlayback::GetMovieAudioChannelCount() const
{
    return m_VorbisInitialized ? m_VorbisInfo.channels : 0;
}

int MoviePlayback::GetMovieBitrate() const
{
    int bitrate = 0;
    // A Theora target of 0 counts as 500000. With a nominal Vorbis rate of 128000 the sum is then
    // 628000 bits per second. A negative upper rate adds nothing.
    if (m_TheoraInitialized)
        bitrate = m_TheoraInfo.target_bitrate != 0 ? m_TheoraInfo.target_bitrate : 500000;
    if (m_VorbisInitialized)
    {
        if (m_VorbisInfo.bitrate_nominal > 0)
            bitrate += int(m_VorbisInfo.bitrate_nominal);
        else if (m_VorbisInfo.bitrate_upper >= 0)
            bitrate += int(m_VorbisInfo.bitrate_upper);
    }
    return bitrate;
}

int MoviePlayback::ReadBufferIntoOggStream()
{
    // Data of 10000 bytes is handed over as 4096, 4096 and 1808, then 0. Zero means nothing is
    // left at present: a download can still raise m_DataSize before a later call.
    const int count = std::min<int>(kChunkBytes, std::max(0, m_DataSize - m_DataPosition));
    if (count <= 0 || m_Data == nullptr)
        return 0;
    char* buffer = ogg_sync_buffer(&m_SyncState, kChunkBytes);
    if (buffer == nullptr)
        return 0;
    std::memcpy(buffer, m_Data + m_DataPosition, size_t(count));
    ogg_sync_wrote(&m_SyncState, count);
    m_DataPosition += count;
    return count;
}

void MoviePlayback::QueueOggPageIntoStream()
{
    // Each page is offered to both streams. libogg refuses a page whose serial number is not the
    // stream's, so the results need no check.
    if (m_TheoraStreamFound)
        ogg_stream_pagein(&m_TheoraStream, &m_Page);
    if (m_VorbisStreamFound)
        ogg_stream_pagein(&m_VorbisStream, &m_Page);
}

// Ogg puts the first pages of all streams before any other page. Each one is tried as Theora, then
// as Vorbis, until the first ordinary page ends the search. False means that the data ran out or a
// first page was malformed.
bool MoviePlayback::InitStreams(int& theoraHeaders, int& vorbisHeaders)
{
    m_DataPosition = 0;
    for (;;)
    {
        if (ReadBufferIntoOggStream() == 0)
            return false;
        while (ogg_sync_pageout(&m_SyncState, &m_Page) > 0)
        {
            if (ogg_page_bos(&m_Page) == 0)
            {
                // This page has already left the synchroniser and may carry header packets, so it
                // must be queued before returning or it would be lost.
                QueueOggPageIntoStream();
                return true;
            }
            ogg_stream_state test;
            if (ogg_stream_init(&test, ogg_page_serialno(&m_Page)) != 0)
                return false;
            ogg_packet packet;
            if (ogg_stream_pagein(&test, &m_Page) != 0 || ogg_stream_packetout(&test, &packet) != 1)
            {
                ogg_stream_clear(&test);
                return false;
            }
            if (!m_TheoraStreamFound && theora_decode_header(&m_TheoraInfo, &m_TheoraComment, &packet) >= 0)
            {
                // The copy takes over the heap buffers that test owns. That is why test is not
                // cleared on this path: clearing it would free the buffers of the member. Streams
                // that are not taken are cleared below.
                std::memcpy(&m_TheoraStream, &test, sizeof(test));
                theoraHeaders = 1;
                m_TheoraStreamFound = true;
            }
            else if (!m_VorbisStreamFound && vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) >= 0)
            {
                std::memcpy(&m_VorbisStream, &test, sizeof(test));
                vorbisHeaders = 1;
                m_VorbisStreamFound = true;
            }
            else
                ogg_stream_clear(&test);
        }
    }
}

void MoviePlayback::Cleanup()
{
    // Until a load has initialised the library structures there is nothing to free. This also
    // makes repeated calls harmless, and the load and rewind paths do call it twice.
    if (!m_Initialized)
        return;
    // Decoder state goes before the info structures it was built from, and the block before its
    // DSP state. The flags let a load that failed halfway free only what it had set up.
    if (m_VorbisInitialized)
    {
        vorbis_block_clear(&m_VorbisBlock);
        vorbis_dsp_clear(&m_VorbisDSP);
    }
    if (m_VorbisStreamFound)
        ogg_stream_clear(&m_VorbisStream);
    if (m_TheoraInitialized)
        theora_clear(&m_TheoraState);
    if (m_TheoraStreamFound)
        ogg_stream_clear(&m_TheoraStream);
    vorbis_comment_clear(&m_VorbisComment);
    vorbis_info_clear(&m_VorbisInfo);
    theora_comment_clear(&m_TheoraComment);
    theora_info_clear(&m_TheoraInfo);
    // The data pointer, clip, channel and play flag are left alone; Rewind needs the first to load
    // again, and a looping movie carries on because of the last.
    m_Initialized = m_VorbisInitialized = m_VorbisStreamFound = m_TheoraInitialized = m_TheoraStreamFound = false;
}

bool MoviePlayback::LoadMovieData(const std::uint8_t* data, long size)
{
    Cleanup();
    // Bytes of an earlier attempt (a download retried once more arrived)
    // must not run into this one.
    ogg_sync_reset(&m_SyncState);
    if (data == nullptr)
    {
        ErrorString("LoadMoveData got NULL!");
        return false;
    }
    theora_info_init(&m_TheoraInfo);
    theora_comment_init(&m_TheoraComment);
    vorbis_info_init(&m_VorbisInfo);
    vorbis_comment_init(&m_VorbisComment);
    // Set before the first step that can fail, so that Cleanup on the error paths below frees the
    // structures just initialised.
    m_Initialized = true;
    m_Data = data;
    m_DataSize = std::int32_t(std::clamp<long>(size, 0, INT32_MAX));

    int theoraHeaders = 0, vorbisHeaders = 0;
    if (!InitStreams(theoraHeaders, vorbisHeaders))
    {
        Cleanup();
        return false;
    }
    // Each stream found needs three header packets, the first of which InitStreams has already
    // counted. Packets are drained before another page is fetched, and the two streams may finish
    // in either order.
    while ((m_TheoraStreamFound && theoraHeaders < 3) || (m_VorbisStreamFound && vorbisHeaders < 3))
    {
        ogg_packet packet;
        while (m_TheoraStreamFound && theoraHeaders < 3)
        {
            // Zero means the packet needs more pages. A negative result is a gap in the data,
            // which during the headers fails the load.
            const int result = ogg_stream_packetout(&m_TheoraStream, &packet);
            if (result == 0)
                break;
            if (result < 0 || theora_decode_header(&m_TheoraInfo, &m_TheoraComment, &packet) != 0)
            {
                printf_console("Error parsing Theora stream headers; corrupt stream?\n");
                Cleanup();
                return false;
            }
            ++theoraHeaders;
        }
        while (m_VorbisStreamFound && vorbisHeaders < 3)
        {
            const int result = ogg_stream_packetout(&m_VorbisStream, &packet);
            if (result == 0)
                break;
            if (result < 0 || vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) != 0)
            {
                printf_console("Error parsing Vorbis stream headers; corrupt stream?\n");
                Cleanup();
                return false;
            }
            ++vorbisHeaders;
        }
        // Pages already buffered are used up before more bytes are read. Running out of data here
        // fails the load, even if a download could still bring the rest.
        if (ogg_sync_pageout(&m_SyncState, &m_Page) > 0)
            QueueOggPageIntoStream();
        else if (ReadBufferIntoOggStream() == 0)
        {
            std::fputs("End of file while searching for codec headers.\n", stderr);
            Cleanup();
            return false;
        }
    }

    if (m_TheoraStreamFound)
    {
        // The decoder sizes its frames from the header alone: a few bytes can
        // claim pictures far larger than any texture.
        if (!FrameSizeFits())
        {
            Cleanup();
            return false;
        }
        // A header set the decoder cannot take (absurd sizes) fails the load.
        if (theora_decode_init(&m_TheoraState, &m_TheoraInfo) != 0)
        {
            printf_console("Error parsing Theora stream headers; corrupt stream?\n");
            Cleanup();
            return false;
        }
        ParseDuration(theora_comment_query(&m_TheoraComment, const_cast<char*>("DURATION"), 0), m_Duration);
        m_TheoraInitialized = true;
    }
    else
    {
        // Cleared and initialised again, so the structures are empty but valid when Cleanup clears
        // them later.
        theora_info_clear(&m_TheoraInfo);
        theora_comment_clear(&m_TheoraComment);
        theora_info_init(&m_TheoraInfo);
        theora_comment_init(&m_TheoraComment);
    }
    if (m_VorbisStreamFound)
    {
        if (vorbis_synthesis_init(&m_VorbisDSP, &m_VorbisInfo) != 0)
        {
            printf_console("Error parsing Vorbis stream headers; corrupt stream?\n");
            Cleanup();
            return false;
        }
        vorbis_block_init(&m_VorbisDSP, &m_VorbisBlock);
        ParseDuration(MovieCommentQuery(&m_VorbisComment, "DURATION", 0), m_Duration);
        // Set only once both the DSP state and the block exist, because Cleanup clears the two
        // together on this flag.
        m_VorbisInitialized = true;
    }
    else
    {
        vorbis_info_clear(&m_VorbisInfo);
        vorbis_comment_clear(&m_VorbisComment);
        vorbis_info_init(&m_VorbisInfo);
        vorbis_comment_init(&m_VorbisComment);
    }

    m_PlaybackStarted = m_VideoBufferReady = m_AudioBufferReady = m_NoMoreData = false;
    m_AudioBufferFill = m_AudioHeldBytes = 0;
    // -1 stands for no known position; GetMovieTime raises it to 0.
    m_AudioBufferGranulePos = -1;
    m_VideoBufferTime = m_LastMovieTime = m_AudioBufferTime = 0;

    // The clip is tied to this player only while no channel is set. A rewind during sound playback
    // skips this and leaves the clip as it is.
    if (m_Clip != nullptr && m_AudioChannel == nullptr)
    {
        m_Clip->Set3D(false);
        m_Clip->SetMoviePlayback(this);
        return m_Clip->ReadyToPlay();
    }
    return true;
}

bool MoviePlayback::LoadMovieData(WWW* download)
{
    if (download != m_DataStream)
    {
        // The new download is retained before the old one is released, and passing the same one
        // again takes no second reference.
        if (download != nullptr)
            download->Retain();
        if (m_DataStream != nullptr)
            m_DataStream->Release();
        m_DataStream = download;
    }
    if (download == nullptr)
        return false;
    download->LockPartialData();
    bool loaded = false;
    // A finished download shorter than the first read is the whole movie.
    const size_t size = download->GetPartialSize();
    // With 10000 bytes present, an unfinished download returns false and can be tried again later,
    // while a finished one is loaded.
    if (size >= size_t(kMinimumDownloadBytes) || (size > 0 && download->IsDone()))
        loaded = LoadMovieData(download->GetPartialData(), long(std::min<size_t>(size, INT32_MAX)));
    download->UnlockPartialData();
    return loaded;
}

// Not a plain getter: it records the time returned, and without audio it may also move the start
// time, so each call can affect the next.
double MoviePlayback::GetMovieTime(bool useAudio)
{
    if (m_VorbisInitialized && useAudio)
    {
        if (!m_PlaybackStarted)
            return 0;
        // At 44100 Hz stereo, with position 88200 and 35280 bytes held, the time at the last
        // decode is 2 - 0.2 - 4096 / 44100, about 1.707 s. If 0.05 s have passed since, the result
        // is about 1.757 s.
        const double rate = double(std::max<long>(m_VorbisInfo.rate, 1));
        const double channels = double(std::max(m_VorbisInfo.channels, 1));
        // What is heard trails what was decoded by all that waits on the way:
        // the block being filled, the clip's queue, and the stream's buffer.
        const double time = (Realtime() - m_StartTime - m_AudioBufferTime) + std::max(0.0, double(m_AudioBufferGranulePos) / rate) -
                            double(m_AudioHeldBytes) / (2.0 * rate * channels) - double(kSoundDecodeFrames) / rate;
        m_LastMovieTime = time;
        return time;
    }
    const double now = CaptureFramerate() > 0 ? FrameTime() : Realtime();
    double time = now - m_StartTime;
    // Never backwards, and at most 0.1 s per call: a stall does not skip frames.
    if (time > m_LastMovieTime + 0.1 || time < m_LastMovieTime)
    {
        // Both cases end at the last time plus 0.1. From 2.0, a raw time of 5.0 gives d = 2.9 and
        // a result of 2.1; a raw 1.5 gives d = -0.6 and again 2.1. Moving m_StartTime makes the
        // correction last.
        const double d = time - m_LastMovieTime - 0.1;
        m_StartTime += d;
        time -= d;
    }
    m_LastMovieTime = time;
    return time;
}

void MoviePlayback::Play()
{
    m_IsPlaying = true;
    if (m_Clip != nullptr && m_AudioChannel != nullptr)
        m_AudioChannel->setPaused(false);
}

void MoviePlayback::Pause()
{
    m_IsPlaying = false;
    PauseAudio();
}

void MoviePlayback::PauseAudio()
{
    if (m_AudioChannel == nullptr)
        return;
    // A channel that belongs to an AudioSource is paused through that source; a one-shot channel
    // has none and is paused directly.
    if (AudioSource* source = SourceOfChannel(m_AudioChannel))
        source->Pause();
    else
        m_AudioChannel->setPaused(true);
}

void MoviePlayback::Stop()
{
    m_IsPlaying = false;
    if (m_Clip != nullptr && m_AudioChannel != nullptr)
    {
        // Drops the blocks already queued, which belong to the old position and would otherwise
        // remain in the clip after the rewind.
        m_Clip->ClearQueue();
        PauseAudio();
    }
    Rewind();
}

void MoviePlayback::Rewind()
{
    Cleanup();
    ogg_sync_reset(&m_SyncState);
    // The pointer and size are fetched anew under the lock, which is held until the load has
    // finished reading the bytes.
    if (m_DataStream != nullptr)
    {
        m_DataStream->LockPartialData();
        m_Data = m_DataStream->GetPartialData();
        m_DataSize = std::int32_t(std::min<size_t>(m_DataStream->GetPartialSize(), INT32_MAX));
    }
    if (m_Data != nullptr)
        LoadMovieData(m_Data, m_DataSize);
    if (m_DataStream != nullptr)
        m_DataStream->UnlockPartialData();
    // Provisional: MovieStreamImage sets the start time again when playback really begins.
    m_StartTime = FrameTime();
}

void MoviePlayback::SetLoop(bool loop)
{
    m_Loop = loop;
    if (m_AudioChannel == nullptr)
        return;
    FMOD_MODE mode = 0;
    m_AudioChannel->getMode(&mode);
    // The loop modes are separate bits, so the old one is removed before the new one is added.
    // m_Loop is kept as well, for a channel set later.
    mode &= ~FMOD_MODE(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL);
    mode |= loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF;
    m_AudioChannel->setMode(mode);
}

void MoviePlayback::SetAudioChannel(FMOD::Channel* channel)
{
    m_AudioChannel = channel;
    if (channel == nullptr)
        return;
    FMOD_MODE mode = 0;
    channel->getMode(&mode);
    mode &= ~FMOD_MODE(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_3D);
    mode |= m_Loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF;
    mode |= (m_Clip != nullptr && m_Clip->Is3D()) ? FMOD_3D : FMOD_2D;
    channel->setMode(mode);
}

// Fills the PCM block until it is full or the queued packets run out. False means that not even
// one more sample per channel fits, and the caller then ends its pass.
bool MoviePlayback::DecodeAudio(bool audioPlaying)
{
    while (m_VorbisInitialized && audioPlaying && !m_AudioBufferReady)
    {
        float** pcm = nullptr;
        const int n = vorbis_synthesis_pcmout(&m_VorbisDSP, &pcm);
        if (n > 0)
        {
            const int channels = std::max(m_VorbisInfo.channels, 1);
            // Counted in whole sample frames: an empty block holds 16384 / 2 / 2 = 4096 stereo
            // frames.
            const int space = ((kAudioBufferBytes - m_AudioBufferFill) / 2) / channels;
            const int k = std::min(n, space);
            std::int16_t* out = m_AudioBuffer + m_AudioBufferFill / 2;
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < channels; ++j)
                {
                    // Rounds to the nearest step: 0.5 becomes 16384. Decoded samples may exceed
                    // full scale, so 1.5 gives 49151 and is clamped to 32767 instead of wrapping.
                    const int value = int(std::floor(pcm[j][i] * 32767.0f + 0.5f));
                    out[i * channels + j] = std::int16_t(std::clamp(value, -32768, 32767));
                }
            // Only the k frames copied are consumed. The rest stay in the decoder and come first
            // in the next block.
            vorbis_synthesis_read(&m_VorbisDSP, k);
            m_AudioBufferFill += k * channels * 2;
            m_AudioBufferReady = m_AudioBufferFill == kAudioBufferBytes;
            // The decoder's position covers all n frames on offer, so those not copied are taken
            // off: 10000 with n = 1024 and k = 1000 gives 9976.
            if (m_VorbisDSP.granulepos >= 0)
                m_AudioBufferGranulePos = m_VorbisDSP.granulepos - n + k;
            else
                m_AudioBufferGranulePos += k;
            // Taken together with the position and the held bytes; GetMovieTime counts on from
            // this moment.
            m_AudioBufferTime = Realtime() - m_StartTime;
            m_AudioHeldBytes = m_AudioBufferFill + int(m_Clip != nullptr ? m_Clip->GetQueuedAudioBytes() : 0);
            // A block that can never fill (more channels than it holds) must not spin.
            if (k == 0)
                return false;
            continue;
        }
        ogg_packet packet;
        if (ogg_stream_packetout(&m_VorbisStream, &packet) <= 0)
            break;
        if (vorbis_synthesis(&m_VorbisBlock, &packet) == 0)
            vorbis_synthesis_blockin(&m_VorbisDSP, &m_VorbisBlock);
    }
    return true;
}

void MoviePlayback::PresentPicture()
{
    // The planes belong to the decoder. They still hold the waiting picture because no further
    // packet is decoded while m_VideoBufferReady is set.
    yuv_buffer picture;
    if (m_Texture != nullptr && m_Texture->GetImageBuffer() != nullptr && theora_decode_YUVout(&m_TheoraState, &picture) == 0)
    {
        YuvFrame frame;
        frame.y = picture.y;
        frame.u = picture.u;
        frame.v = picture.v;
        frame.y_stride = picture.y_stride;
        frame.uv_stride = picture.uv_stride;
        // The visible picture, not the larger coded frame; the offsets give its place within that
        // frame.
        frame.width = int(m_TheoraInfo.frame_width);
        frame.height = int(m_TheoraInfo.frame_height);
        frame.offset_x = int(m_TheoraInfo.offset_x);
        frame.offset_y = int(m_TheoraInfo.offset_y);
        frame.uv_step = 1;
        m_Texture->YuvToRgb(&frame);
    }
}

bool MoviePlayback::MovieStreamImage()
{
    if (m_Data == nullptr || (!m_VorbisInitialized && !m_TheoraInitialized))
        return false;
    bool audioPlaying = false;
    // audioPlaying can become true only with both a clip and a channel, which is why the clip is
    // used below without a null test.
    if (m_Clip != nullptr && m_AudioChannel != nullptr)
        m_AudioChannel->isPlaying(&audioPlaying);
    // A reproduction run thus decodes no audio and takes its picture times from the clock alone.
    if (RunningReproduction())
        audioPlaying = false;
    bool frameShown = false;

    for (;;)
    {
        // A pass that changes nothing would repeat itself forever (a clip
        // that keeps refusing the last block, a picture not due yet at the
        // end of the data): return and try again on the next update.
        const std::int32_t positionBefore = m_DataPosition;
        const int fillBefore = m_AudioBufferFill;
        const std::int64_t granuleBefore = m_AudioBufferGranulePos;
        const bool videoBefore = m_VideoBufferReady, startedBefore = m_PlaybackStarted;
        const double videoTimeBefore = m_VideoBufferTime;
        auto progressed = [&]() {
            return m_DataPosition != positionBefore || m_AudioBufferFill != fillBefore || m_AudioBufferGranulePos != granuleBefore ||
                   m_VideoBufferReady != videoBefore || m_PlaybackStarted != startedBefore || m_VideoBufferTime != videoTimeBefore;
        };
        if (!DecodeAudio(audioPlaying))
            return frameShown;

        if (m_TheoraInitialized)
            while (!m_VideoBufferReady)
            {
                ogg_packet packet;
                if (ogg_stream_packetout(&m_TheoraStream, &packet) <= 0)
                    break;
                const int result = theora_decode_packetin(&m_TheoraState, &packet);
                // Set for dropped pictures too, so dropping counts as progress. With the clock at
                // 1.00, pictures at 0.92 and 0.96 are decoded and passed over, since later ones
                // may build on them, and one at 1.00 is kept.
                m_VideoBufferTime = theora_granule_time(&m_TheoraState, m_TheoraState.granulepos);
                // A late picture is decoded and dropped.
                if (result == 0 && m_VideoBufferTime >= GetMovieTime(audioPlaying))
                    m_VideoBufferReady = true;
            }

        const bool audioWanted = !m_AudioBufferReady && m_VorbisInitialized && audioPlaying;
        const bool videoWanted = !m_VideoBufferReady && m_TheoraInitialized;
        // The end is considered only when no picture is waiting and no full audio block is left to
        // queue; otherwise those would be lost.
        if (!m_VideoBufferReady && !(m_AudioBufferReady && audioPlaying) && m_DataPosition >= m_DataSize)
        {
            // Pages the header search read ahead are still in the synchroniser:
            // the data has ended only once they are out too.
            bool queued = false;
            while (ogg_sync_pageout(&m_SyncState, &m_Page) > 0)
            {
                QueueOggPageIntoStream();
                queued = true;
            }
            if (!queued)
            {
                // For a download this only means the bytes so far are used up. Update also asks
                // whether it is done, and a page that arrives later clears the flag.
                m_NoMoreData = true;
                return false;
            }
            continue;
        }
        if (videoWanted || audioWanted)
        {
            // One chunk per pass. A result of 0 needs no handling, as the test above finds the end
            // on a later pass.
            ReadBufferIntoOggStream();
            while (ogg_sync_pageout(&m_SyncState, &m_Page) > 0)
            {
                QueueOggPageIntoStream();
                m_NoMoreData = false;
            }
        }

        if (m_PlaybackStarted)
        {
            if (m_VorbisInitialized && audioPlaying && m_AudioBufferReady)
            {
                // A refused block stays full and is offered again on the next pass or update, so
                // no sound is skipped.
                if (m_Clip->QueueAudioData(m_AudioBuffer, kAudioBufferBytes))
                {
                    m_AudioBufferFill = 0;
                    m_AudioBufferReady = false;
                }
            }
            if (m_VideoBufferReady && GetMovieTime(audioPlaying) >= m_VideoBufferTime)
            {
                PresentPicture();
                m_VideoBufferReady = false;
                frameShown = true;
            }
            const bool audioStillWanted = !m_AudioBufferReady && m_VorbisInitialized && audioPlaying;
            const bool videoStillWanted = !m_VideoBufferReady && m_TheoraInitialized;
            if (audioStillWanted || videoStillWanted)
            {
                // At most one picture is shown per call; the next is decoded by a later update.
                if (frameShown)
                    return true;
                if (!progressed())
                    return false;
                continue;
            }
            return frameShown;
        }
        // Playback starts once every stream in use has something ready, so sound and picture begin
        // together. Reaching the end of the data starts it as well, or a very short movie would
        // wait for a block that never fills.
        if (((!m_TheoraInitialized || m_VideoBufferReady) && (!m_VorbisInitialized || !audioPlaying || m_AudioBufferReady)) ||
            m_DataPosition >= m_DataSize)
        {
            // The clock starts only now, so the time spent on loading and on the first decoding
            // does not count as movie time.
            m_StartTime = Realtime();
            m_PlaybackStarted = true;
        }
        if (!progressed())
            return frameShown;
    }
}

// True means that a new picture was converted into the texture's buffer during this call.
bool MoviePlayback::Update()
{
    if ((!m_VorbisInitialized && !m_TheoraInitialized) || !m_IsPlaying)
        return false;
    if (m_DataStream != nullptr)
    {
        // The buffer is looked up again on each update and stays locked while it is read. The read
        // position is an offset, so it remains right if the data has grown or moved.
        m_DataStream->LockPartialData();
        m_Data = m_DataStream->GetPartialData();
        m_DataSize = std::int32_t(std::min<size_t>(m_DataStream->GetPartialSize(), INT32_MAX));
    }
    const bool frame = MovieStreamImage() && m_Texture != nullptr && m_Texture->GetImageBuffer() != nullptr;
    bool ended = m_NoMoreData;
    if (m_DataStream != nullptr)
    {
        m_DataStream->UnlockPartialData();
        ended = ended && m_DataStream->IsDone();
    }
    if (ended)
    {
        // Rewind leaves m_IsPlaying set, so a looping movie goes on with the next update. Without
        // looping the movie is not rewound, and the last picture stays in the buffer.
        if (m_Loop)
            Rewind();
        else
        {
            m_IsPlaying = false;
            if (m_AudioChannel != nullptr)
            {
                PauseAudio();
                if (m_Clip != nullptr)
                    m_Clip->ClearQueue();
            }
        }
    }
    return frame;
}
