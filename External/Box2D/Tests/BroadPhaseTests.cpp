#include "External/Box2D/Tests/Box2DTestSupport.h"

#include "External/Box2D/Box2D/Collision/b2BroadPhase.h"

#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace Box2DTest;

namespace
{
typedef std::pair<int32, int32> IdPair;

// Each proxy's user data points at its id.
struct PairRecorder
{
    void AddPair(void* userDataA, void* userDataB)
    {
        pairs.push_back(IdPair(*static_cast<int32*>(userDataA), *static_cast<int32*>(userDataB)));
    }
    std::vector<IdPair> pairs;
};

class Box2DBroadPhaseTest : public SolverTest
{
protected:
    int32 Create(const b2AABB& box)
    {
        int32* slot = new int32(-1);
        slots.emplace_back(slot);
        int32 id = broadPhase.CreateProxy(box, slot);
        *slot = id;
        return id;
    }

    std::vector<IdPair> Update()
    {
        PairRecorder recorder;
        broadPhase.UpdatePairs(&recorder);
        return recorder.pairs;
    }

    b2BroadPhase broadPhase;
    std::vector<std::unique_ptr<int32>> slots;
};
}

TEST_F(Box2DBroadPhaseTest, PairRows)
{
    int32 a = Create(MakeBox(0, 0, 1, 1));
    int32 b = Create(MakeBox(2.2f, 0, 1, 1)); // fat boxes touch along an edge: 1.1 + 1.1 = 2.2
    int32 c = Create(MakeBox(10, 0, 1, 1));
    EXPECT_EQ(broadPhase.GetProxyCount(), 3);

    // Both a and b are new: their pair is in the buffer twice and reported once.
    EXPECT_EQ(Update(), (std::vector<IdPair>{{a, b}}));
    EXPECT_TRUE(broadPhase.TestOverlap(a, b));
    EXPECT_FALSE(broadPhase.TestOverlap(a, c));

    // Nothing moved: nothing to report.
    EXPECT_TRUE(Update().empty());

    // A move inside the fat box is not buffered: its pairs are not reported again.
    broadPhase.MoveProxy(a, MakeBox(0.05f, 0, 1, 1), b2Vec2(0.05f, 0));
    EXPECT_TRUE(Update().empty());

    // A touched proxy is queried again without moving.
    broadPhase.TouchProxy(b);
    EXPECT_EQ(Update(), (std::vector<IdPair>{{a, b}}));

    // A proxy destroyed after moving is never queried.
    broadPhase.MoveProxy(c, MakeBox(1.0f, 0, 1, 1), b2Vec2(-9, 0));
    broadPhase.DestroyProxy(c);
    EXPECT_TRUE(Update().empty());
    EXPECT_EQ(broadPhase.GetProxyCount(), 2);
}

TEST_F(Box2DBroadPhaseTest, ReportsMatchABruteForceOverRandomMoves)
{
    const int kProxies = 4000;
    const int kRounds = 100;
    Random random(17);

    struct Proxy
    {
        int32 id;
        b2AABB box;
        b2Vec2 velocity;
    };
    std::vector<Proxy> proxies;
    auto randomBox = [&random]() {
        return MakeBox(random.Uniform(-100, 100), random.Uniform(-100, 100), random.Uniform(0.1f, 1.5f),
                       random.Uniform(0.1f, 1.5f));
    };
    for (int i = 0; i < kProxies; ++i)
    {
        b2AABB box = randomBox();
        proxies.push_back({Create(box), box, random.Point(-0.5f, 0.5f)});
    }

    // The pairs of the proxies buffered this round, from their fat boxes.
    auto bruteForce = [&](const std::set<int32>& buffered) {
        std::set<IdPair> pairs;
        for (int32 moved : buffered)
        {
            for (const Proxy& other : proxies)
            {
                if (other.id != moved && b2TestOverlap(broadPhase.GetFatAABB(moved), broadPhase.GetFatAABB(other.id)))
                    pairs.insert(IdPair(b2Min(moved, other.id), b2Max(moved, other.id)));
            }
        }
        return std::vector<IdPair>(pairs.begin(), pairs.end());
    };

    std::set<int32> buffered;
    for (const Proxy& p : proxies)
        buffered.insert(p.id);
    ASSERT_EQ(Update(), bruteForce(buffered));

    const float heightLimit = 1.44f * log2f(float(kProxies)) + 2.0f;
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE(round);
        buffered.clear();
        for (int i = 0; i < 300; ++i)
        {
            Proxy& p = proxies[size_t(random.Int(0, kProxies - 1))];
            // Mostly small steps that often stay inside the fat box, now and then a jump.
            b2Vec2 displacement = random.Int(0, 9) == 0 ? random.Point(-20, 20) : p.velocity;
            b2AABB box = p.box;
            box.lower += displacement;
            box.upper += displacement;
            if (!broadPhase.GetFatAABB(p.id).Contains(box))
                buffered.insert(p.id);
            broadPhase.MoveProxy(p.id, box, displacement);
            p.box = box;
        }
        for (int i = 0; i < 5; ++i)
        {
            Proxy& p = proxies[size_t(random.Int(0, kProxies - 1))];
            broadPhase.TouchProxy(p.id);
            buffered.insert(p.id);
        }
        // Replace a few proxies, some of them moved this round.
        for (int i = 0; i < 5; ++i)
        {
            size_t index = size_t(random.Int(0, kProxies - 1));
            buffered.erase(proxies[index].id);
            broadPhase.DestroyProxy(proxies[index].id);
            b2AABB box = randomBox();
            proxies[index].id = Create(box);
            proxies[index].box = box;
            buffered.insert(proxies[index].id);
        }

        std::vector<IdPair> reported = Update();
        ASSERT_EQ(reported, bruteForce(buffered));
        ASSERT_LE(broadPhase.GetTreeHeight(), heightLimit);
    }
    EXPECT_EQ(broadPhase.GetProxyCount(), kProxies);
    EXPECT_GE(broadPhase.GetTreeQuality(), 1.0f);
}
