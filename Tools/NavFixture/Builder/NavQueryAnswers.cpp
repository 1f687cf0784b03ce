#include "Tools/NavFixture/Builder/NavQueryAnswers.h"

#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourNavMeshQuery.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
const int kMaxResults = 256;

void Point(const NavQueryLine& request, size_t first, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = request.Float(first + size_t(k));
}

void Append(NavQueryLine& answer, const float* v)
{
    answer.numbers.insert(answer.numbers.end(), {v[0], v[1], v[2]});
}

void AppendRefs(NavQueryLine& answer, const dtPolyRef* refs, int count)
{
    answer.numbers.push_back(count);
    for (int i = 0; i < count; ++i)
        answer.numbers.push_back(refs[i]);
}

float Length(const float* corners, int count)
{
    float length = 0.0f;
    for (int i = 1; i < count; ++i)
        length += std::sqrt(dtVdistSqr(&corners[(i - 1) * 3], &corners[i * 3]));
    return length;
}

// Nearest polygons, the sliced search, corners to the end (moved onto the last polygon when not reached).
NavQueryLine Path(dtNavMeshQuery& query, const NavQueryLine& request)
{
    NavQueryLine answer{"path", {}};
    float start[3], end[3], ext[3];
    Point(request, 0, start);
    Point(request, 3, end);
    Point(request, 6, ext);
    dtQueryFilter filter;
    dtPolyRef startRef = 0, endRef = 0;
    float snappedStart[3], snappedEnd[3];
    query.findNearestPoly(start, ext, &filter, &startRef, snappedStart);
    query.findNearestPoly(end, ext, &filter, &endRef, snappedEnd);
    dtPolyRef path[kMaxResults];
    int count = 0;
    dtStatus status = kDtStatusFailure;
    if (startRef != 0 && endRef != 0)
    {
        status = query.initSlicedFindPath(startRef, endRef, snappedStart, snappedEnd, &filter);
        if (!dtStatusFailed(status))
            query.updateSlicedFindPath(65535, nullptr);
        status = query.finalizeSlicedFindPath(path, &count, kMaxResults);
    }
    if (dtStatusFailed(status) || count == 0)
    {
        answer.numbers = {2, 0, 0};
        return answer;
    }
    const bool partial = dtStatusDetail(status, kDtStatusPartialResult) || path[count - 1] != endRef;
    if (partial)
        query.closestPointOnPoly(path[count - 1], snappedEnd, snappedEnd);
    float corners[kMaxResults * 3];
    int ncorners = 0;
    query.findStraightPath(snappedStart, snappedEnd, path, count, corners, nullptr, nullptr, &ncorners, kMaxResults);
    answer.numbers = {partial ? 1.0 : 0.0, double(count), Length(corners, ncorners)};
    return answer;
}
} // namespace

NavQueryLine AnswerNavQuery(dtNavMeshQuery& query, const NavQueryLine& request)
{
    const std::string& kind = request.kind;
    NavQueryLine answer{kind, {}};
    dtQueryFilter filter;
    const size_t n = request.numbers.size();
    if (kind == "straight" && n >= 7)
    {
        float start[3], end[3];
        Point(request, 0, start);
        Point(request, 3, end);
        std::vector<dtPolyRef> path;
        for (size_t i = 7; i < n; ++i)
            path.push_back(request.Ref(i));
        float corners[kMaxResults * 3];
        unsigned char flags[kMaxResults];
        dtPolyRef refs[kMaxResults];
        int count = 0;
        query.findStraightPath(start, end, path.data(), int(path.size()), corners, flags, refs, &count, kMaxResults);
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
        float start[3], end[3];
        Point(request, 1, start);
        Point(request, 4, end);
        dtPolyRef visited[kMaxResults];
        int count = 0;
        if (kind == "raycast")
        {
            float t = 0.0f, hit[3], normal[3] = {0, 0, 0};
            query.raycast(request.Ref(0), start, end, &filter, &t, hit, normal, visited, &count, kMaxResults);
            answer.numbers.push_back(t);
            Append(answer, normal);
        }
        else
        {
            float result[3] = {0, 0, 0};
            query.moveAlongSurface(request.Ref(0), start, end, &filter, result, visited, &count, kMaxResults);
            Append(answer, result);
        }
        AppendRefs(answer, visited, count);
        return answer;
    }
    if (kind == "neighbourhood" && n == 5)
    {
        float center[3];
        Point(request, 1, center);
        dtPolyRef refs[kMaxResults], parents[kMaxResults];
        int count = 0;
        query.findLocalNeighbourhood(request.Ref(0), center, request.Float(4), &filter, refs, parents, &count, kMaxResults);
        std::vector<std::pair<dtPolyRef, dtPolyRef>> found;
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
        dtPolyRef refs[64] = {};
        int count = 0;
        query.getPolyWallSegments(request.Ref(0), &filter, segs, kind == "portals" ? refs : nullptr, &count, 64);
        answer.numbers.push_back(count);
        for (int i = 0; i < count; ++i)
        {
            Append(answer, &segs[i * 6]);
            Append(answer, &segs[i * 6 + 3]);
            answer.numbers.push_back(refs[i]);
        }
        return answer;
    }
    if (kind == "height" && n == 4)
    {
        float pos[3], h = 0.0f;
        Point(request, 1, pos);
        const bool found = dtStatusSucceed(query.getPolyHeight(request.Ref(0), pos, &h));
        answer.numbers = {found ? 1.0 : 0.0, found ? h : 0.0};
        return answer;
    }
    if (kind == "nearest" && n == 6)
    {
        float center[3], ext[3], point[3] = {0, 0, 0};
        Point(request, 0, center);
        Point(request, 3, ext);
        dtPolyRef ref = 0;
        query.findNearestPoly(center, ext, &filter, &ref, point);
        answer.numbers.push_back(ref);
        Append(answer, point);
        return answer;
    }
    if (kind == "path" && n == 9)
        return Path(query, request);
    if (kind == "search" && n == 8)
    {
        float start[3], end[3];
        Point(request, 2, start);
        Point(request, 5, end);
        dtPolyRef path[kMaxResults];
        int count = 0;
        query.initSlicedFindPath(request.Ref(0), request.Ref(1), start, end, &filter);
        query.updateSlicedFindPath(65535, nullptr);
        query.finalizeSlicedFindPath(path, &count, kMaxResults);
        answer.numbers.push_back(count);
        return answer;
    }
    return NavQueryLine{"?", {}};
}
