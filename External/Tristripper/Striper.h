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
    // The same, joined into the caller's vector (replacing its content).
    bool Compute(std::vector<uint32_t>& singleStrip);
    void FreeUsedRam();

private:
    struct BestStripCache
    {
        std::vector<uint32_t> strips[3];
        std::vector<uint32_t> faces[3];
    };

    uint32_t ComputeBestStrip(uint32_t face, BestStripCache& cache);
    // Appends the strip from (oldest, middle) over face and the faces it
    // takes, tagging them; returns the indices appended.
    uint32_t TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, std::vector<uint32_t>& strip, std::vector<uint32_t>& faces,
                        bool reverse);
    // The walk by comparing vertices (faces with a repeated vertex hold an
    // edge twice), and by the vertices' places in their faces (all others).
    void TrackStripByVertices(uint32_t face, uint32_t oldest, uint32_t middle, std::vector<uint32_t>& strip, std::vector<uint32_t>& faces,
                              bool reverse);
    void TrackStripByPlaces(uint32_t face, uint32_t oldest, uint32_t middle, std::vector<uint32_t>& strip, std::vector<uint32_t>& faces,
                            bool reverse);
    void ConnectAllStrips(const uint32_t* lengths, const uint32_t* runs, std::vector<uint32_t>& single) const;

    std::unique_ptr<Tovix::Adjacencies> mAdj;
    std::vector<uint8_t> mTags;
    std::unique_ptr<CustomArray> mStripLengths, mStripRuns;
    std::vector<uint32_t> mSingleStrip;
    uint32_t mTotalLength = 0;
    uint32_t mNbStrips = 0;
};
