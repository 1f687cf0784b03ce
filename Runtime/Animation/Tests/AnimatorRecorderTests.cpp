// Snapshots of the avatar memory, the recorder's ring and list, and an
// Animator recording, playing back and scrubbing its frames.
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AvatarMemorySnapshot.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/generic/ValueArray.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

using namespace AnimatorTest;
using kinemar::animation::AvatarMemory;

namespace
{
// Hands out blocks until its budget is spent, then nothing; frees always.
class BudgetAllocator : public kinemar::memory::Allocator
{
public:
    explicit BudgetAllocator(int blocks) : m_Heap(kMemAnimation), m_Blocks(blocks) {}
    void* Allocate(size_t size, size_t align) override
    {
        // The budget is tested before it is counted down, so an allocator built with 0 refuses its
        // first request. Deallocate gives nothing back to the budget.
        if (m_Blocks == 0)
            return nullptr;
        --m_Blocks;
        return m_Heap.Allocate(size, align);
    }
    void Deallocate(void* p) override { m_Heap.Deallocate(p); }

private:
    kinemar::memory::KinemarAllocator m_Heap;
    int m_Blocks;
};

// An avatar memory marked by its pivot weight (no controller memory).
struct MarkedMemory
{
    explicit MarkedMemory(float mark) { memory.m_PivotWeight = mark; }
    AvatarMemory memory;
};

// The -1 stands for "no frame", which works because the marks recorded in these tests are all 0 or
// greater.
float Mark(const AvatarMemory* memory)
{
    return memory != nullptr ? memory->m_PivotWeight : -1.0f;
}

std::vector<float> FrameTimes(const AvatarPlayback& playback)
{
    std::vector<float> times;
    if (playback.GetStartIndex() == -1)
        return times;
    // The walk goes through NextIndex, so it follows a ring past its last slot. The stop index is
    // tested after the push: the newest frame is included, and a recording of one frame, where
    // start and stop are equal, gives one time.
    for (int i = playback.GetStartIndex();; i = playback.NextIndex(i))
    {
        times.push_back(playback.GetFrames()[size_t(i)].m_Time);
        if (i == playback.GetStopIndex())
            break;
    }
    return times;
}

class Recorder : public AnimatorFixture
{
protected:
    // Two states on "Bone" with a float, an int and a trigger parameter and
    // a cross-fade on the trigger: the memory holds a state machine, layer
    // weights, interrupted-transition blends and parameter values.
    Animator& NewActor(const char* name = "Actor")
    {
        Tovix::GameObject& go = NewGameObject(name);
        // Each call overwrites m_Bone. A test with two actors has to save the first bone before it
        // makes the second actor.
        m_Bone = &NewGameObject("Bone", &go.GetTransform()).GetTransform();
        // The controller is built on the first call and shared by later actors. Setting
        // m_Controller back to null makes the next call build another one.
        if (m_Controller == nullptr)
        {
            Track up;
            up.path = "Bone";
            up.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(0, 1, 0)}};
            Track side = up;
            side.keys = {{0.0f, Vector3f(0, 0, 0)}, {0.5f, Vector3f(1, 0, 0)}};
            ControllerRecipe recipe;
            recipe.parameters = {{"Speed", kinemar::kValueFloat, 0}, {"Count", kinemar::kValueInt, 0},
                                 {"Go", kinemar::kValueTrigger, 0}};
            recipe.states = {{"Up", &NewGenericClip("Up", {up})}, {"Side", &NewGenericClip("Side", {side})}};
            // The transitions lead from state 0 to 1 and from 1 back to 0 on the same trigger, so
            // a second "Go" can start a cross-fade back.
            recipe.transitions = {{0, 1, 0.3f, {{kinemar::statemachine::kConditionIf, "Go"}}},
                                  {1, 0, 0.3f, {{kinemar::statemachine::kConditionIf, "Go"}}}};
            m_Controller = &NewController(recipe);
        }
        return AddAnimator(go, m_Controller);
    }

    // Reads on past the AvatarMemory struct itself, so size must be that of a flat block that
    // holds everything behind the struct too.
    static std::vector<std::uint8_t> Bytes(const AvatarMemory* memory, size_t size)
    {
        const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(memory);
        return std::vector<std::uint8_t>(p, p + size);
    }

    AnimatorController* m_Controller = nullptr;
    Transform* m_Bone = nullptr;
};
} // namespace

