/*
 * Runs a physics scene on a Bullet soft and rigid body world and owns its actors, joints, cloths
 * and materials. simulate drives the step: Bullet calls back into preStep, filters pairs through
 * NxKitOverlapFilter, fills contacts through ContactAdded, calls beforeSolve ahead of the solver
 * and afterRigidStep before the cloth is solved. Cloth pushes are then scaled back, joints are
 * checked for breaking and the reports go out last. The collision rules live in the group masks
 * and the shape pair map; since Bullet caches pairs, changing a rule must also refresh them.
 * NxInstallKitCallbacks has to run before the first step, as the contact and compound hooks are
 * Bullet globals.
 */
#include "External/PhysicsKit/NxScene.h"

#include "External/PhysicsKit/NxCloth.h"
#include "External/PhysicsKit/NxController.h"
#include "External/PhysicsKit/NxJoint.h"
#include "External/PhysicsKit/NxJointConstraints.h"
#include "External/PhysicsKit/NxKitReports.h"
#include "External/PhysicsKit/NxKitSegment.h"
#include "External/PhysicsKit/NxKitWorld.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

namespace
{
const NxShape* ShapeOf(const btCollisionShape* shape)
{
    return static_cast<const NxShape*>(shape->getUserPointer());
}

// Compound children of two actors: the shape rules of their scene.
bool ChildPairCollides(const btCollisionShape* a, const btCollisionShape* b)
{
    // A child without a kit shape is let through, since there are no rules to ask for.
    const NxShape* shapeA = ShapeOf(a);
    const NxShape* shapeB = ShapeOf(b);
    if (shapeA == nullptr || shapeB == nullptr)
        return true;
    return shapeA->getActor().getScene().shapesCollide(*shapeA, *shapeB);
}

// The material of a contact: frictions and restitution of the two shapes'
// materials, combined by the higher of their combine modes; anisotropy sets
// the first friction direction.
// Mesh contacts: Bullet hands the triangle's wrapper; the kit shape is its
// parent's, and the point's shape indices become the actors' child indices
// (what the contact reports read) instead of the triangle's. A smooth mesh
// (the mesh side is Bullet's B) has its internal-edge contacts adjusted.
bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int, const btCollisionObjectWrapper* wrap1,
                  int partId1, int index1)
{
    // Bullet calls this for a new contact point when either object carries its custom material
    // callback flag. The point is changed in place: edge adjustment first, since it can alter the
    // normal and positions that the material lookup and the friction direction read afterwards.
    int child0, child1;
    const NxShape* shape0 = NxShapeOfWrapper(wrap0, child0);
    const NxShape* shape1 = NxShapeOfWrapper(wrap1, child1);
    if (shape0 == nullptr || shape1 == nullptr)
        return false;
    if (shape1->getType() == NX_SHAPE_MESH && (shape1->getMeshFlags() & NX_MESH_SMOOTH_SPHERE_COLLISIONS) != 0 &&
        wrap1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    {
        // Bullet looks up the edge data through the shape of the wrapper's collision object. The
        // proxy therefore keeps the triangle and its transform but names shape1's edgeProbe as the
        // object.
        const btCollisionObjectWrapper proxy(wrap1->m_parent, wrap1->getCollisionShape(), shape1->edgeProbe(), wrap1->getWorldTransform(),
                                             partId1, index1);
        btAdjustInternalEdgeContacts(point, &proxy, wrap0, partId1, index1);
    }
    if (shape0->getType() >= NX_SHAPE_MESH || shape1->getType() >= NX_SHAPE_MESH)
    {
        point.m_index0 = child0;
        point.m_index1 = child1;
    }
    const NxScene& scene = shape0->getActor().getScene();
    const NxMaterial* m0 = scene.getMaterialFromIndex(shape0->getMaterialAt(FromBt(point.getPositionWorldOnA())));
    const NxMaterial* m1 = scene.getMaterialFromIndex(shape1->getMaterialAt(FromBt(point.getPositionWorldOnB())));
    // The slot may be empty because the material was released while shapes still held its index.
    // Material 0 is made with the scene and cannot be released, so this fallback always finds one.
    if (m0 == nullptr)
        m0 = scene.getMaterialFromIndex(0);
    if (m1 == nullptr)
        m1 = scene.getMaterialFromIndex(0);
    const NxMaterialDesc& d0 = m0->desc();
    const NxMaterialDesc& d1 = m1->desc();
    // The higher enum value wins, so the result does not depend on which shape is first.
    const NxCombineMode frictionMode = std::max(d0.frictionCombineMode, d1.frictionCombineMode);
    const NxCombineMode bounceMode = std::max(d0.restitutionCombineMode, d1.restitutionCombineMode);
    point.m_combinedRestitution = NxCombine(bounceMode, d0.restitution, d1.restitution);
    // One material with the flag is enough to remove friction for the pair; the anisotropy below
    // is then skipped.
    if (((d0.flags | d1.flags) & NX_MF_DISABLE_FRICTION) != 0)
    {
        point.m_combinedFriction = 0.0f;
        return true;
    }
    point.m_combinedFriction = NxCombine(frictionMode, d0.dynamicFriction, d1.dynamicFriction);

    // When both materials are anisotropic, shape0's direction is used.
    const NxShape* anisotropic = (d0.flags & NX_MF_ANISOTROPIC) != 0 ? shape0 : ((d1.flags & NX_MF_ANISOTROPIC) != 0 ? shape1 : nullptr);
    if (anisotropic != nullptr)
    {
        const NxMaterialDesc& d = anisotropic == shape0 ? d0 : d1;
        const btCollisionObjectWrapper* wrap = anisotropic == shape0 ? wrap0 : wrap1;
        btVector3 direction = wrap->getWorldTransform().getBasis() * ToBt(d.dirOfAnisotropy);
        // Removes the part along the normal so the direction lies in the contact plane. With
        // direction (0.6, 0.8, 0) and normal (0, 1, 0) it leaves (0.6, 0, 0), which normalizes to
        // (1, 0, 0); the second direction becomes (0, 0, -1).
        direction -= point.m_normalWorldOnB * direction.dot(point.m_normalWorldOnB);
        // A direction almost parallel to the normal leaves nothing to normalize; the flag stays
        // unset and Bullet chooses the friction directions itself.
        if (direction.length2() > 1e-10f)
        {
            point.m_lateralFrictionDir1 = direction.normalized();
            point.m_lateralFrictionDir2 = point.m_normalWorldOnB.cross(point.m_lateralFrictionDir1);
            point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
        }
    }
    return true;
}

void PreTick(btDynamicsWorld* world, btScalar dt)
{
    static_cast<NxScene*>(world->getWorldUserInfo())->preStep(dt);
}

void PostRigidTick(btDynamicsWorld* world, btScalar)
{
    static_cast<NxScene*>(world->getWorldUserInfo())->afterRigidStep();
}

// Keeps the group within 0 to 31, the bits of one mask word; group 33 is treated as group 1.
int GroupIndex(NxCollisionGroup group)
{
    return group & 31;
}

bool IsFiniteTransform(const btTransform& t)
{
    const btVector3& o = t.getOrigin();
    const btQuaternion q = t.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
           std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

bool IsFiniteBox(const btBroadphaseProxy& proxy)
{
    const btVector3& lo = proxy.m_aabbMin;
    const btVector3& hi = proxy.m_aabbMax;
    return std::isfinite(lo.x()) && std::isfinite(lo.y()) && std::isfinite(lo.z()) && std::isfinite(hi.x()) &&
           std::isfinite(hi.y()) && std::isfinite(hi.z());
}
} // namespace

// Sets Bullet globals shared by every world in the process; the callbacks find the scene through
// the shapes, so one installation serves all scenes.
void NxInstallKitCallbacks()
{
    gContactAddedCallback = &ContactAdded;
    gCompoundChildShapePairCallback = &ChildPairCollides;
    gCompoundCompoundChildShapePairCallback = &ChildPairCollides;
}

// With this callback installed, Bullet's pair cache asks it in place of its own group and mask
// test, so whatever should keep two objects apart must be decided here or per compound child.
bool NxKitOverlapFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    // A box that is not finite overlaps nothing: its pair would carry the NaN
    // into the solver and on to the body that touches it.
    if (!IsFiniteBox(*proxy0) || !IsFiniteBox(*proxy1))
        return false;
    const btCollisionObject* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const btCollisionObject* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    // A stopped body with a non-finite pose keeps a stale box: nothing meets it.
    if (!IsFiniteTransform(a->getWorldTransform()) || !IsFiniteTransform(b->getWorldTransform()))
        return false;
    // Neither body would react to a contact, so the pair is not kept.
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject())
        return false;
    const NxActor* actorA = static_cast<const NxActor*>(a->getUserPointer());
    const NxActor* actorB = static_cast<const NxActor*>(b->getUserPointer());
    // An object without an actor, on either side, has no kit rules and is paired.
    if (actorA == nullptr || actorB == nullptr)
        return true;
    if (actorA->readActorFlag(NX_AF_DISABLE_COLLISION) || actorB->readActorFlag(NX_AF_DISABLE_COLLISION))
        return false;
    // Plain shapes on both sides: no compound asks per child, so the shape
    // rules apply here (pairs are made afresh when a rule changes).
    const NxShape* shapeA = ShapeOf(a->getCollisionShape());
    // A shape with no user pointer gets past this test; for compounds the rules are applied to the
    // children by ChildPairCollides.
    const NxShape* shapeB = ShapeOf(b->getCollisionShape());
    if (shapeA != nullptr && shapeB != nullptr)
        return actorA->getScene().shapesCollide(*shapeA, *shapeB);
    return true;
}

