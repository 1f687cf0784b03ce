/*
 * Defines the device base class, the handles it trades in and the free functions that find the
 * current and the real device. A back end derives from GfxDevice or GfxThreadableDevice, fills in
 * the pure virtual operations and shares the base's protected state, such as built-in values,
 * statistics, parameter tables and the VBO list. Callers set state objects, matrices and targets
 * through the virtual calls, while the non-virtual helpers keep the shared bookkeeping. OnCreate
 * and OnDelete set that bookkeeping up and take it down, and the destructor runs OnDelete itself.
 */
#pragma once
// The one rendering interface of the engine. Renderers, cameras, the GUI,
// textures and meshes reach the graphics hardware only through a GfxDevice.
//
// The virtual operations stand in a fixed order. Operations without a body
// are what every back end must provide; the others have a base behaviour
// that does nothing and answers a neutral value. Every device caches the API
// state it last set and compares before calling the API; InvalidateState
// forgets that cache.
//
// Threads: GetGfxDevice is the device the main thread talks to; GetRealGfxDevice
// the one that issues API calls. In the direct mode both answer the same
// device; with the client device (threaded/GfxDeviceClient) the first is the
// client and the second the device its worker owns. Only the two ID
// generators are thread-safe; the rest belongs to the thread that owns the
// device.

#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Profiler/ProfilerGfxDevice.h"
#include "External/tessaline/Library/Tessaline.h"

#include <atomic>
#include <cstdint>
#include <string>

// These types appear below only by pointer or reference, so declaring them is enough here; code
// that looks inside one needs its own include.
class ChannelAssigns;
class DynamicVBO;
class GpuProgram;
class GpuProgramParameters;
class ImageReference;
class RenderTexture;
class VBO;
class VBOList;
struct CreateGpuProgramOutput;
struct GfxDisplayList;
struct GPUSkinningInfo;
struct BoneInfluence;
struct SkinMeshInfo;
struct SpriteVertex;
struct ColorRGBA32;
struct IndexBufferData;
struct TexEnvData;
struct VertexBufferData;
struct Vector4f;
namespace Tessaline
{
class PropertySheet;
class SubProgram;
struct TextureBinding;
struct FloatVal;
struct VectorVal;
}

// Pointer-sized handle of a device object; null is none.
template<class Tag, class T>
struct ObjectHandle
{
    // The handle does not own the object: it has no destructor, copies share the pointer, and
    // Reset forgets it without freeing anything.
    T object;

    ObjectHandle() : object(nullptr) {}
    // Explicit, so a raw pointer does not turn into a handle unnoticed.
    explicit ObjectHandle(T o) : object(o) {}
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
    bool operator==(const ObjectHandle& o) const { return object == o.object; }
    bool operator!=(const ObjectHandle& o) const { return object != o.object; }
};

struct RenderSurfaceBase;
// The tag types need no definition. They keep apart handles whose pointer type is the same, as
// with the three void* handles below: passing a compute program where a constant buffer is
// expected fails to compile.
struct RenderSurface_Tag;
struct TextureCombiners_Tag;
struct ComputeProgram_Tag;
struct ConstantBuffer_Tag;
typedef ObjectHandle<RenderSurface_Tag, RenderSurfaceBase*> RenderSurfaceHandle;
typedef ObjectHandle<TextureCombiners_Tag, void*> TextureCombinersHandle;
typedef ObjectHandle<ComputeProgram_Tag, void*> ComputeProgramHandle;
typedef ObjectHandle<ConstantBuffer_Tag, void*> ConstantBufferHandle;

enum GfxPresentMode
{
    kPresentBeforeUpdate = 0,
    kPresentAfterDraw = 1
};

// Render targets bound as colour at most.
enum
{
    kMaxSupportedRenderTargets = 4
};

struct GfxSparseTileSize
{
    int32_t width;
    int32_t height;
};

// Common state of a device and the operations made on it. The object owns its VBO list, but not
// the render textures, back buffer surfaces and parameter tables it points to, so those must stay
// alive for as long as they are set here.
class GfxDevice
{
public:
    GfxDevice();
    // Virtual because DestroyGfxDevice and DestroyRealGfxDevice delete back ends through a
    // GfxDevice pointer. When this body runs the derived part is already gone, so a back end has
    // to release its own objects in its own destructor.
    virtual ~GfxDevice();

