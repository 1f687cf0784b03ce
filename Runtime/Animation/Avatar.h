#pragma once
// The asset that describes a rig: one relocatable AvatarConstant (the rig
// skeleton with its poses, and for a humanoid the Human with its axes and
// limits) in the avatar's own arena, and the table of strings that turns the
// constant's CRC-32 keys back into transform paths. Animators that use the
// avatar hear "OnDidModifyAvatar" whenever the block changes (loading,
// SetAsset, destruction). Main thread only.
#include <cstdint>
#include <string>
#include "Runtime/Animation/KinemarUtility.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/MiscCore/UserList.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/memory/ChainedAllocator.h"

struct MessageIdentifier;

class Avatar : public NamedObject
{
    REGISTER_DERIVED_CLASS(Avatar, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    void AddObjectUser(UserList& user) { m_UserList.AddUser(user); }
    void AddObjectUser(UserListNode& user) { m_UserList.AddUser(user); }
    void NotifyObjectUsers(const MessageIdentifier& message) { m_UserList.SendMessage(message); }
    const UserList& GetUserList() const { return m_UserList; }

    // Replaces the block by a copy of `constant` (which may be the avatar's
    // own) and the table by a copy of `tos`, then tells the users.
    void SetAsset(const kinemar::animation::AvatarConstant* constant, const TOSVector& tos);
    const kinemar::animation::AvatarConstant* GetAsset() const { return m_Avatar; }
    const TOSVector& GetTOS() const { return m_TOS; }
    std::uint32_t GetAvatarSize() const { return m_AvatarSize; }
    kinemar::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

    bool IsValid() const { return m_Avatar != nullptr; }
    // The human when IsHuman, else null.
    const kinemar::human::Human* GetHuman() const;
    bool IsHuman() const { return m_Avatar != nullptr && m_Avatar->IsHuman(); }
    bool HasRootMotion() const { return m_Avatar != nullptr && m_Avatar->HasRootMotion(); }
    float GetHumanScale() const;
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;

    // Per human bone (0 to 53); the defaults when the bone has no axes.
    float GetAxisLength(int humanBone) const;
    Quaternionf GetPreRotation(int humanBone) const;
    Quaternionf GetPostRotation(int humanBone) const;
    Vector3f GetLimitSign(int humanBone) const;
    // The bone's post frame in global space with its twist about the bone removed.
    Quaternionf GetZYPostQ(int humanBone, const Quaternionf& parentRotation, const Quaternionf& rotation) const;
    // The rotation (in the axes frame) of three normalised muscle values.
    Quaternionf GetZYRoll(int humanBone, const Vector3f& muscles) const;

    // In place, without a message: one of the seven human floats (0 arm twist
    // ... 6 feet spacing), and one axis limit of a muscle in degrees.
    void SetParameter(int index, float value);
    void SetMuscleMinMax(int muscle, float min, float max);

private:
    template<class TransferFunction> void TransferConstant(TransferFunction& transfer);
    // The axes a human bone resolves to, null when it does not.
    math::Axes* ResolveAxes(int humanBone) const;

    kinemar::memory::ChainedAllocator m_Allocator;
    kinemar::animation::AvatarConstant* m_Avatar = nullptr;
    TOSVector m_TOS;
    std::uint32_t m_AvatarSize = 0;
    UserList m_UserList;
};

DECLARE_REGISTER_CLASS_HOOK(Avatar);
