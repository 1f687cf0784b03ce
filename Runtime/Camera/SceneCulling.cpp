#include "Runtime/Camera/SceneCulling.h"

#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
bool IsInLayerDistance(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& params)
{
    const float distance = params.layerCullDistances[node.layer];
    switch (params.layerCullMode)
    {
    case kLayerCullSpherical:
        // On the box centre, not the box: equal counts as inside.
        // In double: a box centre and a script's layer distance may both square past 3.4e38.
        return distance == 0.0f || SqrMagnitudeWide(bounds.GetCenter() - params.cameraPosition) <= double(distance) * distance;
    case kLayerCullPlanar:
    {
        const Plane layerPlane(params.planes[5].normal, distance);
        return IntersectAABBPlaneBounds(bounds, &layerPlane, 1);
    }
    default:
        return true;
    }
}

} // namespace

int CompactVisibleNodes(const RendererCullData& list, int* indices, int count, const SceneCullingParameters& params)
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const int index = indices[i];
        if (IsNodeVisible(list.nodes[index], list.bounds[index], params))
            indices[kept++] = index;
    }
    return kept;
}

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& params)
{
    // Layers outside 0..31 come from no valid renderer; never shift by them.
    if (node.layer < 0 || node.layer >= kCullLayerCount || (params.cullingMask & (1u << node.layer)) == 0)
        return false;
    if (node.renderer == nullptr || node.disabled)
        return false;
    if (node.lodIndexMask != 0)
    {
        // A group index the cull has no mask for is not drawn, rather than read past the masks.
        if (node.lodGroup < 0 || size_t(node.lodGroup) >= params.lodGroupCount || params.lodMasks == nullptr)
            return false;
        if ((params.lodMasks[node.lodGroup] & node.lodIndexMask) == 0)
            return false;
    }
    return IsInLayerDistance(node, bounds, params);
}

void CullSceneWithoutUmbra(const SceneCullingParameters& params, CullingOutput& output)
{
    for (int k = 0; k < kCullingListCount; ++k)
    {
        const RendererCullData& list = params.renderers[k];
        IndexList& visible = output.visible[k];
        int count = 0;
        for (size_t j = 0; j < list.count; ++j)
        {
            if (IntersectAABBPlaneBounds(list.bounds[j], params.planes, params.planeCount))
                visible.indices[count++] = int(j);
        }
        visible.size = count == 0 ? 0 : CompactVisibleNodes(list, visible.indices, count, params);
    }
}
