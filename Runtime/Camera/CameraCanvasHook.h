#pragma once
// The UI module hands its world and camera canvases to a camera that a
// script renders on its own; the module sits above the camera and installs
// the call when its canvas class initialises. Unset, nothing is drawn.

class Camera;

typedef void (*EmitCanvasGeometryForCameraFunction)(Camera& camera);
void SetEmitCanvasGeometryForCamera(EmitCanvasGeometryForCameraFunction function);
// Calls the installed function, if any.
void EmitCanvasGeometryForCamera(Camera& camera);
