// The per-object light choice: main light, add lights, vertex lights and
// spherical harmonics, and their blends.

#include "Runtime/Camera/Tests/LightTestSupport.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <cmath>
#include <cstring>

namespace
{
// Calls the per-object light choice directly, without a cull. Activate fills m_Active, Find writes
// the chosen lights into m_Buffer, and the tests read the block there.
class ForwardLightsTest : public LightTest
{
protected:
    // Active records made by hand, so that the tests choose every flag.
    ActiveLight& Activate(Light& light)
    {
        // Flags not set below start as false, so a test switches on only what it needs, such as
        // isOffscreen, through the returned reference.
        ActiveLight a{};
        a.light = &light;
        a.isVisible = true;
        a.cullingMask = light.GetCullingMask();
        a.lightType = light.GetType();
        a.lightRenderMode = light.GetRenderMode();
        a.visibilityFade = 1.0f;
        // The returned reference and the pointers in the block refer to this vector's elements.
        // They hold only while it stays within the capacity reserved in SetUp.
        m_Active.lights.push_back(a);
        if (a.lightType == kLightDirectional)
            ++m_Active.numDirLights;
        else
            ++m_Active.numPointLights;
        return m_Active.lights.back();
    }

    // Offers every active light as a candidate and returns a view into m_Buffer. The next call
    // clears that buffer, so a block must not be used after another Find.
    const ForwardLightsBlock& Find(int pixelLightCount, bool lightmapped = false, bool disableAddLights = false,
                                   bool vertexLitOnly = false)
    {
        std::vector<uint32_t> indices;
        for (uint32_t i = 0; i < m_Active.lights.size(); ++i)
            indices.push_back(i);
        m_Buffer.clear();
        LightManager::FindForwardLightsForObject(m_Buffer, indices.data(), uint32_t(indices.size()), m_Active, m_Node,
                                                 lightmapped, false, vertexLitOnly, pixelLightCount, disableAddLights,
                                                 m_Ambient);
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.data());
        // The lights follow the fixed part in the same buffer, so the size computed from the
        // counts has to match the bytes written.
        EXPECT_EQ(block.GetTotalSize(), m_Buffer.size());
        return block;
    }

    void SetUp() override
    {
        LightTest::SetUp();
        m_Active.lights.reserve(16); // records are held by reference
        // The box is centred on the origin, where the tests put their lights when distance should
        // not weaken them.
        m_Node.transformInfo.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        m_Node.transformInfo.localAABB = m_Node.transformInfo.worldAABB;
        m_Node.transformInfo.worldMatrix.SetIdentity();
        m_Node.transformInfo.invScale = 1.0f;
    }

    ActiveLights m_Active;
    VisibleNode m_Node;
    LightBlockBuffer m_Buffer;
    ColorRGBAf m_Ambient{0.0f, 0.0f, 0.0f, 0.0f};
};

TEST_F(ForwardLightsTest, LastAutomaticAddLightFadesIntoTheVertexLights)
{
    // At the object's centre, so their importance is their intensity.
    Light& l3 = Add(kLightPoint, Vector3f(0, 0, 0));
    Light& l2 = Add(kLightPoint, Vector3f(0, 0, 0));
    Light& l1 = Add(kLightPoint, Vector3f(0, 0, 0));
    l3.SetIntensity(3.0f);
    l2.SetIntensity(2.0f);
    l1.SetIntensity(1.0f);
    // Activated from weakest to strongest, so the order found in the block must come from the sort
    // by importance.
    const ActiveLight& a1 = Activate(l1);
    const ActiveLight& a2 = Activate(l2);
    const ActiveLight& a3 = Activate(l3);

    const ForwardLightsBlock& block = Find(2);
    EXPECT_EQ(nullptr, block.mainLight);
    ASSERT_EQ(2, block.addLightCount);
    ASSERT_EQ(2, block.vertexLightCount);
    // The add lights come first and the vertex lights follow: entries 0 and 1 are add lights, 2
    // and 3 are vertex lights.
    const ActiveLight* const* lights = block.GetLights();
    EXPECT_EQ(&a3, lights[0]);
    EXPECT_EQ(&a2, lights[1]);
    EXPECT_EQ(&a2, lights[2]); // repeated, faded in at the base pass
    EXPECT_EQ(&a1, lights[3]);
    // The blend is the last add light's lead over the next light, relative to the range from the
    // strongest: 1 / 2.001, about 0.5. The 0.001 prevents a division by zero when all are equal.
    EXPECT_FLOAT_EQ((2.0f - 1.0f) / (3.0f - 1.0f + 0.001f), block.lastAddLightBlend);
    EXPECT_FLOAT_EQ(1.0f, block.lastVertexLightBlend);
}

