// Internal calls of TovixEngine.StaticBatchingUtility: the two steps that
// build a static batch's combined mesh, vertices first, then one sub-mesh
// per source with its indices. Sources name their meshes by instance ID; an
// ID that names no mesh (another kind of object among them) counts as no
// mesh, and the combiner skips it.
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/DrawingGraphicsBindings.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

#include <string>

namespace
{
// The managed elements, 4-byte fields without gaps.
struct MonoMeshInstance
{
    // Offsets follow from the 4-byte fields: the ID at 0, the 16 matrix floats at 4, the 4 tiling
    // floats at 68.
    int meshInstanceID;
    float transform[16];
    float lightmapTilingOffset[4];
};
// 4 + 64 + 16 = 84 bytes. Elements are read in place from the managed array with this size as the
// stride, so a field added on one side only would shift every element after the first.
static_assert(sizeof(MonoMeshInstance) == 84, "the managed element");

struct MonoSubMeshInstance
{
    int meshInstanceID;
    // Stands at offset 4, directly after the mesh ID.
    int vertexOffset;
    // Keeps its place although unused: without it subMeshIndex would be read from offset 8 instead
    // of 12.
    int gameObjectInstanceID; // not read
    int subMeshIndex;
    float transform[16];
};
// Four ints and 16 floats: 16 + 64 = 80 bytes.
static_assert(sizeof(MonoSubMeshInstance) == 80, "the managed element");

// Turns an ID into a mesh pointer or null. The cast is unchecked and relies on the lookup having
// filtered by the Mesh class.
Mesh* MeshOfInstanceID(int instanceID)
{
    // Zero is answered without a lookup.
    if (instanceID == 0)
        return nullptr;
    return static_cast<Mesh*>(scripting_detail::ResolveInstanceIDOfClass(instanceID, ClassID(Mesh)));
}

// The reference points into the managed array itself, so callers copy the fields out at once and
// keep no reference past the loop step.
template<class Element>
const Element& ElementAt(MonoArray* array, uintptr_t index)
{
    return *static_cast<const Element*>(scripting_array_element_ptr(array, int(index), sizeof(Element)));
}

MonoObject* StaticBatchingUtility_CUSTOM_InternalCombineVertices(MonoArray* meshes, ICallString meshName)
{
    TOVIX_BINDING_MAIN_THREAD("InternalCombineVertices");
    const uintptr_t count = scripting_array_length_safe(meshes);
    // Sized up front, one source per element and in the same order; an element without a mesh
    // still takes its slot.
    CombineInstances sources(count);
    for (uintptr_t i = 0; i < count; ++i)
    {
        const MonoMeshInstance& element = ElementAt<MonoMeshInstance>(meshes, i);
        CombineInstance& source = sources[i];
        source.mesh = MeshOfInstanceID(element.meshInstanceID);
        source.transform = Matrix4x4f(element.transform);
        source.lightmapTilingOffset = Vector4f(element.lightmapTilingOffset[0], element.lightmapTilingOffset[1],
                                               element.lightmapTilingOffset[2], element.lightmapTilingOffset[3]);
    }
    // Made even for an empty array, so the script gets a mesh object back in that case too.
    Mesh* combined = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    {
        // The block ends the root scope once the mesh is reset and awake, before the name is
        // converted and the combiner runs.
        ObjectAllocationRootScope root(combined);
        combined->Reset();
        combined->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    const std::string name = meshName.AsUTF8();
    // Only vertices and the name are handled here. The script passes the returned mesh to
    // InternalCombineIndices for the sub-meshes.
    CombineMeshVerticesForStaticBatching(sources, name, *combined, true);
    return Scripting::ScriptingWrapperFor(combined);
}

void StaticBatchingUtility_CUSTOM_InternalCombineIndices(MonoArray* submeshes, ScriptingObjectOfType<Mesh> combinedMesh)
{
    TOVIX_BINDING_MAIN_THREAD("InternalCombineIndices");
    // Resolved first: the raise must not skip the records' storage.
    Mesh* combined = combinedMesh.GetPtr();
    if (combined == nullptr)
        Scripting::RaiseNullObject(combinedMesh.GetScriptingObject());
    const uintptr_t count = scripting_array_length_safe(submeshes);
    CombineInstances sources(count);
    for (uintptr_t i = 0; i < count; ++i)
    {
        const MonoSubMeshInstance& element = ElementAt<MonoSubMeshInstance>(submeshes, i);
        CombineInstance& source = sources[i];
        source.mesh = MeshOfInstanceID(element.meshInstanceID);
        // Taken as the script gives it; nothing here compares it with the combined mesh's vertex
        // count.
        source.vertexOffset = element.vertexOffset;
        source.subMeshIndex = element.subMeshIndex;
        // The tiling offset is not set in this step, since these elements carry none.
        source.transform = Matrix4x4f(element.transform);
    }
    CombineMeshIndicesForStaticBatching(sources, *combined, false, true);
    // Both flags are set before AwakeFromLoad, so the awake step already sees a mesh that is not
    // readable and keeps its indices.
    combined->SetIsReadable(false);
    combined->SetKeepIndices(true);
    combined->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// One row per call, pairing the managed name with its function. A new call needs a row here to be
// registered.
#define TOVIX_STATIC_BATCHING_ICALLS(X)                                                                             \
    X("TovixEngine.StaticBatchingUtility::InternalCombineVertices", StaticBatchingUtility_CUSTOM_InternalCombineVertices) \
    X("TovixEngine.StaticBatchingUtility::InternalCombineIndices", StaticBatchingUtility_CUSTOM_InternalCombineIndices)

// Expands the list into the table; the first argument is the stem of the function name called
// below.
TOVIX_ICALL_TABLES(StaticBatchingBindings, TOVIX_STATIC_BATCHING_ICALLS)
} // namespace

void RegisterStaticBatchingUtilityCalls()
{
    RegisterStaticBatchingBindingsTable();
}
