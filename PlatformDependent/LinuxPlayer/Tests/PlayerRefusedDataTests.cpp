// The real player in batch mode on data folders that are wrong on purpose,
// written by the project's own tooling: references that name objects of
// another class, cameras with impossible values, a game without script
// assemblies, built-in resources without the default font and skin, a
// damaged mesh. Each game must start, run its level and quit on an interrupt
// with status 0, say once what it refused, and keep the rest of its level: a
// script logs every game object with its components.
#include "Tests/Support/Instrumented.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildWait.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tools/DataFolderWriter/BuiltinResourcesFile.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"
#include "Tools/DataFolderWriter/PrimitiveMeshes.h"
#include "Tools/DataFolderWriter/ReferenceRetarget.h"
#include "Tools/SampleGame/SampleScripts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <spawn.h>
#include <string>
#include <thread>
#include <vector>

// posix_spawn gets this environment, including the XDG_CONFIG_HOME that RunPlayer sets.
extern char** environ;

namespace
{
// The level every case starts from, and where its objects were stored.
struct Level
{
    // These pointers are plain references for the spoiling functions; Level frees none of them.
    // `shader` must be set before BuildLevel runs, which fills in the others.
    Tovix::GameObject* cameraObject = nullptr;
    Tovix::GameObject* cube = nullptr;
    Tovix::GameObject* lamp = nullptr;
    Camera* camera = nullptr;
    MeshFilter* filter = nullptr;
    MeshRenderer* renderer = nullptr;
    Mesh* mesh = nullptr;
    Texture2D* texture = nullptr;
    Tovix::Material* material = nullptr;
    RenderSettings* settings = nullptr;
    Shader* shader = nullptr;
    // Local identifiers in "mainData", known once the objects are listed.
    int meshID = 0, textureID = 0, materialID = 0, shaderID = 0;

    // The objects a case links wrongly, by role.
    enum Role
    {
        kMaterial,
        kShader,
        kTexture,
        kMesh,
        kFilter,
        kCube,
        kSettings
    };
    Object* Of(Role role) const
    {
        // The order must match Role, as the role is the index into this array. A new role needs
        // its object at the same place.
        Object* const objects[] = {material, shader, texture, mesh, filter, cube, settings};
        return objects[role];
    }
    int StoredIDOf(Role role) const
    {
        // Roles other than material, shader and texture yield the mesh's identifier, so a refused
        // target has to be one of those three or the mesh.
        return role == kMaterial ? materialID : role == kShader ? shaderID : role == kTexture ? textureID : meshID;
    }
};

// Positions in the level's list of game objects. They must keep the order of `entries` in the
// test, since BuildLevel picks its objects by these numbers.
enum Entry
{
    kCensus,
    kCameraEntry,
    kCubeEntry,
    kLampEntry
};

template<class T>
T* Make(int classID, std::vector<Object*>& made)
{
    // The class ID and T are given separately and the cast below is unchecked, so callers must
    // pass a matching pair.
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    made.push_back(object);
    return static_cast<T*>(object);
}

template<class T>
T* Add(Tovix::GameObject& go, int classID, std::vector<Object*>& made)
{
    T* component = Make<T>(classID, made);
    Tovix::GameObject::AddComponentInternal(go, *component);
    return component;
}

// Builds the sound level that a case then spoils. The one texture is used by both the material and
// the render settings, which gives the cases two places to break a texture reference. A false
// return makes the build callback fail.
bool BuildLevel(Level& level, const std::vector<Tovix::GameObject*>& gameObjects, std::vector<Object*>& made,
                std::vector<Object*>& assets, std::vector<Object*>& levelManagers)
{
    level.cameraObject = gameObjects[kCameraEntry];
    level.cube = gameObjects[kCubeEntry];
    level.lamp = gameObjects[kLampEntry];
    level.camera = Add<Camera>(*level.cameraObject, ClassID(Camera), made);
    Light* light = Add<Light>(*level.lamp, ClassID(Light), made);
    light->SetType(kLightDirectional);

    level.texture = Make<Texture2D>(ClassID(Texture2D), made);
    if (!level.texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0))
        return false;
    level.texture->SetName("Checker");
    level.mesh = Make<Mesh>(ClassID(Mesh), made);
    if (!FillPrimitiveMesh(*level.mesh, "Cube.fbx"))
        return false;
    level.mesh->SetName("Cube");
    level.material = Make<Tovix::Material>(ClassID(Material), made);
    level.material->SetName("Checker");
    level.material->SetShader(level.shader);
    // This entry is the reference that the "material texture" cases later point at a mesh, a
    // material or a shader.
    level.material->GetSavedProperties().m_TexEnvs[Tessaline::MakeFastPropertyName("_MainTex")].m_Texture =
        PPtr<Tovix::Texture>(level.texture);

