/*
 * Checks how ResourceManager looks up resources by path and follows their dependencies. Tests hand
 * it a path container and a dependency list through SetTables, then query it directly or through
 * LoadResource and LoadAllResources. Most tables name objects by bare instance ID, so an entry can
 * refer to something that is not in memory. The first fixture owns the object model and a manager;
 * the derived one also installs that manager in the context slot and adds stored objects that can
 * be read on demand.
 */
#include "Runtime/Misc/MiscCore/ResourceManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceLookup.h"

#include <gtest/gtest.h>

using Tovix::GameObject;

namespace
{
// The manager is reached through m_Manager alone here. It is not put in the context slot, so tests
// on this fixture call its methods directly.
class Resources : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Manager = static_cast<ResourceManager*>(
            Object::Produce(ClassID(ResourceManager), 0, kMemBaseObject, kCreateObjectDefault));
    }
    void TearDown() override { DestroyAllObjectsForTests(); }

    // Gives an object that is already in memory. The ID is returned rather than the pointer
    // because the tables refer to objects by ID.
    int MakeObject()
    {
        GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
        go->Reset();
        return go->GetInstanceID();
    }
    // Wraps a bare number, which need not belong to any object. That lets the lookup tests use
    // made-up IDs such as 11 or 99.
    static PPtr<Object> Ref(int instanceID)
    {
        PPtr<Object> ref;
        ref.SetInstanceID(instanceID);
        return ref;
    }
    // Keeps the dependencies in the order given; the test on preload order relies on that.
    static ResourceManager::Dependency Entry(int object, std::vector<int> dependencies)
    {
        ResourceManager::Dependency entry;
        entry.m_Object = Ref(object);
        for (int id : dependencies)
            entry.m_Dependencies.push_back(Ref(id));
        return entry;
    }

    ResourceManager* m_Manager = nullptr;
};
} // namespace

TEST_F(Resources, MixedCasePathsFindTheirEntriesAndRepeatedKeysAreKept)
{
    ResourceManager::Container container;
    // Equal keys must both survive and stay in insertion order, since 11 is expected before 13
    // below.
    container.insert({"textures/stone", Ref(11)});
    container.insert({"textures/stone", Ref(13)});
    container.insert({"audio/step", Ref(15)});
    m_Manager->SetTables(container, {});

    // The stored keys are lower case, so this matches only if the query's case is folded.
    ResourceManager::Range range = m_Manager->GetPathRange("Textures/STONE");
    std::vector<int> found;
    for (ResourceManager::Container::const_iterator i = range.first; i != range.second; ++i)
        found.push_back(i->second.GetInstanceID());
    EXPECT_EQ((std::vector<int>{11, 13}), found);
    // "textures" is the beginning of a stored key but not a key itself: the range covers exact
    // matches and is empty here.
    EXPECT_EQ(0, std::distance(m_Manager->GetPathRange("textures").first, m_Manager->GetPathRange("textures").second));

    std::vector<std::string> keys;
    for (const auto& entry : m_Manager->GetAll())
        keys.push_back(entry.first);
    // The listing comes in key order, not insertion order: "audio/step" went in last and comes out
    // first.
    EXPECT_EQ((std::vector<std::string>{"audio/step", "textures/stone", "textures/stone"}), keys);
}

TEST_F(Resources, TheClosureFollowsCyclesOnceAndIncludesTheObject)
{
    // Given out of order: lookups must still find every entry.
    m_Manager->SetTables({}, {Entry(40, {20}), Entry(20, {40, 60}), Entry(60, {})});
    // From 40 the walk reaches 20, which names 40 again and 60. The repeated 40 must not restart
    // the walk, and 60 has an empty entry, so three IDs remain.
    std::set<int> closure;
    m_Manager->FindDependencies(40, closure);
    EXPECT_EQ((std::set<int>{20, 40, 60}), closure);

    std::set<int> alone;
    // An ID without an entry still yields itself.
    m_Manager->FindDependencies(99, alone);
    EXPECT_EQ((std::set<int>{99}), alone);

    m_Manager->ClearDependencyInfo();
    // With the dependency entries gone, 40 behaves like 99 above: nothing is left but the object
    // asked for.
    std::set<int> cleared;
    m_Manager->FindDependencies(40, cleared);
    EXPECT_EQ((std::set<int>{40}), cleared);
}

