// Stored data that once crashed, corrupted or stalled the player, replayed in
// the real player in batch mode: games written with one wrong value each, and
// the sample game with one flipped bit. Each must say what it refused, keep
// running its level (its heartbeat is logged) or quit by itself with status
// 0, and quit cleanly when interrupted; within 10 s and under 1 GiB.
#include "Tests/Support/Instrumented.h"
#include "External/Recast/Detour/DetourNavMeshData.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildWait.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/Tests/MovieFixture.h"
#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"
#include "Tools/AnimatorContent/ControllerMaker.h"
#include "Tools/AnimatorContent/GenericClipMaker.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"
#include "Tools/SampleGame/SampleScripts.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <spawn.h>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace
{
const char* const kHeartbeat = "still running after 30 frames";
const char* const kSampleGameLoaded = "Level loaded 1 Game";

typedef std::vector<std::uint8_t> Bytes;

Bytes FloatBytes(std::initializer_list<float> values)
{
    Bytes bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

long long PeakResidentBytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    return 0;
}

struct PlayerRun
{
    bool started = false;
    bool quitByItself = false;
    int status = -1;
    long long peak = 0;
    std::string log;
};

// The player of `app` in batch mode until `marker` is logged (then `more`
// seconds) or 10 s have passed, then interrupted. Safe to run on several
// threads: the player's environment is its own.
PlayerRun RunPlayer(const fs::path& app, const std::string& marker, bool play, double more)
{
    const std::string program = (app / "player").string();
    const std::string log = (app / "player.log").string();
    std::vector<std::string> args = {program, "-batchmode", "-logfile", log};
    if (play)
        args.push_back("-play");
    fs::create_directories(app / "config");
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
            env.push_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + (app / "config").string());
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    PlayerRun run;
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return run;
    run.started = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10 * kInstrumentedSlowdown);
    bool seen = false;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        run.peak = std::max(run.peak, PeakResidentBytes(pid));
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            run.quitByItself = true;
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (!seen && ReadText(log).find(marker) != std::string::npos)
        {
            seen = true;
            deadline = std::min(deadline, std::chrono::steady_clock::now() +
                                              std::chrono::milliseconds(int(more * 1000)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!run.quitByItself)
    {
        kill(pid, SIGINT);
        run.status = WaitForPlayerExit(pid, 15);
    }
    run.log = ReadText(log);
    return run;
}

// ---- written games ---------------------------------------------------------

struct Written
{
    std::vector<Object*> made;
    // Run once the scene is activated, just before the file is written.
    std::function<void()> spoilWritten;
};

typedef std::function<bool(Tovix::GameObject& holder, Written& game, std::vector<Object*>& assets,
                           std::vector<Object*>& levelManagers)>
    Build;
typedef std::function<void(std::vector<Object*>& objects, SerializedFileWriter& writer, Written& game)> Spoil;

int LocalIDOf(const std::vector<Object*>& objects, const Object* object)
{
    const auto it = std::find(objects.begin(), objects.end(), object);
    return it == objects.end() ? 0 : int(it - objects.begin()) + 1;
}

template<class T>
T* Make(int classID, std::vector<Object*>& made)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    made.push_back(object);
    return static_cast<T*>(object);
}

// The time manager's three stored values, as a damaged file holds them.
Spoil StoredTimes(float fixed, float largest, float scale)
{
    return [=](std::vector<Object*>& objects, SerializedFileWriter& writer, Written&) {
        for (Object* object : objects)
            if (object->GetClassID() == ClassID(TimeManager))
                writer.PatchStoredBytes(LocalIDOf(objects, object), 0, FloatBytes({fixed, largest, scale}));
    };
}

// Gravity that is not a number in both physics settings, as a damaged file
// holds it: the first stored field of each.
Spoil StoredGravityNaN()
{
    return [](std::vector<Object*>& objects, SerializedFileWriter& writer, Written&) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (Object* object : objects)
            if (object->GetClassID() == ClassID(PhysicsManager))
                writer.PatchStoredBytes(LocalIDOf(objects, object), 0, FloatBytes({nan, nan, nan}));
            else if (object->GetClassID() == ClassID(Physics2DSettings))
                writer.PatchStoredBytes(LocalIDOf(objects, object), 0, FloatBytes({nan, nan}));
    };
}

