/*
 * Turns the stored cloth settings into a kit cloth and keeps that cloth in step with them. Create
 * builds it from the mesh and the fields and then fastens it to the listed colliders. The setters
 * store a value first and touch the kit only when a cloth exists; a new mesh, a new density or a
 * switch between tearable and not goes through Create again. The fixed step and the renderer's
 * refresh both look for tearing, which takes the pressure away until the next Create.
 */
#include "Runtime/Dynamics/Cloth.h"

#include "External/PhysicsKit/NxCloth.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/StoredValueRepair.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <bit>

namespace
{
const int kExecutionOrder = 0;
const float kWakeCounter = std::bit_cast<float>(0x3ECCCCCCu);

// A coefficient without an upper end of its own stops where the load repair
// stops it: the kit's products of it stay finite below.
float AtMostCoefficient(float value)
{
    return std::min(value, kMaxClothCoefficient);
}

unsigned AttachmentFlags(bool twoWay, bool tearable)
{
    // The two bits are independent: two-way without tearing gives the TWOWAY bit alone, and
    // neither gives 0, a plain one-way attachment.
    return (twoWay ? unsigned(NX_CLOTH_ATTACHMENT_TWOWAY) : 0u) | (tearable ? unsigned(NX_CLOTH_ATTACHMENT_TEARABLE) : 0u);
}
} // namespace

namespace Tovix
{
InteractiveCloth::InteractiveCloth(MemLabelId label, ObjectCreationMode mode)
    : Cloth(label, mode)
    , m_Friction(0.5f)
    , m_Density(1.0f)
    , m_Pressure(0.0f)
    , m_CollisionResponse(0.0f)
    , m_TearFactor(0.0f)
    , m_AttachmentTearFactor(0.5f)
    , m_AttachmentResponse(0.2f)
    , m_IsTeared(false)
{
}

InteractiveCloth::~InteractiveCloth() {}

template<class TransferFunction>
void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    // The names are the keys of the saved data, so renaming one loses the value stored under it.
    // m_IsTeared and m_CreatedMesh are left out because they describe the live cloth, and Create
    // sets them anew.
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}

IMPLEMENT_OBJECT_SERIALIZE(InteractiveCloth)

void InteractiveCloth::Reset()
{
    // The numbers below repeat the constructor's defaults and must change together with them. This
    // override leaves m_Mesh and the attachment list alone and sends nothing to the kit.
    Super::Reset();
    m_Friction = 0.5f;
    m_Density = 1.0f;
    m_Pressure = 0.0f;
    m_CollisionResponse = 0.0f;
    m_TearFactor = 0.0f;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
}

// The setters' ranges, which the kit also refuses a cloth outside of; NaN
// takes the default, a density of 0 or below too (no cloth can be made of
// it), and the coefficients without an upper end stop at
// kMaxClothCoefficient.
void InteractiveCloth::RepairStoredValues(StoredValueRepair& repair)
{
    Cloth::RepairStoredValues(repair);
    m_Friction = repair.Within(m_Friction, 0.5f, 0.0f, 1.0f);
    m_Density = repair.Positive(m_Density, 1.0f, kMaxPhysicsMass);
    m_Pressure = repair.Within(m_Pressure, 0.0f, 0.0f, kMaxClothCoefficient);
    m_CollisionResponse = repair.Within(m_CollisionResponse, 0.0f, 0.0f, kMaxClothCoefficient);
    m_TearFactor = repair.Within(m_TearFactor, 0.0f, 0.0f, kMaxClothCoefficient);
    m_AttachmentTearFactor = repair.Within(m_AttachmentTearFactor, 0.5f, 0.0f, kMaxClothCoefficient);
    m_AttachmentResponse = repair.Within(m_AttachmentResponse, 0.2f, 0.0f, 1.0f);
}

void InteractiveCloth::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kExecutionOrder);
}

void InteractiveCloth::RemoveFromManager()
{
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
}

