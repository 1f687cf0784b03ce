#pragma once
// NavMesh assets for the tests: tile sets of the procedural layouts built by
// our tile builder, assets made from code over the started object model.
#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/Detour/DetourNavMeshQuery.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace NavMeshTest
{
typedef std::vector<std::uint8_t> Bytes;

inline Bytes SetBytes(const NavPolyMeshSet& set)
{
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(BuildNavMeshSetBytes(set, bytes, error)) << error;
    return bytes;
}

inline Bytes LayoutBytes(const NavGridLayout& layout)
{
    return SetBytes(MakeNavGridSet(layout));
}

// The object model with the navigation layers manager in its context slot.
class AssetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        layers = static_cast<NavMeshLayers*>(Object::Produce(ClassID(NavMeshLayers), 0, kMemBaseObject, kCreateObjectDefault));
        layers->Reset();
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, layers);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, nullptr);
        DestroyAllObjectsForTests();
    }

    NavMesh* MakeAsset(const Bytes& bytes = Bytes())
    {
        NavMesh* asset = static_cast<NavMesh*>(Object::Produce(ClassID(NavMesh), 0, kMemBaseObject, kCreateObjectDefault));
        asset->Reset();
        if (!bytes.empty())
            asset->SetData(bytes.data(), bytes.size());
        return asset;
    }

    NavMeshLayers* layers = nullptr;
};

inline float PathLength(const std::vector<Vector3f>& corners)
{
    float length = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i)
    {
        const Vector3f d(corners[i].x - corners[i - 1].x, corners[i].y - corners[i - 1].y, corners[i].z - corners[i - 1].z);
        length += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    return length;
}
} // namespace NavMeshTest
