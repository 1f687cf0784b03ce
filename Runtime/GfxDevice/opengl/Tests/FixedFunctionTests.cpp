/*
 * Drives the fixed-function side of GfxDeviceGL, that is lights, material, fog and matrices, and
 * checks it from three sides: the colour of the middle pixel, the values GL itself reports, and
 * the built-in shader values the device keeps for programs. The fixture makes the master context
 * current and brings the device to plain state before each test, so the tests set just what they
 * look at.
 */
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/GfxDevice/opengl/Tests/PlainStateGL.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
class FixedFunctionGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL_MASTER_CONTEXT();
        ActivateMasterContextGL();
        InitGLExtensions();
        // Fixed-function GL offers at least eight lights, and the light test below checks the
        // values of slots 0 to 7.
        gGraphicsCaps.maxLights = 8;
        ResetToPlainStateGL(device);
    }

    // A full-frame quad at eye depth z facing the viewer.
    static void DrawQuad(float z)
    {
        glBegin(GL_QUADS);
        // Immediate mode attaches the current normal to each vertex as it is sent, so the normal
        // has to come before the four vertices.
        glNormal3f(0, 0, 1);
        glVertex3f(-1, -1, z);
        glVertex3f(1, -1, z);
        glVertex3f(1, 1, z);
        glVertex3f(-1, 1, z);
        glEnd();
    }

    // Widens the bytes to int, so that a failed comparison prints numbers and not characters.
    static std::array<int, 4> Center()
    {
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(gMasterFramebufferSize / 2, gMasterFramebufferSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // Allows a difference of 2 steps out of 255 for rounding: 0.5 * 255 is 127.5, which may be
    // stored as 127 or 128.
    static void ExpectNear(std::array<int, 4> expected, std::array<int, 4> actual)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(std::abs(expected[i] - actual[i]), 2) << "channel " << i << ": " << actual[i];
    }

    // With w = 0 the first three values are the direction the light travels in; with w = 1 they
    // are a position. A spotAngle of -1 makes it no spot light. The fields not given here stay
    // zero from the memset.
    static GfxVertexLight Light(float x, float y, float z, float w, float spotAngle)
    {
        GfxVertexLight light;
        memset(&light, 0, sizeof(light));
        light.position[0] = x;
        light.position[1] = y;
        light.position[2] = z;
        light.position[3] = w;
        light.spotDirection[2] = -1;
        light.color[0] = 0.5f;
        light.color[1] = 0.25f;
        light.color[2] = 1.0f;
        light.color[3] = 1.0f;
        light.spotAngle = spotAngle;
        return light;
    }

    GfxDeviceGL device;
};
} // namespace

TEST_F(FixedFunctionGLTest, DirectionalLightLitsAQuadWithItsColour)
{
    const float zero[4] = {0, 0, 0, 0};
    const float white[4] = {1, 1, 1, 1};
    device.SetFFLighting(true, false, kColorMatDisabled);
    device.SetAmbient(zero);
    // Only the second material colour is white and the ambient light is zero, so what shows is the
    // light's own colour: 0.5, 0.25 and 1 come out as 128, 64 and 255.
    device.SetMaterial(zero, white, zero, zero, 0.5f);
    // Travelling towards -z: it shines on a quad that faces +z.
    device.SetLight(0, Light(0, 0, -1, 0, -1));
    DrawQuad(-0.5f);
    ExpectNear({128, 64, 255, 255}, Center());

    device.DisableLights(0);
    const float black[4] = {0, 0, 0, 1};
    // Removes the lit quad, so that its colour cannot be mistaken for the result of the second
    // draw.
    device.Clear(kGfxClearColor, black, 1, 0);
    DrawQuad(-0.5f);
    ExpectNear({0, 0, 0, 255}, Center());
    device.SetFFLighting(false, false, kColorMatDisabled);
}

