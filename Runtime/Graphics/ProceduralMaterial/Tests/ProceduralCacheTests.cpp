// The disk cache of generated textures in the download cache, and preset
// text.

#include "Runtime/Graphics/ProceduralMaterial/Tests/ProceduralTestSupport.h"

#include "Runtime/File/File.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralCacheStore.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralPreset.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/ProceduralCacheStoreInstall.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

using namespace SubstanceFixture;

namespace
{
// Counts outputs the kit renders. It is atomic because the kit's callback raises it during
// generation while the test's own thread resets and reads it.
std::atomic<int> s_Rendered{0};

// Counts the output, then passes it on to the system's own handler, so a counted generation still
// ends in an upload and a cache file. Pixels read from the disk cache do not come through here, so
// the count tells rendering from reading.
void CountAndKeep(SubstanceHandle* handle, unsigned index, size_t job)
{
    ++s_Rendered;
    SubstanceSystem::OnOutputCompleted(handle, index, job);
}

class ProceduralCache : public ProceduralTest
{
protected:
    // The order matters: the cache variable has to name the new folder before the store is
    // installed and the caching manager is asked for its current cache, or the tests would work in
    // the user's own cache.
    void SetUp() override
    {
        ProceduralTest::SetUp();
        // mkdtemp writes the chosen name over the six X in place, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/procedural-cache-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Root = pattern;
        // The pointer from getenv may stop being valid at the setenv below, so the text is copied
        // first. The flag tells a variable that was unset from one that was set but empty.
        const char* previous = std::getenv("XDG_CACHE_HOME");
        m_HadPrevious = previous != nullptr;
        if (m_HadPrevious)
            m_Previous = previous;
        setenv("XDG_CACHE_HOME", m_Root.c_str(), 1);
        InstallProceduralCacheStore();
        ASSERT_NE(nullptr, GetCachingManager().GetCurrentCache());
        GetSubstanceSystem().SetOutputCallback(&CountAndKeep);
    }
    // Drains first, so no generation is still running when the callback, the store and the folder
    // are taken away. The folder goes last, once the caching manager no longer uses it.
    void TearDown() override
    {
        Drain();
        GetSubstanceSystem().SetOutputCallback(nullptr);
        ProceduralTest::TearDown();
        SetProceduralCacheStore(nullptr);
        CleanupCachingManager();
        if (m_HadPrevious)
            setenv("XDG_CACHE_HOME", m_Previous.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        DeleteFilesAndDirsRecursive(m_Root);
    }
    // A caching "Plain" material of hash bytes 1, 171, 0, ...: one raw output
    // of 4 x 4 pixels.
    ProceduralMaterial* Caching(ProceduralTexture** output = nullptr)
    {
        ProceduralTexture* texture = MakeTexture(kPlain);
        texture->SetAlphaSourceIsGrayscale(false);
        ProceduralMaterial* material = MakeMaterial(MakePackage(), {texture}, "Plain");
        material->SetLoadingBehavior(kProceduralCache);
        // Writes the hash straight into the material through the reference. Each material made
        // here therefore has the same hash and the same cache folder, which is how a second
        // material finds what the first one wrote.
        Hash128& hash = const_cast<Hash128&>(material->GetHash());
        std::memset(hash.bytes, 0, sizeof hash.bytes);
        hash.bytes[0] = 1;
        hash.bytes[1] = 171;
        if (output != nullptr)
            *output = texture;
        return material;
    }
    // Packs and generates; the kit's rendered outputs are counted.
    void Generate(ProceduralMaterial* material)
    {
        // Reset before queueing, so the count afterwards belongs to this generation alone.
        s_Rendered = 0;
        GetSubstanceSystem().QueueLoading(material);
        GetSubstanceSystem().WaitFinished(material);
    }
    // The folder name is the hash bytes in decimal without padding: 1 and 171 give "1171", and the
    // other fourteen zero bytes give one "0" each.
    std::string Folder() const { return GetCachingManager().GetCurrentCache()->GetFolder("1171" + std::string(14, '0'), false); }
    std::string m_Root, m_Previous;
    bool m_HadPrevious = false;
};
} // namespace

TEST_F(ProceduralCache, AGenerationIsWrittenAndTheNextRunReadsIt)
{
    ProceduralTexture* texture = nullptr;
    ProceduralMaterial* first = Caching(&texture);
    EXPECT_FALSE(first->IsCachedDataAvailable());
    Generate(first);
    EXPECT_EQ(1, s_Rendered.load());
    ASSERT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());
    EXPECT_TRUE(first->IsFlag(kProceduralCacheWritten));

