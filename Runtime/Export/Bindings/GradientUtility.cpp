// The gradient utility binding file has no calls of its own: the gradient's
// calls register from GradientBindings, and this entry is not in the start-up
// table.
#include "Runtime/Export/RegisterAllInternalCalls.h"

void ExportGradientUtility()
{
}
