/*
 * Samples closed-form motions into keyframed curves and runs them through the clip builder, so a
 * built clip can be compared with the formulas it came from. RootSampleAt gives the root's
 * position and heading with their derivatives, and the motion, root and foot samples are derived
 * from it. HumanoidCurves or GenericCurves keys those samples into a ClipCurves; Build then hands
 * the curves to a KinemarClipBuilder, prepares it and writes the clip into an allocator. The
 * public At functions evaluate the same samples and drop the derivatives.
 */
#include "Tools/MuscleClipFixture/MuscleClipFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Animation/KinemarClipBuilder.h"

namespace MuscleClipFixture
{
const char* const kRootPath = "Root";
const char* const kChildPath = "Root/Child";
// Left and right upper leg front-back, left and right arm front-back, spine
// twist, left thumb "1 Stretched".
const int kAnimatedMuscleCurves[6] = {42 + 18, 42 + 26, 42 + 37, 42 + 46, 42 + 2, 94};

namespace
{
using kinemar::animation::ClipMuscleConstant;
using math::float4;
using math::xform;
using TovixEngine::Animation::AnimationClipBindingConstant;

const float kPi = 3.14159265358979f;
const float kBob = 0.02f;
const float kSway = 0.05f;
const float kSwayDegrees = 10.0f;
const float kStride = 0.25f;
// Half the gap between the feet: the left goal sits at x -0.1 and the right at +0.1.
const float kFeetApart = 0.1f;
// Parallel to kAnimatedMuscleCurves, as is kMuscleHolds. Opposite signs put the two legs, and each
// arm and the leg on its side, in opposite phase.
const float kMuscleAmplitudes[6] = {0.5f, -0.5f, -0.3f, 0.3f, 0.1f, 0.2f};
const float kMuscleHolds[6] = {0.2f, 0.2f, 0.1f, 0.1f, 0.0f, 0.3f};

// One full cycle per clip length, in radians per second, so a sine at this rate or a whole
// multiple is zero at both ends. The length is a divisor and must be above zero; a length of 2
// gives pi.
float Omega(const Options& options) { return 2.0f * kPi / options.length; }

// A value and its derivative.
struct Sample
{
    float value;
    float slope;
};

// The slope is the exact time derivative, hence the extra factor omega. An amplitude of 0.02 at
// omega 4 pi starts at value 0 with slope about 0.25.
Sample Sine(float amplitude, float omega, float time)
{
    return {amplitude * std::sin(omega * time), amplitude * omega * std::cos(omega * time)};
}

// The root translation (x, y, z) and heading angle about y, with derivatives.
struct RootSample
{
    Sample x, y, z, yaw;
};

// Starts from the kStill pose, and each other motion overwrites just the channels it moves. Any
// channel changed here needs its slope changed with it, since the slopes become key tangents.
RootSample RootSampleAt(Motion motion, const Options& options, float time)
{
    const float w = Omega(options);
    RootSample r = {{0, 0}, {options.rootHeight, 0}, {0, 0}, {0, 0}};
    switch (motion)
    {
    case kWalk:
    {
        const Sample bob = Sine(kBob, 2.0f * w, time);
        r.y = {options.rootHeight + bob.value, bob.slope};
        r.z = {options.speed * time, options.speed};
        break;
    }
    case kTurn:
    {
        // Degrees to radians: 90 degrees per second becomes about 1.571 radians per second.
        const float rate = options.turnRate * kPi / 180.0f;
        r.yaw = {rate * time, rate};
        break;
    }
    // Sway and heading run one cycle per length and the bob two, so each channel comes back to its
    // starting value and slope at the end.
    case kLoop:
    {
        r.x = Sine(kSway, w, time);
        const Sample bob = Sine(kBob, 2.0f * w, time);
        r.y = {options.rootHeight + bob.value, bob.slope};
        r.yaw = Sine(kSwayDegrees * kPi / 180.0f, w, time);
        break;
    }
    case kStill:
        break;
    }
    return r;
}

// A turn about y has y = sin(yaw / 2) and w = cos(yaw / 2); `slope` is their derivative by the
// chain rule and is not a unit quaternion. At yaw 90 degrees and 1.571 radians per second, y and w
// are both 0.707 and their slopes are 0.555 and -0.555.
Quaternionf YawQuaternion(const Sample& yaw, Quaternionf& slope)
{
    const float s = std::sin(0.5f * yaw.value);
    const float c = std::cos(0.5f * yaw.value);
    slope = Quaternionf(0.0f, 0.5f * c * yaw.slope, 0.0f, -0.5f * s * yaw.slope);
    return Quaternionf(0.0f, s, 0.0f, c);
}

// Also packs derivatives, with a quaternion slope in `q`. The scale is one even then, which does
// no harm because the seven curves of a group take only translation and rotation.
xform ToXform(const Vector3f& t, const Quaternionf& q)
{
    return xform(float4(t.x, t.y, t.z, 0.0f), float4(q.x, q.y, q.z, q.w), float4(1.0f));
}

// The key times 0 ... length, evenly `keyRate` a second.
std::vector<float> KeyTimes(const Options& options)
{
    // Rounds to whole steps and then spreads them over the length, so the last key lands on the
    // end even when the rate does not divide it. A length of 0.51 at 60 keys per second gives
    // 30.6, so 31 steps and 32 keys. At least one step keeps a key at both ends.
    int steps = int(std::lround(options.length * options.keyRate));
    if (steps < 1)
        steps = 1;
    std::vector<float> times(size_t(steps) + 1);
    for (int i = 0; i <= steps; ++i)
        times[size_t(i)] = options.length * float(i) / float(steps);
    return times;
}

// Curves keyed from a function giving (value, slope) at a time.
template<class T, class F>
AnimationCurveTpl<T> KeyedCurve(const std::vector<float>& times, F sample)
{
    std::vector<KeyframeTpl<T>> keys;
    for (float time : times)
    {
        KeyframeTpl<T> key;
        key.time = time;
        // The callback writes the value and the incoming slope into the key. Using the same slope
        // on the way out keeps the tangent continuous across the key.
        sample(time, key.value, key.inSlope);
        key.outSlope = key.inSlope;
        keys.push_back(key);
    }
    AnimationCurveTpl<T> curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

// The curves of one clip, alive until the build is done.
struct ClipCurves
{
    // Each curve list runs parallel to the path or index list after it, and Build pairs them by
    // position, so every push to one needs a push to the other.
    std::vector<AnimationCurveVec3> positions;
    std::vector<std::string> positionPaths;
    std::vector<AnimationCurveQuat> rotations;
    std::vector<std::string> rotationPaths;
    std::vector<AnimationCurveVec3> scales;
    std::vector<std::string> scalePaths;
    std::vector<AnimationCurve> floats;
    std::vector<int> floatCurveIndices;

    void AddFloat(int curveIndex, AnimationCurve curve)
    {
        floats.push_back(std::move(curve));
        floatCurveIndices.push_back(curveIndex);
    }
};

// The seven curves of an xform group (T.x ... Q.w) starting at `first`.
void AddXformCurves(ClipCurves& curves, const std::vector<float>& times, int first,
                    const std::function<void(float, xform&, xform&)>& sample)
{
    // The whole transform is sampled again for each component and one number is kept. Value and
    // slope are read with the same component index, so they stay matched.
    for (int c = 0; c < 7; ++c)
        curves.AddFloat(first + c, KeyedCurve<float>(times, [&](float time, float& value, float& slope) {
                            xform x, d;
                            sample(time, x, d);
                            value = kinemar::animation::GetXformCurveValue(x, c);
                            slope = kinemar::animation::GetXformCurveValue(d, c);
                        }));
}

// The root without its height: y and its slope are zero, so the bob shows in the root curves
// alone. With default options kWalk ends at (0, 0, 1.5) here and at (0, 1, 1.5) in
// RootSampleXform.
void MotionSample(Motion motion, const Options& options, float time, xform& x, xform& d)
{
    const RootSample r = RootSampleAt(motion, options, time);
    Quaternionf slope;
    const Quaternionf q = YawQuaternion(r.yaw, slope);
    x = ToXform(Vector3f(r.x.value, 0.0f, r.z.value), q);
    d = ToXform(Vector3f(r.x.slope, 0.0f, r.z.slope), slope);
}

void RootSampleXform(Motion motion, const Options& options, float time, xform& x, xform& d)
{
    const RootSample r = RootSampleAt(motion, options, time);
    Quaternionf slope;
    const Quaternionf q = YawQuaternion(r.yaw, slope);
    x = ToXform(Vector3f(r.x.value, r.y.value, r.z.value), q);
    d = ToXform(Vector3f(r.x.slope, r.y.slope, r.z.slope), slope);
}

void FootSample(Motion motion, const Options& options, float time, bool left, xform& x, xform& d)
{
    const RootSample r = RootSampleAt(motion, options, time);
    Sample stride{0, 0};
    if (motion == kWalk || motion == kLoop)
        stride = Sine(left ? kStride : -kStride, Omega(options), time);
    // Subtracting the root's height cancels the bob: with the root at 1.02 the goal is at -0.92,
    // which is again 0.1 above the ground. The y slope below is negated for the same reason, and
    // the fixed x, rotation and scale have zero derivatives.
    x = xform(float4(left ? -kFeetApart : kFeetApart, options.footHeight - r.y.value, stride.value, 0.0f),
              math::quatIdentity(), float4(1.0f));
    d = xform(float4(0.0f, -r.y.slope, stride.slope, 0.0f), float4(0.0f), float4(0.0f));
}

// `i` is a position in the six-entry tables (0 to 5), not a muscle curve index. kStill and kTurn
// hold a fixed value with zero slope.
Sample MuscleSample(Motion motion, const Options& options, float time, int i)
{
    if (motion == kWalk || motion == kLoop)
        return Sine(kMuscleAmplitudes[i], Omega(options), time);
    return {kMuscleHolds[i], 0.0f};
}

// Curve indices are laid out in groups of seven: motion 0 to 6, root 7 to 13, left foot 14 to 20,
// right foot 21 to 27. The muscles follow at their own indices from 42 up.
void HumanoidCurves(Motion motion, const Options& options, ClipCurves& curves)
{
    const std::vector<float> times = KeyTimes(options);
    if (options.motionCurves)
        AddXformCurves(curves, times, 0, [&](float time, xform& x, xform& d) { MotionSample(motion, options, time, x, d); });
    AddXformCurves(curves, times, 7, [&](float time, xform& x, xform& d) { RootSampleXform(motion, options, time, x, d); });
    for (int side = 0; side < 2; ++side)
        AddXformCurves(curves, times, 14 + 7 * side,
                       [&](float time, xform& x, xform& d) { FootSample(motion, options, time, side == 0, x, d); });
    for (int i = 0; i < 6; ++i)
        curves.AddFloat(kAnimatedMuscleCurves[i], KeyedCurve<float>(times, [&](float time, float& value, float& slope) {
                            const Sample s = MuscleSample(motion, options, time, i);
                            value = s.value;
                            slope = s.slope;
                        }));
}

// Transform curves are bound by path, while the motion goes in as float curves 0 to 6.
// `motionCurves` is not consulted here, so a generic clip has its motion in any case.
void GenericCurves(Motion motion, const Options& options, ClipCurves& curves)
{
    const std::vector<float> times = KeyTimes(options);
    curves.positions.push_back(KeyedCurve<Vector3f>(times, [&](float time, Vector3f& value, Vector3f& slope) {
        const RootSample r = RootSampleAt(motion, options, time);
        value = Vector3f(r.x.value, r.y.value, r.z.value);
        slope = Vector3f(r.x.slope, r.y.slope, r.z.slope);
    }));
    curves.positionPaths.push_back(kRootPath);
    curves.positions.push_back(KeyedCurve<Vector3f>(times, [](float, Vector3f& value, Vector3f& slope) {
        value = Vector3f(0.0f, 0.5f, 0.0f);
        slope = Vector3f(0.0f, 0.0f, 0.0f);
    }));
    curves.positionPaths.push_back(kChildPath);

    curves.rotations.push_back(KeyedCurve<Quaternionf>(times, [&](float time, Quaternionf& value, Quaternionf& slope) {
        value = YawQuaternion(RootSampleAt(motion, options, time).yaw, slope);
    }));
    curves.rotationPaths.push_back(kRootPath);
    // The child swings about x once per length when the rig moves.
    curves.rotations.push_back(KeyedCurve<Quaternionf>(times, [&](float time, Quaternionf& value, Quaternionf& slope) {
        // Peaks at 20 degrees, so the half angle used below reaches 10 degrees and x about 0.174.
        // The quaternion and its slope follow YawQuaternion, with x in place of y.
        const Sample swing = motion == kWalk || motion == kLoop ? Sine(20.0f * kPi / 180.0f, Omega(options), time)
                                                                : Sample{0.0f, 0.0f};
        const float s = std::sin(0.5f * swing.value);
        const float c = std::cos(0.5f * swing.value);
        value = Quaternionf(s, 0.0f, 0.0f, c);
        slope = Quaternionf(0.5f * c * swing.slope, 0.0f, 0.0f, -0.5f * s * swing.slope);
    }));
    curves.rotationPaths.push_back(kChildPath);

    curves.scales.push_back(KeyedCurve<Vector3f>(times, [](float, Vector3f& value, Vector3f& slope) {
        value = Vector3f(1.0f, 1.0f, 1.0f);
        slope = Vector3f(0.0f, 0.0f, 0.0f);
    }));
    curves.scalePaths.push_back(kChildPath);

    AddXformCurves(curves, times, 0, [&](float time, xform& x, xform& d) { MotionSample(motion, options, time, x, d); });
}

// The sample rate is set before any curve is added and preparation comes after the last one, so
// keep new curve kinds between the two. All float curves, transform groups as well as muscles, are
// bound through MuscleBinding.
ClipMuscleConstant* Build(const ClipCurves& curves, const Options& options, kinemar::memory::Allocator& alloc,
                          AnimationClipBindingConstant& bindings)
{
    KinemarClipBuilder builder;
    builder.sampleRate = options.sampleRate;
    for (size_t i = 0; i < curves.positions.size(); ++i)
        AddPositionCurveToClipBuilder(curves.positions[i], curves.positionPaths[i], builder, options.forceStreamed);
    for (size_t i = 0; i < curves.rotations.size(); ++i)
        AddRotationCurveToClipBuilder(curves.rotations[i], curves.rotationPaths[i], builder, options.forceStreamed);
    for (size_t i = 0; i < curves.scales.size(); ++i)
        AddScaleCurveToClipBuilder(curves.scales[i], curves.scalePaths[i], builder, options.forceStreamed);
    for (size_t i = 0; i < curves.floats.size(); ++i)
        AddGenericCurveToClipBuilder(curves.floats[i], MuscleBinding(curves.floatCurveIndices[i]), builder,
                                     options.forceStreamed);
    // On this path the caller's bindings have not been touched.
    if (!PrepareClipBuilder(builder))
        return nullptr;
    return BuildMuscleClip(builder, options.settings, options.deltaPose, bindings, alloc);
}

// The BuiltClip is on the heap, so its arena stays at one address while the pointer is passed
// around. The result itself is not null, but its `constant` is when Build fails, so callers check
// that. The clip must not be used after the BuiltClip is gone.
std::unique_ptr<BuiltClip> BuildOwned(const ClipCurves& curves, const Options& options)
{
    std::unique_ptr<BuiltClip> built(new BuiltClip());
    built->constant = Build(curves, options, built->arena, built->bindings);
    return built;
}
} // namespace

math::xform RootAt(Motion motion, const Options& options, float time)
{
    xform x, d;
    RootSampleXform(motion, options, time, x, d);
    return x;
}

math::xform MotionAt(Motion motion, const Options& options, float time)
{
    xform x, d;
    MotionSample(motion, options, time, x, d);
    return x;
}

math::xform FootAt(Motion motion, const Options& options, float time, bool left)
{
    xform x, d;
    FootSample(motion, options, time, left, x, d);
    return x;
}

float MuscleAt(Motion motion, const Options& options, float time, int i)
{
    return MuscleSample(motion, options, time, i).value;
}

// The curve index travels in `attribute`, and the custom type marks it as a muscle curve rather
// than a named property.
TovixEngine::Animation::GenericBinding MuscleBinding(int curveIndex)
{
    TovixEngine::Animation::GenericBinding binding;
    binding.attribute = std::uint32_t(curveIndex);
    binding.classID = TovixEngine::Animation::kAnimatorClassID;
    binding.customType = TovixEngine::Animation::kBindMuscle;
    return binding;
}

std::unique_ptr<BuiltClip> BuildHumanoidClip(Motion motion, const Options& options)
{
    ClipCurves curves;
    HumanoidCurves(motion, options, curves);
    return BuildOwned(curves, options);
}

std::unique_ptr<BuiltClip> BuildGenericClip(Motion motion, const Options& options)
{
    ClipCurves curves;
    GenericCurves(motion, options, curves);
    return BuildOwned(curves, options);
}

// Unlike the overload that returns a BuiltClip, this leaves the clip's memory to the caller: the
// result is valid as long as `alloc` keeps it.
kinemar::animation::ClipMuscleConstant* BuildHumanoidClip(Motion motion, const Options& options,
                                                          kinemar::memory::Allocator& alloc,
                                                          AnimationClipBindingConstant& bindings)
{
    ClipCurves curves;
    HumanoidCurves(motion, options, curves);
    return Build(curves, options, alloc, bindings);
}

kinemar::animation::ClipMuscleConstant* BuildGenericClip(Motion motion, const Options& options,
                                                         kinemar::memory::Allocator& alloc,
                                                         AnimationClipBindingConstant& bindings)
{
    ClipCurves curves;
    GenericCurves(motion, options, curves);
    return Build(curves, options, alloc, bindings);
}
} // namespace MuscleClipFixture
