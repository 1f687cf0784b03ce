/*
 * Keeps one function pointer, which each install replaces, and forwards a camera to it unless it
 * is null.
 */
#include "Runtime/Camera/CameraCanvasHook.h"

namespace
{
EmitCanvasGeometryForCameraFunction gEmitCanvasGeometry = nullptr;
}

void SetEmitCanvasGeometryForCamera(EmitCanvasGeometryForCameraFunction function)
{
    gEmitCanvasGeometry = function;
}

void EmitCanvasGeometryForCamera(Camera& camera)
{
    if (gEmitCanvasGeometry != nullptr)
        gEmitCanvasGeometry(camera);
}