TEST_F(ForwardLightsTest, PerPixelChoiceByRenderMode)
{
    struct Case { int renderMode; int pixelLightCount; bool disableAddLights; int adds; int vertex; };
    // An important light gets a pixel light even at a budget of 0, an automatic one only within
    // the budget, and an unimportant one not even at 4. With add lights disabled, the important
    // light falls back to a vertex light.
    const Case cases[] = {
        {kLightRenderModeImportant, 0, false, 1, 0},
        {kLightRenderModeImportant, 0, true, 0, 1},
        {kLightRenderModeAuto, 0, false, 0, 1},
        {kLightRenderModeAuto, 1, false, 1, 0},
        {kLightRenderModeNotImportant, 4, false, 0, 1},
    };
    Light& light = Add(kLightPoint, Vector3f(0, 0, 0));
    for (const Case& c : cases)
    {
        light.SetRenderMode(c.renderMode);
        m_Active.Clear();
        Activate(light);
        const ForwardLightsBlock& block = Find(c.pixelLightCount, false, c.disableAddLights);
        EXPECT_EQ(c.adds, block.addLightCount) << c.renderMode << " " << c.pixelLightCount;
        EXPECT_EQ(c.vertex, block.vertexLightCount) << c.renderMode << " " << c.pixelLightCount;
    }
}

TEST_F(ForwardLightsTest, FifthVertexCandidateAndDirectionalLightsGoToSH)
{
    for (int i = 0; i < 5; ++i)
    {
        Light& light = Add(kLightPoint, Vector3f(float(i), 0, 0));
        light.SetRenderMode(kLightRenderModeNotImportant);
        Activate(light);
    }
    const ForwardLightsBlock& block = Find(0);
    // There are four vertex slots. A fifth light is not lost but added to the spherical harmonics.
    EXPECT_EQ(4, block.vertexLightCount);
    EXPECT_GT(block.sh[0][0], 0.0f); // the fifth light

    m_Active.Clear();
    Light& sun = Add(kLightDirectional, Vector3f(0, 0, 0));
    sun.SetRenderMode(kLightRenderModeNotImportant);
    Activate(sun);
    // The budget of 4 does not help an unimportant directional light, and it takes no vertex slot
    // either: it goes straight to the spherical harmonics.
    const ForwardLightsBlock& sunBlock = Find(4);
    EXPECT_EQ(nullptr, sunBlock.mainLight);
    EXPECT_EQ(0, sunBlock.vertexLightCount);
    EXPECT_GT(sunBlock.sh[0][0], 0.0f);
}

TEST_F(ForwardLightsTest, MainLightNeedsNoCookieAndMatchingLayer)
{
    Light& sun = Add(kLightDirectional, Vector3f(0, 0, 0));
    const ActiveLight& a = Activate(sun);
    m_Active.hasMainLight = true;
    EXPECT_EQ(&a, Find(0).mainLight);

    // Changes the record that a refers to. The cookie bars this sun from being the main light, and
    // the next directional light takes the place although it has half the intensity.
    m_Active.lights[0].hasCookie = true;
    Light& other = Add(kLightDirectional, Vector3f(0, 0, 0));
    other.SetIntensity(0.5f);
    const ActiveLight& b = Activate(other);
    EXPECT_EQ(&b, Find(0).mainLight);
}

