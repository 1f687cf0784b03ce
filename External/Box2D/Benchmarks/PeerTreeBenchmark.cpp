// The peer side of bench_box2d: the same scene file and workloads (the
// templates of TreeWorkloads.h) run through Debian's build of the reference
// 2D solver (libbox2d-dev), timed the same way. A program of its own because
// that library defines the same b2 names as our solver: it sees only the
// peer's headers and library, and the shared benchmark headers by paths
// relative to this file.
//
//   bench_box2d_peer                       both workloads, 30 batches each
//   bench_box2d_peer --run raycast|query [--batches N] [--scene FILE]

#include <box2d/box2d.h>

#include "TreeWorkloads.h"

using namespace Box2DBench;

namespace
{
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

    static void SetEdge(Edge& edge, const SceneEdge& e) { edge.SetTwoSided(b2Vec2(e.x1, e.y1), b2Vec2(e.x2, e.y2)); }
    static RayInput MakeRay(const Segment& ray)
    {
        RayInput input;
        input.p1.Set(ray.x1, ray.y1);
        input.p2.Set(ray.x2, ray.y2);
        input.maxFraction = 1.0f;
        return input;
    }
    static float FractionLimit(const RayInput& input) { return input.maxFraction; }
    static AABB MakeAABB(const Segment& box)
    {
        AABB aabb;
        aabb.lowerBound.Set(box.x1, box.y1);
        aabb.upperBound.Set(box.x2, box.y2);
        return aabb;
    }
};
}

int main(int argc, char** argv)
{
    BareRun run;
    bool bare = ParseBareRun(argc, argv, &run);
    if (bare && !IsWorkload(run.workload))
    {
        fprintf(stderr, "bench_box2d_peer: --run takes raycast or query\n");
        return 2;
    }

    TreeScene<PeerSolver> scene;
    if (!scene.Load(run.scene.empty() ? std::string(TOVIX_BOX2D_SCENE_FILE) : run.scene))
    {
        fprintf(stderr, "bench_box2d_peer: %s\n", scene.error.c_str());
        return 1;
    }

    if (!bare)
    {
        PrintBatchLine("raycast", TimeBatches(scene, "raycast", 30));
        PrintBatchLine("query", TimeBatches(scene, "query", 30));
        return 0;
    }
    PrintBatchLine(run.workload.c_str(), TimeBatches(scene, run.workload, run.batches));
    return 0;
}