TEST_F(Resources, PreloadingObjectsThatNeedEachOtherStops)
{
    const int a = MakeObject();
    const int b = MakeObject();
    // The two entries name each other, so a walk that did not remember where it had been would
    // never return.
    m_Manager->SetTables({}, {Entry(b, {a}), Entry(a, {b})});
    m_Manager->PreloadDependencies(a);
    m_Manager->PreloadDependencies(b);
    m_Manager->PreloadDependencies(MakeObject()); // no entry: nothing to read
    // Both objects were in memory from the start. These lines show that preloading leaves them
    // alive; that it ends is shown by the calls returning.
    EXPECT_NE(nullptr, Object::IDToPointer(a));
    EXPECT_NE(nullptr, Object::IDToPointer(b));
}

namespace
{
// The native Resources calls over the manager installed in its context slot.
class ResourceCalls : public Resources
{
protected:
    void SetUp() override
    {
        // The base must run first, because it creates the manager that is installed next.
        Resources::SetUp();
        GetManagerContext().m_Managers[ManagerContext::kResourceManager] = m_Manager;
    }
    void TearDown() override
    {
        // The slot is emptied before the base destroys the objects, so it never points at a
        // destroyed manager.
        GetManagerContext().m_Managers[ManagerContext::kResourceManager] = nullptr;
        Resources::TearDown();
    }
    static int ClassOf(const char* name) { return Object::StringToClassID(name); }
    // The result of Produce is used at once, so the name must be that of a class that can be
    // created.
    int MakeOfClass(const char* className)
    {
        return Object::Produce(ClassOf(className), 0, kMemBaseObject, kCreateObjectDefault)->GetInstanceID();
    }
    // Order is preserved, so comparing the result also checks the order of loading. Null entries
    // are not allowed.
    static std::vector<int> IDsOf(const std::vector<Object*>& objects)
    {
        std::vector<int> ids;
        for (Object* object : objects)
            ids.push_back(object->GetInstanceID());
        return ids;
    }

    // As a fixture member it exists before SetUp runs and outlives TearDown, so it is there for
    // the whole life of the test's objects.
    FakePersistentManager m_Files;
};
} // namespace

// Stored chains of any length are walked without running out of stack.
TEST_F(Resources, ALongStoredChainIsWalkedToItsEnd)
{
    const int kLinks = 1000000;
    const int kFirst = 1001; // odd IDs nothing has loaded: nothing is read
    std::vector<ResourceManager::Dependency> chain;
    chain.reserve(kLinks);
    // Link i names link i + 1: 1001 needs 1003, which needs 1005, and so on. The last link,
    // 2000999, names 2001001, which has no entry of its own.
    for (int i = 0; i < kLinks; ++i)
        chain.push_back(Entry(kFirst + 2 * i, {kFirst + 2 * (i + 1)}));
    m_Manager->SetTables({}, chain);
    std::set<int> closure;
    m_Manager->FindDependencies(kFirst, closure);
    // One more than the number of entries, because the ID named by the last link counts too.
    EXPECT_EQ(size_t(kLinks + 1), closure.size());
    EXPECT_EQ(1u, closure.count(kFirst + 2 * kLinks));
    // No result is compared: the call has to come back from a walk a million links deep.
    m_Manager->PreloadDependencies(kFirst);
}

