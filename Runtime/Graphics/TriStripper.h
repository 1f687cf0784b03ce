#pragma once
// Triangle lists to one strip and back. In a strip every window i of three
// indices is a triangle, read (s[i], s[i+1], s[i+2]) for even i and
// (s[i+1], s[i], s[i+2]) for odd i; windows with two equal indices yield
// nothing.
#include <cstdint>
#include <vector>

// False (output empty) for no indices or an edge that more than two faces
// share. Indices past the last whole triangle are ignored.
bool Stripify(const uint32_t* indices, int indexCount, std::vector<uint32_t>& strip);

template<typename T>
inline bool IsStripTriangle(const T* window)
{
    return window[0] != window[1] && window[0] != window[2] && window[1] != window[2];
}

template<typename T>
int CountTrianglesInStrip(const T* strip, int count)
{
    int triangles = 0;
    for (int i = 0; i + 2 < count; ++i)
        triangles += IsStripTriangle(strip + i);
    return triangles;
}

// Writes the triangles from the start of target, which holds three times
// CountTrianglesInStrip indices.
template<typename Source, typename Target>
void Destripify(const Source* strip, int count, Target* target, int /*capacity*/)
{
    for (int i = 0; i + 2 < count; ++i)
    {
        const Source* w = strip + i;
        if (!IsStripTriangle(w))
            continue;
        const bool odd = (i & 1) != 0;
        *target++ = Target(odd ? w[1] : w[0]);
        *target++ = Target(odd ? w[0] : w[1]);
        *target++ = Target(w[2]);
    }
}

// Append the strip's triangles after what the vector holds.
void Destripify(const uint16_t* strip, int count, std::vector<uint16_t>& triangles);
void Destripify(const uint16_t* strip, int count, std::vector<uint32_t>& triangles);
void Destripify(const uint32_t* strip, int count, std::vector<uint32_t>& triangles);
