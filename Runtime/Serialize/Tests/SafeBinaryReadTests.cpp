// Reading data stored in an older layout: fields added, removed, reordered,
// renamed and retyped, in both byte orders.

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StdConverters.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
// Converters and renames live in tables outside the reader, so the fixture fills both before a
// test body runs and empties them afterwards. SafeBinaryRead::FindConverter is static and reads
// that shared state.
class SafeBinaryReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeStdConverters();
        InitializeGlobalNameConversion();
    }
    void TearDown() override
    {
        CleanupStdConverters();
        CleanupGlobalNameConversion();
    }
};

// Stores the contents of value without an enclosing name, which is the form SafeRead opens as the
// root "Base". The template argument and the flag given to Init both come from kSwap, so they
// cannot disagree. The reference is non-const because the same Transfer methods serve reading and
// writing.
template<bool kSwap, class T>
Bytes WriteValue(T& value)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<kSwap> writer;
    writer.Init(kSwap ? kSwapEndianess : 0).InitWrite(sink);
    SerializeTraits<T>::Transfer(value, writer);
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Reads `value` from bytes laid out by `stored`, as the object-file reader
// does for an object whose stored tree differs.
template<class T>
void SafeRead(const TypeTree& stored, const Bytes& bytes, T& value, int flags = 0)
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    // The writer fixes its byte order by template argument, but this reader learns it from flags.
    // A caller with swapped bytes must pass kSwapEndianess, or counts and values would be read
    // reversed.
    reader.Init(stored, 0, bytes.size(), flags).InitRead(source, 0, bytes.size());
    // "Base" has to equal the root name in the stored tree, otherwise the reader logs a mismatch,
    // as RootNameMismatchIsReportedAndRead checks.
    reader.Transfer(value, "Base");
    reader.GetCachedReader().End();
}

// Builds the stored layout from the type's own Transfer method. Taking value by copy keeps the
// caller's object out of reach of that call.
template<class T>
TypeTree TreeOf(T value)
{
    TypeTree tree;
    GenerateTypeTreeOf(value, tree, 0);
    return tree;
}

struct Inner
{
    DECLARE_SERIALIZE_NO_PPTR(Inner)
    int a = 0;
    std::string b;
};
template<class TransferFunction>
void Inner::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(a, "a");
    transfer.Transfer(b, "b");
}

// Elements stored as Inner are expected to load into this type although its type string, field
// order and field set differ. extra has no stored counterpart, so its 2.5 shows that defaults
// survive inside array elements too.
struct InnerNew
{
    static const char* GetTypeString() { return "InnerRenamedType"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    std::string b;
    float extra = 2.5f;
    int a = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(b, "b");
        transfer.Transfer(extra, "extra");
        transfer.Transfer(a, "a");
    }
};

// The layout a file was written with.
struct PhysicsManagerOld
{
    static const char* GetTypeString() { return "PhysicsManager"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    float m_Gravity = -9.81f;
    // The spelling is part of the stored layout: a rename registered for PhysicsManager maps it to
    // m_BounceThreshold. Correcting it here would leave the test no rename to exercise.
    float m_BounceTreshold = 2.0f;
    short m_Count = -2;
    int m_Small = 300;
    int m_Removed = 99;
    bool m_Flag = true;
    std::string m_Name = "physics";
    std::vector<int> m_Values = {1, -2, 3};
    std::vector<std::string> m_Names = {"x", "yy", "zzz"};
    std::vector<Inner> m_Inners = {{1, "one"}, {2, "two"}};
    std::map<int, short> m_Map = {{3, -3}, {1, 7}};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Gravity, "m_Gravity");
        transfer.Transfer(m_BounceTreshold, "m_BounceTreshold");
        transfer.Transfer(m_Count, "m_Count");
        // m_Count ends at byte 10, so this padding moves m_Small to byte 12. The safe read has to
        // step over the same gap when it walks the stored fields.
        transfer.Align();
        transfer.Transfer(m_Small, "m_Small");
        transfer.Transfer(m_Removed, "m_Removed");
        transfer.Transfer(m_Flag, "m_Flag");
        // m_Flag takes byte 20 alone, and the padding puts the length of m_Name at byte 24.
        transfer.Align();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_Inners, "m_Inners");
        transfer.Transfer(m_Map, "m_Map");
    }
};

