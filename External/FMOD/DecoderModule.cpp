// Tracker modules (IT, XM, S3M, MOD) through libopenmpt, rendered as 16-bit
// stereo at 48 kHz. The whole file is read first: modules cannot stream.

#include "External/FMOD/Decoder.h"

#include <libopenmpt/libopenmpt.h>
#include <cmath>
#include <cstring>

namespace FMOD
{
namespace
{
// Loads a complete tracker module into memory and renders it on demand. CreateModuleDecoder runs
// open, which drains the source, hands the bytes to libopenmpt and fills m_Format; from then on
// read and seek work on m_Module alone. The source is therefore deleted as soon as open returns,
// whether it worked or not, and read never has to answer FMOD_ERR_NOTREADY.
constexpr int kModuleRate = 48000;
// Far above any real module; a hostile size cannot make us allocate more.
constexpr unsigned kMaxModuleBytes = 64u << 20;

FMOD_SOUND_TYPE TypeOf(openmpt_module* module)
{
    const char* type = openmpt_module_get_metadata(module, "type");
    // A type string without a branch below, or none at all, is reported as MOD.
    FMOD_SOUND_TYPE result = FMOD_SOUND_TYPE_MOD;
    if (type != nullptr)
    {
        if (std::strcmp(type, "it") == 0)
            result = FMOD_SOUND_TYPE_IT;
        else if (std::strcmp(type, "xm") == 0)
            result = FMOD_SOUND_TYPE_XM;
        else if (std::strcmp(type, "s3m") == 0)
            result = FMOD_SOUND_TYPE_S3M;
        // libopenmpt allocates the string for its caller, so it is given back here, after the last
        // comparison.
        openmpt_free_string(type);
    }
    return result;
}

class ModuleDecoder : public Decoder
{
public:
    ~ModuleDecoder() override
    {
        if (m_Module != nullptr)
            openmpt_module_destroy(m_Module);
    }

    FMOD_RESULT open(ByteSource* source)
    {
        KitVector<unsigned char, FMOD_MEMORY_STREAM_FILE> bytes;
        unsigned char chunk[16384];
        for (;;)
        {
            unsigned got = 0;
            FMOD_RESULT result = source->read(chunk, sizeof(chunk), &got);
            if (bytes.size() + got > kMaxModuleBytes)
                return FMOD_ERR_FORMAT;
            // Appended before the result is looked at, so bytes that arrive together with an
            // end-of-file result are kept.
            bytes.insert(bytes.end(), chunk, chunk + got);
            // The bytes gathered so far go with the local vector and the caller deletes the
            // source, so another try needs a new source.
            if (result == FMOD_ERR_NOTREADY)
                return FMOD_ERR_NOTREADY;
            if (result != FMOD_OK)
                break;
        }
        int error = 0;
        m_Module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), &openmpt_log_func_silent, nullptr,
                                                      &openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
        if (m_Module == nullptr)
            return FMOD_ERR_FORMAT;
        // No dither: the same module renders to the same frames every time.
        openmpt_module_ctl_set_integer(m_Module, "dither", 0);
        m_Format.type = TypeOf(m_Module);
        m_Format.format = FMOD_SOUND_FORMAT_PCM16;
        m_Format.channels = 2;
        m_Format.rate = kModuleRate;
        double seconds = openmpt_module_get_duration_seconds(m_Module);
        // 90.5 seconds give 4,344,000 frames. The 4.0e9 bound keeps the conversion within unsigned
        // and clear of the 0xFFFFFFFF mark, which infinite, NaN or longer durations get.
        m_Format.lengthFrames = std::isfinite(seconds) && seconds >= 0 && seconds * kModuleRate < 4.0e9 ? unsigned(seconds * kModuleRate)
                                                                                                     : 0xFFFFFFFFu;
        return FMOD_OK;
    }

    FMOD_RESULT read(void* out, unsigned frames, unsigned* got) override
    {
        *got = unsigned(openmpt_module_read_interleaved_stereo(m_Module, kModuleRate, frames, static_cast<int16_t*>(out)));
        return *got < frames ? FMOD_ERR_FILE_EOF : FMOD_OK;
    }

    FMOD_RESULT seek(unsigned frame) override
    {
        // libopenmpt seeks by time: frame 72000 becomes 1.5 seconds.
        openmpt_module_set_position_seconds(m_Module, double(frame) / kModuleRate);
        return FMOD_OK;
    }

private:
    openmpt_module* m_Module = nullptr;
};
} // namespace

Decoder* CreateModuleDecoder(ByteSource* source, FMOD_RESULT* result)
{
    ModuleDecoder* decoder = new ModuleDecoder();
    *result = decoder->open(source);
    delete source;
    if (*result != FMOD_OK)
    {
        delete decoder;
        return nullptr;
    }
    return decoder;
}
} // namespace FMOD
