/*
 * Records an Animator's memory as flat blobs and finds the one to show for a given time. Start,
 * stop and cursor index the same frame vector: RecordFrame writes after the cursor, and PlayFrame
 * moves the cursor, so recording after a scrub continues from the frame shown. Init has to run
 * before the first record. Each blob is built in a shared scratch buffer and then copied into its
 * frame.
 */
#include "Runtime/Animation/AvatarPlayback.h"

#include <cstring>
#include "Runtime/Animation/AvatarMemorySnapshot.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"

using kinemar::animation::AvatarMemory;

AvatarPlayback::AvatarPlayback(const MemLabelId& label) : m_Allocator(label)
{
}

AvatarPlayback::~AvatarPlayback()
{
    Clear();
}

void AvatarPlayback::FreeFrame(AvatarFrame& frame)
{
    m_Allocator.Deallocate(frame.m_Memory);
    frame = AvatarFrame();
}

void AvatarPlayback::Clear()
{
    for (AvatarFrame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear();
}

void AvatarPlayback::Init(int frameCount)
{
    Clear();
    if (frameCount <= 0)
        m_FrameCount = 0;
    else
    {
        if (frameCount > kMaxFrameCount)
        {
            WarningString("Could not allocate requested frameCount for Animator Recording. 10000 frames where "
                          "allocated.");
            frameCount = kMaxFrameCount;
        }
        m_Frames.resize(size_t(frameCount));
        m_FrameCount = frameCount;
    }
    // A start of -1 marks an empty recording: the next frame goes to slot 0 with time 0, and
    // PlayFrame returns null.
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
}

int AvatarPlayback::NextIndex(int index) const
{
    // In a ring of 3, slot 2 is followed by 0. The starting value -1 leads to 0 in both modes.
    return m_FrameCount <= 0 ? index + 1 : (index + 1) % m_FrameCount;
}

void AvatarPlayback::SyncDataSet(std::uint64_t dataSetSerial)
{
    if (dataSetSerial == m_DataSetSerial)
        return;
    m_DataSetSerial = dataSetSerial;
    if (m_FrameCount == -1)
        return;
    for (AvatarFrame& frame : m_Frames)
        FreeFrame(frame);
    // A ring keeps its empty slots because RecordFrame indexes them without resizing; the growing
    // list starts again from nothing.
    if (m_FrameCount == 0)
        m_Frames.clear();
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
}

void AvatarPlayback::StoreBlob(AvatarFrame& frame)
{
    if (frame.m_Memory == nullptr || frame.m_Size != m_Scratch.size())
    {
        FreeFrame(frame);
        frame.m_Memory = static_cast<AvatarMemory*>(m_Allocator.Allocate(m_Scratch.size(), 16));
    }
    // A frame the allocator refused keeps no memory; playing it restores nothing.
    frame.m_Size = frame.m_Memory != nullptr ? m_Scratch.size() : 0;
    if (frame.m_Memory != nullptr)
        std::memcpy(static_cast<void*>(frame.m_Memory), m_Scratch.data(), m_Scratch.size());
}

void AvatarPlayback::RecordFrame(float deltaTime, const AvatarMemory& memory)
{
    if (m_FrameCount == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    // Has to be read before the cursor moves, since the delta counts from the frame being
    // followed.
    const float time = m_StartIndex == -1 ? 0.0f : deltaTime + m_Frames[size_t(m_CursorIndex)].m_Time;
    WriteAvatarMemoryBlob(memory, m_Scratch);

    const int slot = NextIndex(m_CursorIndex);
    m_CursorIndex = slot;
    // The oldest frame gives way when the ring is full. With 3 slots, the fourth record lands on
    // slot 0 and the start moves to 1. On the first record this moves the start from -1 to 0.
    if (slot == m_StartIndex || m_StartIndex == -1)
        m_StartIndex = NextIndex(m_StartIndex);
    m_StopIndex = slot;

    if (m_FrameCount == 0)
    {
        // After scrubbing back the frames past the cursor are given up: the
        // new one takes the next slot, so the newest frame is the last one.
        for (size_t i = size_t(slot); i < m_Frames.size(); ++i)
            FreeFrame(m_Frames[i]);
        m_Frames.resize(size_t(slot));
        m_Frames.emplace_back();
    }
    AvatarFrame& frame = m_Frames[size_t(slot)];
    StoreBlob(frame);
    // Set after StoreBlob, which may reset the whole frame.
    frame.m_Time = time;
}

const AvatarMemory* AvatarPlayback::PlayFrame(float time, float& frameTime, size_t& size)
{
    if (m_StartIndex == -1)
        return nullptr;
    // Starting with the oldest frame clamps early times. For frames at 0, 0.1 and 0.25, a time of
    // 0.2 picks 0.1, -1 picks 0 and 9 picks 0.25.
    int chosen = m_StartIndex;
    for (int index = m_StartIndex;; index = NextIndex(index))
    {
        if (m_Frames[size_t(index)].m_Time > time)
            break;
        chosen = index;
        if (index == m_StopIndex)
            break;
    }
    const AvatarFrame& frame = m_Frames[size_t(chosen)];
    frameTime = frame.m_Time;
    size = frame.m_Size;
    m_CursorIndex = chosen;
    return frame.m_Memory;
}

float AvatarPlayback::CursorTime() const
{
    return m_CursorIndex == -1 ? -1.0f : m_Frames[size_t(m_CursorIndex)].m_Time;
}

float AvatarPlayback::StartTime() const
{
    return m_CursorIndex == -1 ? -1.0f : m_Frames[size_t(m_StartIndex)].m_Time;
}

float AvatarPlayback::StopTime() const
{
    return m_CursorIndex == -1 ? -1.0f : m_Frames[size_t(m_StopIndex)].m_Time;
}
