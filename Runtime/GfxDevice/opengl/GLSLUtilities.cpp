/*
 * Reads GLSL text and driver logs, and edits shader source to add fog. Version numbers choose
 * between the older varying keyword and in/out, and small scanners find where declarations and
 * statements may be inserted. PatchShaderFogGLSL handles one source holding both stages and
 * computes fog per fragment, while PatchShaderFogGLES takes the stages separately and computes the
 * factor per vertex. Both edit the strings in place, step by step, so a false result can leave
 * them partly changed.
 */
#include "Runtime/GfxDevice/opengl/GLSLUtilities.h"

#include "Runtime/Utilities/Word.h"
#include "External/tessaline/Library/ShaderErrors.h"

#include <cstring>

namespace
{
const size_t npos = std::string::npos;

bool IsGLSLSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t SkipSpace(const std::string& text, size_t pos)
{
    while (pos < text.size() && IsGLSLSpace(text[pos]))
        ++pos;
    return pos;
}

// Leaves spaces and tabs alone, so inserted text starts at the head of a line and the next line
// keeps its indentation.
size_t SkipLineBreaks(const std::string& text, size_t pos)
{
    while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r'))
        ++pos;
    return pos;
}

// Whitespace and whole preprocessor lines from start on: where declarations
// may be inserted after the section's own directives.
size_t SkipDirectiveBlock(const std::string& text, size_t pos)
{
    while (pos < text.size())
    {
        if (IsGLSLSpace(text[pos]))
            ++pos;
        else if (text[pos] == '#')
        {
            pos = text.find_first_of("\n\r", pos);
            if (pos == npos)
                return text.size();
        }
        else
            break;
    }
    return pos;
}

// Just past the ';' that ends the statement at pos and its line breaks;
// npos when that is the end of the text (nothing could follow it).
size_t StatementEnd(const std::string& text, size_t pos)
{
    pos = text.find(';', pos);
    if (pos == npos)
        return npos;
    pos = SkipLineBreaks(text, pos + 1);
    return pos < text.size() ? pos : npos;
}

// The first line of the section opened by marker; npos when missing.
size_t SectionStart(const std::string& text, const char* marker)
{
    size_t pos = text.find(marker);
    if (pos == npos)
        return npos;
    pos = text.find_first_of("\n\r", pos);
    if (pos == npos)
        return npos;
    pos = SkipLineBreaks(text, pos);
    return pos < text.size() ? pos : npos;
}

// Indexed by fog mode. _patchFog is the share of the shader's own colour that is kept: 1 means no
// fog, 0 only fog. Linear with z = -0.1 and w = 1.5 at depth 10 gives -1 + 1.5 = 0.5; the squared
// form with x = 0.1 at depth 10 gives exp2(-1) = 0.5.
const char* const kGLSLFogCode[Tessaline::kFogModeCount] = {
    "",
    "  float _patchFog = clamp (_tovix_FogParams.z * _tovix_FogVar + _tovix_FogParams.w, 0.0, 1.0);\n  ",
    "  float _patchFog = _tovix_FogParams.y * _tovix_FogVar;\n  _patchFog = clamp (exp2(-_patchFog), 0.0, 1.0);\n  ",
    "  float _patchFog = _tovix_FogParams.x * _tovix_FogVar;\n  _patchFog = _patchFog * _patchFog;\n  _patchFog = clamp (exp2(-_patchFog), 0.0, 1.0);\n  ",
};

const char kFogUniforms[] = "uniform vec4 _tovix_FogColor; uniform vec4 _tovix_FogParams;\n";

bool IsPatchedFogMode(Tessaline::FogMode fog)
{
    return fog >= Tessaline::kFogLinear && fog <= Tessaline::kFogExp2;
}
}

