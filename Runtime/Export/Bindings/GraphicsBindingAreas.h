#pragma once
// The graphics binding file registers one table per area, in this order; each
// class's calls live in exactly one area.

// Quality and render settings, the screen, flares, projectors, skyboxes,
// lightmaps, light probes and geometry utilities.
void ExportSettingsGraphicsBindings();
// Meshes, mesh filters, renderers and skinned meshes.
void ExportMeshGraphicsBindings();
// Material property blocks, direct drawing, GL immediate mode and static
// batching.
void ExportDrawingGraphicsBindings();
// 3D text meshes.
void ExportTextMeshGraphicsBindings();
// The legacy particle emitters, animators and renderers.
void ExportLegacyParticleGraphicsBindings();
// Line and trail renderers.
void ExportLineTrailGraphicsBindings();
