// Degrees of freedom through joint axes: Euler angles against SciPy's
// rotations, the twist-swing splits, range mapping, the half-angle tangent,
// the axes set-up from a reference pose, alignment and bone end points.

#include "Runtime/kinemar/Tests/SkeletonTestSupport.h"
#include "Runtime/kinemar/skeleton/SkeletonDoF.h"
#include "Tests/Support/PythonScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

using namespace kinemar;
using namespace kinemar::skeleton;
using namespace kinemar_test;

namespace
{
const double kPi = 3.14159265358979323846;

// Random rotations away from the poles, as quaternions rounded to single
// precision, with SciPy's intrinsic Z-Y-X angles of the rounded rotation.
const char* const kEulerScript = R"(
import numpy as np
from scipy.spatial.transform import Rotation as R
rng = np.random.default_rng(25231)
rows = 0
while rows < 10000:
    q = R.random(random_state=rng).as_quat().astype(np.float32).astype(np.float64)
    e = R.from_quat(q).as_euler('ZYX')
    if abs(e[1]) > 1.5:
        continue
    print(' '.join('%.9g' % v for v in q), ' '.join('%.17g' % v for v in e))
    rows += 1
)";

// a - b on the circle.
double AngleDifference(double a, double b) { return std::remainder(a - b, 2.0 * kPi); }

math::float4 QuatFromDouble(double x, double y, double z, double w)
{
    return math::float4(float(x), float(y), float(z), float(w));
}

// Rz(z) Ry(y) Rx(x) in double.
math::float4 EulerZYX(double x, double y, double z)
{
    const double cx = std::cos(x / 2), sx = std::sin(x / 2), cy = std::cos(y / 2), sy = std::sin(y / 2);
    const double cz = std::cos(z / 2), sz = std::sin(z / 2);
    return QuatFromDouble(cz * cy * sx - sz * sy * cx, cz * sy * cx + sz * cy * sx, sz * cy * cx - cz * sy * sx,
                          cz * cy * cx + sz * sy * sx);
}

// A one-node skeleton whose axes have random frames and the given type.
struct JointFixture : SkeletonFixture
{
    explicit JointFixture(std::uint32_t type, std::mt19937* random = nullptr) : SkeletonFixture(1, 1)
    {
        GiveAxes(0, 0);
        axes().m_Type = type;
        if (random != nullptr)
        {
            axes().m_PreQ = RandomRotation(*random);
            axes().m_PostQ = RandomRotation(*random);
        }
    }
    math::Axes& axes() { return skeleton->m_AxesArray[0]; }
    // The local rotation whose axes-frame rotation is a.
    void SetFrameRotation(const math::float4& a)
    {
        local->m_X[0].q =
            math::normalize(math::quatMul(math::quatMul(axes().m_PreQ, a), math::quatConj(axes().m_PostQ)));
    }
    math::float4 Get() { return SkeletonGetDoF(skeleton, local, 0); }
    math::float4 Set(const math::float4& dof)
    {
        SkeletonSetDoF(skeleton, local, dof, 0);
        return local->m_X[0].q;
    }
};

// The twist-swing rotation of types 1 and 2 from exact half-angle tangents.
math::float4 TwistSwing(std::uint32_t type, double x, double y, double z)
{
    const double tx = std::tan(x / 2), ty = std::tan(y / 2), tz = std::tan(z / 2);
    const double qy = type == 1 ? ty + tx * tz : ty - tx * tz;
    const double qz = type == 1 ? tz - tx * ty : tz + tx * ty;
    const double n = std::sqrt(tx * tx + qy * qy + qz * qz + 1.0);
    return QuatFromDouble(tx / n, qy / n, qz / n, 1.0 / n);
}
} // namespace

