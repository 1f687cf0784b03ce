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
//     valgrind --tool=callgrind --toggle-collect='*RayBatch*' bench_box2d --run raycast
//     valgrind --tool=callgrind --toggle-collect='*RayBatch*' bench_box2d_peer --run raycast

#include "External/Box2D/Box2D/Collision/Shapes/b2EdgeShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "External/Box2D/Box2D/Collision/b2DynamicTree.h"

#include "External/Box2D/Benchmarks/TreeWorkloads.h"

#include <benchmark/benchmark.h>

#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

extern char** environ;

using namespace Box2DBench;

namespace
{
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

    static void SetEdge(Edge& edge, const SceneEdge& e) { edge.Set(b2Vec2(e.x1, e.y1), b2Vec2(e.x2, e.y2)); }
    static RayInput MakeRay(const Segment& ray)
    {
        RayInput input;
        input.start.Set(ray.x1, ray.y1);
        input.end.Set(ray.x2, ray.y2);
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
};

typedef TreeScene<OurSolver> OurScene;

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
        if (!IsWorkload(run.workload))
        {
            fprintf(stderr, "bench_box2d: --run takes raycast or query\n");
            return 2;
        }
        OurScene scene;
        if (!scene.Load(run.scene.empty() ? DefaultScenePath() : run.scene))
        {
            fprintf(stderr, "bench_box2d: %s\n", scene.error.c_str());
            return 1;
        }
        PrintBatchLine(run.workload.c_str(), TimeBatches(scene, run.workload, run.batches));
        return 0;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
