#include "External/PhysicsKit/NxController.h"

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxKitWorld.h"
#include "External/PhysicsKit/NxScene.h"

#include <algorithm>
#include <cmath>

namespace
{
// Distance kept from what a sweep met, so the next sweep starts free.
const float kGap = 0.001f;
// How far below the feet the ground still counts as touched.
const float kGroundProbe = 0.01f;
const int kMaxSlides = 8;
// A sweep that meets a surface it moves along or away from is no hit.
const float kFacingTolerance = 1e-4f;

std::vector<NxControllerManager*>& Managers()
{
    static std::vector<NxControllerManager*> managers;
    return managers;
}

bool Finite(float v)
{
    return std::isfinite(v);
}

// The first shape in the way of the swept capsule.
class ControllerSweep : public btCollisionWorld::ConvexResultCallback
{
public:
    ControllerSweep(const btCollisionObject* own, const btVector3& direction, unsigned groups)
        : m_Own(own), m_Direction(direction), m_Groups(groups)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == m_Own)
            return false;
        const NxActor* actor = static_cast<const NxActor*>(object->getUserPointer());
        return actor != nullptr && !actor->readActorFlag(NX_AF_DISABLE_COLLISION);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        int face;
        const NxShape* shape = NxShapeOfHit(result.m_hitCollisionObject, result.m_localShapeInfo, result.m_hitPointLocal, face);
        if (shape == nullptr || shape->isWheel() || (shape->getFlags() & NX_TRIGGER_ENABLE) != 0 ||
            (m_Groups & (1u << (shape->getGroup() & 31))) == 0)
            return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                              : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        if (normal.length2() > 0.0f)
            normal.normalize();
        if (normal.dot(m_Direction) > -kFacingTolerance)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        hitShape = const_cast<NxShape*>(shape);
        hitNormal = normal;
        hitPoint = result.m_hitPointLocal; // Bullet gives the point in world space
        return m_closestHitFraction;
    }
    NxShape* hitShape = nullptr;
    btVector3 hitNormal, hitPoint;

private:
    const btCollisionObject* m_Own;
    btVector3 m_Direction;
    unsigned m_Groups;
};

btVector3 ToBt(const NxExtendedVec3& v)
{
    return btVector3(float(v.x), float(v.y), float(v.z));
}

// The face under a contact: a sweep that meets an edge or a corner gives
// the direction to the capsule, not the surface it stands on. A short ray
// down just inside the contact, against the shape alone, finds the face
// (the top of a step, the plane of a slope); `point` becomes the point on it.
btVector3 SurfaceNormal(const NxShape& shape, btVector3& point, const btVector3& contactNormal)
{
    const float probe = 0.02f;
    btVector3 inward = -(contactNormal - btVector3(0, 1, 0) * contactNormal.y());
    if (inward.length2() > 1e-10f)
        inward.normalize();
    const btVector3 from = point + inward * 0.005f + btVector3(0, probe, 0);
    NxRaycastHit hit;
    if (!shape.raycast(NxRay{FromBt(from), NxVec3{0.0f, -1.0f, 0.0f}}, 2.0f * probe, 0, hit, true))
        return contactNormal;
    point = ::ToBt(hit.worldImpact);
    btVector3 normal = ::ToBt(hit.worldNormal);
    // Faces are met from above: a double-sided triangle may answer its back.
    if (normal.y() < 0.0f)
        normal = -normal;
    return normal;
}
} // namespace

bool NxCapsuleControllerDesc::isValid() const
{
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) && upDirection == NX_Y &&
           Finite(slopeLimit) && slopeLimit >= 0.0f && slopeLimit <= 1.0f && Finite(skinWidth) && skinWidth >= 0.0f &&
           Finite(stepOffset) && stepOffset >= 0.0f && Finite(radius) && radius > 0.0f && Finite(height) && height > 0.0f;
}

// ---- Controller ------------------------------------------------------------------

// One try of a move: where it ends, its flags and the hits it would report.
struct NxController::Pass
{
    btVector3 position;
    unsigned flags = 0;
    bool touchedBelow = false;
    bool walkable = false;
    float contactHeight = 0.0f;
    std::vector<NxControllerShapeHit> hits;
};

NxController::NxController(NxScene& scene, const NxCapsuleControllerDesc& desc)
    : userData(desc.userData)
    , m_Scene(&scene)
    , m_Actor(nullptr)
    , m_Desc(desc)
    , m_Position(desc.position)
{
    NxBodyDesc body;
    body.flags |= NX_BF_KINEMATIC;
    NxShapeDesc capsule(NX_SHAPE_CAPSULE);
    capsule.radius = desc.radius;
    capsule.height = desc.height;
    NxActorDesc actor;
    actor.body = &body;
    actor.shapes.push_back(&capsule);
    actor.globalPose.p = NxVec3{float(desc.position.x), float(desc.position.y), float(desc.position.z)};
    m_Actor = scene.createActor(actor);
}

