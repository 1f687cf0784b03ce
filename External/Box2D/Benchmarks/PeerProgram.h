#pragma once
// Runs bench_box2d_peer (beside this program) on one workload and reads its
// figures back. The peer defines the same b2 names as our solver, so it runs
// as a process of its own on the same scene files.

#include "External/Box2D/Benchmarks/BenchmarkScene.h"

#include <string>

namespace Box2DBench
{
struct PeerFigures
{
    bool ok = false;
    BatchResult result = {0, 0};
    std::string error;
};

// The scene folder's file of that name.
std::string ScenePath(const std::string& file);

PeerFigures RunPeer(const std::string& workload, int batches);
}
