#pragma once
// Ties the frame profiler to the development-tool link: a tool's enable
// message (33) switches the profiler and makes that tool the target, every
// finished frame goes to the target as message 32 (at most 0x1FFFF words),
// and a snapshot request (40) from the target is answered with message 41.
// The most recently connected tool becomes the target. Main thread only.

#include <cstdint>

class ProfilerFrameData;

class ProfilerConnection
{
public:
    enum { kMaxFrameWords = 0x1FFFF };

    static void Initialize();
    static void Cleanup();
    static ProfilerConnection* Get() { return ms_Instance; }

    void PrepareConnections();
    void RemoveConnections();
    uint32_t GetTargetGuid() const { return m_ConnectedProfiler; }

    static void HandleConnectionMessage(uint32_t guid);
    static void EnableProfilerMessage(const void* data, uint32_t size, uint32_t guid);
    static void GetObjectMemoryProfile(const void* data, uint32_t size, uint32_t guid);
    static void HandleCaptureHeapshotMessage(const void* data, uint32_t size, uint32_t guid);

    // The profiler's frame sink.
    static void SendFrameDataToEditor(const ProfilerFrameData& frame);

    static constexpr uint32_t ms_EditorGuid = 0xFFFFFFFFu;

private:
    static ProfilerConnection* ms_Instance;
    uint32_t m_ConnectedProfiler = ms_EditorGuid;
};
