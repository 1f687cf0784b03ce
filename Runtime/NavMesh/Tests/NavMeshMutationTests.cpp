// Mutated tile sets in a NavMesh asset: whatever the asset keeps is used the
// way a game uses it (a path found with its corners, a raycast, sampling, the
// edge distance, the triangulation, an agent walking it), each case within its
// bound, and never read outside the tiles (run under the sanitizer build).
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"
#include "Tests/Support/PlayBound.h"

#include <random>

using namespace NavigationTest;

namespace
{
// Two tiles with a wall between most of them and an off-mesh link across it.
NavGridLayout LinkedTwoTiles()
{
    NavGridLayout layout = TwoTileGridLayout();
    layout.offMesh = {MakeNavOffMeshRecord(2.5f, 2.5f, 10.5f, 2.5f, 0.5f, true)};
    return layout;
}

// The path's status.
int PlayMesh(NavMesh& asset, const Vector3f& start, const Vector3f& end)
{
    dtQueryFilter filter;
    NavMeshPath path;
    asset.CalculatePolygonPath(&path, start, end, filter);
    Vector3f corners[32];
    asset.CalculatePathCorners(corners, 32, path);
    NavMeshHit hit;
    asset.Raycast(&hit, start, end, filter);
    asset.SamplePosition(&hit, end, filter, 2.0f);
    asset.DistanceToEdge(&hit, start, filter);
    NavMesh::Triangulation triangulation;
    asset.Triangulate(triangulation);
    return path.m_Status;
}

class MutatedTileSet : public SceneTest
{
};
} // namespace

TEST_F(MutatedTileSet, WhatLoadsIsQueriedAndWalked)
{
    const Bytes seed = LayoutBytes(LinkedTwoTiles());
    const Vector3f start(1.5f, 0.0f, 1.5f), end(12.5f, 0.0f, 1.5f);
    std::mt19937 random(MutationSeed(157));
    int kept = 0;
    for (int round = 0, rounds = MutationCases(300); round < rounds; ++round)
    {
        const Bytes bytes = round == 0 ? seed : MutateStoredBytes(seed, random);
        PlayBound bound(3.0, 64 << 20);
        LogCapture log;
        NavMesh* asset = Produce<NavMesh>();
        asset->SetData(bytes.data(), bytes.size());
        settings->SetNavMesh(asset);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        if (asset->GetNavMesh() != nullptr)
        {
            ++kept;
            const int status = PlayMesh(*asset, start, end);
            NavMeshAgent& agent = MakeAgent(start);
            if (agent.InCrowdSystem())
                agent.SetDestination(end);
            for (int frame = 0; frame < 60 && !bound.Expired(); ++frame)
                Frames(1);
            if (round == 0)
            {
                EXPECT_EQ(kPathComplete, status);
                EXPECT_GT(HorizontalDistance(agent.GetGameObject().GetTransform().GetPosition(), start), 1.0f);
            }
            DestroyObjectHighLevel(&agent.GetGameObject());
        }
        settings->SetNavMesh(nullptr);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        DestroySingleObject(asset);
        log.Stop();
        EXPECT_TRUE(bound.Check()) << "round " << round;
    }
    EXPECT_GT(kept, 1) << "the seed and some mutants load";
}
