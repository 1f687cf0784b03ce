#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/opengl/ProfilerGfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/Graphics/MeshDrawServices.h"

#include <vector>

namespace
{
class MeshDrawServices : public IMeshDrawServices
{
public:
    VBO* GetSharedVBO(Mesh& mesh, uint32_t channelMask) override { return mesh.GetSharedVBO(channelMask); }
    int GetSubMeshCount(const Mesh& mesh) override { return int(mesh.GetSubMeshCount()); }
    SubMeshDrawRange GetSubMesh(const Mesh& mesh, int index) override
    {
        const SubMesh& sub = mesh.GetSubMesh(uint32_t(index));
        return {sub.firstByte, sub.indexCount, sub.topology, sub.firstVertex, sub.vertexCount};
    }
};

MeshDrawServices s_Services;
const GfxDeviceRecreateHooks kRecreateHooks = {&UnloadAllMeshesFromGfxDevice, &ReloadAllMeshesToGfxDevice};
// Skinned renderers own a buffer of their own besides their mesh's.
const GfxDeviceRecreateHooks kSkinnedRecreateHooks = {&SkinnedMeshRenderer::UnloadAllVBOs, &SkinnedMeshRenderer::ReloadAllVBOs};
} // namespace

void UnloadAllMeshesFromGfxDevice()
{
    std::vector<Mesh*> meshes;
    Object::FindObjectsOfType(meshes);
    for (Mesh* mesh : meshes)
        mesh->UnloadVBOFromGfxDevice();
}

void ReloadAllMeshesToGfxDevice()
{
    std::vector<Mesh*> meshes;
    Object::FindObjectsOfType(meshes);
    for (Mesh* mesh : meshes)
        mesh->ReloadVBOToGfxDevice();
}

void InstallMeshDeviceHooks()
{
    AddGfxDeviceRecreateHooks(&kRecreateHooks);
    AddGfxDeviceRecreateHooks(&kSkinnedRecreateHooks);
    SetMeshDrawServices(&s_Services);
    SetVisibleSkinnedMeshCountSourceGL(&SkinnedMeshRenderer::GetVisibleSkinnedMeshRendererCount);
}

void UninstallMeshDeviceHooks()
{
    RemoveGfxDeviceRecreateHooks(&kRecreateHooks);
    RemoveGfxDeviceRecreateHooks(&kSkinnedRecreateHooks);
    SetVisibleSkinnedMeshCountSourceGL(nullptr);
    if (GetMeshDrawServices() == &s_Services)
        SetMeshDrawServices(nullptr);
}
