// Loading out of a bundle: by name with the type asked for, all of it,
// its main asset, and background loads of an asset's preload slice.

#include "Runtime/Misc/AssetBundleLoading.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/Tests/AssetBundles/AssetBundleTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

namespace
{
// Fixture assets and game objects are of the type; a game object's
// component of it is its transform.
class AssetsAndTransforms : public AssetBundleTypeMatch
{
public:
    bool IsOfType(Object& object) override
    {
        return object.GetClassID() == kFixtureAssetClassID || object.GetClassID() == ClassID(GameObject);
    }
    Object* ComponentOfType(Tovix::GameObject& gameObject) override { return gameObject.QueryComponent<Transform>(); }
};

class BundleLoading : public AssetBundleTest
{
protected:
    // Packs the contents uncompressed, extracts the bundle from memory and passes it through Keep,
    // so TearDown unloads it with its objects. The tests here get a reference and don't unload it
    // themselves. The packed bytes are a local and end with this call, while the bundle lives on
    // in the test.
    AssetBundle& Load(const BundleContents& contents)
    {
        const Bytes container = PackBundle(contents, false);
        AssetBundle* bundle = Keep(ExtractAssetBundle(container.data(), container.size(), true));
        EXPECT_NE(nullptr, bundle);
        return *bundle;
    }
};
} // namespace

TEST_F(BundleLoading, RepeatedKeysAndGameObjectsAnswerEveryMatch)
{
    Tovix::GameObject& hero = CreateGameObject("Hero", "Transform", nullptr);
    BundleContents contents;
    contents.entries = {{"assets/dup.asset", 1}, {"assets/dup.asset", 2}};
    contents.extraObjects = {&hero, hero.QueryComponent<Transform>()};
    // The 0 is an index into extraObjects, so this key names the game object. The transform at
    // index 1 is written to the bundle without a key of its own and is reached through its game
    // object.
    contents.extraEntries = {{"assets/hero.prefab", 0}};
    AssetBundle& bundle = Load(contents);
    // The bundle is already packed and loaded, so the live original has served its purpose.
    // BuildFixtureBundleFile destroys just the fixture assets it made, which leaves this object to
    // the test.
    DestroyObjectHighLevel(&hero);

    // The key differs in case from the stored one, so this also shows that lookup ignores case.
    // Both entries sit under one key in the order they were inserted, which makes value 1 the
    // first match.
    EXPECT_EQ(1, FixtureValue(LoadNamedObjectFromAssetBundle(bundle, "Assets/DUP.asset", kFixtureAssetClassID)))
        << "the first match of the key";
    Object* transform = LoadNamedObjectFromAssetBundle(bundle, "assets/hero.prefab", ClassID(Transform));
    ASSERT_NE(nullptr, transform) << "a game object answers with its component";
    EXPECT_EQ(ClassID(Transform), transform->GetClassID());
    EXPECT_EQ(nullptr, LoadNamedObjectFromAssetBundle(bundle, "assets/hero.prefab", kFixtureAssetClassID))
        << "neither of the type nor holding a component of it";

    AssetsAndTransforms type;
    std::vector<Object*> all;
    LoadAllFromAssetBundle(bundle, type, all);
    // Four results come from three entries: two for the repeated key, then the hero entry gives
    // its game object and its transform. The order follows the keys, "assets/dup.asset" before
    // "assets/hero.prefab".
    ASSERT_EQ(4u, all.size());
    EXPECT_EQ(1, FixtureValue(all[0]));
    EXPECT_EQ(2, FixtureValue(all[1]));
    EXPECT_EQ(ClassID(GameObject), all[2]->GetClassID());
    EXPECT_EQ(transform, all[3]) << "a game object of the type with a component of it comes out twice";
}

