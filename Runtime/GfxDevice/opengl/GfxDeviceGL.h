#pragma once
// The OpenGL device's render-state half: a shadow copy of the GL state that
// every setter compares with before calling GL, so repeated state costs no GL
// call, and render-state descriptions interned once into objects carrying
// their GL enums (setting a state is then a pointer comparison).
//
// Thread warning: runs only on the thread that owns the GL context. The cache
// is right only while nobody else touches GL: after plug-in rendering or a
// context switch, call InvalidateState.
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

#include <cstdint>

struct GfxVertexLight;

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
    int viewport[4] = {0, 0, 0, 0};
    int scissorRect[4] = {0, 0, 0, 0};
    const DeviceBlendStateGL* currentBlendState = nullptr;
    const DeviceDepthStateGL* currentDepthState = nullptr;
    const DeviceStencilStateGL* currentStencilState = nullptr;
    const DeviceRasterState* currentRasterState = nullptr;

    void Invalidate();
};

class ARBVBO;
class DynamicNullVBO;
class VBO;
class DynamicVBO;
struct GraphicsContextHandle;

class GfxDeviceGL
{
public:
    GfxDeviceGL();
    ~GfxDeviceGL();

    // Buffers: the device owns the dynamic buffer; VBOs are the caller's until DeleteVBO.
    VBO* CreateVBO();
    void DeleteVBO(VBO* vbo);
    DynamicVBO& GetDynamicVBO();

    // Frame. PresentFrame shows the main context's frame buffer.
    void BeginFrame() { m_InsideFrame = true; }
    void EndFrame() { m_InsideFrame = false; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    void PresentFrame();
    void FinishRendering();
    bool IsValidState() const { return true; }
    // Reads RGBA bytes of the bound frame buffer; always true.
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32);
    int GetDefaultRTFormat() const { return 0; }
    int GetDefaultHDRRTFormat() const { return 2; }

    // Context hand-over: makes the context current with every skip flag.
    void SetActiveContext(GraphicsContextHandle context);
    // Activates the main context again (no device notification, flags 0).
    void OnDeviceCreated(bool callingFromRenderThread);
    // Unbinds the buffers it bound, before and after a context switch.
    void UnbindObjects();

    // Forgets the shadow state and puts GL into the device's base state.
    void InvalidateState();

    DeviceBlendState* CreateBlendState(const GfxBlendState& state);
    DeviceDepthState* CreateDepthState(const GfxDepthState& state);
    DeviceStencilState* CreateStencilState(const GfxStencilState& state);
    DeviceRasterState* CreateRasterState(const GfxRasterState& state);
    // A null state only clears the current-state pointer.
    void SetBlendState(const DeviceBlendState* state, float alphaRef);
    void SetRasterState(const DeviceRasterState* state);
    void SetDepthState(const DeviceDepthState* state);
    void SetStencilState(const DeviceStencilState* state, int stencilRef);

    // flags: GfxClearFlags; colour is 4 floats.
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil);
    void SetViewport(int x, int y, int width, int height);
    void GetViewport(int* values) const;
    void SetScissorRect(int x, int y, int width, int height);
    void DisableScissor();
    bool IsScissorEnabled() const;
    void GetScissorRect(int* values) const;
    void SetWireframe(bool wire);
    bool GetWireframe() const { return m_State.wireframe; }
    void SetUserBackfaceMode(bool enable);
    void SetSRGBWrite(bool enable);
    bool GetSRGBWrite() const;

    // Fixed-function transforms (column-major 4×4); GL is left in GL_MODELVIEW.
    void SetWorldMatrix(const float matrix[16]);
    void SetViewMatrix(const float matrix[16]);
    void SetProjectionMatrix(const float matrix[16]);
    void GetMatrix(float outMatrix[16]) const; // GL's modelview
    const float* GetWorldMatrix() const { return m_State.worldMatrix; }
    const float* GetViewMatrix() const { return m_ViewMatrix; }
    const float* GetProjectionMatrix() const { return m_ProjectionMatrix; }
    const float* GetViewProjectionMatrix() const { return m_ViewProjectionMatrix; }
    // mode: NormalizationMode.
    void SetNormalizationBackface(int mode, bool backface);
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterial);
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess);
    void SetColor(const float color[4]);
    void SetAmbient(const float ambient[4]);
    void SetLight(int light, const GfxVertexLight& data);
    void DisableLights(int startLight);
    // params: mode, colour, start, end, density (GfxFogParams).
    void EnableFog(const GfxFogParams& fog);
    void DisableFog();

    // Whether the active render target has a colour buffer (render targets set it).
    void SetActiveTargetHasColor(bool hasColor) { m_ActiveTargetHasColor = hasColor; }
    const DeviceStateGL& GetState() const { return m_State; }

private:
    void ApplyFrontFace();

    DeviceStateGL m_State;
    DynamicNullVBO* m_DynamicVBO = nullptr;
    bool m_InsideFrame = false;
    float m_ViewMatrix[16];
    float m_ProjectionMatrix[16];
    float m_ViewProjectionMatrix[16];
    bool m_ActiveTargetHasColor = true;
    GfxStateCache<GfxBlendState, DeviceBlendStateGL> m_BlendStates;
    GfxStateCache<GfxDepthState, DeviceDepthStateGL> m_DepthStates;
    GfxStateCache<GfxStencilState, DeviceStencilStateGL> m_StencilStates;
    GfxStateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
};
