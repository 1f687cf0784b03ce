// Creation, the writing conventions, bulk data, the device hand-over between
// threads and shutdown of the client device.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/GfxCommandItems.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

namespace
{
// Atomic, because the thread that registers the factory need not be the one that calls it to make
// the device.
std::atomic<RealGfxDeviceFactory> gRealDeviceFactory{nullptr};
enum
{
    kStreamingChunk = 4096,
    kFlagThreaded = 1,
    kFlagForceRef = 2,
    kFlagDirect = 4,
    kFlagNoLocalWorker = 8,
    kFlagNoRenderThread = 16
};
}

void SetRealGfxDeviceFactory(RealGfxDeviceFactory factory)
{
    gRealDeviceFactory.store(factory);
}

RealGfxDeviceFactory GetRealGfxDeviceFactory()
{
    return gRealDeviceFactory.load();
}

// The direct flag is tested first and overrides the others: flags 6 give the real device with
// force-ref and no client. Flags 17 (threaded, but no render thread) are refused. When the worker
// cannot start, the threading mode returns to direct, the client is deleted and the result is
// null.
GfxDevice* CreateClientGfxDevice(int renderer, unsigned flags, size_t bufferSize, void* memory)
{
    const bool forceRef = (flags & kFlagForceRef) != 0;
    if (flags & kFlagDirect)
    {
        RealGfxDeviceFactory factory = GetRealGfxDeviceFactory();
        return factory ? factory(renderer, forceRef) : nullptr;
    }
    const bool threaded = (flags & kFlagThreaded) != 0;
    // A stream read by nobody would leave every reply (the capabilities
    // first of all) waiting for good: without a local worker, or threaded
    // without a render thread, no client is made.
    if ((flags & kFlagNoLocalWorker) != 0 || (threaded && (flags & kFlagNoRenderThread) != 0))
    {
        ErrorString("GfxDevice: a client device whose commands no thread of this process reads cannot be created");
        return nullptr;
    }
    printf_console("GfxDevice: creating device client; threaded=%i\n", int(threaded));
    // The mode is set before the client and its worker exist, so code that runs during their start
    // already finds it.
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
    const bool noLocalWorker = false;
    GfxDeviceClient* client = TOVIX_NEW_AS_ROOT(GfxDeviceClient(threaded, noLocalWorker, bufferSize ? bufferSize : size_t(kGfxClientDefaultBufferSize), memory),
                                                kMemGfxDevice, "GfxClientDevice", "");
    if (client->StartWorker(renderer, threaded, forceRef))
        return client;
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    TOVIX_DELETE(client, kMemGfxDevice);
    return nullptr;
}

// Builds one display-list context for the main stream and one for each recording level: a call
// depth of 1 gives two. Without threading, context 0 gets no stream, as calls go straight to the
// real device. A scissor state of -1 means not set yet.
GfxDeviceClient::GfxDeviceClient(bool threaded, bool noLocalWorker, size_t bufferSize, void* memory)
    : m_Worker(nullptr),
      m_RealDevice(nullptr),
      m_Threaded(threaded),
      m_Serialize(threaded),
      m_RecordDepth(0),
      m_MaxCallDepth(1),
      m_CommandQueue(nullptr),
      m_DisplayListStack(nullptr),
      m_CurrentDisplayList(nullptr),
      m_MatrixDirtyFlags(7),
      m_ScissorEnabled(-1),
      m_ThreadOwnershipCount(0),
      m_CurrentCPUFence(0),
      m_PresentFrameID(0),
      m_PresentPending(false),
      m_DynamicVBO(nullptr),
      m_Wireframe(false),
      m_SRGBWrite(false)
{
    for (int i = 0; i < 4; ++i)
        m_Viewport[i] = m_ScissorRect[i] = 0;
    m_DisplayListStack = new DisplayListContext[m_MaxCallDepth + 1];
    if (threaded)
    {
        if (memory != nullptr)
            m_DisplayListStack[0].commandQueue.CreateFromMemory(ThreadedStreamBuffer::kModeExternalRing, bufferSize, memory);
        else
            m_DisplayListStack[0].commandQueue.Create(ThreadedStreamBuffer::kModeThreaded, bufferSize);
        m_DynamicVBO = new ThreadedDynamicVBO(*this);
    }
    // Recordings have no reader while they are written, so their streams grow instead of waiting
    // for room as a ring would.
    for (int i = 1; i <= m_MaxCallDepth; ++i)
        m_DisplayListStack[i].commandQueue.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    m_CurrentDisplayList = &m_DisplayListStack[0];
    m_CommandQueue = &m_DisplayListStack[0].commandQueue;
    ResetMatrices();
    // The worker keeps the address of the main stream, so it is made after the stack of contexts.
    if (!noLocalWorker)
        m_Worker = new GfxDeviceWorker(4, m_CommandQueue);
    OnCreate();
    // The back buffers are records of the client's own, which commands can
    // carry like any surface; their null real surface means the real back
    // buffer.
    m_BackBufferColorRecord.backBuffer = true;
    m_BackBufferColorRecord.colorSurface = true;
    m_BackBufferDepthRecord.backBuffer = true;
    SetBackBufferColorSurface(&m_BackBufferColorRecord);
    SetBackBufferDepthSurface(&m_BackBufferDepthRecord);
}

