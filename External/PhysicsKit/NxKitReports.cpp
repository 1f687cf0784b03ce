/*
 * After a simulation step, turns Bullet's collision state into enter, stay and leave events for
 * trigger shapes and start, touch and end events for actor pairs. Both kinds come from comparing
 * the pairs found now with those remembered from the step before, so the lists kept between steps
 * decide which event a pair gets. Those lists hold raw actor and shape pointers, so the forget
 * methods have to run before an actor or shape goes away.
 */
#include "External/PhysicsKit/NxKitReports.h"

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxKitWorld.h"
#include "External/PhysicsKit/NxScene.h"

#include <algorithm>
#include <memory>

namespace
{
NxActor* ActorOf(const btCollisionObject* object)
{
    return object != nullptr ? static_cast<NxActor*>(object->getUserPointer()) : nullptr;
}

// A pair that neither side can change: both asleep, or asleep against static.
bool Frozen(const NxActor& a, const NxActor& b)
{
    const bool aStill = !a.isDynamic() || a.isSleeping();
    const bool bStill = !b.isDynamic() || b.isSleeping();
    return aStill && bStill;
}

// The other shapes whose exact geometry touches a trigger's probe.
class TriggerCallback : public btCollisionWorld::ContactResultCallback
{
public:
    TriggerCallback(const NxScene& scene, const NxShape& trigger, const btCollisionObject& probe)
        : m_Scene(scene), m_Trigger(trigger), m_Probe(probe)
    {
    }
    // Replaces Bullet's own group and mask test, so the actor rules here decide alone. The
    // trigger's own actor is left out because the probe sits exactly on the original shape and
    // would otherwise find it and its siblings.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const NxActor* actor = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        const NxActor& own = m_Trigger.getActor();
        if (actor == nullptr || actor == &own || actor->readActorFlag(NX_AF_DISABLE_COLLISION))
            return false;
        // Bullet never pairs static with kinematic; the kit's triggers do:
        // only two static actors never report.
        return actor->isDynamic() || own.isDynamic();
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int, const btCollisionObjectWrapper* wrap1,
                             int, int) override
    {
        // Touching at distance 0 counts as overlap; a gap of 0.001 does not.
        if (point.getDistance() > 0.0f) // Bullet also gives near misses
            return 0.0f;
        // Bullet may hand over the probe on either side. The wrapper's shape is the child inside a
        // compound, which is how the single NxShape is reached.
        const btCollisionObjectWrapper* other = wrap0->getCollisionObject() == &m_Probe ? wrap1 : wrap0;
        NxShape* shape = static_cast<NxShape*>(other->getCollisionShape()->getUserPointer());
        if (shape == nullptr || shape->isWheel() || !m_Scene.getGroupCollisionFlag(m_Trigger.getGroup(), shape->getGroup()))
            return 0.0f;
        if ((m_Scene.getShapePairFlags(const_cast<NxShape&>(m_Trigger), *shape) & NX_IGNORE_PAIR) != 0)
            return 0.0f;
        // Two triggers make one record: the one the lower shape finds.
        if ((shape->getFlags() & NX_TRIGGER_ENABLE) != 0 && shape < &m_Trigger)
            return 0.0f;
        // One shape can give several contact points, but must make one overlap record.
        if (std::find(found.begin(), found.end(), shape) == found.end())
            found.push_back(shape);
        return 0.0f;
    }
    std::vector<NxShape*> found;

private:
    const NxScene& m_Scene;
    const NxShape& m_Trigger;
    const btCollisionObject& m_Probe;
};
} // namespace

// Without a report the remembered pairs are dropped, so a report installed later gets enter or
// start events for everything that already overlaps or touches. The delta time serves only to turn
// impulses into forces.
void NxKitReports::afterStep(float dt)
{
    if (m_Scene.getUserTriggerReport() != nullptr)
        ScanTriggers();
    else
        m_Overlaps.clear();
    if (m_Scene.getUserContactReport() != nullptr)
        ScanContacts(dt);
    else
    {
        m_Touching.clear();
        m_PreviousIndex.clear();
    }
}

