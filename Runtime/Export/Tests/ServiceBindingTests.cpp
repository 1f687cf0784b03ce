// The application, resources, system information and background-operation
// bindings as scripts see them.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <thread>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/Export/ManagedAsyncOperation.h"
#include "Runtime/Export/BindingSupport/ScriptingObjectOfType.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Runtime/Misc/OculusPluginUtilities.h"
#include "Runtime/Misc/OculusScriptHostHooks.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerUtilities/UserAuthorizationManager.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/MiscCore/ResourceManager.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlayerSettingsQueries.h"
#include "Runtime/Utilities/Tests/TempFolder.h"

namespace
{
// Gives the managed type object of a class in the engine assembly, or null when no such class is
// found.
MonoObject* ManagedType(const char* nameSpace, const char* name)
{
    MonoClass* klass = scripting_class_from_fullname("TovixEngine.dll", nameSpace, name);
    return klass != nullptr ? scripting_class_get_object(klass) : nullptr;
}

const CommonScriptingClasses& Common()
{
    return GetScriptingManagerPtr()->GetCommonClasses();
}

// Copies the reference itself, not the object it refers to, into the field wrapper, which then
// reads the native pointer kept in the managed object. This relies on the wrapper beginning with
// that reference.
AsyncOperation* NativeOf(MonoObject* managed)
{
    ScriptingObjectWithIntPtrField<AsyncOperation> field;
    std::memcpy(static_cast<void*>(&field), &managed, sizeof(managed));
    return field.GetPtr();
}

// An operation that never finishes and reports its own destruction. The destructor is protected,
// so tests end its life through Release, and the flag it refers to must outlive it.
class FakeOperation : public AsyncOperation
{
public:
    explicit FakeOperation(bool& deleted) : m_Deleted(deleted) {}
    bool IsDone() override { return false; }
    float GetProgress() override { return 0.25f; }
    int GetPriority() override { return m_Priority; }
    void SetPriority(int priority) override { m_Priority = priority; }

protected:
    ~FakeOperation() override { m_Deleted = true; }

private:
    bool& m_Deleted;
    int m_Priority = 3;
};

// Puts a manager of the slot into the context for a test, and the old one back.
class ScopedManager
{
public:
    // The previous manager is read in the initializer list, before the body overwrites the slot.
    // The scope takes ownership of the new manager.
    ScopedManager(int slot, Object* manager) : m_Slot(slot), m_Previous(GetManagerPtrFromContext(slot)), m_Manager(manager)
    {
        SetManagerPtrInContext(slot, manager);
    }
    ~ScopedManager()
    {
        // The slot is put back first, so the context does not point at a manager that is being
        // destroyed.
        SetManagerPtrInContext(m_Slot, m_Previous);
        DestroySingleObject(m_Manager);
    }

private:
    int m_Slot;
    Object* m_Previous;
    Object* m_Manager;
};

// The cast is unchecked, so T must be the class that the ID names. The caller owns the object and
// has to destroy it or hand it to a ScopedManager.
template<class T>
T* Produce(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}
} // namespace

TEST(AsyncOperationBindings, PropertiesForwardAndANegativePriorityBecomesZero)
{
    bool deleted = false;
    FakeOperation* native = new FakeOperation(deleted);
    native->Retain(); // the test's own, so the object outlives the managed release
    MonoObject* managed = CreateManagedAsyncOperation(native);
    ASSERT_NE(managed, nullptr);
    EXPECT_EQ(NativeOf(managed), native);

    // False, 0.25 and 3 are the fake's IsDone, GetProgress and GetPriority.
    EXPECT_EQ(CallProbeText("ReadOperation", {managed}), "False 0.25 3 True");
    {
        LogCollector log;
        int value = -5;
        EXPECT_EQ(CallProbeText("SetOperationPriority", {managed, &value}), "0");
        EXPECT_EQ(log.Text(), "Priority can't be set to negative value\n");
    }
    {
        LogCollector log;
        int value = 7;
        EXPECT_EQ(CallProbeText("SetOperationPriority", {managed, &value}), "7");
        EXPECT_EQ(log.Count(), 0);
    }
    // Operations other than level loads ignore the activation switch.
    bool allow = false;
    EXPECT_EQ(CallProbeText("SetSceneActivation", {managed, &allow}), "True");

    // The managed release drops exactly its own reference.
    EXPECT_EQ(CallProbeText("DestroyOperation", {managed}), "ok");
    // The reference left is the one the test took with Retain, so the Release below is the last
    // and runs the destructor that sets the flag.
    EXPECT_EQ(native->GetRefCount(), 1);
    EXPECT_FALSE(deleted);
    native->Release();
    EXPECT_TRUE(deleted);
}

