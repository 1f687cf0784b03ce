/*
 * Drops the shader layer's device-side data ahead of a device re-creation and builds it again
 * afterwards, through two functions handed to the graphics device as a hook pair. The release half
 * fills a file-level list of dropped shaders, which the rebuild half reads and then empties, so
 * the two have to run in that order.
 */
#include "Runtime/Shaders/Assets/ShaderDeviceHooks.h"

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/Shaders/Assets/ComputeShader.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"

#include <vector>

namespace
{
// The shaders dropped by the release, parsed again by the rebuild.
std::vector<int> s_DroppedShaders;

const GfxDeviceRecreateHooks kRecreateHooks = {&ReleaseShaderResourcesForDevice, &RebuildShaderResourcesForDevice};
} // namespace

void ReleaseShaderResourcesForDevice()
{
    ComputeBuffer::UnloadAllFromGfxDevice();
    ComputeShader::DestroyAllRuntimeData();
    Shader::UnloadDefaultTessalineShader();
    Shader::DeleteAllShaders(s_DroppedShaders);
}

void RebuildShaderResourcesForDevice()
{
    if (Tessaline::g_GlobalProperties != nullptr)
        Tessaline::g_GlobalProperties->RepointBuiltinTextureVectors();
    std::vector<Tovix::Material*> materials;
    Object::FindObjectsOfType(materials);
    for (Tovix::Material* material : materials)
        if (Tessaline::PropertySheet* sheet = material->GetRuntimePropertiesIfBuilt())
            sheet->RepointBuiltinTextureVectors();
    // The error shader is loaded before the others are parsed again, because a shader whose text
    // fails to parse shares its runtime shader.
    Shader::LoadDefaultTessalineShader();
    Shader::RecreateAllShaders(s_DroppedShaders);
    s_DroppedShaders.clear();
    ComputeShader::CreateAllRuntimeData();
    ComputeBuffer::ReloadAllToGfxDevice();
}

void InstallShaderDeviceHooks()
{
    GfxDevice::SetReloadShadersCallback(&Shader::ReloadAllShaders);
    AddGfxDeviceRecreateHooks(&kRecreateHooks);
}
