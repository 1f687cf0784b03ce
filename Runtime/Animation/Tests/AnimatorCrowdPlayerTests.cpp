// The Animator as a game meets it: a level of 500 generic Animators
// (AnimatorCrowdScene.h) written by the data-folder writer, with clips and a
// controller made by the engine's own builders, run by the real player in
// batch mode in a child process. What the player did is compared with an
// offline evaluation that drives the kinemar functions directly over the
// same clips and controller: the poses after the last frame, and the frame
// in which each actor's second state became current after "Speed" was set.
// The player also logs any allocation its Animator passes make after the
// first frame: there must be none but the job scheduler's growth of a group
// it uses for the first time.
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildWait.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Tests/AnimatorCrowdScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Runtime/kinemar/animation/AnimationSet.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/animation/AvatarEvaluate.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/memory/ChainedAllocator.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"
#include "Tools/AnimatorContent/ControllerMaker.h"
#include "Tools/AnimatorContent/GenericClipMaker.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <spawn.h>

// Builds a small generated game, plays it in a child process and replays the same animation in
// this process to compare the two. The fixture puts the program and the level into a temporary
// folder, spawns the child and collects its exit status, its log and a binary results file, so
// WriteLevel must come before Run, and Run before ReadResults. The test then rebuilds the clips
// and controller from the same recipes and feeds the child's recorded delta times to one
// OfflineActor per actor. RestPosition and CrowdClip serve both sides, so a change to either moves
// the level and the expected values together.
extern char** environ;

using namespace AnimatorCrowd;
using namespace AnimatorContent;
using namespace kinemar;
using namespace kinemar::animation;

namespace
{
const double kTwoPi = 6.283185307179586;

// The angle is in radians and is halved, as unit quaternions need; the axis may have any length
// but zero, since it is normalized first. An angle of pi about (0, 2, 0) gives about (0, 1, 0, 0).
Quaternionf AxisAngle(Vector3f axis, double angle)
{
    axis = Normalize(axis);
    const float s = float(std::sin(0.5 * angle));
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, float(std::cos(0.5 * angle)));
}

// The bones' rest pose, which the level stores.
Vector3f RestPosition(int bone)
{
    // The x offset restarts with each group of kChainLength bones: bone kChainLength has x 0
    // again, as bone 0 has.
    return Vector3f(0.1f * float(bone % kChainLength), 0.2f, 0.0f);
}

// Walk: keyed every 0.1 s (dense); Run: every 0.125 s, streamed. Every curve
// moves, in a phase of its own per bone.
ClipRecipe CrowdClip(bool run)
{
    const double length = run ? kRunLength : kWalkLength;
    const int keys = run ? 7 : 11;
    ClipRecipe recipe;
    recipe.name = run ? "Run" : "Walk";
    recipe.forceStreamed = run;
    // The actor's own rotation takes the first rotation slot, under the empty path, and has no
    // position curve. From here on a bone's position curve is at index bone, but its rotation
    // curve is at index bone + 1.
    recipe.rotations.push_back({"", {}});
    for (int bone = 0; bone < kBoneCount; ++bone)
    {
        recipe.positions.push_back({BonePath(bone), {}});
        recipe.rotations.push_back({BonePath(bone), {}});
    }
    for (int k = 0; k < keys; ++k)
    {
        // Dividing by keys - 1 puts the last key at the clip's full length, where the phase has
        // made one whole turn. The sines and cosines below are then back at their first values, up
        // to rounding, so the clip loops without a jump.
        const double t = length * k / (keys - 1);
        const double phase = kTwoPi * t / length;
        recipe.rotations[0].keys.push_back(
            {float(t), AxisAngle(Vector3f(0, 1, 0), run ? 0.4 * std::cos(phase) : 0.2 * std::sin(phase))});
        for (int bone = 0; bone < kBoneCount; ++bone)
        {
            const Vector3f rest = RestPosition(bone);
            // Within a clip z stays constant, but its sign differs between the two clips: bone 3
            // is at -0.03 in Run and at 0.03 in Walk.
            const Vector3f offset =
                run ? Vector3f(0.05f * float(std::sin(phase + 2 * bone)), 0.04f * float(std::sin(2 * phase + bone)),
                               -0.01f * float(bone))
                    : Vector3f(0.03f * float(std::sin(phase + bone)), 0.02f * float(std::cos(phase + 0.5 * bone)),
                               0.01f * float(bone));
            recipe.positions[size_t(bone) + 0].keys.push_back({float(t), rest + offset});
            // Neither axis can be zero for any bone: y is 1 in Run and x is 1 in Walk. AxisAngle
            // depends on that.
            const Vector3f axis = run ? Vector3f(float(bone % 2), 1, 0.5f) : Vector3f(1, float(bone % 3), 1);
            const double angle = run ? 0.5 * std::sin(phase + bone) : 0.3 * std::sin(phase + 0.3 * bone);
            recipe.rotations[size_t(bone) + 1].keys.push_back({float(t), AxisAngle(axis, angle)});
        }
    }
    return recipe;
}