TEST_F(ForwardLightsTest, LightmappedObjectsDropNonPixelLights)
{
    Light& light = Add(kLightPoint, Vector3f(0, 0, 0));
    light.SetRenderMode(kLightRenderModeNotImportant);
    Activate(light);
    const ForwardLightsBlock& block = Find(4, true);
    EXPECT_EQ(0, block.vertexLightCount);
    // The light must not come back through the spherical harmonics, so all nine coefficients stay
    // zero.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(0.0f, block.sh[i][0]) << i;
}

TEST_F(ForwardLightsTest, OffscreenLightsAreCandidatesOnlyWhenVertexLit)
{
    Light& light = Add(kLightPoint, Vector3f(0, 0, 0));
    // The light is at the object's centre and would otherwise be chosen, so the flag alone keeps
    // it out.
    Activate(light).isOffscreen = true;
    EXPECT_EQ(0, Find(4).vertexLightCount + Find(4).addLightCount);
    EXPECT_EQ(1, Find(4, false, false, true).vertexLightCount);
}

TEST_F(ForwardLightsTest, EmptyObjectGetsZeroSHAndUnitConstant)
{
    const ForwardLightsBlock& block = Find(4);
    float zero[9][3];
    std::memset(zero, 0, sizeof(zero));
    // Compares all 27 floats byte by byte, so even a negative zero would fail.
    EXPECT_EQ(0, std::memcmp(zero, block.sh, sizeof(zero)));
    BuiltinShaderParamValues params;
    SetSHConstants(block.sh, params);
    int index = -1;
    ASSERT_TRUE(IsVectorBuiltinParam("tovix_SHC", &index));
    // The 1 in w is set whatever the coefficients are, so black lighting still gives a complete
    // constant.
    EXPECT_EQ(Vector4f(0, 0, 0, 1), params.GetVectorParam(index));
}

TEST_F(ForwardLightsTest, LightAtTheCentreAddsOnlyConstantSHTerms)
{
    Light& light = Add(kLightPoint, Vector3f(0, 0, 0));
    ForwardLightsBlock block{};
    AddLightToSH(m_Node, light, block, 1.0f);
    EXPECT_GT(block.sh[0][0], 0.0f);
    // At the centre the direction to the light is the zero vector, so the terms made of its
    // components vanish. Coefficient 6 also has a constant part, which remains.
    for (int i : {1, 2, 3, 4, 5, 7, 8})
        EXPECT_EQ(0.0f, block.sh[i][1]) << i;
    EXPECT_LT(block.sh[6][1], 0.0f); // -1/3 of band 2's zonal term
}

// Finds the index of a built-in vector parameter by name. An unknown name fails the test but does
// not stop it, and -1 is returned.
int Vec(const char* name)
{
    int index = -1;
    EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
    return index;
}

