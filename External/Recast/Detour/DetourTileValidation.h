#pragma once
// The check a tile block passes before a mesh points into it: the header, the
// blocks within the given size, and every index inside its array, so that no
// later walk over the tile reads outside it.

enum dtTileCheck
{
    kDtTileValid,
    kDtTileWrongMagic,
    kDtTileWrongVersion,
    kDtTileDamaged
};

dtTileCheck dtCheckTileData(const unsigned char* data, int dataSize);
// The header and the blocks within the size only, for a block whose indices
// its writer made right.
dtTileCheck dtCheckTileHeader(const unsigned char* data, int dataSize);
