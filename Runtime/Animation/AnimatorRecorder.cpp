// Recording and playback of an Animator's evaluation. Recording copies the
// avatar memory after every retarget-IK-write pass (AnimatorUpdate.cpp);
// playback restores a recorded copy into the live memory, which the next
// FK-and-move pass advances by the remainder between the frame's time and
// the time asked for. The live memory is flattened first, so that restoring
// is one copy into the block already there.
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AvatarMemorySnapshot.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"

using namespace kinemar::animation;

void Animator::FlattenAvatarMemory()
{
    KinemarDataSet& set = m_EvaluationDataSet;
    ::FlattenAvatarMemory(set.m_AvatarMemory, set.m_AvatarMemoryBlobSize, m_Allocator);
}

void Animator::PrepareForPlayback()
{
    FlattenAvatarMemory();
}

void Animator::StartRecording(int frameCount)
{
    if (m_EvaluationDataSet.m_AvatarMemory == nullptr)
        return;
    FlattenAvatarMemory();
    if (m_RecorderMode == kRecorderPlayback)
        return;
    m_AvatarPlayback.Init(frameCount);
    m_AvatarPlayback.SyncDataSet(m_EvaluationDataSet.m_BuildSerial);
    m_RecorderMode = kRecorderRecord;
}

void Animator::StopRecording()
{
    m_RecorderMode = kRecorderOff;
}

void Animator::StartPlayback()
{
    if (m_RecorderMode != kRecorderRecord)
        m_RecorderMode = kRecorderPlayback;
}

void Animator::StopPlayback()
{
    m_RecorderMode = kRecorderOff;
}

float Animator::GetPlaybackTime() const
{
    return m_RecorderMode == kRecorderPlayback ? m_PlaybackTime : -1.0f;
}

void Animator::SetPlaybackTime(float time)
{
    if (m_RecorderMode == kRecorderPlayback)
        SetPlaybackTimeInternal(time);
}

float Animator::GetRecorderStartTime() const
{
    return m_AvatarPlayback.StartTime();
}

float Animator::GetRecorderStopTime() const
{
    return m_AvatarPlayback.StopTime();
}

void Animator::Record(float deltaTime)
{
    const AvatarMemory* memory = m_EvaluationDataSet.m_AvatarMemory;
    if (memory == nullptr)
        return;
    m_AvatarPlayback.SyncDataSet(m_EvaluationDataSet.m_BuildSerial);
    m_AvatarPlayback.RecordFrame(deltaTime, *memory);
}

void Animator::SetPlaybackTimeInternal(float time)
{
    KinemarDataSet& set = m_EvaluationDataSet;
    // Frames of an earlier build of the data set are dropped here: the jobs
    // would index them with the constants of this one.
    m_AvatarPlayback.SyncDataSet(set.m_BuildSerial);
    float frameTime = 0;
    size_t size = 0;
    const AvatarMemory* snapshot = m_AvatarPlayback.PlayFrame(time, frameTime, size);
    if (snapshot == nullptr)
    {
        m_PlaybackDeltaTime = 0;
        m_PlaybackTime = 0;
        return;
    }
    FlattenAvatarMemory();
    m_PlaybackTime = time;
    if (!RestoreAvatarMemorySnapshot(*snapshot, size, set.m_AvatarMemory, set.m_AvatarMemoryBlobSize, m_Allocator))
    {
        m_PlaybackDeltaTime = 0;
        m_PlaybackTime = 0;
        return;
    }
    m_PlaybackDeltaTime = time - frameTime;
}
