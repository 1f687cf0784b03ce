// WAV and AIFF through libsndfile's virtual I/O, in the file's own sample
// format (8, 16, 24, 32-bit or float; other encodings as 16-bit).

#include "External/FMOD/Decoder.h"

#include <cstring>
#include <sndfile.h>

namespace FMOD
{
namespace
{
// Lets libsndfile parse the container and convert samples, feeding it from a ByteSource through
// static callbacks that receive the decoder as user data. open picks the output format from the
// file's encoding, and read uses that choice to select the libsndfile call, with ReadNarrowed
// covering the widths libsndfile has no typed reader for. The Read callback can return just a byte
// count, so a late source is recorded in m_NotReady and checked once libsndfile comes back short.
class SndfileDecoder : public Decoder
{
public:
    explicit SndfileDecoder(ByteSource* source) : m_Source(source) {}
    ~SndfileDecoder() override
    {
        // Closing comes before the source is deleted, since libsndfile works through it until
        // then.
        if (m_File != nullptr)
            sf_close(m_File);
        KitFree(m_Scratch, FMOD_MEMORY_STREAM_DECODE, "sndfile scratch");
        delete m_Source;
    }

    FMOD_RESULT open()
    {
        // The order is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell.
        SF_VIRTUAL_IO io = {&Length, &Seek, &Read, &Write, &Tell};
        SF_INFO info = {};
        m_File = sf_open_virtual(&io, SFM_READ, &info, this);
        if (m_File == nullptr)
            return m_NotReady ? FMOD_ERR_NOTREADY : FMOD_ERR_FORMAT;
        if (info.channels < 1 || info.channels > 16 || info.samplerate <= 0)
            return FMOD_ERR_FORMAT;
        int major = info.format & SF_FORMAT_TYPEMASK;
        // Any container other than AIFF is reported as WAV.
        m_Format.type = major == SF_FORMAT_AIFF ? FMOD_SOUND_TYPE_AIFF : FMOD_SOUND_TYPE_WAV;
        switch (info.format & SF_FORMAT_SUBMASK)
        {
        // Both kinds of 8-bit file come out as signed bytes, because libsndfile centres samples on
        // zero when it converts to int: an unsigned 128 turns into 0.
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: m_Format.format = FMOD_SOUND_FORMAT_PCM8; break;
        case SF_FORMAT_PCM_24: m_Format.format = FMOD_SOUND_FORMAT_PCM24; break;
        case SF_FORMAT_PCM_32: m_Format.format = FMOD_SOUND_FORMAT_PCM32; break;
        case SF_FORMAT_FLOAT: m_Format.format = FMOD_SOUND_FORMAT_PCMFLOAT; break;
        // Covers 16-bit PCM itself and encodings such as ADPCM or mu-law, which libsndfile decodes
        // to short.
        default: m_Format.format = FMOD_SOUND_FORMAT_PCM16; break;
        }
        m_Format.channels = info.channels;
        m_Format.rate = info.samplerate;
        // Counts that do not fit below the unknown mark are reported as unknown.
        m_Format.lengthFrames = info.frames >= 0 && info.frames < 0xFFFFFFFFll ? unsigned(info.frames) : 0xFFFFFFFFu;
        return FMOD_OK;
    }

    FMOD_RESULT read(void* out, unsigned frames, unsigned* got) override
    {
        // Only a stall during this call may turn a short read into FMOD_ERR_NOTREADY.
        m_NotReady = false;
        sf_count_t n = 0;
        switch (m_Format.format)
        {
        case FMOD_SOUND_FORMAT_PCM16: n = sf_readf_short(m_File, static_cast<short*>(out), frames); break;
        case FMOD_SOUND_FORMAT_PCMFLOAT: n = sf_readf_float(m_File, static_cast<float*>(out), frames); break;
        case FMOD_SOUND_FORMAT_PCM32: n = sf_readf_int(m_File, static_cast<int*>(out), frames); break;
        // PCM8 and PCM24 end up here.
        default: n = ReadNarrowed(out, frames); break;
        }
        if (n < 0)
            n = 0;
        *got = unsigned(n);
        if (*got < frames)
            return m_NotReady ? FMOD_ERR_NOTREADY : FMOD_ERR_FILE_EOF;
        return FMOD_OK;
    }

