// Frames, presents, fences, statistics, profiler markers, immediate mode and
// display-list recording of the client device.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "External/tessaline/Runtime/ShaderProgram.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Utilities/LogAssert.h"

void GfxDeviceClient::SetMaxBufferedFrames(int bufferSize)
{
    m_MaxBufferedFrames = bufferSize;
    if (!m_Serialize)
        return m_RealDevice->SetMaxBufferedFrames(bufferSize);
    WriteCommand(kGfxCmd_SetMaxBufferedFrames);
    Write(GfxCmdInt{bufferSize});
}

void GfxDeviceClient::Clear(unsigned clearFlags, const float* color, float depth, int stencil)
{
    if (m_Stats.IsEnabled())
    {
        for (RenderSurfaceHandle& active : m_ActiveRenderColorSurfaces)
            if (active.IsValid() && (clearFlags & kGfxClearColor))
                static_cast<ClientDeviceRenderSurface*>(active.object)->usage = ClientDeviceRenderSurface::kCleared;
        if (m_ActiveRenderDepthSurface.IsValid() && (clearFlags & (kGfxClearDepth | kGfxClearStencil)))
            static_cast<ClientDeviceRenderSurface*>(m_ActiveRenderDepthSurface.object)->usage = ClientDeviceRenderSurface::kCleared;
    }
    if (!m_Serialize)
        return m_RealDevice->Clear(clearFlags, color, depth, stencil);
    GfxCmdClear item = {};
    item.flags = clearFlags;
    if (color != nullptr)
        std::memcpy(item.color, color, sizeof(item.color));
    item.depth = depth;
    item.stencil = stencil;
    WriteCommand(kGfxCmd_Clear);
    Write(item);
    SubmitCommands();
}

GfxPresentMode GfxDeviceClient::GetPresentMode()
{
    if (m_Threaded)
        return kPresentAfterDraw;
    return m_RealDevice->GetPresentMode();
}

static void WaitForPendingPresent(GfxDeviceWorker* worker, bool& pending)
{
    if (!pending || worker == nullptr)
        return;
    worker->WaitForEvent(GfxDeviceWorker::kEventTypePresent);
    pending = false;
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (!m_Serialize)
        return m_RealDevice->BeginFrame();
    WaitForPendingPresent(m_Worker, m_PresentPending);
    WriteCommand(kGfxCmd_BeginFrame);
}

void GfxDeviceClient::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (!m_Serialize)
        return m_RealDevice->EndFrame();
    WriteCommand(kGfxCmd_EndFrame);
}

void GfxDeviceClient::PresentFrame()
{
    PresentFrame(nullptr);
}

void GfxDeviceClient::PresentFrame(const ChannelAssigns* channels)
{
    m_BackBufferColorRecord.usage = ClientDeviceRenderSurface::kNothing;
    m_BackBufferDepthRecord.usage = ClientDeviceRenderSurface::kNothing;
    if (!m_Serialize)
        return channels ? m_RealDevice->PresentFrame(channels) : m_RealDevice->PresentFrame();
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentFrameID;
    GfxCmdPresentFrame item = {};
    item.signal = !wasPending;
    item.hasChannels = channels != nullptr;
    item.frameID = m_PresentFrameID;
    WriteCommand(kGfxCmd_PresentFrame);
    Write(item);
    if (channels != nullptr)
    {
        void* dest = m_CommandQueue->GetWriteDataPointer(sizeof(ChannelAssigns), 8);
        if (dest != nullptr)
            std::memcpy(dest, static_cast<const void*>(channels), sizeof(ChannelAssigns));
    }
    SubmitCommands();
}

bool GfxDeviceClient::IsValidState()
{
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    CommonReloadResources(1);
    const bool insideFrame = m_InsideFrame;
    if (insideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool valid = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (valid && insideFrame)
        BeginFrame();
    return valid;
}

void GfxDeviceClient::ResetDynamicResources()
{
    GetRealGfxDevice().ResetDynamicResources();
}

void GfxDeviceClient::FinishRendering()
{
    if (!m_Serialize)
        return m_RealDevice->FinishRendering();
    WriteCommand(kGfxCmd_FinishRendering);
    SubmitCommands();
    WaitForSignal();
}

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!ThreadedPath())
        return 0;
    WriteGfxItem(m_DisplayListStack[0].commandQueue, GfxCmdInt{kGfxCmd_InsertCPUFence});
    m_DisplayListStack[0].commandQueue.WriteSubmitData();
    return ++m_CurrentCPUFence;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    return m_Threaded ? m_CurrentCPUFence + 1 : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded || m_Worker == nullptr)
        return;
    if (int32_t(fence - m_CurrentCPUFence) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitOnCPUFence(fence);
}

void GfxDeviceClient::SetActiveContext(void* context)
{
    if (!m_Serialize)
        return m_RealDevice->SetActiveContext(context);
    WriteCommand(kGfxCmd_SetActiveContext);
    Write(GfxCmdRef{context});
    SubmitCommands();
    WaitForSignal();
}

void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetClientStats();
    if (!m_Serialize)
        return m_RealDevice->ResetFrameStats();
    WriteCommand(kGfxCmd_ResetFrameStats);
}

