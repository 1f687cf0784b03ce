// The worker's life: start-up on the creating thread, the render thread's
// loop, signals, fences, bulk data and display-list nesting.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PassStateStamp.h"
#include "Runtime/GfxDevice/threaded/GfxCommandItems.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Threads/Thread.h"

#include <cstring>

// Starts the real device, hands it to a render thread when asked, and keeps that thread running
// commands from m_CurrentStream until m_Quit is set. That stream is the command queue at call
// depth 0; a display list pushes a read-only playback stream over it, and the list's end command
// pops it again. Semaphores, a fence counter and a locked copy of the statistics carry results
// back to the other thread. Without a render thread, CallImmediate runs a list on the caller and
// records a stamp of the pass state, so that an identical rerun can be left out.
const char* const kGfxWorkerThreadName = "TovixGfxWorker";

namespace
{
enum
{
    kStreamingChunk = 4096
};

// Read once by the render thread as it starts, without a lock, so the hooks have to be set before
// Startup is called with threaded.
GfxWorkerThreadHooks s_ThreadHooks;
}

void SetGfxWorkerThreadHooks(const GfxWorkerThreadHooks* hooks)
{
    s_ThreadHooks = hooks != nullptr ? *hooks : GfxWorkerThreadHooks();
}

GfxDeviceWorker::GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* commandQueue)
    : m_CallDepth(0),
      m_MaxCallDepth(maxCallDepth),
      m_Thread(nullptr),
      m_CurrentStream(commandQueue),
      m_CommandQueue(commandQueue),
      m_PlaybackStreams(new ThreadedStreamBuffer[maxCallDepth]),
      m_PlaybackDisplayLists(new ThreadedDisplayList*[maxCallDepth]()),
      m_CompletedFences(0),
      m_Device(nullptr),
      m_Quit(false),
      m_LastCommand(0),
      m_SkinJobGroup(-1)
{
    m_EventSemaphore.Create();
    m_WaitSemaphore.Create();
    m_FrameStats.ResetFrame();
}

// The thread is joined before anything it uses goes away. Its loop ends once kGfxCmd_Quit has run,
// so that command has to be in the stream before the worker is deleted, or the join waits on.
GfxDeviceWorker::~GfxDeviceWorker()
{
    EndWorkerSkinning();
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(false);
        delete m_Thread;
        m_Thread = nullptr;
        // The render thread gave the device up as it left.
        if (m_Device != nullptr)
            m_Device->AcquireThreadOwnership();
    }
    SetRealGfxDeviceThreadOwnership();
    if (m_Device != nullptr)
        DestroyRealGfxDevice();
    delete[] m_PlaybackStreams;
    delete[] m_PlaybackDisplayLists;
    m_WaitSemaphore.Destroy();
    m_EventSemaphore.Destroy();
}

GfxThreadableDevice* GfxDeviceWorker::Startup(int renderer, bool threaded, bool forceRef)
{
    RealGfxDeviceFactory factory = GetRealGfxDeviceFactory();
    GfxDevice* device = factory ? factory(renderer, forceRef) : nullptr;
    if (device == nullptr)
        return nullptr;
    if (!device->IsThreadable())
    {
        delete device;
        return nullptr;
    }
    m_Device = static_cast<GfxThreadableDevice*>(device);
    ::SetRealGfxDevice(m_Device);
    if (!threaded)
        return m_Device;
    m_Thread = new Thread();
    m_Thread->SetName(kGfxWorkerThreadName);
    // Given up before Run, because the new thread takes ownership as its first step and two
    // threads must not hold the device at once.
    m_Device->ReleaseThreadOwnership();
    m_Thread->Run(RunGfxDeviceWorker, this, 0, -1);
    m_Thread->SetPriority(kNormalPriority);
    return m_Device;
}

void* GfxDeviceWorker::RunGfxDeviceWorker(void* data)
{
    GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(data);
    worker.m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    // Copied once: the hooks may change while the thread runs.
    const GfxWorkerThreadHooks hooks = s_ThreadHooks;
    if (hooks.started != nullptr)
        hooks.started();
    worker.m_Device->OnDeviceCreated(true);
    // m_CurrentStream is looked up anew for each command, since the one just run may have entered
    // or left a display list.
    while (!worker.m_Quit.load(std::memory_order_acquire))
        worker.RunCommand(*worker.m_CurrentStream);
    worker.m_Device->ReleaseThreadOwnership();
    if (hooks.stopping != nullptr)
        hooks.stopping();
    return nullptr;
}

bool GfxDeviceWorker::RunCommandIfDataIsAvailable()
{
    if (!m_CurrentStream->HasDataToRead())
        return false;
    RunCommand(*m_CurrentStream);
    return true;
}

// One Signal lets one wait through, so a caller waits exactly once for each signalling command it
// wrote; a skipped wait would make a later one return too early.
void GfxDeviceWorker::WaitForSignal()
{
    m_WaitSemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitForEvent(EventType type)
{
    if (type == kEventTypePresent)
        m_EventSemaphore.WaitForSignal();
}

// Polls until the counter reaches the fence. With fence 2 and counter 0xFFFFFFFE the difference is
// 4, so it waits; with fence 5 and counter 7 it is -2 and it returns.
void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    // The signed difference stays right across the 32-bit wrap.
    while (int32_t(fence - m_CompletedFences.load(std::memory_order_acquire)) > 0)
        Thread::Sleep(0.001);
}

