#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <map>

ShaderKeywordSet g_ShaderKeywords;

namespace keywords
{
namespace
{
typedef std::map<std::string, ShaderKeyword> KeywordMap;

KeywordMap* s_KeywordMap = nullptr;

const char* const kBuiltinKeywordNames[kBuiltinKeywordCount] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE",
    "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF", "LIGHTMAP_ON",
    "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON",
    "HDR_LIGHT_PREPASS_ON",
};
}

void Initialize()
{
    if (s_KeywordMap == nullptr)
        s_KeywordMap = TOVIX_NEW(KeywordMap, kMemShader)();
    for (const char* name : kBuiltinKeywordNames)
        Create(name);
}

ShaderKeyword Create(const std::string& name)
{
    if (s_KeywordMap == nullptr)
        Initialize();

    KeywordMap::const_iterator found = s_KeywordMap->find(name);
    if (found != s_KeywordMap->end())
        return found->second;

    const ShaderKeyword count = ShaderKeyword(s_KeywordMap->size());
    if (count >= kMaxShaderKeywords)
        return kMaxShaderKeywords;
    s_KeywordMap->insert(std::make_pair(name, count));
    return count;
}

void Cleanup()
{
    TOVIX_DELETE(s_KeywordMap, kMemShader);
    s_KeywordMap = nullptr;
}
}