// The current layout: reordered, renamed, retyped, one field added, one gone.
struct PhysicsManagerNew
{
    static const char* GetTypeString() { return "PhysicsManager"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    std::string m_Name;
    std::map<int, int> m_Map;
    unsigned short m_Count = 0;
    unsigned char m_Small = 0;
    float m_BounceThreshold = 0;
    // Nothing by this name is stored, so 17 must still be here after the read.
    int m_Added = 17;
    float m_Gravity = 0;
    std::vector<float> m_Values;
    std::vector<std::string> m_Names;
    std::vector<InnerNew> m_Inners;
    bool m_Flag = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Map, "m_Map");
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Small, "m_Small");
        // Here the padding follows m_Count and m_Small together, while the stored layout pads
        // after m_Count alone. The two layouts therefore disagree on offsets as well as on order.
        transfer.Align();
        transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
        transfer.Transfer(m_Added, "m_Added");
        transfer.Transfer(m_Gravity, "m_Gravity");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_Inners, "m_Inners");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Align();
    }
};

// All instances share the type string "Holder", so a tree made from Holder<short> fits a
// Holder<int> at the root and differs just in the type of v.
template<class T>
struct Holder
{
    static const char* GetTypeString() { return "Holder"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    T v{};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(v, "v"); }
};

// Asks for the new spelling under a type name that has no such rename. The 5 differs from the
// stored 2.0, so a rename applied by mistake would show.
struct OtherManager
{
    static const char* GetTypeString() { return "OtherManager"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    float m_BounceThreshold = 5;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(m_BounceThreshold, "m_BounceThreshold"); }
};

// Uses the type string "Holder" so that a stored Holder<int> matches at the root. v comes after
// two fields that are not stored, which checks that failed lookups do not disturb a later one.
struct Wider
{
    static const char* GetTypeString() { return "Holder"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    std::vector<int> list = {4, 4};
    unsigned size = 99;
    int v = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(list, "list");
        transfer.TransferTypeless(&size, "image data");
        transfer.Transfer(v, "v");
    }
};

// Transfers no fields, so its stored form has no bytes. The three flags just record what the
// version queries answered during the last Transfer.
struct Versioned
{
    static const char* GetTypeString() { return "Versioned"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    int version = 1;
    bool old = false, smaller = false, current = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Declares the version of the code. IsCurrentVersion compares the stored version with this
        // one, so the declaration comes before the queries.
        transfer.SetVersion(version);
        old = transfer.IsOldVersion(1);
        smaller = transfer.IsVersionSmallerOrEqual(1);
        current = transfer.IsCurrentVersion();
    }
};

// Writes `from` as a Holder<From>, reads it as a Holder<To> that starts at `initial`.
template<class From, class To>
To Convert(From from, To initial)
{
    Holder<From> stored;
    stored.v = from;
    const Bytes bytes = WriteValue<false>(stored);
    Holder<To> read;
    // When no converter exists, initial is what comes back. Callers must choose it different from
    // the converted value, or the two outcomes look the same.
    read.v = initial;
    SafeRead(TreeOf(stored), bytes, read);
    return read.v;
}
} // namespace

TEST_F(SafeBinaryReadTest, OlderLayoutReadsFieldByField)
{
    for (bool swap : {false, true})
    {
        PhysicsManagerOld old;
        const Bytes bytes = swap ? WriteValue<true>(old) : WriteValue<false>(old);
        PhysicsManagerNew current;
        SafeRead(TreeOf(old), bytes, current, swap ? kSwapEndianess : 0);

        EXPECT_EQ(current.m_Name, "physics") << swap;
        // The stored SInt16 -2 has the bits 0xFFFE, which read as 65534 in an unsigned 16-bit
        // field.
        EXPECT_EQ(current.m_Count, 65534) << swap;
        // 300 is 256 + 44, and the conversion to one byte keeps the low 44.
        EXPECT_EQ(current.m_Small, 44) << swap;
        EXPECT_EQ(current.m_BounceThreshold, 2.0f) << swap;
        EXPECT_EQ(current.m_Added, 17) << swap;
        EXPECT_EQ(current.m_Gravity, -9.81f) << swap;
        // The conversion from int to float is applied to the elements of the array, not just to
        // plain fields.
        EXPECT_EQ(current.m_Values, (std::vector<float>{1.0f, -2.0f, 3.0f})) << swap;
        EXPECT_EQ(current.m_Names, (std::vector<std::string>{"x", "yy", "zzz"})) << swap;
        // Stops the test here on a wrong size, because the next lines index element 1.
        ASSERT_EQ(current.m_Inners.size(), 2u);
        EXPECT_EQ(current.m_Inners[1].a, 2);
        EXPECT_EQ(current.m_Inners[1].b, "two");
        EXPECT_EQ(current.m_Inners[1].extra, 2.5f);
        EXPECT_EQ(current.m_Map, (std::map<int, int>{{1, 7}, {3, -3}})) << swap;
        // m_Flag is asked for last but stored before m_Name, so the lookup has to go back in the
        // stored data.
        EXPECT_TRUE(current.m_Flag) << swap;
    }
}

