/*
 * Builds tile set bytes from grid layouts and passes objects through the transfer visitors, so
 * tests can compare stored forms in memory. LayoutBytes feeds a layout to SetBytes, and the result
 * can go straight into MakeAsset. ReadStored reads a stream in its fixed order, while
 * SafeReadStored needs a tree from TypeTreeOf that describes the bytes. AssetTest starts the
 * object model before anything is produced and takes the layers manager out of its context slot
 * before all objects are destroyed.
 */
#pragma once
// NavMesh assets for the tests: tile sets of the procedural layouts built by
// our tile builder, assets made from code over the started object model.
#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/Detour/DetourNavMeshQuery.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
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
    // A failed build is recorded but does not stop the caller, which goes on with whatever the
    // vector holds.
    EXPECT_TRUE(BuildNavMeshSetBytes(set, bytes, error)) << error;
    return bytes;
}

// An object's stored form in memory, read back through each transfer visitor.
template<class Reader>
void ReadStored(Object& object, const Bytes& bytes, int flags)
{
    MemoryCacheReader source(bytes);
    Reader reader;
    reader.Init(flags).InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    // The end position has to equal the size, so a transfer that reads too few or too many bytes
    // fails even when its values look right.
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
}

// The proxy pass describes the fields instead of moving their values, so no byte stream is needed.
inline TypeTree TypeTreeOf(Object& object, int size)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, size);
    object.VirtualRedirectTransfer(proxy);
    return tree;
}

inline void SafeReadStored(Object& object, const TypeTree& tree, const Bytes& bytes, int flags)
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(tree, 0, bytes.size(), flags).InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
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
        // Cleared first, so the slot does not point to a destroyed manager.
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, nullptr);
        DestroyAllObjectsForTests();
    }

    NavMesh* MakeAsset(const Bytes& bytes = Bytes())
    {
        NavMesh* asset = static_cast<NavMesh*>(Object::Produce(ClassID(NavMesh), 0, kMemBaseObject, kCreateObjectDefault));
        asset->Reset();
        // An asset made without bytes never gets a SetData call and stays as Reset left it.
        if (!bytes.empty())
            asset->SetData(bytes.data(), bytes.size());
        return asset;
    }

    NavMeshLayers* layers = nullptr;
};

inline float PathLength(const std::vector<Vector3f>& corners)
{
    float length = 0.0f;
    // Starts at the second corner, so none or one gives 0. Corners (0, 0, 0), (3, 0, 4) and (3, 2,
    // 4) give 5 + 2 = 7.
    for (size_t i = 1; i < corners.size(); ++i)
    {
        const Vector3f d(corners[i].x - corners[i - 1].x, corners[i].y - corners[i - 1].y, corners[i].z - corners[i - 1].z);
        length += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    return length;
}
} // namespace NavMeshTest
