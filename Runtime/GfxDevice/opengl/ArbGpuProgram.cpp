/*
 * Compiles ARB assembly text into GL programs, derives fog variants from it and sends parameter
 * values to them. Construction loads the fog-free program into slot 0 and keeps the text as it was
 * adapted to the driver; GetGLProgram later patches a copy of that text for a fog mode and stores
 * the result in that mode's slot. ApplyGpuProgram reads a packed value buffer in step with the
 * parameter list. Where fragment parameters go to the shared environment space, a file-level cache
 * tracks what GL holds, and writes that go past it must invalidate the entries they touch.
 */
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "External/tessaline/Library/TexEnv.h"

#include <algorithm>
#include <cstring>

namespace
{
// Indexed by fog mode. Each option ends in a newline because it is inserted as a line of its own.
const char* const kFogOptions[Tessaline::kFogModeCount] = {
    "", "OPTION ARB_fog_linear;\n", "OPTION ARB_fog_exp;\n", "OPTION ARB_fog_exp2;\n"};

// One bit of the 32-bit valid mask stands for each entry, so a larger cache needs a wider mask.
const int kFPParamCacheSize = 32;
Vector4f s_FPParamCache[kFPParamCacheSize];
uint32_t s_FPParamCacheValid = 0;

bool IsShaderModel3(const std::string& source)
{
    // Matches text such as "3.0-!!ARBvp1.0". Create cuts the first four characters, so that what
    // GL sees starts at "!!".
    return source.compare(0, 6, "3.0-!!") == 0;
}

// Loads text into the bound program of target; true when GL took it.
bool LoadProgramString(GLenum target, const std::string& text)
{
    TOVIXGL_glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.c_str());
    GLint errorPosition = 0;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
    // GL sets the error position to -1 when it accepts a program; other values are the offset of
    // the error in the text.
    return errorPosition == -1;
}

// Rows of a column-major 4x4 matrix as four consecutive vectors.
void MatrixRow(const float* m, int row, float out[4])
{
    // Row 1, for example, collects m[1], m[5], m[9] and m[13].
    out[0] = m[row];
    out[1] = m[4 + row];
    out[2] = m[8 + row];
    out[3] = m[12 + row];
}

}

void InvalidateFPParamCacheGL()
{
    // The stored vectors stay, but without their valid bits they are never compared.
    s_FPParamCacheValid = 0;
}

void InvalidateFPParamCacheEntriesGL(int index, int count)
{
    // The range may reach past the cache: index 30 with count 4 clears bits 30 and 31 only. The
    // test also keeps the shift below 32, beyond which it would be undefined.
    for (int i = index; i < index + count; ++i)
        if (i >= 0 && i < kFPParamCacheSize)
            s_FPParamCacheValid &= ~(1u << i);
}

void SetFPEnvParamCachedGL(int index, const Vector4f& value)
{
    // Parameters outside 0..31 are not cached and are sent every time.
    if (index >= 0 && index < kFPParamCacheSize)
    {
        const uint32_t bit = 1u << index;
        if ((s_FPParamCacheValid & bit) && s_FPParamCache[index] == value)
            return;
        s_FPParamCache[index] = value;
        s_FPParamCacheValid |= bit;
    }
    TOVIXGL_glProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(index), value.GetPtr());
}

bool PatchPixelShaderFogARB(std::string& text, Tessaline::FogMode fog)
{
    if (fog < Tessaline::kFogDisabled || fog >= Tessaline::kFogModeCount)
        return false;
    if (text.find("OPTION ARB_fog_") != std::string::npos)
        return false;
    const size_t header = text.find("!!ARBfp1.0");
    if (header == std::string::npos)
        return false;
    // The header is 10 characters long, so the search starts right behind it. In "!!ARBfp1.0\nMOV
    // ..." the break is at 10 and the option goes in at 11, ahead of the first instruction, where
    // the ARB grammar requires options to stand. Skipping all break characters also copes with
    // "\r\n" and blank lines.
    size_t pos = text.find_first_of("\n\r", header + 10);
    if (pos == std::string::npos)
        return false;
    pos = text.find_first_not_of("\n\r", pos);
    if (pos == std::string::npos)
        return false;
    text.insert(pos, kFogOptions[fog]);
    return true;
}

