// The drawing area of the graphics binding file: material property blocks,
// direct drawing, GL immediate mode and static batching.
#include "Runtime/Export/Bindings/DrawingGraphicsBindings.h"
#include "Runtime/Export/Bindings/GraphicsBindingAreas.h"

void ExportDrawingGraphicsBindings()
{
    ResetScriptMatrixStacks();
    RegisterMaterialPropertyBlockCalls();
    RegisterGraphicsCalls();
    RegisterGLCalls();
    RegisterStaticBatchingUtilityCalls();
}
