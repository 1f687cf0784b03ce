// Closest-hit ray casts and box queries through the solver's dynamic tree over
// a settled pyramid of 820 boxes, against the same workloads in the peer
// program (Debian's build of the reference 2D solver). The peer defines the
// same b2 names as our solver, so it runs as its own process
// (bench_box2d_peer, beside this program) on the same scene file; each
// benchmark runs it once and reports ours / peer from the fastest batch of
// each side.
//
//   bench_box2d                         the benchmarks, with the peer's figures
//   bench_box2d --run raycast|query [--batches N] [--scene FILE]
//                                       one workload only, for callgrind:
//     valgrind --tool=callgrind --toggle-collect='*OurRayBatch*' bench_box2d --run raycast
//     valgrind --tool=callgrind --toggle-collect='*PeerRayBatch*' bench_box2d_peer --run raycast

#include "External/Box2D/Benchmarks/BenchmarkScene.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2EdgeShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "External/Box2D/Box2D/Collision/b2DynamicTree.h"

#include <benchmark/benchmark.h>

#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <memory>

extern char** environ;

using namespace Box2DBench;

namespace
{
struct Fixture
{
    const b2Shape* shape;
    b2Transform xf;
};

struct OurScene
{
    bool Load(const std::string& path)
    {
        Scene scene;
        if (!ReadScene(path.c_str(), &scene, &error))
            return false;
        edges.resize(scene.edges.size());
        boxes.resize(scene.boxes.size());
        fixtures.reserve(edges.size() + boxes.size());
        for (size_t i = 0; i < scene.edges.size(); ++i)
        {
            const SceneEdge& e = scene.edges[i];
            edges[i].Set(b2Vec2(e.x1, e.y1), b2Vec2(e.x2, e.y2));
            b2Transform xf;
            xf.SetIdentity();
            fixtures.push_back({&edges[i], xf});
        }
        for (size_t i = 0; i < scene.boxes.size(); ++i)
        {
            const SceneBox& b = scene.boxes[i];
            boxes[i].SetAsBox(b.hx, b.hy);
            b2Transform xf;
            xf.Set(b2Vec2(b.x, b.y), b.angle);
            fixtures.push_back({&boxes[i], xf});
        }
        for (Fixture& fixture : fixtures)
        {
            b2AABB aabb;
            fixture.shape->ComputeAABB(&aabb, fixture.xf, 0);
            tree.CreateProxy(aabb, &fixture);
        }
        rays = MakeRays(scene);
        queries = MakeQueryBoxes(scene);
        return true;
    }

    std::vector<b2EdgeShape> edges;
    std::vector<b2PolygonShape> boxes;
    std::vector<Fixture> fixtures;
    b2DynamicTree tree;
    std::vector<Segment> rays;
    std::vector<Segment> queries;
    std::string error;
};

struct ClosestHit
{
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId)
    {
        const Fixture* fixture = static_cast<const Fixture*>(tree->GetUserData(proxyId));
        b2RayCastOutput output;
        if (!fixture->shape->RayCast(&output, input, fixture->xf, 0))
            return input.fractionLimit;
        hit = true;
        return output.fraction;
    }
    const b2DynamicTree* tree;
    bool hit;
};

struct CountingQuery
{
    bool QueryCallback(int32)
    {
        ++found;
        return true;
    }
    int64_t found;
};

__attribute__((noinline)) int64_t OurRayBatch(const OurScene& scene)
{
    int64_t hits = 0;
    for (const Segment& ray : scene.rays)
    {
        b2RayCastInput input;
        input.start.Set(ray.x1, ray.y1);
        input.end.Set(ray.x2, ray.y2);
        input.fractionLimit = 1.0f;
        ClosestHit callback = {&scene.tree, false};
        scene.tree.RayCast(&callback, input);
        hits += callback.hit;
    }
    return hits;
}

__attribute__((noinline)) int64_t OurQueryBatch(const OurScene& scene)
{
    CountingQuery callback = {0};
    for (const Segment& box : scene.queries)
    {
        b2AABB aabb;
        aabb.lower.Set(box.x1, box.y1);
        aabb.upper.Set(box.x2, box.y2);
        scene.tree.Query(&callback, aabb);
    }
    return callback.found;
}

