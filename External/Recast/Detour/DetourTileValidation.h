#pragma once
// The check a tile block passes before a mesh points into it: the header, the
// blocks within the given size, and every index inside its array, so that no
// later walk over the tile reads outside it.

enum dtTileCheck
{
    kDtTileValid,
    kDtTileWrongMagic,
    kDtTileWrongVersion,
    kDtTileDamaged,      // a count or an index outside its array
    kDtTileOutsideGrid,  // a grid position beyond kDtMaxTileCoordinate
    kDtTileBadBounds,    // bounds or quantisation that are not finite and ordered
    kDtTileBadBVTree     // a tree that does not nest or does not reach every ground polygon
};

// Tile grid positions stay within this on both axes, as the cell lookups clamp
// to it; the neighbour cells of a tile then never overflow an int.
static const int kDtMaxTileCoordinate = 1 << 24;

// A short English description of a refusal, for the callers' logs.
const char* dtTileCheckText(dtTileCheck check);

dtTileCheck dtCheckTileData(const unsigned char* data, int dataSize);
// The header and the blocks within the size only, for a block whose indices
// its writer made right.
dtTileCheck dtCheckTileHeader(const unsigned char* data, int dataSize);
