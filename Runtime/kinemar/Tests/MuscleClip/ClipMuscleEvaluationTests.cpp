// Muscle-clip evaluation: times, the motion delta across loop boundaries,
// the match target, mirroring and the clip settings on derived motion.

#include "MuscleClipTestSupport.h"

#include "Tests/Support/PythonScript.h"

#include <cmath>
#include <sstream>

using namespace kinemar::animation;
using namespace muscle_clip_test;
using math::float4;
using math::xform;
namespace fixture = MuscleClipFixture;

namespace
{
// Runs the table setup before each test body, so no test relies on another having run first.
class MuscleClipEvaluation : public testing::Test
{
protected:
    void SetUp() override { InitializeMuscleClipTables(); }
};

// Reads whitespace-separated floats, one row per line. A line stops at its first field that is not
// a number, and a line without numbers adds no row, so stray text shows up as a wrong row count or
// a short row.
std::vector<std::vector<float>> ParseRows(const std::string& text)
{
    std::vector<std::vector<float>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::vector<float> row;
        float v;
        while (fields >> v)
            row.push_back(v);
        if (!row.empty())
            rows.push_back(row);
    }
    return rows;
}

// Needs seven readable floats: translation x, y, z, then quaternion x, y, z, w, the order in which
// the scripts print them.
xform XformOf(const float* p)
{
    return xform(float4(p[0], p[1], p[2], 0.0f), float4(p[3], p[4], p[5], p[6]), float4(1.0f));
}

// A rotation with some tilt and a translation, all small.
xform Tilted(float yaw, float pitch, float roll, const float4& t)
{
    // The angles are in degrees: 0.00872665 is pi / 360, which converts and halves in one step, so
    // a pitch of 15 becomes a half angle of 0.131 radians. The product order is yaw, pitch, roll,
    // and changing it changes the rotation.
    const float4 q = math::quatMul(YawRotation(yaw),
                                   math::quatMul(float4(std::sin(pitch * 0.00872665f), 0, 0, std::cos(pitch * 0.00872665f)),
                                                 float4(0, 0, std::sin(roll * 0.00872665f), std::cos(roll * 0.00872665f))));
    return xform(t, math::normalize(q), float4(1.0f));
}

// Sets just the two raw times; target and mirror fields keep their defaults until a test changes
// them.
ClipMuscleInput Input(float previous, float current)
{
    ClipMuscleInput input;
    input.m_PreviousTime = previous;
    input.m_Time = current;
    return input;
}
} // namespace

TEST_F(MuscleClipEvaluation, NormalisedTimesClampWrapAndReverse)
{
    struct Row
    {
        // Time counts passes of the clip, not seconds, and the offset is added first. For 0.9 with
        // offset 0.25 the sum is 1.15: cycle 1 and n 0.15, or 0.85 in reverse. Without looping,
        // 2.75 still reports cycle 2 but clamps n to 1.
        float time, offset;
        bool loop, reverse;
        float n, cycle;
    } rows[] = {
        {-0.5f, 0.0f, false, false, 0.0f, -0.0f}, {1.5f, 0.0f, false, false, 1.0f, 1.0f},
        {-0.5f, 0.0f, false, true, 1.0f, -0.0f},  {1.5f, 0.0f, false, true, 0.0f, 1.0f},
        {0.9f, 0.25f, true, false, 0.15f, 1.0f},  {0.9f, 0.25f, true, true, 0.85f, 1.0f},
        // The whole part is the cycle also without looping, with the offset.
        {2.5f, 0.25f, false, false, 1.0f, 2.0f},  {3.25f, 0.0f, true, false, 0.25f, 3.0f},
        // Looping keeps the sign of a negative time.
        {-0.25f, 0.0f, true, false, -0.25f, -0.0f},
    };
    for (const Row& r : rows)
    {
        // No row expects -9, so an output that ComputeClipTime leaves unwritten fails the checks.
        float n = -9, cycle = -9;
        const float clipTime = ComputeClipTime(r.time, 2.0f, 4.0f, r.offset, r.loop, r.reverse, n, cycle);
        EXPECT_NEAR(n, r.n, 1e-6f) << r.time << " loop " << r.loop << " reverse " << r.reverse;
        // The whole part is cut towards zero, so -0.5 is in cycle 0, not -1. EXPECT_EQ takes -0.0
        // and 0.0 as equal, so the sign of that zero is not tested.
        EXPECT_EQ(cycle, r.cycle) << r.time;
        // n is mapped onto the clip range 2 to 4: 0.15 gives 2.3, and the negative looping row
        // gives 1.5, which lies before the start.
        EXPECT_NEAR(clipTime, 2.0f + 2.0f * r.n, 2e-6f) << r.time;
    }
}