// The crowd's clips and controller; destroyed with it.
struct CrowdAssets
{
    CrowdAssets()
    {
        walk = MakeGenericClip(CrowdClip(false));
        run = MakeGenericClip(CrowdClip(true));
        // The controller stays null when a clip could not be made, so callers need to test only
        // the controller: if it is set, both clips are too.
        if (walk == nullptr || run == nullptr)
            return;
        ControllerRecipe recipe;
        recipe.name = "Crowd";
        recipe.parameters = {{kSpeedParameter, kValueFloat, 0}};
        // The order gives the state indices: Walk is 0 and Run is 1. The transition below names
        // them by these numbers, and both CurrentState's caller and the child process look for
        // state 1.
        recipe.states = {{"Walk", walk}, {"Run", run}};
        recipe.transitions = {
            {0, 1, kTransitionDuration, {{statemachine::kConditionGreater, kSpeedParameter, kSpeedThreshold}}}};
        controller = MakeController(recipe);
    }
    // Destroys what is still held. After Release all three pointers are null and nothing happens;
    // after a failed construction the one clip that was made is still destroyed.
    ~CrowdAssets()
    {
        for (Object* object : {static_cast<Object*>(controller), static_cast<Object*>(walk), static_cast<Object*>(run)})
            if (object != nullptr)
                DestroySingleObject(object);
    }
    // A copy would hold the same raw pointers, and both destructors would destroy the same
    // objects.
    CrowdAssets(const CrowdAssets&) = delete;
    CrowdAssets& operator=(const CrowdAssets&) = delete;

    // Hands the assets over, the controller first.
    std::vector<Object*> Release()
    {
        std::vector<Object*> objects = {controller, walk, run};
        // Clearing the pointers is what passes on ownership; otherwise the destructor would
        // destroy objects the receiver now owns.
        controller = nullptr, walk = nullptr, run = nullptr;
        return objects;
    }

    AnimationClip* walk = nullptr;
    AnimationClip* run = nullptr;
    AnimatorController* controller = nullptr;
};