    // The expected length follows from the pixels: 4 x 4 x 4 bytes is 64, and the header makes it
    // 80. The damaged-file test relies on the same figure.
    const std::string file = Folder() + "/211.cache";
    // 4 x 4 RGBA32, one level: 64 bytes after the 16 of the header.
    ASSERT_EQ(64 + 16, GetFileLength(file));
    // Width, height and byte count are stored low byte first and put together by hand, so the
    // check does not depend on the machine's byte order. The top byte is cast to unsigned before
    // its shift to keep it out of an int's sign bit.
    uint8_t header[16];
    ASSERT_TRUE(ReadFromFile(file, header, 0, 16));
    EXPECT_EQ(4, header[4] | header[5] << 8);
    EXPECT_EQ(4, header[6] | header[7] << 8);
    EXPECT_EQ(kSubstancePixelRGBA8, header[8]);
    EXPECT_EQ(64u, uint32_t(header[12] | header[13] << 8 | header[14] << 16 | uint32_t(header[15]) << 24));
    CacheTime stamp = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(CachingManager::ReadInfoFile(Folder(), &stamp, &names));
    EXPECT_EQ(std::vector<std::string>{"211.cache"}, names);

    // A second run: nothing rendered, the cached pixels uploaded.
    ProceduralTexture* again = nullptr;
    // A new material with an unused texture: it shares only the hash with the first, so whatever
    // it shows after generating without a render came from the file.
    ProceduralMaterial* second = Caching(&again);
    EXPECT_TRUE(second->IsCachedDataAvailable());
    Generate(second);
    EXPECT_EQ(0, s_Rendered.load());
    EXPECT_EQ(ProceduralTexture::kUploadGenerated, again->GetUploadState());
    EXPECT_EQ(4, again->GetDataWidth());
}

TEST_F(ProceduralCache, IncompleteOrForeignFilesAreNotUsedAndAreReplaced)
{
    ProceduralMaterial* first = Caching();
    Generate(first);
    const std::string file = Folder() + "/211.cache";
    ASSERT_EQ(80, GetFileLength(file));

    struct Case
    {
        const char* what;
        int length;              // cut the file to this length; 0 keeps it
        int offset, value;       // a byte to overwrite; -1 none
    };
    // Each case breaks one thing. Cutting to 70 leaves 54 of the 64 pixel bytes; a count of 32
    // contradicts 4 x 4 x 4; a width of 8 would need 128 bytes where 64 are stored.
    const Case cases[] = {
        {"cut short", 70, -1, 0},
        {"a count that is not the size's", 0, 12, 32},
        {"another format", 0, 8, kSubstancePixelDXT5},
        {"a larger size", 0, 4, 8},
    };
    for (const Case& c : cases)
    {
        // Each pass starts from a whole file because the generation at the end of the pass before
        // has replaced the damaged one.
        std::vector<uint8_t> bytes(80);
        ASSERT_TRUE(ReadFromFile(file, bytes.data(), 0, 80));
        if (c.offset >= 0)
            bytes[size_t(c.offset)] = uint8_t(c.value);
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), c.length != 0 ? c.length : 80, file));
        ProceduralTexture* texture = nullptr;
        ProceduralMaterial* material = Caching(&texture);
        // Only the shortened file is expected to be turned down by the availability check. For the
        // others the refusal shows later, as a render count of 1 instead of 0.
        if (c.length != 0)
        {
            EXPECT_FALSE(material->IsCachedDataAvailable()) << c.what;
        }
        Generate(material);
        EXPECT_EQ(1, s_Rendered.load()) << c.what;
        EXPECT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState()) << c.what;
        // Generated again and written whole.
        EXPECT_EQ(80, GetFileLength(file)) << c.what;
    }
}

