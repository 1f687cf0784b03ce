#include "Runtime/Export/RegisterAllInternalCalls.h"

void ExportLODBindings()
{
}
