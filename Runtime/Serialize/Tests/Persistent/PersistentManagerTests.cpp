// The persistent manager over real files: path IDs, instance IDs, references
// between files loaded on demand, unload and reload, and hostile files.

#include "Runtime/File/File.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"

#include <functional>
#include <memory>
#include <random>
#include <thread>

namespace
{
typedef SerializedFileWriter::Bytes Bytes;

// Each test gets a fresh manager and a fresh folder, so path IDs start at 0 and instance IDs at 2,
// and tests can expect exact numbers.
class PersistentManagerTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_Manager.reset(new PathNamePersistentManager(0, 2));
    }
    void TearDown() override
    {
        // Loaded objects go first, then the manager, then the folder, so nothing outlives what it
        // was loaded from.
        UnloadFileObjects();
        m_Manager.reset();
        TempFolderTest::TearDown();
    }

    // File "b" holds asset 3; file "a" holds asset 1 referencing b's asset 3
    // through its first external, and asset 2 referencing asset 1 in itself.
    void WriteLinkedFiles()
    {
        SerializedFileWriter b;
        FixtureAsset* target = MakeFixtureAsset(33);
        // The object can be destroyed right after it is added, because the writer no longer needs
        // it.
        b.AddObject(*target, 3);
        DestroySingleObject(target);
        ASSERT_TRUE(b.WriteToFile(PathOf("b.assets")));

        SerializedFileWriter a;
        a.AddExternal(PathOf("B.assets")); // another case than the file on disk
        FixtureAsset* first = MakeFixtureAsset(11);
        // ReferenceTo gives a placeholder ID for a file index and a local ID. Index 1 is the first
        // external and index 0 is the file itself, so this points at asset 3 in b, and the one
        // below at asset 1 in a.
        first->m_Ref.SetInstanceID(a.ReferenceTo(1, 3));
        FixtureAsset* second = MakeFixtureAsset(22);
        second->m_Ref.SetInstanceID(a.ReferenceTo(0, 1));
        a.AddObject(*first, 1);
        a.AddObject(*second, 2);
        DestroySingleObject(first);
        DestroySingleObject(second);
        ASSERT_TRUE(a.WriteToFile(PathOf("a.assets")));
    }

    // Owned per test, and released in TearDown before the files are removed.
    std::unique_ptr<PathNamePersistentManager> m_Manager;
};
} // namespace

TEST_F(PersistentManagerTest, PathIDsIgnoreASCIICaseAndKeepTheFirstSpelling)
{
    // The Internal methods are called with the manager locked, here and in the other tests that
    // use them.
    m_Manager->Lock();
    EXPECT_EQ(0, m_Manager->InsertPathNameInternal("Data/Level0", true));
    EXPECT_EQ(0, m_Manager->InsertPathNameInternal("data/LEVEL0", true));
    EXPECT_EQ("Data/Level0", m_Manager->PathIDToPathNameInternal(0));
    // With false the call only looks a name up. A miss gives -1 and uses up no ID, so the next new
    // name still gets 1.
    EXPECT_EQ(-1, m_Manager->InsertPathNameInternal("unknown", false));
    EXPECT_EQ(1, m_Manager->InsertPathNameInternal("\xc3\x89t\xc3\xa9", true));
    // The two names differ only in an upper and a lower case accented letter. Case folding stops
    // at ASCII, so they count as two paths.
    EXPECT_EQ(2, m_Manager->InsertPathNameInternal("\xc3\xa9t\xc3\xa9", true)) << "non-ASCII bytes compare as they are";
    m_Manager->Unlock();
}

