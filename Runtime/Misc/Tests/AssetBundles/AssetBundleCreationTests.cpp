// Bundles made from container bytes in memory (at once and as a queued
// request) and from uncompressed bundle files, and the checks against the
// running scripts, classes and runtime.

#include "Runtime/Misc/AssetBundleLoading.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/Tests/AssetBundles/AssetBundleTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "Tools/DataFolderWriter/ObjectListWriter.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tests/Support/PlayBound.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace
{
// Packs small fixture bundles into container bytes and turns them into AssetBundle objects:
// directly from memory, from a stream, through a queued request, or from a file. Tests then load
// assets by path and compare their fixture values, or expect null and a particular log message.
// The state shared by all these routes is the persistent manager's set of loaded stream names: a
// bundle's file name must be there while the bundle lives and gone after unloading or a failed
// load, or the next bundle with that name is refused. The last argument of the memory and stream
// calls turns on the checks against the running scripts, classes and runtime.
BundleContents TwoAssets(const std::string& fileName = "CAB-fixture")
{
    BundleContents contents;
    contents.fileName = fileName;
    contents.entries = {{"assets/first.asset", 11}, {"assets/second.asset", 22}};
    return contents;
}

// Message tails without the bundle's name. The tests put the name in front, which is '<unknown>'
// for bundles that come from plain memory.
const char kSameFiles[] = "can't be loaded because another asset bundle with the same files are already loaded";
const char kNewerVersion[] = "is not compatible with this newer version of the Tovix runtime";

class BundleCreation : public AssetBundleTest
{
};
} // namespace

TEST_F(BundleCreation, FromMemoryCompressedOrStoredTheAssetsLoad)
{
    for (bool compressed : {true, false})
    {
        LogMessageCapture log;
        const Bytes container = PackBundle(TwoAssets(), compressed);
        AssetBundle* bundle = Keep(ExtractAssetBundle(container.data(), container.size(), true));
        ASSERT_NE(nullptr, bundle) << compressed << " " << log.Last();
        // The path is spelled with capitals although it is stored in lower case; the value 22
        // proves that the second asset came back and not the first.
        EXPECT_EQ(22, FixtureValue(LoadNamedObjectFromAssetBundle(*bundle, "Assets/Second.ASSET", kFixtureAssetClassID)));
        EXPECT_EQ(11, FixtureValue(LoadMainObjectFromAssetBundle(*bundle)));
        EXPECT_TRUE(GetPersistentManager().IsStreamLoaded("CAB-fixture"));
        EXPECT_TRUE(log.Empty()) << log.Last();
        Unload(bundle);
        // The second pass uses the same file name again, so a name left behind here would make
        // that load fail.
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-fixture"));
    }
}

