// The peer side of bench_box2d: the same scene file and workloads run through
// Debian's build of the reference 2D solver (libbox2d-dev), timed the same
// way. A program of its own because that library defines the same b2 names
// as our solver; it sees only the peer's headers and library, and the shared
// scene header by a path relative to this file.
//
//   bench_box2d_peer                       both workloads, 30 batches each
//   bench_box2d_peer --run raycast|query [--batches N] [--scene FILE]

#include "BenchmarkScene.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <climits>

using namespace Box2DBench;

namespace
{
struct Fixture
{
    const b2Shape* shape;
    b2Transform xf;
};

struct PeerScene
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
            edges[i].SetTwoSided(b2Vec2(e.x1, e.y1), b2Vec2(e.x2, e.y2));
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
            return input.maxFraction;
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

__attribute__((noinline)) int64_t PeerRayBatch(const PeerScene& scene)
{
    int64_t hits = 0;
    for (const Segment& ray : scene.rays)
    {
        b2RayCastInput input;
        input.p1.Set(ray.x1, ray.y1);
        input.p2.Set(ray.x2, ray.y2);
        input.maxFraction = 1.0f;
        ClosestHit callback = {&scene.tree, false};
        scene.tree.RayCast(&callback, input);
        hits += callback.hit;
    }
    return hits;
}

__attribute__((noinline)) int64_t PeerQueryBatch(const PeerScene& scene)
{
    CountingQuery callback = {0};
    for (const Segment& box : scene.queries)
    {
        b2AABB aabb;
        aabb.lowerBound.Set(box.x1, box.y1);
        aabb.upperBound.Set(box.x2, box.y2);
        scene.tree.Query(&callback, aabb);
    }
    return callback.found;
}

BatchResult Run(const PeerScene& scene, const std::string& workload, int batches)
{
    BatchResult best = {LLONG_MAX, 0};
    for (int i = 0; i < batches; ++i)
    {
        int64_t start = NowNanoseconds();
        best.found = workload == "raycast" ? PeerRayBatch(scene) : PeerQueryBatch(scene);
        best.nanoseconds = std::min(best.nanoseconds, NowNanoseconds() - start);
    }
    return best;
}
}

int main(int argc, char** argv)
{
    BareRun run;
    bool bare = ParseBareRun(argc, argv, &run);
    PeerScene scene;
    if (!scene.Load(run.scene.empty() ? std::string(TOVIX_BOX2D_SCENE_FILE) : run.scene))
    {
        fprintf(stderr, "bench_box2d_peer: %s\n", scene.error.c_str());
        return 1;
    }

    if (!bare)
    {
        PrintBatchLine("raycast", Run(scene, "raycast", 30));
        PrintBatchLine("query", Run(scene, "query", 30));
        return 0;
    }
    if (run.workload != "raycast" && run.workload != "query")
    {
        fprintf(stderr, "bench_box2d_peer: --run takes raycast or query\n");
        return 2;
    }
    PrintBatchLine(run.workload.c_str(), Run(scene, run.workload, run.batches));
    return 0;
}
