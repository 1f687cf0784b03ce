// The crowd's small parts: local wall boundaries, sampled obstacle
// avoidance, the proximity grid and the occupied-link set.
#include "External/Recast/DetourCrowd/DetourLocalBoundary.h"
#include "External/Recast/DetourCrowd/DetourObstacleAvoidance.h"
#include "External/Recast/DetourCrowd/DetourOccupiedOffMeshLinks.h"
#include "External/Recast/DetourCrowd/DetourProximityGrid.h"
#include "External/Recast/DetourCrowd/Tests/CrowdTestSupport.h"

#include <algorithm>
#include <cfloat>

using namespace CrowdTest;

namespace
{
// Fills a wall of length 1 along z at x = d, as two end points of three floats. Since d is stored
// in the first float, a test can tell later which segment it got back.
void Segment(float* s, float d)
{
    s[0] = d;
    s[1] = 0;
    s[2] = 0;
    s[3] = d;
    s[4] = 0;
    s[5] = 1;
}

std::vector<float> Distances(const dtLocalBoundary& boundary)
{
    std::vector<float> d;
    for (int i = 0; i < boundary.getSegmentCount(); ++i)
        d.push_back(boundary.getSegmentDistance(i));
    return d;
}
} // namespace

// A segment is added first, so the count of 0 shows that update with reference 0 discards old
// walls instead of leaving them. The centre goes to FLT_MAX rather than to the position passed in.
TEST(LocalBoundary, EmptyAfterStartRefZero)
{
    const MeshPtr mesh = LoadLayout(OpenLayout());
    const QueryPtr query = MakeQuery(*mesh);
    dtLocalBoundary boundary;
    float s[6];
    Segment(s, 1);
    boundary.addSegment(1, s);
    const float pos[3] = {0.5f, 0, 0.5f};
    dtQueryFilter filter;
    boundary.update(0, pos, 2.0f, query.get(), &filter);
    EXPECT_EQ(0, boundary.getSegmentCount());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(FLT_MAX, boundary.getCenter()[k]);
}

TEST(LocalBoundary, KeepsTheEightNearestSorted)
{
    dtLocalBoundary boundary;
    float s[6];
    // The distances come in mixed order to exercise insertion at the front, in the middle and at
    // the end. They are handed over by the caller, not worked out from the segment.
    for (float d : {5.f, 3.f, 8.f, 1.f, 7.f, 2.f, 6.f, 4.f})
    {
        Segment(s, d);
        boundary.addSegment(d, s);
    }
    EXPECT_EQ(std::vector<float>({1, 2, 3, 4, 5, 6, 7, 8}), Distances(boundary));
    Segment(s, 9);
    boundary.addSegment(9, s);
    EXPECT_EQ(std::vector<float>({1, 2, 3, 4, 5, 6, 7, 8}), Distances(boundary)) << "a farther ninth is dropped";
    Segment(s, 0.5f);
    boundary.addSegment(0.5f, s);
    EXPECT_EQ(std::vector<float>({0.5f, 1, 2, 3, 4, 5, 6, 7}), Distances(boundary)) << "a nearer one pushes 8 out";
    EXPECT_EQ(0.5f, boundary.getSegment(0)[0]) << "the segment travels with its distance";
    // Inserting 0.5 at the front moves 7 from index 6 to the last index, 7; its segment has to
    // move along with it.
    EXPECT_EQ(7.f, boundary.getSegment(7)[0]);
}

TEST(LocalBoundary, GathersTheWallsAroundACorner)
{
    const MeshPtr mesh = LoadLayout(OpenLayout());
    const QueryPtr query = MakeQuery(*mesh);
    dtQueryFilter filter;
    const float pos[3] = {0.5f, 0, 0.5f};
    const dtPolyRef ref = NearestRef(*query, pos);
    dtLocalBoundary boundary;
    boundary.update(ref, pos, 1.2f, query.get(), &filter);
    EXPECT_EQ(pos[0], boundary.getCenter()[0]);
    // The two border walls of the corner cell at 0.5, those of its neighbours farther.
    ASSERT_GE(boundary.getSegmentCount(), 2);
    // Distances are squared: 0.5 from either border gives 0.25. The limit below is squared for the
    // same reason, 1.2 x 1.2 = 1.44.
    EXPECT_FLOAT_EQ(0.25f, boundary.getSegmentDistance(0));
    EXPECT_FLOAT_EQ(0.25f, boundary.getSegmentDistance(1));
    for (int i = 0; i < boundary.getSegmentCount(); ++i)
    {
        EXPECT_LE(boundary.getSegmentDistance(i), 1.2f * 1.2f);
        if (i > 0)
        {
            EXPECT_LE(boundary.getSegmentDistance(i - 1), boundary.getSegmentDistance(i));
        }
    }
}

