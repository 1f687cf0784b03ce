#pragma once
// The engine's clock: frame time, fixed-step time, time scale, smoothed frame
// delta, frame counters and real time since start-up. The player loop calls
// Update once per frame, StepFixedTime until it answers false, and Sync to wait
// for a target frame rate. Real time comes from GetTimeSinceStartup (seconds,
// monotonic; tests replace its source). Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Interfaces/ITimeManager.h"

#include <iosfwd>

class TimeManager : public GlobalGameManager, public ITimeManager
{
    REGISTER_DERIVED_CLASS(TimeManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct TimeHolder
    {
        double m_CurFrameTime = 0.0;  // seconds
        double m_LastFrameTime = 0.0;
        float m_DeltaTime = 0.0f;
        float m_SmoothDeltaTime = 0.0f;
        float m_SmoothingWeight = 0.0f; // 0 right after a reset or pause
        float m_InvDeltaTime = 1.0f;
    };

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    virtual void Update();
    // True while another fixed step is owed this frame; the active clock is then the fixed one.
    bool StepFixedTime();
    // Waits so that frames start at most `targetFrameRate` times a second; 0 or less waits not.
    void Sync(float targetFrameRate);
    void ResetTime();
    // Marks the frame after a pause, whatever the argument.
    void SetPause(bool pause);
    void DidFinishLoadingLevel();

    void SetFixedDeltaTime(float seconds);   // clamped to 0.0001 ... 10
    void SetMaximumDeltaTime(float seconds); // never below the fixed timestep
    void SetTimeScale(float scale);          // 0 ... 100; other values are refused with an error
    void SetTime(double time);
    void SetDeltaTimeHack(float seconds);
    void SetCaptureFramerate(int rate) { m_CaptureFramerate = rate; }

    // Real seconds since the last reset. During a record-and-replay run the
    // value is written to the log, or read back from it.
    double GetRealtime();

    // The frame clock's record of the record-and-replay log. Reading replaces
    // the clock; a missing record fails the replay.
    void WriteLog(std::ostream& stream);
    void ReadLog(std::istream& stream);

    double GetCurTime() const override { return m_ActiveTime.m_CurFrameTime; }
    int GetFrameCount() const override { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    double GetFixedTime() const { return m_FixedTime.m_CurFrameTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    bool IsUsingFixedTimeStep() const { return m_IsInsideFixedTimestep; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.m_CurFrameTime + m_LevelLoadOffset; }
    double GetRealtimeStartOfFrame() const { return m_RealtimeStartOfFrame; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    double GetLastSyncEnd() const { return m_LastSyncEnd; }
    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }

    static float CalcInvDeltaTime(float deltaTime);

    // What a fresh manager holds: its fixed step, which is also its first
    // frame delta, and its largest frame delta.
    static constexpr float kDefaultFixedDeltaTime = 0.02f;
    static constexpr float kDefaultMaximumDeltaTime = 1.0f / 3.0f;

private:
    // The common end of every move of the frame clock.
    void FinishFrameTime(double newTime);
    void ClampStoredValues();

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrameAfterReset = true;
    bool m_FirstFrameAfterPause = true;
    bool m_FirstFixedFrameAfterReset = true;
    int m_FrameCount = 0;
    int m_RenderFrameCount = 0;
    int m_CaptureFramerate = 0;
    double m_ZeroTime = 0.0;
    double m_RealZeroTime = 0.0;
    double m_LevelLoadOffset = 0.0;
    double m_RealtimeStartOfFrame = 0.0;
    double m_LastReplayedFrameTime = 0.0; // of the replay's latest time record
    double m_UnscaledDeltaTime = 0.0;
    bool m_IsInsideFixedTimestep = false;
    float m_TimeScale = 1.0f;
    float m_MaximumTimestep = kDefaultMaximumDeltaTime;
    double m_LastSyncEnd = 0.0;
};

// The manager in the context's time slot.
TimeManager& GetTimeManager();
// The same, or null while the slot is empty.
TimeManager* GetTimeManagerPtr();

// The reproduction log's per-frame time step: while a run records, the
// manager's time goes to the log; while it replays, it comes from the log.
void ReadWriteReproductionTime();
