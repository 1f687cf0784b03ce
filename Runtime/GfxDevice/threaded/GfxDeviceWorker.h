#pragma once
// Owns the real device and runs, in order, the commands the client device
// writes. Normally on its own render thread; without one the client drives
// it from the main thread. Also carries the signals between the two threads.

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/PlatformSemaphore.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include "Runtime/GraphicsTypes/SkinMeshInfo.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

class GfxDevice;
class GfxThreadableDevice;
class Thread;
class ThreadedDisplayList;
class VBO;
struct ClientDeviceTimerQuery;

// The name of the render thread (Linux keeps 15 characters).
extern const char* const kGfxWorkerThreadName;

// Run on the render thread as it starts and right before it ends, so that
// libraries above this one (the frame profiler) can register the thread.
struct GfxWorkerThreadHooks
{
    void (*started)() = nullptr;
    void (*stopping)() = nullptr;
};
// Null removes them; the hooks are copied.
void SetGfxWorkerThreadHooks(const GfxWorkerThreadHooks* hooks);

class GfxDeviceWorker
{
public:
    enum EventType
    {
        kEventTypePresent = 0
    };

    GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* commandQueue);
    ~GfxDeviceWorker();

    // Creates the real device on this thread; with threaded, starts the
    // render thread and hands the device to it. Null when no device is made.
    GfxThreadableDevice* Startup(int renderer, bool threaded, bool forceRef);

    // Runs one command, waiting for its items.
    void RunCommand(ThreadedStreamBuffer& stream);
    // False at once when nothing is committed to read.
    bool RunCommandIfDataIsAvailable();
    void WaitForSignal();
    void WaitForEvent(EventType type);
    void WaitOnCPUFence(uint32_t fence);
    void GetLastFrameStats(GfxDeviceStats& stats);
    // Runs a list on the calling thread (no render thread).
    void CallImmediate(ThreadedDisplayList* list);
    // Direct mode: true when the list is the one run last, it sets pass state
    // only, and the device's pass state is still what that run left, so that
    // running it again would change nothing; such calls are counted.
    bool LeaveOutUnchangedReplay(const ThreadedDisplayList& list);
    uint32_t GetReplaysLeftOut() const { return m_ReplaysLeftOut; }
    // The bytes of a data(n) block: in place for an inline block, else
    // copied into the scratch array.
    const void* ReadBufferData(ThreadedStreamBuffer& stream, int size);

    bool IsThreaded() const { return m_Thread != nullptr; }
    int GetCallDepth() const { return m_CallDepth; }
    uint32_t GetCompletedFences() const { return m_CompletedFences.load(std::memory_order_acquire); }
    // For tests: the counter as if that many fences had run.
    void SetCompletedFences(uint32_t value) { m_CompletedFences.store(value, std::memory_order_release); }

    // Measured timer queries not resolved yet, oldest first (render thread only).
    size_t GetPendingTimerQueryCount() const { return m_PendingTimerQueries.size(); }

private:
    static void* RunGfxDeviceWorker(void* worker);
    // The commands of resources, read-backs, vertex buffers, skinning,
    // batching, timer queries and compute; false for a code it does not know.
    bool RunResourceCommand(int code, ThreadedStreamBuffer& stream);
    bool RunVertexBufferCommand(int code, ThreadedStreamBuffer& stream);
    bool RunComputeCommand(int code, ThreadedStreamBuffer& stream);
    // Resolves measured queries from the front while answers are there;
    // until the given record is resolved when one is given.
    void PollTimerQueries(uint32_t flags, ClientDeviceTimerQuery* until);
    void EndWorkerSkinning();
    void Signal() { m_WaitSemaphore.Signal(); }
    void ExecuteDisplayListEnd();
    // Notes whether the command is one that sets pass state only.
    void NoteReplayCommand(int code);
    void BeginDisplayList(ThreadedDisplayList* list);

    int m_CallDepth;
    int m_MaxCallDepth;
    Thread* m_Thread;
    ThreadedStreamBuffer* m_CurrentStream;
    ThreadedStreamBuffer* m_CommandQueue;
    ThreadedStreamBuffer* m_PlaybackStreams;
    ThreadedDisplayList** m_PlaybackDisplayLists;
    std::vector<uint8_t> m_TempBuffer;
    PlatformSemaphore m_EventSemaphore;
    PlatformSemaphore m_WaitSemaphore;
    std::atomic<uint32_t> m_CompletedFences;
    Mutex m_StatsMutex;
    GfxDeviceStats m_FrameStats;
    GfxThreadableDevice* m_Device;
    std::atomic<bool> m_Quit;
    int m_LastCommand;
    // The list run last by CallImmediate when it set pass state only (0:
    // none), and the device's pass state stamp after it.
    static constexpr size_t kReplayStampBytes = 512;
    uint64_t m_ReplaySerial = 0;
    bool m_ReplaySetsColour = false;
    size_t m_ReplayStampSize = 0;
    uint8_t m_ReplayStamp[kReplayStampBytes];
    uint32_t m_ReplaysLeftOut = 0;
    // While CallImmediate runs a list: what its commands were.
    bool m_RunStateOnly = false;
    bool m_RunSetsColour = false;
    // CPU skinning between 10046 and 10048; a deque, so the records the
    // running jobs point at never move.
    std::deque<SkinMeshInfo> m_ActiveSkins;
    std::vector<VBO*> m_MappedSkinVBOs;
    int m_SkinJobGroup;
    std::deque<ClientDeviceTimerQuery*> m_PendingTimerQueries;

    friend struct GfxWorkerCommands;
};

// The code of the command the worker ran last (for the not-handled message).
int GetGfxWorkerLastCommand();
