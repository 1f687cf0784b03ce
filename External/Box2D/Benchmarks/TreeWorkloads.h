#pragma once
// The tree workloads of bench_box2d, written once for both solvers. Each
// program includes its own solver's headers, then this file, and instantiates
// the templates with an adapter (Api) naming that solver's types and the few
// calls the two spell differently:
//   Vec2, Shape, Polygon, Edge, Transform, Tree, RayInput, RayOutput, AABB
//   static void SetEdge(Edge&, const SceneEdge&)
//   static RayInput MakeRay(const Segment&)      (fraction limit 1)
//   static float FractionLimit(const RayInput&)
//   static AABB MakeAABB(const Segment&)         (lower and upper corners)
// Templates only: nothing of either solver is compiled into the other program.

#include "BenchmarkScene.h"

#include <algorithm>
#include <climits>

namespace Box2DBench
{
// The scene of the tree workloads, in the scene folder.
const char kTreeSceneFile[] = "pyramid40.scene";

template <class Api>
struct TreeScene
{
    struct Fixture
    {
        const typename Api::Shape* shape;
        typename Api::Transform xf;
    };

    // Every edge and box of the scene file as a proxy of its true box.
    bool Load(const std::string& path)
    {
        Scene scene;
        if (!ReadScene(path.c_str(), &scene, &error))
            return false;
        // Static and dynamic boxes alike; circles take no part.
        std::vector<SceneBox> allBoxes = scene.grounds;
        allBoxes.insert(allBoxes.end(), scene.boxes.begin(), scene.boxes.end());
        edges.resize(scene.edges.size());
        boxes.resize(allBoxes.size());
        fixtures.reserve(edges.size() + boxes.size());
        for (size_t i = 0; i < scene.edges.size(); ++i)
        {
            Api::SetEdge(edges[i], scene.edges[i]);
            typename Api::Transform xf;
            xf.SetIdentity();
            fixtures.push_back({&edges[i], xf});
        }
        for (size_t i = 0; i < allBoxes.size(); ++i)
        {
            const SceneBox& b = allBoxes[i];
            boxes[i].SetAsBox(b.hx, b.hy);
            typename Api::Transform xf;
            xf.Set(typename Api::Vec2(b.x, b.y), b.angle);
            fixtures.push_back({&boxes[i], xf});
        }
        for (Fixture& fixture : fixtures)
        {
            typename Api::AABB aabb;
            fixture.shape->ComputeAABB(&aabb, fixture.xf, 0);
            tree.CreateProxy(aabb, &fixture);
        }
        rays = MakeRays(scene);
        queries = MakeQueryBoxes(scene);
        return true;
    }

    std::vector<typename Api::Edge> edges;
    std::vector<typename Api::Polygon> boxes;
    std::vector<Fixture> fixtures;
    typename Api::Tree tree;
    std::vector<Segment> rays;
    std::vector<Segment> queries;
    std::string error;
};

// Clips the ray to each shape it hits, so the cast ends at the closest hit.
template <class Api>
struct ClosestHit
{
    float RayCastCallback(const typename Api::RayInput& input, int32_t proxyId)
    {
        typedef typename TreeScene<Api>::Fixture Fixture;
        const Fixture* fixture = static_cast<const Fixture*>(tree->GetUserData(proxyId));
        typename Api::RayOutput output;
        if (!fixture->shape->RayCast(&output, input, fixture->xf, 0))
            return Api::FractionLimit(input);
        hit = true;
        return output.fraction;
    }
    const typename Api::Tree* tree;
    bool hit;
};

struct CountingQuery
{
    bool QueryCallback(int32_t)
    {
        ++found;
        return true;
    }
    int64_t found;
};

// One batch of each workload; the number of rays that hit, or of proxies found.
template <class Api>
__attribute__((noinline)) int64_t RayBatch(const TreeScene<Api>& scene)
{
    int64_t hits = 0;
    for (const Segment& ray : scene.rays)
    {
        ClosestHit<Api> callback = {&scene.tree, false};
        scene.tree.RayCast(&callback, Api::MakeRay(ray));
        hits += callback.hit;
    }
    return hits;
}

template <class Api>
__attribute__((noinline)) int64_t QueryBatch(const TreeScene<Api>& scene)
{
    CountingQuery callback = {0};
    for (const Segment& box : scene.queries)
        scene.tree.Query(&callback, Api::MakeAABB(box));
    return callback.found;
}

inline bool IsWorkload(const std::string& workload)
{
    return workload == "raycast" || workload == "query";
}

template <class Api>
int64_t RunBatch(const TreeScene<Api>& scene, const std::string& workload)
{
    return workload == "raycast" ? RayBatch(scene) : QueryBatch(scene);
}

// The fastest of the batches.
template <class Api>
BatchResult TimeBatches(const TreeScene<Api>& scene, const std::string& workload, int batches)
{
    BatchResult best = {LLONG_MAX, 0};
    for (int i = 0; i < batches; ++i)
    {
        int64_t start = NowNanoseconds();
        best.found = RunBatch(scene, workload);
        best.nanoseconds = std::min(best.nanoseconds, NowNanoseconds() - start);
    }
    return best;
}
}
