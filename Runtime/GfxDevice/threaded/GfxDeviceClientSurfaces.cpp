// Render surfaces and render targets of the client device, with the
// bookkeeping that warns when a tiled GPU would reload a render texture that
// nobody cleared or discarded.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxResourceCommandItems.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <string>

namespace
{
// Handles that callers hold point at client records, not at the real device's surfaces, and this
// cast is unchecked. Passing a handle that came from m_RealDevice would read foreign memory as a
// record. An empty handle gives null, which callers test for.
ClientDeviceRenderSurface* Record(RenderSurfaceHandle handle)
{
    return static_cast<ClientDeviceRenderSurface*>(handle.object);
}

// Empty handles are ignored, so unused target slots can be passed without a check.
void SetUsage(RenderSurfaceHandle handle, int usage)
{
    if (ClientDeviceRenderSurface* record = Record(handle))
        record->usage = usage;
}

ClientDeviceRenderSurface* NewRecord(TextureID textureID, int width, int height)
{
    ClientDeviceRenderSurface* record = new ClientDeviceRenderSurface();
    record->textureID = textureID;
    record->width = width;
    record->height = height;
    record->samples = 1;
    return record;
}

const char* const kNoProfilerContext = "<run with profiler for info>";

// Where the warning was caused: the calling thread's open samples three, two
// and one levels outside the innermost, outermost first.
std::string ProfilerContext()
{
    std::string text;
    // Without a profiler on this thread the text stays empty and the placeholder is returned.
    if (TovixProfilerPerThread* profiler = TovixProfilerPerThread::GetCurrent())
        for (int depth = 3; depth >= 1; --depth)
        {
            const ProfilerSample* sample = profiler->GetActiveSample(depth);
            // A missing or unnamed level is left out rather than ending the walk. With "Camera" at
            // depth 3, nothing at 2 and "Blur" at 1, the result is "Camera/Blur".
            if (sample == nullptr || sample->information == nullptr || sample->information->name == nullptr)
                continue;
            if (!text.empty())
                text += '/';
            text += sample->information->name;
        }
    return text.empty() ? kNoProfilerContext : text;
}
}

// Gives an empty handle both for an empty input and for a record whose internalHandle is still
// null. In this code it is reached only when m_Serialize is false; the serialized paths put the
// record pointer in the command instead.
RenderSurfaceHandle GfxDeviceClient::RealSurface(RenderSurfaceHandle record)
{
    return RenderSurfaceHandle(record.IsValid() ? Record(record)->internalHandle : nullptr);
}

// An empty color handle stands for the back buffer, so the real device is handed its own back
// buffer surface in that case.
RenderSurfaceHandle GfxDeviceClient::RealColorOrBackBuffer(RenderSurfaceHandle record) const
{
    RenderSurfaceHandle real = RealSurface(record);
    return real.IsValid() ? real : m_RealDevice->GetBackBufferColorSurface();
}

RenderSurfaceHandle GfxDeviceClient::RealDepthOrBackBuffer(RenderSurfaceHandle record) const
{
    RenderSurfaceHandle real = RealSurface(record);
    return real.IsValid() ? real : m_RealDevice->GetBackBufferDepthSurface();
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                              TextureDimension dim, RenderTextureFormat format, uint32_t createFlags)
{
    ClientDeviceRenderSurface* record = NewRecord(textureID, width, height);
    record->colorSurface = true;
    if (!m_Serialize)
    {
        record->internalHandle = m_RealDevice->CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, createFlags).object;
        return RenderSurfaceHandle(record);
    }
    // The record is returned before this method has set its internalHandle. Later commands carry
    // the record pointer rather than the real handle, so the caller can use the surface in further
    // calls straight away.
    FailRecording();
    WriteCommand(kGfxCmd_CreateRenderColorSurface);
    // The reader has to consume the items in the order written: the record reference first, then
    // the creation parameters.
    Write(GfxCmdRef{record});
    Write(GfxCmdCreateColorSurface{textureID, width, height, samples, depth, int32_t(dim), int32_t(format), createFlags});
    return RenderSurfaceHandle(record);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                              TextureDimension dim, DepthBufferFormat depthFormat, uint32_t createFlags)
{
    ClientDeviceRenderSurface* record = NewRecord(textureID, width, height);
    // Kept on the record because BeforeDrawCall uses it: a depth surface with format 0 is never
    // reported.
    record->depthFormat = depthFormat;
    if (!m_Serialize)
    {
        record->internalHandle = m_RealDevice->CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat, createFlags).object;
        return RenderSurfaceHandle(record);
    }
    FailRecording();
    WriteCommand(kGfxCmd_CreateRenderDepthSurface);
    Write(GfxCmdRef{record});
    Write(GfxCmdCreateDepthSurface{textureID, width, height, samples, int32_t(dim), int32_t(depthFormat), createFlags});
    return RenderSurfaceHandle(record);
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    ClientDeviceRenderSurface* record = Record(rs);
    // The caller's handle is emptied in every case, so the pointer must be copied out first.
    rs = RenderSurfaceHandle();
    if (record == nullptr)
        return;
    // A destroyed target is no longer active.
    for (RenderSurfaceHandle& active : m_ActiveRenderColorSurfaces)
        if (active.object == record)
            active = RenderSurfaceHandle();
    if (m_ActiveRenderDepthSurface.object == record)
        m_ActiveRenderDepthSurface = RenderSurfaceHandle();
    if (!m_Serialize)
    {
        RenderSurfaceHandle real(record->internalHandle);
        if (real.IsValid())
            m_RealDevice->DestroyRenderSurface(real);
        delete record;
        return;
    }
    // The record is not deleted on this path, since the command just being queued, and possibly
    // earlier ones, still refer to it by pointer.
    FailRecording();
    WriteCommand(kGfxCmd_DestroyRenderSurface);
    Write(GfxCmdRef{record});
    SubmitCommands();
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& rs)
{
    if (!rs.IsValid())
        return;
    // The client's bookkeeping changes at once in both modes, even if the command itself is still
    // waiting in the queue. The next draw to this surface then raises no warning.
    SetUsage(rs, ClientDeviceRenderSurface::kNothing);
    if (!m_Serialize)
    {
        RenderSurfaceHandle real = RealSurface(rs);
        if (real.IsValid())
            m_RealDevice->DiscardContents(real);
        return;
    }
    WriteCommand(kGfxCmd_DiscardContents);
    Write(GfxCmdRef{rs.object});
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face)
{
    SetRenderTargets(count, colorHandles, depthHandle, mipLevel, face, 0);
}

