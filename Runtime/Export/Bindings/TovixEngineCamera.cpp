#include "Runtime/Export/RegisterAllInternalCalls.h"

void ExportTovixEngineCamera()
{
}
