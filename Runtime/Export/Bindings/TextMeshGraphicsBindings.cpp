#include "Runtime/Export/Bindings/GraphicsBindingAreas.h"

void ExportTextMeshGraphicsBindings()
{
}