TEST_F(PersistentManagerTest, InstanceIDsAreHandedOutInPairsAndRaisedAfterManagers)
{
    const int first = m_Manager->GetInstanceIDFromPathAndFileID("x", 1);
    // The first ID is 2 and each new pair of path and local ID adds 2. Asking for a known pair
    // again returns its old ID, even with the path in another case.
    EXPECT_EQ(2, first);
    EXPECT_EQ(4, m_Manager->GetInstanceIDFromPathAndFileID("x", 2));
    EXPECT_EQ(2, m_Manager->GetInstanceIDFromPathAndFileID("X", 1));
    EXPECT_EQ(0, m_Manager->SerializedObjectIdentifierToInstanceID(SerializedObjectIdentifier(-1, 5)));
    SerializedObjectIdentifier identifier;
    // ID 6 has not been handed out yet. The lookup fails and leaves the file index at -1, so a
    // caller that ignores the result still holds no valid file.
    EXPECT_FALSE(m_Manager->InstanceIDToSerializedObjectIdentifier(6, identifier));
    EXPECT_EQ(-1, identifier.serializedFileIndex);
    m_Manager->DoneLoadingManagers();
    // Finishing the managers lifts the counter from 4 to 10000, so the next ID is 10002. The
    // second call leaves the raised counter alone, and 10004 follows.
    EXPECT_EQ(10002, m_Manager->GetInstanceIDFromPathAndFileID("x", 3));
    m_Manager->DoneLoadingManagers();
    EXPECT_EQ(10004, m_Manager->GetInstanceIDFromPathAndFileID("x", 4));
}

TEST_F(PersistentManagerTest, PreallocatedRangeIsArithmetic)
{
    Remapper remapper;
    remapper.RaiseHighestInstanceIDTo(98);
    remapper.PreallocateIDs(10, 7);
    // The range starts at the next free ID, 98 + 2 = 100, and covers local IDs 0 to 10 of path 7,
    // which are the IDs 100 to 120.
    EXPECT_EQ(100, remapper.GetPreallocatedBase());
    // An ID inside the range is computed, not stored: 100 + 2 * 5 = 110. The way back is the same
    // sum reversed.
    EXPECT_EQ(110, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(7, 5)));
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(110, identifier));
    EXPECT_EQ(SerializedObjectIdentifier(7, 5), identifier);
    // 122 would stand for local ID 11, one past the end of the range.
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(122, identifier));
    // A computed ID has no entry of its own to remove, so it stays mapped until the whole range is
    // cleared.
    remapper.Remove(110);
    EXPECT_TRUE(remapper.IsMapped(110));
    remapper.ClearPreallocatedIDs();
    EXPECT_FALSE(remapper.IsMapped(110));
    // Messages can still say where a level's object was stored.
    ASSERT_TRUE(remapper.FindInEarlierLevelRanges(110, identifier));
    EXPECT_EQ(SerializedObjectIdentifier(7, 5), identifier);
    EXPECT_FALSE(remapper.FindInEarlierLevelRanges(122, identifier));
    // The counter stays past the cleared range, so the same pair now gets 122 and the old 110 is
    // not used for another object.
    EXPECT_EQ(122, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(7, 5)));
    std::vector<SInt32> removed;
    // Path 3 has no IDs, so the list of removed ones stays empty.
    remapper.RemoveCompletePathID(3, removed);
    EXPECT_TRUE(removed.empty());
}

TEST_F(PersistentManagerTest, PreallocationStaysInsideTheIDsAnIntCanHold)
{
    Remapper remapper;
    remapper.RaiseHighestInstanceIDTo(98);
    // A negative highest local ID is refused. Otherwise the last ID, 100 + 2 * n, must not pass
    // kHighestInstanceID, so the largest n that fits is accepted and one more is not.
    EXPECT_FALSE(remapper.CanPreallocate(-1));
    EXPECT_TRUE(remapper.CanPreallocate((Remapper::kHighestInstanceID - 100) / 2));
    EXPECT_FALSE(remapper.CanPreallocate((Remapper::kHighestInstanceID - 100) / 2 + 1));
    remapper.PreallocateIDs(10, 7);
    // Pairs of the level's path outside its range are mapped like any other,
    // never computed onto IDs handed out before or after the range.
    const int below = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(7, -1));
    const int above = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(7, 11));
    // Computed blindly, local ID -1 would land on 98, which lies before the range. It gets the
    // next free ID instead, and local ID 11 the one after.
    EXPECT_EQ(122, below);
    EXPECT_EQ(124, above);
    EXPECT_EQ(126, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(8, 1)));
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(below, identifier));
    EXPECT_EQ(SerializedObjectIdentifier(7, -1), identifier);
    remapper.ClearPreallocatedIDs();

    // A spent counter hands out no more IDs instead of wrapping around.
    remapper.RaiseHighestInstanceIDTo(Remapper::kHighestInstanceID);
    // Even a range for local ID 0 alone needs one new ID, and none is left.
    EXPECT_FALSE(remapper.CanPreallocate(0));
    LogMessageCapture log;
    // The result is 0, the null ID, with a message. The counter stays where it is, so later calls
    // fail in the same way.
    EXPECT_EQ(0, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(8, 2)));
    EXPECT_TRUE(log.Contains("No instance IDs are left"));
    EXPECT_EQ(Remapper::kHighestInstanceID, remapper.GetHighestInstanceID());
}