// A movie of 32 x 32 whose header claims far larger frames.
Build ClaimedMovie(unsigned blocks, unsigned width, unsigned height)
{
    return [=](Tovix::GameObject&, Written& game, std::vector<Object*>& assets, std::vector<Object*>&) {
        MovieFixtureOptions options;
        options.width = 32;
        options.height = 32;
        options.frames = 4;
        options.audioChannels = 0;
        Bytes bytes = WriteMovieFixture(options);
        if (!ClaimMovieFrameSize(bytes, blocks, width, height))
            return false;
        MovieTexture* movie = Make<MovieTexture>(ClassID(MovieTexture), game.made);
        movie->SetName("Claimed");
        movie->SetMovieData(bytes.data(), long(bytes.size()));
        assets.push_back(movie);
        return true;
    };
}

// The level's navigation mesh, one tile of 8 x 8 cells, damaged at a
// position of its first tile's data.
Build DamagedNavMesh(std::function<void(Bytes& set, size_t tile)> damage)
{
    return [=](Tovix::GameObject&, Written& game, std::vector<Object*>& assets, std::vector<Object*>& levelManagers) {
        NavGridLayout layout;
        Bytes set;
        std::string error;
        if (!BuildNavMeshSetBytes(MakeNavGridSet(layout), set, error))
            return false;
        damage(set, size_t(kDtNavMeshSetHeaderSize + kDtNavMeshSetEntryHeaderSize));
        NavMesh* navmesh = Make<NavMesh>(ClassID(NavMesh), game.made);
        navmesh->SetName("Ground");
        navmesh->SetData(set.data(), set.size());
        NavMeshSettings* settings = Make<NavMeshSettings>(ClassID(NavMeshSettings), game.made);
        settings->SetNavMesh(PPtr<NavMesh>(navmesh));
        assets.push_back(navmesh);
        levelManagers.push_back(settings);
        return true;
    };
}

void PutInt(Bytes& bytes, size_t at, std::int32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
}

// An Animator playing a controller of three parameters over two clips, the
// controller's constant (or its first clip) then spoiled in memory: the file
// stores what the spoiled objects hold. The parameters are a float, an int
// and a bool, with two more floats first when `extraFloats`. The first clip
// also moves and turns the holder's `children` ("c0", "c1", ...).
Build SpoiledAnimator(std::function<void(AnimatorController&, AnimationClip&)> spoil, bool extraFloats = false,
                      int children = 0)
{
    return [=](Tovix::GameObject& holder, Written& game, std::vector<Object*>& assets, std::vector<Object*>&) {
        using namespace AnimatorContent;
        ClipRecipe rise{"Rise", {{"", {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(0, 1, 0)}}}}, {}};
        for (int i = 0; i < children; ++i)
        {
            const std::string path = "c" + std::to_string(i);
            rise.positions.push_back({path, {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(1, 0, 0)}}});
            rise.rotations.push_back({path, {{0.0f, Quaternionf(0, 0, 0, 1)}, {1.0f, Quaternionf(1, 0, 0, 0)}}});
        }
        ClipRecipe turn{"Turn", {}, {{"", {{0.0f, Quaternionf(0, 0, 0, 1)}, {1.0f, Quaternionf(0, 1, 0, 0)}}}}};
        AnimationClip* riseClip = MakeGenericClip(rise);
        AnimationClip* turnClip = MakeGenericClip(turn);
        for (Object* clip : {static_cast<Object*>(riseClip), static_cast<Object*>(turnClip)})
            if (clip != nullptr)
                game.made.push_back(clip);
        if (riseClip == nullptr || turnClip == nullptr)
            return false;
        ControllerRecipe recipe;
        recipe.name = "Driven";
        recipe.parameters = {{"Speed", kinemar::kValueFloat, 0.0f}};
        if (extraFloats)
            recipe.parameters.insert(recipe.parameters.end(),
                                     {{"Lean", kinemar::kValueFloat, 0.0f}, {"Sway", kinemar::kValueFloat, 0.0f}});
        recipe.parameters.insert(recipe.parameters.end(),
                                 {{"Count", kinemar::kValueInt, 0.0f}, {"Jump", kinemar::kValueBool, 0.0f}});
        recipe.states = {{"Rise", riseClip}, {"Turn", turnClip}};
        recipe.transitions = {{0, 1, 0.1f, {{kinemar::statemachine::kConditionGreater, "Speed", 1.0f}}}};
        AnimatorController* controller = MakeController(recipe);
        if (controller == nullptr)
            return false;
        game.made.push_back(controller);
        // After the writer's own activation has bound the Animator: the
        // writer must not suffer what the player is to refuse.
        game.spoilWritten = [=] { spoil(*controller, *riseClip); };
        Animator* animator = Make<Animator>(ClassID(Animator), game.made);
        Tovix::GameObject::AddComponentInternal(holder, *animator);
        animator->SetRuntimeAnimatorController(controller);
        assets.insert(assets.end(), {riseClip, turnClip, controller});
        return true;
    };
}

