#pragma once
// Ready-to-render primitive game objects: a mesh filter holding a built-in
// mesh, a matching collider and a mesh renderer with the default material.
// Main thread only.

namespace Tovix
{
class GameObject;
class Component;
}

// The script enumeration of the shapes.
enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5
};

// The new active game object; null (nothing created) for any other value.
Tovix::GameObject* CreatePrimitive(int type);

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
