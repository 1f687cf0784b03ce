// Skeletons and poses: creation, the copies and searches by node identifier,
// and the local/global conversions against the same products in double
// precision with Eigen, whole and along chains, in place or not.

#include "Runtime/kinemar/Tests/SkeletonTestSupport.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kinemar;
using namespace kinemar::skeleton;
using namespace kinemar_test;

namespace
{
// A random tree: each node's parent is any earlier node; translations in the
// unit cube, random rotations, positive non-uniform scales near 1 (so
// products along deep branches stay of moderate size).
void MakeRandomTree(SkeletonFixture& f, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), scale(0.8f, 1.25f);
    // A parent's index is below its child's, which lets the tests build their expected values in
    // one forward pass.
    for (std::uint32_t i = 1; i < f.skeleton->m_Count; ++i)
        f.Parent(int(i), std::uniform_int_distribution<int>(0, int(i) - 1)(random));
    for (std::uint32_t i = 0; i < f.local->m_Count; ++i)
    {
        math::xform& x = f.local->m_X[i];
        x.t = math::float4(unit(random), unit(random), unit(random), 0.0f);
        x.q = RandomRotation(random);
        x.s = math::float4(scale(random), scale(random), scale(random), 1.0f);
    }
}

// Keeps translation, rotation and scale apart instead of folding them into a matrix, since
// non-uniform scales under rotations would bring in shear that a pose cannot hold.
struct EigenXform
{
    Eigen::Vector3d t;
    Eigen::Quaterniond q;
    Eigen::Vector3d s;
};

// Eigen's constructor takes w first, while the pose stores it last.
EigenXform ToEigen(const math::xform& x)
{
    return {Eigen::Vector3d(x.t.x, x.t.y, x.t.z), Eigen::Quaterniond(x.q.w, x.q.x, x.q.y, x.q.z),
            Eigen::Vector3d(x.s.x, x.s.y, x.s.z)};
}

// The parent's translation, rotation and scale applied to the child, in double.
EigenXform Compose(const EigenXform& p, const EigenXform& c)
{
    // The parent's scale acts on the child's translation before the rotation does. The scales
    // themselves multiply by component, without regard to the child's rotation, so this matches a
    // product of matrices when the scales are uniform but not in general. Normalizing keeps
    // rounding from adding up along deep branches.
    return {p.t + p.q * p.s.cwiseProduct(c.t), (p.q * c.q).normalized(), p.s.cwiseProduct(c.s)};
}

void ExpectNear(const math::xform& got, const EigenXform& want, double tolerance, int node)
{
    // The translation error is relative for positions farther than 1 from the origin and absolute
    // nearer to it, where a relative bound would become too tight.
    const double scale = std::max(1.0, want.t.norm());
    EXPECT_LT((Eigen::Vector3d(got.t.x, got.t.y, got.t.z) - want.t).norm(), tolerance * scale) << "t of " << node;
    const Eigen::Quaterniond q(got.q.w, got.q.x, got.q.y, got.q.z);
    // q and -q are the same rotation, so the nearer of the two signs counts.
    EXPECT_LT(std::min((q.coeffs() - want.q.coeffs()).norm(), (q.coeffs() + want.q.coeffs()).norm()), tolerance)
        << "q of " << node;
    EXPECT_LT((Eigen::Vector3d(got.s.x, got.s.y, got.s.z) - want.s).norm(), tolerance * want.s.norm())
        << "s of " << node;
}

bool SameBits(const math::xform& a, const math::xform& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// Marks entries a call must overwrite or must leave alone. Computed results have a translation w
// of 0 and a scale w of 1, so the 9 and 7 here cannot pass for one. The rotation is still of unit
// length.
const math::xform kJunk(math::float4(9, 9, 9, 9), math::float4(0.5f, 0.5f, 0.5f, 0.5f), math::float4(7, 7, 7, 7));

// The nodes from node up to stop (included), or to the root.
std::vector<int> Chain(const Skeleton* skeleton, int node, int stop)
{
    // The order is from the node upwards, so back() is the topmost node. If stop isn't met on the
    // way, the walk ends at the root, as the chain functions are expected to do.
    std::vector<int> chain;
    for (int n = node; n != -1; n = skeleton->m_Node[n].m_ParentId)
    {
        chain.push_back(n);
        if (n == stop)
            break;
    }
    return chain;
}

// A node counts as its own ancestor, so a stop equal to the node is treated as lying on the chain.
bool IsAncestor(const Skeleton* skeleton, int ancestor, int node)
{
    for (int n = node; n != -1; n = skeleton->m_Node[n].m_ParentId)
        if (n == ancestor)
            return true;
    return false;
}

class RandomTree : public ::testing::Test
{
protected:
    RandomTree() : f(1000, 0)
    {
        // The generator is already initialized when this body runs, and it has a fixed seed. As
        // the test framework constructs the fixture anew for each test, they all start from the
        // same tree of 1000 nodes.
        MakeRandomTree(f, random);
        SkeletonPoseComputeGlobal(f.skeleton, f.local, f.global);
    }
    std::mt19937 random{2301u};
    SkeletonFixture f;
};
} // namespace