TEST_F(ProceduralCache, ChangedInputsNeitherReadNorWrite)
{
    ProceduralMaterial* first = Caching();
    first->EnableFlag(kProceduralInputsChanged);
    Generate(first);
    EXPECT_EQ(1, s_Rendered.load());
    EXPECT_FALSE(IsFileCreated(Folder() + "/211.cache"));

    // An unchanged material fills the cache first, so the changed one has a file it could wrongly
    // read. Generate resets the count, so the 1 below is the changed material's own render.
    Generate(Caching());
    ProceduralMaterial* changed = Caching();
    changed->EnableFlag(kProceduralInputsChanged);
    Generate(changed);
    EXPECT_EQ(1, s_Rendered.load());
}

TEST_F(ProceduralCache, PresetTextIsWrittenExactly)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    const std::string head = "<sbspresets formatversion=\"1.0\" count=\"1\">\n <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
    const std::string tail = " </sbspreset>\n</sbspresets>\n";
    EXPECT_EQ(head + tail, material->GetPreset());

    std::vector<SubstanceInput>& inputs = material->GetSubstanceInputs();
    // Integer inputs hold floats too and are cut toward zero when written: 3.7 becomes 3 and -2.9
    // becomes -2. Float values get six decimals, and an image input keeps its line with an empty
    // value.
    inputs.push_back(MakeInput("level", kSubstanceInputFloat, 7, 0.5f));
    inputs.push_back(MakeInput("count", kSubstanceInputInteger, 8, 3.7f));
    inputs.push_back(MakeInput("size", kSubstanceInputInteger2, 9, 4, -2.9f));
    inputs.push_back(MakeInput("colour", kSubstanceInputFloat3, 10, 1, 0.25f, 0));
    inputs.push_back(MakeInput("picture", kSubstanceInputImage, 11));
    EXPECT_EQ(head + " <presetinput identifier=\"level\" uid=\"7\" type=\"0\" value=\"0.500000\"/>\n"
                     " <presetinput identifier=\"count\" uid=\"8\" type=\"4\" value=\"3\"/>\n"
                     " <presetinput identifier=\"size\" uid=\"9\" type=\"8\" value=\"4,-2\"/>\n"
                     " <presetinput identifier=\"colour\" uid=\"10\" type=\"2\" value=\"1.000000,0.250000,0.000000\"/>\n"
                     " <presetinput identifier=\"picture\" uid=\"11\" type=\"5\" value=\"\"/>\n" +
                  tail,
              material->GetPreset());
}

