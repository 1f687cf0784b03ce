// Scene culling through the occlusion kit: the camera's view through the
// level's portals, and a directional light's shadow casters.
#include "External/Umbra/UmbraQuery.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
Umbra::Vector3 ToKit(const Vector3f& v)
{
    return Umbra::Vector3{{v.x, v.y, v.z}};
}

// The first six planes travel inside the world-to-clip matrix, so just those from index 6 on are
// passed as user clip planes. With planeCount 8, count is 2 and planes 6 and 7 are copied; with 6
// or fewer none are set.
Umbra::CameraTransform MakeCameraTransform(const SceneCullingParameters& params)
{
    Umbra::CameraTransform camera;
    if (params.planeCount >= 7)
    {
        Umbra::Vector4 planes[Umbra::kMaxUserClipPlanes];
        // Clamped twice: to the size of the parameters' plane array before reading, then to the
        // size of the local array before writing.
        const int count = std::min(params.planeCount, int(kMaxCullingPlanes)) - 6;
        const int kept = std::min(count, int(Umbra::kMaxUserClipPlanes));
        for (int i = 0; i < kept; ++i)
        {
            const Plane& plane = params.planes[6 + i];
            planes[i] = Umbra::Vector4{{plane.normal.x, plane.normal.y, plane.normal.z, plane.distance}};
        }
        camera.setUserClipPlanes(planes, kept);
    }
    Umbra::Matrix4x4 worldToClip;
    // A raw byte copy sized by the destination, so elements keep their storage order and nothing
    // is transposed.
    std::memcpy(worldToClip.m, params.worldToClip.GetPtr(), sizeof(worldToClip.m));
    camera.set(worldToClip, ToKit(params.cameraPosition), 0, 0);
    return camera;
}

// The flags are cleared in the caller's own parameters, so they stay cleared after this cull. The
// plain cull sets the size of every list afresh, so nothing of a failed query's result remains.
void FallBackToPlainCull(SceneCullingParameters& params, CullingOutput& output)
{
    params.useOcclusionCulling = false;
    params.useShadowCasterOcclusion = false;
    CullSceneWithoutUmbra(params, output);
}

// Keeps the casters inside the light's caster volume that pass the node test.
int KeepCasters(const RendererCullData& list, int* indices, int count, const SceneCullingParameters& params)
{
    // kept never passes i, so writing in place can't overwrite an index that is still to be read.
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const int index = indices[i];
        // The range test must come before the box is read, because the index comes from the kit's
        // result.
        if (index >= 0 && size_t(index) < list.count && IntersectAABBPlaneBounds(list.bounds[index], params.planes, params.planeCount))
            indices[kept++] = index;
    }
    return kept == 0 ? 0 : CompactVisibleNodes(list, indices, kept, params);
}
} // namespace

// Static objects come from the portal query itself; the other lists are then tested box by box
// against the occlusion buffer that query filled. The query must therefore succeed before either
// result is read.
void CullSceneWithUmbra(SceneCullingParameters& params, CullingOutput& output)
{
    Umbra::QueryExt* query = static_cast<Umbra::QueryExt*>(params.umbraQuery);
    Umbra::Visibility* visibility = static_cast<Umbra::Visibility*>(output.umbraVisibility);
    // Without the kit's objects of this cull there is nothing to query with.
    if (query == nullptr || visibility == nullptr)
    {
        FallBackToPlainCull(params, output);
        return;
    }
    const Umbra::CameraTransform camera = MakeCameraTransform(params);
    query->setDebugRenderer(static_cast<Umbra::DebugRenderer*>(params.umbraDebugRenderer));
    // Bit 2 is set whatever flags the caller chose.
    const int result = query->queryPortalVisibility(params.umbraQueryFlags | 2u, *visibility, camera, 0.0f, -1.0f, nullptr, 0, 1);
    if (result != Umbra::ERROR_OK)
    {
        FallBackToPlainCull(params, output);
        return;
    }

    // The kit wrote the visible static objects straight into list 0.
    Umbra::IndexList* objects = visibility->getOutputObjects();
    const RendererCullData& statics = params.renderers[kStaticRenderers];
    IndexList& staticVisible = output.visible[kStaticRenderers];
    // Clamped to the room in the list, so compaction can't read past the indices: 120 found with
    // room for 100 gives 100.
    const int found = std::min(objects->getSize(), staticVisible.reservedSize);
    staticVisible.size = found == 0 ? 0 : CompactVisibleNodes(statics, staticVisible.indices, found, params);
    // Compaction shortened the shared index array, so the kit's list must take the new length too.
    // The shadow caster cull later hands this same visibility to its culler.
    objects->setSize(staticVisible.size);

    const Umbra::OcclusionBuffer* buffer = visibility->getOutputBuffer();
    for (int k = kDynamicRenderers; k < kCullingListCount; ++k)
    {
        const RendererCullData& list = params.renderers[k];
        IndexList& visible = output.visible[k];
        int count = 0;
        for (size_t j = 0; j < list.count; ++j)
        {
            const AABB& box = list.bounds[j];
            if (buffer->testAABBVisibility(ToKit(box.GetMin()), ToKit(box.GetMax()), 0) != 0)
                visible.indices[count++] = int(j);
        }
        visible.size = count == 0 ? 0 : CompactVisibleNodes(list, visible.indices, count, params);
    }
}

