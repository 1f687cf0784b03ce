// The process's script manager, loaded from the test data folder with the
// engine assembly and the tests' scripts: class lookups, the class tables,
// the common scripting classes and the script class caches.
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <atomic>
#include <thread>
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/Strings/UTF16String.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/Tests/ScriptingTestRuntime.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
// Looks up a class of the engine assembly by its plain name; the expected side of the mapping
// checks below.
MonoClass* EngineClass(const char* name)
{
    return scripting_class_from_fullname("TovixEngine.dll", "TovixEngine", name);
}

TEST(ScriptManager, FindsClassesByAssemblyNamespaceAndName)
{
    MonoManager& manager = GetMonoManager();
    // The arguments run from the inside out: class name, namespace, assembly file name.
    // GetTestClass supplies the same class by another route for comparison.
    EXPECT_EQ(GetTestClass("Player"), manager.GetMonoClassWithAssemblyName("Player", "ScriptingTests", "ScriptingTests.dll"));
    EXPECT_NE(nullptr, manager.GetMonoClassWithAssemblyName("String", "System", "mscorlib.dll"));
    EXPECT_EQ(nullptr, manager.GetMonoClassWithAssemblyName("Uri", "System", "Missing.dll"));
    // Not one of the stored names: found when the runtime has loaded it.
    const std::string system = std::string(mono_assembly_getrootdir()) + "/mono/4.5/System.dll";
    // Opening the assembly has to come before the lookup on the next line, which relies on the
    // runtime already holding it. The path is printed on failure because it depends on the
    // installed runtime.
    ASSERT_NE(nullptr, mono_domain_assembly_open(mono_domain_get(), system.c_str())) << system;
    EXPECT_NE(nullptr, manager.GetMonoClassWithAssemblyName("Uri", "System", "System.dll"));

    EXPECT_EQ(GetTestClass("Player"), manager.GetMonoClass("Player", "ScriptingTests"));
    // Both the class name and the namespace are given in the wrong case, so each has to be
    // compared without regard to it.
    EXPECT_EQ(GetTestClass("Player"), manager.GetMonoClassCaseInsensitive("pLAYER", "scriptingtests"));
    // The index is the position in the stored name list, counted from 0; an unknown name gives -1,
    // not an error.
    EXPECT_EQ(2, manager.GetAssemblyIndexFromAssemblyName("ScriptingTests.dll"));
    EXPECT_EQ(-1, manager.GetAssemblyIndexFromAssemblyName("Missing.dll"));
    EXPECT_EQ("ScriptingTests.dll", manager.GetAssemblyIdentifierFromImage(GetTestScriptsImage()));
    EXPECT_TRUE(manager.IsThisFileAnAssemblyThatCouldChange("Managed/ScriptingTests.dll"));
    EXPECT_FALSE(manager.IsThisFileAnAssemblyThatCouldChange("Managed/TovixEngine.dll"));

    LogMessageCapture log;
    // The second argument keeps a failed lookup quiet. The quiet call has to come first, because
    // both calls share one capture and the loud one leaves its message in it.
    EXPECT_EQ(nullptr, manager.GetBuiltinMonoClass("Missing", true));
    EXPECT_TRUE(log.Empty());
    EXPECT_EQ(nullptr, manager.GetBuiltinMonoClass("Missing"));
    EXPECT_TRUE(log.Contains("Mono Class Missing couldn't be found! This might lead to random crashes later on!"));
}

TEST(ScriptManager, EngineClassesMapToTheirManagedMirrorOrTheirBasesMirror)
{
    MonoManager& manager = GetMonoManager();
    EXPECT_EQ(EngineClass("Transform"), manager.ClassIDToScriptingClass(ClassID(Transform)));
    // Transform maps there and back to itself. MeshRenderer below does not: its managed class is
    // Renderer, so going to the managed side can lose the exact engine class.
    EXPECT_EQ(ClassID(Transform), manager.ClassIDForScriptingClass(EngineClass("Transform")));
    // No managed MeshRenderer: its base's mirror stands for it.
    EXPECT_EQ(EngineClass("Renderer"), manager.ClassIDToScriptingClass(ClassID(MeshRenderer)));
    EXPECT_EQ(ClassID(Component), manager.ClassIDForScriptingClass(EngineClass("Component")));
    EXPECT_EQ(EngineClass("Object"), manager.ClassIDToScriptingClass(ClassID(Object)));
    // -1 is the answer for a managed class that mirrors no engine class, whether it is a test
    // script or, as on the next line, System.Object.
    EXPECT_EQ(-1, manager.ClassIDForScriptingClass(GetTestClass("PlainStart"))) << "script classes are no engine class";
    EXPECT_EQ(-1, manager.ClassIDForScriptingClass(manager.GetCommonClasses().systemObject));
    EXPECT_NE(nullptr, gClassIDToVTable[ClassID(Transform)]);
}

