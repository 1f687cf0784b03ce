// Writes the benchmark scene of the 2D solver: a pyramid of unit boxes at
// rest on a ground edge, rows 40 boxes wide at the bottom up to one at the top.
// Each row sits in the one below by the contact solver's resting overlap,
// where a settled pile comes to rest.
//
//   box2d_scene_writer <output file> [rows]

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s <output file> [rows]\n", argv[0]);
        return 2;
    }
    int rows = argc > 2 ? atoi(argv[2]) : 40;
    if (rows < 1 || rows > 1000)
    {
        fprintf(stderr, "rows must be 1..1000\n");
        return 2;
    }

    FILE* file = fopen(argv[1], "w");
    if (!file)
    {
        fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }

    const float half = 0.5f;
    const float spacing = 1.125f; // a little air between neighbours
    const float restingOverlap = 0.005f;
    fprintf(file, "tovix-box2d-scene 1\n# pyramid of %d rows\n", rows);
    fprintf(file, "edge %.6f 0 %.6f 0\n", -(rows * spacing), rows * spacing);
    for (int row = 0; row < rows; ++row)
    {
        int count = rows - row;
        float startX = -0.5f * spacing * float(count - 1);
        float y = half - restingOverlap + float(row) * (2 * half - restingOverlap);
        for (int i = 0; i < count; ++i)
            fprintf(file, "box %.6f %.6f %.6f %.6f 0\n", half, half, startX + spacing * float(i), y);
    }
    if (fclose(file) != 0)
    {
        fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
