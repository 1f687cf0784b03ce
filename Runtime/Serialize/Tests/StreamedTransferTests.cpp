// Stored forms of the streamed writer and reader, plain and byte-swapped.

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace
{
// kSwap picks the writer type, and the calls in these tests leave flags at 0 for both byte orders.
// CompleteWriting is checked here, so a failed write is reported before its bytes are compared.
template<bool kSwap, class T>
Bytes Write(T& value, int flags = 0)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<kSwap> writer;
    writer.Init(flags).InitWrite(sink);
    SerializeTraits<T>::Transfer(value, writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// True when the read stayed inside the bytes and consumed all of them.
template<bool kSwap, class T>
bool Read(const Bytes& bytes, T& value, int flags = 0)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<kSwap> reader;
    CachedReader& cache = reader.Init(flags);
    cache.InitRead(source, 0, bytes.size());
    SerializeTraits<T>::Transfer(value, reader);
    // Taken before End finishes the read, then combined with the position that End returns.
    const bool outOfBounds = cache.IsOutOfBounds();
    // The bounds flag catches a read that went too far, and the comparison with the size catches
    // one that stopped early and left bytes unread.
    return cache.End() == bytes.size() && !outOfBounds;
}

// Lets a lambda stand in for a class with serialized fields, so a golden case can state its
// transfers in place.
struct Fields
{
    DECLARE_SERIALIZE_NO_PPTR(Fields)
    std::function<void(StreamedBinaryWrite<false>&)> write;
};

template<class TransferFunction>
void Fields::Transfer(TransferFunction& transfer)
{
    // write accepts just the plain streamed writer. For other transfer types the body is empty,
    // which lets the template compile but means a Fields object stores nothing through the swapped
    // writer.
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryWrite<false>>)
        write(transfer);
}

struct GoldenCase
{
    const char* name;
    std::function<void(StreamedBinaryWrite<false>&)> write;
    const char* hex;
};

// Covers the kinds of field in a single object. A new member has to be added to Transfer and to
// operator== as well, or the round trip will not check it.
struct Everything
{
    DECLARE_SERIALIZE(Everything)
    bool flag = true;
    signed char s8 = -2;
    short s16 = -300;
    unsigned short u16 = 0xBEEF;
    int i32 = -123456;
    unsigned int u32 = 0xDEADBEEF;
    long long s64 = -0x123456789LL;
    unsigned long long u64 = 0x0102030405060708ULL;
    float f = 1.5f;
    double d = -2.25;
    std::string text = "tovix";
    std::vector<int> numbers = {1, -2, 3};
    std::vector<std::string> words = {"a", "bc", ""};
    std::map<int, std::string> names = {{5, "five"}, {-1, "minus"}};
    std::set<unsigned short> keys = {9, 2};
    std::pair<int, float> pair = {4, 0.5f};
    TestRef ref;
    std::vector<std::uint8_t> blob = {1, 2, 3, 4, 5, 6};

    bool operator==(const Everything& o) const
    {
        // The reference is compared through m_InstanceID because TestRef has no comparison of its
        // own.
        return flag == o.flag && s8 == o.s8 && s16 == o.s16 && u16 == o.u16 && i32 == o.i32 && u32 == o.u32 && s64 == o.s64 &&
               u64 == o.u64 && f == o.f && d == o.d && text == o.text && numbers == o.numbers && words == o.words &&
               names == o.names && keys == o.keys && pair == o.pair && ref.m_InstanceID == o.ref.m_InstanceID && blob == o.blob;
    }
};

