#pragma once
// The light pre-pass final pass: every object with pre-pass passes is drawn
// again into the camera's target, reading the light buffer. Without a light
// buffer the pass reads the value that means "no light" for the buffer's
// encoding: white, or black with HDR. The ambient reaches the shaders as the
// constant band of the spherical harmonics, scaled to that band's basis.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cstdint>
#include <vector>

class RenderTexture;

// The ambient's factor in the constant band: 2 times the square root of pi.
const float kPrePassAmbientSHScale = 3.5449078f;

void RenderPrePassFinalPass(RenderLoopContext& context, const RenderObjectDataContainer& records,
                            const std::vector<int32_t>& drawOrder, RenderTexture* cameraTarget, RenderTexture* lightBuffer,
                            bool hdr, bool linear);
