/*
 * Follows objects by their instance IDs: run-time IDs count down in steps of two, references turn
 * an ID into a pointer and load a file object on a miss, and the ways of destroying differ in what
 * they tell the persistent manager. The ID counter, the object map and the recording globals are
 * shared by the process, so tests that need exact IDs set the counter first, and the fixture
 * destroys the registered objects afterwards. Tests with stored objects install a fake persistent
 * manager for their own scope.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include <limits>
#include <unistd.h>

namespace
{
class ObjectIDs : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override { DestroyAllObjectsForTests(); }

    static Object* Make(int classID = ClassID(EditorExtension))
    {
        // Passing ID 0 asks for the next run-time ID, and in this mode the object is in the map on
        // return. The caller need not destroy it; TearDown does.
        return Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    }
};

std::vector<std::string> gEventLog;
int gDestroyedID = 0;
bool gDestroyedWasInMap = true;

// The sender is still intact when this runs, so its ID can be read and looked up. An entry reads
// name, kind, then whether the map still holds it.
void RecordEvent(void* userData, void* sender, int kind)
{
    Object* obj = static_cast<Object*>(sender);
    gEventLog.push_back(std::string(static_cast<const char*>(userData)) + ":" + std::to_string(kind) +
                        (Object::IDToPointer(obj->GetInstanceID()) == obj ? ":in-map" : ":gone"));
}

// Gets just an ID, because by now the object can no longer be reached through the map.
void RecordDestroyed(int instanceID)
{
    gDestroyedID = instanceID;
    gDestroyedWasInMap = Object::IDToPointer(instanceID) != nullptr;
}
} // namespace

TEST_F(ObjectIDs, RunTimeSequenceAndManagersJump)
{
    // The counter holds the last ID handed out and is lowered by 2 before use, so -10 gives -12
    // first.
    Object::SetLowestInstanceIDForTesting(-10);
    EXPECT_EQ(-12, Make()->GetInstanceID());
    EXPECT_EQ(-14, Make()->GetInstanceID());
    EXPECT_EQ(-16, Make()->GetInstanceID());
    Object::DoneLoadingManagers();
    EXPECT_EQ(-10002, Make()->GetInstanceID());
    // The counter stands at -10002, already below -10000, so there is nothing to move.
    Object::DoneLoadingManagers();
    EXPECT_EQ(-10004, Make()->GetInstanceID()) << "a second call leaves the counter alone";

    // From -20000 a jump to -10000 would go upwards and hand out used IDs again, so the counter
    // must only ever move down.
    Object::SetLowestInstanceIDForTesting(-20000);
    Object::DoneLoadingManagers();
    EXPECT_EQ(-20002, Make()->GetInstanceID());
}

// The last IDs before INT_MIN are handed out; the next creation ends the
// process instead of wrapping into the files' positive IDs (or 0 and -2).
TEST_F(ObjectIDs, RunTimeIDsEndAtTheBottomOfTheRangeInsteadOfWrapping)
{
    // Exactly two IDs are left from here: the minimum plus 2, then the minimum itself.
    Object::SetLowestInstanceIDForTesting(std::numeric_limits<int>::min() + 4);
    EXPECT_EQ(std::numeric_limits<int>::min() + 2, Make()->GetInstanceID());
    EXPECT_EQ(std::numeric_limits<int>::min(), Make()->GetInstanceID());
    const std::string style = testing::FLAGS_gtest_death_test_style;
    // This style runs the test again in a fresh child process instead of continuing a fork that
    // may have other threads. The old style is put back below.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The log channel writes to stdout; the death test reads stderr.
    EXPECT_DEATH((dup2(STDERR_FILENO, STDOUT_FILENO), Make()), "Out of run-time instance IDs");
    testing::FLAGS_gtest_death_test_style = style;
    // The failed creation happened in the child, so the counter here is unchanged. It must be
    // raised again, or the next run-time object of a later test would end the process.
    EXPECT_EQ(std::numeric_limits<int>::min(), Object::GetLowestInstanceIDForTesting());
    Object::SetLowestInstanceIDForTesting(-10);
}

TEST_F(ObjectIDs, FlagWordFields)
{
    Object* obj = Object::Produce(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(ClassID(EditorExtension), obj->GetClassID());
    EXPECT_EQ(kMemBaseObject.label, obj->GetMemoryLabel().label);
    // The field is four bits wide. The fifth bit of 0x1F must be cut off and not spill into a
    // neighbouring field of the same word.
    obj->SetHideFlags(0x1F);
    EXPECT_EQ(0xF, obj->GetHideFlags());
    EXPECT_FALSE(obj->IsPersistent());
    obj->SetIsPersistent(true);
    EXPECT_TRUE(obj->IsPersistent());
    EXPECT_EQ(0xF, obj->GetHideFlags());
    EXPECT_EQ(ClassID(EditorExtension), obj->GetClassID());
}

TEST_F(ObjectIDs, PPtrDereference)
{
    FakePersistentManager files;
    const int fileID = files.AddStoredObject("level0", ClassID(EditorExtension));
    Object* runtime = Make();
    const int runtimeID = runtime->GetInstanceID();

    EXPECT_EQ(runtime, PPtr<Object>(runtimeID).Get());
    EXPECT_EQ(nullptr, PPtr<Object>().Get());

    DestroySingleObject(runtime);
    // Counting restarts here so that the check covers only the lookup of the destroyed object.
    files.readCount = 0;
    EXPECT_EQ(nullptr, PPtr<Object>(runtimeID).Get());
    EXPECT_EQ(0, files.readCount) << "a negative ID is never loaded";

    // A positive ID missing from the map is read from the file once, and the object then stays in
    // the map.
    Object* loaded = PPtr<Object>(fileID).Get();
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(1, files.readCount);
    EXPECT_EQ(fileID, loaded->GetInstanceID());
    EXPECT_EQ(loaded, PPtr<Object>(fileID).Get());
    EXPECT_EQ(1, files.readCount) << "the second dereference is a map hit";
}

TEST_F(ObjectIDs, AReferenceToAnObjectOfAnotherClassReadsAsNullWithOneError)
{
    FakePersistentManager files;
    files.AddStoredObject("level0", ClassID(EditorExtension));
    // The second stored object has file ID 2 but instance ID 4. The log text names it by the file
    // ID, hence "path ID 2".
    const int storedID = files.AddStoredObject("level0", ClassID(EditorExtension));
    Object* runtime = Make();
    Tovix::GameObject* go = static_cast<Tovix::GameObject*>(Make(ClassID(GameObject)));

    LogCapture log;
    EXPECT_EQ(go, PPtr<EditorExtension>(go->GetInstanceID()).Get()) << "a derived class is the declared one";
    // Asked twice on purpose: both reads give null, but only the first may log.
    EXPECT_EQ(nullptr, PPtr<Tovix::GameObject>(storedID).Get());
    EXPECT_EQ(nullptr, PPtr<Tovix::GameObject>(storedID).Get());
    EXPECT_NE(nullptr, PPtr<Object>(storedID).Get()) << "the object itself stays loaded";
    ImmediatePtr<Tovix::GameObject> link;
    // The link takes the ID without checking the class; the refusal comes at Get, which leaves the
    // link unresolved.
    link.SetInstanceID(runtime->GetInstanceID());
    EXPECT_EQ(nullptr, link.Get());
    EXPECT_EQ(runtime->GetInstanceID(), link.GetInstanceID()) << "a refused link keeps what was stored";
    EXPECT_FALSE(link.IsResolved());
    EXPECT_EQ(nullptr, link.Get());
    const std::string& text = log.Stop();

    const std::string fromFile = "Reference of class GameObject to path ID 2 of \"level0\" refused: that object is of "
                                 "class EditorExtension. The reference reads as null.";
    const std::string runTime = "Reference of class GameObject to object " + std::to_string(runtime->GetInstanceID()) +
                                " refused: that object is of class EditorExtension. The reference reads as null.";
    for (const std::string& line : {fromFile, runTime})
    {
        // The second search starts one character after the first hit, so it finds only a repeat.
        // If the first search fails, npos + 1 wraps to 0 and the call is still valid.
        const size_t first = text.find(line);
        EXPECT_NE(std::string::npos, first) << text;
        EXPECT_EQ(std::string::npos, text.find(line, first + 1)) << "reported once: " << text;
    }
    EXPECT_TRUE(WasReferenceRefused(storedID));
    EXPECT_FALSE(WasReferenceRefused(go->GetInstanceID()));
}

TEST_F(ObjectIDs, ImmediatePtrResolvesOnce)
{
    ImmediatePtr<Object> null;
    null.SetInstanceID(0);
    // The low bit marks a word that still holds an ID, so an unresolved 0 is stored as 1 and a
    // resolved null as 0.
    EXPECT_EQ(1u, null.GetRawWord());
    EXPECT_EQ(nullptr, null.Get());
    EXPECT_EQ(0u, null.GetRawWord());

    Object* obj = Make();
    ImmediatePtr<Object> ptr;
    ptr.SetInstanceID(obj->GetInstanceID());
    EXPECT_FALSE(ptr.IsResolved());
    EXPECT_EQ(obj->GetInstanceID(), ptr.GetInstanceID());
    EXPECT_EQ(obj, ptr.Get());
    EXPECT_TRUE(ptr.IsResolved());
    // Once resolved, the word is the plain pointer; alignment keeps its low bit clear.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(obj), ptr.GetRawWord());
}

TEST_F(ObjectIDs, DestructionTellsSubscribersThenTheDestroyedCallback)
{
    gEventLog.clear();
    Object* obj = Make();
    const int id = obj->GetInstanceID();
    // A subscription is found by function and user data together, so the two arrays tell apart two
    // uses of the same function.
    static char a[] = "A", b[] = "B";
    obj->AddEvent(RecordEvent, a);
    obj->AddEvent(RecordEvent, b);
    EXPECT_TRUE(obj->HasEvent(RecordEvent, a));
    Object::RegisterDestroyedCallback(RecordDestroyed);
    DestroySingleObject(obj);
    // The callback is global, so it is removed before TearDown and later tests destroy more
    // objects.
    Object::RegisterDestroyedCallback(nullptr);

    const std::vector<std::string> expected = {"B:2:in-map", "A:2:in-map"};
    EXPECT_EQ(expected, gEventLog) << "newest first, while still in the map";
    EXPECT_EQ(id, gDestroyedID);
    EXPECT_FALSE(gDestroyedWasInMap);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST_F(ObjectIDs, DestroyPathsAndThePersistentManager)
{
    FakePersistentManager files;
    const int fileID = files.AddStoredObject("level0", ClassID(EditorExtension));
    // IDToPointer looks only in the map and never loads, while InstanceIDToObjectThreadSafe below
    // goes to the file.
    Object* loaded = Object::IDToPointer(fileID);
    EXPECT_EQ(nullptr, loaded);
    loaded = InstanceIDToObjectThreadSafe(fileID);
    ASSERT_NE(nullptr, loaded);

    UnloadObject(loaded);
    EXPECT_TRUE(files.unpersistCalls.empty()) << "unloading keeps the file link";
    EXPECT_TRUE(IsObjectAvailable(fileID)) << "the file can still provide it";

    // The old pointer died with the unload, so the object has to be fetched again by its ID.
    loaded = InstanceIDToObjectThreadSafe(fileID);
    DestroySingleObject(loaded);
    ASSERT_EQ(1u, files.unpersistCalls.size());
    // Destroying passes mode 1. The call below that must not destroy from the file passes 0.
    EXPECT_EQ(std::make_pair(fileID, 1), files.unpersistCalls[0]);

    files.readCount = 0;
    DestroyWithoutLoadingButDontDestroyFromFile(fileID);
    EXPECT_EQ(0, files.readCount) << "an object not in memory is never loaded to be destroyed";
    EXPECT_EQ(std::make_pair(fileID, 0), files.unpersistCalls.back());

    DestroySingleObject(nullptr);
    UnloadObject(nullptr);
    delete_object_internal(nullptr);
}

TEST_F(ObjectIDs, FindObjectsOfTypeSortedPutsRunTimeObjectsFirst)
{
    FakePersistentManager files;
    const int fileA = files.AddStoredObject("level0", ClassID(EditorExtension));
    const int fileB = files.AddStoredObject("level0", ClassID(EditorExtension));
    // Loaded in the order B, run-time, A, so the expected result can only come from sorting.
    // Ascending IDs put the negative one first, then 2 and 4.
    ASSERT_NE(nullptr, InstanceIDToObjectThreadSafe(fileB));
    Object* runtime = Make();
    ASSERT_NE(nullptr, InstanceIDToObjectThreadSafe(fileA));
    Make(ClassID(TimeManager)); // not an EditorExtension

    std::vector<Object*> found;
    EXPECT_EQ(3, Object::FindObjectsOfType(ClassID(EditorExtension), &found, true));
    ASSERT_EQ(3u, found.size());
    EXPECT_EQ(runtime, found[0]);
    EXPECT_EQ(fileA, found[1]->GetInstanceID());
    EXPECT_EQ(fileB, found[2]->GetInstanceID());

    std::vector<SInt32> ids;
    EXPECT_EQ(1, Object::FindAllDerivedObjects(ClassID(GlobalGameManager), &ids, true));
    // A null list means count only: three EditorExtension objects plus the TimeManager.
    EXPECT_EQ(4, Object::FindAllDerivedObjects(ClassID(Object), nullptr, false));
}

TEST_F(ObjectIDs, CheckInstanceIDsLoadedZeroesOnlyLoaded)
{
    Object* obj = Make();
    SInt32 ids[] = {obj->GetInstanceID(), -999998, 42};
    // The check reads the object map, so the creation lock is held around it, and an empty array
    // is accepted too.
    LockObjectCreation();
    Object::CheckInstanceIDsLoaded(ids, 3);
    Object::CheckInstanceIDsLoaded(ids, 0);
    UnlockObjectCreation();
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(-999998, ids[1]);
    EXPECT_EQ(42, ids[2]);
}

TEST_F(ObjectIDs, InsertingAnExistingIDKeepsTheFirst)
{
    Object* first = Make();
    // This creation mode leaves the object out of the map until it is registered, which lets two
    // objects with the same ID exist for a moment.
    Object* second = Object::Produce(ClassID(EditorExtension), first->GetInstanceID(), kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(nullptr, second);
    Object::RegisterInstanceID(second);
    EXPECT_EQ(first, Object::IDToPointer(first->GetInstanceID()));
    delete_object_internal_step2(second); // never entered: only its memory goes
}