// Replaces Bullet's loop so that a body with a non-finite pose never gets its box recomputed from
// that pose.
void NxKitDynamicsWorld::updateAabbs()
{
    for (int i = 0; i < m_collisionObjects.size(); ++i)
    {
        btCollisionObject* object = m_collisionObjects[i];
        if (!IsFiniteTransform(object->getWorldTransform()))
        {
            // The state doubles as a marker: pairs are cleaned once, when the body is first found
            // broken, not on every later pass.
            if (object->getActivationState() != DISABLE_SIMULATION)
            {
                // Forced, because setActivationState would leave a body that is set never to
                // deactivate as it is.
                object->forceActivationState(DISABLE_SIMULATION);
                if (btBroadphaseProxy* proxy = object->getBroadphaseHandle())
                    getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy, getDispatcher());
            }
            continue;
        }
        if (getForceUpdateAllAabbs() || object->isActive())
            updateSingleAabb(object);
    }
}

void NxKitDynamicsWorld::integrateTransforms(btScalar timeStep)
{
    if (timeStep > 0.0f)
    {
        // Caps the distance covered in a step rather than the speed itself: at a step of 0.02 s
        // the limit is 50 times kNxMaxStepTravel per second. It is applied after the solver, so it
        // also catches speeds the solver produced.
        const float maxSpeed = kNxMaxStepTravel / timeStep;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            if (!m_nonStaticRigidBodies[i]->isStaticOrKinematicObject())
                NxCapLinearSpeed(*m_nonStaticRigidBodies[i], maxSpeed);
    }
    btSoftRigidDynamicsWorld::integrateTransforms(timeStep);
}