NxController::~NxController()
{
    if (m_Actor != nullptr)
        m_Scene->releaseActor(*m_Actor);
}

void NxController::PlaceActor()
{
    if (m_Actor != nullptr)
        m_Actor->setGlobalPosition(NxVec3{float(m_Position.x), float(m_Position.y), float(m_Position.z)});
}

bool NxController::setPosition(const NxExtendedVec3& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return false;
    m_Position = position;
    PlaceActor();
    return true;
}

void NxController::setStepOffset(float offset)
{
    if (Finite(offset) && offset >= 0.0f)
        m_Desc.stepOffset = offset;
}

void NxController::setCollision(bool enabled)
{
    m_Collision = enabled;
    if (m_Actor == nullptr)
        return;
    if (enabled)
        m_Actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
    else
        m_Actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
    // Bullet filters pairs when they begin: the body enters the world again
    // so that its pairs are made (or refused) afresh.
    btDiscreteDynamicsWorld& world = m_Scene->world().world;
    world.removeRigidBody(m_Actor->bulletBody());
    world.addRigidBody(m_Actor->bulletBody());
}

bool NxController::setRadius(float radius)
{
    if (!Finite(radius) || radius <= 0.0f)
        return false;
    m_Desc.radius = radius;
    if (m_Actor != nullptr && m_Actor->getNbShapes() > 0)
        m_Actor->getShapes()[0]->setRadius(radius);
    return true;
}

bool NxController::setHeight(float height)
{
    if (!Finite(height) || height <= 0.0f)
        return false;
    m_Desc.height = height;
    if (m_Actor != nullptr && m_Actor->getNbShapes() > 0)
        m_Actor->getShapes()[0]->setHeight(height);
    return true;
}

// Up by the step (and the displacement's rise), sideways sliding along
// walls, then down by what was climbed (and the displacement's fall),
// sliding off what is too steep to stand on.
void NxController::RunPass(Pass& pass, const NxVec3& side, float up, float stepUp, unsigned groups) const
{
    const btCollisionObject* own = m_Actor != nullptr ? m_Actor->bulletBody() : nullptr;
    btCapsuleShape capsule(m_Desc.radius + m_Desc.skinWidth, m_Desc.height);
    const btVector3 upAxis(0.0f, 1.0f, 0.0f);
    btVector3 position = ToBt(m_Position);

    // The first hit along a motion; moves the capsule to it (short of it by
    // the gap), records it and returns its normal through `normal`.
    auto sweep = [&](const btVector3& motion, btVector3& normal, btVector3& point, float& travelled) -> bool {
        const float length = motion.length();
        travelled = 0.0f;
        if (length < 1e-7f)
            return false;
        const btVector3 direction = motion / length;
        ControllerSweep callback(own, direction, groups);
        const btTransform from(btQuaternion::getIdentity(), position);
        const btTransform to(btQuaternion::getIdentity(), position + motion);
        m_Scene->world().world.convexSweepTest(&capsule, from, to, callback);
        if (callback.hitShape == nullptr)
        {
            position += motion;
            travelled = length;
            return false;
        }
        travelled = std::max(0.0f, callback.m_closestHitFraction * length - kGap);
        position += direction * travelled;
        normal = callback.hitNormal;
        point = callback.hitPoint;
        NxControllerShapeHit hit;
        hit.controller = const_cast<NxController*>(this);
        hit.shape = callback.hitShape;
        hit.worldPos = NxExtendedVec3{point.x(), point.y(), point.z()};
        hit.worldNormal = FromBt(normal);
        hit.dir = FromBt(direction);
        hit.length = length;
        pass.hits.push_back(hit);
        return true;
    };

    btVector3 normal, point;
    float travelled;
    float climbed = 0.0f;
    const float rise = std::max(up, 0.0f) + stepUp;
    if (rise > 0.0f)
    {
        if (sweep(upAxis * rise, normal, point, travelled) && up > 0.0f)
            pass.flags |= NXCC_COLLISION_UP;
        climbed = std::min(travelled, stepUp);
    }

    btVector3 remaining = ToBt(side);
    for (int i = 0; i < kMaxSlides && remaining.length2() > 1e-12f; ++i)
    {
        const float length = remaining.length();
        if (!sweep(remaining, normal, point, travelled))
            break;
        pass.flags |= NXCC_COLLISION_SIDES;
        // Walkable ground is slid along; anything steeper is a wall, slid
        // along its vertical plane (climbing it is the step's business).
        btVector3 wall = normal;
        if (normal.dot(upAxis) < m_Desc.slopeLimit)
        {
            wall = normal - upAxis * normal.dot(upAxis);
            if (wall.length2() < 1e-8f)
                break;
            wall.normalize();
        }
        remaining *= std::max(0.0f, 1.0f - travelled / length);
        const float into = remaining.dot(wall);
        if (into < 0.0f)
            remaining -= wall * into;
    }

    const float fall = std::max(-up, 0.0f) + climbed;
    remaining = -upAxis * (fall + kGroundProbe);
    for (int i = 0; i < kMaxSlides && remaining.length2() > 1e-12f; ++i)
    {
        const float length = remaining.length();
        const btVector3 before = position;
        if (!sweep(remaining, normal, point, travelled))
        {
            // Nothing within the probe: the probe's part is not moved.
            const float probe = std::min(kGroundProbe, length);
            position = before + remaining * ((length - probe) / length);
            break;
        }
        pass.flags |= NXCC_COLLISION_DOWN;
        pass.touchedBelow = true;
        btVector3 surface = point;
        pass.walkable = SurfaceNormal(*pass.hits.back().shape, surface, normal).dot(upAxis) >= m_Desc.slopeLimit;
        pass.contactHeight = surface.y();
        if (pass.walkable)
            break;
        // Too steep to stand on: slide down along it.
        remaining *= std::max(0.0f, 1.0f - travelled / length);
        remaining -= normal * remaining.dot(normal);
    }
    pass.position = position;
}

