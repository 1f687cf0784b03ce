// Materials: saved and runtime properties, colour spaces, keywords, copies
// and the stored form.
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

#include <algorithm>
#include <cstring>

using Tovix::Material;

namespace
{
// _Color and _Tint hold the same kind of data but are declared Color and Vector. The colour space
// tests depend on that difference, because only the first is converted.
const char* const kPropertiesShader = R"(Shader "Test/Props" {
    Properties { _Color ("Color", Color) = (1,0.5,0.25,1) _Tint ("Tint", Vector) = (0.5,0.5,0.5,0.5) _Gloss ("Gloss", Float) = 0.5
                 _MainTex ("Base", 2D) = "white" {} }
    SubShader { Pass { Color [_Color] } } })";

// _MainTex is left without a texture by the test that uses this, so the stage falls back to the
// "white" named in the declaration.
const char* const kVertexLitShader = R"(Shader "Test/VertexLit" {
    Properties { _Color ("Color", Color) = (1,1,1,1) _MainTex ("Base", 2D) = "white" {} }
    SubShader { Pass { Material { Diffuse [_Color] } Lighting On
                       SetTexture [_MainTex] { constantColor [_Color] combine texture * primary DOUBLE, texture * constant } } } })";

class MaterialTest : public ShaderAssetTest
{
protected:
    Material* PropsMaterial() { return MakeMaterial(MakeShader(kPropertiesShader)); }
    // A texture stage as the device prepares it for the material's pass.
    static TexEnvData PreparedStage(Material& material, const char* name)
    {
        Tessaline::shaderprops::PropertyLocation location;
        Tessaline::TexEnv* texEnv = Tessaline::shaderprops::GetTexEnv(&material.GetProperties(), Name(name), kTexDimAny, location);
        TexEnvData data;
        // Fills data with what the device would be given, so texture and dimension can be checked
        // without drawing. The name has to resolve to a texture property, since texEnv is used at
        // once.
        texEnv->PrepareData(Name(name).index, Tessaline::FastPropertyName(), &material.GetProperties(), &data);
        return data;
    }
};

void PutFloat(Bytes& out, float f)
{
    // Copies the bit pattern instead of converting the number: 1.0f goes out as 0x3F800000, not as
    // the integer 1.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutLE(out, bits);
}

// Writes a length, the characters and zero padding. "_Alpha_i28" takes 4 + 10 bytes and two zeros,
// 16 in all. Padding follows the size of the whole buffer, so the buffer must stand at a multiple
// of 4 beforehand.
void PutName(Bytes& out, const std::string& name)
{
    PutLE(out, uint32_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// The bytes after the name, shader reference, keywords and render queue.
Bytes PropertySection(const Bytes& stored, size_t headerSize)
{
    return Bytes(stored.begin() + long(headerSize), stored.end());
}
} // namespace

// A material has two sheets: the saved one, which is stored, and the runtime one, which the
// getters read and BuildProperties makes again from the shader's defaults and the saved values.
TEST_F(MaterialTest, RuntimeSheetStartsFromTheShaderDefaultsAndSavesOnlyKnownNames)
{
    Material* material = PropsMaterial();
    EXPECT_FLOAT_EQ(0.5f, material->GetFloat(Name("_Gloss")));
    // The saved sheet gained every declared property.
    EXPECT_EQ(1u, material->GetSavedProperties().m_Floats.count(Name("_Gloss")));
    EXPECT_EQ(1u, material->GetSavedProperties().m_Colors.count(Name("_Color")));
    EXPECT_EQ(1u, material->GetSavedProperties().m_TexEnvs.count(Name("_MainTex")));
    // The texture's derived vectors are not colours of their own.
    EXPECT_EQ(0u, material->GetSavedProperties().m_Colors.count(Name("_MainTex_ST")));

    material->SetFloat(Name("_Undeclared"), 3.0f);
    EXPECT_FLOAT_EQ(3.0f, material->GetFloat(Name("_Undeclared")));
    // count() is used for absence because operator[] on the map would add the name it looks for.
    EXPECT_EQ(0u, material->GetSavedProperties().m_Floats.count(Name("_Undeclared")));
    // The saved sheet knows this name, so the setter writes to both sheets, and the value outlives
    // the rebuild below. _Undeclared went to the runtime sheet alone and reads 0 afterwards.
    material->SetFloat(Name("_Gloss"), 0.75f);
    EXPECT_FLOAT_EQ(0.75f, material->GetSavedProperties().m_Floats[Name("_Gloss")]);
    EXPECT_TRUE(material->GetDisplayListsDirty());

    // A rebuild keeps saved values and loses what was only in the runtime sheet.
    material->BuildProperties();
    EXPECT_FLOAT_EQ(0.75f, material->GetFloat(Name("_Gloss")));
    EXPECT_FLOAT_EQ(0.0f, material->GetFloat(Name("_Undeclared")));
}

TEST_F(MaterialTest, AbsentValuesHaveTheirDefaults)
{
    Material* material = PropsMaterial();
    EXPECT_EQ(Vector2f(1, 1), material->GetTextureScale(Name("_Nothing")));
    EXPECT_EQ(Vector2f(0, 0), material->GetTextureOffset(Name("_Nothing")));
    EXPECT_EQ(Matrix4x4f::identity.GetPtr()[0], material->GetMatrix(Name("_Nothing")).GetPtr()[0]);
    // _Gloss exists, but as a float, so asking for it as a matrix also yields the identity. The 64
    // bytes are all sixteen floats, where the line above looks at the first only.
    EXPECT_EQ(0, std::memcmp(Matrix4x4f::identity.GetPtr(), material->GetMatrix(Name("_Gloss")).GetPtr(), 64));
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), material->GetColor(Name("_Nothing")));
    // The scale set here must show up both through the getter and in the saved sheet, or it would
    // be lost when the material is stored.
    material->SetTextureScale(Name("_MainTex"), Vector2f(2, 3));
    EXPECT_EQ(Vector2f(2, 3), material->GetTextureScale(Name("_MainTex")));
    EXPECT_EQ(Vector2f(2, 3), material->GetSavedProperties().m_TexEnvs[Name("_MainTex")].m_Scale);
}

