/*
 * Builds a T-posed humanoid hierarchy from a table of global positions, makes humanoid or generic
 * avatars of it through AvatarBuilder, and carries avatars to bytes and back. The scene objects
 * and the HumanDescription of a rig are filled from the same rows in one loop, so names and local
 * positions agree between them. The fixture starts the scene before a test makes rigs and keeps
 * them until teardown. Bytes must be read with the swap flag they were written with, or with the
 * type tree that describes them.
 */
#include "Runtime/Animation/Tests/AvatarTestSupport.h"

#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <gtest/gtest.h>

namespace AvatarTest
{
namespace
{
// One transform: its name, its parent's name, its global T-pose position.
struct Row
{
    std::string name, parent;
    float x, y, z;
};

// Gives 24 body rows, plus 30 finger rows on request. Each parent stands before its children,
// because MakeHumanoidRig looks the parent up while it walks the rows once.
std::vector<Row> Rows(bool fingers)
{
    std::vector<Row> rows = {
        {"Hips", "Rig", 0, 1.0f, 0},
        {"LeftUpperLeg", "Hips", -0.1f, 0.95f, 0},       {"RightUpperLeg", "Hips", 0.1f, 0.95f, 0},
        {"LeftLowerLeg", "LeftUpperLeg", -0.1f, 0.52f, 0.02f}, {"RightLowerLeg", "RightUpperLeg", 0.1f, 0.52f, 0.02f},
        {"LeftFoot", "LeftLowerLeg", -0.1f, 0.09f, 0},   {"RightFoot", "RightLowerLeg", 0.1f, 0.09f, 0},
        {"Spine", "Hips", 0, 1.08f, 0},                  {"Chest", "Spine", 0, 1.25f, 0},
        {"Neck", "Chest", 0, 1.48f, 0},                  {"Head", "Neck", 0, 1.58f, 0},
        {"LeftShoulder", "Chest", -0.04f, 1.44f, 0},     {"RightShoulder", "Chest", 0.04f, 1.44f, 0},
        {"LeftUpperArm", "LeftShoulder", -0.17f, 1.44f, 0}, {"RightUpperArm", "RightShoulder", 0.17f, 1.44f, 0},
        {"LeftLowerArm", "LeftUpperArm", -0.44f, 1.44f, -0.02f}, {"RightLowerArm", "RightUpperArm", 0.44f, 1.44f, -0.02f},
        {"LeftHand", "LeftLowerArm", -0.70f, 1.44f, 0},  {"RightHand", "RightLowerArm", 0.70f, 1.44f, 0},
        {"LeftToes", "LeftFoot", -0.1f, 0.02f, 0.13f},   {"RightToes", "RightFoot", 0.1f, 0.02f, 0.13f},
        {"LeftEye", "Head", -0.03f, 1.66f, 0.08f},       {"RightEye", "Head", 0.03f, 1.66f, 0.08f},
        {"Jaw", "Head", 0, 1.6f, 0.05f},
    };
    if (!fingers)
        return rows;
    const float fingerZ[5] = {0.05f, 0.03f, 0.01f, -0.01f, -0.03f};
    for (int side = 0; side < 2; ++side)
    {
        // Mirrors x only, so both hands share heights and depths and the left side lies at
        // negative x.
        const float s = side == 0 ? -1.0f : 1.0f;
        for (int f = 0; f < 5; ++f)
            for (int p = 0; p < 3; ++p)
            {
                const bool thumb = f == 0;
                // Joints are numbered along each finger in turn. Finger 1 has bones 3, 4 and 5:
                // bone 3 hangs on the hand, bone 5 on bone 4.
                const int bone = 3 * f + p;
                // The thumb starts nearer the wrist and then drops and moves forward with each
                // joint. Its last joint is at 0.78 + 0.07 - 0.05 = 0.80 along the arm, at height
                // 1.404 and depth 0.10.
                const float along = 0.78f + 0.035f * float(p) - (thumb ? 0.05f : 0.0f);
                rows.push_back({HumanTrait::GetFingerName(bone, side == 0),
                                p == 0 ? (side == 0 ? "LeftHand" : "RightHand") : HumanTrait::GetFingerName(bone - 1, side == 0),
                                s * along, 1.44f - (thumb ? 0.012f * float(p + 1) : 0.0f),
                                fingerZ[f] + (thumb ? 0.025f * float(p) : 0.0f)});
            }
    }
    return rows;
}
} // namespace

// An unknown name throws from at() instead of adding a null entry, so a mistyped bone name ends
// the test at once.
Transform& HumanoidRig::Get(const std::string& name) const
{
    return bones.at(name)->GetTransform();
}

HumanoidRig MakeHumanoidRig(bool fingers)
{
    HumanoidRig rig;
    rig.root = &NewGameObject("Rig", nullptr, true);
    rig.bones["Rig"] = rig.root;
    // Rows hold global positions while transforms want local ones. No rotation or scale is set on
    // the way, so subtracting the parent's position is enough: LeftUpperLeg becomes (-0.1, -0.05,
    // 0) under Hips.
    std::map<std::string, Vector3f> global{{"Rig", Vector3f(0, 0, 0)}};
    SkeletonBone rootBone;
    rootBone.m_Name = "Rig";
    // The root is a skeleton entry but not a human bone. The builder refuses a humanoid whose
    // hips' parent is absent from m_Skeleton.
    rig.description.m_Skeleton.push_back(rootBone);
    for (const Row& row : Rows(fingers))
    {
        // All three arguments: the binding tests declare a two-argument helper of this name.
        Tovix::GameObject& go = NewGameObject(row.name.c_str(), &rig.Get(row.parent), false);
        const Vector3f position(row.x, row.y, row.z);
        const Vector3f local = position - global.at(row.parent);
        go.GetTransform().SetLocalPosition(local);
        // Both maps must be filled before the next row, which may name this transform as its
        // parent.
        global[row.name] = position;
        rig.bones[row.name] = &go;
        HumanBone bone(row.name);
        bone.m_BoneName = row.name;
        rig.description.m_Human.push_back(bone);
        SkeletonBone skeletonBone;
        skeletonBone.m_Name = row.name;
        skeletonBone.m_Position = local;
        rig.description.m_Skeleton.push_back(skeletonBone);
    }
    return rig;
}

// The caller gets a reference and does not delete the avatar; under AvatarFixture it goes with the
// other objects in TearDown.
Avatar& NewAvatar(const char* name)
{
    Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
    avatar->Reset();
    avatar->SetName(name);
    return *avatar;
}

// Returns the builder's message, which is empty when the build succeeded.
std::string BuildHumanoid(Avatar& avatar, const HumanoidRig& rig)
{
    AvatarBuilder::Options options;
    options.m_AvatarType = kHumanoidAvatar;
    options.m_SkeletonBonesOnly = true;
    return AvatarBuilder::BuildAvatar(avatar, *rig.root, rig.description, options);
}

void AvatarFixture::SetUp()
{
    StartSceneForTests();
}

void AvatarFixture::TearDown()
{
    // Destruction goes down from the root, so a test that detaches a transform has to attach it
    // again before it ends.
    for (HumanoidRig& rig : m_Rigs)
        DestroyHierarchy(*rig.root);
    m_Rigs.clear();
    DestroyAllObjectsForTests();
}

HumanoidRig& AvatarFixture::Rig(bool fingers)
{
    m_Rigs.push_back(MakeHumanoidRig(fingers));
    return m_Rigs.back();
}

Avatar& AvatarFixture::Humanoid(bool fingers)
{
    Avatar& avatar = NewAvatar();
    // A failed build is recorded but does not stop the test, since a fatal gtest assertion needs a
    // function returning void. The avatar returned then has no constant.
    EXPECT_EQ(BuildHumanoid(avatar, Rig(fingers)), "");
    return avatar;
}

Avatar& AvatarFixture::Generic(const char* rootMotion)
{
    HumanoidRig& rig = Rig(false);
    // The name has to be in the description before the build, which is where the root motion
    // transform is looked up.
    rig.description.m_RootMotionBoneName = rootMotion;
    Avatar& avatar = NewAvatar();
    EXPECT_EQ(AvatarBuilder::BuildAvatar(avatar, *rig.root, rig.description, AvatarBuilder::Options()), "");
    return avatar;
}

Bytes WriteAvatar(Avatar& avatar, bool swap)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    if (swap)
    {
        StreamedBinaryWrite<true> writer;
        writer.Init(kSwapEndianess).InitWrite(sink);
        avatar.Transfer(writer);
        // The writer is completed before the bytes are returned, and a failure to complete shows
        // up as a test failure here.
        EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    }
    else
    {
        StreamedBinaryWrite<false> writer;
        writer.Init(0).InitWrite(sink);
        avatar.VirtualRedirectTransfer(writer);
        EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    }
    return bytes;
}

// The range given to the reader is the whole buffer, from 0 to its size. The source only refers to
// the bytes, so they must outlive the call.
void ReadAvatar(Avatar& avatar, const Bytes& bytes, bool swap)
{
    MemoryCacheReader source(bytes);
    if (swap)
    {
        StreamedBinaryRead<true> reader;
        reader.Init(kSwapEndianess).InitRead(source, 0, bytes.size());
        avatar.VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }
    else
    {
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, bytes.size());
        avatar.VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }
}

// The proxy walks the avatar's fields to describe them in the tree; the result can serve as the
// stored tree of SafeReadAvatar.
TypeTree AvatarTypeTree(Avatar& avatar)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &avatar, sizeof(Avatar));
    avatar.VirtualRedirectTransfer(proxy);
    return tree;
}

// The tree must describe the bytes as they were written, since the reader finds the fields through
// it and not through the avatar's present layout.
void SafeReadAvatar(Avatar& avatar, const TypeTree& stored, const Bytes& bytes)
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(stored, 0, bytes.size(), 0).InitRead(source, 0, bytes.size());
    avatar.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}
} // namespace AvatarTest
