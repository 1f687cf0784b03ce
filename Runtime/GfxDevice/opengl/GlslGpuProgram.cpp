/*
 * Builds GLSL programs from a single source text that holds both stages, and feeds them their
 * uniforms. The constructor compiles the fogless program in slot 0 and reads its active uniforms
 * and attributes into parameter and channel tables; GetGLProgram later adds one patched variant
 * per fog mode, on first use. ApplyGpuProgram then walks those tables together with a packed value
 * buffer, so the buffer has to follow the table's order. It sets uniforms on whichever program is
 * current and binds none itself, so the caller must have made the matching program current first.
 */
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GLSLUtilities.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/TexEnv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Entry i feeds VertexComponent i + 1.
const char* const s_GLSLAttributes[] = {"gl_Vertex",         "gl_Color",          "gl_Normal",         "gl__unused__",
                                        "gl_MultiTexCoord0", "gl_MultiTexCoord1", "gl_MultiTexCoord2", "gl_MultiTexCoord3",
                                        "gl_MultiTexCoord4", "gl_MultiTexCoord5", "gl_MultiTexCoord6", "gl_MultiTexCoord7"};
// Runs parallel to s_GLSLAttributes: the entry found there by GL name gives the engine's channel
// name here. The placeholder at index 3 keeps later entries aligned, so both tables must change
// together.
const char* const s_TovixAttributes[] = {"Vertex",    "Color",     "Normal",    "",          "TexCoord",  "TexCoord1",
                                         "TexCoord2", "TexCoord3", "TexCoord4", "TexCoord5", "TexCoord6", "TexCoord7"};
const int kAttributeTableSize = int(sizeof(s_GLSLAttributes) / sizeof(s_GLSLAttributes[0]));

// These two names must match the uniforms that the fog patch puts into the shader; FillParams
// skips them and GetGLProgram looks them up.
const char kFogColorName[] = "_tovix_FogColor";
const char kFogParamsName[] = "_tovix_FogParams";
const int kMaxArrayElements = 99;
const GLsizei kNameBufferSize = 1024;
const GLsizei kLogBufferSize = 4096;

// 1/sqrt(ln 2) and 1/ln 2: the patched shader evaluates exp2, GL's fog exp.
const float kExp2FogFactor = 1.2011224f;
// e^x equals 2^(x * 1.442695). In the squared mode the factor is squared along with the distance,
// so its root is used: 1.2011224 squared is about 1.442695.
const float kExpFogFactor = 1.442695f;

// Compiles one stage; the shader object is kept in outShader only on success.
bool CompileStage(GLenum stage, const std::string& text, GLSLErrorType errorType, uint32_t& outShader, ShaderErrors& outErrors)
{
    const GLhandleARB shader = TOVIXGL_glCreateShaderObjectARB(stage);
    const GLcharARB* sources[1] = {text.c_str()};
    // The length is passed explicitly, so GL does not depend on a terminating zero.
    const GLint lengths[1] = {GLint(text.size())};
    TOVIXGL_glShaderSourceARB(shader, 1, sources, lengths);
    TOVIXGL_glCompileShaderARB(shader);
    GLint compiled = 0;
    TOVIXGL_glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    if (compiled)
    {
        outShader = shader;
        return true;
    }
    char log[kLogBufferSize];
    GLsizei length = 0;
    TOVIXGL_glGetInfoLogARB(shader, kLogBufferSize, &length, log);
    // The reported length is clamped before it is used as an index: a negative value writes at 0,
    // and 4096 or more writes at 4095, the last byte of the buffer.
    log[std::min<GLsizei>(std::max<GLsizei>(length, 0), kLogBufferSize - 1)] = '\0';
    OutputGLSLShaderError(log, errorType, outErrors);
    TOVIXGL_glDeleteObjectARB(shader);
    return false;
}

// What a GL uniform type means to the parameter tables. The dimension is read only for vectors,
// and texDim matters only for textures.
struct UniformType
{
    enum Kind
    {
        kIgnored,
        kVector,
        kMatrix,
        kTexture
    } kind;
    ShaderParamType type;
    int dimension;
    TextureDimension texDim;
};

