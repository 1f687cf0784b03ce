// The kinemar xform algebra against SciPy's rotations, and halfTan against
// the tangent of the runtime's quantised half angle. Skipped where
// python3-scipy is missing.

#include "Runtime/kinemar/math/xform.h"
#include "Tests/Support/PythonScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace
{
// A fixed seed gives the same 200 rows on each run. Composition scales tb by a's scale before
// rotating it and multiplies the scales lane by lane; the inverse divides by the scale after
// rotating back, and scales start at 0.25, so no division by 0 occurs. Quaternions print as x, y,
// z, w, and nine significant digits are enough to restore a float.
const char* const kXformScript = R"(
import numpy as np
from scipy.spatial.transform import Rotation as R
rng = np.random.default_rng(25132)
def f(v): return ' '.join('%.9g' % x for x in v)
for _ in range(200):
    ta, tb, v = rng.normal(size=3) * 3, rng.normal(size=3) * 3, rng.normal(size=3)
    sa, sb = rng.uniform(0.25, 4, size=3), rng.uniform(0.25, 4, size=3)
    ra, rb = R.random(random_state=rng), R.random(random_state=rng)
    qa, qb = ra.as_quat(), rb.as_quat()
    ct, cq, cs = ta + ra.apply(tb * sa), (ra * rb).as_quat(), sa * sb
    it, iq, i_s = ra.inv().apply(-ta) / sa, ra.inv().as_quat(), 1 / sa
    rt, rq = ra.inv().apply(tb - ta), (ra.inv() * rb).as_quat()
    print(f(ta), f(qa), f(sa), f(tb), f(qb), f(sb), f(v), f(ct), f(cq), f(cs), f(it), f(iq), f(i_s), f(rt), f(rq), f(ra.apply(v)))
)";

// Adding half_pi in single precision and taking it away again drops the low bits of the half
// angle. For a = 1e-7 the half, 5e-8, is less than half a step of floats near 1.57, so h becomes 0
// and so does the expected tangent. The sign is put back afterwards, then the two unequal limits
// apply; only the tangent itself is taken in double.
const char* const kHalfTanScript = R"(
import numpy as np
half_pi = np.float32(1.57079637)
for a in np.concatenate([np.linspace(-np.pi / 2, np.pi / 2, 2001), [0.0, 1e-7, -1e-3, 0.5, 1.0]]):
    a = np.float32(a)
    h = (np.float32(abs(a)) * np.float32(0.5) + half_pi) - half_pi
    h = np.float32(-h if a < 0 else h)
    h = min(max(h, np.float32(-1.5707954)), np.float32(1.5707973))
    print('%.9g %.17g' % (a, np.tan(np.float64(h))))
)";

// One row per line, read until the first token that is not a number. A broken line thus gives a
// short row, which the caller's size check catches.
std::vector<std::vector<float>> ParseRows(const std::string& output)
{
    std::vector<std::vector<float>> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream in(line);
        std::vector<float> row;
        for (double v; in >> v;)
            row.push_back(float(v));
        rows.push_back(row);
    }
    return rows;
}

// w is 0 for translations and directions; callers pass 1 for scales.
math::float4 Vec(const float* v, float w = 0) { return math::float4(v[0], v[1], v[2], w); }
math::float4 Quat(const float* v) { return math::float4(v[0], v[1], v[2], v[3]); }

// The tolerance is absolute up to magnitude 1 and relative above: a wanted 8 allows 1.6e-5. The w
// lane is not compared.
void ExpectVector(const math::float4& got, const float* want, const char* what)
{
    EXPECT_NEAR(got.x, want[0], 2e-6f * std::max(1.0f, std::fabs(want[0]))) << what;
    EXPECT_NEAR(got.y, want[1], 2e-6f * std::max(1.0f, std::fabs(want[1]))) << what;
    EXPECT_NEAR(got.z, want[2], 2e-6f * std::max(1.0f, std::fabs(want[2]))) << what;
}

