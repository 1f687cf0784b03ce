// The curve toolkit against independent oracles run by the system Python:
// numpy evaluates the Hermite segments of a source and its cut and of fitted
// tangents; scipy's Rotation checks the Euler conversions.
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Animation/RotationCurveConversion.h"
#include "Tests/Support/PythonScript.h"

#include "Runtime/Animation/Tests/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Checks curve cutting, tangent fitting and Euler conversion by handing their results to a Python
// script that redoes the maths without the toolkit. The tests run the C++ functions first, print
// inputs and results into the script as literals, run it, and parse the numbers it prints. KeyList
// writes a curve as (time, value, inSlope, outSlope) tuples, the column order the hermite helper
// unpacks. Nine significant digits are printed so that a float survives the trip through text.
std::string KeyList(const AnimationCurve& curve)
{
    std::ostringstream out;
    out.precision(9);
    out << "[";
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        const KeyframeTpl<float>& k = curve.GetKey(i);
        out << "(" << k.time << "," << k.value << "," << k.inSlope << "," << k.outSlope << "),";
    }
    out << "]";
    return out.str();
}

// Evaluates a key list at t (clamped) with the Hermite basis, in double precision.
const char* kHermite = R"(
import numpy as np
def hermite(keys, t):
    k = np.array(keys, dtype=np.float64)
    if t <= k[0, 0]: return k[0, 1]
    if t >= k[-1, 0]: return k[-1, 1]
    i = np.searchsorted(k[:, 0], t, side='right') - 1
    t0, p0, _, s0 = k[i]
    t1, p1, s1, _ = k[i + 1]
    d = t1 - t0
    u = (t - t0) / d
    h = np.array([2*u**3 - 3*u**2 + 1, u**3 - 2*u**2 + u, u**3 - u**2, -2*u**3 + 3*u**2])
    return float(h @ np.array([p0, s0 * d, s1 * d, p1]))
)";

// Reading stops at the first token that is not a number, so stray text in the output gives a short
// list and fails the size check in the calling test.
std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> values;
    std::istringstream in(text);
    double v;
    while (in >> v)
        values.push_back(v);
    return values;
}
} // namespace

TEST(CurveOracle, ACutCurveFollowsItsSourceAndFittedTangentsPassThroughTheirPoints)
{
    AnimationCurve source;
    const float keys[][4] = {{0, 0, 1, 1}, {0.7f, 1.2f, 0.3f, 0.3f}, {1.3f, -0.4f, -2, -2}, {2.2f, 0.5f, 1.5f, 1.5f},
                             {3, 0, 0, 0}};
    for (const auto& k : keys)
        source.AddKey(Key(k[0], k[1], k[2], k[3]));
    // Both ends fall between keys, so the cut has to make new end keys at 0.35 and 2.6 as well as
    // keep the source keys at 0.7, 1.3 and 2.2.
    const float start = 0.35f, stop = 2.6f;
    AnimationCurve cut;
    ASSERT_TRUE(ClipAnimationCurve(source, cut, start, stop));

    KeyframeTpl<float> k0 = Key(1, 0.25f, 0, 0), k1 = Key(2.5f, 1.75f, 0, 0);
    // The fractions are of the 1.5 long segment: 0.3 is time 1 + 0.45 = 1.45, where the value must
    // be 1, and 0.8 is time 2.2, where it must be -0.5.
    FitTangents(k0, k1, 0.3f, 0.8f, 1.0f, -0.5f);
    AnimationCurve fitted;
    fitted.AddKey(k0);
    fitted.AddKey(k1);

    std::ostringstream script;
    script.precision(9);
    // The 200 samples include both ends of the range. The cut starts at time 0, so source time t
    // is compared with cut time t - 0.35, and only the largest difference is printed.
    script << kHermite << "source = " << KeyList(source) << "\ncut = " << KeyList(cut) << "\nfitted = " << KeyList(fitted)
           << "\nworst = 0\nfor i in range(200):\n"
           << "    t = " << start << " + (" << stop - start << ") * i / 199\n"
           << "    worst = max(worst, abs(hermite(source, t) - hermite(cut, t - " << start << ")))\n"
           << "print('%.12g' % worst)\n"
           << "print('%.12g %.12g' % (hermite(fitted, 1 + 0.3 * 1.5), hermite(fitted, 1 + 0.8 * 1.5)))\n";
    const std::string output = RunPythonScript(script.str());
    ASSERT_FALSE(output.empty()) << "python3-numpy is needed";
    const std::vector<double> values = Numbers(output);
    // One number for the worst cut error, then two for the fitted curve, in the order the script
    // prints them.
    ASSERT_EQ(3u, values.size());
    EXPECT_LT(values[0], 1e-6);
    EXPECT_NEAR(1.0, values[1], 1e-5);
    EXPECT_NEAR(-0.5, values[2], 1e-5);
}

TEST(CurveOracle, EulerConversionsAgreeWithScipy)
{
    AnimationCurve x, y, z;
    const float angles[][3] = {{10, 20, 30}, {-45, 80, 5}, {120, -30, 170}};
    for (int i = 0; i < 3; ++i)
    {
        x.AddKey(Key(float(i), angles[i][0], 0, 0));
        y.AddKey(Key(float(i), angles[i][1], 0, 0));
        z.AddKey(Key(float(i), angles[i][2], 0, 0));
    }
    AnimationCurveQuat q;
    EulerToQuaternionCurve(x, y, z, q);
    AnimationCurve ex, ey, ez;
    // The conversion back fills three separate curves through this array, in x, y, z order.
    AnimationCurve* euler[3] = {&ex, &ey, &ez};
    QuaternionCurveToEulerCurve(q, euler);

    // For each key: the angles given, the quaternion made, the angles read back.
    std::ostringstream script;
    script.precision(9);
    script << "import numpy as np\nfrom scipy.spatial.transform import Rotation as R\nrows = [";
    for (int i = 0; i < 3; ++i)
    {
        // The components are written x, y, z, w because scipy's from_quat takes the scalar last.
        const Quaternionf v = q.GetKey(i).value;
        script << "((" << angles[i][0] << "," << angles[i][1] << "," << angles[i][2] << "),(" << v.x << "," << v.y << ","
               << v.z << "," << v.w << "),(" << ex.GetKey(i).value << "," << ey.GetKey(i).value << ","
               << ez.GetKey(i).value << ")),";
    }
    // Rotation about z first, then x, then y: intrinsic Y, X, Z.
    script << "]\nfor given, quat, back in rows:\n"
           << "    expected = R.from_euler('YXZ', [given[1], given[0], given[2]], degrees=True)\n"
           << "    made = R.from_quat(quat)\n"
           << "    read = R.from_euler('YXZ', [back[1], back[0], back[2]], degrees=True)\n"
           << "    print('%.12g %.12g' % (np.degrees((expected.inv() * made).magnitude()),"
           << " np.degrees((expected.inv() * read).magnitude())))\n";
    const std::string output = RunPythonScript(script.str());
    ASSERT_FALSE(output.empty()) << "python3-scipy is needed";
    const std::vector<double> values = Numbers(output);
    ASSERT_EQ(6u, values.size());
    // The numbers are angles in degrees between whole rotations, two per key. Comparing Euler
    // angles directly would be too strict: (120, -30, 170) and (60, 150, -10) are the same
    // rotation, and so are a quaternion and its negation.
    for (double degrees : values)
        EXPECT_LT(degrees, 1e-4) << output;
}