UniformType ClassifyUniform(GLenum type)
{
    switch (type)
    {
        case GL_FLOAT: return {UniformType::kVector, kShaderParamFloat, 1, kTexDimNone};
        case GL_FLOAT_VEC2_ARB: return {UniformType::kVector, kShaderParamFloat, 2, kTexDimNone};
        case GL_FLOAT_VEC3_ARB: return {UniformType::kVector, kShaderParamFloat, 3, kTexDimNone};
        case GL_FLOAT_VEC4_ARB: return {UniformType::kVector, kShaderParamFloat, 4, kTexDimNone};
        case GL_INT: return {UniformType::kVector, kShaderParamInt, 1, kTexDimNone};
        case GL_INT_VEC2_ARB: return {UniformType::kVector, kShaderParamInt, 2, kTexDimNone};
        case GL_INT_VEC3_ARB: return {UniformType::kVector, kShaderParamInt, 3, kTexDimNone};
        case GL_INT_VEC4_ARB: return {UniformType::kVector, kShaderParamInt, 4, kTexDimNone};
        case GL_BOOL_ARB: return {UniformType::kVector, kShaderParamBool, 1, kTexDimNone};
        case GL_BOOL_VEC2_ARB: return {UniformType::kVector, kShaderParamBool, 2, kTexDimNone};
        case GL_BOOL_VEC3_ARB: return {UniformType::kVector, kShaderParamBool, 3, kTexDimNone};
        case GL_BOOL_VEC4_ARB: return {UniformType::kVector, kShaderParamBool, 4, kTexDimNone};
        case GL_FLOAT_MAT4_ARB: return {UniformType::kMatrix, kShaderParamFloat, 4, kTexDimNone};
        case GL_SAMPLER_2D_ARB:
        case GL_SAMPLER_2D_SHADOW_ARB:
        case GL_SAMPLER_2D_RECT_ARB: return {UniformType::kTexture, kShaderParamFloat, 0, kTexDim2D};
        case GL_SAMPLER_3D_ARB: return {UniformType::kTexture, kShaderParamFloat, 0, kTexDim3D};
        case GL_SAMPLER_CUBE_ARB: return {UniformType::kTexture, kShaderParamFloat, 0, kTexDimCUBE};
        // Types not listed, such as 2x2 and 3x3 matrices or 1D samplers, get no parameter and take
        // no texture unit.
        default: return {UniformType::kIgnored, kShaderParamFloat, 0, kTexDimNone};
    }
}

void RegisterValue(GpuProgramParameters& params, const UniformType& type, int location, const char* name, PropertyNamesSet* outNames)
{
    if (type.kind == UniformType::kMatrix)
        params.AddMatrixParam(location, type.type, name, 4, 4, -1, outNames);
    else
        params.AddVectorParam(location, type.type, type.dimension, name, -1, outNames);
}

// Sends four floats as a 1- to 4-component uniform of the parameter's type;
// other counts send nothing.
void SetUniformVector(ShaderParamType type, int location, int count, const float* v)
{
    if (count < 1 || count > 4)
        return;
    // Bools take the integer path too, so 0.5 is truncated to 0 and reads as false in the shader.
    if (type != kShaderParamFloat)
    {
        // Truncated, saturating at the int range, NaN as 0: a plain conversion
        // of 3e9 or infinity is undefined and reaches the shader as INT_MIN.
        const GLint ints[4] = {FloatToIntSaturated(v[0]), FloatToIntSaturated(v[1]), FloatToIntSaturated(v[2]),
                               FloatToIntSaturated(v[3])};
        switch (count)
        {
            case 1: TOVIXGL_glUniform1ivARB(location, 1, ints); break;
            case 2: TOVIXGL_glUniform2ivARB(location, 1, ints); break;
            case 3: TOVIXGL_glUniform3ivARB(location, 1, ints); break;
            default: TOVIXGL_glUniform4ivARB(location, 1, ints); break;
        }
        return;
    }
    switch (count)
    {
        case 1: TOVIXGL_glUniform1fvARB(location, 1, v); break;
        case 2: TOVIXGL_glUniform2fvARB(location, 1, v); break;
        case 3: TOVIXGL_glUniform3fvARB(location, 1, v); break;
        default: TOVIXGL_glUniform4fvARB(location, 1, v); break;
    }
}
}

