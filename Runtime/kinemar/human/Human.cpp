/*
 * Ties a humanoid body to skeleton nodes and derives from them its mass centre, orientation, bone
 * axes and muscle values. Set-up has an order: CreateHuman, then the node indices are filled in,
 * then HumanAdjustMass folds the mass of absent optional bones, then HumanSetupAxes stores
 * m_RootX, m_Scale and the axes from a global pose. After that Human2SkeletonPose and
 * Skeleton2HumanPose translate between muscles and local rotations, body first and then hands.
 * Loops over the bones skip those without a node, but the body measures read the main limb nodes
 * unchecked, so these must be mapped.
 */
#include "Runtime/kinemar/human/Human.h"

#include "Runtime/kinemar/memory/LinkedArray.h"

namespace kinemar
{
namespace human
{
namespace
{
const float kThird = 0.33333334f;

// Gives -1 for an unmapped bone, which T would use as an index in front of the array; optional
// bones need a Mapped test first.
inline int Node(const Human* human, int bone) { return human->m_HumanBoneIndex[bone]; }
inline bool Mapped(const Human* human, int bone) { return human->m_HumanBoneIndex[bone] >= 0; }

// The global position of a bone's node.
inline const math::float4& T(const Human* human, const math::xform* G, int bone) { return G[Node(human, bone)].t; }

// SumMasses skips unmapped bones, so mass left on one would drop out of the total. Clearing the
// giver also means that a repeated call adds nothing.
void MoveMass(Human* human, int from, int to)
{
    if (Mapped(human, from))
        return;
    human->m_HumanBoneMass[to] += human->m_HumanBoneMass[from];
    human->m_HumanBoneMass[from] = 0.0f;
}

// The centre is the sum of position times mass, not yet divided; HumanComputeMassCenter does the
// division.
struct MassSum
{
    math::float4 centre;
    float mass;
};

MassSum SumMasses(const Human* human, const skeleton::SkeletonPose* globalPose)
{
    MassSum sum{math::float4(), 0.0f};
    for (int b = 0; b < kLastBone; ++b)
    {
        if (!Mapped(human, b))
            continue;
        const float mass = human->m_HumanBoneMass[b];
        sum.mass += mass;
        sum.centre = sum.centre + HumanComputeBoneMassCenter(human, globalPose, b) * mass;
    }
    return sum;
}

// The node and length factor each bone's axis is set up with.
struct AxisTarget
{
    int node;
    float lengthScale;
};

// The bone itself must be mapped, since the foot cases read its node from G. Where no node serves
// as target the result holds -1: a left ankle at height 0.08 gives node -1 and factor -0.08.
AxisTarget AxisTargetOf(const Human* human, const math::xform* G, int bone)
{
    auto nodeOf = [&](int b) { return Node(human, b); };
    switch (bone)
    {
        case kHips: return {nodeOf(kSpine), 1.0f};
        case kLeftUpperLeg: return {nodeOf(kLeftLowerLeg), 1.0f};
        case kRightUpperLeg: return {nodeOf(kRightLowerLeg), 1.0f};
        case kLeftLowerLeg: return {nodeOf(kLeftFoot), 1.0f};
        case kRightLowerLeg: return {nodeOf(kRightFoot), 1.0f};
        // A foot's axis points down: its length is the ankle's height.
        case kLeftFoot: return {-1, -G[nodeOf(kLeftFoot)].t.y};
        case kRightFoot: return {-1, -G[nodeOf(kRightFoot)].t.y};
        case kSpine:
            // The next mapped bone upwards is taken: chest, then neck, then head.
            return {Mapped(human, kChest) ? nodeOf(kChest) : (Mapped(human, kNeck) ? nodeOf(kNeck) : nodeOf(kHead)),
                    1.0f};
        case kChest: return {Mapped(human, kNeck) ? nodeOf(kNeck) : nodeOf(kHead), 1.0f};
        case kNeck: return {nodeOf(kHead), 1.0f};
        // The head's length is a share of the bone below it.
        case kHead:
            // The nearest mapped bone below wins: the whole of the neck, half of the chest or a
            // quarter of the spine.
            if (Mapped(human, kNeck))
                return {nodeOf(kNeck), -1.0f};
            if (Mapped(human, kChest))
                return {nodeOf(kChest), -0.5f};
            return {nodeOf(kSpine), -0.25f};
        case kLeftShoulder: return {nodeOf(kLeftUpperArm), 1.0f};
        case kRightShoulder: return {nodeOf(kRightUpperArm), 1.0f};
        case kLeftUpperArm: return {nodeOf(kLeftLowerArm), 1.0f};
        case kRightUpperArm: return {nodeOf(kRightLowerArm), 1.0f};
        case kLeftLowerArm: return {nodeOf(kLeftHand), 1.0f};
        case kRightLowerArm: return {nodeOf(kRightHand), 1.0f};
        // The fingers are not consulted, even when they are mapped; a hand is sized as half of its
        // forearm.
        case kLeftHand: return {nodeOf(kLeftLowerArm), -0.5f};
        case kRightHand: return {nodeOf(kRightLowerArm), -0.5f};
        case kLeftToes: return {nodeOf(kLeftFoot), 0.5f};
        case kRightToes: return {nodeOf(kRightFoot), 0.5f};
        default: return {-1, 0.1f}; // eyes and jaw
    }
}
} // namespace

Human::Human()
    : m_HandlesCount(0), m_ColliderCount(0), m_Scale(1.0f), m_ArmTwist(0.5f), m_ForeArmTwist(0.5f),
      m_UpperLegTwist(0.5f), m_LegTwist(0.5f), m_ArmStretch(0.05f), m_LegStretch(0.05f), m_FeetSpacing(0.0f),
      m_HasLeftHand(false), m_HasRightHand(false)
{
    // Each bone starts unmapped with its share of the default total mass. HumanAdjustMass has to
    // wait until the indices are filled in, or it would take the bones it tests for missing and
    // move their mass away.
    for (int b = 0; b < kLastBone; ++b)
    {
        m_HumanBoneIndex[b] = -1;
        m_HumanBoneMass[b] = HumanBoneDefaultMass[b] / kHumanBoneDefaultMassTotal;
        m_ColliderIndex[b] = -1;
    }
}

// The range test comes first because a shift by the width of the mask or more is undefined. A
// negative number converted to unsigned fails it too.
bool RequiredBone(unsigned bone) { return bone < unsigned(kLastBone) && (kRequiredBoneBits >> bone & 1u) != 0; }

int MuscleFromBone(int bone, int axis)
{
    if (bone < 0 || bone >= kLastBone || axis < 0 || axis > 2)
        return -1;
    // A row holds the Z, Y and X muscles in that order, hence 2 - axis. An axis without a muscle
    // gives -1, the same answer as bad input.
    return Bone2DoF[bone][2 - axis];
}

int BoneFromMuscle(int muscle) { return muscle >= 0 && muscle < kLastDoF ? DoF2Bone[muscle] : -1; }

math::float4 HumanGetGoalOrientationOffset(Goal goal)
{
    const float* q = goalOrientationOffsetArray[goal];
    return math::float4(q[0], q[1], q[2], q[3]);
}

const skeleton::SetupAxesInfo& GetAxeInfo(unsigned bone) { return HumanBoneAxes[bone]; }

Human* CreateHuman(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* pose, std::uint32_t handleCount,
                   std::uint32_t colliderCount, memory::Allocator& alloc)
{
    Human* human = alloc.Construct<Human>();
    if (human == nullptr)
        return nullptr;
    // The skeleton and pose are only referred to: DestroyHuman does not release them, nor the
    // hands, so their owner must do so.
    human->m_Skeleton = skeleton;
    human->m_SkeletonPose = pose;
    // An array the allocator cannot give stays empty (count 0) rather than
    // naming elements that are not there.
    memory::AllocateLinkedArray(human->m_Handles, human->m_HandlesCount, handleCount, alloc);
    memory::AllocateLinkedArray(human->m_ColliderArray, human->m_ColliderCount, colliderCount, alloc);
    return human;
}

void DestroyHuman(Human* human, memory::Allocator& alloc)
{
    if (human == nullptr)
        return;
    // The arrays go first, because the pointers to them are stored inside the human.
    alloc.Deallocate(human->m_Handles.Get());
    alloc.Deallocate(human->m_ColliderArray.Get());
    alloc.Deallocate(human);
}

void HumanAdjustMass(Human* human)
{
    // With neck at 0.02 and chest at 0.1, both unmapped, the chest first grows to 0.12 and later
    // passes all of it to the spine.
    MoveMass(human, kNeck, kChest);
    MoveMass(human, kLeftShoulder, kChest);
    MoveMass(human, kRightShoulder, kChest);
    // After the three above: a body without chest carries neck and shoulder
    // mass in the spine.
    MoveMass(human, kChest, kSpine);
    MoveMass(human, kLeftToes, kLeftFoot);
    MoveMass(human, kRightToes, kRightFoot);
}

// Places a bone's mass between its own node and its neighbours. Only chest, neck and shoulders are
// tested for a node; other neighbours, such as the lower leg for an upper leg, are read unchecked
// and must be mapped.
math::float4 HumanComputeBoneMassCenter(const Human* human, const skeleton::SkeletonPose* globalPose, int bone)
{
    const math::xform* G = globalPose->m_X.Get();
    auto t = [&](int b) -> const math::float4& { return T(human, G, b); };
    switch (bone)
    {
        case kHips: return (t(kLeftUpperLeg) + t(kRightUpperLeg) + t(kSpine)) * kThird;
        case kLeftUpperLeg: return (t(kLeftUpperLeg) + t(kLeftLowerLeg)) * 0.5f;
        case kRightUpperLeg: return (t(kRightUpperLeg) + t(kRightLowerLeg)) * 0.5f;
        case kLeftLowerLeg: return (t(kLeftLowerLeg) + t(kLeftFoot)) * 0.5f;
        case kRightLowerLeg: return (t(kRightLowerLeg) + t(kRightFoot)) * 0.5f;
        case kSpine:
            if (Mapped(human, kChest))
                return (t(kSpine) + t(kChest)) * 0.5f;
            // Without a chest the spine reaches up to the arms. The weights 0.1 + 0.45 + 0.45 add
            // up to 1: a spine at height 1.0 and upper arms at 1.4 give 0.1 + 1.26 = 1.36.
            return t(kSpine) * 0.1f + (t(kLeftUpperArm) + t(kRightUpperArm)) * 0.45f;
        case kChest:
            // The average of four needs all three optional bones; if one is missing, the upper
            // arms take their place in an average of three.
            if (Mapped(human, kNeck) && Mapped(human, kLeftShoulder) && Mapped(human, kRightShoulder))
                return (t(kChest) + t(kNeck) + t(kLeftShoulder) + t(kRightShoulder)) * 0.25f;
            return (t(kChest) + t(kLeftUpperArm) + t(kRightUpperArm)) * kThird;
        case kNeck: return (t(kNeck) + t(kHead)) * 0.5f;
        case kLeftShoulder: return (t(kLeftShoulder) + t(kLeftUpperArm)) * 0.5f;
        case kRightShoulder: return (t(kRightShoulder) + t(kRightUpperArm)) * 0.5f;
        case kLeftUpperArm: return (t(kLeftUpperArm) + t(kLeftLowerArm)) * 0.5f;
        case kRightUpperArm: return (t(kRightUpperArm) + t(kRightLowerArm)) * 0.5f;
        // The left forearm's centre is taken from the upper arm, the right
        // one's from the forearm: stored avatars carry masses measured so.
        case kLeftLowerArm: return (t(kLeftUpperArm) + t(kLeftHand)) * 0.5f;
        case kRightLowerArm: return (t(kRightLowerArm) + t(kRightHand)) * 0.5f;
        // Head, hands, feet, toes, eyes and jaw count as points at their own node.
        default: return t(bone);
    }
}

math::float4 HumanComputeMassCenter(const Human* human, const skeleton::SkeletonPose* globalPose)
{
    const MassSum sum = SumMasses(human, globalPose);
    // With no bone mapped, or masses that add up to 0, there is no centre, and the division below
    // would be by zero.
    if (!(sum.mass != 0.0f))
        return math::float4();
    const math::float4& c = sum.centre;
    return math::float4(c.x / sum.mass, c.y / sum.mass, c.z / sum.mass, c.w / sum.mass);
}

math::xform HumanComputeRootXform(const Human* human, const skeleton::SkeletonPose* globalPose)
{
    return math::xform(HumanComputeMassCenter(human, globalPose), HumanComputeOrientation(human, globalPose),
                       math::float4(1.0f));
}

// Treats each mapped bone as a point mass and sums mass times squared distance from the mass
// centre, which is a point and not an axis. Two bones of mass 0.5, each at distance 2, give 0.5 *
// 4 + 0.5 * 4 = 4.
float HumanComputeMomentumOfInertia(const Human* human, const skeleton::SkeletonPose* globalPose)
{
    const math::float4 c = HumanComputeMassCenter(human, globalPose);
    float inertia = 0.0f;
    for (int b = 0; b < kLastBone; ++b)
    {
        if (!Mapped(human, b))
            continue;
        const math::float4 d = HumanComputeBoneMassCenter(human, globalPose, b) - c;
        inertia += human->m_HumanBoneMass[b] * math::dot(d, d);
    }
    return inertia;
}

// Builds a frame from the upper legs and upper arms and removes the rotation stored in m_RootX.
// The pose that HumanSetupAxes was given therefore yields identity afterwards, and other poses
// yield their turn away from it.
math::float4 HumanComputeOrientation(const Human* human, const skeleton::SkeletonPose* globalPose)
{
    const math::xform* G = globalPose->m_X.Get();
    auto t = [&](int b) -> const math::float4& { return T(human, G, b); };
    // The hip line and the arm line are added, so a body twisted at the waist gets a heading
    // between the two, nearer to the longer line.
    const math::float4 across =
        (t(kRightUpperLeg) - t(kLeftUpperLeg)) + (t(kRightUpperArm) - t(kLeftUpperArm));
    const math::float4 up =
        (t(kLeftUpperArm) + t(kRightUpperArm)) * 0.5f - (t(kLeftUpperLeg) + t(kRightUpperLeg)) * 0.5f;
    math::float4 frame = math::quatIdentity();
    // A squared length under FLT_MIN means that the points practically coincide and give no
    // direction to normalise; the frame then stays identity.
    if (math::dot(across, across) >= FLT_MIN && math::dot(up, up) >= FLT_MIN)
    {
        // The columns stay unnormalised: x and y need not be square, and the
        // final normalisation absorbs the lengths.
        const math::float4 x = math::normalize(across);
        const math::float4 y = math::normalize(up);
        // z is square to both x and y. The basis below then rebuilds x from y and z, so the up
        // direction is kept exactly and the sideways one gives way.
        const math::float4 z = math::cross(x, y);
        frame = math::quatFromBasis(math::cross(y, z), y, z);
    }
    return math::normalizeOr(math::quatMul(frame, math::quatConj(human->m_RootX.q)), math::quatIdentity());
}

// HumanAdjustMass belongs before this call, since m_RootX and m_Scale both follow from the mass
// centre. Finger axes are not touched here; HandSetupAxes does those.
void HumanSetupAxes(Human* human, const skeleton::SkeletonPose* globalPose)
{
    // HumanComputeOrientation measures against m_RootX, so without this reset a second set-up
    // would store a rotation relative to the first.
    human->m_RootX = math::xform();
    const math::float4 centre = HumanComputeMassCenter(human, globalPose);
    human->m_RootX = math::xform(centre, HumanComputeOrientation(human, globalPose), math::float4(1.0f));
    // The height is measured from y = 0, so the same body lifted by 0.5 in the setup pose gets a
    // scale 0.5 larger.
    human->m_Scale = centre.y;

    skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    // Keeps the setup pose in local form when the human has a pose to hold it.
    if (!human->m_SkeletonPose.IsNull())
        skeleton::SkeletonPoseComputeLocal(skeleton, globalPose, human->m_SkeletonPose.Get());
    const math::xform* G = globalPose->m_X.Get();
    for (int b = 0; b < kLastBone; ++b)
    {
        if (!Mapped(human, b))
            continue;
        // The left flag is true for both sides: GetAxeInfo is indexed by body bone, so right bones
        // have rows of their own and are not mirrored as in HandSetupAxes.
        const AxisTarget target = AxisTargetOf(human, G, b);
        skeleton::SetupAxes(skeleton, globalPose, GetAxeInfo(b), Node(human, b), target.node, true,
                            target.lengthScale);
    }
}

// Sets one bone from the muscles of its row in Bone2DoF; an axis without a muscle is passed as 0.
void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose, int bone)
{
    if (!Mapped(human, bone))
        return;
    const int* dof = Bone2DoF[bone];
    auto muscle = [&](int m) { return m != -1 ? pose->m_DoFArray[m] : 0.0f; };
    // The row lists Z, Y, X while the vector wants X, Y, Z, so the indices run backwards.
    skeleton::SkeletonSetDoF(human->m_Skeleton.Get(), localPose,
                             math::float4(muscle(dof[2]), muscle(dof[1]), muscle(dof[0]), 0.0f), Node(human, bone));
}

void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose)
{
    // Never the hips: retargeting places the root.
    for (int b = 1; b < kLastBone; ++b)
        Human2SkeletonPose(human, pose, localPose, b);
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    // Both tests are needed: the flag is stored apart from the pointer and does not prove that a
    // hand is attached.
    if (human->m_HasLeftHand && !human->m_LeftHand.IsNull())
        hand::Hand2SkeletonPose(human->m_LeftHand.Get(), skeleton, &pose->m_LeftHandPose, localPose);
    if (human->m_HasRightHand && !human->m_RightHand.IsNull())
        hand::Hand2SkeletonPose(human->m_RightHand.Get(), skeleton, &pose->m_RightHandPose, localPose);
}

