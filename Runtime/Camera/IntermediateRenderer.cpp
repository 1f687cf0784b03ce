/*
 * Creates short-lived renderers for a mesh or sprite and puts them on a draw list. An Add function
 * takes a block from the class's pool, calls Initialize to fix transform, bounds, layer and
 * material, then hands the renderer to the caller's list or the scene's, which owns it from then
 * on. Initialize also enters the renderer in the drawn asset's user list, and the destructor takes
 * it out again. Render draws nothing once the asset is gone. The three pools are shared, made on
 * first use or at start-up and deleted at clean-up.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteUtility.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Large enough bubbles that a frame of thousands of renderers takes few of them.
const int kPoolBubbleSize = 65536;

MemoryPool* s_MeshPool = nullptr;
MemoryPool* s_MeshWithDistancePool = nullptr;
MemoryPool* s_SpritePool = nullptr;

MemoryPool* MakePool(const char* name, int blockSize)
{
    return new MemoryPool(true, name, blockSize, kPoolBubbleSize, kMemPoolAlloc);
}

// Tests and tools that never run the runtime's start-up still get their pools.
MemoryPool& MeshPool()
{
    if (s_MeshPool == nullptr)
        s_MeshPool = MakePool("MeshIntermediateRenderer", int(sizeof(MeshIntermediateRenderer)));
    return *s_MeshPool;
}

MemoryPool& MeshWithDistancePool()
{
    if (s_MeshWithDistancePool == nullptr)
        s_MeshWithDistancePool = MakePool("MeshIntermediateRendererWithDistanceSortingOrder",
                                          int(sizeof(MeshIntermediateRendererWithDistanceSortingOrder)));
    return *s_MeshWithDistancePool;
}

MemoryPool& SpritePool()
{
    if (s_SpritePool == nullptr)
        s_SpritePool = MakePool("SpriteIntermediateRenderer", int(sizeof(SpriteIntermediateRenderer)));
    return *s_SpritePool;
}

RegisterRuntimeInitializeAndCleanup s_PoolCallbacks(&IntermediateRendererPools::StaticInitialize, &IntermediateRendererPools::StaticDestroy);

// A null list means the scene's, so in that case a scene must exist before an Add function is
// called.
IntermediateRenderers& ListOrScene(IntermediateRenderers* list)
{
    return list != nullptr ? *list : Tovix::GetScene().GetIntermediateRenderers();
}

AABB MeshBounds(const Mesh* mesh)
{
    return mesh != nullptr ? mesh->GetBounds() : AABB::zero;
}

AABB SpriteBounds(const Sprite* sprite)
{
    return sprite != nullptr ? sprite->GetBounds() : AABB::zero;
}
} // namespace

namespace IntermediateRendererPools
{
void StaticInitialize()
{
    MeshPool();
    MeshWithDistancePool();
    SpritePool();
}

void StaticDestroy()
{
    delete s_MeshPool;
    // Null makes operator delete skip the pool and lets a later operator new build a fresh one.
    s_MeshPool = nullptr;
    delete s_MeshWithDistancePool;
    s_MeshWithDistancePool = nullptr;
    delete s_SpritePool;
    s_SpritePool = nullptr;
}
} // namespace IntermediateRendererPools

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate), m_Layer(0) {}

IntermediateRenderer::~IntermediateRenderer()
{
    m_IsVisibleInScene = false;
    // This points into m_Properties, which is destroyed before the base class, so it must not be
    // left for the base destructor to see.
    m_CustomProperties = nullptr;
    m_Properties.Clear();
    // Leaves the asset's user list; otherwise the asset would later notify a renderer whose block
    // has gone back to the pool.
    GetNode().RemoveFromList();
}

// Must run before the renderer joins a list, because the list copies the world box computed here
// and is given the layer stored here.
void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Tovix::Material> material, int layer,
                                      bool castShadows, bool receiveShadows)
{
    m_Material = material;
    // GetLayerMask shifts 1u by this value, and a shift by 32 or more, or by a negative count, is
    // undefined. Layer 5 gives mask 32; layer 40 becomes 0 and gives mask 1.
    m_Layer = (layer >= 0 && layer <= 31) ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;

    m_TransformInfo.worldMatrix = matrix;
    float uniformScale = 1.0f;
    m_TransformInfo.transformType = ComputeTransformType(matrix, uniformScale, 0.00001f);
    m_TransformInfo.invScale = 1.0f / uniformScale;
    m_TransformInfo.localAABB = localBounds;
    TransformAABB(localBounds, matrix, m_TransformInfo.worldAABB);

    RendererBecameVisible();
    // UpdateTransformInfo and UpdateAABB are empty in this class, so a flag left dirty would not
    // be answered by a recalculation.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    m_Properties = block;
    // Render tests this pointer, so an empty block costs no device call. On a sprite renderer the
    // new block replaces the one holding its texture.
    m_CustomProperties = m_Properties.IsEmpty() ? nullptr : &m_Properties;
    ComputeCustomPropertiesHash();
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Tovix::Material> material,
                                          int layer, bool castShadows, bool receiveShadows, int subMeshIndex)
{
    m_Mesh = mesh;
    if (mesh != nullptr)
    {
        // A node sits in one list at a time, so a renderer initialised again leaves its former
        // asset's list before joining this one.
        GetNode().RemoveFromList();
        mesh->GetIntermediateUsers().AddUser(*this);
        // With 3 sub-meshes, 2 is kept while 3 and -1 become 0. Without a mesh the index stays
        // unchecked, and Render returns before using it.
        if (subMeshIndex < 0 || uint32_t(subMeshIndex) >= mesh->GetSubMeshCount())
            subMeshIndex = 0;
    }
    m_SubMeshIndex = subMeshIndex;
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void MeshIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    // OnAssetDeleted may have cleared the mesh since the renderer was queued. The test comes first
    // so that no properties are set on the device without a draw to use them.
    if (m_Mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawMeshRaw(channels, *m_Mesh, m_SubMeshIndex);
}

void* MeshIntermediateRenderer::operator new(size_t size)
{
    return MeshPool().Allocate(size);
}

// The destructor is virtual, so deleting through a base pointer reaches the operator of the
// object's real class and thus the pool its block came from. After StaticDestroy there is no pool
// to return it to.
void MeshIntermediateRenderer::operator delete(void* p)
{
    if (s_MeshPool != nullptr)
        s_MeshPool->Deallocate(p);
}

// This class adds a field, so it can be larger than a block of the plain mesh pool; with inherited
// operators it would ask that pool for the wrong size.
void* MeshIntermediateRendererWithDistanceSortingOrder::operator new(size_t size)
{
    return MeshWithDistancePool().Allocate(size);
}

void MeshIntermediateRendererWithDistanceSortingOrder::operator delete(void* p)
{
    if (s_MeshWithDistancePool != nullptr)
        s_MeshWithDistancePool->Deallocate(p);
}

void SpriteIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localBounds,
                                            PPtr<Tovix::Material> material, int layer, const ColorRGBA32& color)
{
    m_Sprite = sprite;
    if (sprite != nullptr)
    {
        GetNode().RemoveFromList();
        sprite->GetIntermediateUsers().AddUser(*this);
    }
    // Bytes become fractions of 1: 255 gives 1.0 and 51 gives 0.2.
    m_Color = ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);

    // The cast resolves the reference, so this catches a reference to a missing material as well
    // as an unset one.
    if (static_cast<Tovix::Material*>(material) == nullptr)
        material = PPtr<Tovix::Material>(static_cast<Tovix::Material*>(DefaultSpriteMaterial()));

    // Filled in place: thousands are made every frame, and a copy would
    // allocate the block's storage twice.
    m_Properties.Clear();
    SetupSpriteMaterialPropertyBlock(m_Properties,
                                     sprite != nullptr ? static_cast<Texture2D*>(sprite->GetRenderData().texture) : nullptr);
    m_CustomProperties = &m_Properties;
    ComputeCustomPropertiesHash();

    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, false, false);
}

void SpriteIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    if (m_Sprite == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawSpriteRaw(channels, *m_Sprite, m_Color);
}

void* SpriteIntermediateRenderer::operator new(size_t size)
{
    return SpritePool().Allocate(size);
}

void SpriteIntermediateRenderer::operator delete(void* p)
{
    if (s_SpritePool != nullptr)
        s_SpritePool->Deallocate(p);
}

BaseRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Tovix::Material> material, int layer,
                                          bool castShadows, bool receiveShadows, int subMeshIndex, IntermediateRenderers* list)
{
    return AddMeshIntermediateRenderer(matrix, mesh, MeshBounds(mesh), material, layer, castShadows, receiveShadows, subMeshIndex, list);
}

BaseRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Tovix::Material> material,
                                          int layer, bool castShadows, bool receiveShadows, int subMeshIndex, IntermediateRenderers* list)
{
    // Order matters: Initialize settles the bounds and layer that the list then records. GetLayer
    // is passed on rather than the argument, so a layer of 40 reaches the list as 0. The returned
    // pointer is only borrowed and dangles once the list deletes the renderer.
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    ListOrScene(list).Add(renderer, renderer->GetLayer());
    return renderer;
}

BaseRenderer* AddMeshIntermediateRendererWithDistanceSortOrder(const Matrix4x4f& matrix, Mesh* mesh, uint16_t priority,
                                                               const AABB& localBounds, PPtr<Tovix::Material> material, int layer,
                                                               bool castShadows, bool receiveShadows, int subMeshIndex,
                                                               IntermediateRenderers* list)
{
    // The priority goes through the constructor because Initialize is inherited from the plain
    // mesh class and has no parameter for it.
    MeshIntermediateRendererWithDistanceSortingOrder* renderer = new MeshIntermediateRendererWithDistanceSortingOrder(priority);
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    ListOrScene(list).Add(renderer, renderer->GetLayer());
    return renderer;
}

BaseRenderer* AddMeshIntermediateRendererWithDistanceSortOrder(const Matrix4x4f& matrix, Mesh* mesh, uint16_t priority,
                                                               PPtr<Tovix::Material> material, int layer, bool castShadows,
                                                               bool receiveShadows, int subMeshIndex, IntermediateRenderers* list)
{
    return AddMeshIntermediateRendererWithDistanceSortOrder(matrix, mesh, priority, MeshBounds(mesh), material, layer, castShadows,
                                                            receiveShadows, subMeshIndex, list);
}

BaseRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, PPtr<Tovix::Material> material, int layer,
                                            const ColorRGBA32& color, IntermediateRenderers* list)
{
    return AddSpriteIntermediateRenderer(matrix, sprite, SpriteBounds(sprite), material, layer, color, list);
}

BaseRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localBounds,
                                            PPtr<Tovix::Material> material, int layer, const ColorRGBA32& color,
                                            IntermediateRenderers* list)
{
    SpriteIntermediateRenderer* renderer = new SpriteIntermediateRenderer();
    renderer->Initialize(matrix, sprite, localBounds, material, layer, color);
    ListOrScene(list).Add(renderer, renderer->GetLayer());
    return renderer;
}