TEST_F(RandomTree, LocalToGlobalMatchesTheProductsInDouble)
{
    std::vector<EigenXform> want(f.skeleton->m_Count);
    for (std::uint32_t i = 0; i < f.skeleton->m_Count; ++i)
    {
        const int parent = f.skeleton->m_Node[i].m_ParentId;
        // The parent's entry is already filled in, because its index is lower. A root's global
        // transform is its local one.
        want[i] = parent < 0 ? ToEigen(f.local->m_X[i]) : Compose(want[parent], ToEigen(f.local->m_X[i]));
        ExpectNear(f.global->m_X[i], want[i], 1e-5, int(i));
        // The unused fourth components must come out exactly, not just within the tolerance, or
        // they would spoil bitwise comparisons of poses.
        EXPECT_EQ(f.global->m_X[i].t.w, 0.0f);
        EXPECT_EQ(f.global->m_X[i].s.w, 1.0f);
    }
}

TEST(SkeletonPose, UniformScalesComposeAsTheMatrixChain)
{
    // With uniform scales a pose is a chain of affine maps translation *
    // rotation * scale: a node's global maps a point as its ancestors do.
    std::mt19937 random(77u);
    SkeletonFixture f(200, 0);
    MakeRandomTree(f, random);
    // Must happen before the global pose is computed. One component is spread over all three,
    // which removes the shear that would make the matrix chain and the pose disagree.
    for (std::uint32_t i = 0; i < f.local->m_Count; ++i)
        f.local->m_X[i].s = math::float4(f.local->m_X[i].s.x, f.local->m_X[i].s.x, f.local->m_X[i].s.x, 1.0f);
    SkeletonPoseComputeGlobal(f.skeleton, f.local, f.global);
    std::vector<Eigen::Affine3d> chain(f.skeleton->m_Count);
    // A point away from the origin and the axes, so that errors in rotation and scale show up as
    // well as errors in translation.
    const Eigen::Vector3d point(0.3, -0.2, 0.7);
    for (std::uint32_t i = 0; i < f.skeleton->m_Count; ++i)
    {
        const math::xform& l = f.local->m_X[i];
        const Eigen::Affine3d m = Eigen::Translation3d(l.t.x, l.t.y, l.t.z) *
                                  Eigen::Quaterniond(l.q.w, l.q.x, l.q.y, l.q.z) * Eigen::Scaling(double(l.s.x));
        const int parent = f.skeleton->m_Node[i].m_ParentId;
        chain[i] = parent < 0 ? m : chain[parent] * m;
        const math::xform& g = f.global->m_X[i];
        // The node's global transform alone, turned into a single map. It has to send the point to
        // the same place as the product of all the local maps from the root down.
        const Eigen::Affine3d mine = Eigen::Translation3d(g.t.x, g.t.y, g.t.z) *
                                     Eigen::Quaterniond(g.q.w, g.q.x, g.q.y, g.q.z) * Eigen::Scaling(double(g.s.x));
        const Eigen::Vector3d want = chain[i] * point;
        EXPECT_LT((mine * point - want).norm(), 1e-5 * std::max(1.0, want.norm())) << i;
    }
}

