#include "Runtime/Export/RegisterAllInternalCalls.h"

void ExportTovixEngineLight()
{
}