template<class TransferFunction>
void Everything::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(flag, "flag");
    transfer.Transfer(s8, "s8");
    transfer.Transfer(s16, "s16");
    // flag, s8 and s16 fill bytes 0 to 3 exactly, so this call adds no padding.
    transfer.Align();
    transfer.Transfer(u16, "u16");
    // u16 ends at byte 6, and two bytes of padding bring i32 to byte 8.
    transfer.Align();
    transfer.Transfer(i32, "i32");
    transfer.Transfer(u32, "u32");
    transfer.Transfer(s64, "s64");
    transfer.Transfer(u64, "u64");
    transfer.Transfer(f, "f");
    transfer.Transfer(d, "d");
    transfer.Transfer(text, "text");
    transfer.Transfer(numbers, "numbers");
    transfer.Transfer(words, "words");
    transfer.Transfer(names, "names");
    transfer.Transfer(keys, "keys");
    // A set gets no padding of its own: the golden case of two one-byte keys is 6 bytes long. Two
    // 16-bit keys happen to end on a multiple of four, but an odd number would not.
    transfer.Align();
    transfer.Transfer(pair, "pair");
    transfer.Transfer(ref, "ref");
    // When writing, this is the size that gets stored; when reading, TransferTypeless replaces it
    // with the stored one.
    unsigned size = static_cast<unsigned>(blob.size());
    transfer.TransferTypeless(&size, "blob");
    // Must happen before blob.data() is taken below, because resizing can move the buffer and the
    // data needs room for size bytes.
    if (transfer.IsReading())
        blob.resize(size);
    transfer.TransferTypelessData(size, blob.data());
}
} // namespace

TEST(StreamedBinaryWrite, StoredFormsAreGolden)
{
    // Values are stored low byte first, so 0x01020304 becomes 04 03 02 01. Strings and typeless
    // data are padded to four bytes, while plain fields, pairs and sets are not: the pair of a
    // byte and an int takes 5 bytes.
    const GoldenCase cases[] = {
        {"bool, Align, int", [](auto& t) { bool b = true; int i = 0x01020304; t.Transfer(b, "b"); t.Align(); t.Transfer(i, "i"); },
         "01 00 00 00 04 03 02 01"},
        {"bool, int without Align", [](auto& t) { bool b = true; int i = 0x01020304; t.Transfer(b, "b"); t.Transfer(i, "i"); },
         "01 04 03 02 01"},
        {"a last 1-byte field has no padding", [](auto& t) { int i = 7; bool b = false; t.Transfer(i, "i"); t.Transfer(b, "b"); },
         "07 00 00 00 00"},
        {"string of 5", [](auto& t) { std::string s = "hello"; t.Transfer(s, "s"); }, "05 00 00 00 68 65 6c 6c 6f 00 00 00"},
        {"empty string", [](auto& t) { std::string s; t.Transfer(s, "s"); }, "00 00 00 00"},
        {"empty array", [](auto& t) { std::vector<int> v; t.Transfer(v, "v"); }, "00 00 00 00"},
        {"array of SInt16", [](auto& t) { std::vector<short> v = {1, -2}; t.Transfer(v, "v"); }, "02 00 00 00 01 00 fe ff"},
        {"map in key order, key then value", [](auto& t) { std::map<int, short> m = {{2, 20}, {1, 10}}; t.Transfer(m, "m"); },
         "02 00 00 00 01 00 00 00 0a 00 02 00 00 00 14 00"},
        {"set in ascending order", [](auto& t) { std::set<unsigned char> s = {9, 3}; t.Transfer(s, "s"); }, "02 00 00 00 03 09"},
        {"pair", [](auto& t) { std::pair<unsigned char, int> p = {1, 2}; t.Transfer(p, "p"); }, "01 02 00 00 00"},
        {"reference without file translation", [](auto& t) { TestRef r; r.m_InstanceID = -12; t.Transfer(r, "r"); },
         "f4 ff ff ff 00 00 00 00"},
        {"typeless data of 6 bytes", [](auto& t) { std::uint8_t d[6] = {1, 2, 3, 4, 5, 6}; unsigned n = 6; t.TransferTypeless(&n, "d"); t.TransferTypelessData(n, d); },
         "06 00 00 00 01 02 03 04 05 06 00 00"},
        {"64-bit and double", [](auto& t) { long long a = -2; double d = 1.0; t.Transfer(a, "a"); t.Transfer(d, "d"); },
         "fe ff ff ff ff ff ff ff 00 00 00 00 00 00 f0 3f"},
    };
    for (const GoldenCase& golden : cases)
    {
        Fields fields{golden.write};
        // The expected text goes through HexBytes and back, so both sides have the same spacing
        // and letter case and a failure prints readable bytes.
        EXPECT_EQ(ToHex(Write<false>(fields)), ToHex(HexBytes(golden.hex))) << golden.name;
    }
}

