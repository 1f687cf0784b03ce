/*
 * Finds a game object's bounds by trying its sources in a fixed order: a shown renderer, then the
 * mesh filter's shared mesh and, for the world box alone, the sprite of a sprite renderer. The
 * first source found settles the answer. The lookup helpers return null to mean "go on to the next
 * source". On failure the box queries write a zero box, while the corner query leaves its array
 * untouched.
 */
#include "Runtime/Filters/AABBUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace
{
// The game object's renderer while it is shown: visible, on an active game object.
Renderer* ShownRenderer(const Tovix::GameObject& go)
{
    Renderer* renderer = dynamic_cast<Renderer*>(go.QueryComponentImplementation(ClassID(Renderer)));
    if (renderer == nullptr || !renderer->GetVisible() || !renderer->GetGameObject().IsActive())
        return nullptr;
    return renderer;
}

Mesh* SharedMesh(const Tovix::GameObject& go)
{
    MeshFilter* filter = go.QueryComponent<MeshFilter>();
    if (filter == nullptr)
        return nullptr;
    return filter->GetSharedMesh();
}

// The sprite of the game object's sprite renderer (exactly that class), shown or not.
Sprite* RenderedSprite(const Tovix::GameObject& go)
{
    Renderer* renderer = dynamic_cast<Renderer*>(go.QueryComponentImplementation(ClassID(Renderer)));
    if (renderer == nullptr || renderer->GetClassID() != ClassID(SpriteRenderer))
        return nullptr;
    return static_cast<SpriteRenderer*>(renderer)->GetSprite();
}
} // namespace

bool CalculateWorldAABB(Tovix::GameObject& go, AABB& out)
{
    if (Renderer* renderer = ShownRenderer(go))
    {
        renderer->GetWorldAABB(out);
        return true;
    }
    // Also reached when a renderer exists but is hidden, so hiding an object does not by itself
    // take away its bounds.
    if (Mesh* mesh = SharedMesh(go))
    {
        TransformAABB(mesh->GetBounds(), go.GetTransform().GetLocalToWorldMatrix(), out);
        return true;
    }
    // A shown sprite renderer has already answered above, so this serves the hidden ones.
    if (Sprite* sprite = RenderedSprite(go))
    {
        TransformAABB(sprite->GetBounds(), go.GetTransform().GetLocalToWorldMatrix(), out);
        return true;
    }
    out = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    return false;
}

AABB CalculateWorldAABB(Tovix::GameObject& go)
{
    AABB box;
    // The result flag is dropped here, so callers that must tell "no bounds" from a zero box need
    // the other overload.
    CalculateWorldAABB(go, box);
    return box;
}

bool CalculateLocalAABB(Tovix::GameObject& go, AABB& out)
{
    if (Renderer* renderer = ShownRenderer(go))
    {
        const TransformInfo& info = renderer->GetTransformInfo();
        const Matrix4x4f worldToLocal = go.GetTransform().GetWorldToLocalMatrix();
        Matrix4x4f toLocal;
        // Goes from the renderer's space to world and back into the object's own space. With an x
        // scale of 2 that the cached matrix leaves out, a mesh 1 wide has a local box 2 wide; the
        // world-to-local matrix halves it to 1 again.
        MultiplyMatrices4x4(&worldToLocal, &info.worldMatrix, &toLocal);
        TransformAABB(info.localAABB, toLocal, out);
        return true;
    }
    if (Mesh* mesh = SharedMesh(go))
    {
        out = mesh->GetBounds();
        return true;
    }
    out = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    return false;
}

bool CalculateAABBCornerVertices(Tovix::GameObject& go, Vector3f outVertices[8])
{
    if (Renderer* renderer = ShownRenderer(go))
    {
        // Skinned bounds are already in world space.
        if (renderer->IsDerivedFrom(ClassID(SkinnedMeshRenderer)))
        {
            AABB world;
            renderer->GetWorldAABB(world);
            world.GetVertices(outVertices);
            return true;
        }
        // The local bounds are in the space of the cached world matrix, which
        // leaves out a non-uniform scale: the transform's full matrix would
        // apply that scale twice.
        const TransformInfo& info = renderer->GetTransformInfo();
        info.localAABB.GetVertices(outVertices);
        for (int i = 0; i < 8; ++i)
            outVertices[i] = info.worldMatrix.MultiplyPoint3(outVertices[i]);
        return true;
    }
    Mesh* mesh = SharedMesh(go);
    // The transform is checked before GetTransform is used below, so an object without one gets
    // false.
    if (mesh == nullptr || go.QueryComponentTransform() == nullptr)
        return false;
    mesh->GetBounds().GetVertices(outVertices);
    // Mesh bounds carry no scale, unlike the renderer's local box, so here the transform's full
    // matrix is the right one.
    const Matrix4x4f toWorld = go.GetTransform().GetLocalToWorldMatrix();
    for (int i = 0; i < 8; ++i)
        outVertices[i] = toWorld.MultiplyPoint3(outVertices[i]);
    return true;
}
