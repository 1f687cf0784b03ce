// The heightmap: resolutions and patch numbering, the height encoding,
// interpolation and normals, patch errors and height ranges with the delayed
// refresh, rectangles reaching outside the grid, and the physics height field.
#include "External/PhysicsKit/NxMeshes.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tests/Support/PythonScript.h"

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

using namespace TerrainTest;

namespace
{
// Fixture that gives each test its own terrain data with one registered user, so change notices
// have a receiver and can be checked. Both ends drain the notice list: a test sees just what it
// caused itself, and leaves nothing behind for the next one.
class HeightmapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        data = NewTerrainData(0);
        user = &NewUser("User");
        data->AddUser(user);
        TakeNotices();
    }
    void TearDown() override
    {
        // The data is destroyed while its user still exists; whatever notices teardown produces
        // are then thrown away.
        DestroySingleObject(data);
        DestroyHierarchy(*user);
        TakeNotices();
        // The hook is set through a free function and outlives the fixture, so the physics test's
        // lambda would otherwise still answer for later tests.
        SetPhysicMaterialIndexHook(nullptr);
    }
    Heightmap& Map() { return data->GetHeightmap(); }
    // Reading drains the list: a second call returns only the notices sent since the first. Some
    // tests call it, or TakeNotices, purely to discard what came before.
    std::vector<int> Flags()
    {
        std::vector<int> flags;
        for (const Notice& notice : TakeNotices())
            flags.push_back(notice.flags);
        return flags;
    }

    TerrainData* data = nullptr;
    Tovix::GameObject* user = nullptr;
};
} // namespace

TEST_F(HeightmapTest, ResolutionRoundsToAPatchGridOfAtLeastOneLevel)
{
    // Pairs of requested and resulting size. They fit dividing by 17, rounding the patch count up
    // to a power of two, at least 2, and taking 16 cells per patch plus one sample: 50 / 17 = 2
    // gives 33, 51 / 17 = 3 becomes 4 and gives 65, 561 / 17 = 33 becomes 64 and gives 1025.
    const int rows[][2] = {{0, 33}, {33, 33}, {50, 33}, {51, 65}, {513, 513}, {545, 513}, {561, 1025}, {-5, 33}};
    for (const auto& row : rows)
    {
        EXPECT_EQ(row[1], Heightmap::GetAdjustedSize(row[0])) << row[0];
        Map().SetResolution(row[0]);
        EXPECT_EQ(row[1], Map().GetWidth()) << row[0];
        EXPECT_EQ(row[1], Map().GetHeight());
        EXPECT_GE(Map().GetLevels(), 1);
        EXPECT_EQ(size_t(row[1]) * size_t(row[1]), Map().GetHeightsRaw().size());
    }
    // Eight calls give eight notices, one each, although the second and third requests leave the
    // size at 33.
    EXPECT_EQ(std::vector<int>(8, TerrainData::kHeightsChanged), Flags());

    // Up to 4097 samples a side; a request that needs more is refused whole.
    EXPECT_EQ(4097, Heightmap::GetAdjustedSize(4368));
    EXPECT_EQ(4097, Heightmap::GetAdjustedSize(1 << 30)) << "the size a refused request is capped to";
    // The largest request that is accepted: 4368 / 17 = 256 patches, and 256 * 16 + 1 = 4097.
    Map().SetResolution(4368);
    EXPECT_EQ(4097, Map().GetWidth());
    EXPECT_EQ(size_t(4097) * 4097, Map().GetHeightsRaw().size());
    // Drops the notice of the accepted call, so that the check after the loop speaks for the
    // refused ones alone.
    Flags();
    // 4369 is the first size over the limit: 4369 / 17 = 257 patches would round up to 512, or
    // 8193 samples. The largest int shows that the limit also holds at the end of the range.
    for (int refused : {4369, 65537, 0x7fffffff})
    {
        LogMessageCapture log;
        EXPECT_FALSE(Map().SetResolution(refused)) << refused;
        EXPECT_TRUE(log.Contains("heightmapResolution " + std::to_string(refused) +
                                 " is refused; the largest heightmap is 4097 x 4097 samples"))
            << refused;
        EXPECT_EQ(4097, Map().GetWidth()) << "unchanged";
    }
    EXPECT_TRUE(Flags().empty()) << "nothing to tell the users";

    Map().SetResolution(513);
    // 513 samples make 32 x 32 patches at level 0, and each level halves the side: 1024 + 256 + 64
    // + 16 + 4 + 1 = 1365 errors. The height ranges take two entries per patch, hence 2730.
    EXPECT_EQ(1365u, Map().GetPrecomputedErrors().size());
    EXPECT_EQ(2730u, Map().GetMinMaxPatchHeights().size());
    // Patches are numbered level by level from the finest, x running fastest inside a level. The
    // root comes last at 1364, (0, 1) of level 0 is one row of 32 further on, and level 1 starts
    // after the 1024 patches of level 0.
    EXPECT_EQ(1364, Map().GetPatchIndex(0, 0, Map().GetLevels()));
    EXPECT_EQ(1, Map().GetPatchIndex(1, 0, 0));
    EXPECT_EQ(32, Map().GetPatchIndex(0, 1, 0));
    EXPECT_EQ(1024, Map().GetPatchIndex(0, 0, 1));
    Map().SetResolution(33);
    // The smallest grid: 2 x 2 patches plus the root.
    EXPECT_EQ(5u, Map().GetPrecomputedErrors().size());
}

