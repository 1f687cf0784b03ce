#pragma once
// The OpenGL device's render-state half: a shadow copy of the GL state that
// every setter compares with before calling GL, so repeated state costs no GL
// call, and render-state descriptions interned once into objects carrying
// their GL enums (setting a state is then a pointer comparison).
//
// Thread warning: runs only on the thread that owns the GL context. The cache
// is right only while nobody else touches GL: after plug-in rendering or a
// context switch, call InvalidateState.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstdint>
#include <vector>

struct GfxVertexLight;
class GpuProgramParameters;

struct DeviceBlendStateGL : DeviceBlendState
{
    uint32_t alphaFuncGL = 0;
};
struct DeviceDepthStateGL : DeviceDepthState
{
    uint32_t depthFuncGL = 0;
};
struct DeviceStencilStateGL : DeviceStencilState
{
    uint32_t stencilFuncFrontGL = 0, stencilFailOpFrontGL = 0, depthFailOpFrontGL = 0, depthPassOpFrontGL = 0;
    uint32_t stencilFuncBackGL = 0, stencilFailOpBackGL = 0, depthFailOpBackGL = 0, depthPassOpBackGL = 0;
};

class GfxDeviceGL;

// The device of this process: the master context becomes main and current,
// entry points load and the capabilities are detected in it; the contexts are
// told about the device. Null when no master context can be made.
GfxDeviceGL* CreateGLGfxDevice();
// The device CreateGLGfxDevice made, until it is deleted.
GfxDeviceGL* GetRealGfxDeviceGL();

// Engine enum → GL enum tables.
extern const uint32_t kCmpFuncGL[kFuncCount];
extern const uint32_t kStencilOpGL[8];
extern const uint32_t kBlendModeGL[kBlendCount];
extern const uint32_t kBlendFuncGL[5];

// Texture units the fixed-function pipeline drives.
enum { kMaxSupportedTextureUnitsGL = 32 };

// Shadow of the GL state. -1 (or an impossible float) after invalidation, so
// the next set always reaches GL.
struct DeviceStateGL
{
    int depthFunc;
    int depthWrite;
    int blending;
    int srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    int blendOp, blendOpAlpha;
    int alphaFunc;
    float alphaValue;
    int culling;
    bool appBackfaceMode = false;
    bool userBackfaceMode = false;
    bool wireframe = false;
    int scissor;
    float offsetFactor, offsetUnits;
    int colorWriteMask;
    int stencilRef;
    // Fixed-function pipeline.
    int normalization;
    int lighting;
    int separateSpecular;
    int colorMaterial;
    float matAmbient[4], matDiffuse[4], matSpecular[4], matEmissive[4];
    float ambient[4];
    float matShininess;
    struct VertexLightStateGL
    {
        int enabled;
        float attenQuad;
        float spotAngle;
    } vertexLights[8];
    // Fog as last sent (mode: 0 disabled, 1 linear, 2 exp, 3 exp2).
    int fogMode;
    float fogColor[4];
    float fogStart, fogEnd, fogDensity;
    float worldMatrix[16];
    // Fixed-function texture units: enabled dimension (-1 not known), bound
    // GL name, LOD bias bits and texture generation, as last sent.
    struct TextureUnitStateGL
    {
        int texDim;
        uint32_t texName;
        uint32_t biasBits;
        int texGen;
        uint32_t colorCombiner, alphaCombiner; // combiner words
        float texColor[4];                     // constant colour

        void Invalidate();
    } textureUnits[kMaxSupportedTextureUnitsGL];
    int viewport[4] = {0, 0, 0, 0};
    int scissorRect[4] = {0, 0, 0, 0};
    const DeviceBlendStateGL* currentBlendState = nullptr;
    const DeviceDepthStateGL* currentDepthState = nullptr;
    const DeviceStencilStateGL* currentStencilState = nullptr;
    const DeviceRasterState* currentRasterState = nullptr;
    // Bound GPU programs per ShaderType slot (a GLSL program takes the vertex
    // slot alone); implType and glProgram -1 when not known.
    struct ShaderSlotStateGL
    {
        GpuProgram* program;
        const GpuProgramParameters* params;
        int implType; // ShaderImplType
        int glProgram;
    } shaders[kShaderTypeCount];
    // Immediate mode: the primitive being recorded and its commands, each a
    // 32-bit code and its payload.
    int immediateType = 0;
    std::vector<uint8_t> immediateCommands;

