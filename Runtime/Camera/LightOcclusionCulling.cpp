/*
 * Narrows a camera's list of visible local lights in two passes, each leaving the survivors in the
 * caller's own index array. A box test against the occlusion buffer runs first, so the later test
 * of spheres against the clusters the camera reached has no hidden boxes to look at. Both need the
 * camera's finished occlusion query.
 */
#include "Runtime/Camera/LightOcclusionCulling.h"

#include "External/Umbra/UmbraQuery.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gOcclusionCullLight("OcclusionCullLight", kProfilerRender);
ProfilerInformation gCullLightConnectivity("CullLightConnectivity", kProfilerRender);
} // namespace

void OcclusionCullLocalLights(const SceneCullingParameters& params, const Vector4f* spheres, int sphereCount, IndexList& visible)
{
    const CullingOutput* camera = params.cameraCullingOutput;
    const Umbra::Visibility* visibility = camera != nullptr ? static_cast<const Umbra::Visibility*>(camera->umbraVisibility) : nullptr;
    Umbra::QueryExt* query = static_cast<Umbra::QueryExt*>(params.umbraQuery);
    // A query that could not place the camera reached no room: its empty
    // cluster list would drop every light.
    if (visibility == nullptr || query == nullptr || !visibility->getOutputBuffer()->isReady() || visible.size == 0)
        return;

    {
        ProfilerScope sample(gOcclusionCullLight);
        const Umbra::OcclusionBuffer* buffer = visibility->getOutputBuffer();
        // Survivors are packed in place: kept never passes i, so no unread index is overwritten.
        // Indices 4, 7, 9 with light 7 hidden become 4, 9.
        int kept = 0;
        for (int i = 0; i < visible.size; ++i)
        {
            const int index = visible.indices[i];
            const Vector4f& s = spheres[index];
            const Umbra::Vector3 min = {{s.x - s.w, s.y - s.w, s.z - s.w}};
            const Umbra::Vector3 max = {{s.x + s.w, s.y + s.w, s.z + s.w}};
            if (buffer->testAABBVisibility(min, max, 0) != 0)
                visible.indices[kept++] = index;
        }
        visible.size = kept;
    }

    ProfilerScope sample(gCullLightConnectivity);
    // The indices refer to the full sphere array, so all spheres are converted, not just the
    // visible ones.
    Umbra::Vector4* kitSpheres =
        sphereCount == 0 ? nullptr : static_cast<Umbra::Vector4*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, size_t(sphereCount) * sizeof(Umbra::Vector4), 16));
    for (int i = 0; i < sphereCount; ++i)
        kitSpheres[i] = Umbra::Vector4{{spheres[i].x, spheres[i].y, spheres[i].z, spheres[i].w}};
    // The kit's list works on the caller's array as input and output, so just the new size is
    // copied back.
    Umbra::IndexList list(visible.indices, visible.reservedSize, visible.size);
    query->queryLocalLights(list, 0, kitSpheres, sphereCount, *visibility->getOutputClusters(), list);
    visible.size = list.getSize();
    TOVIX_FREE(kMemTempAlloc, kitSpheres);
}