TEST_F(PersistentManagerTest, FileAReferencingFileBLoadsBOnDemand)
{
    WriteLinkedFiles();
    const int firstID = m_Manager->GetInstanceIDFromPathAndFileID(PathOf("a.assets"), 1);
    const int secondID = m_Manager->GetInstanceIDFromPathAndFileID(PathOf("a.assets"), 2);
    LogMessageCapture log;
    // The read creates the object, wakes it once and registers it under its ID.
    FixtureAsset* first = static_cast<FixtureAsset*>(m_Manager->ReadObject(firstID));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(11, first->m_Value);
    EXPECT_EQ(1, first->m_AwakeCount);
    EXPECT_EQ(int(kDidLoadFromDisk), first->m_LastAwakeMode);
    EXPECT_EQ(first, Object::IDToPointer(firstID)) << "registered by the read";
    EXPECT_FALSE(m_Manager->IsStreamLoaded(PathOf("b.assets"))) << "b opens only when asked for";

    // The stored file index and local ID have already become an instance ID, though b is still
    // closed. An ID can be given out without the object or its file being open.
    const int targetID = first->m_Ref.GetInstanceID();
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID(PathOf("b.assets"), 3), targetID);
    // Following the reference is what opens b and reads the object.
    FixtureAsset* target = static_cast<FixtureAsset*>(first->m_Ref.Get());
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(33, target->m_Value);
    EXPECT_TRUE(m_Manager->IsStreamLoaded(PathOf("B.assets")));
    EXPECT_EQ(PathOf("B.assets"), m_Manager->GetPathName(targetID)) << "the external's spelling registered first";

    // The second asset refers to local ID 1 through file index 0, so it must resolve to the
    // instance ID already given to the first.
    FixtureAsset* second = static_cast<FixtureAsset*>(m_Manager->ReadObject(secondID));
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(firstID, second->m_Ref.GetInstanceID()) << "a reference into the same file";
    EXPECT_EQ(0u, log.Count());
}

TEST_F(PersistentManagerTest, ReferencesOutsideTheTablesAreNull)
{
    SerializedFileWriter writer;
    writer.AddExternal(PathOf("other"));
    FixtureAsset* badIndex = MakeFixtureAsset(1);
    // The writer has one external, so the valid file indices are 0 and 1. Index 3 points past the
    // table.
    badIndex->m_Ref.SetInstanceID(writer.ReferenceTo(3, 5));
    FixtureAsset* nullRef = MakeFixtureAsset(2);
    // The file index is valid here, but local ID 0 stands for no object.
    nullRef->m_Ref.SetInstanceID(writer.ReferenceTo(1, 0));
    writer.AddObject(*badIndex, 1);
    writer.AddObject(*nullRef, 2);
    DestroySingleObject(badIndex);
    DestroySingleObject(nullRef);
    ASSERT_TRUE(writer.WriteToFile(PathOf("refs")));
    for (SInt32 localID : {1, 2})
    {
        FixtureAsset* asset = static_cast<FixtureAsset*>(m_Manager->ReadObject(m_Manager->GetInstanceIDFromPathAndFileID(PathOf("refs"), localID)));
        ASSERT_NE(nullptr, asset);
        // A bad reference does not stop its owner from loading. Only the reference itself becomes
        // null.
        EXPECT_EQ(0, asset->m_Ref.GetInstanceID());
    }
}

