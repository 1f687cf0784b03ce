#pragma once
// Pixel reads and writes behind the scripting API (single pixels with repeat
// or clamp addressing, bilinear samples, rectangles), and in-place pixel
// utilities: RGBM decoding, alpha rewrites, premultiplied alpha, swizzles,
// copies of compressed blocks into larger block buffers and border padding.
// Rows are laid out as in Image.h (row 0 first). Rejected requests log an
// error and leave the pixels unchanged.

#include <cstddef>
#include <cstdint>

struct ColorRGBA32;
struct ColorRGBAf;
class ImageReference;
namespace prcore { struct PixelFormat; }

// 0 repeat, any other value clamp.
typedef int TextureWrapMode;

extern const char* const kUnsupportedGetPixelOpFormatMessage;
extern const char* const kUnsupportedSetPixelOpFormatMessage;

// The caller passes an image that has pixels.
ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, int format, TextureWrapMode wrap, int x, int y);
void SetImagePixel(ImageReference& image, int x, int y, TextureWrapMode wrap, const ColorRGBAf& color);
// Texel centres sit at whole numbers: u = i / width returns texel i.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, int format, TextureWrapMode wrap,
                                 float u, float v);
// Colours run row by row from row y upward, blockWidth colours per row.
bool GetImagePixelBlock(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* colors);
bool SetImagePixelBlock(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, int colorCount, const ColorRGBAf* colors);

// 32-bit pixels, rows `pitch` bytes apart; channels found from the format.
void DecodeRGBM(int width, int height, uint8_t* data, int pitch, const prcore::PixelFormat& format);
void SetAlphaChannel(int width, int height, uint8_t* data, int pitch, const prcore::PixelFormat& format, uint8_t alpha);
void SetAlphaToRedChannel(int width, int height, uint8_t* data, int pitch, const prcore::PixelFormat& format);
void XenonToNormalSRGBTexture(int width, int height, uint8_t* data, int pitch, const prcore::PixelFormat& format);

// ARGB32 and RGBA32 only.
void Premultiply(ImageReference& image);

// In place over a byte count that is a multiple of the pixel size.
void SwizzleARGB32ToBGRA32(uint8_t* data, size_t bytes);
void SwizzleRGBA32ToBGRA32(uint8_t* data, size_t bytes);
void SwizzleBGRAToRGBA32(uint8_t* data, size_t bytes);
void SwizzleRGB24ToBGR24(uint8_t* data, size_t bytes);

// Copies the source's block rows to the start of the destination's block
// rows; clearRest zeroes the remainder of the written rows and the rows below.
void BlitCopyCompressedImage(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* dest,
                             int destWidth, int destHeight, bool clearRest);
// DXT1 blocks into DXT5 blocks with an opaque alpha block.
void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* dest,
                                  int destWidth, int destHeight);

// Repeats the last used column and row of the lower-left used area out to
// the image's edges.
void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight);
