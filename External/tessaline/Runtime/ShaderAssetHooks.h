#pragma once
// What runtime shaders need of the Shader asset and the shader name registry,
// which live above this library. The asset layer installs the functions;
// until it does (and in tests without one) nothing is found, there is no
// default shader and marking errors does nothing.

#include <string>

class Shader;
// The owning asset's list of shaders it depends on; defined by the asset layer.
struct ShaderDependencyList;

namespace Tessaline
{
class IntShader;

struct ShaderAssetHooks
{
    // The runtime shader of a shader found by name, or null (also when its
    // runtime shader is not built yet).
    IntShader* (*findShader)(const std::string& name, ShaderDependencyList* dependencies, bool isBaked) = nullptr;
    // The runtime shader of the default shader, or null.
    IntShader* (*getDefaultShader)() = nullptr;
    void (*markShaderHasErrors)(Shader* shader) = nullptr;
};

void SetShaderAssetHooks(const ShaderAssetHooks& hooks);

IntShader* FindTessalineShader(const std::string& name, ShaderDependencyList* dependencies, bool isBaked);
IntShader* GetDefaultIntShader();
void MarkShaderHasErrors(Shader* shader);
}