TEST(AsyncOperationBindings, AnOperationWithoutNativeObjectRaisesGetRef)
{
    // The managed object is allocated directly, with no native operation attached to it.
    MonoObject* empty = scripting_object_new(Common().asyncOperation);
    EXPECT_EQ(CallProbeText("ReadOperation", {empty}), "System.NullReferenceException: GetRef");
    EXPECT_EQ(CallProbeText("DestroyOperation", {empty}), "System.NullReferenceException: GetRef");
    // The priority is checked before the operation is looked for.
    LogCollector log;
    int value = -1;
    // One call gives both results: the complaint about -1 is logged, and then the missing
    // operation raises the exception.
    EXPECT_EQ(CallProbeText("SetOperationPriority", {empty, &value}), "System.NullReferenceException: GetRef");
    EXPECT_EQ(log.Text(), "Priority can't be set to negative value\n");
}

namespace
{
// A resources folder: a text asset under "textures/hero", one in a
// subfolder, one in a folder whose name only starts like it, and a game
// object with its transform.
class ResourceBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Hero = NewText();
        m_Deep = NewText();
        m_Old = NewText();
        m_Player = &CreateTestGameObject("Player");
        ResourceManager* resources = Produce<ResourceManager>(ClassID(ResourceManager));
        ResourceManager::Container container;
        container.insert({"textures/hero", PPtr<Object>(m_Hero)});
        container.insert({"textures/sub/deep", PPtr<Object>(m_Deep)});
        container.insert({"texturesold/hero", PPtr<Object>(m_Old)});
        container.insert({"prefabs/player", PPtr<Object>(m_Player)});
        // A path whose object is gone: loading it must give null, and loading its folder must skip
        // it.
        container.insert({"audio/gone", PPtr<Object>()});
        resources->SetTables(container, {});
        m_Scope = new ScopedManager(ManagerContext::kResourceManager, resources);
    }
    void TearDown() override
    {
        // The resource manager goes first, while the objects its table refers to still exist.
        // Deleting the scope also destroys the manager.
        delete m_Scope;
        for (TextAsset* text : {m_Hero, m_Deep, m_Old})
            DestroySingleObject(text);
        // The player has a transform besides itself, so it is destroyed as a whole game object and
        // not as a single object.
        DestroyObjectHighLevel(m_Player);
    }
    static TextAsset* NewText() { return Produce<TextAsset>(ClassID(TextAsset)); }
    // LoadAllResourceIDs answers with instance IDs, so the expected texts are built from them at
    // run time.
    static std::string ID(Object* object) { return std::to_string(object->GetInstanceID()); }

    TextAsset* m_Hero = nullptr;
    TextAsset* m_Deep = nullptr;
    TextAsset* m_Old = nullptr;
    Tovix::GameObject* m_Player = nullptr;
    ScopedManager* m_Scope = nullptr;
};
} // namespace

