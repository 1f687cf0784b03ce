// A device made again: shaders parsed again, compute buffers given new
// handles, and material sheets pointed at the new device's built-in values.
#include "External/tessaline/Library/PropertySheet.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/Shaders/Assets/ComputeShader.h"
#include "Runtime/Shaders/Assets/ShaderDeviceHooks.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

namespace
{
// Declaring the texture property gives the material's sheet a texture entry, whose texelSize
// pointer the first test follows.
const char* const kLightmapShader = R"(Shader "Test/Lightmapped" { Properties { tovix_Lightmap ("LM", 2D) = "white" {} }
    SubShader { Pass { SetTexture [tovix_Lightmap] { combine texture } } } })";

class ShaderDeviceHooksTest : public ShaderAssetTest
{
protected:
    // Both tests end with second as the current device. The first device is put back before the
    // base teardown, so that objects made on it are not torn down against second.
    void TearDown() override
    {
        SetGfxDevice(&device);
        ShaderAssetTest::TearDown();
    }
    // Has its own built-in values and its own call list, so an address or a call can be traced to
    // one device or the other.
    RecordingGfxDevice second;
};
} // namespace

// The built-in "_TexelSize" vector of a texture lives in the device: a sheet
// that kept the old device's address would write into freed memory.
TEST_F(ShaderDeviceHooksTest, RecreationPointsSheetsAtTheNewDevicesValues)
{
    Tovix::Material* material = MakeMaterial(MakeShader(kLightmapShader));
    int builtin = -1;
    // The index is asked for once and used on both devices: the same index names a different
    // address in each.
    ASSERT_TRUE(IsVectorBuiltinParam("tovix_Lightmap_TexelSize", &builtin));
    const Tessaline::PropertySheet::TextureProperty* property = material->GetProperties().GetTextureProperty(Name("tovix_Lightmap"));
    ASSERT_NE(nullptr, property);
    EXPECT_EQ(&device.GetBuiltinParamValues().GetWritableVectorParam(builtin), property->texelSize);

    // The order counts: resources are released while the old device is still current, and rebuilt
    // only after the new one is set.
    ReleaseShaderResourcesForDevice();
    SetGfxDevice(&second);
    RebuildShaderResourcesForDevice();
    // Looked up again, since the rebuild may have replaced the entry behind the earlier pointer.
    property = material->GetProperties().GetTextureProperty(Name("tovix_Lightmap"));
    EXPECT_EQ(&second.GetBuiltinParamValues().GetWritableVectorParam(builtin), property->texelSize);
}

TEST_F(ShaderDeviceHooksTest, RecreationParsesShadersAgainAndRenewsBuffers)
{
    Shader* good = MakeShader(kLightmapShader);
    Shader* broken = MakeShader("Shader \"Test/Broken\" { SubShader { Pass { Blend Nonsense } } }");
    Tovix::Material* material = MakeMaterial(good);
    ComputeBuffer buffer(4, 4, 0);
    // Kept so that the new handle can be shown to differ from the old one, not merely to be
    // non-zero.
    const ComputeBufferID before = buffer.GetBufferHandle();

    ReleaseShaderResourcesForDevice();
    EXPECT_EQ(nullptr, good->GetTessalineShader());
    EXPECT_EQ(nullptr, broken->GetTessalineShader());
    EXPECT_EQ(0u, buffer.GetBufferHandle());
    SetGfxDevice(&second);
    RebuildShaderResourcesForDevice();
    EXPECT_TRUE(good->IsSupported());
    // Checked first, because two null pointers would also pass the equality below.
    ASSERT_NE(nullptr, errorShader->GetTessalineShader());
    EXPECT_EQ(errorShader->GetTessalineShader(), broken->GetTessalineShader());
    EXPECT_NE(0u, buffer.GetBufferHandle());
    EXPECT_NE(before, buffer.GetBufferHandle());
    second.ClearCalls();
    EXPECT_NE(nullptr, material->SetPass(0, 0));
    EXPECT_FALSE(second.GetCalls().empty());
}