// Gives 0 when the log has no bracket pair; log must not be null. In "0:4(2): error" the digits
// before the bracket give 4, since a colon and another digit stand ahead of them. "0(12) : error"
// fails that test, as its digit opens the log, and the second form gives 12.
int GetGLSLErrorLine(const char* log)
{
    // Mesa: "0:4(2): error": source string, line, then the column in brackets.
    for (const char* p = std::strchr(log, '('); p != nullptr; p = std::strchr(p + 1, '('))
    {
        const char* lineStart = p;
        while (lineStart > log && IsDigit(lineStart[-1]))
            --lineStart;
        if (lineStart == p || lineStart == log || lineStart[-1] != ':')
            continue;
        if (lineStart - 1 == log || !IsDigit(lineStart[-2]))
            continue;
        return StringToInt(lineStart);
    }
    // Other drivers: "0(12) : error".
    const char* open = std::strchr(log, '(');
    const char* close = std::strchr(log, ')');
    if (open == nullptr || close == nullptr || close < open)
        return 0;
    return StringToInt(std::string(open + 1, close).c_str());
}

void OutputGLSLShaderError(const char* log, GLSLErrorType errorType, ShaderErrors& outErrors)
{
    // Indexed by errorType, so the order has to match the enum; the range test below keeps the
    // index inside.
    static const char* const kPrefixes[] = {"GLSL Error in Vertex Shader: ", "GLSL Error in Fragment Shader: ",
                                            "GLSL Error while linking: "};
    if (errorType < kErrorCompileVertexShader || errorType > kErrorLinkProgram)
        return;
    if (log == nullptr)
        log = "";
    const std::string message = std::string(kPrefixes[errorType]) + log;
    const int line = errorType == kErrorLinkProgram ? 0 : GetGLSLErrorLine(log);
    outErrors.AddShaderError(message, line, false, false);
}

// Gives 0 unless the first thing after white space at position is a #version directive; a comment
// ahead of it also gives 0. "# version 300 es" gives 300.
int ParseGLSLVersion(const std::string& text, size_t position)
{
    size_t pos = SkipSpace(text, position);
    if (pos >= text.size() || text[pos] != '#')
        return 0;
    pos = SkipSpace(text, pos + 1);
    if (text.compare(pos, 7, "version") != 0)
        return 0;
    pos = SkipSpace(text, pos + 7);
    int version = 0;
    // Capped so that a run of digits cannot overflow.
    for (; pos < text.size() && IsDigit(text[pos]) && version < 100000; ++pos)
        version = version * 10 + (text[pos] - '0');
    return version;
}

// The name is read by length and needs no terminator. "w[0]" with arraySize 1 counts as an array,
// since GL reports array uniforms under their first element; a bare "[0]" of size 1 does not, as
// at least one character has to come before it.
bool IsShaderParameterArray(const char* name, size_t nameLength, int arraySize, bool* outEndsWithIndexZero)
{
    const bool endsWithIndexZero = nameLength >= 4 && std::memcmp(name + nameLength - 3, "[0]", 3) == 0;
    if (outEndsWithIndexZero)
        *outEndsWithIndexZero = endsWithIndexZero;
    return arraySize > 1 || endsWithIndexZero;
}

