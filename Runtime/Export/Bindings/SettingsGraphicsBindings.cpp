/*
 * Registers the settings area's script calls by running its four per-file registration functions
 * in order.
 */
#include "Runtime/Export/Bindings/GraphicsBindingAreas.h"
#include "Runtime/Export/Bindings/SettingsGraphicsBindingsParts.h"

void ExportSettingsGraphicsBindings()
{
    RegisterQualityAndRenderSettingsBindings();
    RegisterScreenBindings();
    RegisterFlareProjectorSkyboxBindings();
    RegisterLightingAndGeometryBindings();
}