TEST_F(RandomTree, GlobalToLocalToGlobalRoundTrips)
{
    SkeletonPose* local = f.NewPose();
    SkeletonPose* global = f.NewPose();
    // Going back divides by the parents' scales, which are positive in this tree. The new locals
    // are compared with the original ones too, since a global pose could also be reproduced from
    // wrong locals that happen to cancel out.
    SkeletonPoseComputeLocal(f.skeleton, f.global, local);
    SkeletonPoseComputeGlobal(f.skeleton, local, global);
    for (std::uint32_t i = 0; i < f.skeleton->m_Count; ++i)
    {
        ExpectNear(global->m_X[i], ToEigen(f.global->m_X[i]), 1e-5, int(i));
        ExpectNear(local->m_X[i], ToEigen(f.local->m_X[i]), 1e-5, int(i));
    }
    DestroySkeletonPose(global, f.alloc);
    DestroySkeletonPose(local, f.alloc);
}

TEST_F(RandomTree, WholePoseFormsInPlaceGiveTheSameBits)
{
    SkeletonPose* pose = f.NewPose();
    SkeletonPoseCopy(f.local, pose);
    // In place, a parent must become global before its children read it.
    SkeletonPoseComputeGlobal(f.skeleton, pose, pose);
    SkeletonPose* local = f.NewPose();
    SkeletonPoseComputeLocal(f.skeleton, f.global, local);
    for (std::uint32_t i = 0; i < f.skeleton->m_Count; ++i)
        ASSERT_TRUE(SameBits(pose->m_X[i], f.global->m_X[i])) << i;
    // The opposite order is needed here: a node's local transform comes from its parent's global
    // one, so overwriting a parent first would spoil its children. The input has just been shown
    // to equal f.global bit for bit, which makes the separately computed local pose a fair
    // reference.
    SkeletonPoseComputeLocal(f.skeleton, pose, pose);
    for (std::uint32_t i = 0; i < f.skeleton->m_Count; ++i)
        ASSERT_TRUE(SameBits(pose->m_X[i], local->m_X[i])) << i;
    DestroySkeletonPose(local, f.alloc);
    DestroySkeletonPose(pose, f.alloc);
}

TEST_F(RandomTree, ChainFormsRecomputeExactlyTheirChain)
{
    SkeletonPose* wholeLocal = f.NewPose();
    SkeletonPoseComputeLocal(f.skeleton, f.global, wholeLocal);
    SkeletonPose* out = f.NewPose();
    SkeletonPose* inPlace = f.NewPose();
    std::uniform_int_distribution<int> anyNode(0, int(f.skeleton->m_Count) - 1);
    for (int trial = 0; trial < 300; ++trial)
    {
        const int node = anyNode(random);
        // Stops: an ancestor, the node itself, and (mostly) a node off the chain.
        const std::vector<int> up = Chain(f.skeleton, node, -1);
        // The three kinds of trial take turns. The second picks the middle of the path to the
        // root, which is the node itself if that path holds one node. The third may by chance
        // still hit an ancestor.
        const int stop = trial % 3 == 0 ? node : (trial % 3 == 1 ? up[up.size() / 2] : anyNode(random));
        // A stop off the path has no effect, so the expected chain then runs to the root.
        const std::vector<int> chain = Chain(f.skeleton, node, IsAncestor(f.skeleton, stop, node) ? stop : -1);
        std::vector<bool> onChain(f.skeleton->m_Count, false);
        for (int n : chain)
            onChain[n] = true;
        const int top = chain.back();
        // The chain's top is converted against this node, which isn't part of the chain; -1 means
        // that the top is a root.
        const int aboveTop = f.skeleton->m_Node[top].m_ParentId;

        // Local to global: into a pose that holds junk on the chain, and in
        // place over the local pose with the global of the chain's parent.
        SkeletonPoseCopy(f.global, out);
        // Nodes off the chain keep their correct global values, including the parent the top
        // needs. Comparing the whole pose afterwards therefore shows both that the junk was
        // replaced and that nothing else changed.
        for (int n : chain)
            out->m_X[n] = kJunk;
        SkeletonPoseComputeGlobal(f.skeleton, f.local, out, node, stop);
        SkeletonPoseCopy(f.local, inPlace);
        // The in-place pose holds local transforms, but the top of the chain has to be combined
        // with a global one. The caller must put it there first; otherwise the whole chain would
        // be built on the parent's local transform.
        if (aboveTop != -1)
            inPlace->m_X[aboveTop] = f.global->m_X[aboveTop];
        SkeletonPoseComputeGlobal(f.skeleton, inPlace, inPlace, node, stop);
        for (std::uint32_t i = 0; i < f.skeleton->m_Count; ++i)
        {
            ASSERT_TRUE(SameBits(out->m_X[i], f.global->m_X[i])) << "node " << node << " stop " << stop << " at " << i;
            // On the chain the entries are now global, elsewhere still local. The node above the
            // top is left out of the second check because the test itself replaced it.
            if (onChain[i])
            {
                ASSERT_TRUE(SameBits(inPlace->m_X[i], f.global->m_X[i])) << i;
            }
            else if (int(i) != aboveTop)
            {
                ASSERT_TRUE(SameBits(inPlace->m_X[i], f.local->m_X[i])) << i;
            }
        }

        // Global to local, the same two ways.
        SkeletonPoseCopy(wholeLocal, out);
        for (int n : chain)
            out->m_X[n] = kJunk;
        SkeletonPoseComputeLocal(f.skeleton, f.global, out, node, stop);
        SkeletonPoseCopy(f.global, inPlace);
        // No entry needs preparing this time, since the pose starts out global and the parent
        // above the top already holds what the conversion reads.
        SkeletonPoseComputeLocal(f.skeleton, inPlace, inPlace, node, stop);
        for (std::uint32_t i = 0; i < f.skeleton->m_Count; ++i)
        {
            ASSERT_TRUE(SameBits(out->m_X[i], wholeLocal->m_X[i])) << i;
            // The result is deliberately mixed: local transforms on the chain and global ones
            // around it.
            ASSERT_TRUE(SameBits(inPlace->m_X[i], onChain[i] ? wholeLocal->m_X[i] : f.global->m_X[i])) << i;
        }
    }
    DestroySkeletonPose(inPlace, f.alloc);
    DestroySkeletonPose(out, f.alloc);
    DestroySkeletonPose(wholeLocal, f.alloc);
}