// For int and bool types v must point at four readable floats even when count is 1, because all
// four are converted before the count is looked at. The float path reads only count values. The
// uniform goes to the program that is current.
void SetGLSLUniformVector(ShaderParamType type, int location, int count, const float* v)
{
    SetUniformVector(type, location, count, v);
}

std::string MakeGLSLStageSource(const std::string& source, const char* define)
{
    // Every version line is blanked, so the text keeps its line count; the
    // one hoisted is the first after this stage's section marker, else the
    // first of the text.
    std::string body = source;
    // The marker's offset stays valid throughout the loop, since version lines are overwritten in
    // place and the body never changes length.
    const size_t section = body.find(std::string("#ifdef ") + define);
    std::string version;
    bool versionInSection = false;
    for (size_t lineStart = 0; lineStart < body.size();)
    {
        size_t lineEnd = body.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = body.size();
        const size_t first = body.find_first_not_of(" \t", lineStart);
        // On a blank line the search stops at the newline or beyond it, so first is not below
        // lineEnd and body[first] is not read.
        if (first < lineEnd && body[first] == '#' && ParseGLSLVersion(body, first) > 0)
        {
            const bool inSection = section != std::string::npos && first > section;
            // With version 120 at the top and 150 after this stage's marker, 120 is taken first
            // and then replaced by 150. Further version lines in the section no longer replace it.
            if (version.empty() || (inSection && !versionInSection))
            {
                version = body.substr(first, lineEnd - first);
                versionInSection = inSection;
            }
            // The newline is left in place, so the lines after it keep their numbers in compile
            // errors.
            std::fill(body.begin() + lineStart, body.begin() + lineEnd, ' ');
        }
        // When the last line has no newline, lineEnd is the text size and this steps past it,
        // which ends the loop.
        lineStart = lineEnd + 1;
    }
    std::string text;
    if (!version.empty())
        text = version + "\n";
    // Before GLSL 3.30 "#line n" numbers the next line n + 1.
    const int versionNumber = version.empty() ? 0 : ParseGLSLVersion(version, 0);
    text += std::string("#define ") + define + (versionNumber >= 330 ? "\n#line 1\n" : "\n#line 0\n");
    text += body;
    return text;
}

// An empty source leaves an object without parameters or channels, and it is not marked as
// unsupported. A failed build is marked, and its compile errors go to the output.
GlslGpuProgram::GlslGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    m_ImplType = kShaderImplBoth;
    m_GpuProgramLevel = 2;
    for (int i = 0; i < Tessaline::kFogModeCount; ++i)
    {
        m_VertexShader[i] = m_FragmentShader[i] = 0;
        m_FogColorLocation[i] = m_FogParamsLocation[i] = -1;
    }
    output.perFogModeParamsEnabled = true;
    if (source.empty())
        return;
    if (!Create(source, output.CreateShaderErrors()))
    {
        m_NotSupported = true;
        return;
    }
    GpuProgramParameters& params = output.CreateParams();
    // Parameters come from the fogless program; each fog variant is a separate GL program with its
    // own uniform locations and fills a table of its own in GetGLProgram.
    FillParams(m_GLProgram[0], params, nullptr);
    FillChannels(output.CreateChannelAssigns());
    // A shader over the limit, such as one with 17 samplers on 16 units, keeps its filled tables
    // but counts as unsupported.
    if (int(params.GetTextureParams().size()) > gGraphicsCaps.maxTexImageUnits)
        m_NotSupported = true;
}

