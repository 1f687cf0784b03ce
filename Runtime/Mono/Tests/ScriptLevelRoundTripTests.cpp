// Script components stored in a level file without type trees: read back
// through a persistent manager and written again, the file is the same.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/File/File.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"
#include "Runtime/Mono/Tests/ScriptFieldTestSupport.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tools/DataFolderWriter/ObjectListWriter.h"

namespace
{
// A component with a reference field to its own transform, on a new game object.
DazuRavodorud& ComponentReferringToItsTransform(Tovix::GameObject& go)
{
    DazuRavodorud& component = AddScript(go, "ReferenceFields");
    MonoObject* instance = component.GetInstance();
    MonoClassField* single = scripting_class_get_field_from_name(component.GetClass(), "single");
    // The setter takes the address of the slot, not the field, so it is worked out as the start of
    // the object plus the field's offset.
    scripting_object_set_field_reference(instance, reinterpret_cast<char*>(instance) + scripting_field_get_offset(single),
                                         Scripting::ScriptingWrapperFor(&go.GetTransform()));
    return component;
}

// Returns the whole file in memory. A path that cannot be opened yields an empty vector, so the
// callers first assert that the write succeeded; otherwise two missing files would compare equal.
std::vector<char> FileBytes(const std::string& path)
{
    // Binary mode keeps every byte as stored; a text-mode read could translate line endings on
    // some platforms and hide or invent a difference.
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace

TEST_F(ScriptComponentTest, LevelWithoutTypeTreesReadsAndWritesBackTheSameBytes)
{
    // The script asset, a game object, its transform and a script component
    // whose fields refer to the transform, all in one file; the asset comes
    // first, so that it is loaded when the component asks for its class.
    Tovix::GameObject& go = NewObject("Holder");
    DazuRavodorud& component = ComponentReferringToItsTransform(go);
    MonoScript* script = component.GetScriptPtr();
    ASSERT_NE(nullptr, script);

    const std::string folder = File::GetCurrentDirectory() + "/LevelRoundTrip";
    CreateDirectory(folder);
    const std::string first = folder + "/level", second = folder + "/level again";
    SerializedFileSettings settings;
    settings.storeTypeTrees = false;
    // An object's place in the list becomes its local ID in the file: script 1, game object 2,
    // transform 3, component 4. The loop below and loaded[3] rely on this order.
    ASSERT_TRUE(WriteObjectListToFile({script, &go, &go.GetTransform(), &component}, first, settings));

    std::unique_ptr<PathNamePersistentManager> manager(new PathNamePersistentManager(0, 2));
    std::vector<Object*> loaded;
    for (int localID = 1; localID <= 4; ++localID)
    {
        // Reading in ascending local ID brings in the script before the component that needs its
        // class. The assert stops at the first object that fails and prints its ID.
        loaded.push_back(manager->ReadObject(manager->GetInstanceIDFromPathAndFileID(first, localID)));
        ASSERT_NE(nullptr, loaded.back()) << localID;
    }
    DazuRavodorud* read = dynamic_cast<DazuRavodorud*>(loaded[3]);
    ASSERT_NE(nullptr, read);
    // An instance shows that the script's class was found. Without this check, a component that
    // had lost its fields would only show up as an unexplained byte difference.
    ASSERT_NE(nullptr, read->GetInstance());
    // The loaded objects go out in the order they were read, so each gets the local ID it had
    // before and the stored references between them come out the same.
    ASSERT_TRUE(WriteObjectListToFile(loaded, second, settings));
    EXPECT_EQ(FileBytes(first), FileBytes(second));

    // The objects read from the file go first, then the manager that read them, and only then the
    // folder with the file. The other tests here end in the same order.
    UnloadFileObjects();
    manager.reset();
    DeleteFileOrDirectory(folder);
}

TEST_F(ScriptComponentTest, StoredComponentWithoutItsScriptKeepsItsNameAndReportsTheLayout)
{
    Tovix::GameObject& go = NewObject("Holder");
    DazuRavodorud& component = ComponentReferringToItsTransform(go);
    // The name belongs to the component and not to the script's fields, so it has to survive even
    // when those fields cannot be read.
    component.SetName("Keeper");
    const std::string folder = File::GetCurrentDirectory() + "/LevelWithoutScript";
    CreateDirectory(folder);
    const std::string path = folder + "/level";
    SerializedFileSettings settings;
    settings.storeTypeTrees = false;
    // The script asset is not in the file: its reference is stored as null.
    ASSERT_TRUE(WriteObjectListToFile({&go, &go.GetTransform(), &component}, path, settings));

    std::unique_ptr<PathNamePersistentManager> manager(new PathNamePersistentManager(0, 2));
    // The capture opens after the write, so a message found in it comes from reading the component
    // back.
    LogMessageCapture log;
    // With no script in the list the local IDs move up by one: game object 1, transform 2,
    // component 3.
    DazuRavodorud* read =
        dynamic_cast<DazuRavodorud*>(manager->ReadObject(manager->GetInstanceIDFromPathAndFileID(path, 3)));
    ASSERT_NE(nullptr, read);
    EXPECT_STREQ("Keeper", read->GetName());
    // A null script reference gives no class to build an instance from. The component itself still
    // loads, and the field data stored for it is what the layout message is about.
    EXPECT_EQ(nullptr, read->GetInstance());
    EXPECT_TRUE(log.Contains("A script behaviour has a different serialization layout when loading."));
    UnloadFileObjects();
    manager.reset();
    DeleteFileOrDirectory(folder);
}

// A count that the stored data cannot hold ends the read of the fields the
// same way whether the file has type trees or not: the fields after it keep
// their values, and the file is reported as corrupted once.
TEST_F(ScriptComponentTest, ACorruptStoredCountLeavesTheLaterFieldsAloneOnBothReadPaths)
{
    for (const bool typeTrees : {false, true})
    {
        SCOPED_TRACE(typeTrees ? "with type trees" : "without type trees");
        Tovix::GameObject& go = NewObject("Holder");
        DazuRavodorud& component = AddScript(go, "CountThenFields");
        MonoObject* instance = component.GetInstance();
        // These values differ from the ones the class gives its own fields (after is 2, label is
        // "kept"), so the checks at the end can tell a field that was read from one that was left
        // alone.
        Field<int>(instance, "before") = 11;
        Field<int>(instance, "after") = 22;
        scripting_object_set_field_reference(instance, FieldOf(instance, "label"),
                                             reinterpret_cast<MonoObject*>(scripting_string_new("stored")));
        const std::string folder = File::GetCurrentDirectory() + "/LevelWithCorruptCount";
        CreateDirectory(folder);
        const std::string path = folder + "/level";
        SerializedFileSettings settings;
        settings.storeTypeTrees = typeTrees;
        ASSERT_TRUE(WriteObjectListToFile({component.GetScriptPtr(), &go, &go.GetTransform(), &component}, path, settings));

        // before, the count of values and its elements, after: the count becomes one no object holds.
        std::vector<char> bytes = FileBytes(path);
        // The fields as little-endian 32-bit integers: before = 11, a count of 3, the elements 1,
        // 2, 3, then after = 22. The test never sets the array, so its three elements are the ones
        // the script itself starts with.
        const char stored[] = {11, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 22, 0, 0, 0};
        auto at = std::search(bytes.begin(), bytes.end(), std::begin(stored), std::end(stored));
        // If the layout of the class or the values set above change, the pattern is no longer
        // found, and the test stops here instead of damaging some other part of the file.
        ASSERT_NE(bytes.end(), at);
        // Read as a little-endian integer these bytes are 0x7FFFFFFF, or 2147483647: the largest
        // positive 32-bit count, so it is not refused merely for being negative.
        const char hostile[] = {char(0xFF), char(0xFF), char(0xFF), 0x7F};
        // The first four bytes of the match are the value of before, so the count starts at offset
        // 4. The file keeps its length and everything else in it stays valid.
        std::copy(std::begin(hostile), std::end(hostile), at + 4);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the manager opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));

        std::unique_ptr<PathNamePersistentManager> manager(new PathNamePersistentManager(0, 2));
        LogMessageCapture log;
        // The script asset is first in the list, which makes the component local ID 4.
        DazuRavodorud* read =
            dynamic_cast<DazuRavodorud*>(manager->ReadObject(manager->GetInstanceIDFromPathAndFileID(path, 4)));
        ASSERT_NE(nullptr, read);
        MonoObject* fields = read->GetInstance();
        ASSERT_NE(nullptr, fields);
        EXPECT_EQ(11, Field<int>(fields, "before"));
        MonoArray* values = Field<MonoArray*>(fields, "values");
        ASSERT_NE(nullptr, values);
        EXPECT_EQ(0u, scripting_array_length(values)) << "the refused count reads as empty";
        // 2 is the class's own value. A read that carried on past the refused count would have put
        // 22 or some misplaced bytes here.
        EXPECT_EQ(2, Field<int>(fields, "after"));
        EXPECT_EQ("kept", scripting_cpp_string_for(Field<MonoString*>(fields, "label")));
        EXPECT_EQ(1, log.CountContaining("[Position out of bounds!")) << log.Last();
        // Together with the line above this allows exactly one message in all: the corruption is
        // not reported again for each later field.
        EXPECT_EQ(1u, log.Count()) << log.Last();

        UnloadFileObjects();
        manager.reset();
        DeleteFileOrDirectory(folder);
    }
}