void GfxDeviceClient::BeginFrameStats()
{
    m_BackBufferColorRecord.usage = ClientDeviceRenderSurface::kNothing;
    m_BackBufferDepthRecord.usage = ClientDeviceRenderSurface::kNothing;
    m_Stats.BeginFrameStats();
    if (!m_Serialize)
        return m_RealDevice->BeginFrameStats();
    m_CommandQueue->ResetWriteWaitTime();
    WriteCommand(kGfxCmd_BeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
    m_Stats.EndClientFrameStats();
    if (!m_Serialize)
        return m_RealDevice->EndFrameStats();
    // The time blocked on a full ring is the render thread's, not ours.
    m_Stats.SubtractClientFrameTime(float(m_CommandQueue->GetWriteWaitTime()));
    WriteCommand(kGfxCmd_EndFrameStats);
}

void GfxDeviceClient::SaveDrawStats()
{
    m_SavedStats.CopyClientStats(m_Stats);
    if (!m_Serialize)
        return m_RealDevice->SaveDrawStats();
    WriteCommand(kGfxCmd_SaveDrawStats);
}

void GfxDeviceClient::RestoreDrawStats()
{
    m_Stats.CopyClientStats(m_SavedStats);
    if (!m_Serialize)
        return m_RealDevice->RestoreDrawStats();
    WriteCommand(kGfxCmd_RestoreDrawStats);
}

void GfxDeviceClient::SynchronizeStats()
{
    if (!ThreadedPath())
    {
        m_Stats.CopyAllDrawStats(m_RealDevice->GetFrameStats());
        return;
    }
    m_Worker->GetLastFrameStats(m_Stats);
    WriteGfxItem(m_DisplayListStack[0].commandQueue, GfxCmdInt{kGfxCmd_SynchronizeStats});
}

void GfxDeviceClient::BeginProfileEvent(const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->BeginProfileEvent(name);
    WriteCommand(kGfxCmd_BeginProfileEvent);
    Write(GfxCmdRef{name});
}

void GfxDeviceClient::EndProfileEvent()
{
    if (!m_Serialize)
        return m_RealDevice->EndProfileEvent();
    WriteCommand(kGfxCmd_EndProfileEvent);
}

void GfxDeviceClient::InsertCustomMarker(int eventId)
{
    if (!m_Serialize)
        return m_RealDevice->InsertCustomMarker(eventId);
    WriteCommand(kGfxCmd_InsertCustomMarker);
    Write(GfxCmdInt{eventId});
}

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateVertex(x, y, z);
    WriteCommand(kGfxCmd_ImmediateVertex);
    Write(GfxCmdImmediate3{x, y, z});
    SubmitCommands();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateNormal(x, y, z);
    WriteCommand(kGfxCmd_ImmediateNormal);
    Write(GfxCmdImmediate3{x, y, z});
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateColor(r, g, b, a);
    WriteCommand(kGfxCmd_ImmediateColor);
    Write(GfxCmdImmediate4{r, g, b, a});
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoordAll(x, y, z);
    WriteCommand(kGfxCmd_ImmediateTexCoordAll);
    Write(GfxCmdImmediate3{x, y, z});
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoord(unit, x, y, z);
    WriteCommand(kGfxCmd_ImmediateTexCoord);
    Write(GfxCmdImmediateTexCoord{unit, x, y, z});
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateBegin(type);
    WriteCommand(kGfxCmd_ImmediateBegin);
    Write(GfxCmdInt{type});
    SubmitCommands();
}

void GfxDeviceClient::ImmediateEnd()
{
    BeforeDrawCall(true);
    if (!m_Serialize)
        return m_RealDevice->ImmediateEnd();
    WriteCommand(kGfxCmd_ImmediateEnd);
    SubmitCommands();
}

bool GfxDeviceClient::BeginRecording()
{
    DisplayListContext& below = *m_CurrentDisplayList;
    ++m_RecordDepth;
    m_IsRecording = true;
    m_CurrentDisplayList = &m_DisplayListStack[m_RecordDepth];
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_CurrentDisplayList->shadersActive[i] = below.shadersActive[i];
    m_CurrentDisplayList->hasSetShaders = false;
    m_CommandQueue = &m_CurrentDisplayList->commandQueue;
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outDisplayList)
{
    DisplayListContext& context = *m_CurrentDisplayList;
    WriteCommand(kGfxCmd_DisplayListEnd);
    const bool failed = context.recordFailed;
    ThreadedDisplayList* list = new ThreadedDisplayList(context.commandQueue.GetBuffer(), context.commandQueue.GetCurrentSize(), context);
    context.Reset();
    --m_RecordDepth;
    m_IsRecording = m_RecordDepth != 0;
    m_Serialize = m_RecordDepth != 0 || (m_Threaded && m_ThreadOwnershipCount == 0);
    m_CurrentDisplayList = &m_DisplayListStack[m_RecordDepth];
    m_CommandQueue = &m_CurrentDisplayList->commandQueue;
    // The recorded work takes effect now too.
    list->Call();
    if (failed)
    {
        list->Release();
        list = nullptr;
    }
    if (outDisplayList != nullptr)
        *outDisplayList = list;
    else if (list != nullptr)
        list->Release();
    return !failed;
}

void GfxDeviceClient::CreateShaderParameters(Tessaline::SubProgram* program, Tessaline::FogMode fog)
{
    if (!ThreadedPath())
        return m_RealDevice->CreateShaderParameters(program, fog);
    ThreadedStreamBuffer& main = m_DisplayListStack[0].commandQueue;
    WriteGfxItem(main, GfxCmdInt{kGfxCmd_CreateShaderParameters});
    WriteGfxItem(main, GfxCmdCreateShaderParameters{program, fog});
    main.WriteSubmitData();
    WaitForSignal();
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    if (!ThreadedPath())
        return m_RealDevice->CreateGpuProgram(source, output);
    GpuProgram* result = nullptr;
    ThreadedStreamBuffer& main = m_DisplayListStack[0].commandQueue;
    WriteGfxItem(main, GfxCmdInt{kGfxCmd_CreateGpuProgram});
    WriteGfxItem(main, GfxCmdCreateGpuProgram{source.c_str(), &output, &result});
    main.WriteSubmitData();
    WaitForSignal();
    return result;
}
