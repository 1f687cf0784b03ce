#pragma once
// ARB assembly programs ("!!ARBvp1.0" vertex, "!!ARBfp1.0" fragment; a
// "3.0-" prefix marks shader-model-3 programs). Fog variants are made by
// patching the text: fragment programs get an "OPTION ARB_fog_*" line,
// vertex programs a line writing result.fogcoord.
//
// The fragment environment-parameter cache serves drivers whose local
// parameters are broken (buggyProgramLocalParams): fragment parameters then
// go to the environment space, which every program shares, so repeated values
// are skipped. GL thread only.

#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"

#include <string>

struct Vector4f;

class ArbGpuProgram : public GpuProgramGL
{
public:
    // type: kShaderVertex or kShaderFragment; implType 1 or 2 to match.
    ArbGpuProgram(const std::string& source, ShaderType type, ShaderImplType implType);
    ~ArbGpuProgram() override;

    void ApplyGpuProgram(const GpuProgramParameters& params, const unsigned char* values) override;

    // The variant of the fog mode, made on first use; the fog-free name when
    // it cannot be made.
    uint32_t GetGLProgram(Tessaline::FogMode fog);

private:
    bool Create(const std::string& source, ShaderType type);

    ShaderType m_ShaderType;
};

// Inserts the fog option line after the header line; false when the text
// already asks for fog or has no header.
bool PatchPixelShaderFogARB(std::string& text, Tessaline::FogMode fog);
// Adds a line writing the position's depth to result.fogcoord; false when the
// program writes its own fog coordinate or no position.
bool PatchVertexShaderFogARB(std::string& text);

// The environment-parameter cache of fragment programs (parameters 0..31).
void InvalidateFPParamCacheGL();
// Sends one fragment environment vector, skipping it when the cache holds it.
void SetFPEnvParamCachedGL(int index, const Vector4f& value);
// Marks entries index..index+count-1 unknown (those below 32).
void InvalidateFPParamCacheEntriesGL(int index, int count);