    level.filter = Add<MeshFilter>(*level.cube, ClassID(MeshFilter), made);
    level.renderer = Add<MeshRenderer>(*level.cube, ClassID(MeshRenderer), made);
    level.filter->SetSharedMesh(PPtr<Mesh>(level.mesh));
    // The slot has to exist before a material can be put in slot 0.
    level.renderer->SetMaterialCount(1);
    level.renderer->SetMaterial(PPtr<Tovix::Material>(level.material), 0);

    level.settings = Make<RenderSettings>(ClassID(RenderSettings), made);
    // Gives the settings a reference to the texture, without which the halo case would have
    // nothing to redirect.
    level.settings->SetHaloTexture(level.texture);
    levelManagers.push_back(level.settings);
    assets.insert(assets.end(), {level.texture, level.mesh, level.material});
    return true;
}

int LocalIDOf(const std::vector<Object*>& objects, const Object* object)
{
    const auto it = std::find(objects.begin(), objects.end(), object);
    // Identifiers count from 1 in list order, so the third object gets 3, and 0 means that the
    // object is not in the list.
    return it == objects.end() ? 0 : int(it - objects.begin()) + 1;
}

// Must match the player's message to the letter, since it is searched for in the log.
// Refusal("Shader", 7, "Texture2D") begins "Reference of class Shader to path ID 7".
std::string Refusal(const char* expected, int pathID, const char* found)
{
    return std::string("Reference of class ") + expected + " to path ID " + std::to_string(pathID) +
           " of \"mainData\" refused: that object is of class " + found + ". The reference reads as null.";
}

// One spoiled game and what its log must show. Either spoiling function may be null, but `once` is
// called for every case, and without scripts it must return at least one line, because the first
// one tells when to stop the player.
struct Case
{
    const char* name;
    // Spoils the level before the scene is activated.
    std::function<void(Level&, SerializedFileWriter&)> spoil;
    // Spoils links the activation would mend, on the objects as stored.
    std::function<void(Level&, std::vector<Object*>&, SerializedFileWriter&)> spoilLinks;
    // Lines the log must hold exactly once, and the census parts; from the stored identifiers.
    std::function<std::vector<std::string>(const Level&)> once;
    // These parts are looked for in the census line alone, while `absent` is checked against the
    // whole log.
    std::vector<std::string> census;
    std::vector<std::string> absent = {};
    bool scripts = true;
    // The player's built-in resources without these rows (by name).
    std::vector<std::string> missingResources = {};
};

// In the file, `owner` names the `target` where it named `from`: its reference
// of class `expected` is refused for the target's class `found`. Links the
// scene's activation would mend are broken after it.
Case Relinked(const char* name, Level::Role owner, Level::Role from, Level::Role target, const char* expected,
              const char* found, const std::vector<std::string>& census, bool afterActivation = false)
{
    // Captures by value, because the function runs long after Relinked has returned. `expected`
    // and `found` are kept as bare pointers by the case, so they must be string literals or live
    // as long.
    auto relink = [=](Level& l, SerializedFileWriter& w) {
        RetargetReferences(*l.Of(owner), l.Of(from)->GetInstanceID(), w.StandInFor(l.Of(target)->GetInstanceID()));
    };
    // The refusal text is built on demand: the target's identifier is still 0 here and becomes
    // known when the level is written.
    Case c{name, nullptr, nullptr,
           [=](const Level& l) { return std::vector<std::string>{Refusal(expected, l.StoredIDOf(target), found)}; },
           census};
    // `relink` is the same in both branches and just its moment differs. The mesh filter's link to
    // its game object uses the later one.
    if (afterActivation)
        c.spoilLinks = [relink](Level& l, std::vector<Object*>&, SerializedFileWriter& w) { relink(l, w); };
    else
        c.spoil = relink;
    return c;
}