TEST_F(PersistentManagerTest, WritingAReferenceIntoAFileNotYetReferencedAppendsAnExternal)
{
    WriteLinkedFiles();
    const std::string a = PathOf("a.assets");
    const std::string c = PathOf("c.assets");
    const int inA = m_Manager->GetInstanceIDFromPathAndFileID(a, 2);
    const int inB = m_Manager->GetInstanceIDFromPathAndFileID(PathOf("b.assets"), 3);
    const int inC = m_Manager->GetInstanceIDFromPathAndFileID(c, 7);
    const int alsoInC = m_Manager->GetInstanceIDFromPathAndFileID(c, 9);
    m_Manager->Lock();
    // The IDs requested above have already registered this path, so a plain lookup finds it.
    const int pathA = m_Manager->InsertPathNameInternal(a, false);
    SerializedFile* file = m_Manager->GetSerializedFileInternal(pathA);
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(1u, file->GetExternalRefs().size());
    // Local file indices are relative to one file's table of externals. The pushed path says which
    // file that is, and it is popped again before the lock is released.
    m_Manager->PushActiveNameSpaceForTesting(pathA);
    const struct
    {
        const char* name;
        int instanceID;
        SInt32 fileIndex;
        SInt32 localID;
    } cases[] = {
        {"null", 0, 0, 0},
        {"unmapped", 99998, 0, 0},
        {"the file itself", inA, 0, 2},
        {"its stored external", inB, 1, 3},
        {"a new file", inC, 2, 7},
        {"the new file again", alsoInC, 2, 9},
    };
    // The rows depend on their order: the row for the new file appends the external at index 2,
    // and the last row must find that one instead of adding another. Null and unmapped IDs are
    // both written as 0, 0.
    for (const auto& entry : cases)
    {
        LocalSerializedObjectIdentifier local;
        m_Manager->InstanceIDToLocalSerializedObjectIdentifierInternal(entry.instanceID, local);
        EXPECT_EQ(entry.fileIndex, local.localSerializedFileIndex) << entry.name;
        EXPECT_EQ(entry.localID, local.localIdentifierInFile) << entry.name;
    }
    ASSERT_EQ(2u, file->GetExternalRefs().size()) << "one external for the new file";
    // File index 2 is entry 1 of the table, because index 0 is taken by the file itself.
    EXPECT_EQ(c, file->GetExternalRefs()[1].pathName);
    // The new index reads back as the same object.
    LocalSerializedObjectIdentifier stored;
    stored.localSerializedFileIndex = 2;
    stored.localIdentifierInFile = 9;
    int instanceID = 0;
    m_Manager->LocalSerializedObjectIdentifierToInstanceIDInternal(stored, instanceID);
    EXPECT_EQ(alsoInC, instanceID);
    m_Manager->PopActiveNameSpaceForTesting();
    m_Manager->Unlock();
}

TEST_F(PersistentManagerTest, UnloadedStreamReopensUnderTheSameIDs)
{
    WriteLinkedFiles();
    const std::string a = PathOf("a.assets");
    const int id = m_Manager->GetInstanceIDFromPathAndFileID(a, 1);
    Object* obj = m_Manager->ReadObject(id);
    ASSERT_NE(nullptr, obj);
    // Unloading the object and then its stream leaves the mapping of the ID untouched, so the read
    // below can reopen the file and bring back the object under the same ID.
    UnloadObject(obj);
    m_Manager->UnloadStream(a);
    EXPECT_FALSE(m_Manager->IsStreamLoaded(a));
    FixtureAsset* again = static_cast<FixtureAsset*>(m_Manager->ReadObject(id));
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(id, again->GetInstanceID());
    EXPECT_EQ(11, again->m_Value);

    again->m_Value = 5;
    // The reload overwrites the changed value in the existing object, and it awakes a second time.
    EXPECT_TRUE(m_Manager->ReloadFromDisk(again));
    EXPECT_EQ(11, again->m_Value);
    EXPECT_EQ(2, again->m_AwakeCount);

    LogMessageCapture log;
    FixtureAsset* loose = MakeFixtureAsset(1);
    // An object that did not come from a file has nothing to reload from. The call fails with a
    // message.
    EXPECT_FALSE(m_Manager->ReloadFromDisk(loose));
    EXPECT_TRUE(log.Contains("Trying to reload asset from disk that is not stored on disk"));
    DestroySingleObject(loose);
}