NxKitWorld::NxKitWorld(NxScene& owner)
    : scene(owner)
    , dispatcher(&configuration)
    , solver(owner)
    , world(&dispatcher, &broadphase, &solver, &configuration)
{
    // Set before any object enters the world, so no pair is made without the kit's rules.
    world.getPairCache()->setOverlapFilterCallback(&filter);
    NxKitRegisterSegmentAlgorithms(dispatcher);
    // The last argument selects the callback: true runs before the step, false after the rigid
    // part. Bullet keeps one user pointer for both, so both must pass the same scene.
    world.setInternalTickCallback(&PreTick, &scene, true);
    world.setInternalTickCallback(&PostRigidTick, &scene, false);
}

NxKitWorld::~NxKitWorld() {}

void NxKitSolver::prepareSolve(int numBodies, int numManifolds)
{
    // Bullet calls this after collision detection and before contacts change any velocity, so the
    // actors record their approach velocities here.
    m_Scene.beforeSolve();
    btSequentialImpulseConstraintSolver::prepareSolve(numBodies, numManifolds);
}

NxScene::NxScene(NxPhysicsSDK& sdk, const NxSceneDesc& desc)
    : m_SDK(&sdk)
    , m_World(new NxKitWorld(*this))
    , m_Reports(new NxKitReports(*this))
{
    std::fill(std::begin(m_GroupCollision), std::end(m_GroupCollision), 0xFFFFFFFFu);
    // The default material takes index 0; createMaterial starts at 1 and releaseMaterial refuses
    // 0, so it lives as long as the scene.
    m_Materials.push_back(new NxMaterial(*this, 0));
    setGravity(desc.gravity);
    setTiming(desc.maxTimestep, desc.maxIter, desc.timeStepMethod);
    sdkParameterChanged();
}