void InteractiveCloth::Create()
{
    // The old cloth goes first, so each early return below leaves the component without one.
    // Callers therefore have to test m_Cloth again after Create.
    Cleanup();
    // Recorded before the null test and before anything can fail: it names the mesh last tried,
    // not the mesh of a working cloth. SetMesh and AwakeFromLoad compare against it.
    m_CreatedMesh = m_Mesh;
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
        return;
    // A rebuilt cloth starts whole, so pressure may act again.
    m_IsTeared = false;
    const bool tearable = m_TearFactor > 0.0f;
    if (!SetupMeshData(true, false, tearable ? 2 : 1))
        return;
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    NxClothDesc desc;
    SetupClothDesc(desc, true);
    // SetupClothDesc reports failure only through the descriptor: without a cloth mesh there is
    // nothing to create and nothing to release.
    if (desc.clothMesh == nullptr)
        return;
    desc.density = m_Density;
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    // The stored factor counts from 0 and the kit's from 1, so a stored 0.5 is sent as 1.5. A
    // stored 0 means the cloth cannot tear: the descriptor keeps its own value and the TEARABLE
    // flag stays off.
    if (tearable)
        desc.tearFactor = 1.0f + m_TearFactor;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1.0f;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    // The coefficient alone is not enough: pressure and two-way collision each need their flag,
    // which is set only for a value above 0.
    if (m_Pressure > 0.0f)
        desc.flags |= NX_CLF_PRESSURE;
    if (m_CollisionResponse > 0.0f)
        desc.flags |= NX_CLF_COLLISION_TWOWAY;
    if (tearable)
        desc.flags |= NX_CLF_TEARABLE;
    m_ClothScene = scene;
    m_Cloth = scene->createCloth(desc);
    if (m_Cloth == nullptr)
    {
        // The cloth mesh was made for this descriptor. With no cloth to hold it, it has to be
        // released here or it would stay in the kit.
        if (NxPhysicsSDK* sdk = GetDynamicsSDK())
            sdk->releaseClothMesh(*desc.clothMesh);
        return;
    }
    for (const ClothAttachment& attachment : m_AttachedColliders)
    {
        Collider* collider = attachment.m_Collider;
        if (collider == nullptr)
            continue;
        // The collider may not have built its shape yet, depending on the order of loading. An
        // inactive or disabled collider still has none after this call and is skipped.
        collider->CreateShapeIfNeeded();
        if (collider->GetShape() == nullptr)
            continue;
        m_Cloth->attachToShape(collider->GetShape(), AttachmentFlags(attachment.m_TwoWayInteraction, attachment.m_Tearable));
        m_NeedsWakeUp = true;
    }
}

void InteractiveCloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Without a cloth this override has nothing to update. With one, the fields have just been
    // overwritten by the load, so the kit is brought up to date before the base class runs.
    if (m_Cloth != nullptr)
    {
        // The test is repeated below because this Create may end without a cloth.
        if (m_Mesh != m_CreatedMesh)
            Create();
        // Push what was loaded: the kit's copies may differ from the fields.
        if (m_Cloth != nullptr)
        {
            m_Cloth->setFriction(m_Friction);
            // A pressure of 0 is not sent as a number; clearing the flag on the next line is what
            // switches it off. A torn cloth is treated the same way, whatever pressure was loaded.
            if (m_Pressure > 0.0f && !m_IsTeared)
                m_Cloth->setPressure(m_Pressure);
            SetKitFlag(NX_CLF_PRESSURE, m_Pressure > 0.0f && !m_IsTeared);
            if (m_CollisionResponse > 0.0f)
                m_Cloth->setCollisionResponseCoefficient(m_CollisionResponse);
            SetKitFlag(NX_CLF_COLLISION_TWOWAY, m_CollisionResponse > 0.0f);
            if (m_AttachmentTearFactor > 0.0f)
                m_Cloth->setAttachmentTearFactor(m_AttachmentTearFactor + 1.0f);
            m_Cloth->setAttachmentResponseCoefficient(m_AttachmentResponse);
            // Tearability and density are fixed when the cloth is made. If a factor of 0 is loaded
            // over a tearable cloth, the test reads false != true and the cloth is built again; a
            // change from 0.5 to 0.8 only sends 1.8.
            if ((m_TearFactor > 0.0f) != ((m_Cloth->getFlags() & NX_CLF_TEARABLE) != 0) || m_Cloth->getDensity() != m_Density)
                Create();
            else if (m_TearFactor > 0.0f)
                m_Cloth->setTearFactor(m_TearFactor + 1.0f);
        }
    }
    Super::AwakeFromLoad(mode);
}

void InteractiveCloth::SetMesh(PPtr<Mesh> mesh)
{
    // Compared with the mesh last tried, so setting the same mesh again does not restart the
    // simulation.
    if (mesh == m_CreatedMesh)
        return;
    m_Mesh = mesh;
    Create();
}

void InteractiveCloth::SetFriction(float value)
{
    if (StoreChanged(m_Friction, ZeroToOne(value)) && m_Cloth != nullptr)
        m_Cloth->setFriction(m_Friction);
}

void InteractiveCloth::SetDensity(float value)
{
    // A density of 0 would re-create a cloth the kit cannot make: after the
    // message the value stays.
    if (!(value > 0.0f))
    {
        // NaN lands here too: every comparison with NaN is false, and the negation turns that into
        // true. A plain value <= 0 test would let it through.
        ErrorString("value must be greater than 0");
        return;
    }
    // The kit's own density is checked as well, so a rebuild, which puts the cloth back to its
    // starting shape, happens only when the live cloth really differs.
    if (StoreChanged(m_Density, value) && m_Cloth != nullptr && m_Cloth->getDensity() != m_Density)
        Create();
}