// Every way an object comes out of a file runs its consistency pass before
// its awake, so stored values are repaired before anything uses them.
TEST_F(PersistentManagerTest, EveryReadingPathRepairsBeforeItAwakes)
{
    SerializedFileWriter writer;
    FixtureAsset* asset = MakeFixtureAsset(7);
    // Each row below works on an object of its own, so its counters start from zero. Object 4
    // exists to lead to object 3, which is the one examined.
    for (SInt32 localID = 1; localID <= 3; ++localID)
        writer.AddObject(*asset, localID);
    asset->m_Ref.SetInstanceID(writer.ReferenceTo(0, 3));
    writer.AddObject(*asset, 4);
    DestroySingleObject(asset);
    // The last argument marks the entry as destroyed, so the row that uses it has to create the
    // object itself before reloading it.
    writer.AddRawObject(5, kFixtureAssetClassID, kFixtureAssetClassID, Bytes(16, 0), true);
    const std::string main = PathOf("main.assets");
    ASSERT_TRUE(writer.WriteToFile(main));
    const std::string threaded = PathOf("threaded.assets");
    // The same content under a second name gives the threaded load objects that have not been read
    // yet.
    ASSERT_TRUE(writer.WriteToFile(threaded));
    auto idOf = [&](const std::string& path, SInt32 localID) { return m_Manager->GetInstanceIDFromPathAndFileID(path, localID); };
    auto loadOnThread = [&] {
        std::thread loader([&] { EXPECT_EQ(0, m_Manager->LoadFileCompletelyThreaded(threaded, nullptr, nullptr, -1, false, nullptr)); });
        // Joining here means the load is over when the lambda returns, while the loaded objects
        // still wait for the main thread to activate them.
        loader.join();
    };

    struct Row
    {
        const char* path;
        std::function<Object*()> read;
        int awakes;
    };
    // The rows run from top to bottom, and the last one relies on the row before it. That row
    // starts the threaded load and takes object 1 early, which leaves the others to be integrated
    // as a batch.
    const Row rows[] = {
        {"a main-thread read", [&] { return m_Manager->ReadObject(idOf(main, 1)); }, 1},
        {"a reload", [&] {
             Object* object = m_Manager->ReadObject(idOf(main, 2));
             EXPECT_TRUE(object != nullptr && m_Manager->ReloadFromDisk(object));
             return object;
         }, 2},
        {"a reference followed on demand", [&] {
             Object* holder = m_Manager->ReadObject(idOf(main, 4));
             return holder != nullptr ? static_cast<FixtureAsset*>(holder)->m_Ref.Get() : nullptr;
         }, 1},
        {"a reload of an entry the file destroyed", [&] {
             Object* object = Object::Produce(kFixtureAssetClassID, idOf(main, 5), kMemBaseObject, kCreateObjectDefault);
             EXPECT_TRUE(m_Manager->ReloadFromDisk(object));
             return object;
         }, 1},
        {"an early take from the activation queue", [&] {
             loadOnThread();
             return m_Manager->ReadObject(idOf(threaded, 1));
         }, 1},
        {"a threaded batch", [&] {
             m_Manager->IntegrateAllThreadedObjects();
             return Object::IDToPointer(idOf(threaded, 2));
         }, 1},
    };
    for (const Row& row : rows)
    {
        FixtureAsset* read = dynamic_cast<FixtureAsset*>(row.read());
        ASSERT_NE(nullptr, read) << row.path;
        EXPECT_EQ(row.awakes, read->m_AwakeCount) << row.path;
        // One consistency pass per awake means that no path skips the pass or runs it twice.
        EXPECT_EQ(row.awakes, read->m_ConsistencyChecks) << row.path << ": one pass per read";
        // m_ChecksBeforeLastAwake equals the total only if no pass came after the last awake.
        EXPECT_EQ(read->m_ConsistencyChecks, read->m_ChecksBeforeLastAwake) << row.path << ": the pass runs before the awake";
    }
}

