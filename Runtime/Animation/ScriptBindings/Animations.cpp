#include "Runtime/Animation/AnimationModule.h"

// The internal calls of the legacy animation classes; none are registered yet.
void ExportAnimations() {}