// The wrap forms against SciPy compositions of the same four xforms; general
// rotations in the stored start and stop so that every factor matters.
TEST_F(MuscleClipEvaluation, MotionDeltaAcrossTheLoopBoundaryMatchesSciPy)
{
    fixture::Options options;
    options.motionCurves = true;
    options.settings.m_LoopTime = true;
    std::unique_ptr<fixture::BuiltClip> built = fixture::BuildHumanoidClip(fixture::kTurn, options);
    ASSERT_NE(built->constant, nullptr);
    ClipMuscleConstant& constant = *built->constant;
    ASSERT_TRUE(HasMotionCurves(constant));
    // Replaced after the build, so the stored start and stop no longer agree with the clip's
    // curves. A delta that took its ends from the curves would miss the expected values.
    constant.m_MotionStartX = Tilted(20.0f, 15.0f, -10.0f, float4(0.1f, 0.0f, -0.2f, 0.0f));
    constant.m_MotionStopX = Tilted(-75.0f, -5.0f, 25.0f, float4(0.4f, 0.05f, 0.7f, 0.0f));

    // The size of the step picks the form. From 0.95 to 0.05 is a step of -0.9, more than half a
    // cycle back, so it counts as running forward over the end; 0.05 to 0.95 is the reverse case.
    struct Case
    {
        float previous, current;
        int form; // 0 inverse(P) C, 1 forward wrap, 2 backward wrap
    } cases[] = {{0.95f, 0.05f, 1}, {0.05f, 0.95f, 2}, {0.25f, 0.75f, 0}, {0.75f, 0.25f, 0}, {0.2f, 0.6f, 0}};
    std::ostringstream script;
    // An xform becomes a pair of translation and rotation. mul(a, b) applies b first and then a,
    // and inv undoes that, so the products further down read like chains of xformMul.
    script << "from scipy.spatial.transform import Rotation as R\nimport numpy as np\n"
              "def X(v): return (np.array(v[0:3]), R.from_quat(v[3:7]))\n"
              "def mul(a, b): return (a[0] + a[1].apply(b[0]), a[1] * b[1])\n"
              "def inv(a): return (-(a[1].inv().apply(a[0])), a[1].inv())\n"
              "rows = [\n";
    std::vector<xform> got;
    Sampler sampler(constant);
    for (const Case& c : cases)
    {
        MotionOutput output;
        MotionOutputClear(&output);
        kinemar::human::HumanPose pose;
        Evaluate(constant, Input(c.previous, c.current), sampler, output, pose);
        got.push_back(output.m_DX);
        std::ostringstream row;
        // Nine significant digits are enough to bring a float back exactly, so the text adds no
        // rounding error to the comparison.
        row.precision(9);
        row << "[" << c.form << ", [";
        // The order of the 28 numbers is a contract with the script: previous motion, current
        // motion, stored start, stored stop, seven numbers each. The script slices them as P, C, S
        // and E.
        for (float t : {c.previous, c.current})
        {
            const xform m = EvaluateMotion(constant, *sampler.memory, t);
            row << m.t.x << "," << m.t.y << "," << m.t.z << "," << m.q.x << "," << m.q.y << "," << m.q.z << ","
                << m.q.w << ",";
        }
        for (const xform* m : {&constant.m_MotionStartX, &constant.m_MotionStopX})
            row << m->t.x << "," << m->t.y << "," << m->t.z << "," << m->q.x << "," << m->q.y << "," << m->q.z << ","
                << m->q.w << ",";
        row << "]],\n";
        script << row.str();
    }
    // The forward wrap joins two pieces: inv(P) E runs from the previous motion to the stop, and
    // inv(S) C from the start to the current one. The backward wrap swaps S and E.
    script << "]\n"
              "for form, v in rows:\n"
              "    P, C, S, E = X(v[0:7]), X(v[7:14]), X(v[14:21]), X(v[21:28])\n"
              "    if form == 1: d = mul(mul(mul(inv(P), E), inv(S)), C)\n"
              "    elif form == 2: d = mul(mul(mul(inv(P), S), inv(E)), C)\n"
              "    else: d = mul(inv(P), C)\n"
              "    q = d[1].as_quat()\n"
              "    print(' '.join('%.9g' % x for x in list(d[0]) + list(q)))\n";
    const std::string printed = RunPythonScript(script.str());
    // An empty result skips the rest of the test instead of failing it, and that includes the
    // half-cycle check at the end, which does not itself need SciPy.
    if (printed.empty())
    {
        GTEST_SKIP() << "python3-scipy is not installed";
    }
    const std::vector<std::vector<float>> want = ParseRows(printed);
    // Must be an ASSERT: the loop below indexes want by the positions in got and would read past
    // the end if the script printed fewer rows.
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        ExpectXformNear(got[i], XformOf(want[i].data()), 2e-6f, ("case " + std::to_string(i)).c_str());
    // A step of exactly half a cycle is no wrap: it is inverse(P) C, not the
    // form through the stop and start.
    ExpectXformNear(got[2], xformRelative(EvaluateMotion(constant, *sampler.memory, 0.25f),
                                          EvaluateMotion(constant, *sampler.memory, 0.75f)),
                    2e-6f, "half a cycle");
}

