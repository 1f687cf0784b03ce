#pragma once
// Output formats: level sizes, mipmap chains and block compression.
// Levels are stored largest first; level k is max(1, w >> k) by
// max(1, h >> k) pixels; DXT levels take whole 4 x 4 blocks (at least one).

#include <cstddef>
#include <cstdint>

namespace substancekit
{
// The format codes outputs are made in (equal to their pixel formats).
bool IsOutputFormatCode(uint32_t code);

// Levels of the whole chain of a w x h image: 1 + the highest bit of the larger side.
int FullMipmapCount(int width, int height);
// The levels an output of `requested` mipmaps (0: the full chain) has.
int OutputMipmapCount(int width, int height, uint32_t requested);
size_t LevelBytes(uint32_t pixelFormat, int width, int height);
size_t ChainBytes(uint32_t pixelFormat, int width, int height, int levels);

// Level k + 1 of an RGBA8 chain from level k, each pixel the rounded mean of
// its 2 x 2 (at an edge of one pixel, 2 x 1) source pixels.
void DownsampleRGBA8(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination);
// An RGBA8 image (rows packed) as DXT1 or DXT5 blocks; partial blocks repeat
// the image's edge pixels.
void CompressDXT(const uint8_t* rgba, int width, int height, bool dxt5, uint8_t* destination);
} // namespace substancekit
