/*
 * Ties one kit actor to one Bullet rigid body, whose frame is the centre of mass: body frame =
 * actor pose * m_MassLocalPose. Poses are converted through that product on the way in and out,
 * and shapes hang in a compound placed relative to the body frame. A change to the shapes ends in
 * refreshPairs, which picks the body's collision shape and drops cached contacts. Setters refuse
 * or cap input Bullet cannot hold, preStep limits loads and velocities before a step, and
 * recoverNonFiniteState puts a body back on its last good frame.
 */
#include "External/PhysicsKit/NxActor.h"

#include "External/PhysicsKit/NxKitWorld.h"
#include "External/PhysicsKit/NxMeshes.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"

#include <algorithm>
#include <cmath>

namespace
{
// A dynamic body never has a mass of zero: Bullet would make it static.
const float kMinimumMass = 1e-7f;

// The most one step may add to a velocity component: far past anything a
// scene means, yet small enough that the solver can still square and sum it.
const float kMaxStepVelocityChange = 1e15f;

float LargestComponent(const btVector3& v)
{
    return std::max(std::fabs(v.x()), std::max(std::fabs(v.y()), std::fabs(v.z())));
}

bool IsFiniteVector(const btVector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

bool IsFiniteFrame(const btTransform& t)
{
    const btQuaternion q = t.getRotation();
    return IsFiniteVector(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
           std::isfinite(q.w());
}

// v no longer than maxLength; scaled by its largest component first so that
// squaring a huge (but finite) vector cannot overflow. A vector short enough
// as it is (its length is at most sqrt(3) times its largest component) is
// kept: a subnormal one would be scaled by an infinite 1 / largest.
btVector3 CappedLength(const btVector3& v, float maxLength)
{
    const float largest = LargestComponent(v);
    // Zero and infinite vectors both come back as zero, which also keeps the division by largest
    // below well defined.
    if (!(largest > 0.0f) || !std::isfinite(largest))
        return btVector3(0.0f, 0.0f, 0.0f);
    if (largest * 1.7320509f <= maxLength)
        return v;
    // With v = (3, 4, 0) and maxLength 2, largest is 4, unitScaled is (0.75, 1, 0) with length
    // 1.25, and the true length is 5. The result is unitScaled * 1.6 = (1.2, 1.6, 0), of length 2.
    const btVector3 unitScaled = v / largest;
    const float length = unitScaled.length() * largest;
    return length > maxLength ? unitScaled * (maxLength / unitScaled.length()) : v;
}

// The share of an accumulated force or torque whose velocity change over the
// step (change = the change per unit of the largest component) stays within
// kMaxStepVelocityChange; none when the sum itself overflowed.
btVector3 BoundedLoad(const btVector3& load, const btVector3& changePerUnit)
{
    const float largest = LargestComponent(load);
    if (!std::isfinite(largest))
        return btVector3(0.0f, 0.0f, 0.0f);
    const float change = LargestComponent(changePerUnit);
    if (!(largest > 0.0f) || !(change > 0.0f) || change * largest <= kMaxStepVelocityChange)
        return load;
    // Direction is kept and only the size is cut. A load with largest component 1e20 and a change
    // of 0.01 per unit would add 1e18; it is cut to 1e17, which adds exactly the allowed 1e15.
    return (load / largest) * (kMaxStepVelocityChange / change);
}

// A pose as the kit keeps it: a usable rotation of unit length; any other
// rotation (non-finite or without length) becomes the identity.
NxPose KeptPose(const NxPose& pose)
{
    if (NxIsUsablePose(pose))
        return NxUnitPose(pose);
    return NxPose{NxQuat(), pose.p};
}

// Looked up by pointer each time, because Bullet fills the gap of a removed child with the last
// one, so an index does not stay valid. Gives -1 when the shape is not a child.
int ChildIndexOf(const btCompoundShape& compound, const btCollisionShape* shape)
{
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (compound.getChildShape(i) == shape)
            return i;
    return -1;
}
} // namespace

// A body descriptor makes the actor dynamic; without one it is static, keeps its default body
// values and has a Bullet mass of zero.
NxActor::NxActor(NxScene& scene, const NxActorDesc& desc)
    : userData(desc.userData)
    , m_Scene(&scene)
    , m_IsDynamic(desc.body != nullptr)
    , m_ActorFlags(desc.flags)
    , m_Group(desc.group)
{
    if (m_IsDynamic)
    {
        const NxBodyDesc& body = *desc.body;
        m_Mass = std::max(body.mass, kMinimumMass);
        m_Inertia = body.massSpaceInertia;
        m_MassLocalPose = KeptPose(body.massLocalPose);
        m_LinearDamping = body.linearDamping;
        m_AngularDamping = body.angularDamping;
        m_MaxAngularVelocity = body.maxAngularVelocity;
        m_SleepLinearVelocity = body.sleepLinearVelocity;
        m_SleepAngularVelocity = body.sleepAngularVelocity;
        m_SolverIterationCount = std::max(1, body.solverIterationCount);
    }
    m_Compound = new btCompoundShape(true);
    // m_MassLocalPose must be set by now, since the body starts at the centre of mass and not at
    // the actor's origin.
    const btTransform bodyFrame = ToBt(KeptPose(desc.globalPose)) * ToBt(m_MassLocalPose);
    m_MotionState = new NxKitMotionState(bodyFrame);
    btRigidBody::btRigidBodyConstructionInfo info(m_IsDynamic ? m_Mass : 0.0f, m_MotionState, m_Compound,
                                                  m_IsDynamic ? ToBt(m_Inertia) : btVector3(0, 0, 0));
    // Bullet's own damping stays at zero because preStep applies the actor's damping itself;
    // setting both would damp twice.
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    m_Body = new btRigidBody(info);
    m_Body->setUserPointer(this);
    // Bullet calls the contact-added callback only for pairs in which an object carries this flag.
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    scene.world().world.addRigidBody(m_Body);

    // The body is already in the world with an empty compound, as createShape refreshes its pairs
    // and box there. An invalid descriptor is reported and skipped, and the actor is still made.
    for (const NxShapeDesc* shape : desc.shapes)
        createShape(*shape);

    if (m_IsDynamic)
    {
        const NxBodyDesc& body = *desc.body;
        // Flags come before the velocities, because switching to kinematic zeroes them, and before
        // the sleep state, because putToSleep and wakeUp do nothing on a kinematic body.
        setBodyFlags(body.flags);
        setLinearVelocity(body.linearVelocity);
        setAngularVelocity(body.angularVelocity);
        applySleepThresholds();
        applyCCD();
        if (body.sleeping)
            putToSleep();
        else
            wakeUp(body.wakeUpCounter);
    }
}

NxActor::~NxActor()
{
    // The body leaves the world before anything it points to is deleted. The compound does not own
    // its children, so the shapes are deleted one by one, after the scene has forgotten them.
    m_Scene->world().world.removeRigidBody(m_Body);
    for (NxShape* shape : m_Shapes)
    {
        m_Scene->forgetShape(*shape);
        delete shape;
    }
    delete m_Body;
    delete m_MotionState;
    delete m_Compound;
}

// ---- Pose --------------------------------------------------------------------

NxPose NxActor::getGlobalPose() const
{
    // Undoes the mass offset. With no rotation, a body at x = 6 whose mass centre is at local x =
    // 1 belongs to an actor at x = 5.
    return FromBt(m_Body->getWorldTransform() * ToBt(m_MassLocalPose).inverse());
}

void NxActor::setGlobalPose(const NxPose& pose)
{
    if (!NxIsUsablePose(pose))
        return;
    const btTransform bodyFrame = ToBt(NxUnitPose(pose)) * ToBt(m_MassLocalPose);
    m_Body->setCenterOfMassTransform(bodyFrame);
    // The stored target follows the jump, so a later moveGlobalPosition or moveGlobalOrientation,
    // which starts from the target, builds on the new pose.
    m_MotionState->target = bodyFrame;
    switchOnIfOff();
    // Brings the broadphase box up to date now, without waiting for the next step.
    m_Scene->world().world.updateSingleAabb(m_Body);
}

// Bullet stops simulating a body whose pose or swept box it cannot hold;
// nothing of Bullet's ever starts it again.
void NxActor::switchOnIfOff()
{
    if (!m_IsDynamic || m_Body->getActivationState() != DISABLE_SIMULATION)
        return;
    // Both branches force the state, since Bullet's plain setActivationState is ignored while
    // simulation is disabled. A kinematic body needs its own branch because wakeUp returns early
    // for it.
    if (readBodyFlag(NX_BF_KINEMATIC))
        m_Body->forceActivationState(DISABLE_DEACTIVATION);
    else
        wakeUp();
}

void NxActor::setGlobalPosition(const NxVec3& position)
{
    NxPose pose = getGlobalPose();
    pose.p = position;
    setGlobalPose(pose);
}

void NxActor::setGlobalOrientation(const NxQuat& orientation)
{
    NxPose pose = getGlobalPose();
    pose.q = orientation;
    setGlobalPose(pose);
}

void NxActor::moveGlobalPose(const NxPose& pose)
{
    // An unusable pose is dropped whole: neither the body nor the target changes.
    if (!NxIsUsablePose(pose))
        return;
    if (!readBodyFlag(NX_BF_KINEMATIC))
    {
        setGlobalPose(pose);
        return;
    }
    // A kinematic body is not moved here. Only the target is written, so of several calls before a
    // step the last one counts.
    m_MotionState->target = ToBt(NxUnitPose(pose)) * ToBt(m_MassLocalPose);
}

void NxActor::moveGlobalPosition(const NxVec3& position)
{
    // Starts from the target, not the current pose, so a position move and an orientation move
    // made before the same step add up instead of the second undoing the first.
    NxPose pose = FromBt(m_MotionState->target * ToBt(m_MassLocalPose).inverse());
    pose.p = position;
    moveGlobalPose(pose);
}

void NxActor::moveGlobalOrientation(const NxQuat& orientation)
{
    NxPose pose = FromBt(m_MotionState->target * ToBt(m_MassLocalPose).inverse());
    pose.q = orientation;
    moveGlobalPose(pose);
}

// ---- Shapes ------------------------------------------------------------------

NxShape* NxActor::createShape(const NxShapeDesc& desc)
{
    // Returns null after reporting the error, so callers have to check the result.
    if (!desc.isValid())
    {
        m_Scene->getPhysicsSDK().reportError(NXE_INVALID_PARAMETER, "Shape descriptor is invalid", __FILE__, __LINE__);
        return nullptr;
    }
    NxShape* shape = new NxShape(*this, desc);
    m_Shapes.push_back(shape);
    // Places the shape relative to the centre of mass: with the mass centre at local x = 1 and the
    // shape at local x = 3, the child sits at x = 2, before the shape's own offset. Mass and
    // inertia are not touched; updateMassFromShapes recomputes them.
    m_Compound->addChildShape(ToBt(m_MassLocalPose).inverse() * ToBt(desc.localPose) * shape->bulletOffset(), shape->bulletShape());
    refreshPairs();
    applyCCD();
    return shape;
}

void NxActor::releaseShape(NxShape& shape)
{
    auto it = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    // A shape that is not in this actor's list is left alone.
    if (it == m_Shapes.end())
        return;
    m_Shapes.erase(it);
    // The child must be out of the compound before the refresh below. If the body was using this
    // shape directly, the refresh then moves it to the compound or to a remaining child, so the
    // body does not point at a deleted shape.
    m_Compound->removeChildShape(shape.bulletShape());
    m_Scene->forgetShape(shape);
    refreshPairs(); // Bullet lets go of the shape before it goes
    delete &shape;
    refreshPairs();
    applyCCD();
}

// With replaced set, the shape has a new Bullet shape and the old child is swapped for it. With
// null only the placement changed, and the existing child is moved.
void NxActor::shapeChanged(NxShape& shape, btCollisionShape* replaced)
{
    const btTransform local = ToBt(m_MassLocalPose).inverse() * ToBt(shape.getLocalPose()) * shape.bulletOffset();
    if (replaced != nullptr)
    {
        const int index = ChildIndexOf(*m_Compound, replaced);
        if (index >= 0)
            m_Compound->removeChildShapeByIndex(index);
        m_Compound->addChildShape(local, shape.bulletShape());
    }
    else
    {
        const int index = ChildIndexOf(*m_Compound, shape.bulletShape());
        if (index >= 0)
            m_Compound->updateChildTransform(index, local);
    }
    // Until this runs the body may still point at the replaced Bullet shape, so nothing should
    // step or query the world in between.
    refreshPairs();
}

// Needed after m_MassLocalPose changes, as each child's transform is relative to it. It does not
// refresh the pairs; setCMassLocalPose does that once the body has moved too.
void NxActor::refreshShapeTransforms()
{
    const btTransform toBody = ToBt(m_MassLocalPose).inverse();
    for (NxShape* shape : m_Shapes)
    {
        const int index = ChildIndexOf(*m_Compound, shape->bulletShape());
        if (index >= 0)
            m_Compound->updateChildTransform(index, toBody * ToBt(shape->getLocalPose()) * shape->bulletOffset(), false);
    }
    // The loop passes false to put off the box of the whole compound, which is worked out once
    // here.
    m_Compound->recalculateLocalAabb();
}

// Bullet's contact algorithms cache child indices: pairs start afresh after
// the compound changed.
void NxActor::refreshPairs()
{
    // The shape is chosen first, so that the box computed at the end belongs to the shape the body
    // now has.
    chooseCollisionShape();
    NxKitWorld& kit = m_Scene->world();
    if (m_Body->getBroadphaseHandle() != nullptr)
        kit.world.getPairCache()->cleanProxyFromPairs(m_Body->getBroadphaseHandle(), &kit.dispatcher);
    kit.world.updateSingleAabb(m_Body);
}

// A lone child lying exactly on the body frame can serve as the body's shape without the compound
// around it. The test is exact: an offset of 0.001 gives null, and so does a second child.
btCollisionShape* NxActor::directShape() const
{
    if (m_Compound->getNumChildShapes() != 1)
        return nullptr;
    const btTransform& child = m_Compound->getChildTransform(0);
    const btQuaternion q = child.getRotation();
    // A unit quaternion whose x, y and z are all zero is the identity rotation, whatever the sign
    // of w.
    const bool onBodyFrame = child.getOrigin().x() == 0.0f && child.getOrigin().y() == 0.0f && child.getOrigin().z() == 0.0f &&
                             q.x() == 0.0f && q.y() == 0.0f && q.z() == 0.0f;
    return onBodyFrame ? m_Compound->getChildShape(0) : nullptr;
}

// The compound keeps the children even while the body uses one of them directly, so index lookups
// and mass sums go through m_Compound and not through the body's shape.
void NxActor::chooseCollisionShape()
{
    btCollisionShape* direct = directShape();
    btCollisionShape* wanted = direct != nullptr ? direct : m_Compound;
    if (m_Body->getCollisionShape() != wanted)
        m_Body->setCollisionShape(wanted);
}

// ---- Mass --------------------------------------------------------------------

void NxActor::applyMassProperties()
{
    if (!m_IsDynamic)
        return;
    // A kinematic body gets a Bullet mass of zero, so contacts cannot push it. m_Mass and
    // m_Inertia keep their values for the time the flag is cleared.
    if (readBodyFlag(NX_BF_KINEMATIC))
        m_Body->setMassProps(0.0f, btVector3(0, 0, 0));
    else
        m_Body->setMassProps(m_Mass, ToBt(m_Inertia));
    // setMassProps changes only the local inverse inertia; the world tensor would stay stale
    // without this call.
    m_Body->updateInertiaTensor();
    // Bullet stores gravity as a force, acceleration times mass, so it has to be set again
    // whenever the mass changes. Otherwise a body going from mass 10 to 20 would fall at half the
    // rate.
    if (!readBodyFlag(NX_BF_DISABLE_GRAVITY) && !readBodyFlag(NX_BF_KINEMATIC))
        m_Body->setGravity(ToBt(m_Scene->getGravity()));
}

void NxActor::setMass(float mass)
{
    // Zero, negative and non-finite masses are ignored; a tiny positive one is raised to
    // kMinimumMass. The inertia is not rescaled with the mass.
    if (!m_IsDynamic || !std::isfinite(mass) || mass <= 0.0f)
        return;
    m_Mass = std::max(mass, kMinimumMass);
    applyMassProperties();
}

void NxActor::setCMassLocalPose(const NxPose& pose)
{
    if (!m_IsDynamic || !NxIsUsablePose(pose))
        return;
    // Read before m_MassLocalPose changes, since getGlobalPose divides by it. The actor and its
    // shapes then stay put in the world: moving the mass centre of an unrotated actor at the
    // origin from 0 to x = 1 puts the body at x = 1 and a shape at local 0 at child x = -1.
    const NxPose actorPose = getGlobalPose();
    m_MassLocalPose = NxUnitPose(pose);
    refreshShapeTransforms();
    const btTransform bodyFrame = ToBt(actorPose) * ToBt(m_MassLocalPose);
    m_Body->setCenterOfMassTransform(bodyFrame);
    m_MotionState->target = bodyFrame;
    refreshPairs();
}

void NxActor::setCMassLocalPosition(const NxVec3& position)
{
    NxPose pose = m_MassLocalPose;
    pose.p = position;
    setCMassLocalPose(pose);
}

void NxActor::setCMassLocalOrientation(const NxQuat& orientation)
{
    NxPose pose = m_MassLocalPose;
    pose.q = orientation;
    setCMassLocalPose(pose);
}

NxPose NxActor::getCMassGlobalPose() const
{
    return FromBt(m_Body->getWorldTransform());
}

void NxActor::setMassSpaceInertiaTensor(const NxVec3& inertia)
{
    if (!m_IsDynamic || !NxIsFinite(inertia))
        return;
    // Given along the axes of the mass frame. A zero component becomes an inverse inertia of zero
    // in Bullet, so torque cannot turn the body about that axis.
    m_Inertia = inertia;
    applyMassProperties();
}

// Treats volume as mass, scales it, and takes the centre and principal axes from the result. It
// returns false and changes nothing for a static actor, one without shapes, or one whose counted
// shapes have no volume.
bool NxActor::updateMassFromShapes(float density, float totalMass, bool (*includeShape)(const NxShape&))
{
    if (!m_IsDynamic || m_Compound->getNumChildShapes() == 0)
        return false;
    const int count = m_Compound->getNumChildShapes();
    btAlignedObjectArray<btScalar> masses;
    masses.resize(count, 0.0f);
    float volume = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const NxShape* shape = static_cast<const NxShape*>(m_Compound->getChildShape(i)->getUserPointer());
        // Triggers, wheels and shapes the filter turns down keep a mass of zero but stay in the
        // array, because Bullet reads one mass per child by index.
        if (shape == nullptr || (shape->getFlags() & NX_TRIGGER_ENABLE) != 0 || shape->isWheel() ||
            (includeShape != nullptr && !includeShape(*shape)))
            continue;
        masses[i] = shape->getVolume();
        volume += masses[i];
    }
    if (!(volume > 0.0f))
        return false;
    // A positive total mass wins over the density, and with neither the density is 1. Volumes 2
    // and 6 with a total of 4 give a scale of 0.5 and masses 1 and 3.
    const float scale = totalMass > 0.0f ? totalMass / volume : (density > 0.0f ? density : 1.0f);
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        masses[i] *= scale;
        sum += masses[i];
    }
    btTransform principal;
    btVector3 inertia;
    m_Compound->calculatePrincipalAxisTransform(&masses[0], principal, inertia);
    // The principal frame is in the current body frame.
    const btTransform massPose = ToBt(m_MassLocalPose) * principal;
    m_Mass = std::max(sum, kMinimumMass);
    m_Inertia = FromBt(inertia);
    // The inertia is along the principal axes, so the mass frame has to be turned onto them before
    // applyMassProperties rebuilds the world tensor.
    setCMassLocalPose(FromBt(massPose));
    applyMassProperties();
    return true;
}