TEST_F(MuscleClipEvaluation, MotionDeltaIsIdentityWhenNothingMayMove)
{
    // A non-looping clip at the same raw time twice.
    {
        std::unique_ptr<fixture::BuiltClip> walk = fixture::BuildHumanoidClip(fixture::kWalk);
        Sampler sampler(*walk->constant);
        MotionOutput output;
        kinemar::human::HumanPose pose;
        Evaluate(*walk->constant, Input(0.4f, 0.4f), sampler, output, pose);
        // Equal raw times must give the identity exactly; the clamped case after it is compared
        // with a tolerance.
        EXPECT_EQ(output.m_DX, xform());
        // Both clamped to the end: the same clip time, still no motion.
        Evaluate(*walk->constant, Input(1.2f, 1.7f), sampler, output, pose);
        ExpectXformNear(output.m_DX, xform(), 1e-6f);
        Evaluate(*walk->constant, Input(0.2f, 0.4f), sampler, output, pose);
        EXPECT_NEAR(output.m_DX.t.z, 0.3f, 1e-4f) << "0.2 s of 1.5 m/s";
    }
    // Derived motion with all three loop-blend holds: translation and turn held.
    fixture::Options options;
    options.settings.m_LoopTime = true;
    options.settings.m_LoopBlendOrientation = true;
    options.settings.m_LoopBlendPositionY = true;
    options.settings.m_LoopBlendPositionXZ = true;
    for (fixture::Motion motion : {fixture::kWalk, fixture::kTurn, fixture::kLoop})
    {
        std::unique_ptr<fixture::BuiltClip> built = fixture::BuildHumanoidClip(motion, options);
        Sampler sampler(*built->constant);
        MotionOutput output;
        kinemar::human::HumanPose pose;
        // 0.1 to 0.3 is a plain step, while 0.9 to 0.3 goes back by 0.6 and so crosses the loop.
        // The holds must work in both forms.
        for (float previous : {0.1f, 0.9f})
        {
            Evaluate(*built->constant, Input(previous, 0.3f), sampler, output, pose);
            // Compared exactly, not with a tolerance: a held translation or turn has to be set,
            // not merely come out small.
            EXPECT_EQ(output.m_DX.t, float4()) << motion;
            EXPECT_EQ(output.m_DX.q, math::quatIdentity()) << motion;
        }
    }
}

