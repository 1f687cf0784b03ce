#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Misc/MiscCore/PrimitiveServices.h"

namespace
{
// The mesh reference is shown to tools as a plain object field.
const int kMeshFieldMetaFlags = 2048;

void DidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

MeshRenderer* FindMeshRenderer(const Tovix::GameObject& go)
{
    return static_cast<MeshRenderer*>(go.QueryComponentExactTypeImplementation(ClassID(MeshRenderer)));
}

// Primitive creation hands its built-in mesh to the filter.
class FilterPrimitiveServices : public IPrimitiveServices
{
public:
    void SetSharedMesh(Tovix::Component& meshFilter, int meshInstanceID) override
    {
        static_cast<MeshFilter&>(meshFilter).SetSharedMesh(PPtr<Mesh>(meshInstanceID));
    }
    void SetMaterial(Tovix::Component& renderer, int materialInstanceID, int index) override
    {
        Renderer& r = static_cast<Renderer&>(renderer);
        if (index >= r.GetMaterialCount())
            r.SetMaterialCount(index + 1);
        r.SetMaterial(PPtr<Tovix::Material>(materialInstanceID), index);
    }
};
FilterPrimitiveServices s_PrimitiveServices;

MeshFilter::ParticleEmitterMeshReceiver* gParticleEmitterMeshReceiver = nullptr;
} // namespace

void MeshFilter::SetParticleEmitterMeshReceiver(ParticleEmitterMeshReceiver* receiver)
{
    gParticleEmitterMeshReceiver = receiver;
}

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

MeshFilter::~MeshFilter()
{
}

void MeshFilter::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(MeshFilter), kDidAddComponent, &DidAddComponent, ClassID(Component));
    SetPrimitiveServices(&s_PrimitiveServices);
    // Files of older versions name the field after the mesh's old class.
    RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
}

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    const Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    if (MeshRenderer* renderer = FindMeshRenderer(*go))
        renderer->SetSharedMesh(m_Mesh);
    if (gParticleEmitterMeshReceiver != nullptr)
        gParticleEmitterMeshReceiver(*go, m_Mesh);
}

void MeshFilter::AssignMeshToRenderer()
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    MeshRenderer* renderer = FindMeshRenderer(*go);
    if (renderer != nullptr && renderer->GetSharedMesh().GetInstanceID() != m_Mesh.GetInstanceID())
        renderer->SetSharedMesh(m_Mesh);
    if (gParticleEmitterMeshReceiver != nullptr)
        gParticleEmitterMeshReceiver(*go, m_Mesh);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* shared = m_Mesh;
    Mesh* instance = Mesh::GetInstantiatedMesh(shared, *this);
    const int id = instance != nullptr ? instance->GetInstanceID() : 0;
    if (id != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(id));
    return instance;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh != nullptr ? mesh->GetInstanceID() : 0));
}

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kMeshFieldMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)
IMPLEMENT_CLASS_HAS_INIT(MeshFilter)