TEST_F(BundleCreation, BytesThatAreNoCompleteContainerMakeNoBundle)
{
    const Bytes container = PackBundle(TwoAssets());
    // The first case keeps the true beginning and cuts the container after 20 bytes; the second is
    // 12 bytes that begin with a foreign signature. The two must be told apart by their messages.
    struct Case
    {
        Bytes bytes;
        const char* error;
    } cases[] = {
        {Bytes(container.begin(), container.begin() + 20), "Asset bundle is incomplete"},
        {Bytes{'N', 'o', 't', 'O', 'u', 'r', 's', 0, 0, 0, 0, 3}, "Error parsing asset bundle"},
    };
    for (const Case& c : cases)
    {
        LogMessageCapture log;
        EXPECT_EQ(nullptr, ExtractAssetBundle(c.bytes.data(), c.bytes.size(), true));
        EXPECT_TRUE(log.Contains(c.error, kLogTypeError)) << c.error;

        // The constructor itself finds that these bytes cannot be used, so the request is done at
        // once, without a single frame being run, and reports full progress with a null bundle.
        AssetBundleCreateRequest* request = new AssetBundleCreateRequest(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(request->IsDone()) << "never queued";
        EXPECT_EQ(1.0f, request->GetProgress());
        EXPECT_EQ(nullptr, request->GetAssetBundle());
        request->Release();
    }
    // No bytes at all is not treated as damage: the result is null with nothing logged.
    LogMessageCapture quiet;
    EXPECT_EQ(nullptr, ExtractAssetBundle(nullptr, 0, true));
    EXPECT_TRUE(quiet.Empty());
}

TEST_F(BundleCreation, TheRequestDecompressesOffTheMainThreadAndExtractsAtIntegration)
{
    LogMessageCapture log;
    const Bytes container = PackBundle(TwoAssets());
    AssetBundleCreateRequest* request = new AssetBundleCreateRequest(container.data(), container.size());
    EXPECT_EQ("AssetBundleCreateRequest", request->GetDebugName());
    // Frames have to keep running while waiting, because the last step of the request happens on
    // the main thread. Blocking here until it is done would never end.
    ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
    AssetBundle* bundle = Keep(request->GetAssetBundle());
    ASSERT_NE(nullptr, bundle) << log.Last();
    EXPECT_EQ(1.0f, request->GetProgress());
    EXPECT_EQ(11, FixtureValue(LoadNamedObjectFromAssetBundle(*bundle, "assets/first.asset", kFixtureAssetClassID)));
    request->Release();
}

// Holds the loading thread until the test lets it go.
class LoadingThreadHold : public PreloadManagerOperation
{
public:
    void Perform() override
    {
        // Set before the wait, so that a test that sees IsRunning knows the loading thread is
        // inside this loop and can take no other operation.
        m_Running.store(true);
        while (!m_Released.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Reached only after LetGo; a test that forgets that call keeps the loading thread here
        // for good.
        Complete();
    }
    std::string GetDebugName() override { return "LoadingThreadHold"; }
    bool IsRunning() const { return m_Running.load(); }
    void LetGo() { m_Released.store(true); }

private:
    // Each flag is written on one thread and polled on the other, hence the atomics.
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Released{false};
};

// The stream's nine buffers hold about a megabyte: feeding a large container
// on the main thread would wait there for nearly all of its decompression.
TEST_F(BundleCreation, TheRequestOfALargeContainerOnlyQueuesOnTheMainThread)
{
    // 24 MB of noise as the text of one more asset of the bundle's file.
    std::string noise(24u << 20, '\0');
    // Random bytes hardly compress, so the container stays about as large as the text; the size
    // assertion below relies on that. The fixed seed makes the content the same in each run.
    std::mt19937 random(1085);
    for (char& byte : noise)
        byte = char(random());
    TextAsset* text = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset), 0, kMemBaseObject, kCreateObjectDefault));
    text->SetScriptDontDirty(noise);
    // Swapping with an empty string gives the 24 MB back; clear() may keep the capacity.
    std::string().swap(noise);
    BundleContents contents = TwoAssets();
    contents.extraObjects = {text};
    WebStreamLayout layout;
    layout.preset = 0;
    Bytes container = PackWebStream({{contents.fileName, BuildFixtureBundleFile(contents)}}, layout);
    // The text is already part of the packed bytes, so the object can go before the bundle is
    // loaded.
    DestroySingleObject(text);
    ASSERT_GT(container.size(), size_t(24u << 20));

    // The constructor keeps one cost, a copy of the bytes; fresh pages are
    // slow to touch on some machines, so the bound allows for that copy
    // twice over (a loaded machine makes two such copies differ).
    auto start = std::chrono::steady_clock::now();
    {
        Bytes copy(container.begin(), container.end());
    }
    const auto copyTime = std::chrono::steady_clock::now() - start;

    // The hold is queued first and must be running before the request is made. Otherwise the
    // loading thread could take the request at once and the zero progress expected below would
    // depend on timing.
    LoadingThreadHold* hold = new LoadingThreadHold;
    GetPreloadManager().AddToQueue(hold);
    ASSERT_TRUE(FramesUntil([&] { return hold->IsRunning(); }));
    LogMessageCapture log;
    start = std::chrono::steady_clock::now();
    AssetBundleCreateRequest* request = new AssetBundleCreateRequest(container.data(), container.size());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // If the measured copy takes 10 ms, the constructor may take 50 + 2 * 10 = 70 ms.
    // Decompressing on this thread would be expected to exceed that by far.
    EXPECT_LT(elapsed, std::chrono::milliseconds(50) + 2 * copyTime);
    // The request holds its own copy: the caller's bytes may go at once.
    Bytes().swap(container);
    EXPECT_EQ(0.0f, request->GetProgress()) << "nothing is fed before the loading thread takes the request";
    hold->LetGo();

    // Both operations are awaited, since both are released at the end of the test.
    ASSERT_TRUE(FramesUntil([&] { return request->IsDone() && hold->IsDone(); }));
    AssetBundle* bundle = Keep(request->GetAssetBundle());
    ASSERT_NE(nullptr, bundle) << log.Last();
    EXPECT_EQ(11, FixtureValue(LoadNamedObjectFromAssetBundle(*bundle, "assets/first.asset", kFixtureAssetClassID)));
    request->Release();
    hold->Release();
}