// Target time exactly 1 reads the stop root and motion from the constant, not
// the curves: the stored ones are moved away from the curves' own ends here.
TEST_F(MuscleClipEvaluation, MatchTargetAtTheStopUsesTheStoredStopXforms)
{
    fixture::Options options;
    options.motionCurves = true;
    std::unique_ptr<fixture::BuiltClip> built = fixture::BuildHumanoidClip(fixture::kWalk, options);
    ClipMuscleConstant& constant = *built->constant;
    const xform storedStop(float4(3.0f, 0.0f, -2.0f, 0.0f), YawRotation(40.0f), float4(1.0f));
    constant.m_MotionStopX = storedStop;
    // With the delta root assigned below, the stop formula becomes m_StartX o inverse(m_StartX) o
    // stopRoot, which leaves stopRoot whatever the start is.
    const xform stopRoot(float4(-1.0f, 0.7f, 5.0f, 0.0f), YawRotation(-30.0f), float4(1.0f));
    // stopX = m_StartX o inverse(delta root): a delta root of inverse(stopRoot) o m_StartX.
    constant.m_DeltaPose.m_RootX = xformMul(xformInvert(stopRoot), constant.m_StartX);

    Sampler sampler(constant);
    // Targets are expressed relative to the motion at the current time, 0.5, not the previous time
    // or the clip's start.
    const xform C = fixture::MotionAt(fixture::kWalk, options, 0.5f);
    for (int index : {0, 1, 2})
    {
        MotionOutput output;
        kinemar::human::HumanPose pose;
        ClipMuscleInput input = Input(0.4f, 0.5f);
        input.m_TargetIndex = index;
        input.m_TargetTime = 1.0f;
        Evaluate(constant, input, sampler, output, pose);
        // Index 0 is the motion at the target, 1 the root, 2 the left foot goal
        // (sampled at the stop time) on that root.
        xform want = xformRelative(C, index == 0 ? storedStop : stopRoot);
        // The foot goal is given in the root's space, so it multiplies on the right of the
        // relative root.
        if (index == 2)
            want = xformMul(want, fixture::FootAt(fixture::kWalk, options, 1.0f, true));
        ExpectXformNear(output.m_TargetX, want, 2e-4f, ("stored, index " + std::to_string(index)).c_str());

        // Just short of 1 the curves are read again, with no blend towards the stored xforms, so a
        // stored value leaking in would be far outside the tolerance.
        input.m_TargetTime = 0.999f;
        Evaluate(constant, input, sampler, output, pose);
        want = xformRelative(C, index == 0 ? fixture::MotionAt(fixture::kWalk, options, 0.999f)
                                           : fixture::RootAt(fixture::kWalk, options, 0.999f));
        if (index == 2)
            want = xformMul(want, fixture::FootAt(fixture::kWalk, options, 0.999f, true));
        ExpectXformNear(output.m_TargetX, want, 2e-4f, ("sampled, index " + std::to_string(index)).c_str());
    }
}

