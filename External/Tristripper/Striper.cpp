#include "External/Tristripper/Striper.h"

#include <algorithm>

bool Striper::Init(const STRIPERCREATE& create)
{
    FreeUsedRam();
    mAdj = std::make_unique<Tovix::Adjacencies>();
    if (!mAdj->Init(create.WFaces, create.DFaces32, create.DFaces))
    {
        mAdj.reset();
        return false;
    }
    return true;
}

void Striper::FreeUsedRam()
{
    mSingleStrip = {};
    mStripRuns.reset();
    mStripLengths.reset();
    mTags = {};
    mAdj.reset();
    mTotalLength = 0;
    mNbStrips = 0;
}

bool Striper::Compute(STRIPERRESULT& result)
{
    mSingleStrip.clear();
    if (!Compute(mSingleStrip))
        return false;
    mTotalLength = uint32_t(mSingleStrip.size());
    result.NbStrips = 1;
    result.StripRuns = mSingleStrip.empty() ? nullptr : mSingleStrip.data();
    result.StripLengths = &mTotalLength;
    return true;
}

bool Striper::Compute(std::vector<uint32_t>& singleStrip)
{
    singleStrip.clear();
    if (!mAdj)
        return false;
    const uint32_t faceCount = mAdj->mNbFaces;
    mStripLengths = std::make_unique<CustomArray>();
    mStripRuns = std::make_unique<CustomArray>();
    mStripRuns->Reserve(size_t(faceCount) + 16);
    mTags.assign(faceCount, 0);

    // Faces with fewer neighbours start strips first: they would be left
    // over. A stable counting sort by the neighbour count (0 to 3).
    std::vector<uint8_t> neighbours(faceCount);
    uint32_t start[5] = {};
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        const uint32_t* links = mAdj->mFaces[f].ATri;
        neighbours[f] = uint8_t((links[0] != Tovix::kNoNeighbour) + (links[1] != Tovix::kNoNeighbour) + (links[2] != Tovix::kNoNeighbour));
        ++start[neighbours[f] + 1];
    }
    for (int c = 1; c < 5; ++c)
        start[c] += start[c - 1];
    std::vector<uint32_t> order(faceCount);
    for (uint32_t f = 0; f < faceCount; ++f)
        order[start[neighbours[f]]++] = f;

    // The attempts' buffers grow to the longest strip tried, no further.
    BestStripCache cache;
    mNbStrips = 0;
    uint32_t done = 0, cursor = 0;
    while (done < faceCount)
    {
        while (mTags[order[cursor]])
            ++cursor;
        done += ComputeBestStrip(order[cursor], cache);
        ++mNbStrips;
    }
    mTags = {};
    ConnectAllStrips(mStripLengths->Collapse(), mStripRuns->Collapse(), singleStrip);
    return true;
}

uint32_t Striper::ComputeBestStrip(uint32_t face, BestStripCache& cache)
{
    const uint32_t* refs = mAdj->mFaces[face].VRef;
    const uint32_t starts[3][2] = {{refs[0], refs[1]}, {refs[2], refs[0]}, {refs[1], refs[2]}};
    uint32_t length[3], firstLength[3];
    for (int j = 0; j < 3; ++j)
    {
        std::vector<uint32_t>& strip = cache.strips[j];
        std::vector<uint32_t>& faces = cache.faces[j];
        strip.clear();
        faces.clear();
        const uint32_t forward = TrackStrip(face, starts[j][0], starts[j][1], strip, faces, false);
        firstLength[j] = forward;
        // Turned round, the strip grows on from its other end (the start
        // face again first).
        std::reverse(strip.begin(), strip.end());
        std::reverse(faces.begin(), faces.end());
        const uint32_t oldest = strip[forward - 3], middle = strip[forward - 2];
        strip.resize(forward - 3);
        faces.resize(forward - 3);
        TrackStrip(face, oldest, middle, strip, faces, true);
        length[j] = uint32_t(strip.size());
        // An attempt tags the faces it visits, all untagged before it: clear
        // just those, so each attempt costs what it visits.
        for (uint32_t f : faces)
            mTags[f] = 0;
    }
    int best = 0;
    for (int j = 1; j < 3; ++j)
        if (length[j] > length[best])
            best = j;
    std::vector<uint32_t>& strip = cache.strips[best];
    for (uint32_t f : cache.faces[best])
        mTags[f] = 1;

    // The start face sits at an even position in the joined result only when
    // the forward part had an even length: otherwise turn the strip round.
    const uint32_t bestLength = length[best];
    if (firstLength[best] & 1)
    {
        if (bestLength == 3 || bestLength == 4)
            std::swap(strip[1], strip[2]);
        else
        {
            std::reverse(strip.begin(), strip.end());
            if ((bestLength - firstLength[best]) & 1)
                strip.insert(strip.begin(), strip[0]);
        }
    }
    mStripRuns->Store(strip.data(), strip.size());
    mStripLengths->StoreU32(uint32_t(strip.size()));
    return bestLength - 2;
}

uint32_t Striper::TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, std::vector<uint32_t>& strip, std::vector<uint32_t>& faces,
                             bool reverse)
{
    const size_t first = strip.size();
    if (mAdj->HasDegenerateFaces())
        TrackStripByVertices(face, oldest, middle, strip, faces, reverse);
    else
        TrackStripByPlaces(face, oldest, middle, strip, faces, reverse);
    return uint32_t(strip.size() - first);
}

