#include "Runtime/Export/Bindings/GraphicsBindingAreas.h"

void ExportDrawingGraphicsBindings()
{
}
