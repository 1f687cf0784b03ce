// Sound creation (samples, compressed samples, streams, user sounds), the
// Sound calls and playing a sound or a DSP on a voice.

#include "External/FMOD/SystemImpl.h"

#include "External/FMOD/KitTestHooks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace FMOD
{
namespace
{
// Turns a name, a memory block or user callbacks into a SoundImpl, plays it on a voice and serves
// the Sound getters and setters. CreateSound picks a byte source and a decoder; then a sample is
// decoded at once, a compressed sample gets a new decoder per play, and a stream keeps its decoder
// and a ring. The sound joins m_Sounds last, under m_Lock, which is when the stream thread can
// find it. playSound takes m_Lock first and a stream's ring lock inside it. ReleaseSound goes in
// order: stop voices, unlist, wait for running calls, free.
typedef std::lock_guard<GraphLock> Guard;

// Set by FMOD_Test_SplitLocks and read by Sound::lock. Zero means a locked range comes back in one
// piece.
std::atomic<unsigned> gSplitLocks{0};

// The longest PCM read a user sound's callback is asked for.
constexpr unsigned kMaxUserRead = 16384;
// The smallest ring of a PCM callback stream: one mixer read of a voice.
constexpr unsigned kMinUserRingFrames = 1024;
// Decoding a sample never grows past this, whatever a hostile header says.
constexpr size_t kMaxSampleBytes = size_t(1) << 31;

// OPENUSER sounds: frames come from the PCM read callback.
class UserDecoder : public Decoder
{
public:
    explicit UserDecoder(SoundImpl* sound) : m_Sound(sound) {}
    // Works out the frame size and how many bytes one callback asks for. decodebuffersize counts
    // frames: 1000 frames of 16-bit stereo give 4000 bytes a call, and 0 gives kMaxUserRead.
    FMOD_RESULT open(const FMOD_CREATESOUNDEXINFO& exinfo)
    {
        m_FrameBytes = BytesPerSample(exinfo.format) * unsigned(exinfo.numchannels);
        if (exinfo.numchannels < 1 || exinfo.numchannels > 16 || exinfo.defaultfrequency <= 0 || m_FrameBytes == 0)
            return FMOD_ERR_INVALID_PARAM;
        m_Format.type = FMOD_SOUND_TYPE_USER;
        m_Format.format = exinfo.format;
        m_Format.channels = exinfo.numchannels;
        m_Format.rate = exinfo.defaultfrequency;
        // exinfo.length is in bytes, so it is divided down to frames; 0xFFFFFFFF stays as it is
        // and marks a sound without an end.
        m_Format.lengthFrames = exinfo.length == 0xFFFFFFFFu ? exinfo.length : exinfo.length / m_FrameBytes;
        unsigned decode = exinfo.decodebuffersize != 0 ? exinfo.decodebuffersize * m_FrameBytes : kMaxUserRead;
        m_ReadBytes = std::min(kMaxUserRead, std::max(m_FrameBytes, decode - decode % m_FrameBytes));
        // The cap can cut through a frame, so round down again: 24-bit mono with a large buffer is
        // capped at 16384 bytes, which becomes 16383, or 5461 whole frames.
        m_ReadBytes -= m_ReadBytes % m_FrameBytes;
        return FMOD_OK;
    }
    FMOD_RESULT read(void* out, unsigned frames, unsigned* got) override
    {
        *got = 0;
        // The inner min keeps the subtraction from wrapping when a seek went past the end: length
        // 1000 and position 1200 leave 0 frames, which is reported as the end of the file.
        if (m_Format.lengthFrames != 0xFFFFFFFFu)
            frames = std::min(frames, m_Format.lengthFrames - std::min(m_Format.lengthFrames, m_Position));
        if (frames == 0)
            return FMOD_ERR_FILE_EOF;
        unsigned char* dest = static_cast<unsigned char*>(out);
        while (*got < frames)
        {
            // Both operands are whole frames, so the callback never gets a request that ends
            // inside one.
            unsigned bytes = std::min(m_ReadBytes, (frames - *got) * m_FrameBytes);
            if (m_Sound->pcmRead == nullptr)
            {
                // A sample without a reader (a recording's) starts silent.
                std::memset(dest + size_t(*got) * m_FrameBytes, 0, bytes);
                *got += bytes / m_FrameBytes;
                m_Position += bytes / m_FrameBytes;
                continue;
            }
            // The callback returns a status and no count, so a block counts as filled only on
            // FMOD_OK. On an error, *got still holds the blocks taken before it.
            FMOD_RESULT result = m_Sound->pcmRead(m_Sound, dest + size_t(*got) * m_FrameBytes, bytes);
            if (result != FMOD_OK)
                return result; // NOTREADY: nothing taken, the voice waits
            *got += bytes / m_FrameBytes;
            m_Position += bytes / m_FrameBytes;
        }
        return FMOD_OK;
    }
    FMOD_RESULT seek(unsigned frame) override
    {
        // The frame is stored unchecked; read() clamps it against the length. The callback is told
        // as well, since it is what produces the frames.
        m_Position = frame;
        if (m_Sound->pcmSetPos != nullptr)
            return m_Sound->pcmSetPos(m_Sound, 0, frame, FMOD_TIMEUNIT_PCM);
        return FMOD_OK;
    }

private:
    SoundImpl* m_Sound;
    unsigned m_FrameBytes = 0;
    unsigned m_ReadBytes = kMaxUserRead;
    unsigned m_Position = 0;
};

// A UTF-16 name (FMOD_UNICODE) to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const char* name)
{
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    for (size_t i = 0;; i += 2)
    {
        // Units are put together from bytes, low byte first, so the name needs no 2-byte
        // alignment. It must end in a zero unit, the only thing that stops the loop.
        unsigned unit = unsigned(p[i]) | unsigned(p[i + 1]) << 8;
        if (unit == 0)
            break;
        unsigned code = unit;
        if (unit >= 0xD800 && unit < 0xDC00)
        {
            // Reading one unit ahead stays inside the string, as at worst it is the terminator. A
            // unit that is no low surrogate isn't consumed and is converted by itself in the next
            // pass.
            unsigned low = unsigned(p[i + 2]) | unsigned(p[i + 3]) << 8;
            if (low >= 0xDC00 && low < 0xE000)
            {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98
                // 80.
                code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
            else
                code = 0xFFFD;
        }
        else if (unit >= 0xDC00 && unit < 0xE000)
            code = 0xFFFD;
        if (code < 0x80)
            out += char(code);
        else if (code < 0x800)
        {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
        else
        {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out;
}
} // namespace

// Leaves *out null on every failure and hands over the sound only when it is complete. The early
// argument checks come before the allocation; later error paths have to delete what was built so
// far.
FMOD_RESULT SystemImpl::CreateSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, SoundImpl** out)
{
    *out = nullptr;
    if (exinfo != nullptr && exinfo->cbsize != int(sizeof(FMOD_CREATESOUNDEXINFO)))
        return FMOD_ERR_INVALID_PARAM;
    const bool user = (mode & FMOD_OPENUSER) != 0;
    const bool memory = (mode & (FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT)) != 0;
    const bool callbacks = exinfo != nullptr && exinfo->useropen != nullptr;
    if (user && (exinfo == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    if (!user && nameOrData == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (memory && (exinfo == nullptr || exinfo->length == 0))
        return FMOD_ERR_INVALID_PARAM;

    SoundImpl* sound = new SoundImpl();
    sound->system = this;
    sound->mode = mode;
    if (exinfo != nullptr)
    {
        sound->exinfo = *exinfo;
        sound->hasExinfo = true;
        sound->userData = exinfo->userdata;
    }
    // The stream flag wins when both are given. An OPENUSER sound never becomes compressed,
    // because it has no encoded bytes to decode later.
    if ((mode & FMOD_CREATESTREAM) != 0)
        sound->kind = SoundImpl::kStream;
    else if ((mode & FMOD_CREATECOMPRESSEDSAMPLE) != 0 && !user)
        sound->kind = SoundImpl::kCompressed;

    // The source of the bytes.
    FMOD_RESULT result = FMOD_OK;
    Decoder* decoder = nullptr;
    DecoderOptions options;
    options.mode = mode;
    options.exinfo = exinfo;
    FMOD_SOUND_TYPE suggested = exinfo != nullptr ? exinfo->suggestedsoundtype : FMOD_SOUND_TYPE_UNKNOWN;
    // Refused before a source is opened, so only the sound itself has to be deleted.
    if (suggested == FMOD_SOUND_TYPE_XMA)
    {
        delete sound;
        return FMOD_ERR_FORMAT;
    }
    sound->callsUser = user || callbacks;
    if (user)
    {
        sound->pcmRead = exinfo->pcmreadcallback;
        sound->pcmSetPos = exinfo->pcmsetposcallback;
        // A stream needs the callback to fill its ring; only a sample may do without one, and it
        // then starts as silence.
        if (sound->pcmRead == nullptr && sound->kind != SoundImpl::kSample)
        {
            delete sound;
            return FMOD_ERR_INVALID_PARAM;
        }
        // The decoder keeps a pointer to the sound and reads pcmRead and pcmSetPos through it, so
        // it must be deleted before the sound.
        UserDecoder* userDecoder = new UserDecoder(sound);
        result = userDecoder->open(*exinfo);
        decoder = userDecoder;
    }
    else
    {
        ByteSource* source = nullptr;
        if (memory)
        {
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(nameOrData) + exinfo->fileoffset;
            // Compressed samples and in-memory streams decode later: they
            // keep their own copy unless the caller promised the memory.
            if (sound->kind != SoundImpl::kSample && (mode & FMOD_OPENMEMORY_POINT) == 0)
            {
                // The copy belongs to the sound, so it lives as long as the decoders that read
                // from it.
                sound->encoded.assign(bytes, bytes + exinfo->length);
                bytes = sound->encoded.data();
            }
            source = CreateMemoryByteSource(bytes, exinfo->length);
        }
        else if (callbacks)
            source = CreateUserByteSource(nameOrData, *exinfo, &result);
        else
        {
            std::string path = (mode & FMOD_UNICODE) != 0 ? Utf16ToUtf8(nameOrData) : std::string(nameOrData);
            source = CreateFileByteSource(path.c_str(), exinfo != nullptr ? exinfo->fileoffset : 0, exinfo != nullptr ? exinfo->length : 0,
                                          &result);
        }
        if (source != nullptr)
            decoder = CreateDecoder(source, suggested, options, &result);
    }
    // A missing decoder with no error set still has to fail, and is reported as FMOD_ERR_FORMAT.
    // The decoder goes first because it may point into the sound.
    if (result != FMOD_OK || decoder == nullptr)
    {
        delete decoder;
        delete sound;
        return result != FMOD_OK ? result : FMOD_ERR_FORMAT;
    }
    sound->format = decoder->format();
    sound->defaultFrequency = float(sound->format.rate);
    const size_t frameBytes = size_t(sound->format.channels) * BytesPerSample(sound->format.format);

    if (sound->kind == SoundImpl::kSample)
    {
        // Decode it all now.
        KitUnsetVector<unsigned char, FMOD_MEMORY_SAMPLEDATA>& data = sound->data;
        // Zero, endless or oversized lengths can't be used to size the buffer up front; those
        // sounds are gathered in chunks below.
        const bool known = sound->format.lengthFrames != 0xFFFFFFFFu && sound->format.lengthFrames > 0 &&
                           size_t(sound->format.lengthFrames) * frameBytes < kMaxSampleBytes;
        if (known)
        {
            // The length is known: decode straight into the sample, then
            // go on in chunks should the decoder have more than it said.
            data.resize(size_t(sound->format.lengthFrames) * frameBytes);
            size_t done = 0;
            // A read may deliver fewer frames than asked for, so go on until the stated length is
            // reached, or an error or an empty read ends it.
            while (done < sound->format.lengthFrames)
            {
                unsigned got = 0;
                result = decoder->read(data.data() + done * frameBytes, unsigned(sound->format.lengthFrames - done), &got);
                done += got;
                if (result != FMOD_OK || got == 0)
                    break;
            }
            // Cuts off the part that was never filled when the decoder ended early.
            data.resize(done * frameBytes);
        }
        const unsigned chunk = 4096;
        KitVector<unsigned char, FMOD_MEMORY_STREAM_DECODE> block(chunk * frameBytes);
        // Skipped when the known-length pass ended with EOF or an error. If its last read was
        // still FMOD_OK, one more read finds out whether frames follow the stated length.
        for (bool more = !known || result == FMOD_OK; more;)
        {
            unsigned got = 0;
            result = decoder->read(block.data(), chunk, &got);
            // Checked before the insert, so the sample never grows past the limit. A source that
            // never ends stops here with FMOD_ERR_MEMORY.
            if (data.size() + size_t(got) * frameBytes > kMaxSampleBytes)
            {
                result = FMOD_ERR_MEMORY;
                break;
            }
            data.insert(data.end(), block.begin(), block.begin() + long(size_t(got) * frameBytes));
            if (result != FMOD_OK || got == 0)
                break;
        }
        // Running into the end is how a full decode normally finishes, so EOF counts as success;
        // other errors discard the sound.
        if (result == FMOD_ERR_FILE_EOF || (result == FMOD_OK))
            result = FMOD_OK;
        delete decoder;
        decoder = nullptr;
        if (result != FMOD_OK || data.empty())
        {
            delete sound;
            return result != FMOD_OK ? result : FMOD_ERR_FILE_BAD;
        }
        // The decoded amount replaces the stated length. If 44100 frames were announced but 176000
        // bytes of 16-bit stereo arrived, the length becomes 44000.
        sound->format.lengthFrames = unsigned(data.size() / frameBytes);
    }
    else if (sound->kind == SoundImpl::kCompressed)
    {
        // Every voice opens its own decoder over the kept bytes; this one
        // only proved that they decode.
        delete decoder;
        decoder = nullptr;
    }
    else
    {
        sound->decoder = decoder;
        // The buffer size is brought to bytes first. 400 ms at 44100 Hz in 16-bit stereo is 17640
        // frames or 70560 bytes; the 64-bit product keeps long buffers from overflowing before the
        // division by 1000.
        unsigned ringBytes = m_StreamBufferSize;
        if (m_StreamBufferUnit == FMOD_TIMEUNIT_MS)
            ringBytes = unsigned((unsigned long long)m_StreamBufferSize * unsigned(sound->format.rate) / 1000 * frameBytes);
        else if (m_StreamBufferUnit == FMOD_TIMEUNIT_PCM)
            ringBytes = unsigned(m_StreamBufferSize * frameBytes);
        // Never below 4096 frames for streams in general; the user case below may go lower, down
        // to kMinUserRingFrames. There a decode buffer of 2048 gives 2048 frames, and one of 512
        // gives 1024.
        sound->ring.capacityFrames = std::max(4096u, unsigned(ringBytes / frameBytes));
        // A PCM callback stream has no file to buffer: one that asks for a
        // smaller decode buffer holds that and no more. Its producer paces
        // itself by what the callback took (a movie keeps its pictures to
        // the sound), so reading further ahead only puts the sound behind.
        if (user && exinfo->decodebuffersize != 0)
            sound->ring.capacityFrames =
                std::max(kMinUserRingFrames, std::min(sound->ring.capacityFrames, exinfo->decodebuffersize));
        // Samples are interleaved floats, one per channel and frame. The ring must have its size
        // before FillStream, which computes its free space and its indexes from capacityFrames.
        sound->ring.frames.assign(size_t(sound->ring.capacityFrames) * size_t(sound->format.channels), 0.0f);
        // The first buffer before the sound is handed out, so a voice starts at once.
        FillStream(sound);
    }

    // The lock is taken only now, so opening, decoding and the first fill don't run under it.
    // Nothing else can reach the sound until it is in m_Sounds.
    Guard guard(m_Lock);
    m_Sounds.push_back(sound);
    *out = sound;
    return FMOD_OK;
}

void SystemImpl::ReleaseSound(SoundImpl* sound)
{
    // Done before m_Lock is taken, while the sound is still listed and whole.
    StopRecordingInto(sound);
    // A unique_lock because WaitForCalls is handed the lock itself and because it is dropped
    // before the sound is freed. When that call returns false, nothing is freed here: in
    // StreamThreadMain, the fill whose EndCall reports the sound orphaned does it.
    std::unique_lock<GraphLock> hold(m_Lock);
    for (size_t i = 0; i < m_Voices.size(); ++i)
        if (m_Voices[i].inUse && m_Voices[i].sound == sound)
            StopVoice(int(i));
    m_Sounds.erase(std::remove(m_Sounds.begin(), m_Sounds.end(), sound), m_Sounds.end());
    // Out of the list, no fill starts; one under way (the stream thread's or
    // a loopback render's) ends first.
    if (!WaitForCalls(sound->inUse, hold))
        return;
    // Destroying the decoder and the buffers can take a while and doesn't need the lock, as
    // nothing refers to the sound any more.
    hold.unlock();
    FreeSound(sound);
}

void SystemImpl::FreeSound(SoundImpl* sound)
{
    // In this order, since the decoder may hold pointers to the sound or its encoded bytes. It is
    // null for samples and compressed samples, where the delete does nothing.
    delete sound->decoder;
    delete sound;
}

FMOD_RESULT System::playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel)
{
    if (channel != nullptr)
        *channel = nullptr;
    SystemImpl* self = impl();
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (!self->m_Initialized)
        return FMOD_ERR_UNINITIALIZED;
    Guard guard(self->m_Lock);
    SoundImpl* s = static_cast<SoundImpl*>(sound);
    int index = -1;
    // An index from the caller names the voice to use, and whatever plays there is stopped. A
    // negative value lets AllocateVoice choose by the sound's default priority.
    if (channelid >= 0)
    {
        if (size_t(channelid) >= self->m_Voices.size())
            return FMOD_ERR_INVALID_PARAM;
        index = channelid;
        self->StopVoice(index);
    }
    else
    {
        FMOD_RESULT result = self->AllocateVoice(s->defaultPriority, &index);
        if (result != FMOD_OK)
            return result;
    }
    if (s->kind == SoundImpl::kStream)
    {
        // One voice per stream: a new play takes it over from the start.
        if (s->streamVoice >= 0)
            self->StopVoice(s->streamVoice);
        std::lock_guard<std::mutex> ringGuard(s->ring.lock);
        // The first play uses the frames CreateSound put in the ring, which start at frame 0.
        // Later plays empty the ring and ask the next fill to seek to 0.
        if (s->everPlayed)
        {
            s->ring.seekTo = 0;
            s->ring.wrapPending = false;
            s->ring.count = 0;
            s->ring.ended = false;
            // A fill may be decoding right now without the ring lock. The changed generation makes
            // it drop those frames, which belong to the old position.
            s->ring.generation++;
        }
        s->everPlayed = true;
        s->streamVoice = index;
    }
    self->StartVoice(index, s, nullptr, paused);
    if (s->kind == SoundImpl::kCompressed)
    {
        FMOD_RESULT result = FMOD_OK;
        ByteSource* source = CreateMemoryByteSource(s->encoded.data(), unsigned(s->encoded.size()));
        DecoderOptions options;
        options.mode = s->mode;
        options.exinfo = s->hasExinfo ? &s->exinfo : nullptr;
        self->m_Voices[size_t(index)].reader.decoder = CreateDecoder(source, s->format.type, options, &result);
        // The voice was already started, so it has to be stopped again or it would stay taken
        // without a decoder.
        if (self->m_Voices[size_t(index)].reader.decoder == nullptr)
        {
            self->StopVoice(index);
            return result;
        }
    }
    // Wakes the stream thread at once instead of leaving the ring until its next timed pass.
    self->m_StreamSignal.notify_all();
    if (channel != nullptr)
        *channel = self->HandleFor(index);
    return FMOD_OK;
}

FMOD_RESULT System::playDSP(FMOD_CHANNELINDEX, DSP* dsp, bool paused, Channel** channel)
{
    if (channel != nullptr)
        *channel = nullptr;
    SystemImpl* self = impl();
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (!self->m_Initialized)
        return FMOD_ERR_UNINITIALIZED;
    Guard guard(self->m_Lock);
    int index = -1;
    // The channel index argument is ignored: a DSP always gets an allocated voice, at the fixed
    // priority 128.
    FMOD_RESULT result = self->AllocateVoice(128, &index);
    if (result != FMOD_OK)
        return result;
    self->StartVoice(index, nullptr, static_cast<DSPImpl*>(dsp), paused);
    if (channel != nullptr)
        *channel = self->HandleFor(index);
    return FMOD_OK;
}

FMOD_RESULT Sound::release()
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    self->system->ReleaseSound(self);
    return FMOD_OK;
}

FMOD_RESULT Sound::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = static_cast<SoundImpl*>(this)->system->AsSystem();
    return FMOD_OK;
}

// Hands out pointers straight into the sample data, so writes take effect in place and unlock has
// nothing to copy. Outputs are cleared first and stay null or 0 on failure.
FMOD_RESULT Sound::lock(unsigned offset, unsigned length, void** ptr1, void** ptr2, unsigned* len1, unsigned* len2)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    if (ptr1 == nullptr || len1 == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *ptr1 = nullptr;
    *len1 = 0;
    if (ptr2 != nullptr)
        *ptr2 = nullptr;
    if (len2 != nullptr)
        *len2 = 0;
    if (self->kind != SoundImpl::kSample)
        return FMOD_ERR_UNSUPPORTED;
    if (self->locked)
        return FMOD_ERR_ALREADYLOCKED;
    size_t size = self->data.size();
    // Ranges that don't fit are refused, not shortened. Subtracting instead of adding avoids
    // overflow: with 1000 bytes, offset 900 and length 100 pass, length 101 fails.
    if (length == 0 || size_t(offset) >= size || size_t(length) > size - size_t(offset))
        return FMOD_ERR_INVALID_PARAM;
    self->locked = true;
    *ptr1 = self->data.data() + offset;
    *len1 = length;
    const unsigned split = gSplitLocks.load();
    // With a split of 256, a lock of 1000 bytes returns 256 and 744. A caller that passes no
    // second pointer or length gets the range whole.
    if (split != 0 && length > split && ptr2 != nullptr && len2 != nullptr)
    {
        *len1 = split;
        *ptr2 = self->data.data() + offset + split;
        *len2 = length - split;
    }
    return FMOD_OK;
}

FMOD_RESULT Sound::unlock(void* ptr1, void*, unsigned, unsigned)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    // Only the lock flag and a non-null first pointer are checked; the second pointer and both
    // lengths are ignored.
    if (!self->locked || ptr1 == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    self->locked = false;
    return FMOD_OK;
}

FMOD_RESULT Sound::setDefaults(float frequency, float volume, float pan, int priority)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    // Checked before anything is stored, so a bad priority changes nothing. Other values outside
    // their range, such as a volume of -1, mean that the present setting is kept.
    if (priority < -1 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    if (frequency > 0)
        self->defaultFrequency = frequency;
    if (volume >= 0)
        self->defaultVolume = volume;
    if (pan >= -1 && pan <= 1)
        self->defaultPan = pan;
    if (priority >= 0)
        self->defaultPriority = priority;
    return FMOD_OK;
}

FMOD_RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    if (frequency != nullptr)
        *frequency = self->defaultFrequency;
    if (volume != nullptr)
        *volume = self->defaultVolume;
    if (pan != nullptr)
        *pan = self->defaultPan;
    if (priority != nullptr)
        *priority = self->defaultPriority;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLength(unsigned* length, FMOD_TIMEUNIT lengthtype)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    unsigned frames = self->format.lengthFrames;
    // An endless sound reports the same marker whatever unit was asked for, even one the switch
    // would refuse.
    if (frames == 0xFFFFFFFFu)
    {
        *length = frames;
        return FMOD_OK;
    }
    switch (lengthtype)
    {
    case FMOD_TIMEUNIT_PCM: *length = frames; break;
    // Multiplied in 64 bits, since 5000000 frames times 1000 no longer fits in 32. The result is
    // rounded down: 113378 ms at 44100 Hz.
    case FMOD_TIMEUNIT_MS: *length = unsigned((unsigned long long)frames * 1000 / unsigned(self->format.rate)); break;
    case FMOD_TIMEUNIT_PCMBYTES: *length = frames * unsigned(self->format.channels) * BytesPerSample(self->format.format); break;
    // The size of the encoded bytes if the sound keeps them, otherwise that of the decoded data.
    case FMOD_TIMEUNIT_RAWBYTES: *length = unsigned(self->encoded.empty() ? self->data.size() : self->encoded.size()); break;
    default: return FMOD_ERR_INVALID_PARAM;
    }
    return FMOD_OK;
}

FMOD_RESULT Sound::getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    if (type != nullptr)
        *type = self->format.type;
    if (format != nullptr)
        *format = self->format.format;
    if (channels != nullptr)
        *channels = self->format.channels;
    if (bits != nullptr)
        *bits = BitsPerSample(self->format.format);
    return FMOD_OK;
}

FMOD_RESULT Sound::setMode(FMOD_MODE mode)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    const FMOD_MODE loopBits = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI;
    // A group of flags changes only if the caller names one of it; all other bits in the argument
    // are ignored. If both 3D and 2D are given, 3D wins.
    if ((mode & loopBits) != 0)
        self->mode = (self->mode & ~loopBits) | (mode & loopBits);
    if ((mode & FMOD_3D) != 0)
        self->mode = (self->mode & ~FMOD_2D) | FMOD_3D;
    else if ((mode & FMOD_2D) != 0)
        self->mode = (self->mode & ~FMOD_3D) | FMOD_2D;
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = static_cast<SoundImpl*>(this)->mode;
    return FMOD_OK;
}

FMOD_RESULT Sound::getOpenState(FMOD_OPENSTATE* openstate, unsigned* percentbuffered, bool* starving)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    bool starved = false;
    if (self->kind == SoundImpl::kStream)
    {
        // The stream thread writes notReady under this lock. It tells whether the last fill met
        // FMOD_ERR_NOTREADY; sounds that aren't streams always report ready.
        std::lock_guard<std::mutex> guard(self->ring.lock);
        starved = self->ring.notReady;
    }
    if (openstate != nullptr)
        *openstate = starved ? FMOD_OPENSTATE_BUFFERING : FMOD_OPENSTATE_READY;
    if (percentbuffered != nullptr)
        *percentbuffered = starved ? 0 : 100;
    if (starving != nullptr)
        *starving = starved;
    return FMOD_OK;
}

FMOD_RESULT Sound::getMemoryInfo(unsigned, unsigned, unsigned* memoryused, FMOD_MEMORY_USAGE_DETAILS* details)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    // Counts capacity, not size, because that is what the buffers really occupy. Memory held by a
    // decoder isn't included.
    size_t bytes = sizeof(SoundImpl) + self->data.capacity() + self->encoded.capacity() + self->ring.frames.capacity() * sizeof(float);
    if (memoryused != nullptr)
        *memoryused = unsigned(bytes);
    if (details != nullptr)
    {
        std::memset(details, 0, sizeof(*details));
        details->sound = unsigned(bytes);
    }
    return FMOD_OK;
}

FMOD_RESULT Sound::setUserData(void* userdata)
{
    static_cast<SoundImpl*>(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Sound::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = static_cast<SoundImpl*>(this)->userData;
    return FMOD_OK;
}
} // namespace FMOD

void FMOD_Test_SplitLocks(unsigned firstPartBytes)
{
    // Applies to later locks of every sound until it is set back to 0.
    FMOD::gSplitLocks.store(firstPartBytes);
}
