/*
 * Ties a collider component to one kit shape, from creation through moves to release. A shape goes
 * onto the actor of the nearest active rigidbody at or above its object, or, if there is none,
 * onto an actor made for it alone. The actor's userData tells the two cases apart: it holds the
 * rigidbody or is null, and cleanup, posing and mass updates all branch on it. Create leads to
 * FinalizeCreate, which fills in the shared part of the descriptor and makes the shape. Code here
 * must expect a null m_Shape, as inactive, disabled and failed colliders have none.
 */
#include "Runtime/Dynamics/Collider.h"

#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Geometry/Ray.h"
#include <cfloat>
#include <limits>

#include "External/PhysicsKit/NxMeshes.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/ColliderProfilerSamples.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsUtility.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <limits>

namespace
{
// The receiver arrives as a void pointer, so it is first cast to the type it was passed as, a
// Component; casting it straight to Collider would skip the adjustment between the two.
Collider* AsCollider(void* receiver)
{
    // Handlers are dispatched by class ID: the cast checks the receiver is a Collider.
    return dynamic_cast<Collider*>(static_cast<Tovix::Component*>(receiver));
}

void OnLayerChanged(void* receiver, int, MessageData&)
{
    if (Collider* collider = AsCollider(receiver))
        collider->SetupLayer();
}

void OnForceRecreateCollider(void* receiver, int, MessageData&)
{
    if (Collider* collider = AsCollider(receiver))
        collider->CreateWithoutIgnoreAttach();
}

void OnTransformChanged(void* receiver, int, MessageData& data)
{
    // The message carries the mask of what changed in the transform, which TransformChanged
    // filters.
    if (Collider* collider = AsCollider(receiver))
        collider->TransformChanged(data.GetData<int>());
}
} // namespace

// Group 0 is where shape creation on bodies has always been filed.
ProfilerInformation gDynamicColliderCreate("Dynamic Collider.Create", 0);
ProfilerInformation gStaticColliderCreate("Static Collider.Create (Expensive delayed cost)", kProfilerPhysics, true);
ProfilerInformation gStaticColliderMove("Static Collider.Move (Expensive delayed cost)", kProfilerPhysics, true);
ProfilerInformation gStaticColliderModify("Static Collider.Modify (Expensive delayed cost)", kProfilerPhysics, true);

Collider::Collider(MemLabelId label, ObjectCreationMode mode)
    : Tovix::Component(label, mode)
    , m_Shape(nullptr)
    , m_IsTrigger(false)
    , m_Enabled(true)
{
}

Collider::~Collider()
{
    // The shape's userData points back at this object, so the shape must not outlive it. The call
    // is qualified because the derived part is already destroyed here.
    Collider::Cleanup();
}

void Collider::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(Collider), kLayerChanged, &OnLayerChanged, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(Collider), kForceRecreateCollider, &OnForceRecreateCollider, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(Collider), kTransformChanged, &OnTransformChanged, kIntParameter);
}

IMPLEMENT_OBJECT_SERIALIZE(Collider)
IMPLEMENT_ABSTRACT_CLASS_FULL(Collider, &Collider::InitializeClass, nullptr, &Collider::CleanupClass)

bool Collider::IsActiveAndEnabled() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive() && m_Enabled;
}

bool Collider::IsStatic() const
{
    // The actor of a rigidbody carries that body in userData; one made for a lone collider carries
    // null. Without a shape the answer is false, so this also guards the use of m_Shape in
    // callers.
    return m_Shape != nullptr && m_Shape->getActor().userData == nullptr;
}

// ---- Object callbacks --------------------------------------------------------

void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsActiveAndEnabled())
    {
        // A live shape may hold older values than the fields just loaded, so they are sent again.
        // A new shape takes them from its descriptor instead.
        if (m_Shape != nullptr)
        {
            // SetMaterial reports an error on a collider type without material support, so such a
            // type is not asked.
            if (SupportsMaterial())
                SetMaterial(m_Material);
            SetIsTrigger(m_IsTrigger);
        }
        CreateShapeIfNeeded();
    }
    else
        Cleanup();
}

