#pragma once
// Softens a screen-space shadow map collected for a directional light with
// soft shadows: eight taps around each pixel, their spread growing with the
// light's softness and the view's size. The two blur materials are made on
// first use from the built-in hidden shaders and kept while those shaders
// stay the ones the script mapper gives; without either shader the map is
// returned as it is. Main thread only.

class RenderTexture;

// Takes over map: it goes back to the temporary pool when a blurred copy is
// made; the caller owns the result, a temporary texture of the camera's size.
RenderTexture* BlurScreenShadowMap(RenderTexture* map, int shadowType, float farClip, float softness,
                                   float softnessFade);
