/*
 * Builds a height field shape from terrain data and, while the world is playing, one capsule actor
 * for each tree whose prefab has a capsule collider. Create first releases everything made before,
 * then makes the terrain shape, joins the heightmap's collider list and adds the trees. Membership
 * of that list lets the heightmap ask for re-creation through a hook installed in InitializeClass.
 * Further hooks give other code material indices and terrain texture coordinates. Cleanup releases
 * the shapes and leaves the list, whereas ReleaseShapes alone keeps the list membership.
 */
#include "Runtime/Dynamics/TerrainCollider.h"

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxMeshes.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsUtility.h"
#include "Runtime/Dynamics/PrimitiveColliderUtility.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
void OnTerrainChanged(void* receiver, int, MessageData& data)
{
    // The receiver arrives as a bare pointer, which dynamic_cast cannot take, so it goes back to
    // Component first; a receiver of another type is then ignored.
    if (TerrainCollider* collider = dynamic_cast<TerrainCollider*>(static_cast<Tovix::Component*>(receiver)))
        collider->TerrainChanged(data.GetData<int>());
}

void RecreateFromHeightmap(TerrainCollider& collider)
{
    collider.Create(nullptr);
}

int MaterialIndexOfInstance(int instanceID)
{
    const PhysicMaterial* material = dynamic_cast<PhysicMaterial*>(Object::IDToPointer(instanceID));
    // Returns -1 when the ID finds no object or one that is not a physic material.
    return material != nullptr ? material->GetMaterialIndex() : -1;
}

Vector2f TerrainTexcoord(const Collider& collider, const Vector3f& point)
{
    // Unchecked cast: the caller must pass a terrain collider. The result is the fraction of the
    // terrain covered from its origin, ignoring rotation: with the origin at x = 100 and a size of
    // 200, a point at x = 150 gives 0.25.
    const TerrainCollider& terrain = static_cast<const TerrainCollider&>(collider);
    const Vector3f origin = terrain.GetGameObject().GetTransform().GetPosition();
    const Vector3f& inverse = terrain.GetCachedInvSize();
    return Vector2f((point.x - origin.x) * inverse.x, (point.z - origin.z) * inverse.z);
}

float Inverse(float v)
{
    // A terrain with no extent along an axis yields 0 there instead of an infinite factor, so its
    // texture coordinate stays at 0.
    return v != 0.0f ? 1.0f / v : 0.0f;
}
} // namespace

TerrainCollider::TerrainCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_CreateTreeColliders(true)
    , m_HeightmapNode(this)
    , m_CachedInvSize(1.0f, 1.0f, 1.0f)
{
}

TerrainCollider::~TerrainCollider()
{
    TerrainCollider::Cleanup();
}

bool TerrainColliderBindingsInstalled();

void TerrainCollider::InitializeClass()
{
    (void)TerrainColliderBindingsInstalled(); // links the script calls in
    Tovix::GameObject::RegisterMessageHandler(ClassID(TerrainCollider), kTerrainChanged, &OnTerrainChanged, kIntParameter);
    SetRecreateTerrainColliderHook(&RecreateFromHeightmap);
    SetPhysicMaterialIndexHook(&MaterialIndexOfInstance);
    SetTerrainTexcoordHook(&TerrainTexcoord);
}

void TerrainCollider::CleanupClass()
{
    // The hooks are global function pointers, cleared so that nothing calls into this class once
    // it is shut down.
    SetRecreateTerrainColliderHook(nullptr);
    SetPhysicMaterialIndexHook(nullptr);
    SetTerrainTexcoordHook(nullptr);
}

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
}

IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)
IMPLEMENT_CLASS_HAS_INIT(TerrainCollider)

TerrainData* TerrainCollider::GetTerrainData() const
{
    return m_TerrainData;
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> terrainData)
{
    if (terrainData == m_TerrainData)
        return;
    m_TerrainData = terrainData;
    // Also runs when the new data is null: Create then releases the old shapes and leaves the old
    // heightmap's list. An inactive collider only remembers the data.
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void TerrainCollider::TerrainChanged(int flags)
{
    if (flags == TerrainData::kDataDestroyed)
        Cleanup();
}

void TerrainCollider::ReleaseShapes()
{
    Collider::Cleanup();
    // Each tree is an actor of its own, apart from the terrain shape the base class cleans up, so
    // it has to be released through the scene.
    for (NxShape* tree : m_TreeShapes)
        if (NxScene* scene = GetDynamicsScene())
            scene->releaseActor(tree->getActor());
    m_TreeShapes.clear();
}

void TerrainCollider::Cleanup()
{
    ReleaseShapes();
    m_HeightmapNode.RemoveFromList();
}

void TerrainCollider::FetchPoseFromTransform()
{
    if (m_Shape == nullptr)
        return;
    NxPose pose;
    // Only the position is copied; the terrain shape does not follow the transform's rotation or
    // scale.
    pose.p = ToNx(GetGameObject().GetTransform().GetPosition());
    m_Shape->setGlobalPose(pose);
}

void TerrainCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    if (m_Shape != nullptr)
        FetchPoseFromTransform();
}

