/*
 * Tests how built-in resources are found by class and name: entries are registered in a table,
 * sorted, and resolved to objects kept by a fake persistent manager. The tests that register
 * entries by hand call SortResources before the first lookup. The last test has its own manager
 * build the full table and checks the order of its entries.
 */
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
class BuiltinResources : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        // The manager gives up its resources while the objects still exist; the next line destroys
        // those.
        m_Manager.DestroyAllResources();
        DestroyAllObjectsForTests();
    }

    // Declared before the manager, so it is destroyed after it.
    FakePersistentManager m_Files;
    BuiltinResourceManager m_Manager;
};
} // namespace

TEST_F(BuiltinResources, OneNameGivesADifferentObjectForEachClass)
{
    const char* const classes[] = {"Font", "Material", "Texture2D"};
    for (int i = 0; i < 3; ++i)
    {
        // The number passed to RegisterResource follows the order in which objects are stored
        // here, starting at 1.
        m_Files.AddStoredObject("resources", Object::StringToClassID(classes[i]));
        m_Manager.RegisterResource(i + 1, "Arial.ttf", classes[i]);
    }
    m_Manager.SortResources();

    for (const char* className : classes)
    {
        Object* object = m_Manager.GetResource(Object::StringToClassID(className), "Arial.ttf");
        ASSERT_NE(nullptr, object) << className;
        EXPECT_EQ(Object::StringToClassID(className), object->GetClassID());
    }
}

TEST_F(BuiltinResources, UnknownNamesAndBaseClassesFindNothingSilently)
{
    m_Files.AddStoredObject("resources", Object::StringToClassID("Font"));
    m_Manager.RegisterResource(1, "Arial.ttf", "Font");
    m_Manager.SortResources();

    LogCapture log;
    EXPECT_EQ(nullptr, m_Manager.GetResource(Object::StringToClassID("Shader"), "Arial.ttf"));
    EXPECT_EQ(nullptr, m_Manager.GetResource(Object::StringToClassID("Font"), "Missing.ttf"));
    // The class must match exactly: asking for the base class does not find the Font entry.
    EXPECT_EQ(nullptr, m_Manager.GetResource(ClassID(NamedObject), "Arial.ttf"));
    EXPECT_EQ("", log.Stop());
}

TEST_F(BuiltinResources, AnEntryThatCannotBeLoadedIsLoggedOnce)
{
    m_Manager.RegisterResource(77, "Cube.fbx", "Mesh"); // nothing stored under 77
    m_Manager.SortResources();
    LogCapture log;
    EXPECT_EQ(nullptr, m_Manager.GetResource(Object::StringToClassID("Mesh"), "Cube.fbx"));
    // The repeated request still returns null but must not log again.
    EXPECT_EQ(nullptr, m_Manager.GetResource(Object::StringToClassID("Mesh"), "Cube.fbx"));
    const std::string& text = log.Stop();
    const std::string message = "The resource Cube.fbx could not be loaded from the resource file!";
    const size_t first = text.find(message);
    ASSERT_NE(std::string::npos, first);
    // Starting one past the first hit skips that hit, so only a second copy of the message can
    // match.
    EXPECT_EQ(std::string::npos, text.find(message, first + 1)) << "callers ask every frame";
}

TEST_F(BuiltinResources, TheFullTableIsSortedByNameThenClass)
{
    BuiltinResourceManager manager;
    EXPECT_EQ(nullptr, manager.GetResource(Object::StringToClassID("Font"), "Arial.ttf"));
    manager.InitializeAllResources();
    EXPECT_TRUE(BuiltinResourceManager::AreResourcesInitialized());
    EXPECT_EQ("Library/tovix default resources", manager.GetResourcePath());
    const std::vector<BuiltinResourceManager::Resource>& table = manager.GetResources();
    ASSERT_EQ(70u, table.size());
    // The order is strict, so a pair of equal name and class fails too. Entries sharing a name
    // must ascend by class ID.
    for (size_t i = 1; i < table.size(); ++i)
    {
        const int order = std::strcmp(table[i - 1].name, table[i].name);
        EXPECT_TRUE(order < 0 || (order == 0 && table[i - 1].classID < table[i].classID)) << table[i].name;
    }
    for (const BuiltinResourceManager::Resource& resource : table)
        EXPECT_NE(-1, resource.classID) << resource.name;
    // The initialized state is queried through a static call and not through the local manager, so
    // it is reset here rather than left for later tests.
    CleanupBuiltinResourceManager();
    EXPECT_FALSE(BuiltinResourceManager::AreResourcesInitialized());
}
