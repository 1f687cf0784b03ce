#include "Runtime/Export/RegisterAllInternalCalls.h"

void ExportLightProbeBindings()
{
}