namespace
{
// Starts from the library's defaults and changes just the sampling pattern. One step tries up to
// divs x rings + 1 velocities, so 7 and 3 give 22, and depth is the number of steps.
dtObstacleAvoidanceParams Params(unsigned char divs = 7, unsigned char rings = 3, unsigned char depth = 3)
{
    dtObstacleAvoidanceParams params;
    dtResetObstacleAvoidanceParams(params);
    params.adaptiveDivs = divs;
    params.adaptiveRings = rings;
    params.adaptiveDepth = depth;
    return params;
}

const float kZero[3] = {0, 0, 0};
} // namespace

TEST(ObstacleAvoidance, WithNothingToAvoidTheDesiredVelocityIsKept)
{
    dtObstacleAvoidanceQuery query;
    const dtObstacleAvoidanceParams params = Params();
    const float dvel[3] = {1.2345f, 0.5f, -2.3456f};
    float out[3];
    EXPECT_EQ(0, query.sampleVelocityAdaptive(kZero, 0.5f, 3.0f, kZero, dvel, out, &params));
    // A comparison of bytes over all three floats: the velocity is passed through unrounded, its y
    // included.
    EXPECT_EQ(0, std::memcmp(out, dvel, sizeof(out)));

    const float circle[3] = {2, 0, 0};
    // With a circle present the query no longer has the excuse of nothing to avoid, so the zero
    // below comes from the tiny speed limit.
    query.addCircle(circle, 0.5f, 0.5f, kZero, kZero);
    EXPECT_EQ(0, query.sampleVelocityAdaptive(kZero, 0.5f, 0.000009f, kZero, dvel, out, &params));
    EXPECT_EQ(0.0f, out[0]);
    EXPECT_EQ(0.0f, out[2]) << "no speed to spend gives zero";
}

TEST(ObstacleAvoidance, CandidatesAboveTheSpeedLimitAreNeverScored)
{
    dtObstacleAvoidanceQuery query;
    const float circle[3] = {5, 0, 5};
    query.addCircle(circle, 0.5f, 0.5f, kZero, kZero);
    // Centred on 7 x the speed limit: nothing of the first step qualifies,
    // so the second step samples around zero, every point of it.
    const float dvel[3] = {10, 0, 0};
    float out[3];
    const dtObstacleAvoidanceParams one = Params(7, 3, 1);
    // The bias of 0.7 puts the first centre at 10 x 0.7 = 7. A step in which no candidate
    // qualifies ends with zero, which is the result at depth 1 and the next centre at depth 2.
    EXPECT_EQ(0, query.sampleVelocityAdaptive(kZero, 0.5f, 1.0f, kZero, dvel, out, &one));
    EXPECT_EQ(0.0f, out[0]);
    const dtObstacleAvoidanceParams two = Params(7, 3, 2);
    // The centre and 7 x 3 ring points are counted once, all from the second step, since rejected
    // candidates do not count as samples.
    EXPECT_EQ(1 + 7 * 3, query.sampleVelocityAdaptive(kZero, 0.5f, 1.0f, kZero, dvel, out, &two));
    EXPECT_LE(out[0] * out[0] + out[2] * out[2], 1.001f * 1.001f);
    const dtObstacleAvoidanceParams none = Params(7, 3, 0);
    query.sampleVelocityAdaptive(kZero, 0.5f, 1.0f, kZero, dvel, out, &none);
    EXPECT_FLOAT_EQ(7.0f, out[0]) << "depth 0: the biased desired velocity";
}