NxScene::~NxScene()
{
    // Teardown runs from users to what they use: cloths and joints refer to actors, so they go
    // first. releaseActor still calls m_Reports, which is why the reports and the world are
    // deleted last.
    NxControllersSceneGone(*this);
    while (!m_Cloths.empty())
        releaseCloth(*m_Cloths.back());
    while (!m_Joints.empty())
        releaseJoint(*m_Joints.back());
    while (!m_Actors.empty())
        releaseActor(*m_Actors.back());
    for (NxMaterial* material : m_Materials)
        delete material;
    delete m_Reports;
    delete m_World;
}

void NxScene::setGravity(const NxVec3& gravity)
{
    m_Gravity = gravity;
    // Only stores the vector for the world and awake bodies; the loop below covers sleeping ones
    // without waking them, and leaves out those with gravity disabled.
    m_World->world.setGravity(ToBt(gravity));
    // Bullet gives the new gravity to awake bodies only.
    for (NxActor* actor : m_Actors)
        if (actor->isDynamic() && !actor->readBodyFlag(NX_BF_DISABLE_GRAVITY))
            actor->bulletBody()->setGravity(ToBt(gravity));
}

void NxScene::setTiming(float, int, NxTimeStepMethod)
{
    // Every simulate call is one step of exactly its time (Bullet without substeps).
}

NxActor* NxScene::createActor(const NxActorDesc& desc)
{
    // Pose and shapes are all checked before the actor is built, so a refused descriptor leaves no
    // trace in the world.
    if (!NxIsFinite(desc.globalPose))
    {
        m_SDK->reportError(NXE_INVALID_PARAMETER, "Actor pose is not finite", __FILE__, __LINE__);
        return nullptr;
    }
    for (const NxShapeDesc* shape : desc.shapes)
        if (shape == nullptr || !shape->isValid())
        {
            m_SDK->reportError(NXE_INVALID_PARAMETER, "Actor has an invalid shape", __FILE__, __LINE__);
            return nullptr;
        }
    NxActor* actor = new NxActor(*this, desc);
    m_Actors.push_back(actor);
    return actor;
}

void NxScene::releaseActor(NxActor& actor)
{
    auto it = std::find(m_Actors.begin(), m_Actors.end(), &actor);
    if (it == m_Actors.end())
        return;
    // Removed from the list first, deleted last: joints, cloths and reports still receive the
    // actor in between and must drop it while it exists.
    m_Actors.erase(it);
    // No constraint ever points at a released body.
    for (NxJoint* joint : m_Joints)
        joint->actorReleased(actor);
    for (NxCloth* cloth : m_Cloths)
        cloth->actorReleased(actor);
    m_Reports->forgetActor(actor);
    delete &actor;
}

int NxScene::getNbStaticShapes() const
{
    int count = 0;
    for (const NxActor* actor : m_Actors)
        if (!actor->isDynamic())
            count += actor->getNbShapes();
    return count;
}

int NxScene::getNbDynamicShapes() const
{
    int count = 0;
    for (const NxActor* actor : m_Actors)
        if (actor->isDynamic())
            count += actor->getNbShapes();
    return count;
}

