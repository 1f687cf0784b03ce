// The crowd's frame update: job counts and ranges, the stages' behaviour
// (links, braking, separation), and results that do not depend on the split.
#include "External/Recast/DetourCrowd/DetourCrowdUpdate.h"
#include "External/Recast/DetourCrowd/DetourProximityGrid.h"
#include "External/Recast/DetourCrowd/Tests/CrowdTestSupport.h"
#include "Runtime/Threads/JobScheduler.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace CrowdTest;

namespace
{
// Puts a scheduler of that many workers in the process's place for a scope.
class SchedulerScope
{
public:
    // The members are initialised in declaration order, so m_Scheduler exists by the time its
    // pointer is handed to the exchange. Swapping the two declarations would pass on a pointer
    // that is not yet set.
    explicit SchedulerScope(int workers, int groups = JobScheduler::kProcessGroupCount)
        : m_Scheduler(new JobScheduler(workers, groups, -1)), m_Previous(ExchangeJobScheduler(m_Scheduler.get()))
    {
    }
    // The body runs before the members are destroyed, so the process has its former scheduler back
    // before this one is deleted. Scopes must end in the reverse order of their creation, as
    // locals do.
    ~SchedulerScope() { ExchangeJobScheduler(m_Previous); }
    JobScheduler& Get() { return *m_Scheduler; }

private:
    std::unique_ptr<JobScheduler> m_Scheduler;
    // Not owned, just kept to be put back.
    JobScheduler* m_Previous;
};

bool OnLink(const CrowdFixture& f, dtCrowdHandle h)
{
    return f.Agent(h).state == kDtCrowdAgentOffMesh;
}

// Returns the number of frames run before the condition held: 0 if it held at once, maxFrames if
// the last frame brought it about, -1 if it never did. Callers therefore test for >= 0, or > 0
// when the condition must not hold at the start.
int RunUntil(CrowdFixture& f, int maxFrames, const std::function<bool()>& done)
{
    for (int i = 0; i < maxFrames; ++i)
    {
        if (done())
            return i;
        f.Run(1);
    }
    return done() ? maxFrames : -1;
}
} // namespace

TEST(CrowdJobs, JobCountsAndRanges)
{
    // The rows fit one job per full 50 agents with a ceiling of 16: 103 agents give 2 and 5000
    // give 16. Few workers lower it, so 800 agents make 16 jobs with 8 workers but 12 with 2, and
    // without workers there is a single job.
    struct Row
    {
        int agents, workers, jobs;
    } rows[] = {{49, 8, 1}, {50, 8, 1}, {800, 2, 12}, {800, 8, 16}, {800, 0, 1}, {103, 8, 2}, {5000, 64, 16}};
    for (const Row& row : rows)
        EXPECT_EQ(row.jobs, CalculateNumberOfJobs(row.agents, row.workers)) << row.agents << " " << row.workers;

    // The ids stay unset because the checks below look at counts and addresses, not at the ids.
    int ids[103];
    UpdateCrowdInfo all = {nullptr, nullptr, ids, 103};
    UpdateCrowdInfo ranges[kDtCrowdMaxJobs];
    PrepareJobData(all, 2, ranges);
    // 103 does not halve evenly, so the second range takes the odd agent and has to begin exactly
    // where the first ends, at ids + 51.
    EXPECT_EQ(51, ranges[0].count);
    EXPECT_EQ(52, ranges[1].count);
    EXPECT_EQ(ids + 51, ranges[1].activeAgents);
    PrepareJobData(all, 16, ranges);
    int total = 0;
    for (int k = 0; k < 16; ++k)
        total += ranges[k].count;
    // 16 ranges of 6 cover 96 agents, and the 7 left over make some ranges one longer. The sum
    // shows that no agent is dropped or counted twice.
    EXPECT_EQ(103, total);
    EXPECT_EQ(6, ranges[0].count);
    EXPECT_EQ(7, ranges[15].count);
}

TEST(CrowdUpdate, WithoutActiveAgentsNothingRuns)
{
    CrowdFixture f(OpenLayout());
    dtCrowdHandle a = f.Add(1.5f, 1.5f);
    EXPECT_TRUE(f.Target(a, 10.5f, 1.5f));
    f.crowd.removeAgent(a);
    // With nobody active the update leaves before it handles move requests, so the request made
    // above stays queued over both frames.
    f.Run(2);
    EXPECT_EQ(1, f.crowd.getMoveRequestCount()) << "the move requests wait too";
    EXPECT_EQ(0, f.crowd.getActiveAgentCount());
    // The new agent may take the slot the old one left. It must end up idle, not walking to the
    // target its predecessor asked for.
    a = f.Add(3.5f, 3.5f);
    f.Run(1);
    EXPECT_EQ(0, f.crowd.getMoveRequestCount()) << "the removed agent's request is dropped";
    EXPECT_EQ(kDtCrowdAgentIdle, f.Agent(a).state);
}