TEST(ObstacleAvoidance, ATouchingWallScoresTimeZero)
{
    dtObstacleAvoidanceParams params = Params();
    // With the other weights at zero the score is the time-to-impact term alone, 1 / (0.1 + t),
    // where t is the impact time as a fraction of the horizon. Moving into the wall has t = 0 and
    // scores 10; moving away has t = 1 and scores about 0.91.
    params.weightDesVel = 0;
    params.weightCurVel = 0;
    params.weightSide = 0;
    params.weightToi = 1;
    dtObstacleAvoidanceQuery query;
    // A wall along x through the agent's position.
    const float p[3] = {-1, 0, 0}, q[3] = {1, 0, 0};
    query.addSegment(p, q);
    // prepare must come before processSample, as it works out which walls the agent touches.
    query.prepare(kZero, kZero, 1.0f, &params);
    ASSERT_TRUE(query.getSegment(0)->touch);
    // Walls face to the right of p -> q: here -z is open, +z is the wall.
    const float into[3] = {0, 0, 1}, away[3] = {0, 0, -1};
    EXPECT_FLOAT_EQ(1.0f / 0.1f, query.processSample(into, kZero, 0.5f, kZero, kZero));
    EXPECT_FLOAT_EQ(1.0f / 1.1f, query.processSample(away, kZero, 0.5f, kZero, kZero)) << "the horizon";
}

TEST(ObstacleAvoidance, ASlowerCandidateBeatsACollision)
{
    dtObstacleAvoidanceQuery query;
    const dtObstacleAvoidanceParams params = Params();
    // The circle is dead ahead. The radii add up to 1, which leaves a gap of 0.5, so the desired
    // speed of 2 would hit it after 0.25 s.
    const float ahead[3] = {1.5f, 0, 0};
    query.addCircle(ahead, 0.5f, 0.5f, kZero, kZero);
    const float dvel[3] = {2, 0, 0};
    float out[3];
    EXPECT_GT(query.sampleVelocityAdaptive(kZero, 0.5f, 2.0f, kZero, dvel, out, &params), 0);
    EXPECT_LT(out[0], 2.0f);
    EXPECT_NE(0.0f, out[2]) << "turns aside";
}

TEST(ObstacleAvoidance, PatternAndParameterSets)
{
    float pattern[dtObstacleAvoidanceQuery::kMaxPatternPoints * 2];
    const float dvel[3] = {0, 0, 1};
    // One centre plus 4 rings of 32 points. Points are stored as x, z pairs, so the first ring
    // point is at index 2 and the second ring starts at index (1 + 32) x 2 = 66.
    EXPECT_EQ(129, dtObstacleAvoidanceQuery::BuildPattern(dvel, 32, 4, pattern));
    EXPECT_EQ(0.0f, pattern[0]);
    EXPECT_NEAR(0.0f, pattern[2], 1e-6f) << "ring 0 starts along the desired velocity";
    EXPECT_NEAR(1.0f, pattern[3], 1e-6f);
    // A full step is 2 pi / 32, so half of one is pi / 32. The second ring has radius 0.75 and
    // starts at that angle past the +z direction.
    const float half = 3.14159265f / 32;
    EXPECT_NEAR(0.75f * std::cos(3.14159265f / 2 + half), pattern[(1 + 32) * 2], 1e-5f) << "odd rings turn half a step";

    dtCrowd crowd;
    ASSERT_TRUE(crowd.init(4, 100));
    dtObstacleAvoidanceParams sets[kDtCrowdAvoidanceParamSets];
    for (int i = 0; i < kDtCrowdAvoidanceParamSets; ++i)
    {
        sets[i] = *crowd.getObstacleAvoidanceParams(i);
        EXPECT_EQ(0.7f, sets[i].velBias);
        EXPECT_EQ(0.2f, sets[i].weightDesVel);
        EXPECT_EQ(0.1f, sets[i].weightCurVel);
        EXPECT_EQ(0.8f, sets[i].weightSide);
        EXPECT_EQ(1.0f, sets[i].weightToi);
        EXPECT_EQ(2.0f, sets[i].horizTime);
    }
    dtApplyAvoidanceQualityLevels(sets);
    // Divisions, rings and depth per quality level. Level 1 tries at most (5 x 2 + 1) x 1 = 11
    // velocities, level 3 at most (7 x 2 + 1) x 3 = 45. The weights and the bias are left alone.
    const int expected[5][3] = {{7, 3, 3}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(expected[i][0], sets[i].adaptiveDivs) << i;
        EXPECT_EQ(expected[i][1], sets[i].adaptiveRings) << i;
        EXPECT_EQ(expected[i][2], sets[i].adaptiveDepth) << i;
        EXPECT_EQ(0.7f, sets[i].velBias);
    }
}