NxMaterial* NxScene::createMaterial(const NxMaterialDesc& desc)
{
    if (!desc.isValid())
    {
        m_SDK->reportError(NXE_INVALID_PARAMETER, "Material descriptor is invalid", __FILE__, __LINE__);
        return nullptr;
    }
    // Takes the lowest free slot so that released indices are reused: with slots 0, 1 and 3 filled
    // and 2 empty, the new material gets index 2. With no gap, index equals the size and one slot
    // is appended.
    size_t index = 1;
    while (index < m_Materials.size() && m_Materials[index] != nullptr)
        ++index;
    // A full table returns null without an error report, unlike an invalid descriptor.
    if (index >= kMaxMaterials)
        return nullptr;
    if (index == m_Materials.size())
        m_Materials.push_back(nullptr);
    NxMaterial* material = new NxMaterial(*this, NxMaterialIndex(index));
    material->loadFromDesc(desc);
    m_Materials[index] = material;
    return material;
}

void NxScene::releaseMaterial(NxMaterial& material)
{
    const NxMaterialIndex index = material.getMaterialIndex();
    if (index == 0 || index >= m_Materials.size() || m_Materials[index] != &material)
        return;
    // The slot is emptied, not erased: erasing would shift the later materials away from the
    // indices that shapes hold.
    m_Materials[index] = nullptr;
    delete &material;
}

// Null for an index past the table and for a released slot; callers must handle both.
NxMaterial* NxScene::getMaterialFromIndex(NxMaterialIndex index) const
{
    return index < m_Materials.size() ? m_Materials[index] : nullptr;
}

int NxScene::getNbMaterials() const
{
    return int(std::count_if(m_Materials.begin(), m_Materials.end(), [](const NxMaterial* m) { return m != nullptr; }));
}

// Overlap pairs already in Bullet's cache were filtered under the old rules; without a refresh
// they would go on as before.
void NxScene::refreshAllPairs()
{
    for (NxActor* actor : m_Actors)
        actor->refreshPairs();
}

void NxScene::setGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b, bool collide)
{
    const int i = GroupIndex(a), j = GroupIndex(b);
    // Rebuilding the pairs of all actors is costly, so an unchanged flag stops here.
    if (getGroupCollisionFlag(a, b) == collide)
        return;
    if (collide)
    {
        // Both rows are written to keep the table symmetric, as getGroupCollisionFlag reads only
        // row a. For groups 1 and 3, bit 3 is set in row 1 and bit 1 in row 3.
        m_GroupCollision[i] |= 1u << j;
        m_GroupCollision[j] |= 1u << i;
    }
    else
    {
        m_GroupCollision[i] &= ~(1u << j);
        m_GroupCollision[j] &= ~(1u << i);
    }
    refreshAllPairs();
}

bool NxScene::getGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b) const
{
    return (m_GroupCollision[GroupIndex(a)] & (1u << GroupIndex(b))) != 0;
}

// Orders the two shapes by address so that (a, b) and (b, a) find the same entry.
static std::pair<const NxShape*, const NxShape*> PairKey(const NxShape& a, const NxShape& b)
{
    return &a < &b ? std::make_pair(&a, &b) : std::make_pair(&b, &a);
}

void NxScene::setShapePairFlags(NxShape& a, NxShape& b, unsigned flags)
{
    // No entry means no flags, so zero is never stored; this keeps the map empty, and
    // shapesCollide on its short path, when no pair has flags.
    if (flags == 0)
        m_ShapePairFlags.erase(PairKey(a, b));
    else
        m_ShapePairFlags[PairKey(a, b)] = flags;
    a.getActor().refreshPairs();
    b.getActor().refreshPairs();
}

unsigned NxScene::getShapePairFlags(NxShape& a, NxShape& b) const
{
    auto it = m_ShapePairFlags.find(PairKey(a, b));
    return it == m_ShapePairFlags.end() ? 0 : it->second;
}