void NxController::move(const NxVec3& displacement, unsigned activeGroups, float minDist, unsigned& collisionFlags, float, const void*)
{
    collisionFlags = 0;
    if (!NxIsFinite(displacement))
        return;
    const btVector3 d = ::ToBt(displacement);
    if (d.length() < minDist)
        return;
    const float up = d.y();
    const NxVec3 side{d.x(), 0.0f, d.z()};
    const bool sideways = side.x != 0.0f || side.z != 0.0f;
    const float foot = float(m_Position.y) - (0.5f * m_Desc.height + m_Desc.radius + m_Desc.skinWidth);

    Pass chosen;
    bool accepted = false;
    if (sideways && m_Desc.stepOffset > 0.0f)
    {
        // Stepping is kept when it lands on walkable ground no higher than
        // the step above the feet, or lands no higher than the feet were.
        RunPass(chosen, side, up, m_Desc.stepOffset, activeGroups);
        const float above = chosen.contactHeight - foot;
        accepted = !chosen.touchedBelow || above <= 1e-3f || (chosen.walkable && above <= m_Desc.stepOffset + 1e-4f);
    }
    if (!accepted)
    {
        chosen = Pass();
        RunPass(chosen, side, up, 0.0f, activeGroups);
    }
    m_Position = NxExtendedVec3{chosen.position.x(), chosen.position.y(), chosen.position.z()};
    PlaceActor();
    collisionFlags = chosen.flags;
    if (m_Desc.callback != nullptr)
        for (const NxControllerShapeHit& hit : chosen.hits)
            m_Desc.callback->onShapeHit(hit);
}

// ---- Manager -----------------------------------------------------------------

NxController* NxControllerManager::createController(NxScene* scene, const NxCapsuleControllerDesc& desc)
{
    if (scene == nullptr || !desc.isValid())
        return nullptr;
    NxController* controller = new NxController(*scene, desc);
    if (controller->getActor() == nullptr)
    {
        delete controller;
        return nullptr;
    }
    m_Controllers.push_back(controller);
    return controller;
}

void NxControllerManager::releaseController(NxController& controller)
{
    auto it = std::find(m_Controllers.begin(), m_Controllers.end(), &controller);
    if (it == m_Controllers.end())
        return;
    m_Controllers.erase(it);
    delete &controller;
}

void NxControllerManager::purgeControllers()
{
    for (NxController* controller : m_Controllers)
        delete controller;
    m_Controllers.clear();
}

NxControllerManager::~NxControllerManager()
{
    purgeControllers();
}

void NxControllerManager::sceneGone(NxScene& scene)
{
    for (NxController* controller : m_Controllers)
        if (&controller->getScene() == &scene)
            controller->sceneGone();
}

NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator)
{
    NxControllerManager* manager = new NxControllerManager(allocator);
    Managers().push_back(manager);
    return manager;
}

void NxReleaseControllerManager(NxControllerManager* manager)
{
    if (manager == nullptr)
        return;
    std::vector<NxControllerManager*>& managers = Managers();
    managers.erase(std::remove(managers.begin(), managers.end(), manager), managers.end());
    delete manager;
}

void NxControllersSceneGone(NxScene& scene)
{
    for (NxControllerManager* manager : Managers())
        manager->sceneGone(scene);
}
