#pragma once
// Test tooling: a data folder written from the engine's own classes, laid out
// as a game build lays it out. The sample game and the player's tests use it.
//
//   "mainData"                the global managers (the settings managers among
//                             them), then level 0's scene objects
//   "level<N-1>"              the scene objects of level N (1 .. L)
//   "sharedassets<N>.assets"  each level's shared assets: its preload list
//
// The object model must be started with message handlers
// (StartObjectModelForGameData): scene objects are activated before writing.

#include "Tools/DataFolderWriter/SerializedFileWriter.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A script component: the script asset of that class name, with its fields'
// own defaults except the transform fields, set to the transform of the
// scene's entry of that index; then the instance's parameterless methods of
// `setUpCalls` run, in order, so that a test's script can give its fields the
// values to store.
struct ScriptComponentEntry
{
    std::string className;
    std::vector<std::pair<std::string, int>> transformFields;
    std::vector<std::string> setUpCalls = {};
};

// One game object with a transform; parent is the index of an earlier entry, or -1.
struct GameObjectEntry
{
    std::string name;
    int parent = -1;
    std::vector<ScriptComponentEntry> scripts = {};
};

class MonoScript;
class Shader;
namespace Tovix
{
class GameObject;
}

// What a level adds to its built game objects (in entry order) before they
// are activated: components, stored after their game object in component
// order, and transform poses. Everything it makes goes into `made` and is
// destroyed after the write.
typedef std::function<bool(const std::vector<Tovix::GameObject*>& gameObjects, std::vector<Object*>& made)>
    LevelComponents;
// The same with assets the components refer to (materials, shaders): each is
// also put in `assets`, and stored in the level file before the scene.
typedef std::function<bool(const std::vector<Tovix::GameObject*>& gameObjects, std::vector<Object*>& made,
                           std::vector<Object*>& assets)>
    LevelContent;

// What the first level holds beyond transforms and scripts. `build` adds
// components to the level's built game objects (in entry order; each is
// stored after its game object, in component order) and makes the assets
// they use; `writer` makes references into the built-in resources file
// (external 1). Everything it makes goes into `made` and is destroyed after
// the write; `assets` are stored before the scene, `levelManagers` after it.
// `configureManager` sees each global manager before it is stored.
// `beforeWrite` sees the file's objects in stored order once the scene is
// activated, and may change them and the list: links the activation would
// mend are broken there.
struct FirstLevelContent
{
    std::function<bool(const std::vector<Tovix::GameObject*>& gameObjects, SerializedFileWriter& writer,
                       std::vector<Object*>& made, std::vector<Object*>& assets, std::vector<Object*>& levelManagers)>
        build;
    std::function<void(Object& manager)> configureManager;
    std::function<bool(std::vector<Object*>& objects, SerializedFileWriter& writer)> beforeWrite;
};

// A level of the game. `content` is what it holds beyond its transforms and
// scripts, as FirstLevelContent says, in any level: in a later level's file
// the built-in resources are external 1 too (`writer` makes references into
// them), its `levelManagers` (render and navigation settings) replace the
// previous level's when it loads, and its `configureManager` is unused (the
// global managers are mainData's). References to the game's script assets
// and to the shaders given to the writer point into "mainData" (external 2).
struct GameLevelDescription
{
    std::string scenePath; // as the build settings list it, e.g. "Assets/Main.scene"
    std::vector<GameObjectEntry> gameObjects;
    LevelComponents addComponents = {};
    LevelContent addContent = {}; // after addComponents
    FirstLevelContent content = {}; // after addContent
};

// What "mainData" says of the game's scripts: the script manager's assembly
// names and the script assets, stored after the managers (owned by the caller).
struct ScriptAssemblyContent
{
    std::vector<std::string> assemblyNames{"TovixEngine.dll", ""};
    std::vector<MonoScript*> scripts;
};

// The object model with the engine's classes and message handlers, once per process.
void StartObjectModelForGameData();

// "mainData" at `path`: every registered global manager in the stored form
// its class writes for its defaults (the build settings list `levelScenePaths`,
// the script manager the assemblies and scripts, the script mapper the
// `shaders` by their object names; `content` may configure each), then the
// script assets, then the shaders (owned by the caller), then the objects of
// `firstLevel` when given, with what `content` adds to it.
bool WriteMainDataWithSettingsManagers(const std::string& path, const std::vector<std::string>& levelScenePaths,
                                       const std::vector<GameObjectEntry>* firstLevel = nullptr,
                                       const SerializedFileSettings& settings = SerializedFileSettings(),
                                       const ScriptAssemblyContent& scripts = ScriptAssemblyContent(),
                                       const std::vector<Shader*>& shaders = {},
                                       const FirstLevelContent& content = FirstLevelContent());

// A level file holding game objects with their transforms and script
// components (their scripts are looked up in `scripts`; references to the
// script assets are stored as null: WriteGameDataFolder's later levels point
// them into "mainData").
bool WriteSceneFile(const std::string& path, const std::vector<GameObjectEntry>& gameObjects,
                    const SerializedFileSettings& settings = SerializedFileSettings(),
                    const ScriptAssemblyContent& scripts = ScriptAssemblyContent(),
                    const LevelComponents& components = LevelComponents(),
                    const LevelContent& content = LevelContent());
// A shared-assets file holding only its (empty) preload list.
bool WriteSharedAssetsFile(const std::string& path, const SerializedFileSettings& settings = SerializedFileSettings());

// The whole folder: mainData with level 0, a level file per further level,
// and every level's shared assets. Level 0 holds what its description's
// `content` holds, with each member `content` sets taken from `content`
// instead (its `configureManager` sees the global managers).
bool WriteGameDataFolder(const std::string& folder, const std::vector<GameLevelDescription>& levels,
                         const SerializedFileSettings& settings = SerializedFileSettings(),
                         const ScriptAssemblyContent& scripts = ScriptAssemblyContent(),
                         const std::vector<Shader*>& shaders = {},
                         const FirstLevelContent& content = FirstLevelContent());
