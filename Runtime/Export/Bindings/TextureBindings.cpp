// The internal calls of the texture classes, one file per class group; the
// groups register in a fixed order.
#include "Runtime/Export/Bindings/TextureBindingsSupport.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"

void ExportTextureBindings()
{
    RegisterTextureClassBindings();
    RegisterTexture2DBindings();
    RegisterCubemapBindings();
    RegisterVolumeAndSparseTextureBindings();
    RegisterRenderTextureBindings();
}
