// Light probes: barycentric weights of inner and outer cells, the walk with
// its hint, the renderer's cached cell, coefficients, and the checks that
// refuse damaged sets.

#include "Runtime/Camera/LightProbes.h"

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>

namespace
{
// The inner-cell matrix: the inverse of the columns (c0 - c3, c1 - c3, c2 - c3).
Matrix3x4f InnerMatrix(const Vector3f c[4])
{
    // Edges are taken from corner 3, so for a position p row r of the result times (p - c[3]) is
    // the weight of corner r, and corner 3 gets what is left up to 1.
    const Vector3f a = c[0] - c[3], b = c[1] - c[3], d = c[2] - c[3];
    // Inverse by cofactors: rows are the cross products over the determinant.
    const float det = Dot(a, Cross(b, d));
    // The cyclic order of the factors keeps the signs right: Dot(b, Cross(d, a)) equals det, so r1
    // gives 1 along b and 0 along a and d. Swapping corners flips both the products and det, so
    // either winding works, but four corners in one plane give det 0 and no usable matrix.
    const Vector3f r0 = Cross(b, d) / det, r1 = Cross(d, a) / det, r2 = Cross(a, b) / det;
    // Zeroed first because the loop fills three columns; the fourth column stays 0.
    Matrix3x4f m{};
    const Vector3f rows[3] = {r0, r1, r2};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            m.m[r][k] = rows[r][k];
    return m;
}

// Each slot gets its own value, so a sample shows both which probe and which slot it came from:
// slot 3 of a probe with base 400 holds 403.
LightProbeCoefficients Coefficients(float base)
{
    LightProbeCoefficients c;
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        c.sh[i] = base + float(i);
    return c;
}

// Five probes, two inner cells sharing the face (1, 2, 3).
LightProbeData TwoCells()
{
    LightProbeData data;
    // Probes 0 and 4 lie on opposite sides of the plane x + y + z = 1 that holds probes 1, 2 and
    // 3, so the two cells do not overlap.
    data.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 1, 1)};
    for (int i = 0; i < 5; ++i)
        data.coefficients.push_back(Coefficients(100.0f * float(i)));
    // Inner cells have no use for a direction here, but the set needs one ray per probe:
    // DamagedSetsAreRefused shows that a sixth ray is refused.
    data.hullRays.assign(5, Vector3f(0, 0, 0));
    // The fourth corner differs between the cells, probe 0 here and probe 4 in b. The neighbour
    // entries 0 to 2 just have to name an existing cell, 0 or 1; entry 3 is the link the tests
    // walk through and is filled in below.
    Tetrahedron a{{1, 2, 3, 0}, {1, 0, 0, 0}, {}};
    Tetrahedron b{{1, 2, 3, 4}, {1, 1, 1, 0}, {}};
    // Iterates over pointers so that the matrices land in a and b themselves.
    for (Tetrahedron* t : {&a, &b})
    {
        // The corners must be in the order of the indices, since row r of the matrix yields the
        // weight of indices[r].
        const Vector3f corners[4] = {data.positions[size_t(t->indices[0])], data.positions[size_t(t->indices[1])],
                                     data.positions[size_t(t->indices[2])], data.positions[size_t(t->indices[3])]};
        // For cell a the edges are the three axes and the matrix is the identity. For cell b det
        // is -2 and the first row is (0.5, -0.5, -0.5).
        t->matrix = InnerMatrix(corners);
    }
    // a: the face opposite corner 3 (probe 0) is not shared; the shared face
    // (1, 2, 3) is opposite corner 3 in both cells.
    a.neighbors[3] = 1;
    b.neighbors[3] = 0;
    // The cells are copied here, so matrices and neighbours have to be complete by now.
    data.tetrahedra = {a, b};
    return data;
}