// ---- Velocities and forces ---------------------------------------------------

void NxActor::setLinearVelocity(const NxVec3& v)
{
    // Non-finite input leaves the old velocity in place; a finite one past the limit keeps its
    // direction and is shortened.
    if (m_IsDynamic && NxIsFinite(v))
        m_Body->setLinearVelocity(CappedLength(ToBt(v), NX_LINEAR_VELOCITY_LIMIT));
}

NxVec3 NxActor::getLinearVelocity() const
{
    return FromBt(m_Body->getLinearVelocity());
}

void NxActor::keepPreSolveVelocity()
{
    m_PreSolveLinearVelocity = m_IsDynamic ? getLinearVelocity() : NxVec3();
}

void NxActor::setAngularVelocity(const NxVec3& w)
{
    if (m_IsDynamic && NxIsFinite(w))
        m_Body->setAngularVelocity(CappedLength(ToBt(w), NX_ANGULAR_VELOCITY_LIMIT));
}

NxVec3 NxActor::getAngularVelocity() const
{
    return FromBt(m_Body->getAngularVelocity());
}

NxVec3 NxActor::getPointVelocity(const NxVec3& worldPoint) const
{
    // The arm is measured from the centre of mass, not the actor's origin. Spinning at (0, 0, 2),
    // a point 3 units along x from the centre gets (0, 6, 0) on top of the linear velocity.
    return FromBt(m_Body->getVelocityInLocalPoint(ToBt(worldPoint) - m_Body->getCenterOfMassPosition()));
}