kinemar::animation::ControllerConstant& ConstantOf(AnimatorController& controller)
{
    return *const_cast<kinemar::animation::ControllerConstant*>(controller.GetAsset());
}

// ---- the sample game, one bit flipped ---------------------------------------

// Where one bit of the sample game's files is flipped, found through the
// stored layout of the file's objects so that it survives changes to the
// game's data.
struct Flip
{
    std::string file; // inside the data folder
    size_t at = 0;
    int bit = 0;
};
typedef std::function<bool(const fs::path& data, Flip& flip, std::string& why)> Locate;

struct StoredObject
{
    int classID;
    size_t start;
    size_t size;
};

// The objects of a stored file as its own table lists them, and its bytes.
bool ReadStoredObjects(const fs::path& path, std::vector<StoredObject>& objects, Bytes& bytes)
{
    SerializedFile file;
    if (!file.InitializeRead(path.string(), ResourceImageGroup(), kFileCacheBlockSize, 2, 0) || file.ShouldSwapEndian())
        return false;
    for (const auto& [id, info] : file.GetObjects())
        objects.push_back({info.classID, info.byteStart, info.byteSize});
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    for (const StoredObject& object : objects)
        if (object.start + object.size > bytes.size())
            return false;
    return true;
}

std::int32_t IntAt(const Bytes& bytes, size_t at)
{
    std::int32_t value;
    std::memcpy(&value, &bytes[at], 4);
    return value;
}

// A stored game object's component entries (class ID, file ID, path ID,
// each an int), as the object stores them first, then its layer and name.
struct StoredGameObject
{
    size_t entries = 0; // where the first entry starts
    std::vector<std::array<std::int32_t, 3>> components;
    std::string name;
};

bool ReadStoredGameObject(const Bytes& bytes, const StoredObject& object, StoredGameObject& go)
{
    const size_t end = object.start + object.size;
    if (object.size < 4)
        return false;
    const std::int32_t count = IntAt(bytes, object.start);
    if (count < 0 || size_t(count) > (object.size - 4) / 12)
        return false;
    go.entries = object.start + 4;
    size_t at = go.entries;
    for (std::int32_t i = 0; i < count; ++i, at += 12)
        go.components.push_back({IntAt(bytes, at), IntAt(bytes, at + 4), IntAt(bytes, at + 8)});
    at += 4; // the layer
    if (at + 4 > end)
        return false;
    const std::int32_t length = IntAt(bytes, at);
    if (length < 0 || at + 4 + size_t(length) > end)
        return false;
    go.name.assign(reinterpret_cast<const char*>(&bytes[at + 4]), size_t(length));
    return true;
}

bool FindStoredGameObject(const fs::path& data, const std::string& file, const std::string& name,
                          StoredGameObject& go, std::string& why)
{
    std::vector<StoredObject> objects;
    Bytes bytes;
    if (!ReadStoredObjects(data / file, objects, bytes))
    {
        why = "'" + file + "' does not read";
        return false;
    }
    for (const StoredObject& object : objects)
    {
        go = StoredGameObject();
        if (object.classID == ClassID(GameObject) && ReadStoredGameObject(bytes, object, go) && go.name == name)
            return true;
    }
    why = "no game object '" + name + "' in '" + file + "'";
    return false;
}

// One bit of a component entry's path ID makes it name another component
// of the same object.
Locate EntryNamingAnotherOwnComponent(std::string file, std::string name)
{
    return [=](const fs::path& data, Flip& flip, std::string& why) {
        StoredGameObject go;
        if (!FindStoredGameObject(data, file, name, go, why))
            return false;
        // Entries after the transform: the transform has checks of its own.
        for (size_t i = 1; i < go.components.size(); ++i)
            for (size_t j = 1; j < go.components.size(); ++j)
            {
                const std::uint32_t differ = std::uint32_t(go.components[i][2] ^ go.components[j][2]);
                if (i == j || go.components[i][1] != 0 || go.components[j][1] != 0 || std::popcount(differ) != 1)
                    continue;
                const int bit = std::countr_zero(differ);
                flip = {file, go.entries + i * 12 + 8 + size_t(bit / 8), bit % 8};
                return true;
            }
        why = "no two components of '" + name + "' whose path IDs differ in one bit";
        return false;
    };
}