TEST(AvatarPlayback, RingListAndLimits)
{
    const float dt = 0.1f;
    AvatarPlayback playback(kMemAnimation);
    EXPECT_EQ(-1, playback.GetFrameCount());
    EXPECT_EQ(-1.0f, playback.StartTime());
    float frameTime = 7;
    size_t size = 0;
    EXPECT_EQ(nullptr, playback.PlayFrame(1, frameTime, size)) << "nothing recorded";
    {
        LogCapture capture;
        // RecordFrame before any Init has no slot to write to: it logs the failure instead of
        // recording.
        playback.RecordFrame(dt, MarkedMemory(1).memory);
        EXPECT_NE(std::string::npos, capture.Stop().find("Could not record Animator. Frame allocation has failed."));
    }

    // A ring of 3 after 5 records: frames 3, 4 and 5.
    playback.Init(3);
    // The first record is placed at time 0 and each later one dt after the one before, so record i
    // lies at (i - 1) * dt. Records 1 and 2 are overwritten, which leaves 0.2, 0.3 and 0.4 with
    // the marks 3, 4 and 5.
    for (int i = 1; i <= 5; ++i)
        playback.RecordFrame(dt, MarkedMemory(float(i)).memory);
    EXPECT_EQ((std::vector<float>{2 * dt, 3 * dt, 4 * dt}), FrameTimes(playback));
    EXPECT_FLOAT_EQ(2 * dt, playback.StartTime());
    EXPECT_FLOAT_EQ(4 * dt, playback.StopTime());
    struct Row
    {
        float time;
        float mark;
        float frameTime;
    };
    // PlayFrame takes the newest frame that is not later than the asked time, clamped to the
    // recording. 0.25 gives the frame at 0.2 and 0.35 the one at 0.3, while 0.0 lies before the
    // first frame and 9.0 after the last.
    for (const Row& row : {Row{0.0f, 3, 2 * dt}, Row{0.25f, 3, 2 * dt}, Row{0.35f, 4, 3 * dt}, Row{9.0f, 5, 4 * dt}})
    {
        EXPECT_EQ(row.mark, Mark(playback.PlayFrame(row.time, frameTime, size))) << row.time;
        EXPECT_FLOAT_EQ(row.frameTime, frameTime) << row.time;
        EXPECT_FLOAT_EQ(row.frameTime, playback.CursorTime()) << row.time;
        // A marked memory has no controller memory behind it, so its snapshot is just the struct.
        EXPECT_EQ(sizeof(AvatarMemory), size);
    }

    // More than the limit: a warning, 10000 slots, the newest frames kept.
    {
        LogCapture capture;
        playback.Init(20000);
        EXPECT_NE(std::string::npos, capture.Stop().find("Could not allocate requested frameCount for Animator "
                                                         "Recording. 10000 frames where allocated."));
    }
    EXPECT_EQ(10000, playback.GetFrameCount());
    // With a delta of 1 the time of a frame equals its mark. 10003 records in 10000 slots drop the
    // marks 0, 1 and 2, so the oldest frame left has mark 3 at time 3.
    for (int i = 0; i < 10003; ++i)
        playback.RecordFrame(1, MarkedMemory(float(i)).memory);
    EXPECT_EQ(3.0f, Mark(playback.PlayFrame(-5, frameTime, size)));
    EXPECT_EQ(3.0f, frameTime);
    EXPECT_EQ(10002.0f, Mark(playback.PlayFrame(1e9f, frameTime, size)));

    // Unbounded: every record appends.
    playback.Init(0);
    EXPECT_EQ(-1.0f, playback.StartTime()) << "nothing recorded since Init";
    for (int i = 0; i < 50; ++i)
        playback.RecordFrame(dt, MarkedMemory(float(i)).memory);
    EXPECT_EQ(50u, playback.GetFrames().size());
    // The times are summed step by step in floats, so after 50 records the last one is compared
    // with a tolerance.
    EXPECT_NEAR(49 * dt, playback.StopTime(), 1e-5f);
}