TEST_F(SafeBinaryReadTest, RenamesApplyOnlyUnderTheirTypeName)
{
    PhysicsManagerOld old;
    const Bytes bytes = WriteValue<false>(old);
    TypeTree tree = TreeOf(old);
    // Giving the stored root the type name that OtherManager asks for rules out a type mismatch as
    // the reason the field stays unread.
    tree.m_Type = "OtherManager";

    // The rename is looked up under the type name the code asks for.
    OtherManager other;
    SafeRead(tree, bytes, other);
    EXPECT_EQ(other.m_BounceThreshold, 5);
}

TEST_F(SafeBinaryReadTest, StandardConversions)
{
    EXPECT_EQ((Convert<short, int>(-2, 0)), -2);
    EXPECT_EQ((Convert<short, unsigned short>(-2, 0)), 65534);
    EXPECT_EQ((Convert<int, unsigned char>(300, 0)), 44);
    EXPECT_EQ((Convert<int, unsigned int>(-1, 0)), 4294967295u);
    // The value does not fit in 32 bits; the low half, 5, is what remains.
    EXPECT_EQ((Convert<unsigned long long, int>((1ULL << 32) + 5, 0)), 5);
    EXPECT_EQ((Convert<unsigned long long, bool>((1ULL << 32) + 5, false)), true);
    EXPECT_EQ((Convert<unsigned char, bool>(0, true)), false);
    EXPECT_EQ((Convert<bool, int>(true, 0)), 1);
    // 16777217 is 2^24 + 1 and needs 25 significant bits, while a float has 24, so it rounds to
    // 16777216.
    EXPECT_EQ((Convert<int, float>(16777217, 0.0f)), 16777216.0f);
    EXPECT_EQ((Convert<double, float>(0.1, 0.0f)), 0.1f);
    // Widening is exact and keeps the rounding already in 0.1f, so the result is compared with the
    // widened float and not with the double 0.1.
    EXPECT_EQ((Convert<float, double>(0.1f, 0.0)), static_cast<double>(0.1f));
    EXPECT_EQ((Convert<signed char, long long>(-5, 0)), -5);
    // No converter: the field keeps its value.
    EXPECT_EQ((Convert<bool, float>(true, 3.0f)), 3.0f);
    EXPECT_EQ((Convert<float, int>(2.5f, 7)), 7);
    // SInt64 is a valid target, as the line for signed char shows, but not a source. The 5 would
    // fit in an int, so the missing converter is what leaves the 7.
    EXPECT_EQ((Convert<long long, int>(5, 7)), 7);
    EXPECT_EQ((Convert<double, int>(1.0, 7)), 7);
}