// The top byte of the transform entry's file ID: the entry names an
// external file far past the file's own list.
Locate TransformEntryNamingAnotherFile(std::string file, std::string name)
{
    return [=](const fs::path& data, Flip& flip, std::string& why) {
        StoredGameObject go;
        if (!FindStoredGameObject(data, file, name, go, why))
            return false;
        if (go.components.empty() || go.components[0][0] != ClassID(Transform) || go.components[0][1] != 0)
        {
            why = "'" + name + "' does not list its transform first";
            return false;
        }
        flip = {file, go.entries + 4 + 3, 3};
        return true;
    };
}

// The stored count of a muscle clip's index array, one per curve of the
// muscle vocabulary, made 2^28 larger: the first clip's that holds one.
Locate MuscleIndexCountOfAClip(std::string file)
{
    return [=](const fs::path& data, Flip& flip, std::string& why) {
        std::vector<StoredObject> objects;
        Bytes bytes;
        if (!ReadStoredObjects(data / file, objects, bytes))
        {
            why = "'" + file + "' does not read";
            return false;
        }
        const size_t count = size_t(kinemar::animation::s_ClipMuscleCurveCount);
        for (const StoredObject& object : objects)
        {
            if (object.classID != ClassID(AnimationClip))
                continue;
            for (size_t at = object.start; at + 4 + 4 * count <= object.start + object.size; at += 4)
            {
                bool indices = IntAt(bytes, at) == std::int32_t(count);
                for (size_t i = 0; indices && i < count; ++i)
                    indices = IntAt(bytes, at + 4 + 4 * i) >= -1;
                if (indices)
                {
                    flip = {file, at + 3, 4};
                    return true;
                }
            }
        }
        why = "no clip of '" + file + "' stores a muscle index array";
        return false;
    };
}

struct Row
{
    const char* name;
    Build build;                   // null: nothing beyond the heartbeat
    Spoil spoil;                   // null: the file as written
    std::vector<std::string> logged; // each must be in the log
    std::vector<ScriptComponentEntry> scripts = {};
    Locate flip = nullptr;      // a sample game row: the bit of its files to flip
    int children = 0;           // game objects below the holder, "c0", "c1", ...
};

// `scripts` were collected from the assemblies in `managed`.
bool WriteGame(const Row& row, const fs::path& app, const ScriptAssemblyContent& scripts, const fs::path& managed,
               const fs::path& contents)
{
    fs::create_directories(app / "Data" / "Managed");
    for (const char* file : {"TovixEngine.dll", "Assembly-CSharp.dll"})
        fs::copy_file(managed / file, app / "Data" / "Managed" / file);
    fs::create_directory_symlink(contents, app / "Contents");
    std::vector<ScriptComponentEntry> holderScripts = row.scripts;
    holderScripts.push_back({"StillRunning", {}});
    Written game;
    FirstLevelContent content;
    content.build = [&](const std::vector<Tovix::GameObject*>& gameObjects, SerializedFileWriter&,
                        std::vector<Object*>& made, std::vector<Object*>& assets, std::vector<Object*>& levelManagers) {
        const bool built = !row.build || row.build(*gameObjects[0], game, assets, levelManagers);
        made.insert(made.end(), game.made.begin(), game.made.end());
        game.made.clear();
        return built;
    };
    content.beforeWrite = [&](std::vector<Object*>& objects, SerializedFileWriter& writer) {
        if (game.spoilWritten)
            game.spoilWritten();
        if (row.spoil)
            row.spoil(objects, writer, game);
        return true;
    };
    std::vector<GameObjectEntry> entries = {{"Holder", -1, holderScripts}};
    for (int i = 0; i < row.children; ++i)
        entries.push_back({"c" + std::to_string(i), 0});
    return WriteGameDataFolder((app / "Data").string(), {{"Assets/Faults.scene", entries}}, SerializedFileSettings(),
                               scripts, {}, content);
}