// The heightmap re-creates every collider of its list in turn: re-creation
// keeps this collider's place in that list (it is left only when no shape
// is made), so the heightmap's walk reaches each collider once.
void TerrainCollider::Create(const Rigidbody* ignore)
{
    ReleaseShapes();
    TerrainData* terrain = m_TerrainData;
    ITerrainManager* terrains = GetITerrainManager();
    NxHeightField* field = nullptr;
    if (terrain != nullptr && terrains != nullptr)
        field = terrains->Heightmap_GetNxHeightField(terrain->GetHeightmap());
    if (field == nullptr)
    {
        m_HeightmapNode.RemoveFromList();
        return;
    }
    Heightmap& heightmap = terrain->GetHeightmap();
    const Vector3f scale = heightmap.GetScale();
    NxShapeDesc desc(NX_SHAPE_HEIGHTFIELD);
    desc.heightField = field;
    desc.heightScale = BoundColliderOffset(scale.y) / 32766.0f;
    desc.rowScale = BoundColliderOffset(scale.x);
    desc.columnScale = BoundColliderOffset(scale.z);
    desc.materialIndexHighBits = NxMaterialIndex(terrains->Heightmap_GetMaterialIndex(heightmap) >> 7);
    desc.holeMaterial = 1;
    desc.meshFlags = NX_MESH_SMOOTH_SPHERE_COLLISIONS;
    const Vector3f size = terrains->Heightmap_GetSize(heightmap);
    // Cached for the texture coordinate lookup, which then needs no terrain manager.
    m_CachedInvSize = Vector3f(Inverse(size.x), Inverse(size.y), Inverse(size.z));
    FinalizeCreate(desc, true, ignore);
    if (m_Shape != nullptr)
    {
        List<TerrainCollider>& colliders = heightmap.GetColliders();
        bool linked = false;
        // Searches this heightmap's own list, because the node may still sit in the list of a
        // previous one after the terrain data changed. In that case it is moved over; if found
        // here, its place is kept.
        for (ListNode<TerrainCollider>* node = colliders.front(); node != colliders.end() && !linked; node = node->GetNext())
            linked = node == &m_HeightmapNode;
        if (!linked)
        {
            m_HeightmapNode.RemoveFromList();
            colliders.push_back(m_HeightmapNode);
        }
    }
    else
        m_HeightmapNode.RemoveFromList();
    if (m_CreateTreeColliders && IsWorldPlaying())
        CreateTrees();
}

void TerrainCollider::CreateTrees()
{
    TerrainData* terrain = m_TerrainData;
    NxScene* scene = GetDynamicsScene();
    if (terrain == nullptr || scene == nullptr)
        return;
    TreeDatabase& trees = terrain->GetTreeDatabase();
    const std::vector<TreePrototype>& prototypes = trees.GetTreePrototypes();
    const std::vector<TreeInstance>& instances = trees.GetInstances();
    const NxActorGroup group = NxActorGroup(ReportGroupForMessages(GetGameObject().GetSupportedMessages()));
    const Vector3f position = GetGameObject().GetTransform().GetPosition();
    ITerrainManager* terrains = GetITerrainManager();
    const Vector3f size = terrains != nullptr ? terrains->Heightmap_GetSize(terrain->GetHeightmap()) : terrain->GetHeightmap().GetSize();

    NxShapeDesc capsule(NX_SHAPE_CAPSULE);
    capsule.userData = this;
    capsule.materialIndex = NxMaterialIndex(GetMaterialIndex());
    NxActorDesc actorDesc;
    // The description holds a pointer to the capsule, so the loop can alter the one capsule for
    // each tree without adding it again.
    actorDesc.shapes.push_back(&capsule);
    actorDesc.group = group;
    for (const TreeInstance& instance : instances)
    {
        if (instance.index < 0 || size_t(instance.index) >= prototypes.size())
            continue;
        Tovix::GameObject* prefab = prototypes[size_t(instance.index)].prefab;
        if (prefab == nullptr)
            continue;
        const CapsuleCollider* source = prefab->QueryComponent<CapsuleCollider>();
        if (source == nullptr)
            continue;
        const float w = instance.widthScale, h = instance.heightScale;
        const float r0 = std::fabs(w) * source->GetRadius();
        // The kit's height excludes the two end caps. A prefab of radius 0.5 and height 4, scaled
        // 2 in width and 1.5 in height, gives radius 1 and 6 - 2 = 4. A tree wider than it is tall
        // would come out negative, so the height is raised to a tiny positive value below.
        const float height = std::max(0.00001f, std::fabs(source->GetHeight() * h)) - 2.0f * r0;
        capsule.radius = std::max(0.00001f, r0);
        capsule.height = std::max(0.00001f, height);
        capsule.group = NxCollisionGroup(prefab->GetLayer());
        const Vector3f& c = source->GetCenter();
        // Instance positions are fractions of the terrain size: 0.25 on a terrain 200 wide lies 50
        // from its origin. The capsule's centre offset scales with the tree, by width in x and z
        // and by height in y.
        const Vector3f at = position + Vector3f(instance.position.x * size.x, instance.position.y * size.y, instance.position.z * size.z) +
                            Vector3f(c.x * w, c.y * h, c.z * w);
        actorDesc.globalPose = NxPose();
        actorDesc.globalPose.p = ToNx(at);
        NxActor* actor = scene->createActor(actorDesc);
        if (actor == nullptr)
        {
            ErrorString("Could not create tree colliders. Maybe there are more Trees then PhysX can handle?");
            // All or nothing: one failed actor releases the trees made so far, while the terrain
            // shape stays.
            for (NxShape* tree : m_TreeShapes)
                scene->releaseActor(tree->getActor());
            m_TreeShapes.clear();
            return;
        }
        m_TreeShapes.push_back(actor->getShapes()[0]);
    }
}
