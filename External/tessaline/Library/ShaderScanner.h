#pragma once
// The scanner of shader description text.
//
// Keywords compare without regard to ASCII case, and which words are keywords
// depends on a mode that certain keywords switch (after "ZTest" the word Less
// is a comparison, after it an identifier again). Block comments nest; the
// scanner handles "#line", "#warning" and "#error" itself. A zero byte ends the
// text wherever it stands.
//
// Written by hand: one pass over a character-class table and one hash lookup
// per word in the current mode's keyword table. Token text is a view into the
// scanner's own copy of the input, valid until the next Setup or the
// scanner's end, so no token allocates.

#include <cstddef>
#include <string_view>
#include <vector>

class ShaderErrors;

namespace Tessaline
{
enum ShaderScannerMode
{
    ModeInitial = 0,
    ModeTexStage,      // exclusive; left at "}"
    ModeFog,           // exclusive; left at "}"
    ModeColorMaterial, // exclusive, no literals; left after its mode word
    ModeStencil,       // exclusive; left at "}"
    ModeTexGen,        // inclusive; back to ModeTexStage after its mode word
    ModeBind,          // inclusive; left after a channel word
    ModeCompare,       // inclusive; left after a comparison word
    ModeColorMask,     // inclusive; left after a mask
    kScannerModeCount
};

// Token kinds. 0 ends the stream; 1 to 255 are single characters that start
// no other token.
enum ShaderTokenKind
{
    kTokEnd = 0,
    // Tokens with a value.
    kTokIdent = 256,       // text
    kTokString,            // text between the quotes
    kTokBracketName,       // text between the brackets
    kTokNumber,            // number
    kTokCullMode,          // 1 front, 2 back
    kTokBlendFactor,       // BlendMode
    kTokBlendOperation,    // 0-4 BlendOp, 5-20 logical operations
    kTokCompareFunc,       // CompareFunction 1-8
    kTokStencilOp,         // StencilOp 0-7
    kTokTexGenMode,        // TexGenMode 1-5
    kTokColorMaskValue,    // R 8, G 4, B 2, A 1
    kTokChannel,           // VertexComponent 1-28
    kTokFogMode,           // FogMode 0-3 or -1
    kTokCombinerSource,    // 0-7
    kTokTexDimension,      // TextureDimension 2-5
    kTokColorMaterialMode, // 1 emission, 2 ambient and diffuse
    // Keywords without a value.
    kTokShader,
    kTokSubShader,
    kTokCategory,
    kTokProperties,
    kTokRange,
    kTokTags,
    kTokLOD,
    kTokFallback,
    kTokDependency,
    kTokCustomEditor,
    kTokName,
    kTokOffset,
    kTokZWrite,
    kTokSeparateSpecular,
    kTokAlphaToMask,
    kTokCull,
    kTokMaterial,
    kTokAmbient,
    kTokDiffuse,
    kTokSpecular,
    kTokEmission,
    kTokShininess,
    kTokColor,
    kTokLighting,
    kTokBindChannels,
    kTokGpuProgramID,
    kTokOn,
    kTokOff,
    kTokBind,
    kTokZTest,
    kTokAlphaTest,
    kTokFog,
    kTokStencil,
    kTokColorMask,
    kTokColorMaterial,
    kTokBlend,
    kTokBlendOp,
    kTokPass,
    kTokGrabPass,
    kTokUsePass,
    kTokProgram,
    kTokSubProgram,
    kTokSetTexture,
    kTokFloat,
    kTokVector,
    kTokMatrix,
    kTokMatrixHalf,
    kTokKeywords,
    kTokConstBuffer,
    kTokBindCB,
    kTokSetBuffer,
    kTokVectorInt,
    kTokScalarInt,
    kTokVectorBool,
    kTokScalarBool,
    kTokVectorHalf,
    kTokScalarHalf,
    kTokVectorShort,
    kTokScalarShort,
    kTokConstantColor,
    kTokCombine,
    kTokOne,
    kTokQuad,
    kTokDouble,
    kTokLerp,
    kTokDot3,
    kTokDot3rgba,
    kTokLightmapMode,
    kTokTexGen,
    kTokMode,
    kTokDensity,
    kTokRef,
    kTokReadMask,
    kTokWriteMask,
    kTokComp,
    kTokCompFront,
    kTokCompBack,
    kTokStencilPass, // "Pass" inside a stencil block
    kTokFail,
    kTokZFail,
    kTokPassFront,
    kTokFailFront,
    kTokZFailFront,
    kTokPassBack,
    kTokFailBack,
    kTokZFailBack,
    kTokKindCount
};

struct ShaderToken
{
    int kind = kTokEnd;
    int intValue = 0;       // the value of the int-valued kinds
    float number = 0.0f;    // kTokNumber
    std::string_view text;  // the matched text; for strings and bracketed names without the delimiters
};

// A readable name of a token kind ("IDENT", "'{'", "Shader", ...), for tests and dumps.
const char* GetShaderTokenName(int kind);

class ShaderScanner
{
public:
    // Copies the text (up to length bytes, or up to a zero byte before that),
    // line 1, ModeInitial. Messages of "#warning", "#error" and of an unclosed
    // comment go to errors, which may be null.
    void Setup(const char* text, size_t length, ShaderErrors* errors);
    // Frees the copy of the text.
    void Release();

    // The next token's kind, and its value in token. 0 at the end of the text
    // and after a scanning error (and every time after that).
    int Next(ShaderToken& token);

    int GetLine() const { return m_Line; }
    ShaderScannerMode GetMode() const { return m_Mode; }

private:
    bool ScanWord(ShaderToken& token, bool& skipped);
    bool ScanDirective(const char* wordEnd, int directive);
    bool ScanColorMaterial(ShaderToken& token);
    void AddLines(int count);
    void SkipLineEnd();
    bool SkipBlockComment();
    void ReportError(const char* message);

    std::vector<char> m_Buffer; // the text and two zero bytes
    const char* m_Pos = nullptr;
    int m_Line = 1;
    ShaderScannerMode m_Mode = ModeInitial;
    bool m_Ended = false;
    ShaderErrors* m_Errors = nullptr;
};

// The process-wide scanner that the parser reads. One text at a time.
void SetupLexer(const char* text, size_t length);
// The next token kind; its value is GetLexerToken().
int yylex();
// The next token kind, with its value into token (GetLexerToken() is left as it was).
int yylex(ShaderToken& token);
const ShaderToken& GetLexerToken();
void TearDownLexer();
// The line count of the process-wide scanner.
int GetParserLine();

// Adds "Parse error: <message>" at the line as an error (not a program error).
void AddParseError(ShaderErrors& errors, const char* message, int line);
}
