/*
 * Keeps one copied table of function pointers and forwards each request through it; installing
 * replaces the whole table, so an entry left null in the new table turns that request off.
 */
#include "External/tessaline/Runtime/ShaderAssetHooks.h"

namespace Tessaline
{
namespace
{
ShaderAssetHooks s_Hooks;
}

void SetShaderAssetHooks(const ShaderAssetHooks& hooks)
{
    s_Hooks = hooks;
}

IntShader* FindTessalineShader(const std::string& name, ShaderDependencyList* dependencies, bool isBaked)
{
    return s_Hooks.findShader ? s_Hooks.findShader(name, dependencies, isBaked) : nullptr;
}

IntShader* GetDefaultIntShader()
{
    return s_Hooks.getDefaultShader ? s_Hooks.getDefaultShader() : nullptr;
}

void MarkShaderHasErrors(Shader* shader)
{
    if (s_Hooks.markShaderHasErrors)
        s_Hooks.markShaderHasErrors(shader);
}
}