namespace
{
void FollowReference(FixtureAsset& asset)
{
    // The result is dropped on purpose. The call matters because it reads the linked object if it
    // is not loaded yet.
    asset.m_Ref.Get();
}
} // namespace

// A repair pass that follows a link reads the linked object on demand, which
// runs its own pass: a long stored chain must not nest one read per link.
TEST_F(PersistentManagerTest, RepairPassesAlongALongChainDoNotNest)
{
    // The chain is long enough that nesting a read for each link would exhaust the stack.
    const int kLinks = 100000;
    SerializedFileWriter writer;
    FixtureAsset* asset = MakeFixtureAsset(0);
    for (int i = 1; i <= kLinks; ++i)
    {
        asset->m_Value = i;
        // One object is rewritten and added again for each link. Link i points to i + 1, and the
        // last one holds 0, which ends the chain.
        asset->m_Ref.SetInstanceID(i < kLinks ? writer.ReferenceTo(0, i + 1) : 0);
        writer.AddObject(*asset, i);
    }
    DestroySingleObject(asset);
    const std::string path = PathOf("chain.assets");
    ASSERT_TRUE(writer.WriteToFile(path));

    // The hook makes each consistency pass follow its link. It is set only around this one read,
    // so later tests run without it.
    SetFixtureConsistencyHook(&FollowReference);
    FixtureAsset* first = static_cast<FixtureAsset*>(m_Manager->ReadObject(m_Manager->GetInstanceIDFromPathAndFileID(path, 1)));
    SetFixtureConsistencyHook(nullptr);
    ASSERT_NE(nullptr, first);
    // One read of link 1 must have brought in the whole chain. Samples from the start, the middle
    // and the very end show that each was repaired once, awoke once, and in that order.
    for (int i : {1, 2, 500, kLinks})
    {
        FixtureAsset* link = dynamic_cast<FixtureAsset*>(Object::IDToPointer(m_Manager->GetInstanceIDFromPathAndFileID(path, i)));
        ASSERT_NE(nullptr, link) << i;
        EXPECT_EQ(i, link->m_Value);
        EXPECT_EQ(1, link->m_ConsistencyChecks) << i;
        EXPECT_EQ(1, link->m_AwakeCount) << i;
        EXPECT_EQ(1, link->m_ChecksBeforeLastAwake) << i;
    }
}

TEST_F(PersistentManagerTest, MissingFilesAndUnmappedIDs)
{
    LogMessageCapture log;
    EXPECT_EQ(-1, m_Manager->GetClassIDFromPathAndFileID(PathOf("missing"), 1));
    EXPECT_TRUE(m_Manager->IsFileEmpty(PathOf("missing")));
    // A missing file is an ordinary answer, not an error: the calls return -1, true or null, and
    // the log stays empty. The same holds for an ID that was never mapped.
    EXPECT_EQ(nullptr, m_Manager->ReadObject(m_Manager->GetInstanceIDFromPathAndFileID(PathOf("missing"), 1)));
    EXPECT_EQ(nullptr, m_Manager->ReadObject(12345));
    EXPECT_EQ(0u, log.Count());
    m_Manager->Lock();
    EXPECT_NE(-1, m_Manager->InsertPathNameInternal(PathOf("missing"), false)) << "the path ID stays registered";
    m_Manager->Unlock();
}

TEST_F(PersistentManagerTest, NamesMatchIgnoringCaseOnDisk)
{
    WriteLinkedFiles();
    ASSERT_TRUE(CreateDirectory(PathOf("Sub")));
    ASSERT_TRUE(SerializedFileWriter().WriteToFile(PathOf("Sub/Level0")));
    // The folder and the file name are both matched without regard to case, and the result has the
    // spelling found on disk. With no match the result is empty.
    EXPECT_EQ(PathOf("Sub/Level0"), FindFileIgnoringCase(PathOf("sub/LEVEL0")));
    EXPECT_EQ(std::string(), FindFileIgnoringCase(PathOf("sub/level1")));
    // The whole path from name to object works with another case than the file has.
    EXPECT_EQ(11, static_cast<FixtureAsset*>(m_Manager->ReadObject(m_Manager->GetInstanceIDFromPathAndFileID(PathOf("A.ASSETS"), 1)))->m_Value);
}

