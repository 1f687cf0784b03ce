#pragma once
// Small drawing routines between the renderers and the device: clearing,
// directly or by drawing a full-screen quad, and the textured unit quad.
// Main thread.
class ChannelAssigns;
class GfxDevice;

namespace GraphicsHelper
{
// Clear on the main device.
void Clear(unsigned clearFlags, const float* color, float depth, int stencil);
// Draws a full-screen quad in the colour with the pass of the built-in
// screen-clear shader that matches the flags (colour, depth, stencil bits);
// that pass decides what depth and stencil get, so the two arguments are not
// used. Does nothing without the shader or when it has not exactly 8 passes.
void ClearByDrawingQuad(unsigned clearFlags, const float* color, float depth, int stencil);
// The unit quad in white at z 0.1, texture coordinates 0..maxU by 0..maxV
// for every unit (flipped vertically when flipV). The channels are not used.
void DrawQuad(GfxDevice& device, const ChannelAssigns* channels, bool flipV, float maxU, float maxV);
}