    // Lifetime, state invalidation and clearing.
    virtual void InvalidateState() = 0;
    // Plug-in code runs between these two calls and may change API state behind the cache.
    // Forgetting the cache on both sides keeps later comparisons from skipping a call that the API
    // still needs.
    virtual void BeforePluginRender() { InvalidateState(); }
    virtual void AfterPluginRender() { InvalidateState(); }
    // The base only stores the number; -1 stands until a caller sets one.
    virtual void SetMaxBufferedFrames(int bufferSize) { m_MaxBufferedFrames = bufferSize; }
    virtual void Clear(unsigned clearFlags, const float* color, float depth, int stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool enable);

    // Render state objects.
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    // The Record calls take shader values with their property sheet instead of plain numbers. The
    // base versions only report an error, so a device whose BeginRecording answers true has to
    // override all four: blend state, material, colour and fog.
    virtual void RecordSetBlendState(const DeviceBlendState* state, const Tessaline::FloatVal& alphaRef, const Tessaline::PropertySheet* props);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // Matrices (16 floats, column-major).
    virtual void SetWorldMatrixAndType(const float matrix[16], int transformType);
    // The base SetWorldMatrixAndType calls this first and SetNormalizationBackface second, so a
    // back end gets the combined call from these two alone.
    virtual void SetWorldMatrix(const float matrix[16]) = 0;
    virtual void SetViewMatrix(const float matrix[16]) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual void GetMatrix(float outMatrix[16]) const = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    virtual void SetInverseScale(float invScale);
    virtual void SetNormalizationBackface(NormalizationMode mode, bool backface) = 0;

