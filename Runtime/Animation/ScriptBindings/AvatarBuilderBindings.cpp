// Internal calls of the managed AvatarBuilder: a new Avatar built from a
// game object's hierarchy, humanoid from a script's HumanDescription or
// generic with an optional root-motion transform. A failed build logs the
// builder's message and still gives the (invalid) Avatar.
//
// The GameObject is resolved, and may raise, before anything that owns
// memory exists: a raise would skip its destructor.
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/AvatarScriptRecords.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace
{
typedef ReadOnlyScriptingObjectOfType<Tovix::GameObject> GameObjectArg;

MonoObject* BuildAndWrap(Tovix::GameObject& go, const HumanDescription& description,
                         const AvatarBuilder::Options& options)
{
    Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
    avatar->Reset();
    const std::string message = AvatarBuilder::BuildAvatar(*avatar, go, description, options);
    if (!message.empty())
        ErrorString(message.c_str());
    avatar->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return Scripting::ScriptingWrapperFor(avatar);
}

MonoObject* AvatarBuilder_CUSTOM_INTERNAL_CALL_BuildHumanAvatar(GameObjectArg go,
                                                                const MonoHumanDescription& monoDescription)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_BuildHumanAvatar");
    if (!AvatarScriptRecordsMatch())
    {
        ErrorString("AvatarBuilder.BuildHumanAvatar: the managed HumanDescription does not match the engine's");
        return nullptr;
    }
    Tovix::GameObject& root = GetRefOrRaise(go);
    HumanDescription description;
    HumanDescriptionFromMono(monoDescription, description);
    AvatarBuilder::Options options;
    options.m_AvatarType = kHumanoidAvatar;
    options.m_ReadTransform = false;
    options.m_SkeletonBonesOnly = true;
    return BuildAndWrap(root, description, options);
}

MonoObject* AvatarBuilder_CUSTOM_BuildGenericAvatar(GameObjectArg go, ICallString rootMotionTransformName)
{
    TOVIX_BINDING_MAIN_THREAD("BuildGenericAvatar");
    Tovix::GameObject& root = GetRefOrRaise(go);
    HumanDescription description;
    if (!rootMotionTransformName.IsNull())
        description.m_RootMotionBoneName = rootMotionTransformName.AsUTF8();
    AvatarBuilder::Options options;
    options.m_AvatarType = kGenericAvatar;
    return BuildAndWrap(root, description, options);
}

#define TOVIX_AVATAR_BUILDER_ICALLS(X)                                                                    \
    X("TovixEngine.AvatarBuilder::INTERNAL_CALL_BuildHumanAvatar",                                      \
      AvatarBuilder_CUSTOM_INTERNAL_CALL_BuildHumanAvatar)                                              \
    X("TovixEngine.AvatarBuilder::BuildGenericAvatar", AvatarBuilder_CUSTOM_BuildGenericAvatar)

TOVIX_ICALL_TABLES(AvatarBuilderBindings, TOVIX_AVATAR_BUILDER_ICALLS)
} // namespace

void ExportAvatarBuilderBindings()
{
    RegisterAvatarBuilderBindingsTable();
    // The records the builder reads are checked once the engine assembly is
    // loaded, so a mismatch shows at start-up, not at the first build.
    GlobalCallbacks::Get().scriptDomainReloaded.Unregister(&RecheckAvatarScriptRecords);
    GlobalCallbacks::Get().scriptDomainReloaded.Register(&RecheckAvatarScriptRecords);
}