// The kit proposes casters from the light direction and what the camera saw. Its static results go
// straight to list 0, while dynamic ones come back as positions in one joined box array and are
// split up again. Every list is then narrowed by KeepCasters.
void CullShadowCastersWithUmbra(const SceneCullingParameters& params, CullingOutput& output)
{
    const CullingOutput* camera = params.cameraCullingOutput;
    const Umbra::Visibility* cameraVisibility = camera != nullptr ? static_cast<const Umbra::Visibility*>(camera->umbraVisibility) : nullptr;
    Umbra::QueryExt* query = static_cast<Umbra::QueryExt*>(params.umbraQuery);
    if (cameraVisibility == nullptr || query == nullptr || params.umbraTome.tome == nullptr)
    {
        CullSceneWithoutUmbra(params, output);
        return;
    }

    // The camera's visible dynamic nodes as global dynamic indices.
    size_t visibleCount = 0;
    // A negative size counts as zero; converted to size_t it would become a huge allocation.
    for (int k = kDynamicRenderers; k < kCullingListCount; ++k)
        visibleCount += size_t(std::max(camera->visible[k].size, 0));
    int* visibleDynamic = visibleCount == 0 ? nullptr
                                            : static_cast<int*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, visibleCount * sizeof(int), 16));
    int cameraOffset = 0;
    size_t at = 0;
    for (int k = kDynamicRenderers; k < kCullingListCount; ++k)
    {
        for (int i = 0; i < camera->visible[k].size; ++i)
            visibleDynamic[at++] = camera->visible[k].indices[i] + cameraOffset;
        // Advances by the list's reserved size, not by its visible count, since indices are
        // positions among all slots. If the first dynamic list reserves 10, index 2 of the next
        // becomes 12.
        cameraOffset += camera->visible[k].reservedSize;
    }

    // Two corners per dynamic node of this cull, in list and index order.
    size_t total = 0;
    for (int k = kDynamicRenderers; k < kCullingListCount; ++k)
        total += params.renderers[k].count;
    Umbra::Vector3* bounds =
        total == 0 ? nullptr : static_cast<Umbra::Vector3*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, total * 2 * sizeof(Umbra::Vector3), 16));
    size_t box = 0;
    for (int k = kDynamicRenderers; k < kCullingListCount; ++k)
        for (size_t j = 0; j < params.renderers[k].count; ++j, ++box)
        {
            // Box n has its minimum at 2n and its maximum at 2n + 1. With lists of 3 and 2 nodes,
            // the second list's node 1 is box 4, at corners 8 and 9.
            bounds[box * 2] = ToKit(params.renderers[k].bounds[j].GetMin());
            bounds[box * 2 + 1] = ToKit(params.renderers[k].bounds[j].GetMax());
        }

    // Small results stay on the stack.
    alignas(16) int stackResults[(1999 - 15) / sizeof(int)];
    // With four-byte ints, 496 results give 1984 + 15 = 1999 and fit the array exactly; 497 go to
    // the heap. An empty total counts as on the stack, so nothing is freed for it.
    const bool onStack = total * sizeof(int) + 15 <= 1999;
    int* results = total == 0 ? nullptr
                              : (onStack ? stackResults : static_cast<int*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, total * sizeof(int), 16)));

    IndexList& staticOut = output.visible[kStaticRenderers];
    // Wraps the output array itself, with the smaller of node count and reserved room as its
    // capacity.
    Umbra::IndexList staticList(staticOut.indices, int(std::min<size_t>(params.renderers[kStaticRenderers].count, size_t(staticOut.reservedSize))), 0);
    Umbra::IndexList dynamicList(results, int(total), 0);
    Umbra::IndexList visibleList(visibleDynamic, int(visibleCount), int(visibleCount));

    query->setDebugRenderer(static_cast<Umbra::DebugRenderer*>(params.umbraDebugRenderer));
    void* block = TOVIX_MALLOC_ALIGNED(kMemTempAlloc, Umbra::kShadowCullerBytes, 16);
    Umbra::ShadowCullerExt* culler = new (block)
        Umbra::ShadowCullerExt(params.umbraTome.tome, cameraVisibility, ToKit(params.shadowDirection), bounds, int(total), &visibleList, nullptr);
    query->queryStaticShadowCasters(*culler, staticList, 0, 1);
    query->queryDynamicShadowCasters(*culler, dynamicList, bounds, int(total));

    staticOut.size = staticList.getSize();
    // The loop below appends through these sizes, so they must start at zero.
    for (int k = kDynamicRenderers; k < kCullingListCount; ++k)
        output.visible[k].size = 0;
    // Box g belongs to the list whose first box is the last not after g; the
    // offsets are this cull's own list lengths, the layout of the box array.
    for (int r = 0; r < dynamicList.getSize(); ++r)
    {
        // With counts 3, 0 and 2, result 4 becomes 1 after the first list, passes the empty one
        // unchanged and ends as index 1 of the third.
        size_t local = size_t(results[r]);
        for (int k = kDynamicRenderers; k < kCullingListCount; ++k)
        {
            const size_t count = params.renderers[k].count;
            if (local < count)
            {
                IndexList& list = output.visible[k];
                // A caster that finds its list full is dropped, and the search still stops at that
                // list.
                if (list.size < list.reservedSize)
                    list.indices[list.size++] = int(local);
                break;
            }
            local -= count;
        }
    }

    for (int k = 0; k < kCullingListCount; ++k)
    {
        IndexList& list = output.visible[k];
        list.size = list.size == 0 ? 0 : KeepCasters(params.renderers[k], list.indices, list.size, params);
    }

    // Built by placement new, so the destructor is called by hand before its block is freed. The
    // arrays it was given are released after it.
    culler->~ShadowCullerExt();
    TOVIX_FREE(kMemTempAlloc, block);
    if (!onStack)
        TOVIX_FREE(kMemTempAlloc, results);
    TOVIX_FREE(kMemTempAlloc, bounds);
    TOVIX_FREE(kMemTempAlloc, visibleDynamic);
}
