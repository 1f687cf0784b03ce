/*
 * Declares a device that a test hands to the code it checks and then asks what arrived, through
 * GetCalls or CountCalls. Overrides with a body here either answer from stored state or do
 * nothing, and they leave no line; the others are defined in the .cpp file and write to the call
 * list. ClearCalls separates the phases of a test without touching the state. SetRecordValues
 * changes the form of some lines, so two runs that are compared need the same setting from the
 * start.
 */
#pragma once
// Test tooling: a device that draws nothing and writes down every call that
// reaches it, one line each ("SetViewport 0 0 640 480"), for tests that only
// check what reaches the device. It keeps the state a real device would
// report back (matrices, viewport, scissor, bound state objects) and, like
// every device, skips setting state that is already current.

#include "Runtime/GfxDevice/GfxDevice.h"

#include <string>
#include <vector>

// Buffers created by the device keep a reference to it, so it has to outlive them and stay at the
// same address.
class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    RecordingGfxDevice();
    ~RecordingGfxDevice() override;

    // Returns the live list: later calls add to it and ClearCalls empties it. Copy the vector to
    // compare one run with another.
    const std::vector<std::string>& GetCalls() const { return m_Calls; }
    // Drops the text only. A state object that was current before stays current, so setting it
    // again adds no line to the emptied list unless InvalidateState runs first.
    void ClearCalls() { m_Calls.clear(); }
    // Number of recorded calls whose line starts with prefix.
    int CountCalls(const char* prefix) const;
    // How many times InvalidateState ran.
    int GetInvalidateCount() const { return m_InvalidateCount; }
    // The size of the cache and not a number of calls, so comparing it before and after
    // CreateBlendState shows whether a new entry was made.
    size_t GetBlendStateCount() const { return m_BlendStates.size(); }

    void InvalidateState() override;
    void Clear(unsigned clearFlags, const float* color, float depth, int stencil) override;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetStereoTarget(StereoscopicEye eye) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetMatrix(float outMatrix[16]) const override;
    // The matrix getters return references into the device, so a held reference changes with the
    // next setter. This one also turns to identity when SetViewMatrix runs.
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    // The projection after the adjustment for the device's conventions; GetProjectionMatrix
    // returns it as it was set.
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;

    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* values) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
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

    // As the programs last set leave it; a GLSL program is both stages.
    bool IsShaderActive(ShaderType type) const override { return m_ShaderActive[type]; }
    // Deletes the sub-program.
    void DestroySubProgram(Tessaline::SubProgram* subprogram) override;
    // The arrays of programs, parameters and buffers are read at every index below
    // kShaderTypeCount, so each needs that many entries; single entries may be null.
    void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram* programs[kShaderTypeCount], const GpuProgramParameters* params[kShaderTypeCount],
                              const uint8_t* const paramsBuffer[kShaderTypeCount]) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    // The same buffer for every caller, so a new chunk replaces the one before it.
    DynamicVBO& GetDynamicVBO() override;
    // Null means that there is no skinning object. The other skinning functions are empty to
    // match, so skinning on this device leaves no trace in the list.
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    // Recorded as "WaitOnCPUFence <fence>".
    void WaitOnCPUFence(uint32_t fence) override;
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {}

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                 TextureDimension dim, RenderTextureFormat format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                 TextureDimension dim, DepthBufferFormat depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    using GfxDevice::SetRenderTargets;
    // This override would hide the other overloads of the base class; the using-declaration above
    // keeps them callable on this type. PresentFrame needs the same.
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    // Empty when no depth surface is bound, and also after the bound one was destroyed.
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;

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
    GfxSparseTileSize CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                          TextureColorSpace colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize,
                                 int srcPitch) override;
    // The tile size CreateSparseTexture answers (1 × 1 until set).
    void SetSparseTileSize(int width, int height) { m_SparseTile = GfxSparseTileSize{width, height}; }

    GfxPresentMode GetPresentMode() override { return kPresentBeforeUpdate; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    using GfxDevice::PresentFrame;
    // There is no real device behind this that could be lost, so the answer does not depend on any
    // call.
    bool IsValidState() override { return true; }
    void FinishRendering() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) override;
    void BeforeDrawCall(bool immediateMode) override;
    // The answer is no for each unit and for the forms without a unit, whatever mode
    // SetTextureTransform was given.
    bool IsPositionRequiredForTexGen(int) const override { return false; }
    bool IsNormalRequiredForTexGen(int) const override { return false; }
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }

    // No query objects exist, so the functions below have nothing to free or measure and leave no
    // line.
    GfxTimerQuery* CreateTimerQuery() override { return nullptr; }
    void DeleteTimerQuery(GfxTimerQuery*) override {}
    void BeginTimerQueries() override {}
    void EndTimerQueries() override {}

    // Agrees with CreateTextureCombiners, which accepts any list of stages.
    bool IsCombineModeSupported(unsigned) override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvData* texEnvData, const Vector4f* texColors) override;

    // With values on, lines also carry the values a call was given
    // (matrices, material and light colours, fog, program value blocks), so
    // that two runs can be compared line by line.
    void SetRecordValues(bool on) { m_RecordValues = on; }

    // Writes one line to the call list; used by the recording buffers too.
    void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    // Used by the device's own functions only. Record is public because the buffer classes in the
    // .cpp file are not members and write their lines through it.
    void RecordFloats(const char* name, const float* values, int count);

    // One entry per recorded call, in call order. It grows until ClearCalls runs.
    std::vector<std::string> m_Calls;
    bool m_RecordValues = false;
    // All false until programs are first set; each SetShadersThreadable then rewrites the whole
    // array, so nothing carries over from earlier programs.
    bool m_ShaderActive[kShaderTypeCount] = {};
    int m_InvalidateCount;
    // One cache per kind of state. The Create functions return what these hold, and the current
    // pointers below refer to such objects without owning them.
    GfxStateCache<GfxBlendState, DeviceBlendState> m_BlendStates;
    GfxStateCache<GfxDepthState, DeviceDepthState> m_DepthStates;
    GfxStateCache<GfxStencilState, DeviceStencilState> m_StencilStates;
    GfxStateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
    // Null means that no state is known to be current, so the next one is recorded.
    const DeviceBlendState* m_CurrentBlend;
    // Has a meaning only together with a non-null m_CurrentBlend, and is compared exactly, without
    // a tolerance. m_CurrentStencilRef stands in the same relation to m_CurrentStencil.
    float m_CurrentAlphaRef;
    const DeviceDepthState* m_CurrentDepth;
    const DeviceStencilState* m_CurrentStencil;
    int m_CurrentStencilRef;
    const DeviceRasterState* m_CurrentRaster;
    bool m_SRGBWrite;
    bool m_Wireframe;
    // m_DeviceProjection is derived from m_Projection, and the two change together in
    // SetProjectionMatrix; writing one alone would make the getters disagree.
    Matrix4x4f m_World, m_View, m_Projection, m_DeviceProjection;
    // Holds x, y, width and height in that order. GetViewport copies all four, so the caller's
    // array needs room for four ints; the scissor works the same way.
    int m_Viewport[4];
    int m_Scissor[4];
    // Kept apart from the rectangle, which stays readable while the scissor is off.
    bool m_ScissorEnabled;
    GfxPrimitiveType m_ImmediateType;
    // Vertices since the last ImmediateBegin; ImmediateEnd reads the number but does not reset it.
    int m_ImmediateVertices;
    // Copies of the handles given to SetRenderTargets. They do not own the surfaces, so they have
    // to be cleared when a bound surface is destroyed.
    RenderSurfaceHandle m_ActiveColor[kMaxSupportedRenderTargets];
    RenderSurfaceHandle m_ActiveDepth;
    // Owned by the device: created at the end of the constructor and deleted in the destructor.
    DynamicVBO* m_DynamicVBO;
    // Starts at a size other than zero, so dividing a texture's size by it works before a test
    // sets its own: with 64 × 32 tiles, a 256 × 256 texture has 4 columns and 8 rows.
    GfxSparseTileSize m_SparseTile = {1, 1};
};