    void Invalidate();
};

class ARBVBO;
class DynamicNullVBO;
class VBO;
class DynamicVBO;
struct GraphicsContextHandle;

class GfxDeviceGL : public GfxThreadableDevice
{
public:
    GfxDeviceGL();
    ~GfxDeviceGL() override;

    // Buffers: the device owns the dynamic buffer; VBOs are the caller's until DeleteVBO.
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {}

    // Frame. PresentFrame shows the main context's frame.
    GfxPresentMode GetPresentMode() override { return kPresentBeforeUpdate; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    using GfxDevice::PresentFrame;
    void PresentFrame() override;
    void FinishRendering() override;
    // Lost while the main context cannot present (its window is gone or its swap failed).
    bool IsValidState() override;
    bool HandleInvalidState() override;
    // Reads RGBA bytes of the bound frame buffer; false when it cannot be read.
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) override;

    // Context hand-over: makes the context current with every skip flag.
    void SetActiveContext(GraphicsContextHandle context);
    void SetActiveContext(void* context) override;
    // Activates the main context again (no device notification, flags 0).
    void OnDeviceCreated(bool callingFromRenderThread) override;
    // The device moves between threads: its context becomes current on the
    // calling thread, and is released (no context current) when given up.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    // Turns texture units off, binds no programs and unbinds the buffers:
    // before and after a context switch or plug-in rendering.
    void UnbindObjects() override;

    // Forgets the shadow state and puts GL into the device's base state.
    void InvalidateState() override;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    // A null state only clears the current-state pointer.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;

    // flags: GfxClearFlags; colour is 4 floats.
    void Clear(unsigned clearFlags, const float* color, float depth, int stencil) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* values) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    void GetScissorRect(int values[4]) const override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_State.wireframe; }
    void SetUserBackfaceMode(bool enable) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;

    // Fixed-function transforms (column-major 4x4); GL is left in GL_MODELVIEW.
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { SetProjectionMatrix(matrix.GetPtr()); }
    void SetProjectionMatrix(const float matrix[16]);
    void GetMatrix(float outMatrix[16]) const override; // GL's modelview
    const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override { return m_ViewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionMatrix; }
    // GL takes the projection as the engine keeps it.
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_ProjectionMatrix; }
    const float* GetViewProjectionMatrix() const { return m_ViewProjectionMatrix; }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    void SetAmbient(const float ambient[4]) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void DisableLights(int startLight) override;
    // params: mode, colour, start, end, density (GfxFogParams).
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    // Texture units of the fixed-function pipeline.
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap,
                          int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float* matrix) override;
    void SetTextureName(TextureID, const char*) override {}
    // Unbinds every target of the unit and switches its texturing off.
    void ClearTextureUnitGL(int unit);
    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;

    // Fixed-function texture stages (TextureCombinersGL records). The
    // bindings stay the caller's and must outlive the handle.
    TextureCombinersHandle CreateTextureCombiners(int count, const Tessaline::TextureBinding* texEnvs, const Tessaline::PropertySheet* props,
                                                  bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    // Resolves the stages against the sheet, then applies them.
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tessaline::PropertySheet* props) override;
    // Binds each stage's texture, sends its constant colour and combiner
    // words, and switches the remaining fixed-function units off.
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvData* texEnvData, const Vector4f* texColors) override;
    bool IsCombineModeSupported(unsigned combiner) override;
    // Sends the combiner words of the active unit that differ from its cache.
    void ApplyCombiner(int unit, uint32_t color, uint32_t alpha);

    // GPU programs (GfxDeviceGLPrograms.cpp). Slots 1 vertex, 2 fragment.
    void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram* programs[kShaderTypeCount],
                              const GpuProgramParameters* params[kShaderTypeCount],
                              const uint8_t* const paramsBuffer[kShaderTypeCount]) override;
    // Builds the fog variant of the sub-program's GPU program into the
    // sub-program's parameters of that fog mode.
    void CreateShaderParameters(Tessaline::SubProgram* program, Tessaline::FogMode fogMode) override;
    // Forgets the slots bound to its GPU program, then deletes it.
    void DestroySubProgram(Tessaline::SubProgram* subprogram) override;
    // Makes the fog variant of program ahead of binding; GLSL fills
    // fogParams (the parameters of that fog mode) when it makes the variant.
    void CreateShaderParameters(GpuProgram* program, Tessaline::FogMode fog, GpuProgramParameters* fogParams);
    // Forgets every slot bound to one of program's GL programs (before it is destroyed).
    void ForgetGpuProgram(const GpuProgram& program);
    bool IsShaderActive(ShaderType type) const override;
    void InvalidateActiveShaderState(ShaderType type);
    void BeforeDrawCall(bool immediateMode) override;
    // matrix: 16 floats, column-major.
    void GLSetShaderMatrixConstant(ShaderImplType type, int index, const float* matrix);
    void GLSetShaderVectorConstant(int paramType, ShaderImplType type, int index, int count, const Vector4f& value);
    // Applies the pending property block to the bound programs and empties it.
    void ApplyMaterialPropertyBlockValues();

    // Immediate mode (GfxDeviceGLImmediate.cpp): recorded, then replayed
    // between glBegin and glEnd.
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;

    // Textures (bodies in GfxDeviceGLTextures.cpp).
    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                         TextureUsageMode usageMode, TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width,
                                int height, int format, TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, int format,
                           int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth, int format,
                         int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    GfxSparseTileSize CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                          TextureColorSpace colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize,
                                 int srcPitch) override;
    intptr_t GetNativeTexturePointer(TextureID id) override;

    // Render surfaces (bodies in GfxDeviceGLRenderTargets.cpp). The device's
    // two frame buffers are made on first need.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                 TextureDimension dim, RenderTextureFormat format,
                                                 uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                 TextureDimension dim, DepthBufferFormat depthFormat,
                                                 uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    using GfxDevice::SetRenderTargets;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel,
                          CubemapFace face) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    void DiscardContents(RenderSurfaceHandle&) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}

    // GPU timer queries; they run only where GL has them.
    GfxTimerQuery* CreateTimerQuery() override;
    void DeleteTimerQuery(GfxTimerQuery* query) override;
    void BeginTimerQueries() override;
    void EndTimerQueries() override;
    bool TimerQueriesIsActive() override;

    // Whether the active render target has a colour buffer (render targets set it).
    void SetActiveTargetHasColor(bool hasColor) { m_ActiveTargetHasColor = hasColor; }
    const DeviceStateGL& GetState() const { return m_State; }
    // The pass state stamp (PassStateStamp.h) of this device.
    size_t GetPassStateStamp(void* out, size_t capacity, bool withColour) const;

