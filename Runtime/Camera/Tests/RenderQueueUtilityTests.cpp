// Per-object steps of the render loops: lightmap keywords, textures and
// parameters on the device, and passes that need render options.

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderQueueUtility.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// The index stays -1 when the lookup doesn't write one, and callers hand the result straight to
// GetVectorParam, so pass names of built-in vectors alone. MatrixIndex below has the same
// precondition.
int VectorIndex(const char* name)
{
    int index = -1;
    IsVectorBuiltinParam(name, &index);
    return index;
}

int MatrixIndex(const char* name)
{
    int index = -1;
    IsMatrixBuiltinParam(name, &index);
    return index;
}

// Builds on ShaderAssetTest, whose device, Make, MakeShader and MakeMaterial the tests here use.
// The base SetUp runs before the built-in textures are generated, and TearDown goes the opposite
// way: textures are released while the base fixture is still up.
class ObjectLightmaps : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        builtintex::GenerateBuiltinTextures();
        settings = Make<LightmapSettings>();
        lightmap = Make<Texture2D>();
        indirect = Make<Texture2D>();
    }
    void TearDown() override
    {
        builtintex::ReleaseBuiltinTextures();
        ShaderAssetTest::TearDown();
    }
    // Reads the texture ID from the device's built-in parameters, so a check sees what the setup
    // call really bound and not what the settings hold.
    TextureID Bound(int texEnv) const { return device.GetBuiltinParamValues().GetTexEnvParam(texEnv).GetTextureID(); }
    bool On(int keyword) const { return g_ShaderKeywords.IsEnabled(keyword); }

    LightmapSettings* settings = nullptr;
    Texture2D* lightmap = nullptr;
    Texture2D* indirect = nullptr;
};

// The built-in texture names' indices.
const int kLightmapTex = 9, kLightmapIndTex = 10, kLightmapThirdTex = 11;
} // namespace

TEST_F(ObjectLightmaps, ALightmappedObjectGetsItsKeywordsTexturesAndParameters)
{
    std::vector<LightmapData> sets(2);
    sets[0].m_Lightmap = PPtr<Texture2D>(lightmap);
    sets[1].m_Lightmap = PPtr<Texture2D>(lightmap);
    sets[1].m_IndirectLightmap = PPtr<Texture2D>(indirect);
    settings->SetLightmaps(sets);
    const TextureID black = builtintex::GetBlackTexture()->GetTextureID();
    // Several checks below compare a slot with this ID, and an ID of 0 would let a slot holding
    // zero pass for the black texture.
    ASSERT_NE(0, black.m_ID);
    // Four different values, so a swapped component shows, and each a sum of powers of two, so the
    // exact float comparisons below hold.
    const Vector4f st(0.5f, 0.25f, 0.125f, 0.75f);

    const struct
    {
        int mode;
        uint32_t index;
        bool directional;
        // Black for set 0, which lacks an indirect lightmap; set 1 must bind its own, whatever the
        // mode.
        TextureID indirectExpected;
    } cases[] = {{kDualLightmapsMode, 0, false, black},
                 {kDirectionalLightmapsMode, 1, true, indirect->GetTextureID()},
                 {kSingleLightmapsMode, 1, false, indirect->GetTextureID()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " index " << c.index);
        settings->SetLightmapsMode(c.mode);
        // The matrix goes back to identity before each case; otherwise the second and third would
        // pass on what the first left behind.
        device.GetBuiltinParamValues().SetMatrixParam(MatrixIndex("tovix_LightmapMatrix"), Matrix4x4f::identity);
        EXPECT_TRUE(SetupObjectLightmaps(*settings, c.index, st, true));
        EXPECT_TRUE(On(keywords::kLightmapOn));
        EXPECT_FALSE(On(keywords::kLightmapOff));
        // Each keyword pair is checked from both sides, since enabling one half without disabling
        // the other would leave two contradicting keywords on. Of the three modes here, the
        // directional one alone turns on kDirLightmapOn.
        EXPECT_EQ(c.directional, On(keywords::kDirLightmapOn));
        EXPECT_EQ(!c.directional, On(keywords::kDirLightmapOff));
        EXPECT_EQ(lightmap->GetTextureID(), Bound(kLightmapTex));
        EXPECT_EQ(c.indirectExpected, Bound(kLightmapIndTex));
        EXPECT_EQ(black, Bound(kLightmapThirdTex));
        const Vector4f& boundST = device.GetBuiltinParamValues().GetVectorParam(VectorIndex("tovix_LightmapST"));
        EXPECT_EQ(st.x, boundST.x);
        EXPECT_EQ(st.w, boundST.w);
        const Matrix4x4f& matrix = device.GetBuiltinParamValues().GetMatrixParam(MatrixIndex("tovix_LightmapMatrix"));
        // The scale (x, y) lands on the diagonal and the offset (z, w) in the last column: st =
        // (0.5, 0.25, 0.125, 0.75) gives 0.5 at (0, 0), 0.25 at (1, 1), 0.125 at (0, 3) and 0.75
        // at (1, 3). The z row stays that of the identity.
        EXPECT_EQ(0.5f, matrix.Get(0, 0));
        EXPECT_EQ(0.25f, matrix.Get(1, 1));
        EXPECT_EQ(0.125f, matrix.Get(0, 3));
        EXPECT_EQ(0.75f, matrix.Get(1, 3));
        EXPECT_EQ(1.0f, matrix.Get(2, 2));
        EXPECT_EQ(0.0f, matrix.Get(2, 3));
    }

    // Without the matrix flag the matrix is left as it was.
    device.GetBuiltinParamValues().SetMatrixParam(MatrixIndex("tovix_LightmapMatrix"), Matrix4x4f::identity);
    // Index 0 has a lightmap, so the call still returns true. A 1 at (0, 0) instead of st.x = 0.5
    // shows that the identity survived.
    EXPECT_TRUE(SetupObjectLightmaps(*settings, 0, st, false));
    EXPECT_EQ(1.0f, device.GetBuiltinParamValues().GetMatrixParam(MatrixIndex("tovix_LightmapMatrix")).Get(0, 0));
}