TEST_F(ResourceBindings, LoadFoldsThePathsCaseAndFindsComponentsOfGameObjects)
{
    MonoObject* textType = ManagedType("TovixEngine", "TextAsset");
    MonoObject* transformType = ManagedType("TovixEngine", "Transform");
    MonoObject* gameObjectType = ManagedType("TovixEngine", "GameObject");
    MonoObject* objectType = ManagedType("TovixEngine", "Object");
    struct Case
    {
        const char* path;
        MonoObject* type;
        Object* expected;
    };
    // The table's keys are in lower case, so "Textures/Hero" has to be folded to "textures/hero"
    // to be found. "textures" is just a folder here, with no entry of its own, and gives null.
    const Case cases[] = {
        {"Textures/Hero", textType, m_Hero},
        {"TEXTURES/HERO", objectType, m_Hero},
        // A text asset is no game object: no component to fall back on.
        {"Textures/Hero", transformType, nullptr},
        {"Prefabs/Player", gameObjectType, m_Player},
        {"Prefabs/Player", transformType, &TransformOf(*m_Player)},
        {"prefabs/player", textType, nullptr},
        {"textures", textType, nullptr},
        {"audio/gone", objectType, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Wrappers are compared by identity: loading must return the wrapper the object already
        // has, not a second one for the same object.
        EXPECT_EQ(CallProbe("LoadResource", {ManagedString(c.path), c.type}),
                  c.expected != nullptr ? WrapperOf(c.expected) : nullptr);
    }
    // rfind with position 0 tests how the text begins, so whatever follows the exception's name
    // does not matter.
    EXPECT_EQ(CallProbeText("LoadNullType", {}).rfind("System.NullReferenceException", 0), 0u);
}

TEST_F(ResourceBindings, LoadAllTakesWholeFolderNamesOnlyAndNeverGivesNull)
{
    MonoObject* textType = ManagedType("TovixEngine", "TextAsset");
    MonoObject* transformType = ManagedType("TovixEngine", "Transform");
    struct Case
    {
        const char* path;
        MonoObject* type;
        std::string expected;
    };
    // "textures" must take "textures/hero" and "textures/sub/deep" but not "texturesold/hero",
    // though that path begins with the same letters. A trailing slash changes nothing, and the IDs
    // are expected in the order of the paths. "Object:" with no IDs after it is an empty array,
    // not null.
    const Case cases[] = {
        {"textures", textType, "Object:" + ID(m_Hero) + "," + ID(m_Deep)},
        {"Textures/", textType, "Object:" + ID(m_Hero) + "," + ID(m_Deep)},
        {"", textType, "Object:" + ID(m_Hero) + "," + ID(m_Deep) + "," + ID(m_Old)},
        {"prefabs", transformType, "Object:" + ID(&TransformOf(*m_Player))},
        {"audio", textType, "Object:"},
        {"nothing/here", textType, "Object:"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CallProbeText("LoadAllResourceIDs", {ManagedString(c.path), c.type}), c.expected);
    }
}

TEST_F(ResourceBindings, LoadAsyncKeepsTheRequestAsGivenAndAssetPathsLoadNothing)
{
    // No entry: the request is done at once, and keeps the path unchanged.
    EXPECT_EQ(CallProbeText("LoadResourceAsync", {ManagedString("Missing/None")}), "True Missing/None TextAsset");
    EXPECT_TRUE(CallProbeBool("LoadAssetAtPath", {}));
}

TEST(SystemInfoBindings, RenderTextureFormatsAreCheckedAndNeedRenderTextures)
{
    // The capabilities are global, so they are copied here and put back at the end. The checks in
    // between are EXPECTs, which do not leave the test when they fail, so the restoring line is
    // still reached.
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.maxMRTs = 4;
    const std::string invalid =
        "System.ArgumentException: Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat";
    struct Case
    {
        int format;
        std::string expected;
    };
    // -1 and 21 lie just outside the valid formats and raise an exception. 0 and 20 are valid
    // formats that are not supported here, and answer False instead.
    const Case cases[] = {{-1, invalid}, {21, invalid}, {0, "False"}, {7, "True"}, {20, "False"}};
    for (const Case& c : cases)
    {
        int format = c.format;
        EXPECT_EQ(CallProbeText("RenderTextureFormat", {&format}), c.expected) << c.format;
    }
    EXPECT_EQ(CallProbeValue<int>("RenderTargetCount", {}), 4);

    // Without render textures, format 7 is no longer supported and the target count is 0, although
    // maxMRTs is still 4.
    gGraphicsCaps.hasRenderToTexture = false;
    int format = 7;
    EXPECT_EQ(CallProbeText("RenderTextureFormat", {&format}), "False");
    EXPECT_EQ(CallProbeValue<int>("RenderTargetCount", {}), 0);
    gGraphicsCaps = saved;
}

TEST(LayerMaskBindings, NamesAndOutOfRangeLayers)
{
    int layer = 0;
    EXPECT_EQ(CallProbeText("LayerName", {&layer}), "Default");
    EXPECT_EQ(CallProbeValue<int>("LayerOfName", {ManagedString("Default")}), 0);
    EXPECT_EQ(CallProbeValue<int>("LayerOfName", {ManagedString("No Such Layer")}), -1);
    // The nearest values outside the layers 0 to 31. Both give an empty name and a logged error,
    // not an exception.
    for (int outside : {32, -1})
    {
        LogCollector log;
        EXPECT_EQ(CallProbeText("LayerName", {&outside}), "");
        EXPECT_EQ(log.Text(), "Layer index out of bounds\n");
    }
}

namespace
{
// Build settings naming two levels, and their files in the current folder
// (the engine's, which relative paths are resolved against).
class LevelBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedFolder = File::GetCurrentDirectory();
        File::SetCurrentDirectory(m_Data.Path());
        // Empty files are enough, because the loads are queued but their contents are not read.
        // The first level's file is mainData, and level0 belongs to the second.
        for (const char* file : {"mainData", "level0"})
            if (FILE* created = std::fopen((m_Data / file).c_str(), "wb"))
                std::fclose(created);
        BuildSettings* build = Produce<BuildSettings>(ClassID(BuildSettings));
        build->levels = {"Assets/Menu.scene", "Assets/Forest.scene"};
        build->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Scope = new ScopedManager(ManagerContext::kBuildSettings, build);
    }
    // The order matters: the queue is stopped while the build settings and the folder are still in
    // place, and the current folder is restored before m_Data goes.
    void TearDown() override
    {
        // The queued loads are dropped without being read.
        GetPreloadManager().Stop();
        delete m_Scope;
        File::SetCurrentDirectory(m_SavedFolder);
    }

    std::string m_SavedFolder;
    TempFolder m_Data;
    ScopedManager* m_Scope = nullptr;
};
} // namespace

