#pragma once
// The recorder of an Animator: one flat copy of the avatar memory per
// recorded frame, in a ring of N slots (at most 10000) or, with a frame count
// of 0 or less, in a list that grows by one frame per record. Frames carry
// their recorder time (the first one 0, each next one its delta after the
// frame it follows), and playback picks the newest frame not later than the
// time asked for, clamped to the recording.
//
// A recording belongs to the data set it was made from: its frames are laid
// out with that data set's constants. The owner names its data set with every
// record and play; a different one drops the frames (see SyncDataSet).
//
// Main thread only; frames are copied while no evaluation job runs.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/kinemar/memory/KinemarAllocator.h"

namespace kinemar
{
namespace animation
{
struct AvatarMemory;
}
} // namespace kinemar

struct AvatarFrame
{
    kinemar::animation::AvatarMemory* m_Memory = nullptr; // flat copy, owned; null in an empty slot
    float m_Time = 0;
    size_t m_Size = 0; // bytes of m_Memory
};

class AvatarPlayback
{
public:
    // At most this many frames in a ring.
    static constexpr int kMaxFrameCount = 10000;

    explicit AvatarPlayback(const MemLabelId& label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Frees every frame; the vector becomes empty (its storage kept).
    void Clear();
    // Clears and starts a recording of `frameCount` slots (0 or less: unbounded).
    void Init(int frameCount);
    int NextIndex(int index) const;

    // Copies `memory` as the frame after the cursor, `deltaTime` after it.
    void RecordFrame(float deltaTime, const kinemar::animation::AvatarMemory& memory);
    // The frame to show for `time` (its size and time out), or null when
    // nothing is recorded; the cursor moves to it.
    const kinemar::animation::AvatarMemory* PlayFrame(float time, float& frameTime, size_t& size);

    // Times of the cursor, oldest and newest frame; -1 before anything was
    // recorded or played.
    float CursorTime() const;
    float StartTime() const;
    float StopTime() const;

    // Names the data set the next records and plays belong to; another one
    // than the recording's drops its frames (the slots stay), since they are
    // laid out for constants that are gone.
    void SyncDataSet(std::uint64_t dataSetSerial);

    int GetFrameCount() const { return m_FrameCount; }
    int GetStartIndex() const { return m_StartIndex; }
    int GetStopIndex() const { return m_StopIndex; }
    int GetCursorIndex() const { return m_CursorIndex; }
    const std::vector<AvatarFrame>& GetFrames() const { return m_Frames; }

private:
    void FreeFrame(AvatarFrame& frame);
    // The copy of the blob in `frame`, reusing its block when the size matches.
    void StoreBlob(AvatarFrame& frame);

    std::vector<AvatarFrame> m_Frames;
    int m_FrameCount = -1; // -1 never initialised, 0 unbounded, N a ring
    int m_StartIndex = -1;
    int m_StopIndex = -1;
    int m_CursorIndex = -1;
    std::uint64_t m_DataSetSerial = 0;
    kinemar::memory::KinemarAllocator m_Allocator;
    // The blob of the frame being recorded, kept for the next one.
    std::vector<std::uint8_t> m_Scratch;
};