void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& stats)
{
    Mutex::AutoLock lock(m_StatsMutex);
    stats.CopyAllDrawStats(m_FrameStats);
}

// Outside display lists, a block over half the ring is copied out in pieces: with a ring of 1000
// bytes, 501 is copied and 500 is read in place. The result holds only until the next use of
// m_TempBuffer or the next release.
const void* GfxDeviceWorker::ReadBufferData(ThreadedStreamBuffer& stream, int size)
{
    if (size < 0)
        size = 0;
    if (m_CallDepth == 0 && size > int(stream.GetBufferSize() / 2))
    {
        m_TempBuffer.resize(size_t(size));
        stream.ReadStreamingData(m_TempBuffer.data(), size_t(size), ThreadedStreamBuffer::kValueAlignment, kStreamingChunk);
        return m_TempBuffer.data();
    }
    // Give back what was read so far; the block itself stays ours until the
    // command has used it and releases.
    stream.ReadReleaseData();
    return stream.GetReadDataPointer(AlignStreamPosition(size_t(size), 4), ThreadedStreamBuffer::kValueAlignment);
}

// Takes over one reference to the list, given back by ExecuteDisplayListEnd or at once when the
// list is refused. The reference keeps the command bytes alive while the playback stream points at
// them.
void GfxDeviceWorker::BeginDisplayList(ThreadedDisplayList* list)
{
    if (m_CallDepth >= m_MaxCallDepth)
    {
        // Deeper than the levels there are: the list is not run.
        list->Release();
        return;
    }
    m_PlaybackDisplayLists[m_CallDepth] = list;
    const std::vector<uint8_t>& commands = list->GetCommands();
    m_PlaybackStreams[m_CallDepth].CreateReadOnly(commands.data(), commands.size());
    m_CurrentStream = &m_PlaybackStreams[m_CallDepth];
    ++m_CallDepth;
}

void GfxDeviceWorker::ExecuteDisplayListEnd()
{
    if (m_CallDepth <= 0)
        return;
    --m_CallDepth;
    ThreadedDisplayList* list = m_PlaybackDisplayLists[m_CallDepth];
    m_PlaybackDisplayLists[m_CallDepth] = nullptr;
    m_CurrentStream = m_CallDepth == 0 ? m_CommandQueue : &m_PlaybackStreams[m_CallDepth - 1];
    // Released last, when m_CurrentStream no longer points at the list's bytes, as this may be the
    // final reference.
    if (list != nullptr)
        list->Release();
}

void GfxDeviceWorker::CallImmediate(ThreadedDisplayList* list)
{
    const uint64_t serial = list->GetSerial();
    // Balances the release done by the list's end command, so the caller's own reference is
    // untouched.
    list->AddRef();
    const int startDepth = m_CallDepth;
    ThreadedStreamBuffer* previous = m_CurrentStream;
    m_RunStateOnly = true;
    m_RunSetsColour = false;
    BeginDisplayList(list);
    while (m_CallDepth > startDepth)
        RunCommand(*m_CurrentStream);
    m_CurrentStream = previous;
    // Cleared first, so a list that does more than set pass state leaves nothing for
    // LeaveOutUnchangedReplay to match. A stamp size of 0 has the same result.
    m_ReplaySerial = 0;
    if (m_RunStateOnly && startDepth == 0)
    {
        m_ReplayStampSize = GetPassStateStamp(*m_Device, m_ReplayStamp, kReplayStampBytes, m_RunSetsColour);
        m_ReplaySetsColour = m_RunSetsColour;
        m_ReplaySerial = m_ReplayStampSize != 0 ? serial : 0;
    }
}

bool GfxDeviceWorker::LeaveOutUnchangedReplay(const ThreadedDisplayList& list)
{
    if (m_ReplaySerial == 0 || list.GetSerial() != m_ReplaySerial || m_CallDepth != 0)
        return false;
    uint8_t now[kReplayStampBytes];
    const size_t size = GetPassStateStamp(*m_Device, now, kReplayStampBytes, m_ReplaySetsColour);
    if (size != m_ReplayStampSize || std::memcmp(now, m_ReplayStamp, size) != 0)
        return false;
    ++m_ReplaysLeftOut;
    return true;
}

void GfxDeviceWorker::NoteReplayCommand(int code)
{
    switch (code)
    {
        case kGfxCmd_SetBlendState:
        case kGfxCmd_SetDepthState:
        case kGfxCmd_SetStencilState:
        case kGfxCmd_SetRasterState:
        case kGfxCmd_SetFFLighting:
        case kGfxCmd_SetMaterial:
        case kGfxCmd_EnableFog:
        case kGfxCmd_DisableFog:
        case kGfxCmd_SetShaders:
        case kGfxCmd_DisplayListEnd:
            break;
        case kGfxCmd_SetColor:
            m_RunSetsColour = true;
            break;
        // Codes not named above disqualify the list, nested list calls included. A new command
        // therefore costs a rerun until it is listed, not a wrongly skipped one.
        default:
            m_RunStateOnly = false;
            break;
    }
}