namespace
{
// Counts timer calls by label. The label is used as an index unchecked, so labels reaching it must
// be below 8.
class CountingContext : public dtContext
{
public:
    int starts[8] = {}, stops[8] = {};

protected:
    void doStartTimer(dtTimerLabel label) override { starts[label]++; }
    void doStopTimer(dtTimerLabel label) override { stops[label]++; }
};
} // namespace

TEST(CrowdUpdate, TimersRunOnlyWhenEnabledAndAgentsAreActive)
{
    CrowdFixture f(OpenLayout());
    CountingContext context;
    // The update is called directly, since f.Run would pass the fixture's own context and nothing
    // would be counted here.
    f.crowd.update(1.0f / 60.0f, &context);
    EXPECT_EQ(0, context.starts[kDtTimerPathFinding]) << "no agents";
    f.Add(1.5f, 1.5f);
    f.crowd.update(1.0f / 60.0f, &context);
    for (const dtTimerLabel label : {kDtTimerPathFinding, kDtTimerProximityInsert})
    {
        EXPECT_EQ(1, context.starts[label]);
        EXPECT_EQ(1, context.stops[label]);
    }
    context.enableTimer(false);
    f.crowd.update(1.0f / 60.0f, &context);
    // Still 1 from the earlier frame: an agent is active, but the disabled context no longer
    // forwards the call.
    EXPECT_EQ(1, context.starts[kDtTimerPathFinding]);
    f.crowd.update(1.0f / 60.0f, nullptr);
    EXPECT_EQ(1, f.crowd.getActiveAgentCount());
}

TEST(CrowdUpdate, PointAgentsStandingStillGiveTheGridASize)
{
    CrowdFixture f(OpenLayout());
    dtCrowdAgentParams params = AgentParams();
    // With no radius and no movement there is nothing to derive a cell size from. One-unit cells
    // put 4.5 in cell 4, for the lower and the upper bound alike.
    params.radius = 0;
    const dtCrowdHandle a = f.Add(4.5f, 4.5f, params);
    f.Add(4.5f, 4.5f, params);
    f.Run(2);
    const int* bounds = f.crowd.getGrid()->getBounds();
    EXPECT_EQ(4, bounds[0]) << "one-unit cells, not a division by zero";
    EXPECT_EQ(4, bounds[3]);
    EXPECT_EQ(4.5f, f.Agent(a).position[0]);
}

TEST(CrowdLinks, ALinkWithoutLengthIsCrossedInOneFrame)
{
    CrowdFixture f(OpenLayout());
    const dtCrowdHandle a = f.Add(4.5f, 4.5f);
    f.Run(1);
    dtCrowdAgentAnimation& anim = *f.crowd.getAgentAnimation(a);
    const float spot[3] = {4.5f, 0, 4.5f};
    dtVcopy(anim.initialPosition, spot);
    dtVcopy(anim.startPosition, spot);
    dtVcopy(anim.endPosition, spot);
    // Any value but 0 marks the link as held; no real link is needed because the stage is called
    // by hand.
    anim.linkRef = 1;
    anim.elapsed = 0;
    anim.duration = 0;
    f.crowd.getAgent(a)->state = kDtCrowdAgentOffMesh;
    // A range of one agent, passed straight to the off-mesh stage, so no other stage can move the
    // agent before the checks.
    UpdateCrowdInfo all = {f.crowd.getAgent(0), f.crowd.getAgentAnimation(0), f.crowd.getActiveAgents(), 1};
    UpdateMoveOffMeshSingleThreaded(all, f.crowd, 1.0f / 60.0f);
    EXPECT_EQ(kDtCrowdAgentWalking, f.Agent(a).state);
    // A fraction of 0 / 0 would turn the position into NaN, which equals nothing, so these
    // comparisons would fail.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(spot[k], f.Agent(a).position[k]) << "no division by the zero length";
}