TEST_F(ProceduralCache, PresetsApplyTheLinesThatFitTheirInputs)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    std::vector<SubstanceInput>& inputs = material->GetSubstanceInputs();
    inputs.push_back(MakeInput("level", kSubstanceInputFloat, 7, 0.5f));
    inputs.push_back(MakeInput("colour", kSubstanceInputFloat3, 10, 1, 1, 1));
    inputs.push_back(MakeInput("count", kSubstanceInputInteger, 8, 1));
    inputs.push_back(MakeInput("$outputsize", kSubstanceInputInteger2, 9, 8, 8));

    // The level line would fit its input, but the text has no preset element and no closing tags,
    // so the call fails and the value stays 0.5.
    EXPECT_FALSE(material->SetPreset("<sbspresets count=\"1\">\n <presetinput identifier=\"level\" uid=\"7\" type=\"0\" value=\"0.9\"/>\n"));
    EXPECT_EQ(0.5f, material->GetSubstanceFloat("level"));

    // One line for each rule: a matching name with a foreign uid applies; four values for a
    // three-part colour, a float type for an integer, the output size and an unknown name are
    // passed over. None of these makes the call fail.
    const std::string text = "<sbspresets formatversion=\"1.0\" count=\"1\">\n"
                             " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n"
                             " <presetinput identifier=\"level\" uid=\"999\" type=\"0\" value=\"0.25\"/>\n"
                             " <presetinput identifier=\"colour\" uid=\"10\" type=\"2\" value=\"0.1,0.2,0.3,0.4\"/>\n"
                             " <presetinput identifier=\"count\" uid=\"8\" type=\"0\" value=\"6\"/>\n"
                             " <presetinput identifier=\"$outputsize\" uid=\"9\" type=\"8\" value=\"2,2\"/>\n"
                             " <presetinput identifier=\"missing\" uid=\"1\" type=\"0\" value=\"1\"/>\n"
                             " </sbspreset>\n"
                             " <presetinput identifier=\"level\" uid=\"7\" type=\"0\" value=\"0.75\"/>\n"
                             "</sbspresets>\n";
    EXPECT_TRUE(material->SetPreset(text));
    EXPECT_EQ(0.25f, material->GetSubstanceFloat("level")); // uid not read; nothing after the preset's end
    EXPECT_EQ(1.0f, material->GetSubstanceVector("colour").x); // too many components
    EXPECT_EQ(1.0f, material->GetSubstanceFloat("count"));     // wrong type
    EXPECT_EQ(8.0f, material->GetSubstanceFloat("$outputsize"));

    // Written and read back, a preset gives the same text.
    ProceduralMaterial* copy = Make<ProceduralMaterial>();
    copy->GetSubstanceInputs() = inputs;
    // Sets the copy's level to 0 so that the texts can only match if SetPreset really brings back
    // 0.25.
    copy->GetSubstanceInputs()[0].value.scalar[0] = 0;
    EXPECT_TRUE(copy->SetPreset(material->GetPreset()));
    EXPECT_EQ(material->GetPreset(), copy->GetPreset());
}

TEST_F(ProceduralCache, PresetValuesSplitAtCommasUpToTheClosingQuote)
{
    struct Case
    {
        const char* line;
        const char* key;
        std::vector<std::string> values;
    };
    // An empty value between commas is kept, but one after the last comma is dropped, so "1,,3,"
    // gives three. Spaces stay in the values. Without an opening quote there are no values, while
    // a missing closing quote still yields the 7.
    const Case cases[] = {
        {"a value=\"1,2,3\"", "value", {"1", "2", "3"}},
        {"value=\"1,,3,\"", "value", {"1", "", "3"}},
        {"value=\" 1 , 2\"/>", "value", {" 1 ", " 2"}},
        {"value=\"", "value", {}},
        {"value=1,2", "value", {}},
        {"other=\"1\"", "value", {}},
        {"value=\"7", "value", {"7"}},
    };
    for (const Case& c : cases)
    {
        // The old entry shows that the parser empties the vector, even when the line holds no
        // value for the key.
        std::vector<std::string> values = {"stale"};
        EXPECT_EQ(c.values.size(), ProceduralPreset_parseValues(values, c.key, c.line)) << c.line;
        EXPECT_EQ(c.values, values) << c.line;
    }
    // The position carries over from call to call. After the last line, which has no line break,
    // it stands at 7, the text's size, which a reading loop can take as its end.
    size_t position = 0;
    const std::string text = "one\ntwo";
    EXPECT_EQ("one", ProceduralPreset_getLine(position, text));
    EXPECT_EQ("two", ProceduralPreset_getLine(position, text));
    EXPECT_EQ(text.size(), position);
}
