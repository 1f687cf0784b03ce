#include "Runtime/Input/TimeManager.h"

#include "PlatformDependent/Linux/TimeSinceStartup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

namespace
{
const float kDefaultFixedTimestep = TimeManager::kDefaultFixedDeltaTime;
const float kMinFixedTimestep = 0.0001f;
const float kMaxFixedTimestep = 10.0f;
const float kMinElapsed = 0.00001f;
const int kStoredMetaFlags = 2048;

void CopyTime(const TimeManager::TimeHolder& from, TimeManager::TimeHolder& to) { to = from; }
} // namespace

float TimeManager::CalcInvDeltaTime(float deltaTime)
{
    return deltaTime > 1e-5f ? 1.0f / deltaTime : 1.0f;
}

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    ResetTime();
    if (GetITimeManager() == nullptr)
        SetITimeManager(this);
}

TimeManager::~TimeManager()
{
    if (GetITimeManager() == this)
        SetITimeManager(nullptr);
}

void TimeManager::ResetTime()
{
    m_FixedTime.m_CurFrameTime = 0.0;
    m_FixedTime.m_LastFrameTime = 0.0;
    m_FixedTime.m_SmoothingWeight = 0.0f;
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
    m_FixedTime.m_InvDeltaTime = CalcInvDeltaTime(m_FixedTime.m_DeltaTime);

    m_DynamicTime = TimeHolder();
    m_DynamicTime.m_DeltaTime = kDefaultFixedTimestep;
    m_DynamicTime.m_SmoothDeltaTime = kDefaultFixedTimestep;
    m_DynamicTime.m_InvDeltaTime = CalcInvDeltaTime(kDefaultFixedTimestep);
    CopyTime(m_DynamicTime, m_ActiveTime);

    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_ZeroTime = GetTimeSinceStartup();
    m_RealZeroTime = m_ZeroTime;
    m_CaptureFramerate = 0;
    m_LevelLoadOffset = 0.0;
    m_RealtimeStartOfFrame = 0.0;
    m_LastReplayedFrameTime = 0.0;
    m_UnscaledDeltaTime = 0.0;
    m_IsInsideFixedTimestep = false;
}

void TimeManager::FinishFrameTime(double newTime)
{
    TimeHolder& time = m_DynamicTime;
    time.m_LastFrameTime = time.m_CurFrameTime;
    time.m_CurFrameTime = newTime;
    time.m_DeltaTime = float(time.m_CurFrameTime - time.m_LastFrameTime);
    time.m_InvDeltaTime = CalcInvDeltaTime(time.m_DeltaTime);
    time.m_SmoothingWeight = time.m_SmoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / time.m_SmoothingWeight;
    time.m_SmoothDeltaTime = (1.0f - k) * time.m_SmoothDeltaTime + k * time.m_DeltaTime;
    CopyTime(m_DynamicTime, m_ActiveTime);
    m_ZeroTime = GetTimeSinceStartup() - m_DynamicTime.m_CurFrameTime;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;
    const double current = m_DynamicTime.m_CurFrameTime;

    if (m_CaptureFramerate > 0)
    {
        FinishFrameTime(current + double((1.0f / float(m_CaptureFramerate)) * m_TimeScale));
        return;
    }
    // Time stands still on the first frame after a reset or level load.
    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }
    // The frame after a pause takes a nominal step instead of the paused time.
    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        FinishFrameTime(current + double(kDefaultFixedTimestep * m_TimeScale));
        m_DynamicTime.m_SmoothingWeight = 0.0f;
        m_ActiveTime.m_SmoothingWeight = 0.0f;
        return;
    }

    const double now = GetTimeSinceStartup();
    m_UnscaledDeltaTime = (now - m_RealZeroTime) - m_RealtimeStartOfFrame;
    m_RealtimeStartOfFrame = now - m_RealZeroTime;
    const double elapsed = (now - m_ZeroTime) - current;
    if (elapsed > double(m_MaximumTimestep))
        FinishFrameTime(current + double(m_MaximumTimestep * m_TimeScale));
    else if (elapsed < double(kMinElapsed))
        FinishFrameTime(current + double(kMinElapsed * m_TimeScale));
    else if (std::fabs(m_TimeScale - 1.0f) < 1e-6f)
        FinishFrameTime(now - m_ZeroTime); // unscaled: no rounding through a multiplication
    else
        FinishFrameTime(current + elapsed * double(m_TimeScale));
}