    // Fixed-function state.
    virtual void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) = 0;
    virtual void RecordSetMaterial(const Tessaline::VectorVal& ambient, const Tessaline::VectorVal& diffuse, const Tessaline::VectorVal& specular,
                                   const Tessaline::VectorVal& emissive, const Tessaline::FloatVal& shininess, const Tessaline::PropertySheet* props);
    virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess) = 0;
    virtual void RecordSetColor(const Tessaline::VectorVal& color, const Tessaline::PropertySheet* props);
    virtual void SetColor(const float color[4]) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int* values) const = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(int values[4]) const = 0;
    virtual TextureCombinersHandle CreateTextureCombiners(int count, const Tessaline::TextureBinding* texEnvs, const Tessaline::PropertySheet* props,
                                                          bool hasVertexColorOrLighting, bool usesAddSpecular) = 0;
    // Takes the handle by reference, so an implementation can reset the caller's copy; other
    // copies of the same handle keep the old pointer and must not be used again.
    virtual void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) = 0;
    virtual void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tessaline::PropertySheet* props) = 0;
    virtual void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) = 0;
    virtual void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap,
                                  int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace) = 0;
    virtual void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float* matrix) = 0;
    virtual void SetTextureName(TextureID texture, const char* name) = 0;
    // Replaces the block kept from the previous call; nothing is merged.
    virtual void SetMaterialProperties(const MaterialPropertyBlock& block) { m_MaterialProperties = block; }

    // GPU programs and lights.
    virtual GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output);
    // The array parameter is really a pointer, so the compiler does not check its length: pass
    // kShaderTypeCount entries.
    virtual void SetShadersMainThread(Tessaline::SubProgram* programs[kShaderTypeCount], const Tessaline::PropertySheet* props) = 0;
    virtual bool IsShaderActive(ShaderType type) const = 0;
    virtual void DestroySubProgram(Tessaline::SubProgram* subprogram) = 0;
    virtual void DestroyGpuProgram(const GpuProgram* program);
    virtual void SetConstantBufferInfo(int id, int size) {}
    virtual void DisableLights(int startLight) = 0;
    // A back end can hand the data on to SetupVertexLightParams, which expects a light from 0 to 7
    // and a view matrix that is already up to date.
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const float ambient[4]) = 0;
    virtual void RecordEnableFog(Tessaline::FogMode fogMode, const Tessaline::FloatVal& fogStart, const Tessaline::FloatVal& fogEnd, const Tessaline::FloatVal& fogDensity,
                                 const Tessaline::VectorVal& fogColor, const Tessaline::PropertySheet* props);
    virtual void EnableFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;

    // Vertex buffers, skinning and batching (base bodies in GfxDeviceBatching.cpp
    // and GfxDeviceSkinning.cpp, shared by every back end). At most one static
    // and one dynamic batch are open in the process; callers pair Begin and End.
    virtual VBO* CreateVBO() = 0;
    virtual void DeleteVBO(VBO* vbo) = 0;
    // RecreateAllVBOs calls this even when the VBO list is gone, so the returned object has to
    // exist by then.
    virtual DynamicVBO& GetDynamicVBO() = 0;
    virtual void BeginSkinning(int maxSkinCount);
    // False when the VBO cannot be mapped (or the pass is full); the info is
    // released either way.
    virtual bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo);
    virtual void EndSkinning();
    virtual void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology);
    // A mesh that would overflow the batch's GetMaxStaticBatchIndices indices is
    // refused with an error and left out of the batch.
    virtual void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount);
    virtual void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int sourceChannels);
    // False when the streaming buffer gives no chunk: draw the meshes one by one.
    virtual bool BeginDynamicBatching(const ChannelAssigns& shaderChannels, uint32_t channelsInVBO, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology);
    // Vertices written; 0 (with an error) for a mesh beyond the counts given to
    // BeginDynamicBatching or outside its own data.
    virtual uint32_t DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                      const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount);
    virtual void EndDynamicBatching(int transformType);
    // Bytes of vertices written; 0 as for DynamicBatchMesh.
    virtual uint32_t DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                                        const uint16_t* indices, uint32_t indexCount, const ColorRGBA32& color);
    // Only updates the frame statistics, so a device that batches in its own way must call it for
    // its batches to be counted.
    virtual void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls);
    // The GPU skinning calls are pure virtual, so a back end without the feature still has to
    // provide bodies for them.
    virtual GPUSkinningInfo* CreateGPUSkinningInfo() = 0;
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo* info) = 0;
    virtual void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) = 0;
    virtual void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty) = 0;
    virtual void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) = 0;

    // Render surfaces.
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                         TextureDimension dim, RenderTextureFormat format, uint32_t createFlags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                         TextureDimension dim, DepthBufferFormat depthFormat, uint32_t createFlags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceHandle& rs) = 0;
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face) = 0;
    // The base drops flags and forwards to the shorter overload. A derived class that declares
    // just one of the two hides the other for calls made through its own type.
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face, uint32_t flags)
    {
        SetRenderTargets(count, colorHandles, depthHandle, mipLevel, face);
    }
    virtual void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& rs) = 0;
    virtual void IgnoreNextUnresolveOnCurrentRenderTarget() {}
    virtual void IgnoreNextUnresolveOnRS(RenderSurfaceHandle rs) {}
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) {}
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const = 0;
    // Wraps the raw pointer, so the handle is invalid until SetBackBufferColorSurface has supplied
    // a surface. This class does not free either back buffer surface.
    virtual RenderSurfaceHandle GetBackBufferColorSurface() { return RenderSurfaceHandle(m_BackBufferColor); }
    virtual RenderSurfaceHandle GetBackBufferDepthSurface() { return RenderSurfaceHandle(m_BackBufferDepth); }
    virtual void SetBackBufferColorSurface(RenderSurfaceBase* color) { m_BackBufferColor = color; }
    virtual void SetBackBufferDepthSurface(RenderSurfaceBase* depth) { m_BackBufferDepth = depth; }
    virtual bool IsRenderTargetConfigValid(uint32_t width, uint32_t height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat);
    virtual void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags) = 0;

    // Textures.
    virtual TextureID CreateTextureID();
    // IDs come from a rising counter and are not handed out again, so the base has nothing to
    // recycle.
    virtual void FreeTextureID(TextureID texture) {}
    // The base passes the native value through unchanged; UpdateExternalTextureFromNative is what
    // ties such a value to a texture ID.
    virtual intptr_t CreateExternalTextureFromNative(intptr_t nativeTex) { return nativeTex; }
    virtual void UpdateExternalTextureFromNative(TextureID tex, intptr_t nativeTex);
    virtual void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height,
                                 int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, TextureUsageMode usageMode,
                                 TextureColorSpace colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height,
                                        int format, TextureColorSpace colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, int format,
                                   int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth,
                                 int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    // The base creates no texture and answers a 1 by 1 tile, and the base tile upload below does
    // nothing, so find out whether the device supports sparse textures before relying on either.
    virtual GfxSparseTileSize CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, TextureColorSpace colorSpace)
    {
        return GfxSparseTileSize{1, 1};
    }
    virtual void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize, int srcPitch) {}

    // Frames and presentation.
    virtual GfxPresentMode GetPresentMode() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    // Ignores the channels and presents plainly; a device that needs them overrides this overload
    // as well.
    virtual void PresentFrame(const ChannelAssigns*) { PresentFrame(); }
    virtual bool IsValidState() = 0;
    // The base answers true without doing anything, so a back end whose IsValidState can answer
    // false has to do its recovery in an override.
    virtual bool HandleInvalidState() { return true; }
    virtual void ResetDynamicResources() {}
    virtual void FinishRendering() = 0;
    // Base fences are 0 and waiting on one returns at once, so a caller can use the same sequence
    // on a device without fences. A device that overrides one of the three needs matching versions
    // of the others.
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t fence) {}
    // The base bodies do not touch the thread recorded for the real device;
    // SetRealGfxDeviceThreadOwnership does that.
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // Immediate mode, recording and read-back.
    virtual void ImmediateShape(float x, float y, float z, float scale, ImmediateShapeType shape);
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
    virtual void ImmediateEnd() = 0;
    // False means that no recording was started, so the caller has to draw without a display list.
    virtual bool BeginRecording() { return false; }
    // The base leaves outDisplayList unwritten, so initialise the pointer before the call or test
    // the result first.
    virtual bool EndRecording(GfxDisplayList** outDisplayList) { return false; }
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) = 0;
    virtual void BeforeDrawCall(bool immediateMode) = 0;
    virtual void AfterDrawCall() {}
    virtual bool IsPositionRequiredForTexGen(int texStageIndex) const = 0;
    virtual bool IsNormalRequiredForTexGen(int texStageIndex) const = 0;
    virtual bool IsPositionRequiredForTexGen() const = 0;
    virtual bool IsNormalRequiredForTexGen() const = 0;
    virtual void SetActiveContext(void* context) {}

    // Statistics, profiling and native access.
    virtual void ResetFrameStats() { m_Stats.ResetFrame(); }
    virtual void BeginFrameStats() { m_Stats.BeginFrameStats(); }
    virtual void EndFrameStats() { m_Stats.EndClientFrameStats(); }
    virtual void SaveDrawStats();
    virtual void RestoreDrawStats();
    virtual void SynchronizeStats() {}
    virtual void BeginProfileEvent(const char* name) {}
    virtual void EndProfileEvent() {}
    virtual void ProfileControl(GfxProfileControl control, unsigned param) {}
    virtual GfxTimerQuery* CreateTimerQuery() = 0;
    virtual void DeleteTimerQuery(GfxTimerQuery* query) = 0;
    virtual void BeginTimerQueries() = 0;
    virtual void EndTimerQueries() = 0;
    // A back end with working timer queries has to override this too, since providing the pure
    // virtual calls above does not change its answer.
    virtual bool TimerQueriesIsActive() { return false; }
    virtual void UnbindObjects() {}
    virtual RenderTextureFormat GetDefaultRTFormat() const { return kRTFormatARGB32; }
    virtual RenderTextureFormat GetDefaultHDRRTFormat() const { return kRTFormatARGBHalf; }
    // Null when the back end exposes no native object, so callers must test the result.
    virtual void* GetNativeGfxDevice() { return nullptr; }
    // Unlike GetNativeTextureID, which asks the texture ID map, the base answers 0 here whatever
    // the ID.
    virtual intptr_t GetNativeTexturePointer(TextureID id) { return 0; }
    virtual intptr_t GetNativeTextureID(TextureID id);
    virtual void InsertCustomMarker(int eventId);

    // Compute and stereo: no implementation in this build.
    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID id) {}
    virtual void SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size) {}
    // The base leaves dest unwritten, so the caller's buffer keeps its old bytes.
    virtual void GetComputeBufferData(ComputeBufferID bufferHandle, void* dest, size_t destSize) {}
    virtual void CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, uint32_t dstOffset) {}
    virtual void SetRandomWriteTargetTexture(int index, TextureID tid) {}
    virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID bufferHandle) {}
    virtual void ClearRandomWriteTargets() {}
    // The base compiles nothing and answers an invalid handle, which IsValid reveals.
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) { return ComputeProgramHandle(); }
    virtual void DestroyComputeProgram(ComputeProgramHandle& cpHandle) {}
    // Leaves the handles in outCBs as they were; default-constructed ones stay invalid.
    virtual void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* outCBs) {}
    virtual void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs) {}
    virtual void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) {}
    virtual void DestroyComputeBuffer(ComputeBufferID handle) {}
    virtual void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize, const uint8_t* data,
                                              const uint32_t* cbSizes, const uint32_t* cbOffsets, const int* bindPoints) {}
    virtual void UpdateComputeResources(unsigned texCount, const TextureID* textures, const int* texBindPoints,
                                        unsigned samplerCount, const unsigned* samplers,
                                        unsigned inBufferCount, const ComputeBufferID* inBuffers, const int* inBufferBindPoints,
                                        unsigned outBufferCount, const ComputeBufferID* outBuffers, const TextureID* outTextures,
                                        const uint32_t* outBufferBindPoints) {}
    virtual void DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY, unsigned threadsZ) {}
    virtual void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) {}
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, uint32_t bufferOffset) {}
    virtual void SetStereoTarget(StereoscopicEye eye) {}

    // Non-virtual.
    void OnCreate();
    // A back end may call this ahead of the destructor, which calls it again; the VBO list is null
    // by then and is skipped.
    void OnDelete();
    // Call this for each new VBO and OnDeleteVBO before the VBO is freed. The totals and
    // RecreateAllVBOs walk the list, so they miss a VBO that was not announced.
    void OnCreateVBO(VBO* vbo);
    void OnDeleteVBO(VBO* vbo);
    int GetTotalVBOCount() const;
    int GetTotalVBOBytes() const;
    void RecreateAllVBOs();
    // Counted in indices, not triangles: a triangle list fits 10666 whole triangles, which take
    // 31998 indices.
    static int GetMaxStaticBatchIndices() { return 32000; }
    void CommonReloadResources(uint32_t flags);
    void SetupVertexLightParams(int light, const GfxVertexLight& data);
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    // The fog mode last enabled (0 after DisableFog); back ends keep it.
    int GetCurrentFogMode() const { return m_CurrentFogMode; }

    // SetGfxDevice publishes this same object as the current values, so a write through the
    // reference is seen there too. The reference is good for as long as the device lives.
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    const MaterialPropertyBlock& GetMaterialProperties() const { return m_MaterialProperties; }
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    void SetInsideFrame(bool v) { m_InsideFrame = v; }
    bool IsRecording() const { return m_IsRecording; }
    bool IsThreadable() const { return m_IsThreadable; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    DepthBufferFormat GetFramebufferDepthFormat() const { return m_FramebufferDepthFormat; }
    // Relies on the order of DepthBufferFormat: a format numbered above kDepthFormat16 counts as
    // having stencil bits.
    bool HasBackBufferStencil() const { return m_FramebufferDepthFormat > kDepthFormat16; }

    // Kept by the render-texture code; read by the pixel-correct helpers.
    RenderTexture* GetActiveRenderTexture(int index) const { return m_ActiveRenderTexture[index]; }
    // Lies between 0 and kMaxSupportedRenderTargets because SetActiveRenderTextures clamps it.
    // GetActiveRenderTexture does not check its index.
    int GetActiveRenderTextureCount() const { return m_ActiveRenderTextureCount; }
    void SetActiveRenderTextures(int count, RenderTexture* const* textures);

    // The constructor and the setter below both use the empty table in place of null, so the
    // dereference needs no check; type itself is not range-checked.
    const BuiltinShaderParamIndices& GetBuiltinParamIndices(ShaderType type) const { return *m_BuiltinParamIndices[type]; }
    // Keeps the pointer, not a copy: the table must stay alive until another one, or null, is set
    // for this shader type.
    void SetBuiltinParamIndices(ShaderType type, const BuiltinShaderParamIndices* indices)
    {
        m_BuiltinParamIndices[type] = indices ? indices : &m_NullParamIndices;
    }

    // Reload hooks of CommonReloadResources, set by the texture and shader
    // libraries (which sit above the device).
    typedef void (*ReloadCallback)();
    // Replaces all three hooks at once, so a null argument switches its hook off.
    static void SetReloadCallbacks(ReloadCallback reloadTextures, ReloadCallback reloadShaders, ReloadCallback releaseRenderTextures);
    // The shader library's alone, so that setting the others keeps it.
    static void SetReloadShadersCallback(ReloadCallback reloadShaders);
    // The native plug-ins' render-event dispatcher of InsertCustomMarker.
    typedef void (*RenderMarkerCallback)(int eventId);
    static void SetRenderMarkerCallback(RenderMarkerCallback callback);
    // The native plug-ins' device events: a back end sends event 0 once it is
    // constructed and event 1 before it is destroyed.
    typedef void (*DeviceEventCallback)(void* nativeDevice, int deviceType, int eventType);
    static void SetDeviceEventCallback(DeviceEventCallback callback);
    // Does nothing until a callback is set, so an event sent before that is not delivered later.
    static void SendDeviceEvent(void* nativeDevice, int deviceType, int eventType);

protected:
    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame;
    bool m_IsRecording;
    bool m_IsThreadable;
    // Not owned. Entries from m_ActiveRenderTextureCount on are null.
    RenderTexture* m_ActiveRenderTexture[kMaxSupportedRenderTargets];
    int32_t m_ActiveRenderTextureCount;
    const BuiltinShaderParamIndices* m_BuiltinParamIndices[kShaderTypeCount];
    // Each gpuIndex in it is -1, so a stage with no table of its own looks like a program that
    // uses no instance parameter.
    BuiltinShaderParamIndices m_NullParamIndices;
    MaterialPropertyBlock m_MaterialProperties;
    // SetInvertProjectionMatrix compares against this before it negates the stored projection, so
    // changing it on its own would put flag and matrix out of step.
    bool m_InvertProjectionMatrix;
    // Starts as OpenGL and is left alone by OnCreate, as are the two texture coordinate flags, so
    // another back end has to set its own values.
    GfxDeviceRenderer m_Renderer;
    bool m_UsesOpenGLTextureCoords;
    bool m_UsesHalfTexelOffset;
    int32_t m_MaxBufferedFrames;
    DepthBufferFormat m_FramebufferDepthFormat;
    RenderSurfaceBase* m_BackBufferColor;
    RenderSurfaceBase* m_BackBufferDepth;
    // The list object is owned, the VBOs in it are not. It is null between OnDelete and the next
    // OnCreate, which is why the VBO helpers test it.
    VBOList* m_VBOList;
    // Set here to 0 at construction and not reset by OnCreate; the EnableFog and DisableFog
    // overrides are what keep it up to date.
    int32_t m_CurrentFogMode = 0;

    // Static so that IDs stay unique across devices, such as a client device and the real one
    // behind it; a counter in each device would hand out the same number twice.
    static std::atomic<int32_t> ms_TextureIDGenerator;
    static std::atomic<int32_t> ms_ComputeBufferIDGenerator;

private:
    // A copy would delete the same VBO list twice, and its parameter pointers would still lead to
    // the first object's empty table.
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;
};