// Recording on after scrubbing back replaces the frames past the cursor, so
// the new frame is the newest one and can be played.
TEST(AvatarPlayback, AnUnboundedRecordingGoesOnFromTheCursor)
{
    AvatarPlayback playback(kMemAnimation);
    playback.Init(0);
    for (int i = 0; i < 5; ++i)
        playback.RecordFrame(1, MarkedMemory(float(i)).memory);
    float frameTime = 0;
    size_t size = 0;
    // Playing 1.5 selects the frame at 1 and leaves the cursor there, not at 1.5.
    EXPECT_EQ(1.0f, Mark(playback.PlayFrame(1.5f, frameTime, size)));
    // The new time counts from the cursor's frame: 1 + 0.5 = 1.5. The frames at 2, 3 and 4 are
    // dropped, so three frames remain.
    playback.RecordFrame(0.5f, MarkedMemory(100).memory);
    EXPECT_EQ((std::vector<float>{0, 1, 1.5f}), FrameTimes(playback));
    EXPECT_EQ(3u, playback.GetFrames().size());
    EXPECT_EQ(100.0f, Mark(playback.PlayFrame(10, frameTime, size)));
    EXPECT_EQ(1.5f, frameTime);
}

TEST(AvatarPlayback, AnotherDataSetDropsTheFrames)
{
    AvatarPlayback playback(kMemAnimation);
    playback.Init(4);
    playback.SyncDataSet(1);
    playback.RecordFrame(1, MarkedMemory(1).memory);
    // Syncing with the same number again keeps the frames; the change to 2 further down is what
    // clears them.
    playback.SyncDataSet(1);
    float frameTime = 0;
    size_t size = 0;
    EXPECT_EQ(1.0f, Mark(playback.PlayFrame(0, frameTime, size)));
    playback.SyncDataSet(2);
    EXPECT_EQ(nullptr, playback.PlayFrame(0, frameTime, size));
    EXPECT_EQ(-1.0f, playback.StartTime());
    EXPECT_EQ(4u, playback.GetFrames().size()) << "the ring keeps its slots";
    playback.RecordFrame(1, MarkedMemory(2).memory);
    EXPECT_EQ(2.0f, Mark(playback.PlayFrame(0, frameTime, size)));
    EXPECT_EQ(0.0f, frameTime) << "a new recording starts at 0";
}

TEST_F(Recorder, SnapshotsFlattenRestoreAndFailCleanly)
{
    Animator& animator = NewActor();
    Frame(0.1f);
    const Animator::KinemarDataSet& set = animator.GetEvaluationDataSet();
    kinemar::memory::KinemarAllocator heap(kMemAnimation);
    size_t size = 0;
    AvatarMemory* copy = CopyBlob(*set.m_AvatarMemory, heap, size);
    ASSERT_NE(nullptr, copy);
    // The snapshot is larger than the struct because the controller memory is stored behind it in
    // the same block.
    ASSERT_GT(size, sizeof(AvatarMemory));
    // The copy is self-contained: its controller memory lies inside it.
    const std::uint8_t* begin = reinterpret_cast<const std::uint8_t*>(copy);
    const std::uint8_t* controller = reinterpret_cast<const std::uint8_t*>(copy->m_ControllerMemory.Get());
    EXPECT_TRUE(controller > begin && controller < begin + size);
    EXPECT_EQ(set.m_AvatarMemory->m_ControllerMemory->m_StateMachineCount,
              copy->m_ControllerMemory->m_StateMachineCount);
    std::vector<std::uint8_t> again;
    WriteAvatarMemoryBlob(*copy, again);
    EXPECT_EQ(Bytes(copy, size), again) << "a flat block writes as itself";

    // Restoring into nothing: a new block of the snapshot's size.
    AvatarMemory* live = nullptr;
    size_t liveSize = 0;
    EXPECT_TRUE(RestoreAvatarMemorySnapshot(*copy, size, live, liveSize, heap));
    ASSERT_NE(nullptr, live);
    EXPECT_EQ(size, liveSize);
    // The two blocks lie at different addresses and still match byte for byte, so the links inside
    // a snapshot cannot be stored as absolute addresses.
    EXPECT_EQ(Bytes(copy, size), Bytes(live, liveSize));

    // A failed reallocation leaves no memory and no size behind.
    BudgetAllocator none(0);
    // A live size that differs from the snapshot's keeps the restore from reusing the block. It
    // has to allocate, and the empty budget refuses.
    size_t smaller = size - 16;
    EXPECT_FALSE(RestoreAvatarMemorySnapshot(*copy, size, live, smaller, none));
    EXPECT_EQ(nullptr, live);
    EXPECT_EQ(0u, smaller);

    // Flattening without a block keeps the graph as it was.
    AvatarMemory* graph = kinemar::animation::CreateAvatarMemory(nullptr, heap);
    size_t graphSize = 0;
    EXPECT_FALSE(FlattenAvatarMemory(graph, graphSize, none));
    EXPECT_NE(nullptr, graph);
    EXPECT_EQ(0u, graphSize);
    EXPECT_TRUE(FlattenAvatarMemory(graph, graphSize, heap));
    EXPECT_EQ(sizeof(AvatarMemory), graphSize);
    // After the successful flattening graph is a single block, as copy is, so one Deallocate frees
    // each. live needs none, since the failed restore left it null.
    heap.Deallocate(graph);
    heap.Deallocate(copy);
}

