#pragma once
// A terrain under a navigation mesh: where it lies and the terrain data whose
// height field stands in for the ground there.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

class Object;

struct HeightmapData
{
    Vector3f position;
    PPtr<Object> terrainData;

    DECLARE_SERIALIZE(HeightmapData)
};

template<class TransferFunction>
void HeightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position");
    transfer.Transfer(terrainData, "terrainData");
}
