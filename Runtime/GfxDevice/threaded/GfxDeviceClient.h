/*
 * Stands in for the real device by giving callers records of its own, whose handles to the real
 * objects are filled in where the device runs. Commands are written to the current stream, which
 * is the main one or that of an open recording, and reach the worker when submitted. A call that
 * needs an answer submits and then waits for the worker's signal. A caller can also take the
 * device over for a time, during which calls bypass the stream. Stream choice, recording depth and
 * ownership count together decide the path of a call, so they must change together.
 */
#pragma once
// The device the main thread talks to when the real device runs elsewhere or
// is to be recorded. Every call first updates a mirror of the device state
// (getters answer from it at once) and then either writes a command into the
// stream that GfxDeviceWorker runs on the real device, or calls the real
// device itself.
//
// Modes: threaded (1), a render thread runs the worker and every call is
// written; non-threaded (2), the real device is called directly on this
// thread and commands are written only while a display list is recorded.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandItems.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <map>
#include <vector>

class GfxDeviceWorker;
class ThreadedDynamicVBO;
class ThreadedStreamBuffer;

// Callers hold it as a DeviceBlendState, while internalState leads to the state of the real device
// and is null until that is made. Code that receives such a pointer may cast it to this type just
// when it came from the client. The depth, stencil and raster records below follow the same
// pattern.
struct ClientDeviceBlendState : DeviceBlendState
{
    const DeviceBlendState* internalState = nullptr;
};
struct ClientDeviceDepthState : DeviceDepthState
{
    const DeviceDepthState* internalState = nullptr;
};
struct ClientDeviceStencilState : DeviceStencilState
{
    const DeviceStencilState* internalState = nullptr;
};
struct ClientDeviceRasterState : DeviceRasterState
{
    const DeviceRasterState* internalState = nullptr;
};

// The client's texture-combiners handle.
struct ClientDeviceTextureCombiners
{
    TextureCombinersHandle internalHandle;
    // Belongs to the record and is released with it by FreeClientTextureCombiners; count gives its
    // length.
    Tessaline::TextureBinding* bindings;
    int32_t count;
};
// The client's render surface: the caller's description, the real device's
// surface once made (null stands for the real back buffer), and whether the
// contents are worth keeping (for the tiled-GPU warnings).
struct ClientDeviceRenderSurface : RenderSurfaceBase
{
    // Describes what the surface's contents are at present. The order of clearing, drawing and
    // unbinding matters to the warnings, which concern contents that a tiled GPU would have to
    // store and load again.
    enum UsageState
    {
        kNothing = 0,
        kCleared = 1,
        kDrawn = 2,
        kUnboundWithContents = 3
    };
    RenderSurfaceBase* internalHandle = nullptr;
    DepthBufferFormat depthFormat = DepthBufferFormat(0);
    // Holds a UsageState as a plain integer; a new surface starts with no contents.
    int32_t usage = kNothing;
};

// Compute records: the real handles, filled where the device is.
struct ClientComputeProgram
{
    // The record can be handed out before this is set, so the handle may be read just where the
    // device runs or after the worker has answered.
    ComputeProgramHandle internalHandle;
};
struct ClientConstantBuffer
{
    ConstantBufferHandle internalHandle;
    uint32_t size;
};

// Frees the record and its bindings (not the device's handle).
void FreeClientTextureCombiners(ClientDeviceTextureCombiners* record);

// Creates the real device on the thread that calls it: (renderer, force-ref
// flag) → device or null. Registered by the back-end layer.
typedef GfxDevice* (*RealGfxDeviceFactory)(int renderer, bool forceRef);
// To be called before CreateClientGfxDevice. Passing null removes the factory, after which a
// direct creation returns null.
void SetRealGfxDeviceFactory(RealGfxDeviceFactory factory);
RealGfxDeviceFactory GetRealGfxDeviceFactory();

enum
{
    // Taken when the caller passes a buffer size of 0. Half of it, 4 MiB, is then the largest
    // block that WriteBufferData places inline outside a recording.
    kGfxClientDefaultBufferSize = 8 * 1024 * 1024,
    kMaxSupportedTextureUnitsClient = 32
};