TEST_F(SafeBinaryReadTest, ConverterTableHoldsTheStandardPairs)
{
    const char* integers[] = {"UInt64", "SInt64", "int", "unsigned int", "UInt16", "SInt16", "UInt8", "SInt8", "bool"};
    // The integer list without SInt64, which has no converters leading from it.
    const char* sources[] = {"UInt64", "int", "unsigned int", "UInt16", "SInt16", "UInt8", "SInt8", "bool"};
    int found = 0;
    for (const char* from : sources)
        for (const char* to : integers)
            found += SafeBinaryRead::FindConverter(from, to) != nullptr;
    found += SafeBinaryRead::FindConverter("float", "double") != nullptr;
    found += SafeBinaryRead::FindConverter("double", "float") != nullptr;
    found += SafeBinaryRead::FindConverter("int", "float") != nullptr;
    // 8 sources times 9 targets give 72, including pairs of equal types such as int to int; the
    // three floating-point pairs make 75.
    EXPECT_EQ(found, 75);
    EXPECT_EQ(SafeBinaryRead::FindConverter("SInt64", "int"), nullptr);
    EXPECT_EQ(SafeBinaryRead::FindConverter("char", "int"), nullptr);
    EXPECT_EQ(SafeBinaryRead::FindConverter("int", "char"), nullptr);
    // TearDown calls this again after the test, so the cleanup must accept tables that are already
    // empty.
    CleanupStdConverters();
    EXPECT_EQ(SafeBinaryRead::FindConverter("int", "float"), nullptr);
}

TEST_F(SafeBinaryReadTest, MissingFieldsKeepTheirValues)
{
    Holder<int> stored;
    stored.v = 5;
    const Bytes bytes = WriteValue<false>(stored);
    Wider wider;
    SafeRead(TreeOf(stored), bytes, wider);
    EXPECT_EQ(wider.list, (std::vector<int>{4, 4}));
    // A missing typeless block does not keep the old 99: its size becomes zero, so a caller that
    // goes on to fetch the data asks for no bytes.
    EXPECT_EQ(wider.size, 0u);
    EXPECT_EQ(wider.v, 5);
}

TEST_F(SafeBinaryReadTest, VersionQueriesReadTheStoredVersion)
{
    Versioned value;
    // The tree must be taken before version is raised, since it captures the version that value
    // declares at this moment.
    const TypeTree stored = TreeOf(value); // version 1
    value.version = 2;
    // No bytes are needed because the stored version comes from the tree, not from the data.
    SafeRead(stored, Bytes(), value);
    EXPECT_TRUE(value.old);
    EXPECT_TRUE(value.smaller);
    EXPECT_FALSE(value.current);
}

TEST_F(SafeBinaryReadTest, RootNameMismatchIsReportedAndRead)
{
    Holder<int> stored;
    stored.v = 8;
    const Bytes bytes = WriteValue<false>(stored);
    TypeTree tree = TreeOf(stored);
    tree.m_Name = "Other";
    LogMessageCapture log;
    Holder<int> read;
    SafeRead(tree, bytes, read);
    // The text is the condition as the reader's source spells it, so renaming either operand there
    // changes what this test must look for.
    EXPECT_TRUE(log.Contains("name != m_OldBaseType->m_Name"));
    EXPECT_EQ(read.v, 8);
}

namespace
{
struct ListHolder
{
    static const char* GetTypeString() { return "ListHolder"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    std::vector<Inner> m_List;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(m_List, "m_List"); }
};
} // namespace

// A hostile tree whose elements weigh nothing cannot make a small object
// claim millions of elements, each searched through thousands of fields.
TEST_F(SafeBinaryReadTest, WeightlessElementsCannotInflateTheWork)
{
    // The 5000 children are all named "x", so a lookup of "a" or "b" would pass over every one of
    // them. With about a million elements that is more than ten billion comparisons.
    TypeTree element("data", "Inner", 0);
    for (int i = 0; i < 5000; ++i)
        element.m_Children.emplace_back("x", "int", 0);
    TypeTree array("Array", "Array", -1);
    array.m_IsArray = 1;
    array.m_Children.emplace_back("size", "int", 4);
    array.m_Children.push_back(element);
    TypeTree list("m_List", "vector", -1);
    list.m_Children.push_back(array);
    TypeTree root("Base", "ListHolder", -1);
    root.m_Children.push_back(list);
    int index = 0;
    RecalculateTypeTreeByteSize(root, index);
    // Set after the recalculation so that -1 stands whatever size that pass gave the root.
    root.m_ByteSize = -1;

    Bytes bytes = HexBytes("00 00 10 00"); // a million elements
    // 4092 bytes follow the count, too few for 1048576 elements even at one byte apiece, so the
    // count can be refused although the tree gives the elements no size.
    bytes.resize(4096, 0);
    LogMessageCapture log;
    ListHolder holder;
    SafeRead(root, bytes, holder);
    EXPECT_TRUE(holder.m_List.empty());
    EXPECT_TRUE(log.Contains("is corrupted"));
}