TEST(StreamedBinaryWrite, AlignCountsFromTheStartOfTheStream)
{
    // A second value that starts at position 5 pads to 8, not to 5 + 4.
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    int first = 1;
    bool second = true;
    int third = 2;
    writer.Transfer(first, "a");
    writer.Transfer(second, "b");
    writer.Align();
    writer.Transfer(third, "c");
    writer.GetCachedWriter().CompleteWriting();
    EXPECT_EQ(ToHex(bytes), "01 00 00 00 01 00 00 00 02 00 00 00");
}

TEST(StreamedBinaryRead, RoundTripsEveryKindPlainAndSwapped)
{
    Everything original;
    // Differs from the default 0, so the comparisons below fail if the reference is not read.
    original.ref.m_InstanceID = 77;
    const Bytes plain = Write<false>(original);
    const Bytes swapped = Write<true>(original);
    // Swapping changes the order of bytes within a value, not the sizes or the padding.
    ASSERT_EQ(plain.size(), swapped.size());

    Everything fromPlain;
    // A new Everything already holds the same contents as original, so the containers are emptied
    // to make the comparison depend on what was read.
    fromPlain.text.clear(), fromPlain.numbers.clear(), fromPlain.words.clear(), fromPlain.names.clear(), fromPlain.keys.clear(), fromPlain.blob.clear();
    Everything fromSwapped = fromPlain;
    EXPECT_TRUE(Read<false>(plain, fromPlain));
    EXPECT_TRUE(Read<true>(swapped, fromSwapped));
    EXPECT_TRUE(fromPlain == original);
    EXPECT_TRUE(fromSwapped == original);
}

TEST(StreamedBinaryWrite, SwappingReversesValuesButNotBytes)
{
    Fields plainFields{[](auto& t) {
        short s = 0x0102; int i = 0x01020304; long long l = 0x0102030405060708LL; std::string text = "ab";
        std::vector<int> v = {0x0A0B0C0D}; std::uint8_t raw[3] = {7, 8, 9}; unsigned n = 3;
        t.Transfer(s, "s"); t.Align(); t.Transfer(i, "i"); t.Transfer(l, "l"); t.Transfer(text, "t"); t.Transfer(v, "v");
        t.TransferTypeless(&n, "raw"); t.TransferTypelessData(n, raw);
    }};
    Bytes plain = Write<false>(plainFields);
    EXPECT_EQ(ToHex(plain), "02 01 00 00 04 03 02 01 08 07 06 05 04 03 02 01 02 00 00 00 61 62 00 00 01 00 00 00 0d 0c 0b 0a 03 00 00 00 07 08 09 00");

    // The same values are written again by hand because Fields passes its lambda on to the plain
    // writer alone.
    short s = 0x0102; int i = 0x01020304; long long l = 0x0102030405060708LL; std::string text = "ab";
    std::vector<int> v = {0x0A0B0C0D}; std::uint8_t raw[3] = {7, 8, 9}; unsigned n = 3;
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<true> writer;
    writer.Init(kSwapEndianess).InitWrite(sink);
    writer.Transfer(s, "s"); writer.Align(); writer.Transfer(i, "i"); writer.Transfer(l, "l"); writer.Transfer(text, "t"); writer.Transfer(v, "v");
    writer.TransferTypeless(&n, "raw"); writer.TransferTypelessData(n, raw);
    writer.GetCachedWriter().CompleteWriting();
    // Lengths and counts are reversed like other ints, as in 00 00 00 02, while the text 61 62 and
    // the raw bytes 07 08 09 keep their order. The padding falls in the same places as in the
    // plain form.
    EXPECT_EQ(ToHex(bytes), "01 02 00 00 01 02 03 04 01 02 03 04 05 06 07 08 00 00 00 02 61 62 00 00 00 00 00 01 0a 0b 0c 0d 00 00 00 03 07 08 09 00");
}