TEST(ProximityGrid, ItemsAcrossCellsComeBackOnce)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(64));
    grid.resetCellSize(1.0f, 1.0f);
    const float wide[4] = {0.5f, 0.5f, 3.5f, 2.5f}; // 4 x 3 cells
    const float small[4] = {1.2f, 1.2f, 1.4f, 1.4f};
    // The wide item takes 12 pool entries. Its id needs the full 16 bits and lies just below the
    // chain end mark 0xffff.
    grid.addItem(0xfffe, wide);
    grid.addItem(7, small);
    EXPECT_EQ(2, grid.getItemCountAt(1, 1));

    const float all[4] = {0, 0, 4, 3};
    unsigned short ids[16];
    int n = grid.queryItems(all, ids, 16, 0);
    std::vector<unsigned short> got(ids, ids + n);
    EXPECT_EQ(std::vector<unsigned short>({0xfffe, 7}), got) << "16-bit ids, each once";

    const float cell[4] = {1.1f, 1.1f, 1.9f, 1.9f};
    n = grid.queryItems(cell, ids, 16, 0);
    got.assign(ids, ids + n);
    EXPECT_EQ(std::vector<unsigned short>({7, 0xfffe}), got) << "one cell: the chain, newest first";

    // Walking down from the far corner meets the small item after the wide one as well.
    n = grid.queryItems(all, ids, 1, 3);
    // Direction bits 3 start at cell (3, 2), where just the wide item lies, and the limit of one
    // id ends the walk there.
    EXPECT_EQ(1, n);
    EXPECT_EQ(0xfffe, ids[0]);

    const float outside[4] = {10, 10, 11, 11};
    EXPECT_EQ(0, grid.queryItems(outside, ids, 16, 0));
}

TEST(ProximityGrid, FarCoordinatesDoNotWrapIntoNearCells)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(16));
    grid.resetCellSize(1.0f, 1.0f);
    const float far[4] = {65536.2f, 0.2f, 65536.4f, 0.4f}; // cell 65536 is 0 in 16 bits
    // The cell is clamped to 32767 instead of wrapping to 0. The query with the same bounds is
    // clamped alike and so still finds the item.
    grid.addItem(3, far);
    const float near[4] = {0.1f, 0.1f, 0.3f, 0.3f};
    unsigned short ids[4];
    EXPECT_EQ(0, grid.queryItems(near, ids, 4, 0));
    EXPECT_EQ(1, grid.queryItems(far, ids, 4, 0));
    // Values like these do not fit an int at all, so the clamp has to happen while they are still
    // floats.
    const float huge[4] = {3e38f, 3e38f, 3e38f, 3e38f};
    grid.addItem(4, huge);
    EXPECT_EQ(1, grid.queryItems(huge, ids, 4, 0));
}

TEST(ProximityGrid, APoolThatRunsOutDropsTheRest)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(3));
    grid.resetCellSize(1.0f, 1.0f);
    const float bounds[4] = {0.5f, 0.5f, 2.5f, 2.5f}; // 9 cells
    // Cells are filled row by row, so the three entries go to x = 0, 1 and 2 at z = 0. The id
    // stays findable through them although six cells were left out.
    grid.addItem(1, bounds);
    const float all[4] = {0, 0, 3, 3};
    unsigned short ids[16];
    EXPECT_EQ(1, grid.queryItems(all, ids, 16, 0));
    EXPECT_EQ(0, grid.getItemCountAt(0, 1)) << "the first row only";
    EXPECT_EQ(1, grid.getItemCountAt(2, 0));

    dtProximityGrid big;
    ASSERT_TRUE(big.init(100000));
    // More entries would let an index reach 0xffff, which ends a chain.
    EXPECT_EQ(0xffff, big.getPoolSize());
}

// Follows a set with room for two: the second 5 adds nothing, removing the absent 9 changes
// nothing, 6 fills it and 7 is dropped. Removing 5 must leave 6 in place, and a reset to a smaller
// size empties the set but keeps its room.
TEST(OccupiedOffMeshLinks, OneEntryPerLink)
{
    dtOccupiedOffMeshLinks links;
    links.reset(2);
    links.insert(5);
    links.insert(5);
    EXPECT_EQ(1, links.count());
    links.remove(9);
    EXPECT_EQ(1, links.count());
    links.insert(6);
    links.insert(7);
    EXPECT_FALSE(links.contains(7)) << "full";
    links.remove(5);
    EXPECT_TRUE(links.contains(6));
    EXPECT_FALSE(links.contains(5));
    links.reset(1);
    EXPECT_EQ(0, links.count());
    EXPECT_EQ(2, links.capacity()) << "never shrinks";
}