void Collider::Deactivate(DeactivateOperation operation)
{
    // Released before the base class deactivates, while the game object can still be reached.
    Cleanup();
    Super::Deactivate(operation);
}

void Collider::SupportedMessagesDidChange(int mask)
{
    // Only an actor of the collider's own is regrouped. On a rigidbody the actor is shared with
    // other shapes and its group is not this collider's to set.
    if (IsStatic())
        m_Shape->getActor().setGroup(NxActorGroup(ReportGroupForMessages(mask)));
}

// ---- Properties --------------------------------------------------------------

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Stored before the two calls below: CreateShapeIfNeeded reads it, so disabling ends with no
    // shape and enabling builds one.
    m_Enabled = enabled;
    Cleanup();
    CreateShapeIfNeeded();
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    m_Shape->setFlag(NX_TRIGGER_ENABLE, trigger);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager, raycasts are taken to hit triggers, so the shape stays visible to them.
    const bool raycastsHitTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
    // Written on each change so that it is also taken back: a trigger with the setting off gives
    // true, and the same collider made solid again gives false.
    m_Shape->setFlag(NX_SF_DISABLE_RAYCASTING, trigger && !raycastsHitTriggers);
    // FinalizeCreate leaves triggers out of its mass update, so switching between solid and
    // trigger means the body's mass has to be spread anew.
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        ErrorString((std::string("Setting the Material property is not supported for Colliders of type ") + GetClassName() + ".").c_str());
    m_Material = material;
    if (m_Shape != nullptr)
        m_Shape->setMaterial(NxMaterialIndex(GetMaterialIndex()));
}

int Collider::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_Material;
    // Index 0 stands in for no material and for a material that has no index yet, shown by a
    // negative number.
    return material != nullptr && material->GetMaterialIndex() >= 0 ? material->GetMaterialIndex() : 0;
}

Rigidbody* Collider::GetRigidbody() const
{
    // Read from the actor the shape really sits on, not from the hierarchy. After a change of
    // parent this is still the old body until the shape is made again, and TransformChanged relies
    // on that difference.
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->getActor().userData) : nullptr;
}

