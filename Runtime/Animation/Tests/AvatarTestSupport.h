#pragma once
// Avatars for tests: a generated humanoid hierarchy ("Rig" and one transform
// per human bone, named like the bone, in a T-pose facing +z with the left
// side at -x) with the human description that maps it, and the stored bytes
// of an avatar in either byte order or by type tree.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBlob.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

namespace AvatarTest
{
// The stored form of a constant.
inline std::vector<std::uint8_t> BlobOf(const kinemar::animation::AvatarConstant& constant)
{
    std::vector<std::uint8_t> blob;
    WriteAvatarBlob(constant, blob);
    return blob;
}

typedef std::vector<std::uint8_t> Bytes;

struct HumanoidRig
{
    Tovix::GameObject* root = nullptr;
    std::map<std::string, Tovix::GameObject*> bones; // by transform name
    HumanDescription description;                    // every bone mapped, every transform in m_Skeleton
    Transform& Get(const std::string& name) const;
};

// 55 transforms with fingers, 25 without.
HumanoidRig MakeHumanoidRig(bool fingers = true);
Avatar& NewAvatar(const char* name = "Avatar");
// Builds a humanoid avatar from the rig (skeleton bones only, as the script call does).
std::string BuildHumanoid(Avatar& avatar, const HumanoidRig& rig);

// Over the started scene: rigs made here are destroyed with every object at the end.
class AvatarFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    HumanoidRig& Rig(bool fingers = true);
    // A humanoid built from a new rig.
    Avatar& Humanoid(bool fingers = true);
    // A generic avatar of a new rig without fingers, root motion on the named transform.
    Avatar& Generic(const char* rootMotion);

    std::deque<HumanoidRig> m_Rigs; // references stay valid as rigs are added
};

Bytes WriteAvatar(Avatar& avatar, bool swap = false);
void ReadAvatar(Avatar& avatar, const Bytes& bytes, bool swap = false);
TypeTree AvatarTypeTree(Avatar& avatar);
void SafeReadAvatar(Avatar& avatar, const TypeTree& stored, const Bytes& bytes);
} // namespace AvatarTest
