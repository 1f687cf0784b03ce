// The base renderer: lazy transform information, lightmap indices, the
// overrides' hash and how they reach a material, and the object scale.

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Its transform information is a fixed box at x = 10; it counts updates.
class CountingRenderer : public BaseRenderer
{
public:
    CountingRenderer() : BaseRenderer(kRendererLine) {}
    void Render(int, const ChannelAssigns&) override {}
    // The two boxes differ in their centres, 0 and 10, so a test can tell a world read from a
    // local one.
    void UpdateTransformInfo() override
    {
        ++updates;
        m_TransformInfo.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
        m_TransformInfo.worldAABB = AABB(Vector3f(10.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Tovix::Material> GetMaterial(int) const override { return PPtr<Tovix::Material>(); }

    // The hash is computed after the block is in place, because it is taken from the block's
    // contents. The tests declare their blocks before the renderers, so a block outlives the
    // renderer that refers to it.
    void SetOverrides(MaterialPropertyBlock* block)
    {
        m_CustomProperties = block;
        ComputeCustomPropertiesHash();
    }

    int updates = 0;
};

// The tests call this repeatedly with the same text and count on the same index coming back, for
// instance when an override is added under a name and the material is then read by it.
Tessaline::FastPropertyName Name(const char* text)
{
    Tessaline::FastPropertyName name;
    name.Init(text);
    return name;
}
} // namespace

// The world read triggers the update and the local read shares its result, hence a count of 1
// after two reads. Asking for the renderer type beforehand needs no update.
TEST(BaseRenderer, TransformInformationIsComputedOnTheFirstRead)
{
    CountingRenderer r;
    EXPECT_EQ(kRendererLine, r.GetRendererType());
    AABB world, local;
    r.GetWorldAABB(world);
    r.GetLocalAABB(local);
    EXPECT_EQ(10.0f, world.GetCenter().x) << "never the zero bounds of construction";
    EXPECT_EQ(1.0f, local.GetExtent().x);
    EXPECT_EQ(1, r.updates) << "later reads are free";
}

// The index is stored in 8 bits, with 255 standing for no lightmap, which reads back as -1. 254
// counts as lightmapped for shadows but not for rendering. Values outside the range must become
// 255 and be logged instead of wrapping: 256 would wrap to 0, a valid lightmap, and -2 to 254. -1
// is the regular way to say none and logs nothing.
TEST(BaseRenderer, LightmapIndices)
{
    struct Case
    {
        int set;
        uint8_t stored;
        int readBack;
        bool forRendering, forShadows, logs;
    } cases[] = {
        {-1, 255, -1, false, false, false},
        {0, 0, 0, true, true, false},
        {253, 253, 253, true, true, false},
        {254, 254, 254, false, true, false},
        {255, 255, -1, false, false, false},
        {256, 255, -1, false, false, true},
        {-2, 255, -1, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        // A new renderer for each case, so a stored 255 cannot be left over from the case before.
        CountingRenderer r;
        LogCapture log;
        r.SetLightmapIndexIntNoDirty(c.set);
        const bool logged = log.Stop().find("Lightmap index must be less than 256") != std::string::npos;
        EXPECT_EQ(c.logs, logged);
        EXPECT_EQ(c.stored, r.GetLightmapIndex());
        EXPECT_EQ(c.readBack, r.GetLightmapIndexInt());
        EXPECT_EQ(c.forRendering, r.IsLightmappedForRendering());
        EXPECT_EQ(c.forShadows, r.IsLightmappedForShadows());
    }
}

TEST(BaseRenderer, OverridesHashTheirValuesOnly)
{
    StartSceneForTests();
    CountingRenderer plain;
    // Without overrides the hash is 0, which is why a block with a value is expected to give
    // something else below.
    EXPECT_EQ(0u, plain.ComputeCustomPropertiesHash());

    // a and b differ in the name alone, a and c in the value alone. Equal hashes therefore do not
    // prove equal overrides: _Glow = 2 and _Other = 2 collide by design.
    MaterialPropertyBlock a, b, c;
    a.AddPropertyFloat(Name("_Glow").index, 2.0f);
    b.AddPropertyFloat(Name("_Other").index, 2.0f);
    c.AddPropertyFloat(Name("_Glow").index, 3.0f);
    CountingRenderer ra, rb, rc;
    ra.SetOverrides(&a);
    rb.SetOverrides(&b);
    rc.SetOverrides(&c);
    EXPECT_NE(0u, ra.GetCustomPropertiesHash());
    EXPECT_EQ(ra.GetCustomPropertiesHash(), rb.GetCustomPropertiesHash());
    EXPECT_NE(ra.GetCustomPropertiesHash(), rc.GetCustomPropertiesHash());
}

class BaseRendererOverrides : public ShaderAssetTest
{
};

TEST_F(BaseRendererOverrides, ReachTheMaterialByShapeWhenTheSubShaderReadsThem)
{
    Tovix::Material* material = MakeMaterial(MakeShader(R"(Shader "Test/Overrides" {
        Properties { _Glow ("Glow", Float) = 0 _Tint ("Tint", Color) = (0,0,0,0) _Unread ("Unread", Float) = 0 }
        SubShader { Pass { Color (1,1,1,1) } } })"));

    // This shader is built by hand and is separate from the material's own. The property names of
    // its passes decide which overrides are applied. _Unread is left out of them, although the
    // material declares it.
    Tessaline::IntShader shader;
    Tessaline::SubShader* reads = new Tessaline::SubShader();
    Tessaline::Pass* pass = new Tessaline::Pass(Tessaline::Pass::kPassNormal);
    for (const char* n : {"_Glow", "_Tint", "_Warp", "_MainTex"})
        pass->GetPropertyNames().Add(Name(n).index);
    reads->AddPass(pass);
    shader.AddSubShader(reads);
    Tessaline::SubShader* readsNothing = new Tessaline::SubShader();
    readsNothing->AddPass(new Tessaline::Pass(Tessaline::Pass::kPassNormal));
    shader.AddSubShader(readsNothing);

    // One record of each shape: float, colour, matrix and texture. _Warp and _MainTex are not
    // among the material's declared properties, and the matrix is still expected to arrive.
    MaterialPropertyBlock block;
    block.AddPropertyFloat(Name("_Glow").index, 2.0f);
    block.AddPropertyColor(Name("_Tint").index, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    Matrix4x4f warp = Matrix4x4f::identity;
    warp.Get(0, 3) = 7.0f;
    block.AddPropertyMatrix(Name("_Warp").index, warp);
    block.AddPropertyFloat(Name("_Unread").index, 9.0f);
    block.AddPropertyTexture(Name("_MainTex").index, kTexDim2D, TextureID(0x4080));
    CountingRenderer r;
    r.SetOverrides(&block);

    // Sub-shader 1 goes first, while _Glow still has its default of 0. After sub-shader 0 it would
    // hold 2, and this check could no longer show that nothing was applied.
    r.ApplyCustomProperties(*material, &shader, 1);
    EXPECT_EQ(0.0f, material->GetFloat(Name("_Glow"))) << "a sub-shader that reads nothing changes nothing";

    r.ApplyCustomProperties(*material, &shader, 0);
    EXPECT_EQ(2.0f, material->GetFloat(Name("_Glow")));
    EXPECT_EQ(0.5f, material->GetColor(Name("_Tint")).g);
    EXPECT_EQ(7.0f, material->GetMatrix(Name("_Warp")).Get(0, 3));
    EXPECT_EQ(0.0f, material->GetFloat(Name("_Unread"))) << "a name the sub-shader does not read is skipped";
    EXPECT_EQ(0.0f, material->GetFloat(Name("_MainTex"))) << "a texture record is no float of the material";
    EXPECT_EQ(nullptr, material->GetTexture(Name("_MainTex")));
}

TEST(BaseRenderer, ObjectScaleSetsTheScaleVectorAndTheLodFadeKeyword)
{
    StartSceneForTests();
    RecordingGfxDevice device;
    const ShaderKeyword fade = keywords::Create("ENABLE_LOD_FADE");
    // SetObjectScale changes the global keyword set, so it is saved here and put back after the
    // loop for the tests that follow.
    const ShaderKeywordSet saved = g_ShaderKeywords;
    const struct
    {
        float fade;
        bool keywordOn;
    } cases[] = {{0.999f, false}, {0.5f, true}, {0.0f, true}, {1.0f, true}, {std::nanf(""), true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fade);
        SetObjectScale(device, c.fade, 0.25f);
        const Vector4f& scale = device.GetBuiltinParamValues().GetInstanceVectorParam();
        EXPECT_EQ(0.0f, scale.x);
        EXPECT_EQ(0.0f, scale.y);
        // NaN compares unequal to itself, so EXPECT_EQ would fail even when the value was passed
        // through unchanged.
        if (std::isnan(c.fade))
        {
            EXPECT_TRUE(std::isnan(scale.z));
        }
        else
        {
            EXPECT_EQ(c.fade, scale.z);
        }
        EXPECT_EQ(0.25f, scale.w);
        EXPECT_EQ(c.keywordOn, g_ShaderKeywords.IsEnabled(fade));
    }
    g_ShaderKeywords = saved;
}