GlslGpuProgram::~GlslGpuProgram()
{
    for (int i = 0; i < Tessaline::kFogModeCount; ++i)
        DeleteObjects(Tessaline::FogMode(i));
}

// Each handle is zeroed once deleted, so the call may be repeated and also copes with a half-built
// variant. GL keeps an attached shader alive until its program goes, so deleting the shaders first
// is fine.
void GlslGpuProgram::DeleteObjects(Tessaline::FogMode fog)
{
    for (uint32_t* object : {&m_VertexShader[fog], &m_FragmentShader[fog], &m_GLProgram[fog]})
        if (*object != 0)
        {
            TOVIXGL_glDeleteObjectARB(*object);
            *object = 0;
        }
}

// Handles are stored in the member arrays as soon as they exist, so after a failure DeleteObjects
// can still reach them. A vertex error returns before the fragment stage is compiled, so one call
// reports errors from one stage only.
bool GlslGpuProgram::CompileAndLink(const std::string& text, Tessaline::FogMode fog, ShaderErrors& outErrors)
{
    m_GLProgram[fog] = TOVIXGL_glCreateProgramObjectARB();
    if (!CompileStage(GL_VERTEX_SHADER_ARB, MakeGLSLStageSource(text, "VERTEX"), kErrorCompileVertexShader, m_VertexShader[fog], outErrors))
        return false;
    if (!CompileStage(GL_FRAGMENT_SHADER_ARB, MakeGLSLStageSource(text, "FRAGMENT"), kErrorCompileFragShader, m_FragmentShader[fog],
                      outErrors))
        return false;
    TOVIXGL_glAttachObjectARB(m_GLProgram[fog], m_VertexShader[fog]);
    TOVIXGL_glAttachObjectARB(m_GLProgram[fog], m_FragmentShader[fog]);
    TOVIXGL_glLinkProgramARB(m_GLProgram[fog]);
    GLint linked = 0;
    TOVIXGL_glGetObjectParameterivARB(m_GLProgram[fog], GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (linked)
        return true;
    char log[kLogBufferSize];
    GLsizei length = 0;
    TOVIXGL_glGetInfoLogARB(m_GLProgram[fog], kLogBufferSize, &length, log);
    log[std::min<GLsizei>(std::max<GLsizei>(length, 0), kLogBufferSize - 1)] = '\0';
    OutputGLSLShaderError(log, kErrorLinkProgram, outErrors);
    return false;
}

bool GlslGpuProgram::Create(const std::string& source, ShaderErrors& outErrors)
{
    // Without GLSL support this returns before any GL call and leaves the error list untouched.
    if (!gGraphicsCaps.hasGLSL)
        return false;
    if (!CompileAndLink(source, Tessaline::kFogDisabled, outErrors))
        return false;
    // The source is kept only once the fogless program links, so an empty m_SourceForFog also
    // tells GetGLProgram that there is nothing to build variants from.
    m_SourceForFog = source;
    return true;
}

// Returns the program for a fog mode, building it on first request and falling back to the fogless
// one. params is filled only by the call that builds the variant; cached and fallback returns
// leave it alone, so the caller must keep the table from that first call.
uint32_t GlslGpuProgram::GetGLProgram(Tessaline::FogMode fog, GpuProgramParameters& params)
{
    if (fog <= Tessaline::kFogDisabled || fog >= Tessaline::kFogModeCount || m_SourceForFog.empty() || m_FogFailed[fog])
        return m_GLProgram[0];
    if (m_GLProgram[fog] != 0)
        return m_GLProgram[fog];

    // The patch works on a copy, because the other fog modes still need the unpatched source.
    std::string text = m_SourceForFog;
    if (!PatchShaderFogGLSL(text, fog))
    {
        // The failure is remembered, so later requests do not patch and compile the same text
        // again.
        m_FogFailed[fog] = true;
        return m_GLProgram[0];
    }
    // Errors of a variant are dropped: the fogless program still works and stands in for it.
    ShaderErrors ignored;
    if (!CompileAndLink(text, fog, ignored))
    {
        DeleteObjects(fog);
        m_FogFailed[fog] = true;
        return m_GLProgram[0];
    }
    FillParams(m_GLProgram[fog], params, nullptr);
    // A uniform the linker removed gives location -1, which GL silently ignores when it is set
    // later.
    m_FogParamsLocation[fog] = TOVIXGL_glGetUniformLocationARB(m_GLProgram[fog], kFogParamsName);
    m_FogColorLocation[fog] = TOVIXGL_glGetUniformLocationARB(m_GLProgram[fog], kFogColorName);
    return m_GLProgram[fog];
}

void GlslGpuProgram::FillParams(uint32_t program, GpuProgramParameters& params, PropertyNamesSet* outNames)
{
    if (program == 0)
        return;
    GLint uniformCount = 0;
    TOVIXGL_glGetObjectParameterivARB(program, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &uniformCount);
    int textureUnit = 0;
    for (GLint i = 0; i < uniformCount; ++i)
    {
        char name[kNameBufferSize];
        GLsizei length = 0;
        GLint size = 0;
        GLenum glType = 0;
        TOVIXGL_glGetActiveUniformARB(program, GLuint(i), kNameBufferSize, &length, &size, &glType, name);
        length = std::min<GLsizei>(std::max<GLsizei>(length, 0), kNameBufferSize - 1);
        name[length] = '\0';
        // Built-ins are supplied by GL itself, and the two fog uniforms are set by ApplyGpuProgram
        // from device state, so neither belongs in the table.
        if (BeginsWith(name, "gl_") || std::strcmp(name, kFogParamsName) == 0 || std::strcmp(name, kFogColorName) == 0)
            continue;
        const int location = TOVIXGL_glGetUniformLocationARB(program, name);
        const UniformType type = ClassifyUniform(glType);
        if (type.kind == UniformType::kIgnored)
            continue;
        // Location 5 on unit 2 is stored as 5 * 256 + 2 = 1282, which ApplyGpuProgram splits back
        // into 5 and 2.
        if (type.kind == UniformType::kTexture)
        {
            // The location above bit 8, the unit below.
            params.AddTextureParam((location << 8) | textureUnit, textureUnit, name, type.texDim, outNames);
            // Only registered textures advance the unit, so units run from 0 without gaps, in the
            // order GL lists the uniforms.
            ++textureUnit;
            continue;
        }
        bool endsWithIndexZero = false;
        if (!IsShaderParameterArray(name, size_t(length), size, &endsWithIndexZero))
        {
            RegisterValue(params, type, location, name, outNames);
            continue;
        }
        if (size > kMaxArrayElements)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            size = kMaxArrayElements;
        }
        // Cuts off the trailing "[0]": "Weights[0]" has length 10, so the terminator lands at
        // index 7 and leaves "Weights".
        if (endsWithIndexZero)
            name[length - 3] = '\0';
        const std::string base = name;
        // Each element becomes a parameter of its own, with locations taken as consecutive:
        // "Weights" of size 3 at location 6 gives Weights0 at 6, Weights1 at 7 and Weights2 at 8.
        for (int element = 0; element < std::max(size, 1); ++element)
            RegisterValue(params, type, location + element, (base + std::to_string(element)).c_str(), outNames);
    }
}