bool PatchVertexShaderFogARB(std::string& text)
{
    if (text.find("result.fogcoord") != std::string::npos)
        return false;
    bool depthOnly = true;
    // A separate write of z already computes just the depth, so its line can be copied with only
    // the destination changed: "DP4 result.position.z, a, b;" becomes "DP4 result.fogcoord, a,
    // b;". A write of the full position needs a .z on its source instead.
    size_t match = text.find("result.position.z");
    if (match == std::string::npos)
    {
        depthOnly = false;
        match = text.find("result.position");
    }
    if (match == std::string::npos)
        return false;

    const size_t previousBreak = text.find_last_of("\n\r", match);
    const size_t lineStart = previousBreak == std::string::npos ? 0 : previousBreak + 1;
    const size_t lineBreak = text.find_first_of("\n\r", match);
    const size_t lineEnd = lineBreak == std::string::npos ? text.size() : lineBreak;
    std::string line = text.substr(lineStart, lineEnd - lineStart);
    if (depthOnly)
        replace_string(line, "result.position.z", "result.fogcoord", 0);
    else
    {
        // "MOV result.position, r0;" becomes "MOV result.fogcoord, r0.z;".
        replace_string(line, "result.position", "result.fogcoord", 0);
        // Takes the last character of the line to be the semicolon and drops it, so that the
        // swizzle lands on the last operand.
        if (!line.empty())
            line.erase(line.size() - 1);
        line += ".z;";
    }
    line += "\n";
    text.insert(lineBreak == std::string::npos ? text.size() : lineBreak + 1, line);
    return true;
}

ArbGpuProgram::ArbGpuProgram(const std::string& source, ShaderType type, ShaderImplType implType) : m_ShaderType(type)
{
    // Has to be set before Create, which chooses the GL target and the parameter rewriting by it.
    m_ImplType = implType;
    if (!Create(source, type))
        m_NotSupported = true;
}

ArbGpuProgram::~ArbGpuProgram()
{
    for (uint32_t& name : m_GLProgram)
        if (name != 0)
        {
            TOVIXGL_glDeleteProgramsARB(1, &name);
            name = 0;
        }
}

