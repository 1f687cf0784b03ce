#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include <gtest/gtest.h>

using Tovix::GameObject;

namespace
{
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

    int MakeObject()
    {
        GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
        go->Reset();
        return go->GetInstanceID();
    }
    static PPtr<Object> Ref(int instanceID)
    {
        PPtr<Object> ref;
        ref.SetInstanceID(instanceID);
        return ref;
    }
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
    container.insert({"textures/stone", Ref(11)});
    container.insert({"textures/stone", Ref(13)});
    container.insert({"audio/step", Ref(15)});
    m_Manager->SetTables(container, {});

    ResourceManager::Range range = m_Manager->GetPathRange("Textures/STONE");
    std::vector<int> found;
    for (ResourceManager::Container::const_iterator i = range.first; i != range.second; ++i)
        found.push_back(i->second.GetInstanceID());
    EXPECT_EQ((std::vector<int>{11, 13}), found);
    EXPECT_EQ(0, std::distance(m_Manager->GetPathRange("textures").first, m_Manager->GetPathRange("textures").second));

    std::vector<std::string> keys;
    for (const auto& entry : m_Manager->GetAll())
        keys.push_back(entry.first);
    EXPECT_EQ((std::vector<std::string>{"audio/step", "textures/stone", "textures/stone"}), keys);
}

TEST_F(Resources, TheClosureFollowsCyclesOnceAndIncludesTheObject)
{
    // Given out of order: lookups must still find every entry.
    m_Manager->SetTables({}, {Entry(40, {20}), Entry(20, {40, 60}), Entry(60, {})});
    std::set<int> closure;
    m_Manager->FindDependencies(40, closure);
    EXPECT_EQ((std::set<int>{20, 40, 60}), closure);

    std::set<int> alone;
    m_Manager->FindDependencies(99, alone);
    EXPECT_EQ((std::set<int>{99}), alone);

    m_Manager->ClearDependencyInfo();
    std::set<int> cleared;
    m_Manager->FindDependencies(40, cleared);
    EXPECT_EQ((std::set<int>{40}), cleared);
}

TEST_F(Resources, PreloadingObjectsThatNeedEachOtherStops)
{
    const int a = MakeObject();
    const int b = MakeObject();
    m_Manager->SetTables({}, {Entry(b, {a}), Entry(a, {b})});
    m_Manager->PreloadDependencies(a);
    m_Manager->PreloadDependencies(b);
    m_Manager->PreloadDependencies(MakeObject()); // no entry: nothing to read
    EXPECT_NE(nullptr, Object::IDToPointer(a));
    EXPECT_NE(nullptr, Object::IDToPointer(b));
}
