#pragma once
// Global state of the shader language and its start-up and clean-up.
//
// InitTessaline (once, at graphics start-up) makes the global property sheet
// and the per-dimension default texture environments; CleanupTessaline
// releases them and forgets interned property names, tags and keywords.
// Property names may be interned before InitTessaline: their table is made on
// first use. Main thread only.

namespace Tessaline
{
class PropertySheet;
class TexEnv;

// Fog mode of passes whose own mode is -1: 0 disabled, 1 linear, 2 exponential,
// 3 exponential squared.
enum FogMode
{
    kFogUnknown = -1,
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
    kFogModeCount
};

extern int g_GlobalMaximumShaderLOD;       // INT_MAX: no limit
extern PropertySheet* g_GlobalProperties;  // values set for all shaders; null outside Init/Cleanup
extern TexEnv* g_DefaultTexEnvs;           // 6, indexed by TextureDimension; null outside Init/Cleanup
extern FogMode g_GlobalFogMode;
extern bool g_GlobalAllowShaderStencil;

void InitTessaline();
void CleanupTessaline();

// The runtime start-up and clean-up pair of the library.
void StaticInitializeTessaline();
void StaticDestroyTessaline();
}
