#pragma once
// What the heightmap reads of a terrain renderer to sample across the
// terrain's edges: its up to four neighbours and its own heightmap (null when
// its terrain data does not resolve). The renderer implements it.

class Heightmap;

class TerrainNeighborLinks
{
public:
    // Neighbour order everywhere: negative x, positive z, positive x, negative z.
    enum Side { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

    virtual const TerrainNeighborLinks* GetNeighbor(Side side) const = 0;
    virtual const Heightmap* GetLinkedHeightmap() const = 0;

protected:
    ~TerrainNeighborLinks() {}
};
