/*
 * Chooses how to build a GPU program from the marker at the start of its text. Classify turns the
 * text into a kind; CreateGpuProgram passes ARB and GLSL text to the registered factories, and
 * CheckGpuProgramUsable answers from the same kinds without building anything. Creation asks the
 * real device for its renderer, while the usability check and IsSupported ask the device from
 * GetUncheckedGfxDevice. CreateGpuProgramOutput owns the side results that creation leaves behind.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "External/tessaline/Library/ShaderErrors.h"

#include <cstdio>
#include <cstring>

namespace
{
// While a factory is null, CreateGpuProgram returns null for its kind of text, even on OpenGL.
CreateARBProgramFunc s_CreateARB = nullptr;
CreateGLSLProgramFunc s_CreateGLSL = nullptr;

bool HasPrefix(const char* text, const char* prefix)
{
    // The compare stops at the end of a shorter text, so text shorter than the prefix simply does
    // not match.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Order does not matter, since every match gives the same kind; "vs_4_0" also matches text
// starting with "vs_4_0_level_9".
const char* const kOtherBackEndPrefixes[] = {
    "vs_1_1", "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11", "vs_4_0", "vs_5_0",
    "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0", "vs_360", "ps_360", "sce_vp_rsx", "sce_fp_rsx",
    "agal_vs", "agal_ps", "sce_vp_psp2", "sce_fp_psp2", "sce_vs", "sce_ps", "sce_hs", "sce_ds", "sce_gs", "metal_vs", "metal_fs",
};

enum ProgramKind
{
    kKindARBVertex,
    kKindARBFragment,
    kKindGLSL,
    kKindGLES,
    kKindATI,
    kKindOtherBackEnd,
    kKindError,
    kKindEmpty,
    kKindUnknown
};

ProgramKind Classify(const char* text)
{
    if (HasPrefix(text, "!!ARBvp1.0") || HasPrefix(text, "3.0-!!ARBvp1.0"))
        return kKindARBVertex;
    if (HasPrefix(text, "!!ARBfp1.0") || HasPrefix(text, "3.0-!!ARBfp1.0"))
        return kKindARBFragment;
    if (HasPrefix(text, "!!GLSL"))
        return kKindGLSL;
    if (HasPrefix(text, "!!GLES3") || HasPrefix(text, "!!GLES"))
        return kKindGLES;
    if (HasPrefix(text, "!!ATIfs1.0"))
        return kKindATI;
    for (const char* prefix : kOtherBackEndPrefixes)
        if (HasPrefix(text, prefix))
            return kKindOtherBackEnd;
    // Here the whole text must match: "!!error" followed by anything else ends up as unknown.
    if (std::strcmp(text, "!!error") == 0)
        return kKindError;
    if (text[0] == '\0')
        return kKindEmpty;
    return kKindUnknown;
}

GfxDeviceRenderer RealRenderer()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    // With no device the result is -1, which the callers compare like any other renderer value.
    return device ? device->GetRenderer() : GfxDeviceRenderer(-1);
}

GfxDeviceRenderer MainRenderer()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return device ? device->GetRenderer() : GfxDeviceRenderer(-1);
}
}

bool GpuProgram::IsSupported() const
{
    if (m_NotSupported)
        return false;
    // On OpenGL, a program whose type is kShaderImplBoth is turned down when GLSL is missing.
    if (MainRenderer() == kGfxRendererOpenGL && m_ImplType == kShaderImplBoth && !gGraphicsCaps.hasGLSL)
        return false;
    return true;
}

CreateGpuProgramOutput::~CreateGpuProgramOutput()
{
    // The output owns all three objects, so pointers and references to them end with it.
    delete params;
    delete shaderErrors;
    delete channelAssigns;
}

GpuProgramParameters& CreateGpuProgramOutput::CreateParams()
{
    // A second call replaces the object, so a reference from an earlier call is no longer valid.
    // The two methods below work the same way.
    delete params;
    params = new GpuProgramParameters();
    return *params;
}

ShaderErrors& CreateGpuProgramOutput::CreateShaderErrors()
{
    delete shaderErrors;
    shaderErrors = new ShaderErrors();
    return *shaderErrors;
}

ChannelAssigns& CreateGpuProgramOutput::CreateChannelAssigns()
{
    delete channelAssigns;
    channelAssigns = new ChannelAssigns();
    return *channelAssigns;
}

void SetGLGpuProgramFactories(CreateARBProgramFunc arb, CreateGLSLProgramFunc glsl)
{
    s_CreateARB = arb;
    s_CreateGLSL = glsl;
}

GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    const char* text = source.c_str();
    const bool onOpenGL = RealRenderer() == kGfxRendererOpenGL;
    switch (Classify(text))
    {
        case kKindARBVertex:
            return onOpenGL && s_CreateARB ? s_CreateARB(source, kShaderVertex, output) : nullptr;
        case kKindARBFragment:
            return onOpenGL && s_CreateARB ? s_CreateARB(source, kShaderFragment, output) : nullptr;
        case kKindGLSL:
            // The marker "!!GLSL" is six characters long and is cut off before the factory sees
            // the source; ARB text is passed on with its header.
            return onOpenGL && s_CreateGLSL ? s_CreateGLSL(source.substr(6), output) : nullptr;
        case kKindGLES:
        // Text for another back end is an expected case: null comes back, but no error is recorded
        // in the output.
        case kKindOtherBackEnd:
            return nullptr;
        case kKindATI:
            printf_console("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
            return nullptr;
        case kKindError:
            printf_console("Shader had programs with errors, disabling subshader\n");
            return nullptr;
        case kKindEmpty:
            // Empty and unrecognized text are the two cases here that leave a shader error in the
            // output.
            output.CreateShaderErrors().AddShaderError("Empty program string", -1, false, true);
            return nullptr;
        case kKindUnknown:
        default:
        {
            // At most ten characters of the source are quoted, so the message takes 29 + 10 + 4
            // characters and a terminator, 44 of the 64 bytes.
            char message[64];
            std::snprintf(message, sizeof(message), "Unrecognized program string: %.10s ...", text);
            output.CreateShaderErrors().AddShaderError(message, -1, false, true);
            return nullptr;
        }
    }
}

bool CheckGpuProgramUsable(const char* source)
{
    const GfxDeviceRenderer renderer = MainRenderer();
    // This comes before the text is looked at, so the null renderer accepts even "!!error".
    if (renderer == kGfxRendererNull)
        return true;
    switch (Classify(source))
    {
        case kKindARBVertex:
        case kKindARBFragment:
        case kKindGLSL:
            return renderer == kGfxRendererOpenGL;
        case kKindATI:
            printf_console("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
            return false;
        case kKindGLES:
        case kKindOtherBackEnd:
        case kKindError:
            return false;
        // Empty and unknown text passes this check; CreateGpuProgram is where it is reported.
        default:
            return true;
    }
}
