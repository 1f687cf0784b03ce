/*
 * Cuts shader source into tokens for the parser, one for each call of Next, working on a
 * zero-ended copy of the text. The current mode decides which words count as keywords, and tokens
 * switch the mode as they are read, so what a word means depends on the tokens before it. Blanks,
 * comments and directives are consumed inside Next and never reach the parser. After a scanning
 * error the scanner reports only the end until Setup runs again. The free functions at the bottom
 * drive one shared scanner and must run in the order SetupLexer, yylex, TearDownLexer.
 */
#include "External/tessaline/Library/ShaderScanner.h"

#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/ShaderParserContext.h"
#include "External/tessaline/Library/ShaderScannerKeywords.h"
#include "Runtime/Utilities/Word.h"

#include <climits>
#include <cstring>
#include <string>

namespace Tessaline
{
namespace
{
// One character can carry several of these bits: '0' gets 4 + 2 + 8 + 16 = 30, while 'R' gets 1 +
// 2 + 8 + 16 = 27.
enum : uint8_t
{
    kIdentStart = 1,  // letter, '_' or '#'
    kIdentChar = 2,   // letter, digit, '_' or '#'
    kDigit = 4,
    kBracketChar = 8, // inside a bracketed name
    kMaskChar = 16,   // R, G, B, A (either case) or 0
};

// Plain ASCII tables, independent of the locale. Zero belongs to no class, so a loop that runs
// while Is() holds stops at the end of the text; bytes from 128 up have no class either and become
// tokens of their own.
struct CharTables
{
    uint8_t classes[256] = {};
    char lower[256] = {};

