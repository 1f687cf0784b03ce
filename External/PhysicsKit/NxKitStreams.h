#pragma once
// Private to the kit: reading and indexing the cooked streams of meshes and
// cloth meshes.

#include "External/PhysicsKit/NxMeshes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Reads of counted data go in slices, so a count beyond the data never
// allocates more than the data that is there (plus one slice).
inline constexpr size_t kNxReadSlice = 65536;

inline bool NxReadDword(const NxStream& stream, uint32_t& value)
{
    value = 0;
    return stream.readBuffer(&value, 4) == 4;
}

template<class T>
bool NxReadArray(const NxStream& stream, size_t count, std::vector<T>& out)
{
    out.clear();
    while (out.size() < count)
    {
        const size_t n = std::min(kNxReadSlice, count - out.size());
        const size_t start = out.size();
        out.resize(start + n);
        if (stream.readBuffer(out.data() + start, n * sizeof(T)) != n * sizeof(T))
            return false;
    }
    return true;
}

// Corner `corner` of triangle `triangle` in a strided 16- or 32-bit list.
inline uint32_t NxTriangleIndexAt(const void* triangles, uint32_t stride, bool sixteenBit, uint32_t triangle, int corner)
{
    const uint8_t* base = static_cast<const uint8_t*>(triangles) + size_t(triangle) * stride;
    if (sixteenBit)
    {
        uint16_t v;
        std::memcpy(&v, base + 2 * corner, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, base + 4 * corner, 4);
    return v;
}
