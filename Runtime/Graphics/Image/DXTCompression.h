#pragma once
// Run-time DXT1/DXT5 compression of RGBA32 pixels (rows packed, row 0 first)
// through the stb_dxt block coder. Partial blocks at the right and top edges
// are padded by repeating the valid columns and rows. The destination must
// hold CalculateImageSize bytes of the output format.
//
// The block coder builds its tables on first use without a lock: call from
// the main thread.

#include <cstdint>

void FastCompressImage(int width, int height, const uint8_t* source, uint8_t* dest, bool dxt5, bool dither);
// One 4 × 4 block (64 source bytes) into 8 (DXT1) or 16 (DXT5) bytes.
void FastCompressDXTBlock(uint8_t* dest, const uint8_t* source, bool alpha, bool dither);
