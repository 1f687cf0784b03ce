#include "External/tessaline/Library/PreParseShader.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/ParserShader.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/ShaderParserContext.h"
#include "External/tessaline/Library/ShaderScanner.h"

#include <atomic>
#include <cstring>

namespace Tessaline
{
namespace
{
std::atomic<bool> s_ParseRunning{false};

struct RendererPlatform
{
    GfxDeviceRenderer renderer;
    const char* text;
};

// The trailing blanks keep "gles " and "glesdesktop " apart.
const RendererPlatform kRendererPlatforms[] = {
    {kGfxRendererOpenGL, "opengl"},
    {kGfxRendererD3D9, "d3d9"},
    {kGfxRendererD3D11, "d3d11"},
    {kGfxRendererPS3, "ps3"},
    {kGfxRendererXenon, "xbox360"},
    {kGfxRendererOpenGLES, "gles "},
    {kGfxRendererFlash, "flash"},
    {kGfxRendererOpenGLESDesktop, "glesdesktop "},
    {kGfxRendererPSP2, "psp2"},
    {kGfxRendererPS4, "ps4"},
    {kGfxRendererXboxOne, "xboxone"},
};

int FogPropertyId(const char* name)
{
    FastPropertyName id;
    id.Init(name);
    return id.index;
}
}

bool BeginShaderParse()
{
    return !s_ParseRunning.exchange(true);
}

void EndShaderParse()
{
    s_ParseRunning.store(false);
}

bool ComputeIgnoreCurrentSubProgram(GfxDeviceRenderer renderer, const char* platform)
{
    if (platform == nullptr)
        return false;
    for (const RendererPlatform& entry : kRendererPlatforms)
        if (entry.renderer == renderer)
            return std::strstr(platform, entry.text) == nullptr;
    return false;
}

void CreateDefaultShaderState(ParserShaderState& state)
{
    state = ParserShaderState();
    state.fogStart = FloatVal::Property(FogPropertyId("tovix_FogStart"));
    state.fogEnd = FloatVal::Property(FogPropertyId("tovix_FogEnd"));
    state.fogDensity = FloatVal::Property(FogPropertyId("tovix_FogDensity"));
    state.fogColor = ParserVectorValue();
    state.fogColor.vectorNameId = FogPropertyId("tovix_FogColor");
}

ParserShader* PreParseShader(const char* text, size_t length, GfxDeviceRenderer renderer, ShaderErrors& errors)
{
    // The parse context is process-wide: a second parse would corrupt the first.
    if (!BeginShaderParse())
    {
        errors.AddShaderError("Parse error: another shader parse is running", 0, false, false);
        return nullptr;
    }

    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        length -= 3;
    }
    g_ParserCurrentRendererType = renderer;
    ParserShaderState defaultState;
    CreateDefaultShaderState(defaultState);
    g_StateStack.push_back(&defaultState);
    g_LastParsedShaderName.clear();
    g_LastParsedShaderName.reserve(99);
    g_ParserCurrentErrors = &errors;
    ParserShader* shader = new ParserShader();
    g_ParserCurrentShader = shader;

    SetupLexer(text, length);
    const int result = yyparse();
    TearDownLexer();

    g_ParserCurrentShader = nullptr;
    g_ParserCurrentErrors = nullptr;
    // After a syntax error states above the default one may be left.
    while (g_StateStack.size() > 1)
    {
        delete g_StateStack.back();
        g_StateStack.pop_back();
    }
    std::vector<ParserShaderState*>().swap(g_StateStack);
    for (std::unique_ptr<ParserProgram>& program : g_CurrentPrograms)
        program.reset();
    EndShaderParse();

    if (result != 0)
    {
        delete shader;
        return nullptr;
    }
    return shader;
}
}
