#include "Runtime/Export/RegisterAllInternalCalls.h"

void ExportTextureBindings()
{
}
