// Curve fitting: which curves fit which form, the fitted values against the
// keyed curve, the integrals against numpy.polynomial, the range queries
// against dense sampling and the cubic solver against numpy.roots.

#include "Runtime/Graphics/ParticleSystem/PolynomialCurve.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Tests/Support/PythonScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

namespace
{
// Any comparison with a NaN is false, so a range check written as "outside if less or greater"
// lets it through. The rows that use this value test that case.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Three keys from 0 to 1 with a peak in the middle segment's interior.
AnimationCurve ThreeKeys()
{
    // The middle key at 0.4 joins two segments, the largest number the optimized form has room
    // for.
    return MakeCurve({{0.0f, 0.5f, 0.0f, 3.0f}, {0.4f, 1.5f, -1.0f, -1.0f}, {1.0f, -0.75f, 2.0f, 0.0f}});
}

// Five keys inside (0.1, 0.9): constant ends, sign changes in between.
AnimationCurve FiveKeys()
{
    // The first key is later than 0 and the last earlier than 1, so the general form has to add a
    // constant segment at each end: four segments between the keys plus two make six.
    return MakeCurve({{0.1f, -1.0f, 0.0f, 4.0f},
                      {0.3f, 0.8f, 1.0f, 1.0f},
                      {0.5f, -0.2f, -3.0f, -3.0f},
                      {0.7f, 0.6f, 2.0f, 2.0f},
                      {0.9f, 1.2f, 0.0f, 0.0f}});
}

// Compares the object representation and not the values: a NaN equals itself here, while 0 and -0
// differ. That suits a check that nothing was written.
bool SameBytes(const OptimizedPolynomialCurve& a, const OptimizedPolynomialCurve& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Segments (start, end, c0..c3) of either form as Python literals.
std::string Segments(const OptimizedPolynomialCurve& c)
{
    std::ostringstream s;
    // Nine significant digits are enough to bring any float back exactly, so numpy integrates the
    // same coefficients as the C++ side and not rounded copies. The numbers must be finite, as
    // "nan" and "inf" are not Python literals.
    s.precision(9);
    s << "[(0.0, " << c.splitTime << ", [";
    // The highest power comes first, so coeff[3] is the constant term. The trailing comma this
    // loop leaves is legal in a Python list.
    for (float v : c.segmentCoefficients[0].coeff)
        s << v << ",";
    s << "]), (" << c.splitTime << ", 1.0, [";
    for (float v : c.segmentCoefficients[1].coeff)
        s << v << ",";
    s << "])]";
    return s.str();
}

std::string Segments(const PolynomialCurve& c)
{
    std::ostringstream s;
    s.precision(9);
    s << "[";
    for (int i = 0; i < c.segmentCount; ++i)
    {
        // A segment's polynomial runs in time since the segment's start, not in curve time. The
        // start is therefore written out along with the end, and the script subtracts it.
        s << "(" << c.GetSegmentStartTime(i) << ", " << c.segmentEndTimes[i] << ", [";
        for (float v : c.segmentCoefficients[i].coeff)
            s << v << ",";
        s << "]),";
    }
    s << "]";
    return s.str();
}

std::vector<std::vector<double>> ParseRows(const std::string& output)
{
    std::vector<std::vector<double>> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream in(line);
        std::vector<double> row;
        // Reading stops at the first word that is not a number, so a line of plain text gives a
        // short or empty row and no error. The callers check the number of rows before they index
        // into them.
        for (double v; in >> v;)
            row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}
} // namespace

TEST(PolynomialCurve, WhichCurvesTakeTheOptimizedForm)
{
    struct Case
    {
        const char* what;
        AnimationCurve curve;
        bool optimizable;
    };
    // The rows bracket the tolerance at the ends: 0.00009 and 0.99991 are 9e-5 away from 0 and 1
    // and pass, 0.0002 and 0.9998 are 2e-4 away and fail. Four keys would need three segments.
    const Case cases[] = {
        {"no keys", MakeCurve({}), true},
        {"one key", MakeCurve({{0.3f, 2.0f, 0, 0}}), true},
        {"two keys 0..1", MakeCurve({{0, 1, 0, 0}, {1, 2, 0, 0}}), true},
        {"end keys within 1e-4", MakeCurve({{0.00009f, 1, 0, 0}, {0.99991f, 2, 0, 0}}), true},
        {"first key 2e-4 late", MakeCurve({{0.0002f, 1, 0, 0}, {1, 2, 0, 0}}), false},
        {"last key 2e-4 early", MakeCurve({{0, 1, 0, 0}, {0.9998f, 2, 0, 0}}), false},
        {"four keys", MakeCurve({{0, 1, 0, 0}, {0.3f, 2, 0, 0}, {0.6f, 1, 0, 0}, {1, 2, 0, 0}}), false},
        {"not a number", MakeCurve({{kNaN, 1, 0, 0}, {1, 2, 0, 0}}), false},
        {"infinite end", MakeCurve({{0, 1, 0, 0}, {kInf, 2, 0, 0}}), false},
    };
    for (const Case& c : cases)
    {
        // The predicate and the builder are checked separately because they must agree: a caller
        // may ask the first and then rely on the second.
        EXPECT_EQ(IsValidPolynomialCurve(c.curve), c.optimizable) << c.what;
        OptimizedPolynomialCurve target;
        target.segmentCoefficients[0].coeff[0] = 42.0f; // a marker the failed build must keep
        target.splitTime = 0.5f;
        // The copy is taken after the markers are set and compared as bytes, so it also covers the
        // coefficients this test never assigns.
        const OptimizedPolynomialCurve before = target;
        EXPECT_EQ(target.BuildOptimizedCurve(c.curve, 1.0f), c.optimizable) << c.what;
        if (!c.optimizable)
        {
            EXPECT_TRUE(SameBytes(target, before)) << c.what;
        }
    }
}

TEST(PolynomialCurve, OptimizedFormEvaluatesAsTheKeyedCurve)
{
    // Two keys: both segments alike, the split at 1, t = 1 on segment 0.
    const AnimationCurve two = MakeCurve({{0, 1, 0.5f, 2.0f}, {1, 3, -1.0f, 0}});
    OptimizedPolynomialCurve c;
    // The scale of 2 goes into the coefficients at build time. Evaluate takes no scale, which is
    // why the keyed curve is doubled by hand in the comparison below.
    ASSERT_TRUE(c.BuildOptimizedCurve(two, 2.0f));
    EXPECT_EQ(c.splitTime, 1.0f);
    EXPECT_EQ(std::memcmp(&c.segmentCoefficients[0], &c.segmentCoefficients[1], sizeof(Polynomial)), 0);
    // The choice of segment matters at t = 1. Segment 0 gives the end value, 2 * 3 = 6; the
    // identical segment 1 would start over at its local time 0 and give 2 * 1 = 2.
    EXPECT_EQ(c.Evaluate(1.0f), c.segmentCoefficients[0].Evaluate(1.0f));
    for (int i = 0; i <= 100; ++i)
        EXPECT_NEAR(c.Evaluate(i / 100.0f), 2.0f * two.Evaluate(i / 100.0f), 2e-6f) << i;

    const AnimationCurve three = ThreeKeys();
    ASSERT_TRUE(c.BuildOptimizedCurve(three, 1.0f));
    // The split is the middle key's time, unrounded. Sample 40 of the loop below falls exactly on
    // it, where the two segments have to meet.
    EXPECT_EQ(c.splitTime, 0.4f);
    for (int i = 0; i <= 100; ++i)
        EXPECT_NEAR(c.Evaluate(i / 100.0f), three.Evaluate(i / 100.0f), 2e-6f) << i;

    // One key: the scaled constant everywhere.
    ASSERT_TRUE(c.BuildOptimizedCurve(MakeCurve({{0.5f, 3.0f, 0, 0}}), 0.5f));
    // The value 3 times the scale 0.5, read on either side of the key at 0.5.
    EXPECT_EQ(c.Evaluate(0.0f), 1.5f);
    EXPECT_EQ(c.Evaluate(0.9f), 1.5f);
}

TEST(PolynomialCurve, GeneralFormSegments)
{
    PolynomialCurve c;
    const AnimationCurve inner = MakeCurve({{0.2f, 1.0f, 0, 1}, {0.5f, 2.0f, 0, 0}, {0.8f, 0.5f, 0, 0}});
    ASSERT_TRUE(c.BuildCurve(inner, 2.0f));
    // Three keys make two segments; the constant stretches before 0.2 and after 0.8 bring the
    // count to four.
    ASSERT_EQ(c.segmentCount, 4);
    EXPECT_EQ(c.segmentEndTimes[0], 0.2f);
    EXPECT_EQ(c.segmentEndTimes[1], 0.5f);
    EXPECT_EQ(c.segmentEndTimes[2], 0.8f);
    // The last segment ends a little beyond 1, so t = 1 lies inside it and not on its border.
    EXPECT_EQ(c.segmentEndTimes[3], 1.01f);
    EXPECT_EQ(c.Evaluate(0.0f), 2.0f);  // constant before the first key
    EXPECT_EQ(c.Evaluate(0.95f), 1.0f); // constant after the last
    EXPECT_EQ(c.Evaluate(1.02f), 1.0f); // past the last segment
    // A NaN time compares false with every end time, so no segment claims it. It has to give the
    // same value as a time past the end, and not an index outside the array.
    EXPECT_EQ(c.Evaluate(kNaN), 1.0f);
    for (int i = 0; i <= 100; ++i)
        EXPECT_NEAR(c.Evaluate(i / 100.0f), 2.0f * inner.Evaluate(i / 100.0f), 4e-6f) << i;

    // Keys from 0 to 1 need no constant segments; nine keys make eight.
    AnimationCurve nine, ten;
    // Steps of 1/8 are exact in binary, so the ninth key is at exactly 1 and no constant segment
    // is added. Ten keys make nine segments, one more than there is room for.
    for (int i = 0; i < 9; ++i)
        nine.AddKey(AnimationCurve::Keyframe(i / 8.0f, float(i % 3)));
    for (int i = 0; i < 10; ++i)
        ten.AddKey(AnimationCurve::Keyframe(i / 9.0f, float(i % 3)));
    EXPECT_TRUE(PolynomialCurve::IsValidCurve(nine));
    EXPECT_FALSE(PolynomialCurve::IsValidCurve(ten));
    // The number of keys alone does not decide. These eight keys make only seven segments between
    // them, but they begin at 0.1 and end at 0.8, and the two constant ends raise the count to
    // nine.
    EXPECT_FALSE(PolynomialCurve::IsValidCurve(MakeCurve({{0.1f, 0, 0, 0}, {0.2f, 0, 0, 0}, {0.3f, 0, 0, 0}, {0.4f, 0, 0, 0},
                                                          {0.5f, 0, 0, 0}, {0.6f, 0, 0, 0}, {0.7f, 0, 0, 0}, {0.8f, 0, 0, 0}})));
    ASSERT_TRUE(c.BuildCurve(nine, 1.0f));
    EXPECT_EQ(c.segmentCount, 8);
    for (int i = 0; i <= 100; ++i)
        EXPECT_NEAR(c.Evaluate(i / 100.0f), nine.Evaluate(i / 100.0f), 4e-6f) << i;

    // Built anyway, a curve of too many segments keeps the first eight
    // instead of writing past them.
    ASSERT_TRUE(c.BuildCurve(ten, 1.0f));
    EXPECT_EQ(c.segmentCount, 8);
    // The eighth segment, which begins at the key at 7/9, becomes the last one and is given the
    // end 1.01, so times up to 1 still find a segment.
    EXPECT_EQ(c.segmentEndTimes[7], 1.01f);

    // The same object held eight segments a moment ago, so a build must also reset the count.
    // Without keys the curve is a constant 0 whatever the scale.
    ASSERT_TRUE(c.BuildCurve(MakeCurve({}), 3.0f));
    EXPECT_EQ(c.segmentCount, 1);
    EXPECT_EQ(c.Evaluate(0.5f), 0.0f);
    ASSERT_TRUE(c.BuildCurve(MakeCurve({{0.7f, 2.0f, 0, 0}}), 3.0f));
    EXPECT_EQ(c.Evaluate(0.1f), 6.0f);
}

// The integrated and double-integrated forms against numpy's antiderivatives
// of the same segments, at 101 times.
TEST(PolynomialCurve, IntegralsMatchNumpy)
{
    OptimizedPolynomialCurve three, two;
    ASSERT_TRUE(three.BuildOptimizedCurve(ThreeKeys(), 1.5f));
    ASSERT_TRUE(two.BuildOptimizedCurve(MakeCurve({{0, -1, 0, 2}, {1, 1, 3, 0}}), 1.0f));
    PolynomialCurve general;
    general.BuildCurve(FiveKeys(), 1.0f);

    std::ostringstream script;
    script << "import numpy as np\n"
              "from numpy.polynomial import Polynomial as P\n"
              "curves = ["
           << Segments(three) << ", " << Segments(two) << ", " << Segments(general) << "]\n"
           << R"(
for segs in curves:
    first = [P([c[3], c[2], c[1], c[0]]).integ() for (_, _, c) in segs]
    second = [P([c[3], c[2], c[1], c[0]]).integ(2) for (_, _, c) in segs]
    row = []
    for i in range(101):
        t = np.float32(i / 100.0)
        I = D = 0.0
        for k, (s, e, _) in enumerate(segs):
            if t <= s and k > 0:
                break
            x = min(t, e) - s
            D += I * x + second[k](x)
            I += first[k](x)
        row += [I, D]
    print(' '.join('%.17g' % v for v in row))
)";
    const std::string output = RunPythonScript(script.str());
    ASSERT_FALSE(output.empty()) << "python3-numpy is needed";
    const std::vector<std::vector<double>> rows = ParseRows(output);
    ASSERT_EQ(rows.size(), 3u);

