#pragma once
// Test movies written with libtheoraenc and libvorbisenc: flat YCbCr frames
// whose luma tells the frame index, an optional 440 Hz track, and the
// comments a test asks for.

#include <cstdint>
#include <string>
#include <vector>

struct MovieFixtureOptions
{
    int width = 64;
    int height = 48;
    int frames = 50;
    int fps = 25;
    int audioChannels = 1; // 0: no sound track
    int audioRate = 44100;
    bool video = true;
    // Stored in the Theora header; 0 encodes by quality.
    int targetBitrate = 0;
    // "TAG=value" lines added to both streams' comments.
    std::vector<std::string> comments = {"DURATION=2.0"};
    // Lines added to the Vorbis comments only.
    std::vector<std::string> vorbisComments;
    // Frames: flat planes, luma = FrameLuma(index), chroma as given.
    int cb = 128;
    int cr = 128;
    // A moving pattern instead of flat planes (benchmarks: real decoding work).
    bool textured = false;
};

// The luma of frame index i in a flat fixture: steps of 4 from 16 upwards.
inline int FixtureFrameLuma(int index) { return 16 + (index * 4) % 220; }
// The frame index a flat picture's luma tells (nearest step).
inline int FixtureFrameIndex(int luma) { return (luma - 16 + 2) / 4; }

std::vector<std::uint8_t> WriteMovieFixture(const MovieFixtureOptions& options);

// A written movie whose Theora header claims frames of `blocks` 16-pixel
// blocks a side and pictures of the given size at offset 0, its pages'
// checksums made right; false when the header is not found.
bool ClaimMovieFrameSize(std::vector<std::uint8_t>& bytes, unsigned blocks, unsigned pictureWidth, unsigned pictureHeight);
