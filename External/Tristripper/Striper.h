#pragma once
// Builds triangle strips greedily over the face adjacency and joins them into
// one strip with degenerate triangles; every triangle keeps its winding.
#include "External/Tristripper/TovixAdjacency.h"
#include "External/Tristripper/TovixCustomArray.h"

#include <cstdint>
#include <memory>
#include <vector>

struct STRIPERCREATE
{
    uint32_t DFaces = 0;            // face count
    const uint32_t* DFaces32 = nullptr; // three per face
    const uint16_t* WFaces = nullptr;   // used when set
};

struct STRIPERRESULT
{
    uint32_t NbStrips = 0;
    const uint32_t* StripLengths = nullptr;
    const uint32_t* StripRuns = nullptr; // all strips one after another
};

class Striper
{
public:
    bool Init(const STRIPERCREATE& create);
    bool Compute(STRIPERRESULT& result);
    void FreeUsedRam();

private:
    struct BestStripCache
    {
        std::vector<uint32_t> strips[3];
        std::vector<uint32_t> faces[3];
        std::vector<uint8_t> tags;
    };

    uint32_t ComputeBestStrip(uint32_t face, BestStripCache& cache);
    uint32_t TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces, uint8_t* tags, bool reverse) const;
    void ConnectAllStrips(STRIPERRESULT& result);

    std::unique_ptr<Tovix::Adjacencies> mAdj;
    std::vector<uint8_t> mTags;
    std::unique_ptr<CustomArray> mStripLengths, mStripRuns, mSingleStrip;
    uint32_t mTotalLength = 0;
    uint32_t mNbStrips = 0;
};
