// The asset bundle bindings as scripts see them: bundles made from bytes at
// once and in the background, loads by name with the type asked for, all,
// the main asset, background asset loads and unloading.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Tests/PreloadFrames.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderWriter/AssetBundleFixture.h"

namespace
{
typedef std::vector<std::uint8_t> Bytes;

TextAsset* NewText(const char* text)
{
    TextAsset* asset = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset), 0, kMemBaseObject, kCreateObjectDefault));
    asset->SetScript(text);
    return asset;
}

// A bundle of two text assets, the first its main asset.
Bytes NotesBundle()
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
        info.preloadIndex = index++;
        info.preloadSize = 1;
        info.asset.SetInstanceID(entry.second->GetInstanceID());
        preload.push_back(info.asset);
        container.insert(std::make_pair(entry.first, info));
        if (entry.second == notes)
            main = info;
    }
    bundle->SetTables(container, preload, main);
    const Bytes file = BuildAssetBundleFile(*bundle, {notes, more});
    DestroySingleObject(notes);
    DestroySingleObject(more);
    DestroySingleObject(bundle);
    WebStreamLayout layout;
    layout.preset = 1;
    return PackWebStream({{"CAB-notes", file}}, layout);
}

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
        ASSERT_EQ(nullptr, GetPersistentManagerPtr());
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        ReleasePreloadManager();
        CleanupPersistentManager();
    }
};
} // namespace

TEST_F(AssetBundleBindings, AScriptLoadsByNameTypeAllAndMainAsset)
{
    EXPECT_EQ("True False first notes True 2 2 first notes",
              CallProbeText("DescribeBundleFromMemory", {ManagedBytes(NotesBundle())}));
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-notes")) << "unloaded by the script";
    EXPECT_EQ("null", CallProbeText("DescribeBundleFromMemory", {ManagedBytes(Bytes(5, 1))}));
    EXPECT_EQ("null", CallProbeText("BundleFromMissingFile", {ManagedString("/nonexistent/bundle")}));
}

TEST_F(AssetBundleBindings, ARequestMakesTheBundleInTheBackground)
{
    bool checks = false;
    MonoObject* request = CallProbe("CreateBundle", {ManagedBytes(NotesBundle()), &checks});
    ASSERT_NE(nullptr, request);
    ASSERT_TRUE(PreloadFramesUntil([&] { return CallProbeBool("IsDone", {request}); }));
    MonoObject* load = CallProbe("LoadCreatedAsync", {request, ManagedString("Assets/More.txt")});
    ASSERT_NE(nullptr, load);
    ASSERT_TRUE(PreloadFramesUntil([&] { return CallProbeBool("IsDone", {load}); }));
    EXPECT_EQ("more", CallProbeText("FinishCreated", {request, load}));
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-notes"));
}