TEST_F(BundleCreation, TheSameFilesTwiceAreRefusedAndTheFirstBundleStaysIntact)
{
    const Bytes container = PackBundle(TwoAssets());
    AssetBundle* first = Keep(ExtractAssetBundle(container.data(), container.size(), true));
    ASSERT_NE(nullptr, first);
    LogMessageCapture log;
    // The file name inside the container is what clashes: CAB-fixture is still registered by the
    // first bundle.
    EXPECT_EQ(nullptr, ExtractAssetBundle(container.data(), container.size(), true));
    EXPECT_TRUE(log.Contains(std::string("The asset bundle '<unknown>' ") + kSameFiles, kLogTypeError)) << log.Last();
    EXPECT_EQ(22, FixtureValue(LoadNamedObjectFromAssetBundle(*first, "assets/second.asset", kFixtureAssetClassID)));
    // Cleaning up after the refusal must not take away the registration, which belongs to the
    // first bundle.
    EXPECT_TRUE(GetPersistentManager().IsStreamLoaded("CAB-fixture"));
}

TEST_F(BundleCreation, OneStreamYieldsOneBundle)
{
    const Bytes container = PackBundle(TwoAssets());
    TovixWebStream* stream = CreateWebStreamFromMemory(container.data(), container.size());
    // The stream decompresses on a thread of its own; the wait makes sure that its content is
    // complete before extraction looks at it.
    stream->WaitForThreadDecompression();
    AssetBundle* bundle = Keep(ExtractAssetBundle(stream, "http://host/b.tovix3d", true));
    ASSERT_NE(nullptr, bundle);
    // Asking the same stream again returns the bundle it already produced. A second extraction
    // would run into its own file names and be refused.
    EXPECT_EQ(bundle, ExtractAssetBundle(stream, "http://host/b.tovix3d", true));
    stream->Release();
}

TEST_F(BundleCreation, OnlyDirectoriesThatLookLikeABundleAreAccepted)
{
    // The same valid file is used under all the names, so only the name can decide whether a case
    // is accepted.
    const Bytes file = BuildFixtureBundleFile(TwoAssets());
    struct Case
    {
        std::vector<std::string> names;
        bool accepted;
    } cases[] = {
        {{"CAB-a"}, true},
        {{"CustomAssetBundle-1"}, true},
        {{"BuildPlayer-Level"}, true},
        {{"sharedassets", "BuildPlayer-Level"}, true}, // only here: a bundle file tests its first name alone
        {{"level0"}, false},
        {{"sharedassets", "level0"}, false},
    };
    for (const Case& c : cases)
    {
        std::vector<WebStreamFile> files;
        for (const std::string& name : c.names)
            files.push_back({name, file});
        const Bytes container = PackFiles(files, false);
        LogMessageCapture log;
        // The compatibility checks are off here, which leaves the directory test as the one that
        // can refuse a container.
        AssetBundle* bundle = Keep(ExtractAssetBundle(container.data(), container.size(), false));
        EXPECT_EQ(c.accepted, bundle != nullptr) << c.names[0];
        if (!c.accepted)
        {
            EXPECT_TRUE(log.Contains("The tovix3d file is not a valid asset bundle.", kLogTypeError));
        }
        // Two of the accepted cases contain BuildPlayer-Level, so each bundle has to be gone
        // before the next case runs.
        if (bundle != nullptr)
            Unload(bundle);
    }
}

TEST_F(BundleCreation, TheBundleOfScenesSitsAfterItsPreloadData)
{
    BundleContents contents = TwoAssets("BuildPlayer-Arena");
    contents.sceneBundle = true;
    const Bytes container = PackBundle(contents);
    AssetBundle* bundle = Keep(ExtractAssetBundle(container.data(), container.size(), true));
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(2u, bundle->m_Container.size());
    // The preload data takes the first place in the file and moves the bundle object to local ID
    // 2, the second of the two places where it is looked for.
    EXPECT_EQ(2, GetPersistentManager().GetLocalFileID(bundle->GetInstanceID()));
}