    // Integrate and DoubleIntegrate change the curve they are called on, so each form gets its own
    // copy and the plain curves stay available.
    OptimizedPolynomialCurve threeI = three, threeD = three, twoI = two, twoD = two;
    threeI.Integrate();
    threeD.DoubleIntegrate();
    twoI.Integrate();
    twoD.DoubleIntegrate();
    PolynomialCurve generalI = general, generalD = general;
    generalI.Integrate();
    generalD.DoubleIntegrate();
    for (int i = 0; i <= 100; ++i)
    {
        const float t = i / 100.0f;
        EXPECT_NEAR(threeI.EvaluateIntegrated(t), rows[0][2 * i], 1e-6) << t;
        EXPECT_NEAR(threeD.EvaluateDoubleIntegrated(t), rows[0][2 * i + 1], 1e-6) << t;
        EXPECT_NEAR(twoI.EvaluateIntegrated(t), rows[1][2 * i], 1e-6) << t;
        EXPECT_NEAR(twoD.EvaluateDoubleIntegrated(t), rows[1][2 * i + 1], 1e-6) << t;
        EXPECT_NEAR(generalI.EvaluateIntegrated(t), rows[2][2 * i], 1e-6) << t;
        EXPECT_NEAR(generalD.EvaluateDoubleIntegrated(t), rows[2][2 * i + 1], 1e-6) << t;
    }

