/*
 * Builds, replaces and frees the physics shape that stands for a mesh. Most changes end in Create,
 * which drops the old shape, picks the mesh's shared kit mesh or cooks a private one, and hands it
 * to CreateShape. Cleanup undoes this, using m_SharedMesh to decide whether the kit mesh is this
 * collider's to release. ReCreate is the exception: it swaps the shape but keeps the kit mesh.
 * m_LastCreatedMeshID remembers which mesh Create last handled, so that setting the same mesh
 * again costs nothing.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxMeshes.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/NxMeshCreation.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gStaticColliderMove("Static Collider.Move (Expensive delayed cost)", kProfilerPhysics, true);

// The receiver comes untyped, so it is cast back to Component first and then checked; a component
// of another type is ignored.
void OnDidDeleteMesh(void* receiver, int, MessageData&)
{
    if (MeshCollider* collider = dynamic_cast<MeshCollider*>(static_cast<Tovix::Component*>(receiver)))
        collider->DidDeleteMesh();
}
} // namespace

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_SmoothSphereCollisions(false)
    , m_Convex(false)
    , m_SharedMesh(false)
    , m_LastCreatedMeshID(0)
    , m_MeshNode(this)
{
}

MeshCollider::~MeshCollider()
{
    // The call is qualified because virtual dispatch in a destructor stops at this class, and the
    // base destructor can no longer reach this override, which unlinks the node and releases a
    // private mesh.
    MeshCollider::Cleanup();
}

void MeshCollider::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(MeshCollider), kDidDeleteMesh, &OnDidDeleteMesh, ClassID(Mesh));
}

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    // The two bools take a byte each, so the stream is aligned again before the mesh reference.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)
IMPLEMENT_CLASS_HAS_INIT(MeshCollider)

void MeshCollider::Reset()
{
    Super::Reset();
    // Takes over the mesh of a MeshFilter on the same object, but only when none is set yet, so a
    // mesh chosen earlier survives a reset.
    if (GetGameObjectPtr() != nullptr && m_Mesh.IsNull())
        if (MeshFilter* filter = GetGameObject().QueryComponent<MeshFilter>())
        {
            const PPtr<Mesh> previous = m_Mesh;
            m_Mesh = filter->GetSharedMesh();
            if (m_Mesh != previous && IsActiveAndEnabled())
                Create(nullptr);
        }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

void MeshCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loading writes the fields directly, past the setters, so the live shape is compared with
    // them here and rebuilt where they differ. Create may end without a shape, which is why
    // m_Shape is tested again. The closing SetSharedMesh does nothing if Create has just handled
    // the same mesh, since the ids then match.
    if (m_Shape != nullptr)
    {
        const bool shapeConvex = m_Shape->getType() == NX_SHAPE_CONVEX;
        if (shapeConvex != m_Convex)
            Create(nullptr);
        if (m_Shape != nullptr)
        {
            const bool shapeSmooth = (m_Shape->getMeshFlags() & NX_MESH_SMOOTH_SPHERE_COLLISIONS) != 0;
            if (shapeSmooth != m_SmoothSphereCollisions)
                Create(nullptr);
            SetSharedMesh(m_Mesh);
        }
    }
    Super::AwakeFromLoad(mode);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    if (mesh.GetInstanceID() == m_LastCreatedMeshID)
        return;
    m_Mesh = mesh;
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    // Convexity decides the kind of kit mesh, so an existing shape can't be adjusted and is
    // rebuilt. Without a shape the flag just waits for the next Create.
    m_Convex = convex;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::DidDeleteMesh()
{
    Cleanup();
}

void MeshCollider::Create(const Rigidbody* ignore)
{
    // Cleanup has to run before m_SharedMesh is set below, because it reads the old value to
    // decide whether the old kit mesh is released.
    if (m_Shape != nullptr)
        Cleanup();
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
    {
        m_LastCreatedMeshID = 0;
        return;
    }
    // Recorded before the tests for an empty mesh, so a mesh without vertices or primitives also
    // counts as handled and SetSharedMesh won't try it again.
    m_LastCreatedMeshID = mesh->GetInstanceID();
    if (mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return;
    Matrix4x4f scaleDelta;
    const int type = GetGameObject().GetTransform().CalculateTransformMatrixScaleDelta(scaleDelta);
    void* kitMesh = nullptr;
    // The shared kit mesh fits only an unscaled transform (type 0) and vertex data unchanged since
    // cooking. In other cases this collider cooks its own and must release it.
    if (type != 0 || mesh->GetCollisionMeshData().IsStale())
    {
        m_SharedMesh = false;
        kitMesh = CreateNxMeshFromTovixMesh(*mesh, m_Convex, scaleDelta, type);
    }
    else
    {
        m_SharedMesh = true;
        kitMesh = m_Convex ? static_cast<void*>(mesh->GetSharedNxConvexMesh()) : static_cast<void*>(mesh->GetSharedNxMesh());
    }
    if (kitMesh == nullptr)
        return;
    // The node may still be linked although there is no shape, for instance after a CreateShape
    // that failed, since Cleanup was then skipped above. It has to leave that list before it joins
    // another.
    m_MeshNode.RemoveFromList();
    mesh->GetObjectUsers().push_back(m_MeshNode);
    CreateShape(kitMesh, ignore);
    // A private copy that made no shape is nobody's.
    if (m_Shape == nullptr && !m_SharedMesh)
        ReleasePrivateMesh(kitMesh, m_Convex);
}

// kitMesh has to be of the kind m_Convex names, since the untyped pointer is cast on that flag
// alone. Create looks at m_Shape afterwards to learn whether a shape was made.
void MeshCollider::CreateShape(void* kitMesh, const Rigidbody* ignore)
{
    if (kitMesh == nullptr)
        return;
    NxShapeDesc desc(m_Convex ? NX_SHAPE_CONVEX : NX_SHAPE_MESH);
    if (m_Convex)
        desc.convexMesh = static_cast<NxConvexMesh*>(kitMesh);
    else
        desc.meshData = static_cast<NxTriangleMesh*>(kitMesh);
    if (m_SmoothSphereCollisions)
        desc.meshFlags |= NX_MESH_SMOOTH_SPHERE_COLLISIONS;
    FinalizeCreate(desc, true, ignore);
}

void* MeshCollider::ShapeKitMesh() const
{
    if (m_Shape == nullptr)
        return nullptr;
    // Asks the shape and not m_Convex, which a setter or a load may already have changed.
    if (m_Shape->getType() == NX_SHAPE_CONVEX)
        return m_Shape->getConvexMesh();
    return m_Shape->getTriangleMesh();
}

void MeshCollider::ReleasePrivateMesh(void* kitMesh, bool convex)
{
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr || kitMesh == nullptr)
        return;
    if (convex)
        sdk->releaseConvexMesh(*static_cast<NxConvexMesh*>(kitMesh));
    else
        sdk->releaseTriangleMesh(*static_cast<NxTriangleMesh*>(kitMesh));
}

void MeshCollider::Cleanup()
{
    // Unlinked even when there is no shape, because Create joins the mesh's users before it knows
    // whether a shape will result.
    m_MeshNode.RemoveFromList();
    if (m_Shape == nullptr)
        return;
    // The mesh and its kind are read while the shape still exists. After SetConvex(true) on a
    // triangle mesh shape, m_Convex is already true, but the shape still reports a triangle mesh,
    // so the old mesh goes to releaseTriangleMesh as it must.
    void* kitMesh = ShapeKitMesh();
    const bool convex = m_Shape->getType() == NX_SHAPE_CONVEX;
    Collider::Cleanup();
    // The shape went first: a released mesh goes with its last shape.
    if (!m_SharedMesh)
        ReleasePrivateMesh(kitMesh, convex);
}

void MeshCollider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    // A private copy is released only by Cleanup: it outlives its old shape.
    void* kitMesh = ShapeKitMesh();
    // Calls the base version on purpose: this class's Cleanup would release a private kit mesh
    // that the next line still needs. The node stays in the mesh's user list and m_SharedMesh
    // stays valid, and nothing is cooked again.
    Collider::Cleanup();
    CreateShape(kitMesh, nullptr);
}

void MeshCollider::ScaleChanged()
{
    Create(nullptr);
}

void MeshCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    // With no shape to move, an active collider tries to build one. Create reads the current scale
    // itself, so the steps below aren't needed.
    if (m_Shape == nullptr)
    {
        if (IsActiveAndEnabled())
            Create(nullptr);
        return;
    }
    if (Rigidbody* body = GetRigidbody())
    {
        Vector3f position;
        Quaternionf rotation;
        if (Collider::GetRelativeToParentPositionAndRotation(GetGameObject().GetTransform(), body->GetGameObject().GetTransform(), position,
                                                            rotation))
            m_Shape->setLocalPose(ToNx(position, rotation));
        // A collider on the body's own object keeps its place relative to the body when both move,
        // so the mass distribution is refreshed only for a collider on another object or when bit
        // 8 reports a scale change.
        if (body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & 8) != 0)
            RigidbodyMassDistributionChanged();
    }
    else
    {
        ProfilerScope sample(gStaticColliderMove);
        FetchPoseFromTransform();
    }
    // Scale is baked into the kit mesh, not the pose, so this bit forces a full rebuild.
    if (mask & 8)
        ScaleChanged();
}