// Mirroring reflects x: t.x negated, q (x, -y, -z, w); mirrored goals take the
// other side's curves and a half turn (about y for feet, z for hands).
TEST_F(MuscleClipEvaluation, MirrorSwapsSidesAndReflects)
{
    // Walking while turning, with motion curves, four distinct goals and a leg muscle.
    PathClip path;
    path.root = [](float t) { return Tilted(50.0f * t, 5.0f, 3.0f * t, float4(0.1f * t, 0.95f, 1.2f * t, 0)); };
    path.motion = [](float t) { return xform(float4(0.1f * t, 0, 1.2f * t, 0), YawRotation(50.0f * t), float4(1.0f)); };
    // Each lambda captures g by value because it is called after the loop has ended. The goals' x
    // offsets are -0.15, -0.05, 0.05 and 0.15, so taking the wrong goal changes the result.
    for (int g = 0; g < 4; ++g)
        path.goals[g] = [g](float t) {
            return Tilted(10.0f * float(g) + 20.0f * t, 30.0f * t, -15.0f * float(g), float4(0.1f * float(g) - 0.15f, -0.5f + 0.1f * t, 0.2f * std::sin(6.0f * t), 0));
        };
    // The first number is a curve index; muscles begin at 42, so 42 + 18 drives m_DoFArray[18]. At
    // time 0.45 the two curves give 0.225 and -0.1125, which makes a missing side swap visible.
    path.extra = {{42 + 18, [](float t) { return 0.5f * t; }}, {42 + 26, [](float t) { return -0.25f * t; }}};
    std::unique_ptr<fixture::BuiltClip> built = BuildPathClip(path);
    ASSERT_NE(built->constant, nullptr);
    ClipMuscleConstant& constant = *built->constant;
    Sampler sampler(constant);
    // A reflection in x keeps the sense of turns about x and reverses those about y and z, hence
    // the signs in the quaternion.
    auto reflect = [](const xform& x) {
        return xform(float4(-x.t.x, x.t.y, x.t.z, 0), float4(x.q.x, -x.q.y, -x.q.z, x.q.w), float4(1.0f));
    };
    // The half turn multiplies on the right, so it acts in the goal's own frame and leaves the
    // translation alone.
    auto turned = [](xform x, const float4& h) {
        x.q = math::normalize(math::quatMul(x.q, h));
        return x;
    };
    // A w of 0 is the cosine of a 90 degree half angle, so each of these is a turn of 180 degrees.
    const float4 aboutY(0, 1, 0, 0), aboutZ(0, 0, 1, 0);
    // Each row names the mirrored target and the plain target it must equal after reflection. Feet
    // 2 and 3 swap, hands 4 and 5 swap, and the root, 1, maps to itself with an identity turn.
    struct Pair
    {
        int mirrored, plain;
        float4 halfTurn;
    } pairs[] = {{2, 3, aboutY}, {3, 2, aboutY}, {4, 5, aboutZ}, {5, 4, aboutZ}, {1, 1, float4(0, 0, 0, 1)}};
    for (const Pair& p : pairs)
    {
        MotionOutput plainOut, mirroredOut;
        kinemar::human::HumanPose plainPose, mirroredPose;
        // Declared inside the loop so that m_Mirror, set for the second evaluation, is off again
        // for the next pair's plain one. Times stay the same for both evaluations, so target index
        // and mirror are the sole differences.
        ClipMuscleInput input = Input(0.3f, 0.45f);
        input.m_TargetTime = 0.8f;
        input.m_TargetIndex = p.plain;
        Evaluate(constant, input, sampler, plainOut, plainPose);
        input.m_TargetIndex = p.mirrored;
        input.m_Mirror = true;
        Evaluate(constant, input, sampler, mirroredOut, mirroredPose);
        const std::string what = "target " + std::to_string(p.mirrored);
        ExpectXformNear(mirroredOut.m_TargetX, turned(reflect(plainOut.m_TargetX), p.halfTurn), 1e-5f, what.c_str());
        ExpectXformNear(mirroredOut.m_DX, reflect(plainOut.m_DX), 1e-6f, "delta");
        ExpectXformNear(mirroredOut.m_PrevLeftFootX, turned(reflect(plainOut.m_PrevRightFootX), aboutY), 1e-5f, "left");
        ExpectXformNear(mirroredOut.m_PrevRightFootX, turned(reflect(plainOut.m_PrevLeftFootX), aboutY), 1e-5f, "right");
        // The pose's muscles change sides.
        EXPECT_NEAR(mirroredPose.m_DoFArray[18], plainPose.m_DoFArray[26], 1e-6f);
    }
    // The clip's own mirror flag and the caller's cancel out.
    constant.m_Mirror = true;
    MotionOutput both, none;
    kinemar::human::HumanPose a, b;
    ClipMuscleInput input = Input(0.3f, 0.45f);
    input.m_TargetIndex = 2;
    input.m_Mirror = true;
    Evaluate(constant, input, sampler, both, a);
    // The clip's flag lives in the constant and outlasts the call, so both flags must be cleared
    // before the reference evaluation.
    constant.m_Mirror = false;
    input.m_Mirror = false;
    Evaluate(constant, input, sampler, none, b);
    ExpectXformNear(both.m_TargetX, none.m_TargetX, 1e-6f, "double mirror");
}

TEST_F(MuscleClipEvaluation, HeightFromFeetLowersTheMotionToTheLowerFoot)
{
    for (bool fromFeet : {false, true})
    {
        fixture::Options options;
        options.footHeight = 0.08f;
        options.settings.m_KeepOriginalPositionY = false;
        options.settings.m_HeightFromFeet = fromFeet;
        std::unique_ptr<fixture::BuiltClip> built = fixture::BuildHumanoidClip(fixture::kWalk, options);
        Sampler sampler(*built->constant);
        MotionOutput output;
        kinemar::human::HumanPose pose;
        Evaluate(*built->constant, Input(0.2f, 0.3f), sampler, output, pose);
        const float rootY = fixture::RootAt(fixture::kWalk, options, 0.3f).t.y;
        // The current time, 0.3, decides the height. From the feet, the motion sits at the foot
        // height of 0.08; otherwise it takes the root's own height, which leaves the pose's root
        // at height 0.
        EXPECT_NEAR(output.m_MotionX.t.y, fromFeet ? 0.08f : rootY, 1e-5f) << fromFeet;
        // The root leaves relative to the motion: its height over the motion's.
        EXPECT_NEAR(pose.m_RootX.t.y, fromFeet ? rootY - 0.08f : 0.0f, 1e-5f) << fromFeet;
    }
}