// One actor evaluated as the Animator's passes evaluate it, with nothing of
// the Animator: an empty avatar, the records of the kinemar runtime over the
// controller's animation set, and a binding of its own to the set's values.
class OfflineActor
{
public:
    // Every record is taken from the caller's allocator and the class frees none of them, so the
    // allocator must outlive the actor. The controller must too, because its constant and
    // animation set are kept by pointer. The avatar comes first, as the memory, input, workspace
    // and output are all created from it.
    OfflineActor(AnimatorController& controller, memory::Allocator& alloc)
    {
        const ControllerConstant* constant = controller.GetAsset();
        const TovixEngine::Animation::AnimationSetBindings* bindings = controller.GetAnimationSetBindings();
        m_Controller = constant;
        m_Set = bindings->animationSet;
        m_Bindings = bindings;
        const ValueArrayConstant* values = m_Set->m_DynamicValuesConstant;
        m_Avatar = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::xform(), alloc);
        m_Memory = CreateAvatarMemory(m_Avatar, alloc);
        m_Input = CreateAvatarInput(m_Avatar, alloc);
        m_Workspace = CreateAvatarWorkspace(m_Avatar, alloc);
        m_Output = CreateAvatarOutput(m_Avatar, true, alloc);
        m_Memory->m_ControllerMemory = CreateControllerMemory(constant, m_Avatar, m_Set, values, alloc);
        m_SetMemory = CreateAnimationSetMemory(m_Set, true, alloc);
        m_Workspace->m_ControllerWorkspace = CreateControllerWorkspace(constant, m_Avatar, m_Set, values, alloc);
        m_Output->m_DynamicValuesOutput = CreateValueArray(values, alloc);
        m_Input->m_GotoStateInfos = alloc.ConstructArray<statemachine::GotoStateInfo>(constant->m_LayerCount);
        m_RootMotionLayers = alloc.ConstructArray<bool>(constant->m_LayerCount);
        m_Binding.m_DynamicValuesConstant = m_Set->m_DynamicValuesConstant;
        // The binding's defaults are this actor's own array, filled with the same rest positions
        // that WriteLevel stores in the Transforms.
        m_Binding.m_DynamicValuesDefault = RestValues(values, alloc);
        m_Binding.m_RootMotionLayerMask = m_RootMotionLayers;
        m_Binding.m_Avatar = m_Avatar;
        m_Binding.m_Controller = constant;
        m_Binding.m_AnimationSet = m_Set;
    }

    // Advances the actor by one frame. The state machine runs before the layers, both working on
    // the same memory and workspace. The actor's speed scales the time that goes in: a dt of 0.1
    // at speed 1.5 advances the evaluation by 0.15.
    void Frame(float dt, float speed)
    {
        m_Input->m_DeltaTime = dt * speed;
        EvaluateAvatarSM(m_Avatar, m_Input, m_Output, m_Memory, m_Workspace, m_Controller, m_Set);
        EvaluateAvatarLayers(&m_Binding, m_Input, m_Output, m_Memory, m_Workspace, m_SetMemory);
        // The first-evaluation flag survives only calls with a zero dt; the first call with time
        // in it clears the flag for good. The unscaled dt decides, not the product with speed.
        m_Memory->m_FirstEval = m_Memory->m_FirstEval && dt == 0;
    }

    // Finds the parameter by the CRC of its name, the same key the child passes to
    // Animator::SetFloat. The value is written straight into the controller's memory, so it is the
    // next Frame that sees it.
    void SetFloat(const char* name, float value)
    {
        const std::int32_t index = FindValueIndex(m_Controller->m_Values.Get(), processCRC32(name));
        ASSERT_NE(-1, index);
        const ValueConstant& parameter = m_Controller->m_Values->m_ValueArray[index];
        // Two different indices are at work: the first finds the parameter's description among all
        // values, and m_Index in that description is the slot in the float array.
        m_Memory->m_ControllerMemory->m_Values->m_FloatValues[parameter.m_Index] = value;
    }

    // Reads the first layer's state machine, as the child's LayerMemory does, so the two frame
    // numbers are comparable.
    std::uint32_t CurrentState() const
    {
        return m_Memory->m_ControllerMemory->m_StateMachineMemory[0]->m_CurrentStateIndex;
    }

    // The evaluated value bound to the Transform at `path` ("" the actor's own).
    math::float4 Value(const std::string& path, std::uint32_t attribute) const
    {
        const ValueArrayConstant& values = *m_Set->m_DynamicValuesConstant;
        const std::uint32_t key = path.empty() ? 0 : processCRC32(path.c_str());
        // A bone's position and rotation share one ID, the CRC of its path, so the type is needed
        // to tell them apart. Any attribute other than position is looked up as a rotation.
        const std::uint32_t type = attribute == TovixEngine::Animation::kBindTransformPosition ? kValuePosition
                                                                                              : kValueQuaternion;
        for (std::uint32_t v = 0; v < values.m_Count; ++v)
            if (values.m_ValueArray[v].m_ID == key && values.m_ValueArray[v].m_Type == type)
            {
                const ValueArray& out = *m_Output->m_DynamicValuesOutput;
                const std::uint32_t index = values.m_ValueArray[v].m_Index;
                return type == kValuePosition ? out.m_PositionValues[index] : out.m_QuaternionValues[index];
            }
        // A missing value fails the test but does not stop it; the caller goes on with zeros.
        ADD_FAILURE() << "no value of " << path << " attribute " << attribute;
        return math::float4(0.0f);
    }