TEST(SkeletonDoF, EulerAnglesMatchSciPy)
{
    const std::string output = RunPythonScript(kEulerScript);
    if (output.empty())
    {
        GTEST_SKIP() << "python3-scipy is not installed";
    }
    std::mt19937 random(5u);
    JointFixture joint(3, &random);
    std::istringstream lines(output);
    int rows = 0;
    double worst = 0.0, worstRebuild = 0.0;
    for (std::string line; std::getline(lines, line); ++rows)
    {
        std::istringstream in(line);
        double q[4], e[3];
        in >> q[0] >> q[1] >> q[2] >> q[3] >> e[0] >> e[1] >> e[2];
        const math::float4 a = QuatFromDouble(q[0], q[1], q[2], q[3]);
        joint.SetFrameRotation(a);
        const math::float4 wanted = joint.local->m_X[0].q;
        // (x, y, z) are SciPy's (third, second, first).
        const math::float4 dof = joint.Get();
        worst = std::max({worst, std::fabs(AngleDifference(dof.x, e[2])), std::fabs(AngleDifference(dof.y, e[1])),
                          std::fabs(AngleDifference(dof.z, e[0]))});
        EXPECT_EQ(dof.w, 0.0f);
        worstRebuild = std::max(worstRebuild, RotationAngle(joint.Set(dof), wanted));
    }
    EXPECT_EQ(rows, 10000);
    EXPECT_LT(worst, 1e-5);
    EXPECT_LT(worstRebuild, 1e-5);
}

TEST(SkeletonDoF, EulerAnglesAtThePoles)
{
    // Rz(g) Ry(+-pi/2) Rx(a) has one angle left: (a -+ g, +-pi/2, 0).
    const double cases[][2] = {{0.3, 0.1}, {-1.2, 0.7}, {2.5, -2.0}, {0.0, 1.0}, {-0.4, -0.4}};
    for (const double sign : {1.0, -1.0})
        for (const auto& c : cases)
        {
            JointFixture joint(3);
            const math::float4 a = EulerZYX(c[0], sign * kPi / 2, c[1]);
            joint.local->m_X[0].q = a;
            const math::float4 dof = joint.Get();
            EXPECT_LT(std::fabs(AngleDifference(dof.x, c[0] - sign * c[1])), 1e-5) << c[0] << " " << c[1] << " " << sign;
            EXPECT_EQ(dof.y, float(sign * kPi / 2));
            EXPECT_EQ(dof.z, 0.0f);
            EXPECT_LT(RotationAngle(joint.Set(dof), a), 1e-5) << c[0] << " " << c[1] << " " << sign;
        }
}

TEST(SkeletonDoF, TwistSwingSplitsRoundTripUpTo135Degrees)
{
    std::mt19937 random(2312u);
    const double limit = 135.0 * kPi / 180.0;
    std::uniform_real_distribution<double> angle(-limit, limit);
    std::uniform_real_distribution<float> range(0.2f, 2.4f);
    std::bernoulli_distribution flip(0.5);
    for (const std::uint32_t type : {1u, 2u, 0u})
    {
        double worstAngles = 0.0, worstRoundTrip = 0.0;
        for (int trial = 0; trial < 3000; ++trial)
        {
            JointFixture joint(type, &random);
            math::Axes& axes = joint.axes();
            axes.m_Sgn = math::float4(flip(random) ? -1.0f : 1.0f, flip(random) ? -1.0f : 1.0f,
                                      flip(random) ? -1.0f : 1.0f, 1.0f);
            axes.m_Limit.m_Min = math::float4(-range(random), -range(random), -range(random), 0.0f);
            axes.m_Limit.m_Max = math::float4(range(random), range(random), range(random), 0.0f);
            const double x = angle(random), y = angle(random), z = angle(random);
            // The signs flip each lane's tangent.
            const double sx = axes.m_Sgn.x, sy = axes.m_Sgn.y, sz = axes.m_Sgn.z;
            const math::float4 a = type == 0 ? math::normalize(QuatFromDouble(sx * std::tan(x / 2),
                                                                                sy * std::tan(y / 2),
                                                                                sz * std::tan(z / 2), 1.0))
                                             : TwistSwing(type, sx * x, sy * y, sz * z);
            joint.SetFrameRotation(a);
            const math::float4 wanted = joint.local->m_X[0].q;
            const math::float4 dof = joint.Get();
            // Back to angles through the range of each lane.
            auto unmap = [](float v, float mn, float mx) { return double(v) * (v >= 0 ? mx : -mn); };
            worstAngles = std::max({worstAngles, std::fabs(unmap(dof.x, axes.m_Limit.m_Min.x, axes.m_Limit.m_Max.x) - x),
                                    std::fabs(unmap(dof.y, axes.m_Limit.m_Min.y, axes.m_Limit.m_Max.y) - y),
                                    std::fabs(unmap(dof.z, axes.m_Limit.m_Min.z, axes.m_Limit.m_Max.z) - z)});
            worstRoundTrip = std::max(worstRoundTrip, RotationAngle(joint.Set(dof), wanted));
        }
        EXPECT_LT(worstAngles, 2e-5) << "type " << type;
        EXPECT_LT(worstRoundTrip, 1e-4) << "type " << type;
    }
}