// Flag bits as in GfxCreateDeviceFlags: 1 threaded, 2 force-ref, 4 direct
// (no client: the real device), 8 no local worker, 16 no render thread.
GfxDevice* CreateClientGfxDevice(int renderer, unsigned flags, size_t bufferSize = 0, void* memory = nullptr);

// Lifetime runs in a fixed order: construct, StartWorker, use, delete. When StartWorker returns
// false there is no real device, and the client can do nothing but be deleted.
// CreateClientGfxDevice goes through these steps and also keeps the global threading mode in line.
class GfxDeviceClient : public GfxDevice
{
public:
    // The memory argument matters in threaded mode alone, where it becomes the ring and must hold
    // bufferSize bytes; with null the stream makes its own. With noLocalWorker set no worker is
    // made, and StartWorker then returns false.
    GfxDeviceClient(bool threaded, bool noLocalWorker, size_t bufferSize, void* memory);
    // In threaded mode this blocks until the render thread has answered the quit command, so
    // everything written to the main stream before it is read first. Records handed out by the
    // client, such as the state objects, are gone afterwards.
    ~GfxDeviceClient() override;

    // Starts the worker (and its thread); false when no real device is made.
    bool StartWorker(int renderer, bool runThread, bool forceRef);

    void InvalidateState() override;
    // Neither plugin hook writes a command or calls the real device.
    void BeforePluginRender() override {}
    void AfterPluginRender() override {}
    void SetMaxBufferedFrames(int bufferSize) override;
    void Clear(unsigned clearFlags, const float* color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;

    // The result points to a record inside the client, not to a state of the real device, and must
    // not be deleted by the caller. It stays valid until the client is destroyed.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    // Takes the alpha reference as a FloatVal with a property sheet beside it, where SetBlendState
    // takes the finished number.
    void RecordSetBlendState(const DeviceBlendState* state, const Tessaline::FloatVal& alphaRef, const Tessaline::PropertySheet* props) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetMatrix(float outMatrix[16]) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }
    // Defined out of line, as this class has no view matrix among its fields, unlike the world and
    // projection matrices returned here directly.
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetInverseScale(float invScale) override;
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;

    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void RecordSetMaterial(const Tessaline::VectorVal& ambient, const Tessaline::VectorVal& diffuse, const Tessaline::VectorVal& specular,
                           const Tessaline::VectorVal& emissive, const Tessaline::FloatVal& shininess, const Tessaline::PropertySheet* props) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess) override;
    void RecordSetColor(const Tessaline::VectorVal& color, const Tessaline::PropertySheet* props) override;
    void SetColor(const float color[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* values) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    // The mirror has three values, and just 1 counts as enabled: 0 and the initial -1, which means
    // that nothing was set yet, both give false.
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    void GetScissorRect(int values[4]) const override;
    TextureCombinersHandle CreateTextureCombiners(int count, const Tessaline::TextureBinding* texEnvs, const Tessaline::PropertySheet* props,
                                                  bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tessaline::PropertySheet* props) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap,
                          int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float* matrix) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;

    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override;
    void SetShadersMainThread(Tessaline::SubProgram* programs[kShaderTypeCount], const Tessaline::PropertySheet* props) override;
    bool IsShaderActive(ShaderType type) const override;
    void DestroySubProgram(Tessaline::SubProgram* subprogram) override;
    void DestroyGpuProgram(const GpuProgram* program) override;
    void SetConstantBufferInfo(int id, int size) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void RecordEnableFog(Tessaline::FogMode fogMode, const Tessaline::FloatVal& fogStart, const Tessaline::FloatVal& fogEnd, const Tessaline::FloatVal& fogDensity,
                         const Tessaline::VectorVal& fogColor, const Tessaline::PropertySheet* props) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    void BeginSkinning(int maxSkinCount) override;
    bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo) override;
    void EndSkinning() override;
    void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology) override;
    void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount) override;
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int sourceChannels) override;
    bool BeginDynamicBatching(const ChannelAssigns& shaderChannels, uint32_t channelsInVBO, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override;
    uint32_t DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                              const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount) override;
    void EndDynamicBatching(int transformType) override;
    uint32_t DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                                const uint16_t* indices, uint32_t indexCount, const ColorRGBA32& color) override;
    void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls) override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                 TextureDimension dim, RenderTextureFormat format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                 TextureDimension dim, DepthBufferFormat depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face, uint32_t flags) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    void IgnoreNextUnresolveOnCurrentRenderTarget() override;
    void IgnoreNextUnresolveOnRS(RenderSurfaceHandle rs) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    // The index selects one of kMaxSupportedRenderTargets entries in the mirror.
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    // Gives the client's own handle. RealDepthOrBackBuffer has to translate it before it is passed
    // to the real device.
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveRenderDepthSurface; }
    bool IsRenderTargetConfigValid(uint32_t width, uint32_t height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat) override;
    void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags) override;

    intptr_t CreateExternalTextureFromNative(intptr_t nativeTex) override;
    void UpdateExternalTextureFromNative(TextureID tex, intptr_t nativeTex) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, TextureUsageMode usageMode,
                         TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height,
                                int format, TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, int format,
                           int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    GfxSparseTileSize CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, TextureColorSpace colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize, int srcPitch) override;

    GfxPresentMode GetPresentMode() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrame(const ChannelAssigns* channels) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetDynamicResources() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    // May be nested, and each call needs its ReleaseThreadOwnership. With two acquires, the first
    // fetches the device, the second raises the count to 2, and the device goes back at the second
    // release. Both calls return at once without threading. The outermost pair costs two waits for
    // the worker, so it suits rare operations better than work done for every draw.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    // While a recording is open, writes go to the stream of a display-list context in place of the
    // main one. Commands that have to reach the worker at once must therefore name the main stream
    // themselves.
    bool BeginRecording() override;
    bool EndRecording(GfxDisplayList** outDisplayList) override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) override;
    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen(int texStageIndex) const override;
    bool IsNormalRequiredForTexGen(int texStageIndex) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;
    void SetActiveContext(void* context) override;

    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    void SynchronizeStats() override;
    void BeginProfileEvent(const char* name) override;
    void EndProfileEvent() override;
    void ProfileControl(GfxProfileControl control, unsigned param) override;
    GfxTimerQuery* CreateTimerQuery() override;
    void DeleteTimerQuery(GfxTimerQuery* query) override;
    void BeginTimerQueries() override;
    void EndTimerQueries() override;
    // This and the HDR variant answer with fixed values, without asking the real device.
    RenderTextureFormat GetDefaultRTFormat() const override { return RenderTextureFormat(0); }
    RenderTextureFormat GetDefaultHDRRTFormat() const override { return RenderTextureFormat(2); }
    void* GetNativeGfxDevice() override;
    intptr_t GetNativeTexturePointer(TextureID id) override;
    intptr_t GetNativeTextureID(TextureID id) override;
    void InsertCustomMarker(int eventId) override;
    void SetStereoTarget(StereoscopicEye eye) override;

    void SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID bufferHandle, void* dest, size_t destSize) override;
    void CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, uint32_t dstOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID tid) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID bufferHandle) override;
    void ClearRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& cpHandle) override;
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* outCBs) override;
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs) override;
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID handle) override;
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize, const uint8_t* data,
                                      const uint32_t* cbSizes, const uint32_t* cbOffsets, const int* bindPoints) override;
    void UpdateComputeResources(unsigned texCount, const TextureID* textures, const int* texBindPoints,
                                unsigned samplerCount, const unsigned* samplers,
                                unsigned inBufferCount, const ComputeBufferID* inBuffers, const int* inBufferBindPoints,
                                unsigned outBufferCount, const ComputeBufferID* outBuffers, const TextureID* outTextures,
                                const uint32_t* outBufferBindPoints) override;
    void DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY, unsigned threadsZ) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, uint32_t bufferOffset) override;

    // Put a block of bulk bytes after the command just written: inline when
    // it fits half the stream (or a recording is open), else streamed.
    void WriteBufferData(const void* data, int size);
    // Publishes the current stream, which during a recording is that of the list and not the one
    // the worker reads. Code that waits for an answer during a recording has to submit the main
    // stream itself, as AcquireThreadOwnership does.
    void SubmitCommands();
    // Waits for one answer of the worker, so a command that makes it signal must have been
    // submitted before. Otherwise the wait does not end, or it takes the answer meant for another
    // call. Returns at once when there is no worker.
    void WaitForSignal();

    // Called by ThreadedDisplayList::Call after a list ran.
    void UpdateFogDisabled();
    // A replayed list changes the real device without passing through the client's setters, so the
    // mirror has to be told the fog state the list left behind.
    void UpdateFogEnabled(const GfxFogParams& fog);
    // Takes one flag for each shader type, so that IsShaderActive gives the right answer after a
    // list has changed the programs.
    void UpdateShadersActive(const bool shadersActive[kShaderTypeCount]);

    // Tells whether a call is to be written (true) or made on the real device (false). In threaded
    // mode it is false just while this thread owns the device with no recording open.
    bool IsSerializing() const { return m_Serialize; }
    // Threaded-flag operations go to the stream in mode 1 unless this thread
    // owns the device: then the stream would run them beside direct calls.
    bool IsThreadedPath() const { return m_Threaded && m_ThreadOwnershipCount == 0; }
    // The stream the worker reads, whatever recording is open. It is created in threaded mode
    // alone, so test IsThreaded or IsThreadedPath before writing to it.
    ThreadedStreamBuffer& GetMainCommandQueue() { return m_DisplayListStack[0].commandQueue; }
    bool IsThreaded() const { return m_Threaded; }
    // The stream that Write uses at this moment; the pointer changes with recordings, so it should
    // not be kept across them. The destructor sets it to null before it tears down the contexts.
    ThreadedStreamBuffer* GetCommandQueue() const { return m_CommandQueue; }
    GfxDeviceWorker* GetGfxDeviceWorker() const { return m_Worker; }
    // Null until StartWorker has succeeded. In threaded mode the device belongs to the render
    // thread, so rendering calls on it from here need the ownership first.
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
    DisplayListContext& GetCurrentDisplayList() { return *m_CurrentDisplayList; }
    int GetThreadOwnershipCount() const { return m_ThreadOwnershipCount; }
    // Also refreshes the mirrored renderer properties, with OpenGL defaults for null. It transfers
    // no ownership of the device and must come before the first AcquireThreadOwnership, which
    // calls through the stored pointer.
    void SetRealGfxDevice(GfxThreadableDevice* device);
    // Builds a sub-program's parameters on the real device; in mode 1 through
    // the main stream (never a recording), waiting for the worker.
    void CreateShaderParameters(Tessaline::SubProgram* program, Tessaline::FogMode fog);

