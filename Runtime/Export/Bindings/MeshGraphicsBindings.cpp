#include "Runtime/Export/Bindings/GraphicsBindingAreas.h"

void ExportMeshGraphicsBindings()
{
}
