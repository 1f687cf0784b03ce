// MPEG audio through mpg123, as 16-bit PCM at the stream's own rate.

#include "External/FMOD/Decoder.h"

#include <mpg123.h>
#include <mutex>
#include <sys/types.h>

namespace FMOD
{
namespace
{
// Pulls compressed bytes from a ByteSource through mpg123 callbacks and hands out interleaved
// 16-bit frames. open must succeed before read or seek, since it creates m_Handle and fixes the
// channel count that sizes each frame. mpg123 calls the static Read and Seek with the decoder
// itself as the handle. Read cannot tell mpg123 that data is merely late, so it leaves that in
// m_NotReady, which open and read turn into FMOD_ERR_NOTREADY.
class MpegDecoder : public Decoder
{
public:
    explicit MpegDecoder(ByteSource* source) : m_Source(source) {}
    ~MpegDecoder() override
    {
        // The handle is null when mpg123_new failed. It is closed before the source goes, because
        // its callbacks reach into m_Source.
        if (m_Handle != nullptr)
        {
            mpg123_close(m_Handle);
            mpg123_delete(m_Handle);
        }
        delete m_Source;
    }

    FMOD_RESULT open(bool accurateLength)
    {
        static std::once_flag once;
        // The library is initialised a single time, even when several threads open their first
        // decoder together.
        std::call_once(once, [] { mpg123_init(); });
        int error = 0;
        m_Handle = mpg123_new(nullptr, &error);
        if (m_Handle == nullptr)
            return FMOD_ERR_MEMORY;
        mpg123_param(m_Handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Clears mpg123's default output list, so that the loop below leaves signed 16-bit as the
        // one encoding it can choose.
        mpg123_format_none(m_Handle);
        for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
            mpg123_format(m_Handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The callbacks have to be in place before mpg123_open_handle, which passes `this` to
        // them. There is no cleanup callback, as the destructor deletes the source.
        if (mpg123_replace_reader_handle(m_Handle, &Read, &Seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(m_Handle, this) != MPG123_OK)
            return FMOD_ERR_FORMAT;
        long rate = 0;
        int channels = 0, encoding = 0;
        // Finding the format makes mpg123 read up to the first frame, so a late source shows up
        // here as a failure with m_NotReady set.
        if (mpg123_getformat(m_Handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1)
            return m_NotReady ? FMOD_ERR_NOTREADY : FMOD_ERR_FORMAT;
        // Pins the output to the format just found, so later frames keep the layout that m_Format
        // reports.
        mpg123_format_none(m_Handle);
        mpg123_format(m_Handle, rate, channels, MPG123_ENC_SIGNED_16);
        m_Format.type = FMOD_SOUND_TYPE_MPEG;
        m_Format.format = FMOD_SOUND_FORMAT_PCM16;
        m_Format.channels = channels;
        m_Format.rate = int(rate);
        // The scan walks the whole stream to count its frames; without it mpg123_length may be an
        // estimate.
        if (accurateLength)
            mpg123_scan(m_Handle);
        off_t length = mpg123_length(m_Handle);
        m_Format.lengthFrames = length > 0 && length < 0xFFFFFFFFll ? unsigned(length) : 0xFFFFFFFFu;
        return FMOD_OK;
    }

    FMOD_RESULT read(void* out, unsigned frames, unsigned* got) override
    {
        const size_t frameBytes = 2 * size_t(m_Format.channels);
        size_t wanted = frames * frameBytes, done = 0;
        // Cleared for each call, or an earlier stall would make a real end look like missing data.
        m_NotReady = false;
        FMOD_RESULT result = FMOD_OK;
        while (done < wanted)
        {
            size_t n = 0;
            int status = mpg123_read(m_Handle, static_cast<unsigned char*>(out) + done, wanted - done, &n);
            done += n;
            // MPG123_NEW_FORMAT is a notice, not a failure, so decoding goes on, even if no bytes
            // came with it.
            if (status == MPG123_OK || status == MPG123_NEW_FORMAT)
            {
                // Success without bytes would otherwise repeat this loop forever.
                if (n == 0 && status == MPG123_OK)
                    break;
                continue;
            }
            result = status == MPG123_DONE ? FMOD_ERR_FILE_EOF : FMOD_ERR_FILE_BAD;
            break;
        }
        *got = unsigned(done / frameBytes);
        if (*got < frames && result == FMOD_OK)
            result = FMOD_ERR_FILE_EOF;
        // Comes last so that it overrides the end or error mpg123 saw when the source ran dry:
        // with 1024 frames wanted and 600 decoded, the answer is FMOD_ERR_NOTREADY with `*got` at
        // 600.
        if (*got < frames && m_NotReady)
            result = FMOD_ERR_NOTREADY;
        return result;
    }

    FMOD_RESULT seek(unsigned frame) override
    {
        return mpg123_seek(m_Handle, off_t(frame), SEEK_SET) >= 0 ? FMOD_OK : FMOD_ERR_FILE_COULDNOTSEEK;
    }

private:
    static ssize_t Read(void* self, void* buffer, size_t size)
    {
        MpegDecoder* decoder = static_cast<MpegDecoder*>(self);
        unsigned got = 0;
        FMOD_RESULT result = decoder->m_Source->read(buffer, unsigned(size), &got);
        if (result == FMOD_ERR_NOTREADY)
            decoder->m_NotReady = true;
        else if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF)
            return -1;
        return ssize_t(got);
    }
    static off_t Seek(void* self, off_t offset, int whence)
    {
        return off_t(static_cast<MpegDecoder*>(self)->m_Source->seekFrom(offset, whence));
    }

    ByteSource* m_Source;
    mpg123_handle* m_Handle = nullptr;
    bool m_NotReady = false;
};
} // namespace

Decoder* CreateMpegDecoder(ByteSource* source, bool accurateLength, FMOD_RESULT* result)
{
    MpegDecoder* decoder = new MpegDecoder(source);
    *result = decoder->open(accurateLength);
    if (*result != FMOD_OK)
    {
        delete decoder;
        return nullptr;
    }
    return decoder;
}
} // namespace FMOD
