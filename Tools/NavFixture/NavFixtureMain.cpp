// navfixture: the navigation test tooling on the command line.
//   navfixture layouts                      names of the layouts
//   navfixture write <layout> <out.txt>     a layout's neutral poly mesh
//   navfixture build <in.txt> <out.mset>    the tile set our tile builder makes of it
//   navfixture show <in.mset>               the set's header and tile counts
//   navfixture asset <in.txt> <out> [--terrain x y z]...
//                                           a serialized file holding the NavMesh asset of the
//                                           text's tile set, with terrains under it
#include "External/Recast/Detour/DetourNavMesh.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/NavFixtureAsset.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: navfixture layouts | write <layout> <out.txt> | build <in.txt> <out.mset> | show <in.mset>"
                         " | asset <in.txt> <out> [--terrain x y z]...\n");
    return 2;
}

int Show(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    dtNavMesh mesh;
    const dtStatus status = mesh.initTiles(bytes.data(), int(bytes.size()));
    if (dtStatusFailed(status))
    {
        std::fprintf(stderr, "navfixture: %s does not load (status 0x%08x)\n", path, status);
        return 1;
    }
    std::printf("%s", FormatNavMeshReport(MakeNavMeshReport(mesh, {})).c_str());
    return 0;
}
int Asset(int argc, char** argv)
{
    std::vector<NavFixtureTerrain> terrains;
    for (int i = 4; i < argc; i += 4)
    {
        if (std::strcmp(argv[i], "--terrain") != 0 || i + 3 >= argc)
            return Usage();
        NavFixtureTerrain terrain;
        for (int k = 0; k < 3; ++k)
            terrain.position[k] = std::strtof(argv[i + 1 + k], nullptr);
        terrains.push_back(terrain);
    }
    NavPolyMeshSet set;
    std::string error;
    std::vector<unsigned char> bytes;
    if (!ReadNavPolyMeshSetFile(argv[2], set, error) || !BuildNavMeshSetBytes(set, bytes, error) ||
        !WriteNavMeshAssetFile(bytes, terrains, argv[3], error))
    {
        std::fprintf(stderr, "navfixture: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "layouts") == 0)
    {
        for (const std::string& name : NamedNavLayouts())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "write") == 0)
    {
        NavPolyMeshSet set;
        if (!MakeNamedNavLayout(argv[2], set))
        {
            std::fprintf(stderr, "navfixture: no layout \"%s\"\n", argv[2]);
            return 1;
        }
        return WriteNavPolyMeshSetFile(argv[3], set) ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
    {
        NavPolyMeshSet set;
        std::string error;
        std::vector<unsigned char> bytes;
        if (!ReadNavPolyMeshSetFile(argv[2], set, error) || !BuildNavMeshSetBytes(set, bytes, error))
        {
            std::fprintf(stderr, "navfixture: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        std::ofstream out(argv[3], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return out ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "show") == 0)
        return Show(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "asset") == 0)
        return Asset(argc, argv);
    return Usage();
}