NxVec3 NxActor::getLocalPointVelocity(const NxVec3& localPoint) const
{
    const btVector3 world = ToBt(getGlobalPose()) * ToBt(localPoint);
    return getPointVelocity(FromBt(world));
}

float NxActor::getMaxAngularVelocity() const
{
    // A negative value means the actor has no limit of its own and the SDK parameter applies.
    return m_MaxAngularVelocity >= 0.0f ? m_MaxAngularVelocity : m_Scene->getPhysicsSDK().getParameter(NX_MAX_ANGULAR_VELOCITY);
}

void NxActor::addForce(const NxVec3& force, NxForceMode mode, bool wakeUpBody)
{
    if (!m_IsDynamic || readBodyFlag(NX_BF_KINEMATIC) || !NxIsFinite(force))
        return;
    const btVector3 f = ToBt(force);
    switch (mode)
    {
    // Forces add up in Bullet until they are cleared, and boundStepLoads limits their sum before
    // the step. Impulses and velocity changes act on the velocity at once.
    case NX_FORCE: m_Body->applyCentralForce(f); break;
    // Multiplied by the mass that the solver divides out again, so the acceleration does not
    // depend on it.
    case NX_ACCELERATION: m_Body->applyCentralForce(f * m_Mass); break;
    case NX_IMPULSE:
    case NX_SMOOTH_IMPULSE: m_Body->applyCentralImpulse(f); break;
    case NX_VELOCITY_CHANGE:
    case NX_SMOOTH_VELOCITY_CHANGE:
        // setLinearVelocity does not apply the linear factor, so it is applied here to keep frozen
        // axes still.
        m_Body->setLinearVelocity(CappedLength(m_Body->getLinearVelocity() + f * m_Body->getLinearFactor(), NX_LINEAR_VELOCITY_LIMIT));
        break;
    }
    if (wakeUpBody)
        wakeUp();
}

