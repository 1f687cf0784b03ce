/*
 * Connects the shape module to its mesh when the system wakes and again after the mesh changes.
 * Both paths build a MeshEmitterSource on the stack and pass its address, so the view is gone once
 * the function returns.
 */
#include "Runtime/Graphics/ParticleSystem/Services/ShapeModuleMesh.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/Services/MeshEmitterSource.h"

Mesh* AwakeShapeModuleMesh(ShapeModule& shape, ParticleSystem* owner, const ParticleSystemReadOnlyState& readOnlyState,
                           ListNode<Object>& userLink)
{
    // Unlinking comes before the lookup, so a reference that resolves to nothing also leaves the
    // old mesh's user list.
    userLink.RemoveFromList();
    Mesh* mesh = PPtr<Mesh>(shape.GetMesh().GetInstanceID());
    if (mesh == nullptr)
    {
        shape.AwakeFromLoad(owner, readOnlyState, nullptr);
        return nullptr;
    }
    mesh->GetObjectUsers().push_back(userLink);
    const MeshEmitterSource source(*mesh);
    shape.AwakeFromLoad(owner, readOnlyState, &source.Get());
    return mesh;
}

void RebuildShapeModuleMesh(ShapeModule& shape, const Mesh* mesh)
{
    if (mesh == nullptr)
    {
        shape.DidModifyMeshData(nullptr);
        return;
    }
    const MeshEmitterSource source(*mesh);
    shape.DidModifyMeshData(&source.Get());
}
