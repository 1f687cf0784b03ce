/*
 * Checks a baked probe set, then samples it at a position by walking from cell to neighbouring
 * cell and blending the corners' coefficients. Loading and SetData both go through
 * CheckLoadedData; the walk and the blend use corner indices unchecked, so any new way to set the
 * data must run it too. GetInterpolatedLightProbe ties the steps together: clear the output, pick
 * a start cell, walk, store the cell in the renderer, blend.
 */
#include "Runtime/Camera/LightProbes.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstring>

LightProbes::LightProbes(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

LightProbes::~LightProbes()
{
}

// The four arrays are transferred one by one, so a stored set can arrive with lengths that
// disagree; AwakeFromLoad checks for this afterwards.
template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data.positions, "bakedPositions", kHideInEditorMask);
    transfer.Transfer(m_Data.coefficients, "bakedCoefficients");
    transfer.Transfer(m_Data.tetrahedra, "tetrahedra", kHideInEditorMask);
    transfer.Transfer(m_Data.hullRays, "hullRays", kHideInEditorMask);
}

// Sizes are compared first because the probe loop indexes three arrays with one counter. A set
// with no probes and no cells passes.
std::string ValidateLightProbeData(const LightProbeData& data)
{
    const size_t probes = data.positions.size();
    const size_t cells = data.tetrahedra.size();
    if (data.coefficients.size() != probes)
        return Format("%zu coefficient sets for %zu probes", data.coefficients.size(), probes);
    if (data.hullRays.size() != probes)
        return Format("%zu hull rays for %zu probes", data.hullRays.size(), probes);
    // A NaN or an infinity here reaches the lighting of every probe-lit
    // renderer, or sends the walk to a wrong cell.
    for (size_t p = 0; p < probes; ++p)
    {
        if (!IsFinite(data.positions[p]))
            return Format("probe %zu has a position that is not finite", p);
        if (!IsFinite(data.hullRays[p]))
            return Format("probe %zu has a hull ray that is not finite", p);
        if (!AllFinite(data.coefficients[p].sh, kLightProbeCoefficientCount))
            return Format("probe %zu has a coefficient that is not finite", p);
    }
    for (size_t c = 0; c < cells; ++c)
    {
        const Tetrahedron& cell = data.tetrahedra[c];
        if (!AllFinite(&cell.matrix.m[0][0], 12))
            return Format("cell %zu has a matrix entry that is not finite", c);
        for (int i = 0; i < 4; ++i)
        {
            const int index = cell.indices[i];
            // Only the fourth corner may be an outer-cell marker.
            const bool marker = i == 3 && index < 0;
            if (!marker && (index < 0 || size_t(index) >= probes))
                return Format("cell %zu names probe %d of %zu", c, index, probes);
            // Outer cells need four valid neighbours too, since the walk can leave them through
            // any face.
            if (cell.neighbors[i] < 0 || size_t(cell.neighbors[i]) >= cells)
                return Format("cell %zu names neighbour %d of %zu", c, cell.neighbors[i], cells);
        }
    }
    return std::string();
}

// Drops the entire set on a fault, not just the bad entry, because cells refer to probes and to
// each other by index. Sampling then finds no cells and gives zeros.
void LightProbes::CheckLoadedData()
{
    const std::string fault = ValidateLightProbeData(m_Data);
    if (fault.empty())
        return;
    ErrorStringObject(Format("Light probes \"%s\" are damaged (%s); they are not used.", GetName(), fault.c_str()).c_str(),
                      GetInstanceID());
    m_Data = LightProbeData();
}

void LightProbes::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CheckLoadedData();
}

bool LightProbes::SetData(const LightProbeData& data)
{
    // The result is read from what survived the check: a separate set of 8 probes that is refused
    // leaves m_Data empty while data still holds 8, which gives false.
    m_Data = data;
    CheckLoadedData();
    return !m_Data.positions.empty() || data.positions.empty();
}

