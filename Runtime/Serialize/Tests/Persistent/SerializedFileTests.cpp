// The serialized object file reader: what it accepts, what it refuses and
// with which messages, and how single objects are read.

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace
{
typedef SerializedFileWriter::Bytes Bytes;

// Follows the quoted file path in the log message; a more exact reason may come after it in the
// same message.
const char kCorrupted[] = "because it is corrupted.";

// Writes the most significant byte first: 0x01020304 at offset 8 puts 01 02 03 04 into bytes 8 to
// 11. The tests use it to patch header fields of an already built file. The caller must make sure
// that four bytes exist from that offset on.
void PutBigEndian(Bytes& bytes, size_t at, UInt32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

// The inverse of PutBigEndian. The casts to UInt32 come before the shifts, so a top byte of 0x80
// or more does not shift into the sign bit of an int.
UInt32 GetBigEndian(const Bytes& bytes, size_t at)
{
    return (UInt32(bytes[at]) << 24) | (UInt32(bytes[at + 1]) << 16) | (UInt32(bytes[at + 2]) << 8) | UInt32(bytes[at + 3]);
}

// A file with two assets of the fixture class.
SerializedFileWriter MakeTwoAssetWriter(const SerializedFileWriter::Settings& settings = SerializedFileWriter::Settings())
{
    SerializedFileWriter writer(settings);
    FixtureAsset* a = MakeFixtureAsset(11, {1, 2, 3});
    FixtureAsset* b = MakeFixtureAsset(-4);
    writer.AddObject(*a, 1);
    writer.AddObject(*b, 2);
    // Callers run Build only after the assets are gone, so AddObject must have taken everything it
    // needs from them by this point.
    DestroySingleObject(a);
    DestroySingleObject(b);
    return writer;
}

// Turns bytes in memory into an opened file and owns the objects read from it. Tests build bytes
// with a writer, damage them if needed, then pass them to Open and to Read or ReadAny.
class SerializedFileTest : public TempFolderTest
{
protected:
    // Returns null when the reader refuses the file. The path is kept in m_LastPath before reading
    // starts, so a test can look for it in the refusal message as well.
    std::unique_ptr<SerializedFile> Open(const Bytes& bytes, int options = 0)
    {
        // The counter gives each call within a test its own file, so a SerializedFile opened
        // earlier does not have its data overwritten by a later Open.
        const std::string path = PathOf("file" + std::to_string(m_Count++));
        m_LastPath = path;
        // EXPECT rather than ASSERT, because Google Test's fatal assertions can only be used in
        // functions that return void.
        EXPECT_TRUE(WriteFixtureFile(path, bytes));
        std::unique_ptr<SerializedFile> file(new SerializedFile());
        if (!file->InitializeRead(path, ResourceImageGroup(), kFileCacheBlockSize, 2, options))
            return nullptr;
        return file;
    }

    // ReadAny for tests that expect a FixtureAsset. The class ID is compared because static_cast
    // would not notice an object of another class. Null passes, so tests of refused reads can use
    // it too.
    FixtureAsset* Read(SerializedFile& file, SInt32 id, bool* layoutChanged = nullptr)
    {
        Object* obj = ReadAny(file, id, layoutChanged);
        EXPECT_TRUE(obj == nullptr || obj->GetClassID() == kFixtureAssetClassID);
        return static_cast<FixtureAsset*>(obj);
    }

    // Passes a null object pointer in, so that ReadObject has to make the object. Whatever it
    // makes is recorded for TearDown. The change flag starts as false, so the caller gets a
    // defined value even if the read stops early.
    Object* ReadAny(SerializedFile& file, SInt32 id, bool* layoutChanged = nullptr)
    {
        Object* obj = nullptr;
        TypeTree* tree = nullptr;
        bool changed = false;
        file.ReadObject(id, 0, kCreateObjectDefault, true, &tree, &changed, &obj);
        if (layoutChanged)
            *layoutChanged = changed;
        if (obj != nullptr)
            m_Made.push_back(obj);
        return obj;
    }

    // Objects go first, then the base class deletes the folder. An object must be listed in m_Made
    // just once, or it would be destroyed twice here.
    void TearDown() override
    {
        for (Object* obj : m_Made)
            DestroySingleObject(obj);
        TempFolderTest::TearDown();
    }

    int m_Count = 0;
    std::string m_LastPath; // of the latest Open
    std::vector<Object*> m_Made;
};
} // namespace

TEST_F(SerializedFileTest, EveryWrittenVersionReadsBack)
{
    struct Case
    {
        int version;
        bool bigEndian;
        bool bigIDs;
        bool trees;
    };
    // Covers format versions 0 and 4 to 9, with both byte orders, 32-bit and 64-bit identifiers,
    // and one case without type trees.
    const Case cases[] = {{9, false, false, true}, {9, true, false, true}, {9, false, true, true}, {8, false, false, true},
                          {8, true, false, false}, {7, false, true, true}, {6, false, false, true}, {5, false, false, true},
                          {4, true, false, true}, {0, false, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << (c.bigEndian ? " big-endian" : "") << (c.bigIDs ? " big IDs" : ""));
        SerializedFileWriter::Settings settings;
        settings.version = c.version;
        settings.bigEndian = c.bigEndian;
        settings.bigIDs = c.bigIDs;
        settings.storeTypeTrees = c.trees;
        SerializedFileWriter writer = MakeTwoAssetWriter(settings);
        writer.AddExternal("sharedassets0.assets", TovixGUID(1, 2, 3, 4), 3);
        // Created before Open, so the counts below cover opening as well as reading.
        LogMessageCapture log;
        std::unique_ptr<SerializedFile> file = Open(writer.Build());
        ASSERT_NE(nullptr, file);
        EXPECT_EQ(0u, log.Count());
        // Holds on a little-endian machine, where a big-endian file is the one that needs
        // swapping.
        EXPECT_EQ(c.bigEndian, file->ShouldSwapEndian());
        // Files from version 8 on give back the build target 5; older ones are expected to report
        // -2.
        EXPECT_EQ(c.version >= 8 ? 5 : -2, file->GetBuildTarget());
        EXPECT_EQ(2, file->GetHighestID());
        ASSERT_EQ(1u, file->GetExternalRefs().size());
        EXPECT_EQ("sharedassets0.assets", file->GetExternalRefs()[0].pathName);
        // The GUID survives from version 5 on. Versions 4 and 0 must give a default one, although
        // the writer was handed 1, 2, 3, 4 in each case.
        EXPECT_EQ(c.version >= 5 ? TovixGUID(1, 2, 3, 4) : TovixGUID(), file->GetExternalRefs()[0].guid);
        FixtureAsset* a = Read(*file, 1);
        FixtureAsset* b = Read(*file, 2);
        ASSERT_NE(nullptr, a);
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(11, a->m_Value);
        EXPECT_EQ((std::vector<int>{1, 2, 3}), a->m_Ints);
        EXPECT_EQ(-4, b->m_Value);
        EXPECT_TRUE(a->IsPersistent());
        // The counterpart is ChangedLayoutIsReadTolerantly, where a differing tree leads to
        // m_WasReset being true.
        EXPECT_FALSE(a->m_WasReset) << "matching trees read with the streamed reader";
        EXPECT_EQ(0u, log.Count());
    }
}

// Each case copies a good file and damages one thing. The offsets patched are 0 for the metadata
// size, 4 for the file size, 8 for the version, 12 for the data offset and 16 for the byte-order
// byte. Each refusal must be one single error that holds both the path and the reason.
TEST_F(SerializedFileTest, HeaderRefusalsNameTheFileAndTheReason)
{
    const Bytes good = MakeTwoAssetWriter().Build();
    SerializedFileWriter::Settings old;
    old.version = 8;
    // A version 8 file is needed as well, because its metadata lies at the end of the file and is
    // checked with messages of its own.
    const Bytes good8 = MakeTwoAssetWriter(old).Build();
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"19 bytes", Bytes(good.begin(), good.begin() + 19), "too short for its 20-byte header"});
    Bytes b = good;
    PutBigEndian(b, 8, 1);
    cases.push_back({"version 1", b, "format version 1 is not supported"});
    b = good;
    PutBigEndian(b, 8, 10);
    cases.push_back({"version 10", b, "format version 10 is not supported"});
    b = good;
    // The version is handled as unsigned, so the message shows 4294967295 and not -1.
    PutBigEndian(b, 8, 0xFFFFFFFFu);
    cases.push_back({"version -1", b, "format version 4294967295 is not supported"});
    b = good;
    PutBigEndian(b, 0, 0xFFFFFFFFu);
    cases.push_back({"metadata size -1", b, "metadata size is invalid"});
    b = good;
    b[16] = 2;
    cases.push_back({"byte order 2", b, "byte-order byte is 2"});
    b = good;
    // One past the limit; DataOffsetEqualToFileSizeIsAccepted covers the limit itself.
    PutBigEndian(b, 12, UInt32(good.size()) + 1);
    cases.push_back({"data offset past the file size", b, "data offset"});
    b = good;
    PutBigEndian(b, 4, UInt32(good.size()) + 1);
    cases.push_back({"file size past the file", b, "reaches past the end of the file"});
    b = good;
    // Adding 16 to 0xFFFFFFF0 gives 0 in 32 bits, so a bounds check that adds an offset to this
    // size in 32-bit arithmetic could let it through.
    PutBigEndian(b, 4, 0xFFFFFFF0u);
    cases.push_back({"file size that wraps around", b, "reaches past the end of the file"});
    b = good;
    // The metadata claims as many bytes as the whole file has, which cannot fit once the 20-byte
    // header is counted.
    PutBigEndian(b, 0, UInt32(good.size()));
    cases.push_back({"metadata past the file size", b, "metadata ("});
    b = good8;
    PutBigEndian(b, 0, 0);
    cases.push_back({"version 8 metadata size 0", b, "metadata size of 0"});
    b = good8;
    PutBigEndian(b, 0, UInt32(good8.size()) + 1);
    cases.push_back({"version 8 metadata larger than the file", b, "does not fit in its header's file size"});
    b = good8;
    // In version 8 the metadata block ends the file and starts with the byte-order byte, so that
    // byte sits at the file size minus the metadata size.
    b[good8.size() - GetBigEndian(good8, 0)] = 7;
    cases.push_back({"version 8 byte order 7", b, "byte-order byte is 7"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogMessageCapture log;
        EXPECT_EQ(nullptr, Open(c.bytes));
        ASSERT_EQ(1u, log.Count());
        EXPECT_TRUE(log.Contains("Failed to read file '" + m_LastPath + "' because ", kLogTypeError)) << log.Last();
        EXPECT_TRUE(log.Contains(c.reason)) << log.Last();
    }

    // A file that cannot be opened at all.
    ASSERT_TRUE(WriteFixtureFile(PathOf("unreadable"), good));
    // Mode 0 denies reading to an ordinary user. The probe finds out whether that holds for this
    // process, and the refusal is checked only if it does. TearDown can still remove the file, as
    // deleting needs rights on the folder rather than on the file.
    ASSERT_EQ(0, chmod(PathOf("unreadable").c_str(), 0));
    if (std::FILE* probe = std::fopen(PathOf("unreadable").c_str(), "rb")) // root reads it anyway
        std::fclose(probe);
    else
    {
        LogMessageCapture log;
        SerializedFile file;
        EXPECT_FALSE(file.InitializeRead(PathOf("unreadable"), ResourceImageGroup(), kFileCacheBlockSize, 2, 0));
        EXPECT_TRUE(log.Contains("Failed to read file '" + PathOf("unreadable") + "' because it could not be opened."));
    }
}