TEST_F(LevelBindings, LoadLevelAsyncResolvesByIndexAndByNameIgnoringCase)
{
    struct Case
    {
        const char* name;
        int index;
        const char* operation;
        const char* sharedAssets;
        int resolvedIndex;
    };
    // The level files are numbered one behind the build index, but the shared assets are not:
    // index 1 reads level0 together with sharedassets1.assets. A name matches the scene's file
    // name without folder, extension or case, so "MENU" finds "Assets/Menu.scene". The cases by
    // name carry index -1.
    const Case cases[] = {
        {nullptr, 0, "Loading mainData", "sharedassets0.assets", 0},
        {nullptr, 1, "Loading level0", "sharedassets1.assets", 1},
        {"MENU", -1, "Loading mainData", "sharedassets0.assets", 0},
        {"forest", -1, "Loading level0", "sharedassets1.assets", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        int index = c.index;
        MonoObject* managed = c.name != nullptr ? CallProbe("LoadLevelByName", {ManagedString(c.name)})
                                                : CallProbe("LoadLevelByIndex", {&index});
        ASSERT_NE(managed, nullptr);
        // The cast is unchecked and holds because both probes start level loads.
        PreloadLevelOperation* operation = static_cast<PreloadLevelOperation*>(NativeOf(managed));
        ASSERT_NE(operation, nullptr);
        EXPECT_EQ(operation->GetDebugName(), c.operation);
        // What the load reads beside the level.
        std::string levelPath, sharedAssets;
        // No case expects -2, so an index that the call leaves unset cannot pass for a resolved
        // one.
        int resolved = -2;
        ASSERT_TRUE(GetLevelAndAssetPath(c.name != nullptr ? c.name : "", c.index, levelPath, sharedAssets, resolved));
        EXPECT_EQ(sharedAssets, c.sharedAssets);
        EXPECT_EQ(resolved, c.resolvedIndex);
    }
}

TEST_F(LevelBindings, ALevelOutsideTheBuildLogsAndGivesNoOperation)
{
    {
        LogCollector log;
        EXPECT_EQ(CallProbe("LoadLevelByName", {ManagedString("Cave")}), nullptr);
        // The -1 in the message is the index of a request made by name. Just the beginning of the
        // log is compared, so text after it is allowed.
        EXPECT_EQ(log.Text().rfind("Level 'Cave' (-1) couldn't be loaded because it has not been added to the build "
                                   "settings.\nTo add a level to the build settings use the menu File->Build Settings...",
                                   0),
                  0u);
    }
    LogCollector log;
    // The build has two levels, 0 and 1, so 2 is the first index outside it.
    int index = 2;
    EXPECT_EQ(CallProbe("LoadLevelByIndex", {&index}), nullptr);
    EXPECT_EQ(log.Count(), 1);
}

TEST_F(LevelBindings, StreamingQueriesAnswerFromTheBuild)
{
    struct Case
    {
        int index;
        const char* name;
        const char* expected;
    };
    // The first and third answers follow the index and the fourth follows the name, while the
    // second is 1 even for "Nowhere". With -1 and "menu" the index fails and the name succeeds,
    // giving "0 1 False True".
    const Case cases[] = {{1, "Forest", "1 1 True True"}, {2, "Nowhere", "0 1 False False"}, {-1, "menu", "0 1 False True"}};
    for (const Case& c : cases)
    {
        int index = c.index;
        EXPECT_EQ(CallProbeText("StreamQueries", {&index, ManagedString(c.name)}), c.expected) << c.name;
    }
}

namespace
{
// At namespace scope so that the lambdas in SetUp can read them without capturing anything.
std::string gCompany, gProduct;

// A fake home and temporary folder, with settings naming the company "A.B"
// and the product "Game".
class FolderBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // Variables that are not set are left out of the saved list, which lets TearDown leave
        // them unset again.
        for (const char* v : kVariables)
            if (const char* value = getenv(v))
                m_Saved.emplace_back(v, value);
        // The XDG variables are cleared too, because a value from the user's environment could
        // lead the lookup away from the fake home.
        for (const char* v : kVariables)
            unsetenv(v);
        setenv("HOME", m_Home.Path().c_str(), 1);
        setenv("TMPDIR", m_Temp.Path().c_str(), 1);
        gCompany = "A.B";
        gProduct = "Game";
        PlayerSettingsQueries queries;
        queries.exists = [] { return true; };
        queries.companyName = [] { return gCompany; };
        queries.productName = [] { return gProduct; };
        SetPlayerSettingsQueries(queries);
    }
    void TearDown() override
    {
        SetPlayerSettingsQueries(PlayerSettingsQueries());
        // Clearing comes before restoring: a variable that SetUp set but that was absent before
        // would otherwise keep pointing into a temporary folder.
        for (const char* v : kVariables)
            unsetenv(v);
        for (const auto& [name, value] : m_Saved)
            setenv(name.c_str(), value.c_str(), 1);
    }

    static constexpr const char* kVariables[] = {"HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
    std::vector<std::pair<std::string, std::string>> m_Saved;
    // Members are built before SetUp runs, so both folders are made before TMPDIR is changed.
    TempFolder m_Home, m_Temp;
};
} // namespace

