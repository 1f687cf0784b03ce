/*
 * Picks the decoder for a sound source and gives the sample sizes of the PCM formats.
 * CreateDecoder settles on a type, from the raw flag, the caller's suggestion or a look at the
 * first bytes, and hands the source to the matching factory. When the bytes tell nothing, the
 * module decoder gets the last try. The source belongs to CreateDecoder from the call on: it is
 * passed along or deleted, so callers must not use it again.
 */
#include "External/FMOD/Decoder.h"

#include <cstring>

namespace FMOD
{
// Gives 0 for any format without a fixed sample size, so check before dividing by it. 24-bit
// samples are packed into 3 bytes.
unsigned BytesPerSample(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8: return 1;
    case FMOD_SOUND_FORMAT_PCM16: return 2;
    case FMOD_SOUND_FORMAT_PCM24: return 3;
    case FMOD_SOUND_FORMAT_PCM32:
    case FMOD_SOUND_FORMAT_PCMFLOAT: return 4;
    default: return 0;
    }
}

int BitsPerSample(FMOD_SOUND_FORMAT format)
{
    return int(BytesPerSample(format) * 8);
}

namespace
{
bool IsTrackerType(FMOD_SOUND_TYPE type)
{
    return type == FMOD_SOUND_TYPE_IT || type == FMOD_SOUND_TYPE_MOD || type == FMOD_SOUND_TYPE_S3M || type == FMOD_SOUND_TYPE_XM;
}

// The container from its first bytes; MPEG last, since its sync word is weak.
FMOD_SOUND_TYPE SniffType(ByteSource* source)
{
    unsigned char head[64] = {};
    unsigned got = 0;
    FMOD_RESULT result = source->read(head, sizeof(head), &got);
    // Rewound before anything is judged, so the decoder chosen later starts at the first byte.
    source->seek(0);
    // End of file is fine here, as a source may be shorter than 64 bytes. The got test in each
    // check below keeps it from matching bytes that were never read.
    if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF)
        return FMOD_SOUND_TYPE_UNKNOWN;
    if (got >= 4 && std::memcmp(head, "OggS", 4) == 0)
        return FMOD_SOUND_TYPE_OGGVORBIS;
    if (got >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return FMOD_SOUND_TYPE_WAV;
    if (got >= 12 && std::memcmp(head, "FORM", 4) == 0 && (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0))
        return FMOD_SOUND_TYPE_AIFF;
    if (got >= 17 && std::memcmp(head, "Extended Module: ", 17) == 0)
        return FMOD_SOUND_TYPE_XM;
    if (got >= 4 && std::memcmp(head, "IMPM", 4) == 0)
        return FMOD_SOUND_TYPE_IT;
    // Either an ID3 tag or eleven set bits: FF FB passes, since FB & E0 is E0.
    if (got >= 3 && (std::memcmp(head, "ID3", 3) == 0 || (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0)))
        return FMOD_SOUND_TYPE_MPEG;
    return FMOD_SOUND_TYPE_UNKNOWN;
}
} // namespace

Decoder* CreateDecoder(ByteSource* source, FMOD_SOUND_TYPE suggested, const DecoderOptions& options, FMOD_RESULT* result)
{
    FMOD_SOUND_TYPE type = suggested;
    // The raw flag overrides even a type the caller suggested.
    if ((options.mode & FMOD_OPENRAW) != 0)
        type = FMOD_SOUND_TYPE_RAW;
    if (type == FMOD_SOUND_TYPE_UNKNOWN)
        type = SniffType(source);
    if (type == FMOD_SOUND_TYPE_UNKNOWN)
    {
        // S3M and MOD carry their marks deep inside; the module library knows them.
        Decoder* module = CreateModuleDecoder(source, result);
        // The module decoder's own error is replaced, since nothing showed this to be a module at
        // all.
        if (module == nullptr)
            *result = FMOD_ERR_FORMAT;
        return module;
    }
    switch (type)
    {
    case FMOD_SOUND_TYPE_OGGVORBIS: return CreateVorbisDecoder(source, result);
    case FMOD_SOUND_TYPE_MPEG: return CreateMpegDecoder(source, (options.mode & FMOD_ACCURATETIME) != 0, result);
    case FMOD_SOUND_TYPE_WAV:
    case FMOD_SOUND_TYPE_AIFF: return CreateSndfileDecoder(source, result);
    case FMOD_SOUND_TYPE_RAW:
        // Raw data has no header to describe it, so without exinfo it can't be decoded.
        if (options.exinfo == nullptr)
        {
            delete source;
            *result = FMOD_ERR_INVALID_PARAM;
            return nullptr;
        }
        return CreateRawDecoder(source, *options.exinfo, result);
    default:
        // Here the caller named a tracker type, so the module decoder's own error is kept.
        if (IsTrackerType(type))
            return CreateModuleDecoder(source, result);
        delete source;
        *result = FMOD_ERR_FORMAT;
        return nullptr;
    }
}
} // namespace FMOD