AABB Collider::GetBounds()
{
    // Without a shape the bounds shrink to the object's position with no size.
    if (m_Shape == nullptr)
        return AABB(GetGameObject().GetTransform().GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    NxBounds3 bounds;
    m_Shape->getWorldBounds(bounds);
    const Vector3f min = FromNx(bounds.min), max = FromNx(bounds.max);
    // The box is kept as centre and half size: min (1, 0, 0) and max (3, 4, 6) give centre (2, 2,
    // 3) and extents (1, 2, 3).
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

void Collider::ClosestPointOnBounds(const Vector3f& position, Vector3f& closest, float& sqrDistance)
{
    sqrDistance = std::numeric_limits<float>::infinity();
    if (m_Shape == nullptr)
    {
        closest = GetGameObject().GetTransform().GetPosition();
        const Vector3f d = position - closest;
        // Left squared, with no root taken: an offset of (3, 4, 0) gives 25.
        sqrDistance = d.x * d.x + d.y * d.y + d.z * d.z;
        return;
    }
    CalculateClosestPoint(position, GetBounds(), closest, sqrDistance);
}

// ---- Shape life --------------------------------------------------------------

void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    if (GetDynamicsSDK() == nullptr)
    {
        m_Shape = nullptr; // the kit is gone, and its shapes with it
        return;
    }
    // Both are fetched now, since the shape cannot be asked once it is released.
    NxCCDSkeleton* skeleton = m_Shape->getCCDSkeleton();
    NxActor& actor = m_Shape->getActor();
    // On a rigidbody only this shape goes, because the actor also carries the body and perhaps
    // other shapes. A lone collider's actor has no other use, so it is released whole and takes
    // the shape with it.
    if (actor.userData != nullptr)
        actor.releaseShape(*m_Shape);
    else
        actor.getScene().releaseActor(actor);
    // Comes after the shape, which refers to the skeleton for as long as it lives. Releasing the
    // shape does not free it.
    if (skeleton != nullptr && GetDynamicsSDK() != nullptr)
        GetDynamicsSDK()->releaseCCDSkeleton(*skeleton);
    m_Shape = nullptr;
}

void Collider::ReCreate()
{
    // Replaces an existing shape only; a collider without one stays without. CreateShapeIfNeeded
    // is the opposite case, and RecreateCollider creates whether or not a shape exists.
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::CreateShapeIfNeeded()
{
    if (m_Shape == nullptr && IsActiveAndEnabled())
        Create(nullptr);
}

// The ignored body is passed down to the search for an attachment, so a collider can be moved off
// a body that is still present on its object.
void Collider::RecreateCollider(const Rigidbody* ignore)
{
    if (IsActiveAndEnabled())
        Create(ignore);
}

void Collider::CreateWithoutIgnoreAttach()
{
    if (IsActiveAndEnabled())
        Create(nullptr);
}

Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* ignore)
{
    // Shared by both searches below. A body that is ignored or on an inactive object does not end
    // the search; the walk goes on to the next parent.
    auto qualifies = [ignore](Tovix::GameObject& go) -> Rigidbody* {
        Rigidbody* body = go.QueryComponent<Rigidbody>();
        if (body != nullptr && body != ignore && go.IsActive())
            return body;
        return nullptr;
    };
    if (Rigidbody* own = qualifies(GetGameObject()))
        return own;
    // The nearest match wins. For a collider on a hand with an inactive body on the arm and an
    // active one on the torso, the torso's is returned. Null means the collider becomes static.
    for (Transform* t = GetGameObject().GetTransform().GetParent(); t != nullptr; t = t->GetParent())
        if (Rigidbody* body = qualifies(t->GetGameObject()))
            return body;
    return nullptr;
}

void Collider::SetupLayer()
{
    if (m_Shape != nullptr)
        m_Shape->setGroup(NxCollisionGroup(GetGameObject().GetLayer()));
}

void Collider::RigidbodyMassDistributionChanged()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

NxCCDSkeleton* Collider::CreateCCDSkeleton(float)
{
    // No skeleton by default; a shape type that supports continuous collision has to supply its
    // own.
    return nullptr;
}

void Collider::UpdateCCDSkeleton()
{
    Rigidbody* body = GetRigidbody();
    // This also covers a missing shape, since GetRigidbody returns null without one; m_Shape can
    // be used below. Mode 0 needs no skeleton.
    if (body == nullptr || body->GetCollisionDetectionMode() == 0)
        return;
    // The new skeleton is set before the old one is released, so the shape does not refer to a
    // freed one in between.
    NxCCDSkeleton* old = m_Shape->getCCDSkeleton();
    m_Shape->setCCDSkeleton(CreateCCDSkeleton(0.5f));
    if (old != nullptr && GetDynamicsSDK() != nullptr)
        GetDynamicsSDK()->releaseCCDSkeleton(*old);
}

// Adds what the shape types have in common to a descriptor whose geometry is already filled in,
// then creates the shape. It overwrites m_Shape, so an earlier shape must be gone by then. On
// failure it reports or returns quietly, and the collider has no new shape.
void Collider::FinalizeCreate(NxShapeDesc& desc, bool assignMaterial, const Rigidbody* ignore)
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_IsTrigger)
    {
        desc.shapeFlags |= NX_TRIGGER_ENABLE;
        if (manager != nullptr && !manager->GetRaycastsHitTriggers())
            desc.shapeFlags |= NX_SF_DISABLE_RAYCASTING;
    }
    Rigidbody* body = FindNewAttachedRigidbody(ignore);
    // Lets a kit shape found by a query or a contact be traced back to its collider.
    desc.userData = this;
    if (assignMaterial)
        desc.materialIndex = NxMaterialIndex(GetMaterialIndex());
    desc.group = NxCollisionGroup(GetGameObject().GetLayer());
    // Checked before the skeleton and the body's actor are made, so bad geometry leaves nothing to
    // undo.
    if (!desc.isValid())
    {
        ErrorStringObject("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.",
                          GetInstanceID());
        return;
    }

    if (body != nullptr)
    {
        ProfilerScope sample(gDynamicColliderCreate);
        if (body->GetCollisionDetectionMode() != 0)
        {
            // Mode 2 adds continuous collision against other moving shapes; any other mode but 0
            // gets the skeleton alone.
            if (body->GetCollisionDetectionMode() == 2)
                desc.shapeFlags |= NX_SF_DYNAMIC_DYNAMIC_CCD;
            desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
        }
        // The body may not have an actor yet, for example when its collider wakes first, so it is
        // asked to make one before GetActor.
        body->Create(true);
        NxActor* actor = body->GetActor();
        if (actor == nullptr)
        {
            ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                              GetInstanceID());
            return;
        }
        Vector3f position;
        Quaternionf rotation;
        // The shape needs its pose relative to the body. If that is not finite no shape is made,
        // and the skeleton, which would then have no owner, is released in the other branch.
        if (GetRelativeToParentPositionAndRotation(GetGameObject().GetTransform(), body->GetGameObject().GetTransform(), position, rotation))
        {
            desc.localPose = ToNx(position, rotation);
            m_Shape = actor->createShape(desc);
        }
        else if (desc.ccdSkeleton != nullptr && GetDynamicsSDK() != nullptr)
            GetDynamicsSDK()->releaseCCDSkeleton(*desc.ccdSkeleton);
        // A density of 0 tells the kit to use the given total instead: the body keeps its mass,
        // and only the way it is spread follows the shapes. Triggers and RaycastCollider do not
        // take part, so adding one changes nothing.
        if (!m_IsTrigger && GetClassID() != ClassID(RaycastCollider))
            actor->updateMassFromShapes(0.0f, body->GetMass(), &ShapeCountsForMass);
        return;
    }

    ProfilerScope sample(gStaticColliderCreate);
    // No body description is set, which makes the actor static, and userData is left unset, which
    // is how IsStatic recognises it.
    NxActorDesc actorDesc;
    actorDesc.shapes.push_back(&desc);
    NxActor* actor = scene->createActor(actorDesc);
    if (actor == nullptr)
    {
        ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", GetInstanceID());
        return;
    }
    // The descriptor listed a single shape, so it is the first. The two calls below need m_Shape
    // and do nothing without it.
    m_Shape = actor->getShapes()[0];
    // No pose was put in the actor descriptor, so the shape is placed only now.
    FetchPoseFromTransform();
    SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
}

