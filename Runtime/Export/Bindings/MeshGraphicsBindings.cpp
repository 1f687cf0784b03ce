/*
 * Registers the mesh area's internal calls, the Mesh table before the Renderer one.
 */
#include "Runtime/Export/Bindings/GraphicsBindingAreas.h"
#include "Runtime/Export/Bindings/MeshGraphicsBindingsCalls.h"

void ExportMeshGraphicsBindings()
{
    RegisterMeshBindingsCalls();
    RegisterRendererBindingsCalls();
}