// Marks surfaces that are about to lose their slot while holding drawn contents. For example, A is
// drawn to and then B replaces it: A goes from kDrawn to kUnboundWithContents, and if A is bound
// again and drawn to without a discard, BeforeDrawCall reports it. Surfaces at kNothing stay
// there, as they have nothing worth reloading.
void GfxDeviceClient::BeforeRenderTargetChange(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth)
{
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
    {
        ClientDeviceRenderSurface* active = Record(m_ActiveRenderColorSurfaces[i]);
        // A surface that keeps its slot is not being unbound, so its usage is left alone.
        if (i < count && colors[i].object == active)
            continue;
        if (active != nullptr && active->usage != ClientDeviceRenderSurface::kNothing)
            active->usage = ClientDeviceRenderSurface::kUnboundWithContents;
    }
    ClientDeviceRenderSurface* activeDepth = Record(m_ActiveRenderDepthSurface);
    if (activeDepth != nullptr && depth.object != activeDepth && activeDepth->usage != ClientDeviceRenderSurface::kNothing)
        activeDepth->usage = ClientDeviceRenderSurface::kUnboundWithContents;
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face,
                                       uint32_t flags)
{
    // Checked before any state changes, because count indexes fixed-size arrays below. A rejected
    // call leaves the active targets as they were and writes no command.
    if (count < 0 || count > kMaxSupportedRenderTargets)
    {
        ErrorString(Format("SetRenderTargets: %d color targets given, at most %d are supported", count, int(kMaxSupportedRenderTargets)).c_str());
        return;
    }
    // Must run before the loop below overwrites the active slots, since it compares the old
    // targets with the new ones.
    if (m_Stats.IsEnabled())
        BeforeRenderTargetChange(count, colorHandles, depthHandle);
    // Slots past count are emptied, so going from two colors to one leaves no stale surface in
    // slot 1.
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveRenderColorSurfaces[i] = i < count ? colorHandles[i] : RenderSurfaceHandle();
    m_ActiveRenderDepthSurface = depthHandle;

    const ClientDeviceRenderSurface* color = count > 0 ? Record(colorHandles[0]) : nullptr;
    const ClientDeviceRenderSurface* depth = Record(depthHandle);
    // Only the first color is compared with the depth surface, and back buffer colors are exempt.
    // A mismatch is logged and the targets are still set.
    if (color != nullptr && !color->backBuffer && depth != nullptr && (color->width != depth->width || color->height != depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");

    if (!m_Serialize)
    {
        RenderSurfaceHandle real[kMaxSupportedRenderTargets];
        for (int i = 0; i < count; ++i)
            real[i] = RealColorOrBackBuffer(colorHandles[i]);
        return m_RealDevice->SetRenderTargets(count, real, RealDepthOrBackBuffer(depthHandle), mipLevel, face, flags);
    }
    // Zero-initialized so that color entries past count are null in the command.
    GfxCmdSetRenderTargets item = {};
    for (int i = 0; i < count; ++i)
        item.colors[i] = colorHandles[i].object;
    item.depth = depthHandle.object;
    item.count = count;
    item.mipLevel = mipLevel;
    item.face = int32_t(face);
    // The command id tells the reader whether a flags value follows the item. With flags 0 nothing
    // is appended; with flags 2 the other id is used and one GfxCmdUInt comes after the item. Id
    // and trailing data must stay in step, or the reader would misread what follows.
    WriteCommand(flags != 0 ? kGfxCmd_SetRenderTargetsWithFlags : kGfxCmd_SetRenderTargets);
    Write(item);
    if (flags != 0)
        Write(GfxCmdUInt{flags});
    SubmitCommands();
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveColorSurface(RealSurface(srcHandle), RealSurface(dstHandle));
    // Source goes first, as two separate references, while ResolveDepthIntoTexture packs both into
    // one pair. The reading side has to match each layout.
    WriteCommand(kGfxCmd_ResolveColorSurface);
    Write(GfxCmdRef{srcHandle.object});
    Write(GfxCmdRef{dstHandle.object});
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveDepthIntoTexture(RealSurface(colorHandle), RealSurface(depthHandle));
    WriteCommand(kGfxCmd_ResolveDepthIntoTexture);
    Write(GfxCmdRefPair{colorHandle.object, depthHandle.object});
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags)
{
    if (!m_Serialize)
        return m_RealDevice->SetSurfaceFlags(RealSurface(surf), flags, keepFlags);
    WriteCommand(kGfxCmd_SetSurfaceFlags);
    Write(GfxCmdSurfaceFlags{surf.object, flags, keepFlags});
}

// Returns the client record's handle, not the real one. An index out of range gives an empty
// handle.
RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveRenderColorSurfaces[index] : RenderSurfaceHandle();
}

// Asks the real device directly in both modes, because the caller needs the answer now and a
// queued command returns none.
bool GfxDeviceClient::IsRenderTargetConfigValid(uint32_t width, uint32_t height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat)
{
    return m_RealDevice->IsRenderTargetConfigValid(width, height, colorFormat, depthFormat);
}

// Touches only the client's bookkeeping: the bound surfaces count as having no contents to reload,
// so the next draw does not warn about them. No command is written.
void GfxDeviceClient::IgnoreNextUnresolveOnCurrentRenderTarget()
{
    for (RenderSurfaceHandle& color : m_ActiveRenderColorSurfaces)
        SetUsage(color, ClientDeviceRenderSurface::kNothing);
    SetUsage(m_ActiveRenderDepthSurface, ClientDeviceRenderSurface::kNothing);
}

void GfxDeviceClient::IgnoreNextUnresolveOnRS(RenderSurfaceHandle rs)
{
    SetUsage(rs, ClientDeviceRenderSurface::kNothing);
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height)
{
    if (!m_Serialize)
        return m_RealDevice->GrabIntoRenderTexture(RealSurface(rs), RealSurface(rd), x, y, width, height);
    WriteCommand(kGfxCmd_GrabIntoRenderTexture);
    Write(GfxCmdGrab{rs.object, rd.object, x, y, width, height});
    SubmitCommands();
}

// Looks for bound surfaces that were unbound with contents and are now drawn to again, then marks
// all bound surfaces as drawn. That marking keeps the warning to one per rebinding: the second
// draw finds kDrawn and stays quiet.
void GfxDeviceClient::BeforeDrawCall(bool immediateMode)
{
    (void)immediateMode;
    if (!m_Stats.IsEnabled())
        return;
    ClientDeviceRenderSurface* colorOffender = nullptr;
    for (RenderSurfaceHandle& handle : m_ActiveRenderColorSurfaces)
    {
        ClientDeviceRenderSurface* color = Record(handle);
        if (color == nullptr)
            continue;
        // If several colors qualify, the one in the highest slot is reported.
        if (color->usage == ClientDeviceRenderSurface::kUnboundWithContents)
            colorOffender = color;
        color->usage = ClientDeviceRenderSurface::kDrawn;
    }
    ClientDeviceRenderSurface* depthOffender = nullptr;
    if (ClientDeviceRenderSurface* depth = Record(m_ActiveRenderDepthSurface))
    {
        if (depth->depthFormat != DepthBufferFormat(0) && depth->usage == ClientDeviceRenderSurface::kUnboundWithContents)
            depthOffender = depth;
        depth->usage = ClientDeviceRenderSurface::kDrawn;
    }
    // Tested after the usage updates, so the states advance on GPUs that are not tiled as well.
    // Returning here also avoids building the profiler text for draws that cause no warning.
    if (!gGraphicsCaps.usesTiledGPU || (colorOffender == nullptr && depthOffender == nullptr))
        return;
    const std::string context = ProfilerContext();
    std::string message;
    // One message covers both kinds. If a 512x256 color and the depth surface both qualify, the
    // text names neither kind and gives the color's 512x256; "color surface" appears only when
    // depth is not involved.
    if (colorOffender != nullptr)
        message = Format("Tiled GPU perf. warning: RenderTexture %s (%dx%d) was not cleared/discarded, doing %s", depthOffender ? "" : "color surface ",
                         colorOffender->width, colorOffender->height, context.c_str());
    else
        message = Format("Tiled GPU perf. warning: RenderTexture depth surface (%dx%d) was not cleared/discarded, doing %s", depthOffender->width,
                         depthOffender->height, context.c_str());
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning);
}