TEST_F(MaterialTest, AnUnsetTextureDrawsTheDeclaredDefaultTexture)
{
    // The white texture is a shared built-in. It gets the id 77 so that the stage can be
    // recognised as using it.
    Tessaline::TexEnv& white = GetBuiltinParamValues().GetWritableTexEnvParam(kShaderTexEnvWhite);
    white.SetTextureInfo(TextureID(77), kTexDim2D, nullptr, nullptr);
    Material* material = MakeMaterial(MakeShader(kVertexLitShader));
    material->SetColor(Name("_Color"), ColorRGBAf(0.8f, 0.1f, 0.1f, 1));
    // The first round checks the material as made, the second after waking as if loaded from disk;
    // both must end at the same default texture.
    for (int loaded = 0; loaded < 2; ++loaded)
    {
        if (loaded == 1)
            material->AwakeFromLoad(kDidLoadFromDisk);
        const TexEnvData stage = PreparedStage(*material, "_MainTex");
        EXPECT_EQ(77, stage.textureID.m_ID) << loaded;
        // modes packs several settings into one value, so the mask picks out the dimension before
        // comparing.
        EXPECT_EQ(uint32_t(kTexDim2D), stage.modes & kTexEnvDimensionMask) << loaded;
    }
    // The built-in outlives this test, so its made-up texture is taken out again.
    white.InitFromTexture(nullptr, nullptr, -1);
}

TEST_F(MaterialTest, LinearSpaceConvertsColourTaggedPropertiesOnly)
{
    // Switched before the material is made, so its runtime sheet is built under linear space from
    // the start.
    UseLinearColorSpace();
    Material* material = PropsMaterial();
    const ColorRGBAf color(0.5f, 0.25f, 0.75f, 0.5f);
    material->SetColor(Name("_Color"), color);
    const ColorRGBAf back = material->GetColor(Name("_Color"));
    // Red, green and blue were converted on the way in and back on the way out, which costs a
    // little precision, hence the tolerance. Alpha is never converted and compares without one.
    EXPECT_NEAR(color.r, back.r, 1e-4f);
    EXPECT_NEAR(color.g, back.g, 1e-4f);
    EXPECT_NEAR(color.b, back.b, 1e-4f);
    EXPECT_FLOAT_EQ(color.a, back.a);
    const Vector4f& stored = *material->GetProperties().GetVector(Name("_Color"));
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), stored.x);
    EXPECT_FLOAT_EQ(0.5f, stored.w);
    // The saved sheet keeps the colour as it was set; the linear value exists only in the runtime
    // sheet, so stored data does not depend on the colour space.
    EXPECT_EQ(color, material->GetSavedProperties().m_Colors[Name("_Color")]);

    // A vector property is not a colour: no conversion either way.
    material->SetColor(Name("_Tint"), color);
    EXPECT_FLOAT_EQ(0.5f, material->GetProperties().GetVector(Name("_Tint"))->x);
    EXPECT_EQ(color, material->GetColor(Name("_Tint")));
}

