/*
 * Keeps one kit capsule controller in step with the component's stored sizes, its transform and
 * its collision settings. Create builds that controller from a descriptor; Move sweeps it, passes
 * the recorded contacts to scripts and writes the end position back to the transform. SimpleMove
 * and ApplyRootMotionBuiltin add gravity to m_VerticalSpeed and hand Move a displacement, and
 * m_LastCollisionFlags carries the ground state from one move to the next. The kit manager and the
 * contact list are shared by all controllers, so CreateControllerManager has to run before Create
 * can build anything.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsScripting.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/PrimitiveColliderUtility.h"
#include "Runtime/Dynamics/StoredValueRepair.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
const float kPi = 3.1415927f;

// The engine's side of the kit's controller hits: one list shared by every
// controller, taken out by each move before its messages go.
class ControllerHitReport : public NxUserControllerHitReport
{
public:
    NxControllerAction onShapeHit(const NxControllerShapeHit& hit) override
    {
        // userData is the component that Create put into the descriptor. Contacts are recorded
        // only if its game object handles the message, so a move nobody listens to leaves the list
        // empty.
        CharacterController* controller = hit.controller != nullptr ? static_cast<CharacterController*>(hit.controller->userData) : nullptr;
        if (controller == nullptr || controller->GetGameObjectPtr() == nullptr ||
            !controller->GetGameObject().WillHandleMessage(kControllerColliderHit))
            return NX_ACTION_NONE;
        RecordedControllerColliderHit record;
        record.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
        record.point = Vector3f(float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z));
        record.normal = FromNx(hit.worldNormal);
        record.moveDirection = FromNx(hit.dir);
        record.moveLength = hit.length;
        hits.push_back(record);
        return NX_ACTION_NONE;
    }
    // Contacts between two character capsules are not recorded, so scripts get no message for them
    // from here.
    NxControllerAction onControllerHit(const NxControllersHit&) override { return NX_ACTION_NONE; }
    virtual ~ControllerHitReport() {}

    std::vector<RecordedControllerColliderHit> hits;
};

ControllerHitReport gControllerHitReport;

// The holder of the one kit controller manager.
struct ControllerManagerHolder
{
    // The kit's memory for its controllers: straight on the C heap.
    class ControllerManagerAllocator : public NxUserAllocator
    {
    public:
        void* malloc(size_t size) override { return std::malloc(size); }
        void* realloc(void* memory, size_t size) override { return std::realloc(memory, size); }
        void free(void* memory) override { std::free(memory); }
        virtual ~ControllerManagerAllocator() {}
    };
    // The manager is created with this object's address, so both live in one holder and the
    // allocator has to outlast the manager.
    ControllerManagerAllocator allocator;
    NxControllerManager* manager = nullptr;
};

ControllerManagerHolder* gControllerManager = nullptr;

void OnAnimatorMoveBuiltin(void* receiver, int, MessageData& data)
{
    // The receiver arrives untyped: it is read as a Component first and then checked, so a
    // component of another class is ignored.
    if (CharacterController* controller = dynamic_cast<CharacterController*>(static_cast<Tovix::Component*>(receiver)))
        controller->ApplyRootMotionBuiltin(data.GetData<RootMotionData*>());
}

NxExtendedVec3 Extended(const Vector3f& v)
{
    return NxExtendedVec3{double(v.x), double(v.y), double(v.z)};
}

float DeltaTime()
{
    // Without a time manager no time passes: gravity adds nothing and Move leaves m_Velocity
    // alone.
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}
} // namespace

// The sizes start at zero; the usable defaults come from Reset or from loaded data. Zero collision
// flags mean "not grounded", so SimpleMove takes no horizontal speed until a move has touched
// ground.
CharacterController::CharacterController(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Controller(nullptr)
    , m_MinMoveDistance(0.0f)
    , m_SkinWidth(0.0f)
    , m_SlopeLimit(0.0f)
    , m_StepOffset(0.0f)
    , m_Height(0.0f)
    , m_Radius(0.0f)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_DetectCollisions(true)
    , m_VerticalSpeed(0.0f)
    , m_Velocity(0.0f, 0.0f, 0.0f)
    , m_LastSimpleVelocity(0.0f, 0.0f, 0.0f)
    , m_LastCollisionFlags(0)
{
}

CharacterController::~CharacterController()
{
    // The kit controller holds a pointer to this object in its userData, so it must be released
    // before the object goes.
    CharacterController::Cleanup();
}

void CharacterController::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(CharacterController), kAnimatorMoveBuiltin, &OnAnimatorMoveBuiltin,
                                              kAnimatorMoveParameter);
}

void CharacterController::CreateControllerManager()
{
    // A second call keeps the existing manager, since live controllers belong to it.
    if (gControllerManager != nullptr)
        return;
    gControllerManager = new ControllerManagerHolder();
    gControllerManager->manager = NxCreateControllerManager(&gControllerManager->allocator);
}

void CharacterController::CleanupControllerManager()
{
    if (gControllerManager == nullptr)
        return;
    // The manager goes first because it still uses the allocator inside the holder. The null
    // pointer afterwards tells Create and Cleanup that there is no manager to call.
    NxReleaseControllerManager(gControllerManager->manager);
    delete gControllerManager;
    gControllerManager = nullptr;
}

// The collider's own stored fields are not part of this class's form.
template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    Tovix::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit");
    transfer.Transfer(m_StepOffset, "m_StepOffset");
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
    // Version 1 data could hold steeper limits: a stored 90 is read as 45, while 30 stays 30. Only
    // the safe binary reader compares versions; for the other transfers this branch is not even
    // compiled.
    if constexpr (TransferFunction::IsSafeBinaryRead())
        if (transfer.IsOldVersion(1))
            m_SlopeLimit = std::min(m_SlopeLimit, 45.0f);
}

IMPLEMENT_OBJECT_SERIALIZE(CharacterController)
IMPLEMENT_CLASS_HAS_INIT(CharacterController)

void CharacterController::Reset()
{
    // Only the stored fields change here. A live kit controller keeps its sizes until PushExtents
    // or Create runs.
    m_MinMoveDistance = 0.0f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

// Stored sizes, offsets and the centre reach the kit controller and the
// bounds: NaN takes the default, an infinite or huge value the collider
// extent (a huge radius turned the controller's contacts to NaN). An
// infinite slope limit has no angle to clamp to and takes the default too.
void CharacterController::CheckConsistency()
{
    Super::CheckConsistency();
    StoredValueRepair repair;
    // The ranges reach below zero, so a negative value of ordinary size passes unchanged;
    // GetGlobalExtents later takes the magnitude of the height.
    m_Height = repair.Within(m_Height, 2.0f, -kMaxColliderExtent, kMaxColliderExtent);
    m_Radius = repair.Within(m_Radius, 0.3f, -kMaxColliderExtent, kMaxColliderExtent);
    m_SlopeLimit = repair.Finite(m_SlopeLimit, 45.0f);
    m_StepOffset = repair.Within(m_StepOffset, 0.3f, -kMaxColliderExtent, kMaxColliderExtent);
    m_SkinWidth = repair.Within(m_SkinWidth, 0.08f, -kMaxColliderExtent, kMaxColliderExtent);
    m_MinMoveDistance = repair.Within(m_MinMoveDistance, 0.0f, -kMaxColliderExtent, kMaxColliderExtent);
    m_Center = repair.Within(m_Center, Vector3f(0.0f, 0.0f, 0.0f), kMaxColliderExtent);
    repair.WarnIfRepaired(*this, "CharacterController");
}

void CharacterController::SmartReset()
{
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // Both sizes are measured from the local origin to the far positive side of the bounds,
        // not from the bounds' own centre. Bounds with centre y 0.5 and extent y 0.5 end at 1,
        // which gives a height of 2.
        m_Radius = std::max(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.z + bounds.m_Extent.z);
        m_Height = 2.0f * (bounds.m_Center.y + bounds.m_Extent.y);
    }
    else
    {
        m_Radius = 0.5f;
        m_Height = 2.0f;
    }
    PushExtents();
}

void CharacterController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Only an active object gets a kit controller. Create replaces an existing one, so repeated
    // awakes do not pile up controllers.
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        Create(nullptr);
    Collider::AwakeFromLoad(mode);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    // Stays false for either argument, so the rest of the engine never sees this collider as a
    // trigger.
    m_IsTrigger = false;
}

void CharacterController::GetGlobalExtents(float& radius, float& height) const
{
    // The stored height includes both caps, but the kit wants the cylinder between them, hence the
    // two radii taken off. Radius 0.3 and height 2 at scale (2, 1, 1) give r = 0.6 and a cylinder
    // of 2 - 1.2 = 0.8, as long as no bound cuts in.
    const Vector3f s = GetGameObject().GetTransform().GetWorldScaleLossy();
    // The minimum first: std::max keeps a NaN in its first place.
    const float r = BoundColliderOffset(std::max(std::fabs(s.z), std::fabs(s.x)) * m_Radius);
    const float h = BoundColliderExtent(std::fabs(m_Height * s.y));
    radius = BoundColliderExtent(r);
    height = BoundColliderExtent(h - 2.0f * r);
}

Vector3f CharacterController::GetWorldCenterPosition() const
{
    return GetGameObject().GetTransform().TransformPoint(m_Center);
}

AABB CharacterController::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    // The capsule stands along world y whatever the transform's rotation, so the box follows
    // directly from its sizes: r = 0.6 and h = 0.8 give a half height of 0.4 + 0.6 = 1.
    const Vector3f c = GetWorldCenterPosition();
    float r, h;
    GetGlobalExtents(r, h);
    return AABB(c, Vector3f(r, 0.5f * h + r, r));
}

// Builds the kit controller afresh from the current fields, releasing the previous one. Setters
// whose value goes in only through the descriptor call this again. The rigid body argument is not
// used.
void CharacterController::Create(const Rigidbody*)
{
    if (gControllerManager == nullptr || GetDynamicsScene() == nullptr)
        return;
    NxCapsuleControllerDesc desc;
    desc.position = Extended(GetWorldCenterPosition());
    desc.upDirection = NX_Y;
    // The kit takes the cosine of the steepest slope: 45 degrees becomes about 0.707. Past 90
    // degrees the cosine turns negative, so 120 gives -0.5 and is raised to 0, the same as a
    // vertical limit.
    desc.slopeLimit = std::max(0.0f, std::cos(m_SlopeLimit / 360.0f * 2.0f * kPi));
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &gControllerHitReport;
    desc.interactionFlag = NXIF_INTERACTION_USE_FILTER;
    desc.userData = this;
    GetGlobalExtents(desc.radius, desc.height);
    desc.climbingMode = CLIMB_CONSTRAINED;
    // The shape belongs to the old controller, so both pointers are cleared together. If creation
    // then fails, the component is left without a controller, and Move and the setters treat that
    // as a normal state.
    if (m_Controller != nullptr)
        gControllerManager->manager->releaseController(*m_Controller);
    m_Controller = nullptr;
    m_Shape = nullptr;
    m_Controller = gControllerManager->manager->createController(GetDynamicsScene(), desc);
    if (m_Controller == nullptr)
    {
        ErrorStringObject("This character controller has some illegal parameters.", GetInstanceID());
        return;
    }
    NxActor* actor = m_Controller->getActor();
    // The controller's capsule is the first shape of its actor. Its userData leads from a kit
    // contact back to this collider, and its group is the layer used for collision filtering.
    m_Shape = actor->getShapes()[0];
    m_Shape->userData = this;
    m_Shape->setGroup(NxCollisionGroup(GetGameObject().GetLayer()));
    // A new kit controller knows nothing of an earlier SetDetectCollisions, so the kept choice is
    // applied again.
    m_Controller->setCollision(m_DetectCollisions);
}

void CharacterController::Cleanup()
{
    // If the manager is already gone it has taken its controllers along, so only the pointers are
    // dropped. Calling this twice is harmless, as the second call finds null.
    if (m_Controller != nullptr && gControllerManager != nullptr)
        gControllerManager->manager->releaseController(*m_Controller);
    m_Controller = nullptr;
    m_Shape = nullptr;
}

void CharacterController::PushExtents()
{
    // Resizes the live controller in place, without the rebuild that Create does. With no
    // controller nothing is lost: Create reads the same fields later.
    if (m_Controller == nullptr)
        return;
    float r, h;
    GetGlobalExtents(r, h);
    m_Controller->setRadius(r);
    m_Controller->setHeight(h);
}

void CharacterController::ScaleChanged()
{
    PushExtents();
}

void CharacterController::TransformChanged(int mask)
{
    if (m_Controller == nullptr)
        return;
    // Bit 8 of the mask resizes the capsule and bit 1 moves it; other bits, such as a pure
    // rotation, need nothing because the capsule stays upright.
    if (mask & 8)
        PushExtents();
    if (mask & 1)
    {
        m_Controller->setPosition(Extended(GetWorldCenterPosition()));
        // A position set from outside is a teleport, so the falling speed gathered so far is
        // dropped. Move must keep its own position change away from here, or gravity would never
        // build up.
        m_VerticalSpeed = 0.0f;
    }
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    PushExtents();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    PushExtents();
}

void CharacterController::SetSlopeLimit(float degrees)
{
    // The slope limit is handed over as a cosine in the descriptor, so a live controller is
    // rebuilt. Without one the value simply waits for Create.
    m_SlopeLimit = degrees;
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetCenter(const Vector3f& center)
{
    // The kit knows only the world position of the centre; rebuilding recomputes it from the new
    // offset.
    m_Center = center;
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetStepOffset(float offset)
{
    m_StepOffset = offset;
    if (m_Controller != nullptr)
        m_Controller->setStepOffset(offset);
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (m_Controller != nullptr)
        m_Controller->setCollision(detect);
}

unsigned CharacterController::Move(const Vector3f& given)
{
    if (m_Controller == nullptr)
        return 0;
    // What the Move call takes from scripts, also for the speeds of a long
    // frame and root motion: the kit's sweep and the velocity stay finite.
    const Vector3f displacement(ClampOr(given.x, 0.0f, -kMaxColliderExtent, kMaxColliderExtent),
                                ClampOr(given.y, 0.0f, -kMaxColliderExtent, kMaxColliderExtent),
                                ClampOr(given.z, 0.0f, -kMaxColliderExtent, kMaxColliderExtent));
    // Taken before the sweep, as the reference for m_Velocity.
    const NxExtendedVec3 start = m_Controller->getDebugPosition();
    // The kit caches the geometry around the controller and does not notice changes to it by
    // itself, so each move has it look at the scene afresh.
    m_Controller->reportSceneChanged();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const int layer = GetGameObject().GetLayer();
    // The row of the layer matrix for this object's layer is the set of groups the sweep may hit.
    // Without a physics manager it collides with all of them.
    const unsigned groups = manager != nullptr ? manager->GetLayerCollisionMatrix()[size_t(layer & 31)] : 0xFFFFFFFFu;
    unsigned flags = 0;
    m_Controller->move(ToNx(displacement), groups, m_MinMoveDistance, flags, 1.0f, nullptr);

    // Messages may move controllers again: they record into a fresh list.
    const bool disabled = GetDisableImmediateDestruction();
    // Scripts run inside the loop below and may destroy this very object; with immediate
    // destruction off, it stays valid until Move returns. The previous setting is restored on both
    // ways out, so a nested move does not switch it back on for the outer one.
    SetDisableImmediateDestruction(true);
    std::vector<RecordedControllerColliderHit> hits;
    // The swap empties the shared list before any message goes out. A nested move then appends
    // there and cannot disturb the vector being walked here.
    hits.swap(gControllerHitReport.hits);
    for (const RecordedControllerColliderHit& hit : hits)
    {
        MessageData data;
        ScriptingObjectPtr object = ConvertControllerHitToMono(*this, hit);
        data.SetData(object, kScriptObjectParameter);
        data.scriptData = object;
        SendMessageAny(kControllerColliderHit, data);
        // Flags, velocity and transform are left as they were, since there is no kit controller to
        // read an end position from.
        if (m_Controller == nullptr)
        {
            // A script disabled or destroyed the controller: the move ends here.
            SetDisableImmediateDestruction(disabled);
            return flags;
        }
    }
    SetDisableImmediateDestruction(disabled);

    // Stored only after the messages, so a script asking IsGrounded inside its handler gets the
    // result of the previous completed move.
    m_LastCollisionFlags = flags;
    // Landing ends the fall, so speed does not pile up while standing. An upward speed is kept
    // even if the ground was touched.
    if ((flags & 4) != 0 && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    // Read after the messages, so movement caused by a script's nested move is included.
    const NxExtendedVec3 end = m_Controller->getFilteredPosition();
    const Vector3f endPosition(float(end.x), float(end.y), float(end.z));
    const Vector3f startPosition(float(start.x), float(start.y), float(start.z));
    // With no time passed the velocity stays what it was (not infinite).
    if (DeltaTime() > 0.0f)
        m_Velocity = (endPosition - startPosition) * GetTimeManager().GetInvDeltaTime();

    // Writing the transform would call TransformChanged, which would set the kit position again
    // and zero m_VerticalSpeed. The message is muted for the whole class, so it has to be switched
    // on again straight after the write.
    MessageHandler* handler = Tovix::GameObject::GetMessageHandlerPtr();
    if (handler != nullptr)
        handler->SetMessageHandled(ClassID(CharacterController), kTransformChanged.messageID, false);
    // The kit reports the capsule's centre; the transform is placed so that m_Center lands on that
    // point.
    GetGameObject().GetTransform().SetPositionWithLocalOffset(endPosition, m_Center);
    if (handler != nullptr)
        handler->SetMessageHandled(ClassID(CharacterController), kTransformChanged.messageID, true);
    return flags;
}

namespace
{
// A speed the controller keeps: within the bodies' velocity range (NaN: 0),
// so that the speed it reuses in the air is always finite.
float KeptSpeed(float speed)
{
    return ClampOr(speed, 0.0f, -kMaxPhysicsVelocity, kMaxPhysicsVelocity);
}
} // namespace

bool CharacterController::SimpleMove(const Vector3f& speed)
{
    const float dt = DeltaTime();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const Vector3f g = manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
    // Gravity is added even on the ground, which presses the capsule down so that the next move
    // reports ground again. From rest with gravity -9.81 and a step of 0.02 the speed is -0.1962
    // and the drop about 0.0039.
    m_VerticalSpeed = KeptSpeed(m_VerticalSpeed + g.y * dt);
    float x = m_LastSimpleVelocity.x, z = m_LastSimpleVelocity.z;
    // New horizontal speed counts only if the last move ended on the ground; in the air the last
    // grounded speed carries on. The y of the given speed is never used.
    if ((m_LastCollisionFlags & 4) != 0)
    {
        x = KeptSpeed(speed.x);
        z = KeptSpeed(speed.z);
        m_LastSimpleVelocity = Vector3f(x, m_VerticalSpeed, z);
    }
    Move(Vector3f(x, m_VerticalSpeed, z) * dt);
    // Move has refreshed the flags by now, so the answer is about the ground after this step, not
    // before it.
    return (m_LastCollisionFlags & 4) != 0;
}

void CharacterController::ApplyRootMotionBuiltin(RootMotionData* motion)
{
    if (!m_Enabled || motion == nullptr)
        return;
    const float dt = DeltaTime();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const Vector3f g = manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
    // The fall speed advances even when the weight below is 0, so it is up to date once gravity is
    // blended in again.
    m_VerticalSpeed = KeptSpeed(m_VerticalSpeed + g.y * dt);
    const float w = ClampOrLow(motion->gravityWeight, 0.0f, 1.0f); // NaN: the motion's own vertical
    Vector3f displacement = motion->deltaPosition;
    // Blends the animation's vertical step with the fall. With a step of 0.1, a fall of -0.02 and
    // a weight of 0.25 this is 0.075 - 0.005 = 0.07.
    displacement.y = motion->deltaPosition.y * (1.0f - w) + m_VerticalSpeed * dt * w;
    Move(displacement);
    // The rotation needs no sweep, as turning does not change an upright capsule.
    GetGameObject().GetTransform().SetRotation(motion->targetRotation);
    // Set only when the motion was really used; a disabled component leaves it untouched for the
    // sender to see.
    motion->didApply = 1;
}