TEST_F(BundleCreation, ABundleForAnotherRuntimeLoadsOnlyWithoutTheChecks)
{
    struct Case
    {
        const char* what;
        // Changes the bundle object while the fixture file is built; the case that replaces the
        // whole file has none.
        std::function<void(AssetBundle&)> edit;
        // When set, the fixture file is thrown away for one holding two plain assets and no bundle
        // object.
        bool sceneBundle;
    } cases[] = {
        {"runtime compatibility 0", [](AssetBundle& bundle) { bundle.m_RuntimeCompatibility = 0; }, false},
        // The bundle object is looked for at 1 and 2 only: behind two objects it is not found.
        {"no bundle object where one is looked for", nullptr, true},
    };
    for (const Case& c : cases)
    {
        BundleContents contents = TwoAssets();
        contents.edit = c.edit;
        Bytes file = BuildFixtureBundleFile(contents);
        if (c.sceneBundle)
        {
            // A file whose objects 1 and 2 are assets: no bundle object to find.
            std::vector<Object*> objects = {MakeFixtureAsset(1), MakeFixtureAsset(2)};
            file = BuildObjectListFile(objects);
            for (Object* object : objects)
                DestroySingleObject(object);
        }
        const Bytes container = PackFiles({{"CAB-fixture", file}}, false);
        {
            LogMessageCapture log;
            EXPECT_EQ(nullptr, ExtractAssetBundle(container.data(), container.size(), true)) << c.what;
            EXPECT_TRUE(log.Contains(std::string("The asset bundle '<unknown>' could not be loaded because it ") +
                                         kNewerVersion,
                                     kLogTypeError))
                << c.what << ": " << log.Last();
            // Needed by the second extraction as well: it uses the same container and would be
            // refused if the failed one had left its file name registered.
            EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-fixture")) << "unloaded again";
        }
        // Without the checks both cases must give a bundle, even the one whose file contains no
        // bundle object.
        AssetBundle* unchecked = ExtractAssetBundle(container.data(), container.size(), false);
        ASSERT_NE(nullptr, unchecked) << c.what;
        Unload(Keep(unchecked));
    }
}

TEST_F(BundleCreation, AScriptMismatchEndsTheCheckBeforeTheClassRecords)
{
    ScriptingManager* scripting = static_cast<ScriptingManager*>(
        Object::Produce(ClassID(MonoManager), 0, kMemBaseObject, kCreateObjectDefault));
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript), 0, kMemBaseObject, kCreateObjectDefault));
    script->Init(std::string(), "Mover", "Game", "Assembly-CSharp.dll", false);
    // This is the running side of the comparison: script Game.Mover has hash 1111, class 21 has
    // 5555 and class 43 has 6666, all in hexadecimal.
    script->SetPropertiesHash(0x1111);
    BuildSettings* settings =
        static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings), 0, kMemBaseObject, kCreateObjectDefault));
    settings->runtimeClassHashes.push_back(std::make_pair(21, 0x5555u));
    settings->runtimeClassHashes.push_back(std::make_pair(43, 0x6666u));
    // The class hashes are found through the manager context, so the settings must be registered
    // before a bundle is extracted.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);

    // In the first case class 21 differs too (7777 against 5555), yet only the script is reported,
    // because scripts are checked first and a mismatch ends the check. In the second the script
    // and class 21 agree and class 43 stops the load. Class 28 has no running hash to compare
    // with, so the third case loads without a warning.
    struct Case
    {
        const char* what;
        unsigned scriptHash;
        std::vector<std::pair<int, unsigned>> classes;
        const char* warning; // empty: none
        const char* error;   // empty: the bundle loads
    } cases[] = {
        {"both mismatch", 0x2222, {{21, 0x7777}},
         "AssetBundle loading failed because the Game.Mover script serialization hash does not match. Supported: 00001111, loading: 00002222\n",
         "references scripts that are not compatible with the currently loaded ones"},
        {"class only", 0x1111, {{21, 0x5555}, {43, 0x7777}},
         "AssetBundle loading failed because the Mesh class serialization hash does not match. Supported: 00006666, loading: 00007777\n",
         "contains run-time classes of incompatible version"},
        {"unknown class", 0x1111, {{28, 0x7777}}, "", ""},
    };
    for (const Case& c : cases)
    {
        BundleContents contents = TwoAssets();
        contents.edit = [&](AssetBundle& bundle) {
            AssetBundleScriptInfo info;
            info.className = "Mover";
            info.nameSpace = "Game";
            info.assemblyName = "Assembly-CSharp.dll";
            info.hash = c.scriptHash;
            AssetBundleScriptInfo unknown = info;
            unknown.className = "NotRunning";
            // The script that is not running stands first: it must be passed over silently, and
            // the check must still go on to Mover behind it.
            bundle.m_ScriptCompatibility = {unknown, info};
            bundle.m_ClassCompatibility = c.classes;
        };
        const Bytes container = PackBundle(contents, false);
        LogMessageCapture log;
        AssetBundle* bundle = Keep(ExtractAssetBundle(container.data(), container.size(), true));
        const std::vector<std::string> warnings = log.MessagesOfType(kLogTypeWarning);
        if (*c.warning == 0)
        {
            EXPECT_TRUE(warnings.empty()) << c.what;
        }
        else
        {
            // Comparing the whole list also proves that there was exactly one warning, so a class
            // warning after the script's would fail the first case.
            EXPECT_EQ(std::vector<std::string>{c.warning}, warnings) << c.what;
        }
        if (*c.error == 0)
        {
            EXPECT_NE(nullptr, bundle) << c.what << ": " << log.Last();
        }
        else
        {
            EXPECT_EQ(nullptr, bundle) << c.what;
            EXPECT_TRUE(log.Contains(c.error, kLogTypeError)) << c.what;
        }
        if (bundle != nullptr)
            Unload(bundle);
    }
    // The context must let go of the settings before they are destroyed, or it would keep a
    // dangling pointer for later tests.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    DestroySingleObject(settings);
    DestroySingleObject(script);
    DestroySingleObject(scripting);
}

