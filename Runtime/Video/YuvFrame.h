#pragma once
// One decoded picture as planes: what the movie decoder hands the texture.

#include <cstdint>

struct YuvFrame
{
    const std::uint8_t* y;
    const std::uint8_t* u;
    const std::uint8_t* v;
    int width;
    int height;
    int y_stride;
    int uv_stride;
    int offset_x;
    int offset_y;
    int uv_step; // chroma samples per pair of pixels (1 for 4:2:0)
};