// Gives each test a fresh LightProbes object without probes. TearDown runs even when an ASSERT
// ends a test early, so the object is destroyed in that case too.
class LightProbesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        m_Probes = static_cast<LightProbes*>(Object::Produce(ClassID(LightProbes), 0, kMemBaseObject, kCreateObjectDefault));
        m_Probes->Reset();
    }
    void TearDown() override { DestroySingleObject(m_Probes); }
    LightProbes* m_Probes = nullptr;
};

TEST_F(LightProbesTest, WeightsOfAnInnerCell)
{
    const LightProbeData data = TwoCells();
    struct Case { Vector3f p; Vector4f weights; };
    // Weights follow the cell's corner order, not the probe numbers: position (1, 0, 0) is probe 1
    // but corner 0, and the origin is probe 0 but corner 3.
    const Case cases[] = {
        {Vector3f(1, 0, 0), Vector4f(1, 0, 0, 0)},
        {Vector3f(0, 0, 0), Vector4f(0, 0, 0, 1)},
        {Vector3f(0.25f, 0.25f, 0.25f), Vector4f(0.25f, 0.25f, 0.25f, 0.25f)},
    };
    for (const Case& c : cases)
    {
        Vector4f w;
        // An arbitrary mark that shows whether the call touches t.
        float t = -7.0f;
        GetBarycentricCoordinates(data.positions, data.hullRays, c.p, data.tetrahedra[0], w, t);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.weights[i], w[i], 1e-5f) << i;
        EXPECT_EQ(-7.0f, t); // not written for inner cells
    }
}

TEST_F(LightProbesTest, WalkFollowsTheSmallestWeightAndTheHint)
{
    ASSERT_TRUE(m_Probes->SetData(TwoCells()));
    // In cell 0 this point weighs (0.6, 0.6, 0.6, -0.8), so the walk leaves through neighbour 3.
    // In cell 1 it weighs (0.2, 0.2, 0.2, 0.4) and the walk ends.
    const Vector3f inSecond(0.6f, 0.6f, 0.6f);
    struct Case { int hint; int cell; int visits; };
    // The count is of steps, not of cells looked at: starting in cell 1 costs 0. The hints -1 and
    // 99 name no cell of the two, and the walk then starts at cell 0 as if the hint were 0.
    for (const Case c : {Case{-1, 1, 1}, Case{0, 1, 1}, Case{1, 1, 0}, Case{99, 1, 1}})
    {
        // Starts at -1 so that an expected count of 0 proves that the walk wrote it.
        int hint = c.hint, visited = -1;
        Vector4f w;
        float t = 0.0f;
        GetLightProbeInterpolationWeights(m_Probes->GetData(), inSecond, hint, w, t, visited);
        EXPECT_EQ(c.cell, hint) << c.hint;
        EXPECT_EQ(c.visits, visited) << c.hint;
        EXPECT_NEAR(1.0f, w.x + w.y + w.z + w.w, 1e-5f);
    }
}

TEST_F(LightProbesTest, SampleAtAProbeGivesItsCoefficients)
{
    ASSERT_TRUE(m_Probes->SetData(TwoCells()));
    float out[kLightProbeCoefficientCount];
    int hint = -1;
    // Probe 4 weighs (1, 1, 1, -2) in cell 0, which sends the walk to cell 1, where the weights
    // are (0, 0, 0, 1) and the result is probe 4's own coefficients, 400 and up.
    m_Probes->GetInterpolatedLightProbe(Vector3f(1, 1, 1), nullptr, out, hint);
    EXPECT_EQ(1, hint);
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        EXPECT_NEAR(400.0f + float(i), out[i], 1e-3f) << i;
}

