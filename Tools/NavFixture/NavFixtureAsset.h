#pragma once
// The NavMesh asset of a tile set, written into a serialized object file by
// the engine's own writer: the asset under local identifier 1 and, for each
// terrain position given, a terrain data object (local identifiers 2, 3, ...)
// that the asset's heightmap list refers to.
#include <string>
#include <vector>

struct NavFixtureTerrain
{
    float position[3] = {0, 0, 0};
};

// False with a message when the object model refuses the asset or the file cannot be written.
bool WriteNavMeshAssetFile(const std::vector<unsigned char>& setBytes, const std::vector<NavFixtureTerrain>& terrains,
                           const std::string& path, std::string& error);
