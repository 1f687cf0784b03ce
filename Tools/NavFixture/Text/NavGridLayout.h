#pragma once
// Procedural poly meshes for tests and benchmarks: a grid of tiles, each of
// square cells (one quad polygon per open cell), with blocked cells, vertex
// heights for ramps and steps, stacked floors as extra layers of a cell, and
// portal entries on the borders that another tile shares.
#include "Tools/NavFixture/Text/NavPolyMeshText.h"

#include <functional>

struct NavGridFloor
{
    int layer = 0;
    float baseHeight = 0; // added to every vertex height of this floor
    // Grid cells (global cell coordinates) that exist on this floor; all when empty.
    std::function<bool(int gx, int gz)> present;
};

struct NavGridLayout
{
    int tilesX = 1, tilesZ = 1;
    int cellsPerTile = 8;
    float cellMetres = 1.0f; // world size of one grid cell
    float cellSize = 0.5f;   // quantisation of x and z
    float cellHeight = 0.1f; // quantisation of y
    float origin[3] = {0, 0, 0};
    float walkableHeight = 2.0f, walkableRadius = 0.5f, walkableClimb = 0.5f;
    bool buildBvTree = true;
    int maxPolys = 4096;
    int maxTiles = 0; // 0: the next power of two of the tile count
    std::uint32_t polyFlags = 1;
    std::function<bool(int gx, int gz)> blocked;         // cells without a polygon
    std::function<float(int vx, int vz)> vertexHeight;   // world height of a grid vertex
    std::function<std::uint8_t(int gx, int gz)> area;    // area of a cell's polygon
    std::vector<NavGridFloor> floors;                    // none: one floor, layer 0
    std::vector<NavOffMeshRecord> offMesh;               // handed to every tile
};

NavPolyMeshSet MakeNavGridSet(const NavGridLayout& layout);

// An off-mesh record on the ground plane (y 0).
NavOffMeshRecord MakeNavOffMeshRecord(float sx, float sz, float ex, float ez, float radius, bool bidirectional,
                                      std::uint8_t area = 0, std::uint32_t userId = 0);

// The layouts the tool writes by name; false for an unknown name.
bool MakeNamedNavLayout(const std::string& name, NavPolyMeshSet& set);
std::vector<std::string> NamedNavLayouts();

// Two tiles of 8 x 8 one-metre cells along x, cell size 0.5, a wall at x = 6
// for z < 7; max tiles 4, max polygons 64.
NavGridLayout TwoTileGridLayout();
