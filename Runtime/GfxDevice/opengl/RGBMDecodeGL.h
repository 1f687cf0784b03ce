#pragma once
// RGBM-encoded lightmap pixels decoded in place, for GPUs that cannot decode
// them in the shader. Kept apart because the image utilities' header clashes
// with the device's enums.
class ImageReference;

// 32-bit pixel images only.
void DecodeRGBMImage(ImageReference& image);