TEST_F(FixedFunctionGLTest, LinearFogBlendsTowardsTheFogColour)
{
    GfxFogParams fog;
    memset(&fog, 0, sizeof(fog));
    fog.mode = 1; // linear
    fog.color[1] = 1;
    fog.color[3] = 1;
    fog.start = 0;
    fog.end = 2;
    device.EnableFog(fog);
    const float white[4] = {1, 1, 1, 1};
    device.SetColor(white);
    // Eye distance 0.5 of 0..2: three quarters of the surface colour remain.
    DrawQuad(-0.5f);
    // The fog factor is (2 - 0.5) / (2 - 0) = 0.75. Red and blue keep 0.75 * 255 = 191, while
    // green gets 0.75 from the surface and 0.25 from the fog and stays at 255.
    ExpectNear({191, 255, 191, 255}, Center());

    device.DisableFog();
    EXPECT_EQ(GL_FALSE, glIsEnabled(GL_FOG));
    DrawQuad(-0.5f);
    ExpectNear({255, 255, 255, 255}, Center());
}

TEST_F(FixedFunctionGLTest, LightAndMaterialValuesAsGLSeesThem)
{
    // The device takes the direction of travel, whereas GL wants the direction towards the light,
    // so (1, 2, 3) must arrive as (-1, -2, -3).
    device.SetLight(1, Light(1, 2, 3, 0, -1));
    float position[4] = {};
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    EXPECT_EQ((std::array<float, 4>{-1, -2, -3, 0}), (std::array<float, 4>{position[0], position[1], position[2], position[3]}));

    // spotAngle is the full cone and GL's cutoff is measured from the axis, so 60 becomes 30.
    device.SetLight(2, Light(0, 0, 0, 1, 60));
    float cutoff = 0, exponent = 0;
    glGetLightfv(GL_LIGHT2, GL_SPOT_CUTOFF, &cutoff);
    glGetLightfv(GL_LIGHT2, GL_SPOT_EXPONENT, &exponent);
    EXPECT_FLOAT_EQ(30, cutoff);
    EXPECT_FLOAT_EQ(12, exponent);
    // The same slot again without a cone: 180 is GL's value for no spot, and it must replace the
    // 30 left by the call before.
    device.SetLight(2, Light(0, 0, 0, 1, -1));
    glGetLightfv(GL_LIGHT2, GL_SPOT_CUTOFF, &cutoff);
    EXPECT_FLOAT_EQ(180, cutoff);

    const float zero[4] = {0, 0, 0, 0};
    struct Case
    {
        float shininess, expected;
    };
    // Shininess goes in as 0..1 and reaches GL as 0..128, so 0.5 gives 64. GL rejects values
    // outside its range and keeps the old one, hence the clamping of 2 to 128 and -1 to 0. NaN
    // fails every ordered comparison and must still end up as 0.
    for (const Case& c : {Case{2.0f, 128}, Case{-1.0f, 0}, Case{0.5f, 64}, Case{std::numeric_limits<float>::quiet_NaN(), 0}})
    {
        device.SetMaterial(zero, zero, zero, zero, c.shininess);
        float value = -5;
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &value);
        EXPECT_FLOAT_EQ(c.expected, value) << c.shininess;
    }
    // Turns off the lights from index 0 upwards, which includes slots 1 and 2 used above.
    device.DisableLights(0);
    EXPECT_EQ(GL_FALSE, glIsEnabled(GL_LIGHT1));
    EXPECT_EQ(GL_FALSE, glIsEnabled(GL_LIGHT2));
}