// The sample game's folder with one bit of one file flipped.
bool FlipSampleGame(const Locate& locate, const fs::path& sample, const fs::path& app, std::string& why)
{
    Flip flip;
    if (!locate(sample / "Data", flip, why))
        return false;
    fs::copy(sample / "Data", app / "Data", fs::copy_options::recursive);
    fs::create_directory_symlink(sample / "Contents", app / "Contents");
    const fs::path target = app / "Data" / flip.file;
    Bytes bytes;
    {
        std::ifstream in(target, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (flip.at >= bytes.size())
        return false;
    bytes[flip.at] ^= std::uint8_t(1u << flip.bit);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    char where[64];
    std::snprintf(where, sizeof(where), ":0x%zX:%d", flip.at, flip.bit);
    why = "the flip " + flip.file + where; // to replay with data_flip --replay
    return bool(out);
}
// Writes every row's game, then plays them, two players at a time.
void PlayRows(const std::vector<Row>& rows)
{
    TempFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path collect = scratch / "scripts";
    fs::create_directories(collect / "Managed");
    for (const char* file : {"TovixEngine.dll", "Assembly-CSharp.dll"})
        fs::copy_file(fs::path(PLAYER_SCRIPTS_DIR) / file, collect / "Managed" / file);
    StartObjectModelForGameData();
    ScriptAssemblyContent scripts;
    ASSERT_TRUE(CollectSampleScripts(collect.string(), scripts));
    const fs::path sample = SAMPLE_GAME_BIN;
    std::vector<std::string> flips(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const fs::path app = scratch / ("game" + std::to_string(i));
        fs::create_directories(app);
        fs::copy_file(PLAYER_EXECUTABLE, app / "player");
        std::string why;
        const bool made = rows[i].flip != nullptr
                              ? FlipSampleGame(rows[i].flip, sample, app, why)
                              : WriteGame(rows[i], app, scripts, collect / "Managed", fs::absolute(sample / "Contents"));
        EXPECT_TRUE(made) << rows[i].name << ": " << why;
        flips[i] = why;
    }
    ReleaseSampleScripts(scripts);

    // Two players at a time.
    std::vector<PlayerRun> runs(rows.size());
    std::atomic<size_t> next{0};
    auto play = [&] {
        for (size_t i; (i = next++) < rows.size();)
        {
            const bool sampleGame = rows[i].flip != nullptr;
            runs[i] = RunPlayer(scratch / ("game" + std::to_string(i)), sampleGame ? kSampleGameLoaded : kHeartbeat,
                                sampleGame, sampleGame ? 1.0 : 0.0);
        }
    };
    std::thread other(play);
    play();
    other.join();

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const Row& row = rows[i];
        const PlayerRun& run = runs[i];
        SCOPED_TRACE(flips[i].empty() ? std::string(row.name) : flips[i]);
        ASSERT_TRUE(run.started) << row.name;
        EXPECT_EQ(0, run.status) << row.name << "\n" << run.log;
        EXPECT_LT(run.peak, (1LL << 30) * kResidentFactor + kQuarantineBytes) << row.name;
        if (!run.quitByItself)
        {
            EXPECT_NE(std::string::npos, run.log.find(row.flip != nullptr ? kSampleGameLoaded : kHeartbeat))
                << row.name << ": the level runs\n" << run.log;
        }
        for (const char* crash : {"Receiving unhandled NULL exception", "Native Crash Reporting"})
            EXPECT_EQ(std::string::npos, run.log.find(crash)) << row.name << "\n" << run.log;
        for (const std::string& line : row.logged)
            EXPECT_NE(std::string::npos, run.log.find(line)) << row.name << ": " << line << "\n" << run.log;
    }
}
} // namespace