    // The cache steps alone are the first and last steps of the integration.
    PolynomialCurve cacheOnly = general;
    // This runs on the plain coefficients and must give the cache that a full Integrate leaves,
    // which ties it to the step before the coefficients are changed.
    GenerateIntegrationCache(cacheOnly);
    EXPECT_EQ(std::memcmp(cacheOnly.integrationCache, generalI.integrationCache, sizeof(cacheOnly.integrationCache)), 0);
    // Here the curve is already double integrated, and building its cache again must change
    // nothing. Column 201 is 2 * 100 + 1, the double integral at t = 1.
    GenerateDoubleIntegrationCache(generalD);
    EXPECT_NEAR(generalD.EvaluateDoubleIntegrated(1.0f), rows[2][201], 1e-6);
}

// Ranges of the integrals against 10,000 samples; 0 is always inside, so a
// curve above 0 everywhere still reports minimum 0.
TEST(PolynomialCurve, RangeQueriesMatchSampling)
{
    struct Sampled
    {
        // Both limits start at 0 and not at the first sample, because the range queries include 0
        // as well.
        float lo = 0.0f, hi = 0.0f;
        void Add(float v)
        {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    auto expectRange = [](const Vector2f& range, const Sampled& s, float tolerance, const char* what) {
        EXPECT_LE(range.x, 0.0f) << what;
        EXPECT_GE(range.y, 0.0f) << what;
        EXPECT_NEAR(range.x, s.lo, tolerance) << what;
        EXPECT_NEAR(range.y, s.hi, tolerance) << what;
    };

    OptimizedPolynomialCurve optimized;
    ASSERT_TRUE(optimized.BuildOptimizedCurve(ThreeKeys(), 1.0f));
    OptimizedPolynomialCurve positive;
    ASSERT_TRUE(positive.BuildOptimizedCurve(MakeCurve({{0, 0.5f, 0, 1}, {1, 2, 1, 0}}), 1.0f));
    PolynomialCurve general;
    general.BuildCurve(FiveKeys(), 1.0f);

    const int kSamples = 10000;
    for (const OptimizedPolynomialCurve* curve : {&optimized, &positive})
    {
        OptimizedPolynomialCurve once = *curve, twice = *curve;
        once.Integrate();
        twice.DoubleIntegrate();
        Sampled i1, i2;
        for (int i = 0; i <= kSamples; ++i)
        {
            // An extreme inside the range is at most half a step, 5e-5, from a sample, and the
            // integral is flat there, so sampling misses it by far less than the 1e-5 allowed.
            const float t = float(i) / kSamples;
            i1.Add(once.EvaluateIntegrated(t));
            i2.Add(twice.EvaluateDoubleIntegrated(t));
        }
        expectRange(once.FindMinMaxIntegrated(), i1, 1e-5f, "optimized, integrated");
        // Twenty samples find the double integral's extremes to about 1e-3.
        expectRange(twice.FindMinMaxDoubleIntegrated(), i2, 2e-3f, "optimized, double integrated");
    }
    {
        OptimizedPolynomialCurve once = positive;
        once.Integrate();
        // The integral of a positive curve rises from 0, so the minimum is its starting value and
        // is expected exactly.
        EXPECT_EQ(once.FindMinMaxIntegrated().x, 0.0f);
    }

    // The general form's last segment reaches 1.01.
    PolynomialCurve once = general, twice = general;
    once.Integrate();
    twice.DoubleIntegrate();
    Sampled i1, i2;
    for (int i = 0; i <= kSamples; ++i)
    {
        // Sampling up to 1 would not do. The curve holds 1.2 after its last key, so the integral
        // grows by another 0.012 between 1 and 1.01, over a thousand times the tolerance.
        const float t = 1.01f * float(i) / kSamples;
        i1.Add(once.EvaluateIntegrated(t));
        i2.Add(twice.EvaluateDoubleIntegrated(t));
    }
    expectRange(once.FindMinMaxIntegrated(), i1, 1e-5f, "general, integrated");
    expectRange(twice.FindMinMaxDoubleIntegrated(), i2, 2e-3f, "general, double integrated");
}

TEST(PolynomialCurve, CubicRootRows)
{
    struct Case
    {
        double a, b, c, d;
        std::vector<float> roots;
    };
    // The coefficients run from the cubic term down to the constant, and a repeated root is listed
    // as often as it occurs. The first two rows would have roots at -300,000 and 3,000,000 if so
    // small a slope were not treated as zero.
    const Case cases[] = {
        {0, 0, 1e-5, 3, {}},         // a = b = 0 and |c| <= 1e-5: none
        {0, 0, -1e-6, 3, {}},
        {0, 0, 2, -1, {0.5f}},       // linear
        {0, 1, 0, -4, {2, -2}},      // quadratic
        {0, 1, 0, 4, {}},            // no real root
        {1, -6, 11, -6, {1, 2, 3}},
        {1, 0, 0, -8, {2}},
        {1, 0, 0, 0, {0, 0, 0}},     // triple root: 0 rather than 0 / 0
        {2, -3, 0, 0, {0, 0, 1.5f}}, // double root at 0
    };
    for (const Case& c : cases)
    {
        // Filled with NaN so that a root which is counted but never written fails the comparison
        // below.
        float roots[3] = {kNaN, kNaN, kNaN};
        const int count = CubicPolynomialRootsGeneric(roots, c.a, c.b, c.c, c.d);
        std::vector<float> got(roots, roots + count);
        std::vector<float> want = c.roots;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        ASSERT_EQ(got.size(), want.size()) << c.a << " " << c.b << " " << c.c << " " << c.d;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-5f) << c.a << " " << c.b << " " << c.c << " " << c.d;
    }
}

// 1,000 random cubics against numpy.roots. Cubics with a nearly double root
// or a nearly real complex pair are skipped: there the count itself depends
// on rounding.
TEST(PolynomialCurve, CubicRootsMatchNumpy)
{
    // The fixed seed repeats the same cubics on each run. A line holds a, b, c, d, the number of
    // real roots and then the roots in ascending order. Skipped cubics do not count towards the
    // 1,000, so the number of lines is exact.
    const char* const script = R"(
import numpy as np
rng = np.random.default_rng(108)
rows = 0
while rows < 1000:
    a, b, c, d = rng.uniform(-2, 2, 4)
    if abs(a) < 0.05:
        continue
    r = np.roots([a, b, c, d])
    real = sorted(x.real for x in r if abs(x.imag) < 1e-9)
    if any(1e-9 <= abs(x.imag) < 1e-2 for x in r):
        continue
    if any(real[i + 1] - real[i] < 1e-2 for i in range(len(real) - 1)):
        continue
    print(' '.join('%.17g' % v for v in [a, b, c, d, len(real)] + real))
    rows += 1
)";
    const std::string output = RunPythonScript(script);
    ASSERT_FALSE(output.empty()) << "python3-numpy is needed";
    const std::vector<std::vector<double>> rows = ParseRows(output);
    ASSERT_EQ(rows.size(), 1000u);
    int threeRoots = 0;
    for (const std::vector<double>& row : rows)
    {
        float roots[3];
        const int count = CubicPolynomialRootsGeneric(roots, row[0], row[1], row[2], row[3]);
        ASSERT_EQ(count, int(row[4])) << row[0] << " " << row[1] << " " << row[2] << " " << row[3];
        std::sort(roots, roots + count);
        // The tolerance grows with the root. With a as small as 0.05 and b up to 2 a root can lie
        // near 40, and there 2e-4 * 41, about 0.008, is allowed.
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(roots[i], row[5 + i], 2e-4 * (1.0 + std::fabs(row[5 + i]))) << row[0] << " " << row[1] << " " << row[2] << " " << row[3];
        threeRoots += count == 3;
    }
    EXPECT_GT(threeRoots, 100); // both branches of the solver are exercised
}