TEST_F(FixedFunctionGLTest, SetLightFillsTheBuiltinLightValuesInViewSpace)
{
    const float projection[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}; // translate z -5
    device.SetProjectionMatrix(projection);
    // The view has to be set before the lights, because SetLight moves them into view space with
    // the matrix in force at the call.
    device.SetViewMatrix(view);
    // A reference, so the SetLight and DisableLights calls below show through it without fetching
    // it again.
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The light set-up works in the view that the built-in values hold.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(view[i], values.GetMatrixParam(kShaderMatView).GetPtr()[i]) << i;
        EXPECT_FLOAT_EQ(projection[i], values.GetMatrixParam(kShaderMatProj).GetPtr()[i]) << i;
        EXPECT_FLOAT_EQ(device.GetViewProjectionMatrix()[i], values.GetMatrixParam(kShaderMatViewProj).GetPtr()[i]) << i;
    }

    struct Case
    {
        const char* what;
        GfxVertexLight light;
        Vector4f position, spotDirection, atten;
    };
    // The view moves z by -5, so the point at (1, 2, 3) becomes (1, 2, -2); directions are negated
    // and do not move. The attenuation holds two cone terms, the quadratic factor and the squared
    // range (10 gives 100). For the 90 degree spot the cone terms are cos 45 = 0.7071 and 1 / (cos
    // 22.5 - cos 45) = 1 / 0.2168 = 4.613; without a cone they are -1 and 1.
    const Case cases[] = {
        {"directional", {{0, 1, 0, 0}, {0, 0, 0, 0}, {1, 0.5f, 0.25f, 1}, 2, 0, -1, GfxVertexLight::kDirectional},
         Vector4f(0, -1, 0, 0), Vector4f(0, 0, 1, 0), Vector4f(-1, 1, 0, 4)},
        {"point", {{1, 2, 3, 1}, {0, 0, 0, 0}, {0.5f, 0.25f, 1, 1}, 10, 0.5f, -1, 2},
         Vector4f(1, 2, -2, 1), Vector4f(0, 0, 1, 0), Vector4f(-1, 1, 0.5f, 100)},
        {"spot", {{1, 2, 3, 1}, {0, 0, 1, 0}, {0.25f, 1, 0.5f, 1}, 10, 0.3f, 90, 0},
         Vector4f(1, 2, -2, 1), Vector4f(0, 0, -1, 0), Vector4f(0.70710677f, 4.6131f, 0.3f, 100)},
    };
    auto expectNear = [](const Vector4f& expected, const Vector4f& actual, const char* what, const char* vector) {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(expected[i], actual[i], 1e-3f) << what << " " << vector << "[" << i << "]";
    };
    for (int i = 0; i < 3; ++i)
    {
        const Case& c = cases[i];
        device.SetLight(i, c.light);
        const Vector4f color(c.light.color[0], c.light.color[1], c.light.color[2], c.light.color[3]);
        expectNear(color, values.GetVectorParam(kShaderVecLight0Diffuse + i), c.what, "colour");
        expectNear(c.position, values.GetVectorParam(kShaderVecLight0Position + i), c.what, "position");
        expectNear(c.spotDirection, values.GetVectorParam(kShaderVecLight0SpotDirection + i), c.what, "spot direction");
        expectNear(c.atten, values.GetVectorParam(kShaderVecLight0Atten + i), c.what, "attenuation");
    }

    // Lights switched off no longer show their colour to programs.
    device.DisableLights(1);
    expectNear(Vector4f(1, 0.5f, 0.25f, 1), values.GetVectorParam(kShaderVecLight0Diffuse), "kept", "colour");
    // Slots 1 and 2 held the point and spot colours until now; slots 3 to 7 were not set in this
    // test and must read as zero too.
    for (int i = 1; i < 8; ++i)
        expectNear(Vector4f(0, 0, 0, 0), values.GetVectorParam(kShaderVecLight0Diffuse + i), "disabled", "colour");
}

TEST_F(FixedFunctionGLTest, ModelviewIsViewTimesWorld)
{
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};  // translate z -5
    const float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1}; // scale 2, translate x 1
    const float projection[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    float modelview[16];
    device.GetMatrix(modelview);
    // Matrices are column-major, with the translation in elements 12 to 14. The world matrix acts
    // first and the view second, so the origin goes to (1, 0, 0) and then to (1, 0, -5). In the
    // wrong order the scale would double the view's offset to -10.
    const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, -5, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], modelview[i]) << i;
    // The world matrix must not leak into view-projection: element 0 is the projection's 0.5 and
    // not 0.5 * 2.
    EXPECT_FLOAT_EQ(-5, device.GetViewProjectionMatrix()[14]);
    EXPECT_FLOAT_EQ(0.5f, device.GetViewProjectionMatrix()[0]);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // GL matrix calls act on the selected mode, so the setters must leave modelview selected, also
    // after the projection was changed.
    EXPECT_EQ(GL_MODELVIEW, mode);
}