namespace
{
// Puts a field of variable length before a fixed one, so the position of m_After can be found only
// by getting through m_Names.
struct CountThenValue
{
    static const char* GetTypeString() { return "CountThenValue"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    std::vector<std::string> m_Names;
    int m_After = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_After, "m_After");
    }
};
} // namespace

// A corrupt count hides where every later field starts: those fields are
// not stored as far as the read can tell, so they keep their values.
TEST_F(SafeBinaryReadTest, FieldsAfterACorruptCountKeepTheirValues)
{
    CountThenValue stored;
    stored.m_Names = {"a"};
    stored.m_After = 5;
    Bytes bytes = WriteValue<false>(stored);
    // This is the high byte of a little-endian count, so 1 becomes 0x7F000001, over two billion
    // strings.
    bytes[3] = 0x7F; // the count of m_Names
    LogMessageCapture log;
    CountThenValue read;
    // 9 is neither the stored 5 nor the default 0, so the check below can tell a kept value from
    // one that was read or reset.
    read.m_After = 9;
    SafeRead(TreeOf(stored), bytes, read);
    EXPECT_TRUE(read.m_Names.empty());
    EXPECT_EQ(read.m_After, 9);
    EXPECT_TRUE(log.Contains("is corrupted"));
}

// The rest of a level stored in the layout the caller expects reads with the
// streamed reader, from where the last looked-up field ends.
TEST_F(SafeBinaryReadTest, RemainingChildrenInTheExpectedLayoutReadStreamed)
{
    CountThenValue stored;
    stored.m_Names = {"a", "bb"};
    stored.m_After = 5;
    const TypeTree tree = TreeOf(stored);
    TypeTree afterOnly = tree;
    // What is left of the level once m_Names has been looked up.
    afterOnly.m_Children.erase(afterOnly.m_Children.begin());
    TypeTree retyped = afterOnly;
    // float takes as many bytes as the stored int, so the type name, not the size, has to cause
    // the refusal.
    retyped.m_Children.front().m_Type = "float";

    const struct
    {
        bool swap;
        bool lookUpNamesFirst;
        const TypeTree* expected;
        bool streamed;
    } cases[] = {
        {false, true, &afterOnly, true}, {true, true, &afterOnly, true}, {false, false, &tree, true},
        {false, false, &afterOnly, false}, // a stored child the caller does not expect
        {false, true, &retyped, false},
    };
    for (const auto& each : cases)
    {
        const Bytes bytes = each.swap ? WriteValue<true>(stored) : WriteValue<false>(stored);
        MemoryCacheReader source(bytes);
        SafeBinaryRead reader;
        reader.Init(tree, 0, bytes.size(), each.swap ? kSwapEndianess : 0).InitRead(source, 0, bytes.size());
        // Opens the root level by hand so that the lookup of m_Names and the streamed rest happen
        // inside the same level; EndTransfer below closes it.
        reader.BeginTransfer("Base", "CountThenValue", nullptr, true);
        CountThenValue read;
        // Moves the start of the remaining children past m_Names. The count takes 4 bytes and the
        // padded strings 8 each, so m_After is then at byte 20.
        if (each.lookUpNamesFirst)
            reader.Transfer(read.m_Names, "m_Names");
        // The lambda is generic because the streamed reader's type depends on the byte order. The
        // result tells whether the layouts matched.
        const bool streamed = reader.ReadRemainingChildrenStreamed(*each.expected, [&](auto& streamedReader) {
            if (!each.lookUpNamesFirst)
                streamedReader.Transfer(read.m_Names, "m_Names");
            streamedReader.Transfer(read.m_After, "m_After");
        });
        reader.EndTransfer();
        EXPECT_EQ(streamed, each.streamed) << each.swap << each.lookUpNamesFirst;
        // On a refusal the callback must not have run, so m_After keeps its default 0.
        EXPECT_EQ(read.m_After, each.streamed ? 5 : 0) << each.swap << each.lookUpNamesFirst;
        if (each.streamed)
        {
            EXPECT_EQ(read.m_Names, stored.m_Names);
        }
    }
}