// The fragment section is located only after the vertex edits, since an insertion moves the text
// behind it. With a fog mode that is not patched, the declarations and the depth output still go
// in and the result is true; only the blend is left out.
bool PatchShaderFogGLSL(std::string& source, Tessaline::FogMode fog)
{
    // Vertex section: declarations, then the clip-space depth after the
    // statement that writes gl_Position.
    const size_t vertexStart = SectionStart(source, "#ifdef VERTEX");
    if (vertexStart == npos)
        return false;
    // From version 150 on the stages are joined by out and in; below that, or with no version, by
    // varying.
    const bool vertexNewer = ParseGLSLVersion(source, vertexStart) > 149;
    const size_t vertexDecl = SkipDirectiveBlock(source, vertexStart);
    source.insert(vertexDecl, std::string(kFogUniforms) + (vertexNewer ? "out" : "varying") + " float _tovix_FogVar;\n");
    const size_t position = source.find("gl_Position", vertexDecl);
    if (position == npos)
        return false;
    const size_t positionEnd = StatementEnd(source, position);
    if (positionEnd == npos)
        return false;
    // The depth is copied once the statement has ended, when gl_Position holds its value.
    source.insert(positionEnd, "_tovix_FogVar = gl_Position.z;\n");

    // Fragment section: declarations, then the blend after the statement that
    // writes the colour output.
    const size_t fragmentStart = SectionStart(source, "#ifdef FRAGMENT");
    if (fragmentStart == npos)
        return false;
    const bool fragmentNewer = ParseGLSLVersion(source, fragmentStart) > 149;
    const size_t fragmentDecl = SkipDirectiveBlock(source, fragmentStart);
    source.insert(fragmentDecl, std::string(kFogUniforms) + (fragmentNewer ? "in" : "varying") + " float _tovix_FogVar;\n");
    const char* output = "gl_FragData[0]";
    size_t write = source.find(output, fragmentDecl);
    if (write == npos)
    {
        output = "gl_FragColor";
        write = source.find(output, fragmentDecl);
    }
    if (write == npos)
        return false;
    const size_t writeEnd = StatementEnd(source, write);
    if (writeEnd == npos)
        return false;
    // Only rgb is blended, so alpha stays as the shader wrote it.
    if (IsPatchedFogMode(fog))
        source.insert(writeEnd, std::string(kGLSLFogCode[fog]) + output + ".rgb = mix (_tovix_FogColor.rgb, " + output +
                                    ".rgb, _patchFog);\n");
    return true;
}

namespace
{
const char* GLESVertexDeclarations(bool optimized, bool newer)
{
    if (optimized)
        return newer ? "uniform highp vec4 _tovix_FogParams;\nuniform lowp vec4 _tovix_FogColor;\nout lowp vec4 _tovix_FogColorPreMul;\nout lowp vec4 _tovix_FogVar;\n"
                     : "uniform highp vec4 _tovix_FogParams;\nuniform lowp vec4 _tovix_FogColor;\nvarying lowp vec4 _tovix_FogColorPreMul;\nvarying lowp vec4 _tovix_FogVar;\n";
    return newer ? "uniform highp vec4 _tovix_FogParams;\nout lowp float _tovix_FogVar;\n"
                 : "uniform highp vec4 _tovix_FogParams;\nvarying lowp float _tovix_FogVar;\n";
}

const char* GLESFragmentDeclarations(bool optimized, bool newer)
{
    if (optimized)
        return newer ? "in lowp vec4 _tovix_FogColorPreMul;\nin lowp vec4 _tovix_FogVar;\n"
                     : "varying lowp vec4 _tovix_FogColorPreMul;\nvarying lowp vec4 _tovix_FogVar;\n";
    return newer ? "uniform lowp vec4 _tovix_FogColor;\nin lowp float _tovix_FogVar;\n"
                 : "uniform lowp vec4 _tovix_FogColor;\nvarying lowp float _tovix_FogVar;\n";
}

// Both forms compute the factor from gl_Position.z. The optimised one also multiplies the fog
// colour by what the factor leaves over, so the fragment stage needs only a multiply and an add.
// With factor 0.25, fog 0.8 and colour 0.4, that is 0.4 × 0.25 + 0.8 × 0.75 = 0.7, the same as the
// plain mix. Setting _tovix_FogVar.a to 1 makes the premultiplied alpha 0, so alpha passes
// through.
const char* GLESVertexFogCode(Tessaline::FogMode fog, bool optimized)
{
    static const char* const kPlain[Tessaline::kFogModeCount] = {
        "",
        "  _tovix_FogVar = clamp (_tovix_FogParams.z * gl_Position.z + _tovix_FogParams.w, 0.0, 1.0);\n",
        "  float _patchFog = _tovix_FogParams.y * gl_Position.z;\n  _tovix_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
        "  float _patchFog = _tovix_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  _tovix_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
    };
    static const char* const kOptimized[Tessaline::kFogModeCount] = {
        "",
        "  _tovix_FogVar = vec4(clamp (_tovix_FogParams.z * gl_Position.z + _tovix_FogParams.w, 0.0, 1.0)); _tovix_FogVar.a = 1.0;\n  _tovix_FogColorPreMul = _tovix_FogColor * (vec4(1.0)-_tovix_FogVar);\n",
        "  float _patchFog = _tovix_FogParams.y * gl_Position.z;\n  _tovix_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _tovix_FogVar.a = 1.0;\n  _tovix_FogColorPreMul = _tovix_FogColor * (vec4(1.0)-_tovix_FogVar);\n",
        "  float _patchFog = _tovix_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  _tovix_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _tovix_FogVar.a = 1.0;\n  _tovix_FogColorPreMul = _tovix_FogColor * (vec4(1.0)-_tovix_FogVar);\n",
    };
    if (!IsPatchedFogMode(fog))
        return "";
    return optimized ? kOptimized[fog] : kPlain[fog];
}
}