// Alpha is coverage: the indexed setter leaves it unconverted, as SetColor does.
TEST_F(MaterialTest, IndexedColourLeavesAlphaUnconverted)
{
    UseLinearColorSpace();
    Material* material = PropsMaterial();
    // Index 3 is alpha and index 0 is red. Alpha goes in first, so the red write that follows must
    // also leave the component already there unchanged.
    material->SetColorIndexed(Name("_Color"), 3, 0.5f);
    material->SetColorIndexed(Name("_Color"), 0, 0.5f);
    const Vector4f& stored = *material->GetProperties().GetVector(Name("_Color"));
    EXPECT_FLOAT_EQ(0.5f, stored.w);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), stored.x);
    // The saved sheet holds the plain 0.5 for both components, while the runtime sheet has only
    // red converted.
    EXPECT_FLOAT_EQ(0.5f, material->GetSavedProperties().m_Colors[Name("_Color")].a);
    EXPECT_FLOAT_EQ(0.5f, material->GetSavedProperties().m_Colors[Name("_Color")].r);
}

TEST_F(MaterialTest, KeywordsAreAListWithoutRepeats)
{
    Material* material = PropsMaterial();
    material->EnableKeyword("LIGHTMAP_ON");
    // Enabling the same keyword twice leaves one entry; the list keeps the order in which names
    // were first added.
    material->EnableKeyword("LIGHTMAP_ON");
    material->EnableKeyword("MY_KEY");
    EXPECT_EQ((std::vector<std::string>{"LIGHTMAP_ON", "MY_KEY"}), material->GetShaderKeywords());
    EXPECT_TRUE(material->GetShaderKeywordSet().IsEnabled(keywords::kLightmapOn));
    // Disabling a name that is not in the list changes nothing.
    material->DisableKeyword("ABSENT");
    material->DisableKeyword("LIGHTMAP_ON");
    EXPECT_EQ(std::vector<std::string>{"MY_KEY"}, material->GetShaderKeywords());
    EXPECT_FALSE(material->GetShaderKeywordSet().IsEnabled(keywords::kLightmapOn));

    // Applying a pass unites them into the global set only for that pass.
    const ShaderKeywordSet before = g_ShaderKeywords;
    // MY_KEY is still enabled on the material here, so the global set would differ afterwards if
    // the pass did not put it back.
    material->SetPass(0, 0);
    EXPECT_EQ(before, g_ShaderKeywords);
}

TEST_F(MaterialTest, RenderQueueAndTags)
{
    Material* material = MakeMaterial(MakeShader(R"(Shader "Test/Queue" {
        SubShader { Tags { "Queue" = "Transparent" "RenderType" = "Glass" } Pass { Color (1,1,1,1) } } })"));
    // With no queue set on the material, the shader's tag decides, and "Transparent" stands for
    // 3000.
    EXPECT_EQ(3000, material->GetActualRenderQueue());
    // Zero is a real queue that overrides the tag, so it cannot be used to mean "no custom queue".
    material->SetCustomRenderQueue(0);
    EXPECT_EQ(0, material->GetActualRenderQueue());
    EXPECT_EQ("Glass", material->GetTag("RenderType", true, "none"));
    // The last argument is what comes back when the tag is not found.
    EXPECT_EQ("none", material->GetTag("Missing", false, "none"));
}

// Render queues are 16-bit sort keys: a larger one, set or stored, is kept
// at the largest key instead of wrapping to a negative queue.
TEST_F(MaterialTest, ARenderQueueAboveTheSortKeyIsKeptAtItsLargest)
{
    Material* material = PropsMaterial();
    // Cut down to 16 signed bits, 40000 would become 40000 - 65536 = -25536 and sort before
    // everything else; the setter stops at 32767.
    material->SetCustomRenderQueue(40000);
    EXPECT_EQ(32767, material->GetCustomRenderQueue());

    material->SetCustomRenderQueue(12345);
    Bytes stored = WriteStored(*material);
    // The setter cannot produce a stored 40000, so the bytes are patched instead. 12345 is 0x3039,
    // low byte first 39 30, and 40000 is 0x9C40, giving 40 9C.
    const uint8_t queue[4] = {0x39, 0x30, 0, 0}, large[4] = {0x40, 0x9C, 0, 0}; // 12345, 40000
    // Finds the first match, so 12345 has to be a value that appears nowhere earlier in the stored
    // bytes.
    const auto at = std::search(stored.begin(), stored.end(), queue, queue + 4);
    ASSERT_NE(stored.end(), at);
    std::copy(large, large + 4, at);
    Material* read = Make<Material>();
    ReadStored<false>(*read, stored);
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(32767, read->GetCustomRenderQueue());

    // The tag is a third way in: Overlay is 4000, and 4000 + 30000 = 34000 is again above the
    // limit.
    Material* overlay = MakeMaterial(MakeShader(R"(Shader "Test/FarOverlay" {
        SubShader { Tags { "Queue" = "Overlay+30000" } Pass { Color (1,1,1,1) } } })"));
    EXPECT_EQ(32767, overlay->GetActualRenderQueue());
}

