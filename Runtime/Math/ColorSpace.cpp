/*
 * Keeps one atomic query pointer, installed from outside, that each lookup loads once, so the null
 * test and the call see the same function.
 */
#include "Runtime/Math/ColorSpace.h"

#include <atomic>

namespace
{
std::atomic<ActiveColorSpaceQuery> gColorSpaceQuery{nullptr};
}

void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query)
{
    gColorSpaceQuery.store(query);
}

ColorSpace GetActiveColorSpace()
{
    const ActiveColorSpaceQuery query = gColorSpaceQuery.load();
    if (query == nullptr)
        return kUninitializedColorSpace;
    return ColorSpace(query());
}
