/*
 * Hands two functions to the module registry, one that registers the animation classes and one
 * that exports the groups of internal calls; neither is called directly here.
 */
#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/BaseClasses/ClassIDTable.h"

void RegisterAnimationClasses()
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
    RegisterModuleFunctions(&RegisterAnimationClasses, &RegisterAnimationICallModule);
}

// Passes the same pair of functions as RegisterModule_Animation; the two must be changed together.
void CleanupModule_Animation()
{
    UnregisterModuleFunctions(&RegisterAnimationClasses, &RegisterAnimationICallModule);
}
