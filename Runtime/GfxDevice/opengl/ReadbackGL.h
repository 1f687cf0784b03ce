#pragma once
// Reading pixels of the bound frame buffer: into a caller's buffer, or into
// a rectangle of an image.
//
// Thread warning: runs only on the thread that owns the GL context.
#include <cstdint>

class ImageReference;

// glReadPixels of the rectangle, through a blit when the bound frame buffer
// is the window's off-screen buffer. False (output untouched) when it cannot
// be read.
bool GLReadPixelsWrapper(int x, int y, int width, int height, uint32_t glFormat, uint32_t glType, void* output);

// Reads width × height pixels at (left, bottom) into the image at (destX,
// destY). Only Alpha8, RGB24 and ARGB32 images are read; a rectangle that
// does not lie inside the image is refused.
bool ReadbackTextureGL(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY);