void GlslGpuProgram::FillChannels(ChannelAssigns& channels) const
{
    const uint32_t program = m_GLProgram[0];
    if (program == 0)
        return;
    GLint attributeCount = 0;
    TOVIXGL_glGetObjectParameterivARB(program, GL_OBJECT_ACTIVE_ATTRIBUTES_ARB, &attributeCount);
    for (GLint i = 0; i < attributeCount; ++i)
    {
        char name[kNameBufferSize];
        GLsizei length = 0;
        GLint size = 0;
        GLenum glType = 0;
        TOVIXGL_glGetActiveAttribARB(program, GLuint(i), kNameBufferSize, &length, &size, &glType, name);
        name[std::min<GLsizei>(std::max<GLsizei>(length, 0), kNameBufferSize - 1)] = '\0';
        int component = kVertexCompNone;
        const char* channelName = name;
        // A user-defined attribute keeps its own name for the channel lookup and is fed through
        // the generic input at its linked location.
        if (!BeginsWith(name, "gl_"))
            component = TOVIXGL_glGetAttribLocationARB(program, name) + kVertexCompAttrib0;
        else
        {
            int entry = 0;
            while (entry < kAttributeTableSize && !BeginsWith(name, s_GLSLAttributes[entry]))
                ++entry;
            if (entry < kAttributeTableSize)
            {
                // gl_MultiTexCoord0 is entry 4, so it becomes component 5 with the channel name
                // "TexCoord".
                component = entry + 1;
                channelName = s_TovixAttributes[entry];
            }
            else
                ErrorString((std::string("Unrecognized vertex attribute: ") + name).c_str());
        }
        const ShaderChannel channel = GetShaderChannelFromName(channelName);
        // A driver with more attributes than the engine has inputs gets no binding.
        if (channel != kShaderChannelNone && component >= 0 && component < kVertexCompCount)
            channels.Bind(channel, VertexComponent(component));
    }
}