std::string ReadLog(const std::string& path)
{
    // A file that does not exist yet reads as an empty string, so RunPlayer can poll before the
    // player has created its log.
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Moves on by the length of `part`, so matches do not overlap. `part` must not be empty, or
    // the search would never advance.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The player on one written game: started in batch mode, interrupted once
// `marker` is in its log (or after the time), its exit status and log.
struct PlayerRun
{
    // Stays -1 when the player could not be started or died by a signal before it was interrupted.
    int status = -1;
    std::string log;
};

// Expects `app` to hold the linked program and its data already. The log is polled for `marker`,
// then the player is interrupted and its exit awaited; a player that ends early is noticed during
// the polling.
PlayerRun RunPlayer(const std::string& app, const std::string& marker)
{
    const std::string program = app + "/player";
    const std::string logPath = app + "/player.log";
    std::vector<std::string> args = {program, "-batchmode", "-logfile", logPath};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Keeps the player's preferences inside the game's own folder. It changes this process's
    // environment for the child to inherit, and each run overwrites the value of the one before.
    setenv("XDG_CONFIG_HOME", (app + "/config").c_str(), 1);
    PlayerRun run;
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30 * kInstrumentedSlowdown);
    int status = 0;
    pid_t ended = 0;
    // The order matters: once the marker is found or the time is up, waitpid is not called again,
    // so `ended` stays 0 and the interrupt below is sent. It equals the pid just when the player
    // ended during the polling.
    while (ReadLog(logPath).find(marker) == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           (ended = waitpid(pid, &status, WNOHANG)) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The player has been reaped here, so its pid must be neither signalled nor waited for again.
    if (ended == pid) // it ended by itself: a crash, or a failed start-up
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    else
    {
        kill(pid, SIGINT);
        run.status = WaitForPlayerExit(pid, 30);
    }
    // Read again after the exit, so that lines written during shutdown are counted too.
    run.log = ReadLog(logPath);
    return run;
}

const char* const kCensusMarker = "census: ";
} // namespace

