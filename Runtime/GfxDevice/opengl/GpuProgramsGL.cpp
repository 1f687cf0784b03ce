/*
 * Holds helpers that the ARB and GLSL program classes share, and hands the two creation functions
 * to the program factory. RegisterGLGpuProgramFactories passes one function per kind, and each
 * wraps its source in a new program object whose fog slots start out empty. Matrix entries of a
 * value buffer are decoded here too.
 */
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"

#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"

#include <cstring>

GpuProgramGL::GpuProgramGL()
{
    for (int i = 0; i < Tessaline::kFogModeCount; ++i)
    {
        m_GLProgram[i] = 0;
        m_FogFailed[i] = false;
    }
}

uint32_t GpuProgramGL::GetCreatedGLProgram(Tessaline::FogMode fog) const
{
    return fog >= 0 && fog < Tessaline::kFogModeCount ? m_GLProgram[fog] : 0;
}

uint32_t GetGLShaderImplTarget(ShaderImplType type)
{
    switch (type)
    {
        case kShaderImplVertex: return GL_VERTEX_PROGRAM_ARB;
        case kShaderImplFragment: return GL_FRAGMENT_PROGRAM_ARB;
        default: return 0;
    }
}

void InvalidateActiveShaderStateGL(ShaderType type)
{
    if (GfxDeviceGL* device = GetRealGfxDeviceGL())
        device->InvalidateActiveShaderState(type);
}

const unsigned char* ReadMatrixValueGL(const unsigned char* buffer, float m[16], int* outCount)
{
    int32_t count = 0;
    std::memcpy(&count, buffer, sizeof(count));
    buffer += sizeof(count);
    // A negative count is read as an empty entry, which leaves m all zero.
    if (count < 0)
        count = 0;
    std::memset(m, 0, 16 * sizeof(float));
    std::memcpy(m, buffer, sizeof(float) * size_t(count < 16 ? count : 16));
    if (outCount)
        *outCount = count;
    // Steps over all stored floats, not just those copied: a count of 20 puts 16 into m but
    // advances 4 + 80 = 84 bytes, so the next entry is still found.
    return buffer + sizeof(float) * size_t(count);
}

static GpuProgram* CreateARBProgramGL(const std::string& source, int shaderType, CreateGpuProgramOutput&)
{
    const ShaderImplType implType = shaderType == kShaderFragment ? kShaderImplFragment : kShaderImplVertex;
    return new ArbGpuProgram(source, ShaderType(shaderType), implType);
}

static GpuProgram* CreateGLSLProgramGL(const std::string& source, CreateGpuProgramOutput& output)
{
    return new GlslGpuProgram(source, output);
}

void RegisterGLGpuProgramFactories()
{
    SetGLGpuProgramFactories(CreateARBProgramGL, CreateGLSLProgramGL);
}