// Orientation offset, level and the keep-original flags on motion derived
// from a tilted, turning root, against SciPy; the offset's turn is the
// runtime's rational tangent of the clamped half angle, which near a half
// turn is sensitive to the half angle's last bits.
TEST_F(MuscleClipEvaluation, DerivedMotionSettingsMatchSciPy)
{
    // The path starts away from the origin, at (0.3, 0.9, -0.2) with a yaw of 15 degrees and a
    // roll of 8. With a start at identity the keep-original flags would change nothing.
    const XformPath root = [](float t) {
        return Tilted(70.0f * t + 15.0f, 12.0f * std::sin(3.0f * t), 8.0f, float4(0.3f + 0.4f * t, 0.9f, -0.2f + t, 0));
    };
    struct Row
    {
        float offset, level;
        bool keepOrientation, keepY, keepXZ;
        float tolerance;
    } rows[] = {
        {0, 0, false, false, false, 1e-5f},     {30, 0.25f, false, true, false, 1e-5f},
        {-45, 0, true, false, false, 1e-5f},    {90, -0.1f, false, false, true, 1e-5f},
        {170, 0.3f, true, true, true, 1e-5f},   {-170, 0, false, true, true, 1e-5f},
        {180, 0, false, false, false, 5e-4f},   {-180, 0.5f, true, false, false, 5e-4f},
    };
    std::ostringstream script;
    script.precision(9);
    // yaw(q) removes the tilt: it finds where q sends the up axis, builds the shortest arc back to
    // up and applies it after q. If up is already in place the arc has no axis, and the n test
    // avoids dividing by zero.
    script << "from scipy.spatial.transform import Rotation as R\nimport numpy as np\n"
              "up = np.array([0.0, 1.0, 0.0])\n"
              "def yaw(q):\n"
              "    r = R.from_quat(q)\n"
              "    u = r.apply(up)\n"
              "    axis = np.cross(u, up)\n"
              "    n = np.linalg.norm(axis)\n"
              "    arc = R.from_rotvec(axis / n * np.arctan2(n, u.dot(up))) if n > 1e-9 else R.identity()\n"
              "    return arc * r\n"
              "rows = [\n";
    std::vector<xform> got;
    const float current = 0.6f;
    for (const Row& r : rows)
    {
        PathClip path;
        path.root = root;
        path.settings.m_OrientationOffsetY = r.offset;
        path.settings.m_Level = r.level;
        path.settings.m_KeepOriginalOrientation = r.keepOrientation;
        path.settings.m_KeepOriginalPositionY = r.keepY;
        path.settings.m_KeepOriginalPositionXZ = r.keepXZ;
        std::unique_ptr<fixture::BuiltClip> built = BuildPathClip(path);
        ASSERT_NE(built->constant, nullptr);
        Sampler sampler(*built->constant);
        MotionOutput output;
        kinemar::human::HumanPose pose;
        Evaluate(*built->constant, Input(0.5f, current), sampler, output, pose);
        got.push_back(output.m_MotionX);
        // The settings work from two roots, the one at the clip's start and the one at the current
        // time. The previous time has no part in m_MotionX, so the script does not receive it.
        const xform s = root(0.0f), c = root(current);
        script << "[" << r.offset << "," << r.level << "," << int(r.keepOrientation) << "," << int(r.keepY) << ","
               << int(r.keepXZ) << ",[" << s.t.x << "," << s.t.y << "," << s.t.z << "],[" << s.q.x << "," << s.q.y
               << "," << s.q.z << "," << s.q.w << "],[" << c.t.x << "," << c.t.y << "," << c.t.z << "],[" << c.q.x
               << "," << c.q.y << "," << c.q.z << "," << c.q.w << "]],\n";
    }
    // offset_turn puts the tangent of the half angle into (0, t, 0, 1), which from_quat
    // normalises: 90 degrees gives t of about 1. Each keep flag subtracts the start: with kxz, x
    // at time 0.6 is 0.54 - 0.3 = 0.24, and with ky the height is just the level, since y stays at
    // 0.9.
    script << "]\n"
              "def offset_turn(degrees):\n"
              "    h = max(-1.57079542, min(1.57079542, np.radians(degrees) / 2))\n"
              "    h2 = h * h\n"
              "    t = h * (1 - 0.0957823023 * h2) / (1 - 0.429116189 * h2 + 0.00970993657 * h2 * h2)\n"
              "    return R.from_quat([0, t, 0, 1])\n"
              "for offset, level, ko, ky, kxz, st, sq, ct, cq in rows:\n"
              "    O = offset_turn(offset)\n"
              "    S = yaw(sq)\n"
              "    if ko: O = O * S.inv()\n"
              "    L = np.array([0.0, level, 0.0])\n"
              "    if ky: L[1] = level - st[1]\n"
              "    if kxz: L[0] = -st[0]; L[2] = -st[2]\n"
              "    q = (O * yaw(cq)).as_quat()\n"
              "    t = np.array(ct) + L\n"
              "    print(' '.join('%.9g' % x for x in list(t) + list(q)))\n";
    const std::string printed = RunPythonScript(script.str());
    if (printed.empty())
    {
        GTEST_SKIP() << "python3-scipy is not installed";
    }
    const std::vector<std::vector<float>> want = ParseRows(printed);
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        ExpectXformNear(got[i], XformOf(want[i].data()), rows[i].tolerance,
                        ("offset " + std::to_string(rows[i].offset)).c_str());
}

