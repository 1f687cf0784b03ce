// The light component: its attenuation law, cone terms, consistency checks,
// setters, stored form and the matrices and vertex light it gives renderers.

#include "Runtime/Camera/Tests/LightTestSupport.h"

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Math/BitField.h"

#include <cmath>
#include <map>
#include <string>

namespace
{
TEST(LightAttenuation, NormalizedLawFadesToZeroAtTheRange)
{
    struct Case { float x; float expected; };
    // Up to x = 0.64 the value is 1 / (25x + 1), so 0.64 gives 1/17. From there a linear factor
    // falls to 0 at x = 1. At 0.82, halfway, the factor is 0.5 and the result 0.5 / 21.5. At 4 the
    // factor would be negative, and the result has to stay 0.
    const Case cases[] = {
        {0.0f, 1.0f},
        {0.64000005f, 1.0f / 17.0f},
        {0.82f, (1.0f / (25.0f * 0.82f + 1.0f)) * ((0.82f - 0.64000005f) / -0.35999995f + 1.0f)},
        {1.0f, 0.0f},
        {4.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, Light::AttenuateNormalized(c.x), 1e-6f) << c.x;
}

TEST_F(LightTest, ApproximateAttenuationAtTheRangeIsOneOverTwentySix)
{
    Light& light = Add(kLightPoint, Vector3f(0, 0, 0), 4.0f);
    // The argument is the squared distance: at range 4, 16 / 16 = 1 gives 1 / (25 + 1). This form
    // has no fade, so it does not reach 0 at the range as AttenuateNormalized does.
    EXPECT_NEAR(1.0f / 26.0f, light.AttenuateApprox(16.0f), 1e-7f);
    EXPECT_FLOAT_EQ(1.0f, light.AttenuateApprox(0.0f));
}

TEST_F(LightTest, ConeTermsOfTheDefaultSpotAngle)
{
    Light& light = Add(kLightSpot, Vector3f(0, 0, 0));
    // The default angle is 30 degrees, so both terms are those of the half angle 15: cot 15 =
    // 3.732 and 1 / cos 15 = 1.035.
    EXPECT_NEAR(3.7320508f, light.GetCotanHalfSpotAngle(), 1e-5f);
    EXPECT_NEAR(1.0352762f, light.GetInvCosHalfSpotAngle(), 1e-6f);
}

TEST_F(LightTest, ConsistencyClampsStoredValues)
{
    struct Case { float spotAngle; float expectedAngle; float bias; float expectedBias; float softness; float expectedSoftness; };
    // The ranges are 1 to 179 for the angle, 0 to 10 for the bias and 1 to 8 for the softness. The
    // first two rows leave them at one end or the other; the last lies inside and must pass
    // unchanged.
    const Case cases[] = {
        {180.0f, 179.0f, -1.0f, 0.0f, 0.0f, 1.0f},
        {0.5f, 1.0f, 11.0f, 10.0f, 9.0f, 8.0f},
        {45.0f, 45.0f, 0.5f, 0.5f, 2.0f, 2.0f},
    };
    Light& light = Add(kLightSpot, Vector3f(0, 0, 0));
    for (const Case& c : cases)
    {
        // Written straight into the field, since the setter could correct the value before
        // CheckConsistency sees it.
        LightTestAccessSpotAngle(light) = c.spotAngle;
        light.GetWritableShadowSettings().m_Bias = c.bias;
        light.GetWritableShadowSettings().m_Softness = c.softness;
        light.CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectedAngle, light.GetSpotAngle()) << c.spotAngle;
        EXPECT_FLOAT_EQ(c.expectedBias, light.GetShadowSettings().m_Bias) << c.bias;
        EXPECT_FLOAT_EQ(c.expectedSoftness, light.GetShadowSettings().m_Softness) << c.softness;
    }
}

TEST_F(LightTest, ConsistencyKeepsAStoredShadowResolutionInItsRange)
{
    Light& light = Add(kLightDirectional, Vector3f(0, 0, 0));
    // The allowed values run from -1 to 3. -1 is valid itself, and anything below it becomes -1,
    // not 0.
    const int cases[][2] = {{-1, -1}, {0, 0}, {3, 3}, {4, 3}, {-2, -1}, {-29, -1}, {1000, 3}};
    for (const auto& c : cases)
    {
        light.GetWritableShadowSettings().m_Resolution = c[0];
        light.CheckConsistency();
        EXPECT_EQ(c[1], light.GetShadowSettings().m_Resolution) << c[0];
    }
}

TEST_F(LightTest, IntensityIsClampedToZeroToEight)
{
    Light& light = Add(kLightPoint, Vector3f(0, 0, 0));
    // NaN takes the low end, 0.
    const float cases[][2] = {{12.0f, 8.0f}, {-1.0f, 0.0f}, {2.5f, 2.5f}, {NAN, 0.0f}};
    for (const auto& c : cases)
    {
        light.SetIntensity(c[0]);
        EXPECT_FLOAT_EQ(c[1], light.GetIntensity()) << c[0];
        // The alpha of the final colour carries the intensity, so the setter has to bring it up to
        // date as well.
        EXPECT_FLOAT_EQ(c[1], light.GetFinalColor().a) << c[0];
    }
}

// A NaN from a script or a file takes the low end of each range, so the light
// keeps a usable cone, colour and shadow terms.
TEST_F(LightTest, NaNTakesTheLowEndOfEachRange)
{
    // The first half goes through the setters, the second writes the fields directly and relies on
    // CheckConsistency. NaN compares false with any bound, so a clamp made of plain comparisons
    // can let it through.
    Light& spot = Add(kLightSpot, Vector3f(0, 0, 0));
    spot.SetSpotAngle(NAN);
    EXPECT_FLOAT_EQ(1.0f, spot.GetSpotAngle());
    spot.SetCookieSize(NAN);
    EXPECT_FLOAT_EQ(0.0f, spot.GetCookieSize());
    spot.SetRange(NAN);
    EXPECT_FLOAT_EQ(0.0f, spot.GetRange());

    Light& stored = Add(kLightDirectional, Vector3f(0, 0, 0));
    // No setter runs for these fields, as with values read from a file.
    LightTestAccess::Range(stored) = NAN;
    LightTestAccess::CookieSize(stored) = NAN;
    stored.GetWritableShadowSettings().m_Bias = NAN;
    stored.GetWritableShadowSettings().m_Softness = NAN;
    stored.GetWritableShadowSettings().m_SoftnessFade = NAN;
    LightTestAccess::Intensity(stored) = NAN;
    stored.CheckConsistency();
    EXPECT_FLOAT_EQ(0.0f, stored.GetIntensity());
    EXPECT_FLOAT_EQ(0.0f, stored.GetRange());
    EXPECT_FLOAT_EQ(0.0f, stored.GetCookieSize());
    EXPECT_FLOAT_EQ(0.0f, stored.GetShadowSettings().m_Bias);
    // The low end is not 0 for all terms: softness starts at 1 and its fade at 0.1.
    EXPECT_FLOAT_EQ(1.0f, stored.GetShadowSettings().m_Softness);
    EXPECT_FLOAT_EQ(0.1f, stored.GetShadowSettings().m_SoftnessFade);

    // An infinite range or cookie is not NaN and stays as it was set.
    stored.SetRange(INFINITY);
    EXPECT_EQ(INFINITY, stored.GetRange());
}

// Adds textures to the light fixture and destroys them with it.
class LightCookieTest : public LightTest
{
protected:
    void TearDown() override
    {
        // The textures go while the lights still exist. The base TearDown must be called
        // explicitly: it destroys the lights and checks that the manager's list is empty.
        for (Object* o : m_Textures)
            DestroySingleObject(o);
        LightTest::TearDown();
    }
    // Works for any texture class with GetClassIDStatic and InitTexture. The fixture keeps the
    // texture for TearDown, so a test must not destroy it.
    template<class T> T* MakeTexture(int width, int height, int images)
    {
        T* texture = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        // An EXPECT, because ASSERT can be used only in functions that return void.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatARGB32, 0, images, 0));
        m_Textures.push_back(texture);
        return texture;
    }
    std::vector<Object*> m_Textures;
};

TEST_F(LightCookieTest, CookiesThatDoNotFitTheTypeAreDropped)
{
    Texture2D* flat = MakeTexture<Texture2D>(64, 64, 1);
    Texture2D* wide = MakeTexture<Texture2D>(256, 128, 1);
    // A cubemap takes six images, one for each face.
    Cubemap* cube = MakeTexture<Cubemap>(16, 16, 6);
    struct Case { LightType type; Tovix::Texture* cookie; bool kept; bool logsSquareError; };
    // A point light keeps a cubemap, a spot light a square 2D texture, and a directional light
    // takes a 2D texture of unequal sides. A cubemap on a spot light is dropped without the
    // message about squares.
    const Case cases[] = {
        {kLightPoint, flat, false, false},
        {kLightPoint, cube, true, false},
        {kLightSpot, cube, false, false},
        {kLightSpot, wide, false, true},
        {kLightSpot, flat, true, false},
        {kLightDirectional, wide, true, false},
    };
    for (const Case& c : cases)
    {
        // A new light for each row, so no cookie is left over from the row before.
        Light& light = Add(c.type, Vector3f(0, 0, 0));
        CapturedLog log;
        light.SetCookie(c.cookie);
        EXPECT_EQ(c.kept, light.GetCookie() == c.cookie) << c.type;
        // The test for an empty log comes first and keeps lines()[0] from being read when nothing
        // was logged.
        const bool logged = !log.lines().empty() &&
                            log.lines()[0].find("Spotlight cookies must be square (width and height must be equal)") != std::string::npos;
        EXPECT_EQ(c.logsSquareError, logged) << c.type;
    }
}

TEST_F(LightCookieTest, KeywordAndLightTextureFollowTypeAndCookie)
{
    Cubemap* cube = MakeTexture<Cubemap>(16, 16, 6);
    Texture2D* flat = MakeTexture<Texture2D>(32, 32, 1);
    Light& point = Add(kLightPoint, Vector3f(0, 0, 0));
    EXPECT_EQ(keywords::kPoint, point.GetLightKeyword());
    point.SetCookie(cube);
    EXPECT_EQ(keywords::kPointCookie, point.GetLightKeyword());
    // With a cookie set, the light texture is the cookie itself.
    EXPECT_EQ(cube->GetInstanceID(), point.GetLightTextureID());

    Light& sun = Add(kLightDirectional, Vector3f(0, 0, 0));
    EXPECT_EQ(keywords::kDirectional, sun.GetLightKeyword());
    // A directional light without a cookie has no light texture, which shows as the id 0.
    EXPECT_EQ(0, sun.GetLightTextureID());
    sun.SetCookie(flat);
    EXPECT_EQ(keywords::kDirectionalCookie, sun.GetLightKeyword());
}

// A clean-up of the name table (at quit, between the tests of a program)
// gives the texts new ids: a light binds its texture under the id of now.
class LightShaderPropertiesTest : public ShaderAssetTest
{
protected:
    // This fixture does not derive from LightTest, so it has to destroy its lights itself, before
    // the base class takes down the shader side.
    void TearDown() override
    {
        for (Light* light : m_Lights)
            DestroyHierarchy(light->GetGameObject());
        ShaderAssetTest::TearDown();
    }
    std::vector<Light*> m_Lights;
};

TEST_F(LightShaderPropertiesTest, ALightBindsItsTextureUnderTheNameTheTableHoldsNow)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatARGB32, 0, 6, 0));
    Light& light = NewLight(kLightPoint, Vector3f(0, 0, 0), 10.0f);
    // NewLight does not register the light with a fixture; without this line TearDown would miss
    // it.
    m_Lights.push_back(&light);
    light.SetCookie(cube);
    // The first round lets the light use the property name once. The second repeats the binding
    // after the name table was rebuilt, which would expose an id kept from the first.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "first use" : "after a clean-up of the names");
        if (round == 1)
        {
            // The order matters: the names are dropped, then set up again, and only then does the
            // light bind.
            CleanupShaders();
            Tessaline::InitTessaline();
        }
        light.SetPropsToTessaline(1.0f);
        ASSERT_NE(nullptr, Tessaline::g_GlobalProperties);
        // The id is looked up anew in each round. A light that had bound under an old id would not
        // be found here with its texture.
        const Tessaline::TexEnv* env = Tessaline::g_GlobalProperties->GetTexEnv(Tessaline::MakeFastPropertyName("_LightTexture0"));
        // Stops before env is dereferenced.
        ASSERT_NE(nullptr, env);
        EXPECT_EQ(cube->GetTextureID(), env->GetAssignedTextureID());
    }
}