TEST(StreamedBinaryRead, EmptyArrayLeavesTheContainerEmpty)
{
    // Starts with elements so that the test shows them being dropped, not merely none being added.
    std::vector<int> values = {1, 2, 3};
    EXPECT_TRUE(Read<false>(HexBytes("00 00 00 00"), values));
    EXPECT_TRUE(values.empty());
}

TEST(StreamedBinaryRead, RepeatedMapKeyKeepsTheFirstEntry)
{
    std::map<int, short> values;
    // Both entries have key 1, with the values 10 and 20. The second must still be consumed, since
    // Read also checks that no bytes are left, but it does not replace the first.
    EXPECT_TRUE(Read<false>(HexBytes("02 00 00 00 01 00 00 00 0a 00 01 00 00 00 14 00"), values));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[1], 10);
}

TEST(StreamedBinaryRead, ReferenceWithoutTranslationIgnoresPathID)
{
    TestRef ref;
    // The second int is 99 and has to be read to reach the end of the data, yet it must not affect
    // the instance ID.
    EXPECT_TRUE(Read<false>(HexBytes("05 00 00 00 63 00 00 00"), ref));
    EXPECT_EQ(ref.m_InstanceID, 5);
}

TEST(StreamedBinaryRead, BoolBytesOtherThanZeroOrOneReadAsTrue)
{
    bool value = false;
    // 0x7f is not a valid representation of a C++ bool, so the reader has to turn the byte into
    // true or false and not copy it into place.
    EXPECT_TRUE(Read<false>(HexBytes("7f"), value));
    EXPECT_TRUE(value);
}

// Counts from the file are checked against the bytes left before anything
// grows: a hostile count fails cleanly instead of allocating gigabytes.
TEST(StreamedBinaryRead, HostileCountsFailWithoutAllocating)
{
    struct CountCase
    {
        const char* name;
        const char* hex;
        // Runs one transfer into a local value and checks there that it came out empty.
        std::function<void(StreamedBinaryRead<false>&)> read;
    };
    // The counts are little-endian: the first is 2147483647 ints with 4 bytes left, and the string
    // claims 268435456 characters with 2 left. ff ff ff ff covers a count that is negative as a
    // signed int.
    const CountCase cases[] = {
        {"array of ints", "ff ff ff 7f 01 00 00 00", [](auto& r) { std::vector<int> v; r.Transfer(v, "v"); EXPECT_TRUE(v.empty()); }},
        {"negative array count", "ff ff ff ff", [](auto& r) { std::vector<std::string> v; r.Transfer(v, "v"); EXPECT_TRUE(v.empty()); }},
        {"array of structs", "00 00 00 40 00", [](auto& r) { std::vector<std::vector<int>> v; r.Transfer(v, "v"); EXPECT_TRUE(v.empty()); }},
        {"string", "00 00 00 10 61 62", [](auto& r) { std::string s; r.Transfer(s, "s"); EXPECT_TRUE(s.empty()); }},
        {"map", "ff ff ff 0f 01 00 00 00", [](auto& r) { std::map<int, int> m; r.Transfer(m, "m"); EXPECT_TRUE(m.empty()); }},
        {"typeless", "00 00 00 80 01 02", [](auto& r) { unsigned n = 1; r.TransferTypeless(&n, "d"); EXPECT_EQ(n, 0u); }},
    };
    for (const CountCase& hostile : cases)
    {
        // Created anew for each case, so a message from an earlier case cannot satisfy the check
        // below.
        LogMessageCapture log;
        const Bytes bytes = HexBytes(hostile.hex);
        MemoryCacheReader source(bytes);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, bytes.size());
        hostile.read(reader);
        // Refusing the count has to mark the reader out of bounds, so that the caller learns of
        // the failure although the container is merely empty.
        EXPECT_TRUE(reader.GetCachedReader().IsOutOfBounds()) << hostile.name;
        EXPECT_TRUE(log.Contains("is corrupted")) << hostile.name;
        reader.GetCachedReader().End();
    }
}

