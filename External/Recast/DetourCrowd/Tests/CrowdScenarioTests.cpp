// 800 agents walking to reachable random targets over a 16 x 16-tile mesh:
// they arrive, they do not overlap, the job split leaves every position bit
// for bit the same, and they arrive about as the independent peer's do.
#include "External/Recast/DetourCrowd/Tests/CrowdScenario.h"
#include "External/Recast/DetourCrowd/DetourContext.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tools/NavFixture/Text/NavProcess.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace DetourTest;

namespace
{
// Walks one crowd scenario twice over the same mesh, without workers and with eight, and compares
// the two runs frame by frame. Walk puts its own scheduler in the process's place, steps the
// crowd, and reduces each frame to a position hash and a worst overlap that this struct carries
// back to the test. The hashes decide whether the split changed anything, while the arrival and
// overlap limits are checked on the run without workers. Where NAVPEER is defined, that run's
// arrival figures are also held against those of a separate program fed the same mesh and agents
// through temporary files.
struct WalkResult
{
    // One entry per frame, in frame order, so a mismatch names the frame where two runs part.
    std::vector<std::uint64_t> frameHashes;
    int arrivedNow = 0;
    double meanArrival = 0;
    int jobs = 0;
    float worstOverlap = 0; // the largest overlap over the smaller radius
};

// Chains through its first argument: the caller passes the result back in to cover more values. It
// takes raw bytes, so even 0.0 and -0.0 hash differently, which a float comparison would miss.
std::uint64_t Hash(std::uint64_t hash, const float* values, int count)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(values);
    for (size_t i = 0; i < sizeof(float) * size_t(count); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// The largest overlap of any pair, swept along x.
float WorstOverlap(const std::vector<float>& xz, float radius)
{
    const int n = int(xz.size() / 2);
    // Indices are sorted instead of xz itself, since the x, z pairs must stay together.
    std::vector<int> order(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return xz[size_t(a) * 2] < xz[size_t(b) * 2]; });
    float worst = 0;
    for (int i = 0; i < n; ++i)
    {
        const float* a = &xz[size_t(order[size_t(i)]) * 2];
        for (int j = i + 1; j < n; ++j)
        {
            const float* b = &xz[size_t(order[size_t(j)]) * 2];
            // The order is by x, so later agents are at least as far away along x and cannot
            // overlap a either.
            if (b[0] - a[0] >= 2 * radius)
                break;
            const float d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]));
            // Touching gives 0 and a shared centre gives 2. With radius 0.4 and centres 0.76 apart
            // it is (0.8 - 0.76) / 0.4 = 0.1. Starting worst at 0 keeps pairs that are clear of
            // each other from making it negative.
            worst = std::max(worst, (2 * radius - d) / radius);
        }
    }
    return worst;
}

WalkResult Walk(const dtNavMesh& mesh, const NavCrowdScenario& scenario, int workers)
{
    std::unique_ptr<JobScheduler> scheduler(new JobScheduler(workers, JobScheduler::kProcessGroupCount, -1));
    // The process now points at a scheduler this function owns, so every way out has to pass the
    // exchange at the end. The check below is an EXPECT, which does not return early.
    JobScheduler* previous = ExchangeJobScheduler(scheduler.get());
    const QueryPtr query = MakeQuery(mesh);
    dtCrowd crowd;
    std::vector<dtCrowdHandle> handles;
    WalkResult result;
    EXPECT_TRUE(CrowdScenario::Populate(crowd, mesh, *query, scenario, 3, handles));
    dtContext context;
    NavArrivalTracker tracker(scenario);
    std::vector<float> xz(handles.size() * 2);
    for (int frame = 0; frame < scenario.frames; ++frame)
    {
        crowd.update(scenario.dt, &context);
        // Restarted each frame, so a hash depends on that frame's positions and on the order of
        // the handles, not on earlier frames.
        std::uint64_t hash = 1469598103934665603ull;
        for (size_t i = 0; i < handles.size(); ++i)
        {
            const dtCrowdAgent* agent = crowd.getAgent(handles[i]);
            hash = Hash(hash, agent->position, 3);
            tracker.Record(int(i), agent->position, frame);
            xz[i * 2] = agent->position[0];
            xz[i * 2 + 1] = agent->position[2];
        }
        result.frameHashes.push_back(hash);
        const float overlap = WorstOverlap(xz, scenario.radius);
        result.worstOverlap = std::max(result.worstOverlap, overlap);
    }
    result.jobs = crowd.getLastJobCount();
    result.arrivedNow = tracker.ArrivedNow();
    result.meanArrival = tracker.MeanArrivalSeconds();
    // Must come before the return: the unique_ptr deletes the scheduler on leaving, and the
    // process would keep a dangling pointer.
    ExchangeJobScheduler(previous);
    return result;
}
} // namespace