TEST(ScriptManager, CommonClassesAreAllFoundAndClearedToNull)
{
    // A local struct is filled and cleared here, so the set that the manager hands out through
    // GetCommonClasses is not the one being emptied.
    CommonScriptingClasses common;
    {
        LogMessageCapture log;
        FillCommonScriptingClasses(common);
        // Last is asked for only when the capture holds an entry; an empty log has no last message
        // to print.
        EXPECT_TRUE(log.Empty()) << (log.Empty() ? "" : log.Last());
    }
    EXPECT_EQ(EngineClass("DazuRavodorud"), common.dazuRavodorud);
    EXPECT_EQ(EngineClass("WaitForSeconds"), common.waitForSeconds);
    EXPECT_NE(nullptr, common.iEnumerator);
    EXPECT_NE(nullptr, common.systemEnum);
    // The array field has to be the runtime's own one-dimensional array class of the element type,
    // so comparing pointers is enough.
    EXPECT_EQ(scripting_array_class_get(common.floatSingle, 1), common.floatSingleArray);
    EXPECT_FALSE(common.endGUIFromException.IsNull());
    EXPECT_FALSE(common.iEnumeratorMoveNext.IsNull());
    EXPECT_NE(nullptr, common.formerlySerializedAsAttribute);
    EXPECT_NE(nullptr, common.gcScoreData);
    EXPECT_EQ(EngineClass("Terrain"), common.terrain);
    // Two fields name the same class, so a change to how one is looked up has to keep them equal.
    EXPECT_EQ(common.event, common.guiEvent);

    ClearCommonScriptingClasses(common);
    // Method fields are cleared to the null method and class fields to a null pointer; both kinds
    // are sampled.
    EXPECT_TRUE(common.setProjectFolder == ScriptingMethodMono::Null);
    EXPECT_TRUE(common.fireDisplaysUpdated == ScriptingMethodMono::Null);
    EXPECT_EQ(nullptr, common.dazuRavodorud);

    LogMessageCapture log;
    // A required method that is absent gives a null method and one log entry naming assembly,
    // class and method, so the caller gets a value it can test with IsNull.
    EXPECT_TRUE(RequireMethod("TovixEngine", "TovixEngine.dll", "Display", "Missing").IsNull());
    EXPECT_TRUE(log.Contains("Unable to find method Missing in [TovixEngine.dll]TovixEngine.Display"));
}

// The script manager installed the engine's stack-trace methods, and the
// test scripts' debug symbols came in from memory with the assembly.
TEST(ScriptManager, ExceptionsCarryTheScriptFileAndLine)
{
    ScriptingInvocation invocation(GetTestClass("Thrower"), "Throw");
    // With logging off, Invoke hands the exception back through its argument, and the test can log
    // it itself further down under its own capture.
    invocation.logException = false;
    MonoException* exception = nullptr;
    invocation.Invoke(&exception);
    ASSERT_NE(nullptr, exception);
    StackTraceInfo info;
    scripting_stack_trace_info_for(exception, info);
    EXPECT_EQ("Assets/Scripts/Thrower.cs", info.file);
    // This is the line of the throw in the script's source, so adding or removing lines above it
    // in Thrower.cs changes the expected number.
    EXPECT_EQ(25, info.line);
    LogMessageCapture log;
    Scripting::LogException(exception, 0);
    EXPECT_TRUE(log.Contains("ArgumentException: thrown at depth 3")) << log.Last();
}

// Holds one user's reference to a class's cache for a scope. Release is called without a null
// check, which rests on AcquireMonoScriptCache returning a cache even for a null class, as the
// missing script case in KindsOfClasses uses it.
struct Acquired
{
    explicit Acquired(MonoClass* klass) : cache(AcquireMonoScriptCache(klass, 0, nullptr)) {}
    ~Acquired() { cache->Release(); }
    MonoScriptCache* cache;
};

// The message's ID, or -1.
int MessageIDNamed(const char* name)
{
    // Walks the IDs from 0 and compares names. Callers add the result to kFixedCallbackCount to
    // reach a message's slot, so they check for -1 first: with -1 the sum would point at the last
    // fixed callback instead.
    const MessageHandler& messages = Tovix::GameObject::GetMessageHandler();
    for (int id = 0; id < messages.GetMessageCount(); ++id)
        if (std::string(messages.MessageIDToName(id)) == name)
            return id;
    return -1;
}

