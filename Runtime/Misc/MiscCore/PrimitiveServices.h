#pragma once
// The registration point of primitive creation (CreatePrimitive.h): meshes,
// materials and renderers sit below the scene code that builds primitives,
// so they install what it needs of them here.

namespace Tovix
{
class Component;
}

// What primitive creation needs of meshes, materials and renderers. Those
// subsystems install their own; until then the default does nothing and has
// no default material. References are instance IDs, 0 for none.
class IPrimitiveServices
{
public:
    virtual ~IPrimitiveServices() {}
    // MeshFilter::SetSharedMesh.
    virtual void SetSharedMesh(Tovix::Component& meshFilter, int meshInstanceID) {}
    // Tovix::Material::GetDefaultDiffuseMaterial, through the query the
    // materials register (0 before they do).
    virtual int GetDefaultDiffuseMaterial();
    // Renderer::SetMaterial.
    virtual void SetMaterial(Tovix::Component& renderer, int materialInstanceID, int index) {}
};

// Never null; null restores the default. Not owned.
IPrimitiveServices& GetPrimitiveServices();
void SetPrimitiveServices(IPrimitiveServices* services);

// The default diffuse material's instance ID, made on first use.
typedef int (*DefaultDiffuseMaterialQuery)();
void SetDefaultDiffuseMaterialQuery(DefaultDiffuseMaterialQuery query);
