// A chain of 100 boxes, each hinged to the one above (the first to the
// world), released sideways and swinging for 300 steps at 50 Hz: through the
// kit's revolute joints and with Bullet's hinge constraints built directly.
// Items are steps.
#include "External/PhysicsKit/Benchmarks/KitBenchmarkSupport.h"
#include "External/PhysicsKit/NxJoint.h"
#include "External/PhysicsKit/NxScene.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
// Link i runs from x = 0.5 * i to 0.5 * (i + 1), so the chain starts out level and 50 units long.
const int kLinks = 100;
const int kSteps = 300;
const float kStep = 0.02f;
const float kLink = 0.5f; // link length along x; hinges about z
const float kMass = 1.0f;

void BM_HingeChain100_Layer(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        NxSceneDesc sceneDesc;
        sceneDesc.gravity = NxVec3{0.0f, -9.81f, 0.0f};
        NxScene* scene = SDK().createScene(sceneDesc);
        NxActor* previous = nullptr;
        for (int i = 0; i < kLinks; ++i)
        {
            NxShapeDesc box(NX_SHAPE_BOX);
            box.dimensions = NxVec3{0.5f * kLink, 0.05f, 0.05f};
            NxBodyDesc body;
            body.mass = kMass;
            NxActorDesc desc;
            desc.globalPose.p = NxVec3{(i + 0.5f) * kLink, 0.0f, 0.0f};
            desc.body = &body;
            desc.shapes.push_back(&box);
            NxActor* link = scene->createActor(desc);
            NxRevoluteJointDesc hinge;
            hinge.actor[0] = link;
            hinge.actor[1] = previous;
            // Anchors are in each link's own frame. Link 1 is centred at 0.75 and link 0 at 0.25,
            // so -0.25 from one and +0.25 from the other meet at x = 0.5. For the first link the
            // other actor is null, which stands for the world, and its anchor is the world origin.
            hinge.localAnchor[0] = NxVec3{-0.5f * kLink, 0.0f, 0.0f};
            hinge.localAnchor[1] = previous != nullptr ? NxVec3{0.5f * kLink, 0.0f, 0.0f} : NxVec3{0.0f, 0.0f, 0.0f};
            // The links start unrotated, so local and world axes agree. Turning about z lets the
            // chain swing in the x-y plane, where gravity acts; the normal must be perpendicular
            // to the axis.
            hinge.localAxis[0] = hinge.localAxis[1] = NxVec3{0.0f, 0.0f, 1.0f};
            hinge.localNormal[0] = hinge.localNormal[1] = NxVec3{0.0f, 1.0f, 0.0f};
            hinge.jointFlags = 0; // linked links do not collide
            scene->createJoint(hinge);
            previous = link;
        }
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s)
            scene->simulate(kStep);
        state.PauseTiming();
        // Reads the last link while its scene still exists; the pointer must not be used after the
        // release below.
        benchmark::DoNotOptimize(previous->getGlobalPosition());
        SDK().releaseScene(*scene);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_HingeChain100_RawBullet(benchmark::State& state)
{
    SDK(); // Bullet's memory goes through the same allocator in both
    for (auto _ : state)
    {
        state.PauseTiming();
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        btBoxShape box(btVector3(0.5f * kLink, 0.05f, 0.05f));
        btVector3 inertia;
        box.calculateLocalInertia(kMass, inertia);
        // Declared after the world and the shared shape, and before the hinges, so that
        // destruction in reverse order takes the hinges first, then the bodies they refer to.
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        std::vector<std::unique_ptr<btHingeConstraint>> hinges;
        btRigidBody* previous = nullptr;
        for (int i = 0; i < kLinks; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &box, inertia);
            info.m_startWorldTransform.setOrigin(btVector3((i + 0.5f) * kLink, 0.0f, 0.0f));
            bodies.emplace_back(new btRigidBody(info));
            btRigidBody* link = bodies.back().get();
            world.addRigidBody(link);
            const btVector3 axis(0.0f, 0.0f, 1.0f);
            // The first link uses the constructor with one body, which ties it to a fixed point in
            // the world. The others give a pivot and an axis in the frame of each of the two
            // bodies.
            if (previous == nullptr)
                hinges.emplace_back(new btHingeConstraint(*link, btVector3(-0.5f * kLink, 0.0f, 0.0f), axis));
            else
                hinges.emplace_back(new btHingeConstraint(*link, *previous, btVector3(-0.5f * kLink, 0.0f, 0.0f),
                                                          btVector3(0.5f * kLink, 0.0f, 0.0f), axis, axis));
            // The true turns off collisions between the two linked bodies, as jointFlags = 0 does
            // in the kit version.
            world.addConstraint(hinges.back().get(), true);
            previous = link;
        }
        state.ResumeTiming();
        // The limit of 0 substeps gives one step of exactly kStep per call, to match simulate.
        for (int s = 0; s < kSteps; ++s)
            world.stepSimulation(kStep, 0);
        state.PauseTiming();
        benchmark::DoNotOptimize(previous->getCenterOfMassPosition());
        // Hinges leave the world before the bodies they join, and both leave before their owners
        // free them.
        for (auto& hinge : hinges)
            world.removeConstraint(hinge.get());
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
} // namespace

// No iteration count is fixed, so the library chooses one for each benchmark. Counting items as
// steps keeps the two rates comparable even when the counts differ.
BENCHMARK(BM_HingeChain100_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HingeChain100_RawBullet)->Unit(benchmark::kMillisecond);
