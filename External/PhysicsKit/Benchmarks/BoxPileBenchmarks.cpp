// 1,000 unit boxes dropped on a ground box, 300 steps at 50 Hz: through the
// kit's scene (without reports, and with every box wanting stay reports) and
// built in Bullet directly. Items are steps.
#include "External/PhysicsKit/Benchmarks/KitBenchmarkSupport.h"
#include "External/PhysicsKit/NxScene.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
const int kSide = 10;   // 10 x 10 boxes per layer
const int kLayers = 10; // 1,000 boxes
// At 0.02 s a step this is 6 simulated seconds.
const int kSteps = 300;
const float kStep = 0.02f;

// Both versions place their boxes with this, so they start from the same pile. Box 257 is in layer
// 2, row 5, column 7, at (2.4, 3.0, 0). The spacing of 1.2 leaves gaps of 0.2 between unit boxes,
// and the lowest layer starts 0.1 above the ground.
btVector3 BoxPosition(int i)
{
    const int layer = i / (kSide * kSide), row = (i / kSide) % kSide, column = i % kSide;
    return btVector3((column - kSide / 2) * 1.2f, 0.6f + layer * 1.2f, (row - kSide / 2) * 1.2f);
}

// Counts what a script would receive: every box wants stay messages.
class CountingReports : public NxUserContactReport, public NxUserTriggerReport
{
public:
    void onContactNotify(NxContactPair& pair, unsigned events) override
    {
        ++pairs;
        points += pair.points.size();
        benchmark::DoNotOptimize(events);
    }
    void onTrigger(NxShape&, NxShape&, NxTriggerFlag) override { ++triggers; }
    size_t pairs = 0, points = 0, triggers = 0;
};

void BoxPileThroughTheKit(benchmark::State& state, bool reports)
{
    // Lives outside the loop because the scenes are handed its address, and because its totals run
    // over all iterations.
    CountingReports counter;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Each iteration builds a new scene, so that the timed steps always cover the fall from
        // the start and not a pile that has already come to rest.
        NxSceneDesc sceneDesc;
        sceneDesc.gravity = NxVec3{0.0f, -9.81f, 0.0f};
        NxScene* scene = SDK().createScene(sceneDesc);
        // Bullet's own default surface: friction 0.5, no bounce.
        NxMaterialDesc surface;
        surface.dynamicFriction = surface.staticFriction = 0.5f;
        scene->getMaterialFromIndex(0)->loadFromDesc(surface);
        if (reports)
        {
            // The engine's report groups: group 2 asks for start, touch and end.
            const unsigned all = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH;
            // Sets both orders of each pair, so it does not matter which actor's group comes
            // first. The pair (2, 2) is simply set twice.
            for (int other = 0; other < 3; ++other)
            {
                scene->setActorGroupPairFlags(2, NxActorGroup(other), all);
                scene->setActorGroupPairFlags(NxActorGroup(other), 2, all);
            }
            scene->setUserContactReport(&counter);
            scene->setUserTriggerReport(&counter);
        }
        NxShapeDesc ground(NX_SHAPE_BOX);
        // Dimensions are half sizes: 0.5 high around y = -0.5 puts the top of the ground at y = 0.
        // The actor gets no body, which makes it static.
        ground.dimensions = NxVec3{50.0f, 0.5f, 50.0f};
        NxActorDesc groundDesc;
        groundDesc.globalPose.p = NxVec3{0.0f, -0.5f, 0.0f};
        groundDesc.shapes.push_back(&ground);
        scene->createActor(groundDesc);
        // One shape description and one body description serve all 1,000 boxes. The actor
        // descriptions hold their addresses, so both must outlive the loop.
        NxShapeDesc box(NX_SHAPE_BOX);
        box.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
        NxBodyDesc body;
        body.solverIterationCount = 10;
        for (int i = 0; i < kSide * kSide * kLayers; ++i)
        {
            const btVector3 p = BoxPosition(i);
            NxActorDesc desc;
            desc.globalPose.p = NxVec3{p.x(), p.y(), p.z()};
            desc.body = &body;
            desc.group = reports ? 2 : 0;
            desc.shapes.push_back(&box);
            // A density of 0 with a total mass of 1 gives the mass that the raw version passes to
            // its bodies.
            scene->createActor(desc)->updateMassFromShapes(0.0f, 1.0f);
        }
        // Only the steps are timed; building and releasing the scene are not.
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            scene->simulate(kStep);
        state.PauseTiming();
        SDK().releaseScene(*scene);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
    // The counter spans every iteration, so the division gives the contact reports of one 300-step
    // run.
    if (reports)
        state.counters["contact_reports"] = double(counter.pairs) / double(state.iterations());
}

void BM_BoxPile1000_Layer(benchmark::State& state)
{
    BoxPileThroughTheKit(state, false);
}

void BM_BoxPile1000_Reports(benchmark::State& state)
{
    BoxPileThroughTheKit(state, true);
}

void BM_BoxPile1000_RawBullet(benchmark::State& state)
{
    SDK(); // Bullet's memory goes through the same allocator in both
    for (auto _ : state)
    {
        state.PauseTiming();
        auto configuration = std::make_unique<btDefaultCollisionConfiguration>();
        auto dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
        auto broadphase = std::make_unique<btDbvtBroadphase>();
        auto solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        auto world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
        world->setGravity(btVector3(0, -9.81f, 0));
        // The kit's settings: solver iterations, slop and sleep thresholds.
        world->getSolverInfo().m_numIterations = 10;
        world->getSolverInfo().m_linearSlop = 0.5f * SDK().getParameter(NX_SKIN_WIDTH);
        // Negated because Bullet compares against a positive speed, while the kit's parameter is a
        // negative velocity.
        world->getSolverInfo().m_restitutionVelocityThreshold = -SDK().getParameter(NX_BOUNCE_THRESHOLD);
        // The kit stores squared speeds and Bullet takes plain ones: 0.04 would become 0.2.
        const float sleepLinear = std::sqrt(SDK().getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED));
        const float sleepAngular = std::sqrt(SDK().getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED));
        btBoxShape groundShape(btVector3(50.0f, 0.5f, 50.0f));
        // Mass 0 makes a static body in Bullet.
        btRigidBody ground(0.0f, nullptr, &groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world->addRigidBody(&ground);
        btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
        // Computed once, since all the boxes share one shape and a mass of 1.
        btVector3 inertia;
        boxShape.calculateLocalInertia(1.0f, inertia);
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        for (int i = 0; i < kSide * kSide * kLayers; ++i)
        {
            bodies.push_back(std::make_unique<btRigidBody>(1.0f, nullptr, &boxShape, inertia));
            bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), BoxPosition(i)));
            bodies.back()->setSleepingThresholds(sleepLinear, sleepAngular);
            world->addRigidBody(bodies.back().get());
        }
        state.ResumeTiming();
        // With 0 as the substep limit Bullet takes one step of exactly kStep. Otherwise it would
        // divide time into its own steps of 1/60 s, and 300 calls would no longer mean 300 steps.
        for (int i = 0; i < kSteps; ++i)
            world->stepSimulation(kStep, 0);
        state.PauseTiming();
        // The bodies are declared after the world and so destroyed before it; they must leave it
        // first, or it would hold dangling pointers.
        for (auto& body : bodies)
            world->removeRigidBody(body.get());
        world->removeRigidBody(&ground);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
} // namespace

// A fixed count of 2 gives each benchmark 600 timed steps.
BENCHMARK(BM_BoxPile1000_Layer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BoxPile1000_Reports)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BoxPile1000_RawBullet)->Unit(benchmark::kMillisecond)->Iterations(2);