TEST_F(RandomTree, RotationFormsWriteOnlyRotations)
{
    SkeletonPose* wholeLocal = f.NewPose();
    SkeletonPoseComputeLocal(f.skeleton, f.global, wholeLocal);
    SkeletonPose* out = f.NewPose();
    // Rotations must match the full conversion bit for bit, while translations and scales must
    // still be junk. A failed ASSERT leaves just this lambda, so the later checks in the test
    // still run.
    auto check = [&](const SkeletonPose* want, const std::vector<int>& nodes, const char* what) {
        for (int n : nodes)
        {
            ASSERT_EQ(std::memcmp(&out->m_X[n].q, &want->m_X[n].q, sizeof(math::float4)), 0) << what << " " << n;
            ASSERT_EQ(out->m_X[n].t, kJunk.t) << what;
            ASSERT_EQ(out->m_X[n].s, kJunk.s) << what;
        }
    };
    std::vector<int> all(f.skeleton->m_Count);
    for (std::uint32_t i = 0; i < f.skeleton->m_Count; ++i)
        all[i] = int(i);

    // The refill before each call matters: without it, rotations left by the previous form could
    // satisfy the check.
    for (int n : all)
        out->m_X[n] = kJunk;
    SkeletonPoseComputeGlobalQ(f.skeleton, f.local, out);
    check(f.global, all, "whole global");
    for (int n : all)
        out->m_X[n] = kJunk;
    SkeletonPoseComputeLocalQ(f.skeleton, f.global, out);
    check(wholeLocal, all, "whole local");

    const int node = 999;
    const std::vector<int> chain = Chain(f.skeleton, node, -1);
    for (int n : all)
        out->m_X[n] = kJunk;
    // Going all the way to the root means the chain depends on no rotation outside it, which would
    // be junk in this pose.
    SkeletonPoseComputeGlobalQ(f.skeleton, f.local, out, node, -1);
    check(f.global, chain, "chain global");
    for (int n : all)
        out->m_X[n] = kJunk;
    SkeletonPoseComputeLocalQ(f.skeleton, f.global, out, node, -1);
    check(wholeLocal, chain, "chain local");
    DestroySkeletonPose(out, f.alloc);
    DestroySkeletonPose(wholeLocal, f.alloc);
}

