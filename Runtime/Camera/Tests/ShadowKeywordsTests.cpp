// The shadow keywords receivers read, the platform checks and the cascade
// parameters.
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <string>

namespace
{
// Runs parallel to kShadowKeywordNames, so a change to one table needs the same change at the same
// index in the other. The order also fixes the order of the words in the expected strings below.
const keywords::BuiltinKeyword kShadowKeywords[7] = {
    keywords::kShadowsOff,  keywords::kShadowsDepth,        keywords::kShadowsScreen, keywords::kShadowsCube,
    keywords::kShadowsSoft, keywords::kShadowsSplitSpheres, keywords::kShadowsNative};
const char* const kShadowKeywordNames[7] = {"SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN", "SHADOWS_CUBE",
                                            "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};

// The enabled shadow keywords by name, space-separated, in table order.
std::string EnabledShadowKeywords()
{
    // Reads the global keyword set and looks at these seven only. An empty string means that none
    // of them is on.
    std::string out;
    for (int i = 0; i < 7; ++i)
        if (g_ShaderKeywords.IsEnabled(ShaderKeyword(kShadowKeywords[i])))
            out += (out.empty() ? "" : " ") + std::string(kShadowKeywordNames[i]);
    return out;
}

// The tests write to the global capabilities and keywords. Both are copied before each test and
// put back after it, so no test depends on what an earlier one enabled.
class ShadowKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        // Copied after the scene has started, so whatever that start sets up is part of the state
        // put back in TearDown.
        m_SavedCaps = gGraphicsCaps;
        m_SavedKeywords = g_ShaderKeywords;
    }
    void TearDown() override
    {
        gGraphicsCaps = m_SavedCaps;
        g_ShaderKeywords = m_SavedKeywords;
    }
    ScopedQualitySettings quality;

private:
    GraphicsCaps m_SavedCaps;
    ShaderKeywordSet m_SavedKeywords;
};
} // namespace

TEST_F(ShadowKeywordsTest, TheBuiltinIndicesCarryTheShadowNames)
{
    // Made at the keyword table's start-up: creating them by name finds them.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ShaderKeyword(kShadowKeywords[i]), keywords::Create(kShadowKeywordNames[i])) << kShadowKeywordNames[i];
}

TEST_F(ShadowKeywordsTest, NoShadowsLeavesOnlyShadowsOff)
{
    // Switches on all seven, so the call has to clear six of them and not just set one.
    for (keywords::BuiltinKeyword k : kShadowKeywords)
        g_ShaderKeywords.Enable(ShaderKeyword(k));
    g_ShaderKeywords.Enable(ShaderKeyword(keywords::kPoint));
    SetNoShadowsKeywords();
    EXPECT_EQ("SHADOWS_OFF", EnabledShadowKeywords());
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(ShaderKeyword(keywords::kPoint))); // others untouched
}

TEST_F(ShadowKeywordsTest, ShadowKeywordsByLightShadowTypeAndDevice)
{
    const struct
    {
        const char* what;
        int lightType, shadowType;
        // soft is separate from shadowType: type 2 with soft false yields no SHADOWS_SOFT, so both
        // have to agree.
        bool screen, soft;
        int projection;
        bool native, collector;
        // Screen-space shadows drop SHADOWS_NATIVE when there is a collector pass and keep it when
        // there is none. A point light uses SHADOWS_CUBE alone, even with native maps.
        // SHADOWS_SPLIT_SPHERES needs a directional light, stable fit and a shadow type other than
        // 0, so the spot lights lack it although projection is 1.
        const char* expected;
    } cases[] = {
        {"screen-space directional, stable fit", kLightDirectional, 1, true, false, 1, true, true,
         "SHADOWS_SCREEN SHADOWS_SPLIT_SPHERES"},
        {"screen-space soft, close fit", kLightDirectional, 2, true, true, 0, true, true, "SHADOWS_SCREEN SHADOWS_SOFT"},
        {"soft type without soft enabled", kLightDirectional, 2, true, false, 0, true, true, "SHADOWS_SCREEN"},
        {"screen-space without a collector pass", kLightDirectional, 1, true, false, 0, true, false,
         "SHADOWS_SCREEN SHADOWS_NATIVE"},
        {"point light", kLightPoint, 1, false, false, 1, true, true, "SHADOWS_CUBE"},
        {"spot light, native maps", kLightSpot, 2, false, true, 1, true, true,
         "SHADOWS_DEPTH SHADOWS_SOFT SHADOWS_NATIVE"},
        {"spot light, no native maps", kLightSpot, 1, false, false, 1, false, true, "SHADOWS_DEPTH"},
        {"directional depth map", kLightDirectional, 1, false, false, 1, false, true,
         "SHADOWS_DEPTH SHADOWS_SPLIT_SPHERES"},
        {"no shadow type", kLightDirectional, 0, false, false, 1, false, true, "SHADOWS_DEPTH"},
    };
    for (const auto& c : cases)
    {
        quality.Level().shadowProjection = c.projection;
        gGraphicsCaps.hasNativeShadowMap = c.native;
        gGraphicsCaps.hasShadowCollectorPass = c.collector;
        // Gives every case the same start and clears what the case before left on. It also leaves
        // SHADOWS_OFF set, so the next call must remove it to match.
        SetNoShadowsKeywords();
        SetShadowsKeywords(c.lightType, c.shadowType, c.screen, c.soft);
        EXPECT_EQ(c.expected, EnabledShadowKeywords()) << c.what;
    }
}

