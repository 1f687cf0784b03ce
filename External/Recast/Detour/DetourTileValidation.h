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
