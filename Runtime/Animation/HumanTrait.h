#pragma once
// The fixed vocabulary of the humanoid rig: 54 human bones (body 0 to 23,
// left fingers 24 to 38, right fingers 39 to 53) and 92 muscles (body 0 to
// 51, left fingers 52 to 71, right fingers 72 to 91), their names, the
// required bones, the standard parents, the muscle of each bone axis
// (0 x, 1 y, 2 z), the default muscle ranges in degrees, and the look-up of a
// human bone's node in an avatar. Out-of-range indices give -1, false, 0 or a
// bare side prefix, never an error.
//
// The two name lists exist between InitializeClass and CleanupClass (the
// animator classes' set-up); everything else reads constant tables.
#include <string>
#include <vector>

class Avatar;

class HumanTrait
{
public:
    enum { kBoneCount = 54, kMuscleCount = 92 };

    struct Body
    {
        static int GetBoneCount() { return 24; }
        static int GetMuscleCount() { return 52; }
        static std::string GetBoneName(int i);
        static std::string GetMuscleName(int i);
    };
    struct LeftFinger
    {
        static int GetBoneCount() { return 15; }
        static int GetMuscleCount() { return 20; }
        static bool IsLeftHand() { return true; }
        static std::string GetBoneName(int i) { return GetFingerName(i, true); }
        static std::string GetMuscleName(int i) { return GetFingerMuscleName(i, true); }
    };
    struct RightFinger
    {
        static int GetBoneCount() { return 15; }
        static int GetMuscleCount() { return 20; }
        static bool IsLeftHand() { return false; }
        static std::string GetBoneName(int i) { return GetFingerName(i, false); }
        static std::string GetMuscleName(int i) { return GetFingerMuscleName(i, false); }
    };

    // "Left " or "Right ", the finger and the phalange (or muscle) word; the
    // prefix alone outside 0 to 14 (0 to 19).
    static std::string GetFingerName(int i, bool left);
    static std::string GetFingerMuscleName(int i, bool left);
    // Copies of the lists built by InitializeClass (empty before it).
    static std::vector<std::string> GetBoneName();
    static std::vector<std::string> GetMuscleName();

    static bool RequiredBone(int i);
    // Counted over the body bones on each call (15).
    static int RequiredBoneCount();
    static int GetParent(int i);
    static int BoneFromMuscle(int m);
    static int MuscleFromBone(int b, int dof);
    static float GetMuscleDefaultMin(int m);
    static float GetMuscleDefaultMax(int m);

    // The node of the avatar's human skeleton that carries human bone h, -1
    // when none (no block, no human, an empty human skeleton, a missing hand).
    static int GetBoneId(const Avatar& avatar, int h);
    static bool HasCollider(const Avatar& avatar, int i);
    static int GetColliderId(const Avatar& avatar, int i);

    static void InitializeClass();
    static void CleanupClass();

private:
    static std::vector<std::string>* m_BoneName;
    static std::vector<std::string>* m_MuscleName;
};