// Keys whose times are not numbers or infinite: every operation returns.
TEST(PolynomialCurve, HostileKeyTimesDoNotHang)
{
    const AnimationCurve curves[] = {
        MakeCurve({{kNaN, 1, 0, 0}, {0.5f, 2, 0, 0}, {kNaN, 3, 0, 0}}),
        MakeCurve({{-kInf, 1, 0, 0}, {kInf, 2, 0, 0}}),
        MakeCurve({{0, kNaN, kInf, kNaN}, {1, 2, 0, 0}}),
    };
    for (const AnimationCurve& curve : curves)
    {
        OptimizedPolynomialCurve optimized;
        // The optimized build refuses end keys that are NaN or infinite, as the table in the first
        // test shows. The third curve has the proper times 0 and 1, and its NaN value and infinite
        // slope can get as far as the integration.
        if (optimized.BuildOptimizedCurve(curve, 1.0f))
        {
            optimized.Integrate();
            // The results are not compared with anything, since no number would be right here. The
            // test passes if each call comes back.
            optimized.FindMinMaxIntegrated();
            optimized.DoubleIntegrate();
            optimized.FindMinMaxDoubleIntegrated();
        }
        PolynomialCurve general;
        // The general build accepts these curves, so its loops over the segments must end for any
        // end time, NaN included.
        EXPECT_TRUE(general.BuildCurve(curve, 1.0f));
        PolynomialCurve once = general, twice = general;
        once.Integrate();
        once.FindMinMaxIntegrated();
        twice.DoubleIntegrate();
        twice.FindMinMaxDoubleIntegrated();
        general.Evaluate(0.5f);
    }
}