// The device is stored first, because the hand-over that follows uses it. OnDeviceCreated then
// runs on this thread while it owns the device. Without threading the two ownership calls do
// nothing and the device is called directly.
bool GfxDeviceClient::StartWorker(int renderer, bool runThread, bool forceRef)
{
    if (m_Worker == nullptr)
        return false;
    GfxThreadableDevice* real = m_Worker->Startup(renderer, runThread, forceRef);
    if (real == nullptr)
        return false;
    SetRealGfxDevice(real);
    AcquireThreadOwnership();
    real->OnDeviceCreated(false);
    ReleaseThreadOwnership();
    return true;
}

// Copies the properties that getters report, so that they need no trip to the worker. Null selects
// OpenGL defaults.
void GfxDeviceClient::SetRealGfxDevice(GfxThreadableDevice* device)
{
    m_RealDevice = device;
    if (device == nullptr)
    {
        m_Renderer = kGfxRendererOpenGL;
        m_UsesOpenGLTextureCoords = true;
        m_UsesHalfTexelOffset = false;
        m_MaxBufferedFrames = 1;
        return;
    }
    m_Renderer = device->GetRenderer();
    m_UsesOpenGLTextureCoords = device->UsesOpenGLTextureCoords();
    m_UsesHalfTexelOffset = device->UsesHalfTexelOffset();
    m_MaxBufferedFrames = device->GetMaxBufferedFrames();
    m_FramebufferDepthFormat = device->GetFramebufferDepthFormat();
}

// Quit is sent just when a real device exists, since a client whose worker failed to start has
// nobody to answer. The wait keeps the streams alive while the render thread reads them, and the
// worker is deleted before the contexts because it points into them.
GfxDeviceClient::~GfxDeviceClient()
{
    if (m_Threaded && m_RealDevice != nullptr)
    {
        ThreadedStreamBuffer& main = m_DisplayListStack[0].commandQueue;
        WriteGfxItem(main, GfxCmdInt{kGfxCmd_Quit});
        main.WriteSubmitData();
        WaitForSignal();
    }
    m_CommandQueue = nullptr;
    // The worker deletes the real device; lists still held by the contexts go first.
    for (int i = 0; i <= m_MaxCallDepth; ++i)
        m_DisplayListStack[i].Reset();
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
    delete m_Worker;
    m_Worker = nullptr;
    delete[] m_DisplayListStack;
    m_RasterStateMap.clear();
    m_StencilStateMap.clear();
    m_DepthStateMap.clear();
    m_BlendStateMap.clear();
}

void GfxDeviceClient::SubmitCommands()
{
    m_CommandQueue->WriteSubmitData();
}

void GfxDeviceClient::WaitForSignal()
{
    if (m_Worker != nullptr)
        m_Worker->WaitForSignal();
}

// Must follow the command the bytes belong to. With the default 8 MiB stream the limit is 4 MiB: a
// block of 64 KB goes inline and one of 6 MiB is streamed in chunks of 4096 bytes. A recording
// takes any size in one piece, since no reader would free room for the next chunk.
void GfxDeviceClient::WriteBufferData(const void* data, int size)
{
    const bool recording = m_RecordDepth > 0;
    const int halfCapacity = int(m_CommandQueue->GetBufferSize() / 2);
    if (!recording && size > halfCapacity)
    {
        m_CommandQueue->WriteStreamingData(data, size_t(size), ThreadedStreamBuffer::kValueAlignment, kStreamingChunk);
        return;
    }
    // Publishes the command first, so the reader can work through what is pending while this block
    // is reserved and copied.
    SubmitCommands();
    // The length is rounded up to a multiple of 4, so 10 bytes occupy 12 and the next item starts
    // aligned.
    void* dest = m_CommandQueue->GetWriteDataPointer(AlignStreamPosition(size_t(size), 4), ThreadedStreamBuffer::kValueAlignment);
    if (dest != nullptr && size > 0)
        std::memcpy(dest, data, size_t(size));
    SubmitCommands();
}

// Calls nest: the first one moves the device, later ones raise the count. The worker lets go and
// signals before this thread takes the device, so the two never hold it together. Afterwards calls
// go straight to the real device, unless a recording is open and they still have to be written.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (m_ThreadOwnershipCount++ > 0)
        return;
    // Hand-over commands always go to the main stream, even during a recording.
    ThreadedStreamBuffer& main = m_DisplayListStack[0].commandQueue;
    WriteGfxItem(main, GfxCmdInt{kGfxCmd_ReleaseThreadOwnership});
    main.WriteSubmitData();
    WaitForSignal();
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    m_Serialize = m_RecordDepth > 0;
}

// Pairs with an earlier acquire. With a count of 2 the first release lowers it to 1 and returns;
// the second gives the device back. This thread lets go before the worker is told to take over,
// and the wait returns once the worker has answered.
void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (--m_ThreadOwnershipCount > 0)
        return;
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    ThreadedStreamBuffer& main = m_DisplayListStack[0].commandQueue;
    WriteGfxItem(main, GfxCmdInt{kGfxCmd_AcquireThreadOwnership});
    main.WriteSubmitData();
    WaitForSignal();
}