TEST(SkeletonPose, DeepChainsConvertWithoutAllocating)
{
    // A single branch of 5000 nodes: the chain walk gathers it in segments.
    // Seven blocks: the skeleton's header, nodes and identifiers, two poses.
    LimitedAllocator alloc(7);
    Skeleton* skeleton = CreateSkeleton(5000, 0, alloc);
    SkeletonPose* local = CreateSkeletonPose(skeleton, alloc);
    SkeletonPose* global = CreateSkeletonPose(skeleton, alloc);
    ASSERT_NE(global, nullptr);
    for (int i = 1; i < 5000; ++i)
    {
        skeleton->m_Node[i].m_ParentId = i - 1;
        local->m_X[i].t = math::float4(0.25f, 0, 0, 0);
    }
    SkeletonPoseComputeGlobal(skeleton, local, global, 4999, -1);
    // The root stays at the origin, so node n lies at n * 0.25: 4999 gives 1249.75 and 1234 gives
    // 308.5. Multiples of a quarter of this size are exact in float, so equality holds despite
    // thousands of additions.
    EXPECT_EQ(global->m_X[4999].t.x, 1249.75f);
    EXPECT_EQ(global->m_X[1234].t.x, 308.5f);
    EXPECT_EQ(alloc.budget, 0);
    DestroySkeletonPose(global, alloc);
    DestroySkeletonPose(local, alloc);
    DestroySkeleton(skeleton, alloc);
    // Each block handed out has been given back.
    EXPECT_TRUE(alloc.live.empty());
}

TEST(SkeletonPose, SetDirtyMarksTheChainUpToTheStop)
{
    // 0 <- 1 <- 2 <- 3, and 0 <- 4.
    SkeletonFixture f(5, 0);
    f.Parent(1, 0);
    f.Parent(2, 1);
    f.Parent(3, 2);
    f.Parent(4, 0);
    struct Case
    {
        int node, stop;
        std::uint32_t want[5];
    } cases[] = {
        {3, 3, {0, 0, 0, 4, 0}},  // the node alone
        {3, 1, {0, 4, 4, 4, 0}},  // up to an ancestor, included
        {3, 4, {4, 4, 4, 4, 0}},  // a stop off the chain: to the root
        {3, -1, {4, 4, 4, 4, 0}}, // no stop
        {4, 0, {4, 0, 0, 0, 4}},
    };
    for (const Case& c : cases)
    {
        // The flags start with another bit set, so overwriting them would show: a marked node must
        // read 1 | 4 = 5 and an unmarked one 1.
        std::uint32_t flags[5] = {1, 1, 1, 1, 1};
        SkeletonPoseSetDirty(f.skeleton, flags, c.node, c.stop, 4u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(flags[i], 1u | c.want[i]) << "node " << c.node << " stop " << c.stop << " at " << i;
    }
}

TEST(SkeletonPose, AnotherRootStartsItsOwnTree)
{
    // Node 2 is a second root: the whole-pose forms copy it.
    SkeletonFixture f(3, 0);
    // Node 2 gets no parent and keeps the default of -1, which makes it a root even though its
    // index isn't 0.
    f.Parent(1, 0);
    f.local->m_X[0].t = math::float4(1, 0, 0, 0);
    f.local->m_X[1].t = math::float4(0, 1, 0, 0);
    f.local->m_X[2].t = math::float4(0, 0, 5, 0);
    SkeletonPoseComputeGlobal(f.skeleton, f.local, f.global);
    EXPECT_EQ(f.global->m_X[1].t, math::float4(1, 1, 0, 0));
    EXPECT_EQ(f.global->m_X[2].t, math::float4(0, 0, 5, 0));
    // Run in place, with both roots in the same pose: node 1 returns to (0, 1, 0) by subtracting
    // its parent's (1, 0, 0), and node 2 has nothing to subtract.
    SkeletonPoseComputeLocal(f.skeleton, f.global, f.global);
    EXPECT_EQ(f.global->m_X[2].t, math::float4(0, 0, 5, 0));
    EXPECT_EQ(f.global->m_X[1].t, math::float4(0, 1, 0, 0));
}

TEST(Skeleton, NewRecordsHoldTheirDefaults)
{
    SkeletonFixture f(3, 2);
    ASSERT_EQ(f.skeleton->m_Count, 3u);
    ASSERT_EQ(f.skeleton->m_AxesCount, 2u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(f.skeleton->m_Node[i].m_ParentId, -1);
        EXPECT_EQ(f.skeleton->m_Node[i].m_AxesId, -1);
        EXPECT_EQ(f.local->m_X[i], math::xform());
    }
    // The second record is examined, so filling in the first one alone would not pass.
    const math::Axes& axes = f.skeleton->m_AxesArray[1];
    EXPECT_EQ(axes.m_PreQ, math::float4(0, 0, 0, 1));
    EXPECT_EQ(axes.m_PostQ, math::float4(0, 0, 0, 1));
    EXPECT_EQ(axes.m_Sgn, math::float4(1, 1, 1, 1));
    // The default minimum lies above the maximum, so until axes are set up the limits describe no
    // valid interval.
    EXPECT_EQ(axes.m_Limit.m_Min, math::float4(1, 1, 1, 1));
    EXPECT_EQ(axes.m_Limit.m_Max, math::float4(-1, -1, -1, -1));
    EXPECT_EQ(axes.m_Length, 1.0f);
    EXPECT_EQ(axes.m_Type, 3u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f.local->m_X.Get()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f.skeleton->m_AxesArray.Get()) % 16, 0u);

    // With counts of zero there is still a skeleton to destroy, but its arrays are null rather
    // than empty blocks.
    Skeleton* empty = CreateSkeleton(0, 0, f.alloc);
    EXPECT_TRUE(empty->m_Node.IsNull() && empty->m_ID.IsNull() && empty->m_AxesArray.IsNull());
    DestroySkeleton(empty, f.alloc);
    // Destroying null must be accepted, so cleanup code needs no checks of its own.
    DestroySkeleton(nullptr, f.alloc);
    DestroySkeletonPose(nullptr, f.alloc);
    DestroySkeletonMask(nullptr, f.alloc);
}