TEST(PolynomialCurve, ConstrainAndSet)
{
    AnimationCurve curve = MakeCurve({{0.2f, 1, 0, 0}, {0.4f, 2, 0, 0}, {0.6f, 3, 0, 0}, {0.8f, 4, 0, 0}, {0.9f, 5, 0, 0}});
    ConstrainToPolynomialCurve(curve);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    // Five keys become three: the first moves from 0.2 to 0, the second keeps its time and the
    // third stands at 1. That is what the optimized form accepts, as the last check confirms.
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 0.4f);
    EXPECT_EQ(curve.GetKey(2).time, 1.0f);
    EXPECT_TRUE(IsValidPolynomialCurve(curve));

    OptimizedPolynomialCurve optimized;
    // Writes the keyed curve and the optimized one together, so the two cannot disagree. The three
    // keys from before are replaced and not added to.
    SetPolynomialCurveToValue(curve, optimized, 0.25f);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.Evaluate(0.3f), 0.25f);
    EXPECT_EQ(optimized.Evaluate(0.7f), 0.25f);

    SetPolynomialCurveToLinear(curve, optimized);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        EXPECT_NEAR(curve.Evaluate(t), t, 1e-6f);
        EXPECT_NEAR(optimized.Evaluate(t), t, 1e-6f);
    }
}