// With loop blending the pose at the end of the cycle meets the start, so a
// clip whose muscles do not return still loops without a jump.
TEST_F(MuscleClipEvaluation, LoopBlendTurnsTheStopIntoTheStart)
{
    PathClip path;
    path.root = [](float t) { return xform(float4(0, 1, 0.5f * t, 0), YawRotation(30.0f * t), float4(1.0f)); };
    // Over the cycle muscle 18 goes from 0 to 0.8 and muscle 3 from -0.2 to 0.3. Without blending
    // the jump is therefore about 0.8 + 0.5 = 1.3, above the limit of 1 checked below.
    path.extra = {{42 + 18, [](float t) { return 0.8f * t; }}, {42 + 3, [](float t) { return -0.2f + 0.5f * t * t; }}};
    for (bool blend : {false, true})
    {
        // Looping is on in both passes, so the blend flag is the one setting that differs between
        // them.
        path.settings.m_LoopTime = true;
        path.settings.m_LoopBlend = blend;
        std::unique_ptr<fixture::BuiltClip> built = BuildPathClip(path);
        Sampler sampler(*built->constant);
        MotionOutput output;
        kinemar::human::HumanPose end, start;
        Evaluate(*built->constant, Input(0.99f, 0.9999f), sampler, output, end);
        Evaluate(*built->constant, Input(0.9999f, 0.0001f), sampler, output, start);
        const float jump = std::fabs(end.m_DoFArray[18] - start.m_DoFArray[18]) +
                           std::fabs(end.m_DoFArray[3] - start.m_DoFArray[3]);
        if (blend)
        {
            EXPECT_LT(jump, 1e-3f);
            ExpectXformNear(end.m_RootX, start.m_RootX, 1e-3f, "root meets the start");
        }
        else
        {
            EXPECT_GT(jump, 1.0f);
        }
    }
}

TEST_F(MuscleClipEvaluation, GenericRootMotionDelta)
{
    fixture::Options options;
    options.settings.m_LoopTime = true;
    std::unique_ptr<fixture::BuiltClip> walk = fixture::BuildGenericClip(fixture::kWalk, options);
    std::unique_ptr<fixture::BuiltClip> turn = fixture::BuildGenericClip(fixture::kTurn, options);
    MotionOutput output;
    {
        Sampler sampler(*walk->constant);
        EvaluateClipRootMotionDeltaX(*walk->constant, Input(0.25f, 0.5f), output, *sampler.memory);
        ExpectVectorNear(output.m_DX.t, float4(0, 0, 0.375f, 0), 1e-5f, "a quarter second forward");
        ExpectXformNear(output.m_MotionX, fixture::MotionAt(fixture::kWalk, options, 0.5f), 1e-5f, "motion");
        // Across the loop: the stop's motion, then on from the start.
        EvaluateClipRootMotionDeltaX(*walk->constant, Input(0.9f, 0.1f), output, *sampler.memory);
        // 0.1 s remains before the stop and 0.1 s follows the start, each 0.15 at 1.5 m/s, so the
        // sum is 0.3 and not the -1.2 of a plain difference.
        ExpectVectorNear(output.m_DX.t, float4(0, 0, 0.3f, 0), 1e-5f, "wrapped");
    }
    {
        Sampler sampler(*turn->constant);
        EvaluateClipRootMotionDeltaX(*turn->constant, Input(0.2f, 0.7f), output, *sampler.memory);
        // Half a cycle counts as a plain step here too. The backward wrap would give -18 - 27 =
        // -45 degrees instead.
        ExpectRotationNear(output.m_DX.q, YawRotation(45.0f), 1e-5f, "half a second of 90 degrees a second");
    }
    // No motion curves: identity, nothing else written.
    std::unique_ptr<fixture::BuiltClip> humanoid = fixture::BuildHumanoidClip(fixture::kWalk);
    Sampler sampler(*humanoid->constant);
    // A marker value: if the call wrote m_MotionStartX, the 9 would be lost. The output still
    // holds the turning clip's delta, so the identity checks below also show that m_DX really is
    // reset.
    output.m_MotionStartX.t = float4(9, 9, 9, 0);
    EvaluateClipRootMotionDeltaX(*humanoid->constant, Input(0.2f, 0.7f), output, *sampler.memory);
    EXPECT_EQ(output.m_DX, xform());
    EXPECT_EQ(output.m_MotionX, xform());
    EXPECT_EQ(output.m_MotionStartX.t.x, 9.0f);
}

