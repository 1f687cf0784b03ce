#pragma once
// Muscle clips of arbitrary root (and motion) paths for the evaluation tests:
// curves keyed 60 times a second from a function, slopes by central
// differences, built by the clip builders.
#include <functional>
#include <gtest/gtest.h>
#include "Runtime/kinemar/animation/ClipMuscleEvaluation.h"
#include "Runtime/kinemar/animation/ClipMusclePrecompute.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Tools/MuscleClipFixture/MuscleClipFixture.h"

namespace muscle_clip_test
{
typedef std::function<math::xform(float)> XformPath;
typedef std::function<float(float)> ValuePath;

struct PathClip
{
    XformPath root;                                 // RootT and RootQ
    XformPath motion;                               // MotionT and MotionQ, when set
    XformPath goals[4];                             // the goals' curves, when set
    std::vector<std::pair<int, ValuePath>> extra;   // other curves by muscle-clip index
    float length = 1.0f;
    AnimationClipSettings settings;
};

std::unique_ptr<MuscleClipFixture::BuiltClip> BuildPathClip(const PathClip& clip);

// Sampling state of one constant, and the values at a clip time.
struct Sampler
{
    explicit Sampler(const kinemar::animation::ClipMuscleConstant& constant);
    ~Sampler();
    const float* At(float clipTime);

    const kinemar::animation::ClipMuscleConstant& constant;
    kinemar::memory::KinemarAllocator alloc{kMemAnimation};
    kinemar::animation::ClipMemory* memory = nullptr;
    kinemar::animation::ClipOutput* output = nullptr;
};

// One whole humanoid evaluation at (previous, current) normalised times.
void Evaluate(const kinemar::animation::ClipMuscleConstant& constant, const kinemar::animation::ClipMuscleInput& input,
              Sampler& sampler, kinemar::animation::MotionOutput& output, kinemar::human::HumanPose& pose);

inline math::float4 YawRotation(float degrees)
{
    const float h = 0.5f * degrees * 3.14159265358979f / 180.0f;
    return math::float4(0.0f, std::sin(h), 0.0f, std::cos(h));
}

// Rotations compared up to sign.
void ExpectRotationNear(math::float4 got, const math::float4& want, float tolerance, const char* what = "");
void ExpectVectorNear(const math::float4& got, const math::float4& want, float tolerance, const char* what = "");
void ExpectXformNear(const math::xform& got, const math::xform& want, float tolerance, const char* what = "");
} // namespace muscle_clip_test