// A version-2 light: no cookie size yet.
struct LightV2
{
    // The fields and their order are those StoredFieldsComeInTheirOrder lists, without
    // m_CookieSize.
    PPtr<Object> gameObject;
    uint8_t enabled = 1;
    int type = kLightSpot;
    ColorRGBAf color{0.5f, 0.25f, 1.0f, 1.0f};
    // The values checked after the read differ from the defaults or are distinct from each other;
    // the spot angle 40, for one, is not the default 30.
    float intensity = 2.0f, range = 7.0f, spotAngle = 40.0f;
    ShadowSettings shadows;
    PPtr<Object> cookie;
    bool drawHalo = false, lightmapped = false;
    PPtr<Object> flare;
    int renderMode = 1;
    BitField cullingMask{0x21u};
    int lightmapping = 2;
    // The type name must be that of the real component, since the tree built from this struct
    // describes a Light.
    static const char* GetTypeString() { return "Light"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // Pads after the one-byte m_Enabled, so that m_Type starts on an aligned offset.
        transfer.Align();
        // Records version 2 in the type tree, which is how the reading light can tell that the
        // cookie size has to be derived.
        transfer.SetVersion(2);
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(color, "m_Color");
        transfer.Transfer(intensity, "m_Intensity");
        transfer.Transfer(range, "m_Range");
        transfer.Transfer(spotAngle, "m_SpotAngle");
        transfer.Transfer(shadows, "m_Shadows");
        transfer.Transfer(cookie, "m_Cookie");
        transfer.Transfer(drawHalo, "m_DrawHalo");
        transfer.Transfer(lightmapped, "m_ActuallyLightmapped");
        // The two bools take a byte each, so the stream is padded again before m_Flare.
        transfer.Align();
        transfer.Transfer(flare, "m_Flare");
        transfer.Transfer(renderMode, "m_RenderMode");
        transfer.Transfer(cullingMask, "m_CullingMask");
        transfer.Transfer(lightmapping, "m_Lightmapping");
    }
};