TEST_F(ResourceCalls, LoadReadsTheFirstEntryOfTheClassWithWhatItNeeds)
{
    // Stored objects have an ID before they are read, so finding one in memory later shows that
    // something loaded it.
    const int material = m_Files.AddStoredObject("resources.assets", ClassOf("Material"));
    const int texture = m_Files.AddStoredObject("resources.assets", ClassOf("Texture2D"));
    const int mesh = m_Files.AddStoredObject("resources.assets", ClassOf("Mesh"));
    GameObject& hero = *static_cast<GameObject*>(Object::IDToPointer(MakeObject()));
    Tovix::Component* transform = AddComponent(hero, "Transform");
    ASSERT_NE(nullptr, transform);
    ResourceManager::Container container;
    // Two entries share a path, the material first, so both the class filter and the stored order
    // matter below.
    container.insert({"props/crate", Ref(material)});
    container.insert({"props/crate", Ref(texture)});
    container.insert({"props/hero", Ref(hero.GetInstanceID())});
    m_Manager->SetTables(container, {Entry(texture, {mesh})});

    // The material comes first under this path but is not a Texture2D, so it is passed over. The
    // texture's dependency entry then brings in the mesh.
    Object* found = LoadResource("Props/CRATE", ClassOf("Texture2D"));
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(texture, found->GetInstanceID());
    EXPECT_NE(nullptr, Object::IDToPointer(mesh)) << "its dependency is read with it";
    // Both entries are NamedObjects, so the class no longer decides and the earlier one wins.
    ASSERT_NE(nullptr, LoadResource("props/crate", ClassID(NamedObject)));
    EXPECT_EQ(material, LoadResource("props/crate", ClassID(NamedObject))->GetInstanceID()) << "the first that fits";
    // The entry is a game object, which is not itself a Transform, so the search goes on to its
    // components.
    EXPECT_EQ(transform, LoadResource("props/hero", ClassID(Transform))) << "a game object's component";
    // The mesh is in memory by now, but being loaded is not enough: the path's own entries decide.
    EXPECT_EQ(nullptr, LoadResource("props/crate", ClassOf("Mesh"))) << "a dependency is not under the path";
    EXPECT_EQ(nullptr, LoadResource("props/nothing", ClassID(Object)));
}

TEST_F(ResourceCalls, PreloadingReadsDepthFirstInStoredOrder)
{
    const int a = m_Files.AddStoredObject("resources.assets", ClassOf("Material"));
    const int b = m_Files.AddStoredObject("resources.assets", ClassOf("Texture2D"));
    const int c = m_Files.AddStoredObject("resources.assets", ClassOf("Mesh"));
    const int d = m_Files.AddStoredObject("resources.assets", ClassOf("Texture2D"));
    // Trace from a: c is read first, then c's dependency d. d names c, already read, so the walk
    // returns to c and reads a. Back in a's list, b is read, and its dependency d is already
    // there. The order is c, d, a, b.
    m_Manager->SetTables({}, {Entry(a, {c, b}), Entry(c, {d, a}), Entry(b, {d}), Entry(d, {c})});
    m_Manager->PreloadDependencies(a);
    // a itself is not loaded yet: the cycle through c reads it.
    EXPECT_EQ((std::vector<int>{c, d, a, b}), m_Files.readIDs) << "each object before its own dependencies, once each";
}

TEST_F(ResourceCalls, LoadAllTakesThePathAndWhatLiesBelowIt)
{
    const int top = MakeOfClass("Texture2D");
    const int below = MakeOfClass("Texture2D");
    const int deeper = MakeOfClass("Texture2D");
    const int beside = MakeOfClass("Texture2D");
    const int material = MakeOfClass("Material");
    ResourceManager::Container container;
    // The keys are chosen around the separator: "props" itself, two levels below it, and
    // "propsextra/x", which shares the letters but lies beside it.
    container.insert({"props", Ref(top)});
    container.insert({"props/crate", Ref(below)});
    container.insert({"props/crate", Ref(material)});
    container.insert({"props/crates/big", Ref(deeper)});
    container.insert({"propsextra/x", Ref(beside)});
    m_Manager->SetTables(container, {});

    // The material is dropped by class, and "propsextra/x" because no separator follows "props" in
    // it.
    EXPECT_EQ((std::vector<int>{top, below, deeper}), IDsOf(LoadAllResources("PROPS", ClassOf("Texture2D"))));
    // With the trailing separator the entry at "props" itself no longer matches, only those below
    // it.
    EXPECT_EQ((std::vector<int>{below, deeper}), IDsOf(LoadAllResources("props/", ClassOf("Texture2D"))));
    // NamedObject covers textures and materials alike, so the material appears in its stored place
    // between the two crate textures.
    EXPECT_EQ((std::vector<int>{top, below, material, deeper, beside}), IDsOf(LoadAllResources("", ClassID(NamedObject))));
    // "prop" is the beginning of every key here but not a whole path segment, so nothing matches
    // even for the widest class.
    EXPECT_TRUE(LoadAllResources("prop", ClassID(Object)).empty());
}
