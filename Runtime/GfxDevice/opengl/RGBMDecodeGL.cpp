/*
 * Passes an image's size, pixel pointer, row stride and translated pixel format to DecodeRGBM, and
 * leaves an image without pixel data alone.
 */
#include "Runtime/GfxDevice/opengl/RGBMDecodeGL.h"

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "External/ProphecySDK/src/prcore/pixelformat.h"

void DecodeRGBMImage(ImageReference& image)
{
    if (image.GetImageData() == nullptr)
        return;
    DecodeRGBM(image.GetWidth(), image.GetHeight(), image.GetImageData(), image.GetRowBytes(),
               GetProphecyPixelFormat(image.GetFormat()));
}