TEST_F(SerializedFileTest, DataOffsetEqualToFileSizeIsAccepted)
{
    SerializedFileWriter writer;
    Bytes bytes = writer.Build(); // no objects
    // Moves the data offset to the very end of the file. That leaves zero bytes of data, which is
    // valid as long as no object needs any.
    PutBigEndian(bytes, 12, UInt32(bytes.size()));
    EXPECT_NE(nullptr, Open(bytes));
}

// These files have a sound header, so the refusal comes from what the metadata says. A case with a
// message expects two log entries, its own and the corrupted one; a case with a reason expects a
// single entry that contains both.
TEST_F(SerializedFileTest, MetadataRefusalsLogTheirMessageAndTheCorruptedOne)
{
    struct Case
    {
        const char* name;
        std::function<Bytes()> make;
        const char* message;       // logged before the corrupted message
        const char* reason = nullptr; // or said after it, in the same message
    };
    const Case cases[] = {
        {"build target",
         [] {
             SerializedFileWriter::Settings s;
             s.buildTarget = 99;
             return MakeTwoAssetWriter(s).Build();
         },
         "File's Build target is: 99\n"},
        {"object past the data end",
         [] {
             SerializedFileWriter w = MakeTwoAssetWriter();
             // 0x7FFFFFF0 is 2147483632, the size quoted in the expected message.
             w.OverrideStoredSize(2, 0x7FFFFFF0u);
             return w.Build();
         },
         nullptr, "The data of the object with local identifier 2 (2147483632 bytes at "},
        {"object start and size wrapping 32 bits",
         [] {
             SerializedFileWriter w = MakeTwoAssetWriter();
             // 0xFFFFFFF0 plus 0x20 is 0x10 in 32 bits. The sum looks like a small, valid end, so
             // the check has to be made without wrapping.
             w.OverrideStoredStart(2, 0xFFFFFFF0u);
             w.OverrideStoredSize(2, 0x20u);
             return w.Build();
         },
         nullptr, "lies outside the file's data."},
        {"another engine's version without type trees",
         [] {
             SerializedFileWriter::Settings s;
             // Needed for the refusal: VersionStringRules shows the same version string being
             // accepted when type trees are stored.
             s.storeTypeTrees = false;
             s.engineVersion = "3.5.7f6";
             return MakeTwoAssetWriter(s).Build();
         },
         "Invalid serialized file version. File: \""},
        {"asset bundle version 2",
         [] {
             SerializedFileWriter::Settings s;
             s.storeTypeTrees = false;
             // The number after the line break decides here, not the text before it;
             // VersionStringRules accepts the same form with a 1.
             s.engineVersion = "3.5.7f6\n2";
             return MakeTwoAssetWriter(s).Build();
         },
         ". Actual version: 3.5.7f6\n2."},
        {"type tree nested too deep",
         [] {
             SerializedFileWriter w = MakeTwoAssetWriter();
             TypeTree root("Base", "FixtureAsset", -1);
             TypeTree* node = &root;
             // Adds 50 nested children below the root, which makes a chain of 51 levels.
             for (int depth = 1; depth < 51; ++depth)
             {
                 node->m_Children.push_back(TypeTree("child", "Node", -1));
                 // The pointer stays valid because each child list receives just one entry, so no
                 // later push_back can move the node it points to.
                 node = &node->m_Children.back();
             }
             w.SetTypeTree(kFixtureAssetClassID, root);
             return w.Build();
         },
         "Fatal error while reading file. Header is invalid!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built before the capture starts, so messages from making the fixture cannot disturb the
        // counts below.
        const Bytes bytes = c.make();
        LogMessageCapture log;
        EXPECT_EQ(nullptr, Open(bytes));
        EXPECT_TRUE(log.Contains("Failed to read file '" + m_LastPath + "' " + kCorrupted));
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message));
            EXPECT_EQ(2u, log.Count());
        }
        else
        {
            EXPECT_TRUE(log.Contains(c.reason)) << log.Last();
            EXPECT_EQ(1u, log.Count());
        }
    }
}