// Rotations up to sign: q and -q are one rotation.
void ExpectRotation(math::float4 got, const float* want, const char* what)
{
    // A negative four-lane dot product means the two lie in opposite hemispheres, so one is
    // negated before the lanes are compared.
    if (got.x * want[0] + got.y * want[1] + got.z * want[2] + got.w * want[3] < 0)
        got = -got;
    EXPECT_NEAR(got.x, want[0], 2e-6f) << what;
    EXPECT_NEAR(got.y, want[1], 2e-6f) << what;
    EXPECT_NEAR(got.z, want[2], 2e-6f) << what;
    EXPECT_NEAR(got.w, want[3], 2e-6f) << what;
}
} // namespace

TEST(KinemarMath, XformAlgebraMatchesSciPy)
{
    const std::string output = RunPythonScript(kXformScript);
    // No output is taken as a missing Python module, so the test is skipped and does not fail.
    if (output.empty())
    {
        GTEST_SKIP() << "python3-scipy is not installed";
    }
    const std::vector<std::vector<float>> rows = ParseRows(output);
    ASSERT_EQ(rows.size(), 200u);
    for (const std::vector<float>& r : rows)
    {
        // 23 input numbers (two transforms of 3 + 4 + 3 and a vector of 3), then 30 expected ones.
        // The offsets below follow the order of the script's print, so the two have to change
        // together.
        ASSERT_EQ(r.size(), 53u);
        const float* p = r.data();
        const math::xform a(Vec(p), Quat(p + 3), Vec(p + 7, 1));
        const math::xform b(Vec(p + 10), Quat(p + 13), Vec(p + 17, 1));
        const math::float4 v = Vec(p + 20);
        // Offsets from here: composition at 0, 3 and 7, inverse at 10, 13 and 17, relative at 20
        // and 23, rotated vector at 27.
        const float* want = p + 23;

        const math::xform composed = math::xformMul(a, b);
        ExpectVector(composed.t, want, "compose t");
        ExpectRotation(composed.q, want + 3, "compose q");
        ExpectVector(composed.s, want + 7, "compose s");
        const math::xform inverse = math::xformInvert(a);
        ExpectVector(inverse.t, want + 10, "inverse t");
        ExpectRotation(inverse.q, want + 13, "inverse q");
        ExpectVector(inverse.s, want + 17, "inverse s");
        const math::xform relative = math::xformRelative(a, b);
        ExpectVector(relative.t, want + 20, "relative t");
        ExpectRotation(relative.q, want + 23, "relative q");
        // The script prints no relative scale: the result is exactly 1 in every lane, although a
        // and b are scaled.
        EXPECT_EQ(relative.s, math::float4(1.0f));
        ExpectVector(math::quatMulVec(a.q, v), want + 27, "rotate");
        // The product has to stay of unit length without a normalisation by the caller.
        EXPECT_NEAR(math::dot(composed.q, composed.q), 1.0f, 4e-7f);
    }
}

TEST(KinemarMath, HalfTanOfTheQuantisedHalfAngle)
{
    const std::string output = RunPythonScript(kHalfTanScript);
    if (output.empty())
    {
        GTEST_SKIP() << "python3-numpy is not installed";
    }
    std::istringstream lines(output);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
    {
        std::istringstream in(line);
        float a;
        double expected;
        in >> a >> expected;
        // The rational form is within 2e-8 of the tangent; the single
        // precision evaluation adds a few units in the last place.
        const double tolerance = std::fabs(expected) * (2e-8 + 4.0 * 1.1920929e-7) + 1e-30;
        // Where the expected value is 0 the relative part vanishes, leaving 1e-30: the tiny angle
        // that quantises to 0 has to give 0 here too.
        EXPECT_NEAR(math::halfTan(a), expected, tolerance) << a;
    }
    // 2001 evenly spaced angles and the five appended ones; a shortened output would otherwise
    // pass unnoticed.
    EXPECT_EQ(count, 2006);
    EXPECT_EQ(math::halfTan(0.0f), 0.0f);
    // Beyond a half turn the half angle is clamped, asymmetrically.
    EXPECT_EQ(math::halfTan(10.0f), math::halfTan(2 * 1.5707973f));
    // Half of -10 is -5, far below the lower limit, so it lands on the same value as the limit
    // itself.
    EXPECT_EQ(math::halfTan(-10.0f), math::halfTan(-2 * 1.5707954f));
    // The four-lane form has to agree with the scalar one to the bit, and a negative angle gives
    // exactly the negated result.
    const math::float4 lanes = math::halfTan(math::float4(0.5f, -0.5f, 1.0f, 0.0f));
    EXPECT_EQ(lanes.x, math::halfTan(0.5f));
    EXPECT_EQ(lanes.y, -math::halfTan(0.5f));
}

