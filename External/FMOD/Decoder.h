#pragma once
// A decoder turns a byte source into frames of the format it reports:
// PCM16 for Vorbis, MPEG and modules, the file's own for WAV and AIFF, the
// record's for raw. One decoder serves one sound (sample decoding, a stream)
// or one voice (compressed samples).

#include "External/FMOD/ByteSource.h"
#include "External/FMOD/FMODTypes.h"
#include "External/FMOD/KitMemory.h"

namespace FMOD
{
struct DecoderFormat
{
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    int rate = 0;
    unsigned lengthFrames = 0; // 0xFFFFFFFF when not known
};

class Decoder : public KitObjectOf<kKitMemoryCodec>
{
public:
    virtual ~Decoder() {}
    // Decodes up to `frames`; `*got` 0 with FMOD_OK or FMOD_ERR_FILE_EOF is the
    // end; FMOD_ERR_NOTREADY means try again later.
    virtual FMOD_RESULT read(void* out, unsigned frames, unsigned* got) = 0;
    virtual FMOD_RESULT seek(unsigned frame) = 0;
    const DecoderFormat& format() const { return m_Format; }

protected:
    DecoderFormat m_Format;
};

unsigned BytesPerSample(FMOD_SOUND_FORMAT format);
int BitsPerSample(FMOD_SOUND_FORMAT format);

struct DecoderOptions
{
    FMOD_MODE mode = 0;
    const FMOD_CREATESOUNDEXINFO* exinfo = nullptr;
};

// Takes the source (deleted with the decoder, or at once on failure). The
// type is `suggested` when given, else found from the first bytes; XMA and
// unknown bytes fail with FMOD_ERR_FORMAT.
Decoder* CreateDecoder(ByteSource* source, FMOD_SOUND_TYPE suggested, const DecoderOptions& options, FMOD_RESULT* result);

// Each family's opener; they take the source too.
Decoder* CreateVorbisDecoder(ByteSource* source, FMOD_RESULT* result);
Decoder* CreateMpegDecoder(ByteSource* source, bool accurateLength, FMOD_RESULT* result);
Decoder* CreateSndfileDecoder(ByteSource* source, FMOD_RESULT* result);
Decoder* CreateModuleDecoder(ByteSource* source, FMOD_RESULT* result);
Decoder* CreateRawDecoder(ByteSource* source, const FMOD_CREATESOUNDEXINFO& exinfo, FMOD_RESULT* result);
} // namespace FMOD
