#pragma once
// The animation module's entry: its class registration and its internal
// calls, handed to the module registry.
#include "Runtime/Modules/ModuleRegistration.h"

void RegisterAnimationClasses();
void RegisterAnimationICallModule();

// The groups of internal calls, in registration order. The legacy
// animation's group is ExportAnimations; the animator utility's group holds
// the transform hierarchy's optimisation calls.
void ExportRuntimeAnimatorControllerBindings();
void ExportAnimatorBindings();
void ExportAnimatorUtilityBindings();
void ExportAnimations();
void ExportAvatarBuilderBindings();
void ExportAvatar();
void ExportAnimatorOverrideControllerBindings();