TEST_F(LightTest, VersionTwoLightReadsCookieSizeFromTheSpotAngle)
{
    LightV2 legacy;
    TypeTree tree;
    // The tree comes from the old struct, not from Light, so the reader has to match the fields by
    // their stored description.
    GenerateTypeTreeOf(legacy, tree, 0);
    std::vector<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    legacy.Transfer(writer);
    // Checked before the light is created, so a failure here leaves no object behind.
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());

    // Made without a game object and not through Add, so the test destroys it itself at the end.
    Light* light = static_cast<Light*>(Object::Produce(ClassID(Light), 0, kMemBaseObject, kCreateObjectDefault));
    light->Reset();
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(tree, 0, bytes.size(), 0).InitRead(source, 0, bytes.size());
    light->VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();

    // No cookie size is stored, so it becomes twice the spot angle: 2 * 40 = 80. The default angle
    // of 30 would have given 60.
    EXPECT_FLOAT_EQ(80.0f, light->GetCookieSize());
    EXPECT_FLOAT_EQ(7.0f, light->GetRange());
    EXPECT_EQ(1, light->GetRenderMode());
    EXPECT_EQ(2, light->GetLightmappingMode());
    // A version-1 bit field is widened by its own reading; this one is version 2.
    EXPECT_EQ(0x21u, light->GetCullingMask());
    DestroySingleObject(light);
}

