#pragma once
// The errors of the Animator's script-facing operations, logged under the
// Animator's own source name whichever file raises them.
#include "Runtime/Utilities/LogAssert.h"

#define AnimatorErrorString(msg) DebugStringToFile((msg), 0, "Runtime/Animation/Animator", __LINE__, kLogModeError)
