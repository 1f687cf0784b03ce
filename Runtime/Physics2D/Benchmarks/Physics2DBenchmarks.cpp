// RaycastAll over a scene of 1000 static colliders against the world's own
// ray cast of the same 256 rays with a callback that only counts (the
// query's filtering, de-duplication and sort on top of the broad phase);
// the contact report of 2000 touching pairs against a pass that only copies
// their records.
#include "External/Box2D/Box2D/Dynamics/b2World.h"
#include "External/Box2D/Box2D/Dynamics/b2WorldCallbacks.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Tests/Support/PinBenchmarkThread.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cmath>

#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
template<class T>
T& Add(Tovix::GameObject& go)
{
    std::string error;
    return *static_cast<T*>(AddComponent(go, T::GetClassIDStatic(), &error));
}

Tovix::GameObject& Make(const Vector3f& position)
{
    Tovix::GameObject& go = CreateGameObject("Body", "Transform", nullptr);
    go.GetTransform().SetPosition(position);
    return go;
}

// Every scene may call this, but the static's initializer runs just once. The settings are reset
// and put into the context before they are awakened.
void StartModule()
{
    static const bool started = [] {
        Tovix::GameObject::InitializeMessageIdentifiers();
        StartObjectModelForTests();
        Tovix::GameObject::InitializeMessageHandlers();
        Physics2DSettings* settings = static_cast<Physics2DSettings*>(
            Object::Produce(ClassID(Physics2DSettings), 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        return true;
    }();
    (void)started;
}

struct RayScene
{
    std::vector<Vector2f> starts, ends;

    RayScene()
    {
        StartModule();
        // The fixed seed repeats the same scene in each run of a build, so timings can be compared
        // between runs.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> place(-100.0f, 100.0f), size(0.5f, 3.0f), unit(0.0f, 1.0f);
        for (int i = 0; i < 1000; ++i)
        {
            Tovix::GameObject& go = Make(Vector3f(place(random), place(random), 0));
            // About half are boxes with sides from 0.5 to 3. The circle's radius is half of such a
            // size, so its diameter covers the same range.
            if (unit(random) < 0.5f)
                Add<BoxCollider2D>(go).SetSize(Vector2f(size(random), size(random)));
            else
                Add<CircleCollider2D>(go).SetRadius(size(random) * 0.5f);
        }
        for (int i = 0; i < 256; ++i)
        {
            starts.push_back(Vector2f(place(random), place(random)));
            ends.push_back(Vector2f(place(random), place(random)));
        }
    }
};

// Built at the first use, before the timed loop, and shared by both ray benchmarks so that they
// cast the same rays at the same colliders.
RayScene& Rays()
{
    static RayScene scene;
    return scene;
}

class CountingCallback : public b2RayCastCallback
{
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override
    {
        count += fixture->GetUserData() != nullptr;
        // Box2D takes 1 as "go on with the ray at full length", so every fixture on the way is
        // reported. A return of 0 would end the cast, and the hit's fraction would shorten it.
        return 1.0f;
    }
    int count = 0;
};

void BM_WorldRayCast(benchmark::State& state)
{
    const PinBenchmarkThread pin;
    // The scene comes before the world is fetched, because its constructor starts the module and
    // adds the colliders.
    RayScene& scene = Rays();
    const b2World& world = *GetPhysics2DWorld();
    for (auto _ : state)
    {
        CountingCallback callback;
        for (size_t i = 0; i < scene.starts.size(); ++i)
            world.RayCast(&callback, b2Vec2(scene.starts[i].x, scene.starts[i].y), b2Vec2(scene.ends[i].x, scene.ends[i].y));
        // Makes the count observable, so the compiler cannot drop the work that leads to it.
        benchmark::DoNotOptimize(callback.count);
    }
}
BENCHMARK(BM_WorldRayCast)->Unit(benchmark::kMicrosecond);

void BM_RaycastAll(benchmark::State& state)
{
    const PinBenchmarkThread pin;
    RayScene& scene = Rays();
    Physics2DManager& manager = *GetPhysics2DManager();
    dynamic_array<RaycastHit2D> hits;
    const float inf = std::numeric_limits<float>::infinity();
    for (auto _ : state)
    {
        int total = 0;
        for (size_t i = 0; i < scene.starts.size(); ++i)
        {
            hits.clear();
            const Vector2f d = scene.ends[i] - scene.starts[i];
            // The segment goes in as direction and length, so the same 256 segments are covered as
            // in the plain world cast. The infinite bounds leave out no finite value.
            total += manager.RaycastAll(scene.starts[i], d, Magnitude(d), -1, -inf, inf, hits);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_RaycastAll)->Unit(benchmark::kMicrosecond);

// 2000 dynamic boxes at rest, each inside a static trigger box of its own.
struct ContactScene
{
    ContactScene()
    {
        StartModule();
        // Without gravity the boxes do not fall out of their triggers during the updates below.
        // The settings are shared, so this also holds for whatever runs later in the process.
        GetPhysics2DSettingsPtr()->SetGravity(Vector2f(0, 0));
        for (int i = 0; i < 2000; ++i)
        {
            // A grid of 50 columns and 40 rows: i = 1999 lands in column 49, row 39, at (647,
            // 117). Triggers 2 wide at a spacing of 3 leave a gap of 1, so they do not overlap.
            // The offset of 500 keeps the grid clear of the ray scene, whose positions end at 100
            // in the same world.
            const Vector3f at(float(i % 50) * 3.0f + 500.0f, float(i / 50) * 3.0f, 0);
            BoxCollider2D& trigger = Add<BoxCollider2D>(Make(at));
            trigger.SetSize(Vector2f(2, 2));
            trigger.SetIsTrigger(true);
            Tovix::GameObject& body = Make(at);
            Add<Rigidbody2D>(body);
            Add<BoxCollider2D>(body);
        }
        // Stepped here, outside the timing, so the listener already holds the contact records when
        // the benchmarks read them.
        GetPhysics2DManager()->FixedUpdate();
        GetPhysics2DManager()->FixedUpdate();
    }

    static CollisionListener2D& Listener() { return GetPhysics2DState().m_CollisionListener; }
};

ContactScene& Contacts()
{
    static ContactScene scene;
    return scene;
}

void BM_IterateRecords_2000(benchmark::State& state)
{
    const PinBenchmarkThread pin;
    Contacts();
    const CollisionListener2D::CollisionMap& records = ContactScene::Listener().GetCollisions();
    for (auto _ : state)
    {
        // A new array for each iteration, so its growth is part of the measured time.
        dynamic_array<Collision2D> copies;
        for (const auto& entry : records)
            copies.push_back(entry.second);
        benchmark::DoNotOptimize(copies.data());
    }
    // Shows how many records a pass went through; the report benchmark gives the same counter, so
    // the two times can be set side by side.
    state.counters["records"] = double(records.size());
}
BENCHMARK(BM_IterateRecords_2000)->Unit(benchmark::kMicrosecond);

void BM_ReportCollisions_2000(benchmark::State& state)
{
    const PinBenchmarkThread pin;
    Contacts();
    // No step runs between the reports, so only the reporting is timed, not the simulation.
    for (auto _ : state)
        ContactScene::Listener().ReportCollisions();
    state.counters["records"] = double(ContactScene::Listener().GetCollisions().size());
}
BENCHMARK(BM_ReportCollisions_2000)->Unit(benchmark::kMicrosecond);

// A star of 100 tips (200 vertices) rebuilt by the polygon collider, against
// the same outline split into convex polygons of at most 8 vertices by the
// tessellation library the collider's decomposition stands in for (loaded
// here only, for the comparison).
std::vector<Vector2f> Star200()
{
    // Even points lie at radius 5 and odd ones at 2, each pi / 100 further round. Point 0 is (5,
    // 0), point 1 about (2.0, 0.06), and point 199 stops one step short of the full turn, so the
    // first point is not repeated at the end.
    std::vector<Vector2f> star;
    for (int i = 0; i < 200; ++i)
    {
        const float a = float(i) * 3.1415927f / 100.0f;
        const float r = i % 2 == 0 ? 5.0f : 2.0f;
        star.push_back(Vector2f(r * std::cos(a), r * std::sin(a)));
    }
    return star;
}

void BM_PolygonRebuild_Star200(benchmark::State& state)
{
    const PinBenchmarkThread pin;
    StartModule();
    // The benchmark library may call this function several times to settle the iteration count.
    // The static keeps one collider for all calls instead of adding another star to the world each
    // time.
    static PolygonCollider2D& collider = [] () -> PolygonCollider2D& {
        PolygonCollider2D& c = Add<PolygonCollider2D>(Make(Vector3f(0, 0, 0)));
        const std::vector<Vector2f> star = Star200();
        c.GetPolyForEditing().SetPoints(star.data(), star.size());
        return c;
    }();
    for (auto _ : state)
    {
        collider.RefreshPoly();
        // A step between rebuilds, as in a game: it empties the broad
        // phase's buffer of moved proxies, which otherwise only grows.
        state.PauseTiming();
        // The pause keeps the step out of the result. It steps the whole shared world, including
        // the scenes that earlier benchmarks left there.
        GetPhysics2DWorld()->Step(0.02f, 8, 3);
        state.ResumeTiming();
    }
    state.counters["pieces"] = double(collider.GetFixtures().size());
}
BENCHMARK(BM_PolygonRebuild_Star200)->Unit(benchmark::kMicrosecond);

// Entry points of the library, null until found. The types are written by hand and must match the
// library's C functions, since the compiler cannot check what dlsym returns.
struct Tess2
{
    void* (*newTess)(void*) = nullptr;
    void (*deleteTess)(void*) = nullptr;
    void (*addContour)(void*, int, const void*, int, int) = nullptr;
    int (*tesselate)(void*, int, int, int, int, const float*) = nullptr;
    int (*elementCount)(void*) = nullptr;

    Tess2()
    {
        // The handle is never closed, because the pointers lead into the library for the rest of
        // the process.
        void* library = dlopen("libtess2-tulip-5.4.so", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        newTess = reinterpret_cast<decltype(newTess)>(dlsym(library, "tessNewTess"));
        deleteTess = reinterpret_cast<decltype(deleteTess)>(dlsym(library, "tessDeleteTess"));
        addContour = reinterpret_cast<decltype(addContour)>(dlsym(library, "tessAddContour"));
        tesselate = reinterpret_cast<decltype(tesselate)>(dlsym(library, "tessTesselate"));
        elementCount = reinterpret_cast<decltype(elementCount)>(dlsym(library, "tessGetElementCount"));
    }
    // One missing function is enough to count as not loaded, so no null pointer is called in the
    // loop.
    bool Loaded() const { return newTess && deleteTess && addContour && tesselate && elementCount; }
};

void BM_Tess2_Star200(benchmark::State& state)
{
    const PinBenchmarkThread pin;
    static const Tess2 tess2;
    if (!tess2.Loaded())
    {
        // Marks only this benchmark as skipped; the others still run on a machine without the
        // library.
        state.SkipWithError("libtess2-tulip-5.4 is not installed");
        return;
    }
    const std::vector<Vector2f> star = Star200();
    int elements = 0;
    for (auto _ : state)
    {
        // Created and deleted within the loop, so set-up and clean-up are part of the time.
        void* tess = tess2.newTess(nullptr);
        // The points are read straight from the vector as 2 floats each, one sizeof(Vector2f)
        // apart, so x and y must be the leading floats of Vector2f.
        tess2.addContour(tess, 2, star.data(), int(sizeof(Vector2f)), int(star.size()));
        // Odd winding, polygons of at most 8 vertices, 2 coordinates.
        if (tess2.tesselate(tess, 0, 0, 8, 2, nullptr))
            elements = tess2.elementCount(tess);
        tess2.deleteTess(tess);
    }
    state.counters["pieces"] = double(elements);
}
BENCHMARK(BM_Tess2_Star200)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