// A count the bytes left could hold at one byte per element, of elements
// that take more: the array grows with what is read, not to the count.
TEST(StreamedBinaryRead, ArraysOfStructsGrowWithWhatIsRead)
{
    Bytes bytes = HexBytes("e8 03 00 00"); // 1000 inner arrays
    // 1000 bytes pass a check of one byte per element for 1000 elements, but an empty inner array
    // takes 4 bytes for its count, so the data ends after 250.
    bytes.resize(4 + 1000, 0);            // room for 250 empty ones
    std::vector<std::vector<int>> values;
    LogMessageCapture log;
    EXPECT_FALSE(Read<false>(bytes, values));
    // Reserving by the count would give a capacity of at least 1000. 256 is the first power of two
    // above 250, which leaves room for growth by doubling.
    EXPECT_LE(values.capacity(), 256u);
    EXPECT_GE(values.size(), 250u);

    // Arrays that are whole read as before, plain and swapped.
    std::vector<std::vector<int>> whole(40, std::vector<int>{1, 2});
    // Each string takes 8 bytes: a length of 4, two characters and two bytes of padding. This
    // covers elements that carry padding of their own.
    std::vector<std::string> names(20, "ab");
    for (bool swapped : {false, true})
    {
        std::vector<std::vector<int>> wholeBack;
        std::vector<std::string> namesBack;
        if (swapped)
        {
            EXPECT_TRUE(Read<true>(Write<true>(whole), wholeBack));
            EXPECT_TRUE(Read<true>(Write<true>(names), namesBack));
        }
        else
        {
            EXPECT_TRUE(Read<false>(Write<false>(whole), wholeBack));
            EXPECT_TRUE(Read<false>(Write<false>(names), namesBack));
        }
        EXPECT_EQ(whole, wholeBack) << swapped;
        EXPECT_EQ(names, namesBack) << swapped;
    }
}

TEST(TransferUtility, VectorRoundTripAndShortVector)
{
    Everything original;
    Bytes bytes;
    ASSERT_TRUE(WriteToVector(original, bytes, 0));
    Everything copy;
    // Makes copy differ from original before the read, so equality afterwards shows that the data
    // arrived.
    copy.i32 = 0;
    ASSERT_TRUE(ReadFromVector(copy, bytes, 0));
    EXPECT_TRUE(copy == original);

    // A vector shorter than the class reads: the message names the memory
    // stream and what is missing reads as zero.
    LogMessageCapture log;
    // Holds a whole first int and two of the four bytes of the second.
    Bytes shortBytes = HexBytes("01 00 00 00 02 00");
    std::pair<int, int> values = {9, 9};
    EXPECT_FALSE(ReadFromVector(values, shortBytes, 0));
    EXPECT_EQ(values.first, 1);
    // The second value becomes zero: it neither keeps its 9 nor takes a 2 from the bytes that were
    // there.
    EXPECT_EQ(values.second, 0);
    EXPECT_TRUE(log.Contains("The file 'MemoryStream' is corrupted!"));
    EXPECT_TRUE(log.Contains("Error while reading serialized data."));
}
