#include "Runtime/Shaders/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A fresh table for each test.
class ShaderKeywordsTest : public testing::Test
{
protected:
    void SetUp() override { keywords::Cleanup(); }
    void TearDown() override { keywords::Cleanup(); }
};
}

TEST_F(ShaderKeywordsTest, BuiltinsTakeTheFirstIndicesWhoeverAsksFirst)
{
    EXPECT_EQ(19, keywords::Create("MY_FEATURE"));
    EXPECT_EQ(0, keywords::Create("SPOT"));
    EXPECT_EQ(7, keywords::Create("SHADOWS_SCREEN"));
    EXPECT_EQ(13, keywords::Create("LIGHTMAP_ON"));
    EXPECT_EQ(18, keywords::Create("HDR_LIGHT_PREPASS_ON"));
    EXPECT_EQ(19, keywords::Create("MY_FEATURE"));
    EXPECT_EQ(20, keywords::Create("spot")); // case matters
}

TEST_F(ShaderKeywordsTest, FullTableAnswers64AndChangesNoSet)
{
    keywords::Initialize();
    for (int i = keywords::kBuiltinKeywordCount; i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(i, keywords::Create("KEYWORD_" + std::to_string(i)));

    EXPECT_EQ(kMaxShaderKeywords, keywords::Create("ONE_TOO_MANY"));
    EXPECT_EQ(kMaxShaderKeywords, keywords::Create("ONE_TOO_MANY")); // still not added
    EXPECT_EQ(63, keywords::Create("KEYWORD_63"));                  // existing names still answer
    EXPECT_EQ(3, keywords::Create("POINT"));

    ShaderKeywordSet set;
    set.Enable(keywords::Create("ONE_TOO_MANY"));
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_FALSE(set.IsEnabled(kMaxShaderKeywords));
    set.Enable(63);
    set.Disable(kMaxShaderKeywords);
    EXPECT_TRUE(set.IsEnabled(63));
}

TEST(ShaderKeywordSet, BitsAcrossTheTwoWords)
{
    ShaderKeywordSet set;
    set.Enable(31);
    EXPECT_EQ(0x80000000u, set.GetLowWord());
    EXPECT_EQ(0u, set.GetHighWord());
    set.Enable(32);
    EXPECT_EQ(1u, set.GetHighWord());
    EXPECT_TRUE(set.IsEnabled(32));
    set.Disable(31);
    EXPECT_EQ(0u, set.GetLowWord());
    EXPECT_FALSE(set.IsEnabled(-1));

    ShaderKeywordSet other;
    other.Enable(0);
    const ShaderKeywordSet both = set | other;
    EXPECT_TRUE(both.IsEnabled(0) && both.IsEnabled(32));
    EXPECT_NE(set, both);
    EXPECT_TRUE(set < both || both < set);
    EXPECT_EQ(std::hash<ShaderKeywordSet>()(both), std::hash<ShaderKeywordSet>()(set | other));
    set.Reset();
    EXPECT_TRUE(set.IsEmpty());
}