// Has to run while the shape is being removed: the map is keyed by address, and a later shape at
// the same address would otherwise inherit the old flags.
void NxScene::forgetShape(const NxShape& shape)
{
    m_Reports->forgetShape(shape);
    // A cloth attached to the shape lets go of it: its anchors name the shape.
    for (NxCloth* cloth : m_Cloths)
        cloth->detachFromShape(&shape);
    for (auto it = m_ShapePairFlags.begin(); it != m_ShapePairFlags.end();)
        it = (it->first.first == &shape || it->first.second == &shape) ? m_ShapePairFlags.erase(it) : std::next(it);
}

void NxScene::setActorGroupPairFlags(NxActorGroup a, NxActorGroup b, unsigned flags)
{
    m_ActorGroupPairFlags[GroupIndex(a)][GroupIndex(b)] = flags;
}

unsigned NxScene::getActorGroupPairFlags(NxActorGroup a, NxActorGroup b) const
{
    return m_ActorGroupPairFlags[GroupIndex(a)][GroupIndex(b)];
}

// The one place where shape rules are combined, used for plain shapes by the overlap filter and
// for compound children by ChildPairCollides. Triggers and wheels never make contacts, the group
// mask comes next, and pair flags can only forbid what the groups allow.
bool NxScene::shapesCollide(const NxShape& a, const NxShape& b) const
{
    if (((a.getFlags() | b.getFlags()) & NX_TRIGGER_ENABLE) != 0 || a.isWheel() || b.isWheel())
        return false;
    if (!getGroupCollisionFlag(a.getGroup(), b.getGroup()))
        return false;
    if (m_ShapePairFlags.empty())
        return true;
    auto it = m_ShapePairFlags.find(PairKey(a, b));
    return it == m_ShapePairFlags.end() || (it->second & NX_IGNORE_PAIR) == 0;
}

// Called by the constructor and by the SDK after each accepted parameter change; it reads the
// values again, so repeated calls are harmless.
void NxScene::sdkParameterChanged()
{
    btContactSolverInfo& info = m_World->world.getSolverInfo();
    // Bullet lets a resting contact sink by its whole slop: half the skin
    // width keeps resting shapes within the skin.
    info.m_linearSlop = 0.5f * m_SDK->getParameter(NX_SKIN_WIDTH);
    // The sign flips: the SDK's default of -2 becomes a threshold of 2 m/s, below which Bullet
    // applies no restitution.
    info.m_restitutionVelocityThreshold = -m_SDK->getParameter(NX_BOUNCE_THRESHOLD);
    for (NxActor* actor : m_Actors)
    {
        actor->applySleepThresholds();
        actor->applyCCD();
    }
}

// Reached through PreTick, so it runs inside a timed step and not for a simulate call with zero
// time.
void NxScene::preStep(float dt)
{
    for (NxJoint* joint : m_Joints)
    {
        joint->zeroFeedback();
        // A joint may have no kit constraint, in which case it applies no forces here.
        if (NxKitJointConstraint* constraint = joint->constraint())
            constraint->applyForces(dt);
    }
    for (NxActor* actor : m_Actors)
        actor->preStep(dt);
}

void NxScene::simulate(float dt)
{
    btSoftRigidDynamicsWorld& world = m_World->world;
    // Zero time refreshes contacts and reports without moving anything. Bullet's step is not
    // entered, so the tick callbacks, cloths and joint breaking are all skipped, and beforeSolve
    // must be called by hand.
    if (dt == 0.0f)
    {
        beforeSolve(); // nothing is resolved: the velocities are as they stand
        world.updateAabbs();
        world.performDiscreteCollisionDetection();
        m_Reports->afterStep(0.0f);
        return;
    }
    // Bullet has one iteration count for the whole world, so the most demanding dynamic actor sets
    // it: counts of 4 and 10 give 10 for both. At least one iteration is run.
    int iterations = 1;
    for (const NxActor* actor : m_Actors)
        if (actor->isDynamic())
            iterations = std::max(iterations, actor->getSolverIterationCount());
    world.getSolverInfo().m_numIterations = iterations;
    for (NxCloth* cloth : m_Cloths)
        cloth->beforeStep(dt);
    // Emptied before the step because afterRigidStep appends to it during stepSimulation; the raw
    // body pointers are thus only used within the step that recorded them.
    m_KeptVelocities.clear();
    // Zero substeps makes Bullet advance once by exactly dt instead of splitting it into fixed
    // steps.
    world.stepSimulation(dt, 0);
    // Must follow the step directly, before cloths, joints and reports look at the bodies, so that
    // they see the corrected velocities.
    afterClothStep();
    for (NxCloth* cloth : m_Cloths)
        if (cloth->afterStep(dt) && cloth->firstRecovery())
            getPhysicsSDK().reportError(NXE_INVALID_OPERATION,
                                        "A cloth particle's position or velocity became non-finite; it was put back at rest", __FILE__,
                                        __LINE__);
    afterJointStep(dt);
    m_Reports->afterStep(dt);
}

