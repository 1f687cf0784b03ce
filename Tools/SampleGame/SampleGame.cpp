// Writes the sample game's data folder: the README's demo and the player's
// first fixture, and the player's built-in resource file.
// Usage: sample_game <data folder> [<built-in resource file>] [-attach <script>] [-colliding-sparks]
//
// -attach puts one more script of Assembly-CSharp.dll on the game level's
// first object: a test game that is the sample game plus a script of its own.
// -colliding-sparks makes the game level's sparks collide with the world and
// send their collision messages (the chaos stage's game).
//
// Three levels of game objects with transforms and script components, the
// script assets of its C# scripts (compiled before it runs into
// <data folder>/Managed), the Diffuse and Lit shaders registered by name:
// level 0 the title screen over a 2D physics scene (SampleTitleLevel.h),
// level 1 the game, a lit, shadowed scene with a sprite and GUI text
// (SampleScene.h), level 2 the win screen loaded over it
// (SampleWinLevel.h).

#include "Runtime/Misc/Player/Player.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderWriter/BuiltinResourcesFile.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"
#include "Tools/SampleGame/SampleBundle.h"
#include "Tools/SampleGame/SampleScene.h"
#include "Tools/SampleGame/SampleScripts.h"
#include "Tools/SampleGame/SampleTerrain.h"
#include "Tools/SampleGame/SampleTitleLevel.h"
#include "Tools/SampleGame/SampleWinLevel.h"

#include <cstdio>
#include <string>
#include <utility>

int main(int argc, char** argv)
{
    // -colliding-sparks first: the chaos stage's game.
    if (argc >= 2 && std::string(argv[argc - 1]) == "-colliding-sparks")
    {
        SetSampleSparksCollide(true);
        --argc;
    }
    std::string attached;
    if (argc >= 4 && std::string(argv[argc - 2]) == "-attach")
    {
        attached = argv[argc - 1];
        argc -= 2;
    }
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: %s <data folder> [<built-in resource file>] [-attach <script>] [-colliding-sparks]\n", argv[0]);
        return 2;
    }
    RuntimeInitialize();
    StartObjectModelForGameData();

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
            StopSampleScripts();
            return 1;
        }
        std::printf("sample_game: wrote %s\n", argv[2]);
    }
    // Stored as text: the player parses it when mainData is read.
    auto makeShader = [](const char* name, const char* text) {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        shader->SetName(name);
        shader->SetScriptDontDirty(text);
        return shader;
    };
    Shader* diffuse = makeShader("Diffuse", kDiffuseShaderText);
    Shader* lit = makeShader("Lit", kLitShaderText);
    std::vector<Shader*> shaders = {diffuse, lit};
    const std::vector<Shader*> terrainShaders = MakeSampleTerrainShaders();
    shaders.insert(shaders.end(), terrainShaders.begin(), terrainShaders.end());
    // The game level's quality setting is the game's: it goes with the
    // global managers of mainData.
    FirstLevelContent game = MakeSampleFirstLevelContent(lit, diffuse);
    FirstLevelContent global;
    global.configureManager = std::move(game.configureManager);
    game.configureManager = nullptr;
    std::vector<GameObjectEntry> gameObjects = SampleFirstLevelObjects();
    // Escape quits.
    gameObjects[0].scripts.push_back({"QuitOnEscape", {}});
    if (!attached.empty())
        gameObjects[0].scripts.push_back({attached, {}});
    const std::vector<GameLevelDescription> levels = {
        MakeSampleTitleLevel(),
        {"Assets/Scenes/Game.scene", gameObjects, {}, {}, game},
        MakeSampleWinLevel(),
    };
    const bool written = WriteGameDataFolder(argv[1], levels, SerializedFileSettings(), scripts, shaders, global);
    std::printf("sample_game: %zu script assets\n", scripts.scripts.size());
    ReleaseSampleScripts(scripts);
    StopSampleScripts();
    for (Shader* shader : terrainShaders)
        DestroySingleObject(shader);
    DestroySingleObject(lit);
    DestroySingleObject(diffuse);
    if (!written)
    {
        std::fprintf(stderr, "sample_game: could not write the data folder %s\n", argv[1]);
        return 1;
    }
    if (!WriteSampleBundle(argv[1]))
    {
        std::fprintf(stderr, "sample_game: could not write the sample bundle in %s\n", argv[1]);
        return 1;
    }
    std::printf("sample_game: wrote %s\n", argv[1]);
    return 0;
}
