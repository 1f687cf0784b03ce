#pragma once
// Test tooling for humanoids: a T-pose humanoid (root, body bones, two hands
// of 15 finger bones) built as the avatar builder builds one, with variants
// that leave optional bones out, and helpers for poses and muscles.

#include "Runtime/kinemar/human/Human.h"
#include "Runtime/kinemar/human/HumanCollider.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "SkeletonTestSupport.h"

#include <random>
#include <vector>

namespace kinemar_test
{
struct HumanShape
{
    bool chest = true;
    bool neck = true;
    bool shoulders = true;
    bool hands = true;
    bool leftEye = true;
    bool rightEye = true;
    // Each node's frame turned at random in the setup pose (the bones'
    // directions come from the positions); false: every frame identity.
    bool turnedFrames = true;
    // Added to every position but the root's.
    math::float4 offset;
};

class HumanFixture
{
public:
    explicit HumanFixture(const HumanShape& shape = HumanShape());
    ~HumanFixture();
    HumanFixture(const HumanFixture&) = delete;
    HumanFixture& operator=(const HumanFixture&) = delete;

    kinemar::skeleton::SkeletonPose* NewPose();
    int Node(int bone) const { return human->m_HumanBoneIndex[bone]; }
    int FingerNode(bool left, int fingerBone) const
    {
        const kinemar::hand::Hand* h = left ? human->m_LeftHand.Get() : human->m_RightHand.Get();
        return h != nullptr ? h->m_HandBoneIndex[fingerBone] : -1;
    }
    int NodeCount() const { return int(skeleton->m_Count); }
    // out := the global pose of local.
    void Global(const kinemar::skeleton::SkeletonPose* local, kinemar::skeleton::SkeletonPose* out) const
    {
        kinemar::skeleton::SkeletonPoseComputeGlobal(skeleton, local, out);
    }
    // The height of the body: from the soles to the top of the head.
    float Height() const { return 1.75f; }

    CountingAllocator alloc;
    kinemar::skeleton::Skeleton* skeleton = nullptr;
    kinemar::skeleton::SkeletonPose* setup = nullptr;     // global setup pose
    kinemar::skeleton::SkeletonPose* reference = nullptr; // the Human's local reference pose
    kinemar::human::Human* human = nullptr;

private:
    std::vector<kinemar::skeleton::SkeletonPose*> m_Poses;
};

// Muscles of every body bone the Human maps, uniform in [-range, range], and
// finger muscles likewise; the others 0.
kinemar::human::HumanPose RandomMusclePose(const kinemar::human::Human* human, std::mt19937& random, float range);

inline math::xform RandomXform(std::mt19937& random, float reach, float scale)
{
    std::uniform_real_distribution<float> u(-reach, reach);
    return math::xform(math::float4(u(random), u(random), u(random), 0.0f), RandomRotation(random),
                       math::float4(scale));
}

inline bool SamePose(const kinemar::skeleton::SkeletonPose* a, const kinemar::skeleton::SkeletonPose* b)
{
    for (std::uint32_t i = 0; i < a->m_Count; ++i)
        if (!(a->m_X[i] == b->m_X[i]))
            return false;
    return true;
}

bool IsFinitePose(const kinemar::skeleton::SkeletonPose* pose);
bool IsFinitePose(const kinemar::human::HumanPose& pose);
} // namespace kinemar_test
