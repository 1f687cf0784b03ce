#pragma once
// The process-wide profiler: the list of recorders, the per-frame decision
// whether a frame is profiled, activity switching, the two frame records used
// in turn, the log files, and the frame notices for the render thread and the
// job workers.
//
// Per frame, on the main thread: RecordPreviousFrame(kProfilerGame), then
// StartNewFrame(kProfilerGame), then gpu_time_sample(). A frame closed at the
// end of frame N is polled for GPU results at the end of N+1 and resolved,
// logged and sent at the end of N+2.
//
// Locks: the recorder-list lock is taken before the frame lock; the frame
// lock guards the two records and is held while a frame is logged or sent.
#include <cstdint>
#include <string>
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/ProfilerWords.h"
#include "Runtime/Threads/Mutex.h"
#include <pthread.h>

class File;
class ProfilerFrameData;
class TovixProfilerPerThread;
struct DebugStats;

class TovixProfiler
{
public:
    static void Initialize();
    static void Cleanup();
    static void CleanupGfx();
    static TovixProfiler* GetPtr() { return ms_Instance; }

    static bool StartNewFrame(ProfilerMode callerMode);
    static void RecordPreviousFrame(ProfilerMode callerMode);

    void BeginFrame();
    void EndFrame();
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return (m_RequestedMode & kProfilerEnabled) != 0; }
    // The mode asked for (the latched one, GetMode, follows at the next frame).
    ProfilerMode GetRequestedMode() const { return m_RequestedMode; }
    void SetIsActive(bool active);
    bool GetIsActive() const { return m_IsActive; }
    void StartProfilingMode(ProfilerMode mode);
    void EndProfilingMode(ProfilerMode mode);
    void ClearPendingFrames();

    void AddPerThreadProfiler(TovixProfilerPerThread* recorder);
    void RemovePerThreadProfiler(TovixProfilerPerThread* recorder);
    void GetDebugStats(DebugStats& stats);

    void SetActiveSeparateThread(bool active);
    void BeginFrameSeparateThread(ProfilerMode mode);
    void DisableSamplingSeparateThread();
    void EndFrameSeparateThread(uint32_t endValue);

    void SetLogPath(const std::string& path);
    const std::string& GetLogPath() const { return m_LogPath; }
    void SetBinaryLog(bool enabled) { m_BinaryLog = enabled; }
    bool GetBinaryLog() const { return m_BinaryLog; }
    void LogFrame(ProfilerFrameData& frame);
    int GetLoggedFrames() const { return m_LoggedFrames; }

    // The frame stream of a record: 1, the version, the body, the end marker.
    static void SerializeFrameData(const ProfilerFrameData& frame, ProfilerWordArray& words);
    // False (record unchanged) for a wrong version; false for a truncated
    // stream. Needs a recorder on the calling thread.
    static bool DeserializeFrameData(ProfilerFrameData& frame, const void* bytes, size_t byteLength);
    static void AddFramesFromFile(const std::string&) {}

    // Receives each finished frame before it is dropped (the profiler
    // connection's SendFrameDataToEditor; null for none). Called under the
    // frame lock.
    typedef void (*FrameSink)(const ProfilerFrameData& frame);
    static void SetFrameSink(FrameSink sink) { ms_FrameSink = sink; }

    ProfilerFrameData* GetCurrentFrameData() const { return m_CurrentFrame; }
    ProfilerFrameData* GetPreviousFrameData() const { return m_PreviousFrame; }
    ProfilerMode GetMode() const { return m_Mode; }
    int GetRecorderCount() const { return m_RecorderCount; }
    uint64_t GetActiveTimeNS() const { return m_ActiveTime; }

    // Made and destroyed only through Initialize and Cleanup.
    TovixProfiler();
    ~TovixProfiler();

private:

    // Runs fn on every recorder that is not a separate-thread recorder; the
    // caller holds the recorder-list lock.
    template <class Fn> void ForEachMainRecorder(Fn fn);
    void Notify(int kind, int32_t value);

    static TovixProfiler* ms_Instance;
    static FrameSink ms_FrameSink;

    bool m_ActiveThisFrame = false;
    bool m_FrameStarted = false;
    bool m_IsActive = false;
    int m_ActivityDepth = 0;
    ProfilerFrameData* m_CurrentFrame = nullptr;
    ProfilerFrameData* m_PreviousFrame = nullptr;
    ProfilerMode m_Mode = ProfilerMode(0);
    ProfilerMode m_RequestedMode = kProfilerGame;
    pthread_t m_MainThread;
    uint64_t m_FrameStart = 0;
    uint64_t m_ActiveTime = 0;
    uint64_t m_ActiveStart = 0;
    TovixProfilerPerThread* m_ListHead = nullptr;
    TovixProfilerPerThread* m_ListTail = nullptr;
    Mutex m_RecorderListLock;
    int m_RecorderCount = 0;
    Mutex m_FrameLock;
    int m_FrameIDCounter = 1;
    std::string m_LogPath;
    int m_LoggedFrames = 0;
    bool m_BinaryLog = false;
    File* m_TextLog = nullptr;
    File* m_DataLog = nullptr;
};

// "%.1f" frame rate rating of a root duration, as written into the text log.
const char* GetFramerateRating(float framesPerSecond);