bool PatchShaderFogGLES(std::string& vertexSource, std::string& fragmentSource, Tessaline::FogMode fog, bool optimized)
{
    const int vertexVersion = ParseGLSLVersion(vertexSource, 0);
    const int fragmentVersion = ParseGLSLVersion(fragmentSource, 0);
    // One version decides the keywords of both stages.
    const bool newer = (optimized ? vertexVersion : fragmentVersion) > 149;
    vertexSource.insert(SkipDirectiveBlock(vertexSource, 0), GLESVertexDeclarations(optimized, newer));
    fragmentSource.insert(SkipDirectiveBlock(fragmentSource, 0), GLESFragmentDeclarations(optimized, newer));

    const size_t position = vertexSource.find("gl_Position");
    if (position == npos)
        return false;
    const size_t positionEnd = StatementEnd(vertexSource, position);
    if (positionEnd == npos)
        return false;
    vertexSource.insert(positionEnd, GLESVertexFogCode(fog, optimized));

    // Tried in this order; the first name found anywhere in the source is the one redirected.
    static const char* const kOutputs[] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]", "_glesFragColor"};
    const char* output = nullptr;
    for (const char* candidate : kOutputs)
        if (fragmentSource.find(candidate) != npos)
        {
            output = candidate;
            break;
        }
    if (output == nullptr)
        return false;

    // The output becomes a local that is blended and written once at the end.
    const size_t mainPos = fragmentSource.find("main");
    const size_t brace = mainPos == npos ? npos : fragmentSource.find('{', mainPos);
    if (brace == npos)
        return false;
    fragmentSource.insert(brace + 1, "\nlowp vec4 _patchFragColor;\n");
    // Starts inside main, so a declaration of the output above it keeps its name. The blend, which
    // writes the real output, is added afterwards and so is not renamed.
    replace_string(fragmentSource, output, "_patchFragColor", brace + 1);
    // The last brace in the source is taken as the end of main, so main has to be the last
    // function.
    const size_t last = fragmentSource.rfind('}');
    if (last == npos)
        return false;
    const std::string blend = optimized
                                  ? std::string("\n  ") + output + " = _patchFragColor * _tovix_FogVar + _tovix_FogColorPreMul;\n"
                                  : std::string("\n  _patchFragColor.rgb = mix (_tovix_FogColor.rgb, _patchFragColor.rgb, _tovix_FogVar); ") +
                                        output + " = _patchFragColor;\n";
    // At the brace itself: one character earlier would split a ";}".
    fragmentSource.insert(last, blend);
    return true;
}

// Accepts every source without looking at it.
bool CanUseOptimizedFogCodeGLES(const std::string&)
{
    return true;
}
