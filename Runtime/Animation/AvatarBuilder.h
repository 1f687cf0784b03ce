#pragma once
// Building an avatar's data block from a transform hierarchy and a human
// description: validation against the humanoid vocabulary and the
// hierarchy, the rig skeleton with its reference and default poses, then the
// Human (skeleton, hands, axes and limits) of a humanoid or the root-motion
// chain of a generic rig, handed to Avatar::SetAsset. Stateless; main thread
// only (it reads live transforms). Every name match is exact.
#include <string>
#include <vector>
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"

class Avatar;
namespace Tovix { class GameObject; }
class Transform;

struct SkeletonBoneLimit
{
    Vector3f m_Min = Vector3f(0, 0, 0); // degrees per axis
    Vector3f m_Max = Vector3f(0, 0, 0);
    Vector3f m_Value = Vector3f(0, 0, 0);
    float m_Length = 0;
    bool m_Modified = false;
};

struct HumanBone
{
    HumanBone() = default;
    explicit HumanBone(const std::string& humanName) : m_HumanName(humanName) {}

    std::string m_BoneName;  // the transform's name
    std::string m_HumanName; // one of the 54 human bone names
    SkeletonBoneLimit m_Limit;
};

struct SkeletonBone
{
    std::string m_Name;
    Vector3f m_Position = Vector3f(0, 0, 0);
    Quaternionf m_Rotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_Scale = Vector3f(1, 1, 1);
    bool m_TransformModified = false;
};

struct HumanDescription
{
    std::vector<HumanBone> m_Human;
    std::vector<SkeletonBone> m_Skeleton; // the reference pose by transform name
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    std::string m_RootMotionBoneName;
};

enum AvatarType
{
    kGenericAvatar = 2,
    kHumanoidAvatar = 3
};

class AvatarBuilder
{
public:
    struct Options
    {
        AvatarType m_AvatarType = kGenericAvatar;
        bool m_ReadTransform = false;    // start the rig pose from the transforms' local values
        bool m_SkeletonBonesOnly = false; // keep only transforms named in m_Skeleton
    };

    struct NamedTransform
    {
        std::string m_Name;
        std::string m_Path; // from the topmost ancestor (empty for it)
        Transform* m_Transform;
    };
    typedef std::vector<NamedTransform> NamedTransforms;
    typedef std::vector<std::string> Names;

    // An empty message on success; otherwise "AvatarBuilder '<root>': <reason>"
    // and the avatar is unchanged.
    static std::string BuildAvatar(Avatar& avatar, Tovix::GameObject& root, const HumanDescription& description,
                                   const Options& options);
    static std::string GenerateAvatarMap(Tovix::GameObject& root, NamedTransforms& transforms,
                                         const HumanDescription& description, AvatarType type,
                                         bool skeletonBonesOnly);
    static bool IsValidHumanDescription(const HumanDescription& description, std::string& message);
    static bool IsValidHuman(const HumanDescription& description, const NamedTransforms& transforms,
                             std::string& message);

    // Depth first, a transform before its children, appended when `names` is
    // empty or holds its name.
    static void GetAllChildren(Transform& transform, NamedTransforms& transforms, const Names& names);
    static Transform* GetHipsNode(const HumanDescription& description, const NamedTransforms& transforms);
    static Transform* GetRootMotionNode(const HumanDescription& description, const NamedTransforms& transforms);
    static Transform* GetTransform(int humanBone, const HumanDescription& description,
                                   const NamedTransforms& transforms, const Names& boneNames);
    // The ancestors outermost first (and the transform with includeSelf).
    static void GetAllParent(Transform& transform, NamedTransforms& transforms, const Names& names, bool includeSelf);
    // Erases leaves that map no human bone; true when any went.
    static bool RemoveAllNoneHumanLeaf(NamedTransforms& transforms, const HumanDescription& description);
    // Compares the human's stored reference positions with the transforms'
    // present ones; appends "'<name>' : position error = <e> mm\n" per node
    // more than 1 mm off.
    static bool TPoseMatch(const kinemar::animation::AvatarConstant& constant, const NamedTransforms& transforms,
                           std::string& report);
    static void ReadFromLocalTransformToSkeletonPose(kinemar::skeleton::SkeletonPose& pose,
                                                     const NamedTransforms& transforms);
};
