#pragma once
// What the graphics hardware can do, filled once per device creation by the
// back end. Only the fields the device layer reads so far; detection and the
// rest of the record come with the OpenGL back end.

struct GraphicsCaps
{
    bool hasMultiSample = false;
    bool hasGLSL = false;
    bool has3DTexture = false;
    float videoMemoryMB = 0.0f;
    int maxRenderTextureSize = 0;
};

extern GraphicsCaps gGraphicsCaps;