private:
    // The values the Animator starts from: the Transforms' stored pose.
    static ValueArray* RestValues(const ValueArrayConstant* values, memory::Allocator& alloc)
    {
        // Rotations start at identity and positions at RestPosition, found by comparing the
        // value's ID with the CRC of each bone's path. A position that belongs to no bone keeps
        // what CreateValueArray gave it.
        ValueArray* rest = CreateValueArray(values, alloc);
        for (std::uint32_t v = 0; v < values->m_Count; ++v)
        {
            const ValueConstant& value = values->m_ValueArray[v];
            if (value.m_Type == kValueQuaternion)
                rest->m_QuaternionValues[value.m_Index] = math::float4(0, 0, 0, 1);
            for (int bone = 0; value.m_Type == kValuePosition && bone < kBoneCount; ++bone)
                if (value.m_ID == processCRC32(BonePath(bone).c_str()))
                {
                    const Vector3f p = RestPosition(bone);
                    rest->m_PositionValues[value.m_Index] = math::float4(p.x, p.y, p.z, 0);
                }
        }
        return rest;
    }

    const ControllerConstant* m_Controller = nullptr;
    const AnimationSet* m_Set = nullptr;
    const TovixEngine::Animation::AnimationSetBindings* m_Bindings = nullptr;
    AvatarConstant* m_Avatar = nullptr;
    AvatarMemory* m_Memory = nullptr;
    AvatarInput* m_Input = nullptr;
    AvatarWorkspace* m_Workspace = nullptr;
    AvatarOutput* m_Output = nullptr;
    AnimationSetMemory* m_SetMemory = nullptr;
    bool* m_RootMotionLayers = nullptr;
    ControllerBindingConstant m_Binding;
};

// The child's results in the order of the file. Index 0 of deltaTimes is frame 1, and a run frame
// of 0 means that Run never became current. For each actor, poses holds four floats of its own
// rotation, then seven per bone: three of position and four of rotation.
struct Results
{
    ResultsHeader header;
    std::vector<float> deltaTimes;
    std::vector<std::int32_t> runFrames;
    std::vector<float> poses;
};

bool ReadResults(const std::string& path, Results& results)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // The header must match this program's constants before anything else is read. The arrays are
    // then sized from those constants, never from numbers in the file.
    bool read = std::fread(&results.header, sizeof(results.header), 1, file) == 1 &&
                results.header.frames == kFrames && results.header.actors == kActorCount &&
                results.header.bones == kBoneCount;
    if (read)
    {
        results.deltaTimes.resize(size_t(kFrames));
        results.runFrames.resize(size_t(kActorCount));
        results.poses.resize(size_t(kActorCount) * kPoseFloats);
        // A short read of any block makes the result false, so a truncated file is not compared.
        read = std::fread(results.deltaTimes.data(), sizeof(float), results.deltaTimes.size(), file) ==
                   results.deltaTimes.size() &&
               std::fread(results.runFrames.data(), sizeof(std::int32_t), results.runFrames.size(), file) ==
                   results.runFrames.size() &&
               std::fread(results.poses.data(), sizeof(float), results.poses.size(), file) == results.poses.size();
    }
    std::fclose(file);
    return read;
}

