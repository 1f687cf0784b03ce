// The peer side of bench_box2d: the same scene files and workloads (the
// templates of TreeWorkloads.h and WorldWorkloads.h) run through Debian's
// build of the reference 2D solver (libbox2d-dev), timed the same way. A
// program of its own because that library defines the same b2 names as our
// solver: it sees only the peer's headers and library, and the shared
// benchmark headers by paths relative to this file.
//
//   bench_box2d_peer --run <workload> [--batches N] [--scene FILE]
//     workloads: raycast, query (tree), pyramid40, pyramid60, falling3000, chain40,
//       bullets200 (steps)

#include <box2d/box2d.h>

#include "BareRunWorkload.h"

using namespace Box2DBench;

namespace
{
// The counterpart of OurSolver under the same names, so the templates compile unchanged against
// either. World is the library's b2World itself: mass comes from the fixture density, so no owner
// objects are needed. A change to the bodies, their order or the world settings in one adapter has
// to be made in the other too, or the two sides time different work.
struct PeerSolver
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
    typedef b2World World;

    // Two-sided, since the library's other setter, SetOneSided, makes an edge that collides from
    // one side only and wants the neighbouring vertices as well.
    static void SetEdge(Edge& edge, const SceneEdge& e) { edge.SetTwoSided(b2Vec2(e.x1, e.y1), b2Vec2(e.x2, e.y2)); }
    static RayInput MakeRay(const Segment& ray)
    {
        RayInput input;
        input.p1.Set(ray.x1, ray.y1);
        input.p2.Set(ray.x2, ray.y2);
        input.maxFraction = 1.0f;
        return input;
    }
    // The limit field has a different name in each solver, so shared code has to read it through
    // this function.
    static float FractionLimit(const RayInput& input) { return input.maxFraction; }
    static AABB MakeAABB(const Segment& box)
    {
        AABB aabb;
        aabb.lowerBound.Set(box.x1, box.y1);
        aabb.upperBound.Set(box.x2, box.y2);
        return aabb;
    }

    // CreateFixture clones the shape and updates the body's mass from the density, so callers can
    // pass a local shape that goes out of scope afterwards.
    static b2Body* AddDynamic(World* world, const b2Shape& shape, float x, float y, float angle)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, y);
        def.angle = angle;
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = kDensity;
        fixture.friction = kFriction;
        b2Body* body = world->CreateBody(&def);
        body->CreateFixture(&fixture);
        return body;
    }

    static void AddChain(World* world, b2Body* ground, const SceneChain& chain)
    {
        b2PolygonShape link;
        link.SetAsBox(kChainLinkHalfWidth, kChainLinkHalfHeight);
        b2Body* previous = ground;
        for (int i = 0; i < chain.links; ++i)
        {
            b2Body* body = AddDynamic(world, link, chain.x + float(i) + 0.5f, chain.y, 0.0f);
            b2RevoluteJointDef hinge;
            // Initialize turns the world anchor into local coordinates of both bodies and takes
            // their present angle difference as the reference, so the link must already stand at
            // its start position. collideConnected keeps its default of false, so hinged
            // neighbours do not collide with each other.
            hinge.Initialize(previous, body, b2Vec2(chain.x + float(i), chain.y));
            world->CreateJoint(&hinge);
            previous = body;
        }
    }

    static void AddBullet(World* world, const SceneBullet& bullet)
    {
        b2CircleShape circle;
        circle.m_radius = bullet.radius;
        b2Body* body = AddDynamic(world, circle, bullet.x, bullet.y, 0.0f);
        // The flag extends continuous collision to other moving bodies, not just static ones. It
        // has an effect only while continuous physics is on, which Build ensures whenever the
        // scene has a bullet.
        body->SetBullet(true);
        body->SetLinearVelocity(b2Vec2(bullet.vx, bullet.vy));
    }

    static World* Build(const Scene& scene)
    {
        World* world = new World(b2Vec2(0.0f, -10.0f));
        world->SetAllowSleeping(false);
        // Only bullets need the time-of-impact phase.
        world->SetContinuousPhysics(!scene.bullets.empty());
        b2BodyDef groundDef;
        // A default definition gives a static body at the origin with no rotation, so scene
        // coordinates serve directly as the local coordinates of its shapes.
        b2Body* ground = world->CreateBody(&groundDef);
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
            // SetAsBox takes half-sizes, so hx = 0.5 makes a box 1 wide. Here the shape stays
            // centred and the body carries position and angle, whereas the ground boxes above have
            // both built into the shape.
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
    static void Step(World* world) { world->Step(kTimeStep, kVelocityIterations, kPositionIterations); }
    static int64_t TouchingContacts(const World* world)
    {
        int64_t touching = 0;
        for (const b2Contact* c = world->GetContactList(); c; c = c->GetNext())
            touching += c->IsTouching();
        return touching;
    }
    // Deleting the b2World releases its bodies, fixtures and joints with it, so pointers to them
    // end here.
    static void Destroy(World* world) { delete world; }
};
}

int main(int argc, char** argv)
{
    BareRun run;
    // One process runs one workload, so --run is required. The nonzero exit code is what RunPeer
    // recognises as a failure.
    if (!ParseBareRun(argc, argv, &run))
    {
        fprintf(stderr, "usage: bench_box2d_peer --run <workload> [--batches N] [--scene FILE]\n");
        return 2;
    }

    return RunBareWorkload<PeerSolver>(run, TOVIX_BOX2D_SCENE_DIR, "bench_box2d_peer");
}
