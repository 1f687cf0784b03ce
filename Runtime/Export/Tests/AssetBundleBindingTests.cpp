// The asset bundle bindings as scripts see them: bundles made from bytes at
// once and in the background, loads by name with the type asked for, all,
// the main asset, background asset loads and unloading.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/Tests/PreloadFrames.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tests/HttpServer/LocalHttpServer.h"
#include "Tools/DataFolderWriter/AssetBundleFixture.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstdlib>
#include <fstream>
#include <memory>

namespace
{
typedef std::vector<std::uint8_t> Bytes;

// The caller owns the asset and has to destroy it, as NotesBundle does once its bytes are built.
TextAsset* NewText(const char* text)
{
    TextAsset* asset = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset), 0, kMemBaseObject, kCreateObjectDefault));
    asset->SetScript(text);
    return asset;
}

// A bundle of two text assets, the first its main asset.
Bytes NotesBundle(bool compressed = true)
{
    TextAsset* notes = NewText("first notes");
    TextAsset* more = NewText("more");
    AssetBundle* bundle =
        static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle), 0, kMemBaseObject, kCreateObjectDefault));
    AssetBundle::Container container;
    std::vector<PPtr<Object>> preload;
    AssetBundle::AssetInfo main;
    int index = 0;
    for (std::pair<const char*, TextAsset*> entry : {std::make_pair("assets/notes.txt", notes), std::make_pair("assets/more.txt", more)})
    {
        AssetBundle::AssetInfo info;
        // Each asset gets one slot of the preload table: notes takes index 0 and more takes index
        // 1, both with size 1. The slot pushed below must therefore be added in the same order as
        // the index counts.
        info.preloadIndex = index++;
        info.preloadSize = 1;
        info.asset.SetInstanceID(entry.second->GetInstanceID());
        preload.push_back(info.asset);
        container.insert(std::make_pair(entry.first, info));
        if (entry.second == notes)
            main = info;
    }
    // The tables have to be set before the build below, which takes the bundle object along with
    // the two assets.
    bundle->SetTables(container, preload, main);
    const Bytes file = BuildAssetBundleFile(*bundle, {notes, more});
    // The built bytes no longer need the source objects. With them gone, any text a test reads
    // later must come out of the bundle.
    DestroySingleObject(notes);
    DestroySingleObject(more);
    DestroySingleObject(bundle);
    WebStreamLayout layout;
    layout.preset = 1;
    layout.compressed = compressed;
    // The entry name CAB-notes is the one the tests later pass to IsStreamLoaded, so both have to
    // change together.
    return PackWebStream({{"CAB-notes", file}}, layout);
}

// Copies the bytes into a managed array of one-byte elements. An empty vector may return a null
// data(), which memcpy must not be given even for size zero, so the copy is skipped and an array
// of length 0 comes back.
MonoArray* ManagedBytes(const Bytes& bytes)
{
    MonoArray* array = scripting_array_new(GetScriptingManagerPtr()->GetCommonClasses().byte, 1, bytes.size());
    if (!bytes.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, 1), bytes.data(), bytes.size());
    return array;
}

// Bundles need the persistent manager: one for each test, gone afterwards.
class AssetBundleBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // A persistent manager left over from an earlier test fails here, before a second one is
        // made over it.
        ASSERT_EQ(nullptr, GetPersistentManagerPtr());
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        // The preload manager goes first, so that preloading never outlives the persistent
        // manager.
        ReleasePreloadManager();
        CleanupPersistentManager();
    }
};
} // namespace

TEST_F(AssetBundleBindings, AScriptLoadsByNameTypeAllAndMainAsset)
{
    // The script reports all it saw in one string, so a single comparison covers the load by name,
    // by type, of all assets and of the main asset.
    EXPECT_EQ("True False first notes True 2 2 first notes",
              CallProbeText("DescribeBundleFromMemory", {ManagedBytes(NotesBundle())}));
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-notes")) << "unloaded by the script";
    // Five bytes of value 1 are not a bundle. The script gets null for them, as it does for the
    // missing file below, and no exception text.
    EXPECT_EQ("null", CallProbeText("DescribeBundleFromMemory", {ManagedBytes(Bytes(5, 1))}));
    EXPECT_EQ("null", CallProbeText("BundleFromMissingFile", {ManagedString("/nonexistent/bundle")}));
}

TEST_F(AssetBundleBindings, ARequestMakesTheBundleInTheBackground)
{
    // Value arguments are passed to the probe by address, so this needs to be a named variable
    // that lives through the call.
    bool checks = false;
    MonoObject* request = CallProbe("CreateBundle", {ManagedBytes(NotesBundle()), &checks});
    ASSERT_NE(nullptr, request);
    // Stepping frames lets the background work finish. The assertion ends the test on a request
    // that never completes, so an unfinished one is not read.
    ASSERT_TRUE(PreloadFramesUntil([&] { return CallProbeBool("IsDone", {request}); }));
    // The container holds "assets/more.txt", while this asks for "Assets/More.txt": the load by
    // name must ignore case.
    MonoObject* load = CallProbe("LoadCreatedAsync", {request, ManagedString("Assets/More.txt")});
    ASSERT_NE(nullptr, load);
    ASSERT_TRUE(PreloadFramesUntil([&] { return CallProbeBool("IsDone", {load}); }));
    EXPECT_EQ("more", CallProbeText("FinishCreated", {request, load}));
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-notes"));
}

