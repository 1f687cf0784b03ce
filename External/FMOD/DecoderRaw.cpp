// Raw PCM: the creation record names channels, rate and format.

#include "External/FMOD/Decoder.h"

namespace FMOD
{
namespace
{
// Passes PCM through unchanged, turning frame counts into byte counts for the source. open checks
// the record and sets m_FrameBytes, by which read divides, so it must succeed first. The decoder
// owns the source from construction, so deleting it after a failed open frees both.
class RawDecoder : public Decoder
{
public:
    explicit RawDecoder(ByteSource* source) : m_Source(source) {}
    ~RawDecoder() override { delete m_Source; }

    FMOD_RESULT open(const FMOD_CREATESOUNDEXINFO& exinfo)
    {
        m_FrameBytes = BytesPerSample(exinfo.format) * unsigned(exinfo.numchannels);
        // A format of zero bytes per sample is refused here too, which keeps the divisions by
        // m_FrameBytes valid.
        if (exinfo.numchannels < 1 || exinfo.numchannels > 16 || exinfo.defaultfrequency <= 0 || m_FrameBytes == 0)
            return FMOD_ERR_FORMAT;
        m_Format.type = FMOD_SOUND_TYPE_RAW;
        m_Format.format = exinfo.format;
        m_Format.channels = exinfo.numchannels;
        m_Format.rate = exinfo.defaultfrequency;
        unsigned size = m_Source->size();
        // An unknown size stays the unknown mark; otherwise a partial last frame is not counted:
        // 1003 bytes of 4-byte frames give 250.
        m_Format.lengthFrames = size == 0xFFFFFFFFu ? size : size / m_FrameBytes;
        return FMOD_OK;
    }

    FMOD_RESULT read(void* out, unsigned frames, unsigned* got) override
    {
        unsigned bytes = 0;
        FMOD_RESULT result = m_Source->read(out, frames * m_FrameBytes, &bytes);
        *got = bytes / m_FrameBytes;
        return result;
    }

    FMOD_RESULT seek(unsigned frame) override { return m_Source->seek(frame * m_FrameBytes); }

private:
    ByteSource* m_Source;
    unsigned m_FrameBytes = 0;
};
} // namespace

Decoder* CreateRawDecoder(ByteSource* source, const FMOD_CREATESOUNDEXINFO& exinfo, FMOD_RESULT* result)
{
    RawDecoder* decoder = new RawDecoder(source);
    *result = decoder->open(exinfo);
    if (*result != FMOD_OK)
    {
        delete decoder;
        return nullptr;
    }
    return decoder;
}
} // namespace FMOD
