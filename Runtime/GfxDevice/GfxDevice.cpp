/*
 * Holds the process-wide device pointers and callbacks and the behaviour that back ends share.
 * SetGfxDevice installs the device that rendering code talks to and points the current built-in
 * values at it; SetRealGfxDevice installs the one issuing API calls and notes the calling thread,
 * and the real-device getters fall back to the first device when none is set. A device's
 * constructor and OnCreate set up the VBO list and the texture ID map, and OnDelete takes them
 * down. Reload, marker and event callbacks are static, so they outlive a single device, and a null
 * one is skipped.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"
#include "External/tessaline/Library/TexEnv.h"

#include <thread>

// fetch_add returns the old value and CreateTextureID adds 1, so the first texture ID is 11; the
// compute buffer counter starts at 0 and first gives 1.
std::atomic<int32_t> GfxDevice::ms_TextureIDGenerator(10);
std::atomic<int32_t> GfxDevice::ms_ComputeBufferIDGenerator(0);

namespace
{
GfxDevice* gfxDevice = nullptr;
// Null means that no separate device issues the API calls, and gfxDevice then serves as the real
// one.
GfxDevice* realGfxDevice = nullptr;
// Moves between the main and the render thread with the device.
std::atomic<std::thread::id> realGfxDeviceThreadId;
GfxThreadingMode gfxThreadingMode = kGfxThreadingModeDirect;

GfxDevice::ReloadCallback s_ReloadTextures = nullptr;
GfxDevice::ReloadCallback s_ReloadShaders = nullptr;
GfxDevice::ReloadCallback s_ReleaseRenderTextures = nullptr;
GfxDevice::RenderMarkerCallback s_RenderMarker = nullptr;
GfxDevice::DeviceEventCallback s_DeviceEvent = nullptr;

const char kNoRecording[] = "GfxDevice does not support recording";
}

GfxDevice::GfxDevice()
    : m_InsideFrame(false), m_IsRecording(false), m_IsThreadable(false), m_ActiveRenderTextureCount(0),
      m_InvertProjectionMatrix(false), m_Renderer(kGfxRendererOpenGL), m_UsesOpenGLTextureCoords(false),
      m_UsesHalfTexelOffset(false), m_MaxBufferedFrames(-1), m_FramebufferDepthFormat(kDepthFormatNone),
      m_BackBufferColor(nullptr), m_BackBufferDepth(nullptr), m_VBOList(nullptr)
{
    for (RenderTexture*& rt : m_ActiveRenderTexture)
        rt = nullptr;
    // Points at the empty table rather than null, so GetBuiltinParamIndices can dereference
    // without a check.
    for (const BuiltinShaderParamIndices*& p : m_BuiltinParamIndices)
        p = &m_NullParamIndices;
    m_VBOList = TOVIX_NEW(VBOList, kMemGfxDevice)();
    TextureIdMap::Initialize();
}

GfxDevice::~GfxDevice()
{
    OnDelete();
    // The current values live inside this object, so the pointer to them must go with it.
    // DestroyGfxDevice has already cleared gfxDevice by now, so this branch serves a device that
    // is deleted some other way.
    if (gfxDevice == this)
        SetCurrentBuiltinParamValues(nullptr);
}

// Returns a device to its starting state. The VBO list is rebuilt only if OnDelete dropped it, so
// calling this right after the constructor keeps the first list. m_IsThreadable becomes false as
// well, so a device that wants it true has to set it afterwards.
void GfxDevice::OnCreate()
{
    m_Stats.ResetFrame();
    m_SavedStats.ResetFrame();
    m_InsideFrame = false;
    m_IsRecording = false;
    m_IsThreadable = false;
    m_InvertProjectionMatrix = false;
    m_FramebufferDepthFormat = kDepthFormatNone;
    for (RenderTexture*& rt : m_ActiveRenderTexture)
        rt = nullptr;
    m_ActiveRenderTextureCount = 0;
    for (const BuiltinShaderParamIndices*& p : m_BuiltinParamIndices)
        p = &m_NullParamIndices;
    if (!m_VBOList)
        m_VBOList = TOVIX_NEW(VBOList, kMemGfxDevice)();
    TextureIdMap::Initialize();
}

void GfxDevice::OnDelete()
{
    ReleaseStaticBatchBuffer();
    if (m_VBOList)
    {
        // Unlink without deleting: the VBOs belong to their meshes.
        m_VBOList->ForEach([](VBO& vbo) { vbo.GetListNode().RemoveFromList(); });
        TOVIX_DELETE(m_VBOList, kMemGfxDevice);
        // Lets OnCreate build a new list and makes a second OnDelete, such as the destructor's,
        // skip this block.
        m_VBOList = nullptr;
    }
    TextureIdMap::Uninitialize();
}

void GfxDevice::OnCreateVBO(VBO* vbo)
{
    if (!vbo || !m_VBOList)
        return;
    VBOListNode& node = vbo->GetListNode();
    // A VBO announced twice moves to the back of the list instead of being linked twice.
    if (node.IsInList())
        node.RemoveFromList();
    m_VBOList->PushBack(*vbo);
}

void GfxDevice::OnDeleteVBO(VBO* vbo)
{
    // OnDelete has unlinked the nodes, so a VBO deleted after that finds nothing to remove here.
    if (vbo && vbo->GetListNode().IsInList())
        vbo->GetListNode().RemoveFromList();
}

int GfxDevice::GetTotalVBOCount() const
{
    return m_VBOList ? m_VBOList->Count() : 0;
}

int GfxDevice::GetTotalVBOBytes() const
{
    int bytes = 0;
    if (m_VBOList)
        m_VBOList->ForEach([&bytes](VBO& vbo) { bytes += vbo.GetRuntimeMemorySize(); });
    return bytes;
}

void GfxDevice::RecreateAllVBOs()
{
    if (m_VBOList)
        m_VBOList->ForEach([](VBO& vbo) { vbo.Recreate(); });
    // The dynamic VBO gets its own call, which also runs when there is no VBO list.
    GetDynamicVBO().Recreate();
}

void GfxDevice::SetReloadCallbacks(ReloadCallback reloadTextures, ReloadCallback reloadShaders, ReloadCallback releaseRenderTextures)
{
    s_ReloadTextures = reloadTextures;
    s_ReloadShaders = reloadShaders;
    s_ReleaseRenderTextures = releaseRenderTextures;
}

void GfxDevice::SetReloadShadersCallback(ReloadCallback reloadShaders)
{
    s_ReloadShaders = reloadShaders;
}

void GfxDevice::SetRenderMarkerCallback(RenderMarkerCallback callback)
{
    s_RenderMarker = callback;
}

void GfxDevice::SetDeviceEventCallback(DeviceEventCallback callback)
{
    s_DeviceEvent = callback;
}

void GfxDevice::SendDeviceEvent(void* nativeDevice, int deviceType, int eventType)
{
    if (s_DeviceEvent)
        s_DeviceEvent(nativeDevice, deviceType, eventType);
}

void GfxDevice::CommonReloadResources(uint32_t flags)
{
    // Value 4 reloads textures, 2 reloads shaders and 1 releases render textures, in that order;
    // flags of 6 reload textures and then shaders.
    if ((flags & 4) && s_ReloadTextures)
        s_ReloadTextures();
    if ((flags & 2) && s_ReloadShaders)
        s_ReloadShaders();
    if ((flags & 1) && s_ReleaseRenderTextures)
        s_ReleaseRenderTextures();
}

void GfxDevice::SetupVertexLightParams(int light, const GfxVertexLight& data)
{
    ::SetupVertexLightParams(m_BuiltinParamValues, light, data);
}

void GfxDevice::SetActiveRenderTextures(int count, RenderTexture* const* textures)
{
    if (count < 0)
        count = 0;
    if (count > kMaxSupportedRenderTargets)
        count = kMaxSupportedRenderTargets;
    // Slots past count are cleared without reading textures, so a count of 0 may come with a null
    // array.
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveRenderTexture[i] = i < count ? textures[i] : nullptr;
    m_ActiveRenderTextureCount = count;
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    // The projection entries below are negated in place, so a repeated call with the same value
    // would undo the flip.
    if (enable == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = enable;
    m_BuiltinParamValues.GetWritableVectorParam(kShaderVecProjectionParams).x = enable ? -1.0f : 1.0f;
    Matrix4x4f& proj = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj);
    proj.Get(1, 1) = -proj.Get(1, 1);
    proj.Get(1, 3) = -proj.Get(1, 3);
}

void GfxDevice::RecordSetBlendState(const DeviceBlendState*, const Tessaline::FloatVal&, const Tessaline::PropertySheet*)
{
    ErrorString(kNoRecording);
}

void GfxDevice::RecordSetMaterial(const Tessaline::VectorVal&, const Tessaline::VectorVal&, const Tessaline::VectorVal&,
                                  const Tessaline::VectorVal&, const Tessaline::FloatVal&, const Tessaline::PropertySheet*)
{
    ErrorString(kNoRecording);
}

void GfxDevice::RecordSetColor(const Tessaline::VectorVal&, const Tessaline::PropertySheet*)
{
    ErrorString(kNoRecording);
}

void GfxDevice::RecordEnableFog(Tessaline::FogMode, const Tessaline::FloatVal&, const Tessaline::FloatVal&, const Tessaline::FloatVal&,
                                const Tessaline::VectorVal&, const Tessaline::PropertySheet*)
{
    ErrorString(kNoRecording);
}

void GfxDevice::SetWorldMatrixAndType(const float matrix[16], int transformType)
{
    SetWorldMatrix(matrix);
    // The low two bits are the normalization mode and the next one is the backface flag: 6 gives
    // mode 2 with backface true.
    SetNormalizationBackface(NormalizationMode(transformType & 3), ((transformType >> 2) & 1) != 0);
}

void GfxDevice::SetInverseScale(float invScale)
{
    m_BuiltinParamValues.SetInstanceVectorParam(Vector4f(0.0f, 0.0f, 0.0f, invScale));
}

GpuProgram* GfxDevice::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    return ::CreateGpuProgram(source, output);
}

void GfxDevice::DestroyGpuProgram(const GpuProgram* program)
{
    delete program;
}

void GfxDevice::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    m_Stats.AddBatch(batchedTris, batchedVerts, batchedCalls, 0);
}

bool GfxDevice::IsRenderTargetConfigValid(uint32_t width, uint32_t height, RenderTextureFormat, DepthBufferFormat)
{
    const uint32_t maxSize = uint32_t(gGraphicsCaps.maxRenderTextureSize);
    // A side equal to the limit passes. The formats are not looked at, so a back end with format
    // limits must override this.
    return width <= maxSize && height <= maxSize;
}

TextureID GfxDevice::CreateTextureID()
{
    return TextureID(ms_TextureIDGenerator.fetch_add(1, std::memory_order_seq_cst) + 1);
}

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    return ComputeBufferID(ms_ComputeBufferIDGenerator.fetch_add(1, std::memory_order_seq_cst) + 1);
}

void GfxDevice::UpdateExternalTextureFromNative(TextureID tex, intptr_t nativeTex)
{
    TextureIdMap::UpdateTexture(tex, nativeTex);
}

intptr_t GfxDevice::GetNativeTextureID(TextureID id)
{
    return TextureIdMap::QueryNativeTexture(id);
}

void GfxDevice::InsertCustomMarker(int eventId)
{
    if (s_RenderMarker)
        s_RenderMarker(eventId);
}

// There is one saved copy, so a second save overwrites the first, and pairs with RestoreDrawStats
// cannot be nested.
void GfxDevice::SaveDrawStats()
{
    m_SavedStats.CopyAllDrawStats(m_Stats);
    m_SavedStats.CopyClientStats(m_Stats);
}

void GfxDevice::RestoreDrawStats()
{
    m_Stats.CopyAllDrawStats(m_SavedStats);
    m_Stats.CopyClientStats(m_SavedStats);
}

void GfxThreadableDevice::SetShadersMainThread(Tessaline::SubProgram**, const Tessaline::PropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

GfxDevice& GetGfxDevice()
{
    // Needs a device: ask IsGfxDevice or GetUncheckedGfxDevice first when there may be none.
    return *gfxDevice;
}

GfxDevice* GetUncheckedGfxDevice()
{
    return gfxDevice;
}

bool IsGfxDevice()
{
    return gfxDevice != nullptr;
}

void SetGfxDevice(GfxDevice* device)
{
    // The previous device is not deleted here; whoever replaces it still has to free it.
    gfxDevice = device;
    SetCurrentBuiltinParamValues(device ? &device->GetBuiltinParamValues() : nullptr);
}

void DestroyGfxDevice()
{
    if (!gfxDevice)
        return;
    GfxDevice* device = gfxDevice;
    SetCurrentBuiltinParamValues(nullptr);
    // Cleared before the delete, so code run by the destructor sees no current device.
    gfxDevice = nullptr;
    TOVIX_DELETE(device, kMemGfxDevice);
}

GfxDevice& GetRealGfxDevice()
{
    return realGfxDevice ? *realGfxDevice : *gfxDevice;
}

GfxDevice* GetUncheckedRealGfxDevice()
{
    return realGfxDevice ? realGfxDevice : gfxDevice;
}

// Call this on the thread that will issue the API calls, since the caller is recorded as the
// owner.
void SetRealGfxDevice(GfxDevice* device)
{
    realGfxDevice = device;
    realGfxDeviceThreadId = std::this_thread::get_id();
}

void SetRealGfxDeviceThreadOwnership()
{
    realGfxDeviceThreadId = std::this_thread::get_id();
}

bool IsRealGfxDeviceThreadOwner()
{
    // Without a separate real device, whichever thread asks counts as the owner.
    return realGfxDevice == nullptr || realGfxDeviceThreadId == std::this_thread::get_id();
}

void DestroyRealGfxDevice()
{
    if (!realGfxDevice)
        return;
    GfxDevice* device = realGfxDevice;
    // From here on the real-device getters answer the main device again.
    realGfxDevice = nullptr;
    TOVIX_DELETE(device, kMemGfxThread);
}

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    gfxThreadingMode = mode;
}

GfxThreadingMode GetGfxThreadingMode()
{
    return gfxThreadingMode;
}

void ApplyTexEnvData(unsigned textureUnit, unsigned samplerUnit, const TexEnvData& data)
{
    GfxDevice& device = GetRealGfxDevice();
    // The masked bits are the dimension value as they stand; the texgen mode below has to be
    // shifted down after masking.
    const TextureDimension dim = TextureDimension(data.modes & kTexEnvDimensionMask);
    device.SetTexture(kShaderFragment, int(textureUnit), int(samplerUnit), data.textureID, dim, data.mipBias);
    if (textureUnit < 8)
    {
        const TexGenMode texGen = TexGenMode((data.modes & kTexEnvTexGenMask) >> kTexEnvTexGenShift);
        const bool identity = (data.modes & kTexEnvIdentityMatrixBit) != 0;
        device.SetTextureTransform(int(textureUnit), dim, texGen, identity, data.matrix.GetPtr());
    }
}

void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY)
{
    if (usesOpenGLTextureCoords)
        return;
    if (invertY)
        for (int c = 0; c < 4; ++c)
            m.Get(1, c) = -m.Get(1, c);
    // Row 3 yields clip w, so the new z is (z + w) / 2: after the divide -1 becomes 0, 0 becomes
    // 0.5 and 1 stays 1.
    for (int c = 0; c < 4; ++c)
        m.Get(2, c) = m.Get(2, c) * 0.5f + m.Get(3, c) * 0.5f;
}