TEST_F(LightTest, StoredFieldsComeInTheirOrder)
{
    Light& light = Add(kLightPoint, Vector3f(0, 0, 0));
    TypeTree tree;
    // The proxy walks the fields of the light and records their names and types in the tree.
    ProxyTransfer proxy(tree, 0, &light, int(sizeof(Light)));
    light.VirtualRedirectTransfer(proxy);
    EXPECT_STREQ("Light", tree.m_Type.c_str());
    std::vector<std::string> names;
    std::map<std::string, std::string> types;
    // Names go into a vector to keep their order, types into a map so that they can be looked up
    // by name.
    for (const TypeTree& child : tree.m_Children)
    {
        names.push_back(std::string(child.m_Name.c_str()));
        types[names.back()] = child.m_Type.c_str();
    }
    const std::vector<std::string> expected = {"m_GameObject", "m_Enabled", "m_Type", "m_Color", "m_Intensity",
                                               "m_Range", "m_SpotAngle", "m_CookieSize", "m_Shadows", "m_Cookie",
                                               "m_DrawHalo", "m_ActuallyLightmapped", "m_Flare", "m_RenderMode",
                                               "m_CullingMask", "m_Lightmapping"};
    EXPECT_EQ(expected, names);
    // Data written with these types reads on the streamed path.
    EXPECT_EQ("PPtr<Texture>", types["m_Cookie"]);
    EXPECT_EQ("PPtr<Flare>", types["m_Flare"]);
    // One above the version LightV2 writes, so data of version 2 is recognised as older.
    EXPECT_EQ(3, tree.m_Version);
}