bool TimeManager::StepFixedTime()
{
    // A frame owes at most the largest frame step of fixed time: after a jump
    // of the frame clock (a stall at a high time scale, a replayed time) the
    // rest is dropped, so the steps of one frame stay bounded.
    if (m_DynamicTime.m_CurFrameTime - m_FixedTime.m_CurFrameTime > double(m_MaximumTimestep))
        m_FixedTime.m_CurFrameTime = m_DynamicTime.m_CurFrameTime - double(m_MaximumTimestep);
    // Nor ahead of the frame clock, which play never sets back: left ahead of
    // it, the fixed clock would run no step until the frame clock caught up.
    else if (m_FixedTime.m_CurFrameTime > m_DynamicTime.m_CurFrameTime)
        m_FixedTime.m_CurFrameTime = m_DynamicTime.m_CurFrameTime;
    const double next = m_FixedTime.m_CurFrameTime + double(m_FixedTime.m_DeltaTime);
    if (next <= m_DynamicTime.m_CurFrameTime || m_FirstFixedFrameAfterReset)
    {
        m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
        // The first step after a reset runs at the unchanged fixed time.
        if (!m_FirstFixedFrameAfterReset)
            m_FixedTime.m_CurFrameTime = next;
        CopyTime(m_FixedTime, m_ActiveTime);
        m_IsInsideFixedTimestep = true;
        m_FirstFixedFrameAfterReset = false;
        return true;
    }
    CopyTime(m_DynamicTime, m_ActiveTime);
    m_IsInsideFixedTimestep = false;
    return false;
}

void TimeManager::Sync(float targetFrameRate)
{
    const double now = GetTimeSinceStartup();
    if (targetFrameRate <= 0.0f)
    {
        m_LastSyncEnd = GetTimeSinceStartup();
        return;
    }
    if (std::fabs(float(now) - float(m_LastSyncEnd)) < 1e-6f && IsHumanControllingUs())
    {
        m_LastSyncEnd = GetTimeSinceStartup();
        return;
    }
    const double frame = 1.0 / double(targetFrameRate) - 0.0001;
    const double waited = now - m_LastSyncEnd;
    if (frame <= waited)
    {
        m_LastSyncEnd = GetTimeSinceStartup();
        return;
    }
    Thread::Sleep(frame - waited);

    // The sleep is coarse: spin out the rest, but give up on a clock that stands still.
    double reference = GetTimeSinceStartup();
    for (int reads = 1;; ++reads)
    {
        const double clock = GetTimeSinceStartup();
        if (clock - m_LastSyncEnd >= frame)
            break;
        if (reads % 1000 == 0)
        {
            if (clock == reference)
            {
                m_LastSyncEnd = GetTimeSinceStartup();
                return;
            }
            reference = clock;
        }
    }
    // An even cadence of frame starts, whatever the overshoot of this wait.
    m_LastSyncEnd += frame;
}

void TimeManager::SetPause(bool)
{
    m_FirstFrameAfterPause = true;
}

void TimeManager::DidFinishLoadingLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.m_CurFrameTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

void TimeManager::SetFixedDeltaTime(float seconds)
{
    if (std::isnan(seconds))
        return;
    seconds = std::clamp(seconds, kMinFixedTimestep, kMaxFixedTimestep);
    m_FixedTime.m_DeltaTime = seconds;
    m_FixedTime.m_SmoothDeltaTime = seconds;
    m_FixedTime.m_InvDeltaTime = CalcInvDeltaTime(seconds);
    m_MaximumTimestep = std::max(m_MaximumTimestep, seconds);
}

void TimeManager::SetMaximumDeltaTime(float seconds)
{
    if (std::isnan(seconds))
        return;
    m_MaximumTimestep = std::clamp(seconds, m_FixedTime.m_DeltaTime, kMaxFixedTimestep);
}

