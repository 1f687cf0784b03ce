#pragma once
// Drawing a texture into a screen rectangle: the routine behind GUI textures,
// the immediate-mode GUI's textures and the software cursor. Quads go through
// the device's dynamic vertex buffer (position, colour bytes, one texture
// coordinate: 24 bytes a vertex) as indexed triangles, drawn with the current
// device matrices and the shared GUI texture material unless given another.
// Main thread only.

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>

class Shader;
namespace Tessaline { class PropertySheet; }
namespace Tovix
{
class Material;
class Texture;
}

// The dynamic buffer's vertex of GUI quads: position, colour bytes and the
// first texture coordinate (channel mask 13).
struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24, "the dynamic buffer's layout for mask 13");
const uint32_t kGUIQuadChannelMask = 13;
// Textures of this usage mode are drawn as stored, never rescaled for padding.
const int kUnscaledUsageMode = 6;

inline Tessaline::FastPropertyName GUIMainTexName()
{
    return Tessaline::MakeFastPropertyName("_MainTex");
}

// Source rectangle (0, 0, 1, 1), no borders. The screen rectangle's y runs
// downwards: its bottom edge (y + height) shows the bottom of the source.
void DrawGUITexture(const Rectf& screenRect, Tovix::Texture* texture, const ColorRGBA32& color, Tovix::Material* material);
void DrawGUITexture(const Rectf& screenRect, Tovix::Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, const ColorRGBA32& color, Tovix::Material* material);
// Borders in pixels on screen and texels of the texture; all zero draws one
// quad, any other a nine-part one. A null texture is an error.
void DrawGUITexture(const Rectf& screenRect, Tovix::Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Tovix::Material* material);

// Binds the texture as "_MainTex" with its UV scale, corrected for padding
// when the device padded a non-power-of-two texture.
void HandleGUITextureProps(Tessaline::PropertySheet& sheet, Tovix::Texture* texture);

// The shared material over the built-in "Internal-GUITexture.shader", made on
// first need (null while the shader cannot be had), and its shader.
Tovix::Material* GetGUITextureMaterial();
Shader* GetGUITextureShader();
void ForgetGUITextureMaterial();

// Helpers shared with the GUI texture element.
// floor(c + 0.5) as the quads snap their edges.
float SnapGUIPixel(float c);
// Channels clamped to [0, 1] and rounded; red and blue swapped when the device asks.
ColorRGBA32 GUIColorToBytes(const ColorRGBAf& color);
ColorRGBA32 GUIDeviceColor(ColorRGBA32 color);
// The "_MainTex" scale of a padded non-power-of-two 2D texture with its mip
// shift: data size over device size, times the UV scale; 1 where a device size is 0.
void GetPaddedTextureScale(const Tovix::Texture& texture, int dataWidth, int dataHeight, int shift, float& sx, float& sy);
bool IsGUIPowerOfTwo(int size);
// The nine-part index list over a 4 x 4 vertex grid, row by row.
extern const uint16_t kNinePartIndices[54];
extern const uint16_t kSingleQuadIndices[6];