void Striper::TrackStripByVertices(uint32_t face, uint32_t oldest, uint32_t middle, std::vector<uint32_t>& strip,
                                   std::vector<uint32_t>& faces, bool reverse)
{
    strip.push_back(oldest);
    strip.push_back(middle);
    for (;;)
    {
        const Tovix::AdjTriangle& t = mAdj->mFaces[face];
        const uint32_t newest = t.OppositeVertex(oldest, middle);
        strip.push_back(newest);
        faces.push_back(face);
        mTags[face] = 1;
        const uint8_t edge = t.FindEdge(middle, newest);
        reverse = !reverse;
        if (edge == 255 || t.ATri[edge] == Tovix::kNoNeighbour)
            break;
        const uint32_t next = t.ATri[edge] & Tovix::kLinkFaceMask;
        if (mTags[next] || mAdj->mFaces[next].FindEdgeDirectional(middle, newest, reverse) == 255)
            break;
        oldest = middle;
        middle = newest;
        face = next;
    }
}

namespace
{
// How a strip crosses a face without a repeated vertex, by the places (0-2)
// of the edge it enters by: entry 2e + k enters by edge e (kEdgeEnds) with
// its middle vertex at the edge's first place when k is 1, so the link of an
// edge and one comparison give the entry into the next face.
constexpr uint8_t kNewPlace[6] = {2, 2, 1, 1, 0, 0};  // the vertex the face adds
constexpr uint8_t kLeaveEdge[6] = {2, 1, 2, 0, 1, 0}; // middle and new vertex
// The older vertex -> middle one runs the face's way round (0 -> 1 -> 2).
constexpr bool kEntryWinds[6] = {true, false, false, true, true, false};

uint32_t EntryOf(const Tovix::AdjTriangle& t, uint32_t oldest, uint32_t middle)
{
    const uint32_t oldPlace = t.VRef[0] == oldest ? 0 : t.VRef[1] == oldest ? 1 : 2;
    const uint32_t midPlace = t.VRef[0] == middle ? 0 : t.VRef[1] == middle ? 1 : 2;
    const uint32_t edge = oldPlace + midPlace - 1;
    return edge * 2 + (midPlace == Tovix::kEdgeEnds[edge][0] ? 1 : 0);
}
} // namespace

// The walk above for faces without a repeated vertex, where a vertex's place
// says what the comparisons would. The buffers grow in runs written through
// plain pointers (a tag store may alias any vector's fields).
void Striper::TrackStripByPlaces(uint32_t face, uint32_t oldest, uint32_t middle, std::vector<uint32_t>& strip,
                                 std::vector<uint32_t>& faces, bool reverse)
{
    constexpr size_t kRun = 64;
    const Tovix::AdjTriangle* const all = mAdj->mFaces.get();
    uint8_t* const tags = mTags.data();
    const Tovix::AdjTriangle* t = all + face;
    uint32_t entry = EntryOf(*t, oldest, middle);
    strip.push_back(oldest);
    strip.push_back(middle);
    size_t stripSize = strip.size(), faceSize = faces.size(), room = 0;
    uint32_t* stripAt = nullptr;
    uint32_t* facesAt = nullptr;
    for (;;)
    {
        if (room == 0)
        {
            strip.resize(stripSize + kRun);
            faces.resize(faceSize + kRun);
            stripAt = strip.data() + stripSize;
            facesAt = faces.data() + faceSize;
            room = kRun;
        }
        const uint32_t newest = t->VRef[kNewPlace[entry]];
        *stripAt++ = newest;
        *facesAt++ = face;
        ++stripSize;
        ++faceSize;
        --room;
        tags[face] = 1;
        reverse = !reverse;
        const uint32_t link = t->ATri[kLeaveEdge[entry]];
        if (link == Tovix::kNoNeighbour)
            break;
        const uint32_t next = link & Tovix::kLinkFaceMask;
        if (tags[next])
            break;
        const Tovix::AdjTriangle* const u = all + next;
        const uint32_t edge = link >> 30;
        entry = edge * 2 + (u->VRef[Tovix::kEdgeEnds[edge][0]] == newest ? 1 : 0);
        // The edge middle -> newest (newest -> middle when reversed) must run
        // the way the next face winds.
        if (kEntryWinds[entry] == reverse)
            break;
        t = u;
        face = next;
    }
    strip.resize(stripSize);
    faces.resize(faceSize);
}

void Striper::ConnectAllStrips(const uint32_t* lengths, const uint32_t* runs, std::vector<uint32_t>& single) const
{
    uint32_t total = 0;
    for (uint32_t i = 0; i < mNbStrips; ++i)
        total += lengths[i];
    single.reserve(size_t(total) + size_t(mNbStrips) * 3);
    const uint32_t* run = runs;
    const uint32_t* previousEnd = nullptr;
    for (uint32_t i = 0; i < mNbStrips; ++i)
    {
        uint32_t length = lengths[i];
        const uint32_t* strip = run;
        run += length;
        if (i > 0)
        {
            single.push_back(*previousEnd);
            single.push_back(strip[0]);
            if (single.size() & 1)
            {
                // The strip would start at an odd position and flip its winding.
                if (strip[0] == strip[1])
                {
                    ++strip;
                    --length;
                }
                else
                    single.push_back(strip[0]);
            }
        }
        single.insert(single.end(), strip, strip + length);
        previousEnd = strip + length - 1;
    }
}
