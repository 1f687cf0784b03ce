#pragma once
// A compiled program of one shader stage, and its creation from the program
// text of a sub-program. The text's prefix picks the implementation; texts of
// other back ends give null without a message, so their sub-programs are
// simply skipped.

#include <string>

class ChannelAssigns;
class GpuProgramParameters;
class ShaderErrors;

enum ShaderImplType
{
    kShaderImplUndefined = -1,
    kShaderImplVertex = 1,   // ARB vertex assembly
    kShaderImplFragment = 2, // ARB fragment assembly
    kShaderImplBoth = 6      // GLSL
};

class GpuProgram
{
public:
    GpuProgram() : m_ImplType(kShaderImplUndefined), m_NotSupported(false), m_GpuProgramLevel(0) {}
    virtual ~GpuProgram() {}

    // values is the buffer that GpuProgramParameters::PrepareValues wrote.
    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const unsigned char* values) = 0;
    // False when creating the API program failed, or for GLSL on an OpenGL
    // device without GLSL.
    virtual bool IsSupported() const;

    ShaderImplType GetImplType() const { return m_ImplType; }
    // Set by the shader builder when the program needs more texture units than the device has.
    void SetNotSupported() { m_NotSupported = true; }
    int GetGpuProgramLevel() const { return m_GpuProgramLevel; }

protected:
    ShaderImplType m_ImplType;
    bool m_NotSupported;
    int m_GpuProgramLevel;
};

// What program creation hands back; owned by the caller.
struct CreateGpuProgramOutput
{
    CreateGpuProgramOutput() : perFogModeParamsEnabled(false), params(nullptr), shaderErrors(nullptr), channelAssigns(nullptr) {}
    ~CreateGpuProgramOutput();

    GpuProgramParameters& CreateParams();
    ShaderErrors& CreateShaderErrors();
    ChannelAssigns& CreateChannelAssigns();

    bool perFogModeParamsEnabled;
    GpuProgramParameters* params;
    ShaderErrors* shaderErrors;
    ChannelAssigns* channelAssigns;

private:
    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;
};

// The OpenGL back end registers its program makers: assembly programs get
// the whole text and the stage (1 vertex, 2 fragment); GLSL programs the text
// after "!!GLSL". Without a maker those texts give null.
typedef GpuProgram* (*CreateARBProgramFunc)(const std::string& source, int shaderType, CreateGpuProgramOutput& output);
typedef GpuProgram* (*CreateGLSLProgramFunc)(const std::string& source, CreateGpuProgramOutput& output);
void SetGLGpuProgramFactories(CreateARBProgramFunc arb, CreateGLSLProgramFunc glsl);

GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output);
// Asked by the shader language before it keeps a sub-program.
bool CheckGpuProgramUsable(const char* source);