void TimeManager::SetTimeScale(float scale)
{
    if (scale >= 0.0f && scale <= 100.0f)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

void TimeManager::SetTime(double time)
{
    FinishFrameTime(time);
}

void TimeManager::SetDeltaTimeHack(float seconds)
{
    m_ActiveTime.m_DeltaTime = std::max(seconds, 1e-5f);
    m_ActiveTime.m_InvDeltaTime = CalcInvDeltaTime(m_ActiveTime.m_DeltaTime);
}

double TimeManager::GetRealtime()
{
    if (RunningReproduction() && GetReproduceVersion() <= 2)
        return m_RealtimeStartOfFrame; // those logs hold no real-time queries
    if (std::istream* in = GetReproduceInStream())
    {
        if (CheckReproduceTag("RealTime", *in))
        {
            // Real time since the start is never negative in a recording.
            double value = 0.0;
            ReadBigFloat(*in, value);
            if (in->fail() || value < 0.0)
                FailReproduction("Error reading reproduce log");
            return value;
        }
        ErrorString("Grabbing realtime but there are no realtime calls recorded");
        return m_RealtimeStartOfFrame;
    }
    double value = GetTimeSinceStartup() - m_RealZeroTime;
    if (std::ostream* out = GetReproduceOutStream())
    {
        *out << "RealTime ";
        WriteBigFloat(*out, value);
        *out << "\n";
        out->flush();
    }
    return value;
}

void TimeManager::WriteLog(std::ostream& stream)
{
    stream << "\nTime\n";
    WriteFloat(stream, m_DynamicTime.m_CurFrameTime);
    stream << ' ';
    WriteFloat(stream, m_DynamicTime.m_LastFrameTime);
    stream << ' ';
    WriteFloat(stream, m_DynamicTime.m_DeltaTime);
    stream << ' ';
    WriteFloat(stream, m_DynamicTime.m_SmoothDeltaTime);
    stream << ' ';
    WriteFloat(stream, m_DynamicTime.m_InvDeltaTime);
    stream << ' ';
    WriteFloat(stream, m_RealtimeStartOfFrame);
    stream << '\n';
    CopyTime(m_DynamicTime, m_ActiveTime);
}

void TimeManager::ReadLog(std::istream& stream)
{
    if (!CheckReproduceTag("Time", stream))
        FailReproduction("Error reading reproduce log");
    TimeHolder read = m_DynamicTime;
    double realtime = 0.0;
    ReadFloat(stream, read.m_CurFrameTime);
    ReadFloat(stream, read.m_LastFrameTime);
    ReadFloat(stream, read.m_DeltaTime);
    ReadFloat(stream, read.m_SmoothDeltaTime);
    ReadFloat(stream, read.m_InvDeltaTime);
    ReadFloat(stream, realtime);
    // A recording's frame clock never moves back (it is reset only at start-up;
    // the live clock's own step of this frame is not compared) and no recorded
    // step or clock is negative: a record that breaks this is damaged, and
    // replaying it would run another game.
    if (stream.fail() || read.m_CurFrameTime < m_LastReplayedFrameTime || read.m_LastFrameTime > read.m_CurFrameTime ||
        read.m_DeltaTime < 0.0f || read.m_SmoothDeltaTime < 0.0f || read.m_InvDeltaTime < 0.0f || realtime < 0.0)
        FailReproduction("Error reading reproduce log");
    m_DynamicTime = read;
    m_LastReplayedFrameTime = read.m_CurFrameTime;
    m_RealtimeStartOfFrame = realtime;
    CopyTime(m_DynamicTime, m_ActiveTime);
    // When the log ends, the live clock goes on from the replayed time.
    m_ZeroTime = GetTimeSinceStartup() - m_DynamicTime.m_CurFrameTime;
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_FixedTime.m_InvDeltaTime = CalcInvDeltaTime(m_FixedTime.m_DeltaTime);
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    ClampStoredValues();
}

// Stored values get the setters' limits; a value that is not a number takes
// the default. A fixed step of almost nothing, or a time scale of 1e30,
// would otherwise keep a frame from ever finishing.
void TimeManager::ClampStoredValues()
{
    float& fixed = m_FixedTime.m_DeltaTime;
    fixed = std::isnan(fixed) ? kDefaultFixedTimestep : std::clamp(fixed, kMinFixedTimestep, kMaxFixedTimestep);
    if (std::isnan(m_MaximumTimestep))
        m_MaximumTimestep = kDefaultMaximumDeltaTime;
    m_MaximumTimestep = std::clamp(m_MaximumTimestep, fixed, kMaxFixedTimestep);
    if (!(m_TimeScale >= 0.0f && m_TimeScale <= 100.0f))
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "Time.timeScale is out of range. Needs to be between 0 and 100. The stored %g is %s.",
                      double(m_TimeScale), std::isnan(m_TimeScale) ? "replaced by 1" : "clamped");
        ErrorString(message);
        m_TimeScale = std::isnan(m_TimeScale) ? 1.0f : std::clamp(m_TimeScale, 0.0f, 100.0f);
    }
}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep", kStoredMetaFlags);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kStoredMetaFlags);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kStoredMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)
IMPLEMENT_CLASS(TimeManager)

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetManagerFromContext(ManagerContext::kTimeManager));
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

void ReadWriteReproductionTime()
{
    if (!RunningReproduction())
        return;
    TimeManager* time = GetTimeManagerPtr();
    if (!time)
        return;
    if (std::istream* in = GetReproduceInStream())
        time->ReadLog(*in);
    else
        time->WriteLog(*GetReproduceOutStream());
}