TEST_F(MaterialTest, InstantiatedCopiesBelongToTheirOwner)
{
    Material* shared = PropsMaterial();
    shared->SetName("Shared");
    shared->SetFloat(Name("_Gloss"), 0.25f);
    shared->EnableKeyword("MY_KEY");
    Shader* owner = MakeShader(kPropertiesShader);
    Material* copy = Material::GetInstantiatedMaterial(shared, owner);
    // The copy was not created through Make, so its id is added by hand for TearDown to destroy
    // it.
    made.push_back(copy->GetInstanceID());
    ASSERT_NE(shared, copy);
    EXPECT_STREQ("Shared (Instance)", copy->GetName());
    EXPECT_EQ(owner->GetInstanceID(), copy->GetOwner());
    EXPECT_FLOAT_EQ(0.25f, copy->GetFloat(Name("_Gloss")));
    EXPECT_EQ(shared->GetShaderKeywords(), copy->GetShaderKeywords());
    // A material that already belongs to this owner is returned as it is; otherwise every request
    // would make a copy of a copy.
    EXPECT_EQ(copy, Material::GetInstantiatedMaterial(copy, owner));
    Material* another = Material::GetInstantiatedMaterial(shared, owner);
    made.push_back(another->GetInstanceID());
    // The shared material has no such owner, so asking again for it makes another copy instead of
    // finding the first.
    EXPECT_NE(copy, another);

    // The copy's values are its own.
    copy->SetFloat(Name("_Gloss"), 1.0f);
    EXPECT_FLOAT_EQ(0.25f, shared->GetFloat(Name("_Gloss")));

    // A source without its runtime sheet: the copy builds its own from the
    // shader and saved values, not from what it was created with.
    shared->ClearProperties();
    ASSERT_FALSE(shared->HasRuntimeProperties());
    Material* unbuilt = Material::GetInstantiatedMaterial(shared, owner);
    made.push_back(unbuilt->GetInstanceID());
    // 0.25 is the saved value. The shader's default would give 0.5, so this shows the saved sheet
    // was laid over the defaults.
    EXPECT_FLOAT_EQ(0.25f, unbuilt->GetFloat(Name("_Gloss")));
}

TEST_F(MaterialTest, MaterialWithoutShaderDrawsWithTheErrorShader)
{
    Material* material = Make<Material>();
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(errorShader, material->GetShader());
    // The error shader only stands in for drawing; the state key hash is still 0, and applying a
    // pass still returns channels.
    EXPECT_EQ(0u, material->GetStateKeyHash());
    EXPECT_NE(nullptr, material->SetPass(0, 0));
}

