#pragma once
// A libjpeg source manager over bytes in memory. When the data runs out it
// warns (the library's premature-end warning) and supplies an end-of-image
// marker, so truncated files decode as far as their data goes.

#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

// Allocated once per decompressor from its permanent pool.
void jpeg_memory_src(j_decompress_ptr cinfo, const unsigned char* data, size_t size);
