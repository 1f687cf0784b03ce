#pragma once
// What the batcher and the drawing helpers ask of renderers, answered by the
// renderers themselves. Installed with the scene. Mesh and sprite renderers
// batch their runs; other renderers are drawn one by one.

#include "Runtime/GfxDevice/RendererServices.h"

void InstallSceneRendererServices();
void RemoveSceneRendererServices();