TEST(SkeletonDoF, RangeMappingAndTheNeutralRotation)
{
    std::mt19937 random(9u);
    // The neutral rotation PreQ conj(PostQ) is 0 for every type.
    for (const std::uint32_t type : {0u, 1u, 2u, 3u, 7u})
    {
        JointFixture joint(type, &random);
        joint.SetFrameRotation(math::quatIdentity());
        const math::float4 dof = joint.Get();
        EXPECT_LT(std::fabs(dof.x) + std::fabs(dof.y) + std::fabs(dof.z), 1e-6f) << type;
    }

    // Angles of 0.4 on x, -0.5 on y and 0.6 on z through different limits.
    struct Case
    {
        math::float4 min, max, want;
    } cases[] = {
        {math::float4(-1, -1, -1, 0), math::float4(1, 1, 1, 0), math::float4(0.4f, -0.5f, 0.6f, 0)},   // radians
        {math::float4(-2, -0.25f, -1, 0), math::float4(0.8f, 1, 1.2f, 0), math::float4(0.5f, -2, 0.5f, 0)}, // scaled
        {math::float4(0, 0, 0, 0), math::float4(1, 1, 1, 0), math::float4(0.4f, 0, 0.6f, 0)},     // min 0: no negatives
        {math::float4(-1, -1, -1, 0), math::float4(0, 0, 0, 0), math::float4(0, -0.5f, 0, 0)},    // max 0: no positives
        {math::float4(1, 1, 1, 1), math::float4(-1, -1, -1, -1), math::float4(0.4f, -0.5f, 0.6f, 0)}, // a new node's
    };
    for (const Case& c : cases)
    {
        JointFixture joint(1, &random);
        joint.axes().m_Limit.m_Min = c.min;
        joint.axes().m_Limit.m_Max = c.max;
        joint.SetFrameRotation(TwistSwing(1, 0.4, -0.5, 0.6));
        const math::float4 dof = joint.Get();
        EXPECT_NEAR(dof.x, c.want.x, 2e-6f);
        EXPECT_NEAR(dof.y, c.want.y, 2e-6f);
        EXPECT_NEAR(dof.z, c.want.z, 2e-6f);
        EXPECT_EQ(dof.w, 0.0f);
    }
}

TEST(SkeletonDoF, ANodeWithoutAxesUsesTheRawHalfAngleTangents)
{
    SkeletonFixture f(1, 0);
    std::mt19937 random(31u);
    for (int trial = 0; trial < 100; ++trial)
    {
        const math::float4 q = RandomRotation(random);
        f.local->m_X[0].q = q;
        f.local->m_X[0].t = math::float4(1, 2, 3, 0);
        const math::float4 dof = SkeletonGetDoF(f.skeleton, f.local, 0);
        EXPECT_NEAR(dof.x, q.x / q.w, 1e-4f * std::max(1.0f, std::fabs(q.x / q.w)));
        SkeletonSetDoF(f.skeleton, f.local, dof, 0);
        EXPECT_LT(RotationAngle(f.local->m_X[0].q, q), 1e-5);
        EXPECT_EQ(f.local->m_X[0].t, math::float4(1, 2, 3, 0));
    }
    // A half turn (w exactly 0) stays finite.
    f.local->m_X[0].q = math::float4(0, 0, 1, 0);
    EXPECT_TRUE(IsFinite(SkeletonGetDoF(f.skeleton, f.local, 0)));
}

TEST(SkeletonDoF, HalfTanAngleError)
{
    // 2 atan(halfTan(a)) against a: the tangent's accuracy as an angle.
    double below137 = 0.0, near180 = 0.0;
    for (int i = 0; i <= 18000; ++i)
    {
        const float a = float(i * 0.01 * kPi / 180.0);
        const double error = std::fabs(2.0 * std::atan(double(math::halfTan(a))) - double(a));
        double& worst = i < 13700 ? below137 : near180;
        worst = std::max(worst, error);
        // Odd until the half angle meets the (asymmetric) clamp.
        if (i < 17900)
        {
            EXPECT_EQ(math::halfTan(-a), -math::halfTan(a)) << a;
        }
    }
    EXPECT_LT(below137, 3.3e-5);
    EXPECT_LT(near180, 5.22e-4);
}

