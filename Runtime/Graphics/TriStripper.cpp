/*
 * Turns triangle lists into strips through the Striper library and expands strips back into lists.
 * The vector overloads share one template, which counts the strip's triangles, grows the vector
 * once and lets the header's pointer version fill the new tail.
 */
#include "Runtime/Graphics/TriStripper.h"

#include "External/Tristripper/Striper.h"

namespace
{
template<typename Source, typename Target>
void AppendTriangles(const Source* strip, int count, std::vector<Target>& triangles)
{
    const size_t start = triangles.size();
    // Strip 0 1 2 2 3 has three windows but one triangle, so the vector grows by 3.
    triangles.resize(start + size_t(CountTrianglesInStrip(strip, count)) * 3);
    Destripify(strip, count, triangles.data() + start, int(triangles.size() - start));
}
} // namespace

bool Stripify(const uint32_t* indices, int indexCount, std::vector<uint32_t>& strip)
{
    strip.clear();
    if (indexCount <= 0 || indices == nullptr)
        return false;
    STRIPERCREATE create;
    create.DFaces = uint32_t(indexCount) / 3;
    create.DFaces32 = indices;
    Striper striper;
    if (!striper.Init(create) || !striper.Compute(strip))
    {
        // Whatever Compute wrote before failing must not reach the caller.
        strip.clear();
        return false;
    }
    return true;
}

void Destripify(const uint16_t* strip, int count, std::vector<uint16_t>& triangles) { AppendTriangles(strip, count, triangles); }
void Destripify(const uint16_t* strip, int count, std::vector<uint32_t>& triangles) { AppendTriangles(strip, count, triangles); }
void Destripify(const uint32_t* strip, int count, std::vector<uint32_t>& triangles) { AppendTriangles(strip, count, triangles); }