void NxActor::addLocalForce(const NxVec3& force, NxForceMode mode, bool wakeUpBody)
{
    // Turned by the actor's orientation, not by that of the mass frame, which may differ.
    addForce(FromBt(quatRotate(ToBt(getGlobalPose().q), ToBt(force))), mode, wakeUpBody);
}

void NxActor::addTorque(const NxVec3& torque, NxForceMode mode, bool wakeUpBody)
{
    if (!m_IsDynamic || readBodyFlag(NX_BF_KINEMATIC) || !NxIsFinite(torque))
        return;
    const btVector3 t = ToBt(torque);
    switch (mode)
    {
    case NX_FORCE: m_Body->applyTorque(t); break;
    case NX_ACCELERATION:
    {
        const btMatrix3x3& invInertia = m_Body->getInvInertiaTensorWorld();
        // Inverting the inverse inertia gives the world inertia, and inertia times the wanted
        // angular acceleration is the torque that produces it.
        m_Body->applyTorque(invInertia.inverse() * t);
        break;
    }
    case NX_IMPULSE:
    case NX_SMOOTH_IMPULSE: m_Body->applyTorqueImpulse(t); break;
    case NX_VELOCITY_CHANGE:
    case NX_SMOOTH_VELOCITY_CHANGE:
        m_Body->setAngularVelocity(
            CappedLength(m_Body->getAngularVelocity() + t * m_Body->getAngularFactor(), NX_ANGULAR_VELOCITY_LIMIT));
        break;
    }
    if (wakeUpBody)
        wakeUp();
}

