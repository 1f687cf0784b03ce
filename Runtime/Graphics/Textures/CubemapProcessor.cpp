/*
 * Makes the texels that touch across a cube's edges and corners agree, working in place on six
 * float faces. One table gives the neighbour of each face edge, a second lists the edges to visit,
 * and a third numbers the corners that faces share. Corners are settled first; FixupCubeEdges then
 * walks the edges between them and fades each correction into both faces. Size and channel count
 * are read from face 0, so the six square faces must match it.
 */
#include "Runtime/Graphics/Textures/CubemapProcessor.h"

#include <algorithm>

enum { kEdgeLeft = 0, kEdgeRight = 1, kEdgeTop = 2, kEdgeBottom = 3 };

// The table is symmetric: face 0 left leads to face 4 right, and face 4 right leads back to face 0
// left. A change to one entry needs the same change to its partner.
const CubeEdge sg_CubeNgh[6][4] = {
    {{4, kEdgeRight}, {5, kEdgeLeft}, {2, kEdgeRight}, {3, kEdgeRight}},
    {{5, kEdgeRight}, {4, kEdgeLeft}, {2, kEdgeLeft}, {3, kEdgeLeft}},
    {{1, kEdgeTop}, {0, kEdgeTop}, {5, kEdgeTop}, {4, kEdgeTop}},
    {{1, kEdgeBottom}, {0, kEdgeBottom}, {4, kEdgeBottom}, {5, kEdgeBottom}},
    {{1, kEdgeRight}, {0, kEdgeLeft}, {2, kEdgeBottom}, {3, kEdgeTop}},
    {{0, kEdgeRight}, {1, kEdgeLeft}, {2, kEdgeTop}, {3, kEdgeBottom}},
};

namespace
{
// Names each shared edge from one side only; the other side comes from sg_CubeNgh. Listing both
// would blend the pair twice.
const CubeEdge sg_CubeEdgeList[12] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1},
                                      {1, 2}, {1, 3}, {4, 2}, {4, 3}, {5, 2}, {5, 3}};

// Cube corner at each face's top-left, top-right, bottom-left, bottom-right.
const int sg_CubeCornerList[6][4] = {{7, 6, 5, 4}, {2, 3, 0, 1}, {2, 6, 3, 7}, {1, 5, 0, 4}, {3, 7, 1, 5}, {6, 2, 4, 0}};

float* Pixel(CImageSurface& face, int x, int y)
{
    return face.pixels + (size_t(y) * size_t(face.width) + size_t(x)) * size_t(face.channels);
}

// The pixel at position p along an edge, d pixels into the face.
float* EdgePixel(CImageSurface& face, int edge, int p, int d)
{
    const int last = face.width - 1;
    switch (edge)
    {
        case kEdgeLeft: return Pixel(face, d, p);
        case kEdgeRight: return Pixel(face, last - d, p);
        case kEdgeTop: return Pixel(face, p, d);
        default: return Pixel(face, p, last - d);
    }
}

// Finds the three face pixels that carry the same corner number and gives them their mean. Corner
// 7, for example, is the top left of face 0, the bottom right of face 2 and the top right of face
// 4.
void AverageCorners(CImageSurface faces[6])
{
    const int last = faces[0].width - 1;
    const int cornerX[4] = {0, last, 0, last};
    const int cornerY[4] = {0, 0, last, last};
    for (int corner = 0; corner < 8; ++corner)
    {
        float* shared[3];
        int count = 0;
        for (int face = 0; face < 6; ++face)
            for (int k = 0; k < 4; ++k)
                if (sg_CubeCornerList[face][k] == corner && count < 3)
                    shared[count++] = Pixel(faces[face], cornerX[k], cornerY[k]);
        if (count != 3)
            continue;
        for (int c = 0; c < faces[0].channels; ++c)
        {
            const float value = (shared[0][c] + shared[1][c] + shared[2][c]) * 0.33333334f;
            shared[0][c] = shared[1][c] = shared[2][c] = value;
        }
    }
}
} // namespace

void FixupCubeEdges(CImageSurface faces[6], int fixupKind, int fixupWidth)
{
    if (fixupKind == 0 || fixupWidth == 0)
        return;
    const int size = faces[0].width;
    const int channels = faces[0].channels;
    if (size <= 0)
        return;
    // A single pixel is all four corners and edges of its face at once, so the six faces simply
    // take their common mean.
    if (size == 1)
    {
        for (int c = 0; c < channels; ++c)
        {
            float sum = 0.0f;
            for (int face = 0; face < 6; ++face)
                sum += faces[face].pixels[c];
            for (int face = 0; face < 6; ++face)
                faces[face].pixels[c] = sum / 6.0f;
        }
        return;
    }
    AverageCorners(faces);
    // Half the face is the limit, so bands from opposite edges cannot overlap: size 8 with width 6
    // gives 4, and rows 1 to 3 are blended behind the edge.
    const int distance = std::min(fixupWidth, size / 2);
    for (const CubeEdge& own : sg_CubeEdgeList)
    {
        const CubeEdge other = sg_CubeNgh[own.face][own.edge];
        // Tells whether the two edges run in opposite directions along their shared line. Face 0
        // top (2) meets face 2 right (1): the sum is 3, so with size 4 position 1 pairs with
        // position 2.
        const bool reversed = own.edge == other.edge || own.edge + other.edge == 3;
        // The end pixels are left out because they already hold a mean of three faces, which a
        // mean of two would break.
        for (int p = 1; p <= size - 2; ++p)
        {
            const int q = reversed ? size - 1 - p : p;
            float* e1 = EdgePixel(faces[own.face], own.edge, p, 0);
            float* e2 = EdgePixel(faces[other.face], other.edge, q, 0);
            for (int c = 0; c < channels; ++c)
            {
                const float average = (e1[c] + e2[c]) * 0.5f;
                e1[c] = e2[c] = average;
                for (int d = 1; d < distance; ++d)
                {
                    // The weight falls smoothly with depth: for distance 4 it is 0.84375, 0.5 and
                    // 0.15625 at d = 1, 2 and 3, and would reach 0 at d = 4. Near a corner, bands
                    // of adjacent edges overlap, so a pixel there can be pulled more than once.
                    const double t = double(distance - d) / double(distance);
                    const float w = float((3.0 - 2.0 * t) * t * t);
                    float* v1 = EdgePixel(faces[own.face], own.edge, p, d);
                    float* v2 = EdgePixel(faces[other.face], other.edge, q, d);
                    v1[c] = v1[c] - (v1[c] - average) * w;
                    v2[c] = v2[c] - (v2[c] - average) * w;
                }
            }
        }
    }
}
