#pragma once
// Blends the pixels along the twelve cube edges and at the eight corners, so
// that filtering shows no seams between faces. Faces are float surfaces, rows
// from the top.

struct CImageSurface
{
    int width = 0, height = 0;
    int channels = 4;
    float* pixels = nullptr; // width × height × channels
};

// Kind 0 or width 0: nothing. Otherwise corners are averaged, then each edge
// pair is averaged and a band of width - 1 pixels (at most half the face) is
// pulled toward the average with Hermite weights.
void FixupCubeEdges(CImageSurface faces[6], int fixupKind, int fixupWidth);

// For each face and edge (0 left, 1 right, 2 top, 3 bottom): the face and
// edge that meet it.
struct CubeEdge
{
    int face, edge;
};
extern const CubeEdge sg_CubeNgh[6][4];
