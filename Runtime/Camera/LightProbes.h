#pragma once
// Baked light probes: probe positions with nine RGB spherical-harmonics
// coefficients each, and a tetrahedral tessellation of the space they span,
// extended to infinity by outer cells along hull rays. Sampling walks from a
// hinted cell to the one containing the position and blends its corners.
// A loaded set is checked: one whose indices name no probe or cell, or whose
// per-probe arrays disagree with the probe count, is refused and emptied.
// Main thread only.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <string>
#include <vector>

class Renderer;

enum
{
    kLightProbeCoefficientCount = 27
};

struct LightProbeCoefficients
{
    float sh[kLightProbeCoefficientCount];

    static const char* GetTypeString() { return "LightmapData"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Three rows of four columns.
struct Matrix3x4f
{
    float m[3][4];
    float Get(int row, int column) const { return m[row][column]; }

    static const char* GetTypeString() { return "Matrix3x4f"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct Tetrahedron
{
    int indices[4]; // an outer cell's indices[3] is negative: -1 cubic, else quadratic
    int neighbors[4]; // across the face opposite corner i
    Matrix3x4f matrix;

    static const char* GetTypeString() { return "Tetrahedron"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct LightProbeData
{
    std::vector<Vector3f> positions;
    std::vector<LightProbeCoefficients> coefficients;
    std::vector<Tetrahedron> tetrahedra;
    std::vector<Vector3f> hullRays;
};

template<class TransferFunction>
inline void LightProbeCoefficients::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[kLightProbeCoefficientCount] = {
        "sh[0]",  "sh[1]",  "sh[2]",  "sh[3]",  "sh[4]",  "sh[5]",  "sh[6]",  "sh[7]",  "sh[8]",
        "sh[9]",  "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
        "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        transfer.Transfer(sh[i], kNames[i]);
}

template<class TransferFunction>
inline void Matrix3x4f::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[3][4] = {
        {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            transfer.Transfer(m[r][c], kNames[r][c]);
}

template<class TransferFunction>
inline void Tetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kIndices[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighbors[i]);
    transfer.Transfer(matrix, "matrix");
}

// Empty when every index names a probe (or, for an outer corner, is negative)
// and every neighbour a cell, and coefficients and hull rays match the probe
// count; else the first fault found.
std::string ValidateLightProbeData(const LightProbeData& data);

void GetBarycentricCoordinates(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& hullRays,
                               const Vector3f& p, const Tetrahedron& cell, Vector4f& weights, float& t);
void GetBarycentricCoordinatesForOuterCell(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& hullRays,
                                           const Vector3f& p, const Tetrahedron& cell, Vector4f& weights, float& t);
// The walk from the hinted cell; it stops at a neighbour index that names no cell.
void GetLightProbeInterpolationWeights(const LightProbeData& data, const Vector3f& position, int& hint,
                                       Vector4f& weights, float& t, int& visitedCells);
void InterpolateLightProbeCoefficients(const std::vector<LightProbeCoefficients>& coefficients, const Tetrahedron& cell,
                                       const Vector4f& weights, float* out);

class LightProbes : public NamedObject
{
    REGISTER_DERIVED_CLASS(LightProbes, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass() {}
    static void CleanupClass() {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Replaces the data after checking it; refused data leaves the set empty.
    bool SetData(const LightProbeData& data);
    const LightProbeData& GetData() const { return m_Data; }
    int GetPositionsSize() const { return int(m_Data.positions.size()); }
    int GetTetrahedraSize() const { return int(m_Data.tetrahedra.size()); }

    // Adds nothing and sets the hint to -1 without cells. The renderer's
    // cached cell seeds an out-of-range hint and takes the result.
    void GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* out, int& hint,
                                   Vector4f& weights, float& t) const;
    void GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* out, int& hint) const;
    // Length must be 27 times the probe count.
    bool SetCoefficients(const float* data, int length);

private:
    // Logs and empties the set when its indices or sizes disagree.
    void CheckLoadedData();

    LightProbeData m_Data;
};

// The current scene's probes (the lightmap settings'), or null.
LightProbes* GetLightProbes();