// The reverse of Human2SkeletonPose for one bone. Muscles of an unmapped bone keep the value they
// had, so a reused pose carries old values unless it is reset first.
void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* localPose, HumanPose* pose, int bone)
{
    if (!Mapped(human, bone))
        return;
    const int* dof = Bone2DoF[bone];
    const math::float4 v = skeleton::SkeletonGetDoF(human->m_Skeleton.Get(), localPose, Node(human, bone));
    if (dof[2] != -1)
        pose->m_DoFArray[dof[2]] = v.x;
    if (dof[1] != -1)
        pose->m_DoFArray[dof[1]] = v.y;
    if (dof[0] != -1)
        pose->m_DoFArray[dof[0]] = v.z;
}

void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* localPose, HumanPose* pose)
{
    // Starts after the hips, as the opposite direction does.
    for (int b = 1; b < kLastBone; ++b)
        Skeleton2HumanPose(human, localPose, pose, b);
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    if (human->m_HasLeftHand && !human->m_LeftHand.IsNull())
        hand::Skeleton2HandPose(human->m_LeftHand.Get(), skeleton, localPose, &pose->m_LeftHandPose, 0.0f);
    if (human->m_HasRightHand && !human->m_RightHand.IsNull())
        hand::Skeleton2HandPose(human->m_RightHand.Get(), skeleton, localPose, &pose->m_RightHandPose, 0.0f);
}

