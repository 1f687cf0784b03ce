#include "Runtime/Export/RegisterAllInternalCalls.h"

void ExportGradientBindings()
{
}