TEST_F(FolderBindings, FoldersEarlierRunsMadeByCompanyAndProductAreFoundAgain)
{
    // For the company "A.B" the folder is "A._": the dot stays and the B becomes an underscore.
    // The product "Game" is used unchanged.
    const std::string persistent = m_Home.Path() + "/.local/share/A._/Game";
    const std::string temporary = m_Temp.Path() + "/A._/Game";
    // The folders must exist before the probe runs, since the test is about finding ones that were
    // made earlier.
    ASSERT_TRUE(CreateDirectoryRecursive(persistent));
    ASSERT_TRUE(CreateDirectoryRecursive(temporary));
    EXPECT_EQ(CallProbeText("Folders", {}), persistent + "|" + temporary);
}

TEST(UserAuthorizationBindings, GrantedModesAnswerAtOnceAndOthersWaitForTheDialog)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    // The modes are bits, so 3 asks for 1 and 2 together, and 0 asks for nothing.
    for (int mode : {0, 1, 3})
        EXPECT_EQ(CallProbeText("Authorization", {&mode}), "True") << mode;

    int granted = 3;
    EXPECT_EQ(CallProbeText("ReadOperation", {CallProbe("RequestAuthorization", {&granted})}), "True 0 0 True");

    int other = 4;
    MonoObject* pending = CallProbe("RequestAuthorization", {&other});
    // The operation is returned unfinished and kept, so that the same object can be read again
    // after the reply.
    EXPECT_EQ(CallProbeText("ReadOperation", {pending}), "False 0 0 True");
    EXPECT_EQ(manager.GetRequestedMode(), 4);
    // The dialog is the engine assembly's script on a hidden game object.
    Tovix::Component* dialog = manager.GetAuthorizationDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsDerivedFrom(ClassID(DazuRavodorud)));
    EXPECT_EQ(static_cast<DazuRavodorud*>(dialog)->GetScriptClassName(), "UserAuthorizationDialog");
    EXPECT_EQ(dialog->GetGameObject().GetHideFlags(), 1);

    bool allow = true;
    CallProbe("ReplyToAuthorization", {&allow});
    // The reply completes the operation that was handed out earlier, and mode 4 now counts as
    // granted.
    EXPECT_EQ(CallProbeText("ReadOperation", {pending}), "True 0 0 True");
    EXPECT_EQ(CallProbeText("Authorization", {&other}), "True");
    // Answered: the dialog goes.
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    // The manager is shared by the whole process and has just granted mode 4, so it is reset
    // before other tests use it.
    manager.Reset();
}