TEST(SkeletonDoF, FullRangesClampTheHalfAngle)
{
    // A range of 180 degrees or more: DoF +-1 asks for half angles beyond
    // pi/2, clamped to [nM_PI_2, pM_PI_2] and still finite.
    auto rational = [](float h) {
        const float h2 = h * h;
        return h * (1.0f + -0.0957823023f * h2) / (1.0f + -0.429116189f * h2 + 0.00970993657f * h2 * h2);
    };
    EXPECT_EQ(math::nM_PI_2, -1.5707954f);
    EXPECT_EQ(math::pM_PI_2, 1.5707973f);
    for (const float degrees : {200.0f, 360.0f, 1000.0f})
    {
        const float a = degrees * 0.017453292f;
        EXPECT_EQ(math::halfTan(a), rational(math::pM_PI_2)) << degrees;
        EXPECT_EQ(math::halfTan(-a), rational(math::nM_PI_2)) << degrees;
    }
    // At 180 degrees the half angle lies below the upper bound and beyond the lower.
    const float halfTurn = 180.0f * 0.017453292f;
    EXPECT_GT(math::halfTan(halfTurn), 3000.0f);
    EXPECT_LT(math::halfTan(halfTurn), rational(math::pM_PI_2));
    EXPECT_EQ(math::halfTan(-halfTurn), rational(math::nM_PI_2));
    JointFixture joint(1);
    joint.axes().m_Limit.m_Min = math::float4(0, 0, -200 * 0.017453292f, 0);
    joint.axes().m_Limit.m_Max = math::float4(0, 0, 200 * 0.017453292f, 0);
    for (const float dof : {1.0f, -1.0f})
    {
        const math::float4 q = joint.Set(math::float4(0, 0, dof, 0));
        EXPECT_TRUE(IsFinite(q));
        EXPECT_NEAR(math::dot(q, q), 1.0f, 1e-6f);
        // Nearly a half turn about z.
        EXPECT_LT(std::fabs(q.w), 1e-3f);
        EXPECT_NEAR(std::fabs(q.z), 1.0f, 1e-6f);
    }
}

namespace
{
// A three-node arm in a rotated reference pose: node 0 at the origin, node 1
// at (2, 0, 0) turned by the root's rotation, node 2 one further unit along.
struct ArmFixture : SkeletonFixture
{
    ArmFixture() : SkeletonFixture(3, 3)
    {
        Parent(1, 0);
        Parent(2, 1);
        for (int i = 0; i < 3; ++i)
            GiveAxes(i, i);
        std::mt19937 random(4u);
        local->m_X[0].q = RandomRotation(random);
        local->m_X[1].t = math::float4(2, 0, 0, 0);
        local->m_X[1].q = RandomRotation(random);
        local->m_X[2].t = math::float4(1, 0.5f, 0, 0);
        SkeletonPoseComputeGlobal(skeleton, local, global);
    }
};

SetupAxesInfo MakeInfo(float preQW, std::int32_t force)
{
    return SetupAxesInfo{{0.1f, -0.2f, 0.05f, preQW}, {0, 0, 1, 0}, {-10, -20, -30, 0}, {40, 50, 60, 0},
                         {1, -1, 1, -1}, 1, force};
}

math::float4 XAxisOf(const math::float4& q) { return math::quatMulVec(q, math::float4(1, 0, 0, 0)); }
} // namespace