void NxActor::addLocalTorque(const NxVec3& torque, NxForceMode mode, bool wakeUpBody)
{
    addTorque(FromBt(quatRotate(ToBt(getGlobalPose().q), ToBt(torque))), mode, wakeUpBody);
}

void NxActor::addForceAtPos(const NxVec3& force, const NxVec3& worldPoint, NxForceMode mode, bool wakeUpBody)
{
    if (!m_IsDynamic || readBodyFlag(NX_BF_KINEMATIC) || !NxIsFinite(force) || !NxIsFinite(worldPoint))
        return;
    // A force off the centre equals the same force at the centre plus the torque arm x force: arm
    // (1, 0, 0) with force (0, 10, 0) gives torque (0, 0, 10). Both parts are added without
    // waking, so the body is woken at most once.
    const btVector3 arm = ToBt(worldPoint) - m_Body->getCenterOfMassPosition();
    addForce(force, mode, false);
    addTorque(FromBt(arm.cross(ToBt(force))), mode, false);
    if (wakeUpBody)
        wakeUp();
}

// ---- Flags and sleep ---------------------------------------------------------

void NxActor::setBodyFlags(unsigned flags)
{
    if (!m_IsDynamic)
        return;
    // Read before the flags are overwritten. The argument replaces the whole set, so the change of
    // the kinematic flag has to be found by comparing old and new.
    const bool wasKinematic = readBodyFlag(NX_BF_KINEMATIC);
    m_BodyFlags = flags;
    const bool kinematic = readBodyFlag(NX_BF_KINEMATIC);

    if (readBodyFlag(NX_BF_DISABLE_GRAVITY))
    {
        // The flag stops Bullet from handing the body the world's gravity later; the zero below
        // removes what it already holds.
        m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        m_Body->setFlags(m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(ToBt(m_Scene->getGravity()));
    }
    // A factor of 0 cancels forces and impulses along a world axis, and 1 leaves them whole.
    m_Body->setLinearFactor(btVector3(readBodyFlag(NX_BF_FROZEN_POS_X) ? 0.0f : 1.0f, readBodyFlag(NX_BF_FROZEN_POS_Y) ? 0.0f : 1.0f,
                                      readBodyFlag(NX_BF_FROZEN_POS_Z) ? 0.0f : 1.0f));
    m_Body->setAngularFactor(btVector3(readBodyFlag(NX_BF_FROZEN_ROT_X) ? 0.0f : 1.0f, readBodyFlag(NX_BF_FROZEN_ROT_Y) ? 0.0f : 1.0f,
                                       readBodyFlag(NX_BF_FROZEN_ROT_Z) ? 0.0f : 1.0f));
    if (kinematic != wasKinematic)
    {
        if (kinematic)
        {
            m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // The target starts at the present frame, so a body that has just become kinematic
            // stays where it is until it is told to move.
            m_MotionState->target = m_Body->getWorldTransform();
            m_Body->setLinearVelocity(btVector3(0, 0, 0));
            m_Body->setAngularVelocity(btVector3(0, 0, 0));
            m_Body->forceActivationState(DISABLE_DEACTIVATION);
        }
        else
        {
            m_Body->setCollisionFlags(m_Body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            // Forced, because a plain setActivationState cannot leave DISABLE_DEACTIVATION.
            m_Body->forceActivationState(ACTIVE_TAG);
        }
        // Gives back the real mass, or takes it away. On leaving kinematic it also sets gravity
        // again, since the call above ran while the mass was still zero.
        applyMassProperties();
        refreshPairs();
    }
}

void NxActor::raiseActorFlag(unsigned flag)
{
    m_ActorFlags |= flag;
    // Contacts cached under the old flags are dropped, so the pairs are worked out again.
    refreshPairs();
}

void NxActor::clearActorFlag(unsigned flag)
{
    m_ActorFlags &= ~flag;
    refreshPairs();
}

bool NxActor::isSleeping() const
{
    // A body that merely wants to sleep still counts as awake, and a static one is never asleep.
    return m_IsDynamic && m_Body->getActivationState() == ISLAND_SLEEPING;
}

void NxActor::putToSleep()
{
    if (!m_IsDynamic || readBodyFlag(NX_BF_KINEMATIC))
        return;
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->forceActivationState(ISLAND_SLEEPING);
}

void NxActor::wakeUp(float wakeCounter)
{
    if (!m_IsDynamic || readBodyFlag(NX_BF_KINEMATIC))
        return;
    // For a gDeactivationTime of 2 and a counter of 0.4 the still time starts at 1.6, so a resting
    // body stays awake for another 0.4 seconds. A larger counter makes it negative, which only
    // lengthens the wait.
    m_Body->forceActivationState(ACTIVE_TAG);
    // Bullet lets a still body sleep once its still time passes gDeactivationTime.
    m_Body->setDeactivationTime(gDeactivationTime - wakeCounter);
}

void NxActor::applySleepThresholds()
{
    if (!m_IsDynamic)
        return;
    m_Body->setSleepingThresholds(getSleepLinearVelocity(), getSleepAngularVelocity());
}

void NxActor::setSleepLinearVelocity(float v)
{
    // A negative value hands the choice back to the SDK's default, which the getter looks up.
    m_SleepLinearVelocity = v;
    applySleepThresholds();
}

float NxActor::getSleepLinearVelocity() const
{
    if (m_SleepLinearVelocity >= 0.0f)
        return m_SleepLinearVelocity;
    // The SDK parameter is a squared speed while Bullet takes a plain one: 0.0225 becomes 0.15. A
    // negative parameter counts as zero, so the root is always defined.
    return std::sqrt(std::max(0.0f, m_Scene->getPhysicsSDK().getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)));
}

void NxActor::setSleepAngularVelocity(float v)
{
    m_SleepAngularVelocity = v;
    applySleepThresholds();
}

float NxActor::getSleepAngularVelocity() const
{
    if (m_SleepAngularVelocity >= 0.0f)
        return m_SleepAngularVelocity;
    return std::sqrt(std::max(0.0f, m_Scene->getPhysicsSDK().getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED)));
}