TEST(Skeleton, AFailedCreationReturnsNullAndKeepsNothing)
{
    // A skeleton takes four blocks, a pose two, a mask with elements two.
    for (int budget = 0; budget < 4; ++budget)
    {
        LimitedAllocator alloc(budget);
        EXPECT_EQ(CreateSkeleton(4, 2, alloc), nullptr) << budget;
        EXPECT_TRUE(alloc.live.empty()) << budget;
    }
    // Four blocks go to the skeleton and one is left, so the pose fails on its second block and
    // has to release its first.
    LimitedAllocator alloc(5);
    Skeleton* skeleton = CreateSkeleton(4, 2, alloc);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(CreateSkeletonPose(skeleton, alloc), nullptr);
    const SkeletonMaskElement element{7u, 1.0f};
    // Set afresh so that the mask gets its first block and fails on its elements, however the
    // failed pose left the budget.
    alloc.budget = 1;
    EXPECT_EQ(CreateSkeletonMask(1, &element, alloc), nullptr);
    DestroySkeleton(skeleton, alloc);
    // After the two failures the skeleton was the only thing left to free; a block kept by either
    // would still be listed.
    EXPECT_TRUE(alloc.live.empty());
}

TEST(Skeleton, DuplicateIdentifiersMatchTheFirstNodeAndTheLastSource)
{
    // Source identifiers 5, 6, 5, 9; destination 6, 5, 5, 8.
    SkeletonFixture source(4, 0), destination(4, 0);
    const std::uint32_t sourceIds[] = {5, 6, 5, 9}, destinationIds[] = {6, 5, 5, 8};
    for (int i = 0; i < 4; ++i)
    {
        source.skeleton->m_ID[i] = sourceIds[i];
        destination.skeleton->m_ID[i] = destinationIds[i];
        source.local->m_X[i].t = math::float4(float(i), 0, 0, 0);
        // -1 appears in no source translation, so a destination node that still holds it was not
        // written.
        destination.local->m_X[i].t = math::float4(-1, 0, 0, 0);
    }
    EXPECT_EQ(SkeletonFindNode(destination.skeleton, 5), 1);
    EXPECT_EQ(SkeletonFindNode(destination.skeleton, 9), -1);

    std::int32_t index[4], reverse[4];
    // One entry per source node, giving its destination: both sources with 5 go to node 1, the
    // first match, 6 goes to node 0, and 9 has no counterpart, hence -1.
    SkeletonBuildIndexArray(index, source.skeleton, destination.skeleton);
    EXPECT_EQ(std::vector<std::int32_t>(index, index + 4), (std::vector<std::int32_t>{1, 0, 1, -1}));
    // Built from the index array, which must be filled first. Destination 1 is claimed by sources
    // 0 and 2, and the later one stays. Destination 2 also has identifier 5 but is never a first
    // match, so it gets -1, as does node 3.
    SkeletonBuildReverseIndexArray(reverse, index, source.skeleton, destination.skeleton);
    EXPECT_EQ(std::vector<std::int32_t>(reverse, reverse + 4), (std::vector<std::int32_t>{1, 2, -1, -1}));

    // By identifier: source 0 then 2 land on destination 1; nodes 2 and 3 keep theirs.
    SkeletonPoseCopy(source.skeleton, source.local, destination.skeleton, destination.local);
    EXPECT_EQ(destination.local->m_X[0].t.x, 1.0f);
    EXPECT_EQ(destination.local->m_X[1].t.x, 2.0f);
    EXPECT_EQ(destination.local->m_X[2].t.x, -1.0f);
    EXPECT_EQ(destination.local->m_X[3].t.x, -1.0f);
}

