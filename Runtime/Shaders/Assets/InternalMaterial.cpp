/*
 * Finds the shader first, then reuses the remembered material only if it still draws with that
 * shader.
 */
#include "Runtime/Shaders/Assets/InternalMaterial.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"

namespace
{
// Hidden and not saved, in the editor and in the player.
const int kInternalMaterialHideFlags = 13;
} // namespace

Tovix::Material* GetInternalMaterial(const char* shaderName, int& materialID)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    // An ID whose object is not a material gives null from the cast and counts as having none, so
    // a new material is made and its ID replaces the old one.
    Tovix::Material* material = dynamic_cast<Tovix::Material*>(Object::IDToPointer(materialID));
    if (material != nullptr && material->GetShader() == shader)
        return material;
    if (material != nullptr)
        DestroySingleObject(material);
    material = Tovix::Material::CreateMaterial(*shader, kInternalMaterialHideFlags);
    materialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}