    CharTables()
    {
        for (int c = 0; c < 256; ++c)
        {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            const bool digit = c >= '0' && c <= '9';
            uint8_t bits = 0;
            if (letter || c == '_' || c == '#')
                bits |= kIdentStart | kIdentChar | kBracketChar;
            if (digit)
                bits |= kDigit | kIdentChar | kBracketChar;
            if (c == ' ' || c == '(' || c == ')' || c == ',' || c == '.')
                bits |= kBracketChar;
            // strchr also finds the terminating zero of its string, so zero has to be excluded or
            // mask loops would run past the end of the text.
            if (std::strchr("rgbaRGBA0", c) != nullptr && c != 0)
                bits |= kMaskChar;
            classes[c] = bits;
            lower[c] = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
};

const CharTables kChars;

// The unsigned parameter matters: a plain char above 127 could otherwise become a negative index.
inline bool Is(unsigned char c, uint8_t bits)
{
    return (kChars.classes[c] & bits) != 0;
}

inline bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// Case-insensitive comparison with a lower-case word; stops at the first
// difference, so it never reads past a zero byte.
bool MatchesLowered(const char* text, const char* lowered)
{
    // Only a prefix is compared: text that goes on after the word still matches.
    for (; *lowered != 0; ++text, ++lowered)
        if (kChars.lower[(unsigned char)*text] != *lowered)
            return false;
    return true;
}

enum Directive
{
    kNoDirective,
    kDirectiveLine,
    kDirectiveWarning,
    kDirectiveError
};

// Compares the whole word, so "#lines" is no directive and stays an identifier. kNoDirective is 0,
// which lets ScanWord use the result as a condition.
Directive FindDirective(const char* lowered, int length)
{
    if (length == 5 && std::memcmp(lowered, "#line", 5) == 0)
        return kDirectiveLine;
    if (length == 8 && std::memcmp(lowered, "#warning", 8) == 0)
        return kDirectiveWarning;
    if (length == 6 && std::memcmp(lowered, "#error", 6) == 0)
        return kDirectiveError;
    return kNoDirective;
}

// Length of the number literal at p (an optional '-', then digits with an
// optional '.' and digits, or '.' and digits), 0 when none starts there.
int NumberLength(const char* p)
{
    // "-.5" gives 3, "1." gives 2 and "1.2.3" gives 3, while a lone "-" or "." gives 0. Exponents
    // are not part of a literal: "1e5" gives 1.
    const char* q = p;
    if (*q == '-')
        ++q;
    if (Is(*q, kDigit))
    {
        while (Is(*q, kDigit))
            ++q;
        if (*q == '.')
            for (++q; Is(*q, kDigit); ++q)
            {
            }
        return int(q - p);
    }
    if (*q == '.' && Is(q[1], kDigit))
    {
        for (++q; Is(*q, kDigit); ++q)
        {
        }
        return int(q - p);
    }
    return 0;
}

// "RGB" gives 8 + 4 + 2 = 14. A '0' adds nothing and a repeated letter changes nothing.
int MaskBits(const char* p, int length)
{
    int bits = 0;
    for (int i = 0; i < length; ++i)
        switch (kChars.lower[(unsigned char)p[i]])
        {
            case 'r': bits |= 8; break;
            case 'g': bits |= 4; break;
            case 'b': bits |= 2; break;
            case 'a': bits |= 1; break;
            default: break;
        }
    return bits;
}

inline bool IsTexDimensionMode(ShaderScannerMode mode)
{
    return mode == ModeInitial || mode == ModeTexStage;
}

ShaderScanner s_Lexer;
ShaderToken s_LexerToken;
}

void AddParseError(ShaderErrors& errors, const char* message, int line)
{
    errors.AddShaderError(std::string("Parse error: ") + message, line, false, false);
}

// The text is copied and cut at its first zero byte, so the caller may free it afterwards. The
// errors object is only pointed to and must last until Release or the next Setup. With length 0
// the text pointer is not read.
void ShaderScanner::Setup(const char* text, size_t length, ShaderErrors* errors)
{
    const void* zero = length > 0 ? std::memchr(text, 0, length) : nullptr;
    if (zero != nullptr)
        length = size_t(static_cast<const char*>(zero) - text);
    // The zeros after the text end every scanning loop and let code look at p[1] without a bounds
    // check, as long as *p itself is not zero.
    m_Buffer.assign(length + 2, 0);
    if (length > 0)
        std::memcpy(m_Buffer.data(), text, length);
    m_Pos = m_Buffer.data();
    m_Line = 1;
    m_Mode = ModeInitial;
    m_Ended = false;
    m_Errors = errors;
}

void ShaderScanner::Release()
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<char>().swap(m_Buffer);
    m_Pos = nullptr;
    // Makes a later Next return the end at once instead of reading through the null m_Pos.
    m_Ended = true;
    m_Errors = nullptr;
}

// Ends the scan for good: Next checks m_Ended first, and only Setup clears it. The message is
// dropped when there is no errors object.
void ShaderScanner::ReportError(const char* message)
{
    if (m_Errors != nullptr)
        AddParseError(*m_Errors, message, m_Line);
    m_Ended = true;
}

// "#line" may set any count, so counting on saturates.
void ShaderScanner::AddLines(int count)
{
    // Comparing with INT_MAX - count avoids signed overflow: a line set to 2147483647 stays there
    // at the next line end.
    m_Line = m_Line > INT_MAX - count ? INT_MAX : m_Line + count;
}

void ShaderScanner::SkipLineEnd()
{
    // CR LF and LF CR are one line end each.
    const char c = *m_Pos++;
    // Only a differing second character joins the first, so two line feeds in a row remain two
    // lines.
    if (IsLineEnd(*m_Pos) && *m_Pos != c)
        ++m_Pos;
    AddLines(1);
}

bool ShaderScanner::SkipBlockComment()
{
    const char* p = m_Pos + 2;
    int depth = 1;
    for (;;)
    {
        const char c = *p;
        if (c == 0)
        {
            m_Pos = p;
            ReportError("Block comment not closed (EOF in comment)");
            return false;
        }
        if (c == '/' && p[1] == '*')
        {
            ++depth;
            p += 2;
        }
        else if (c == '*' && p[1] == '/')
        {
            p += 2;
            if (--depth == 0)
                break;
        }
        else if (c == '\r')
        {
            p += p[1] == '\n' ? 2 : 1;
            AddLines(1);
        }
        else
        {
            if (c == '\n')
                AddLines(1);
            ++p;
        }
    }
    m_Pos = p;
    return true;
}

// wordEnd points just behind the directive's word. False means that an error was reported and the
// scan has ended; true means that m_Pos has moved on and scanning may continue.
bool ShaderScanner::ScanDirective(const char* wordEnd, int directive)
{
    const char* p = wordEnd;
    if (directive == kDirectiveLine)
    {
        // Blanks anywhere, up to 255 digits; the first other character (or a
        // further digit) ends the directive and is consumed with it. A line end
        // consumed so is not counted.
        int digits = 0;
        int value = 0;
        for (;;)
        {
            const char c = *p;
            if (c == ' ' || c == '\t')
            {
                ++p;
                continue;
            }
            if (Is(c, kDigit) && digits < 255)
            {
                ++digits;
                const int digit = c - '0';
                // Stops at INT_MAX instead of overflowing. From 214748364, a digit 7 passes the
                // test and gives exactly 2147483647, while a digit 8 fails it and gives INT_MAX as
                // well.
                value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
                ++p;
                continue;
            }
            if (c == '\r' && p[1] == '\n')
                p += 2;
            else if (c != 0)
                ++p;
            break;
        }
        m_Line = value;
        m_Pos = p;
        return true;
    }

    const bool warning = directive == kDirectiveWarning;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* message = p;
    while (*p != 0 && !IsLineEnd(*p))
        ++p;
    // The message must be non-empty and followed by a line end; text that stops right after the
    // message counts as not terminated.
    if (p == message || *p == 0)
    {
        m_Pos = p;
        ReportError(warning ? "#warning not terminated" : "#error not terminated");
        return false;
    }
    // Unlike ReportError, this adds no "Parse error: " prefix and does not end the scan, so even
    // after #error the rest is still tokenised.
    if (m_Errors != nullptr)
        m_Errors->AddShaderError(std::string(message, p), m_Line, warning, false);
    m_Pos = p; // the line end is scanned as usual
    return true;
}

// A raw text search that knows nothing of words, comments, strings or braces: the first place
// where a mode word's letters appear wins.
bool ShaderScanner::ScanColorMaterial(ShaderToken& token)
{
    // Everything up to a mode word is skipped, one character at a time.
    for (const char* p = m_Pos; *p != 0; ++p)
    {
        int value = 0;
        int length = 0;
        if (MatchesLowered(p, "emission"))
        {
            value = 1;
            length = 8;
        }
        else if (MatchesLowered(p, "ambientanddiffuse"))
        {
            value = 2;
            length = 17;
        }
        else
            continue;
        token.kind = kTokColorMaterialMode;
        token.intValue = value;
        token.text = std::string_view(p, size_t(length));
        m_Pos = p + length;
        m_Mode = ModeInitial;
        return true;
    }
    // Leaves m_Pos on the final zero with the mode unchanged, so further calls find the end again.
    while (*m_Pos != 0)
        ++m_Pos;
    return false;
}

// A word at m_Pos (identifier characters): a keyword of the mode, a
// directive or an identifier. skipped is set when it was a directive.
bool ShaderScanner::ScanWord(ShaderToken& token, bool& skipped)
{
    const char* start = m_Pos;
    const char* p = start;
    char lowered[kLongestShaderKeyword];
    // Lower-casing and hashing share the loop that finds the word's end, so the keyword look-up
    // needs no second pass over the text.
    uint32_t hash = kKeywordHashSeed;
    while (Is(*p, kIdentChar))
    {
        const int at = int(p - start);
        // Longer words keep advancing p but are no longer stored, which protects the buffer.
        // lowered and hash are then incomplete and may be used only after the length check below.
        if (at < kLongestShaderKeyword)
        {
            const char c = kChars.lower[(unsigned char)*p];
            lowered[at] = c;
            hash = HashKeywordChar(hash, (unsigned char)c);
        }
        ++p;
    }
    const int length = int(p - start);
    token.text = std::string_view(start, size_t(length));
    token.intValue = 0;
    skipped = false;

    if (length <= kLongestShaderKeyword)
    {
        // A word starting with '#' is compared with the directives only; if it is none of them, it
        // ends as an identifier.
        if (*start == '#')
        {
            if (const int directive = FindDirective(lowered, length))
            {
                skipped = true;
                return ScanDirective(p, directive);
            }
        }
        else if (const ScannerKeyword* keyword = FindScannerKeyword(m_Mode, lowered, length, hash))
        {
            token.kind = keyword->token;
            token.intValue = keyword->value;
            // "previous alpha" with exactly one blank is one source.
            if (keyword->takesAlpha && p[0] == ' ' && MatchesLowered(p + 1, "alpha"))
            {
                // Six characters are the blank and the five letters of "alpha". Adding 4 to the
                // value marks the alpha variant of the source.
                p += 6;
                token.intValue += 4;
                token.text = std::string_view(start, size_t(p - start));
            }
            // A negative nextMode means that the keyword leaves the mode alone.
            if (keyword->nextMode >= 0)
                m_Mode = ShaderScannerMode(keyword->nextMode);
            m_Pos = p;
            return true;
        }
    }

    // In ModeColorMask a word made only of mask letters is a mask.
    if (m_Mode == ModeColorMask)
    {
        // Keywords were tried first, so they win over masks. "RG0" is a mask worth 12, while "RGX"
        // has a letter outside the set and becomes an identifier, which leaves ModeColorMask in
        // force.
        int maskLength = 0;
        while (Is(start[maskLength], kMaskChar))
            ++maskLength;
        if (maskLength == length)
        {
            token.kind = kTokColorMaskValue;
            token.intValue = MaskBits(start, length);
            m_Mode = ModeInitial;
            m_Pos = p;
            return true;
        }
    }
    token.kind = kTokIdent;
    m_Pos = p;
    return true;
}

// Returns the same value as token.kind. At the end the token is reset, so no earlier text or value
// lingers in it, and every later call returns kTokEnd again until the next Setup.
int ShaderScanner::Next(ShaderToken& token)
{
    if (m_Ended)
    {
        token = ShaderToken();
        return kTokEnd;
    }
    // In this mode the ordinary rules are bypassed altogether; finding a mode word is what returns
    // the scanner to ModeInitial.
    if (m_Mode == ModeColorMaterial)
    {
        if (ScanColorMaterial(token))
            return token.kind;
        token = ShaderToken();
        return kTokEnd;
    }

    for (;;)
    {
        const char* p = m_Pos;
        const unsigned char c = (unsigned char)*p;
        switch (c)
        {
            case 0:
                token = ShaderToken();
                return kTokEnd;
            case ' ':
            case '\t':
                ++m_Pos;
                continue;
            case '\r':
            case '\n':
                SkipLineEnd();
                continue;
            case '/':
                if (p[1] == '/')
                {
                    p += 2;
                    while (*p != 0 && !IsLineEnd(*p))
                        ++p;
                    // Stops before the line end, so that the next round counts it in SkipLineEnd.
                    m_Pos = p;
                    continue;
                }
                if (p[1] == '*')
                {
                    if (!SkipBlockComment())
                    {
                        token = ShaderToken();
                        return kTokEnd;
                    }
                    continue;
                }
                break;
            case '"':
            {
                const char* q = p + 1;
                // Strings may span lines, and a backslash has no special meaning, so the next
                // quote always closes. Line feeds are added only once that quote is found;
                // otherwise the text is scanned again as ordinary tokens and they would count
                // twice.
                int lineFeeds = 0;
                while (*q != 0 && *q != '"')
                {
                    if (*q == '\n')
                        ++lineFeeds;
                    ++q;
                }
                if (*q == '"')
                {
                    token.kind = kTokString;
                    token.intValue = 0;
                    token.text = std::string_view(p + 1, size_t(q - p - 1));
                    AddLines(lineFeeds);
                    m_Pos = q + 1;
                    return token.kind;
                }
                break; // an unclosed quote is a character of its own
            }
            case '[':
            {
                if (!Is(p[1], kIdentStart))
                    break;
                const char* q = p + 2;
                while (Is(*q, kBracketChar))
                    ++q;
                // A character outside the set drops the whole attempt: "[Foo(1, 2)]" is one name,
                // while "[Foo(-1)]" yields a plain '[' and the rest is scanned separately.
                if (*q != ']')
                    break;
                token.kind = kTokBracketName;
                token.intValue = 0;
                token.text = std::string_view(p + 1, size_t(q - p - 1));
                m_Pos = q + 1;
                return token.kind;
            }
            default:
                break;
        }

        if (Is(c, kIdentStart))
        {
            bool skipped = false;
            if (!ScanWord(token, skipped))
            {
                token = ShaderToken();
                return kTokEnd;
            }
            if (skipped)
                continue;
            return token.kind;
        }

        if (Is(c, kDigit) || c == '-' || c == '.')
        {
            // "2D" and "3D" are keywords, longer than the number before the letter.
            if (IsTexDimensionMode(m_Mode) && (c == '2' || c == '3') && (p[1] == 'd' || p[1] == 'D'))
            {
                token.kind = kTokTexDimension;
                token.intValue = c - '0';
                token.text = std::string_view(p, 2);
                // The dimension word itself opens the texture stage mode, which lasts until a '}'
                // or a keyword that changes the mode.
                m_Mode = ModeTexStage;
                m_Pos = p + 2;
                return token.kind;
            }
            const int numberLength = NumberLength(p);
            if (m_Mode == ModeColorMask && c == '0')
            {
                // A mask wins over a number of the same length: "0" and "00"
                // are masks, "0.5" is a number.
                int maskLength = 0;
                while (Is(p[maskLength], kMaskChar))
                    ++maskLength;
                // "0RG" has mask length 3 against number length 1 and becomes a mask worth 12;
                // "05" has 1 against 2 and stays a number.
                if (maskLength >= numberLength)
                {
                    token.kind = kTokColorMaskValue;
                    token.intValue = MaskBits(p, maskLength);
                    token.text = std::string_view(p, size_t(maskLength));
                    m_Mode = ModeInitial;
                    m_Pos = p + maskLength;
                    return token.kind;
                }
            }
            if (numberLength > 0)
            {
                token.kind = kTokNumber;
                token.intValue = 0;
                // number is set here only, so a reused token of another kind may still hold an old
                // value. How far the scan moves depends on numberLength alone.
                token.number = SimpleStringToFloat(p);
                token.text = std::string_view(p, size_t(numberLength));
                m_Pos = p + numberLength;
                return token.kind;
            }
        }

        // Any other character is a token of its own.
        if (c == '}' && (m_Mode == ModeTexStage || m_Mode == ModeFog || m_Mode == ModeStencil))
            m_Mode = ModeInitial;
        // The kind is the byte value itself, 1 to 255, so the parser can compare it with a
        // character literal. A '-' or '.' that starts no number ends up here too.
        token.kind = c;
        token.intValue = 0;
        token.text = std::string_view(p, 1);
        m_Pos = p + 1;
        return token.kind;
    }
}

void SetupLexer(const char* text, size_t length)
{
    // The errors pointer is read at this moment, so g_ParserCurrentErrors must be set before the
    // call.
    s_Lexer.Setup(text, length, g_ParserCurrentErrors);
}

// Keeps the token for GetLexerToken. The overload below advances the same scanner but leaves that
// stored token as it was.
int yylex()
{
    return s_Lexer.Next(s_LexerToken);
}

int yylex(ShaderToken& token)
{
    return s_Lexer.Next(token);
}

const ShaderToken& GetLexerToken()
{
    return s_LexerToken;
}

void TearDownLexer()
{
    s_Lexer.Release();
    s_LexerToken = ShaderToken();
}

// The line of the scan position, not of the last token's start: after a string spanning lines it
// is the line where the string closes.
int GetParserLine()
{
    return s_Lexer.GetLine();
}

const char* GetShaderTokenName(int kind)
{
    static const char* const kValueNames[] = {
        "IDENT", "STRING", "BRACKET_NAME", "NUMBER", "CULL_MODE", "BLEND_FACTOR", "BLEND_OPERATION", "COMPARE_FUNC",
        "STENCIL_OP", "TEXGEN_MODE", "COLOR_MASK", "CHANNEL", "FOG_MODE", "COMBINER_SOURCE", "TEX_DIMENSION",
        "COLOR_MATERIAL_MODE"};
    static const char* const kKeywordNames[] = {
        "Shader", "SubShader", "Category", "Properties", "Range", "Tags", "LOD", "Fallback", "Dependency",
        "CustomEditor", "Name", "Offset", "ZWrite", "SeparateSpecular", "AlphaToMask", "Cull", "Material", "Ambient",
        "Diffuse", "Specular", "Emission", "Shininess", "Color", "Lighting", "BindChannels", "GpuProgramID", "On",
        "Off", "Bind", "ZTest", "AlphaTest", "Fog", "Stencil", "ColorMask", "ColorMaterial", "Blend", "BlendOp", "Pass",
        "GrabPass", "UsePass", "Program", "SubProgram", "SetTexture", "Float", "Vector", "Matrix", "MatrixHalf",
        "Keywords", "ConstBuffer", "BindCB", "SetBuffer", "VectorInt", "ScalarInt", "VectorBool", "ScalarBool",
        "VectorHalf", "ScalarHalf", "VectorShort", "ScalarShort", "ConstantColor", "combine", "One", "Quad", "Double",
        "lerp", "dot3", "dot3rgba", "LightmapMode", "TexGen", "Mode", "Density", "Ref", "ReadMask", "WriteMask", "Comp",
        "CompFront", "CompBack", "StencilPass", "Fail", "ZFail", "PassFront", "FailFront", "ZFailFront", "PassBack",
        "FailBack", "ZFailBack"};
    // These checks compare counts only. The names must also follow the order of the token enum,
    // since a kind is turned into an index by subtraction.
    static_assert(sizeof(kValueNames) / sizeof(kValueNames[0]) == kTokShader - kTokIdent);
    static_assert(sizeof(kKeywordNames) / sizeof(kKeywordNames[0]) == kTokKindCount - kTokShader);
    static char s_CharNames[256][4];

    if (kind == kTokEnd)
        return "end";
    if (kind > 0 && kind < 256)
    {
        // Each character has its own four bytes, so names returned for different characters stay
        // valid side by side, and a repeated call writes the same bytes again.
        char* name = s_CharNames[kind];
        name[0] = '\'';
        name[1] = char(kind);
        name[2] = '\'';
        name[3] = 0;
        return name;
    }
    if (kind >= kTokIdent && kind < kTokShader)
        return kValueNames[kind - kTokIdent];
    if (kind >= kTokShader && kind < kTokKindCount)
        return kKeywordNames[kind - kTokShader];
    return "?";
}
}
