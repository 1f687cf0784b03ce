// Clips that read a download (the kit's file callbacks over the partial
// data) and the movie PCM queue.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Video/MoviePlayback.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include "Runtime/Export/WWW/WWW.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// What the kit holds while it reads a download.
struct DownloadHandle
{
    // The handle takes no reference of its own, so the download must outlive it.
    WWW* download;
    unsigned position;
    unsigned fileSize;
};

// Stands for "size not known" and is also the cap for a download too large for 32 bits.
constexpr unsigned kUnknownSize = 0xFFFFFFFFu;
// The movie queue never holds more than this.
constexpr size_t kMaxQueuedBytes = 65535;

// The full size of a download from what arrived so far, "unknown" until it
// is done when the progress gives no sound estimate.
unsigned EstimatedSize(WWW& download)
{
    // Scales what has arrived by the progress: 250000 bytes at 0.25 give 1000000. Both callers
    // hold the partial data lock, which keeps the inputs steady.
    const size_t partial = download.GetPartialSize();
    if (download.IsDone())
        return partial > kUnknownSize ? kUnknownSize : unsigned(partial);
    const double progress = download.GetProgress();
    // Zero progress would divide by zero, and a NaN fails the comparison, so both end as unknown.
    if (!(progress > 0) || !std::isfinite(progress))
        return kUnknownSize;
    const double estimate = double(partial) / progress;
    if (!std::isfinite(estimate) || estimate >= double(kUnknownSize))
        return kUnknownSize;
    return unsigned(estimate);
}
} // namespace

// Attaches a download or, when there is none, a movie. The checks on a download come before any
// member is set, so a refusal leaves the clip as it was. True means accepted, not playable: the
// result of LoadSound is ignored, because the data may not have arrived and ReadyToPlay tries
// again.
bool AudioClip::InitStream(WWW* download, MoviePlayback* movie, bool stream, bool compressed, FMOD_SOUND_TYPE type)
{
    if (download != nullptr)
    {
        std::string extension = GetPathNameExtension(download->GetUrl());
        std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // A type given by the caller wins; the URL's extension is used only when the type is
        // unknown.
        if (type == FMOD_SOUND_TYPE_UNKNOWN)
            type = GetFormatFromExtension(extension);
        char message[1024];
        if (type == FMOD_SOUND_TYPE_UNKNOWN)
        {
            std::snprintf(message, sizeof(message), "Unable to determine the audio type from the URL (%s) . Please specify the type.",
                          download->GetUrl());
            ErrorStringObject(message, GetInstanceID());
            return false;
        }
        if (stream && (type == FMOD_SOUND_TYPE_IT || type == FMOD_SOUND_TYPE_MOD || type == FMOD_SOUND_TYPE_S3M || type == FMOD_SOUND_TYPE_XM))
        {
            ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.",
                              GetInstanceID());
            return false;
        }
        if (type == FMOD_SOUND_TYPE_MPEG)
        {
            std::snprintf(message, sizeof(message), "Streaming of '%s' on this platform is not supported", extension.c_str());
            ErrorStringObject(message, GetInstanceID());
            return false;
        }
        // Retain comes before Release because the same download may be passed again, and releasing
        // first could destroy it.
        download->Retain();
        if (m_WWW != nullptr)
            m_WWW->Release();
        m_WWW = download;
        m_Type = type;
        m_ExternalStream = true;
        m_WWWStream = stream;
        m_WWWCompressed = compressed;
        LoadSound();
        return true;
    }
    if (movie != nullptr)
    {
        m_MoviePlayback = movie;
        m_ExternalStream = true;
        LoadSound();
    }
    return true;
}

FMOD_RESULT AudioClip::WWWOpen(const char* name, int, unsigned* filesize, void** handle, void**)
{
    // The name is the download object, never text.
    WWW* download = reinterpret_cast<WWW*>(const_cast<char*>(name));
    if (download == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    download->LockPartialData();
    // Before the first byte arrives nothing is allocated, so this result leaves no handle to
    // close.
    if (download->GetPartialSize() == 0)
    {
        download->UnlockPartialData();
        return FMOD_ERR_NOTREADY;
    }
    // WWWClose deletes this record. The size is worked out under the lock, from the same state as
    // the test above.
    DownloadHandle* record = new DownloadHandle{download, 0, EstimatedSize(*download)};
    download->UnlockPartialData();
    *filesize = record->fileSize;
    *handle = record;
    return FMOD_OK;
}

FMOD_RESULT AudioClip::WWWClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    delete static_cast<DownloadHandle*>(handle);
    return FMOD_OK;
}

