#pragma once
// Process-wide keyword table: each keyword name (case matters) gets a small
// index, handed out in creation order and never reused while the table lives,
// so keyword sets stored in shaders, materials and caches stay comparable.
// The first Create of any name makes the 19 built-in keywords, so they always
// hold indices 0 to 18. No lock: main thread and static initialisation only.

#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <string>

namespace keywords
{
enum BuiltinKeyword
{
    kSpot = 0,
    kDirectional,
    kDirectionalCookie,
    kPoint,
    kPointCookie,
    kShadowsOff,
    kShadowsDepth,
    kShadowsScreen,
    kShadowsCube,
    kShadowsSoft,
    kShadowsSplitSpheres,
    kShadowsNative,
    kLightmapOff,
    kLightmapOn,
    kDirLightmapOff,
    kDirLightmapOn,
    kVertexLightOn,
    kSoftParticlesOn,
    kHDRLightPrepassOn,
    kBuiltinKeywordCount
};

// Makes the table and the built-in keywords.
void Initialize();
// The index of name, creating it; kMaxShaderKeywords (64) when the table is
// full: that keyword then takes part in no set. Nothing is logged.
ShaderKeyword Create(const std::string& name);
// Frees the table (the shader library's final clean-up).
void Cleanup();
}
