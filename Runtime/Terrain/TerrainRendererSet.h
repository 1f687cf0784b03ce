#pragma once
// What a terrain instance does to each of its per-camera renderer sets: make
// and destroy the three renderers and pass reloads and edits on to them.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/TerrainInstance.h"

// A terrain renderer (and the tree and detail renderers) for the instance's
// data at its current position.
void MakeRendererSet(TerrainInstance::Renderers& set, const TerrainInstance& instance);
// Tree renderer, terrain renderer, then the detail renderer after its clean-up.
void DestroyRendererSet(TerrainInstance::Renderers& set);
void SetRendererSetLightmapIndex(TerrainInstance::Renderers& set, int index);
void ReloadDirtyDetails(TerrainInstance::Renderers& set);
void ReloadAllDetails(TerrainInstance::Renderers& set);
void ReloadTrees(TerrainInstance::Renderers& set);
// A tree was added: a renderer of a list that was empty is made anew,
// otherwise it takes the last instance of the list.
void TreeAdded(TerrainInstance::Renderers& set, const TerrainInstance& instance, bool listWasEmpty);
void TreesRemoved(TerrainInstance::Renderers& set, const Vector3f& position, float radius, int prototypeIndex);
