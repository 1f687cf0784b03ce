#include "Runtime/Misc/PresentBlitMaterial.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/LowerResBlitTexture.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"

namespace
{
const int kHideAndDontSave = 13;
const char* const kBlitShaderName = "Internal-BlitCopy.shader";

// By instance ID: destroying every object takes the material with it.
int s_MaterialID = 0;

Tovix::Material* BlitMaterial()
{
    if (s_MaterialID != 0)
        if (Tovix::Material* material = dynamic_cast<Tovix::Material*>(Object::IDToPointer(s_MaterialID)))
            return material;
    s_MaterialID = 0;
    // A missing shader is logged once by the resource table; presents go on without it.
    Shader* shader = dynamic_cast<Shader*>(GetBuiltinResourceOfClass(ClassID(Shader), kBlitShaderName));
    if (shader == nullptr)
        return nullptr;
    Tovix::Material* material = Tovix::Material::CreateMaterial(*shader, kHideAndDontSave);
    if (material != nullptr)
        s_MaterialID = material->GetInstanceID();
    return material;
}

const ChannelAssigns* PrepareBlitMaterial(LowerResBlitTexture& texture, int width, int height)
{
    texture.SetSize(width, height);
    Tovix::Material* material = BlitMaterial();
    if (material == nullptr)
        return nullptr;
    // Set every time: the screen manager may have made a new texture since.
    material->SetTexture(Tessaline::MakeFastPropertyName("_MainTex"), &texture);
    return material->SetPass(0, 0, true);
}
} // namespace

void InstallPresentBlitMaterial()
{
    SetBlitMaterialPreparer(&PrepareBlitMaterial);
}