// Rebuilds the whole overlap list by testing each trigger against the world, then compares it with
// the last one. A pair in both lists stays, one only in the new list enters, one only in the old
// list leaves. The trigger is first in each pair, and its flags choose which events are sent.
void NxKitReports::ScanTriggers()
{
    std::vector<std::pair<NxShape*, NxShape*>> now;
    btCollisionWorld& world = m_Scene.world().world;
    for (int a = 0; a < m_Scene.getNbActors(); ++a)
    {
        NxActor& actor = *m_Scene.getActors()[a];
        if (actor.readActorFlag(NX_AF_DISABLE_COLLISION))
            continue;
        for (int s = 0; s < actor.getNbShapes(); ++s)
        {
            NxShape& trigger = *actor.getShapes()[s];
            if ((trigger.getFlags() & NX_TRIGGER_ENABLE) == 0)
                continue;
            // A copy of the shape that belongs to no actor, so that the
            // child-pair filter (which keeps triggers out of contacts) passes it.
            std::unique_ptr<btCollisionShape> copy(trigger.makeBulletCopy());
            // The probe is never added to the world and only borrows the copied shape, so the copy
            // must outlive the contact test. Its pose is set beforehand because Bullet derives the
            // search bounds from it.
            btCollisionObject probe;
            probe.setCollisionShape(copy.get());
            probe.setWorldTransform(trigger.bulletGlobalPose());
            TriggerCallback callback(m_Scene, trigger, probe);
            world.contactTest(&probe, callback);
            for (NxShape* other : callback.found)
                now.emplace_back(&trigger, other);
        }
    }
    NxUserTriggerReport* report = m_Scene.getUserTriggerReport();
    // The old list is moved out before the new one is stored, so both exist for the comparison and
    // the new one is in place when the callbacks run.
    const std::vector<std::pair<NxShape*, NxShape*>> before = std::move(m_Overlaps);
    m_Overlaps = now;
    for (const auto& pair : now)
    {
        const bool stays = std::find(before.begin(), before.end(), pair) != before.end();
        const unsigned wanted = stays ? NX_TRIGGER_ON_STAY : NX_TRIGGER_ON_ENTER;
        if ((pair.first->getFlags() & wanted) != 0)
            report->onTrigger(*pair.first, *pair.second, stays ? NX_TRIGGER_ON_STAY_STATUS : NX_TRIGGER_ON_ENTER_STATUS);
    }
    for (const auto& pair : before)
        if (std::find(now.begin(), now.end(), pair) == now.end() && (pair.first->getFlags() & NX_TRIGGER_ON_LEAVE) != 0)
            report->onTrigger(*pair.first, *pair.second, NX_TRIGGER_ON_LEAVE_STATUS);
}

