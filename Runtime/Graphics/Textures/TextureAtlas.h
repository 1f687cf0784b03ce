#pragma once
// Packs 2D textures into one atlas texture and reports where each landed as
// a rectangle in 0..1; and places bare rectangles over as many fixed-size
// atlases as they need. Both pack with a binary tree of rectangles.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

class Texture2D;

namespace TextureAtlasPacking
{
// One rectangle of the packing tree, in atlas pixels; a leaf holds an image
// once taken. Owns its children.
struct Node
{
    Node* child[2] = {nullptr, nullptr};
    float x = 0, y = 0, width = 0, height = 0;
    bool taken = false;

    Node() = default;
    Node(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The leaf that now holds a w × h rectangle, or null.
    Node* Insert(float w, float h, float padding, bool alignTo4);
};
} // namespace TextureAtlasPacking

// Textures must be non-null and distinct. Fills the atlas and one rectangle
// per texture; false (atlas untouched) when nothing fits even after shrinking
// the textures, or when the atlas would pass the largest size a texture takes.
bool PackTextureAtlas(Texture2D* atlas, int maxAtlasSize, int textureCount, Texture2D** textures, Rectf* outRects,
                      int padding, int textureCreationFlags);
// Takes null and repeated entries (a null gets an empty rectangle). With
// upload the atlas's mip chain is rebuilt and it goes to the device; made no
// longer readable, it keeps its pixels for device rebuilds only, as Apply does.
bool PackTextureAtlasSimple(Texture2D* atlas, int maxAtlasSize, int textureCount, Texture2D** textures, Rectf* outRects,
                            int padding, bool upload, bool makeNoLongerReadable);
// Places the sizes (scaled down when one is larger than an atlas) into square
// atlases of atlasSize, opening atlases as needed.
void PackAtlases(std::vector<Vector2f>& sizes, int atlasSize, float padding, std::vector<Vector2f>& outPositions,
                 std::vector<int>& outAtlasIndices, int& outAtlasCount);
