// Bundles read from an uncompressed bundle file at an offset: the header
// checks and their messages, and damaged files.

#include "Runtime/Misc/AssetBundleLoading.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/Tests/AssetBundles/AssetBundleTestSupport.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderWriter/SerializedFileWriter.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>
#include <random>

namespace
{
// Writes uncompressed containers into the test's folder and opens them by path and offset, the
// route on which a bundle reads its files straight from the bundle file and has no web stream.
// WriteBundle puts filler in front of the container, and the offset passed to ExtractAssetBundle
// has to equal that padding for the header to be found. Header cases compare the exact error text,
// and after failures and unloads alike the file name CAB-fixture must no longer be registered.
class BundleFile : public AssetBundleTest
{
protected:
    // The container behind `padding` bytes, written to a file of the test's folder.
    std::string WriteBundle(const Bytes& container, size_t padding = 0, const std::string& name = "bundle.tovix3d")
    {
        Bytes bytes(padding, 0xEE);
        bytes.insert(bytes.end(), container.begin(), container.end());
        // A non-fatal expectation, because gtest's fatal ones cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(WriteFixtureFile(PathOf(name), bytes));
        return PathOf(name);
    }
    // Packed without compression, since this route refuses compressed containers.
    static Bytes Stored()
    {
        BundleContents contents;
        contents.entries = {{"assets/a.asset", 5}, {"assets/b.asset", 6}};
        return PackBundle(contents, false);
    }
};
} // namespace

TEST_F(BundleFile, AtAnAlignedOffsetTheFilesLoadFromTheBundleFile)
{
    // Both are multiples of 4, which the offset must be; the padding of 8 shows that positions are
    // taken from the container's start, not the file's.
    for (size_t padding : {size_t(0), size_t(8)})
    {
        LogMessageCapture log;
        const std::string path = WriteBundle(Stored(), padding);
        AssetBundle* bundle = Keep(ExtractAssetBundle(path, std::uint32_t(padding)));
        ASSERT_NE(nullptr, bundle) << padding << ": " << log.Last();
        ASSERT_NE(nullptr, bundle->GetUncompressedFiles());
        ASSERT_EQ(1u, bundle->GetUncompressedFiles()->size());
        EXPECT_EQ("CAB-fixture", (*bundle->GetUncompressedFiles())[0].path);
        EXPECT_EQ(6, FixtureValue(LoadNamedObjectFromAssetBundle(*bundle, "assets/B.asset", kFixtureAssetClassID)));
        EXPECT_EQ(nullptr, bundle->GetWebStream());
        EXPECT_TRUE(log.Empty()) << log.Last();
        // The next pass writes the same file name into the container, so this bundle has to be
        // unloaded first.
        Unload(bundle);
    }
}

