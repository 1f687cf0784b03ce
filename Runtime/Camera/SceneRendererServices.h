#pragma once
// What the batcher and the drawing helpers ask of renderers, answered by the
// renderers themselves. Installed with the scene. Until the mesh and sprite
// renderers bring their multi-draws, several instances are drawn one by one.

#include "Runtime/GfxDevice/RendererServices.h"

void InstallSceneRendererServices();
void RemoveSceneRendererServices();