// Hands the muscle values of absent optional bones to other muscles, because Human2SkeletonPose
// skips unmapped bones and their motion would be lost; call this before it. The four blocks touch
// separate muscles, so their order does not matter, and a second call adds only zeros.
void HumanPoseAdjustForMissingBones(const Human* human, HumanPose* pose)
{
    float* m = pose->m_DoFArray;
    auto fold = [&](int from, int to, float share) {
        m[to] += share * m[from];
        m[from] = 0.0f;
    };
    if (!Mapped(human, kNeck))
    {
        // Values are added in full and not clamped: 0.3 in muscle 6 and 0.2 in muscle 9 become 0
        // and 0.5.
        fold(6, 9, 1.0f);
        fold(7, 10, 1.0f);
        fold(8, 11, 1.0f);
    }
    if (!Mapped(human, kChest))
    {
        fold(3, 0, 1.0f);
        fold(4, 1, 1.0f);
        fold(5, 2, 1.0f);
    }
    if (!Mapped(human, kLeftShoulder))
    {
        // A shoulder passes on only a share: 0.4 in muscle 34 adds 0.15 * 0.4 = 0.06 to muscle 36,
        // and the rest is dropped. The right side uses the same shares; change them together or
        // the arms will respond differently.
        fold(34, 36, 0.15f);
        fold(35, 37, 0.28125f);
    }
    if (!Mapped(human, kRightShoulder))
    {
        fold(43, 45, 0.15f);
        fold(44, 46, 0.28125f);
    }
}
} // namespace human
} // namespace kinemar