TEST(ApplicationBindings, TheLogCallbackHearsEveryEntryWithItsType)
{
    CallProbe("ListenToLog", {});
    LogString("plain");
    ErrorString("broken");
    // An external call reaches the callback as an ordinary Log entry with a prefix before its
    // text.
    CallProbe("ExternalCall", {ManagedString("alert(1)")});
    EXPECT_EQ(CallProbeText("StopListeningToLog", {}), "Log:plain;Error:broken;Log:External Call: alert(1);");
    // Cleared: nothing more arrives.
    LogString("after");
    // The probe returns the text gathered so far, so an unchanged answer proves that "after" was
    // not heard.
    EXPECT_EQ(CallProbeText("StopListeningToLog", {}), "Log:plain;Error:broken;Log:External Call: alert(1);");
}

TEST(ApplicationBindings, OnlyAThreadedHandlerHearsOtherThreads)
{
    CallProbe("ListenToLog", {});
    // Joining at once makes the worker's entry finish before the next step, which keeps the order
    // of the entries fixed. Just the plain handler is installed at this point, so this entry
    // reaches no one.
    std::thread([] { LogString("worker alone"); }).join();
    CallProbe("ListenToLogOnEveryThread", {});
    std::thread([] { LogString("worker"); }).join();
    LogString("main");
    // Both handlers are installed for the last two entries. The threaded one hears "worker" and
    // "main", and the plain one hears the entry from the main thread alone.
    EXPECT_EQ(CallProbeText("StopListeningToLogOnEveryThread", {}), "worker;main;");
    EXPECT_EQ(CallProbeText("StopListeningToLog", {}), "Log:main;");
}

// A NUL would end the path or URL for the system, which would then open
// another file or address than the script named: refused.
TEST(ApplicationBindings, PathsAndURLsWithANulAreRefused)
{
    const std::string outcomes = CallProbeText("PathsWithANul", {});
    size_t lines = 0;
    // The bound is <= so that a last line without a newline is still visited. For "a\nb", of size
    // 3, start goes 0, 2, 4 and two lines are counted. Empty text counts as one line, which then
    // fails the checks.
    for (size_t start = 0; start <= outcomes.size(); ++lines)
    {
        // find gives npos on the last line, and min turns that into the end of the text.
        const size_t end = std::min(outcomes.find('\n', start), outcomes.size());
        EXPECT_NE(std::string::npos, outcomes.substr(start, end - start).find("System.ArgumentException: ")) << outcomes;
        EXPECT_NE(std::string::npos, outcomes.substr(start, end - start).find("must not hold a NUL character")) << outcomes;
        start = end + 1;
    }
    EXPECT_EQ(7u, lines) << outcomes;
}

TEST(ApplicationBindings, ThisPlatformsFixedAnswers)
{
    EXPECT_EQ(CallProbeText("FixedAnswers", {}), "False False 1 False [] 2 0");
    EXPECT_EQ(CallProbeValue<int>("NumericVersion", {ManagedString("")}), 0);
    LogCollector log;
    EXPECT_EQ(CallProbeText("KeepNullAcrossLoads", {}), "ok");
    EXPECT_EQ(log.Count(), 0);
}

namespace
{
// The script object bound to the instance, with that instance as its own.
DazuRavodorud* BoundScriptObject(MonoObject* instance)
{
    // Null stands for a null instance, an ID with no live object, an object of another class, or a
    // script object bound to a different instance.
    if (instance == nullptr)
        return nullptr;
    Object* object = Object::IDToPointer(scripting_detail::WrapperInstanceID(instance));
    if (object == nullptr || !object->IsDerivedFrom(ClassID(DazuRavodorud)))
        return nullptr;
    DazuRavodorud* behaviour = static_cast<DazuRavodorud*>(object);
    // The link is checked in both directions: the wrapper's ID led to this object, and the object
    // must name the same wrapper as its instance.
    return behaviour->GetInstance() == instance ? behaviour : nullptr;
}
} // namespace