TEST_F(ForwardLightsTest, BaseLightsSetTheVertexLightsFadedByTheirBlends)
{
    RecordingGfxDevice device;
    // The device and the keyword set are global. Both are put back at the end, so that later tests
    // do not draw into a destroyed device or inherit a keyword.
    SetGfxDevice(&device);
    const ShaderKeywordSet savedKeywords = g_ShaderKeywords;
    const ShaderKeyword vertexLightOn = keywords::Create("VERTEXLIGHT_ON");

    Light& l3 = Add(kLightPoint, Vector3f(0, 0, 0), 5.0f);
    Light& l2 = Add(kLightPoint, Vector3f(1, 2, 3), 4.0f);
    Light& l1 = Add(kLightPoint, Vector3f(0, 0, 0), 10.0f);
    l3.SetIntensity(3.0f);
    l2.SetIntensity(2.0f);
    l2.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    l1.SetIntensity(1.0f);
    Activate(l1);
    Activate(l2);
    Activate(l3);
    // All at the object's centre: the importances are 3, 1.19 and 1.
    m_Node.transformInfo.worldAABB = AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f));
    l3.GetGameObject().GetTransform().SetPosition(Vector3f(1, 2, 3));
    l1.GetGameObject().GetTransform().SetPosition(Vector3f(1, 2, 3));
    const ForwardLightsBlock& block = Find(2);
    ASSERT_EQ(2, block.vertexLightCount);
    // The last add light appears in both passes, and the base pass gets the part that its blend
    // leaves over. With importances 3, 1.19 and 1 the blend is about 0.19 / 2.001 = 0.09, so
    // roughly 0.9 goes here.
    const float fade = 1.0f - block.lastAddLightBlend;

    LightManager::SetupForwardBaseLights(block);
    const BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(vertexLightOn));
    // Slot 0: the faded last add light; slot 1: the last vertex light; the
    // rest empty with attenuation 1.
    const Vector4f color0 = params.GetVectorParam(Vec("tovix_LightColor0"));
    EXPECT_NEAR(2.0f * 2.0f * fade, color0.x, 1e-5f);
    // Half of x, from the light's green of 0.5.
    EXPECT_NEAR(2.0f * 2.0f * 0.5f * fade, color0.y, 1e-5f);
    EXPECT_NEAR(2.0f * 1.0f * block.lastVertexLightBlend, params.GetVectorParam(Vec("tovix_LightColor1")).x, 1e-5f);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), params.GetVectorParam(Vec("tovix_LightColor2")));
    // Each slot holds 25 over the square of the range: 4 gives 25 / 16 and 10 gives 25 / 100.
    EXPECT_EQ(Vector4f(25.0f / 16.0f, 25.0f / 100.0f, 1.0f, 1.0f), params.GetVectorParam(Vec("tovix_4LightAtten0")));
    // One vector holds the x positions of all four slots. Both lights are at x = 1, and the empty
    // slots stay at 0.
    EXPECT_EQ(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), params.GetVectorParam(Vec("tovix_4LightPosX0")));
    // No main light: its colour is cleared.
    EXPECT_EQ(Vector4f(0, 0, 0, 0), params.GetVectorParam(Vec("_LightColor0")));

    m_Active.Clear();
    // Without vertex lights the keyword has to be switched off actively, as it is still on from
    // the setup above.
    LightManager::SetupForwardBaseLights(Find(2));
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(vertexLightOn));

    g_ShaderKeywords = savedKeywords;
    SetGfxDevice(nullptr);
}

TEST(ForwardLightsBlockLayout, FixedPartAndVertexCountArePointerAligned)
{
    // The array of light pointers is laid directly behind these structs, so their sizes must be
    // multiples of the pointer alignment or the pointers would be read misaligned.
    EXPECT_EQ(0u, sizeof(ForwardLightsBlock) % alignof(const ActiveLight*));
    EXPECT_EQ(0u, sizeof(VertexLightsBlock) % alignof(const ActiveLight*));
}

// Every ordering comparison with NaN is false, so a plain comparison gives the sort no consistent
// order. NaN needs a fixed place, here after all numbers.
TEST(SortLights, NotANumberSortsLast)
{
    // Importance comes from colour; a not-a-number colour must not break the sort.
    StartSceneForTests();
    std::vector<Light*> lights;
    ActiveLights active;
    const float intensities[] = {1.0f, NAN, 3.0f, NAN, 2.0f};
    for (float intensity : intensities)
    {
        Light& light = NewLight(kLightDirectional, Vector3f(0, 0, 0));
        // The value goes into the red channel, divided by 8 to keep it below 1, which leaves the
        // order of the numbers as it is.
        light.SetColor(ColorRGBAf(std::isnan(intensity) ? NAN : intensity / 8.0f, 0, 0, 1));
        lights.push_back(&light);
        ActiveLight a{};
        a.light = &light;
        active.lights.push_back(a);
    }
    const uint32_t indices[] = {0, 1, 2, 3, 4};
    CulledLightArray sorted;
    SortLights(sorted, indices, 5, active, Vector3f(0, 0, 0));
    // The values 3, 2 and 1 stand at indices 2, 4 and 0. For the two NaN lights only the place at
    // the end is checked, not their order.
    EXPECT_EQ(2u, sorted[0].lightIndex);
    EXPECT_EQ(4u, sorted[1].lightIndex);
    EXPECT_EQ(0u, sorted[2].lightIndex);
    EXPECT_TRUE(std::isnan(sorted[3].importance));
    EXPECT_TRUE(std::isnan(sorted[4].importance));
    // This test has no fixture to clean up after it, so it destroys its own lights.
    for (Light* light : lights)
        DestroyHierarchy(light->GetGameObject());
}
} // namespace