TEST_F(SerializedFileTest, ExactDataEndIsAcceptedOneBytePastIsNot)
{
    SerializedFileWriter::Settings settings;
    // With version 8 the metadata follows the object data. One byte past the data is then still
    // inside the file, so the limit under test is the end of the data and not the end of the file.
    settings.version = 8;
    SerializedFileWriter writer = MakeTwoAssetWriter(settings);
    const Bytes bytes = writer.Build();
    std::unique_ptr<SerializedFile> file = Open(bytes);
    ASSERT_NE(nullptr, file);
    // The end of the file minus the metadata size is where the object data stops.
    const UInt32 dataEnd = UInt32(bytes.size()) - GetBigEndian(bytes, 0);
    // The largest size object 2 may claim from its start. The override alters the size in the
    // table, not the stored bytes, so the same limit holds for both rebuilt files.
    const UInt32 fits = dataEnd - file->GetByteStart(2);
    writer.OverrideStoredSize(2, fits);
    EXPECT_NE(nullptr, Open(writer.Build()));
    writer.OverrideStoredSize(2, fits + 1);
    LogMessageCapture log;
    EXPECT_EQ(nullptr, Open(writer.Build()));
    EXPECT_TRUE(log.Contains(kCorrupted));
}

TEST_F(SerializedFileTest, TruncatedOrHostileMetadataIsRefused)
{
    const Bytes good = MakeTwoAssetWriter().Build();
    const UInt32 metadataSize = GetBigEndian(good, 0);
    // Every shorter metadata block is refused or parsed within its bounds.
    for (UInt32 cut = 0; cut < metadataSize; ++cut)
    {
        Bytes b = good;
        PutBigEndian(b, 0, cut);
        LogMessageCapture log;
        std::unique_ptr<SerializedFile> file = Open(b);
        if (file == nullptr)
        {
            EXPECT_GE(log.Count(), 1u) << "cut at " << cut;
        }
    }
}

