#pragma once
// Animators over the started object model: generic clips built from keyed
// curves through the clip builder, small controllers (one layer, states
// playing one clip each, transitions on parameters) built in the
// controller's own arena, and game objects carrying an Animator.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

#include <gtest/gtest.h>

namespace AnimatorTest
{
std::uint32_t Hash(const char* text);

// The angle of the turn from a to b, in radians: 2·atan2(|v|, |w|) of
// conj(a)·b in double. It does not need unit inputs, so a rotation compared
// with itself gives 0 whatever its last bits (acos of a dot near 1 does not).
inline float RotationAngle(const Quaternionf& a, const Quaternionf& b)
{
    const double ax = -double(a.x), ay = -double(a.y), az = -double(a.z), aw = a.w;
    const double bx = b.x, by = b.y, bz = b.z, bw = b.w;
    const double x = aw * bx + ax * bw + ay * bz - az * by;
    const double y = aw * by + ay * bw + az * bx - ax * bz;
    const double z = aw * bz + az * bw + ax * by - ay * bx;
    const double w = aw * bw - ax * bx - ay * by - az * bz;
    return float(2.0 * std::atan2(std::sqrt(x * x + y * y + z * z), std::fabs(w)));
}

// One curve of a generic clip, linear between its keys.
struct Track
{
    enum Kind { kPosition, kEulerY, kFloat };
    Kind kind = kPosition;
    std::string path;                       // below the Animator
    std::vector<std::pair<float, Vector3f>> keys; // time, value (kEulerY and kFloat use x)
    int classID = 0;                       // kFloat: the component class
    std::string attribute;                 // kFloat: the property
    int muscleIndex = -1;                  // kFloat: a muscle curve (0-6 the motion) instead
    int script = 0;                        // kFloat on a script component: its script's instance ID
    int customType = 0;                    // kFloat: the custom binding type, 0 for none
};

AnimationClip& NewGenericClip(const char* name, const std::vector<Track>& tracks, bool loop = true);
// A clip with the root moving along x at `speed` m/s over one second, as
// root motion of a generic avatar's root-motion bone ("" = the root).
AnimationClip& NewMovingClip(const char* name, float speed);

struct ParameterSpec
{
    const char* name;
    std::uint32_t type; // kinemar value type: 1 float, 3 int, 4 bool, 9 trigger
    float defaultValue = 0;
};

struct ConditionSpec
{
    std::uint32_t mode;       // kinemar condition mode
    const char* parameter;    // null for exit time
    float threshold = 0;
    float exitTime = 0;
};

struct TransitionSpec
{
    int from;
    int to;
    float duration;
    std::vector<ConditionSpec> conditions;
};

struct StateSpec
{
    const char* name;
    AnimationClip* clip;
    float speed = 1;
    bool loop = true;
};

struct ControllerRecipe
{
    std::vector<ParameterSpec> parameters;
    std::vector<StateSpec> states;
    std::vector<TransitionSpec> transitions;
    int layerCount = 1; // layers beyond the first reuse the state machine
    bool ikPass = false;
    // Transform paths each layer's mask holds (weight 1); a layer moves the
    // root only when its mask holds the root-motion bone.
    std::vector<const char*> maskPaths;
};

AnimatorController& NewController(const ControllerRecipe& recipe);
Animator& AddAnimator(Tovix::GameObject& go, RuntimeAnimatorController* controller);

class AnimatorFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Both frame passes with the time manager's clock moved by dt.
    void Frame(float dt);
    // Both passes on the given Animators only.
    void Passes(std::vector<Animator*> animators, float dt);

    TimeManager* time = nullptr;
    double now = 0;
};
} // namespace AnimatorTest
