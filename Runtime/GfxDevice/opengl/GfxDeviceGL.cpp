/*
 * Turns the engine's blend, depth, stencil and raster states into OpenGL calls, with m_State as a
 * shadow of what GL was last told. The Create functions intern a descriptor and translate its
 * enums once; the Set functions compare with the shadow to avoid repeated calls. Code that changes
 * GL behind the shadow must update it and forget the current state, as Clear does, or run
 * InvalidateState, which puts both sides back to a known start. GetPassStateStamp copies part of
 * the shadow into bytes that can be compared to see whether pass state changed.
 */
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PassStateStamp.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>

// Indexed by the engine's compare function, so the order must match that enum. Lookup also gives
// entry 0 for an index out of range.
const uint32_t kCmpFuncGL[kFuncCount] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                         GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const uint32_t kStencilOpGL[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const uint32_t kBlendModeGL[kBlendCount] = {GL_ZERO,          GL_ONE,           GL_DST_COLOR,
                                            GL_SRC_COLOR,     GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
                                            GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                            GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
// IsSubtractOp and IsMinMaxOp rely on this order: 1 and 2 are the subtractions, 3 and 4 the
// minimum and maximum.
const uint32_t kBlendFuncGL[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};

// Taking the array by reference keeps its size: kBlendFuncGL is 20 bytes of 4-byte entries, so
// count is 5, and index 7 gives entry 0, GL_FUNC_ADD.
template<class T>
static uint32_t Lookup(const T& table, int index)
{
    const int count = int(sizeof(table) / sizeof(table[0]));
    return (index >= 0 && index < count) ? table[index] : table[0];
}

// Marks the compared settings with values that setters are not expected to ask for, so the next
// request differs and reaches GL. It sends nothing to GL itself. The viewport, scissor rectangle,
// wireframe flag and both backface modes keep their values, because they record what was asked
// for.
void DeviceStateGL::Invalidate()
{
    depthFunc = -1;
    depthWrite = -1;
    blending = -1;
    srcBlend = destBlend = srcBlendAlpha = destBlendAlpha = -1;
    blendOp = blendOpAlpha = -1;
    alphaFunc = -1;
    alphaValue = -1.0f;
    culling = -1;
    scissor = -1;
    // -1 is a usable depth offset, so the mark for unknown lies further out.
    offsetFactor = offsetUnits = -1000.0f;
    colorWriteMask = -1;
    stencilRef = -1;
    normalization = -1;
    lighting = -1;
    separateSpecular = -1;
    colorMaterial = -1;
    for (int i = 0; i < 4; ++i)
        matAmbient[i] = matDiffuse[i] = matSpecular[i] = matEmissive[i] = ambient[i] = -1.0f;
    matShininess = -1.0f;
    for (VertexLightStateGL& light : vertexLights)
    {
        light.enabled = -1;
        light.attenQuad = -1.0f;
        light.spotAngle = -1000.0f;
    }
    fogMode = -1;
    for (float& c : fogColor)
        c = -1.0f;
    fogStart = fogEnd = fogDensity = -1.0f;
    for (int i = 0; i < 16; ++i)
        worldMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    // GL may have changed under the current states too: forget them, so that
    // setting the same state again reaches GL.
    currentBlendState = nullptr;
    currentDepthState = nullptr;
    currentStencilState = nullptr;
    currentRasterState = nullptr;
    for (ShaderSlotStateGL& slot : shaders)
        slot = ShaderSlotStateGL{nullptr, nullptr, -1, -1};
    for (TextureUnitStateGL& unit : textureUnits)
        unit.Invalidate();
}

void DeviceStateGL::TextureUnitStateGL::Invalidate()
{
    texDim = -1;
    // Name 0 is GL's default texture and can be bound, so unknown is ~0u instead.
    texName = ~0u;
    biasBits = 0x7fc00001u; // a NaN no caller sends
    texGen = -1;
    colorCombiner = alphaCombiner = ~0u;
    for (float& c : texColor)
        c = -1.0f;
}

static void SetIdentity(float m[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

GfxDeviceGL::GfxDeviceGL()
{
    m_Renderer = kGfxRendererOpenGL;
    m_IsThreadable = true;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_State.Invalidate();
    SetPassStateStampFunction(this, [](const GfxThreadableDevice& device, void* out, size_t capacity, bool withColour) {
        return static_cast<const GfxDeviceGL&>(device).GetPassStateStamp(out, capacity, withColour);
    });
    SetIdentity(m_WorldMatrix.GetPtr());
    SetIdentity(m_ViewMatrix.GetPtr());
    SetIdentity(m_ProjectionMatrix.GetPtr());
    SetIdentity(m_ViewProjectionMatrix);
    InitRenderTargetsGL();
}

void GfxDeviceGL::ApplyFrontFace()
{
    // Two flips cancel out: with both modes equal the front is clockwise, with only one set it is
    // counter-clockwise. The cull mode needs no change for it.
    glFrontFace(m_State.appBackfaceMode != m_State.userBackfaceMode ? GL_CCW : GL_CW);
}

namespace
{
// The state recorded passes set (blend, depth, stencil and raster states,
// fixed-function lighting, material and fog, the programs and their values,
// the colour), without what draws change between passes (matrices,
// viewport, vertex arrays, lights): runs of DeviceStateGL's fields copied as
// they lie, then what lives elsewhere.
struct StateRangeGL
{
    size_t begin, end;
};
// Each range is half open: its end is the first field after the run. The table depends on the
// declaration order in DeviceStateGL: a field declared inside a run joins the stamp, and one moved
// outside drops out without a compile error.
constexpr StateRangeGL kPassStateRangesGL[] = {
    {offsetof(DeviceStateGL, depthFunc), offsetof(DeviceStateGL, normalization)},
    {offsetof(DeviceStateGL, lighting), offsetof(DeviceStateGL, vertexLights)},
    {offsetof(DeviceStateGL, fogMode), offsetof(DeviceStateGL, worldMatrix)},
    {offsetof(DeviceStateGL, currentBlendState), offsetof(DeviceStateGL, immediateType)},
};

struct PassStateExtrasGL
{
    const void* builtinIndices[kShaderTypeCount];
    float color[4];
    uint32_t colorArrayActivations, changes;
    int32_t currentFogMode, activeTargetHasColor;
};

constexpr size_t PassStateStampBytesGL()
{
    size_t bytes = sizeof(PassStateExtrasGL);
    for (const StateRangeGL& range : kPassStateRangesGL)
        bytes += range.end - range.begin;
    return bytes;
}
} // namespace

// Writes the ranges one after another, then the extras, and returns the byte count; a buffer that
// is too small gives 0 and stays untouched.
size_t GfxDeviceGL::GetPassStateStamp(void* out, size_t capacity, bool withColour) const
{
    if (capacity < PassStateStampBytesGL())
        return 0;
    uint8_t* at = static_cast<uint8_t*>(out);
    const uint8_t* state = reinterpret_cast<const uint8_t*>(&m_State);
    // Sizes known here, so that the copies are a few moves each.
    auto copy = [&](auto index) {
        constexpr StateRangeGL range = kPassStateRangesGL[decltype(index)::value];
        std::memcpy(at, state + range.begin, range.end - range.begin);
        at += range.end - range.begin;
    };
    copy(std::integral_constant<int, 0>());
    copy(std::integral_constant<int, 1>());
    copy(std::integral_constant<int, 2>());
    copy(std::integral_constant<int, 3>());
    // A fifth range would grow the stamp's size but not the copies above; this stops the build
    // until a copy is added.
    static_assert(std::size(kPassStateRangesGL) == 4, "every range copied");
    PassStateExtrasGL extras;
    std::memset(&extras, 0, sizeof(extras)); // no padding left to tell stamps apart
    for (int slot = 0; slot < kShaderTypeCount; ++slot)
        extras.builtinIndices[slot] = m_BuiltinParamIndices[slot];
    // Without colour these fields stay zero, so stamps that differ only in colour come out equal.
    if (withColour)
    {
        std::memcpy(extras.color, m_LastColor, sizeof(m_LastColor));
        extras.colorArrayActivations = GetColorArrayActivationsGL();
    }
    // InvalidateState raises this counter, so a stamp from before it does not match one from
    // after, even when the copied fields are back at the same values.
    extras.changes = m_PassStateChanges;
    extras.currentFogMode = m_CurrentFogMode;
    extras.activeTargetHasColor = m_ActiveTargetHasColor ? 1 : 0;
    std::memcpy(at, &extras, sizeof(extras));
    return PassStateStampBytesGL();
}

// Forgets the shadow, then drives GL to a known start; a GL context must be current. Order matters
// for the fog: m_State.Invalidate() sets the fog mode to -1, so the 0 that matches
// glDisable(GL_FOG) has to be recorded after it.
void GfxDeviceGL::InvalidateState()
{
    ++m_PassStateChanges;
    m_State.Invalidate();
    InvalidateFPParamCacheGL();
    // A GLSL program in use overrides the ARB programs, so it is unbound as well; the entry point
    // is called only when it was loaded.
    if (gGraphicsCaps.hasGLSL && TOVIXGL_glUseProgramObjectARB != nullptr)
        TOVIXGL_glUseProgramObjectARB(0);
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glHint(GL_FOG_HINT, GL_NICEST);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
    glLoadIdentity();
    SetIdentity(m_WorldMatrix.GetPtr());
    SetIdentity(m_ViewMatrix.GetPtr());
    SetIdentity(m_ProjectionMatrix.GetPtr());
    SetIdentity(m_ViewProjectionMatrix);
    ApplyFrontFace();
    InvalidateChannelStateGL();
    UnbindVertexBuffersGL();
    glFogf(GL_FOG_DENSITY, 0.0f);
    glDisable(GL_FOG);
    m_State.fogMode = 0;
    m_CurrentFogMode = 0;
    m_State.fogDensity = 0.0f;
}

DeviceBlendState* GfxDeviceGL::CreateBlendState(const GfxBlendState& state)
{
    bool created = false;
    // Intern reports through created whether the object is new; the GL value is filled in only
    // then, and SetBlendState needs no lookup for the alpha test.
    DeviceBlendStateGL* result = m_BlendStates.Intern(state, &created);
    if (created)
        result->alphaFuncGL = Lookup(kCmpFuncGL, state.alphaTest);
    return result;
}

DeviceDepthState* GfxDeviceGL::CreateDepthState(const GfxDepthState& state)
{
    bool created = false;
    DeviceDepthStateGL* result = m_DepthStates.Intern(state, &created);
    if (created)
        result->depthFuncGL = Lookup(kCmpFuncGL, state.depthFunc);
    return result;
}

DeviceStencilState* GfxDeviceGL::CreateStencilState(const GfxStencilState& state)
{
    bool created = false;
    DeviceStencilStateGL* r = m_StencilStates.Intern(state, &created);
    if (created)
    {
        r->stencilFuncFrontGL = Lookup(kCmpFuncGL, state.stencilFuncFront);
        r->stencilFailOpFrontGL = Lookup(kStencilOpGL, state.stencilFailOpFront);
        r->depthFailOpFrontGL = Lookup(kStencilOpGL, state.stencilZFailOpFront);
        r->depthPassOpFrontGL = Lookup(kStencilOpGL, state.stencilPassOpFront);
        r->stencilFuncBackGL = Lookup(kCmpFuncGL, state.stencilFuncBack);
        r->stencilFailOpBackGL = Lookup(kStencilOpGL, state.stencilFailOpBack);
        r->depthFailOpBackGL = Lookup(kStencilOpGL, state.stencilZFailOpBack);
        r->depthPassOpBackGL = Lookup(kStencilOpGL, state.stencilPassOpBack);
    }
    return r;
}

DeviceRasterState* GfxDeviceGL::CreateRasterState(const GfxRasterState& state)
{
    return m_RasterStates.Intern(state, nullptr);
}

static bool IsMinMaxOp(int op)
{
    return op == 3 || op == 4;
}
static bool IsSubtractOp(int op)
{
    return op == 1 || op == 2;
}

void GfxDeviceGL::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const DeviceBlendStateGL* blend = static_cast<const DeviceBlendStateGL*>(state);
    // The same state with a new alphaRef goes on: for a change from 0.5 to 0.3, a mask and blend
    // values already in the shadow are skipped below, and just the alpha test is sent again.
    if (blend == m_State.currentBlendState && alphaRef == m_State.alphaValue)
        return;
    // A null state is recorded but sends nothing, so GL keeps its settings and the next real state
    // passes the check above.
    m_State.currentBlendState = blend;
    if (blend == nullptr)
        return;
    const GfxBlendState& desc = blend->sourceState;

    // Without a colour buffer, writes are masked off whatever the state asks. The bits are 8 red,
    // 4 green, 2 blue and 1 alpha: a mask of 14 writes the colour and leaves alpha alone.
    const int mask = m_ActiveTargetHasColor ? desc.renderTargetWriteMask : 0;
    if (mask != m_State.colorWriteMask)
    {
        glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        m_State.colorWriteMask = mask;
    }

    if (!desc.IsBlendingEnabled())
    {
        // The factors and equations stay in the shadow, since GL keeps them while blending is off.
        if (m_State.blending != 0)
        {
            glDisable(GL_BLEND);
            m_State.blending = 0;
        }
    }
    else
    {
        const int src = int(Lookup(kBlendModeGL, desc.srcBlend));
        const int dst = int(Lookup(kBlendModeGL, desc.dstBlend));
        const int srcA = int(Lookup(kBlendModeGL, desc.srcBlendAlpha));
        const int dstA = int(Lookup(kBlendModeGL, desc.dstBlendAlpha));
        if (src != m_State.srcBlend || dst != m_State.destBlend || srcA != m_State.srcBlendAlpha ||
            dstA != m_State.destBlendAlpha)
        {
            // Without the separate call the colour factors serve alpha too. The alpha factors are
            // recorded all the same, so an unchanged state is not sent again.
            if (gGraphicsCaps.hasSeparateAlphaBlend && TOVIXGL_glBlendFuncSeparateEXT != nullptr)
                TOVIXGL_glBlendFuncSeparateEXT(src, dst, srcA, dstA);
            else
                glBlendFunc(src, dst);
            m_State.srcBlend = src;
            m_State.destBlend = dst;
            m_State.srcBlendAlpha = srcA;
            m_State.destBlendAlpha = dstA;
        }
        const int op = int(Lookup(kBlendFuncGL, desc.blendOp));
        const int opA = int(Lookup(kBlendFuncGL, desc.blendOpAlpha));
        if (op != m_State.blendOp || opA != m_State.blendOpAlpha)
        {
            // If either equation is unsupported, neither is sent or recorded: GL keeps the former
            // pair, and the test is repeated when a later state gets here.
            const bool unsupported =
                (!gGraphicsCaps.hasBlendMinMax && (IsMinMaxOp(desc.blendOp) || IsMinMaxOp(desc.blendOpAlpha))) ||
                (!gGraphicsCaps.hasBlendSub && (IsSubtractOp(desc.blendOp) || IsSubtractOp(desc.blendOpAlpha)));
            if (!unsupported)
            {
                if (gGraphicsCaps.hasSeparateAlphaBlend && TOVIXGL_glBlendEquationSeparateEXT != nullptr)
                    TOVIXGL_glBlendEquationSeparateEXT(op, opA);
                else if (TOVIXGL_glBlendEquation != nullptr)
                    TOVIXGL_glBlendEquation(op);
                m_State.blendOp = op;
                m_State.blendOpAlpha = opA;
            }
        }
        if (m_State.blending != 1)
        {
            glEnable(GL_BLEND);
            m_State.blending = 1;
        }
    }

    if (desc.alphaTest == m_State.alphaFunc && alphaRef == m_State.alphaValue)
        return;
    if (desc.alphaTest == kFuncDisabled)
        glDisable(GL_ALPHA_TEST);
    else
    {
        glAlphaFunc(blend->alphaFuncGL, alphaRef);
        glEnable(GL_ALPHA_TEST);
    }
    // The reference is recorded even with the test disabled; otherwise the check at the top would
    // fail on every repeat of the state.
    m_State.alphaFunc = desc.alphaTest;
    m_State.alphaValue = alphaRef;
}

void GfxDeviceGL::SetDepthState(const DeviceDepthState* state)
{
    const DeviceDepthStateGL* depth = static_cast<const DeviceDepthStateGL*>(state);
    if (depth == m_State.currentDepthState)
        return;
    m_State.currentDepthState = depth;
    if (depth == nullptr)
        return;
    const GfxDepthState& desc = depth->sourceState;
    if (desc.depthFunc != m_State.depthFunc)
    {
        // With the depth test off GL writes no depth either, whatever glDepthMask says.
        if (desc.depthFunc == kFuncDisabled)
            glDisable(GL_DEPTH_TEST);
        else
        {
            glDepthFunc(depth->depthFuncGL);
            glEnable(GL_DEPTH_TEST);
        }
        m_State.depthFunc = desc.depthFunc;
    }
    const int write = desc.depthWrite ? 1 : 0;
    if (write != m_State.depthWrite)
    {
        glDepthMask(write ? GL_TRUE : GL_FALSE);
        m_State.depthWrite = write;
    }
}

void GfxDeviceGL::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const DeviceStencilStateGL* st = static_cast<const DeviceStencilStateGL*>(state);
    // There is no compare per value here: a new state or a new reference sends the whole set.
    if (st == m_State.currentStencilState && stencilRef == m_State.stencilRef)
        return;
    m_State.currentStencilState = st;
    if (st == nullptr)
        return;
    const GfxStencilState& desc = st->sourceState;
    if (desc.stencilEnable)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
    if (gGraphicsCaps.hasTwoSidedStencil && TOVIXGL_glStencilFuncSeparate != nullptr)
    {
        TOVIXGL_glStencilFuncSeparate(GL_FRONT, st->stencilFuncFrontGL, stencilRef, desc.readMask);
        TOVIXGL_glStencilOpSeparate(GL_FRONT, st->stencilFailOpFrontGL, st->depthFailOpFrontGL, st->depthPassOpFrontGL);
        TOVIXGL_glStencilFuncSeparate(GL_BACK, st->stencilFuncBackGL, stencilRef, desc.readMask);
        TOVIXGL_glStencilOpSeparate(GL_BACK, st->stencilFailOpBackGL, st->depthFailOpBackGL, st->depthPassOpBackGL);
    }
    else
    {
        // Without two-sided support the front values serve both faces, and the back values go
        // unused.
        glStencilFunc(st->stencilFuncFrontGL, stencilRef, desc.readMask);
        glStencilOp(st->stencilFailOpFrontGL, st->depthFailOpFrontGL, st->depthPassOpFrontGL);
    }
    glStencilMask(desc.writeMask);
    m_State.stencilRef = stencilRef;
}

void GfxDeviceGL::SetRasterState(const DeviceRasterState* state)
{
    if (state == nullptr)
    {
        m_State.currentRasterState = nullptr;
        return;
    }
    // There is no early exit on the same pointer: the compares below are against values, so a
    // repeated state costs no GL call.
    m_State.currentRasterState = state;
    const GfxRasterState& desc = state->sourceState;
    if (desc.cullMode != m_State.culling)
    {
        if (desc.cullMode == kCullBack || desc.cullMode == kCullFront)
        {
            glCullFace(desc.cullMode == kCullBack ? GL_BACK : GL_FRONT);
            glEnable(GL_CULL_FACE);
        }
        else
            glDisable(GL_CULL_FACE);
        m_State.culling = desc.cullMode;
    }
    const float units = float(desc.depthBias);
    // The fill offset is enabled only while either term is non-zero. After Invalidate, a state
    // with 0 and 0 differs from -1000, so the zeros are sent and the offset is disabled.
    if (desc.slopeScaledDepthBias != m_State.offsetFactor || units != m_State.offsetUnits)
    {
        glPolygonOffset(desc.slopeScaledDepthBias, units);
        if (desc.slopeScaledDepthBias != 0.0f || units != 0.0f)
            glEnable(GL_POLYGON_OFFSET_FILL);
        else
            glDisable(GL_POLYGON_OFFSET_FILL);
        m_State.offsetFactor = desc.slopeScaledDepthBias;
        m_State.offsetUnits = units;
    }
}

void GfxDeviceGL::Clear(unsigned clearFlags, const float* color, float depth, int stencil)
{
    GLbitfield bits = 0;
    // A colour clear on a target without colour is dropped, and color is then not read.
    if ((clearFlags & kGfxClearColor) && m_ActiveTargetHasColor)
    {
        // glClear obeys the colour mask, so it is opened first. If a state with mask 14 is
        // current, the shadow goes to 15 and the current state is forgotten; setting that same
        // state again then passes SetBlendState's first check and sends 14.
        if (m_State.colorWriteMask != 15)
        {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_State.colorWriteMask = 15;
            m_State.currentBlendState = nullptr;
        }
        glClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        // The depth mask limits glClear in the same way; forgetting the state lets the next
        // SetDepthState turn writes off again where it asks for that.
        glDepthMask(GL_TRUE);
        m_State.depthWrite = 1;
        m_State.currentDepthState = nullptr;
        glClearDepth(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits != 0)
        glClear(bits);
}

void GfxDeviceGL::SetViewport(int x, int y, int width, int height)
{
    // Recorded so that GetViewport can answer without a GL query; the call itself is sent each
    // time, without a compare.
    m_State.viewport[0] = x;
    m_State.viewport[1] = y;
    m_State.viewport[2] = width;
    m_State.viewport[3] = height;
    glViewport(x, y, width, height);
}

void GfxDeviceGL::GetViewport(int* values) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = m_State.viewport[i];
}

void GfxDeviceGL::SetScissorRect(int x, int y, int width, int height)
{
    if (m_State.scissor != 1)
    {
        glEnable(GL_SCISSOR_TEST);
        m_State.scissor = 1;
    }
    m_State.scissorRect[0] = x;
    m_State.scissorRect[1] = y;
    m_State.scissorRect[2] = width;
    m_State.scissorRect[3] = height;
    glScissor(x, y, width, height);
}

void GfxDeviceGL::DisableScissor()
{
    if (m_State.scissor != 0)
    {
        glDisable(GL_SCISSOR_TEST);
        m_State.scissor = 0;
    }
}

bool GfxDeviceGL::IsScissorEnabled() const
{
    // The field is -1 after Invalidate, which reads as not enabled.
    return m_State.scissor == 1;
}

void GfxDeviceGL::GetScissorRect(int* values) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = m_State.scissorRect[i];
}

void GfxDeviceGL::SetWireframe(bool wire)
{
    // GL has a separate offset switch for lines, while the amounts set by glPolygonOffset in
    // SetRasterState serve both modes.
    if (wire)
    {
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    else
    {
        glDisable(GL_POLYGON_OFFSET_LINE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    m_State.wireframe = wire;
}

void GfxDeviceGL::SetUserBackfaceMode(bool enable)
{
    if (m_State.userBackfaceMode == enable)
        return;
    m_State.userBackfaceMode = enable;
    ApplyFrontFace();
}

void GfxDeviceGL::SetSRGBWrite(bool enable)
{
    if (!gGraphicsCaps.hasSRGBReadWrite)
        return;
    if (enable)
        glEnable(GL_FRAMEBUFFER_SRGB_EXT);
    else
        glDisable(GL_FRAMEBUFFER_SRGB_EXT);
}

bool GfxDeviceGL::GetSRGBWrite()
{
    // GL itself is asked, as SetSRGBWrite records nothing in the shadow; without support the query
    // is skipped and the answer is false.
    return gGraphicsCaps.hasSRGBReadWrite && glIsEnabled(GL_FRAMEBUFFER_SRGB_EXT);
}