TEST_F(BundleFile, HeaderChecksNameTheirProblem)
{
    const Bytes stored = Stored();
    Bytes tooLarge = stored;
    const size_t completeSizeAt = CompleteFileSizeOffset(stored);
    // Claims one byte more than the container has, the smallest excess the size check must catch.
    PatchBigEndian32(tooLarge, completeSizeAt, std::uint32_t(stored.size() + 1));
    Bytes otherName;
    {
        // Both names hold a valid file. Only the first name is tested on this route, and
        // "sharedassets" does not pass.
        const Bytes file = BuildFixtureBundleFile(BundleContents());
        otherName = PackFiles({{"sharedassets", file}, {"BuildPlayer-Level", file}}, false);
    }
    struct Case
    {
        const char* what;
        Bytes container;
        size_t padding;
        // ~3 is 2^64 - 4, a multiple of 4, so it passes the alignment check and must be stopped by
        // the size check. Adding a mere 4 to it wraps round to 0, so a sum of offset and header
        // size is no use for that check.
        std::uint64_t offset;
        std::string error; // empty: null without a message
    } cases[] = {
        {"unaligned offset", stored, 2, 2, "Error while reading asset bundle '%s'. The offset must be a multiple of '4d'"},
        {"43 bytes at the offset", Bytes(stored.begin(), stored.begin() + 43), 0, 0,
         "Error while reading asset bundle header. File '%s' is too small!"},
        {"offset past the file's end (a script's -4)", stored, 0, ~std::uint64_t(3),
         "Error while reading asset bundle header. File '%s' is too small!"},
        {"compressed", PackBundle(BundleContents(), true), 0, 0,
         "This asset bundle '%s' was not created with UncompressedAssetBundle flag, expected id 'TovixRaw', got 'TovixWeb'"},
        {"complete size past the file", tooLarge, 0, 0, "Error while reading asset bundle file '%s'. File is too small!"},
        {"second name only", otherName, 0, 0, "The file at path '%s' is not a valid asset bundle."},
        {"no signature end", Bytes(64, 'T'), 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        const std::string path = WriteBundle(c.container, c.padding);
        LogMessageCapture log;
        EXPECT_EQ(nullptr, ExtractAssetBundle(path, c.offset)) << c.what;
        if (c.error.empty())
        {
            EXPECT_TRUE(log.Empty()) << c.what << ": " << log.Last();
        }
        else
        {
            const size_t at = c.error.find("%s");
            // Puts the path in place of the two characters "%s" by hand: the text before them, the
            // path, then the rest from at + 2.
            const std::string expected = c.error.substr(0, at) + path + c.error.substr(at + 2);
            // The whole list is compared, so a second error after the expected one fails the case
            // too.
            EXPECT_EQ(std::vector<std::string>{expected}, log.MessagesOfType(kLogTypeError)) << c.what;
        }
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-fixture")) << c.what;
    }
    // A file that does not exist gives null and no message, unlike one that is too small.
    LogMessageCapture quiet;
    EXPECT_EQ(nullptr, ExtractAssetBundle(PathOf("missing"), 0));
    EXPECT_TRUE(quiet.Empty());
}

TEST_F(BundleFile, TheSameFilesFromAFileAreRefused)
{
    const std::string path = WriteBundle(Stored());
    AssetBundle* first = Keep(ExtractAssetBundle(path, 0));
    ASSERT_NE(nullptr, first);
    LogMessageCapture log;
    EXPECT_EQ(nullptr, ExtractAssetBundle(path, 0));
    EXPECT_TRUE(log.Contains("The asset bundle '" + path +
                                 "' can't be loaded because another asset bundle with the same files are already loaded",
                             kLogTypeError));
    // The refused second load must leave the first bundle able to read from the same file on disk.
    EXPECT_EQ(5, FixtureValue(LoadNamedObjectFromAssetBundle(*first, "assets/a.asset", kFixtureAssetClassID)));
}

TEST_F(BundleFile, CutOrDamagedFilesFailWithoutHarm)
{
    const Bytes stored = Stored();
    std::mt19937 random(85);
    int loaded = 0;
    for (int round = 0; round < 120; ++round)
    {
        Bytes damaged = stored;
        // Even rounds cut the file to a random length, possibly 0. Odd rounds overwrite 4 bytes
        // within the first 200, to aim the damage at the start of the container.
        if (round % 2 == 0)
            damaged.resize(random() % stored.size());
        else
            for (int flips = 0; flips < 4; ++flips)
                damaged[random() % std::min<size_t>(damaged.size(), 200)] = std::uint8_t(random());
        const std::string path = WriteBundle(damaged, 0, "damaged" + std::to_string(round));
        LogMessageCapture log;
        if (AssetBundle* bundle = ExtractAssetBundle(path, 0))
        {
            ++loaded;
            Unload(Keep(bundle));
        }
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-fixture")) << round;
    }
    // Some damage may do no harm, but if all 120 rounds loaded, nothing would be checking the
    // data.
    EXPECT_LT(loaded, 120);
}
