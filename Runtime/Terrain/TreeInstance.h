#pragma once
// The stored records of placed trees and their prototypes.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

// The largest width or height scale a tree takes, from a script or a file:
// ten thousand times its prototype, far beyond any tree, while the products
// with the prototype's bounds and the terrain's size stay finite. A NaN,
// infinite, non-positive or larger scale is refused by AddTree and repaired
// to 1 on load.
constexpr float kMaxTreeScale = 1e4f;

inline bool IsUsableTreeScale(float scale)
{
    return scale > 0.0f && scale <= kMaxTreeScale;
}

// A tree in the terrain's normalised space (every position component 0..1
// once validated), its scales, tint and lightmap colour, and its prototype.
struct TreeInstance
{
    Vector3f position;
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    ColorRGBA32 color{255, 255, 255, 255};
    ColorRGBA32 lightmapColor{255, 255, 255, 255};
    int index = 0;
    float cameraSqrDistance = 0.0f; // not stored: the tree renderer's sort key

    DECLARE_SERIALIZE_NO_PPTR(TreeInstance)
};

template<class TransferFunction>
void TreeInstance::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position");
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.Transfer(index, "index");
}

struct TreePrototype
{
    PPtr<Tovix::GameObject> prefab;
    float bendFactor = 1.0f;

    DECLARE_SERIALIZE(TreePrototype)
};

template<class TransferFunction>
void TreePrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(prefab, "prefab");
    transfer.Transfer(bendFactor, "bendFactor");
}