TEST_F(HeightmapTest, NormalisedHeightsRoundClampAndReadBack)
{
    // Full height is stored as 32766, not the int16_t maximum, so 0.5 lands exactly on 16383.
    // Values outside 0..1 are clamped, and NaN becomes 0 instead of reaching the integer
    // conversion.
    const float in[][2] = {{1.0f, 32766}, {0.5f, 16383}, {-0.2f, 0}, {2.0f, 32766},
                           {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& row : in)
    {
        Map().SetHeights(3, 4, 1, 1, &row[0], false);
        EXPECT_EQ(int16_t(row[1]), Map().GetRawHeight(3, 4)) << row[0];
    }
    float out = 0;
    const float one = 1.0f;
    Map().SetHeights(3, 4, 1, 1, &one, false);
    Map().GetHeights(3, 4, 1, 1, &out);
    EXPECT_NEAR(1.0f, out, 1e-6f);

    // Rows of the exchanged rectangle run along z, columns along x.
    const float block[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}; // width 3, height 2
    Map().SetHeights(10, 20, 3, 2, block, false);
    // The second value of the block goes to x + 1 and the fourth, the first of the second row, to
    // z + 1. The expected value rounds to nearest: 0.2 * 32766 = 6553.2 is stored as 6553.
    EXPECT_EQ(int16_t(std::floor(0.2f * 32766 + 0.5f)), Map().GetRawHeight(11, 20));
    EXPECT_EQ(int16_t(std::floor(0.4f * 32766 + 0.5f)), Map().GetRawHeight(10, 21));
    float back[6] = {};
    Map().GetHeights(10, 20, 3, 2, back);
    // Rounding loses at most half a step on the way in; the tolerance is one whole step of the
    // encoding.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(block[i], back[i], 1.0f / 32766);
}

TEST_F(HeightmapTest, RectanglesReachingOutsideTheGridAreClipped)
{
    Map().SetResolution(33);
    // A copy, not a reference, since it is compared sample by sample with the edited map at the
    // end.
    const std::vector<int16_t> before = Map().GetHeightsRaw();
    // 4 x 4 at (-2, -2): only its inner 2 x 2 lands on samples (0..1, 0..1).
    std::vector<float> block(16);
    // Each value spells its own place in the block: 0.32 is column 2 of row 3. A clipped write
    // that started reading at the wrong source cell would therefore show a wrong number, not just
    // a missing one.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
            block[size_t(i + 4 * k)] = float(i + 10 * k) / 100.0f;
    Map().SetHeights(-2, -2, 4, 4, block.data(), false);
    EXPECT_EQ(int16_t(std::floor(0.22f * 32766 + 0.5f)), Map().GetRawHeight(0, 0));
    EXPECT_EQ(int16_t(std::floor(0.23f * 32766 + 0.5f)), Map().GetRawHeight(1, 0));
    EXPECT_EQ(int16_t(std::floor(0.32f * 32766 + 0.5f)), Map().GetRawHeight(0, 1));
    // Past the far corner, and wholly outside: nothing else changes.
    Map().SetHeights(31, 31, 4, 4, block.data(), false);
    // Here the near part of the block survives: column 1 of row 0, worth 0.01, lands on x = 32,
    // the last sample.
    EXPECT_EQ(int16_t(std::floor(0.01f * 32766 + 0.5f)), Map().GetRawHeight(32, 31));
    // Columns 40..41 lie past the last sample, and the next call covers -10..-8, so neither
    // rectangle touches the grid.
    Map().SetHeights(40, 0, 2, 2, block.data(), false);
    Map().SetHeights(-10, 0, 3, 3, block.data(), false);
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != Map().GetHeightsRaw()[i];
    // The near corner received 0.22, 0.23, 0.32 and 0.33; the far corner received 0, 0.01, 0.10
    // and 0.11, of which the 0 changes nothing.
    EXPECT_EQ(4 + 3, changed); // the far corner's first value is 0, as the sample was
    EXPECT_EQ(33u * 33u, Map().GetHeightsRaw().size());
}

TEST_F(HeightmapTest, InterpolationSplitsCellsAlongTheirDiagonal)
{
    Map().SetSize(Vector3f(32, 10, 32)); // one unit per cell
    const float one = 1.0f;
    // Cell (5, 5) now has two opposite corners at full height and the other two, (x0, z0) and (x0
    // + 1, z0 + 1), at 0. This saddle tells the two possible diagonals apart.
    Map().SetHeights(6, 5, 1, 1, &one, false); // (x0 + 1, z0) of cell (5, 5)
    Map().SetHeights(5, 6, 1, 1, &one, false); // (x0, z0 + 1)
    const float centre = 5.5f / 32.0f;
    // The centre lies on the edge between the two low corners and reads 0. Splitting along the
    // other diagonal would give 10, and a plain bilinear blend 5.
    EXPECT_NEAR(0.0f, Map().GetInterpolatedHeight(centre, centre), 1e-4f);
    // A tenth of a cell towards (x0 + 1, z0) the local position is (0.6, 0.4), and the triangle on
    // that side gives 10 * (0.6 - 0.4) = 2.
    EXPECT_GT(Map().GetInterpolatedHeight(centre + 0.1f / 32, centre - 0.1f / 32), 1.0f);
    const float corners[4] = {0, 1, 1, 0};
    // Bilerp follows the same triangle split despite its name: true bilinear blending of these
    // corners would give 0.5.
    EXPECT_FLOAT_EQ(0.0f, Heightmap::Bilerp(corners, 0.5f, 0.5f));
}

TEST_F(HeightmapTest, FlatMapsAreLevelEverywhere)
{
    Map().SetResolution(65);
    Map().SetSize(Vector3f(100, 30, 100));
    // 1.3 and -0.2 lie off the terrain, where the normal has to stay level too.
    for (float u : {0.0f, 0.5f, 1.0f, 1.3f, -0.2f})
        for (float v : {0.0f, 0.25f, 1.0f})
        {
            const Vector3f n = Map().GetInterpolatedNormal(u, v);
            // Exact comparison is intended: differences of equal heights are exactly 0, so no
            // tolerance is needed.
            EXPECT_EQ(Vector3f(0, 1, 0), n) << u << " " << v;
            EXPECT_EQ(0.0f, Map().GetSteepness(u, v));
        }
    // A corner sample, where some Sobel neighbours fall outside the grid.
    EXPECT_EQ(Vector3f(0, 1, 0), Map().CalculateNormalSobel(0, 64));
}

// Queries from scripts and physics can carry NaN or huge coordinates: they read
// the edge (NaN as far below the grid) instead of converting out of int's
// range.
TEST_F(HeightmapTest, NonFiniteAndHugeCoordinatesReadTheEdge)
{
    Map().SetResolution(33);
    Map().SetSize(Vector3f(32, 10, 32));
    // The slope along x is twice the slope along z, so a query that mixed up the axes would read
    // another value. The ramp ends at 32 / 64 + 32 / 128 = 0.75, below the point where heights are
    // clamped.
    std::vector<float> ramp(33 * 33);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i % 33) / 64.0f + float(i / 33) / 128.0f;
    Map().SetHeights(0, 0, 33, 33, ramp.data(), false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    const float inf = std::numeric_limits<float>::infinity();
    // Two samples outside the grid every Sobel neighbour reads the edge.
    const float past = 34.0f / 32.0f, before = -2.0f / 32.0f;
    // u and v are the odd coordinates, likeU and likeV ordinary ones that must read the same. The
    // last row is finite and merely far out, which ties the extreme cases to the common clamping.
    const struct
    {
        float u, v, likeU, likeV;
    } rows[] = {{big, 0.5f, past, 0.5f}, {-big, 0.5f, before, 0.5f}, {0.5f, inf, 0.5f, past}, {-inf, -inf, before, before},
                {nan, 0.25f, before, 0.25f}, {1.5f, 2.0f, past, past}};
    for (const auto& row : rows)
    {
        // Both sides are clamped to the same samples, so the results have to be identical, not
        // just close.
        EXPECT_EQ(Map().GetInterpolatedHeight(row.likeU, row.likeV), Map().GetInterpolatedHeight(row.u, row.v)) << row.u << " " << row.v;
        EXPECT_EQ(Map().GetInterpolatedNormal(row.likeU, row.likeV), Map().GetInterpolatedNormal(row.u, row.v)) << row.u << " " << row.v;
        EXPECT_TRUE(std::isfinite(Map().GetSteepness(row.u, row.v)));
    }
}

TEST_F(HeightmapTest, SobelNormalsOfARandomMapAgreeWithScipy)
{
    Map().SetResolution(129);
    Map().SetSize(Vector3f(256, 40, 384)); // scale (2, 40, 3)
    // A fixed seed gives the same map on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::vector<float> heights(129 * 129);
    for (float& h : heights)
        h = float(random() % 32767) / 32766.0f;
    Map().SetHeights(0, 0, 129, 129, heights.data(), false);

    // The script receives the stored samples, not the input floats, so rounding in the height
    // encoding cannot appear as a difference in the normals.
    std::ostringstream script;
    script << "import numpy, scipy.ndimage\nraw = numpy.array([";
    for (int16_t sample : Map().GetHeightsRaw())
        script << sample << ",";
    // Samples are stored with x as the slow index, so axis 0 of the array is x. A Sobel sum is 8
    // times the slope per cell (weights 1 + 2 + 1 across a span of 2), hence the 8.0 as y and the
    // division by the cell sizes 2 and 3. The loops run from 1 to 127 and stay off the border,
    // where scipy's own edge handling would count.
    script << "], dtype=numpy.float64).reshape(129, 129) * 40.0 / 32766.0\n"
           << "gx = scipy.ndimage.sobel(raw, axis=0) / 2.0\n"
           << "gz = scipy.ndimage.sobel(raw, axis=1) / 3.0\n"
           << "for x in range(1, 128, 9):\n"
           << "    for z in range(1, 128, 7):\n"
           << "        n = numpy.array([-gx[x, z], 8.0, -gz[x, z]])\n"
           << "        n /= numpy.linalg.norm(n)\n"
           << "        print('%d %d %.9f %.9f %.9f %.9f' % (x, z, n[0], n[1], n[2], numpy.degrees(numpy.arccos(n[1]))))\n";
    const std::string output = RunPythonScript(script.str());
    ASSERT_FALSE(output.empty()) << "python3-scipy is needed";
    std::istringstream lines(output);
    int x, z, checked = 0;
    double nx, ny, nz, steepness;
    while (lines >> x >> z >> nx >> ny >> nz >> steepness)
    {
        const Vector3f n = Map().CalculateNormalSobel(x, z);
        EXPECT_NEAR(nx, n.x, 1e-5) << x << " " << z;
        EXPECT_NEAR(ny, n.y, 1e-5);
        EXPECT_NEAR(nz, n.z, 1e-5);
        // x / 128 falls exactly on sample x of the 129, so the interpolated query can be compared
        // with a per-sample result.
        EXPECT_NEAR(steepness, Map().GetSteepness(float(x) / 128, float(z) / 128), 1e-3);
        ++checked;
    }
    // Fifteen x values times nineteen z values. Without this count, output that broke off or
    // failed to parse would pass with few or no comparisons.
    EXPECT_EQ(15 * 19, checked);
}

TEST_F(HeightmapTest, PatchErrorsMeasureWhatCoarseLevelsSkip)
{
    Map().SetResolution(65); // 2 levels
    Map().SetSize(Vector3f(64, 100, 64));
    // A plane along x: every level interpolates it exactly.
    std::vector<float> plane(65 * 65);
    for (int z = 0; z < 65; ++z)
        for (int x = 0; x < 65; ++x)
            plane[size_t(x + 65 * z)] = float(x) / 128.0f;
    // The tolerance below covers the height encoding: one stored step is 100 / 32766, about 0.003,
    // so even a plane is not stored perfectly straight.
    Map().SetHeights(0, 0, 65, 65, plane.data(), false);
    for (int level = 0; level <= 2; ++level)
        EXPECT_NEAR(0.0f, Map().ComputeMaximumHeightError(0, 0, level), 1e-2f) << level;

    // The second part needs a flat map again; the exact 0 expected for the patch far from the peak
    // would not survive remains of the plane.
    Map().SetResolution(65);
    Map().SetSize(Vector3f(64, 100, 64));
    const float peak = 0.5f;
    Map().SetHeights(3, 5, 1, 1, &peak, false); // odd sample: skipped from level 1 on
    // About 50, half of the terrain's height. Level 1 reads every second sample and level 2 every
    // fourth, so both interpolate 0 at the peak and miss it by its full height; level 0 reads each
    // sample and has no error.
    const float full = Map().GetHeight(3, 5);
    EXPECT_EQ(0.0f, Map().GetMaximumHeightError(0, 0, 0));
    EXPECT_NEAR(full, Map().GetMaximumHeightError(0, 0, 1), 1e-3f);
    EXPECT_NEAR(full, Map().GetMaximumHeightError(0, 0, 2), 1e-3f);
    EXPECT_EQ(0.0f, Map().GetMaximumHeightError(1, 1, 1)); // far from the peak
    const AABB bounds = Map().GetBounds(0, 0, 0);
    EXPECT_NEAR(0.5f, bounds.GetMax().y / 100.0f, 1e-4f);
    // The extent is half the box size: the patch reaches from 0 to 50, which gives 25.
    EXPECT_NEAR(full / 2, bounds.GetExtent().y, 1e-3f);
}

// The error pass blends each sample row once per grid column; it must give
// exactly what blending every sample through InterpolatePatchHeight gives.
TEST_F(HeightmapTest, PatchErrorsEqualThePerSampleInterpolation)
{
    Map().SetResolution(129); // 3 levels
    Map().SetSize(Vector3f(128, 77, 128));
    std::mt19937 random(11);
    std::vector<float> heights(129 * 129);
    for (float& h : heights)
        h = float(random() % 32767) / 32766.0f;
    Map().SetHeights(0, 0, 129, 129, heights.data(), false);
    // Level 0 is left out because it skips no samples. Level 1 has 4 x 4 patches, level 2 has 2 x
    // 2 and level 3 is the root.
    for (int level = 1; level <= Map().GetLevels(); ++level)
        for (int z = 0; z < (1 << (3 - level)); ++z)
            for (int x = 0; x < (1 << (3 - level)); ++x)
            {
                float grid[17 * 17];
                Map().GetPatchData(x, z, level, grid);
                const int step = 1 << level;
                // A patch has 17 grid points but only 16 * step cells, so the coordinate ends at
                // 16 / 17 rather than 1, and sample k * step falls on k / 17.
                const float invScale = 1.0f / float(17 * step);
                float expected = 0.0f;
                for (int i = 0; i <= 16 * step; ++i)
                    for (int j = 0; j <= 16 * step; ++j)
                    {
                        const float interpolated =
                            Heightmap::InterpolatePatchHeight(grid, float(i) * invScale, float(j) * invScale);
                        const float real = Map().GetHeight(16 * x * step + i, 16 * z * step + j);
                        expected = std::max(expected, std::fabs(real - interpolated));
                    }
                // Equality to the last bit: reordering the float arithmetic in the error pass can
                // break this even when the result is as good. The next check shows that the stored
                // error is that same value after an immediate edit.
                EXPECT_EQ(expected, Map().ComputeMaximumHeightError(x, z, level)) << x << " " << z << " " << level;
                EXPECT_EQ(expected, Map().GetMaximumHeightError(x, z, level));
            }
}

TEST_F(HeightmapTest, DelayedChangesLeaveErrorsOpenUntilRecomputed)
{
    Map().SetResolution(65);
    TakeNotices();
    const float h = 0.25f;
    Map().SetHeights(40, 40, 1, 1, &h, true);
    EXPECT_EQ(std::vector<int>{TerrainData::kHeightsChangedDelayedLod}, Flags());
    // An infinite error marks a patch as waiting for recomputation.
    std::vector<int> open;
    for (size_t i = 0; i < Map().GetPrecomputedErrors().size(); ++i)
        if (std::isinf(Map().GetPrecomputedErrors()[i]))
            open.push_back(int(i));
    // Patch (2, 2) of level 0 and its neighbours touching sample 40, one of level 1, the root.
    EXPECT_EQ((std::vector<int>{Map().GetPatchIndex(2, 2, 0), Map().GetPatchIndex(1, 1, 1), Map().GetPatchIndex(0, 0, 2)}),
              open);
    // The ranges are stored in pairs, minimum then maximum, so index 2 * patch + 1 is the maximum.
    EXPECT_GT(Map().GetMinMaxPatchHeights()[2 * size_t(open[0]) + 1], 0.0f); // ranges are not deferred
    // The stale 99 shows that the call replaces the list's contents instead of appending to them.
    std::vector<int> recomputed{99};
    Map().RecomputeInvalidPatches(recomputed);
    EXPECT_EQ(open, recomputed);
    for (float error : Map().GetPrecomputedErrors())
        EXPECT_FALSE(std::isinf(error));
    // A second pass finds nothing open and has to empty the list it is given.
    Map().RecomputeInvalidPatches(recomputed);
    EXPECT_TRUE(recomputed.empty());
}

TEST_F(HeightmapTest, PatchVerticesSpanTheTerrain)
{
    Map().SetResolution(65);
    Map().SetSize(Vector3f(128, 10, 64));
    const float h = 1.0f;
    Map().SetHeights(64, 64, 1, 1, &h, false);
    // Interleaved layout: each attribute is written through its own pointer and stride, so a
    // stride mistaken for a packed array would scatter the values.
    struct Vertex
    {
        Vector3f position, normal;
        float uv[2];
    };
    std::vector<Vertex> vertices(289);
    Map().FillPatchVertices(1, 1, 1, nullptr, &vertices[0].position, sizeof(Vertex), &vertices[0].normal,
                            sizeof(Vertex), vertices[0].uv, sizeof(Vertex));
    // Patch (1, 1) of level 1 starts at sample (32, 32). Cells are 2 units wide along x and 1
    // along z, which puts it at (64, 32).
    EXPECT_EQ(Vector3f(64, 0, 32), vertices[0].position);
    EXPECT_EQ(Vector3f(128, 10, 64), vertices[288].position);
    EXPECT_FLOAT_EQ(1.0f, vertices[288].uv[0]);
    EXPECT_FLOAT_EQ(0.5f, vertices[0].uv[1]);
    // Vertex 1 is the next one along z, so z runs fastest; at level 1 neighbours are two samples
    // apart.
    EXPECT_FLOAT_EQ(0.5f + 2.0f / 64, vertices[1].uv[1]);
}

TEST_F(HeightmapTest, PhysicsSamplesCarryHeightsAndMaterialBytes)
{
    RecordingPhysics physics;
    SetPhysicMaterialIndexHook([](int instanceID) { return instanceID == 4242 ? 200 : -1; });
    PhysicMaterialReference material;
    material.instanceID = 4242;
    Map().SetPhysicMaterial(material); // no field yet: nothing rebuilt
    EXPECT_TRUE(physics.calls.empty());
    EXPECT_EQ(200, Map().GetMaterialIndex());
    const float half = 0.5f;
    Map().SetHeights(2, 3, 1, 1, &half, false);

    // The field is created on first request. The edit above made no physics call, yet its height
    // is in the samples handed over here.
    ASSERT_NE(nullptr, Map().GetNxHeightField());
    ASSERT_EQ(1u, physics.calls.size());
    const RecordingPhysics::Call& create = physics.calls[0];
    EXPECT_EQ("create", create.what);
    EXPECT_EQ(33u, create.rows);
    EXPECT_EQ(33u, create.columns);
    EXPECT_EQ(4u, create.stride);
    EXPECT_EQ(4.0f, create.convexEdgeThreshold);
    // 2 * 33 + 3 = 69, so the sample begins at byte 276: two bytes of height followed by two
    // material bytes.
    const size_t k = 2 * 33 + 3; // x * m_Height + z
    int16_t sample;
    std::memcpy(&sample, &create.samples[4 * k], 2);
    EXPECT_EQ(16383, sample);
    // Index 200 does not fit into seven bits: 200 & 0x7f = 72 goes into both bytes, and the first
    // one has its high bit set as well.
    EXPECT_EQ(72 | 0x80, create.samples[4 * k + 2]);
    EXPECT_EQ(72, create.samples[4 * k + 3]);

    // Edits go to the field as a block, clipped like the samples.
    const float block[4] = {1, 1, 1, 1};
    Map().SetHeights(-1, 31, 2, 2, block, false);
    ASSERT_EQ(2u, physics.calls.size());
    EXPECT_EQ("update", physics.calls[1].what);
    // Of the 2 x 2 block at (-1, 31) the column x = -1 is cut off, leaving one column and both
    // rows, z = 31 and 32.
    EXPECT_EQ(0, physics.calls[1].x);
    EXPECT_EQ(31, physics.calls[1].z);
    EXPECT_EQ(1, physics.calls[1].width);
    EXPECT_EQ(2, physics.calls[1].height);

    // Changes of size or resolution reload the whole field, unlike a height edit, which updates
    // just its block.
    Map().SetSize(Vector3f(10, 10, 10));
    EXPECT_EQ("load", physics.calls.back().what);
    Map().SetResolution(65);
    EXPECT_EQ("load", physics.calls.back().what);
    EXPECT_EQ(65u, physics.calls.back().rows);
    Map().CleanupNx();
    EXPECT_EQ("release", physics.calls.back().what);
    // GetExistingNxHeightField only looks; asking with GetNxHeightField would create the field
    // anew.
    EXPECT_EQ(nullptr, Map().GetExistingNxHeightField());
}

TEST_F(HeightmapTest, WithoutPhysicsThereIsNoHeightField)
{
    // The test binary links the physics module; take it away for this case.
    IPhysics* const installed = GetIPhysics();
    // The checks up to the restoring call are EXPECTs, which carry on after a failure. An ASSERT
    // here could return early and leave the following tests without physics.
    SetIPhysics(nullptr);
    EXPECT_EQ(nullptr, Map().GetNxHeightField());
    Map().AwakeFromLoad();
    EXPECT_EQ(nullptr, Map().GetExistingNxHeightField());
    EXPECT_EQ(0, Map().GetMaterialIndex());
    SetIPhysics(installed);
}

TEST_F(HeightmapTest, PatchMeshesTakeTheVerticesAndTheStripOfTheirMask)
{
    Map().SetResolution(65);
    Map().SetSize(Vector3f(64, 10, 64));
    const float h = 1.0f;
    // Patch (1, 1) of level 0 covers samples 16..32, so the peak at (20, 20) gives it bounds that
    // are not flat.
    Map().SetHeights(20, 20, 1, 1, &h, false);
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    ASSERT_TRUE(Map().UpdatePatchMesh(*mesh, 1, 1, 0, 15, nullptr));
    EXPECT_EQ(289u, mesh->GetVertexCount());
    EXPECT_EQ(Map().GetBounds(1, 1, 0), mesh->GetBounds());
    // Only the index strip is exchanged, from mask 15 to mask 6; the vertices and bounds from the
    // full update stay in place.
    Map().UpdatePatchIndices(*mesh, 1, 1, 0, 6);
    unsigned count = 0;
    TerrainIndexGenerator::GetOptimizedIndexStrip(6, count);
    EXPECT_EQ(count, mesh->GetSubMesh(0).indexCount);
    EXPECT_EQ(kPrimitiveTriangleStrip, mesh->GetSubMesh(0).topology);
    EXPECT_EQ(Map().GetBounds(1, 1, 0), mesh->GetBounds()) << "the bounds are kept";
    DestroySingleObject(mesh);
}