// Gathers Bullet's manifolds into one record per actor pair, reports start and touch events, then
// looks for pairs that ended. Entry i of the keys and record i of m_Pairs describe the same pair,
// and m_Index maps a key to that i. Records from index used onwards are leftovers of earlier steps
// and must not be read.
void NxKitReports::ScanContacts(float dt)
{
    // The pairs of this step, in the order Bullet's manifolds give them.
    m_Index.clear();
    m_Index.reserve(m_PreviousIndex.size() + 16);
    size_t used = 0;
    btDispatcher& dispatcher = m_Scene.world().dispatcher;
    // Force is impulse over time: an impulse of 0.5 in a step of 0.02 gives 25. A zero step gives
    // zero forces instead of a division by zero.
    const float inverseDt = dt > 0.0f ? 1.0f / dt : 0.0f;
    std::vector<std::pair<NxActor*, NxActor*>> keys;
    keys.reserve(m_Touching.size() + 16);
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
    {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0)
            continue;
        NxActor* a0 = ActorOf(manifold->getBody0());
        NxActor* a1 = ActorOf(manifold->getBody1());
        if (a0 == nullptr || a1 == nullptr || a0 == a1 || m_Scene.getActorGroupPairFlags(a0->getGroup(), a1->getGroup()) == 0)
            continue;
        // Pairs are kept in a fixed order of their actors; the normal points
        // from actor 1 to actor 0, and Bullet's normal on B points from B to A.
        const bool swapped = a1 < a0;
        // If Bullet gives (a0, a1) with a1 at the lower address, the key becomes (a1, a0). Bullet
        // may swap bodies between steps, and without a fixed order the same pair would look ended
        // and new at once.
        const std::pair<NxActor*, NxActor*> key = swapped ? std::make_pair(a1, a0) : std::make_pair(a0, a1);
        const float sign = swapped ? -1.0f : 1.0f;
        const btCollisionObject* objects[2] = {swapped ? manifold->getBody1() : manifold->getBody0(),
                                               swapped ? manifold->getBody0() : manifold->getBody1()};
        NxContactPair* pair = nullptr;
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // A small gap still counts as touch here, unlike for triggers: with a threshold of
            // 0.02 a point at 0.01 is kept. The record is made at the first point that passes, so
            // a manifold with none leaves no pair.
            if (point.getDistance() > manifold->getContactBreakingThreshold())
                continue;
            if (pair == nullptr)
            {
                auto found = m_Index.find(key);
                if (found == m_Index.end())
                {
                    // Pair records are reused from step to step.
                    if (used == m_Pairs.size())
                        m_Pairs.emplace_back();
                    NxContactPair& fresh = m_Pairs[used];
                    fresh.actors[0] = key.first;
                    fresh.actors[1] = key.second;
                    fresh.sumNormalForce = NxVec3();
                    fresh.sumFrictionForce = NxVec3();
                    fresh.points.clear();
                    found = m_Index.emplace(key, used++).first;
                    keys.push_back(key);
                }
                pair = &m_Pairs[found->second];
            }
            NxContactPoint contact;
            const int childA = swapped ? point.m_index1 : point.m_index0;
            const int childB = swapped ? point.m_index0 : point.m_index1;
            contact.shapes[0] = const_cast<NxShape*>(NxShapeOfChild(objects[0], childA));
            contact.shapes[1] = const_cast<NxShape*>(NxShapeOfChild(objects[1], childB));
            const btVector3 normal = point.m_normalWorldOnB * sign;
            contact.normal = FromBt(normal);
            // The point lies on the surface of actor 1, which is Bullet's body A when the pair is
            // swapped.
            contact.point = FromBt(swapped ? point.getPositionWorldOnA() : point.getPositionWorldOnB());
            contact.separation = point.getDistance();
            pair->points.push_back(contact);
            const btVector3 normalForce = normal * (point.m_appliedImpulse * inverseDt);
            // The normal already carries the sign, but Bullet's friction directions do not, so it
            // is applied here.
            const btVector3 friction =
                (point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 + point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2) *
                (sign * inverseDt);
            pair->sumNormalForce = FromBt(ToBt(pair->sumNormalForce) + normalForce);
            pair->sumFrictionForce = FromBt(ToBt(pair->sumFrictionForce) + friction);
        }
    }

    NxUserContactReport* report = m_Scene.getUserContactReport();
    for (size_t i = 0; i < used; ++i)
    {
        NxContactPair& pair = m_Pairs[i];
        const unsigned flags = m_Scene.getActorGroupPairFlags(pair.actors[0]->getGroup(), pair.actors[1]->getGroup());
        // A sleeping pair carried over from earlier steps is in the previous index too, so waking
        // up does not count as a new touch.
        const bool isNew = m_PreviousIndex.find(keys[i]) == m_PreviousIndex.end();
        unsigned events = 0;
        if (isNew)
            events |= flags & NX_NOTIFY_ON_START_TOUCH;
        if (!Frozen(*pair.actors[0], *pair.actors[1]))
            events |= flags & NX_NOTIFY_ON_TOUCH;
        if (events != 0)
            report->onContactNotify(pair, events);
    }
    std::vector<std::pair<NxActor*, NxActor*>> before = std::move(m_Touching);
    m_Touching = std::move(keys);
    // Marks where this step's real contacts end; sleeping pairs are appended behind them.
    const size_t touching = m_Touching.size();
    for (const auto& key : before)
    {
        if (m_Index.find(key) != m_Index.end())
            continue;
        // Asleep, Bullet may drop the points; the pair still touches.
        if (Frozen(*key.first, *key.second))
        {
            m_Touching.push_back(key);
            continue;
        }
        const unsigned flags = m_Scene.getActorGroupPairFlags(key.first->getGroup(), key.second->getGroup());
        if ((flags & NX_NOTIFY_ON_END_TOUCH) == 0)
            continue;
        // The contact is over, so the record names the actors and has no points to offer.
        NxContactPair ended;
        ended.actors[0] = key.first;
        ended.actors[1] = key.second;
        report->onContactNotify(ended, NX_NOTIFY_ON_END_TOUCH);
    }
    // Carried pairs have no record in m_Pairs, so SIZE_MAX stands in for the index. The next step
    // asks the previous index only whether a key is present and does not use the value.
    for (size_t i = touching; i < m_Touching.size(); ++i)
        m_Index.emplace(m_Touching[i], SIZE_MAX);
    std::swap(m_Index, m_PreviousIndex);
}

// Drops the actor's pairs without sending end or leave events. Both contact containers must be
// purged: the next scan dereferences the actors in m_Touching, and a stale key in m_PreviousIndex
// would make a new actor at the same address look as if it already touched. The actor must still
// hold its shapes, since they are walked here.
void NxKitReports::forgetActor(const NxActor& actor)
{
    auto involves = [&](const std::pair<NxActor*, NxActor*>& p) { return p.first == &actor || p.second == &actor; };
    m_Touching.erase(std::remove_if(m_Touching.begin(), m_Touching.end(), involves), m_Touching.end());
    for (auto it = m_PreviousIndex.begin(); it != m_PreviousIndex.end();)
        it = involves(it->first) ? m_PreviousIndex.erase(it) : std::next(it);
    for (int i = 0; i < actor.getNbShapes(); ++i)
        forgetShape(*actor.getShapes()[i]);
}

// Removes overlaps with the shape on either side, because another actor's trigger may have
// recorded it. No leave event follows for them.
void NxKitReports::forgetShape(const NxShape& shape)
{
    m_Overlaps.erase(std::remove_if(m_Overlaps.begin(), m_Overlaps.end(),
                                    [&](const std::pair<NxShape*, NxShape*>& p) { return p.first == &shape || p.second == &shape; }),
                     m_Overlaps.end());
}
