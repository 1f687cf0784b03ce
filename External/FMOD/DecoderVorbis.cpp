// Ogg Vorbis through vorbisfile, as 16-bit little-endian PCM.

#include "External/FMOD/Decoder.h"

#include <cerrno>
#include <vorbis/vorbisfile.h>

namespace FMOD
{
namespace
{
// Decodes through vorbisfile, which pulls its bytes from a ByteSource by way of static callbacks
// that get the decoder as their data pointer. open must succeed before read or seek, and m_Open
// records that m_File holds state to clear. A stall in the source reaches vorbisfile as an
// ordinary short read, so m_NotReady carries the difference back to open and read.
class VorbisDecoder : public Decoder
{
public:
    explicit VorbisDecoder(ByteSource* source) : m_Source(source) {}
    ~VorbisDecoder() override
    {
        if (m_Open)
            ov_clear(&m_File);
        delete m_Source;
    }

    FMOD_RESULT open()
    {
        // The null entry is the close callback: vorbisfile leaves the source alone and the
        // destructor deletes it.
        ov_callbacks callbacks = {&Read, &Seek, nullptr, &Tell};
        if (ov_open_callbacks(this, &m_File, nullptr, 0, callbacks) != 0)
            return m_NotReady ? FMOD_ERR_NOTREADY : FMOD_ERR_FORMAT;
        // Set before the checks below, so that a file they refuse is still cleared by the
        // destructor.
        m_Open = true;
        vorbis_info* info = ov_info(&m_File, -1);
        if (info == nullptr || info->channels < 1 || info->channels > 8 || info->rate <= 0)
            return FMOD_ERR_FORMAT;
        m_Format.type = FMOD_SOUND_TYPE_OGGVORBIS;
        m_Format.format = FMOD_SOUND_FORMAT_PCM16;
        m_Format.channels = info->channels;
        m_Format.rate = int(info->rate);
        // vorbisfile knows the total only for a seekable source; -1 leads to the unknown mark.
        ogg_int64_t total = ov_seekable(&m_File) ? ov_pcm_total(&m_File, -1) : -1;
        m_Format.lengthFrames = total >= 0 && total < 0xFFFFFFFFll ? unsigned(total) : 0xFFFFFFFFu;
        return FMOD_OK;
    }

    FMOD_RESULT read(void* out, unsigned frames, unsigned* got) override
    {
        *got = 0;
        const int frameBytes = 2 * m_Format.channels;
        char* dest = static_cast<char*>(out);
        long wanted = long(frames) * frameBytes;
        long done = 0;
        m_NotReady = false;
        while (done < wanted)
        {
            int section = 0;
            // The constants ask for little-endian, 2-byte, signed samples. ov_read often returns
            // less than asked for, hence the loop.
            long n = ov_read(&m_File, dest + done, int(wanted - done), 0, 2, 1, &section);
            // A hole is a gap in the data, after which decoding can go on.
            if (n == OV_HOLE)
                continue;
            if (n < 0)
                return FMOD_ERR_FILE_BAD;
            if (n == 0)
                break;
            done += n;
        }
        *got = unsigned(done / frameBytes);
        if (*got < frames)
            return m_NotReady ? FMOD_ERR_NOTREADY : FMOD_ERR_FILE_EOF;
        return FMOD_OK;
    }

    FMOD_RESULT seek(unsigned frame) override
    {
        return ov_pcm_seek(&m_File, frame) == 0 ? FMOD_OK : FMOD_ERR_FILE_COULDNOTSEEK;
    }

private:
    static size_t Read(void* ptr, size_t size, size_t count, void* self)
    {
        VorbisDecoder* decoder = static_cast<VorbisDecoder*>(self);
        unsigned got = 0;
        FMOD_RESULT result = decoder->m_Source->read(ptr, unsigned(size * count), &got);
        if (result == FMOD_ERR_NOTREADY)
            decoder->m_NotReady = true;
        else if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF)
            errno = EIO;
        // Answers in whole items as fread does, with a guard against dividing by zero.
        return size != 0 ? got / size : 0;
    }
    static int Seek(void* self, ogg_int64_t offset, int whence)
    {
        // vorbisfile expects 0 or -1 as from fseek, so the value seekFrom returns is reduced to
        // that.
        return static_cast<VorbisDecoder*>(self)->m_Source->seekFrom(offset, whence) < 0 ? -1 : 0;
    }
    static long Tell(void* self) { return long(static_cast<VorbisDecoder*>(self)->m_Source->tell()); }

    ByteSource* m_Source;
    OggVorbis_File m_File = {};
    bool m_Open = false;
    bool m_NotReady = false;
};
} // namespace

Decoder* CreateVorbisDecoder(ByteSource* source, FMOD_RESULT* result)
{
    VorbisDecoder* decoder = new VorbisDecoder(source);
    *result = decoder->open();
    if (*result != FMOD_OK)
    {
        delete decoder;
        return nullptr;
    }
    return decoder;
}
} // namespace FMOD
