// Writes the benchmark scenes of the 2D solver.
//
//   box2d_scene_writer <output file> pyramid <rows>
//     a pyramid of unit boxes on a box ground, rows boxes wide at the bottom
//     up to one at the top; each row sits in the one below by the contact
//     solver's resting overlap, where a settled pile comes to rest.
//   box2d_scene_writer <output file> falling <count>
//     count bodies, circles of radius 0.25 and boxes of side 0.5 in turn, in
//     a loose grid above a bin 40 m wide, to fall in and pile up.
//   box2d_scene_writer <output file> chain <links>
//     a chain of links hinged boxes hanging from a point 30 m up, starting
//     out horizontal, to swing down.
//   box2d_scene_writer <output file> bullets <count>
//     count bullets (circles of radius 0.05) in rows of 20, flying at 100 m/s
//     into a static wall 0.1 m thick that stands on a ground, to stop at it
//     and at one another and drop into a pile.

#include "External/Box2D/Benchmarks/BenchmarkScene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Box2DBench;

namespace
{
// Both the skins of two resting shapes, less the resting overlap.
const float kRestingGap = 2.0f * 0.01f - 0.005f;

void WritePyramid(FILE* file, int rows)
{
    const float half = 0.5f;
    const float spacing = 1.125f; // a little air between neighbours
    fprintf(file, "# pyramid of %d rows\n", rows);
    fprintf(file, "ground %.6f 1 0 -1 0\n", double(rows * spacing + 5.0f));
    for (int row = 0; row < rows; ++row)
    {
        int count = rows - row;
        float startX = -0.5f * spacing * float(count - 1);
        float y = half + kRestingGap + float(row) * (2 * half + kRestingGap);
        for (int i = 0; i < count; ++i)
        {
            float x = startX + spacing * float(i);
            fprintf(file, "box %.6f %.6f %.6f %.6f 0\n", double(half), double(half), double(x), double(y));
        }
    }
}

void WriteFalling(FILE* file, int count)
{
    const int columns = 50;
    const float spacing = 0.75f;
    fprintf(file, "# %d circles and boxes falling into a 40 m bin\n", count);
    fprintf(file, "ground 21 0.5 0 -0.5 0\n");
    fprintf(file, "ground 0.5 30 -20.5 30 0\n");
    fprintf(file, "ground 0.5 30 20.5 30 0\n");
    Xorshift random(0xFA11);
    for (int i = 0; i < count; ++i)
    {
        int column = i % columns;
        int row = i / columns;
        // Jitter, so that the columns do not stack exactly.
        float x = (float(column) - 0.5f * float(columns - 1)) * spacing + random.Uniform(-0.1f, 0.1f);
        float y = 1.0f + float(row) * spacing;
        if (i % 2 == 0)
            fprintf(file, "circle 0.25 %.6f %.6f\n", double(x), double(y));
        else
            fprintf(file, "box 0.25 0.25 %.6f %.6f %.6f\n", double(x), double(y),
                    double(random.Uniform(-0.5f, 0.5f)));
    }
}

void WriteChain(FILE* file, int links)
{
    fprintf(file, "# a chain of %d links\n", links);
    fprintf(file, "chain %d 0 30\n", links);
}

void WriteBullets(FILE* file, int count)
{
    const int columns = 20;
    const float spacing = 0.5f;
    fprintf(file, "# %d bullets into a wall\n", count);
    fprintf(file, "ground 30 0.5 0 -0.5 0\n");
    fprintf(file, "ground 0.05 5 20 5 0\n");
    Xorshift random(0xB011);
    for (int i = 0; i < count; ++i)
    {
        int column = i % columns;
        int row = i / columns;
        // Columns one behind the other, so that later ones meet those already
        // stopped; a little jitter, so that rows do not stack exactly.
        float x = float(column) * spacing + random.Uniform(-0.05f, 0.05f);
        float y = 0.5f + float(row % 16) * spacing + random.Uniform(-0.05f, 0.05f);
        fprintf(file, "bullet 0.05 %.6f %.6f 100 %.6f\n", double(x), double(y), double(random.Uniform(-2.0f, 2.0f)));
    }
}
}

int main(int argc, char** argv)
{
    const char* kinds[] = {"pyramid", "falling", "chain", "bullets"};
    const int limits[] = {1000, 100000, 10000, 100000};
    int kind = -1;
    for (int i = 0; argc == 4 && i < 4; ++i)
        if (strcmp(argv[2], kinds[i]) == 0)
            kind = i;
    if (kind < 0)
    {
        fprintf(stderr, "usage: %s <output file> pyramid <rows> | falling <count> | chain <links> | bullets <count>\n",
                argv[0]);
        return 2;
    }
    int size = atoi(argv[3]);
    int limit = limits[kind];
    if (size < 1 || size > limit)
    {
        fprintf(stderr, "the size must be 1..%d\n", limit);
        return 2;
    }

    FILE* file = fopen(argv[1], "w");
    if (!file)
    {
        fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    fprintf(file, "tovix-box2d-scene 1\n");
    switch (kind)
    {
    case 0:
        WritePyramid(file, size);
        break;
    case 1:
        WriteFalling(file, size);
        break;
    case 2:
        WriteChain(file, size);
        break;
    default:
        WriteBullets(file, size);
        break;
    }
    if (fclose(file) != 0)
    {
        fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