void NxScene::beforeSolve()
{
    for (NxActor* actor : m_Actors)
        actor->keepPreSolveVelocity();
}

// Runs from PostRigidTick, after the bodies have moved and before Bullet solves the cloth.
// Recovery comes first so that the velocities kept below are those of repaired bodies.
void NxScene::afterRigidStep()
{
    // One non-finite body turns everything it touches non-finite next step.
    for (NxActor* actor : m_Actors)
        if (actor->recoverNonFiniteState() && actor->firstRecovery())
            getPhysicsSDK().reportError(NXE_INVALID_OPERATION,
                                        "A body's velocity or pose became non-finite, or it moved beyond what the collision world "
                                        "holds; it was put back at rest at its last finite pose",
                                        __FILE__, __LINE__);
    // The kept velocities serve only to undo cloth pushes, so a scene without cloth records none.
    if (m_Cloths.empty())
        return;
    for (NxActor* actor : m_Actors)
        if (actor->isDynamic())
        {
            const btRigidBody* body = actor->bulletBody();
            m_KeptVelocities.push_back(KeptVelocity{body, FromBt(body->getLinearVelocity()), FromBt(body->getAngularVelocity())});
        }
}

// Bullet's cloth contacts and anchors push rigid bodies with their full
// impulse: a body keeps only the share its cloth allows (none one-way).
void NxScene::afterClothStep()
{
    if (m_Cloths.empty() || m_KeptVelocities.empty())
        return;
    std::vector<std::pair<const void*, float>> pushed;
    for (const NxCloth* cloth : m_Cloths)
        cloth->collectPushedBodies(pushed);
    if (pushed.empty())
        return;
    // A body may be pushed by several cloths; the largest share any of them allows is the one
    // applied.
    std::map<const void*, float> share;
    for (const auto& entry : pushed)
    {
        auto found = share.find(entry.first);
        if (found == share.end())
            share.emplace(entry.first, entry.second);
        else
            found->second = std::max(found->second, entry.second);
    }
    for (const KeptVelocity& kept : m_KeptVelocities)
    {
        auto found = share.find(kept.body);
        // Bodies no cloth pushed, and those allowed the full push, keep the velocity Bullet gave
        // them.
        if (found == share.end() || found->second >= 1.0f)
            continue;
        btRigidBody* body = const_cast<btRigidBody*>(static_cast<const btRigidBody*>(kept.body));
        const btVector3 linear = ToBt(kept.linear), angular = ToBt(kept.angular);
        // Scales only the change made by the cloth. A speed of 2 before the cloth and 6 after it,
        // with a share of 0.25, gives 2 + 4 * 0.25 = 3; a share of 0 restores 2.
        body->setLinearVelocity(linear + (body->getLinearVelocity() - linear) * found->second);
        body->setAngularVelocity(angular + (body->getAngularVelocity() - angular) * found->second);
    }
}

NxCloth* NxScene::createCloth(const NxClothDesc& desc)
{
    if (!desc.isValid())
        return nullptr;
    NxCloth* cloth = new NxCloth(*this, desc);
    // Balanced by removeReference in releaseCloth; this count is what keeps a released mesh alive
    // while the cloth uses it.
    desc.clothMesh->addReference();
    m_Cloths.push_back(cloth);
    return cloth;
}

