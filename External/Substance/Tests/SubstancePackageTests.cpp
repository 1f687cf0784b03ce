// The package format: what the writer writes reads back, and damaged or
// hostile bytes are refused by the reader and the linker's push alike,
// without reading outside the bytes or allocating by an unchecked count.
#include "External/Substance/Tests/SubstanceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

using namespace SubstanceFixture;

namespace
{
typedef std::vector<uint8_t> PackageBytes;

// Copies the four bytes instead of casting the pointer, which avoids alignment and aliasing
// trouble. The word is read in the machine's own byte order. There is no bounds check, so offset +
// 4 must not exceed the size.
uint32_t WordAt(const PackageBytes& bytes, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

// Overwrites four bytes in place and never grows the vector, so the word must already lie inside
// it. Sizes and counts elsewhere in the package are left as they were.
void SetWord(PackageBytes& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// Every push of bytes made on the heap at their exact size, so that a read
// one byte past them is caught by the sanitizers.
int PushExact(const PackageBytes& bytes)
{
    // A new kit for each push, so identifiers from an earlier package cannot collide with these.
    Kit kit;
    // A vector may have spare capacity behind its last byte, which would hide an overrun; this
    // block has none. Empty input still gets one byte, so the pointer is valid, while the size
    // passed on stays 0.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
    if (!bytes.empty())
        std::memcpy(exact.get(), bytes.data(), bytes.size());
    return substanceLinkerHandlePushAssemblyMemory(kit.linker, exact.get(), bytes.size());
}

// Offsets in the fixture package: the header, then graph 0 ("Tiles").
const size_t kGraph0 = 16;
// Works out to 16 + 4 + 12 = 32. The name takes a length word and its 5 characters padded to 8, so
// renaming the graph can move this and the offset after it.
const size_t kTilesInputCount = kGraph0 + 4 + 12; // size word, "Tiles" (length, 8 bytes)
const size_t kTilesFirstInput = kTilesInputCount + 4;
} // namespace

TEST(SubstancePackage, WhatTheWriterWritesReadsBack)
{
    const PackageBytes bytes = FixturePackage();
    // The header is four words: magic, version, total size in bytes and graph count. The first
    // graph therefore starts at byte 16.
    EXPECT_EQ(uint32_t(kSubstancePackageMagic), WordAt(bytes, 0));
    EXPECT_EQ(1u, WordAt(bytes, 4));
    EXPECT_EQ(uint32_t(bytes.size()), WordAt(bytes, 8));
    EXPECT_EQ(2u, WordAt(bytes, 12));
    EXPECT_EQ(6u, WordAt(bytes, kTilesInputCount));
    EXPECT_EQ(uint32_t(kTilesSize), WordAt(bytes, kTilesFirstInput));

    std::vector<SubstancePackageGraph> graphs;
    ASSERT_EQ(0, ReadSubstancePackage(bytes.data(), bytes.size(), graphs));
    ASSERT_EQ(2u, graphs.size());
    const SubstancePackageGraph expected = TilesGraph();
    const SubstancePackageGraph& tiles = graphs[0];
    EXPECT_EQ("Tiles", tiles.prototypeName);
    // A fatal assertion, because the loop below indexes both vectors by the same i. The node count
    // is guarded in the same way.
    ASSERT_EQ(expected.inputs.size(), tiles.inputs.size());
    for (size_t i = 0; i < tiles.inputs.size(); ++i)
    {
        EXPECT_EQ(expected.inputs[i].identifier, tiles.inputs[i].identifier);
        EXPECT_EQ(expected.inputs[i].kind, tiles.inputs[i].kind);
        EXPECT_EQ(expected.inputs[i].name, tiles.inputs[i].name);
        // All 16 bytes of the value are compared bit for bit, so components the input's kind does
        // not use have to survive as well.
        EXPECT_EQ(0, std::memcmp(expected.inputs[i].defaultValue, tiles.inputs[i].defaultValue, 16));
    }
    ASSERT_EQ(expected.nodes.size(), tiles.nodes.size());
    for (size_t n = 0; n < tiles.nodes.size(); ++n)
    {
        EXPECT_EQ(expected.nodes[n].kind, tiles.nodes[n].kind);
        for (int p = 0; p < 4; ++p)
        {
            EXPECT_EQ(expected.nodes[n].parameters[p].source, tiles.nodes[n].parameters[p].source);
            EXPECT_EQ(expected.nodes[n].parameters[p].inputIdentifier, tiles.nodes[n].parameters[p].inputIdentifier);
            EXPECT_EQ(0, std::memcmp(expected.nodes[n].parameters[p].value, tiles.nodes[n].parameters[p].value, 16));
        }
    }
    ASSERT_EQ(5u, tiles.outputs.size());
    // The last of the five outputs, read from the last node, shows that the reader kept its place
    // through the whole graph.
    EXPECT_EQ(uint32_t(kDetail), tiles.outputs[4].identifier);
    EXPECT_EQ(4u, tiles.outputs[4].node);
    EXPECT_EQ("Plain", graphs[1].prototypeName);
}

TEST(SubstancePackage, DamagedPackagesAreRefused)
{
    struct Case
    {
        const char* what;
        // Builds the damaged bytes only when the case runs.
        std::function<PackageBytes()> make;
    };
    // Changes the graph before it is written, so the sizes and counts agree with the content and
    // only the rule named by the case is broken. The change is captured by value because the
    // returned function runs after this call has ended.
    auto withGraph = [](std::function<void(SubstancePackageGraph&)> change) {
        return [change] {
            SubstancePackageGraph tiles = TilesGraph();
            change(tiles);
            return WriteSubstancePackage({tiles, PlainGraph()});
        };
    };
    // Overwrites one word of a finished package and leaves the rest alone, so a size or count no
    // longer agrees with the bytes that follow.
    auto withWord = [](size_t offset, uint32_t value) {
        return [offset, value] {
            PackageBytes bytes = FixturePackage();
            SetWord(bytes, offset, value);
            return bytes;
        };
    };
    // The cases first damage the raw header, sizes and counts, then the meaning of a well-formed
    // graph. Several sit just past a limit: 3 graphs where there are 2, 7 inputs where there are
    // 6, and node 5 where the last is 4.
    const Case cases[] = {
        {"no bytes", [] { return PackageBytes(); }},
        {"another magic", withWord(0, 0x4B50414Du)},
        {"another version", withWord(4, 2)},
        {"a total size past the bytes", withWord(8, uint32_t(FixturePackage().size() + 4))},
        {"a total size short of the bytes", withWord(8, uint32_t(FixturePackage().size() - 4))},
        {"a graph count past the bytes", withWord(12, 3)},
        {"an absurd graph count", withWord(12, 0xFFFFFFFFu)},
        {"a graph size past the bytes", withWord(kGraph0, 0x7FFFFFFFu)},
        {"a graph size below its smallest form", withWord(kGraph0, 4)},
        {"a prototype name longer than the graph", withWord(kGraph0 + 4, 0xFFFFFFF0u)},
        {"an input count past the graph", withWord(kTilesInputCount, 7)},
        {"an absurd input count", withWord(kTilesInputCount, 0x40000000u)},
        {"bytes after the last graph",
         [] {
             PackageBytes bytes = FixturePackage();
             bytes.resize(bytes.size() + 4, 0);
             // The total size is restated to include the added bytes. Otherwise the size check
             // would refuse the package before the surplus after the last graph mattered.
             SetWord(bytes, 8, uint32_t(bytes.size()));
             return bytes;
         }},
        {"input identifier 0", withGraph([](SubstancePackageGraph& g) { g.inputs[2].identifier = 0; })},
        {"input kind 11", withGraph([](SubstancePackageGraph& g) { g.inputs[2].kind = 11; })},
        {"an input identifier twice in one graph", withGraph([](SubstancePackageGraph& g) { g.inputs[3].identifier = kTilesTint; })},
        {"an input identifier of another graph", withGraph([](SubstancePackageGraph& g) { g.inputs[3].identifier = kPlainColour; })},
        {"one input name twice", withGraph([](SubstancePackageGraph& g) { g.inputs[3].name = "tint"; })},
        {"\"$outputsize\" of one component", withGraph([](SubstancePackageGraph& g) { g.inputs[0].kind = kSubstanceInputInteger; })},
        {"\"$time\" as an integer", withGraph([](SubstancePackageGraph& g) { g.inputs[4].kind = kSubstanceInputInteger; })},
        {"node kind 6", withGraph([](SubstancePackageGraph& g) { g.nodes[1].kind = 6; })},
        {"a parameter source 2", withGraph([](SubstancePackageGraph& g) { g.nodes[0].parameters[0].source = 2; })},
        {"a parameter naming no input", withGraph([](SubstancePackageGraph& g) { g.nodes[0].parameters[1].inputIdentifier = 999; })},
        {"a parameter naming another graph's input",
         withGraph([](SubstancePackageGraph& g) { g.nodes[0].parameters[1].inputIdentifier = kPlainColour; })},
        {"a value parameter with an identifier", withGraph([](SubstancePackageGraph& g) { g.nodes[2].parameters[0].inputIdentifier = 5; })},
        {"an image read as a number", withGraph([](SubstancePackageGraph& g) { g.nodes[0].parameters[1] = SubstanceInputParameter(kTilesDetail); })},
        {"a tint of a number", withGraph([](SubstancePackageGraph& g) { g.nodes[4].parameters[0] = SubstanceInputParameter(kTilesTint); })},
        {"a tint of a value", withGraph([](SubstancePackageGraph& g) { g.nodes[4].parameters[0] = SubstanceValueParameter(1); })},
        {"output identifier 0", withGraph([](SubstancePackageGraph& g) { g.outputs[1].identifier = 0; })},
        {"an output identifier of another graph", withGraph([](SubstancePackageGraph& g) { g.outputs[1].identifier = kPlain; })},
        {"an output of a node past the last", withGraph([](SubstancePackageGraph& g) { g.outputs[1].node = 5; })},
    };
    for (const Case& c : cases)
    {
        const PackageBytes bytes = c.make();
        // Starts with one graph in it, so finding it empty afterwards shows that a failed read
        // clears the result and leaves no stale or partial graphs.
        std::vector<SubstancePackageGraph> graphs(1);
        EXPECT_EQ(int(kSubstanceErrorBadData), ReadSubstancePackage(bytes.data(), bytes.size(), graphs)) << c.what;
        EXPECT_TRUE(graphs.empty()) << c.what;
        // The linker's push has to give the same code as the reader for the same bytes.
        EXPECT_EQ(int(kSubstanceErrorBadData), PushExact(bytes)) << c.what;
    }
    // The control case: PushExact accepts good bytes, so the refusals above come from the damage
    // and not from the helper.
    EXPECT_EQ(0, PushExact(FixturePackage())) << "the undamaged package";
}

TEST(SubstancePackage, EveryTruncationIsRefused)
{
    const PackageBytes whole = FixturePackage();
    // Covers cuts from 0 bytes up to one byte short of the whole package.
    for (size_t size = 0; size < whole.size(); ++size)
    {
        PackageBytes cut(whole.begin(), whole.begin() + ptrdiff_t(size));
        // Here the header still states the full size, so a longer cut can be refused on that
        // alone.
        EXPECT_NE(0, PushExact(cut)) << size;
        // The size word occupies bytes 8 to 11, so it exists only from 12 bytes on. Restating it
        // gets the cut past the total size check and leaves the refusal to the checks on graphs
        // and their contents. Shorter cuts are simply pushed again unchanged.
        if (size >= 12)
            SetWord(cut, 8, uint32_t(size)); // a size that agrees with the cut
        EXPECT_NE(0, PushExact(cut)) << size << " with its size restated";
    }
}

// Random damage: flipped bits, and words overwritten with small, large and
// boundary values. Every push ends with a code; the sanitizer build checks
// that none reads or writes outside its block.
TEST(SubstancePackage, RandomDamageEndsInACode)
{
    const PackageBytes whole = FixturePackage();
    // The fixed seed makes the sequence the same on each run, so the round number in a failure
    // message identifies the same damaged bytes again.
    std::mt19937 random(20240611);
    const uint32_t values[] = {0, 1, 2, 3, 4, 5, 6, 11, 12, 13, 255, 4096, 65535, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu};
    int accepted = 0;
    for (int round = 0; round < 4000; ++round)
    {
        // Each round starts from the undamaged package, so damage does not build up beyond the 1
        // to 4 changes made here.
        PackageBytes bytes = whole;
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i)
        {
            // Picks a whole word and gives its byte offset: word 10 starts at byte 40. Rounding
            // down to whole words keeps SetWord inside the vector.
            const size_t word = (random() % (bytes.size() / 4)) * 4;
            if (random() % 2)
                bytes[word + random() % 4] ^= uint8_t(1u << (random() % 8));
            else
                SetWord(bytes, word, values[random() % (sizeof values / sizeof values[0])]);
        }
        const int result = PushExact(bytes);
        // Acceptance is allowed, since some damage still leaves a valid package, for instance two
        // flips of the same bit that cancel out. What may not appear is any other code.
        EXPECT_TRUE(result == 0 || result == kSubstanceErrorBadData) << round;
        accepted += result == 0;
    }
    // At least one round has to be refused; if all 4000 were accepted, the loop would show nothing
    // about the checks.
    EXPECT_LT(accepted, 4000) << "the damage reaches the checks";
}
