#include "Runtime/Export/RegisterAllInternalCalls.h"

void ExportGizmoBindings()
{
}