private:
    void ApplyFrontFace();
    // Back-buffer surfaces and frame buffers (GfxDeviceGLRenderTargets.cpp).
    void InitRenderTargetsGL();
    void CleanupRenderTargetsGL();
    uint32_t GetSharedFramebufferGL();
    uint32_t GetHelperFramebufferGL();
    void InternalSetShader(ShaderType slot, GpuProgram* program, const GpuProgramParameters* params, Tessaline::FogMode fog);
    void SwitchOffShaderSlot(ShaderType slot, int implType);
    void AppendImmediate(uint32_t code, const float* values, int count);

    DeviceStateGL m_State;
    DynamicNullVBO* m_DynamicVBO = nullptr;
    // The context that was current when the device was last given up.
    void* m_OwnedContext = nullptr;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ViewMatrix;
    Matrix4x4f m_ProjectionMatrix;
    float m_ViewProjectionMatrix[16];
    bool m_ActiveTargetHasColor = true;
    // For the pass state stamp: the colour last given to SetColor, and a
    // count of what changes pass state without showing in m_State (program
    // values uploaded, immediate-mode colours, invalidation).
    float m_LastColor[4] = {0, 0, 0, 0};
    uint32_t m_PassStateChanges = 0;
    uint32_t m_SharedFBO = 0; // every render texture is drawn through it
    uint32_t m_HelperFBO = 0; // the other end of resolves and grabs
    GfxStateCache<GfxBlendState, DeviceBlendStateGL> m_BlendStates;
    GfxStateCache<GfxDepthState, DeviceDepthStateGL> m_DepthStates;
    GfxStateCache<GfxStencilState, DeviceStencilStateGL> m_StencilStates;
    GfxStateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
};