TEST_F(LightTest, MatrixPerKind)
{
    Light& spot = Add(kLightSpot, Vector3f(0, 0, 0), 4.0f);
    Light& point = Add(kLightPoint, Vector3f(0, 0, 0), 4.0f);
    Light& sun = Add(kLightDirectional, Vector3f(0, 0, 0));
    Matrix4x4f worldToLight;
    // A translation without rotation or scale, so the expected numbers can be worked out by hand.
    worldToLight.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    const Vector3f p(1.0f, 0.0f, 1.0f); // (2, 2, 4) in light space

    Matrix4x4f out;
    // The point matrix divides the light-space position by the range: x = 2 / 4 = 0.5 and z = 4 /
    // 4 = 1.
    point.GetMatrix(worldToLight, out);
    const Vector4f pp = out.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
    EXPECT_NEAR(0.5f, pp.x, 1e-6f);
    EXPECT_NEAR(1.0f, pp.z, 1e-6f);

    spot.GetMatrix(worldToLight, out);
    const Vector4f sq = out.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
    EXPECT_NEAR(0.5f, sq.x, 1e-6f);
    // w is 2z / (cot * range), here 8 / (4 cot) = 2 / cot. After division by w, x is (x / z) * cot
    // / 2, which reaches 0.5 at the edge of the cone.
    EXPECT_NEAR(2.0f / spot.GetCotanHalfSpotAngle(), sq.w, 1e-6f);

    Matrix4x4f untouched;
    // A recognisable matrix: for a directional light GetMatrix must leave the output as it was.
    untouched.SetScale(Vector3f(7.0f, 7.0f, 7.0f));
    sun.GetMatrix(worldToLight, untouched);
    EXPECT_FLOAT_EQ(7.0f, untouched.Get(0, 0));
}