// Bullet sweeps a sphere for continuous collision: the smallest skeleton of
// the actor's shapes gives its radius and the motion that starts a sweep.
void NxActor::applyCCD()
{
    if (!m_IsDynamic)
        return;
    // Infinity stands for no skeleton found, or continuous collision switched off. Skeletons with
    // radii 0.2 and 0.5 give 0.2.
    float radius = INFINITY;
    if (m_Scene->getPhysicsSDK().getParameter(NX_CONTINUOUS_CD) != 0.0f)
        for (const NxShape* shape : m_Shapes)
            if (shape->getCCDSkeleton() != nullptr)
                radius = std::min(radius, shape->getCCDSkeleton()->getSweptSphereRadius());
    if (std::isfinite(radius) && radius > 0.0f)
    {
        m_Body->setCcdMotionThreshold(radius);
        m_Body->setCcdSweptSphereRadius(radius);
    }
    else
    {
        // Bullet skips the sweep for a threshold of zero, so this turns it off again after the
        // last skeleton is gone.
        m_Body->setCcdMotionThreshold(0.0f);
        m_Body->setCcdSweptSphereRadius(0.0f);
    }
}

void NxActor::boundStepLoads(float dt)
{
    const btVector3 force = m_Body->getTotalForce();
    const btVector3 torque = m_Body->getTotalTorque();
    const float forceScale = std::max(LargestComponent(force), 0.0f);
    const float torqueScale = std::max(LargestComponent(torque), 0.0f);
    // Divided by the largest component before the mass comes in, so a huge but finite force does
    // not overflow on the way. Force (0, -50, 0) with inverse mass 0.1 and dt 0.02 gives (0,
    // -0.002, 0) per unit, a change of 0.1 in all.
    const btVector3 linearPerUnit =
        std::isfinite(forceScale) && forceScale > 0.0f ? force / forceScale * (m_Body->getInvMass() * dt) : btVector3(0, 0, 0);
    const btVector3 angularPerUnit = std::isfinite(torqueScale) && torqueScale > 0.0f
                                         ? m_Body->getInvInertiaTensorWorld() * (torque / torqueScale) * dt
                                         : btVector3(0, 0, 0);
    const btVector3 boundedForce = BoundedLoad(force, linearPerUnit);
    const btVector3 boundedTorque = BoundedLoad(torque, angularPerUnit);
    if (boundedForce == force && boundedTorque == torque)
        return;
    // Bullet can only add to its sums, so they are cleared and the bounded loads put in their
    // place.
    m_Body->clearForces();
    m_Body->applyCentralForce(boundedForce);
    m_Body->applyTorque(boundedTorque);
}