// Without type trees the string has to be the engine's own or end in a line break and 1. Stored
// trees lift that rule, and so does the option for builtin resources. The cases with 3.5.7f6 rely
// on kEngineVersionString being something else.
TEST_F(SerializedFileTest, VersionStringRules)
{
    struct Case
    {
        const char* version;
        bool trees;
        int options;
        bool accepted;
    };
    const Case cases[] = {
        {kEngineVersionString, false, 0, true}, {"anything\n1", false, 0, true}, {"anything\n2", false, 0, false},
        {"3.5.7f6", false, 0, false},           {"3.5.7f6", true, 0, true},      {"3.5.7f6", false, kIsBuiltinResourcesFile, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SerializedFileWriter::Settings settings;
        settings.storeTypeTrees = c.trees;
        settings.engineVersion = c.version;
        LogMessageCapture log;
        EXPECT_EQ(c.accepted, Open(MakeTwoAssetWriter(settings).Build(), c.options) != nullptr);
    }
    // Without objects any version string is accepted.
    SerializedFileWriter::Settings empty;
    empty.storeTypeTrees = false;
    empty.engineVersion = "1.0";
    EXPECT_NE(nullptr, Open(SerializedFileWriter(empty).Build()));
}

TEST_F(SerializedFileTest, OlderEngineVersionSetsTheWorkaroundBit)
{
    SerializedFileWriter::Settings settings;
    settings.engineVersion = std::string(kOlderEngineVersionWorkaroundPrefix) + "1f1";
    std::unique_ptr<SerializedFile> file = Open(MakeTwoAssetWriter(settings).Build());
    ASSERT_NE(nullptr, file);
    // Open passes options of 0, so both bits tested here were added by the reader.
    EXPECT_NE(0, file->GetOptions() & kWorkaroundOlderEngineVersion);
    EXPECT_NE(0, file->GetOptions() & kSerializedFromFile);
}

TEST_F(SerializedFileTest, TableEntriesAndLookups)
{
    SerializedFileWriter::Settings settings;
    settings.bigIDs = true;
    SerializedFileWriter writer(settings);
    // Stored as class 1012 but reported as 1011 by every lookup below: the reader replaces the one
    // with the other, in the type ID too.
    writer.AddRawObject(5, 1012, 1012, Bytes(4, 0));
    // The upper half, 7, is dropped on reading, so this object is found as 13.
    writer.AddRawObject((std::int64_t(7) << 32) | 13, kFixtureSmallClassID, kFixtureSmallClassID, Bytes(4, 0));
    // The last argument marks the entry as destroyed. It stays in the table, yet the lookups treat
    // 12 as absent.
    writer.AddRawObject(12, kFixtureSmallClassID, kFixtureSmallClassID, Bytes(4, 0), true);
    std::unique_ptr<SerializedFile> file = Open(writer.Build());
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(1011, file->GetClassID(5));
    EXPECT_EQ(1011, file->GetObjects()[0].second.typeID);
    EXPECT_TRUE(file->IsAvailable(13)) << "only the low 32 bits of a big identifier";
    EXPECT_FALSE(file->IsAvailable(12));
    EXPECT_EQ(-1, file->GetClassID(3));
    EXPECT_EQ(13, file->GetHighestID());
    std::vector<SInt32> ids;
    file->GetAllFileIDs(ids);
    EXPECT_EQ((std::vector<SInt32>{13}), ids) << "class 1011 has no factory; 12 is destroyed";
    ids.clear();
    file->GetAllFileIDsUnchecked(&ids);
    EXPECT_EQ((std::vector<SInt32>{5, 13}), ids);
    // Many at once, ascending or not, with missing and destroyed entries.
    std::vector<int> classIDs;
    // Answers come in the order of the request, with -1 for 3, 12, 14 and 4. The next call reuses
    // the vector that holds these eight results and expects exactly four, so the old content has
    // to be replaced.
    file->GetClassIDs({3, 5, 12, 13, 14, 5, 4, 13}, classIDs);
    EXPECT_EQ((std::vector<int>{-1, 1011, -1, kFixtureSmallClassID, -1, 1011, -1, kFixtureSmallClassID}), classIDs);
    file->GetClassIDs({5, 5, 13, 13}, classIDs);
    EXPECT_EQ((std::vector<int>{1011, 1011, kFixtureSmallClassID, kFixtureSmallClassID}), classIDs) << "repeated IDs";

    // Returns false because 7 was not in the table, but still leaves a destroyed entry for it.
    EXPECT_FALSE(file->DestroyObject(7));
    EXPECT_TRUE(file->DestroyObject(5));
    EXPECT_TRUE(file->IsDirty());
    EXPECT_FALSE(file->IsAvailable(7));
    // Index 1 also shows that 5 kept its entry at index 0 after being destroyed; the order is now
    // 5, 7, 12, 13.
    EXPECT_EQ(7, file->GetObjects()[1].first) << "inserted at its sorted place";
    EXPECT_FALSE(file->IsEmpty());
    EXPECT_TRUE(file->DestroyObject(13));
    // Empty means that no live object is left. The table itself still has entries for destroyed
    // ones.
    EXPECT_TRUE(file->IsEmpty());
}

// Lookups are binary searches: a table stored out of identifier order (by
// another program, or damaged) is put in order when read, so every object can
// be found and read; one that names an identifier twice is refused whole.
TEST_F(SerializedFileTest, TablesOutOfIdentifierOrderAreSortedAndDoubledIdentifiersRefused)
{
    struct Case
    {
        const char* name;
        std::vector<std::int64_t> ids; // in stored order; object i holds the value 10 * ids[i] + i
        bool accepted;
    };
    const std::int64_t high = std::int64_t(5) << 32;
    const Case cases[] = {
        {"sorted", {1, 2, 3}, true},
        {"two swapped", {2, 1, 3}, true},
        {"reversed", {3, 2, 1}, true},
        {"one identifier twice", {1, 2, 2}, false},
        // The reader keeps the low 32 bits of a big identifier: two that
        // differ only above them are one identifier twice.
        {"big identifiers alike in their low bits", {1, 2, high | 2}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileWriter::Settings settings;
        // Makes the writer keep the order of the AddObject calls, without which the unsorted cases
        // would not reach the reader unsorted.
        settings.tableInAddedOrder = true;
        settings.bigIDs = true;
        SerializedFileWriter writer(settings);
        for (size_t i = 0; i < c.ids.size(); ++i)
        {
            // The value ties an object to its identifier and its stored position. For {2, 1, 3}
            // the values are 20, 11 and 32, so a sort that moved identifiers without their data
            // would be seen below. The cast drops the upper half of a big identifier, as the
            // reader does.
            FixtureAsset* asset = MakeFixtureAsset(int(10 * SInt32(c.ids[i]) + int(i)));
            writer.AddObject(*asset, c.ids[i]);
            DestroySingleObject(asset);
        }
        LogMessageCapture log;
        std::unique_ptr<SerializedFile> file = Open(writer.Build());
        if (!c.accepted)
        {
            EXPECT_EQ(nullptr, file);
            // Both refused cases repeat the identifier 2, once directly and once as 5 * 2^32 + 2,
            // so one text serves for both.
            EXPECT_TRUE(log.Contains("because it is corrupted. Its object table names the local identifier 2 twice."))
                << log.Last();
            continue;
        }
        ASSERT_NE(nullptr, file);
        EXPECT_EQ(0u, log.Count()) << log.Last();
        std::vector<SInt32> listed;
        file->GetAllFileIDs(listed);
        EXPECT_EQ((std::vector<SInt32>{1, 2, 3}), listed);
        EXPECT_EQ(3, file->GetHighestID());
        for (size_t i = 0; i < c.ids.size(); ++i)
        {
            const SInt32 id = SInt32(c.ids[i]);
            EXPECT_TRUE(file->IsAvailable(id)) << id;
            FixtureAsset* read = Read(*file, id);
            ASSERT_NE(nullptr, read) << id;
            EXPECT_EQ(10 * id + int(i), read->m_Value) << "each identifier keeps its own object";
        }
        EXPECT_EQ(0u, log.Count()) << log.Last();
    }
}

TEST_F(SerializedFileTest, ObjectWithoutItsStoredTreeIsRefused)
{
    SerializedFileWriter writer = MakeTwoAssetWriter();
    writer.RemoveTypeTree(kFixtureAssetClassID);
    // A tree for another class keeps this a file that stores trees. The missing one is then a
    // fault of the object, found on reading it, while Open still succeeds.
    writer.SetTypeTree(kFixtureSmallClassID, TypeTree("Base", "FixtureSmall", 4));
    std::unique_ptr<SerializedFile> file = Open(writer.Build());
    ASSERT_NE(nullptr, file);
    LogMessageCapture log;
    EXPECT_EQ(nullptr, Read(*file, 1));
    EXPECT_TRUE(log.Contains("has no stored type tree"));
}

TEST_F(SerializedFileTest, ChangedLayoutIsReadTolerantly)
{
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    // A stored layout with only "m_Value": the tolerant reader keeps the rest.
    TypeTree stored("Base", "FixtureAsset", 4);
    stored.m_Children.push_back(TypeTree("m_Value", "int", 4));
    writer.SetTypeTree(kFixtureAssetClassID, stored);
    // The four bytes are 42 in little-endian order and match the single int in the stored tree.
    writer.AddRawObject(1, kFixtureAssetClassID, kFixtureAssetClassID, Bytes{42, 0, 0, 0});
    std::unique_ptr<SerializedFile> file = Open(writer.Build());
    ASSERT_NE(nullptr, file);
    LogMessageCapture log;
    bool changed = false;
    FixtureAsset* asset = Read(*file, 1, &changed);
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(42, asset->m_Value);
    EXPECT_TRUE(asset->m_WasReset);
    EXPECT_TRUE(changed);
    // A changed layout is reported through the flag and not through the log.
    EXPECT_EQ(0u, log.Count());
}

TEST_F(SerializedFileTest, StreamedByteCountMismatchIsReported)
{
    SerializedFileWriter::Settings settings;
    // With no stored tree to compare against, the object goes through the streamed reader, and a
    // wrong layout shows up in the number of bytes it consumed.
    settings.storeTypeTrees = false;
    SerializedFileWriter writer(settings);
    // FixtureSmall reads 4 bytes; 5 are stored.
    writer.AddRawObject(1, kFixtureSmallClassID, kFixtureSmallClassID, Bytes{1, 0, 0, 0, 9});
    std::unique_ptr<SerializedFile> file = Open(writer.Build());
    ASSERT_NE(nullptr, file);
    LogMessageCapture log;
    // ReadAny and not Read, since the object is a FixtureSmall and would fail the class check in
    // Read.
    Object* obj = ReadAny(*file, 1);
    ASSERT_NE(nullptr, obj) << "the object is kept";
    EXPECT_TRUE(log.Contains("Mismatched serialization in the builtin class 'FixtureSmall'. (Read 4 bytes but expected 5 bytes)"));
}

TEST_F(SerializedFileTest, MissingEntriesAndUnknownClasses)
{
    SerializedFileWriter::Settings settings;
    settings.storeTypeTrees = false;
    SerializedFileWriter writer(settings);
    writer.AddRawObject(1, 1012, 1012, Bytes(4, 0));
    writer.AddRawObject(2, kFixtureSmallClassID, kFixtureSmallClassID, Bytes(4, 0), true);
    writer.AddRawObject(4, 30000, 30000, Bytes(4, 0));
    std::unique_ptr<SerializedFile> file = Open(writer.Build());
    ASSERT_NE(nullptr, file);
    LogMessageCapture log;
    // The destroyed entry 2 and the absent 3 behave alike: no object and no message.
    EXPECT_EQ(nullptr, ReadAny(*file, 2));
    EXPECT_EQ(nullptr, ReadAny(*file, 3));
    EXPECT_EQ(0u, log.Count());
    // Reported once each, whether the class is unregistered or outside the class-ID range.
    const struct
    {
        SInt32 localID;
        const char* message;
    } unknown[] = {{1, "Could not produce class with ID 1011"}, {4, "Could not produce class with ID 30000"}};
    for (const auto& c : unknown)
    {
        // Starts each case with an empty log, so comparing the whole list proves that there was
        // one message and no more. Object 1 is stored as 1012 but named as 1011, as in
        // TableEntriesAndLookups.
        log.Clear();
        EXPECT_EQ(nullptr, ReadAny(*file, c.localID));
        EXPECT_EQ((std::vector<std::string>{c.message}), log.Messages());
    }
}

TEST_F(SerializedFileTest, BuiltinResourceObjectsAreHidden)
{
    std::unique_ptr<SerializedFile> file = Open(MakeTwoAssetWriter().Build(), kIsBuiltinResourcesFile);
    ASSERT_NE(nullptr, file);
    FixtureAsset* asset = Read(*file, 1);
    ASSERT_NE(nullptr, asset);
    // 15 has the four lowest flag bits set. Nothing in the stored object asks for them; they come
    // from the option given to Open.
    EXPECT_EQ(15, asset->GetHideFlags());
}

TEST_F(SerializedFileTest, ReadIntoAnExistingObjectKeepsIt)
{
    std::unique_ptr<SerializedFile> file = Open(MakeTwoAssetWriter().Build());
    ASSERT_NE(nullptr, file);
    FixtureAsset* existing = MakeFixtureAsset(0);
    // Listed by hand because the object does not come from ReadAny. The test calls ReadObject
    // directly below, so it is not listed a second time.
    m_Made.push_back(existing);
    const int id = existing->GetInstanceID();
    Object* obj = existing;
    // A non-null object pointer asks for the data to be read into that object, which must keep its
    // address and instance ID. The tree and change outputs may be null.
    file->ReadObject(1, 0, kCreateObjectDefault, true, nullptr, nullptr, &obj);
    EXPECT_EQ(existing, obj);
    EXPECT_EQ(id, existing->GetInstanceID());
    EXPECT_EQ(11, existing->m_Value);

    // An object of another class is not read with the wrong fields.
    FixtureSmall* other = static_cast<FixtureSmall*>(Object::Produce(kFixtureSmallClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(other);
    // Differs from the stored 11, so a value written by mistake would show.
    other->m_Value = 5;
    Object* into = other;
    LogMessageCapture log;
    file->ReadObject(1, 0, kCreateObjectDefault, true, nullptr, nullptr, &into);
    EXPECT_EQ(other, into);
    EXPECT_EQ(5, other->m_Value);
    EXPECT_TRUE(log.Contains("is stored as class 7, not as class 14"));
}

TEST_F(SerializedFileTest, TextFormIsRecognised)
{
    // The text form is recognised from the content, as neither file name has an extension to go
    // by.
    const std::string text = "%YAML 1.1\n%TAG !u! tag:x\n";
    ASSERT_TRUE(WriteFixtureFile(PathOf("text"), Bytes(text.begin(), text.end())));
    EXPECT_TRUE(IsSerializedFileTextFile(PathOf("text")));
    ASSERT_TRUE(WriteFixtureFile(PathOf("binary"), MakeTwoAssetWriter().Build()));
    EXPECT_FALSE(IsSerializedFileTextFile(PathOf("binary")));
}