bool ArbGpuProgram::Create(const std::string& source, ShaderType type)
{
    const bool shaderModel3 = IsShaderModel3(source);
    if (shaderModel3 && gGraphicsCaps.shaderLevel < 30)
        return false;
    m_GpuProgramLevel = shaderModel3 ? 3 : 2;
    if (TOVIXGL_glGenProgramsARB == nullptr || TOVIXGL_glProgramStringARB == nullptr)
        return false;

    const GLenum target = GetGLShaderImplTarget(m_ImplType);
    TOVIXGL_glGenProgramsARB(1, &m_GLProgram[0]);
    TOVIXGL_glBindProgramARB(target, m_GLProgram[0]);
    // Binding the new program displaced the one in use, so the record of the active shader no
    // longer holds.
    InvalidateActiveShaderStateGL(type);

    std::string text = shaderModel3 ? source.substr(4) : source;
    if (gGraphicsCaps.buggyPrecisionHintFastest)
    {
        // Some drivers compile this hint wrongly: strip every such line.
        const char* const kHint = "OPTION ARB_precision_hint_fastest";
        // The erase stops before the newline and leaves an empty line. Each pass removes one hint,
        // which ends the loop; a hint on a last line without a newline is left in place, and the
        // break keeps the loop from finding it forever.
        size_t pos;
        while ((pos = text.find(kHint)) != std::string::npos)
        {
            const size_t lineEnd = text.find('\n', pos);
            if (lineEnd == std::string::npos)
                break;
            text.erase(pos, lineEnd - pos);
        }
    }
    // Done before the text is saved for fog, so that the variants also read their parameters from
    // the environment space ApplyGpuProgram writes to.
    if (m_ImplType == kShaderImplFragment && gGraphicsCaps.buggyProgramLocalParams)
        replace_string(text, "program.local", "program.env", 0);

    if (LoadProgramString(target, text))
    {
        m_SourceForFog = text;
        return true;
    }
    const GLubyte* error = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    printf_console("ARB shader compile error: %s for %s\n", error ? reinterpret_cast<const char*>(error) : "", text.c_str());
    // Clears errors left by the failed load so that later checks don't report them. The limit of
    // 10 prevents an endless loop if GL keeps returning an error.
    for (int i = 0; i < 10 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
    TOVIXGL_glDeleteProgramsARB(1, &m_GLProgram[0]);
    m_GLProgram[0] = 0;
    return false;
}

uint32_t ArbGpuProgram::GetGLProgram(Tessaline::FogMode fog)
{
    // Slot 0 answers for disabled or unknown modes, for a program that never loaded (its name is
    // then 0) and for modes that failed before.
    if (fog <= Tessaline::kFogDisabled || fog >= Tessaline::kFogModeCount || m_SourceForFog.empty() || m_FogFailed[fog])
        return m_GLProgram[0];
    // An existing variant is returned without being bound, while making a new one binds it below.
    // Callers can't rely on the binding either way.
    if (m_GLProgram[fog] != 0)
        return m_GLProgram[fog];

    std::string text = m_SourceForFog;
    bool patched = false;
    if (m_ImplType == kShaderImplFragment)
        patched = PatchPixelShaderFogARB(text, fog);
    else if (m_ImplType == kShaderImplVertex)
        patched = PatchVertexShaderFogARB(text);
    if (!patched)
    {
        // Remembered so that the patch or compile isn't tried again on every call.
        m_FogFailed[fog] = true;
        return m_GLProgram[0];
    }

    const GLenum target = GetGLShaderImplTarget(m_ImplType);
    TOVIXGL_glGenProgramsARB(1, &m_GLProgram[fog]);
    TOVIXGL_glBindProgramARB(target, m_GLProgram[fog]);
    InvalidateActiveShaderStateGL(m_ImplType == kShaderImplFragment ? kShaderFragment : kShaderVertex);
    if (!LoadProgramString(target, text))
    {
        TOVIXGL_glDeleteProgramsARB(1, &m_GLProgram[fog]);
        m_GLProgram[fog] = 0;
        m_FogFailed[fog] = true;
        return m_GLProgram[0];
    }
    return m_GLProgram[fog];
}

// The buffer has no offsets or tags: values lie in the order of the parameter list, followed by
// the texture data. Every branch must advance the pointer by exactly what it consumed, or all
// later values are misread.
void ArbGpuProgram::ApplyGpuProgram(const GpuProgramParameters& params, const unsigned char* buffer)
{
    const GLenum target = GetGLShaderImplTarget(m_ImplType);
    const bool envParams = m_ImplType == kShaderImplFragment && gGraphicsCaps.buggyProgramLocalParams;
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParamsUnsorted())
    {
        if (p.m_RowCount == 1 && p.m_ArraySize == 1)
        {
            Vector4f v;
            std::memcpy(&v, buffer, sizeof(v));
            buffer += sizeof(v);
            if (!envParams)
                TOVIXGL_glProgramLocalParameter4fvARB(target, GLuint(p.m_Index), v.GetPtr());
            else
                SetFPEnvParamCachedGL(p.m_Index, v);
            continue;
        }
        float m[16];
        int count = 0;
        buffer = ReadMatrixValueGL(buffer, m, &count);
        if (p.m_RowCount == 1)
        {
            // A vector array: one parameter per element.
            const int elements = std::min(int(p.m_ArraySize), std::min(count, 16) / 4);
            // The element count is bounded by the declared size, the floats read and the 16 that m
            // can hold: 12 floats give at most 3 vectors.
            for (int i = 0; i < elements; ++i)
            {
                if (envParams)
                {
                    // This write goes past the cache. With the entry still valid, a later
                    // SetFPEnvParamCachedGL call with the old value would be skipped and the new
                    // one would stay in GL.
                    InvalidateFPParamCacheEntriesGL(p.m_Index + i, 1);
                    TOVIXGL_glProgramEnvParameter4fvARB(target, GLuint(p.m_Index + i), m + 4 * i);
                }
                else
                    TOVIXGL_glProgramLocalParameter4fvARB(target, GLuint(p.m_Index + i), m + 4 * i);
            }
            continue;
        }
        if (envParams)
            InvalidateFPParamCacheEntriesGL(p.m_Index, 4);
        // A matrix takes four consecutive parameters, one per row, so that a program can transform
        // a vector with four DP4 instructions.
        for (int r = 0; r < 4; ++r)
        {
            float row[4];
            MatrixRow(m, r, row);
            if (envParams)
                TOVIXGL_glProgramEnvParameter4fARB(target, GLuint(p.m_Index + r), row[0], row[1], row[2], row[3]);
            else
                TOVIXGL_glProgramLocalParameter4fARB(target, GLuint(p.m_Index + r), row[0], row[1], row[2], row[3]);
        }
    }

    if (m_ImplType != kShaderImplFragment)
        return;
    for (const GpuProgramParameters::TextureParameter& t : params.GetTextureParams())
    {
        TexEnvData data;
        // Copied out because the packed buffer doesn't promise the alignment of TexEnvData.
        std::memcpy(&data, buffer, sizeof(data));
        buffer += sizeof(data);
        ApplyTexEnvData(unsigned(t.m_Index), unsigned(t.m_SamplerIndex), data);
    }
}