FMOD_RESULT AudioClip::WWWRead(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DownloadHandle* record = static_cast<DownloadHandle*>(handle);
    WWW& download = *record->download;
    *bytesread = 0;
    // The lock covers the size and the copy together, so the buffer can't change between them.
    download.LockPartialData();
    const size_t partial = download.GetPartialSize();
    const bool done = download.IsDone();
    if (record->position >= partial)
    {
        download.UnlockPartialData();
        // The end only once nothing more can come.
        return done ? FMOD_ERR_FILE_EOF : FMOD_ERR_NOTREADY;
    }
    // The position is below the partial size here, so the subtraction can't wrap. At position 4000
    // of 5000 bytes, a request for 2048 copies 1000 and moves to 5000; the next read then gives
    // "not ready", or the end if the download is done.
    const size_t count = std::min(partial - record->position, size_t(sizebytes));
    std::memcpy(buffer, download.GetPartialData() + record->position, count);
    record->position += unsigned(count);
    download.UnlockPartialData();
    *bytesread = unsigned(count);
    // A short read of a download still arriving gives what came, not the end.
    return count < sizebytes && done ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT AudioClip::WWWSeek(void* handle, unsigned pos, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DownloadHandle* record = static_cast<DownloadHandle*>(handle);
    WWW& download = *record->download;
    download.LockPartialData();
    // A seek may go no further than the bytes that have arrived. Exactly their end is allowed, and
    // a refused seek leaves the position alone.
    const bool beyond = pos > download.GetPartialSize() || pos > EstimatedSize(download);
    if (!beyond)
        record->position = pos;
    download.UnlockPartialData();
    return beyond ? FMOD_ERR_FILE_COULDNOTSEEK : FMOD_OK;
}

void AudioClip::SetMoviePlayback(MoviePlayback* movie)
{
    m_MoviePlayback = movie;
    // Passing null just unlinks the movie; the format fields and the sound stay.
    if (movie == nullptr)
        return;
    m_ExternalStream = true;
    // The download has to go, because CreateSound tests m_WWW first and would play it instead of
    // the movie.
    if (m_WWW != nullptr)
        m_WWW->Release();
    m_WWW = nullptr;
    m_Channels = movie->GetMovieAudioChannelCount();
    m_Frequency = movie->GetMovieAudioRate();
    m_Format = FMOD_SOUND_FORMAT_PCM16;
    m_Type = FMOD_SOUND_TYPE_RAW;
    m_BitsPerSample = 16;
    // Marks the sound as not open, which makes ReadyToPlay call LoadSound.
    m_OpenState = FMOD_OPENSTATE_CONNECTING;
}

bool AudioClip::QueueAudioData(const void* bytes, std::uint32_t count)
{
    Mutex::AutoLock lock(m_AudioQueueMutex);
    // A block goes in whole or not at all: with 65000 bytes queued, 1000 more are refused and the
    // caller has to offer them again. The sum is made in size_t, so on 64-bit targets a large
    // count can't wrap past the limit.
    if (m_AudioQueue.size() + size_t(count) > kMaxQueuedBytes)
        return false;
    const std::uint8_t* p = static_cast<const std::uint8_t*>(bytes);
    m_AudioQueue.insert(m_AudioQueue.end(), p, p + count);
    return true;
}

// Hands out the full count or nothing. With 1000 bytes queued, a request for 4096 fails and the
// 1000 stay for a later call. What is taken leaves the front, so the order is kept.
bool AudioClip::GetQueuedAudioData(void* destination, std::uint32_t count)
{
    Mutex::AutoLock lock(m_AudioQueueMutex);
    if (m_AudioQueue.size() < size_t(count))
        return false;
    std::memcpy(destination, m_AudioQueue.data(), count);
    m_AudioQueue.erase(m_AudioQueue.begin(), m_AudioQueue.begin() + long(count));
    return true;
}

size_t AudioClip::GetQueuedAudioBytes()
{
    Mutex::AutoLock lock(m_AudioQueueMutex);
    return m_AudioQueue.size();
}

void AudioClip::ClearQueue()
{
    Mutex::AutoLock lock(m_AudioQueueMutex);
    m_AudioQueue.clear();
}

// Finds the clip through the sound's user data, which must therefore be set to the clip. When the
// queue is too short the buffer is left unwritten and FMOD is told "not ready".
FMOD_RESULT AudioClip::pcmread(FMOD::Sound* sound, void* data, unsigned datalen)
{
    void* user = nullptr;
    sound->getUserData(&user);
    AudioClip* clip = static_cast<AudioClip*>(user);
    if (clip == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return clip->GetQueuedAudioData(data, datalen) ? FMOD_OK : FMOD_ERR_NOTREADY;
}