TEST(KinemarMath, NormaliseAndTheLayerHelpers)
{
    const math::float4 q = math::normalize(math::float4(1, 2, 3, 4));
    EXPECT_NEAR(math::dot(q, q), 1.0f, 1e-7f);
    EXPECT_NEAR(math::rcp(3.0f), 1.0f / 3.0f, 1e-7f);

    math::xform x;
    x.t = math::float4(2, 4, 6, 0);
    x.q = math::normalize(math::float4(0, 0.5f, 0, 0.8f));
    x.s = math::float4(3.0f);
    // Weighting scales the translation and the quaternion's x, y and z, keeps w, and normalises: y
    // goes from 0.5 to 0.25 against w = 0.8 before that step. The scale comes back as 1, not as a
    // part of 3.
    const math::xform half = kinemar::lsb::xformWeight(x, 0.5f);
    EXPECT_EQ(half.t, math::float4(1, 2, 3, 0));
    EXPECT_EQ(half.s, math::float4(1.0f));
    const math::float4 expected = math::normalize(math::float4(0, x.q.y * 0.5f, 0, x.q.w));
    EXPECT_EQ(half.q, expected);

    // The blend takes the target in the start's hemisphere.
    math::xform other = x;
    // The negated quaternion is the same rotation, so a blend towards it must not turn anything.
    // The translation still moves a quarter of the way to 0, from 2, 4, 6 to 1.5, 3, 4.5.
    other.q = -x.q;
    other.t = math::float4(0.0f);
    const math::xform blended = kinemar::lsb::xformBlend(x, other, 0.25f);
    EXPECT_NEAR(blended.q.y, x.q.y, 1e-6f);
    EXPECT_EQ(blended.t, math::float4(1.5f, 3.0f, 4.5f, 0.0f));
}

// A script's or a file's quaternion may be any finite length: far beyond
// 1.8e19 per component q.q overflows in float, far below it underflows, and
// both once gave NaN. Each row is the same rotation at another length.
TEST(KinemarMath, NormaliseTakesEveryFiniteLength)
{
    // Close to the largest float, so that even the sum of the components overflows and not just
    // their squares.
    const float big = 3.4e38f;
    struct Row
    {
        math::float4 q;
        math::float4 unit;
        bool tiny; // normalizeOr gives its fallback for these
    } rows[] = {
        {math::float4(1e20f, 0, 0, 0), math::float4(1, 0, 0, 0), false},
        {math::float4(0, 0, 2e19f, -2e19f), math::float4(0, 0, 0.70710677f, -0.70710677f), false},
        {math::float4(big, big, big, big), math::float4(0.5f, 0.5f, 0.5f, 0.5f), false},
        {math::float4(0, 3e-25f, 0, 4e-25f), math::float4(0, 0.6f, 0, 0.8f), true},
        {math::float4(0, 0, 0, 1e-38f), math::float4(0, 0, 0, 1), true},
    };
    for (const Row& row : rows)
    {
        // No unit quaternion has a lane of 9, so a fallback returned for a row that should be
        // normalised fails the check. Rows marked tiny pass their own unit value as the fallback,
        // which lets one comparison serve both functions.
        const math::float4 fallback(9.0f);
        for (const math::float4& unit : {math::normalize(row.q), math::normalizeOr(row.q, row.tiny ? row.unit : fallback)})
        {
            EXPECT_NEAR(row.unit.x, unit.x, 1e-6f) << row.q.x << " " << row.q.w;
            EXPECT_NEAR(row.unit.y, unit.y, 1e-6f) << row.q.y;
            EXPECT_NEAR(row.unit.z, unit.z, 1e-6f) << row.q.z;
            EXPECT_NEAR(row.unit.w, unit.w, 1e-6f) << row.q.w;
        }
    }
    // What has no direction keeps its fallback; a usual length keeps the
    // refined float result, bit for bit.
    const float inf = std::numeric_limits<float>::infinity();
    // normalizeOr treats a length of 1e-30 like zero, and refuses infinite and NaN components as
    // well.
    for (const math::float4& none : {math::float4(0.0f), math::float4(1e-30f, 0, 0, 0), math::float4(inf, 0, 0, 1),
                                     math::float4(std::nanf(""), 0, 0, 1)})
        EXPECT_EQ(math::float4(9.0f), math::normalizeOr(none, math::float4(9.0f)));
    const math::float4 usual(0.1f, -0.7f, 0.3f, 2.0f);
    // Compared exactly: the handling of extreme lengths must not change a single bit for ordinary
    // ones.
    EXPECT_EQ(usual * math::rsqrt(math::dot(usual, usual)), math::normalize(usual));
}

