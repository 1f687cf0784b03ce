// Seeded mutations of a valid record: flipped bits, words replaced with
// edge values, cuts and inserted bytes. Every record must read or be
// rejected without touching memory it does not own. TOVIX_FUZZ_ITERATIONS
// sets the count (default 100000).

#include "Runtime/Shaders/GpuPrograms/GpuProgramData.h"
#include "Runtime/Shaders/GpuPrograms/Tests/GpuProgramRecordWriter.h"

#include "External/tessaline/Library/ParserShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>

namespace
{
int FuzzIterations()
{
    // Text that is not a number gives 0 from atoi, which is raised to 1, so the test never runs
    // without an iteration.
    const char* text = std::getenv("TOVIX_FUZZ_ITERATIONS");
    return text != nullptr ? std::max(1, std::atoi(text)) : 100000;
}

std::vector<uint8_t> SeedRecord()
{
    // Touches each section of the format, so that edits can reach every branch: keywords, bindings
    // 0 to 1 and 2 to 2, a vector and a matrix outside any buffer, a vector inside one, and a
    // resource of each kind.
    GpuProgramRecordWriter w;
    w.Header({"SPOT", "POINT"}, "!!ARBfp1.0 TEX result.color, fragment.texcoord[0], texture[0], 2D; END");
    w.Word(1).Word(2).Word(0).Word(1).Word(2).Word(2);
    w.Word(2);
    w.String("$Globals").Word(0).Word(2).Parameter("_Color", 0, 1, 4, 0).Parameter("_M", 0, 4, 4, 1);
    w.String("CB").Word(32).Word(1).Parameter("_X", 1, 1, 2, 3);
    w.Word(3).Resource("_MainTex", 0, 0, 0x00000002).Resource("CB", 1, 0, 0).Resource("_Buf", 2, 1, 0);
    return w.bytes;
}

TEST(GpuProgramDataFuzz, MutatedRecordsReadOrAreRejected)
{
    const std::vector<uint8_t> seed = SeedRecord();
    // The fixed seed makes each run produce the same records, so a failure can be repeated.
    std::mt19937 random(7u);
    // 5 and 6, like 28 and 29, lie on either side of the limits for source channels and vertex
    // inputs. 0x7FFFFFFF and 0x80000000 straddle the clamp for signed values.
    const uint32_t kEdgeWords[] = {0, 1, 5, 6, 28, 29, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x10000};
    const int iterations = FuzzIterations();
    int accepted = 0;
    for (int i = 0; i < iterations; ++i)
    {
        std::vector<uint8_t> record = seed;
        const int edits = 1 + int(random() % 3);
        // A cut at 0 empties the record, and the modulo by its size would then divide by zero.
        for (int e = 0; e < edits && !record.empty(); ++e)
        {
            const size_t at = random() % record.size();
            switch (random() % 4)
            {
                case 0: record[at] ^= uint8_t(1u << (random() % 8)); break;
                case 1: record.resize(at); break;
                // Shifts all that follows by one byte, so later lengths and counts are read from
                // the wrong place.
                case 2: record.insert(record.begin() + long(at), uint8_t(random())); break;
                case 3:
                {
                    // Rounds down to a multiple of 4 from the record's start, so 10 gives 8. After
                    // a string of odd length this can straddle two fields.
                    const size_t word = (at / 4) * 4;
                    if (word + 4 <= record.size())
                    {
                        const uint32_t value = kEdgeWords[random() % (sizeof(kEdgeWords) / sizeof(kEdgeWords[0]))];
                        for (int b = 0; b < 4; ++b)
                            record[word + size_t(b)] = uint8_t(value >> (8 * b));
                    }
                    break;
                }
            }
        }
        // An exact-size heap copy, so a read past the end is caught by the sanitizer.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[record.size()]);
        std::copy(record.begin(), record.end(), bytes.get());
        std::unique_ptr<Tessaline::ParserSubProgram> sub(
            LoadGpuProgramFromData(bytes.get(), bytes.get() + record.size()));
        if (sub != nullptr)
        {
            ++accepted;
            // The 29 vertex inputs use bits 0 to 28, so a higher bit would mean that an invalid
            // target got through.
            ASSERT_EQ(0u, sub->channels.targetMask >> 29);
        }
    }
    // Guards against a loader that rejects everything, which would otherwise pass.
    EXPECT_GT(accepted, 0);
    keywords::Cleanup();
}
}
