// Humanoid instances playing clips made by the clip builders: a still clip
// keeps the planted feet in place, a walk moves the avatar by its distance.

#include "Runtime/kinemar/Tests/AvatarTestSupport.h"
#include "Runtime/kinemar/Tests/HumanTestSupport.h"
#include "Tools/MuscleClipFixture/MuscleClipFixture.h"

#include <gtest/gtest.h>

using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar_test;

namespace
{
const float kFrame = 1.0f / 60.0f;
const std::uint32_t kClip = 31;

struct BuiltScene
{
    explicit BuiltScene(std::unique_ptr<MuscleClipFixture::BuiltClip> built_)
        : built(std::move(built_)), clip(built->constant), humanoid(human),
          controller(alloc, Description(), {{kClip, &clip}}), instance(alloc, humanoid.avatar, controller)
    {
    }
    static ControllerDesc Description()
    {
        ControllerDesc desc;
        desc.values = {kValueFloat};
        StateMachineDesc machine;
        machine.states = {{{Leaf(kClip)}}};
        desc.stateMachines = {machine};
        desc.layers = {LayerDesc()};
        return desc;
    }
    memory::KinemarAllocator alloc{kMemAnimation};
    std::unique_ptr<MuscleClipFixture::BuiltClip> built;
    TestClip clip;
    HumanFixture human;
    HumanAvatar humanoid;
    ControllerFixture controller;
    Instance instance;
};
} // namespace

TEST(AvatarBuiltClips, AStillClipKeepsThePlantedFeetInPlace)
{
    BuiltScene scene(MuscleClipFixture::BuildHumanoidClip(MuscleClipFixture::kStill));
    EXPECT_EQ(FirstFrameFeetMoved(scene.instance, 120, kFrame, 1e-5), -1);
    EXPECT_LT(Distance(scene.instance.memory->m_AvatarX.t, math::float4(0.0f)), 1e-5);
    EXPECT_TRUE(IsFinitePose(scene.instance.output->m_SkeletonPoseOutput));
}

TEST(AvatarBuiltClips, AWalkMovesTheAvatarByItsDistance)
{
    // 1.5 m/s for a second and a half, the loop wrapping once on the way.
    MuscleClipFixture::Options options;
    options.settings.m_LoopTime = true;
    BuiltScene scene(MuscleClipFixture::BuildHumanoidClip(MuscleClipFixture::kWalk, options));
    Instance& instance = scene.instance;
    const int frames = 90;
    for (int frame = 0; frame < frames; ++frame)
        instance.Frame(kFrame);
    // The clip's root moves in the Human's units: its scale makes metres.
    const float distance = options.speed * frames * kFrame * scene.human.human->m_Scale;
    EXPECT_NEAR(instance.memory->m_AvatarX.t.z, distance, 1e-4f);
    EXPECT_NEAR(instance.memory->m_AvatarX.t.x, 0.0f, 1e-4f);
    EXPECT_TRUE(IsFinitePose(instance.output->m_SkeletonPoseOutput));
}
