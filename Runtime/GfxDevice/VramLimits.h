#pragma once
// Picks a multisample count whose buffers fit the video memory of gGraphicsCaps.
// 0 means no multisampling.
int ChooseSuitableFSAALevel(int width, int height, int backbufferBPP, int frontbufferBPP, int depthBPP, int fsaa);