TEST(PlayerRefusedData, EachGameStartsRunsItsLevelAndSaysOnceWhatItRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Ends at the slash on purpose: what follows depends on the shader, and the cases that break
    // the shader link use the same text.
    const std::string cubeRendered = "Cube[Transform MeshFilter(Cube) Renderer(Checker/";
    const std::vector<std::string> intact = {"Camera[Transform Camera(", cubeRendered, "Lamp[Transform Light]"};
    const Case cases[] = {
        Relinked("a material whose shader is a texture", Level::kMaterial, Level::kShader, Level::kTexture, "Shader",
                 "Texture2D", intact),
        Relinked("a material whose shader is the material itself", Level::kMaterial, Level::kShader, Level::kMaterial,
                 "Shader", "Material", intact),
        Relinked("a material texture that is a mesh", Level::kMaterial, Level::kTexture, Level::kMesh, "Texture", "Mesh",
                 intact),
        Relinked("a material texture that is a material", Level::kMaterial, Level::kTexture, Level::kMaterial, "Texture",
                 "Material", intact),
        Relinked("a material texture that is a shader", Level::kMaterial, Level::kTexture, Level::kShader, "Texture",
                 "Shader", intact),
        Relinked("a halo texture that is a mesh", Level::kSettings, Level::kTexture, Level::kMesh, "Texture2D", "Mesh",
                 intact),
        Relinked("a mesh filter whose game object is a texture", Level::kFilter, Level::kCube, Level::kTexture,
                 "GameObject", "Texture2D", intact, true),
        {"a game object whose component list holds a mesh", nullptr,
         [](Level& l, std::vector<Object*>& objects, SerializedFileWriter& w) {
             // The component list now names the mesh where it named the renderer. The census
             // therefore expects the cube to keep its mesh filter and to show no renderer.
             RetargetReferences(*l.cube, l.renderer->GetInstanceID(), w.StandInFor(l.mesh->GetInstanceID()));
             // Takes the renderer out of the list, since the cube no longer names it. The
             // identifiers were computed before this and objects behind it move down by one, so
             // meshID holds while the mesh stands ahead of the renderer.
             objects.erase(std::find(objects.begin(), objects.end(), l.renderer));
         },
         [](const Level& l) { return std::vector<std::string>{Refusal("Component", l.meshID, "Mesh")}; },
         {"Camera[Transform Camera(", "Cube[Transform MeshFilter(Cube)]", "Lamp[Transform Light]"}},
        {"a game object listing another one's camera", nullptr,
         [](Level& l, std::vector<Object*>&, SerializedFileWriter&) {
             Tovix::GameObject::AddComponentInternal(*l.lamp, *l.camera);
             // Adding the camera to the lamp is followed by naming its own game object again. Both
             // objects then list the camera, and it belongs to the first, so the lamp's entry is
             // the one to be removed.
             l.camera->SetGameObjectInternal(l.cameraObject);
         },
         [](const Level&) { return std::vector<std::string>{"Failed to load component (Camera)! Removing it!"}; },
         intact},
        {"a camera whose far plane is below its near plane",
         [](Level& l, SerializedFileWriter&) {
             // With near at 50 and far at 1, the player is expected to keep near and move far to
             // 50.01; the census checks the same two numbers.
             l.camera->SetNear(50.0f);
             l.camera->SetFar(1.0f);
         },
         nullptr,
         [](const Level&) {
             return std::vector<std::string>{
                 "Camera 'Camera': far clip plane 1 is not beyond the near clip plane 50; it is set to 50.01."};
         },
         {"Camera[Transform Camera(near 50 far 50.01 fov 60 size 5 rect 0,0,1,1)]", cubeRendered}},
        {"an orthographic camera of negative size with a viewport of no width",
         [](Level& l, SerializedFileWriter&) {
             // Spoils two values in one game, so both corrections have to be reported, and the
             // census has to show size 0.01 and a full viewport together.
             l.camera->SetOrthographic(true);
             l.camera->SetOrthographicSize(-2.0f);
             l.camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 1.0f));
         },
         nullptr,
         [](const Level&) {
             return std::vector<std::string>{
                 "Camera 'Camera': orthographic size -2 is not positive; it is set to 0.01.",
                 "Camera 'Camera': viewport rectangle (0, 0, 0, 1) is empty or out of range; it is set to (0, 0, 1, 1)."};
         },
         {"size 0.01 rect 0,0,1,1)]", cubeRendered}},
        {"a camera whose field of view is not a number",
         [nan](Level& l, SerializedFileWriter&) { l.camera->SetFov(nan); }, nullptr,
         [](const Level&) {
             return std::vector<std::string>{
                 "Camera 'Camera': field of view nan is not finite; it is set to 60."};
         },
         {"fov 60 size 5", cubeRendered}},
        {"a mesh whose sub-mesh count runs past its data", nullptr,
         [](Level& l, std::vector<Object*>&, SerializedFileWriter& w) {
             // After the name "Cube" (a length and four letters): the count.
             w.PatchStoredBytes(l.meshID, 8, {0xFF, 0xFF, 0xFF, 0x7F});
         },
         [](const Level&) {
             // The patched bytes make a little-endian count of 2147483647. The expected text
             // starts in the middle of the path, because the folder before it differs from run to
             // run.
             return std::vector<std::string>{"Data/mainData' is damaged ([Position out of bounds! "};
         },
         intact, {"Mesh 'Cube' is not loaded", "blend shapes refused", "Mismatched serialization", "launch tovix again"}},
        {"a game without script assemblies", nullptr, nullptr,
         [](const Level&) { return std::vector<std::string>{"The game lists no script assemblies."}; }, {},
         {"Unable to find type"}, false},
        {"built-in resources without the default font and skin", nullptr, nullptr,
         [](const Level&) {
             return std::vector<std::string>{"The resource Arial.ttf could not be loaded from the resource file!",
                                             "The resource GameSkin/GameSkin.guiskin could not be loaded from the resource file!",
                                             "Couldn't load default font or font material!"};
         },
         intact, {}, true, {"Arial.ttf", "GameSkin/GameSkin.guiskin"}},
    };

    TempFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const std::string collect = scratch / "scripts";
    std::filesystem::create_directories(collect + "/Managed");
    for (const char* file : {"TovixEngine.dll", "Assembly-CSharp.dll"})
        std::filesystem::copy_file(std::string(PLAYER_SCRIPTS_DIR) + "/" + file, collect + "/Managed/" + file);
    // Comes before the scripts are collected and the shader is produced, as both work with engine
    // objects in this process.
    StartObjectModelForGameData();
    ScriptAssemblyContent scripts;
    ASSERT_TRUE(CollectSampleScripts(collect, scripts));
    // While the engine assembly is loaded: the skin is one of its script objects.
    const std::string fullResources = scratch / "builtin";
    // The full file is written once and copied for the cases that lack nothing; the others get a
    // file of their own, written from the reduced table.
    ASSERT_TRUE(WriteBuiltinResourcesFile(fullResources));
    BuiltinResourceManager table;
    table.InitializeAllResources();
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const std::string resources = scratch / ("game" + std::to_string(i) + "/Contents/") + kBuiltinResourcesFileInContents;
        std::filesystem::create_directories(std::filesystem::path(resources).parent_path());
        if (cases[i].missingResources.empty())
        {
            std::filesystem::copy_file(fullResources, resources);
            continue;
        }
        std::vector<BuiltinResourceManager::Resource> rows;
        // A row is kept when its name is not on the case's list, so leaving out "Arial.ttf" drops
        // the rows of exactly that name.
        for (const BuiltinResourceManager::Resource& row : table.GetResources())
            if (std::count(cases[i].missingResources.begin(), cases[i].missingResources.end(), row.name) == 0)
                rows.push_back(row);
        ASSERT_TRUE(WriteBuiltinResourcesFile(resources, rows));
    }
    // One shader serves every game, so it has to outlive the last call that writes one.
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetName("Lit");
    shader->SetScriptDontDirty(kLitShaderText);

    // Sized in advance because the callbacks hold references to its elements, and a growing vector
    // would move them. It outlives the writing so that `once` can read the stored identifiers
    // later.
    std::vector<Level> levels(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        Level& level = levels[i];
        level.shader = shader;
        const std::string app = scratch / ("game" + std::to_string(i));
        std::filesystem::create_directories(app + "/Data/Managed");
        std::filesystem::create_directories(app + "/config");
        std::error_code error;
        std::filesystem::create_hard_link(PLAYER_EXECUTABLE, app + "/player", error);
        if (error)
            std::filesystem::copy_file(PLAYER_EXECUTABLE, app + "/player");
        ScriptAssemblyContent listed;
        // Emptied so that a game without scripts lists no assemblies, which is what its expected
        // line reports. Games with scripts replace the whole content below.
        listed.assemblyNames.clear();
        std::vector<GameObjectEntry> entries = {{"Census", -1}, {"Camera", -1}, {"Cube", -1}, {"Lamp", -1}};
        if (c.scripts)
        {
            listed = scripts;
            // This script writes the "census: " line, which is both the sign to stop the player
            // and the text the component checks read.
            entries[kCensus].scripts = {{"LevelCensus", {}}};
            for (const char* file : {"TovixEngine.dll", "Assembly-CSharp.dll"})
                std::filesystem::copy_file(collect + "/Managed/" + file, app + "/Data/Managed/" + file);
        }
        FirstLevelContent content;
        // Captures by reference the level, the case and other locals of this pass, so the
        // callbacks must not be kept beyond it.
        content.build = [&](const std::vector<Tovix::GameObject*>& gameObjects, SerializedFileWriter& writer,
                            std::vector<Object*>& made, std::vector<Object*>& assets,
                            std::vector<Object*>& levelManagers) {
            if (!BuildLevel(level, gameObjects, made, assets, levelManagers))
                return false;
            // Comes after BuildLevel, because the spoiling functions use the pointers it has just
            // filled in.
            if (c.spoil)
                c.spoil(level, writer);
            return true;
        };
        content.beforeWrite = [&](std::vector<Object*>& objects, SerializedFileWriter& writer) {
            // The identifiers must be taken before spoilLinks runs, as the damaged-mesh case uses
            // meshID to find the bytes it patches.
            level.meshID = LocalIDOf(objects, level.mesh);
            level.textureID = LocalIDOf(objects, level.texture);
            level.materialID = LocalIDOf(objects, level.material);
            level.shaderID = LocalIDOf(objects, level.shader);
            if (c.spoilLinks)
                c.spoilLinks(level, objects, writer);
            return true;
        };
        ASSERT_TRUE(WriteGameDataFolder(app + "/Data", {{"Assets/First.scene", entries}}, SerializedFileSettings(),
                                        listed, {shader}, content))
            << c.name;
    }
    // Waits until the last game is written, since the script content is copied into each game that
    // has scripts.
    ReleaseSampleScripts(scripts);
    // The pointers in `levels` to this shader are invalid from here on. The loop below is
    // unaffected, as `once` reads no more than the stored identifiers.
    DestroySingleObject(shader);

    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        const std::vector<std::string> once = c.once(levels[i]);
        // A game without scripts never prints a census, so its first expected line serves as the
        // marker; waiting for the census would use up the whole time limit.
        const std::string marker = c.scripts ? kCensusMarker : once.front();
        const PlayerRun run = RunPlayer(scratch / ("game" + std::to_string(i)), marker);
        EXPECT_EQ(0, run.status) << c.name << "\n" << run.log;
        // Exactly one match is required, so a refusal repeated on later frames fails just as a
        // missing one does.
        for (const std::string& line : once)
            EXPECT_EQ(1u, Count(run.log, line)) << c.name << ": " << line << "\n" << run.log;
        const size_t census = run.log.find(kCensusMarker);
        // Cuts out the one line. The guard is needed because substr throws when given npos;
        // without a census the line stays empty and each expected part is reported as missing.
        const std::string censusLine =
            census == std::string::npos ? std::string() : run.log.substr(census, run.log.find('\n', census) - census);
        for (const std::string& part : c.census)
            EXPECT_NE(std::string::npos, censusLine.find(part)) << c.name << ": " << part << "\n" << run.log;
        for (const std::string& part : c.absent)
            EXPECT_EQ(std::string::npos, run.log.find(part)) << c.name << ": " << part << "\n" << run.log;
    }
}