    FMOD_RESULT seek(unsigned frame) override
    {
        return sf_seek(m_File, frame, SEEK_SET) >= 0 ? FMOD_OK : FMOD_ERR_FILE_COULDNOTSEEK;
    }

private:
    // 8 and 24-bit: read as left-justified 32-bit, keep the top bytes.
    sf_count_t ReadNarrowed(void* out, unsigned frames)
    {
        size_t samples = size_t(frames) * size_t(m_Format.channels);
        // The buffer grows and never shrinks, so steady reads of one size allocate once: 1024
        // stereo frames need 2048 ints. Its old contents are not needed, so it is freed before the
        // larger one is allocated.
        if (samples > m_ScratchSize)
        {
            KitFree(m_Scratch, FMOD_MEMORY_STREAM_DECODE, "sndfile scratch");
            m_Scratch = static_cast<int*>(KitAlloc(samples * sizeof(int), FMOD_MEMORY_STREAM_DECODE, "sndfile scratch"));
            m_ScratchSize = samples;
        }
        sf_count_t n = sf_readf_int(m_File, m_Scratch, frames);
        // A count of zero or less converts nothing and is returned as it is; read turns a negative
        // one into 0.
        size_t count = n > 0 ? size_t(n) * size_t(m_Format.channels) : 0;
        unsigned char* dest = static_cast<unsigned char*>(out);
        for (size_t i = 0; i < count; ++i)
        {
            // Unsigned, so that the shifts bring in zeros for negative samples too.
            unsigned value = unsigned(m_Scratch[i]);
            if (m_Format.format == FMOD_SOUND_FORMAT_PCM8)
                dest[i] = (unsigned char)(value >> 24);
            else
            {
                // Lowest byte first: 0x12345600 is written as 56 34 12, while the 8-bit branch
                // would keep just 12.
                dest[3 * i] = (unsigned char)(value >> 8);
                dest[3 * i + 1] = (unsigned char)(value >> 16);
                dest[3 * i + 2] = (unsigned char)(value >> 24);
            }
        }
        return n;
    }

    static sf_count_t Length(void* self)
    {
        unsigned size = static_cast<SndfileDecoder*>(self)->m_Source->size();
        // An unknown size is given to libsndfile as 0, not as a length of 4,294,967,295 bytes.
        return size == 0xFFFFFFFFu ? 0 : sf_count_t(size);
    }
    static sf_count_t Seek(sf_count_t offset, int whence, void* self)
    {
        return static_cast<SndfileDecoder*>(self)->m_Source->seekFrom(offset, whence);
    }
    static sf_count_t Read(void* ptr, sf_count_t count, void* self)
    {
        SndfileDecoder* decoder = static_cast<SndfileDecoder*>(self);
        unsigned got = 0;
        FMOD_RESULT result = decoder->m_Source->read(ptr, unsigned(count), &got);
        // The flag is the one trace of a stall, as libsndfile sees nothing but a short count.
        if (result == FMOD_ERR_NOTREADY)
            decoder->m_NotReady = true;
        return got;
    }
    // Fills the write slot; the file is opened with SFM_READ, so there is nothing to store.
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* self) { return static_cast<SndfileDecoder*>(self)->m_Source->tell(); }

    ByteSource* m_Source;
    SNDFILE* m_File = nullptr;
    int* m_Scratch = nullptr;
    size_t m_ScratchSize = 0;
    bool m_NotReady = false;
};
} // namespace

Decoder* CreateSndfileDecoder(ByteSource* source, FMOD_RESULT* result)
{
    SndfileDecoder* decoder = new SndfileDecoder(source);
    *result = decoder->open();
    if (*result != FMOD_OK)
    {
        delete decoder;
        return nullptr;
    }
    return decoder;
}
} // namespace FMOD