// Counts matches that do not overlap, since the search resumes after each match: "aa" occurs twice
// in "aaaa". The part must not be empty, or the search would never advance.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The largest difference between a rotation and another, or its negation.
double RotationError(const float* q, const math::float4& expected)
{
    // q and -q are the same rotation, so both signs are measured and the smaller error counts. The
    // expected value is brought to unit length first. For q = (0, 0, 0, 1) and expected (0, 0, 0,
    // -2), the scaled value is (0, 0, 0, -1): same is 2, flipped is 0 and the error is 0.
    double same = 0, flipped = 0;
    const float e[4] = {expected.x, expected.y, expected.z, expected.w};
    const double length = std::sqrt(double(e[0]) * e[0] + double(e[1]) * e[1] + double(e[2]) * e[2] + double(e[3]) * e[3]);
    for (int c = 0; c < 4; ++c)
    {
        same = std::max(same, std::fabs(q[c] - e[c] / length));
        flipped = std::max(flipped, std::fabs(q[c] + e[c] / length));
    }
    return std::min(same, flipped);
}

// Owns the temporary folder in which the program, its data, its log and its results lie together.
class AnimatorCrowdPlayer : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Folder.Path().empty());
        m_Program = m_Folder / "player";
        std::error_code error;
        // A hard link costs no copying but cannot cross file systems, so a copy is the fallback.
        // It reuses the same error variable, so the assertion below judges whichever attempt came
        // last.
        std::filesystem::create_hard_link(ANIMATOR_CROWD_CHILD, m_Program, error);
        if (error)
            std::filesystem::copy_file(ANIMATOR_CROWD_CHILD, m_Program, error);
        ASSERT_FALSE(error) << error.message();
        // WriteLevel produces engine objects in this process, so the object model is started
        // before any test body runs.
        StartObjectModelForGameData();
    }

    // Level 0: the actors on a grid, each with its bones at their rest pose
    // and an Animator playing the crowd's controller.
    bool WriteLevel()
    {
        std::vector<GameObjectEntry> entries;
        for (int actor = 0; actor < kActorCount; ++actor)
        {
            const int root = int(entries.size());
            entries.push_back({ActorName(actor), -1});
            // Each actor takes kBoneCount + 1 consecutive entries, its root first, so a bone's
            // parent index is offset by root + 1. With 10 bones, actor 2 would have its root at
            // entry 22 and its bone 3 at entry 26.
            for (int bone = 0; bone < kBoneCount; ++bone)
                entries.push_back({BoneName(bone), BoneParent(bone) < 0 ? root : root + 1 + BoneParent(bone)});
        }
        FirstLevelContent content;
        content.build = [](const std::vector<Tovix::GameObject*>& gameObjects, SerializedFileWriter&,
                           std::vector<Object*>& made, std::vector<Object*>& assets, std::vector<Object*>&) {
            CrowdAssets crowd;
            AnimatorController* controller = crowd.controller;
            if (controller == nullptr)
                return false;
            // The writer destroys what is made.
            const std::vector<Object*> owned = crowd.Release();
            made.insert(made.end(), owned.begin(), owned.end());
            assets.insert(assets.end(), owned.begin(), owned.end());
            for (size_t i = 0; i < gameObjects.size(); ++i)
            {
                // Reverses the entry layout: with 10 bones, object 26 is actor 26 / 11 = 2 and
                // bone 26 % 11 - 1 = 3, while object 22 gives bone -1, the actor's root. This
                // relies on the game objects arriving in the order of the entries.
                const int actor = int(i) / (kBoneCount + 1), bone = int(i) % (kBoneCount + 1) - 1;
                Transform& t = gameObjects[i]->GetTransform();
                if (bone >= 0)
                {
                    t.SetLocalPosition(RestPosition(bone));
                    continue;
                }
                // Rows of 25 actors, two units apart: actor 27 stands at x = 4, z = 2.
                t.SetPosition(Vector3f(2.0f * float(actor % 25), 0.0f, 2.0f * float(actor / 25)));
                Animator* animator = static_cast<Animator*>(
                    Object::Produce(ClassID(Animator), 0, kMemBaseObject, kCreateObjectDefault));
                // Listed as soon as it exists, so the writer also destroys it.
                made.push_back(animator);
                animator->Reset();
                Tovix::GameObject::AddComponentInternal(*gameObjects[i], *animator);
                animator->SetRuntimeAnimatorController(controller);
            }
            return true;
        };
        const std::vector<GameLevelDescription> levels = {{"Assets/Crowd.scene", entries}};
        return WriteGameDataFolder(m_Folder / "Data", levels, SerializedFileSettings(), ScriptAssemblyContent(), {},
                                   content);
    }

    // The child's exit status (-1 when it did not end); its log in `log`.
    int Run(std::string& log)
    {
        const std::string logPath = m_Folder / "player.log";
        // The child takes the first argument as its results path and removes it before the player
        // sees the rest.
        std::vector<std::string> args = {m_Program, m_Folder / "results", "-batchmode", "-logfile", logPath};
        std::vector<char*> argv;
        // The pointers refer to the strings in args, so args must be complete before this loop and
        // unchanged until the spawn.
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string config = m_Folder / "config";
        std::filesystem::create_directories(config);
        // Set in this process before the spawn, because the child receives this environment; its
        // configuration then goes into the temporary folder.
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        pid_t pid = -1;
        if (posix_spawn(&pid, m_Program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        const int status = WaitForPlayerExit(pid, 300);
        // Read after the wait, when a child that ended has written its whole log. If the spawn
        // failed, the log is left as it was passed in.
        ReadStringFromFile(&log, logPath);
        return status;
    }

    TempFolder m_Folder;
    std::string m_Program;
};

TEST_F(AnimatorCrowdPlayer, PosesAndTheTransitionFrameMatchTheOfflineEvaluationWithoutSteadyAllocations)
{
    ASSERT_TRUE(WriteLevel());
    std::string log;
    ASSERT_EQ(0, Run(log)) << log;
    // The exit status alone does not show this: the child asks to quit even when writing its
    // results failed.
    ASSERT_NE(std::string::npos, log.find("test: results written")) << log;
    Results results;
    ASSERT_TRUE(ReadResults(m_Folder / "results", results));

    // Starts at index 1, the second frame. The first frame's delta is not checked here, but it is
    // replayed below like the others.
    for (int frame = 1; frame < kFrames; ++frame)
        EXPECT_FLOAT_EQ(1.0f / kFrameRate, results.deltaTimes[size_t(frame)]) << "frame " << frame + 1;

    CrowdAssets assets;
    ASSERT_NE(nullptr, assets.controller);
    ASSERT_NE(nullptr, assets.controller->GetAnimationSetBindings());
    memory::ChainedAllocator alloc(1 << 20);
    int mismatchedActors = 0;
    // The replay keeps the order of the child's AfterFrame: evaluate, note whether Run is current,
    // then set the speed. The parameter set after frame kSpeedFrame therefore first counts in
    // frame kSpeedFrame + 1; setting it earlier in the loop would shift the transition by a frame.
    for (int actor = 0; actor < kActorCount; ++actor)
    {
        OfflineActor offline(*assets.controller, alloc);
        int runFrame = 0;
        for (int frame = 1; frame <= kFrames; ++frame)
        {
            const float dt = results.deltaTimes[size_t(frame - 1)];
            // The child records 0 for a frame in which its animation pass did not run. Such a
            // frame is not evaluated, but it still counts in the frame numbers.
            if (dt > 0)
                offline.Frame(dt, ActorSpeed(actor));
            if (runFrame == 0 && offline.CurrentState() == 1)
                runFrame = frame;
            if (frame == kSpeedFrame)
                offline.SetFloat(kSpeedParameter, 1.0f);
        }
        SCOPED_TRACE(ActorName(actor));
        // Checks the offline result before it serves as the reference. A run frame still at 0,
        // when Run was never reached, fails here as well.
        ASSERT_GT(runFrame, kSpeedFrame + 1) << "the transition takes frames";
        ASSERT_LT(runFrame, kSpeedFrame + 40);
        EXPECT_EQ(runFrame, results.runFrames[size_t(actor)]) << "the frame Run became current";

        const float* pose = &results.poses[size_t(actor) * kPoseFloats];
        double worst = RotationError(pose, offline.Value("", TovixEngine::Animation::kBindTransformRotation));
        for (int bone = 0; bone < kBoneCount; ++bone)
        {
            // Skips the actor's own four rotation floats, then seven per bone: bone 2 has its
            // position at 18 to 20 and its rotation at 21 to 24.
            const float* p = pose + 4 + bone * 7;
            const math::float4 position = offline.Value(BonePath(bone), TovixEngine::Animation::kBindTransformPosition);
            const float e[3] = {position.x, position.y, position.z};
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, double(std::fabs(p[c] - e[c])));
            worst = std::max(worst, RotationError(p + 3, offline.Value(BonePath(bone),
                                                                       TovixEngine::Animation::kBindTransformRotation)));
        }
        EXPECT_LE(worst, 1e-5) << "the Transforms after frame " << kFrames;
        // Adds one for an actor whose pose is off; a wrong run frame alone does not count. The
        // loop ends at the sixth such actor, which keeps a general failure from flooding the
        // output.
        mismatchedActors += worst > 1e-5;
        if (mismatchedActors > 5)
            break;
    }

    // The newline in the first marker matters: without it the text would also match the start of
    // the end marker.
    const size_t begin = log.find("test: steady frames\n"), end = log.find("test: steady frames end");
    ASSERT_NE(std::string::npos, begin) << log;
    ASSERT_NE(std::string::npos, end) << log;
    // The job scheduler grows a group's job array the first time that group
    // takes this many jobs, which may happen in any frame (a group that a
    // worker has not yet left is passed over): once per group at most.
    const std::string steady = log.substr(begin, end - begin);
    const size_t groupGrowths = Occurrences(steady, "Runtime/Threads/JobScheduler.cpp:");
    // Equal counts mean that no logged allocation is left over beside those naming the scheduler's
    // source file.
    EXPECT_EQ(groupGrowths, Occurrences(steady, "Allocate (")) << steady.substr(0, 4000);
    EXPECT_LE(groupGrowths, size_t(JobScheduler::kProcessGroupCount));
    // The starting values differ between the two reports, so values that were never filled in
    // could not compare as equal.
    int blocks[2] = {-1, -2};
    size_t bytes[2] = {0, 1};
    const char* const reports[2] = {"test: animation memory after the first frame: %d blocks, %zu bytes",
                                    "test: animation memory after the last frame: %d blocks, %zu bytes"};
    for (int i = 0; i < 2; ++i)
    {
        // The first 45 characters reach the colon after "frame" in both formats and stop before
        // the first %d, so this is plain text that can be searched for. The full format then reads
        // the two numbers from that place.
        const size_t at = log.find(std::string(reports[i]).substr(0, 45));
        ASSERT_NE(std::string::npos, at) << log;
        ASSERT_EQ(2, std::sscanf(log.c_str() + at, reports[i], &blocks[i], &bytes[i])) << log.substr(at, 200);
    }
    EXPECT_EQ(blocks[0], blocks[1]) << "the animation label's live blocks";
    EXPECT_EQ(bytes[0], bytes[1]) << "the animation label's live bytes";
}
} // namespace
