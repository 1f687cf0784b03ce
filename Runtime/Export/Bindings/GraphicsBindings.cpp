// Internal calls of the graphics binding file: the areas register in order.
#include "Runtime/Export/Bindings/GraphicsBindingAreas.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"

void ExportGraphicsBindings()
{
    ExportSettingsGraphicsBindings();
    ExportMeshGraphicsBindings();
    ExportDrawingGraphicsBindings();
    ExportTextMeshGraphicsBindings();
    ExportLegacyParticleGraphicsBindings();
    ExportLineTrailGraphicsBindings();
}