TEST(ScriptableObjectBindings, CreatedByTypeOrByNewAndBoundToAnEngineObject)
{
    MonoObject* byType = CallProbe("MakeSettingsByType", {});
    DazuRavodorud* made = BoundScriptObject(byType);
    ASSERT_NE(made, nullptr);
    // A scriptable object's script object belongs to no game object, unlike that of a component.
    EXPECT_EQ(made->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(CallProbeValue<int>("SettingsValue", {byType}), 5);
    DestroySingleObject(made);

    MonoObject* byNew = nullptr;
    {
        LogCollector log;
        byNew = CallProbe("MakeSettingsWithNew", {});
        // Using new logs this complaint but still yields a bound object, as the checks below
        // confirm.
        EXPECT_EQ(log.Text(), "BindingTests.Settings must be instantiated using the ScriptableObject.CreateInstance "
                              "method instead of new Settings.\n");
    }
    DazuRavodorud* bound = BoundScriptObject(byNew);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(CallProbeValue<int>("SettingsValue", {byNew}), 5);
    DestroySingleObject(bound);
}

TEST(ScriptableObjectBindings, ANameThatIsNoScriptableObjectScriptGivesNull)
{
    struct Case
    {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"NoSuchScript", "Instance of NoSuchScript couldn't be created because there is no script with that name.\n"},
        {"PlayerController",
         "Instance of PlayerController couldn't be created. The the script class needs to derive from ScriptableObject.\n"},
    };
    // A component of it gives PlayerController its runtime script, whatever ran before.
    Tovix::GameObject& holder = CreateTestGameObject("Holder");
    ASSERT_NE(nullptr, CallProbe("AddPlayerController", {WrapperOf(&holder)}));
    for (const Case& c : cases)
    {
        LogCollector log;
        // Both failures give null, so the logged message is what tells a missing script from one
        // with the wrong base class.
        EXPECT_EQ(CallProbe("MakeScriptableByName", {ManagedString(c.name)}), nullptr) << c.name;
        EXPECT_EQ(log.Text(), c.message);
    }
    DestroyObjectHighLevel(&holder);
}

// The type form refuses what the name form refuses: its answer is typed
// ScriptableObject, and a behaviour class made a component without a game
// object that was not one.
TEST(ScriptableObjectBindings, TheTypeFormRefusesWhatTheNameFormRefuses)
{
    struct Case
    {
        const char* type; // full name for the type form; "" for null
        const char* name; // for the name form, where this process has a runtime script of it; else nullptr
        const char* answer;
        const char* message;
    };
    // Lacks the "Instance of" part and the class name, so that one text serves several types. It
    // is therefore searched for within the log and not compared whole.
    const char* notDerived = "couldn't be created. The the script class needs to derive from ScriptableObject.\n";
    const Case cases[] = {
        {"BindingTests.Settings", nullptr, "Settings", ""},
        {"PlayerController", "PlayerController", "null", notDerived},
        {"BindingTests.AbstractSettings", nullptr, "null", "is abstract. The script class can't be abstract!\n"},
        {"TovixEngine.Transform", nullptr, "null", notDerived},
        {"", nullptr, "null", ""},
    };
    // A component of it gives PlayerController its runtime script, which the name form looks up.
    Tovix::GameObject& holder = CreateTestGameObject("Holder");
    ASSERT_NE(nullptr, CallProbe("AddPlayerController", {WrapperOf(&holder)}));
    for (const Case& c : cases)
    {
        std::string byType;
        std::string typeMessage;
        {
            LogCollector log;
            byType = CallProbeText("MakeScriptableByType", {ManagedString(c.type)});
            typeMessage = log.Text();
        }
        EXPECT_EQ(c.answer, byType) << c.type;
        // An empty expected message is found in any text, so this check alone would let an
        // unexpected entry through. The next one closes that gap by requiring the log to be empty
        // exactly when no message is expected.
        EXPECT_NE(std::string::npos, typeMessage.find(c.message)) << c.type << ": " << typeMessage;
        EXPECT_EQ(*c.message == 0, typeMessage.empty()) << c.type << ": " << typeMessage;
        if (c.name == nullptr)
            continue;
        LogCollector log;
        EXPECT_EQ(c.answer, CallProbeText("MakeScriptableByNameDescribed", {ManagedString(c.name)})) << c.name;
        // The name form has to log exactly what the type form logged, not merely something
        // containing the expected part.
        EXPECT_EQ(typeMessage, log.Text()) << c.name;
    }
    DestroyObjectHighLevel(&holder);
}