TEST_F(AssetBundleBindings, ABundleFileLoadsAtTheOffsetItWasWrittenAt)
{
    TempFolder folder;
    const Bytes stored = NotesBundle(false);
    const std::string plain = folder / "notes.tovix3d";
    const std::string padded = folder / "padded.tovix3d";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before anything loads it.
    std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(stored.data()), std::streamsize(stored.size()));
    {
        // The enclosing block closes this stream before the cases run. The eight characters of
        // "PADDING!" put the bundle's first byte at offset 8.
        std::ofstream out(padded, std::ios::binary);
        out << "PADDING!";
        out.write(reinterpret_cast<const char*>(stored.data()), std::streamsize(stored.size()));
    }
    // In the padded file, 8 is where the bundle starts and loads. 6 is refused for its alignment
    // and -4 for being too small, each giving null and an error in the log.
    struct Case
    {
        std::string path;
        long long offset; // negative: through CreateFromFile (path)
        const char* seen;
        const char* error;
    } cases[] = {
        {plain, -1, "first notes", nullptr},
        {padded, 8, "first notes", nullptr},
        {padded, 6, "null", "The offset must be a multiple of"},
        {padded, -4, "null", "is too small!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        LogMessageCapture log;
        MonoString* path = ManagedString(c.path.c_str());
        // Just the value -1 picks the call without an offset. -4 goes to the call with one, which
        // is how the error for a too small offset is reached.
        const std::string seen = c.offset == -1 ? CallProbeText("MainTextOfBundleFile", {path})
                                                : CallProbeText("MainTextOfBundleFileAt", {path, const_cast<long long*>(&c.offset)});
        EXPECT_EQ(c.seen, seen);
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.error, kLogTypeError)) << log.Last();
        }
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-notes")) << "unloaded by the script";
    }
}

namespace
{
// A bundle served by a local web server (127.0.0.1), through a download cache
// in the test's own folder.
class CachedBundleBindings : public AssetBundleBindings
{
protected:
    void SetUp() override
    {
        AssetBundleBindings::SetUp();
        // The requests must go straight to the server on this machine, whatever proxy the
        // environment names.
        ClearProxyEnvironment();
        // A later setenv may invalidate the pointer from getenv, so the value is copied into a
        // string. The flag keeps an unset variable apart from one set to an empty value, since
        // TearDown restores the two differently.
        const char* previous = std::getenv("XDG_CACHE_HOME");
        m_HadPrevious = previous != nullptr;
        if (m_HadPrevious)
            m_Previous = previous;
        // This comes before the caching manager is used below, so that its cache lands in the
        // test's folder and not in the user's.
        setenv("XDG_CACHE_HOME", m_Folder.Path().c_str(), 1);
        const Bytes bundle = NotesBundle();
        std::ofstream(m_Folder / "notes.tovix3d", std::ios::binary)
            .write(reinterpret_cast<const char*>(bundle.data()), std::streamsize(bundle.size()));
        LocalHttpServer::Options options;
        options.root = m_Folder.Path();
        options.accessLog = m_Folder / "access.log";
        m_Server.reset(new LocalHttpServer(options));
        ASSERT_TRUE(m_Server->IsRunning());
        // Downloads go into the cache only once its index is read.
        GetCachingManager().GetCurrentCache()->WaitForIndex();
        ASSERT_TRUE(GetCachingManager().GetIsReady());
    }
    void TearDown() override
    {
        // The server stops first, while the folder it serves and logs into still exists. The
        // caching manager is then cleaned up before the variable gets its old value back.
        m_Server.reset();
        CleanupCachingManager();
        if (m_HadPrevious)
            setenv("XDG_CACHE_HOME", m_Previous.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        AssetBundleBindings::TearDown();
    }

    // Started by a script, with frames of web streams and preloading until done.
    std::string LoadThroughTheCache()
    {
        // Nothing is returned here: the script keeps the download, and the two later probes ask
        // about it without arguments.
        CallProbe("StartCachedDownload", {ManagedString(m_Server->Url("/files/notes.tovix3d").c_str())});
        const bool done = PreloadFramesUntil([] {
            // Web streams need their own update in each frame, besides the preloading that the
            // helper drives.
            TovixWebStream::UpdateAllTovixWebStreams();
            return CallProbeBool("CachedDownloadIsDone", {});
        });
        // The word "hung" matches no expected text, so a download that never ends shows up as a
        // plain mismatch.
        return done ? CallProbeText("ReadCachedDownload", {}) : "hung";
    }

    // Declared before the server, so the folder is destroyed after it.
    TempFolder m_Folder;
    std::unique_ptr<LocalHttpServer> m_Server;
    std::string m_Previous;
    bool m_HadPrevious = false;
};
} // namespace

TEST_F(CachedBundleBindings, ACachedDownloadHandsOutItsBundleOnlyAndTheSecondComesFromTheCache)
{
    // Both rounds expect 1 because the access log counts requests since the server started. A
    // second download would make it 2.
    for (size_t downloads : {size_t(1), size_t(1)})
    {
        SCOPED_TRACE(downloads);
        LogMessageCapture log;
        EXPECT_EQ("True first notes []", LoadThroughTheCache());
        // The whole list is compared, so a further error fails the test as surely as a missing
        // one.
        EXPECT_EQ(std::vector<std::string>{"WWWCached data can only be accessed using the assetBundle property!"},
                  log.MessagesOfType(kLogTypeError));
        EXPECT_EQ(downloads, m_Server->AccessLog().size()) << "the second load reads the cache";
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-notes")) << "unloaded by the script";
    }
}
