#pragma once
// What the two OpenGL program kinds share: one GL program per fog mode, the
// fog-free one made at construction and the others patched from the kept
// source on first use (a failed variant falls back to the fog-free one and is
// never retried). GL thread only.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "External/tessaline/Library/Tessaline.h"

#include <cstdint>
#include <string>

class GpuProgramGL : public GpuProgram
{
public:
    GpuProgramGL();

    // Name of the fog mode's variant when it was made, else 0; modes outside
    // 0..3 answer 0.
    uint32_t GetCreatedGLProgram(Tessaline::FogMode fog) const;

protected:
    std::string m_SourceForFog;
    uint32_t m_GLProgram[Tessaline::kFogModeCount];
    bool m_FogFailed[Tessaline::kFogModeCount];
};

// GL_VERTEX_PROGRAM_ARB for 1, GL_FRAGMENT_PROGRAM_ARB for 2, else 0.
uint32_t GetGLShaderImplTarget(ShaderImplType type);

// Forgets what the real GL device cached for the slot; creating programs
// changes GL's bindings behind the cache.
void InvalidateActiveShaderStateGL(ShaderType type);

// Reads a matrix or array entry of a value buffer (an int32 float count, then
// the floats) into m, zero past the count and at most 16 floats; answers the
// entry's end and, when asked, the count.
const unsigned char* ReadMatrixValueGL(const unsigned char* buffer, float m[16], int* outCount = nullptr);

// Makes CreateGpuProgram build ARB and GLSL programs.
void RegisterGLGpuProgramFactories();