// A flattened Animator evaluates exactly as one that never was.
TEST_F(Recorder, RecordingFlattensTheLiveMemoryWhichEvaluatesAsBefore)
{
    Animator& recorded = NewActor("Recorded");
    // Taken now because the next NewActor points m_Bone at the twin's bone.
    Transform& recordedBone = *m_Bone;
    Animator& twin = NewActor("Twin");
    Transform& twinBone = *m_Bone;
    Frame(0.1f);
    // A blob size of 0 marks a memory that is not flat yet. StartRecording flattens it, after
    // which the size covers the struct and the controller memory.
    EXPECT_EQ(0u, recorded.GetEvaluationDataSet().m_AvatarMemoryBlobSize);
    recorded.StartRecording(0);
    EXPECT_EQ(Animator::kRecorderRecord, recorded.GetRecorderMode());
    EXPECT_GT(recorded.GetEvaluationDataSet().m_AvatarMemoryBlobSize, sizeof(AvatarMemory));
    for (int i = 0; i < 20; ++i)
    {
        // Both actors get the same triggers and values in the same frames, so the flat memory is
        // the one difference between them. The triggers at 5 and 12 take the comparison through
        // the state changes, where interrupted or blended state lives in that memory.
        if (i == 5 || i == 12)
        {
            recorded.SetTrigger(int(Hash("Go")));
            twin.SetTrigger(int(Hash("Go")));
        }
        recorded.SetInteger(int(Hash("Count")), i);
        twin.SetInteger(int(Hash("Count")), i);
        Frame(0.05f);
        EXPECT_EQ(twinBone.GetLocalPosition(), recordedBone.GetLocalPosition()) << i;
    }
    EXPECT_EQ(20u, recorded.GetAvatarPlayback().GetFrames().size());
    // The first of the 20 frames lies at 0, so the last is at 19 steps, 0.95, not at 20.
    EXPECT_FLOAT_EQ(19 * 0.05f, recorded.GetRecorderStopTime());
    EXPECT_EQ(0.0f, recorded.GetRecorderStartTime());

    // Nothing to record from: an inactive Animator has no memory.
    Animator& idle = NewActor("Idle");
    idle.GetGameObject().Deactivate(kNormalDeactivate);
    idle.StartRecording(10);
    EXPECT_EQ(Animator::kRecorderOff, idle.GetRecorderMode());
}