void NxCapLinearSpeed(btRigidBody& body, float maxSpeed)
{
    const btVector3& v = body.getLinearVelocity();
    // Squared in float: a length past the float range is infinite, and over.
    if (v.length2() > maxSpeed * maxSpeed && IsFiniteVector(v))
        body.setLinearVelocity(CappedLength(v, maxSpeed));
}

// Returns true if the body had to be put back. A body Bullet has disabled counts as broken even
// when its numbers are finite.
bool NxActor::recoverNonFiniteState()
{
    if (!m_IsDynamic)
        return false;
    const btTransform frame = m_Body->getCenterOfMassTransform();
    if (IsFiniteFrame(frame) && IsFiniteVector(m_Body->getLinearVelocity()) && IsFiniteVector(m_Body->getAngularVelocity()) &&
        m_Body->getActivationState() != DISABLE_SIMULATION)
    {
        // Only a frame that passed every test above is remembered, so the way back never leads to
        // a broken one.
        m_LastFiniteBodyFrame = FromBt(frame);
        m_HasFiniteFrame = true;
        return false;
    }
    // Falls back in order: the last good frame, the present frame if it is finite, then the
    // identity.
    const btTransform back =
        m_HasFiniteFrame ? ToBt(m_LastFiniteBodyFrame) : (IsFiniteFrame(frame) ? frame : btTransform::getIdentity());
    m_Body->setCenterOfMassTransform(back);
    // Bullet keeps a second set of pose and velocities for interpolation; a bad value left there
    // could find its way back into the motion state.
    m_Body->setInterpolationWorldTransform(back);
    m_MotionState->target = back;
    m_Body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    m_Body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    m_Body->setInterpolationLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    m_Body->setInterpolationAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    m_Body->clearForces();
    switchOnIfOff();
    m_Scene->world().world.updateSingleAabb(m_Body);
    return true;
}