TEST_F(MaterialTest, StoredMaterialRoundTripsInAllForms)
{
    Material* material = PropsMaterial();
    material->SetName("m");
    material->EnableKeyword("KEY");
    material->SetCustomRenderQueue(2500);
    material->SetFloat(Name("_Gloss"), 0.125f);
    const Bytes stored = WriteStored(*material);

    Material* read = Make<Material>();
    // The read must consume exactly what was written; a field read too short or too long would
    // shift everything behind it.
    EXPECT_EQ(stored.size(), ReadStored<false>(*read, stored));
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(std::vector<std::string>{"KEY"}, read->GetShaderKeywords());
    EXPECT_EQ(2500, read->GetCustomRenderQueue());
    EXPECT_FLOAT_EQ(0.125f, read->GetFloat(Name("_Gloss")));
    EXPECT_EQ(stored, WriteStored(*read));

    // The tree describes the stored layout by field name and type, and ReadSafe uses it to read
    // the same bytes. Writing that result again must give the identical bytes.
    TypeTree tree;
    BuildTypeTree(*material, tree);
    const std::string described = DescribeTree(tree);
    EXPECT_NE(std::string::npos, described.find("m_SavedProperties TovixPropertySheet"));
    EXPECT_NE(std::string::npos, described.find("first FastPropertyName"));
    // The 8 is the size in bytes of two floats; the 16 for the colour below is that of four.
    EXPECT_NE(std::string::npos, described.find("m_Scale Vector2f 8 200000"));
    EXPECT_NE(std::string::npos, described.find("second ColorRGBA 16 200000"));
    Material* safe = Make<Material>();
    ReadSafe(*safe, tree, stored);
    EXPECT_EQ(stored, WriteStored(*safe));

    // Truncated anywhere: a failed read, never a crash or an overlong map.
    for (size_t cut = 0; cut < stored.size(); cut += 3)
    {
        LogMessageCapture logged;
        Material* partial = Make<Material>();
        ReadStored<false>(*partial, Bytes(stored.begin(), stored.begin() + long(cut)));
        // A count cut off or misread must not be trusted to fill the map; the material itself
        // stores one float.
        EXPECT_LE(partial->GetSavedProperties().m_Floats.size(), 4u);
    }
}

// The stored order is by name text, whatever order the ids were made in.
TEST_F(MaterialTest, PropertySectionIsSortedByNameText)
{
    // Zulu is registered before Alpha, so sorting by id and sorting by text would give opposite
    // orders.
    Name("_Zulu_i28");
    Name("_Alpha_i28");
    // No shader is set, so no declared properties join the sheet and the section holds just the
    // values added here.
    Material* material = Make<Material>();
    material->GetSavedProperties().m_Floats[Name("_Zulu_i28")] = 1.0f;
    material->GetSavedProperties().m_Floats[Name("_Alpha_i28")] = 2.0f;
    material->GetSavedProperties().m_Colors[Name("_Zulu_i28")] = ColorRGBAf(1, 2, 3, 4);
    // Three groups follow each other, textures, floats and colours, each led by its count.
    // _Zulu_i28 may stand in two groups because they are separate maps.
    Bytes expected;
    PutLE(expected, 0); // no texture environments
    PutLE(expected, 2);
    PutName(expected, "_Alpha_i28");
    PutFloat(expected, 2.0f);
    PutName(expected, "_Zulu_i28");
    PutFloat(expected, 1.0f);
    PutLE(expected, 1);
    PutName(expected, "_Zulu_i28");
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f})
        PutFloat(expected, f);
    const Bytes stored = WriteStored(*material);
    // name (empty), shader reference, no keywords, render queue
    EXPECT_EQ(expected, PropertySection(stored, 4 + 8 + 4 + 4));

    // A repeated stored name keeps its first value.
    Bytes repeated(stored.begin(), stored.begin() + 20);
    PutLE(repeated, 0);
    PutLE(repeated, 2);
    PutName(repeated, "_Alpha_i28");
    PutFloat(repeated, 5.0f);
    PutName(repeated, "_Alpha_i28");
    PutFloat(repeated, 6.0f);
    PutLE(repeated, 0);
    Material* read = Make<Material>();
    // The repeated entry is still read to its end, so the colour count behind it is found in the
    // right place; only its value 6 is dropped.
    EXPECT_EQ(repeated.size(), ReadStored<false>(*read, repeated));
    EXPECT_FLOAT_EQ(5.0f, read->GetSavedProperties().m_Floats[Name("_Alpha_i28")]);
}

TEST_F(MaterialTest, SavedSheetMerging)
{
    TovixPropertySheet a;
    a.m_Floats[Name("_A")] = 1.0f;
    TovixPropertySheet b;
    b.m_Floats[Name("_A")] = 2.0f;
    b.m_Floats[Name("_B")] = 3.0f;
    // Only missing names are taken over: _A keeps 1 although b has 2, and _B arrives with 3.
    a.AddNewSerializedProps(b);
    EXPECT_FLOAT_EQ(1.0f, a.m_Floats[Name("_A")]);
    EXPECT_FLOAT_EQ(3.0f, a.m_Floats[Name("_B")]);

    Shader* shader = MakeShader(kPropertiesShader);
    TovixPropertySheet saved;
    // The result tells whether anything was added, so the same defaults give true for an empty
    // sheet and false the second time.
    EXPECT_TRUE(saved.AddNewTessalineProps(*shader->GetTessalineShader()->GetDefaultProperties()));
    EXPECT_FALSE(saved.AddNewTessalineProps(*shader->GetTessalineShader()->GetDefaultProperties()));
}