TEST_F(Recorder, ModesAndPlaybackTimes)
{
    Animator& animator = NewActor();
    Frame(0.1f);
    EXPECT_EQ(-1.0f, animator.GetRecorderStartTime()) << "nothing recorded";
    // Playback starts even with an empty recorder; the time set afterwards is what falls back to
    // 0.
    animator.StartPlayback();
    animator.SetPlaybackTime(1);
    EXPECT_EQ(0.0f, animator.GetPlaybackTime()) << "an empty recorder zeroes the time";
    EXPECT_EQ(0.0f, animator.GetPlaybackDeltaTime());
    animator.StopPlayback();

    // Five frames of 0.1 in a ring of 3 lie at 0 to 0.4, and the last three stay, from 0.2 to 0.4.
    animator.StartRecording(3);
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    EXPECT_FLOAT_EQ(0.2f, animator.GetRecorderStartTime());
    EXPECT_FLOAT_EQ(0.4f, animator.GetRecorderStopTime());
    animator.StartPlayback();
    EXPECT_EQ(Animator::kRecorderRecord, animator.GetRecorderMode()) << "playback does not start while recording";
    EXPECT_EQ(-1.0f, animator.GetPlaybackTime());
    animator.SetPlaybackTime(0.3f);
    EXPECT_EQ(0.0f, animator.GetPlaybackDeltaTime()) << "outside playback nothing is restored";
    animator.StopPlayback();
    EXPECT_EQ(Animator::kRecorderOff, animator.GetRecorderMode()) << "StopPlayback stops the recording too";

    // Stopping the recording kept its frames, so this playback has the range 0.2 to 0.4 to work
    // on.
    animator.StartPlayback();
    EXPECT_EQ(kGetSetRecorderActive, animator.SetFloat(int(Hash("Speed")), 1));
    struct Row
    {
        float time;
        float remainder;
    };
    // The remainder is the asked time minus the time of the restored frame: 0.35 - 0.3 = 0.05, 0.0
    // - 0.2 = -0.2 and 1.0 - 0.4 = 0.6. It is negative before the first frame, and the playback
    // time itself is not clamped.
    for (const Row& row : {Row{0.35f, 0.05f}, Row{0.0f, -0.2f}, Row{1.0f, 0.6f}})
    {
        animator.SetPlaybackTime(row.time);
        EXPECT_EQ(row.time, animator.GetPlaybackTime());
        EXPECT_NEAR(row.remainder, animator.GetPlaybackDeltaTime(), 1e-6f) << row.time;
    }
    animator.StartRecording(5);
    EXPECT_EQ(Animator::kRecorderPlayback, animator.GetRecorderMode()) << "recording does not start in playback";
    // StopRecording ends playback as well, just as StopPlayback ended the recording above.
    animator.StopRecording();
    EXPECT_EQ(Animator::kRecorderOff, animator.GetRecorderMode());
}

// Recording with speed -1 steps back one frame delta per frame, records
// nothing and refuses parameter sets.
TEST_F(Recorder, NegativeSpeedRunsTheRecordingBackwards)
{
    // Steps of 1/8 s add up exactly, so each step back lands on a frame.
    const float dt = 0.125f;
    Animator& animator = NewActor();
    Transform& bone = *m_Bone;
    Frame(dt);
    animator.StartRecording(0);
    std::vector<Vector3f> poses;
    // Pose i belongs to recorded frame i at time i * dt, because the Frame before StartRecording
    // is not recorded.
    for (int i = 0; i < 6; ++i)
    {
        Frame(dt);
        poses.push_back(bone.GetLocalPosition());
    }
    animator.SetSpeed(-1);
    // The refusal comes with the negative speed alone, before a frame has been stepped back.
    EXPECT_EQ(kGetSetRecorderActive, animator.SetFloat(int(Hash("Speed")), 1));
    // The cursor stands on the last record, frame 5 at 0.625. The first backward step therefore
    // lands on frame 4 at 0.5, and the fifth on frame 0.
    for (int back = 4; back >= 0; --back)
    {
        Frame(dt);
        EXPECT_EQ(dt * float(back), animator.GetAvatarPlayback().CursorTime());
        const Vector3f pose = bone.GetLocalPosition();
        EXPECT_NEAR(poses[size_t(back)].x, pose.x, 1e-6f) << back;
        EXPECT_NEAR(poses[size_t(back)].y, pose.y, 1e-6f) << back;
    }
    EXPECT_EQ(6u, animator.GetAvatarPlayback().GetFrames().size()) << "nothing recorded backwards";
    animator.SetSpeed(1);
    EXPECT_EQ(kGetSetSuccess, animator.SetFloat(int(Hash("Speed")), 1));
}