TEST_F(PersistentManagerTest, CachedLoadOntoALoadedStreamReplacesIt)
{
    WriteLinkedFiles();
    const std::string a = PathOf("a.assets");
    // Asking for a class ID is enough to open the stream, which sets up the replacement below.
    EXPECT_EQ(kFixtureAssetClassID, m_Manager->GetClassIDFromPathAndFileID(a, 1));
    ASSERT_TRUE(m_Manager->IsStreamLoaded(a));
    LogMessageCapture log;
    // The name of a now leads to the content of b. That is why local ID 1 disappears and 3
    // appears, although the path is the same.
    EXPECT_TRUE(m_Manager->LoadCachedFile(a, PathOf("b.assets")));
    EXPECT_TRUE(log.Contains("Tryng to load a stream which is already loaded."));
    EXPECT_TRUE(m_Manager->HasMemoryOrCachedSerializedFile(a));
    EXPECT_EQ(-1, m_Manager->GetClassIDFromPathAndFileID(a, 1)) << "the old file is gone";
    EXPECT_EQ(kFixtureAssetClassID, m_Manager->GetClassIDFromPathAndFileID(a, 3));
    // Unlike a cached load, an external stream does not replace what is already loaded under the
    // name.
    EXPECT_FALSE(m_Manager->LoadExternalStream(a, PathOf("b.assets"), 0, 0)) << "already loaded";

    m_Manager->UnloadNonDirtyStreams();
    EXPECT_TRUE(m_Manager->IsStreamLoaded(a)) << "cached streams are kept";
    m_Manager->UnloadMemoryStreams();
    EXPECT_FALSE(m_Manager->IsStreamLoaded(a));
    EXPECT_FALSE(m_Manager->HasMemoryOrCachedSerializedFile(a));
}

TEST_F(PersistentManagerTest, MemoryBlockStreams)
{
    WriteLinkedFiles();
    std::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, PathOf("b.assets")));
    // Two blocks of 102400 bytes with the file split at the block boundary.
    const size_t pad = kMemoryBlockStreamBlockSize - 10;
    std::vector<std::uint8_t> first(kMemoryBlockStreamBlockSize, 0), second(kMemoryBlockStreamBlockSize, 0);
    Bytes joined(pad, 0);
    joined.insert(joined.end(), text.begin(), text.end());
    // The joined bytes must fit into the two blocks, or the copy below would run past the second
    // one.
    ASSERT_LE(joined.size(), 2u * kMemoryBlockStreamBlockSize);
    std::copy(joined.begin(), joined.begin() + kMemoryBlockStreamBlockSize, first.begin());
    std::copy(joined.begin() + kMemoryBlockStreamBlockSize, joined.end(), second.begin());
    std::uint8_t* blocks[] = {first.data(), second.data()};
    // The file is described by where it starts and ends across the blocks, not by its length.
    ASSERT_TRUE(m_Manager->LoadMemoryBlockStream("archive:/b", blocks, UInt32(pad), UInt32(joined.size()), nullptr));
    FixtureAsset* asset = static_cast<FixtureAsset*>(m_Manager->ReadObject(m_Manager->GetInstanceIDFromPathAndFileID("archive:/b", 3)));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(33, asset->m_Value);
    m_Manager->UnloadNonDirtyStreams();
    EXPECT_TRUE(m_Manager->IsStreamLoaded("archive:/b"));
}

TEST_F(PersistentManagerTest, PathRemapsAndBuiltinNames)
{
    m_Manager->SetPathRemap("Library/Tovix Default Resources", "/somewhere/one");
    // Remap names ignore case and the first target stays, so this second call changes nothing.
    m_Manager->SetPathRemap("library/tovix default resources", "/somewhere/two");
    EXPECT_EQ("/somewhere/one", m_Manager->RemapToAbsolutePath("LIBRARY/tovix default resources"));
    // An empty target removes the remap, and the name then resolves like an ordinary path.
    m_Manager->SetPathRemap("library/tovix default resources", "");
    EXPECT_EQ(PathToAbsolutePath("library/tovix default resources"), m_Manager->RemapToAbsolutePath("library/tovix default resources"));
    EXPECT_TRUE(IsPathBuiltinResourceFile("Library/Tovix Default Resources"));
    EXPECT_FALSE(IsPathBuiltinResourceFile("library/other"));
}

