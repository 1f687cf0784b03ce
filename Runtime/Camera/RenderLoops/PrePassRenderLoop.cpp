/*
 * Settles the order of the opaque list and how each light takes part and is drawn, from the
 * arguments alone and without device calls. The sorter compares one key after another until two
 * differ. A light's lightmapping mode, zero for realtime, decides with its type and clip-plane
 * crossings which volume drawing applies.
 */
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Shaders/Assets/Material.h"

#include <cmath>

namespace
{
// The low half is read as signed, so 0xFFFF is layer -1 and sorts before layer 0.
int16_t SortingLayer(int32_t layering)
{
    return int16_t(uint32_t(layering) & 0xFFFF);
}

int16_t SortingOrder(int32_t layering)
{
    return int16_t(uint32_t(layering) >> 16);
}

int MaterialID(const Tovix::Material* material)
{
    return material != nullptr ? material->GetInstanceID() : 0;
}
} // namespace

bool RenderPrePassObjectSorter::operator()(const RenderObjectData& a, const RenderObjectData& b) const
{
    if (SortingLayer(a.layering) != SortingLayer(b.layering))
        return SortingLayer(a.layering) < SortingLayer(b.layering);
    if (SortingOrder(a.layering) != SortingOrder(b.layering))
        return SortingOrder(a.layering) < SortingOrder(b.layering);
    if (a.queueIndex != b.queueIndex)
        return a.queueIndex < b.queueIndex;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    // Instance IDs give an order that does not depend on memory addresses.
    if (a.material != b.material && MaterialID(a.material) != MaterialID(b.material))
        return MaterialID(a.material) < MaterialID(b.material);
    // Comparisons with a not-a-number are false, so it would seem equal to every distance and
    // break the ordering std::sort requires.
    const bool nanA = std::isnan(a.distance), nanB = std::isnan(b.distance);
    if (nanA != nanB)
        return nanB;
    if (!nanA && a.distance != b.distance)
        return a.distance > b.distance;
    // As unsigned values, -1 becomes 65535 and goes first.
    return uint16_t(a.distanceSortPriority) > uint16_t(b.distanceSortPriority);
}

int GetPrePassLightmappingMode(const Light& light)
{
    if (light.GetType() == kLightArea)
        return kLightmappingBakedOnly;
    return light.GetActuallyLightmapped() ? light.GetLightmappingMode() : kLightmappingRealtimeOnly;
}

PrePassLightVolume ChoosePrePassLightVolume(int type, int lightmappingMode, bool intersectsNear, bool intersectsFar)
{
    PrePassLightVolume volume = {};
    const bool local = type == kLightSpot || type == kLightPoint;
    // A spot light crossing only the near plane sets just insideVolume; a baked one crossing
    // neither sets no flag.
    volume.asQuad = !local || (intersectsNear && intersectsFar);
    volume.markVolume = local && lightmappingMode == 0 && !intersectsNear && !intersectsFar;
    volume.insideVolume = local && intersectsNear && !intersectsFar;
    return volume;
}

bool PrePassPointLightUsesIcosphere(float screenRectHeight)
{
    return screenRectHeight > 0.25f;
}