TEST(ScriptClassCache, CallbackSlotsAndTheirChecks)
{
    {
        LogMessageCapture log;
        Acquired plain(GetTestClass("PlainStart"));
        EXPECT_EQ(kScriptTypeDazuRavodorudDerived, plain.cache->scriptType);
        EXPECT_FALSE(plain.cache->methods[kStart].IsNull());
        // A plain Start fills both start slots. The coroutine case below fills just this one, so
        // the two slots together tell the kinds apart.
        EXPECT_FALSE(plain.cache->methods[kCoroutineStart].IsNull());
        EXPECT_FALSE(plain.cache->methods[kUpdate].IsNull());
        EXPECT_TRUE(plain.cache->methods[kLateUpdate].IsNull());
        EXPECT_TRUE(log.Empty());
    }
    {
        LogMessageCapture log;
        Acquired coroutine(GetTestClass("CoroutineStart"));
        EXPECT_TRUE(coroutine.cache->methods[kStart].IsNull()) << "a coroutine Start leaves slot 4";
        EXPECT_FALSE(coroutine.cache->methods[kCoroutineStart].IsNull());
        EXPECT_TRUE(log.Empty()) << "silently";
        // The derived class's coroutine Start wins over its base's plain one.
        Acquired derived(GetTestClass("DerivedStart"));
        // If the base's plain Start were taken as well, this slot would be filled and the script
        // would have two different Start methods. Update, which comes from the base, is still
        // found.
        EXPECT_TRUE(derived.cache->methods[kStart].IsNull());
        EXPECT_FALSE(derived.cache->methods[kUpdate].IsNull()) << "inherited";
    }
    // Each row is a class whose callback has the wrong signature, the slot that has to stay empty,
    // and the text that has to be logged.
    const struct { const char* klass; int slot; const char* message; } refused[] = {
        {"CoroutineUpdate", kUpdate, "Script error (CoroutineUpdate): Update() can not be a coroutine."},
        {"UpdateWithParameter", kUpdate, "Script error (UpdateWithParameter): Update() can not take parameters."},
        {"OneRenderImage", kRenderImageFilter,
         "Script error (OneRenderImage): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored."},
    };
    for (const auto& c : refused)
    {
        LogMessageCapture log;
        Acquired cache(GetTestClass(c.klass));
        EXPECT_TRUE(cache.cache->methods[c.slot].IsNull()) << c.klass;
        // Exactly one message, checked with ASSERT because the next line reads the last entry.
        ASSERT_EQ(1u, log.Count()) << c.klass;
        EXPECT_NE(std::string::npos, log.Last().find(c.message)) << log.Last();
        // Reported once per built cache: a second user gets it silently.
        Acquired again(GetTestClass(c.klass));
        // The first user is still alive here, so the second gets the same object and nothing is
        // built again. That is why the count stays at 1; after a last release the class would have
        // left the registry.
        EXPECT_EQ(cache.cache, again.cache);
        EXPECT_EQ(1u, log.Count());
    }
    {
        LogMessageCapture log;
        Acquired textures(GetTestClass("TextureRenderImage"));
        EXPECT_FALSE(textures.cache->methods[kRenderImageFilter].IsNull()) << "a RenderTexture passes as a Texture";
        EXPECT_TRUE(log.Empty());
    }
    {
        // Open generic methods are left out of the slots and the method map,
        // with one warning for each the engine would call.
        const int collisionID = MessageIDNamed("OnCollisionEnter");
        // A wrong ID would make the slot index below point at another callback, so the test stops
        // here.
        ASSERT_NE(-1, collisionID);
        LogMessageCapture log;
        Acquired generic(GetTestClass("GenericCallbacks"));
        EXPECT_TRUE(generic.cache->methods[kUpdate].IsNull());
        EXPECT_TRUE(generic.cache->methods[kFixedCallbackCount + collisionID].IsNull());
        // Ping is generic as well and is missing from the name map, yet it adds no warning: the
        // engine does not call it by itself. The count of 2 below comes from Update and
        // OnCollisionEnter.
        EXPECT_EQ(generic.cache->methodsByName.end(), generic.cache->methodsByName.find("Ping"));
        EXPECT_EQ(2u, log.Count());
        EXPECT_TRUE(log.Contains("Script warning (GenericCallbacks): Update() is a generic method, which the engine does not call; it is ignored."));
        EXPECT_TRUE(log.Contains("Script warning (GenericCallbacks): OnCollisionEnter() is a generic method"));
        Acquired overPlain(GetTestClass("GenericOverPlainUpdate"));
        // Skipping the generic override must not end the search: the slot is filled from the base
        // class, and the next check makes sure that the method found is not the open generic one.
        EXPECT_FALSE(overPlain.cache->methods[kUpdate].IsNull()) << "the base's plain Update";
        EXPECT_FALSE(scripting_method_is_generic_definition(overPlain.cache->methods[kUpdate].monoMethod));
    }
}

