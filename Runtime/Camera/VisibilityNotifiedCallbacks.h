#pragma once
// The moment after a camera's culling has told its renderers that they became
// visible and before anything of that camera reads Transforms: modules whose
// objects react to visibility (an Animator catching up on the pose it skipped
// while culled) do that work here instead of inside the renderers' events,
// where the scene is half told. Main thread; registered at class
// initialisation, unregistered at clean-up. At most eight callbacks.
typedef void VisibilityNotifiedCallback();

void RegisterVisibilityNotifiedCallback(VisibilityNotifiedCallback* callback);
void UnregisterVisibilityNotifiedCallback(VisibilityNotifiedCallback* callback);
// Calls every registered callback in registration order.
void InvokeVisibilityNotifiedCallbacks();
