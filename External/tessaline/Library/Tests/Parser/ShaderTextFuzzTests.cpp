// Seeded mutations of the golden texts: flips, cuts, inserted zero bytes,
// deep nesting, huge numbers and spliced keywords. Every text must parse or
// fail cleanly and leave no parse state behind. TOVIX_FUZZ_ITERATIONS sets
// the count (default 100000).

#include "External/tessaline/Library/ParserShader.h"
#include "External/tessaline/Library/PreParseShader.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/ShaderParserContext.h"
#include "External/tessaline/Library/Tests/TessalineFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessaline;

namespace
{
int FuzzIterations()
{
    const char* text = std::getenv("TOVIX_FUZZ_ITERATIONS");
    // atoi gives 0 for text that is no number; max raises that and negative counts to 1, so the
    // loop runs at least once.
    return text != nullptr ? std::max(1, std::atoi(text)) : 100000;
}

std::vector<std::string> SeedTexts()
{
    std::vector<std::string> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(SHADER_PARSER_TEST_DATA))
        if (entry.path().extension() == ".shader")
        {
            // Binary mode keeps line ends as they are in the file, so the seeds hold the same
            // bytes on each platform.
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            seeds.push_back(text.str());
        }
    // The directory order is unspecified. Sorting ties an index to the same text on each machine,
    // which the fixed random seed needs to give repeatable runs.
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

const char* const kSplices[] = {
    "Category {", "}", "{", "Pass {", "SubShader {", "Program \"vp\" { SubProgram {", "SetTexture [_A] {",
    "99999999999999999999999999999999", "-.5", "#line 4294967296\n", "#error", "/*", "*/", "\"", "[", "]",
    "ColorMask", "ColorMaterial", "ZTest", "Bind \"x\"", "Stencil {", "Fog {", "combine", "previous alpha",
    "" /* a zero byte */, "LOD 1e39", "GpuProgramID -99999999999", "SetTexture 4294967295 [_T] 2D 99999999999",
};

// Takes the text by value, so the seed stays intact for later iterations, and the generator by
// reference, so its sequence runs on between calls.
std::string Mutate(std::string text, std::mt19937& random)
{
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e)
    {
        // Ranges from 0 to the size itself, so an insertion can also append. Cutting or erasing at
        // the size is valid and changes nothing.
        const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 6)
        {
            case 0: // flip a byte
                // A flip needs an existing byte, so the one-past-the-end position is pulled back
                // to the last byte.
                if (!text.empty())
                    text[std::min(at, text.size() - 1)] ^= char(1 << (random() % 8));
                break;
            case 1: // cut the rest
                text.resize(at);
                break;
            case 2: // drop a range
                text.erase(at, random() % 32);
                break;
            case 3: // a zero or any byte
                text.insert(at, 1, random() % 2 ? '\0' : char(random()));
                break;
            case 4:
            {
                const size_t count = sizeof(kSplices) / sizeof(kSplices[0]);
                const char* splice = kSplices[random() % count];
                // A zero byte cannot be inserted through a C string, so an entry that starts with
                // one is replaced by a string of length 1.
                text.insert(at, splice[0] == 0 ? std::string(1, '\0') : std::string(splice));
                break;
            }
            case 5: // deep nesting
            {
                std::string nest;
                // 500 to 1699 levels for one edit; up to four edits may add up.
                const int depth = 500 + int(random() % 1200);
                for (int i = 0; i < depth; ++i)
                    nest += "Category { ";
                text.insert(at, nest);
                break;
            }
        }
    }
    return text;
}

class ShaderTextFuzzTest : public TessalineTest
{
};

TEST_F(ShaderTextFuzzTest, MutatedTextsParseOrFailCleanly)
{
    const std::vector<std::string> seeds = SeedTexts();
    ASSERT_FALSE(seeds.empty());
    // A fixed seed makes the iteration number in a failure message enough to replay that text, as
    // long as the seed files and the order of the draws stay the same.
    std::mt19937 random(20240611u);
    const int iterations = FuzzIterations();
    int parsed = 0;
    for (int i = 0; i < iterations; ++i)
    {
        const std::string text = Mutate(seeds[random() % seeds.size()], random);
        ShaderErrors errors;
        // The renderer is drawn from the same generator after the mutation, so adding or removing
        // a draw anywhere changes all later iterations.
        std::unique_ptr<ParserShader> shader(PreParseShader(text.data(), text.size(), GfxDeviceRenderer(random() % 16), errors));
        if (shader != nullptr)
            ++parsed;
        else
        {
            ASSERT_TRUE(errors.HasErrors()) << "a failed parse says why, iteration " << i;
        }
        // Checked after successes and failures alike, since an entry left on this global stack
        // would carry over into the next parse.
        ASSERT_TRUE(g_StateStack.empty()) << i;
    }
    // Some mutations leave the text valid.
    EXPECT_GT(parsed, 0);
}
}
