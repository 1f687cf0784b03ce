// The materials canvas elements draw with when they bring none: made on
// first use from the shaders found by name, and kept for the process (made
// again only if something destroyed them).

#include "Runtime/UI/Canvas.h"

#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Utilities/LogAssert.h"

namespace UI
{
namespace
{
const int kHideAndDontSave = 13;

Tovix::Material* DefaultMaterial(PPtr<Tovix::Material>& kept, const char* shaderName, const char* materialName)
{
    if (Tovix::Material* material = kept)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    // Without the shader the material takes the default one, as any
    // material without a shader does.
    if (shader == nullptr)
        shader = Shader::GetDefault();
    if (shader == nullptr)
    {
        ErrorString((std::string("No shader for the material \"") + materialName + "\"").c_str());
        return nullptr;
    }
    Tovix::Material* material = Tovix::Material::CreateMaterial(*shader, kHideAndDontSave);
    material->SetName(materialName);
    kept = material;
    return material;
}
} // namespace

Tovix::Material* GetDefaultUIMaterial()
{
    static PPtr<Tovix::Material> material;
    return DefaultMaterial(material, "UI/Default", "Default UI Material");
}

Tovix::Material* GetDefaultUITextMaterial()
{
    static PPtr<Tovix::Material> material;
    return DefaultMaterial(material, "UI/Default Font", "Default Text Material");
}
} // namespace UI