TEST(CrowdScenario, EightHundredAgentsArriveAlikeOnAnySplit)
{
    const NavPolyMeshSet set = MakeNavGridSet(CrowdScenario::Layout());
    const MeshPtr mesh = LoadSet(set);
    const NavCrowdScenario scenario = CrowdScenario::Make(800);

    const WalkResult one = Walk(*mesh, scenario, 0);
    EXPECT_EQ(1, one.jobs);
    EXPECT_GE(one.arrivedNow, 760) << "95 % within 0.1 of their targets after 30 s";
    EXPECT_LE(one.worstOverlap, 0.1f) << "no pair overlaps by more than a tenth of a radius";

    const WalkResult sixteen = Walk(*mesh, scenario, 8);
    EXPECT_EQ(16, sixteen.jobs);
    ASSERT_EQ(one.frameHashes.size(), sixteen.frameHashes.size());
    // The size stands for "no difference"; the loop ends at the first mismatch because the index
    // then no longer equals it.
    size_t firstDifferent = one.frameHashes.size();
    for (size_t i = 0; i < one.frameHashes.size() && firstDifferent == one.frameHashes.size(); ++i)
        if (one.frameHashes[i] != sixteen.frameHashes[i])
            firstDifferent = i;
    EXPECT_EQ(one.frameHashes.size(), firstDifferent) << "positions differ from frame " << firstDifferent;

#ifdef NAVPEER
    const std::string meshPath = NavTempPath("crowd-scenario-mesh.txt");
    const std::string agentsPath = NavTempPath("crowd-scenario-agents.txt");
    ASSERT_TRUE(WriteNavPolyMeshSetFile(meshPath, set));
    ASSERT_TRUE(WriteNavCrowdScenarioFile(agentsPath, scenario));
    std::string out;
    const int exitCode = RunNavProgram({NAVPEER, "crowd", meshPath, agentsPath}, &out);
    // Removed before the exit code is asserted, so a failing peer leaves no files behind.
    std::remove(meshPath.c_str());
    std::remove(agentsPath.c_str());
    ASSERT_EQ(0, exitCode) << out;
    int peerNow = 0, peerEver = 0;
    double peerMean = 0;
    ASSERT_TRUE(ParseNavArrival(out, peerNow, peerEver, peerMean)) << out;
    // The tolerance is a fifth of the peer's own fraction, not 0.2 outright: if 700 of the peer's
    // agents arrive, 560 to 840 would pass here.
    EXPECT_NEAR(double(one.arrivedNow) / 800.0, double(peerNow) / 800.0, 0.2 * double(peerNow) / 800.0)
        << "arrival fraction; peer: " << out;
    EXPECT_NEAR(one.meanArrival, peerMean, 0.2 * peerMean) << "mean travel time; peer: " << out;
    std::printf("ours: arrived %d, mean travel %.3f s; peer: %s\n", one.arrivedNow, one.meanArrival, out.c_str());
#endif
}
