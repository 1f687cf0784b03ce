/*
 * Checks name lookup and default values of the shader built-ins. The fixture tests run with the
 * name tables built up front, while the plain name tests start from a cleanup and let the first
 * lookup build the tables, once on one thread and once with four threads racing. The last test
 * reads a freshly constructed value store.
 */
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
class BuiltinNamesTest : public testing::Test
{
protected:
    void SetUp() override { InitializeBuiltinShaderParamNames(); }
    void TearDown() override { CleanupBuiltinShaderParamNames(); }
};
}

TEST_F(BuiltinNamesTest, NamesAndSynonymsResolve)
{
    struct Case
    {
        bool (*lookup)(const char*, int*);
        const char* name;
        int index;
    };
    // Different spellings may share an index: both names of light 2's position give 10, and
    // tovix_World2Shadow with or without the 0 gives 5. Close spellings need not: _LightColor0 is
    // 34 but tovix_LightColor0 is 0.
    const Case cases[] = {
        {IsVectorBuiltinParam, "glstate_light2_position", 10},
        {IsVectorBuiltinParam, "tovix_LightPosition2", 10},
        {IsVectorBuiltinParam, "_LightColor0", 34},
        {IsVectorBuiltinParam, "tovix_LightColor0", 0},
        {IsVectorBuiltinParam, "glstate_light3_spotDirection", 19},
        {IsVectorBuiltinParam, "tovix_RandomRotation16_TexelSize", 100},
        {IsMatrixBuiltinParam, "tovix_World2Shadow", 5},
        {IsMatrixBuiltinParam, "tovix_World2Shadow0", 5},
        {IsMatrixBuiltinParam, "tovix_World2Shadow3", 8},
        {IsMatrixBuiltinParam, "_LightMatrix0", 14},
        {IsTexEnvBuiltinParam, "white", 0},
        {IsTexEnvBuiltinParam, "tovix_RandomRotation16", 13},
    };
    for (const Case& c : cases)
    {
        // No case expects -1, so a lookup that answers true without writing the index still fails.
        int index = -1;
        EXPECT_TRUE(c.lookup(c.name, &index)) << c.name;
        EXPECT_EQ(c.index, index) << c.name;
    }
    // An index maps back to one spelling, so a synonym does not survive the round trip:
    // glstate_light2_position gives 10, and 10 gives tovix_LightPosition2.
    EXPECT_EQ(std::string("tovix_LightPosition2"), GetBuiltinVectorParamName(10));
    EXPECT_EQ(std::string("_World2Shadow"), GetBuiltinMatrixParamName(5));
    EXPECT_EQ(std::string("greyscaleRamp"), GetBuiltinTexEnvParamName(6));
}

TEST_F(BuiltinNamesTest, OtherTextsAreNotBuiltins)
{
    EXPECT_FALSE(IsVectorBuiltinParam("tovix_Scale", nullptr));
    EXPECT_FALSE(IsVectorBuiltinParam("_time", nullptr));
    EXPECT_FALSE(IsMatrixBuiltinParam("_Time", nullptr));
    EXPECT_FALSE(IsTexEnvBuiltinParam("White", nullptr));
    EXPECT_TRUE(IsVectorBuiltinParam("_Time", nullptr)); // a null index only answers
}

TEST(BuiltinNames, BuiltOnFirstLookUpAndAgainAfterCleanup)
{
    // The tables are shared by the whole process, so this drops whatever an earlier test left
    // behind.
    CleanupBuiltinShaderParamNames();
    int index = -1;
    EXPECT_TRUE(IsShaderInstanceMatrixParam("_Object2World", &index));
    EXPECT_EQ(kShaderInstanceMatM, index);
    CleanupBuiltinShaderParamNames();
    EXPECT_TRUE(IsVectorBuiltinParam("_Time", nullptr));
    CleanupBuiltinShaderParamNames();
}

TEST(BuiltinNames, FirstLookUpsRacingOnSeveralThreadsAllSucceed)
{
    CleanupBuiltinShaderParamNames();
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] { found += IsShaderInstanceMatrixParam("_Object2World", nullptr) ? 1 : 0; });
    // The threads must be joined before found is read and before it goes out of scope, since the
    // lambdas hold it by reference.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(4, found.load());
    CleanupBuiltinShaderParamNames();
}

TEST(BuiltinValues, Defaults)
{
    BuiltinShaderParamValues values;
    EXPECT_EQ(Vector4f(1, 0, 0, 0), values.GetVectorParam(kShaderVecLight0Position + 7));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), values.GetVectorParam(kShaderVecLight0Diffuse));
    // An identity matrix would have 1 here, so 0 shows that the view matrix does not start as
    // identity.
    EXPECT_EQ(0.0f, values.GetMatrixParam(kShaderMatView).m_Data[0]);
    EXPECT_EQ(kTexDimAny, values.GetTexEnvParam(kShaderTexEnvBump).GetDeclaredDim());
    EXPECT_EQ(0, values.GetTexEnvParam(kShaderTexEnvBump).GetTextureID().m_ID);
}