TEST(CrowdUpdate, ArrivalSnapsOntoTheTargetWithZeroVelocity)
{
    CrowdFixture f(OpenLayout());
    const dtCrowdHandle a = f.Add(1.5f, 1.5f);
    EXPECT_TRUE(f.Target(a, 9.25f, 5.75f));
    // The position is part of the condition because the agent also has zero velocity before its
    // first step.
    const int frames = RunUntil(f, 600, [&] { return f.Agent(a).velocity[0] == 0.0f && f.Agent(a).position[0] > 9.0f; });
    ASSERT_GT(frames, 0);
    const dtCrowdAgent& agent = f.Agent(a);
    // Exact comparison is intended: the last step puts the agent on the target itself, and 9.25
    // and 5.75 have exact float values.
    EXPECT_EQ(9.25f, agent.position[0]);
    EXPECT_EQ(5.75f, agent.position[2]);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(0.0f, agent.velocity[k]);
    f.Run(30);
    EXPECT_EQ(9.25f, f.Agent(a).position[0]) << "stays";
    EXPECT_EQ(0.0f, f.Agent(a).remainingDistance);
}

TEST(CrowdUpdate, TwoAgentsOnOneSpotSeparateSideways)
{
    CrowdFixture f(OpenLayout());
    // Same spot and same target leave no offset between the two to push along, so the sides have
    // to come from something else, here the slot order.
    const dtCrowdHandle a = f.Add(4.5f, 8.5f), b = f.Add(4.5f, 8.5f);
    EXPECT_TRUE(f.Target(a, 14.5f, 8.5f));
    EXPECT_TRUE(f.Target(b, 14.5f, 8.5f));
    f.Run(2);
    const float za = f.Agent(a).position[2], zb = f.Agent(b).position[2];
    EXPECT_LT(za, 8.5f);
    EXPECT_GT(zb, 8.5f) << "the later slot turns left of its way";
    EXPECT_NEAR(8.5f - za, zb - 8.5f, 0.01f) << "opposite ways";
    f.Run(60);
    // Two radii of 0.4 make 0.8 the distance at which they just touch; 0.7 leaves a little slack.
    EXPECT_GE(std::fabs(f.Agent(a).position[2] - f.Agent(b).position[2]), 0.7f) << "apart";
}

TEST(CrowdLinks, AnAgentWaitsBeforeAnOccupiedLink)
{
    CrowdFixture f(LinkLayout());
    const dtCrowdHandle a = f.Add(3.5f, 4.5f);
    // Another agent holds the link (stopped on it).
    const dtCrowdHandle holder = f.Add(9.5f, 12.5f);
    EXPECT_TRUE(f.Target(a, 13.5f, 4.5f));
    // One frame is needed for the agent to get its corners, from which the link's reference is
    // read below.
    f.Run(1);
    ASSERT_GT(f.Agent(a).cornerCount, 0);
    // The corner list ends at an off-mesh link, so if the path uses the link it is the last
    // corner.
    const int last = f.Agent(a).cornerCount - 1;
    ASSERT_NE(0, f.Agent(a).cornerFlags[last] & kDtStraightPathOffMeshConnection) << "the path takes the link";
    const dtPolyRef link = f.Agent(a).cornerPolys[last];
    // The holder stands far from the link. Writing the reference into its animation is enough to
    // make the link count as occupied.
    f.crowd.setAgentAnimationPolyRef(holder, link);
    f.crowd.stopAgent(holder);

    ASSERT_GE(RunUntil(f, 300, [&] { return f.Agent(a).state == kDtCrowdAgentWaitingForLink; }), 0);
    f.Run(60); // slows down to a stand
    // Sampled after a second of braking; the next second must then not move the agent by more than
    // a millimetre.
    const float x = f.Agent(a).position[0];
    f.Run(60);
    EXPECT_EQ(kDtCrowdAgentWaitingForLink, f.Agent(a).state);
    EXPECT_LT(x, 8.0f) << "short of the gap";
    EXPECT_EQ(0.0f, f.Agent(a).desiredSpeed);
    EXPECT_NEAR(x, f.Agent(a).position[0], 0.001f);
    EXPECT_TRUE(f.crowd.IsRefOccupied(link));

    // Zero releases the link, and the waiting agent has to notice within 10 frames without a new
    // move request.
    f.crowd.setAgentAnimationPolyRef(holder, 0);
    ASSERT_GE(RunUntil(f, 10, [&] { return OnLink(f, a); }), 0) << "takes the freed link";
    EXPECT_EQ(link, f.crowd.getAgentAnimation(a)->linkRef);
}