TEST(WeakListenerBindings, EveryListenerRunsAndAThrowingOneIsLogged)
{
    bool withTarget = true;
    bool withArgument = true;
    {
        LogCollector log;
        // The listeners are a, b and c, and each one heard adds its name and the argument 7. b
        // throws, yet c still runs after it, which gives "a7c7" and one logged entry.
        EXPECT_EQ(CallProbeText("InvokeListeners", {&withTarget, nullptr, &withArgument}), "a7c7");
        EXPECT_EQ(log.Count(), 1);
        EXPECT_NE(log.Text().find("Error Invoking TovixEvent"), std::string::npos);
        EXPECT_NE(log.Text().find("InvalidOperationException: b"), std::string::npos);
    }
    LogCollector log;
    // A handle of anything but an array of method handles is never called through.
    EXPECT_EQ(CallProbeText("InvokeListeners", {&withTarget, ManagedString("not methods"), &withArgument}), "");
    // Nor is a listener given fewer arguments than it takes.
    withArgument = false;
    EXPECT_EQ(CallProbeText("InvokeListeners", {&withTarget, nullptr, &withArgument}), "");
    withTarget = false;
    withArgument = true;
    EXPECT_EQ(CallProbeText("InvokeListeners", {&withTarget, nullptr, &withArgument}), "");
    // This collector covers the three refused calls above: they run no listener and also log
    // nothing.
    EXPECT_EQ(log.Count(), 0);
}

TEST(WeakListenerBindings, OnlyMethodsOfTheTargetsClassWhoseParameterTakesTheArgumentRun)
{
    LogCollector log;
    struct Case
    {
        int argument; // 0: the int 7, 1: "x", 2: null
        const char* heard;
    };
    // "a" is heard for the int and "s" for the string. With null, "s" is heard with nothing after
    // it, while the int listener is passed over because a value type cannot take null.
    const Case cases[] = {{0, "a7"}, {1, "sx"}, {2, "s"}}; // null goes to a reference parameter only
    // The case is copied because the probe is given the argument's address through a pointer that
    // is not const.
    for (Case c : cases)
        EXPECT_EQ(CallProbeText("InvokeMixedListeners", {&c.argument}), c.heard) << c.argument;
    EXPECT_EQ(log.Count(), 0);
}

TEST(ProfilerBindings, AnEmptyFramesPathIsRefusedAndUnrecordedSamplesAreDropped)
{
    {
        LogCollector log;
        CallProbe("AddProfilerFrames", {ManagedString("")});
        EXPECT_EQ(log.Text(), "AddFramesFromFile: Invalid empty path\n");
    }
    // A new collector, opened after the first one's scope has closed, so the path error above is
    // not counted.
    LogCollector log;
    EXPECT_TRUE(CallProbeBool("UnrecordedSamples", {}));
    EXPECT_EQ(log.Count(), 0);
}

// The hooks the player installs reach a game's plug-in scripts.
TEST(HeadMountedDisplayHooks, TheProbesReachTheGamesPlugInScriptsThroughTheInstalledHooks)
{
    // The hooks are global: a copy is kept here and assigned back through the returned reference
    // at the end.
    const OculusScriptHooks saved = GetOculusScriptHooks();
    ResetOculusPluginStateForTesting();
    InstallOculusScriptHostHooks();
    BuildSettings* build = Produce<BuildSettings>(ClassID(BuildSettings));
    build->hasOculusPlugin = true;
    ScopedManager scope(ManagerContext::kBuildSettings, build);
    EXPECT_FALSE(LoadOculusPlugin(true)) << "a game without the scripts";

    // The plug-in state is shared by the process, so it is cleared before the second attempt,
    // which must not inherit the failed one.
    ResetOculusPluginStateForTesting();
    Tovix::GameObject& go = CreateTestGameObject("Rig");
    bool present = true, noticeShown = true;
    CallProbe("CarryHeadMountedDisplayScripts", {WrapperOf(&go), &present, &noticeShown});
    EXPECT_TRUE(LoadOculusPlugin(true));
    EXPECT_TRUE(HasOculusHMD());
    // The script reports the notice as shown, while the hook asks whether it was dismissed, so
    // true becomes false.
    EXPECT_FALSE(IsOculusHealthAndSafetyScreenDismissed()) << "the notice shows";
    Tovix::GameObject* camera = CreateOculusCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetName(), "camera");
    EXPECT_EQ(camera->GetComponentCount(), 3) << "Transform, OVRManager and OVRCameraRig";
    // The camera is a new game object that the test has to destroy itself.
    DestroyObjectHighLevel(camera);

    // The plug-in is not loaded again here: the query must ask the scripts anew and see that the
    // display is gone.
    present = false;
    noticeShown = false;
    CallProbe("CarryHeadMountedDisplayScripts", {WrapperOf(&go), &present, &noticeShown});
    EXPECT_FALSE(HasOculusHMD());
    DestroyObjectHighLevel(&go);
    GetOculusScriptHooks() = saved;
    // Cleared once more so that no later test finds the plug-in loaded.
    ResetOculusPluginStateForTesting();
}
