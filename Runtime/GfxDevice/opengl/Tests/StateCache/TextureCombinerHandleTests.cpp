// Combiner handles: which stage lists the device refuses, and what applying
// one sends to GL.
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderStateValues.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/GfxDevice/opengl/Tests/StateCache/GLCallCounter.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <cstdarg>

namespace
{
// Drops each message without reading its arguments. SetUp installs it only around the extension
// and caps start-up, then puts the default handler back, so messages from the tests themselves are
// not swallowed.
bool QuietCombinerLog(LogType, const char*, va_list)
{
    return false;
}

// Function bytes of the three-argument forms: bit 15 set, blend function at bits 13-14.
const uint32_t kLerp = 0x8000u | 0x01010000u;
// The blend function field is 1 here, which gives 0x0101A000.
const uint32_t kMultiplyAdd = 0x8000u | (1u << 13) | 0x01010000u;
// The blend function field is 3 here, which gives 0x0101E000; only bit 14 differs from
// multiply-add.
const uint32_t kMultiplySubtract = 0x8000u | (3u << 13) | 0x01010000u;
const uint32_t kTextureTimesPrimary = 0x01010103u; // modulate texture by primary, scale 1

// Gives each test a real GL device, freshly read caps and an initialised Tessaline. The tests
// overwrite fields of the global caps, so the copy taken in SetUp has to go back in TearDown.
class TextureCombinerHandleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL_MASTER_CONTEXT();
        ActivateMasterContextGL();
        SetLogEntryHandler(QuietCombinerLog);
        InitGLExtensions();
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps = GraphicsCaps();
        gGraphicsCaps.InitGL();
        SetLogEntryHandler(nullptr);
        Tessaline::InitTessaline();
        // Stages bind their textures through the real device.
        SetRealGfxDevice(&device);
        // Done last, so that nothing cached or counted during the set-up reaches a test's
        // expectations.
        device.InvalidateState();
        ResetGLCallCounts();
    }
    void TearDown() override
    {
        // gtest runs TearDown even when SetUp stopped early. Without a valid context nothing was
        // installed or saved, and m_SavedCaps must not be copied over the real caps.
        if (!GetMasterGraphicsContext().IsValid())
            return;
        // The device is a member and dies with the fixture, so the global pointer to it is cleared
        // first.
        SetRealGfxDevice(nullptr);
        Tessaline::CleanupTessaline();
        gGraphicsCaps = m_SavedCaps;
    }

    static Tessaline::FastPropertyName Name(const char* text)
    {
        Tessaline::FastPropertyName name;
        name.Init(text);
        return name;
    }

    // Fills in only the texture name and the colour combiner; the other fields keep their defaults
    // unless the test sets them afterwards.
    static Tessaline::TextureBinding Binding(const char* texture, uint32_t colorCombiner)
    {
        Tessaline::TextureBinding binding;
        binding.textureName = Name(texture).index;
        binding.colorCombiner = colorCombiner;
        return binding;
    }

    GfxDeviceGL device;

private:
    GraphicsCaps m_SavedCaps;
};

// Switches the active unit behind the device's back and leaves it switched, so a caller that goes
// on using the device must select unit 0 again.
GLint TexEnvOfUnit(int unit, GLenum name)
{
    TOVIXGL_glActiveTextureARB(GL_TEXTURE0 + unit);
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
}
} // namespace

