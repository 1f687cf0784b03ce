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
    int viewport[4] = {0, 0, 0, 0};
    int scissorRect[4] = {0, 0, 0, 0};
    const DeviceBlendStateGL* currentBlendState = nullptr;
    const DeviceDepthStateGL* currentDepthState = nullptr;
    const DeviceStencilStateGL* currentStencilState = nullptr;
    const DeviceRasterState* currentRasterState = nullptr;

    void Invalidate();
};

class GfxDeviceGL
{
public:
    GfxDeviceGL();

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

    // Whether the active render target has a colour buffer (render targets set it).
    void SetActiveTargetHasColor(bool hasColor) { m_ActiveTargetHasColor = hasColor; }
    const DeviceStateGL& GetState() const { return m_State; }

private:
    void ApplyFrontFace();

    DeviceStateGL m_State;
    bool m_ActiveTargetHasColor = true;
    GfxStateCache<GfxBlendState, DeviceBlendStateGL> m_BlendStates;
    GfxStateCache<GfxDepthState, DeviceDepthStateGL> m_DepthStates;
    GfxStateCache<GfxStencilState, DeviceStencilStateGL> m_StencilStates;
    GfxStateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
};
