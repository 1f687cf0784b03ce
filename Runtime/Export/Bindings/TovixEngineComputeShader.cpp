#include "Runtime/Export/RegisterAllInternalCalls.h"

void ExportTovixEngineComputeShader()
{
}
