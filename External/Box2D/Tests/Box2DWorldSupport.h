#pragma once
// Scenes for the world's tests: owners standing in for the engine's rigid-body
// and collider components, body and fixture builders, a listener that records
// the order of its callbacks, and stdout capture for the dump texts.

#include "External/Box2D/Box2D/Collision/Shapes/b2CircleShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2EdgeShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "External/Box2D/Box2D/Dynamics/Contacts/b2Contact.h"
#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "External/Box2D/Box2D/Dynamics/b2Fixture.h"
#include "External/Box2D/Box2D/Dynamics/b2World.h"
#include "External/Box2D/Box2D/Dynamics/b2WorldCallbacks.h"

#include "External/Box2D/Tests/Box2DTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Box2DTest
{
// A rigid body's mass settings, as the component keeps them.
class TestBodyOwner : public b2BodyOwner
{
public:
    explicit TestBodyOwner(float mass = 1.0f) { m_mass = {mass, false, b2Vec2(0.0f, 0.0f), false, 1.0f}; }
    b2BodyOwnerMass GetOwnerMass() const override { return m_mass; }

    b2BodyOwnerMass m_mass;
};

// A collider; the name tells fixtures apart in recorded callbacks.
class TestCollider : public b2FixtureOwner
{
public:
    explicit TestCollider(std::string name = "", bool trigger = false) : m_name(std::move(name)), m_trigger(trigger) {}
    bool IsTrigger() const override { return m_trigger; }

    std::string m_name;
    bool m_trigger;
};

inline TestCollider* SolidCollider()
{
    static TestCollider collider("solid");
    return &collider;
}

inline std::unique_ptr<b2World> MakeWorld(b2Vec2 gravity = b2Vec2(0.0f, 0.0f))
{
    return std::make_unique<b2World>(gravity);
}

inline b2Body* AddBody(b2World* world, b2BodyType type, b2Vec2 position, b2BodyOwner* owner = nullptr,
                       float angle = 0.0f)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    def.angle = angle;
    def.userData = owner;
    return world->CreateBody(&def);
}

struct FixtureSettings
{
    float density = 1.0f;
    float friction = 0.2f;
    float restitution = 0.0f;
    bool sensor = false;
    b2FixtureOwner* owner = nullptr; // the solid collider when null
};

inline b2Fixture* AddShape(b2Body* body, const b2Shape& shape, const FixtureSettings& settings = FixtureSettings())
{
    b2FixtureDef def;
    def.shape = &shape;
    def.density = settings.density;
    def.friction = settings.friction;
    def.restitution = settings.restitution;
    def.isSensor = settings.sensor;
    def.userData = settings.owner ? settings.owner : SolidCollider();
    return body->CreateFixture(&def);
}

inline b2Fixture* AddBoxShape(b2Body* body, float hx, float hy, const FixtureSettings& settings = FixtureSettings())
{
    b2PolygonShape box;
    box.SetAsBox(hx, hy);
    return AddShape(body, box, settings);
}

inline b2Fixture* AddCircleShape(b2Body* body, float radius, const FixtureSettings& settings = FixtureSettings())
{
    b2CircleShape circle;
    circle.m_radius = radius;
    return AddShape(body, circle, settings);
}

inline b2Fixture* AddEdgeShape(b2Body* body, b2Vec2 v1, b2Vec2 v2, const FixtureSettings& settings = FixtureSettings())
{
    b2EdgeShape edge;
    edge.Set(v1, v2);
    return AddShape(body, edge, settings);
}

// A static box of half-size hx, hy whose top lies at y = top.
inline b2Body* AddGround(b2World* world, float top = 0.0f, float hx = 50.0f, float hy = 1.0f)
{
    b2Body* ground = AddBody(world, b2BodyType::kStatic, b2Vec2(0.0f, top - hy));
    AddBoxShape(ground, hx, hy, FixtureSettings{0.0f, 0.6f});
    return ground;
}

inline const std::string& NameOf(const b2Fixture* fixture)
{
    static const std::string none = "?";
    const TestCollider* collider = static_cast<const TestCollider*>(fixture->GetUserData());
    return collider ? collider->m_name : none;
}

// The pair as "A/B" in the contact's own order.
inline std::string PairName(const b2Contact* contact)
{
    return NameOf(contact->GetFixtureA()) + "/" + NameOf(contact->GetFixtureB());
}

// Records every callback as "<kind> <pair>", with the step number that the
// test sets before each step.
class RecordingListener : public b2ContactListener
{
public:
    void BeginContact(b2Contact* contact) override { Record("Begin", contact); }
    void EndContact(b2Contact* contact) override { Record("End", contact); }
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override
    {
        Record("Pre", contact);
        if (onPreSolve)
            onPreSolve(contact);
    }
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override
    {
        Record("Post", contact);
        lastImpulses.push_back(*impulse);
        if (onPostSolve)
            onPostSolve(contact, impulse);
    }

    void Record(const char* kind, b2Contact* contact)
    {
        events.push_back(std::string(kind) + " " + PairName(contact));
        steps.push_back(step);
    }

    // The step of the first event of this kind and pair; -1 if none.
    int StepOf(const std::string& event) const
    {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == event)
                return steps[i];
        return -1;
    }

    int Count(const std::string& kindPrefix) const
    {
        int count = 0;
        for (const std::string& event : events)
            count += event.compare(0, kindPrefix.size(), kindPrefix) == 0;
        return count;
    }

    std::vector<std::string> events;
    std::vector<int> steps;
    std::vector<b2ContactImpulse> lastImpulses;
    int step = 0;
    std::function<void(b2Contact*)> onPreSolve;
    std::function<void(b2Contact*, const b2ContactImpulse*)> onPostSolve;
};

// Steps at 60 Hz with 8 velocity and 3 position iterations.
inline void StepWorld(b2World* world, int steps = 1, float dt = 1.0f / 60.0f)
{
    for (int i = 0; i < steps; ++i)
        world->Step(dt, 8, 3);
}

// What body() prints to stdout, from a child process (the test's own output
// stays untouched).
std::string CaptureStdout(const std::function<void()>& body);
}
