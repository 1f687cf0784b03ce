// Evaluation on the job scheduler: one job per instance over shared
// constants gives the bits of a single-threaded run, and no frame allocates.

#include "AvatarTestSupport.h"
#include "Runtime/Threads/JobScheduler.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar_test;

namespace
{
// The step is a fixed constant rather than measured time, so two crowds stepped the same number of
// times receive identical input.
const float kThreadFrame = 1.0f / 60.0f;

// Folds raw bytes into the running hash, one xor and multiply per byte. Equality therefore means
// equal bits, not equal numbers: 0.0f and -0.0f give different hashes. The hash is both input and
// output, so the order of calls matters.
void Mix(std::uint64_t& hash, const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
}

// What one frame of every instance produced, folded into one number per
// instance.
std::vector<std::uint64_t> Digest(const Crowd& crowd)
{
    std::vector<std::uint64_t> digest;
    for (const auto& instance : crowd.instances)
    {
        // Each instance restarts from the same seed, so its number does not depend on its
        // neighbours, and a mismatch can be traced to one index of the digest.
        std::uint64_t hash = 14695981039346656037ull;
        Mix(hash, &instance->memory->m_AvatarX, sizeof(math::xform));
        Mix(hash, &instance->memory->m_LeftFootX, sizeof(math::xform));
        Mix(hash, &instance->output->m_MotionOutput->m_DX, sizeof(math::xform));
        // An instance without a skeleton pose contributes nothing here. The crowds being compared
        // are built with the same humanoid flag, so a pose present in just one of them shows up as
        // a different hash.
        if (const skeleton::SkeletonPose* pose = instance->output->m_SkeletonPoseOutput)
            Mix(hash, pose->m_X.Get(), pose->m_Count * sizeof(math::xform));
        const ValueArray& values = *instance->output->m_DynamicValuesOutput;
        Mix(hash, values.m_FloatValues.Get(), values.m_FloatCount * sizeof(float));
        Mix(hash, values.m_PositionValues.Get(), values.m_PositionCount * sizeof(math::float4));
        digest.push_back(hash);
    }
    return digest;
}

} // namespace

TEST(AvatarThreads, FramesAllocateNothing)
{
    for (bool humanoid : {true, false})
    {
        Crowd crowd(humanoid, 4);
        // The first frame runs before the counts are taken, so whatever it sets up is not held
        // against the 600 frames that follow.
        crowd.Frame(nullptr, kThreadFrame);
        const int calls = crowd.alloc.calls;
        const int live = LiveEngineAllocations();
        for (int frame = 0; frame < 600; ++frame)
            crowd.Frame(nullptr, kThreadFrame);
        EXPECT_EQ(crowd.alloc.calls, calls) << humanoid;
        EXPECT_EQ(LiveEngineAllocations(), live) << humanoid;
    }
}

TEST(AvatarThreads, JobsGiveTheBitsOfOneThread)
{
    const int kInstances = 8;
    const int kFrames = 300;
    for (bool humanoid : {true, false})
    {
        Crowd alone(humanoid, kInstances);
        // Indexed by frame, then by instance. The reference run finishes before the scheduler
        // exists.
        std::vector<std::vector<std::uint64_t>> expected;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            alone.Frame(nullptr, kThreadFrame);
            expected.push_back(Digest(alone));
        }
        Crowd shared(humanoid, kInstances);
        JobScheduler scheduler(4, JobScheduler::kProcessGroupCount, -1);
        for (int frame = 0; frame < kFrames; ++frame)
        {
            shared.Frame(&scheduler, kThreadFrame);
            // An assertion, not an expectation: state carries over from frame to frame, so the
            // first differing frame is the useful one.
            ASSERT_EQ(Digest(shared), expected[size_t(frame)]) << "humanoid " << humanoid << " frame " << frame;
        }
        // The crowd really moved.
        EXPECT_GT(shared.instances.back()->memory->m_AvatarX.t.z, 0.5f) << humanoid;
    }
}
