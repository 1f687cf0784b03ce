#pragma once
// The tables of the mesh area, registered in this order by
// ExportMeshGraphicsBindings.

// Mesh, MeshFilter, CombineInstance.
void RegisterMeshBindingsCalls();
// Renderer, SkinnedMeshRenderer.
void RegisterRendererBindingsCalls();