TEST(KinemarMath, SinCosInEveryQuadrant)
{
    // Within a unit in the last place of the double-precision functions, from
    // small angles to several turns either way.
    for (int i = -4000; i <= 4000; ++i)
    {
        // The step is no simple fraction of a turn, and 4000 of them reach about 29.2 radians,
        // more than four and a half turns each way.
        const float a = float(i) * 0.00731f;
        float s, c;
        math::sinCos(a, s, c);
        const double ws = std::sin(double(a)), wc = std::cos(double(a));
        // Relative to the expected value, but never tighter than for 1e-3: close to a zero
        // crossing the allowed error stays at 1.2e-10.
        EXPECT_NEAR(s, ws, 1.2e-7 * std::max(1e-3, std::fabs(ws))) << a;
        EXPECT_NEAR(c, wc, 1.2e-7 * std::max(1e-3, std::fabs(wc))) << a;
    }
    float s, c;
    math::sinCos(0.0f, s, c);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
    // NaN has to come through in both results and not turn into an ordinary number.
    math::sinCos(std::nanf(""), s, c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

TEST(KinemarMath, ArcAndBasisRotations)
{
    // The shortest arc turns u onto v; degenerate directions give no NaN.
    const math::float4 u(1, 2, 0.5f, 0), v(-0.3f, 0.2f, 1, 0);
    const math::float4 arc = math::quatArc(u, v);
    const math::float4 turned = math::quatMulVec(arc, u);
    // A rotation keeps length, so u lands on v's direction with its own length: v is stretched by
    // sqrt(5.25 / 1.13), about 2.16, before comparing.
    const float scale = std::sqrt(math::dot(u, u) / math::dot(v, v));
    EXPECT_NEAR(turned.x, v.x * scale, 1e-5f);
    EXPECT_NEAR(turned.y, v.y * scale, 1e-5f);
    EXPECT_NEAR(turned.z, v.z * scale, 1e-5f);
    EXPECT_EQ(math::quatArc(math::float4(), v), math::quatIdentity());
    // Between opposite vectors the shortest arc is a half turn about any axis at right angles to
    // u. The test therefore checks w and the right angle, not one particular axis.
    const math::float4 half = math::quatArc(u, -u);
    EXPECT_NEAR(half.w, 0.0f, 1e-7f);
    EXPECT_NEAR(math::dot3(half, u), 0.0f, 1e-6f);

    // A basis back to its rotation, through each branch of the conversion.
    const math::float4 rotations[] = {math::normalize(math::float4(0.1f, 0.2f, 0.3f, 0.9f)),
                                      math::normalize(math::float4(0.9f, 0.2f, 0.1f, 0.1f)),
                                      math::normalize(math::float4(0.1f, 0.9f, 0.3f, 0.1f)),
                                      math::normalize(math::float4(0.2f, 0.1f, 0.9f, -0.1f))};
    for (const math::float4& q : rotations)
    {
        // The images of the three unit axes under q are the basis given back to the conversion.
        const math::float4 b = math::quatFromBasis(math::quatMulVec(q, math::float4(1, 0, 0, 0)),
                                                   math::quatMulVec(q, math::float4(0, 1, 0, 0)),
                                                   math::quatMulVec(q, math::float4(0, 0, 1, 0)));
        // The absolute value accepts either sign, as the conversion may return -q for q.
        EXPECT_NEAR(std::fabs(math::dot(b, q)), 1.0f, 1e-6f);
    }
}
