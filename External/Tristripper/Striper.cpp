#include "External/Tristripper/Striper.h"

#include "External/Tristripper/TovixRevisitedRadix.h"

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
    mSingleStrip.reset();
    mStripRuns.reset();
    mStripLengths.reset();
    mTags = {};
    mAdj.reset();
    mTotalLength = 0;
    mNbStrips = 0;
}

bool Striper::Compute(STRIPERRESULT& result)
{
    if (!mAdj)
        return false;
    const uint32_t faceCount = mAdj->mNbFaces;
    mStripLengths = std::make_unique<CustomArray>();
    mStripRuns = std::make_unique<CustomArray>();
    mTags.assign(faceCount, 0);

    std::vector<uint32_t> connectivity(faceCount);
    for (uint32_t f = 0; f < faceCount; ++f)
        for (uint32_t link : mAdj->mFaces[f].ATri)
            connectivity[f] += link != Tovix::kNoNeighbour;
    // Faces with fewer neighbours start strips first: they would be left over.
    RadixSorter sorter;
    const uint32_t* order = sorter.Sort(connectivity.data(), faceCount, true).GetRanks();

    BestStripCache cache;
    for (int j = 0; j < 3; ++j)
    {
        cache.strips[j].resize(size_t(faceCount) + 5);
        cache.faces[j].resize(size_t(faceCount) + 2);
    }
    cache.tags.resize(faceCount);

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
    result.NbStrips = mNbStrips;
    result.StripLengths = mStripLengths->Collapse();
    result.StripRuns = mStripRuns->Collapse();
    ConnectAllStrips(result);
    return true;
}

uint32_t Striper::ComputeBestStrip(uint32_t face, BestStripCache& cache)
{
    const uint32_t* refs = mAdj->mFaces[face].VRef;
    const uint32_t starts[3][2] = {{refs[0], refs[1]}, {refs[2], refs[0]}, {refs[1], refs[2]}};
    uint32_t length[3], firstLength[3];
    for (int j = 0; j < 3; ++j)
    {
        uint32_t* strip = cache.strips[j].data();
        uint32_t* faces = cache.faces[j].data();
        std::fill(cache.strips[j].begin(), cache.strips[j].end(), 0xFFFFFFFFu);
        std::fill(cache.faces[j].begin(), cache.faces[j].end(), 0xFFFFFFFFu);
        std::copy(mTags.begin(), mTags.end(), cache.tags.begin());
        const uint32_t forward = TrackStrip(face, starts[j][0], starts[j][1], strip, faces, cache.tags.data(), false);
        firstLength[j] = forward;
        std::reverse(strip, strip + forward);
        std::reverse(faces, faces + forward - 2);
        const uint32_t backward =
            TrackStrip(face, strip[forward - 3], strip[forward - 2], strip + forward - 3, faces + forward - 3, cache.tags.data(), true);
        length[j] = forward + backward - 3;
    }
    int best = 0;
    for (int j = 1; j < 3; ++j)
        if (length[j] > length[best])
            best = j;
    uint32_t bestLength = length[best];
    uint32_t* strip = cache.strips[best].data();
    for (uint32_t i = 0; i < bestLength - 2; ++i)
        mTags[cache.faces[best][i]] = 1;

    // The start face sits at an even position in the joined result only when
    // the forward part had an even length: otherwise turn the strip round.
    if (firstLength[best] & 1)
    {
        if (bestLength == 3 || bestLength == 4)
            std::swap(strip[1], strip[2]);
        else
        {
            std::reverse(strip, strip + bestLength);
            if ((bestLength - firstLength[best]) & 1)
            {
                std::copy_backward(strip, strip + bestLength, strip + bestLength + 1);
                ++bestLength;
            }
        }
    }
    for (uint32_t i = 0; i < bestLength; ++i)
        mStripRuns->StoreU32(strip[i]);
    mStripLengths->StoreU32(bestLength);
    return length[best] - 2;
}

uint32_t Striper::TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces, uint8_t* tags,
                             bool reverse) const
{
    uint32_t length = 2, faceCount = 0;
    strip[0] = oldest;
    strip[1] = middle;
    for (;;)
    {
        const Tovix::AdjTriangle& t = mAdj->mFaces[face];
        const uint32_t newest = t.OppositeVertex(oldest, middle);
        strip[length++] = newest;
        faces[faceCount++] = face;
        tags[face] = 1;
        const uint8_t edge = t.FindEdge(middle, newest);
        reverse = !reverse;
        if (edge == 255 || t.ATri[edge] == Tovix::kNoNeighbour)
            break;
        const uint32_t next = t.ATri[edge] & Tovix::kLinkFaceMask;
        if (tags[next] || mAdj->mFaces[next].FindEdgeDirectional(middle, newest, reverse) == 255)
            break;
        oldest = middle;
        middle = newest;
        face = next;
    }
    return length;
}

void Striper::ConnectAllStrips(STRIPERRESULT& result)
{
    mSingleStrip = std::make_unique<CustomArray>();
    mTotalLength = 0;
    const uint32_t* run = result.StripRuns;
    const uint32_t* previousEnd = nullptr;
    for (uint32_t i = 0; i < result.NbStrips; ++i)
    {
        uint32_t length = result.StripLengths[i];
        const uint32_t* strip = run;
        run += length;
        if (i > 0)
        {
            mSingleStrip->StoreU32(*previousEnd);
            mSingleStrip->StoreU32(strip[0]);
            mTotalLength += 2;
            if (mTotalLength & 1)
            {
                // The strip would start at an odd position and flip its winding.
                if (strip[0] == strip[1])
                {
                    ++strip;
                    --length;
                }
                else
                {
                    mSingleStrip->StoreU32(strip[0]);
                    ++mTotalLength;
                }
            }
        }
        for (uint32_t k = 0; k < length; ++k)
            mSingleStrip->StoreU32(strip[k]);
        mTotalLength += length;
        previousEnd = strip + length - 1;
    }
    result.NbStrips = 1;
    result.StripRuns = mSingleStrip->Collapse();
    result.StripLengths = &mTotalLength;
}
