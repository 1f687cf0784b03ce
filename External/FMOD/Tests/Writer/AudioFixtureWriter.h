#pragma once
// Writes the audio fixtures the tests decode: whole file images in memory.
// Samples are interleaved.

#include <string>
#include <vector>

typedef std::vector<unsigned char> AudioBytes;

// A sine of `hz` at `amplitude` (full scale 1), `frames` long, the same in
// every channel.
std::vector<float> MakeSine(int frames, int channels, int rate, double hz, float amplitude);

AudioBytes WriteVorbis(const std::vector<float>& samples, int channels, int rate);
AudioBytes WriteMp3(const std::vector<float>& samples, int channels, int rate);
// `subtype`: a libsndfile subtype (SF_FORMAT_PCM_16 ...); `aiff` for AIFF.
AudioBytes WriteSndfile(const std::vector<float>& samples, int channels, int rate, int subtype, bool aiff = false);
// A four-channel ProTracker module: one looped 8-bit square sample played
// at a few notes over `rows` rows (a pattern break ends the song there).
AudioBytes WriteMod(int rows);

bool SaveBytes(const std::string& path, const AudioBytes& bytes);
AudioBytes LoadBytes(const std::string& path);
