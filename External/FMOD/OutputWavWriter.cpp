// A WAV file instead of a device: each update mixes and writes one block, in
// the software format (not real time).

#include "External/FMOD/SystemImpl.h"

#include <sndfile.h>

namespace FMOD
{
namespace
{
// Renders the mix into a WAV file through libsndfile. CreateWavWriterOutput opens the file with
// the system's rate, channel count and sample format and hands it to a WavWriterOutput. Update
// then pulls float blocks from SystemImpl::Mix, and libsndfile converts them to the file's
// subtype. Stop closes the file, after which Update does nothing.
int SndfileSubtype(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    // WAV stores 8-bit samples unsigned, while the wider integer formats are signed.
    case FMOD_SOUND_FORMAT_PCM8: return SF_FORMAT_PCM_U8;
    case FMOD_SOUND_FORMAT_PCM24: return SF_FORMAT_PCM_24;
    case FMOD_SOUND_FORMAT_PCM32: return SF_FORMAT_PCM_32;
    case FMOD_SOUND_FORMAT_PCMFLOAT: return SF_FORMAT_FLOAT;
    default: return SF_FORMAT_PCM_16;
    }
}

class WavWriterOutput : public Output
{
public:
    WavWriterOutput(SystemImpl* system, SNDFILE* file) : m_System(system), m_File(file)
    {
        // Interleaved floats, frames x channels: 1024 frames in stereo need 2048.
        m_Block.resize(size_t(system->BlockFrames()) * size_t(system->OutputChannels()));
    }
    ~WavWriterOutput() override { Stop(); }
    FMOD_RESULT Start() override { return FMOD_OK; }
    void Stop() override
    {
        if (m_File != nullptr)
            sf_close(m_File);
        // Cleared so that the destructor's Stop does not close the file a second time.
        m_File = nullptr;
    }
    FMOD_RESULT Pause() override
    {
        m_Paused = true;
        return FMOD_OK;
    }
    FMOD_RESULT Resume() override
    {
        m_Paused = false;
        return FMOD_OK;
    }
    bool Update() override
    {
        // While paused nothing is mixed, so the file gets no silence and continues where it left
        // off.
        if (m_File == nullptr || m_Paused)
            return false;
        m_System->Mix(m_Block.data(), m_System->BlockFrames());
        sf_writef_float(m_File, m_Block.data(), m_System->BlockFrames());
        return false;
    }

private:
    SystemImpl* m_System;
    SNDFILE* m_File;
    bool m_Paused = false;
    KitVector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> m_Block;
};
} // namespace

Output* CreateWavWriterOutput(SystemImpl* system, const char* path, FMOD_RESULT* result)
{
    if (path == nullptr || path[0] == 0)
    {
        *result = FMOD_ERR_INVALID_PARAM;
        return nullptr;
    }
    SF_INFO info = {};
    info.samplerate = system->SampleRate();
    info.channels = system->OutputChannels();
    info.format = SF_FORMAT_WAV | SndfileSubtype(system->m_SoftwareFormat);
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (file == nullptr)
    {
        *result = FMOD_ERR_FILE_NOTFOUND;
        return nullptr;
    }
    // Float frames beyond full scale are clipped, not wrapped.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    *result = FMOD_OK;
    // The writer owns the file from here on.
    return new WavWriterOutput(system, file);
}
} // namespace FMOD
