/*
 * Adapts our solver to the shared workload templates, which reach it through the type aliases and
 * static functions of OurSolver. Build turns a Scene into a heap-allocated OurWorld, Step advances
 * it, TouchingContacts counts the result and Destroy frees it. Dynamic bodies and their fixtures
 * point through userData at owner objects kept in OurWorld beside the b2World, so these are
 * created and freed together. Build also sets solver-wide motion limits, so it has to run before
 * the first Step.
 */
#pragma once
// Our solver as the workloads' adapter (see TreeWorkloads.h and
// WorldWorkloads.h).

#include "External/Box2D/Box2D/Collision/Shapes/b2CircleShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2EdgeShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "External/Box2D/Box2D/Collision/b2DynamicTree.h"
#include "External/Box2D/Box2D/Dynamics/Contacts/b2Contact.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2RevoluteJoint.h"
#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "External/Box2D/Box2D/Dynamics/b2Fixture.h"
#include "External/Box2D/Box2D/Dynamics/b2World.h"

#include "External/Box2D/Benchmarks/TreeWorkloads.h"
#include "External/Box2D/Benchmarks/WorldWorkloads.h"

#include <deque>

namespace Box2DBench
{
// The rigid-body component's part: the mass of density times area.
class DensityMassOwner : public b2BodyOwner
{
public:
    explicit DensityMassOwner(float mass) : m_mass(mass) {}
    b2BodyOwnerMass GetOwnerMass() const override { return {m_mass, false, b2Vec2(0.0f, 0.0f), false, 1.0f}; }

private:
    float m_mass;
};

// The collider component's part.
class SolidCollider : public b2FixtureOwner
{
public:
    bool IsTrigger() const override { return false; }
};

struct OurWorld
{
    OurWorld() : world(b2Vec2(0.0f, -10.0f)) {}
    b2World world;
    // A deque because bodies keep pointers to its elements: emplace_back leaves the existing
    // elements where they are, while a vector would move them when it grows.
    std::deque<DensityMassOwner> owners;
    // Holds no state, so one instance serves every fixture that AddDynamic makes.
    SolidCollider collider;
};

struct OurSolver
{
    typedef b2Vec2 Vec2;
    typedef b2Shape Shape;
    typedef b2PolygonShape Polygon;
    typedef b2EdgeShape Edge;
    typedef b2Transform Transform;
    typedef b2DynamicTree Tree;
    typedef b2RayCastInput RayInput;
    typedef b2RayCastOutput RayOutput;
    typedef b2AABB AABB;
    typedef OurWorld World;

    static void SetEdge(Edge& edge, const SceneEdge& e) { edge.Set(b2Vec2(e.x1, e.y1), b2Vec2(e.x2, e.y2)); }
    static RayInput MakeRay(const Segment& ray)
    {
        RayInput input;
        input.start.Set(ray.x1, ray.y1);
        input.end.Set(ray.x2, ray.y2);
        // A limit of 1 lets the ray run the whole way from start to end; 0.5 would stop it at the
        // midpoint.
        input.fractionLimit = 1.0f;
        return input;
    }
    static float FractionLimit(const RayInput& input) { return input.fractionLimit; }
    static AABB MakeAABB(const Segment& box)
    {
        AABB aabb;
        aabb.lower.Set(box.x1, box.y1);
        aabb.upper.Set(box.x2, box.y2);
        return aabb;
    }

    // The peer's fixed limits of one step's motion, in our tuning values.
    static void MatchPeerLimits()
    {
        b2_maxTranslation = 2.0f;
        // The squares are stored separately and must follow the plain limits: 2.0 gives 4.0 here,
        // and the quarter turn is squared the same way below.
        b2_maxTranslationSquared = 4.0f;
        b2_maxRotation = 0.5f * b2_pi;
        b2_maxRotationSquared = b2_maxRotation * b2_maxRotation;
    }

