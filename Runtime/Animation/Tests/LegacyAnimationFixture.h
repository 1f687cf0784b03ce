#pragma once
// Legacy playback over the started object model on a fake clock: clips made
// from code, game objects with an Animation component, and a recorder of the
// events the states hand out.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Graphics/Transform/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace LegacyAnimationTest
{
// The fake clock every state and the manager read.
extern double gNow;

// One delivered event: its function name and the state's time at delivery.
struct Delivered
{
    std::string name;
    float eventTime;
};

class LegacyTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A legacy clip named `name` whose position curve on `path` runs x = t over [0, length].
    AnimationClip& NewClip(const char* name, float length = 1.0f, const char* path = "");
    // A clip with one position curve of the given keys (time, x) on the root.
    AnimationClip& NewPositionClip(const char* name, std::vector<std::pair<float, float>> keys);
    // A clip with a constant rotation on the root.
    AnimationClip& NewRotationClip(const char* name, const Quaternionf& q);
    void AddEvent(AnimationClip& clip, float time, const char* function);
    Tovix::GameObject& NewObject(const char* name, Transform* parent = nullptr);
    // An Animation on `go` whose clip list holds the clips (none played).
    Animation& AddAnimation(Tovix::GameObject& go, std::vector<AnimationClip*> clips);
    void Advance(Animation& animation, double seconds);
    float PositionX(Tovix::GameObject& go) { return go.GetTransform().GetLocalPosition().x; }

public:
    // Every delivery is recorded; `onEvent` runs after recording.
    std::vector<Delivered> delivered;
    std::function<void(AnimationState&)> onEvent;
};
} // namespace LegacyAnimationTest
