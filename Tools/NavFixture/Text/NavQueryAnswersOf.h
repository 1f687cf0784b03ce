#pragma once
// The answers to the comparison requests (NavQueryText.h), from either
// navigation core: Core adapts one core's query calls (both cores name their
// types alike, so each side instantiates this with an adapter of its own).
//
// Core provides, references as unsigned int and points as float[3]:
//   int straight(start, end, path, pathSize, corners, flags, refs, max)
//   int raycast(ref, start, end, float* t, normal, visited, max)
//   int move(ref, start, end, result, visited, max)
//   int neighbourhood(ref, center, radius, refs, parents, max)
//   int walls(ref, segments, refs or null, max)
//   bool height(ref, pos, float* h)
//   unsigned nearest(center, extents, point)
//   int findPath(startRef, endRef, start, end, path, max, bool& partial)  -1 when it failed
//   void closestOnPoly(ref, pos, out)
#include "Tools/NavFixture/Text/NavQueryText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace nav_query_detail
{
const int kMaxResults = 256;

inline void Point(const NavQueryLine& request, size_t first, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = request.Float(first + size_t(k));
}

inline void Append(NavQueryLine& answer, const float* v)
{
    answer.numbers.insert(answer.numbers.end(), {v[0], v[1], v[2]});
}

inline void AppendRefs(NavQueryLine& answer, const unsigned int* refs, int count)
{
    answer.numbers.push_back(count);
    for (int i = 0; i < count; ++i)
        answer.numbers.push_back(refs[i]);
}

inline float Length(const float* corners, int count)
{
    float length = 0.0f;
    for (int i = 1; i < count; ++i)
    {
        const float* a = &corners[(i - 1) * 3];
        const float* b = &corners[i * 3];
        length += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
    }
    return length;
}
} // namespace nav_query_detail

// Kinds it does not know answer with the kind "?".
template<class Core>
NavQueryLine AnswerNavQueryWith(Core& core, const NavQueryLine& request)
{
    using namespace nav_query_detail;
    const std::string& kind = request.kind;
    NavQueryLine answer{kind, {}};
    const size_t n = request.numbers.size();
    float a[3], b[3];
    unsigned int refs[kMaxResults];
    if (kind == "straight" && n >= 7)
    {
        Point(request, 0, a);
        Point(request, 3, b);
        std::vector<unsigned int> path;
        for (size_t i = 7; i < n; ++i)
            path.push_back(request.Ref(i));
        float corners[kMaxResults * 3];
        unsigned char flags[kMaxResults];
        const int count = core.straight(a, b, path.data(), int(path.size()), corners, flags, refs, kMaxResults);
        answer.numbers.push_back(count);
        for (int i = 0; i < count; ++i)
        {
            Append(answer, &corners[i * 3]);
            answer.numbers.push_back(flags[i]);
            answer.numbers.push_back(refs[i]);
        }
        return answer;
    }
    if ((kind == "raycast" || kind == "move") && n == 7)
    {
        Point(request, 1, a);
        Point(request, 4, b);
        int count = 0;
        if (kind == "raycast")
        {
            float t = 0.0f, normal[3] = {0, 0, 0};
            count = core.raycast(request.Ref(0), a, b, &t, normal, refs, kMaxResults);
            answer.numbers.push_back(t);
            Append(answer, normal);
        }
        else
        {
            float result[3] = {0, 0, 0};
            count = core.move(request.Ref(0), a, b, result, refs, kMaxResults);
            Append(answer, result);
        }
        AppendRefs(answer, refs, count);
        return answer;
    }
    if (kind == "neighbourhood" && n == 5)
    {
        Point(request, 1, a);
        unsigned int parents[kMaxResults];
        const int count = core.neighbourhood(request.Ref(0), a, request.Float(4), refs, parents, kMaxResults);
        std::vector<std::pair<unsigned int, unsigned int>> found;
        for (int i = 0; i < count; ++i)
            found.push_back({refs[i], parents[i]});
        std::sort(found.begin(), found.end());
        answer.numbers.push_back(count);
        for (const auto& f : found)
            answer.numbers.insert(answer.numbers.end(), {double(f.first), double(f.second)});
        return answer;
    }
    if ((kind == "walls" || kind == "portals") && n == 1)
    {
        float segs[64 * 6];
        unsigned int segRefs[64] = {};
        const int count = core.walls(request.Ref(0), segs, kind == "portals" ? segRefs : nullptr, 64);
        answer.numbers.push_back(count);
        for (int i = 0; i < count; ++i)
        {
            Append(answer, &segs[i * 6]);
            Append(answer, &segs[i * 6 + 3]);
            answer.numbers.push_back(segRefs[i]);
        }
        return answer;
    }
    if (kind == "height" && n == 4)
    {
        Point(request, 1, a);
        float h = 0.0f;
        const bool found = core.height(request.Ref(0), a, &h);
        answer.numbers = {found ? 1.0 : 0.0, found ? h : 0.0};
        return answer;
    }
    if (kind == "nearest" && n == 6)
    {
        Point(request, 0, a);
        Point(request, 3, b);
        float point[3] = {0, 0, 0};
        answer.numbers.push_back(core.nearest(a, b, point));
        Append(answer, point);
        return answer;
    }
    if (kind == "path" && n == 9)
    {
        // Nearest polygons, the search, corners to the end (moved onto the last polygon when not reached).
        float ext[3], start[3], end[3];
        Point(request, 0, a);
        Point(request, 3, b);
        Point(request, 6, ext);
        const unsigned int startRef = core.nearest(a, ext, start);
        const unsigned int endRef = core.nearest(b, ext, end);
        bool partial = false;
        const int count = startRef != 0 && endRef != 0 ? core.findPath(startRef, endRef, start, end, refs, kMaxResults, partial) : -1;
        if (count <= 0)
        {
            answer.numbers = {2, 0, 0};
            return answer;
        }
        partial = partial || refs[count - 1] != endRef;
        if (partial)
            core.closestOnPoly(refs[count - 1], end, end);
        float corners[kMaxResults * 3];
        unsigned char flags[kMaxResults];
        unsigned int cornerRefs[kMaxResults];
        const int ncorners = core.straight(start, end, refs, count, corners, flags, cornerRefs, kMaxResults);
        answer.numbers = {partial ? 1.0 : 0.0, double(count), Length(corners, ncorners)};
        return answer;
    }
    return NavQueryLine{"?", {}};
}
