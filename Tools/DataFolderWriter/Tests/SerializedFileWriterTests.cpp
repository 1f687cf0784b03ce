// The fixture writer's output, byte for byte, for the smallest files of the
// two layouts.

#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/DataFolderWriter/FixtureClasses.h"
#include "Tools/DataFolderWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

namespace
{
typedef SerializedFileWriter::Bytes Bytes;

std::string Hex(const Bytes& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes)
    {
        if (!text.empty())
            text += ' ';
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}
} // namespace

TEST(SerializedFileWriter, VersionNineGolden)
{
    SerializedFileWriter::Settings settings;
    settings.storeTypeTrees = false;
    settings.engineVersion = "v";
    SerializedFileWriter writer(settings);
    writer.AddRawObject(3, 14, 14, Bytes{0xAA, 0xBB, 0xCC, 0xDD});
    writer.AddExternal("a");
    const std::string expected =
        // metadata size 0x42, file size 0x64, version 9, data offset 0x60, little-endian
        "00 00 00 42 00 00 00 64 00 00 00 09 00 00 00 60 00 00 00 00 "
        // "v", build target 5, no trees, small IDs
        "76 00 05 00 00 00 00 00 00 00 00 00 00 00 "
        // one object: ID 3, start 0, size 4, type 14, class 14, alive
        "01 00 00 00 03 00 00 00 00 00 00 00 04 00 00 00 0e 00 00 00 0e 00 00 00 "
        // one external: empty string, zero GUID, type 0, "a"; trailing ""
        "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 61 00 00 "
        // padding to 0x60, then the object
        "00 00 00 00 00 00 00 00 00 00 aa bb cc dd";
    EXPECT_EQ(expected, Hex(writer.Build()));
}

TEST(SerializedFileWriter, VersionFiveBigEndianGoldenWithTree)
{
    SerializedFileWriter::Settings settings;
    settings.version = 5;
    settings.bigEndian = true;
    SerializedFileWriter writer(settings);
    writer.SetTypeTree(14, TypeTree("Base", "int", 4));
    writer.AddRawObject(1, 14, 14, Bytes{0, 0, 0, 7});
    const std::string expected =
        // metadata size 0x47 (with the byte-order byte), file size 0x63, version 5
        "00 00 00 47 00 00 00 63 00 00 00 05 00 00 00 00 00 00 00 00 "
        // padding to 24, the object
        "00 00 00 00 00 00 00 07 "
        // byte order 1, then big-endian metadata: one tree for type 14
        "01 00 00 00 01 00 00 00 0e 69 6e 74 00 42 61 73 65 00 00 00 00 04 "
        "ff ff ff ff 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 "
        // one object: ID 1, absolute start 24, size 4, type 14, class 14, alive
        "00 00 00 01 00 00 00 01 00 00 00 18 00 00 00 04 00 00 00 0e 00 0e 00 00 "
        // no externals, trailing ""
        "00 00 00 00 00";
    EXPECT_EQ(expected, Hex(writer.Build()));
}

TEST(SerializedFileWriter, ReferencesAreStoredAsFileIndexAndLocalID)
{
    StartObjectModelWithFixtureClasses();
    SerializedFileWriter::Settings settings;
    settings.storeTypeTrees = false;
    SerializedFileWriter writer(settings);
    FixtureAsset* asset = static_cast<FixtureAsset*>(Object::Produce(kFixtureAssetClassID, 0, kMemBaseObject, kCreateObjectDefault));
    asset->m_Value = 1;
    asset->m_Ref.SetInstanceID(writer.ReferenceTo(2, 77));
    ASSERT_TRUE(writer.AddObject(*asset, 1));
    DestroySingleObject(asset);
    const Bytes file = writer.Build();
    // Object: m_Value 1, m_FileID 2, m_PathID 77, empty m_Ints; it is the last 16 bytes.
    const Bytes object(file.end() - 16, file.end());
    EXPECT_EQ("01 00 00 00 02 00 00 00 4d 00 00 00 00 00 00 00", Hex(object));
}
