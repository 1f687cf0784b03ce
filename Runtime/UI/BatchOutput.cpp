/*
 * Creates, measures and tears down the outputs of a canvas. Teardown keeps the map entries but
 * nulls their mesh, which is what makes EnsureBatchMesh create a new one on the next rebuild.
 */
#include "Runtime/UI/BatchOutput.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

namespace UI
{
// Ties an array to the allocation root that is current when its output is constructed.
static MemLabelId ArrayLabelWithCurrentRoot()
{
    return MemLabelId(kMemDynamicArrayId, get_current_allocation_root_header_internal());
}

BatchOutput::BatchOutput()
    : materials(ArrayLabelWithCurrentRoot()), propertyBlocks(ArrayLabelWithCurrentRoot()),
      nestedCanvasFlags(ArrayLabelWithCurrentRoot())
{
}

AABB BatchOutput::GetMeshBounds() const
{
    if (mesh == nullptr)
        return AABB(Vector3f::zero, Vector3f::zero);
    return mesh->GetBounds();
}

void DestroyBatchOutput(std::map<unsigned, BatchOutput>& outputs)
{
    for (auto& entry : outputs)
    {
        BatchOutput& output = entry.second;
        if (output.mesh != nullptr)
            DestroySingleObject(output.mesh);
        output.mesh = nullptr;
        output.materials.clear_dealloc();
        // Must use the label FillOutputArrays allocated with; null blocks occur for runs without a
        // texture.
        for (MaterialPropertyBlock* block : output.propertyBlocks)
            TOVIX_DELETE(block, kMemRenderer);
        output.propertyBlocks.clear_dealloc();
    }
}
} // namespace UI
