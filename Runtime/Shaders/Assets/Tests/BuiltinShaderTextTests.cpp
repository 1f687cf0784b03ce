// The project's own built-in shader texts parse into what the player needs.
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"

TEST_F(ShaderAssetTest, BuiltinShaderTextsParse)
{
    console.Clear();
    Shader* error = MakeShader(FindBuiltinShaderText("Internal-ErrorShader.shader"));
    Shader* clear = MakeShader(FindBuiltinShaderText("Internal-Clear.shader"));
    Shader* copy = MakeShader(FindBuiltinShaderText("Internal-BlitCopy.shader"));
    Shader* diffuse = MakeShader(kDiffuseShaderText);
    EXPECT_TRUE(error->IsSupported());
    EXPECT_TRUE(clear->IsSupported());
    EXPECT_EQ(8, clear->GetPassCount()); // one per colour, depth and stencil combination
    EXPECT_TRUE(copy->IsSupported());
    EXPECT_EQ(1, copy->GetPassCount());
    EXPECT_STREQ("Hidden/BlitCopy", copy->GetName()); // the name the image filters look up
    EXPECT_TRUE(diffuse->IsSupported());
    EXPECT_STREQ("Diffuse", diffuse->GetName());
    // The camera effects' shaders, under the names they are looked up by.
    const char* const effects[][2] = {{"Internal-Flare.shader", "Hidden/Internal-Flare"}, {"Internal-Halo.shader", "Hidden/Internal-Halo"}};
    for (const auto& effect : effects)
    {
        ASSERT_NE(nullptr, FindBuiltinShaderText(effect[0])) << effect[0];
        Shader* shader = MakeShader(FindBuiltinShaderText(effect[0]));
        EXPECT_TRUE(shader->IsSupported()) << effect[0];
        EXPECT_EQ(1, shader->GetPassCount()) << effect[0];
        EXPECT_STREQ(effect[1], shader->GetName());
    }
    EXPECT_EQ(0, console.CountContaining("WARNING"));
    EXPECT_EQ(nullptr, FindBuiltinShaderText("Internal-NoSuchShader.shader"));
}
