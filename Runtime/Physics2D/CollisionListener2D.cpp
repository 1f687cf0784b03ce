/*
 * Turns Box2D contact callbacks into 2D trigger and collision messages. During a world step
 * BeginContact, EndContact and PreSolve change the records in m_Collisions, where a mode, a
 * contact count and the flags m_Reported and m_ExitOwed tell what the scripts have heard and what
 * they are still due. After the step ReportCollisions copies the due records into
 * m_CollisionsToReport, moves the map on to its next state, and only then lets SendReport run
 * callbacks on the copies. The Set and Destroy methods work on both containers, because a callback
 * can reach them in the middle of reporting.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "External/Box2D/Box2D/Dynamics/b2Fixture.h"
#include "External/Box2D/Box2D/Dynamics/Contacts/b2Contact.h"
#include "Runtime/BaseClasses/ComponentListGeneration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DProfilerSites.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

ColliderPair2D MakeOrderedColliderPair(const Collider2D* a, const Collider2D* b)
{
    // Box2D may name the two fixtures in either order, so sorting gives both orders one key: IDs
    // 12 and 7 come out as (7, 12) whichever is passed first. Both colliders are read here, hence
    // the null tests.
    if (a != nullptr && b != nullptr && b->GetInstanceID() < a->GetInstanceID())
        return ColliderPair2D(b, a);
    return ColliderPair2D(a, b);
}

size_t ColliderPairHashFunctor::operator()(const ColliderPair2D& pair) const
{
    // The table's two marker keys hold null and all-ones pointers, which must not be dereferenced,
    // so those hash by their bits. Real colliders hash by instance ID. The table rehashes its live
    // keys when it grows, so a collider has to exist for as long as its pair is in the map.
    const uint32_t a = pair.first != nullptr && pair.first != reinterpret_cast<const Collider2D*>(~uintptr_t(0))
                           ? uint32_t(pair.first->GetInstanceID())
                           : uint32_t(uintptr_t(pair.first));
    const uint32_t b = pair.second != nullptr && pair.second != reinterpret_cast<const Collider2D*>(~uintptr_t(0))
                           ? uint32_t(pair.second->GetInstanceID())
                           : uint32_t(uintptr_t(pair.second));
    // Unsigned arithmetic wraps, so overflow is harmless here. With a = 1 this line gives 0x1001 +
    // 0x7ED55D16 = 0x7ED56D17. The second ID enters only after the first has been spread, which
    // makes the result depend on the order in the pair; callers therefore need the ordered key.
    uint32_t h = a + (a << 12) + 0x7ED55D16u;
    h = (h ^ b) ^ (h >> 19);
    h = h ^ 0xC761C23Cu;
    const uint32_t s = h + (h << 5);
    h = ((s + 0x165667B1u) << 9) ^ (s - 0x160733E3u);
    return h;
}

namespace
{
// The user data is cast unchecked: it has to be null or a pointer stored as a Collider2D.
Collider2D* ColliderOf(const b2Fixture* fixture) { return static_cast<Collider2D*>(fixture->GetUserData()); }

ColliderPair2D KeyOf(const b2Contact* contact)
{
    // Only BeginContact inserts, and it refuses pairs with a null side, so a contact of an
    // ownerless fixture is simply not found by the callers.
    return MakeOrderedColliderPair(ColliderOf(contact->GetFixtureA()), ColliderOf(contact->GetFixtureB()));
}

bool IsLiveAndEnabled(const Collider2D* collider)
{
    if (collider == nullptr || !collider->GetEnabled())
        return false;
    const Tovix::GameObject* go = collider->GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

// The velocity of a body's material point p.
b2Vec2 PointVelocity(const b2Body& body, const b2Vec2& p)
{
    const b2Vec2 v = body.GetLinearVelocity();
    const float w = body.GetAngularVelocity();
    const b2Vec2 c = body.GetWorldCenter();
    // Linear velocity plus spin times the arm from the centre of mass. With v = (1, 0), w = 2 and
    // p one unit above the centre, the result is (1 - 2 * 1, 0) = (-1, 0).
    return b2Vec2(v.x - w * (p.y - c.y), v.y + w * (p.x - c.x));
}

void SendTo(Tovix::Component* target, const MessageIdentifier& message, intptr_t argument, int parameterClass)
{
    if (target == nullptr)
        return;
    MessageData data;
    data.type = parameterClass;
    // The argument is a bare pointer value and parameterClass says what it points to: the other
    // collider for triggers, the record itself for collisions.
    data.data = argument;
    target->SendMessageAny(message, data);
}

bool SameGameObject(const Tovix::Component* a, const Tovix::Component* b)
{
    // Two components that both lack a game object do not count as sharing one.
    return a->GetGameObjectPtr() != nullptr && a->GetGameObjectPtr() == b->GetGameObjectPtr();
}

// A rigid body and its collider on one game object get one message.
void ReportTargets(const Collision2D& entry, Tovix::Component* targets[4])
{
    // The slot order is relied on elsewhere: 0 and 1 are side A, 2 and 3 side B, and the class
    // cache uses the same indices. When body and collider share an object the body's slot is the
    // one kept; a collider on a child object keeps its own.
    targets[0] = entry.m_RigidbodyA;
    targets[1] = entry.m_ColliderA;
    targets[2] = entry.m_RigidbodyB;
    targets[3] = entry.m_ColliderB;
    if (targets[0] != nullptr && targets[1] != nullptr && SameGameObject(targets[0], targets[1]))
        targets[1] = nullptr;
    if (targets[2] != nullptr && targets[3] != nullptr && SameGameObject(targets[2], targets[3]))
        targets[3] = nullptr;
}

// Reads the targets' component classes into the record's cache.
void NoteTargetClasses(Collision2D& record)
{
    Tovix::Component* targets[4];
    ReportTargets(record, targets);
    for (int t = 0; t < 4; ++t)
    {
        // Skipped means there is no target in this slot. It differs from a count of 0, which is a
        // target that exists but has no classes to ask.
        uint8_t count = Collision2D::kTargetSkipped;
        if (targets[t] != nullptr)
        {
            // Without a game object a component sends nothing: no classes.
            const Tovix::GameObject* go = targets[t]->GetGameObjectPtr();
            const int n = go != nullptr ? go->GetComponentCount() : 0;
            // The limit is tested on the int before narrowing, so a long component list becomes
            // uncached instead of a wrapped count.
            count = n <= Collision2D::kTargetClassSlots ? uint8_t(n) : Collision2D::kTargetUncached;
            for (int i = 0; i < n && count != Collision2D::kTargetUncached; ++i)
            {
                const int classID = go->GetComponentClassIDAtIndex(i);
                // The unsigned comparison also catches negative IDs: -1 becomes 0xFFFFFFFF. One ID
                // that does not fit 16 bits makes the whole target uncached and ends the loop, as
                // a partial list could wrongly answer no.
                if (unsigned(classID) > 0xFFFFu)
                    count = Collision2D::kTargetUncached;
                else
                    record.m_TargetClasses[t][i] = uint16_t(classID);
            }
        }
        record.m_TargetClassCounts[t] = count;
    }
    record.m_TargetsGeneration = GetComponentListGeneration();
}

// From a current cache: whether any class on target t's object takes the message.
bool CachedTargetMayReceive(const Collision2D& entry, int t, const MessageHandler* handler, int messageID)
{
    // An uncached target answers yes, since a needless send costs only time while a wrong no would
    // lose a message.
    const uint8_t count = entry.m_TargetClassCounts[t];
    if (count == Collision2D::kTargetUncached)
        return true;
    if (count == Collision2D::kTargetSkipped || handler == nullptr)
        return false;
    for (uint8_t i = 0; i < count; ++i)
        if (handler->HasMessageCallback(entry.m_TargetClasses[t][i], messageID))
            return true;
    return false;
}
} // namespace

CollisionListener2D::CollisionListener2D()
{
    // dense_hash_map needs its empty key before the first insert and its deleted key before the
    // first erase. Neither may ever be a real key: BeginContact rejects null colliders, and no
    // object lives at the all-ones address.
    m_Collisions.set_empty_key(ColliderPair2D(nullptr, nullptr));
    m_Collisions.set_deleted_key(ColliderPair2D(reinterpret_cast<const Collider2D*>(~uintptr_t(0)),
                                                reinterpret_cast<const Collider2D*>(~uintptr_t(0))));
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    ProfilerScope sample(physics2d::gProfilerSites[physics2d::kProfileContactBeginAcquire]);
    Collider2D* ca = ColliderOf(contact->GetFixtureA());
    Collider2D* cb = ColliderOf(contact->GetFixtureB());
    // Query fixtures and other ownerless fixtures have no pair to report.
    if (ca == nullptr || cb == nullptr)
        return;
    const ColliderPair2D key = MakeOrderedColliderPair(ca, cb);
    CollisionMap::iterator it = m_Collisions.find(key);
    bool continuation = false;
    bool exitOwed = false;
    if (it != m_Collisions.end())
    {
        Collision2D& found = it->second;
        if (found.m_ContactMode == Collision2D::kContactEnter || found.m_ContactMode == Collision2D::kContactStay)
        {
            // Colliders made of several fixtures touch through several contacts, but the pair has
            // one record. Two touching pieces count 2, and the pair ends only when both have
            // ended.
            ++found.m_ContactCount;
            return;
        }
        // A rebuilt collider touching again continues its pair; a pending
        // exit is still reported, ahead of the new enter.
        continuation = found.m_ContactMode == Collision2D::kContactChanged;
        exitOwed = found.m_ContactMode == Collision2D::kContactExit;
    }
    else
    {
        // Inserting can grow the table and move its records, so the iterator is taken from the
        // result and the reference below is formed afterwards.
        it = m_Collisions.insert(CollisionMap::value_type(key, Collision2D())).first;
    }

    Collision2D& record = it->second;
    // Saved before the reset on the next line wipes it. A record found as removed keeps nothing
    // and starts over as a plain enter.
    const bool reported = record.m_Reported;
    record = Collision2D();
    record.m_RigidbodyA = ca->GetRigidbody();
    record.m_RigidbodyB = cb->GetRigidbody();
    record.m_ColliderA = ca;
    record.m_ColliderB = cb;
    record.m_ContactCount = 1;
    // One sensor is enough to make the pair a trigger. The first contact decides, as later ones
    // only raise the count.
    record.m_IsTriggerContact = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    // With an exit owed the scripts count the pair as touching: ending again
    // before the report leaves just that exit.
    record.m_Reported = (continuation && reported) || exitOwed;
    record.m_ExitOwed = exitOwed;
    // A continued pair goes on as stay, so a rebuild in mid-touch gives the scripts neither an
    // exit nor a second enter.
    record.m_ContactMode = continuation ? Collision2D::kContactStay : Collision2D::kContactEnter;
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    ProfilerScope sample(physics2d::gProfilerSites[physics2d::kProfileContactEndAcquire]);
    CollisionMap::iterator it = m_Collisions.find(KeyOf(contact));
    if (it == m_Collisions.end())
        return;
    Collision2D& record = it->second;
    // Only the last of the pair's contacts to end goes on to decide what becomes of the record.
    if (--record.m_ContactCount > 0)
        return;
    // Tested first, so a disabled collider or inactive object overrides the other modes and the
    // pair goes without an exit message. A changed record with live colliders is left as it is
    // below: BeginContact may still continue it, and otherwise ReportCollisions makes it an exit.
    if (!IsLiveAndEnabled(record.m_ColliderA) || !IsLiveAndEnabled(record.m_ColliderB))
        record.m_ContactMode = Collision2D::kContactRemoved;
    else if (record.m_ContactMode == Collision2D::kContactRemoved || record.m_ContactMode == Collision2D::kContactChanged)
        return;
    else if (record.m_Reported)
    {
        // This one exit also settles an owed one. For exit, enter, exit between two reports the
        // scripts get a single exit, so the debt is cleared.
        record.m_ContactMode = Collision2D::kContactExit;
        record.m_ExitOwed = false;
    }
    else
        // Began and ended between two reports: no message at all.
        m_Collisions.erase(it);
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    ProfilerScope sample(physics2d::gProfilerSites[physics2d::kProfileContactPreSolveAcquire]);
    CollisionMap::iterator it = m_Collisions.find(KeyOf(contact));
    if (it == m_Collisions.end())
        return;
    Collision2D& record = it->second;
    // A record waiting to exit or to be dropped keeps the contact data it already has.
    if (record.m_ContactMode != Collision2D::kContactEnter && record.m_ContactMode != Collision2D::kContactStay &&
        record.m_ContactMode != Collision2D::kContactChanged)
        return;

    const b2Fixture* fixtureA = contact->GetFixtureA();
    const b2Fixture* fixtureB = contact->GetFixtureB();
    const b2Body& bodyA = *fixtureA->GetBody();
    const b2Body& bodyB = *fixtureB->GetBody();
    const b2Manifold* manifold = contact->GetManifold();
    // Each solved contact of the pair overwrites the data of the one before, so a record describes
    // the last contact seen in the step.
    record.m_PointCount = manifold->entryCount;
    record.m_WorldManifold.Initialize(manifold, bodyA.GetTransform(), fixtureA->GetShape()->m_radius, bodyB.GetTransform(),
                                      fixtureB->GetShape()->m_radius);
    const b2Vec2 p = record.m_WorldManifold.worldPoints[0];
    // Side B's velocity as seen from side A, taken at the first contact point only. With A moving
    // at (3, 0) and B at rest it is (-3, 0).
    b2Vec2 relative = PointVelocity(bodyB, p) - PointVelocity(bodyA, p);
    // Pieces of one pair may reach the solver in either fixture order; the
    // record keeps the side order of the contact that began the pair.
    if (ColliderOf(fixtureA) != record.m_ColliderA)
    {
        // Normal and velocity both run from the contact's A to its B, so they have to be negated
        // together. The contact points are in world space and stay as they are.
        record.m_WorldManifold.worldNormal = -record.m_WorldManifold.worldNormal;
        relative = -relative;
    }
    record.m_RelativeVelocity = Vector2f(relative.x, relative.y);
}

template<class Match>
void CollisionListener2D::RemovePendingReports(Match match)
{
    // Entries are marked in place and not erased, because ReportCollisions may be walking this
    // array and SendReport may hold a reference into it while the callback that led here is
    // running.
    for (Collision2D& entry : m_CollisionsToReport)
        if (match(entry))
            entry.m_ContactMode = Collision2D::kContactRemoved;
}

void CollisionListener2D::SetColliderCollisions(Collider2D* collider, Collision2D::ContactMode mode)
{
    // Removed is final here: a later rebuild cannot turn such a record back into a changed one.
    // Copies waiting in the report are marked removed whichever mode is passed.
    for (CollisionMap::iterator it = m_Collisions.begin(); it != m_Collisions.end(); ++it)
        if ((it->first.first == collider || it->first.second == collider) &&
            it->second.m_ContactMode != Collision2D::kContactRemoved)
            it->second.m_ContactMode = mode;
    RemovePendingReports([collider](const Collision2D& e) { return e.m_ColliderA == collider || e.m_ColliderB == collider; });
}

void CollisionListener2D::DestroyColliderCollisions(Collider2D* collider)
{
    // Erased at once and not just marked, since a later rehash would read the instance ID of a
    // collider that is gone. Erasing only marks the bucket as deleted, so the iterator can still
    // advance.
    for (CollisionMap::iterator it = m_Collisions.begin(); it != m_Collisions.end(); ++it)
        if (it->first.first == collider || it->first.second == collider)
            m_Collisions.erase(it);
    RemovePendingReports([collider](const Collision2D& e) { return e.m_ColliderA == collider || e.m_ColliderB == collider; });
}

void CollisionListener2D::DestroyRigidbodyCollisions(Rigidbody2D* body)
{
    // Matches the bodies noted when the contact began, which need not be the colliders' bodies
    // now.
    for (CollisionMap::iterator it = m_Collisions.begin(); it != m_Collisions.end(); ++it)
        if (it->second.m_RigidbodyA == body || it->second.m_RigidbodyB == body)
            m_Collisions.erase(it);
    RemovePendingReports([body](const Collision2D& e) { return e.m_RigidbodyA == body || e.m_RigidbodyB == body; });
}

void CollisionListener2D::ReportCollisions()
{
    ProfilerScope sample(physics2d::gProfilerSites[physics2d::kProfileContactReporting]);
    // Gathering: the map is not touched by scripts while it is iterated.
    // Most records report every step: one allocation rather than growth.
    m_CollisionsToReport.reserve(m_Collisions.size());
    const uint64_t generation = GetComponentListGeneration();
    for (CollisionMap::iterator it = m_Collisions.begin(); it != m_Collisions.end(); ++it)
    {
        Collision2D& record = it->second;
        // The classes are stored in the map's record before it is copied, so a lasting pair looks
        // them up again only after some component list has changed. Removed records send nothing
        // from here and skip the work.
        if (record.m_ContactMode != Collision2D::kContactRemoved && record.m_TargetsGeneration != generation)
            NoteTargetClasses(record);
        switch (record.m_ContactMode)
        {
            case Collision2D::kContactRemoved:
                m_Collisions.erase(it);
                break;
            case Collision2D::kContactChanged:
                // No contact has begun since the rebuild, or BeginContact would have made this a
                // stay. The pair has parted.
                record.m_ContactMode = Collision2D::kContactExit;
                [[fallthrough]];
            case Collision2D::kContactExit:
                m_CollisionsToReport.push_back(record);
                m_Collisions.erase(it);
                break;
            default:
            {
                // The owed exit goes in as a separate copy ahead of the enter, so the scripts hear
                // exit, then enter. Only the copy's mode is changed.
                if (record.m_ExitOwed)
                {
                    m_CollisionsToReport.push_back(record);
                    m_CollisionsToReport.back().m_ContactMode = Collision2D::kContactExit;
                    record.m_ExitOwed = false;
                }
                record.m_Reported = true;
                // Both sides need a body for this: a pair with a collider that has no rigid body
                // keeps sending stay. Sleep silences stay messages only, and an enter still goes
                // out.
                const bool bothAsleep = record.m_RigidbodyA != nullptr && record.m_RigidbodyB != nullptr &&
                                        record.m_RigidbodyA->IsSleeping() && record.m_RigidbodyB->IsSleeping();
                if (record.m_ContactMode != Collision2D::kContactStay || !bothAsleep)
                    m_CollisionsToReport.push_back(record);
                // Set after the copy was taken, so the copy still says enter and the next step
                // says stay.
                record.m_ContactMode = Collision2D::kContactStay;
                break;
            }
        }
    }

    // Read once, so a callback that changes the setting affects the next report, not this one.
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const bool changeStops = settings != nullptr && settings->GetChangeStopsCallbacks();
    // Scripts may re-mode entries but never add any: the storage stays put.
    for (size_t i = 0; i < m_CollisionsToReport.size(); ++i)
        SendReport(m_CollisionsToReport[i], changeStops);
    // Swapping with a temporary gives the storage back and leaves no stale entries for
    // RemovePendingReports to find between reports.
    dynamic_array<Collision2D>().swap(m_CollisionsToReport);
}

void CollisionListener2D::SendReport(Collision2D& entry, bool changeStops)
{
    ProfilerScope sample(physics2d::gProfilerSites[entry.m_IsTriggerContact ? physics2d::kProfileContactReportTriggers
                                                                            : physics2d::kProfileContactReportCollisions]);
    // Chosen once, before any callback can change the entry's mode, so all targets of an entry get
    // the same message.
    const MessageIdentifier* message;
    if (entry.m_IsTriggerContact)
        message = entry.m_ContactMode == Collision2D::kContactEnter ? &kTriggerEnter2D
                  : entry.m_ContactMode == Collision2D::kContactExit ? &kTriggerExit2D
                                                                      : &kTriggerStay2D;
    else
        message = entry.m_ContactMode == Collision2D::kContactEnter ? &kCollisionEnter2D
                  : entry.m_ContactMode == Collision2D::kContactExit ? &kCollisionExit2D
                                                                      : &kCollisionStay2D;

    // The targets are fixed before the first message, as a callback may
    // relink components; the cache serves only while no list has changed.
    Tovix::Component* targets[4];
    // One bit per target, all set at first: with an outdated cache each target has to be tried.
    unsigned mayHear = 0xFu;
    const uint64_t generation = entry.m_TargetsGeneration;
    if (generation == GetComponentListGeneration())
    {
        const MessageHandler* handler = Tovix::GameObject::GetMessageHandlerPtr();
        mayHear = 0;
        // If only targets 0 and 3 have a taker, the mask becomes binary 1001, or 9.
        for (int t = 0; t < 4; ++t)
            mayHear |= unsigned(CachedTargetMayReceive(entry, t, handler, message->messageID)) << t;
        // Nobody on any target takes the message: nothing would be sent.
        if (mayHear == 0)
            return;
        const uint8_t* counts = entry.m_TargetClassCounts;
        // Skipped slots were worked out by ReportTargets when the cache was filled, so this gives
        // the same targets without visiting the game objects again.
        targets[0] = counts[0] == Collision2D::kTargetSkipped ? nullptr : entry.m_RigidbodyA;
        targets[1] = counts[1] == Collision2D::kTargetSkipped ? nullptr : entry.m_ColliderA;
        targets[2] = counts[2] == Collision2D::kTargetSkipped ? nullptr : entry.m_RigidbodyB;
        targets[3] = counts[3] == Collision2D::kTargetSkipped ? nullptr : entry.m_ColliderB;
    }
    else
        ReportTargets(entry, targets);

    for (int t = 0; t < 4; ++t)
    {
        const bool sideA = t < 2;
        // Set before each send, as the script's collision object is built from the receiving side.
        // Trigger messages carry a collider instead of the record and do not need it.
        if (!entry.m_IsTriggerContact)
            entry.m_Flipped = sideA;
        // Passed over where nobody takes the message: the send would reach no one.
        const bool heard = targets[t] != nullptr && (((mayHear >> t) & 1u) != 0 || generation != GetComponentListGeneration());
        // A trigger handler is given the collider of the opposite side. Once a callback has
        // changed any component list the mask no longer counts, and each remaining target is sent
        // to.
        if (heard && entry.m_IsTriggerContact)
            SendTo(targets[t], *message, reinterpret_cast<intptr_t>(sideA ? entry.m_ColliderB : entry.m_ColliderA),
                   ClassID(Collider2D));
        else if (heard)
            SendTo(targets[t], *message, reinterpret_cast<intptr_t>(&entry), kCollision2DParameter);
        // With the setting on, a callback that removes this pair keeps the message from the
        // targets still to come; with it off they are served as well.
        if (t < 3 && changeStops && entry.m_ContactMode == Collision2D::kContactRemoved)
            break;
    }
}
