#pragma once
// GLSL programs: one text holds both stages, compiled once with
// "#define VERTEX" and once with "#define FRAGMENT" in front. Parameters come
// from GL's list of active uniforms (arrays registered element by element),
// vertex inputs from its active attributes. Each fog variant is its own
// linked program with its own parameters. GL thread only.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"

#include <string>

class ChannelAssigns;
class ShaderErrors;
struct PropertyNamesSet;

class GlslGpuProgram : public GpuProgramGL
{
public:
    // source: the text after "!!GLSL". On success output receives the
    // fog-free parameters and the channel assignments.
    GlslGpuProgram(const std::string& source, CreateGpuProgramOutput& output);
    ~GlslGpuProgram() override;

    void ApplyGpuProgram(const GpuProgramParameters& params, const unsigned char* values) override;

    // The variant of the fog mode, made on first use with its parameters
    // filled into params; the fog-free program when it cannot be made.
    uint32_t GetGLProgram(Tessaline::FogMode fog, GpuProgramParameters& params);

    static void FillParams(uint32_t program, GpuProgramParameters& params, PropertyNamesSet* outNames);
    void FillChannels(ChannelAssigns& channels) const;

private:
    bool Create(const std::string& source, ShaderErrors& outErrors);
    // Compiles and links the two stages of text into fog mode's objects;
    // errors go to outErrors.
    bool CompileAndLink(const std::string& text, Tessaline::FogMode fog, ShaderErrors& outErrors);
    void DeleteObjects(Tessaline::FogMode fog);

    uint32_t m_VertexShader[Tessaline::kFogModeCount];
    uint32_t m_FragmentShader[Tessaline::kFogModeCount];
    int m_FogColorLocation[Tessaline::kFogModeCount];
    int m_FogParamsLocation[Tessaline::kFogModeCount];
};

// Sends the first count (1 to 4) of four floats to a uniform; int and bool
// parameters truncated to integers. Other counts send nothing.
void SetGLSLUniformVector(ShaderParamType type, int location, int count, const float* v);

// The text one stage compiles: a "#version" directive of the source moves to
// the first line (GL accepts it nowhere else), the stage's define follows,
// and a "#line" directive keeps the driver's line numbers those of source.
// define: "VERTEX" or "FRAGMENT".
std::string MakeGLSLStageSource(const std::string& source, const char* define);
