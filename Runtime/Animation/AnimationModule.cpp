#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/BaseClasses/ClassIDTable.h"

void RegisterAnimationClasses(ClassRegistrationContext&)
{
    // Each only records its class's callbacks; bases register on demand.
    RegisterClass_Animation();
    RegisterClass_AnimationClip();
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_AnimatorController();
    RegisterClass_Animator();
    RegisterClass_Avatar();
    RegisterClass_Motion();
    RegisterClass_AnimatorOverrideController();
}

void RegisterAnimationICallModule()
{
    ExportRuntimeAnimatorControllerBindings();
    ExportAnimatorBindings();
    ExportAnimatorUtilityBindings();
    ExportAnimations();
    ExportAvatarBuilderBindings();
    ExportAvatar();
    ExportAnimatorOverrideControllerBindings();
}

void RegisterModule_Animation()
{
    ModuleRegistrationInfo info;
    info.registerClassesCallback = &RegisterAnimationClasses;
    info.registerIcallsCallback = &RegisterAnimationICallModule;
    RegisterModuleInfo(info);
}