void NxScene::releaseCloth(NxCloth& cloth)
{
    auto it = std::find(m_Cloths.begin(), m_Cloths.end(), &cloth);
    if (it == m_Cloths.end())
        return;
    m_Cloths.erase(it);
    // Read before the delete, since the cloth can no longer be asked afterwards. The reference is
    // dropped only once the cloth is gone, as that may destroy the mesh.
    NxClothMesh* mesh = cloth.getClothMesh();
    delete &cloth;
    if (mesh->removeReference())
        m_SDK->destroyClothMesh(*mesh);
}

void NxScene::reportJointBreak(NxJoint& joint, float impulse)
{
    if (&joint.getScene() != this)
        return;
    // Without a listener a broken joint is released; with one, its answer decides, and false
    // leaves the joint in the scene.
    if (m_Notify == nullptr || m_Notify->onJointBreak(impulse, joint))
        releaseJoint(joint);
}

NxJoint* NxScene::createJoint(const NxJointDesc& desc)
{
    if (!desc.isValid())
        return nullptr;
    // Null entries are accepted, but an actor of another scene is refused, because a constraint
    // can only join bodies of one Bullet world.
    for (NxActor* actor : desc.actor)
        if (actor != nullptr && &actor->getScene() != this)
            return nullptr;
    // Stays null for a type the switch does not name; nothing is listed then and the caller gets
    // null.
    NxJoint* joint = nullptr;
    switch (desc.type)
    {
    case NX_JOINT_REVOLUTE: joint = new NxRevoluteJoint(*this, desc); break;
    case NX_JOINT_DISTANCE: joint = new NxDistanceJoint(*this, desc); break;
    case NX_JOINT_D6: joint = new NxD6Joint(*this, desc); break;
    }
    if (joint != nullptr)
        m_Joints.push_back(joint);
    return joint;
}

bool NxScene::hasJoint(const NxJoint* joint) const
{
    // Only compares addresses, so it may be asked about a pointer whose joint has already been
    // released.
    return std::find(m_Joints.begin(), m_Joints.end(), joint) != m_Joints.end();
}

void NxScene::releaseJoint(NxJoint& joint)
{
    auto it = std::find(m_Joints.begin(), m_Joints.end(), &joint);
    if (it == m_Joints.end())
        return;
    m_Joints.erase(it);
    delete &joint;
}

void NxScene::afterJointStep(float dt)
{
    // Breaks are collected first and reported after the loop: reportJointBreak can erase from
    // m_Joints, which would invalidate the iteration.
    std::vector<std::pair<NxJoint*, float>> broken;
    for (NxJoint* joint : m_Joints)
    {
        joint->project();
        if (joint->recoverNonFiniteState() && joint->firstRecovery())
            getPhysicsSDK().reportError(NXE_INVALID_OPERATION, "A joint's angle or force became non-finite; it was reset", __FILE__,
                                        __LINE__);
        float magnitude = 0.0f;
        if (joint->checkBreak(dt, magnitude))
            broken.push_back({joint, magnitude});
    }
    for (const auto& b : broken)
        reportJointBreak(*b.first, b.second);
}

bool NxScene::fetchResults(NxSimulationStatus, bool)
{
    // simulate has finished the whole step when it returns, so there is nothing to wait for and
    // both arguments are ignored.
    return true;
}

void NxScene::getStats(NxSceneStats& stats) const
{
    // Starts from a fresh structure, so the counts do not add up over calls.
    stats = NxSceneStats();
    for (const NxActor* actor : m_Actors)
    {
        if (actor->isDynamic())
        {
            ++stats.numDynamicActors;
            if (!actor->isSleeping())
                ++stats.numDynamicActorsInAwakeGroups;
            stats.numDynamicShapes += actor->getNbShapes();
        }
        else
            stats.numStaticShapes += actor->getNbShapes();
    }
    btDispatcher& dispatcher = m_World->dispatcher;
    // Bullet keeps a manifold while two boxes overlap even if the shapes do not touch; only those
    // holding at least one contact point count as pairs.
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
        if (dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0)
            ++stats.numPairs;
}
