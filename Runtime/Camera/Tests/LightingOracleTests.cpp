// The lighting maths against SciPy: the spherical-harmonics basis that lights
// are folded into, and the tetrahedral weights of light probes on random
// clouds tessellated by SciPy's Delaunay. Skipped where python3-scipy is
// missing.

#include "Runtime/Camera/Tests/LightTestSupport.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightProbes.h"
#include "Tests/Support/PythonScript.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
// Python scripts compute reference values with SciPy; the tests parse the printed numbers in the
// order they were written and compare them with the engine's results. Here a point light stands
// along each printed direction, and the nine values after the direction are the real basis of
// bands 0 to 2. The probe test rebuilds SciPy's cells as engine data first. Empty output skips a
// test, and the counts at the end catch a script that stopped early.
const char* const kSHScript = R"(
import numpy as np
from scipy import special
rng = np.random.default_rng(5)
for _ in range(40):
    d = rng.normal(size=3)
    d /= np.linalg.norm(d)
    x, y, z = d
    polar = np.arccos(np.clip(z, -1, 1))
    azimuth = np.arctan2(y, x)
    def Y(l, m):
        return special.sph_harm(m, l, azimuth, polar)
    s2 = np.sqrt(2.0)
    basis = [Y(0, 0).real,
             s2 * Y(1, 1).imag, Y(1, 0).real, s2 * Y(1, 1).real,
             s2 * Y(2, 2).imag, s2 * Y(2, 1).imag, Y(2, 0).real, s2 * Y(2, 1).real, s2 * Y(2, 2).real]
    print(' '.join('%.9g' % v for v in list(d) + basis))
)";

TEST_F(LightTest, SphericalHarmonicsBasisMatchesSciPy)
{
    const std::string output = RunPythonScript(kSHScript);
    if (output.empty())
    {
        GTEST_SKIP() << "python3-scipy is not installed";
    }
    Light& light = Add(kLightPoint, Vector3f(0, 0, 0), 10.0f);
    VisibleNode node;
    // Zero-size boxes at the origin with unit scale make the direction to the light the same as
    // the direction of its position.
    node.transformInfo.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    node.transformInfo.localAABB = node.transformInfo.worldAABB;
    node.transformInfo.invScale = 1.0f;
    std::istringstream lines(output);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
    {
        std::istringstream in(line);
        Vector3f d;
        float expected[9];
        in >> d.x >> d.y >> d.z;
        for (float& e : expected)
            in >> e;
        // Two units away is well within the range of 10; the strength at that distance is divided
        // out by the scale below.
        light.GetGameObject().GetTransform().SetPosition(d * 2.0f);
        ForwardLightsBlock block{};
        AddLightToSH(node, light, block, 1.0f);
        // The constant term scales every coefficient alike.
        const float scale = 0.2820948f / block.sh[0][0];
        // 0.2820948 is 1 / (2 * sqrt(pi)), the band 0 function, so i = 0 fixes the scale and the
        // other eight test the shape. The scale comes from channel 0 but the comparison reads
        // channel 1, so the light has to feed both equally.
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(expected[i], block.sh[i][1] * scale, 2e-6f) << "coefficient " << i << " of " << line;
    }
    EXPECT_EQ(40, count);
}

const char* const kDelaunayScript = R"(
import numpy as np
from scipy.spatial import Delaunay
for seed in (1, 2, 3):
    rng = np.random.default_rng(seed)
    pts = rng.random((40, 3)) * 10.0
    tri = Delaunay(pts)
    print(len(pts))
    for p in pts:
        print('%.9g %.9g %.9g' % tuple(p))
    print(len(tri.simplices))
    for s, n in zip(tri.simplices, tri.neighbors):
        print(' '.join(str(v) for v in list(s) + list(n)))
    q = rng.random((300, 3)) * 10.0
    cells = tri.find_simplex(q)
    inside = [(p, c) for p, c in zip(q, cells) if c >= 0]
    print(len(inside))
    for p, c in inside:
        T = tri.transform[c]
        b = T[:3].dot(p - T[3])
        w = list(b) + [1.0 - b.sum()]
        print(' '.join('%.9g' % v for v in list(p) + [c] + w))
)";

TEST(LightProbeOracle, WeightsMatchSciPyDelaunayOnRandomClouds)
{
    const std::string output = RunPythonScript(kDelaunayScript);
    if (output.empty())
    {
        GTEST_SKIP() << "python3-scipy is not installed";
    }
    std::istringstream in(output);
    int clouds = 0;
    // Reading the next probe count fails at the end of the output, which ends the loop.
    for (int probes; in >> probes; ++clouds)
    {
        LightProbeData data;
        data.positions.resize(size_t(probes));
        for (Vector3f& p : data.positions)
            in >> p.x >> p.y >> p.z;
        data.coefficients.resize(size_t(probes));
        data.hullRays.assign(size_t(probes), Vector3f(0, 0, 0));
        int cells = 0;
        in >> cells;
        data.tetrahedra.resize(size_t(cells));
        for (int c = 0; c < cells; ++c)
        {
            Tetrahedron& t = data.tetrahedra[size_t(c)];
            for (int& i : t.indices)
                in >> i;
            for (int& n : t.neighbors)
            {
                in >> n;
                // SciPy marks a hull face with -1. Neighbours 3 -1 9 12 of cell 7 become 3 7 9 12,
                // so the index stays valid.
                if (n < 0)
                    n = c; // the hull: no outer cells in this set
            }
            const Vector3f p[4] = {data.positions[size_t(t.indices[0])], data.positions[size_t(t.indices[1])],
                                   data.positions[size_t(t.indices[2])], data.positions[size_t(t.indices[3])]};
            const Vector3f a = p[0] - p[3], b = p[1] - p[3], d = p[2] - p[3];
            const float det = Dot(a, Cross(b, d));
            // These rows invert the matrix whose columns are a, b and d, so row r times (point -
            // p[3]) is weight r. With edges of length 2 along the axes det is 8 and row 0 is (0.5,
            // 0, 0): an offset of (1, 0, 0) gives weight 0.5.
            const Vector3f rows[3] = {Cross(b, d) / det, Cross(d, a) / det, Cross(a, b) / det};
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    t.matrix.m[r][k] = rows[r][k];
        }
        ASSERT_TRUE(ValidateLightProbeData(data).empty());
        int queries = 0;
        in >> queries;
        // Kept across the queries of one cloud and reset for the next, whose cell indices are
        // unrelated.
        int hint = -1;
        for (int q = 0; q < queries; ++q)
        {
            Vector3f p;
            int cell;
            Vector4f expected;
            in >> p.x >> p.y >> p.z >> cell >> expected.x >> expected.y >> expected.z >> expected.w;
            Vector4f w;
            float t = 0.0f;
            GetBarycentricCoordinates(data.positions, data.hullRays, p, data.tetrahedra[size_t(cell)], w, t);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(expected[k], w[k], 1e-5f) << "cloud " << clouds << " query " << q;
            // The walk from the last cell ends in a cell that holds the point.
            int visited = 0;
            GetLightProbeInterpolationWeights(data, p, hint, w, t, visited);
            // The cell itself is not compared, because a point on a shared face may end in either
            // neighbour. No weight below -1e-5 means inside, up to rounding.
            EXPECT_GE(std::min(std::min(w.x, w.y), std::min(w.z, w.w)), -1e-5f) << "cloud " << clouds << " query " << q;
        }
    }
    EXPECT_EQ(3, clouds);
}
} // namespace