void InteractiveCloth::SetPressure(float value)
{
    // A torn cloth holds no pressure.
    if (StoreChanged(m_Pressure, AtMostCoefficient(AtLeastZero(value))))
        SendOrSwitchOff(m_IsTeared ? 0.0f : m_Pressure, NX_CLF_PRESSURE, &NxCloth::setPressure);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    if (StoreChanged(m_CollisionResponse, AtMostCoefficient(AtLeastZero(value))))
        SendOrSwitchOff(m_CollisionResponse, NX_CLF_COLLISION_TWOWAY, &NxCloth::setCollisionResponseCoefficient);
}

void InteractiveCloth::SetTearFactor(float value)
{
    value = AtMostCoefficient(AtLeastZero(value));
    if (!StoreChanged(m_TearFactor, value) || m_Cloth == nullptr)
        return;
    // Going from 0 to 0.5 on a cloth made without the flag gives true != false and rebuilds it.
    // Going from 0.5 to 0.8 keeps the cloth and sends 1.8.
    if ((value > 0.0f) != ((m_Cloth->getFlags() & NX_CLF_TEARABLE) != 0))
        Create();
    else if (m_TearFactor > 0.0f)
        m_Cloth->setTearFactor(value + 1.0f);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    value = AtMostCoefficient(AtLeastZero(value));
    if (StoreChanged(m_AttachmentTearFactor, value) && m_Cloth != nullptr && value > 0.0f)
        m_Cloth->setAttachmentTearFactor(value + 1.0f);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    value = ZeroToOne(value);
    if (StoreChanged(m_AttachmentResponse, value) && m_Cloth != nullptr)
        m_Cloth->setAttachmentResponseCoefficient(value);
}

// Fastens the live cloth only. m_AttachedColliders is not changed, so the next Create, for example
// after a density change, does not bring this attachment back.
void InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWay)
{
    if (m_Cloth == nullptr || collider == nullptr)
        return;
    collider->CreateShapeIfNeeded();
    if (collider->GetShape() == nullptr)
        return;
    m_Cloth->attachToShape(collider->GetShape(), AttachmentFlags(twoWay, tearable));
    m_NeedsWakeUp = true;
}

// Frees the live cloth only: a collider that is still in m_AttachedColliders is fastened again by
// the next Create. Nothing is done for a collider without a shape or on an inactive object.
void InteractiveCloth::DetachFromCollider(Collider* collider)
{
    if (m_Cloth == nullptr || collider == nullptr || collider->GetShape() == nullptr)
        return;
    Tovix::GameObject* go = collider->GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    m_Cloth->detachFromShape(collider->GetShape());
    m_NeedsWakeUp = true;
}

void InteractiveCloth::AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int forceMode)
{
    if (m_Cloth == nullptr)
        return;
    // A sleeping cloth would not respond to the force, so it is woken first. A paused one is left
    // asleep, though the force is still handed over.
    if (!m_IsPaused)
        m_Cloth->wakeUp(kWakeCounter);
    m_Cloth->addDirectedForceAtPos(NxVec3{position.x, position.y, position.z}, NxVec3{force.x, force.y, force.z}, radius,
                                   NxForceMode(forceMode));
}

// Tearing splits vertices, so the simulated count rises above the count the cloth was built with:
// 103 simulated against 100 built means torn. The result is kept in m_IsTeared, since the renderer
// sets the simulated count back to 0 after each refresh.
void InteractiveCloth::CheckTearing()
{
    if (m_Cloth == nullptr || m_SimulatedVertexCount <= m_NumVertices)
        return;
    m_IsTeared = true;
    SetKitFlag(NX_CLF_PRESSURE, false);
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    CheckTearing();
}

void InteractiveCloth::ProcessMeshForRenderer()
{
    // Has to come before the renderer clears the simulated count, which it does right after this
    // call; afterwards this step's tear could no longer be seen.
    CheckTearing();
    Super::ProcessMeshForRenderer();
}

void InteractiveCloth::PauseSimulation()
{
    Super::PauseSimulation();
    // The flags are read, changed and written back, so pressure, tearing and the other bits
    // survive a pause.
    if (m_Cloth != nullptr)
        m_Cloth->setFlags(m_Cloth->getFlags() | NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION);
}

void InteractiveCloth::ResumeSimulation()
{
    Super::ResumeSimulation();
    // Clears exactly the two bits PauseSimulation sets. A bit added there must be added here too,
    // or the cloth would keep it after resuming.
    if (m_Cloth != nullptr)
        m_Cloth->setFlags(m_Cloth->getFlags() & ~unsigned(NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION));
}
} // namespace Tovix

using Tovix::InteractiveCloth;
IMPLEMENT_CLASS(InteractiveCloth)