// The loading thread reads the component alone: its script asset, stored in
// the same file and not read yet, is read for it and already knows its class.
TEST_F(ScriptComponentTest, AComponentReadOnTheLoadingThreadGetsItsScriptFromTheSameFile)
{
    Tovix::GameObject& go = NewObject("Holder");
    DazuRavodorud& component = AddScript(go, "ReferenceFields");
    MonoScript* script = component.GetScriptPtr();
    ASSERT_NE(nullptr, script);
    const std::string folder = File::GetCurrentDirectory() + "/LevelReadThreaded";
    CreateDirectory(folder);
    const std::string path = folder + "/level";
    SerializedFileSettings settings;
    settings.storeTypeTrees = false;
    ASSERT_TRUE(WriteObjectListToFile({script, &go, &go.GetTransform(), &component}, path, settings));

    std::unique_ptr<PathNamePersistentManager> manager(new PathNamePersistentManager(0, 2));
    // The ID is worked out before the thread starts, so the loader has nothing to do but read.
    // Local ID 4 is the component; IDs 1 to 3 are never asked for by the test.
    const int componentID = manager->GetInstanceIDFromPathAndFileID(path, 4);
    // Taken on this thread, which already runs in the domain; the new thread needs it to attach
    // itself.
    MonoDomain* domain = scripting_domain_get();
    std::thread loader([&] {
        // Reading a script component can create managed objects, so the thread has to be attached
        // for the whole read. The scope ends the attachment before the thread does.
        ScriptingScopedThreadAttach attach(domain);
        manager->ReadObjectThreaded(componentID);
    });
    loader.join();
    // The loader has been joined, so nothing is still reading when the objects are integrated on
    // this thread. The lookup by ID comes after that step.
    manager->IntegrateAllThreadedObjects();
    DazuRavodorud* read = dynamic_cast<DazuRavodorud*>(Object::IDToPointer(componentID));
    ASSERT_NE(nullptr, read);
    EXPECT_NE(nullptr, read->GetClass());
    EXPECT_NE(nullptr, read->GetInstance());

    UnloadFileObjects();
    manager.reset();
    DeleteFileOrDirectory(folder);
}

