// Hostile font bytes on the memory-face path: truncated and mutated copies of
// a real font are opened and rasterised. Bytes FreeType refuses must give the
// logged error and no face; bytes it takes must rasterise without touching
// memory outside the font (run under AddressSanitizer to see that).

#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"

#include <random>

namespace
{
class FontDataFuzz : public FontTest
{
protected:
    // Opens the bytes as the font's own face and draws a few characters.
    void Exercise(const std::vector<char>& bytes)
    {
        Font* font = Make();
        font->SetConvertCase(kDynamicFont);
        font->SetFontSize(16);
        font->SetFontNames({"Fuzzed"});
        font->SetFontData(bytes);
        LogMessageCapture log;
        font->AwakeFromLoad(kDidLoadFromDisk);
        if (font->GetDynamicFontData().GetFaceCount() == 0 && !bytes.empty())
        {
            EXPECT_EQ(std::vector<std::string>{"Failed to load font from memory"}, log.Messages());
            refused++;
        }
        else
            opened++;
        for (const std::string& name : font->GetFontNames())
            if (name != "Fuzzed")
                font->SetFontNames({name}); // only the fuzzed face: no installed fonts
        for (unsigned character : {unsigned('A'), unsigned('g'), 0xF6u, 0x2014u})
            for (int mode : {0, 2})
            {
                font->SetFontRenderingMode(mode);
                unsigned width = 0, height = 0, pitch = 0;
                Rectf vert;
                float advance = 0;
                const uint8_t* rows = font->GetCharacterBitmap(width, height, pitch, vert, advance, character, 16, 0);
                if (rows != nullptr)
                {
                    ASSERT_GE(pitch, width);
                    unsigned sum = 0;
                    for (unsigned i = 0; i < height * pitch; ++i)
                        sum += rows[i];
                    (void)sum;
                }
            }
        made.pop_back();
        DestroySingleObject(font);
    }
    int refused = 0, opened = 0;
};
} // namespace

TEST_F(FontDataFuzz, TruncatedAndMutatedFontsFailCleanly)
{
    const std::vector<char> original = ReadFontFile(kDejaVuSans);
    ASSERT_GT(original.size(), 1000u);
    std::mt19937 random(61);
    for (size_t length : {size_t(0), size_t(1), size_t(4), size_t(12), size_t(100), size_t(1000), original.size() / 3})
        Exercise(std::vector<char>(original.begin(), original.begin() + long(length)));
    for (int round = 0; round < 60; ++round)
    {
        std::vector<char> bytes = original;
        // Damage the table directory and headers most: that is where counts and offsets live.
        const size_t span = round % 2 == 0 ? 512 : bytes.size();
        for (int k = 0; k < 1 + round % 8; ++k)
            bytes[random() % span] = char(random());
        Exercise(bytes);
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(opened, 0);
}