// ---- Poses -------------------------------------------------------------------

bool Collider::RelativePoseToBody(Transform& body, const Vector3f& worldPosition, const Quaternionf& worldRotation, Vector3f& position,
                         Quaternionf& rotation)
{
    // The conjugate is the inverse only for a rotation of length 1, hence the normalising. For a
    // body at (10, 0, 0) turned 180 degrees about y, a point at (10, 0, 5) has the offset (0, 0,
    // 5) and becomes (0, 0, -5) in the body's space.
    const Quaternionf inverse = Conjugate(Normalize(body.GetRotation()));
    position = inverse * (worldPosition - body.GetPosition());
    rotation = inverse * worldRotation;
    // The outputs are already written at this point, so a caller may use them only after true.
    if (!IsFinite(position) || !IsFinite(rotation))
    {
        ErrorString("Invalid parameter because it was infinity or nan.");
        return false;
    }
    return true;
}

bool Collider::GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Vector3f& position, Quaternionf& rotation)
{
    // The same object gives the exact identity, free of the rounding that multiplying a rotation
    // by its inverse would leave.
    if (&own == &body)
    {
        position = Vector3f(0.0f, 0.0f, 0.0f);
        rotation = Quaternionf();
        return true;
    }
    return RelativePoseToBody(body, own.GetPosition(), own.GetRotation(), position, rotation);
}