// With type trees, each script layout gets a tree of its own in the file, and
// every component reads through its own tree.
TEST_F(ScriptComponentTest, LevelWithTypeTreesStoresATreePerScriptLayout)
{
    Tovix::GameObject& go = NewObject("Holder");
    DazuRavodorud& references = ComponentReferringToItsTransform(go);
    DazuRavodorud& plain = AddScript(go, "PlainFields");
    DazuRavodorud& again = AddScript(go, "PlainFields");
    // Only the second of the two PlainFields components is changed, which shows that sharing a
    // tree does not mix up their values.
    Field<int>(again.GetInstance(), "count") = 12;
    const std::string folder = File::GetCurrentDirectory() + "/LevelWithTrees";
    CreateDirectory(folder);
    const std::string path = folder + "/level";
    SerializedFileSettings settings;
    settings.storeTypeTrees = true;
    // Local IDs by position: the two scripts 1 and 2, game object 3, transform 4, then the
    // components references 5, plain 6 and again 7. The tree lookups and the indexes into loaded
    // depend on this.
    ASSERT_TRUE(WriteObjectListToFile({references.GetScriptPtr(), plain.GetScriptPtr(), &go, &go.GetTransform(), &references,
                                       &plain, &again},
                                      path, settings));

    std::unique_ptr<PathNamePersistentManager> manager(new PathNamePersistentManager(0, 2));
    std::vector<Object*> loaded;
    for (int localID = 1; localID <= 7; ++localID)
    {
        loaded.push_back(manager->ReadObject(manager->GetInstanceIDFromPathAndFileID(path, localID)));
        ASSERT_NE(nullptr, loaded.back()) << localID;
    }
    SerializedFile* file = manager->GetSerializedFileInternal(manager->InsertPathNameInternal(path, false));
    ASSERT_NE(nullptr, file);
    const TypeTree* referencesTree = file->GetTypeTree(5);
    const TypeTree* plainTree = file->GetTypeTree(6);
    ASSERT_NE(nullptr, referencesTree);
    ASSERT_NE(nullptr, plainTree);
    // Trees are compared by address. Objects 5 and 6 have the same engine class but different
    // script classes, so their trees differ; 6 and 7 have the same script class and share one
    // tree.
    EXPECT_NE(referencesTree, plainTree);
    EXPECT_EQ(plainTree, file->GetTypeTree(7));

    // The index is the local ID less one: component 5 is loaded[4] and component 7 is loaded[6].
    DazuRavodorud* readReferences = dynamic_cast<DazuRavodorud*>(loaded[4]);
    DazuRavodorud* readAgain = dynamic_cast<DazuRavodorud*>(loaded[6]);
    ASSERT_NE(nullptr, readReferences);
    ASSERT_NE(nullptr, readAgain);
    ASSERT_NE(nullptr, readAgain->GetInstance());
    EXPECT_EQ(12, Field<int>(readAgain->GetInstance(), "count"));
    MonoObject* single = Field<MonoObject*>(readReferences->GetInstance(), "single");
    ASSERT_NE(nullptr, single);
    // The original transform is still alive, so the check is that the reference leads to the
    // transform read from the file (local ID 4, loaded[3]) and not to the one it was written from.
    EXPECT_EQ(loaded[3]->GetInstanceID(), Scripting::GetInstanceIDFromScriptingWrapper(single));

    UnloadFileObjects();
    manager.reset();
    DeleteFileOrDirectory(folder);
}