TEST_F(PersistentManagerTest, MakeObjectUnpersistent)
{
    WriteLinkedFiles();
    const std::string a = PathOf("a.assets");
    const int id = m_Manager->GetInstanceIDFromPathAndFileID(a, 1);
    Object* obj = m_Manager->ReadObject(id);
    ASSERT_NE(nullptr, obj);
    EXPECT_TRUE(obj->IsPersistent());
    // The object stays in memory but loses its tie to the file, and its ID can no longer be
    // loaded.
    m_Manager->MakeObjectUnpersistent(id, 1);
    EXPECT_FALSE(obj->IsPersistent());
    EXPECT_FALSE(m_Manager->IsObjectAvailableDontCheckActualFile(id));
    EXPECT_EQ(-1, m_Manager->GetClassIDFromPathAndFileID(a, 1)) << "the entry is destroyed in its file";
    // The object is no longer tied to a file, so the test destroys it itself.
    DestroySingleObject(obj);
}

// Random byte changes to a whole file, loaded through the manager: each one
// is refused or loads, and never crashes or over-allocates.
TEST_F(PersistentManagerTest, MutatedFilesLoadOrFailCleanly)
{
    WriteLinkedFiles();
    std::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, PathOf("a.assets")));
    const Bytes original(text.begin(), text.end());
    // The fixed seed repeats the same mutations in every run, so a failing round can be
    // reproduced.
    std::mt19937 random(1234);
    LogMessageCapture log;
    for (int round = 0; round < 300; ++round)
    {
        Bytes mutated = original;
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i)
            mutated[random() % mutated.size()] = std::uint8_t(random());
        // Every tenth round also cuts the file, to anything from 0 bytes to one less than its full
        // size.
        if (round % 10 == 0)
            mutated.resize(random() % mutated.size());
        // A new name for each round keeps the IDs and streams of one mutated file from reaching
        // the next.
        const std::string path = PathOf("m" + std::to_string(round));
        ASSERT_TRUE(WriteFixtureFile(path, mutated));
        std::vector<SInt32> ids;
        m_Manager->GetAllFileIDs(path, ids);
        // The IDs come from the mutated file itself, so they may be odd or unreadable. A null
        // result is accepted, and objects that do load are unloaded before their stream.
        for (SInt32 localID : ids)
            if (Object* obj = m_Manager->ReadObject(m_Manager->GetInstanceIDFromPathAndFileID(path, localID)))
                UnloadObject(obj);
        m_Manager->UnloadStream(path);
    }
}

TEST_F(PersistentManagerTest, SideFilesBecomeTheFilesResourceImages)
{
    WriteLinkedFiles();
    ASSERT_TRUE(WriteFixtureFile(PathOf("a.assets.res"), Bytes{1, 2, 3, 4}));
    ASSERT_TRUE(WriteFixtureFile(PathOf("a.assets.resS"), Bytes{5, 6}));
    m_Manager->Lock();
    // Opening the file is what looks for the side files, so both are written before this line.
    SerializedFile* file = m_Manager->GetSerializedFileInternal(m_Manager->InsertPathNameInternal(PathOf("a.assets"), true));
    ASSERT_NE(nullptr, file);
    const ResourceImageGroup& images = file->GetResourceImageGroup();
    // There is no side file for this slot, so it stays null. The .res file fills the default slot
    // and the .resS file the streaming slot.
    EXPECT_EQ(nullptr, images.resourceImages[kResourceImageGPU]);
    ASSERT_NE(nullptr, images.resourceImages[kResourceImageDefault]);
    EXPECT_EQ(4u, images.resourceImages[kResourceImageDefault]->GetSize());
    ASSERT_NE(nullptr, images.resourceImages[kStreamingResourceImage]);
    EXPECT_EQ(PathOf("a.assets.resS"), images.resourceImages[kStreamingResourceImage]->GetPath());
    m_Manager->Unlock();
}
