#pragma once
// The asset base of everything an Animator runs: a controller blob, the clips
// it plays, their animation set bindings and the texts behind its keys. It
// keeps the objects that use it (Animators, override controllers) and its
// links to the clips it plays, and forwards clip changes to its users.
// Main thread only.
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Misc/MiscCore/UserList.h"

class AnimationClip;
struct MessageIdentifier;

namespace kinemar { namespace animation { struct ControllerConstant; } }

class RuntimeAnimatorController : public NamedObject
{
    REGISTER_DERIVED_ABSTRACT_CLASS(RuntimeAnimatorController, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef TovixEngine::Animation::AnimationClipVector AnimationClipVector;

    static void CleanupClass() {}

    virtual const kinemar::animation::ControllerConstant* GetAsset() = 0;
    virtual TovixEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() = 0;
    virtual AnimationClipVector GetAnimationClips() const = 0;
    virtual std::string StringFromID(std::uint32_t id) const = 0;
    // Links the clip links to every clip of GetAnimationClipsToRegister.
    virtual void RegisterAnimationClips();
    virtual AnimationClipVector GetAnimationClipsToRegister() const = 0;

    void NotifyObjectUsers(const MessageIdentifier& message) { m_ObjectUsers.SendMessage(message); }
    UserList& GetObjectUsers() { return m_ObjectUsers; }
    const UserList& GetAnimationClipLinks() const { return m_AnimationClipLinks; }

private:
    UserList m_ObjectUsers;
    UserList m_AnimationClipLinks;
};

DECLARE_REGISTER_CLASS_HOOK(RuntimeAnimatorController);