bool Collider::GetRelativeToParentPositionAndRotationUtility(Transform& own, Transform& body, const Vector3f& center, Vector3f& position,
                                                             Quaternionf& rotation)
{
    // The centre is given in the collider's own space and goes through its full transform, so
    // scale moves it too.
    return RelativePoseToBody(body, own.TransformPoint(center), own.GetRotation(), position, rotation);
}

void Collider::FetchPoseFromTransform()
{
    if (m_Shape == nullptr)
        return;
    Transform& t = GetGameObject().GetTransform();
    m_Shape->setGlobalPose(ToNx(t.GetPosition(), t.GetRotation()));
}

void Collider::FetchPoseFromTransformUtility(const Vector3f& center)
{
    if (m_Shape == nullptr)
        return;
    Transform& t = GetGameObject().GetTransform();
    m_Shape->setGlobalPose(ToNx(t.TransformPoint(center), t.GetRotation()));
}

void Collider::TransformChanged(int mask)
{
    if (m_Shape == nullptr || (mask & 0x20) == 0)
        return;
    // The shape stays on its old actor when parents change. It is rebuilt only if the search now
    // finds a different body, null included: leaving the last parent with a body turns it static,
    // and coming under one attaches it.
    if (FindNewAttachedRigidbody(nullptr) != GetRigidbody())
        ReCreate();
}

void Collider::UpdateShapeAfterTransformChange(int mask)
{
    if (m_Shape == nullptr)
        return;
    if (Rigidbody* body = GetRigidbody())
    {
        Vector3f position;
        Quaternionf rotation;
        if (GetRelativeToParentPositionAndRotation(GetGameObject().GetTransform(), body->GetGameObject().GetTransform(), position, rotation))
            m_Shape->setLocalPose(ToNx(position, rotation));
        // A collider on the body's own object stays at the identity pose, so a plain move of the
        // body leaves the mass as it was. A collider on a child object, bit 8, which also triggers
        // ScaleChanged, or a change of the collider's own can shift it.
        if (body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & 8) != 0 || (mask & kColliderOwnChange) != 0)
            RigidbodyMassDistributionChanged();
    }
    else
    {
        ProfilerScope sample(gStaticColliderMove);
        FetchPoseFromTransform();
    }
    if (mask & 8)
        ScaleChanged();
}

// Does the same posing as UpdateShapeAfterTransformChange but does not ask for a new mass
// distribution; a caller whose change affects the mass has to see to that itself.
void Collider::PoseShapeOnItsBody(int mask)
{
    if (m_Shape == nullptr)
        return;
    if (Rigidbody* body = GetRigidbody())
    {
        Vector3f position;
        Quaternionf rotation;
        if (GetRelativeToParentPositionAndRotation(GetGameObject().GetTransform(), body->GetGameObject().GetTransform(), position, rotation))
            m_Shape->setLocalPose(ToNx(position, rotation));
    }
    else
    {
        ProfilerScope sample(gStaticColliderMove);
        FetchPoseFromTransform();
    }
    if (mask & 8)
        ScaleChanged();
}

// A script's Ray carries its direction as set: the kit measures along a unit
// one, so that distances and the limit are in world units.
bool Collider::Raycast(const Ray& ray, float distance, RaycastHit& hit)
{
    Vector3f unit;
    // A direction that cannot be made a unit vector counts as a miss. On each false return hit is
    // left as it was.
    if (m_Shape == nullptr || !UnitQueryDirection(ray.GetDirection(), unit))
        return false;
    NxRaycastHit nxHit;
    // With direction (0, 0, 2) and distance 10 the kit gets (0, 0, 1) and searches 10 units ahead,
    // not 20. Only this shape is tested, so other colliders in front do not block the ray.
    if (!m_Shape->raycast(NxRay{ToNx(ray.GetOrigin()), ToNx(unit)}, RayQueryDistance(distance), 0xFFFFFFFFu, nxHit, false))
        return false;
    NxToRaycastHit(nxHit, hit);
    return true;
}