int64_t RunBatch(const OurScene& scene, const std::string& workload)
{
    return workload == "raycast" ? OurRayBatch(scene) : OurQueryBatch(scene);
}

std::string DefaultScenePath()
{
    return TOVIX_BOX2D_SCENE_FILE;
}

OurScene* GetScene()
{
    static std::unique_ptr<OurScene> scene;
    if (!scene)
    {
        scene = std::make_unique<OurScene>();
        if (!scene->Load(DefaultScenePath()))
            fprintf(stderr, "bench_box2d: %s\n", scene->error.c_str());
    }
    return scene->rays.empty() ? nullptr : scene.get();
}

struct PeerFigures
{
    bool ok = false;
    BatchResult result = {0, 0};
    std::string error;
};

std::string PeerProgram()
{
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return "bench_box2d_peer";
    std::string path(self, size_t(length));
    return path.substr(0, path.rfind('/') + 1) + "bench_box2d_peer";
}

// Runs the peer program on one workload and reads its line back.
PeerFigures RunPeer(const std::string& workload, int batches)
{
    PeerFigures figures;
    std::string program = PeerProgram();
    std::string batchText = std::to_string(batches);
    std::string scene = DefaultScenePath();
    const char* args[] = {program.c_str(), "--run", workload.c_str(), "--batches", batchText.c_str(), "--scene",
                          scene.c_str(), nullptr};

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
    {
        figures.error = "no pipe";
        return figures;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0)
    {
        close(pipeFds[0]);
        figures.error = "cannot start " + program;
        return figures;
    }

    std::string output;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
        output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    char name[32];
    long long nanoseconds = 0, found = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        sscanf(output.c_str(), "%31s %lld %lld", name, &nanoseconds, &found) != 3 || workload != name)
    {
        figures.error = program + " failed: " + output;
        return figures;
    }
    figures.ok = true;
    figures.result = {nanoseconds, found};
    return figures;
}

void RunWorkload(benchmark::State& state, const std::string& workload, int count)
{
    OurScene* scene = GetScene();
    if (!scene)
    {
        state.SkipWithError("the scene file could not be read");
        return;
    }

    int64_t best = LLONG_MAX;
    int64_t found = 0;
    for (auto _ : state)
    {
        int64_t start = NowNanoseconds();
        found = RunBatch(*scene, workload);
        benchmark::DoNotOptimize(found);
        best = std::min(best, NowNanoseconds() - start);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["found"] = double(found);
    state.counters["ours_ms"] = double(best) * 1e-6;

    PeerFigures peer = RunPeer(workload, 30);
    if (!peer.ok)
    {
        state.SetLabel("no peer figures: " + peer.error);
        return;
    }
    state.counters["peer_ms"] = double(peer.result.nanoseconds) * 1e-6;
    state.counters["peer_found"] = double(peer.result.found);
    state.counters["ours_per_peer"] = double(best) / double(peer.result.nanoseconds);
    if (peer.result.found != found)
        state.SetLabel("the peer found " + std::to_string(peer.result.found) + ", we found " + std::to_string(found));
}

// 20,000 rays between random points of the scene, each clipped to its closest hit.
void BM_TreeRayCast(benchmark::State& state)
{
    RunWorkload(state, "raycast", kRayCount);
}

// 20,000 2 x 2 boxes at random points of the scene, every overlapping proxy reported.
void BM_TreeQueryAABB(benchmark::State& state)
{
    RunWorkload(state, "query", kQueryCount);
}
}

BENCHMARK(BM_TreeRayCast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeQueryAABB)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BareRun run;
    if (ParseBareRun(argc, argv, &run))
    {
        OurScene scene;
        if (!scene.Load(run.scene.empty() ? DefaultScenePath() : run.scene))
        {
            fprintf(stderr, "bench_box2d: %s\n", scene.error.c_str());
            return 1;
        }
        if (run.workload != "raycast" && run.workload != "query")
        {
            fprintf(stderr, "bench_box2d: --run takes raycast or query\n");
            return 2;
        }
        BatchResult best = {LLONG_MAX, 0};
        for (int i = 0; i < run.batches; ++i)
        {
            int64_t start = NowNanoseconds();
            best.found = RunBatch(scene, run.workload);
            best.nanoseconds = std::min(best.nanoseconds, NowNanoseconds() - start);
        }
        PrintBatchLine(run.workload.c_str(), best);
        return 0;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