// Evaluation takes no allocator: the clip's sampling state comes from a
// counting allocator that must see no call over 1,000 evaluations.
TEST_F(MuscleClipEvaluation, EvaluationAllocatesNothing)
{
    fixture::Options options;
    options.motionCurves = true;
    options.settings.m_LoopTime = true;
    options.settings.m_LoopBlend = true;
    std::unique_ptr<fixture::BuiltClip> humanoid = fixture::BuildHumanoidClip(fixture::kWalk, options);
    // The options are reused, so looping and loop blending stay on. The second clip thus covers
    // motion derived from the root and feet, where the first reads motion curves.
    options.motionCurves = false;
    options.settings.m_HeightFromFeet = true;
    std::unique_ptr<fixture::BuiltClip> derived = fixture::BuildHumanoidClip(fixture::kTurn, options);
    // Counts frees as well as allocations, so a matched pair inside an evaluation is noticed too.
    // It sees just the requests made through it and passes them on to the inner allocator.
    struct Counting : kinemar::memory::Allocator
    {
        void* Allocate(size_t size, size_t align) override { return ++calls, inner.Allocate(size, align); }
        void Deallocate(void* p) override { ++calls, inner.Deallocate(p); }
        kinemar::memory::KinemarAllocator inner{kMemAnimation};
        int calls = 0;
    } counting;
    for (const fixture::BuiltClip* built : {humanoid.get(), derived.get()})
    {
        const ClipMuscleConstant& constant = *built->constant;
        const Clip* clip = constant.m_Clip.Get();
        ClipMemory* memory = CreateClipMemory(clip, counting);
        ClipOutput* values = CreateClipOutput(clip, counting);
        MotionOutput output;
        kinemar::human::HumanPose pose;
        // Taken after the memory and the output exist, so their own allocations do not count; the
        // comparison must likewise come before they are destroyed.
        const int calls = counting.calls;
        for (int i = 0; i < 1000; ++i)
        {
            // Consecutive steps share an end point and reach time 13, so the loop boundary is
            // crossed repeatedly.
            ClipMuscleInput input = Input(0.013f * float(i), 0.013f * float(i + 1));
            // The three patterns are linked, since 6 is a multiple of 2 and 3: indices 0 and 3
            // always get target time 1, the stored stop, and odd indices are always mirrored. The
            // other target times run from 0.5 to just under 1.2, past the end of the clip.
            input.m_TargetIndex = i % 6;
            input.m_TargetTime = i % 3 == 0 ? 1.0f : 0.5f + 0.001f * float(i % 700);
            input.m_Mirror = (i & 1) != 0;
            // The order matters: the previous-time step fills output and memory first, then the
            // clip is sampled at the current time, and EvaluateClipMuscle takes those values
            // together with the same output and memory.
            EvaluateClipMusclePrevTime(constant, input, output, *memory);
            float n, cycle;
            EvaluateClip(*clip, ClipInput{ComputeClipTime(input.m_Time, 0, 1, 0, true, false, n, cycle)}, *memory, *values);
            EvaluateClipMuscle(constant, input, values->m_Values, output, pose, *memory);
            EvaluateClipRootMotionDeltaX(constant, input, output, *memory);
        }
        EXPECT_EQ(counting.calls, calls);
        DestroyClipOutput(values, counting);
        DestroyClipMemory(memory, counting);
    }
}