TEST(CrowdLinks, AStoppedAgentOnALinkStaysAndRemovalFreesTheLink)
{
    CrowdFixture f(LinkLayout());
    dtCrowdHandle a = f.Add(3.5f, 4.5f);
    EXPECT_TRUE(f.Target(a, 13.5f, 4.5f));
    ASSERT_GE(RunUntil(f, 300, [&] { return OnLink(f, a); }), 0);
    const dtPolyRef link = f.crowd.getAgentAnimation(a)->linkRef;
    f.Run(2);
    f.crowd.stopAgent(a);
    // One frame passes after the stop before the samples are taken, so the exact comparisons cover
    // frames in which the agent was already stopped.
    f.Run(1);
    const float x = f.Agent(a).position[0];
    const float elapsed = f.crowd.getAgentAnimation(a)->elapsed;
    f.Run(20);
    EXPECT_EQ(x, f.Agent(a).position[0]);
    EXPECT_EQ(elapsed, f.crowd.getAgentAnimation(a)->elapsed);
    EXPECT_TRUE(OnLink(f, a));

    // Copied before the removal, which clears the animation's link reference.
    const float end[3] = {f.crowd.getAgentAnimation(a)->endPosition[0], 0, 0};
    f.crowd.removeAgent(a);
    EXPECT_FALSE(f.crowd.IsRefOccupied(link));
    // The removed agent's data is read by slot, 0 being the first agent added.
    EXPECT_EQ(end[0], f.crowd.getAgent(0)->position[0]) << "left at the link's end";
    EXPECT_EQ(0u, f.crowd.getAgentAnimation(0)->linkRef);

    // Another agent crosses it.
    const dtCrowdHandle b = f.Add(3.5f, 4.5f);
    EXPECT_TRUE(f.Target(b, 13.5f, 4.5f));
    // The blocked column splits the tile, so passing x 12 proves that b used the link the removed
    // agent had held.
    ASSERT_GE(RunUntil(f, 600, [&] { return f.Agent(b).position[0] > 12.0f; }), 0);
    EXPECT_FALSE(f.crowd.IsRefOccupied(link));
}

namespace
{
// A small crowd walking across each other, stepped n frames; all positions.
std::vector<float> Walk(int frames, const std::function<void(dtCrowd&)>& tweak = nullptr, int* jobs = nullptr)
{
    NavGridLayout layout = OpenLayout(32);
    // Starts with room for 4 and adds 120, so the crowd also has to grow. 120 agents are enough
    // for two jobs.
    CrowdFixture f(layout, 4);
    std::vector<dtCrowdHandle> agents;
    for (int i = 0; i < 120; ++i)
    {
        // Twelve to a row, ten rows, each sent to its mirror image about (15.5, 15.5): the agent
        // at (1.5, 1.5) heads for (29.5, 29.5). The paths cross in the middle, which makes
        // neighbours affect each other.
        const float x = 1.5f + float(i % 12) * 2.5f, z = 1.5f + float(i / 12) * 3.0f;
        agents.push_back(f.Add(x, z));
        EXPECT_TRUE(f.Target(agents.back(), 31.0f - x, 31.0f - z));
    }
    // The crowd is local, so this is the caller's chance to alter it, with every agent added and
    // no frame run yet.
    if (tweak)
        tweak(f.crowd);
    f.Run(frames);
    if (jobs != nullptr)
        *jobs = f.crowd.getLastJobCount();
    std::vector<float> positions;
    // In the order the agents were added, so results of two runs can be compared value by value.
    for (dtCrowdHandle h : agents)
        positions.insert(positions.end(), f.Agent(h).position, f.Agent(h).position + 3);
    return positions;
}
} // namespace

TEST(CrowdJobs, TheSplitDoesNotChangeTheResult)
{
    std::vector<float> inline_;
    {
        SchedulerScope none(0);
        inline_ = Walk(90);
    }
    SchedulerScope eight(8);
    int jobCount = 0;
    const std::vector<float> jobs = Walk(90, nullptr, &jobCount);
    EXPECT_EQ(2, jobCount);
    // Must stop the test on a mismatch, as memcmp reads the same number of bytes from both.
    ASSERT_EQ(inline_.size(), jobs.size());
    EXPECT_EQ(0, std::memcmp(inline_.data(), jobs.data(), sizeof(float) * inline_.size())) << "two jobs, bit for bit";

    // A job query that could not be made: the stages run here instead.
    const std::vector<float> missing = Walk(90, [](dtCrowd& crowd) { crowd.dropThreadQueryForTests(1); });
    EXPECT_EQ(0, std::memcmp(inline_.data(), missing.data(), sizeof(float) * inline_.size()));
}

TEST(CrowdJobs, WithoutAJobGroupTheStagesRunInline)
{
    std::vector<float> reference;
    {
        SchedulerScope none(0);
        reference = Walk(30);
    }
    SchedulerScope one(2, 1);
    // The only group is taken.
    const JobScheduler::JobGroupID held = one.Get().BeginGroup(1);
    ASSERT_GE(held, 0);
    const std::vector<float> result = Walk(30);
    // Gives the group back before the scope deletes the scheduler.
    one.Get().WaitForGroup(held);
    EXPECT_EQ(0, std::memcmp(reference.data(), result.data(), sizeof(float) * reference.size()));
}