private:
    // Appends to the current stream without publishing, so several items can be written as one
    // command before a submit. T must be trivially copyable, and the reader has to fetch the same
    // type at this point.
    template<class T>
    void Write(const T& item) { WriteGfxItem(*m_CommandQueue, item); }
    // Comes before the payload: the worker reads the code first and learns from it which items
    // follow. A code without its full payload would make the reader take later bytes for the wrong
    // items.
    void WriteCommand(int code) { WriteGfxItem(*m_CommandQueue, GfxCmdInt{code}); }
    // Marks the open recording failed: the command must not be replayed.
    void FailRecording() { m_CurrentDisplayList->recordFailed |= m_RecordDepth > 0; }
    // Publishes and waits for the worker's answer.
    void SubmitAndWait()
    {
        // The order matters: waiting before the submit would leave the worker with nothing to
        // answer, and both threads would stand still.
        SubmitCommands();
        WaitForSignal();
    }
    // The render-target bookkeeping of the tiled-GPU warnings.
    void BeforeRenderTargetChange(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth);
    // The real surface a client record stands for (null: the real back buffer).
    static RenderSurfaceHandle RealSurface(RenderSurfaceHandle record);
    // Needed where the real device must get an actual surface: a null real surface in a record
    // stands for the back buffer, which is looked up here instead of being passed on as null.
    RenderSurfaceHandle RealColorOrBackBuffer(RenderSurfaceHandle record) const;
    RenderSurfaceHandle RealDepthOrBackBuffer(RenderSurfaceHandle record) const;
    // Calls made on the main thread with the device taken for them (native
    // handles, a sub-program's destruction); the worker gets it back after.
    struct OwnedCall
    {
        // Takes the device for the lifetime of the object, so it is given back on every way out of
        // the scope, early returns included. Inside a section that already owns the device it just
        // raises and lowers the count.
        explicit OwnedCall(GfxDeviceClient& c) : client(c) { client.AcquireThreadOwnership(); }
        ~OwnedCall() { client.ReleaseThreadOwnership(); }
        GfxDeviceClient& client;
    };
    bool ThreadedPath() const { return IsThreadedPath(); }
    // The mirrored world, view and projection matrices back to identity.
    void ResetMatrices();

    // The description is the key and is compared by its bytes, so padding counts too, and
    // descriptions meant to match must have it set alike. Entries of a std::map do not move when
    // others are added, which lets callers and commands hold the address of a record.
    typedef std::map<GfxBlendState, ClientDeviceBlendState, memcmp_less<GfxBlendState>> BlendStateMap;
    typedef std::map<GfxDepthState, ClientDeviceDepthState, memcmp_less<GfxDepthState>> DepthStateMap;
    typedef std::map<GfxStencilState, ClientDeviceStencilState, memcmp_less<GfxStencilState>> StencilStateMap;
    typedef std::map<GfxRasterState, ClientDeviceRasterState, memcmp_less<GfxRasterState>> RasterStateMap;

    // Owned by the client, and null when it was built without a local worker. It holds a pointer
    // to the main stream, so it must be deleted before the contexts.
    GfxDeviceWorker* m_Worker;
    // Not deleted by the client: the worker that made the device also deletes it.
    GfxThreadableDevice* m_RealDevice;
    // Fixed at construction. It tells whether a render thread exists, not whether calls are
    // written at this moment, which is what m_Serialize says.
    bool m_Threaded;
    // Starts equal to m_Threaded. Taking the device clears it unless a recording is open; giving
    // it back sets it again.
    bool m_Serialize;
    // Zero when no recording is open. Above zero, bulk data is kept inline whatever its size, and
    // FailRecording takes effect.
    int m_RecordDepth;
    // The number of recording levels, set to 1. The contexts are allocated from it, one more than
    // its value, so it must not change afterwards.
    int m_MaxCallDepth;
    // Points to the stream inside one of the contexts below and is not owned. It has to be
    // switched together with m_CurrentDisplayList, or the commands and the record of the list
    // would go to different contexts.
    ThreadedStreamBuffer* m_CommandQueue;
    // Owned array. Entry 0 holds the main stream and the others the growable streams of
    // recordings; the array is not resized, because the worker keeps the address of the stream in
    // entry 0.
    DisplayListContext* m_DisplayListStack;
    DisplayListContext* m_CurrentDisplayList;
    // The four maps own the records handed out as device states. They are cleared at the very end
    // of the destructor, when the worker that might still read a record through a command is gone.
    BlendStateMap m_BlendStateMap;
    DepthStateMap m_DepthStateMap;
    StencilStateMap m_StencilStateMap;
    RasterStateMap m_RasterStateMap;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    // Mutable, as is the set of flags below, so that const getters can bring the product up to
    // date when it is asked for instead of at every matrix change.
    mutable Matrix4x4f m_WorldViewMatrix;
    // Starts at 7, with its three lowest bits set, so nothing cached counts as current before the
    // first use.
    mutable int m_MatrixDirtyFlags;
    int m_Viewport[4];
    int m_ScissorRect[4];
    // 1 is on, 0 is off and -1 not set yet. The third value keeps a first request to disable the
    // scissor distinct from a repeated one.
    int m_ScissorEnabled;
    RenderSurfaceHandle m_ActiveRenderColorSurfaces[kMaxSupportedRenderTargets];
    RenderSurfaceHandle m_ActiveRenderDepthSurface;
    // The number of open acquires on this thread. Above zero, IsThreadedPath is false even in
    // threaded mode, since the worker has given the device up.
    int m_ThreadOwnershipCount;
    uint32_t m_CurrentCPUFence;
    uint32_t m_PresentFrameID;
    bool m_PresentPending;
    // Made in threaded mode alone and null otherwise; owned, and deleted before the worker.
    ThreadedDynamicVBO* m_DynamicVBO;
    // Held by value, so the addresses registered as the back-buffer surfaces stay good as long as
    // the client lives. For the same reason a client must not be copied or moved. Their
    // internalHandle stays null, which marks the real back buffer.
    ClientDeviceRenderSurface m_BackBufferColorRecord;
    ClientDeviceRenderSurface m_BackBufferDepthRecord;
    bool m_Wireframe;
    bool m_SRGBWrite;
};
