/*
 * Answers the drawing layer's questions about shaders, materials and compute buffers through one
 * static service object and one query function, both registered by the install function. The clear
 * shader is looked up afresh on each call, so no pointer to its runtime shader is kept here that a
 * device loss could leave stale.
 */
#include "Runtime/Shaders/Assets/ShaderDrawServicesInstall.h"

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/Graphics/ShaderDrawServices.h"
#include "Runtime/Misc/MiscCore/PrimitiveServices.h"
#include "Runtime/Shaders/Assets/ComputeShader.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"

namespace
{
class ShaderAssetDrawServices : public IShaderDrawServices
{
public:
    ComputeBufferID GetComputeBufferID(const ComputeBuffer& buffer) override { return buffer.GetBufferHandle(); }

    int GetScreenClearPassCount() override
    {
        const Tessaline::IntShader* runtime = ClearRuntimeShader();
        return runtime != nullptr ? runtime->GetActiveSubShader().GetValidPassCount() : 0;
    }

    void ApplyScreenClearPass(int pass) override
    {
        Shader* shader = Shader::GetScreenClearShader();
        const Tessaline::IntShader* runtime = ClearRuntimeShader();
        // A null runtime also covers a missing clear shader, which makes the use of shader below
        // valid. With two valid passes, 0 and 1 are applied, while -1 and 2 are ignored.
        if (runtime == nullptr || pass < 0 || pass >= runtime->GetActiveSubShader().GetValidPassCount())
            return;
        // The clear shader declares nothing: its defaults are all a pass reads.
        static const Tessaline::PropertySheet empty;
        const Tessaline::PropertySheet* defaults = runtime->GetDefaultProperties();
        shader->SetPass(runtime->GetActiveSubShaderIndex(), pass, 0, defaults != nullptr ? defaults : &empty);
    }

private:
    static const Tessaline::IntShader* ClearRuntimeShader()
    {
        Shader* shader = Shader::GetScreenClearShader();
        return shader != nullptr ? shader->GetTessalineShader() : nullptr;
    }
};

ShaderAssetDrawServices s_Services;

int DefaultDiffuseMaterialID()
{
    Tovix::Material* material = Tovix::Material::GetDefaultDiffuseMaterial();
    // 0 tells the caller that there is no default material.
    return material != nullptr ? material->GetInstanceID() : 0;
}
} // namespace

void InstallShaderDrawServices()
{
    SetShaderDrawServices(&s_Services);
    SetDefaultDiffuseMaterialQuery(&DefaultDiffuseMaterialID);
}