TEST(ScriptClassCache, MessageHandlersAndTheirParameters)
{
    const int collisionID = MessageIDNamed("OnCollisionEnter");
    ASSERT_NE(-1, collisionID);
    // The method table holds the fixed callbacks first and one slot per message after them, in
    // order of message ID.
    const int slot = kFixedCallbackCount + collisionID;

    // A null message means that the class has to be accepted without a log entry. A handler may
    // take the Collision or nothing; another parameter type or a second parameter leaves the slot
    // empty.
    const struct { const char* klass; bool accepted; const char* message; } cases[] = {
        {"ObjectCollision", true, nullptr},
        {"BareCollision", true, nullptr},
        {"ColliderCollision", false,
         "Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message will be ignored."},
        {"TwoParameterCollision", false,
         "Script error: OnCollisionEnter\nThe message must have 0 or 1 parameters.\nThe message will be ignored."},
    };
    for (const auto& c : cases)
    {
        LogMessageCapture log;
        Acquired cache(GetTestClass(c.klass));
        // The table has to reach as far as this slot before it is indexed, so a short table ends
        // the test here instead of being read past its end.
        ASSERT_LT(size_t(slot), cache.cache->methods.size());
        EXPECT_EQ(c.accepted, !cache.cache->methods[slot].IsNull()) << c.klass;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.klass << ": " << log.Last();
        }
        else
        {
            EXPECT_TRUE(log.Empty()) << c.klass;
        }
    }
}

TEST(ScriptClassCache, KindsOfClasses)
{
    // One class for each script type. The `1 in the name is how metadata writes a generic class
    // with one type parameter, and the null class stands for a script whose class is missing.
    const struct { MonoClass* klass; MonoScriptType type; } cases[] = {
        {GetTestClass("GameSettings"), kScriptTypeScriptableObjectDerived},
        {GetTestClass("AbstractScript"), kScriptTypeClassIsAbstract},
        {GetTestClass("GenericScript`1"), kScriptTypeClassIsGeneric},
        {GetTestClass("NotAScript"), kScriptTypeClassIsNotDerived},
        {nullptr, kScriptTypeScriptMissing},
    };
    for (const auto& c : cases)
    {
        Acquired cache(c.klass);
        EXPECT_EQ(c.type, cache.cache->scriptType);
        // A class that can't be used as a script has an empty method table, not one filled with
        // null methods. Code that indexes slots therefore has to check the script type first.
        if (!IsValidScriptType(c.type))
        {
            EXPECT_TRUE(cache.cache->methods.empty());
        }
    }
    // The wording depends on the type: a missing script ignores the name passed in, an empty class
    // name is shown as 'Unknown', and a usable type gives no text.
    EXPECT_EQ("The referenced script on this Behaviour is missing!", FormatScriptTypeError(kScriptTypeScriptMissing, "X"));
    EXPECT_EQ("The class named 'Unknown' does not exist!", FormatScriptTypeError(kScriptTypeClassNotFound, ""));
    EXPECT_EQ("", FormatScriptTypeError(kScriptTypeDazuRavodorudDerived, "X"));
}

