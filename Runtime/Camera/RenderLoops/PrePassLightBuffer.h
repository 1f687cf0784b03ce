#pragma once
// The light buffer the lights of a pre-pass camera add into. Cleared to the
// value that means "no light" for its encoding: white in the 8-bit buffer,
// black in the HDR one.

class RenderTexture;

// The clear colour of a fresh light buffer.
void GetPrePassLightBufferClearColor(bool hdr, float outColor[4]);

// When no light drew, the final pass still reads a buffer: a 16 x 16 one,
// made active and cleared. The camera target's depth is not resolved after
// it. Null when no temporary could be made.
RenderTexture* MakePrePassEmptyLightBuffer(RenderTexture* cameraTarget, bool hdr);