TEST_F(LightProbesTest, RendererCachesItsCell)
{
    ASSERT_TRUE(m_Probes->SetData(TwoCells()));
    // Created after the last ASSERT of this test, so the destroy call at the end is reached.
    Renderer* renderer = static_cast<Renderer*>(Object::Produce(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    renderer->Reset();
    // -1 stands for no cached cell.
    EXPECT_EQ(-1, renderer->GetLastLightProbeTetIndex());
    float out[kLightProbeCoefficientCount];
    int hint = -1;
    // Passing the renderer makes the sample store the cell it found there, besides returning it in
    // hint.
    m_Probes->GetInterpolatedLightProbe(Vector3f(0.6f, 0.6f, 0.6f), renderer, out, hint);
    EXPECT_EQ(1, renderer->GetLastLightProbeTetIndex());

    // The next sample starts from the cached cell: no step is needed.
    Vector4f w;
    float t = 0.0f;
    // The caller's hint names no cell, while the renderer's cache already holds cell 1. The point
    // sampled next weighs (0.25, 0.15, 0.15, 0.45) there, so it is still inside.
    int next = -1;
    m_Probes->GetInterpolatedLightProbe(Vector3f(0.7f, 0.6f, 0.6f), renderer, out, next, w, t);
    EXPECT_EQ(1, next);
    DestroySingleObject(renderer);
}

TEST_F(LightProbesTest, EmptySetGivesZeroAndNoCell)
{
    float out[kLightProbeCoefficientCount];
    // Filled with a value other than 0, so that the zeros below must come from the call.
    std::fill(out, out + kLightProbeCoefficientCount, 5.0f);
    // A stale hint: with no cells it must come back as -1, not be left at 3.
    int hint = 3;
    m_Probes->GetInterpolatedLightProbe(Vector3f(0, 0, 0), nullptr, out, hint);
    EXPECT_EQ(-1, hint);
    for (float v : out)
        EXPECT_EQ(0.0f, v);
}

// One outer cell over the face (0, 1, 2) in the plane z = 0, extruded along
// +z with parallel rays; the polynomial is chosen so that t is the height.
LightProbeData OuterCell(int marker)
{
    LightProbeData data;
    // The rays start at the probes, so at extrusion t corner i of the triangle is positions[i] + t
    // * hullRays[i]. With parallel rays the triangle keeps its size.
    data.positions = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
    data.coefficients = {Coefficients(0.0f), Coefficients(100.0f), Coefficients(200.0f)};
    data.hullRays.assign(3, Vector3f(0, 0, 1));
    // A negative fourth index marks an outer cell and picks the equation: cubic for -1, quadratic
    // for -2. The matrix times (position, 1) gives the coefficients below the leading cubic term,
    // or all three of the quadratic.
    Tetrahedron cell{{0, 1, 2, marker}, {0, 0, 0, 0}, {}};
    if (marker == -1)
    {
        // t^3 - 8 = 0: t = 2 wherever the position is.
        cell.matrix.m[2][3] = -8.0f;
    }
    else
    {
        // 0 t^2 + 1 t - z = 0: t = z.
        cell.matrix.m[1][3] = 1.0f;
        // Row 2 is the constant term, here -z; a position at z = 3 gives t - 3 = 0.
        cell.matrix.m[2][2] = -1.0f;
    }
    data.tetrahedra = {cell};
    return data;
}

TEST_F(LightProbesTest, OuterCellsSolveForTheExtrusion)
{
    struct Case { int marker; Vector3f p; float t; Vector4f weights; };
    // In the first row the triangle is lifted to z = 3, where (0.25, 0.25) is a quarter of probe
    // 1, a quarter of probe 2 and half of probe 0. The second row lies exactly on the ray of probe
    // 1.
    const Case cases[] = {
        {-2, Vector3f(0.25f, 0.25f, 3.0f), 3.0f, Vector4f(0.5f, 0.25f, 0.25f, 0.0f)},
        {-1, Vector3f(0.0f, 1.0f, 2.0f), 2.0f, Vector4f(0.0f, 1.0f, 0.0f, 0.0f)},
        // Below the face: inside the hull, not this cell's.
        {-2, Vector3f(0.25f, 0.25f, -1.0f), -0.5f, Vector4f(0.0f, 0.0f, 0.0f, -1.0f)},
    };
    for (const Case& c : cases)
    {
        const LightProbeData data = OuterCell(c.marker);
        Vector4f w;
        float t = 0.0f;
        GetBarycentricCoordinates(data.positions, data.hullRays, c.p, data.tetrahedra[0], w, t);
        // The fourth weight has no probe behind it. It is 0 when the cell takes the position and
        // -1 when the position is below the face, which makes entry 3 the smallest weight, the one
        // the walk follows.
        if (c.weights.w >= 0.0f)
        {
            EXPECT_NEAR(c.t, t, 1e-5f) << c.marker;
        }
        else
        {
            // Only the sign of t matters for a position below the face.
            EXPECT_LT(t, 0.0f);
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.weights[i], w[i], 1e-5f) << c.marker << " " << i;
    }
}

TEST_F(LightProbesTest, OuterCellBlendsThreeProbes)
{
    // A negative index is accepted in the fourth slot, where it marks the outer cell; in the first
    // slot of an inner cell the same kind of value is refused.
    ASSERT_TRUE(m_Probes->SetData(OuterCell(-2)));
    float out[kLightProbeCoefficientCount];
    int hint = -1;
    // Only three probes enter the blend. Slot 0 holds 0, 100 and 200, which gives 0 + 25 + 50 =
    // 75.
    m_Probes->GetInterpolatedLightProbe(Vector3f(0.25f, 0.25f, 3.0f), nullptr, out, hint);
    // 0.5 of probe 0, 0.25 of probes 1 and 2.
    EXPECT_NEAR(0.25f * 100.0f + 0.25f * 200.0f, out[0], 1e-3f);
}

TEST_F(LightProbesTest, CoefficientsMustMatchTheProbeCount)
{
    LightProbeData one;
    one.positions = {Vector3f(0, 0, 0)};
    one.coefficients = {Coefficients(1.0f)};
    one.hullRays = {Vector3f(0, 0, 0)};
    // A set of one probe and no cells is accepted.
    ASSERT_TRUE(m_Probes->SetData(one));
    float data[27];
    std::fill(data, data + 27, 9.0f);
    {
        // The inner scope ends the capture before the call that succeeds.
        CapturedLog log;
        // 26 floats are one short of a full set, so the division gives 0 whole sets and the
        // message reports 0 against 1 probe.
        EXPECT_FALSE(m_Probes->SetCoefficients(data, 26));
        ASSERT_EQ(1u, log.lines().size());
        EXPECT_NE(std::string::npos,
                  log.lines()[0].find("Number of coefficient sets (0) has to be equal to current light probe count (1)."));
        // Still the value from Coefficients(1.0f): a refused call writes nothing.
        EXPECT_EQ(1.0f, m_Probes->GetData().coefficients[0].sh[0]);
    }
    EXPECT_TRUE(m_Probes->SetCoefficients(data, 27));
    // The last slot held 27 before, so 9 shows that the whole set was copied.
    EXPECT_EQ(9.0f, m_Probes->GetData().coefficients[0].sh[26]);
}

TEST_F(LightProbesTest, DamagedSetsAreRefused)
{
    struct Case { const char* what; void (*damage)(LightProbeData&); };
    // Each row breaks one rule of a set that is otherwise accepted. With five probes the corners
    // run from 0 to 4, with two cells the neighbours from 0 to 1, so 5 and 2 are the first values
    // out of range.
    const Case cases[] = {
        {"corner beyond the probes", [](LightProbeData& d) { d.tetrahedra[0].indices[1] = 5; }},
        {"negative inner corner", [](LightProbeData& d) { d.tetrahedra[1].indices[0] = -1; }},
        {"neighbour beyond the cells", [](LightProbeData& d) { d.tetrahedra[0].neighbors[3] = 2; }},
        {"negative neighbour", [](LightProbeData& d) { d.tetrahedra[1].neighbors[0] = -1; }},
        {"missing coefficients", [](LightProbeData& d) { d.coefficients.pop_back(); }},
        {"extra hull ray", [](LightProbeData& d) { d.hullRays.push_back(Vector3f(0, 0, 0)); }},
    };
    for (const Case& c : cases)
    {
        // Built anew for each row so that the damage does not add up.
        LightProbeData data = TwoCells();
        c.damage(data);
        CapturedLog log;
        EXPECT_FALSE(m_Probes->SetData(data)) << c.what;
        // A refused set is not kept in part: neither its probes nor its cells arrive.
        EXPECT_EQ(0, m_Probes->GetPositionsSize()) << c.what;
        EXPECT_EQ(0, m_Probes->GetTetrahedraSize()) << c.what;
        EXPECT_EQ(1u, log.lines().size()) << c.what;
    }
}

TEST_F(LightProbesTest, WalkStopsAtANeighbourThatNamesNoCell)
{
    LightProbeData data = TwoCells();
    // SetData would refuse this neighbour, so the walk is called on the plain data. From cell 0
    // the weight -0.8 points to neighbour 3, which names no cell, and the walk stays in cell 0.
    data.tetrahedra[0].neighbors[3] = 1000;
    int hint = 0, visited = 0;
    Vector4f w;
    float t = 0.0f;
    GetLightProbeInterpolationWeights(data, Vector3f(0.6f, 0.6f, 0.6f), hint, w, t, visited);
    EXPECT_EQ(0, hint);
}

// The stored form, written by hand as a damaged file would hold it.
struct StoredProbes
{
    // This name comes back in the message about damaged probes, which
    // StoredNumbersThatAreNotFiniteRefuseTheSet looks for.
    std::string name = "Probes";
    LightProbeData data = TwoCells();
    static const char* GetTypeString() { return "LightProbes"; }
    // One function drives both the type tree and the writer, so the description and the bytes
    // agree. The field names have to match those LightProbes reads.
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(data.positions, "bakedPositions");
        transfer.Transfer(data.coefficients, "bakedCoefficients");
        transfer.Transfer(data.tetrahedra, "tetrahedra");
        transfer.Transfer(data.hullRays, "hullRays");
    }
};

// Written in the stored form and read back by the tolerant reader, as a load reads it.
void ReadStoredProbes(LightProbes& probes, StoredProbes& stored)
{
    // The reader needs this description of the stored layout to find the fields in the bytes.
    TypeTree tree;
    GenerateTypeTreeOf(stored, tree, 0);
    std::vector<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    stored.Transfer(writer);
    // Completed before bytes.size() is used as the read range. A failed ASSERT leaves this helper,
    // not the test that called it.
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(tree, 0, bytes.size(), 0).InitRead(source, 0, bytes.size());
    // This reads the fields; the set is checked later, in AwakeFromLoad.
    probes.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

TEST_F(LightProbesTest, LoadingChecksTheStoredSet)
{
    // The same object loads both sets, the good one first, so the damaged set also has to replace
    // five probes with none.
    for (bool damaged : {false, true})
    {
        StoredProbes stored;
        if (damaged)
            stored.data.tetrahedra[1].neighbors[2] = 77;
        ReadStoredProbes(*m_Probes, stored);
        // Captures from here, so the one expected line comes from AwakeFromLoad.
        CapturedLog log;
        m_Probes->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(damaged ? 0 : 5, m_Probes->GetPositionsSize()) << damaged;
        EXPECT_EQ(damaged ? 1u : 0u, log.lines().size()) << damaged;
    }
}
// One number damaged per row, read back as a load reads it: a set whose
// numbers are not all finite is refused whole, with the damaged message.
TEST_F(LightProbesTest, StoredNumbersThatAreNotFiniteRefuseTheSet)
{
    const float nan = std::nanf(""), inf = INFINITY;
    // A row without detail expects the set to be accepted. It runs first and shows that the
    // unchanged set passes, so a later refusal is due to the damaged number.
    struct Row
    {
        const char* name;
        void (*damage)(LightProbeData&, float);
        float value;
        const char* detail;
    } rows[] = {
        {"control", [](LightProbeData&, float) {}, 0, nullptr},
        {"coefficient", [](LightProbeData& d, float v) { d.coefficients[4].sh[0] = v; }, nan, "probe 4 has a coefficient"},
        {"matrix entry", [](LightProbeData& d, float v) { d.tetrahedra[1].matrix.m[0][0] = v; }, nan, "cell 1 has a matrix entry"},
        {"position +inf", [](LightProbeData& d, float v) { d.positions[4].x = v; }, inf, "probe 4 has a position"},
        {"position NaN", [](LightProbeData& d, float v) { d.positions[0].y = v; }, nan, "probe 0 has a position"},
        {"hull ray", [](LightProbeData& d, float v) { d.hullRays[2].z = v; }, -inf, "probe 2 has a hull ray"},
    };
    for (const Row& row : rows)
    {
        StoredProbes stored;
        row.damage(stored.data, row.value);
        ReadStoredProbes(*m_Probes, stored);
        CapturedLog log;
        m_Probes->AwakeFromLoad(kDidLoadFromDisk);
        if (row.detail == nullptr)
        {
            EXPECT_EQ(5, m_Probes->GetPositionsSize());
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        EXPECT_EQ(0, m_Probes->GetPositionsSize()) << row.name;
        // An ASSERT, because the next lines read the first log entry.
        ASSERT_EQ(1u, log.lines().size()) << row.name;
        EXPECT_NE(std::string::npos, log.lines()[0].find("Light probes \"Probes\" are damaged (")) << log.lines()[0];
        EXPECT_NE(std::string::npos, log.lines()[0].find(row.detail)) << log.lines()[0];
    }

    // The last row left the object empty; this gives SetCoefficients five probes to work on.
    ASSERT_TRUE(m_Probes->SetData(TwoCells()));
    std::vector<float> coefficients(size_t(5 * kLightProbeCoefficientCount), 1.0f);
    // With 27 floats per probe, index 30 is slot 3 of probe 1.
    coefficients[30] = nan;
    CapturedLog log;
    EXPECT_FALSE(m_Probes->SetCoefficients(coefficients.data(), int(coefficients.size())));
    EXPECT_EQ(1u, log.lines().size());
    // Slot 0 of probe 1 comes before the NaN in the input, so a copy that stopped at the bad
    // number would already have put 1 here.
    EXPECT_EQ(100.0f, m_Probes->GetData().coefficients[1].sh[0]) << "the old coefficients stay";
}

// A renderer far outside the probes samples an outer cell whose hull rays
// spread out: its solve and the extruded triangle, which grows with the
// distance, stay finite wherever the renderer is.
TEST_F(LightProbesTest, FarPositionsSampleSpreadingOuterCellsFinitely)
{
    LightProbeData data = OuterCell(-2);
    const Vector3f centre(1.0f / 3.0f, 1.0f / 3.0f, 0);
    // Each ray leans away from the centre by the probe's own offset, so at extrusion t the
    // triangle is 1 + t times its size: four times at distance 3.
    for (size_t i = 0; i < 3; ++i)
        data.hullRays[i] = data.positions[i] - centre + Vector3f(0, 0, 1);
    ASSERT_TRUE(m_Probes->SetData(data));
    // From 1e20 on the square of the distance no longer fits a float, whose limit is about 3.4e38,
    // so a plain product of two such lengths would be infinite.
    for (float distance : {3.0f, 1e20f, 1e30f, 3e38f})
    {
        float out[kLightProbeCoefficientCount];
        int hint = -1;
        Vector4f weights;
        float t = 0;
        m_Probes->GetInterpolatedLightProbe(centre + Vector3f(0, 0, distance), nullptr, out, hint, weights, t);
        // The position lies on the axis through the centre, so the three weights stay equal at any
        // distance.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(1.0f / 3.0f, weights[i], 1e-3f) << distance;
        EXPECT_NEAR((0.0f + 100.0f + 200.0f) / 3.0f, out[0], 0.1f) << distance;
        for (float v : out)
            EXPECT_TRUE(std::isfinite(v)) << distance;
    }
}
} // namespace