TEST(PlayerDataFaults, DamagedMoviesNavigationTerrainTimeAndObjectListsAreRefusedWhileTheGameRuns)
{
    PlayRows({
        // A movie whose header claims frames no texture takes.
        {"a movie claiming frames of 16400 x 16400", ClaimedMovie(1025, 16400, 16400), nullptr,
         {"Movie 'Claimed' is refused: its frames of 16400 x 16400 pixels (coded 16400 x 16400) are above the "
          "largest texture side"}},
        // Navigation tiles outside the grid, and a tree whose root claims to be a leaf.
        {"a navigation tile at x = INT_MAX",
         DamagedNavMesh([](Bytes& set, size_t tile) { PutInt(set, tile + 8, 0x7fffffff); }), nullptr,
         {"Creating NavMesh failed: 'Ground' tile 0 at (2147483647, 0): its grid position lies outside"}},
        {"a navigation tile whose tree root is a leaf",
         DamagedNavMesh([](Bytes& set, size_t tile) {
             dtMeshHeader header;
             std::memcpy(&header, &set[tile], sizeof(header));
             dtTileLayout layout;
             if (dtComputeTileLayout(header, layout) && header.bvNodeCount > 1)
                 PutInt(set, tile + size_t(layout.bvTree) + 12, 0);
         }),
         nullptr, {"Creating NavMesh failed: 'Ground' tile 0 at (0, 0): its bounding-volume tree does not nest"}},
        // Terrain sizes past the stores, asked for by a script.
        {"terrain sizes past the stores", nullptr, nullptr,
         {"heightmapResolution: 65537 needs more than the largest heightmap",
          "SetDetailResolution: 100000000 cells in patches of 1 need more than the detail store's 256 MB",
          "terrain sizes 33 0"},
         {{"TerrainSizeCalls", {}}}},
        // Stored time settings that never let a frame finish.
        {"no fixed time step", nullptr, StoredTimes(0.0f, 0.33333334f, 1.0f), {}},
        {"a fixed time step of 1e-30", nullptr, StoredTimes(1e-30f, 0.33333334f, 1.0f), {}},
        {"a time scale of 1e30", nullptr, StoredTimes(0.02f, 0.33333334f, 1e30f),
         {"Time.timeScale is out of range. Needs to be between 0 and 100. The stored 1e+30 is clamped."}},
        // Global managers are read one at a time: they still get their repair pass.
        {"gravity that is not a number", nullptr, StoredGravityNaN(), {"gravity 0 -9.81 0 2d 0 -9.81"},
         {{"StoredGravity", {}}}},
        // One flipped bit of the sample game's files.
        {"a component entry naming another of its object's components", nullptr, nullptr,
         {"is listed twice on game object 'Sparks'. Removing the second entry!"}, {},
         EntryNamingAnotherOwnComponent("mainData", "Sparks")},
        {"a transform entry naming another file", nullptr, nullptr,
         {"the stored Transform of game object 'Sign' takes back the place of the one added for it"}, {},
         TransformEntryNamingAnotherFile("mainData", "Sign")},
    });
}

// Animation data that indexes past what it holds, or asks for far more than
// it needs: the loaders refuse it, naming the asset, before an Animator
// binds it.
TEST(PlayerDataFaults, DamagedAnimationDataIsRefusedWhileTheGameRuns)
{
    PlayRows({
        // Animators over controllers and clips that index past what they hold.
        {"a controller parameter indexed past the floats",
         SpoiledAnimator(
             [](AnimatorController& controller, AnimationClip&) {
                 // Three default floats, but one float parameter left: its
                 // index fits the defaults and not the live floats.
                 kinemar::ValueArrayConstant& parameters = *ConstantOf(controller).m_Values;
                 kinemar::ValueConstant* values = parameters.m_ValueArray.Get();
                 values[1] = values[3];
                 values[2] = values[4];
                 parameters.m_Count = 3;
                 values[0].m_Index = 2;
             },
             true),
         nullptr, {"'Driven'"}, {{"ParameterDriver", {}}}},
        {"a clip with more curves than its bindings",
         SpoiledAnimator([](AnimatorController&, AnimationClip& clip) {
             clip.GetBindingConstant().genericBindings.pop_back();
         }),
         nullptr, {"'Rise'"}, {{"ParameterDriver", {}}}},
        {"a state machine of a million motion sets",
         SpoiledAnimator([](AnimatorController& controller, AnimationClip&) {
             ConstantOf(controller).m_StateMachineArray[0]->m_MotionSetCount = 1u << 20;
         }),
         nullptr, {"'Driven'"}, {{"ParameterDriver", {}}}},
        {"a loop-blended clip without its value deltas",
         SpoiledAnimator([](AnimatorController&, AnimationClip& clip) {
             clip.GetMuscleClip()->m_LoopBlend = true;
             clip.GetMuscleClip()->m_ValueArrayDeltaCount = 0;
         }),
         nullptr, {"'Rise'"}, {{"ParameterDriver", {}}}},
        {"a clip of more than 32,768 curves", SpoiledAnimator([](AnimatorController&, AnimationClip&) {}, false, 4700),
         nullptr, {}, {{"ParameterDriver", {}}}, nullptr, 4700},
        // The clip reads on as zeros, without bindings: its payload is dropped.
        {"an animation clip count of 268,435,590", nullptr, nullptr,
         {"/level0' is damaged ([Position out of bounds! ", "): reinstall the game", "binds 0 of its",
          "it is not played by Animators"},
         {},
         MuscleIndexCountOfAClip("level0")},
    });
}