TEST_F(LightTest, UnsupportedTypeLogsAndLeavesThePosition)
{
    Light& light = Add(kLightPoint, Vector3f(3, 4, 5));
    // 7 is not one of the light types and is written past the setter.
    LightTestAccessType(light) = 7;
    GfxVertexLight out{};
    // A mark that must survive, since an unsupported type writes no position.
    out.position[0] = 42.0f;
    CapturedLog log;
    light.ComputeGfxLight(out);
    ASSERT_EQ(1u, log.lines().size());
    EXPECT_NE(std::string::npos, log.lines()[0].find("Unsupported light type"));
    EXPECT_FLOAT_EQ(42.0f, out.position[0]);
    // Puts a valid type back before TearDown destroys the light.
    LightTestAccessType(light) = kLightPoint;
}

TEST_F(LightTest, VertexLightPerType)
{
    // With range 5 the quadratic term is 25 / (5 * 5) = 1, the same law as AttenuateApprox.
    Light& point = Add(kLightPoint, Vector3f(3, 4, 5), 5.0f);
    Light& sun = Add(kLightDirectional, Vector3f(0, 0, 0));
    GfxVertexLight p{}, d{};
    point.ComputeGfxLight(p);
    sun.ComputeGfxLight(d);
    EXPECT_FLOAT_EQ(3.0f, p.position[0]);
    // w = 1 marks a position, in contrast to the direction of the sun below.
    EXPECT_FLOAT_EQ(1.0f, p.position[3]);
    EXPECT_FLOAT_EQ(1.0f, p.quadAtten);
    // -1 stands for a light without a cone.
    EXPECT_FLOAT_EQ(-1.0f, p.spotAngle);
    EXPECT_FLOAT_EQ(1.0f, d.position[2]); // the forward direction, w 0
    EXPECT_FLOAT_EQ(0.0f, d.position[3]);
    // A directional light does not weaken with distance.
    EXPECT_FLOAT_EQ(0.0f, d.quadAtten);
}

TEST_F(LightTest, ManagerListsLightsWhileEnabledInOrder)
{
    Light& a = Add(kLightPoint, Vector3f(0, 0, 0));
    Light& b = Add(kLightSpot, Vector3f(0, 0, 0));
    Light& c = Add(kLightPoint, Vector3f(0, 0, 0));
    LightManager& manager = GetLightManager();
    // The count relies on an empty list at the start, which is why LightTest checks for that after
    // each test.
    EXPECT_EQ(3, manager.GetLightCount());
    // Disabling takes the light out of the list without destroying it.
    b.SetEnabled(false);
    EXPECT_EQ((std::vector<Light*>{&a, &c}), manager.GetLights(kLightPoint, 0));
    // Leaves only bit 3 in the mask, so c no longer lights layer 0, the one asked for, and drops
    // out of the result although it is still enabled.
    c.SetCullingMask(1u << 3);
    EXPECT_EQ((std::vector<Light*>{&a}), manager.GetLights(kLightPoint, 0));
    b.SetEnabled(true);
    // A light enabled again goes to the end, not back to its old place between a and c. The
    // m_ListPrev of the first light leads to the last one, which is now b.
    EXPECT_EQ(&b, manager.GetFirstLight()->m_ListPrev);
}

TEST_F(LightTest, MovingALightRefreshesItsCachedPosition)
{
    Light& light = Add(kLightPoint, Vector3f(1, 2, 3));
    // Reading the position first makes sure that a cached value exists before the move.
    EXPECT_EQ(Vector3f(1, 2, 3), light.GetWorldPosition());
    // The move goes through the transform and nothing is called on the light, so the light has to
    // learn of the change by itself.
    light.GetGameObject().GetTransform().SetPosition(Vector3f(-4, 0, 2));
    EXPECT_EQ(Vector3f(-4, 0, 2), light.GetWorldPosition());
}
} // namespace
