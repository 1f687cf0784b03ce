#include "Runtime/Export/RegisterAllInternalCalls.h"

void ExportShaderBindings()
{
}