TEST(SetupAxes, TheBoneFramePointsAtTheAxisNode)
{
    ArmFixture f;
    SetupAxes(f.skeleton, f.global, MakeInfo(1, 0), 1, 2, true, 1.0f);
    const math::Axes& axes = f.AxesOf(1);
    EXPECT_NEAR(axes.m_Limit.m_Min.y, -20 * 0.017453292f, 1e-7f);
    EXPECT_NEAR(axes.m_Limit.m_Max.z, 60 * 0.017453292f, 1e-7f);
    EXPECT_EQ(axes.m_Limit.m_Min.w, 0.0f);
    EXPECT_EQ(axes.m_Sgn, math::float4(1, -1, 1, 1));
    EXPECT_EQ(axes.m_Type, 1u);
    EXPECT_NEAR(axes.m_Length, std::sqrt(1.25f), 1e-6f);

    // Global bone frame: x towards node 2, y across the main axis.
    const math::float4 frame = math::quatMul(f.global->m_X[1].q, axes.m_PostQ);
    const math::float4 d = f.global->m_X[2].t - f.global->m_X[1].t;
    const math::float4 x = XAxisOf(frame);
    EXPECT_LT(Distance(x, d * (1.0f / std::sqrt(math::dot(d, d)))), 1e-6);
    EXPECT_NEAR(math::dot(math::quatMulVec(frame, math::float4(0, 1, 0, 0)), math::float4(0, 0, 1, 0)), 0.0f, 1e-6f);

    // With the pre-rotation offset the identity, the reference pose is neutral.
    SetupAxes(f.skeleton, f.global, MakeInfo(1, 0), 1, 2, true, 1.0f);
    SetupAxesInfo neutral = MakeInfo(1, 0);
    neutral.m_PreQ[0] = neutral.m_PreQ[1] = neutral.m_PreQ[2] = 0.0f;
    SetupAxes(f.skeleton, f.global, neutral, 1, 2, true, 1.0f);
    const math::float4 dof = SkeletonGetDoF(f.skeleton, f.local, 1);
    EXPECT_LT(std::fabs(dof.x) + std::fabs(dof.y) + std::fabs(dof.z), 1e-5f);

    // A negative length scale turns the bone back; its length is |scale| x distance.
    SetupAxes(f.skeleton, f.global, MakeInfo(1, 0), 2, 1, true, -0.75f);
    const math::Axes& back = f.AxesOf(2);
    EXPECT_NEAR(back.m_Length, 0.75f * std::sqrt(1.25f), 1e-6f);
    EXPECT_LT(Distance(XAxisOf(math::quatMul(f.global->m_X[2].q, back.m_PostQ)), x), 1e-6);
}

TEST(SetupAxes, TheRightSideMirrorsSignsAndPreRotation)
{
    ArmFixture left, right;
    SetupAxes(left.skeleton, left.global, MakeInfo(0.9f, 0), 1, 2, true, 1.0f);
    SetupAxes(right.skeleton, right.global, MakeInfo(0.9f, 0), 1, 2, false, 1.0f);
    EXPECT_EQ(right.AxesOf(1).m_Sgn, math::float4(-1, -1, -1, -1));
    EXPECT_EQ(left.AxesOf(1).m_PostQ, right.AxesOf(1).m_PostQ);
    // Right: the offset's w negated.
    const math::float4 frame = math::normalize(math::quatMul(left.global->m_X[1].q, left.AxesOf(1).m_PostQ));
    const math::float4 offset(0.1f, -0.2f, 0.05f, -0.9f);
    const math::float4 want =
        math::normalize(math::quatMul(math::quatMul(math::quatConj(right.global->m_X[0].q), offset), frame));
    EXPECT_LT(RotationAngle(right.AxesOf(1).m_PreQ, want), 1e-5);
    EXPECT_GT(RotationAngle(right.AxesOf(1).m_PreQ, left.AxesOf(1).m_PreQ), 0.1);
}

TEST(SetupAxes, ForcedAxesAndNodesWithoutAxes)
{
    const struct
    {
        std::int32_t force;
        math::float4 x;
    } cases[] = {{1, math::float4(1, 0, 0, 0)},  {2, math::float4(0, 1, 0, 0)},   {3, math::float4(0, 0, 1, 0)},
                 {-1, math::float4(-1, 0, 0, 0)}, {-2, math::float4(0, -1, 0, 0)}, {-3, math::float4(0, 0, -1, 0)},
                 {9, math::float4(0, 0, -1, 0)}};
    for (const auto& c : cases)
    {
        ArmFixture f;
        SetupAxesInfo info = MakeInfo(1, c.force);
        // A main axis along the forced one still gives a frame.
        info.m_MainAxis[0] = 1;
        info.m_MainAxis[2] = 0;
        SetupAxes(f.skeleton, f.global, info, 1, 2, true, 1.0f);
        const math::Axes& axes = f.AxesOf(1);
        EXPECT_LT(Distance(XAxisOf(math::quatMul(f.global->m_X[1].q, axes.m_PostQ)), c.x), 1e-6) << c.force;
        EXPECT_NEAR(axes.m_Length, std::sqrt(1.25f), 1e-6f);
        EXPECT_TRUE(IsFinite(axes.m_PreQ) && IsFinite(axes.m_PostQ));
    }
    ArmFixture f;
    f.GiveAxes(1, -1);
    const math::Axes before = f.skeleton->m_AxesArray[1];
    SetupAxes(f.skeleton, f.global, MakeInfo(1, 0), 1, 2, true, 1.0f);
    EXPECT_TRUE(SameAxes(before, f.skeleton->m_AxesArray[1]));
    // An axis node on the node itself (a bone of no length) still gives a frame.
    f.local->m_X[2].t = math::float4();
    SkeletonPoseComputeGlobal(f.skeleton, f.local, f.global);
    SetupAxes(f.skeleton, f.global, MakeInfo(1, 0), 2, 2, true, 1.0f);
    EXPECT_TRUE(IsFinite(f.AxesOf(2).m_PreQ) && IsFinite(f.AxesOf(2).m_PostQ));
    EXPECT_EQ(f.AxesOf(2).m_Length, 0.0f);
    // Without an axis node: the node's own frame, length 1 x |scale|.
    SetupAxes(f.skeleton, f.global, MakeInfo(1, 0), 0, -1, true, 2.0f);
    EXPECT_EQ(f.AxesOf(0).m_Length, 2.0f);
    EXPECT_LT(Distance(XAxisOf(math::quatMul(f.global->m_X[0].q, f.AxesOf(0).m_PostQ)), math::float4(1, 0, 0, 0)), 1e-6);
}

