/*
 * Supplies a fixed table of bones in a T-pose and makes three things around it: a posed rig, an
 * avatar and a walk clip. Posing and avatar building take their local positions from the same
 * table, so the live transforms and the avatar's skeleton description agree. The rig has to be
 * posed before the avatar is built, because the avatar builder is also given the live root object.
 * The walk clip does not use the table; its motion comes from the muscle clip fixture.
 */
#include "Tools/AnimatorContent/HumanoidMaker.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/AnimatorContent/ClipPayloadSize.h"
#include "Tools/MuscleClipFixture/MuscleClipFixture.h"

namespace AnimatorContent
{
namespace
{
// The hierarchy's transforms in the order the builder finds them; each
// row's parent comes before it.
const std::vector<HumanoidBoneRow> kRows = {
    {"Hips", -1, Vector3f(0, 1.0f, 0)},
    {"LeftUpperLeg", 0, Vector3f(-0.1f, 0.95f, 0)},
    {"RightUpperLeg", 0, Vector3f(0.1f, 0.95f, 0)},
    {"LeftLowerLeg", 1, Vector3f(-0.1f, 0.52f, 0.02f)},
    {"RightLowerLeg", 2, Vector3f(0.1f, 0.52f, 0.02f)},
    {"LeftFoot", 3, Vector3f(-0.1f, 0.09f, 0)},
    {"RightFoot", 4, Vector3f(0.1f, 0.09f, 0)},
    {"Spine", 0, Vector3f(0, 1.08f, 0)},
    {"Chest", 7, Vector3f(0, 1.25f, 0)},
    {"Neck", 8, Vector3f(0, 1.48f, 0)},
    {"Head", 9, Vector3f(0, 1.58f, 0)},
    {"LeftShoulder", 8, Vector3f(-0.04f, 1.44f, 0)},
    {"RightShoulder", 8, Vector3f(0.04f, 1.44f, 0)},
    {"LeftUpperArm", 11, Vector3f(-0.17f, 1.44f, 0)},
    {"RightUpperArm", 12, Vector3f(0.17f, 1.44f, 0)},
    {"LeftLowerArm", 13, Vector3f(-0.44f, 1.44f, -0.02f)},
    {"RightLowerArm", 14, Vector3f(0.44f, 1.44f, -0.02f)},
    {"LeftHand", 15, Vector3f(-0.70f, 1.44f, 0)},
    {"RightHand", 16, Vector3f(0.70f, 1.44f, 0)},
    {"LeftToes", 5, Vector3f(-0.1f, 0.02f, 0.13f)},
    {"RightToes", 6, Vector3f(0.1f, 0.02f, 0.13f)},
    {"LeftEye", 10, Vector3f(-0.03f, 1.66f, 0.08f)},
    {"RightEye", 10, Vector3f(0.03f, 1.66f, 0.08f)},
    {"Jaw", 10, Vector3f(0, 1.6f, 0.05f)},
};

// Plain subtraction is enough because no bone is turned in the T-pose, so parent axes and root
// axes coincide. LeftLowerLeg, for example, is (-0.1, 0.52, 0.02) - (-0.1, 0.95, 0) = (0, -0.43,
// 0.02) below LeftUpperLeg. The hips have parent -1 and keep their position relative to the root.
Vector3f LocalPosition(size_t row)
{
    const HumanoidBoneRow& bone = kRows[row];
    return bone.parent < 0 ? bone.position : bone.position - kRows[size_t(bone.parent)].position;
}
} // namespace

const std::vector<HumanoidBoneRow>& HumanoidRigRows()
{
    return kRows;
}

// Expects one object for each row, in table order and without the rig's root. A wrong count
// returns false before anything is moved; a null or misnamed object returns false at its row, with
// the rows before it already posed.
bool PoseHumanoidRig(const std::vector<Tovix::GameObject*>& bones)
{
    if (bones.size() != kRows.size())
        return false;
    for (size_t i = 0; i < kRows.size(); ++i)
    {
        if (bones[i] == nullptr || std::string(bones[i]->GetName()) != kRows[i].name)
            return false;
        bones[i]->GetTransform().SetLocalPosition(LocalPosition(i));
        bones[i]->GetTransform().SetLocalRotation(Quaternionf(0, 0, 0, 1));
    }
    return true;
}

Avatar* MakeHumanoidAvatar(Tovix::GameObject& root, const char* name)
{
    // Every row maps its own bone; the skeleton is the root and the rows in
    // their reference (T-) pose.
    HumanDescription description;
    // The root leads the skeleton list under its live name, with the other fields left at their
    // defaults. It gets no human bone, since it only carries the hips.
    SkeletonBone rootBone;
    rootBone.m_Name = root.GetName();
    description.m_Skeleton.push_back(rootBone);
    for (size_t i = 0; i < kRows.size(); ++i)
    {
        // The human bone and the transform mapped to it share one name, so a renamed row changes
        // both sides of the mapping as well as the name PoseHumanoidRig checks.
        HumanBone bone(kRows[i].name);
        bone.m_BoneName = kRows[i].name;
        description.m_Human.push_back(bone);
        SkeletonBone skeletonBone;
        skeletonBone.m_Name = kRows[i].name;
        skeletonBone.m_Position = LocalPosition(i);
        description.m_Skeleton.push_back(skeletonBone);
    }

    Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
    if (avatar == nullptr)
        return nullptr;
    avatar->Reset();
    avatar->SetName(name);
    AvatarBuilder::Options options;
    options.m_AvatarType = kHumanoidAvatar;
    options.m_SkeletonBonesOnly = true; // the rig's cubes are no bones
    const std::string error = AvatarBuilder::BuildAvatar(*avatar, root, description, options);
    // An empty string from the builder means success. On any other result the half-made avatar is
    // destroyed after its message is logged, so the caller never receives an unusable one.
    if (!error.empty())
    {
        ErrorString(("The humanoid's avatar was not built: " + error).c_str());
        DestroySingleObject(avatar);
        return nullptr;
    }
    return avatar;
}

// Follows the same steps as the generic clip: produce, reset, build into the clip's own allocator,
// measure, attach, then awaken. The length is given twice, as the length of the generated motion
// and as the stop time in the settings, and the two must match for the loop to cover the whole
// walk.
AnimationClip* MakeHumanoidWalkClip(const char* name, float length, float speed)
{
    MuscleClipFixture::Options options;
    options.length = length;
    options.speed = speed;
    options.settings.m_StopTime = length;
    options.settings.m_LoopTime = true;
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->Reset();
    clip->SetName(name);
    clip->SetAnimationType(AnimationClip::kHumanoid);
    kinemar::animation::ClipMuscleConstant* constant = MuscleClipFixture::BuildHumanoidClip(
        MuscleClipFixture::kWalk, options, clip->GetClipAllocator(), clip->GetBindingConstant());
    const std::uint32_t stored = constant != nullptr ? StoredBytes(clip->GetClipAllocator(), constant) : 0;
    // Zero covers both a fixture that built nothing and a payload that could not be serialised;
    // either way the clip is destroyed here.
    if (stored == 0)
    {
        DestroySingleObject(clip);
        return nullptr;
    }
    clip->SetMuscleClip(constant, stored);
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return clip;
}
} // namespace AnimatorContent