// The buffer holds the values first and then one TexEnvData per texture, each in table order.
// Every read advances the pointer, so skipping or reordering an entry would shift all that follow.
void GlslGpuProgram::ApplyGpuProgram(const GpuProgramParameters& params, const unsigned char* buffer)
{
    const GfxDeviceGL* device = GetRealGfxDeviceGL();
    const int fog = device ? device->GetState().fogMode : 0;
    // Fog is sent only if the variant was built; otherwise GetGLProgram has handed out the fogless
    // program, which has no such uniforms.
    if (fog > Tessaline::kFogDisabled && fog < Tessaline::kFogModeCount && m_GLProgram[fog] != 0)
    {
        const DeviceStateGL& state = device->GetState();
        TOVIXGL_glUniform4fvARB(m_FogColorLocation[fog], 1, state.fogColor);
        float s = 0.0f, t = 0.0f;
        if (fog == Tessaline::kFogLinear)
        {
            const float range = state.fogEnd - state.fogStart;
            // The linear factor is z * s + t. Fog from 10 to 60 gives scale 0.02, s = -0.02 and t
            // = 1.2, hence 1 at distance 10 and 0 at 60. A range near zero gives s = t = 0 instead
            // of a division by zero.
            const float scale = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
            s = -scale;
            t = state.fogEnd * scale;
        }
        const float fogParams[4] = {state.fogDensity * kExp2FogFactor, state.fogDensity * kExpFogFactor, s, t};
        TOVIXGL_glUniform4fvARB(m_FogParamsLocation[fog], 1, fogParams);
    }

    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParamsUnsorted())
    {
        if (p.m_RowCount == 1 && p.m_ArraySize == 1)
        {
            float v[4];
            // A vector takes four floats in the buffer whatever its column count, and the copy
            // avoids assuming that the buffer is aligned for floats.
            std::memcpy(v, buffer, sizeof(v));
            buffer += sizeof(v);
            SetUniformVector(p.m_Type, p.m_Index, p.m_ColCount, v);
            continue;
        }
        float m[16];
        // The reader returns the position after the matrix, so the next parameter starts there.
        buffer = ReadMatrixValueGL(buffer, m);
        TOVIXGL_glUniformMatrix4fvARB(p.m_Index, 1, GL_FALSE, m);
    }

    for (const GpuProgramParameters::TextureParameter& t : params.GetTextureParams())
    {
        // Undoes the packing from FillParams; the unit has only the low eight bits, so it must
        // stay below 256.
        const GLint unit = t.m_Index & 0xFF;
        TOVIXGL_glUniform1ivARB(t.m_Index >> 8, 1, &unit);
        TexEnvData data;
        std::memcpy(&data, buffer, sizeof(data));
        buffer += sizeof(data);
        ApplyTexEnvData(unsigned(unit), unsigned(unit), data);
    }
}