// A refused call keeps the old coefficients. 8 probes need 27 * 8 = 216 floats, copied as one run,
// which works as long as LightProbeCoefficients holds nothing but its 27 floats.
bool LightProbes::SetCoefficients(const float* data, int length)
{
    const int count = GetPositionsSize();
    if (data == nullptr || length != kLightProbeCoefficientCount * count)
    {
        ErrorStringObject(Format("Number of coefficient sets (%i) has to be equal to current light probe count (%i).",
                                 length / kLightProbeCoefficientCount, count)
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    if (!AllFinite(data, size_t(length)))
    {
        ErrorStringObject(Format("Light probes \"%s\" are not given new coefficients: one is not finite.", GetName()).c_str(),
                          GetInstanceID());
        return false;
    }
    m_Data.coefficients.resize(size_t(count));
    if (count > 0)
        std::memcpy(m_Data.coefficients.data(), data, sizeof(float) * size_t(length));
    return true;
}

// ---- Weights

namespace
{
// Works on x^3 + a*x^2 + b*x + c = 0. Shifting x by a/3 removes the square term; a positive delta
// then means one real root, a negative one three.
double SolveCubic(double a, double b, double c)
{
    const double C = a / 3.0;
    const double D = c / 2.0 + C * C * C - b * C / 2.0;
    const double E = b / 3.0 - C * C;
    const double delta = D * D + E * E * E;
    if (delta >= 0.0)
    {
        const double u = std::sqrt(delta) - D;
        const double F = std::cbrt(u);
        if (F == 0.0)
            return -C;
        return -C - E / F + F;
    }
    // E is negative here, so the square root is real and F is not zero. phi / 3 lies between 0 and
    // pi/3, which picks the largest root. For a = -6, b = 11, c = -6 (roots 1, 2, 3): C = -2, D =
    // 0, phi = pi/2, and the result is 1 + 2 = 3.
    const double r = std::sqrt(-E * E * E);
    const double phi = std::acos(-D / r);
    const double F = std::cbrt(r);
    return (F - E / F) * std::cos(phi / 3.0) - C;
}

// Takes the larger root when a is positive: a = 1, b = -3, c = 2 gives delta 1 and (1 + 3) * 0.5 =
// 2. With a near zero the division would blow up, so the equation is solved as linear.
double SolveQuadratic(double a, double b, double c)
{
    if (std::fabs(a) < 1e-5)
        return std::fabs(b) > 1e-5 ? -c / b : 0.0;
    const double delta = b * b - 4.0 * a * c;
    if (delta < 0.0)
        return 0.0;
    return (std::sqrt(delta) - b) * (0.5 / a);
}

struct Vector3d
{
    double x, y, z;
    Vector3d(const Vector3f& v) : x(v.x), y(v.y), z(v.z) {}
    Vector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};
Vector3d operator-(const Vector3d& a, const Vector3d& b) { return Vector3d(a.x - b.x, a.y - b.y, a.z - b.z); }
Vector3d operator+(const Vector3d& a, const Vector3d& b) { return Vector3d(a.x + b.x, a.y + b.y, a.z + b.z); }
Vector3d operator*(const Vector3d& a, double s) { return Vector3d(a.x * s, a.y * s, a.z * s); }
double Dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3d Cross(const Vector3d& a, const Vector3d& b)
{
    return Vector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
Vector3d RowD(const Matrix3x4f& m, int r) { return Vector3d(m.m[r][0], m.m[r][1], m.m[r][2]); }
} // namespace

// In double: for a position far from the probes (a renderer at 1e19) the
// float products of the solve and of the extruded triangle overflow and the
// weights come out NaN.
void GetBarycentricCoordinatesForOuterCell(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& hullRays,
                                           const Vector3f& position, const Tetrahedron& cell, Vector4f& weights, float& t)
{
    const Vector3d p(position);
    const Vector3d P0(positions[size_t(cell.indices[0])]);
    const Vector3d P1(positions[size_t(cell.indices[1])]);
    const Vector3d P2(positions[size_t(cell.indices[2])]);
    // The sign of s tells on which side of the base triangle the point lies. When it is negative,
    // the fourth weight alone goes negative and the walk leaves through face 3.
    const double s = Dot(p - P0, Cross(P2 - P0, P1 - P0));
    if (s < 0.0)
    {
        t = float(s);
        weights = Vector4f(0.0f, 0.0f, 0.0f, -1.0f);
        return;
    }
    const Matrix3x4f& m = cell.matrix;
    const double a = Dot(RowD(m, 0), p) + m.m[0][3];
    const double b = Dot(RowD(m, 1), p) + m.m[1][3];
    const double c = Dot(RowD(m, 2), p) + m.m[2][3];
    // The matrix rows turn the point into the polynomial's coefficients. The root is how far the
    // triangle's corners slide along their hull rays for its plane to reach the point.
    const double root = cell.indices[3] == -1 ? SolveCubic(a, b, c) : SolveQuadratic(a, b, c);
    t = float(root);

    const Vector3d Q0 = P0 + Vector3d(hullRays[size_t(cell.indices[0])]) * root;
    const Vector3d Q1 = P1 + Vector3d(hullRays[size_t(cell.indices[1])]) * root;
    const Vector3d Q2 = P2 + Vector3d(hullRays[size_t(cell.indices[2])]) * root;
    const Vector3d n = Cross(Q1 - Q0, Q2 - Q0);
    // Dropping the axis with the largest normal component keeps the projected triangle as big as
    // possible, and projection does not change barycentric weights. A normal of (0.1, 0.2, 3)
    // keeps x and y.
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The two axes kept after dropping the dominant one.
    int u = 1, v = 2;
    if (ax >= ay && ax >= az)
        u = 1, v = 2;
    else if (ay >= az)
        u = 0, v = 2;
    else
        u = 0, v = 1;
    const double x0 = Q0[u], y0 = Q0[v], x1 = Q1[u], y1 = Q1[v], x2 = Q2[u], y2 = Q2[v];
    const double px = p[u], py = p[v];
    const double det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
    // A collapsed triangle keeps these zeros and ends in weights (0, 0, 1, 0), which the walk
    // accepts.
    double w0 = 0.0, w1 = 0.0;
    if (det != 0.0 && std::isfinite(det))
    {
        w0 = ((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / det;
        w1 = ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / det;
    }
    if (!std::isfinite(w0) || !std::isfinite(w1))
        w0 = w1 = 0.0;
    weights = Vector4f(float(w0), float(w1), float(1.0 - w0 - w1), 0.0f);
}

// For an inner cell t is not written, so a caller that reads it must set it first.
void GetBarycentricCoordinates(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& hullRays,
                               const Vector3f& p, const Tetrahedron& cell, Vector4f& weights, float& t)
{
    if (cell.indices[3] < 0)
    {
        GetBarycentricCoordinatesForOuterCell(positions, hullRays, p, cell, weights, t);
        return;
    }
    const Vector3f& corner = positions[size_t(cell.indices[3])];
    const float(&m)[3][4] = cell.matrix.m;
    // Measured from the fourth corner, the matrix gives the other three weights, and the fourth is
    // what is left to 1. At that corner d is zero and the weights are (0, 0, 0, 1).
    const Vector3f d = p - corner;
    const float w0 = m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z;
    const float w1 = m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z;
    const float w2 = m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z;
    weights = Vector4f(w0, w1, w2, 1.0f - w0 - w1 - w2);
    if (IsFinite(weights))
        return;
    // Far outside the cell the float products overflow; the walk still
    // compares these weights, so they are taken again in double.
    const double dx = double(p.x) - corner.x, dy = double(p.y) - corner.y, dz = double(p.z) - corner.z;
    const double v0 = m[0][0] * dx + m[0][1] * dy + m[0][2] * dz;
    const double v1 = m[1][0] * dx + m[1][1] * dy + m[1][2] * dz;
    const double v2 = m[2][0] * dx + m[2][1] * dy + m[2][2] * dz;
    weights = Vector4f(float(v0), float(v1), float(v2), float(1.0 - v0 - v1 - v2));
}

// Tests at most as many cells as exist, so looping neighbours cannot keep the walk running.
// Without cells, weights and t are not written.
void GetLightProbeInterpolationWeights(const LightProbeData& data, const Vector3f& position, int& hint,
                                       Vector4f& weights, float& t, int& visitedCells)
{
    const int n = int(data.tetrahedra.size());
    if (hint < 0 || hint >= n)
        hint = 0;
    visitedCells = 0;
    int previous = -1, beforePrevious = -1;
    while (visitedCells < n)
    {
        const Tetrahedron& cell = data.tetrahedra[size_t(hint)];
        GetBarycentricCoordinates(data.positions, data.hullRays, position, cell, weights, t);
        if (weights.x >= 0.0f && weights.y >= 0.0f && weights.z >= 0.0f && weights.w >= 0.0f)
            break;
        // The walk can bounce between two cells, as in 5, 9, 5. It stops on the second visit to 5,
        // after taking that cell's weights, so weights and hint agree even though a weight is
        // negative.
        if (hint == beforePrevious)
            break;
        // The smallest weight names the corner the point is turned away from, and the walk crosses
        // the face opposite it. Weights (0.6, -0.3, 0.8, -0.1) lead to neighbour 1.
        int face = 3;
        if (weights.x < weights.y && weights.x < weights.z && weights.x < weights.w)
            face = 0;
        else if (weights.y < weights.z && weights.y < weights.w)
            face = 1;
        else if (weights.z < weights.w)
            face = 2;
        const int next = cell.neighbors[face];
        // A damaged set may name a cell that does not exist: stay put.
        if (next < 0 || next >= n)
            break;
        beforePrevious = previous;
        previous = hint;
        hint = next;
        ++visitedCells;
    }
}

// Adds to out, so the caller must clear it first. An outer cell's fourth index is a marker, not a
// probe, and is skipped.
void InterpolateLightProbeCoefficients(const std::vector<LightProbeCoefficients>& coefficients, const Tetrahedron& cell,
                                       const Vector4f& weights, float* out)
{
    const int corners = cell.indices[3] < 0 ? 3 : 4;
    for (int i = 0; i < corners; ++i)
    {
        const float w = weights[i];
        const float* sh = coefficients[size_t(cell.indices[i])].sh;
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            out[j] += sh[j] * w;
    }
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* out, int& hint,
                                            Vector4f& weights, float& t) const
{
    std::memset(out, 0, sizeof(float) * kLightProbeCoefficientCount);
    const int n = GetTetrahedraSize();
    if (n == 0)
    {
        hint = -1;
        weights = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    // A valid hint from the caller wins over the renderer's cached cell; if the cached one is out
    // of range as well, the walk starts at cell 0.
    if ((hint < 0 || hint >= n) && renderer != nullptr)
        hint = renderer->GetLastLightProbeTetIndex();
    int visited = 0;
    GetLightProbeInterpolationWeights(m_Data, position, hint, weights, t, visited);
    if (hint < 0 || hint >= n)
        return;
    if (renderer != nullptr)
        renderer->SetLastLightProbeTetIndex(hint);
    InterpolateLightProbeCoefficients(m_Data.coefficients, m_Data.tetrahedra[size_t(hint)], weights, out);
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* out, int& hint) const
{
    Vector4f weights;
    float t = 0.0f;
    GetInterpolatedLightProbe(position, renderer, out, hint, weights, t);
}

LightProbes* GetLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbes)
IMPLEMENT_CLASS_HAS_INIT(LightProbes)
