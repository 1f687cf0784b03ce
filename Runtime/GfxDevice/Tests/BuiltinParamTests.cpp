/*
 * Checks how shader inputs are told apart and filled in: built-in names against material values,
 * vertex lights turned into shader vectors, and vertex channels bound to components. The name
 * tests share a process-wide table of interned names, which the fixture sets up before each of
 * them and one separate test deliberately empties. The light and channel tests work on local
 * objects and need no such setup.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "External/tessaline/Library/FastPropertyName.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class BuiltinNames : public ::testing::Test
{
protected:
    // Runs before each TEST_F body, so those lookups never depend on which test ran earlier.
    void SetUp() override { InitializeBuiltinShaderParamNames(); }
};
}

TEST_F(BuiltinNames, InstanceParametersAreSeparateFromValues)
{
    // Starts at -1 so that the 0 expected for tovix_Scale has to be written by the lookup. The out
    // pointer is optional: callers that only want a yes or no pass nullptr.
    int index = -1;
    EXPECT_FALSE(IsVectorBuiltinParam("tovix_Scale", nullptr));
    EXPECT_TRUE(IsShaderInstanceVectorParam("tovix_Scale", &index));
    EXPECT_EQ(0, index);
    EXPECT_TRUE(IsShaderInstanceMatrixParam("glstate_matrix_texture7", &index));
    EXPECT_EQ(13, index);
    EXPECT_TRUE(IsShaderInstanceMatrixParam("_World2Object", &index));
    EXPECT_EQ(3, index);
    EXPECT_STREQ("glstate_matrix_invtrans_modelview0", GetShaderInstanceMatrixParamName(5));
    EXPECT_FALSE(IsShaderInstanceMatrixParam("glstate_matrix_projection", nullptr));

    EXPECT_TRUE(IsBuiltinArrayName("tovix_CameraWorldClipPlanes"));
    EXPECT_TRUE(IsBuiltinArrayName("_ShadowOffsets"));
    // Array names match whole; a known name with an element digit appended is not recognised.
    EXPECT_FALSE(IsBuiltinArrayName("_ShadowOffsets0"));
}

TEST_F(BuiltinNames, IndicesRecordOnlyInstanceParameters)
{
    BuiltinShaderParamIndices indices;
    // An untouched slot reads gpuIndex -1 and dim 0. Index 0 can be a real location, so it cannot
    // stand for "not used".
    EXPECT_EQ(-1, indices.mat[0].gpuIndex);
    EXPECT_EQ(0, indices.vec[0].dim);
    EXPECT_TRUE(indices.CheckMatrixParam("glstate_matrix_mvp", 4, 4, 4, 7));
    EXPECT_EQ(4, indices.mat[kShaderInstanceMatMVP].gpuIndex);
    EXPECT_EQ(4, indices.mat[kShaderInstanceMatMVP].cols);
    // False tells the caller that the name is not a per-instance built-in and was not recorded
    // here.
    EXPECT_FALSE(indices.CheckMatrixParam("_Color", 1, 4, 4, 0));
    EXPECT_TRUE(indices.CheckVectorParam("tovix_Scale", 9, 4, 0));
    EXPECT_EQ(9, indices.vec[0].gpuIndex);
}

// A program may register its uniforms before any property name has been
// interned (a threaded device compiles early); its built-ins must still be
// recognised rather than taken for material values.
TEST(BuiltinNamesOnFirstUse, ProgramRegisteredBeforeAnyNameLookUp)
{
    // Uses plain TEST because the fixture's SetUp would register the names first and hide the
    // case. Registration through GpuProgramParameters therefore has to make the names available
    // itself.
    Tessaline::CleanupFastPropertyNames(); // as in a process that has interned no name yet
    GpuProgramParameters params;
    params.AddMatrixParam(3, kShaderParamFloat, "_Object2World", 4, 4, -1, nullptr);
    params.AddVectorParam(5, kShaderParamFloat, 4, "tovix_Scale", -1, nullptr);
    EXPECT_EQ(3, params.GetBuiltinParams().mat[kShaderInstanceMatM].gpuIndex);
    EXPECT_EQ(5, params.GetBuiltinParams().vec[kShaderInstanceVecScale].gpuIndex);
    // Built-ins must not also land among the value parameters, or they would be treated as
    // material data.
    EXPECT_TRUE(params.GetValueParamsUnsorted().empty());
}

TEST(VertexLight, SpotAndPointLightsInViewSpace)
{
    BuiltinShaderParamValues values;
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    values.SetMatrixParam(kShaderMatView, view);

    GfxVertexLight spot = {{1, 2, 3, 1}, {0, 0, 1, 0}, {0.5f, 0.25f, 1, 1}, 10.0f, 0.3f, 90.0f, 0};
    // The light number is an offset from the Light0 constants, so light 2 is read back at each
    // constant + 2.
    SetupVertexLightParams(values, 2, spot);
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 1, 1), values.GetVectorParam(kShaderVecLight0Diffuse + 2));
    // Position goes through the view matrix: z = 3 - 5 = -2. The direction below has w = 0, so the
    // translation leaves it alone and only its sign flips.
    EXPECT_EQ(Vector4f(1, 2, -2, 1), values.GetVectorParam(kShaderVecLight0Position + 2));
    EXPECT_EQ(Vector4f(0, 0, -1, 0), values.GetVectorParam(kShaderVecLight0SpotDirection + 2));
    const Vector4f atten = values.GetVectorParam(kShaderVecLight0Atten + 2);
    // For a 90 degree cone x is cos(45°) = 0.7071 and y is 1 / (cos(22.5°) - cos(45°)) = 1 /
    // 0.2168 = 4.613. z carries the attenuation factor through and w is the squared range, 10 *
    // 10.
    EXPECT_NEAR(0.7071f, atten.x, 1e-4f);
    EXPECT_NEAR(4.6131f, atten.y, 1e-3f);
    EXPECT_FLOAT_EQ(0.3f, atten.z);
    EXPECT_FLOAT_EQ(100.0f, atten.w);

    GfxVertexLight directional = {{0, 1, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, 2.0f, 0.0f, 0.0f, GfxVertexLight::kDirectional};
    SetupVertexLightParams(values, 0, directional);
    // A directional light stores its negated direction with w = 0. The spot terms take fixed
    // values, -1 and 1, and w is still the range squared, 2 * 2 = 4.
    EXPECT_EQ(Vector4f(-0.0f, -1, -0.0f, 0), values.GetVectorParam(kShaderVecLight0Position));
    EXPECT_EQ(Vector4f(0, 0, 1, 0), values.GetVectorParam(kShaderVecLight0SpotDirection));
    EXPECT_EQ(Vector4f(-1, 1, 0, 4), values.GetVectorParam(kShaderVecLight0Atten));
}

TEST(ChannelAssigns, DirectWiringFollowsNaturalPairs)
{
    ChannelAssigns ca;
    EXPECT_TRUE(ca.IsDirectlyWired());
    ca.Bind(kShaderChannelVertex, kVertexCompVertex);
    // Tangent's natural partner is texture coordinate 2, so this binding keeps the wiring direct;
    // the same source on coordinate 3 breaks it.
    ca.Bind(kShaderChannelTangent, VertexComponent(kVertexCompTexCoord0 + 2));
    EXPECT_TRUE(ca.IsDirectlyWired());
    ca.Bind(kShaderChannelTangent, VertexComponent(kVertexCompTexCoord0 + 3));
    EXPECT_FALSE(ca.IsDirectlyWired());
    // Unbinding works per target: the earlier tangent binding on coordinate 2 survives, so tangent
    // stays in the source map.
    ca.Unbind(VertexComponent(kVertexCompTexCoord0 + 3));
    EXPECT_TRUE(ca.IsDirectlyWired());
    EXPECT_EQ(kShaderChannelTangent, ca.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + 2)));
    EXPECT_TRUE(ca.GetSourceMap() & (1u << kShaderChannelTangent));

    ChannelAssigns other;
    other.Bind(kShaderChannelNormal, kVertexCompColor);
    ChannelAssigns merged = ca;
    merged.MergeWith(other);
    EXPECT_FALSE(merged.IsDirectlyWired());
    EXPECT_EQ(kShaderChannelNormal, merged.GetSourceForTarget(kVertexCompColor));
    EXPECT_NE(ca, merged);
    ChannelAssigns same = ca;
    EXPECT_EQ(ca, same);
}

TEST(ChannelAssigns, ChannelFromName)
{
    EXPECT_EQ(kShaderChannelTexCoord1, GetShaderChannelFromName("texcoord1"));
    EXPECT_EQ(kShaderChannelTangent, GetShaderChannelFromName("Tangent"));
    EXPECT_EQ(kShaderChannelVertex, GetShaderChannelFromName("VERTEX"));
    // Matching ignores case, but only some texcoord numbers name a channel; others give
    // kShaderChannelNone.
    EXPECT_EQ(kShaderChannelNone, GetShaderChannelFromName("TEXCOORD2"));
}
