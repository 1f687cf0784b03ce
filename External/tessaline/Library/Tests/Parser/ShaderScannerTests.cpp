/*
 * Runs short shader texts through ShaderScanner and compares the tokens with expected lists. Scan
 * is the shared driver: it pulls tokens until the end token and turns each into a string, so a
 * whole text compares in one check. The table of cases shows how an earlier keyword changes the
 * reading of later words. The separate tests look at line counting, the # directives and error
 * reports, which Scan hands out through its two optional pointers.
 */
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/ShaderScanner.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace Tessaline;

namespace
{
// "KIND value" for each token, up to the end.
std::vector<std::string> Scan(const std::string& text, ShaderErrors* errors = nullptr, int* finalLine = nullptr)
{
    ShaderScanner scanner;
    // The length goes along with the pointer, so a zero byte inside the string reaches the scanner
    // instead of being cut off here.
    scanner.Setup(text.data(), text.size(), errors);
    std::vector<std::string> tokens;
    ShaderToken token;
    while (scanner.Next(token) != kTokEnd)
    {
        // Kinds strictly between kTokNumber and kTokShader get their intValue appended below, so
        // the order of the token enum matters: a valued kind placed outside that range would print
        // its bare name.
        std::string entry = GetShaderTokenName(token.kind);
        if (token.kind == kTokIdent || token.kind == kTokString || token.kind == kTokBracketName)
            entry += " " + std::string(token.text);
        else if (token.kind == kTokNumber)
        {
            char number[32];
            // %g drops trailing zeros, which is why "5." is expected as "NUMBER 5" and ".25" as
            // "NUMBER 0.25".
            snprintf(number, sizeof(number), " %g", token.number);
            entry += number;
        }
        else if (token.kind > kTokNumber && token.kind < kTokShader)
            entry += " " + std::to_string(token.intValue);
        tokens.push_back(entry);
        // Stops after 1001 tokens, so a scanner that never reports the end fails the comparison
        // instead of hanging the run.
        if (tokens.size() > 1000)
            break;
    }
    // Read after the loop, so this is the line where scanning stopped, which may lie past the line
    // of the last token.
    if (finalLine != nullptr)
        *finalLine = scanner.GetLine();
    return tokens;
}

typedef std::vector<std::string> Tokens;

struct ScanCase
{
    // Becomes a std::string that stops at the first zero byte, so a row cannot test embedded
    // zeros; ZeroByteEndsTextGivenWithItsLength does that.
    const char* text;
    Tokens tokens;
};

class ShaderScannerTest : public testing::TestWithParam<ScanCase>
{
};

TEST_P(ShaderScannerTest, YieldsTheTokensOfTheModeInForce)
{
    EXPECT_EQ(GetParam().tokens, Scan(GetParam().text)) << GetParam().text;
}

// Each row gets a new scanner, so no mode leaks from one row to the next. Many modes end with the
// word they apply to: in the Bind row the string and the comma leave the mode in force, the first
// Color becomes CHANNEL 2 and the second is the plain keyword again. Block modes last until the
// closing brace: Pass is StencilPass inside Stencil and Pass after it.
const ScanCase kScanCases[] = {
    // Keywords ignore case; a longer word is an identifier.
    {"SHADER shader Shader Shader2", {"Shader", "Shader", "Shader", "IDENT Shader2"}},
    {"BlendOp Blend x", {"BlendOp", "Blend", "IDENT x"}},
    // Comparison words only right after ZTest; a bracketed name keeps the mode.
    {"ZTest LEqual Less", {"ZTest", "COMPARE_FUNC 4", "IDENT Less"}},
    {"ZTest [_Z] Greater", {"ZTest", "BRACKET_NAME _Z", "COMPARE_FUNC 5"}},
    {"ZTest Pass Less", {"ZTest", "Pass", "IDENT Less"}},
    // Masks after ColorMask.
    {"ColorMask RGB", {"ColorMask", "COLOR_MASK 14"}},
    {"ColorMask 0", {"ColorMask", "COLOR_MASK 0"}},
    {"ColorMask A", {"ColorMask", "COLOR_MASK 1"}},
    {"ColorMask RGBAX", {"ColorMask", "IDENT RGBAX"}},
    {"ColorMask 00 0", {"ColorMask", "COLOR_MASK 0", "NUMBER 0"}},
    {"ColorMask 0.5", {"ColorMask", "NUMBER 0.5"}},
    {"ColorMask 12", {"ColorMask", "NUMBER 12"}},
    {"ColorMask [_M] 0", {"ColorMask", "BRACKET_NAME _M", "COLOR_MASK 0"}},
    {"ColorMask Off", {"ColorMask", "Off"}},
    // Numbers: no plus sign, no exponent.
    {"-.5 -0.5 5. .25", {"NUMBER -0.5", "NUMBER -0.5", "NUMBER 5", "NUMBER 0.25"}},
    {"+1 1e5 - x", {"'+'", "NUMBER 1", "NUMBER 1", "IDENT e5", "'-'", "IDENT x"}},
    // Blend factors, with the constant factors as One and Zero.
    {"Blend One OneMinusConstantColor", {"Blend", "BLEND_FACTOR 1", "BLEND_FACTOR 0"}},
    {"Front back On true FALSE", {"CULL_MODE 1", "CULL_MODE 2", "On", "On", "Off"}},
    // Texture stages: two-word sources need exactly one blank.
    {"SetTexture [_T] { combine previous alpha * texture, One - primary alpha }",
     {"SetTexture", "BRACKET_NAME _T", "'{'", "combine", "COMBINER_SOURCE 4", "'*'", "COMBINER_SOURCE 1", "','",
      "One", "'-'", "COMBINER_SOURCE 7", "'}'"}},
    {"SetTexture previous  alpha", {"SetTexture", "COMBINER_SOURCE 0", "IDENT alpha"}},
    {"SetTexture } previous", {"SetTexture", "'}'", "IDENT previous"}},
    {"SetTexture TexGen CubeReflect TexGen", {"SetTexture", "TexGen", "TEXGEN_MODE 4", "TexGen"}},
    {"2D 2d5 3D Cube Rect Any", {"TEX_DIMENSION 2", "TEX_DIMENSION 2", "NUMBER 5", "TEX_DIMENSION 3",
                                 "TEX_DIMENSION 4", "TEX_DIMENSION 2", "TEX_DIMENSION 5"}},
    {"Int Float Color", {"Float", "Float", "Color"}},
    // Channels after Bind; Color is the channel there.
    {"Bind \"c\", Color Color", {"Bind", "STRING c", "','", "CHANNEL 2", "Color"}},
    {"Bind TexCoord7 Bind Attr15", {"Bind", "CHANNEL 12", "Bind", "CHANNEL 28"}},
    // Fog and stencil blocks.
    {"Fog { Mode Exp2 Color (1,0,0,1) Density 0.1 Off } Off",
     {"Fog", "'{'", "Mode", "FOG_MODE 3", "Color", "'('", "NUMBER 1", "','", "NUMBER 0", "','", "NUMBER 0", "','",
      "NUMBER 1", "')'", "Density", "NUMBER 0.1", "FOG_MODE 0", "'}'", "Off"}},
    {"Stencil { Ref 2 Comp Equal Pass Replace ZFail Zero } Pass",
     {"Stencil", "'{'", "Ref", "NUMBER 2", "Comp", "COMPARE_FUNC 3", "StencilPass", "STENCIL_OP 2", "ZFail",
      "STENCIL_OP 1", "'}'", "Pass"}},
    // ColorMaterial skips everything up to its mode word.
    {"ColorMaterial \"x\" /* { 12 AmbientAndDiffuse Emission",
     {"ColorMaterial", "COLOR_MATERIAL_MODE 2", "Emission"}},
    // Literals.
    {"\"a\nb\" [_Color] [Toggle(A, B)] [1]", {"STRING a\nb", "BRACKET_NAME _Color", "BRACKET_NAME Toggle(A, B)",
                                              "'['", "NUMBER 1", "']'"}},
    {"#lines _x #y", {"IDENT #lines", "IDENT _x", "IDENT #y"}},
    // Comments nest.
    {"a /* b /* c */ d */ e // f\ng", {"IDENT a", "IDENT e", "IDENT g"}},
    {"\"unclosed", {"'\"'", "IDENT unclosed"}},
};

// Each row is a test of its own, named by its index, so a row put in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Cases, ShaderScannerTest, testing::ValuesIn(kScanCases));

TEST(ShaderScanner, ZeroByteEndsTextGivenWithItsLength)
{
    // 13 counts the 7 characters before the zero byte, the byte itself and the 5 after it. Without
    // the length the string would end at the zero and Pass would not be in the text at all.
    const std::string text("Shader \0 Pass", 13);
    EXPECT_EQ(Tokens{"Shader"}, Scan(text));
}

TEST(ShaderScanner, CountsLineEndsOfEveryKind)
{
    int line = 0;
    Scan("a\r\nb\n\rc\rd\ne \"x\ny\" /* \r\n\n */ f", nullptr, &line);
    EXPECT_EQ(8, line);
}

TEST(ShaderScanner, LineDirectiveSetsTheNextLine)
{
    int line = 0;
    Scan("a\nb\n#line 100\nc", nullptr, &line);
    EXPECT_EQ(100, line);
    Scan("#line\nx", nullptr, &line);
    EXPECT_EQ(0, line);
}

TEST(ShaderScanner, LineDirectiveSaturatesHugeNumbers)
{
    int line = 0;
    // Line ends follow between tokens, inside a string and inside a block comment, so counting in
    // each of these places has to stop at INT_MAX rather than overflow.
    Scan("#line 99999999999999999999\nx\n\n\"\n\" /*\n*/", nullptr, &line);
    EXPECT_EQ(INT_MAX, line); // and counting on stays there
    // 255 digits at most: the 256th ends the directive (line 0), "2" is a
    // number and the line end then counts.
    EXPECT_EQ(Tokens{"NUMBER 2"}, Scan("#line " + std::string(255, '0') + "12\n", nullptr, &line));
    // The 255 zeros use up the digits, the 1 is swallowed as the directive ends, and the last line
    // end takes the line from 0 to 1.
    EXPECT_EQ(1, line);
}

TEST(ShaderScanner, ErrorAndWarningDirectivesReportTheirMessage)
{
    ShaderErrors errors;
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. The directives themselves yield no token.
    EXPECT_EQ((Tokens{"IDENT a", "IDENT b"}), Scan("a\n#error Broken shader  \n#warning Careful\nb", &errors));
    ASSERT_EQ(2u, errors.size());
    auto it = errors.begin();
    // The blank after #error is dropped, while the blanks at the end of the message are kept.
    EXPECT_EQ("Broken shader  ", it->message);
    EXPECT_EQ(2, it->line);
    EXPECT_FALSE(it->warning);
    ++it;
    EXPECT_EQ("Careful", it->message);
    EXPECT_EQ(3, it->line);
    EXPECT_TRUE(it->warning);
}

TEST(ShaderScanner, UnterminatedDirectivesAndCommentsEndTheScan)
{
    struct Case
    {
        const char* text;
        const char* message;
        int line;
    };
    const Case cases[] = {
        {"a\n#error\nb", "Parse error: #error not terminated", 2},
        {"a #warning   ", "Parse error: #warning not terminated", 1},
        {"#error no line end", "Parse error: #error not terminated", 1},
        {"a /* /* */\n\n b", "Parse error: Block comment not closed (EOF in comment)", 3},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        const Tokens tokens = Scan(c.text, &errors);
        // The only token allowed is the "a" in front; in the first row a "b" scanned after the
        // failed directive would make two.
        EXPECT_LE(tokens.size(), 1u) << c.text;
        // An assert, because the checks below dereference the first error.
        ASSERT_EQ(1u, errors.size()) << c.text;
        EXPECT_EQ(c.message, errors.begin()->message);
        EXPECT_EQ(c.line, errors.begin()->line) << c.text;
    }
}
}
