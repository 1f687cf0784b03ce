/*
 * Checks that the OpenGL device sends GL only the state that changed, and that what it sends is
 * right. A typical test sets state through the device, resets the call counters, sets the same or
 * slightly different state again and compares the counts, then reads the real values back from GL.
 * Other tests cover buffer uploads, partial mapping, split draws and the frame statistics. The GL
 * context, the capabilities and the texture ID map are shared by the tests while the device is new
 * for each one, so a test that changes shared state has to put it back.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/DynamicNullVBO.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/GfxDevice/opengl/Tests/StateCache/GLCallCounter.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace
{
bool QuietLog(LogType, const char*, va_list)
{
    return false;
}

// GoogleTest builds a new fixture for each test, so the device and its cache start fresh, while GL
// keeps whatever the previous test left behind. The cache must therefore not assume GL defaults.
class StateCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL_MASTER_CONTEXT();
        ActivateMasterContextGL();
        // Detection runs once per process, since its results are global. CountExtensionCalls comes
        // after InitGLExtensions because it copies the loaded pointers before replacing them.
        static bool detected = false;
        if (!detected)
        {
            // The handler is in place only during detection and is taken out before the first test
            // body runs.
            SetLogEntryHandler(QuietLog);
            InitGLExtensions();
            gGraphicsCaps = GraphicsCaps();
            gGraphicsCaps.InitGL();
            SetLogEntryHandler(nullptr);
            CountExtensionCalls();
            detected = true;
        }
        // Invalidate first, reset second: any GL call made by the invalidation is dropped, and the
        // test body starts from a count of zero.
        device.InvalidateState();
        ResetGLCallCounts();
    }

    // Turns on both blending and the alpha test, so setting this state exercises both. The alpha
    // reference is not part of the description; it is passed to SetBlendState.
    GfxBlendState AlphaBlend()
    {
        GfxBlendState state;
        state.srcBlend = kBlendSrcAlpha;
        state.dstBlend = kBlendOneMinusSrcAlpha;
        state.alphaTest = kFuncGreater;
        return state;
    }

    GfxDeviceGL device;
};
} // namespace

TEST_F(StateCacheTest, EqualDescriptionsShareOneInternedState)
{
    GfxBlendState a = AlphaBlend();
    // Compares pointers, not contents: two separately built but equal descriptions must yield the
    // same object, which lets a later set recognise a state by its address.
    EXPECT_EQ(device.CreateBlendState(a), device.CreateBlendState(AlphaBlend()));
    GfxBlendState b = a;
    // One differing field has to be enough for a separate state.
    b.renderTargetWriteMask = 7;
    EXPECT_NE(device.CreateBlendState(a), device.CreateBlendState(b));
    GfxRasterState r;
    EXPECT_EQ(device.CreateRasterState(r), device.CreateRasterState(GfxRasterState()));
    // Creating states must not touch GL; that is left to the Set calls.
    EXPECT_EQ(0, GLCallTotal());
}

TEST_F(StateCacheTest, RepeatedStateIssuesNoGLCalls)
{
    GfxStencilState stencilDesc;
    // Stencil test and depth bias are switched on so that these two states have something to
    // enable in GL, which the glIsEnabled checks at the end rely on.
    stencilDesc.stencilEnable = true;
    GfxRasterState rasterDesc;
    rasterDesc.depthBias = 2;
    const DeviceBlendState* blend = device.CreateBlendState(AlphaBlend());
    const DeviceDepthState* depth = device.CreateDepthState(GfxDepthState());
    const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);
    const DeviceRasterState* raster = device.CreateRasterState(rasterDesc);

    // Every call passes the same pointers and values, so any GL call after the first round is
    // redundant.
    auto setAll = [&] {
        device.SetBlendState(blend, 0.5f);
        device.SetDepthState(depth);
        device.SetStencilState(stencil, 3);
        device.SetRasterState(raster);
        device.DisableScissor();
        device.SetUserBackfaceMode(false);
    };
    setAll();
    // Shows that the first round does reach the counters; without it the zero expected below could
    // also come from wrappers that are not linked in.
    EXPECT_GT(GLCallTotal(), 0);
    EXPECT_EQ(1, GLCallCount("glAlphaFunc"));
    ResetGLCallCounts();
    for (int i = 0; i < 3; ++i)
        setAll();
    EXPECT_EQ(0, GLCallTotal()) << GLCallSummary();

    // Invalidation forgets everything: the next set reaches GL once more.
    device.InvalidateState();
    // Dropping the calls made by the invalidation leaves just those of the next setAll.
    ResetGLCallCounts();
    setAll();
    EXPECT_EQ(1, GLCallCount("glAlphaFunc"));
    EXPECT_EQ(1, GLCallCount("glDepthFunc"));
    EXPECT_EQ(1, GLCallCount("glPolygonOffset"));
    EXPECT_EQ(1, GLCallCount("glCullFace"));
    // glIsEnabled asks the driver itself, so these checks catch a cache that believes a state was
    // sent when it was not.
    EXPECT_EQ(GL_TRUE, glIsEnabled(GL_BLEND));
    EXPECT_EQ(GL_TRUE, glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(GL_TRUE, glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

TEST_F(StateCacheTest, SameBlendWithAnotherReferenceOnlyChangesTheAlphaFunction)
{
    const DeviceBlendState* blend = device.CreateBlendState(AlphaBlend());
    device.SetBlendState(blend, 0.5f);
    ResetGLCallCounts();
    // Same state pointer, different reference: comparing the pointer alone is not enough to skip
    // the call.
    device.SetBlendState(blend, 0.25f);
    EXPECT_EQ(1, GLCallCount("glAlphaFunc"));
    // Allows a repeated glEnable but nothing else. With one glAlphaFunc and no glEnable the total
    // must be 1; a glBlendFunc or glColorMask would make it larger and fail.
    EXPECT_EQ(GLCallCount("glAlphaFunc") + GLCallCount("glEnable"), GLCallTotal()) << GLCallSummary();
    GLfloat ref = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_FLOAT_EQ(0.25f, ref);
}

TEST_F(StateCacheTest, OneZeroFactorsTurnBlendingOffWhateverTheEquation)
{
    GfxBlendState desc;
    desc.blendOp = 2; // reverse subtract
    // Blending is switched on first, so the GL_FALSE below has to come from the second state and
    // not from GL's initial setting.
    device.SetBlendState(device.CreateBlendState(AlphaBlend()), 0);
    device.SetBlendState(device.CreateBlendState(desc), 0);
    EXPECT_EQ(GL_FALSE, glIsEnabled(GL_BLEND));
}

TEST_F(StateCacheTest, UnsupportedEquationLeavesThePreviousOne)
{
    // The capabilities are global, so the whole struct is copied and put back at the end. The
    // EXPECT checks do not leave the function early, so the restore is reached even when one
    // fails.
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.hasBlendSub = false;
    GfxBlendState desc = AlphaBlend();
    desc.blendOp = desc.blendOpAlpha = 2; // reverse subtract
    // Establishes the add equation as the previous one; the subtracting state that follows must
    // leave it in GL.
    device.SetBlendState(device.CreateBlendState(AlphaBlend()), 0);
    device.SetBlendState(device.CreateBlendState(desc), 0);
    GLint equation = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(GL_FUNC_ADD, equation);
    gGraphicsCaps = saved;
}

TEST_F(StateCacheTest, ColourClearRestoresTheMaskAndReappliesTheBlendState)
{
    GfxBlendState desc;
    // glClear obeys the colour mask. With all channels masked, the clear has to open the mask
    // first or the pixel would keep its old colour.
    desc.renderTargetWriteMask = 0;
    const DeviceBlendState* noColor = device.CreateBlendState(desc);
    device.SetBlendState(noColor, 0);
    const float red[4] = {1, 0, 0, 1};
    ResetGLCallCounts();
    device.Clear(kGfxClearColor, red, 1, 0);
    // One mask change is expected, the one that opens it. The clear does not close it again
    // afterwards.
    EXPECT_EQ(1, GLCallCount("glColorMask"));
    EXPECT_EQ(1, GLCallCount("glClear"));
    unsigned char rgba[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(255, rgba[0]);
    ResetGLCallCounts();
    // The pointer is the one already set, yet the mask must be sent again because the clear
    // changed it. Skipping on an equal pointer here would leave colour writes on.
    device.SetBlendState(noColor, 0);
    EXPECT_EQ(1, GLCallCount("glColorMask"));
}

TEST_F(StateCacheTest, TargetWithoutColourSkipsTheColourClear)
{
    device.SetActiveTargetHasColor(false);
    const float green[4] = {0, 1, 0, 1};
    // Depth is still cleared, so one glClear goes out, without the colour part.
    device.Clear(kGfxClearColor | kGfxClearDepth, green, 1, 0);
    EXPECT_EQ(0, GLCallCount("glClearColor"));
    EXPECT_EQ(1, GLCallCount("glClear"));
    device.Clear(kGfxClearColor, green, 1, 0);
    // There was no reset in between, so the count staying at 1 means the colour-only clear sent
    // nothing at all.
    EXPECT_EQ(1, GLCallCount("glClear"));
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0);
    // Starts as GL_TRUE so that the GL_FALSE expected below must have been written by the query.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(GL_FALSE, mask[0]);
    // The mask lives in the GL context and outlasts this device. Setting a different blend state
    // with colour allowed again sends an open mask for the tests that follow.
    device.SetActiveTargetHasColor(true);
    device.SetBlendState(device.CreateBlendState(AlphaBlend()), 0);
}

TEST_F(StateCacheTest, DepthBiasTogglesPolygonOffsetFill)
{
    struct Case
    {
        int depthBias;
        float slope;
        bool enabled;
    };
    // Either value alone must enable the offset. The rows run in order on one device, so the last
    // one checks the way back from enabled to disabled.
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {0, 0.5f, true}, {0, 0, false}};
    for (const Case& c : cases)
    {
        GfxRasterState desc;
        desc.depthBias = c.depthBias;
        desc.slopeScaledDepthBias = c.slope;
        device.SetRasterState(device.CreateRasterState(desc));
        EXPECT_EQ(c.enabled ? GL_TRUE : GL_FALSE, glIsEnabled(GL_POLYGON_OFFSET_FILL)) << c.depthBias << " " << c.slope;
    }
}

TEST_F(StateCacheTest, ScissorAndViewportAreAlwaysSent)
{
    // Identical rectangles on purpose: both calls must reach GL, unlike the cached states above.
    device.SetViewport(0, 0, 32, 32);
    device.SetViewport(0, 0, 32, 32);
    device.SetScissorRect(1, 2, 3, 4);
    device.SetScissorRect(1, 2, 3, 4);
    EXPECT_EQ(2, GLCallCount("glViewport"));
    EXPECT_EQ(2, GLCallCount("glScissor"));
    // The scissor rectangle is sent twice, but the scissor test is enabled just once.
    EXPECT_EQ(1, GLCallCount("glEnable"));
    EXPECT_TRUE(device.IsScissorEnabled());
    int rect[4];
    device.GetScissorRect(rect);
    // Index 2 is the width, the third argument of SetScissorRect.
    EXPECT_EQ(3, rect[2]);
    device.DisableScissor();
    device.DisableScissor();
    // The second DisableScissor finds the test already off and sends nothing.
    EXPECT_EQ(1, GLCallCount("glDisable"));
    EXPECT_FALSE(device.IsScissorEnabled());
}

TEST_F(StateCacheTest, LargeIndexDrawsSplitIntoChunks)
{
    float position[3] = {0, 0, 0};
    VertexBufferData vertices;
    // Zeroes the channels and streams that are not filled in below, so that position is the only
    // data described.
    memset(&vertices, 0, sizeof(vertices));
    vertices.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    vertices.streams[0].channelMask = 1u << kShaderChannelVertex;
    // Three floats of 4 bytes.
    vertices.streams[0].stride = 12;
    vertices.buffer = reinterpret_cast<uint8_t*>(position);
    vertices.bufferSize = sizeof(position);
    vertices.vertexCount = 1;
    // Every index is 0, so a single vertex is enough however many indices are drawn.
    std::vector<uint16_t> indices(130000, 0);
    ARBVBO vbo;
    vbo.UpdateVertexData(vertices);
    vbo.UpdateIndexData({indices.data(), uint32_t(indices.size())});
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    ResetGLCallCounts();
    vbo.DrawVBO(channels, 0, 130000, kPrimitiveTriangles, 0, 1);
    // 63000 + 63000 + 4000 = 130000. The chunk size is a multiple of 3, so no triangle is cut at a
    // chunk border: each full chunk holds 21000 whole triangles.
    EXPECT_EQ((std::vector<int>{63000, 63000, 4000}), GLDrawElementsCounts());
}

TEST_F(StateCacheTest, RepeatedMaterialAndFogIssueNoGLCalls)
{
    const float ambient[4] = {0.1f, 0.1f, 0.1f, 1};
    const float diffuse[4] = {0.8f, 0.7f, 0.6f, 1};
    const float zero[4] = {0, 0, 0, 0};
    device.SetFFLighting(true, false, kColorMatDisabled);
    device.SetMaterial(ambient, diffuse, zero, zero, 0.3f);
    // Four vectors through glMaterialfv and one scalar through glMaterialf. Zero vectors are sent
    // as well, since the cache knows nothing yet.
    EXPECT_EQ(5, GLCallCount("glMaterialfv") + GLCallCount("glMaterialf"));
    ResetGLCallCounts();
    device.SetMaterial(ambient, diffuse, zero, zero, 0.3f);
    EXPECT_EQ(0, GLCallTotal()) << GLCallSummary();

    // Colour material in ambient-and-diffuse mode: those two are sent again.
    device.SetFFLighting(true, false, kColorMatAmbientAndDiffuse);
    device.SetMaterial(ambient, diffuse, zero, zero, 0.3f);
    // The call before this reset has already filled the cache, so what is counted next is purely
    // what gets repeated. With colour material on, GL overwrites ambient and diffuse from the
    // current colour, which makes cached values for those two unreliable.
    ResetGLCallCounts();
    device.SetMaterial(ambient, diffuse, zero, zero, 0.3f);
    EXPECT_EQ(2, GLCallCount("glMaterialfv"));
    device.SetFFLighting(false, false, kColorMatDisabled);

    GfxFogParams fog;
    // Gives the fields not set below a defined value, so both EnableFog calls see the same
    // parameters.
    memset(&fog, 0, sizeof(fog));
    fog.mode = 2;
    fog.density = 0.5f;
    device.EnableFog(fog);
    ResetGLCallCounts();
    device.EnableFog(fog);
    EXPECT_EQ(0, GLCallTotal()) << GLCallSummary();
    device.DisableFog();
    device.DisableFog();
    // The first DisableFog switches fog off and the second is skipped. The counters were last
    // reset before the repeated EnableFog, which added nothing.
    EXPECT_EQ(1, GLCallCount("glDisable"));
}

TEST_F(StateCacheTest, TextureUnitEnablesOnceAndIgnoresUnknownTextures)
{
    TextureIdMap::Initialize();
    GLuint name = 0;
    glGenTextures(1, &name);
    const TextureID texture(device.CreateTextureID());
    // Links the device's texture ID to the GL name; SetTexture finds the GL texture through this
    // map.
    TextureIdMap::UpdateTexture(texture, intptr_t(name));

    // An ID without a GL name leaves the unit alone.
    device.SetTexture(kShaderFragment, 0, 0, device.CreateTextureID(), kTexDim2D, INFINITY);
    EXPECT_EQ(0, GLCallTotal()) << GLCallSummary();

    // After invalidation the other targets are switched off first.
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    EXPECT_EQ(1, GLCallCount("glEnable"));
    // The 3D target is switched off only where it is supported, hence 3 or 2 calls.
    EXPECT_EQ(gGraphicsCaps.has3DTexture ? 3 : 2, GLCallCount("glDisable")) << GLCallSummary();
    EXPECT_EQ(GL_TRUE, glIsEnabled(GL_TEXTURE_2D));
    ResetGLCallCounts();
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    EXPECT_EQ(0, GLCallTotal()) << GLCallSummary();

    device.ClearTextureUnitGL(0);
    EXPECT_EQ(GL_FALSE, glIsEnabled(GL_TEXTURE_2D));
    ResetGLCallCounts();
    // The unit is already clear, so a second clear must send nothing.
    device.ClearTextureUnitGL(0);
    EXPECT_EQ(0, GLCallTotal()) << GLCallSummary();
    glDeleteTextures(1, &name);
    // The map outlives the test, so the entry goes along with the GL name; a stale one would point
    // to a deleted texture.
    TextureIdMap::RemoveTexture(texture);
}

TEST_F(StateCacheTest, TextureFiltersFollowTheMipmaps)
{
    TextureIdMap::Initialize();
    struct Case
    {
        TextureFilterMode filter;
        bool mips;
        // Expected GL values, magnification first. Without mipmaps trilinear falls back to
        // GL_LINEAR for minification, because a mipmap filter would leave the texture incomplete.
        // Magnification has no mipmap modes in GL.
        GLint mag, min;
    } cases[] = {
        {kTexFilterTrilinear, false, GL_LINEAR, GL_LINEAR},
        {kTexFilterNearest, true, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
        {kTexFilterTrilinear, true, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {kTexFilterBilinear, false, GL_LINEAR, GL_LINEAR},
    };
    for (const Case& c : cases)
    {
        const TextureID texture(device.CreateTextureID());
        // The ID has no GL name yet. This call must create one and leave it bound, because the
        // queries below read from whatever is bound to GL_TEXTURE_2D.
        device.SetTextureParams(texture, kTexDim2D, c.filter, kTexWrapClamp, 1, c.mips, kTexColorSpaceLinear);
        // Zero is none of the expected values, so a query that fails cannot pass for a match.
        GLint mag = 0, min = 0, wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(c.mag, mag) << c.filter << " " << c.mips;
        EXPECT_EQ(c.min, min) << c.filter << " " << c.mips;
        EXPECT_EQ(GL_CLAMP_TO_EDGE, wrap);
        GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
        // Confirms that the texture got a real name, which is then deleted here because the test
        // has no other handle to it.
        EXPECT_NE(0u, name);
        glDeleteTextures(1, &name);
        TextureIdMap::RemoveTexture(texture);
    }
}

TEST_F(StateCacheTest, TexGenModesAreCachedAndReportTheirInputs)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, identity);
    // Sphere mapping generates S and T from the normal, so R stays off. Object mode below also
    // generates R and reads the position instead.
    EXPECT_EQ(GL_TRUE, glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_EQ(GL_FALSE, glIsEnabled(GL_TEXTURE_GEN_R));
    EXPECT_TRUE(device.IsNormalRequiredForTexGen(0));
    EXPECT_FALSE(device.IsPositionRequiredForTexGen(0));
    ResetGLCallCounts();
    device.SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, identity);
    EXPECT_EQ(0, GLCallTotal()) << GLCallSummary();
    device.SetTextureTransform(0, kTexDim2D, kTexGenObject, true, identity);
    EXPECT_EQ(GL_TRUE, glIsEnabled(GL_TEXTURE_GEN_R));
    // Without an argument the question is not tied to one unit; the single unit set up here is
    // enough to make it true.
    EXPECT_TRUE(device.IsPositionRequiredForTexGen());
    device.SetTextureTransform(0, kTexDim2D, kTexGenDisabled, true, identity);
    EXPECT_EQ(GL_FALSE, glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(device.IsPositionRequiredForTexGen());
}

namespace
{
// Combiner words: argument 0 at bits 16-19, argument 1 at 0-3, function byte
// at 8-15, scale at 24-31.
uint32_t CombinerWord(uint32_t source0, uint32_t operand0, uint32_t source1, uint32_t operand1, uint32_t function, uint32_t scale)
{
    // Each argument takes four bits, the source in the lower two and the operand in the upper two.
    // Nothing is masked, so larger values would spill into the next field. CombinerWord(1, 0, 0,
    // 0, 1, 1) gives 0x01010100: scale 1, source 1 as argument 0, function 1, and 0 for argument
    // 1.
    return source1 | (operand1 << 2) | (function << 8) | (source0 << 16) | (operand0 << 18) | (scale << 24);
}

// Reads from the active texture unit, so the result is that of the last ApplyCombiner only while
// its unit is still active.
GLint TexEnv(GLenum name)
{
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
}
} // namespace

TEST_F(StateCacheTest, CombinerWordsBecomeTextureEnvironmentsOnce)
{
    // Modulate texture by previous, scale 1; alpha: replace with the texture's alpha.
    const uint32_t color = CombinerWord(1, 0, 0, 0, 1, 1);
    // Gives 0x02050000: scale 2, source 1 with operand 1 as argument 0, function 0.
    const uint32_t alpha = CombinerWord(1, 1, 0, 0, 0, 2);
    device.ApplyCombiner(0, color, alpha);
    EXPECT_EQ(GL_COMBINE, TexEnv(GL_TEXTURE_ENV_MODE));
    EXPECT_EQ(GL_MODULATE, TexEnv(GL_COMBINE_RGB));
    EXPECT_EQ(GL_TEXTURE, TexEnv(GL_SOURCE0_RGB));
    EXPECT_EQ(GL_PREVIOUS, TexEnv(GL_SOURCE1_RGB));
    EXPECT_EQ(GL_SRC_COLOR, TexEnv(GL_OPERAND0_RGB));
    EXPECT_EQ(GL_SRC_COLOR, TexEnv(GL_OPERAND1_RGB));
    EXPECT_EQ(GL_REPLACE, TexEnv(GL_COMBINE_ALPHA));
    EXPECT_EQ(GL_SRC_ALPHA, TexEnv(GL_OPERAND0_ALPHA)); // colour operands map to alpha ones
    GLfloat scale = 0;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
    EXPECT_FLOAT_EQ(1.0f, scale);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_ALPHA_SCALE, &scale);
    EXPECT_FLOAT_EQ(2.0f, scale);
    ResetGLCallCounts();
    device.ApplyCombiner(0, color, alpha);
    // Both words equal the previous ones, so no texture environment call may be repeated.
    EXPECT_EQ(0, GLCallTotal()) << GLCallSummary();

    // A dot product has no alpha form and is replaced.
    device.ApplyCombiner(0, color, CombinerWord(1, 0, 0, 0, 6, 1));
    EXPECT_EQ(GL_REPLACE, TexEnv(GL_COMBINE_ALPHA));
    // Three-argument lerp: argument 2 from the constant's alpha.
    const uint32_t lerp = CombinerWord(1, 0, 0, 0, 0x80 | 2, 1);
    // Function byte 0x82: the top bit marks the three-argument form, bits 5 and 6 are zero for
    // lerp, and the low bits hold 2, which selects GL_CONSTANT as source 2. The whole word is
    // 0x01018200.
    device.ApplyCombiner(0, lerp, alpha);
    EXPECT_EQ(GL_INTERPOLATE, TexEnv(GL_COMBINE_RGB));
    EXPECT_EQ(GL_CONSTANT, TexEnv(GL_SOURCE2_RGB));
    EXPECT_EQ(GL_SRC_ALPHA, TexEnv(GL_OPERAND2_RGB));
}

TEST_F(StateCacheTest, ThreeArgumentCombinersNeedTheVendorModes)
{
    const GraphicsCaps saved = gGraphicsCaps;
    const uint32_t lerp = CombinerWord(1, 0, 0, 0, 0x80, 1);
    // Bits 5 and 6 of the function byte choose the three-argument operation: 0 is lerp, 1
    // multiply-add (0xa0) and 3 multiply-subtract (0xe0).
    const uint32_t multiplyAdd = CombinerWord(1, 0, 0, 0, 0x80 | (1 << 5), 1);
    const uint32_t multiplySubtract = CombinerWord(1, 0, 0, 0, 0x80 | (3 << 5), 1);
    struct Case
    {
        bool ati, nv;
        // Expected support. The NV mode offers the add form alone, the ATI mode both; lerp and
        // plain modulate must work in every row, even with neither.
        bool add, subtract;
    } cases[] = {
        {false, false, false, false},
        {false, true, true, false},
        {true, false, true, true},
    };
    for (const Case& c : cases)
    {
        // Both flags are overwritten for each row, so no row depends on the one before or on the
        // real driver.
        gGraphicsCaps.hasTextureEnvCombine3ATI = c.ati;
        gGraphicsCaps.hasTextureEnvCombine4NV = c.nv;
        EXPECT_TRUE(device.IsCombineModeSupported(lerp));
        EXPECT_TRUE(device.IsCombineModeSupported(CombinerWord(1, 0, 0, 0, 1, 1)));
        EXPECT_EQ(c.add, device.IsCombineModeSupported(multiplyAdd)) << c.ati << c.nv;
        EXPECT_EQ(c.subtract, device.IsCombineModeSupported(multiplySubtract)) << c.ati << c.nv;
    }
    gGraphicsCaps = saved;
}

namespace
{
// Fixed function with identity transforms and nothing but vertex colours.
void PlainVertexColourState()
{
    // Calls GL directly, behind the device's cache, and passes through the counters as well. A
    // test that counts calls has to reset after using it.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_TEXTURE_2D);
    // The viewport covers the whole framebuffer, which is what lets the tests work out pixel
    // positions from clip coordinates.
    glViewport(0, 0, gMasterFramebufferSize, gMasterFramebufferSize);
    // Alpha 1 makes untouched background read back as 0x000000ff.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

uint32_t ReadPixelRGBA(int x, int y)
{
    uint8_t rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Red goes into the top byte whatever the machine's byte order, so opaque red is 0xff0000ff.
    // The casts come before the shifts because 255 << 24 does not fit in a signed int.
    return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
}

// Positions in stream 0, colours in stream 1 of the same GL buffer.
struct TwoStreamTriangle
{
    // Covers the half of the frame below the diagonal from top-left to bottom-right.
    float positions[9] = {-1, -1, 0, 1, -1, 0, -1, 1, 0};
    uint32_t colours[3] = {0xffffffffu, 0xffffffffu, 0xffffffffu};
    // 36 bytes of positions followed by 12 bytes of colours, 48 in all.
    uint8_t bytes[sizeof(positions) + sizeof(colours)];

    // The returned data points into this object's own array, so the object has to stay alive and
    // in place until the data has been uploaded.
    VertexBufferData Vertices()
    {
        memcpy(bytes, positions, sizeof(positions));
        memcpy(bytes + sizeof(positions), colours, sizeof(colours));
        VertexBufferData data;
        memset(&data, 0, sizeof(data));
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelColor] = {1, 0, kChannelFormatColor, 1};
        data.streams[0] = {1u << kShaderChannelVertex, 0, 12, 0, 0};
        // Stream 1 starts at byte 36, right behind the positions, with 4 bytes per vertex. The
        // channel's own offset of 0 counts from the start of its stream.
        data.streams[1] = {1u << kShaderChannelColor, uint32_t(sizeof(positions)), 4, 0, 0};
        data.buffer = bytes;
        data.bufferSize = sizeof(bytes);
        data.vertexCount = 3;
        return data;
    }
};
} // namespace

TEST_F(StateCacheTest, MappedStreamFlushesOnlyItsOwnBytes)
{
    if (!gGraphicsCaps.hasARBMapBufferRange)
    {
        GTEST_SKIP() << "the driver has no GL_ARB_map_buffer_range";
    }
    PlainVertexColourState();
    TwoStreamTriangle mesh;
    ARBVBO vbo;
    vbo.UpdateVertexData(mesh.Vertices());
    const uint16_t indices[3] = {0, 1, 2};
    vbo.UpdateIndexData({indices, 3});
    // Leaves out the state setup and the uploads, so the recorded ranges belong to the map and
    // unmap below.
    ResetGLCallCounts();

    // Rewrite only the colours: the positions must survive the partial map.
    VertexStreamData stream;
    ASSERT_TRUE(vbo.MapVertexStream(stream, 1));
    EXPECT_EQ(4u, stream.stride);
    const uint8_t red[4] = {255, 0, 0, 255};
    for (uint32_t i = 0; i < stream.vertexCount; ++i)
        memcpy(stream.buffer + i * stream.stride, red, 4);
    vbo.UnmapVertexStream(1);
    // The colour stream alone: offset 36 after nine floats, length 3 vertices of 4 bytes. Mapping
    // the whole buffer would show as 0 and 48.
    EXPECT_EQ((std::vector<GLBufferRangeCall>{{36, 12}}), GLMappedRanges());
    EXPECT_EQ((std::vector<GLBufferRangeCall>{{0, 12}}), GLFlushedRanges()); // relative to the mapped range

    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    vbo.DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    const int last = gMasterFramebufferSize - 1;
    // Two pixels below the diagonal, near the left and right ends, must be red, which takes intact
    // positions as well as new colours. The third lies above the diagonal and keeps the
    // background, so a triangle that grew would be noticed.
    EXPECT_EQ(0xff0000ffu, ReadPixelRGBA(2, 2));
    EXPECT_EQ(0xff0000ffu, ReadPixelRGBA(last - 4, 1));
    EXPECT_EQ(0x000000ffu, ReadPixelRGBA(last - 2, last - 2));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(StateCacheTest, DrawsCountIntoTheDeviceStatistics)
{
    struct RealDeviceScope
    {
        // DrawVBO takes no device, so the test's own one is registered for the statistics to land
        // in. The destructor unregisters it even when an ASSERT leaves the test early; otherwise
        // the global would point to a destroyed fixture.
        explicit RealDeviceScope(GfxDevice* device) { SetRealGfxDevice(device); }
        ~RealDeviceScope() { SetRealGfxDevice(nullptr); }
    } scope(&device);
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.ResetFrame();
    // Recording starts here, after the reset, and runs until EndClientFrameStats near the end.
    stats.BeginFrameStats();

    // Four triangles from a buffer of six vertices.
    float positions[18] = {};
    VertexBufferData vertices;
    memset(&vertices, 0, sizeof(vertices));
    vertices.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    vertices.streams[0].channelMask = 1u << kShaderChannelVertex;
    vertices.streams[0].stride = 12;
    vertices.buffer = reinterpret_cast<uint8_t*>(positions);
    vertices.bufferSize = sizeof(positions);
    vertices.vertexCount = 6;
    std::vector<uint16_t> indices(130000, 0);
    // A copy taken before the uploads, so the checks measure the difference and need no zero
    // start.
    const GfxDeviceStats::StateStats before = stats.GetStateStats();
    ARBVBO vbo;
    vbo.UpdateVertexData(vertices);
    vbo.UpdateIndexData({indices.data(), uint32_t(indices.size())});
    // Each upload counts once with its bytes.
    EXPECT_EQ(before.vboUploads + 1, stats.GetStateStats().vboUploads);
    // 18 floats, 72 bytes. The indices further down are 130000 of 2 bytes each, 260000 bytes.
    EXPECT_EQ(before.vboUploadBytes + int(sizeof(positions)), stats.GetStateStats().vboUploadBytes);
    EXPECT_EQ(before.ibUploads + 1, stats.GetStateStats().ibUploads);
    EXPECT_EQ(before.ibUploadBytes + 260000, stats.GetStateStats().ibUploadBytes);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);

    struct Case
    {
        uint32_t indexCount;
        GfxPrimitiveType topology;
        int tris; // added by this draw
    };
    // Triangles per draw: 12 / 3 = 4; 130000 / 3 = 43333 with the odd index dropped; 8 / 4 quads
    // times 2 = 4; a strip of 6 gives 6 - 2 = 4.
    const Case cases[] = {
        {12, kPrimitiveTriangles, 4},
        {130000, kPrimitiveTriangles, 43333}, // three GL draws, one logical draw
        {8, kPrimitiveQuads, 4},              // two triangles a quad
        {6, kPrimitiveTriangleStrip, 4},
    };
    // The statistics add up over the draws, so the expected values are running sums. After the
    // four rows they are 4 calls, 43345 triangles and 24 vertices.
    int calls = 0, tris = 0, verts = 0;
    for (const Case& c : cases)
    {
        // The last argument is the vertex count and is what enters the statistics: 6 per logical
        // draw, even for the one split into three GL draws.
        vbo.DrawVBO(channels, 0, c.indexCount, c.topology, 0, 6);
        calls += 1;
        tris += c.tris;
        verts += 6;
        EXPECT_EQ(calls, stats.GetDrawStats().calls) << c.indexCount;
        EXPECT_EQ(tris, stats.GetDrawStats().tris) << c.indexCount;
        EXPECT_EQ(tris, stats.GetDrawStats().trisSent) << c.indexCount;
        EXPECT_EQ(verts, stats.GetDrawStats().verts) << c.indexCount;
    }

    // Dynamic chunks count with the chunk's vertex count.
    DynamicNullVBO dynamic;
    void* vb = nullptr;
    void* ib = nullptr;
    // Eight vertices and no indices, drawn as quads. ASSERT is needed because the memory behind vb
    // is written next.
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 8, 0, DynamicVBO::kDrawQuads, &vb, &ib));
    // Position is the only channel requested, so a vertex takes 12 bytes.
    memset(vb, 0, 8 * 12);
    // The chunk is released, with the count actually used, before it is drawn.
    dynamic.ReleaseChunk(8, 0);
    dynamic.DrawChunk(channels);
    EXPECT_EQ(calls + 1, stats.GetDrawStats().calls);
    // Eight vertices are two quads, so four triangles.
    EXPECT_EQ(tris + 4, stats.GetDrawStats().tris);
    EXPECT_EQ(verts + 8, stats.GetDrawStats().verts);

    // Nothing counts while the record is off.
    stats.EndClientFrameStats();
    vbo.DrawVBO(channels, 0, 12, kPrimitiveTriangles, 0, 6);
    // Still the value from after the dynamic draw; the last DrawVBO must leave no trace.
    EXPECT_EQ(calls + 1, stats.GetDrawStats().calls);
}