TEST_F(ShadowKeywordsTest, PlatformSupportNeedsEveryTargetKind)
{
    // Has everything the check asks for. It must pass as it stands, or the failures below could
    // come from something else.
    GraphicsCaps able;
    able.shaderLevel = 20;
    able.hasRenderToTexture = true;
    able.hasRenderToCubemap = true;
    able.supportsRenderTextureFormat[1] = true;
    able.npotRT = 1;
    EXPECT_TRUE(CheckPlatformSupportsShadows(able));

    const struct
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(GraphicsCaps&);
    } cases[] = {
        {"no render textures", [](GraphicsCaps& c) { c.hasRenderToTexture = false; }},
        {"no cube render textures", [](GraphicsCaps& c) { c.hasRenderToCubemap = false; }},
        {"no depth render textures", [](GraphicsCaps& c) { c.supportsRenderTextureFormat[1] = false; }},
        {"no non-power-of-two targets", [](GraphicsCaps& c) { c.npotRT = 0; }},
        {"below shader model 2", [](GraphicsCaps& c) { c.shaderLevel = 10; }},
    };
    for (const auto& c : cases)
    {
        // A fresh copy per case, so exactly one capability is missing each time and each is shown
        // to be needed by itself.
        GraphicsCaps caps = able;
        c.spoil(caps);
        EXPECT_FALSE(CheckPlatformSupportsShadows(caps)) << c.what;
    }
}

TEST_F(ShadowKeywordsTest, SoftShadowsNeedTheQualityLevelAndTheDriver)
{
    const struct
    {
        const char* what;
        // 2 allows hard and soft shadows, 1 only hard ones. Soft shadows need 2, a distance above
        // 0 and no driver objection, all at once.
        int shadows;
        float distance;
        bool driverDisables;
        bool enabled;
    } cases[] = {
        {"hard and soft", 2, 50.0f, false, true},
        {"hard only", 1, 50.0f, false, false},
        {"no shadow distance", 2, 0.0f, false, false},
        {"driver workaround", 2, 50.0f, true, false},
    };
    for (const auto& c : cases)
    {
        quality.Level().shadows = c.shadows;
        quality.Level().shadowDistance = c.distance;
        gGraphicsCaps.disableSoftShadows = c.driverDisables;
        EXPECT_EQ(c.enabled, GetSoftShadowsEnabled()) << c.what;
    }
}

TEST_F(ShadowKeywordsTest, CascadeParametersReachTheDevice)
{
    RecordingGfxDevice device;
    // Must come before the parameters are set, as they go to the current device.
    SetGfxDevice(&device);
    Matrix4x4f matrices[4];
    for (int i = 0; i < 4; ++i)
    {
        matrices[i] = Matrix4x4f::identity;
        // Puts the index into the x translation, so a matrix that lands in the wrong slot shows up
        // by its number.
        matrices[i].Get(0, 3) = float(i);
    }
    const float splits[5] = {1.0f, 3.0f, 7.0f, 15.0f, 31.0f};
    const Vector4f spheres[4] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12),
                                 Vector4f(13, 14, 15, 16)};
    SetCascadedShadowShaderParams(matrices, splits, spheres);

    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    auto vector = [&](const char* name) {
        int index = -1;
        // Looks the slot up by name and has index filled in, so the test doesn't depend on the
        // order of the parameters.
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
        return values.GetVectorParam(index);
    };
    auto matrix = [&](const char* name) {
        int index = -1;
        EXPECT_TRUE(IsMatrixBuiltinParam(name, &index)) << name;
        return values.GetMatrixParam(index);
    };
    EXPECT_EQ(Vector4f(1, 3, 7, 15), vector("_LightSplitsNear"));
    // Five borders make four overlapping pairs: near takes entries 0 to 3 and far takes 1 to 4, so
    // each far value is the next cascade's near.
    EXPECT_EQ(Vector4f(3, 7, 15, 31), vector("_LightSplitsFar"));
    EXPECT_EQ(Vector4f(9, 10, 11, 12), vector("tovix_ShadowSplitSpheres2"));
    // The w values are gathered from the four spheres unchanged. Nothing is squared on the way, so
    // the caller must pass w in the form the shader compares with.
    EXPECT_EQ(Vector4f(4, 8, 12, 16), vector("tovix_ShadowSplitSqRadii"));
    EXPECT_FLOAT_EQ(1.0f, matrix("_World2Shadow1").Get(0, 3));
    EXPECT_FLOAT_EQ(3.0f, matrix("_World2Shadow3").Get(0, 3));
    // The device lives on this test's stack, so the global pointer has to be cleared before it
    // goes out of scope.
    SetGfxDevice(nullptr);
}

TEST(ShadowBlur, KernelChoiceAndViewportScale)
{
    EXPECT_TRUE(ShouldUseRotatedShadowBlur(-1)); // not in the table
    EXPECT_TRUE(ShouldUseRotatedShadowBlur(4000));
    // The limit of 4000 itself still takes the rotated kernel; 3999 is the first value below it.
    EXPECT_FALSE(ShouldUseRotatedShadowBlur(3999));
    EXPECT_FLOAT_EQ(1.0f, ShadowBlurViewportScale(320.0f, 240.0f));
    // Matches width / 640, 960 / 640 = 1.5, held between 1 and 2: a width of 320 would give 0.5
    // and 1920 would give 3.
    EXPECT_FLOAT_EQ(1.5f, ShadowBlurViewportScale(960.0f, 480.0f));
    EXPECT_FLOAT_EQ(2.0f, ShadowBlurViewportScale(1920.0f, 1080.0f));
}
