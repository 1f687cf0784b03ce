#pragma once
// The fixed humanoid body plan as data: 24 body bones with their names,
// parents, children, default masses and axes descriptions, 52 muscles with
// their names and the bone axis each one drives, and the four IK goals.
// Bone axes are numbered 0 X (the twist about the bone), 1 Y, 2 Z.
#include "Runtime/kinemar/skeleton/SkeletonDoF.h"

namespace kinemar
{
namespace human
{
inline constexpr int kLastGoal = 4;
inline constexpr int kLastDoF = 52;
inline constexpr int kLastBone = 24;

enum Bones
{
    kHips, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot, kSpine, kChest,
    kNeck, kHead, kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm,
    kLeftHand, kRightHand, kLeftToes, kRightToes, kLeftEye, kRightEye, kJaw
};

enum Goal
{
    kLeftFootGoal, kRightFootGoal, kLeftHandGoal, kRightHandGoal
};

inline constexpr const char* kBoneNames[kLastBone] = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
    "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
    "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw"};

inline constexpr const char* kMuscleNames[kLastDoF] = {
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
    "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up",
    "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up",
    "Right Eye In-Out", "Jaw Close", "Jaw Left-Right", "Left Upper Leg Front-Back", "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out", "Left Foot Up-Down",
    "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back", "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out", "Right Foot Up-Down",
    "Right Foot Twist In-Out", "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back",
    "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch",
    "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up",
    "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back", "Right Arm Twist In-Out",
    "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up", "Right Hand In-Out"};

// The 15 required bones are the set bits.
inline constexpr unsigned kRequiredBoneBits = 0x7E4FF;

// Each bone's parent bone (-1 for the hips) and up to three children.
inline constexpr int HumanBoneParent[kLastBone] = {-1, 0, 0, 1, 2, 3, 4, 0, 7, 8, 9, 8,
                                                   8, 11, 12, 13, 14, 15, 16, 5, 6, 10, 10, 10};
inline constexpr int BoneChildren[kLastBone][3] = {
    {1, 2, 7}, {3, -1, -1}, {4, -1, -1}, {5, -1, -1}, {6, -1, -1}, {19, -1, -1}, {20, -1, -1}, {8, -1, -1},
    {9, 11, 12}, {10, -1, -1}, {21, 22, 23}, {13, -1, -1}, {14, -1, -1}, {15, -1, -1}, {16, -1, -1},
    {17, -1, -1}, {18, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1},
    {-1, -1, -1}, {-1, -1, -1}};

// Default masses and their sum, by which a new Human divides them.
inline constexpr float HumanBoneDefaultMass[kLastBone] = {12, 10, 10, 4, 4, 0.8f, 0.8f, 2.5f, 24, 1, 4, 0.5f,
                                                          0.5f, 2, 2, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};
inline constexpr float kHumanBoneDefaultMassTotal = 82.5f;

// Per bone the muscles of its Z, Y and X axes, in that order; -1 where the
// bone has no such axis.
inline constexpr int Bone2DoF[kLastBone][3] = {
    {-1, -1, -1}, {18, 19, 20}, {26, 27, 28}, {21, -1, 22}, {29, -1, 30}, {23, 24, -1}, {31, 32, -1},
    {0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}, {34, 35, -1}, {43, 44, -1}, {36, 37, 38}, {45, 46, 47},
    {39, -1, 40}, {48, -1, 49}, {41, 42, -1}, {50, 51, -1}, {25, -1, -1}, {33, -1, -1}, {12, 13, -1},
    {14, 15, -1}, {16, 17, -1}};

namespace detail
{
struct MuscleBones
{
    int bone[kLastDoF];
    int axis[kLastDoF];
};
constexpr MuscleBones InvertBone2DoF()
{
    MuscleBones m{};
    for (int i = 0; i < kLastDoF; ++i)
        m.bone[i] = m.axis[i] = -1;
    for (int b = 0; b < kLastBone; ++b)
        for (int k = 0; k < 3; ++k)
            if (Bone2DoF[b][k] != -1)
            {
                m.bone[Bone2DoF[b][k]] = b;
                m.axis[Bone2DoF[b][k]] = 2 - k;
            }
    return m;
}
inline constexpr MuscleBones kMuscleBones = InvertBone2DoF();
} // namespace detail

// Per muscle its bone and the bone axis it drives (0 X, 1 Y, 2 Z).
inline constexpr const int (&DoF2Bone)[kLastDoF] = detail::kMuscleBones.bone;
inline constexpr const int (&DoF2BoneDoFIndex)[kLastDoF] = detail::kMuscleBones.axis;

// The IK goals: the bone each goal sits on and its chain's top, middle and end bones.
struct HumanGoalInfo
{
    int m_Index;
    int m_TopIndex;
    int m_MidIndex;
    int m_EndIndex;
};
inline constexpr HumanGoalInfo s_HumanGoalInfo[kLastGoal] = {{5, 1, 3, 5}, {6, 2, 4, 6}, {17, 13, 15, 17},
                                                      {18, 14, 16, 18}};

// Between a goal's stored rotation and the one shown to scripts (x, y, z, w).
inline constexpr float goalOrientationOffsetArray[kLastGoal][4] = {
    {0.5f, -0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f, 0.5f}, {0.707107f, 0, 0.707107f, 0}, {0, 0.707107f, 0, 0.707107f}};

// Axes descriptions of the body bones, left side: pre-rotation offset, main
// axis, range (degrees), signs, forced axis. Every row is type 1 (twist then
// swing); the right-side rows carry their own signs.
#define BODY_AXES_ROW(px, py, pz, ax, ay, az, minx, miny, minz, maxx, maxy, maxz, sx, sy, sz, force) \
    {{px, py, pz, 1}, {ax, ay, az, 0}, {minx, miny, minz, 0}, {maxx, maxy, maxz, 0}, {sx, sy, sz, 1}, 1, force}
inline constexpr skeleton::SetupAxesInfo HumanBoneAxes[kLastBone] = {
    BODY_AXES_ROW(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 0),                 // Hips
    BODY_AXES_ROW(-0.268f, 0, 0, 1, 0, 0, -60, -60, -90, 60, 60, 50, 1, 1, 1, 0),            // LeftUpperLeg
    BODY_AXES_ROW(-0.268f, 0, 0, 1, 0, 0, -60, -60, -90, 60, 60, 50, -1, -1, 1, 0),          // RightUpperLeg
    BODY_AXES_ROW(0.839f, 0, 0, 1, 0, 0, -90, 0, -80, 90, 0, 80, 1, 1, -1, 0),               // LeftLowerLeg
    BODY_AXES_ROW(0.839f, 0, 0, 1, 0, 0, -90, 0, -80, 90, 0, 80, -1, 1, -1, 0),              // RightLowerLeg
    BODY_AXES_ROW(0, 0, 0, 1, 0, 0, 0, -30, -50, 0, 30, 50, 1, 1, 1, -2),                    // LeftFoot
    BODY_AXES_ROW(0, 0, 0, 1, 0, 0, 0, -30, -50, 0, 30, 50, 1, -1, 1, -2),                   // RightFoot
    BODY_AXES_ROW(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 0),                 // Spine
    BODY_AXES_ROW(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 0),                 // Chest
    BODY_AXES_ROW(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 0),                 // Neck
    BODY_AXES_ROW(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 2),                 // Head
    BODY_AXES_ROW(0, 0, 0, 0, 0, 1, 0, -15, -15, 0, 15, 30, 1, 1, -1, 0),                    // LeftShoulder
    BODY_AXES_ROW(0, 0, 0, 0, 0, 1, 0, -15, -15, 0, 15, 30, 1, 1, 1, 0),                     // RightShoulder
    BODY_AXES_ROW(0, 0.268f, 0.364f, 0, 0, 1, -90, -100, -60, 90, 100, 100, 1, 1, -1, 0),    // LeftUpperArm
    BODY_AXES_ROW(0, -0.268f, -0.364f, 0, 0, 1, -90, -100, -60, 90, 100, 100, -1, 1, 1, 0),  // RightUpperArm
    BODY_AXES_ROW(0, 0.839f, 0, 0, 1, 0, -90, 0, -80, 90, 0, 80, 1, 1, -1, 0),               // LeftLowerArm
    BODY_AXES_ROW(0, -0.839f, 0, 0, 1, 0, -90, 0, -80, 90, 0, 80, -1, 1, 1, 0),              // RightLowerArm
    BODY_AXES_ROW(0, 0, 0, 0, 0, 1, 0, -40, -80, 0, 40, 80, 1, 1, -1, 0),                    // LeftHand
    BODY_AXES_ROW(0, 0, 0, 0, 0, 1, 0, -40, -80, 0, 40, 80, 1, 1, 1, 0),                     // RightHand
    BODY_AXES_ROW(0, 0, 0, 1, 0, 0, 0, 0, -50, 0, 0, 50, 1, 1, 1, 3),                        // LeftToes
    BODY_AXES_ROW(0, 0, 0, 1, 0, 0, 0, 0, -50, 0, 0, 50, 1, 1, 1, 3),                        // RightToes
    BODY_AXES_ROW(0, 0, 0, 1, 0, 0, 0, -20, -10, 0, 20, 15, 1, 1, -1, 3),                    // LeftEye
    BODY_AXES_ROW(0, 0, 0, 1, 0, 0, 0, -20, -10, 0, 20, 15, 1, -1, -1, 3),                   // RightEye
    BODY_AXES_ROW(0.09f, 0, 0, 1, 0, 0, 0, -10, -10, 0, 10, 10, 1, 1, -1, 3),                // Jaw
};
#undef BODY_AXES_ROW

namespace detail
{
constexpr bool ChildrenNameTheirParent()
{
    for (int b = 0; b < kLastBone; ++b)
        for (int k = 0; k < 3; ++k)
            if (BoneChildren[b][k] != -1 && HumanBoneParent[BoneChildren[b][k]] != b)
                return false;
    return true;
}
constexpr bool DefaultMassesSumToTotal()
{
    double sum = 0.0;
    for (const float mass : HumanBoneDefaultMass)
        sum += mass;
    return sum > kHumanBoneDefaultMassTotal - 1e-4 && sum < kHumanBoneDefaultMassTotal + 1e-4;
}
constexpr bool EveryMuscleDrivesOneAxis()
{
    int count = 0;
    for (int b = 0; b < kLastBone; ++b)
        for (int k = 0; k < 3; ++k)
            count += Bone2DoF[b][k] != -1;
    for (int m = 0; m < kLastDoF; ++m)
        if (DoF2Bone[m] == -1)
            return false;
    return count == kLastDoF;
}
} // namespace detail
static_assert(detail::ChildrenNameTheirParent(), "the children table names each bone's parent");
static_assert(detail::DefaultMassesSumToTotal(), "the default masses sum to their total");
static_assert(detail::EveryMuscleDrivesOneAxis(), "each muscle drives exactly one bone axis");
} // namespace human
} // namespace kinemar
