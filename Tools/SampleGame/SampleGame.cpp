// Writes the sample game's data folder: the README's demo and the player's
// first fixture, and the player's built-in resource file.
// Usage: sample_game <data folder> [<built-in resource file>]
//
// Two levels of game objects with transforms and script components, the
// script assets of its C# scripts (compiled before it runs into
// <data folder>/Managed) and the
// Diffuse shader registered by name; it grows with the engine (cameras,
// meshes) as their stored forms arrive.

#include "Runtime/Misc/Player.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderWriter/BuiltinResourcesFile.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"
#include "Tools/SampleGame/SampleScripts.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: %s <data folder> [<built-in resource file>]\n", argv[0]);
        return 2;
    }
    RuntimeInitialize();
    StartObjectModelForGameData();

    const std::vector<GameLevelSpec> levels = {
        // The player patrols, watching the ground.
        {"Assets/Scenes/Start.scene",
         {{"Main", -1}, {"Ground", 0}, {"Player", 0, {{"Patrol", {{"target", 1}}}}}, {"Light", -1}}},
        {"Assets/Scenes/Second.scene", {{"Level Root", -1}, {"Platform", 0}, {"Goal", 1}}},
    };
    ScriptAssemblyContent scripts;
    if (!CollectSampleScripts(argv[1], scripts))
    {
        std::fprintf(stderr, "sample_game: the script assemblies in %s/Managed did not load\n", argv[1]);
        return 1;
    }
    // While the engine assembly is loaded: the built-in skin is one of its script objects.
    if (argc == 3)
    {
        const std::string builtin = argv[2];
        CreateDirectoryRecursive(DeleteLastPathNameComponent(builtin));
        if (!WriteBuiltinResourcesFile(builtin))
        {
            std::fprintf(stderr, "sample_game: could not write the built-in resource file %s\n", argv[2]);
            ReleaseSampleScripts(scripts);
            return 1;
        }
        std::printf("sample_game: wrote %s\n", argv[2]);
    }
    // Stored as text: the player parses it when mainData is read.
    Shader* diffuse = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    diffuse->Reset();
    diffuse->SetName("Diffuse");
    diffuse->SetScriptDontDirty(kDiffuseShaderText);
    const bool written = WriteGameDataFolder(argv[1], levels, SerializedFileSettings(), scripts, {diffuse});
    std::printf("sample_game: %zu script assets\n", scripts.scripts.size());
    ReleaseSampleScripts(scripts);
    DestroySingleObject(diffuse);
    if (!written)
    {
        std::fprintf(stderr, "sample_game: could not write the data folder %s\n", argv[1]);
        return 1;
    }
    std::printf("sample_game: wrote %s\n", argv[1]);
    return 0;
}