TEST(SkeletonAlign, TurnsTheBoneOntoTheReferenceAndKeepsItsRoll)
{
    std::mt19937 random(12u);
    SkeletonFixture f(2, 1);
    f.GiveAxes(0, 0);
    f.AxesOf(0).m_PostQ = RandomRotation(random);
    const math::float4 post = f.AxesOf(0).m_PostQ;
    for (int trial = 0; trial < 200; ++trial)
    {
        const math::float4 reference = RandomRotation(random);
        math::float4 q = RandomRotation(random);
        const math::float4 before = q;
        SkeletonAlign(f.skeleton, reference, q, 0);
        EXPECT_LT(Distance(XAxisOf(math::quatMul(q, post)), XAxisOf(math::quatMul(reference, post))), 2e-6);
        // The turn is a swing: its axis lies across the old bone direction.
        const math::float4 turn = math::quatMul(q, math::quatConj(before));
        EXPECT_NEAR(math::dot3(turn, XAxisOf(math::quatMul(before, post))), 0.0f, 2e-6f);
    }
    // A node without axes is left alone.
    math::float4 untouched(0.5f, 0.5f, 0.5f, 0.5f);
    SkeletonAlign(f.skeleton, math::quatIdentity(), untouched, 1);
    EXPECT_EQ(untouched, math::float4(0.5f, 0.5f, 0.5f, 0.5f));

    // The pose form aligns the node's rotation of the pose with the reference pose's.
    f.local->m_X[0].q = RandomRotation(random);
    f.global->m_X[0].q = RandomRotation(random);
    SkeletonAlign(f.skeleton, f.local, f.global, 0);
    EXPECT_LT(Distance(XAxisOf(math::quatMul(f.global->m_X[0].q, post)), XAxisOf(math::quatMul(f.local->m_X[0].q, post))),
              2e-6);
}

TEST(SkeletonAlign, OppositeDirectionsTurnHalfWay)
{
    SkeletonFixture f(1, 1);
    f.GiveAxes(0, 0);
    math::float4 q = AxisAngle(0, 0, 1, float(kPi)); // bone along -x, reference along +x
    SkeletonAlign(f.skeleton, math::quatIdentity(), q, 0);
    ASSERT_TRUE(IsFinite(q));
    EXPECT_LT(Distance(XAxisOf(q), math::float4(1, 0, 0, 0)), 1e-6);
}

TEST(SkeletonNodeEndPoint, TheBoneEndsItsLengthAlongThePostRotatedX)
{
    SkeletonFixture f(1, 1);
    f.GiveAxes(0, 0);
    f.AxesOf(0).m_PostQ = AxisAngle(0, 0, 1, float(kPi / 2)); // bone along the node's y
    f.AxesOf(0).m_Length = 2;
    math::xform& x = f.global->m_X[0];
    x.t = math::float4(1, 1, 1, 0);
    x.q = AxisAngle(1, 0, 0, float(kPi / 2)); // the node's y is the pose's z
    x.s = math::float4(3, 0.5f, 1, 1);
    const math::float4 end = SkeletonNodeEndPoint(f.skeleton, 0, f.global);
    EXPECT_LT(Distance(end, math::float4(1, 1, 2, 0)), 1e-6);
    EXPECT_EQ(end.w, 0.0f);
}