TEST_F(BundleCreation, DamagedContainersFromMemoryFailWithoutHarm)
{
    BundleContents contents = TwoAssets();
    std::mt19937 random(MutationSeed(1085));
    for (bool compressed : {true, false})
    {
        const Bytes container = PackBundle(contents, compressed);
        for (int round = 0, rounds = MutationCases(150); round < rounds; ++round)
        {
            Bytes damaged = container;
            // Rounds 0, 3, 6 and so on cut the container to a random length, possibly 0. The
            // others overwrite 1 to 5 bytes: round 4 writes 5, round 7 writes 3. A random byte can
            // equal the old one or land where it does no harm, so a bundle that still loads is no
            // failure.
            if (round % 3 == 0)
                damaged.resize(random() % container.size());
            else
                for (int flips = 0; flips < 1 + round % 5; ++flips)
                    damaged[random() % damaged.size()] = std::uint8_t(random());
            // Starts before the extraction and is checked after the unload, so it spans the
            // loading of whatever assets survived.
            PlayBound bound(3.0, 64 << 20);
            LogMessageCapture log;
            if (AssetBundle* bundle = ExtractAssetBundle(damaged.data(), damaged.size(), true))
            {
                // What survived the damage is loaded as a game loads it: by
                // name, the main asset, and everything at once.
                for (const char* name : {"assets/first.asset", "assets/second.asset"})
                    FixtureValue(LoadNamedObjectFromAssetBundle(*bundle, name, kFixtureAssetClassID));
                FixtureValue(LoadMainObjectFromAssetBundle(*bundle));
                std::vector<Object*> all;
                LoadAllFromAssetBundle(*bundle, kFixtureAssetClassID, all);
                for (Object* object : all)
                    FixtureValue(object);
                Unload(Keep(bundle));
            }
            else if (!damaged.empty())
            {
                // Empty input is left out because it gives null without a message; other failures
                // must log something.
                EXPECT_FALSE(log.Empty()) << compressed << " " << round << ": a failure is reported";
            }
            // Holds for both outcomes: a bundle that loaded has been unloaded by now, and a failed
            // one must have cleaned up after itself.
            EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-fixture")) << compressed << " " << round;
            EXPECT_TRUE(bound.Check()) << compressed << " " << round;
        }
    }
}

TEST_F(BundleCreation, AFileThatIsNoSerializedFileLeavesNothingLoaded)
{
    const Bytes file = BuildFixtureBundleFile(TwoAssets());
    for (bool fromFile : {false, true})
    {
        // The valid file comes first and the 200 junk bytes second, so one bad file must fail the
        // whole bundle.
        const Bytes container = PackFiles({{"CAB-good", file}, {"CAB-junk", Bytes(200, 0x5a)}}, false);
        LogMessageCapture log;
        AssetBundle* bundle = nullptr;
        std::string name = "<unknown>";
        if (fromFile)
        {
            // Reading from a file puts the path into the message where the memory route has
            // '<unknown>'.
            name = PathOf("two.tovix3d");
            ASSERT_TRUE(WriteFixtureFile(name, container));
            bundle = ExtractAssetBundle(name, 0);
        }
        else
            bundle = ExtractAssetBundle(container.data(), container.size(), true);
        EXPECT_EQ(nullptr, bundle) << fromFile;
        EXPECT_TRUE(log.Contains("The asset bundle '" + name +
                                     "' can't be loaded because it was not built with the right version or build target.",
                                 kLogTypeError))
            << fromFile << ": " << log.Last();
        // The good file must not stay registered on its own once its neighbour has failed.
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-good")) << fromFile;
    }
}