TEST(Skeleton, PoseAndSkeletonCopies)
{
    SkeletonFixture small(2, 0), large(4, 3);
    for (int i = 0; i < 4; ++i)
        large.local->m_X[i].t = math::float4(float(i + 1), 0, 0, 0);
    // Between counts only the common prefix moves, either way.
    SkeletonPoseCopy(large.local, small.local);
    EXPECT_EQ(small.local->m_X[1].t.x, 2.0f);
    small.local->m_X[0].t.x = 10;
    // Copying back replaces the first two entries and leaves the 3 and 4 of the larger pose.
    SkeletonPoseCopy(small.local, large.local);
    EXPECT_EQ(large.local->m_X[0].t.x, 10.0f);
    EXPECT_EQ(large.local->m_X[2].t.x, 3.0f);

    // Through an index map.
    const std::int32_t map[] = {3, 0};
    // The map is indexed by source node and gives the destination: entry 0, holding 10, goes to
    // node 3, and entry 1, holding 2, goes to node 0.
    SkeletonPoseCopy(small.local, large.local, 2, map);
    EXPECT_EQ(large.local->m_X[3].t.x, 10.0f);
    EXPECT_EQ(large.local->m_X[0].t.x, 2.0f);

    // A skeleton into a larger one's arrays.
    SkeletonFixture source(3, 1);
    source.Parent(2, 0);
    source.GiveAxes(2, 0);
    source.skeleton->m_AxesArray[0].m_Length = 4;
    // The destination must have room for the source's nodes and axes. Its counts drop from 4 and 3
    // to 3 and 1.
    SkeletonCopy(source.skeleton, large.skeleton);
    EXPECT_EQ(large.skeleton->m_Count, 3u);
    EXPECT_EQ(large.skeleton->m_AxesCount, 1u);
    EXPECT_EQ(large.skeleton->m_Node[2].m_ParentId, 0);
    EXPECT_EQ(large.skeleton->m_Node[2].m_AxesId, 0);
    EXPECT_EQ(large.skeleton->m_ID[2], 1002u);
    EXPECT_EQ(large.skeleton->m_AxesArray[0].m_Length, 4.0f);
    // The record past the new count isn't touched and keeps its default length.
    EXPECT_EQ(large.skeleton->m_AxesArray[1].m_Length, 1.0f);
}

TEST(Skeleton, MasksCopyTheirElements)
{
    memory::KinemarAllocator alloc{kMemAnimation};
    const SkeletonMaskElement elements[] = {{11u, 1.0f}, {12u, 0.0f}, {13u, 0.25f}};
    SkeletonMask* mask = CreateSkeletonMask(3, elements, alloc);
    ASSERT_EQ(mask->m_Count, 3u);
    EXPECT_EQ(mask->m_Data[0].m_PathHash, 11u);
    EXPECT_EQ(mask->m_Data[2].m_Weight, 0.25f);
    // Without source elements the mask still gets its full count, with identifiers and weights
    // cleared.
    SkeletonMask* zeroed = CreateSkeletonMask(2, nullptr, alloc);
    EXPECT_EQ(zeroed->m_Data[1].m_PathHash, 0u);
    EXPECT_EQ(zeroed->m_Data[1].m_Weight, 0.0f);
    SkeletonMask* empty = CreateSkeletonMask(0, nullptr, alloc);
    EXPECT_EQ(empty->m_Count, 0u);
    // A mask of no elements has no data block at all, so readers must go by the count.
    EXPECT_TRUE(empty->m_Data.IsNull());
    DestroySkeletonMask(empty, alloc);
    DestroySkeletonMask(zeroed, alloc);
    DestroySkeletonMask(mask, alloc);
}