TEST_F(TextureCombinerHandleTest, StagesTheHardwareCannotDoAreRefused)
{
    Tessaline::PropertySheet* sheet = new Tessaline::PropertySheet();
    // The sheet is what makes _Volume a 3D texture; the binding itself carries only the name.
    sheet->AddTextureProperty(Name("_Volume"), new Tessaline::TexEnv("", kTexDim3D, kTexGenDisabled, nullptr));
    // The ati flag stands for the three-operand mode and nv for the four-operand mode. Each row
    // sets its own caps, so the results do not depend on the driver running the test.
    struct Case
    {
        const char* what;
        int count;
        uint32_t color;
        const char* texture;
        bool ati, nv, has3D;
        bool created;
    } cases[] = {
        {"more stages than units", 3, kTextureTimesPrimary, "_MainTex", true, true, true, false},
        {"lerp needs no vendor mode", 1, kLerp, "_MainTex", false, false, false, true},
        {"multiply-add without either mode", 1, kMultiplyAdd, "_MainTex", false, false, true, false},
        {"multiply-add with the four-operand mode", 1, kMultiplyAdd, "_MainTex", false, true, true, true},
        {"multiply-subtract with only the four-operand mode", 1, kMultiplySubtract, "_MainTex", false, true, true, false},
        {"multiply-subtract with the three-operand mode", 1, kMultiplySubtract, "_MainTex", true, false, true, true},
        {"a 3D texture without 3D textures", 1, kTextureTimesPrimary, "_Volume", true, true, false, false},
        {"a 3D texture with 3D textures", 1, kTextureTimesPrimary, "_Volume", true, true, true, true},
    };
    for (const Case& c : cases)
    {
        gGraphicsCaps.maxTexUnits = 2;
        gGraphicsCaps.hasTextureEnvCombine3ATI = c.ati;
        gGraphicsCaps.hasTextureEnvCombine4NV = c.nv;
        gGraphicsCaps.has3DTexture = c.has3D;
        // Three stages are always built but only c.count of them are passed. With two units, a
        // count of 3 is one too many whatever the stages contain.
        const Tessaline::TextureBinding bindings[3] = {Binding(c.texture, c.color), Binding("_MainTex", kTextureTimesPrimary),
                                                       Binding("_MainTex", kTextureTimesPrimary)};
        TextureCombinersHandle handle = device.CreateTextureCombiners(c.count, bindings, sheet, false, false);
        EXPECT_EQ(c.created, handle.IsValid()) << c.what;
        // Also runs for refused handles: deleting an invalid one must be harmless and leave it
        // invalid.
        device.DeleteTextureCombiners(handle);
        EXPECT_FALSE(handle.IsValid());
    }
    sheet->Release();
}

TEST_F(TextureCombinerHandleTest, ApplyingStagesSendsChangedWordsAndEveryConstantColour)
{
    if (gGraphicsCaps.maxTexUnits < 4 || gGraphicsCaps.maxTexImageUnits < 2)
        GTEST_SKIP() << "needs four fixed-function texture units";
    // Pins the unit count, so that two stages leave exactly units 2 and 3 to be switched off.
    gGraphicsCaps.maxTexUnits = 4;
    Tessaline::PropertySheet* sheet = new Tessaline::PropertySheet();
    sheet->SetVector(Name("_Tint"), 0.25f, 0.5f, 0.75f, 1.0f);
    // The second word differs from kTextureTimesPrimary only in its low byte, 2 instead of 3. That
    // selects the second source, read back below as GL_CONSTANT rather than GL_PRIMARY_COLOR.
    Tessaline::TextureBinding bindings[2] = {Binding("_MainTex", kTextureTimesPrimary), Binding("_Detail", 0x01010102u)};
    bindings[1].constantColor.vectorNameId = Name("_Tint").index;
    TextureCombinersHandle handle = device.CreateTextureCombiners(2, bindings, sheet, false, false);
    ASSERT_TRUE(handle.IsValid());

    device.SetTextureCombiners(handle, sheet);
    EXPECT_EQ(GL_MODULATE, TexEnvOfUnit(0, GL_COMBINE_RGB));
    EXPECT_EQ(GL_PRIMARY_COLOR, TexEnvOfUnit(0, GL_SOURCE1_RGB));
    EXPECT_EQ(GL_TEXTURE, TexEnvOfUnit(1, GL_SOURCE0_RGB));
    EXPECT_EQ(GL_CONSTANT, TexEnvOfUnit(1, GL_SOURCE1_RGB));
    GLfloat color[4] = {};
    // Reads unit 1, which the last TexEnvOfUnit call left active.
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    EXPECT_FLOAT_EQ(0.5f, color[1]);
    EXPECT_FLOAT_EQ(0.75f, color[2]);
    // Undoes the switch made by TexEnvOfUnit, so that GL is again in the state the device left it
    // in.
    TOVIXGL_glActiveTextureARB(GL_TEXTURE0);

    // Units past the stages are off, and unit 0 is left active.
    device.SetTextureCombiners(handle, sheet);
    EXPECT_EQ(0, device.GetState().textureUnits[2].texDim);
    EXPECT_EQ(0, device.GetState().textureUnits[3].texDim);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(GL_TEXTURE0, active);

    // The same words again cost no environment call; the colours are sent anyway.
    ResetGLCallCounts();
    device.SetTextureCombiners(handle, sheet);
    EXPECT_EQ(0, GLCallCount("glTexEnvi") + GLCallCount("glTexEnvf")) << GLCallSummary();
    // One colour per stage, including the first, which names no colour property.
    EXPECT_EQ(2, GLCallCount("glTexEnvfv")) << GLCallSummary();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    device.DeleteTextureCombiners(handle);
    sheet->Release();
}