// A device that can be driven from the render thread.
class GfxThreadableDevice : public GfxDevice
{
public:
    virtual void OnDeviceCreated(bool callingFromRenderThread) {}
    virtual bool IsCombineModeSupported(unsigned combiner) = 0;
    // Takes plain values instead of a property sheet, so the caller must have looked the
    // properties up beforehand.
    virtual void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvData* texEnvData, const Vector4f* texColors) = 0;
    // The three arrays run in step, with one entry per shader type. The default body is empty, so
    // a device that takes its programs this way must override it.
    virtual void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram* programs[kShaderTypeCount],
                                      const GpuProgramParameters* params[kShaderTypeCount], const uint8_t* const paramsBuffer[kShaderTypeCount]) {}
    virtual void CreateShaderParameters(Tessaline::SubProgram* program, Tessaline::FogMode fogMode) {}

    // Threadable devices take their programs through GraphicsHelper.
    void SetShadersMainThread(Tessaline::SubProgram* programs[kShaderTypeCount], const Tessaline::PropertySheet* props) override;
};

GfxDevice& GetGfxDevice();
// Answers null without a device, a case in which GetGfxDevice must not be called.
GfxDevice* GetUncheckedGfxDevice();
bool IsGfxDevice();
void SetGfxDevice(GfxDevice* device);
// Deletes only the main device; a separate real device needs DestroyRealGfxDevice as well.
void DestroyGfxDevice();
// Falls back to the main device, so code that issues API calls can use it in both threading modes.
// At least one of the two devices must be set.
GfxDevice& GetRealGfxDevice();
GfxDevice* GetUncheckedRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
// Call this on the thread that takes the device over; it changes the recorded owner but not the
// device pointer.
void SetRealGfxDeviceThreadOwnership();
bool IsRealGfxDeviceThreadOwner();
void DestroyRealGfxDevice();
// Stores the mode only; it neither creates a device nor starts a thread.
void SetGfxThreadingMode(GfxThreadingMode mode);
GfxThreadingMode GetGfxThreadingMode();

// Binds one texture environment on the real device (fragment stage); units
// 0 to 7 also get its texture transform.
void ApplyTexEnvData(unsigned textureUnit, unsigned samplerUnit, const TexEnvData& data);

// Leaves m as is when usesOpenGLTextureCoords; otherwise flips Y when invertY
// and maps depth from -1..1 to 0..1.
void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY);