bool NxActor::firstRecovery()
{
    // True on the first call for this actor and false on later ones, as the mark is not taken back
    // here.
    const bool first = !m_Recovered;
    m_Recovered = true;
    return first;
}

void NxActor::preStep(float dt)
{
    // Sleeping and disabled bodies are skipped too, so their damping and wheels rest with them.
    if (!m_IsDynamic || readBodyFlag(NX_BF_KINEMATIC) || !m_Body->isActive())
        return;
    boundStepLoads(dt);
    btVector3 v = m_Body->getLinearVelocity();
    btVector3 w = m_Body->getAngularVelocity();
    // Clamped at zero because a strong damping or a long step would reverse the motion: damping 10
    // with dt 0.2 gives 1 - 2 = -1, which becomes 0.
    if (m_LinearDamping != 0.0f)
        v *= std::max(0.0f, 1.0f - m_LinearDamping * dt);
    if (m_AngularDamping != 0.0f)
        w *= std::max(0.0f, 1.0f - m_AngularDamping * dt);
    const float maxW = getMaxAngularVelocity();
    if (maxW >= 0.0f)
        w = CappedLength(w, maxW);
    // Written back before the travel cap below, which reads the velocity from the body. That cap
    // divides by dt and is left out for a step of zero length.
    m_Body->setLinearVelocity(v);
    m_Body->setAngularVelocity(w);
    // Bullet sweeps the body's box over the motion it predicts from this velocity.
    if (dt > 0.0f)
        NxCapLinearSpeed(*m_Body, kNxMaxStepTravel / dt);
    // Wheels come last, so they work on a body whose velocities are already damped and capped.
    for (NxShape* shape : m_Shapes)
        if (NxWheelState* wheel = shape->wheelState())
            wheel->update(*shape, dt);
}

void NxActor::saveBodyToDesc(NxBodyDesc& desc) const
{
    desc = NxBodyDesc();
    desc.massLocalPose = m_MassLocalPose;
    desc.massSpaceInertia = m_Inertia;
    desc.mass = m_Mass;
    desc.linearVelocity = getLinearVelocity();
    desc.angularVelocity = getAngularVelocity();
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    // Stored as set, not as resolved: a negative limit or sleep speed stays negative, so an actor
    // made from this descriptor still follows the SDK defaults.
    desc.maxAngularVelocity = m_MaxAngularVelocity;
    desc.sleepLinearVelocity = m_SleepLinearVelocity;
    desc.sleepAngularVelocity = m_SleepAngularVelocity;
    desc.flags = m_BodyFlags;
    desc.solverIterationCount = m_SolverIterationCount;
    desc.sleeping = isSleeping();
    // The reverse of wakeUp: a limit of 2 and a still time of 1.6 give 0.4 back. Past the limit it
    // is held at zero.
    desc.wakeUpCounter = std::max(0.0f, gDeactivationTime - m_Body->getDeactivationTime());
}
