/*
 * Pins the exact bytes a bit stream produces, then checks the text encoding built on it and the
 * text forms of addresses and GUIDs. Most stream tests write values and read them back from the
 * same object, which keeps its read position apart from its write position. Several begin with a
 * single bit so that all later values straddle byte boundaries. Literal byte vectors fix the wire
 * format, which a round trip alone would not do.
 */
#include "Runtime/Network/Transport/BitStream.h"
#include "Runtime/Network/Transport/StringCompressor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

using RakNet::BitStream;

// Takes the partly filled last byte too, so its unused low bits are part of the comparison.
static std::vector<unsigned char> Bytes(const BitStream& stream)
{
    return std::vector<unsigned char>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

TEST(BitStream, ScalarsGoInNetworkOrderAfterUnalignedBits)
{
    BitStream stream;
    stream.Write1();
    stream.Write(uint16_t(0x1234));
    stream.Write(int32_t(-2));
    // 1 + 16 + 32 bits: six full bytes and one bit in a seventh. The first byte is the 1 followed
    // by the top seven bits of 0x12, which gives 0x89.
    EXPECT_EQ(49u, stream.GetNumberOfBitsUsed());
    // 1, then 0x1234 and 0xFFFFFFFE shifted right by one bit.
    const std::vector<unsigned char> expected = {0x89, 0x1A, 0x7F, 0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(expected, Bytes(stream));

    bool bit = false;
    uint16_t half = 0;
    int32_t word = 0;
    EXPECT_TRUE(stream.Read(bit));
    EXPECT_TRUE(stream.Read(half));
    EXPECT_TRUE(stream.Read(word));
    EXPECT_TRUE(bit);
    EXPECT_EQ(0x1234, half);
    EXPECT_EQ(-2, word);
}

TEST(BitStream, FloatsAndSixtyFourBitValuesRoundTrip)
{
    BitStream stream;
    stream.Write0();
    stream.Write(1.5f);
    stream.Write(uint64_t(0x0102030405060708ull));
    stream.Write(-0.25);
    bool bit = true;
    float f = 0;
    uint64_t u = 0;
    double d = 0;
    ASSERT_TRUE(stream.Read(bit) && stream.Read(f) && stream.Read(u) && stream.Read(d));
    EXPECT_FALSE(bit);
    // 1.5 and -0.25 are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(1.5f, f);
    EXPECT_EQ(0x0102030405060708ull, u);
    EXPECT_EQ(-0.25, d);
}

TEST(BitStream, ShortReadFailsAndLeavesTheValue)
{
    BitStream stream;
    stream.Write(uint8_t(7));
    stream.Write1();
    uint16_t half = 0xBEEF;
    // Nine bits are present and sixteen are wanted. The nine must stay readable, as the uint8_t
    // read below shows.
    EXPECT_FALSE(stream.Read(half));
    EXPECT_EQ(0xBEEF, half);
    EXPECT_EQ(0u, stream.GetReadOffset()) << "a failed read consumes nothing";
    uint8_t byte = 0;
    EXPECT_TRUE(stream.Read(byte));
    EXPECT_EQ(7, byte);
    float f = 3.0f;
    EXPECT_FALSE(stream.Read(f));
    EXPECT_EQ(3.0f, f);
}

TEST(BitStream, WriteBitsTakesTheLowBitsOfLittleEndianMemory)
{
    // Ten bits of 0x2A5: the low byte whole, then the low two bits of the next.
    const uint32_t value = 0x2A5;
    BitStream stream;
    stream.WriteBits(reinterpret_cast<const unsigned char*>(&value), 10, true);
    EXPECT_EQ(10u, stream.GetNumberOfBitsUsed());
    const std::vector<unsigned char> expected = {0xA5, 0x80};
    EXPECT_EQ(expected, Bytes(stream));
    // Starts at zero because only ten of its 32 bits are read back.
    uint32_t back = 0;
    EXPECT_TRUE(stream.ReadBits(reinterpret_cast<unsigned char*>(&back), 10, true));
    EXPECT_EQ(value, back);
    EXPECT_FALSE(stream.ReadBits(reinterpret_cast<unsigned char*>(&back), 1, true));
}

TEST(BitStream, SystemAddressIsTheComplementedAddressThenThePort)
{
    SystemAddress address(0u, 0);
    address.SetBinaryAddress("10.1.2.3:6000");
    BitStream stream;
    stream.Write(address);
    // Each address byte is inverted (10 is 0x0A and becomes 0xF5), while port 6000 goes out
    // plainly as 0x1770.
    const std::vector<unsigned char> expected = {0xF5, 0xFE, 0xFD, 0xFC, 0x17, 0x70};
    EXPECT_EQ(expected, Bytes(stream));
    SystemAddress back;
    EXPECT_TRUE(stream.Read(back));
    EXPECT_EQ(address, back);
    EXPECT_FALSE(stream.Read(back)) << "nothing left";
}

TEST(BitStream, CopiesTheUnreadBitsOfAnotherStream)
{
    BitStream source;
    source.Write1();
    source.Write(uint32_t(0xCAFEBABE));
    bool first = false;
    // Moves the read position to bit 1, so the copy has to start there and take the 32 bits that
    // remain.
    source.Read(first);
    BitStream target;
    target.Write0();
    ASSERT_TRUE(target.Write(source, source.GetNumberOfUnreadBits()));
    bool zero = true;
    uint32_t word = 0;
    EXPECT_TRUE(target.Read(zero) && target.Read(word));
    EXPECT_FALSE(zero);
    EXPECT_EQ(0xCAFEBABEu, word);
}

TEST(StringCompressor, EncodesLengthThenBytes)
{
    BitStream stream;
    stream.Write1(); // unaligned on purpose
    RakNet::StringCompressor::Instance()->EncodeString("h\xC5\x81", 4096, &stream);
    // The leading bit, the 16-bit length and three bytes of text: the second character takes two
    // bytes in UTF-8.
    EXPECT_EQ(1u + 16u + 24u, stream.GetNumberOfBitsUsed());
    bool bit;
    stream.Read(bit);
    std::string text;
    EXPECT_TRUE(RakNet::StringCompressor::Instance()->DecodeString(&text, 4096, &stream));
    EXPECT_EQ("h\xC5\x81", text);
}

TEST(StringCompressor, CutsAtTheLimitAndAt4095Bytes)
{
    const std::string longText(5000, 'x');
    BitStream stream;
    RakNet::StringCompressor::Instance()->EncodeString(longText.c_str(), 4096, &stream);
    RakNet::StringCompressor::Instance()->EncodeString("abcdef", 4, &stream);
    std::string first, second;
    ASSERT_TRUE(RakNet::StringCompressor::Instance()->DecodeString(&first, 4096, &stream));
    // This text can only be found if the first one took up exactly the bytes its length announced.
    ASSERT_TRUE(RakNet::StringCompressor::Instance()->DecodeString(&second, 4096, &stream));
    EXPECT_EQ(4095u, first.size());
    EXPECT_EQ("abc", second);
}

TEST(StringCompressor, RefusesLengthsBeyondTheBufferOrTheData)
{
    struct Case
    {
        const char* what;
        uint16_t length;
        unsigned bytesPresent;
        int bufferSize;
    };
    // Each row fails one check: ten bytes announced with nine present, eight bytes in a buffer of
    // eight with no place for the terminator, and 5000 bytes that are present and would fit 8192
    // but exceed 4095.
    const Case cases[] = {
        {"length beyond the unread bytes", 10, 9, 4096},
        {"length that does not fit the buffer", 8, 8, 8},
        {"length above the limit", 5000, 5000, 8192},
    };
    for (const Case& c : cases)
    {
        BitStream stream;
        stream.Write(c.length);
        for (unsigned i = 0; i < c.bytesPresent; ++i)
            stream.Write(uint8_t('a'));
        // Filled with 'z' so that a zero in the first place can only come from the decoder.
        std::vector<char> buffer(size_t(c.bufferSize), 'z');
        EXPECT_FALSE(RakNet::StringCompressor::Instance()->DecodeString(buffer.data(), c.bufferSize, &stream)) << c.what;
        EXPECT_EQ(0, buffer[0]) << c.what;
        EXPECT_EQ(0u, stream.GetReadOffset()) << c.what;
    }
    BitStream cut;
    // One byte is too short for the 16-bit length, so the read of the length itself fails.
    cut.Write(uint8_t(0));
    std::string text = "kept?";
    EXPECT_FALSE(RakNet::StringCompressor::Instance()->DecodeString(&text, 4096, &cut));
    EXPECT_TRUE(text.empty());
}

TEST(SystemAddress, TextForms)
{
    SystemAddress address;
    EXPECT_EQ("UNASSIGNED_SYSTEM_ADDRESS", address.ToString());
    address = SystemAddress(0u, 50005);
    // Text without a port replaces the address and keeps port 50005.
    address.SetBinaryAddress("localhost");
    EXPECT_EQ("127.0.0.1:50005", address.ToString());
    EXPECT_EQ("127.0.0.1", address.ToString(false));
    address.SetBinaryAddress("192.168.4.5:70000");
    // 70000 - 65536 = 4464.
    EXPECT_EQ("192.168.4.5:4464", address.ToString()) << "ports keep their low 16 bits";
    address.SetBinaryAddress("not a host name.invalid");
    EXPECT_EQ("192.168.4.5:4464", address.ToString()) << "text that does not resolve changes nothing";
    address.SetBinaryAddress("1.2.3.4:port");
    // A port that is not a number rejects the whole text, the valid address in front of it
    // included.
    EXPECT_EQ("192.168.4.5:4464", address.ToString());
}

TEST(RakNetGUID, TextRoundTrip)
{
    RakNetGUID guid(1234567890123ull);
    EXPECT_EQ("1234567890123", guid.ToString());
    RakNetGUID parsed;
    EXPECT_TRUE(parsed.FromString("1234567890123"));
    EXPECT_EQ(guid, parsed);
    EXPECT_FALSE(parsed.FromString("12a"));
    EXPECT_FALSE(parsed.FromString(""));
    // Neither failed parse has touched the value read before.
    EXPECT_EQ(guid, parsed);
    EXPECT_EQ("UNASSIGNED_RAKNET_GUID", RakNetGUID().ToString());
}
