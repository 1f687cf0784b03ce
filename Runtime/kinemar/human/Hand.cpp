/*
 * Converts the finger muscles to local rotations of skeleton nodes and back, and sets up, measures
 * and solves the fingers on the same nodes. The functions that take a Hand reach its nodes through
 * m_HandBoneIndex at 3f + p and pass over phalanges that hold -1, so a partly mapped hand works.
 * HandSetupAxes fills the axes in the skeleton from a global pose, or HandCopyAxes takes them from
 * another hand; one of them comes before code that reads the axes, such as FingerLengths.
 * HandPoseSolve works on muscles alone, so its result has to be passed on to Hand2SkeletonPose to
 * reach a skeleton.
 */
#include "Runtime/kinemar/human/Hand.h"

#include "Runtime/kinemar/skeleton/SkeletonIK.h"

namespace kinemar
{
namespace hand
{
namespace
{
// The values are the p of 3f + p and also pick the row within a finger's three rows of
// kFingerAxes, so their order is fixed.
enum Phalange
{
    kProximal,
    kIntermediate,
    kDistal
};

// Per phalanx, the muscle (k of 4f + k) of its Z, Y and X axes.
const int Phalange2DoF[s_PhalangeCount][3] = {{0, 1, -1}, {2, -1, -1}, {3, -1, -1}};
// The inverse of MuscleFromBone. A proximal bone appears twice because it has two muscles: muscles
// 4 and 5 both give bone 3.
const int DoF2Bone[s_DoFCount] = {0, 0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13, 14};

// The left hand; every row type 1 (twist then swing), no forced axis.
#define FINGER_ROW(px, py, pz, mx, my, mz, miny, minz, maxy, maxz, sx, sy, sz) \
    {{px, py, pz, 1}, {mx, my, mz, 0}, {0, miny, minz, 0}, {0, maxy, maxz, 0}, {sx, sy, sz, -1}, 1, 0}
// Rows stand in finger bone order, since GetAxeInfo and HandSetupAxes index them directly. The
// macro sets both X limits to 0, and the intermediate and distal rows have zero Y limits too, in
// agreement with Phalange2DoF, where those axes have no muscle.
const skeleton::SetupAxesInfo kFingerAxes[s_BoneCount] = {
    FINGER_ROW(0, 0.125f, 0.125f, 0, 1, 0, -25, -20, 25, 20, -1, -1, 1),   // Thumb Proximal
    FINGER_ROW(0, -0.2f, 0, 0, 1, 0, 0, -40, 0, 35, -1, 1, 1),            // Thumb Intermediate
    FINGER_ROW(0, -0.2f, 0, 0, 1, 0, 0, -40, 0, 35, -1, 1, 1),            // Thumb Distal
    FINGER_ROW(0, 0.08f, 0.3f, 0, 0, 1, -20, -50, 20, 50, -1, -1, -1),    // Index Proximal
    FINGER_ROW(0, 0, 0.33f, 0, 0, 1, 0, -45, 0, 45, -1, 1, -1),           // Index Intermediate
    FINGER_ROW(0, 0, 0.33f, 0, 0, 1, 0, -45, 0, 45, -1, 1, -1),           // Index Distal
    FINGER_ROW(0, 0.04f, 0.3f, 0, 0, 1, -7.5f, -50, 7.5f, 50, -1, -1, -1), // Middle Proximal
    FINGER_ROW(0, 0, 0.33f, 0, 0, 1, 0, -45, 0, 45, -1, 1, -1),           // Middle Intermediate
    FINGER_ROW(0, 0, 0.33f, 0, 0, 1, 0, -45, 0, 45, -1, 1, -1),           // Middle Distal
    FINGER_ROW(0, -0.04f, 0.3f, 0, 0, 1, -7.5f, -50, 7.5f, 50, -1, 1, -1), // Ring Proximal
    FINGER_ROW(0, 0, 0.33f, 0, 0, 1, 0, -45, 0, 45, -1, 1, -1),           // Ring Intermediate
    FINGER_ROW(0, 0, 0.33f, 0, 0, 1, 0, -45, 0, 45, -1, 1, -1),           // Ring Distal
    FINGER_ROW(0, -0.08f, 0.3f, 0, 0, 1, -20, -50, 20, 50, -1, 1, -1),    // Little Proximal
    FINGER_ROW(0, 0, 0.33f, 0, 0, 1, 0, -45, 0, 45, -1, 1, -1),           // Little Intermediate
    FINGER_ROW(0, 0, 0.33f, 0, 0, 1, 0, -45, 0, 45, -1, 1, -1),           // Little Distal
};
#undef FINGER_ROW

// Can return -1; test the result before using it as a node.
int Node(const Hand* hand, int finger, Phalange phalange) { return hand->m_HandBoneIndex[finger * 3 + phalange]; }
} // namespace

Hand::Hand()
{
    for (std::int32_t& node : m_HandBoneIndex)
        node = -1;
}

Hand* CreateHand(memory::Allocator& alloc) { return alloc.Construct<Hand>(); }

void DestroyHand(Hand* hand, memory::Allocator& alloc) { alloc.Deallocate(hand); }

int MuscleFromBone(int bone, int axis)
{
    // The table lists Z first, hence 2 - axis. Bone 3 with axis 2 reads k = 0 and gives 0 + 4 * 1
    // = muscle 4. With axis 0 it reads -1, which has to be returned before the finger offset is
    // added, or it would come out as muscle 3.
    const int k = Phalange2DoF[bone % s_PhalangeCount][2 - axis];
    return k == -1 ? -1 : k + 4 * (bone / s_PhalangeCount);
}

int BoneFromMuscle(int muscle) { return DoF2Bone[muscle]; }

const skeleton::SetupAxesInfo& GetAxeInfo(unsigned bone) { return kFingerAxes[bone]; }

void HandPoseCopy(const HandPose* source, HandPose* destination)
{
    // The destination keeps its own m_GrabX and its override, close/open, in/out and grab values.
    for (int i = 0; i < s_DoFCount; ++i)
        destination->m_DoFArray[i] = source->m_DoFArray[i];
}

void HandPoseSolve(const HandPose* source, HandPose* destination)
{
    // With an override of 0.25 and m_CloseOpen at 0.5, a stretch muscle of 0.4 becomes 0.75 * 0.4
    // + 0.5 = 0.8. Nothing is clamped, so a sum can leave the range of its inputs. Source and
    // destination may be the same pose, as each muscle is read before it is written and the
    // controls are not touched.
    const float keep = 1.0f - source->m_Override;
    for (int f = 0; f < s_FingerCount; ++f)
    {
        const float* s = &source->m_DoFArray[4 * f];
        float* d = &destination->m_DoFArray[4 * f];
        d[0] = keep * s[0] + source->m_CloseOpen;
        d[1] = keep * s[1] + source->m_InOut;
        d[2] = keep * s[2] + source->m_CloseOpen;
        d[3] = keep * s[3] + source->m_CloseOpen;
    }
}

void HandSetupAxes(const Hand* hand, const skeleton::SkeletonPose* globalPose, skeleton::Skeleton* skeleton, bool left)
{
    for (int f = 0; f < s_FingerCount; ++f)
    {
        const int p = Node(hand, f, kProximal), i = Node(hand, f, kIntermediate), d = Node(hand, f, kDistal);
        const skeleton::SetupAxesInfo* rows = &kFingerAxes[3 * f];
        if (p >= 0)
            skeleton::SetupAxes(skeleton, globalPose, rows[kProximal], p, i, left, 1.0f);
        // A last phalanx points back along the one before it, three quarters
        // as long.
        if (i >= 0)
        {
            // Without a distal node the proximal one is the target. If that is missing as well,
            // the target is -1 and the factor returns to 1, since there is no earlier phalanx
            // whose length could be scaled.
            if (d >= 0)
                skeleton::SetupAxes(skeleton, globalPose, rows[kIntermediate], i, d, left, 1.0f);
            else
                skeleton::SetupAxes(skeleton, globalPose, rows[kIntermediate], i, p, left, p >= 0 ? -0.75f : 1.0f);
        }
        // Only the intermediate counts as the bone before; when it is unmapped the target is -1,
        // even if the proximal exists.
        if (d >= 0)
            skeleton::SetupAxes(skeleton, globalPose, rows[kDistal], d, i, left, i >= 0 ? -0.75f : 1.0f);
    }
}

void HandCopyAxes(const Hand* sourceHand, const skeleton::Skeleton* sourceSkeleton, const Hand* destinationHand,
                  skeleton::Skeleton* destinationSkeleton)
{
    for (int b = 0; b < s_BoneCount; ++b)
    {
        const int from = sourceHand->m_HandBoneIndex[b];
        const int to = destinationHand->m_HandBoneIndex[b];
        // The two skeletons may number their nodes differently, so bones are matched by finger
        // bone number. Where either side is unmapped the destination keeps the axes it has.
        if (from < 0 || to < 0)
            continue;
        const math::Axes* axes = skeleton::SkeletonNodeAxes(sourceSkeleton, from);
        math::Axes* toAxes = skeleton::SkeletonNodeAxes(destinationSkeleton, to);
        // A mapped node can still be without axes, so both pointers are tested.
        if (axes != nullptr && toAxes != nullptr)
            *toAxes = *axes;
    }
}

void Hand2SkeletonPose(const Hand* hand, const skeleton::Skeleton* skeleton, const HandPose* pose,
                       skeleton::SkeletonPose* localPose)
{
    for (int f = 0; f < s_FingerCount; ++f)
    {
        const float* m = &pose->m_DoFArray[4 * f];
        const int p = Node(hand, f, kProximal), i = Node(hand, f, kIntermediate), d = Node(hand, f, kDistal);
        // The vector holds X, Y, Z: Spread (m[1]) goes to Y and 1 Stretched (m[0]) to Z. X has no
        // finger muscle and is passed as 0.
        if (p >= 0)
            skeleton::SkeletonSetDoF(skeleton, localPose, math::float4(0, m[1], m[0], 0), p);
        if (i >= 0)
            skeleton::SkeletonSetDoF(skeleton, localPose, math::float4(0, 0, m[2], 0), i);
        if (d >= 0)
            skeleton::SkeletonSetDoF(skeleton, localPose, math::float4(0, 0, m[3], 0), d);
    }
}

void Skeleton2HandPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* localPose,
                       HandPose* pose, float offset)
{
    // Reads back the axes that Hand2SkeletonPose fills from muscles and drops the rest. The offset
    // is added to each muscle read, so 0 gives the plain values.
    for (int f = 0; f < s_FingerCount; ++f)
    {
        float* m = &pose->m_DoFArray[4 * f];
        const int p = Node(hand, f, kProximal), i = Node(hand, f, kIntermediate), d = Node(hand, f, kDistal);
        if (p >= 0)
        {
            const math::float4 dof = skeleton::SkeletonGetDoF(skeleton, localPose, p);
            m[1] = dof.y + offset;
            m[0] = dof.z + offset;
        }
        if (i >= 0)
            m[2] = skeleton::SkeletonGetDoF(skeleton, localPose, i).z + offset;
        if (d >= 0)
            m[3] = skeleton::SkeletonGetDoF(skeleton, localPose, d).z + offset;
    }
}

void FingerLengths(const Hand* hand, const skeleton::Skeleton* skeleton, float lengths[s_FingerCount])
{
    for (int f = 0; f < s_FingerCount; ++f)
    {
        // Cleared first because the lengths are summed: a finger with 0.04 and 0.03 in its first
        // two phalanges and no distal node gives 0.07.
        lengths[f] = 0.0f;
        for (int p = 0; p < s_PhalangeCount; ++p)
        {
            const int node = hand->m_HandBoneIndex[3 * f + p];
            if (node < 0)
                continue;
            if (const math::Axes* axes = skeleton::SkeletonNodeAxes(skeleton, node))
                lengths[f] += axes->m_Length;
        }
    }
}

void FingerBaseFromPose(const Hand* hand, const skeleton::SkeletonPose* pose, math::float4 bases[s_FingerCount])
{
    for (int f = 0; f < s_FingerCount; ++f)
    {
        const int p = Node(hand, f, kProximal);
        // This is the translation as stored, so it is a global position only if the pose passed in
        // is global.
        if (p >= 0)
            bases[f] = pose->m_X[p].t;
    }
}

void FingerTipsFromPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* pose,
                        math::float4 tips[s_FingerCount])
{
    for (int f = 0; f < s_FingerCount; ++f)
    {
        // The tip lies at the far end of the distal bone, not at its node, so reading the node's
        // position as FingerBaseFromPose does would stop one phalanx short.
        const int d = Node(hand, f, kDistal);
        if (d >= 0)
            tips[f] = skeleton::SkeletonNodeEndPoint(skeleton, d, pose);
    }
}

void FingersIKSolve(const Hand* hand, const skeleton::Skeleton* skeleton, const math::float4 targets[s_FingerCount],
                    const float weights[s_FingerCount], skeleton::SkeletonPose* localPose,
                    skeleton::SkeletonPose* globalPose)
{
    for (int f = 0; f < s_FingerCount; ++f)
    {
        const int p = Node(hand, f, kProximal), i = Node(hand, f, kIntermediate), d = Node(hand, f, kDistal);
        // The solver needs three nodes, so a finger lacking one is left out entirely and its
        // target and weight are ignored.
        if (p >= 0 && i >= 0 && d >= 0)
            skeleton::Skeleton3BoneIK(skeleton, p, i, d, targets[f], weights[f], localPose, globalPose);
    }
}
} // namespace hand
} // namespace kinemar