// Scrubbing a long recording restores the recorded bytes, in place.
TEST_F(Recorder, ScrubbingRestoresBitEqualMemoriesWithoutAllocating)
{
    Animator& animator = NewActor();
    Frame(0.1f);
    animator.StartRecording(0);
    for (int i = 0; i < 300; ++i)
    {
        // Triggers at 7, 47 and so on up to 287 make the snapshots cover both states and the
        // cross-fades, not one steady state.
        if (i % 40 == 7)
            animator.SetTrigger(int(Hash("Go")));
        animator.SetFloat(int(Hash("Speed")), float(i));
        Frame(1.0f / 60);
    }
    animator.StopRecording();
    animator.StartPlayback();
    const AvatarPlayback& playback = animator.GetAvatarPlayback();
    const Animator::KinemarDataSet& set = animator.GetEvaluationDataSet();
    // One scrub before the measuring starts, so that the block remembered next is the one playback
    // restores into.
    animator.SetPlaybackTime(0);
    const AvatarMemory* block = set.m_AvatarMemory;
    std::vector<int> order;
    // Mixes 43 frames forwards in steps of 7 with 60 backwards in steps of 5, so neither direction
    // nor neighbouring frames are favoured.
    for (int i = 0; i < 300; i += 7)
        order.push_back(i);
    for (int i = 299; i >= 0; i -= 5)
        order.push_back(i);

    MemoryManager& memory = GetMemoryManager();
    const int before = memory.GetAllocCount(kMemAnimation);
    // The allocation log is printed to stdout, so the capture has to begin before logging starts
    // and end after it stops.
    testing::internal::CaptureStdout();
    memory.StartLoggingAllocations(0);
    int mismatches = 0;
    for (int frame : order)
    {
        const AvatarFrame& recorded = playback.GetFrames()[size_t(frame)];
        animator.SetPlaybackTime(recorded.m_Time);
        // The size is compared before memcmp, so the bytes are read only when both blocks have the
        // recorded length. The whole expression is a bool and adds at most 1 per frame.
        mismatches += set.m_AvatarMemory != block || set.m_AvatarMemoryBlobSize != recorded.m_Size ||
                      std::memcmp(set.m_AvatarMemory, recorded.m_Memory, recorded.m_Size) != 0;
    }
    memory.StopLoggingAllocations();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, mismatches);
    EXPECT_EQ(std::string::npos, printed.find("Allocate (")) << printed.substr(0, 2000);
    // The count alone would miss an allocation that is freed again during the loop; the log
    // checked above shows those.
    EXPECT_EQ(before, memory.GetAllocCount(kMemAnimation));
}

TEST_F(Recorder, FramesOfAnotherBuildAndFramesWithoutControllerMemory)
{
    // A rebuild (another controller) leaves frames of another layout: they go.
    Animator& animator = NewActor();
    Frame(0.1f);
    animator.StartRecording(0);
    Frame(0.1f);
    Frame(0.1f);
    AnimatorController* first = m_Controller;
    // With null here, making "Other" builds a second controller, which the first Animator is then
    // given.
    m_Controller = nullptr;
    NewActor("Other");
    animator.SetRuntimeAnimatorController(m_Controller);
    animator.StopRecording();
    animator.StartPlayback();
    animator.SetPlaybackTime(0.1f);
    EXPECT_EQ(0.0f, animator.GetPlaybackTime());
    EXPECT_EQ(0.0f, animator.GetPlaybackDeltaTime());
    EXPECT_EQ(-1.0f, animator.GetRecorderStartTime()) << "the recording was cleared";
    EXPECT_TRUE(animator.IsInitialize());
    animator.StopPlayback();
    (void)first;

    // An avatar-only data set records and restores its memory alone.
    Tovix::GameObject& go = NewGameObject("NoController");
    Animator& bare = AddAnimator(go, nullptr);
    ASSERT_TRUE(bare.IsAvatarInitialize());
    bare.StartRecording(0);
    // Record is called directly, without a frame pass. The two frames lie at 0 and 0.1, so time
    // 0.15 restores the second and leaves a remainder of 0.05.
    bare.Record(0.1f);
    bare.Record(0.1f);
    bare.StopRecording();
    bare.StartPlayback();
    bare.SetPlaybackTime(0.15f);
    EXPECT_NEAR(0.05f, bare.GetPlaybackDeltaTime(), 1e-6f);
    EXPECT_FALSE(bare.IsInitialize());
    EXPECT_TRUE(bare.GetEvaluationDataSet().m_AvatarMemory->m_ControllerMemory.IsNull());
    EXPECT_EQ(sizeof(AvatarMemory), bare.GetEvaluationDataSet().m_AvatarMemoryBlobSize);
}