    // The density-times-area mass goes into a new owner first, because the body definition carries
    // that owner's address into CreateBody. A chain link of 1 x 0.25 gets a mass of 0.25 times
    // kDensity.
    static b2Body* AddDynamic(World* world, const b2Shape& shape, float x, float y, float angle)
    {
        b2MassData mass;
        shape.ComputeMass(&mass, kDensity);
        world->owners.emplace_back(mass.mass);
        b2BodyDef def;
        def.type = b2BodyType::kDynamic;
        def.position.Set(x, y);
        def.angle = angle;
        def.userData = &world->owners.back();
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = kDensity;
        fixture.friction = kFriction;
        fixture.userData = &world->collider;
        b2Body* body = world->world.CreateBody(&def);
        body->CreateFixture(&fixture);
        return body;
    }

    // Link i is centred at x + i + 0.5 and hinged at its left end, x + i. For a chain at x = 3,
    // link 0 sits at 3.5 with its hinge to the ground at 3, and link 1 at 4.5 with its hinge to
    // link 0 at 4.
    static void AddChain(World* world, b2Body* ground, const SceneChain& chain)
    {
        b2PolygonShape link;
        link.SetAsBox(kChainLinkHalfWidth, kChainLinkHalfHeight);
        b2Body* previous = ground;
        for (int i = 0; i < chain.links; ++i)
        {
            b2Body* body = AddDynamic(world, link, chain.x + float(i) + 0.5f, chain.y, 0.0f);
            b2RevoluteJointDef hinge;
            hinge.Initialize(previous, body, b2Vec2(chain.x + float(i), chain.y));
            world->world.CreateJoint(&hinge);
            previous = body;
        }
    }

    static void AddBullet(World* world, const SceneBullet& bullet)
    {
        b2CircleShape circle;
        circle.m_radius = bullet.radius;
        b2Body* body = AddDynamic(world, circle, bullet.x, bullet.y, 0.0f);
        body->SetBulletMode(true);
        body->AssignLinearVelocity(b2Vec2(bullet.vx, bullet.vy));
    }

    static World* Build(const Scene& scene)
    {
        MatchPeerLimits();
        World* world = new World;
        // Keeps a settled pile being solved in each step, rather than letting resting bodies drop
        // out of the timed work.
        world->world.SetAllowSleeping(false);
        // Only bullets need the time-of-impact phase.
        world->world.SetContinuousPhysics(!scene.bullets.empty());
        b2BodyDef groundDef;
        // Carries all the edges and ground boxes, and is what the first link of each chain is
        // hinged to.
        b2Body* ground = world->world.CreateBody(&groundDef);
        for (const SceneEdge& e : scene.edges)
        {
            b2EdgeShape edge;
            SetEdge(edge, e);
            ground->CreateFixture(&edge, 0.0f);
        }
        for (const SceneBox& b : scene.grounds)
        {
            b2PolygonShape box;
            box.SetAsBox(b.hx, b.hy, b2Vec2(b.x, b.y), b.angle);
            ground->CreateFixture(&box, 0.0f);
        }
        for (const SceneBox& b : scene.boxes)
        {
            b2PolygonShape box;
            box.SetAsBox(b.hx, b.hy);
            AddDynamic(world, box, b.x, b.y, b.angle);
        }
        for (const SceneCircle& c : scene.circles)
        {
            b2CircleShape circle;
            circle.m_radius = c.radius;
            AddDynamic(world, circle, c.x, c.y, 0.0f);
        }
        for (const SceneChain& chain : scene.chains)
            AddChain(world, ground, chain);
        for (const SceneBullet& bullet : scene.bullets)
            AddBullet(world, bullet);
        return world;
    }
    static void Step(World* world) { world->world.Step(kTimeStep, kVelocityIterations, kPositionIterations); }
    static int64_t TouchingContacts(const World* world)
    {
        int64_t touching = 0;
        // The list also holds pairs whose bounding boxes overlap without the shapes meeting;
        // IsTouching adds 0 for those and 1 for the rest.
        for (const b2Contact* c = world->world.GetContactList(); c; c = c->GetNext())
            touching += c->IsTouching();
        return touching;
    }
    static void Destroy(World* world) { delete world; }
};
}