TEST_F(BundleLoading, TheMainAssetReadsItsSliceAndIsNullWithoutOne)
{
    BundleContents contents;
    contents.entries = {{"a", 3}, {"b", 4}};
    // Index 1 picks the entry "b", so the main asset must read as 4 and not as 3, the value of the
    // first entry.
    contents.mainAsset = 1;
    AssetBundle& bundle = Load(contents);
    EXPECT_EQ(4, FixtureValue(LoadMainObjectFromAssetBundle(bundle)));

    BundleContents none = contents;
    // The first bundle is still loaded, so the second needs a file name of its own.
    none.fileName = "CAB-none";
    // No entry index equals -1, so the builder leaves the main asset's info at its default, which
    // names no object.
    none.mainAsset = -1;
    AssetBundle& other = Load(none);
    EXPECT_EQ(nullptr, LoadMainObjectFromAssetBundle(other));
}

TEST_F(BundleLoading, BackgroundLoadsRunOnlyWhenThereIsASliceToRead)
{
    BundleContents contents;
    contents.entries = {{"assets/a.asset", 8}, {"assets/empty.asset", 9}};
    contents.edit = [](AssetBundle& bundle) {
        for (AssetBundle::Container::value_type& entry : bundle.m_Container)
            if (entry.first == "assets/empty.asset")
                entry.second.preloadSize = 0;
    };
    AssetBundle& bundle = Load(contents);

    for (const char* name : {"assets/missing.asset", "assets/empty.asset"})
    {
        // A key that isn't there and a key with a slice of size 0 both leave nothing to read, so
        // the operation must be finished on return, before a single frame has run.
        PreloadLevelOperation* done = PreloadLevelOperation::LoadAssetBundle(bundle, name);
        EXPECT_TRUE(done->IsDone()) << name;
        EXPECT_EQ(1.0f, done->GetProgress()) << name;
        done->Release();
    }

    PreloadLevelOperation* load = PreloadLevelOperation::LoadAssetBundle(bundle, "Assets/A.asset");
    // The debug name keeps the spelling of the caller, while the entry is found under its
    // lower-case key.
    EXPECT_EQ("Loading asset bundle asset: Assets/A.asset", load->GetDebugName());
    EXPECT_FALSE(load->HasIntegrateMainThread());
    ASSERT_EQ(1u, load->GetPreloadInstanceIDs().size());
    // The ID is known before the object is read. Looking the object up by ID afterwards proves
    // that the background load brought it in, which a load by name couldn't show because it would
    // read the asset itself.
    const int assetID = load->GetPreloadInstanceIDs()[0];
    ASSERT_TRUE(FramesUntil([&] { return load->IsDone(); }));
    EXPECT_EQ(8, FixtureValue(Object::IDToPointer(assetID))) << "read by the loading thread, integrated";
    load->Release();

    PreloadLevelOperation* again = PreloadLevelOperation::LoadAssetBundle(bundle, "assets/a.asset");
    EXPECT_TRUE(again->IsDone()) << "the asset is in memory now";
    again->Release();
}

TEST_F(BundleLoading, SlicesOutsideThePreloadTableReadNothing)
{
    // The edit moves the slice start to 1000000 while the preload table has a single element, so
    // no part of the slice lies inside the table.
    BundleContents contents;
    contents.entries = {{"assets/a.asset", 8}};
    contents.edit = [](AssetBundle& bundle) {
        for (AssetBundle::Container::value_type& entry : bundle.m_Container)
            entry.second.preloadIndex = 1000000;
    };
    AssetBundle& bundle = Load(contents);
    // The capture has to exist before the load is requested, or the error logged for the slice
    // would be missed.
    LogMessageCapture log;
    PreloadLevelOperation* load = PreloadLevelOperation::LoadAssetBundle(bundle, "assets/a.asset");
    EXPECT_TRUE(load->IsDone());
    load->Release();
    EXPECT_TRUE(log.Contains("outside its table of 1", kLogTypeError));
    // Loading by name goes through the entry's asset reference, which the edit left alone, so a
    // bad slice costs the preloading but not the asset.
    EXPECT_EQ(8, FixtureValue(LoadNamedObjectFromAssetBundle(bundle, "assets/a.asset", kFixtureAssetClassID)))
        << "the asset itself still loads";
}
