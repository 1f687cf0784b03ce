#pragma once
// ETC2 decoding (RGB8, RGB8 with punch-through alpha, RGBA8 with an EAC alpha
// block) into RGBA32 pixels. Blocks are 64-bit big-endian values; only the
// part of each block inside the destination is written.
//
// sourceBytes is the stored size of the level: a level smaller than whole
// blocks (6 × 6 takes 18 bytes) is never read past its end; the missing
// bytes of its last blocks read as 0.

#include <cstddef>
#include <cstdint>

void DecompressETC2_RGB8(uint32_t* dest, const uint8_t* source, size_t sourceBytes, int width, int height,
                         int destWidth, int destHeight);
void DecompressETC2_RGB8_A1(uint32_t* dest, const uint8_t* source, size_t sourceBytes, int width, int height,
                            int destWidth, int destHeight);
void DecompressETC2_RGBA8(uint32_t* dest, const uint8_t* source, size_t sourceBytes, int width, int height,
                          int destWidth, int destHeight);

// One colour block into rgb[y][x] and alpha[y][x] (255 unless a punch-through
// pixel is transparent).
void DecompressETC2Block(uint64_t block, bool punchThrough, uint8_t rgb[4][4][3], uint8_t alpha[4][4]);