TEST(ScriptClassCache, UsersShareOneCacheAndTheLastReleaseEmptiesTheRegistry)
{
    ScriptingManager& manager = GetScriptingManager();
    // Counts are compared with this starting value, since other users in the process may already
    // hold caches.
    const size_t before = manager.GetMonoScriptCacheCount();
    MonoScriptCache* first = AcquireMonoScriptCache(GetTestClass("PlainStart"), 0, nullptr);
    MonoScriptCache* second = AcquireMonoScriptCache(GetTestClass("PlainStart"), 0, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(3, first->RefCount()) << "the registry's and two users'";
    EXPECT_EQ(before + 1, manager.GetMonoScriptCacheCount());
    EXPECT_EQ(first, manager.GetMonoScriptCache(BuildScriptClassId(GetTestClass("PlainStart"))));
    // The count of references falls from 3 to 2 here, so the entry stays. The second release
    // leaves only the registry's own reference, and the entry is removed with it.
    first->Release();
    EXPECT_EQ(before + 1, manager.GetMonoScriptCacheCount());
    second->Release();
    EXPECT_EQ(before, manager.GetMonoScriptCacheCount());

    // A second registration under a used hash keeps the first cache.
    MonoScriptCache* registered = AcquireMonoScriptCache(GetTestClass("PlainStart"), 0, nullptr);
    // The twin lives on the stack and borrows the hash of a registered cache. The registry has to
    // keep its first entry; had it taken the twin, it would hold a pointer to an object that ends
    // with this test.
    MonoScriptCache twin(GetTestClass("PlainStart"), registered->hash);
    manager.RegisterScriptCache(&twin);
    EXPECT_EQ(registered, manager.GetMonoScriptCache(registered->hash));
    registered->Release();
    EXPECT_EQ(before, manager.GetMonoScriptCacheCount());
}

// The loading thread resolves scripts while the main thread's components
// retain and release the same caches.
TEST(ScriptClassCache, TwoThreadsAcquireAndReleaseAtOnce)
{
    ScriptingManager& manager = GetScriptingManager();
    const size_t before = manager.GetMonoScriptCacheCount();
    // The classes are looked up before the second thread starts, so the loop itself exercises
    // nothing but acquiring and releasing.
    MonoClass* classes[] = {GetTestClass("PlainStart"), GetTestClass("CoroutineStart"), GetTestClass("GameSettings")};
    std::atomic<bool> go{false};
    // The seed shifts the order by one: at i = 0 the main thread takes class 0 and the loading
    // thread class 1, and at i = 1 the main thread takes class 1. Each thread holds one cache at a
    // time, so a class often loses its last user while the other thread asks for it.
    auto work = [&](int seed) {
        // Both threads spin until the flag is set, so neither is done before the other has
        // started.
        while (!go.load())
        {
        }
        for (int i = 0; i < 3000; ++i)
        {
            MonoScriptCache* cache = AcquireMonoScriptCache(classes[(i + seed) % 3], 0, nullptr);
            EXPECT_EQ(classes[(i + seed) % 3], cache->klass);
            cache->Release();
        }
    };
    std::thread loading([&] {
        // A thread has to be attached to the runtime before it uses scripting calls. The
        // attachment lasts until the lambda returns, after the work is done.
        ScriptingScopedThreadAttach attach(mono_get_root_domain());
        work(1);
    });
    go = true;
    work(0);
    // The count is read after the join; before it, the other thread could still hold a cache.
    loading.join();
    EXPECT_EQ(before, manager.GetMonoScriptCacheCount());
}

TEST(MonoScriptAsset, ResolvesOnTheThreadThatLoadedIt)
{
    MonoScript* script = static_cast<MonoScript*>(
        Object::Produce(ClassID(MonoScript), 0, kMemBaseObject, kCreateObjectDefault));
    script->Init("", "PlainStart", "ScriptingTests", "ScriptingTests.dll", false);
    // Read on the loading thread: its threaded awake resolved it, the main-thread awake does not again.
    script->AwakeFromLoad(kDidLoadThreaded);
    // This awake flag alone resolves nothing. The cache appears after AwakeFromLoadThreaded, the
    // step that runs on the loading thread.
    EXPECT_EQ(nullptr, script->GetScriptCache());
    script->AwakeFromLoadThreaded();
    EXPECT_EQ(GetTestClass("PlainStart"), script->GetClass());
    const MonoScriptCache* cache = script->GetScriptCache();
    script->AwakeFromLoad(kDidLoadThreadedAndIntegrated);
    // The same pointer shows that the final awake on the main thread kept the cache it found.
    EXPECT_EQ(cache, script->GetScriptCache());

    // Created from code: resolved at its awake.
    MonoScript* created = CreateMonoScriptFromScriptingType(GetTestClass("GameSettings"));
    EXPECT_EQ(GetTestClass("GameSettings"), created->GetClass());
    EXPECT_EQ(kScriptTypeScriptableObjectDerived, created->GetScriptType());
    EXPECT_EQ("ScriptingTests.dll", created->GetAssemblyName());
    EXPECT_FALSE(created->FindMethod("GetInstanceID").IsNull());

    MonoScriptManager& scripts = GetScriptingManager().GetMonoScriptManager();
    EXPECT_EQ(created, scripts.FindRuntimeScript(GetTestClass("GameSettings")));
    EXPECT_EQ(script, scripts.FindRuntimeScript("PlainStart"));
    EXPECT_EQ(script, scripts.FindRuntimeScript("PlainStart", "ScriptingTests", "ScriptingTests.dll"));
    // Taken while both scripts are alive. After the unload and the failed lookup the set is one
    // smaller, so the entry of the unloaded script is gone and that of the created one remains.
    const size_t count = scripts.m_RuntimeScripts.size();
    UnloadObject(script);
    EXPECT_EQ(nullptr, scripts.FindRuntimeScript("PlainStart"));
    EXPECT_EQ(count - 1, scripts.m_RuntimeScripts.size()) << "the stale entry is dropped";
    UnloadObject(created);
}
// The set is read as stored: an entry of another class counts as missing.
TEST(MonoScriptAsset, RuntimeScriptEntriesOfAnotherClassAreSkippedAndErased)
{
    MonoScriptManager& scripts = GetScriptingManager().GetMonoScriptManager();
    MonoScript* script = CreateMonoScriptFromScriptingType(GetTestClass("GameSettings"));
    scripts.GetAllRuntimeScripts(); // drops what earlier tests unloaded
    Object* text = Object::Produce(ClassID(TextAsset), 0, kMemBaseObject, kCreateObjectDefault);
    Object* go = Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault);
    // The entry is built from an instance ID, so the set accepts the ID of an object that is no
    // MonoScript. Its class comes to light when the entry is resolved.
    scripts.m_RuntimeScripts.insert(PPtr<MonoScript>(text->GetInstanceID()));
    scripts.m_RuntimeScripts.insert(PPtr<MonoScript>(go->GetInstanceID()));
    const size_t count = scripts.m_RuntimeScripts.size();
    {
        LogMessageCapture log;
        // No script with this name is registered here, so the search goes through the whole set
        // and meets both foreign entries. With those two and one script, the size would go from 3
        // to 1.
        EXPECT_EQ(nullptr, scripts.FindRuntimeScript("Player"));
        EXPECT_EQ(count - 2, scripts.m_RuntimeScripts.size()) << "both entries are erased";
    }
    // One foreign entry is put back, because the second way of reading the set has to drop it as
    // well.
    scripts.m_RuntimeScripts.insert(PPtr<MonoScript>(text->GetInstanceID()));
    {
        LogMessageCapture log;
        const std::set<MonoScript*> all = scripts.GetAllRuntimeScripts();
        // The cast pointer serves as a key to compare addresses and is not dereferenced.
        EXPECT_EQ(0u, all.count(reinterpret_cast<MonoScript*>(text)));
        EXPECT_EQ(1u, all.count(script));
    }
    EXPECT_EQ(count - 2, scripts.m_RuntimeScripts.size());
    DestroySingleObject(text);
    DestroySingleObject(go);
    UnloadObject(script);
}
// Engine text kept as UTF-16 reaches scripts once the runtime has started.
TEST(ScriptRuntimeStart, UTF16TextBecomesScriptStrings)
{
    // The input is UTF-8 with a two-byte é. Comparing the script string with the same bytes checks
    // the way into UTF-16 and back.
    const UTF16String text("h\xc3\xa9llo");
    MonoString* made = reinterpret_cast<MonoString*>(text.GetScriptingString());
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("h\xc3\xa9llo", scripting_cpp_string_for(made));
    // Empty text gives a null script string here, not an empty one, so callers have to expect
    // null.
    EXPECT_EQ(nullptr, UTF16String("").GetScriptingString());
}
// A method named with its assembly is looked for in that assembly only.
TEST(ScriptRuntimeStart, AMethodNamedWithItsAssemblyIsFoundThereOnly)
{
    struct Case
    {
        const char* assembly;
        bool found;
    };
    // The name works with or without its .dll ending, and an empty name sets no limit on the
    // assembly. A loaded assembly without the class and an unknown assembly both end in a null
    // method.
    const Case cases[] = {{"TovixEngine.dll", true}, {"TovixEngine", true}, {"", true},
                          {"mscorlib.dll", false}, {"NoSuchAssembly.dll", false}};
    for (const Case& c : cases)
    {
        ScriptingInvocation invocation(c.assembly, "TovixEngine", "ClassLibraryInitializer", "Init");
        EXPECT_EQ(c.found, !invocation.method.IsNull()) << c.assembly;
    }
}
} // namespace
