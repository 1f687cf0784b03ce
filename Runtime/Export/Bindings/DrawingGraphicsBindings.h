#pragma once
// The tables of the drawing area of the graphics binding file, one per
// managed class; ExportDrawingGraphicsBindings registers them in this order.

void RegisterMaterialPropertyBlockCalls();
void RegisterGraphicsCalls();
void RegisterGLCalls();
void RegisterStaticBatchingUtilityCalls();

// The scripts' world, view and projection save stacks back to depth 1 with
// the identity. Run at registration, when every translation unit's statics
// exist, rather than by a static initialiser.
void ResetScriptMatrixStacks();
