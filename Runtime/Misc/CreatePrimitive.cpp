/*
 * Builds a primitive in one pass: the type picks a row of names, CreateGameObject makes the object
 * with its three components, and the mesh, collider size and material are then set on them. A
 * component that cannot be found is skipped, so the object is still returned.
 */
#include "Runtime/Misc/CreatePrimitive.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Misc/MiscCore/PrimitiveServices.h"

using Tovix::Component;
using Tovix::GameObject;

namespace
{
struct PrimitiveDescription
{
    const char* name;
    const char* collider;
    const char* mesh;
};

// Indexed directly by PrimitiveType, so the rows must keep the order of that enumeration. The
// cylinder shares the capsule's collider class.
const PrimitiveDescription kPrimitives[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx"},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"},
    {"Cube", "BoxCollider", "Cube.fbx"},
    {"Plane", "MeshCollider", "New-Plane.fbx"},
    {"Quad", "MeshCollider", "Quad.fbx"},
};
} // namespace

GameObject* CreatePrimitive(int type)
{
    // Guards the table index below, since type is a plain int.
    if (type < kPrimitiveSphere || type > kPrimitiveQuad)
        return nullptr;
    const PrimitiveDescription& primitive = kPrimitives[type];
    GameObject& go = CreateGameObject(primitive.name, "MeshFilter", primitive.collider, "MeshRenderer", nullptr);

    if (Component* meshFilter = go.QueryComponentImplementation(ClassID(MeshFilter)))
    {
        Object* mesh = GetBuiltinResourceManager().GetResource(ClassID(Mesh), primitive.mesh);
        // Without the built-in mesh the filter gets instance ID 0, meaning no mesh.
        GetPrimitiveServices().SetSharedMesh(*meshFilter, mesh != nullptr ? mesh->GetInstanceID() : 0);
    }

    if (type == kPrimitiveCapsule || type == kPrimitiveCylinder)
    {
        Component* capsule = go.QueryComponentImplementation(ClassID(CapsuleCollider));
        if (capsule != nullptr && GetIPhysics() != nullptr)
        {
            // The collider's class lives in the physics module; with single
            // inheritance the component sits at the collider's own address.
            GetIPhysics()->CapsuleColliderSetHeight(reinterpret_cast<CapsuleCollider&>(*capsule), 2.0f);
        }
    }
    else if (type != kPrimitiveSphere)
    {
        // Runs after the filter has its mesh, so a reset that looks at the mesh finds it. Spheres
        // keep their collider as created.
        if (Component* collider = go.QueryComponentImplementation(ClassID(Collider)))
            SmartResetObject(*collider);
    }

    if (Component* renderer = go.QueryComponentImplementation(ClassID(Renderer)))
        GetPrimitiveServices().SetMaterial(*renderer, GetPrimitiveServices().GetDefaultDiffuseMaterial(), 0);
    return &go;
}