// An indirect lightmap alone doesn't count as a lightmap, so index 0 fails although its set
// exists. Directional mode is chosen so that the directional keyword has to be switched off
// against the mode.
TEST_F(ObjectLightmaps, AnIndexWithoutALightmapSwitchesLightmappingOff)
{
    std::vector<LightmapData> sets(1);
    sets[0].m_IndirectLightmap = PPtr<Texture2D>(indirect); // no lightmap itself
    settings->SetLightmaps(sets);
    settings->SetLightmapsMode(kDirectionalLightmapsMode);
    // With one set stored, 0 is in range but has no lightmap, 1 is the first index past the end,
    // and the rest lie far outside, up to the largest 32-bit value.
    for (uint32_t index : {0u, 1u, 253u, 254u, 255u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(index);
        // Both keywords are switched on again for each index, so finding them off proves that this
        // very call did it.
        g_ShaderKeywords.Enable(keywords::kLightmapOn);
        g_ShaderKeywords.Enable(keywords::kDirLightmapOn);
        EXPECT_FALSE(SetupObjectLightmaps(*settings, index, Vector4f(1, 1, 0, 0), true));
        EXPECT_TRUE(On(keywords::kLightmapOff));
        EXPECT_TRUE(On(keywords::kDirLightmapOff));
        EXPECT_FALSE(On(keywords::kLightmapOn));
        EXPECT_FALSE(On(keywords::kDirLightmapOn));
    }
}

TEST_F(ShaderAssetTest, PassesThatNeedSoftVegetationFollowTheQualityLevel)
{
    QualitySettings* installed = GetQualitySettingsPtr();
    // A manager that is already installed is borrowed, and one is made when there is none. The
    // borrowed one may serve other tests, hence the saved flag and the restoring at the end.
    QualitySettings* quality = installed != nullptr ? installed : Make<QualitySettings>();
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    const bool saved = quality->GetCurrent().softVegetation;
    Shader* shader = MakeShader(R"(Shader "T" { SubShader {
        Pass { Color (1,1,1,1) }
        Pass { Tags { RequireOptions = SoftVegetation } Color (1,1,1,1) } } })");
    Tovix::Material* material = MakeMaterial(shader);
    const struct
    {
        // Pass 0 asks for no option and is drawn either way; pass 1 needs soft vegetation. The
        // shader has two passes, so 2 and -1 are out of range and must answer false instead of
        // reaching for a pass.
        bool softVegetation;
        int pass;
        bool drawn;
    } cases[] = {{false, 0, true}, {false, 1, false}, {true, 0, true}, {true, 1, true}, {true, 2, false}, {true, -1, false}};
    for (const auto& c : cases)
    {
        quality->SetSoftVegetation(c.softVegetation);
        // Compares the whole option mask, so a stray extra bit fails as well.
        EXPECT_EQ(c.softVegetation ? kRenderOptionSoftVegetation : 0, GetCurrentRenderOptions());
        EXPECT_EQ(c.drawn, CheckShouldRenderPass(c.pass, *material)) << c.softVegetation << " pass " << c.pass;
    }
    quality->SetSoftVegetation(saved);
    // Puts back whatever the context held before, null included.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, installed);
}
