// The linker: renames on a second push, constants, created outputs, the
// selection, and what a link puts in the block.
#include "External/Substance/Tests/SubstanceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace SubstanceFixture;

namespace
{
// One collision report as the linker's callback delivers it. The checks below read kind 1 as an
// input and kind 0 as an output.
struct Rename
{
    unsigned kind, previous, renamed;
};
// Shared by the callback and the test that registers it, since RecordRename is a plain function
// with no test state of its own. It outlives a single test, so it has to be cleared before it is
// relied on.
std::vector<Rename> gRenames;

// Registered through a cast to void*, so the compiler cannot check this signature against the one
// the linker calls. Parameter types and order have to stay as the callback contract has them.
void RecordRename(SubstanceLinkerHandle*, unsigned kind, unsigned previous, unsigned renamed)
{
    gRenames.push_back({kind, previous, renamed});
}

// Asks for index 0, 1, 2 and so on until the handle answers with an error, which marks the end of
// the list. The set drops order and duplicates, so its size counts distinct identifiers. Needs a
// handle, so kit.Link() comes first.
std::set<uint32_t> HandleInputs(Kit& kit)
{
    std::set<uint32_t> identifiers;
    SubstanceInputDescription description;
    for (unsigned i = 0; substanceHandleGetInputDesc(kit.handle, i, &description) == 0; ++i)
        identifiers.insert(description.inputIdentifier);
    return identifiers;
}

// The handle is probed for descriptions, and the first index that fails equals the number of
// outputs. With two outputs, indices 0 and 1 succeed, 2 fails and 2 is returned.
unsigned OutputCount(Kit& kit)
{
    SubstanceOutputDescription description;
    unsigned count = 0;
    while (substanceHandleGetOutputDesc(kit.handle, count, &description) == 0)
        ++count;
    return count;
}
} // namespace

TEST(SubstanceLinker, ASecondPushRenamesEveryCollidingIdentifier)
{
    Kit kit;
    // Set before either push, because renames are reported while a package is being pushed.
    substanceLinkerContextSetCallback(kit.linkerContext, kSubstanceCallbackIdentifierCollision, reinterpret_cast<void*>(&RecordRename));
    gRenames.clear();
    ASSERT_EQ(0, kit.Push(FixturePackage()));
    EXPECT_TRUE(gRenames.empty()) << "nothing collides in the first push";
    // The same bytes again, so all the identifiers of the second copy are already taken by the
    // first.
    ASSERT_EQ(0, kit.Push(FixturePackage()));

    const std::set<uint32_t> inputs = {kTilesSize, kTilesSeed, kTilesTint, kTilesCells, kTilesTime, kTilesDetail, kPlainSize, kPlainColour};
    const std::set<uint32_t> outputs = {kNoise, kChecker, kGradient, kHue, kDetail, kPlain};
    std::set<uint32_t> renamedInputs, renamedOutputs, newInputs, newOutputs;
    for (const Rename& rename : gRenames)
    {
        // Stops on any other kind, since the lines below treat whatever is not 1 as an output.
        ASSERT_LE(rename.kind, 1u);
        (rename.kind == 1 ? renamedInputs : renamedOutputs).insert(rename.previous);
        std::set<uint32_t>& fresh = rename.kind == 1 ? newInputs : newOutputs;
        EXPECT_TRUE(fresh.insert(rename.renamed).second) << "each rename gets its own identifier";
        // A fresh identifier must not be one the first copy already uses for the same kind.
        EXPECT_EQ(0u, (rename.kind == 1 ? inputs : outputs).count(rename.renamed));
    }
    // The sets would hide an identifier reported twice, so the raw count is compared too: 8 inputs
    // and 6 outputs make 14 renames.
    EXPECT_EQ(inputs.size() + outputs.size(), gRenames.size());
    EXPECT_EQ(inputs, renamedInputs);
    EXPECT_EQ(outputs, renamedOutputs);

    // Both copies link, each with its own identifiers.
    uint32_t renamedNoise = 0, renamedTint = 0;
    // The first copy keeps its identifiers, so the second copy's noise and tint can only be
    // reached through the values the callback reported.
    for (const Rename& rename : gRenames)
    {
        if (rename.kind == 0 && rename.previous == kNoise)
            renamedNoise = rename.renamed;
        if (rename.kind == 1 && rename.previous == kTilesTint)
            renamedTint = rename.renamed;
    }
    ASSERT_NE(0u, kit.Create(Copy(kNoise)));
    ASSERT_NE(0u, kit.Create(Copy(renamedNoise)));
    ASSERT_EQ(0, kit.Link());
    EXPECT_EQ(2u, OutputCount(kit));
    const std::set<uint32_t> linked = HandleInputs(kit);
    EXPECT_EQ(1u, linked.count(kTilesTint));
    EXPECT_EQ(1u, linked.count(renamedTint));
    // Tiles has 6 inputs, and its two copies give 12.
    EXPECT_EQ(12u, linked.size()) << "both copies of Tiles; Plain has no linked output";
}

TEST(SubstanceLinker, ConstantInputsLeaveTheLinkedInputsAndFixTheirValue)
{
    Kit kit;
    ASSERT_EQ(0, kit.Push(FixturePackage()));
    // Sizes are given as powers of two: 3 and 2 stand for 8 by 4, which the rendered record
    // confirms at the end.
    const int size[4] = {3, 2, 0, 0};
    const int seed[4] = {11, 0, 0, 0};
    EXPECT_EQ(0, substanceLinkerConstifyInput(kit.linker, kTilesSize, size));
    EXPECT_EQ(0, substanceLinkerConstifyInput(kit.linker, kTilesSeed, seed));
    EXPECT_EQ(int(kSubstanceErrorUnknownIdentifier), substanceLinkerConstifyInput(kit.linker, 999, seed));
    EXPECT_EQ(int(kSubstanceErrorTypeMismatch), substanceLinkerConstifyInput(kit.linker, kTilesDetail, seed)) << "an image is no number";
    ASSERT_NE(0u, kit.Create(Copy(kNoise)));
    ASSERT_EQ(0, kit.Link());

    // Tiles starts with 6 inputs; fixing size and seed leaves 4, at indices 0 to 3.
    const std::set<uint32_t> linked = HandleInputs(kit);
    EXPECT_EQ((std::set<uint32_t>{kTilesTint, kTilesCells, kTilesTime, kTilesDetail}), linked);
    SubstanceInputDescription description;
    EXPECT_EQ(int(kSubstanceErrorIndexOutOfRange), substanceHandleGetInputDesc(kit.handle, 4, &description)) << "past the last";
    // The remaining inputs close up, so tint is now found at index 0.
    ASSERT_EQ(0, substanceHandleGetInputDesc(kit.handle, 0, &description));
    EXPECT_STREQ("tint", description.name);
    EXPECT_EQ(uint32_t(kSubstanceInputFloat4), description.inputKind);

    SubstanceOutputDescription output;
    ASSERT_EQ(0, substanceHandleGetOutputDesc(kit.handle, 0, &output));
    // The created output's identifier was not kept, so it is read back from the handle.
    const SubstanceTextureRecord record = kit.Render(output.outputIdentifier);
    EXPECT_EQ(8, record.width);
    EXPECT_EQ(4, record.height);
    // The caller owns the rendered buffer and has to hand it back to the allocator that the kit
    // counts with.
    CountingAllocator::Free(record.buffer);
}

TEST(SubstanceLinker, CreatedOutputsTakeThreeFormatsAndFreshIdentifiers)
{
    Kit kit;
    ASSERT_EQ(0, kit.Push(FixturePackage()));
    struct Case
    {
        unsigned format, options, channel, useLevels;
        int result;
    };
    // The first three rows are accepted. The next three vary only the format, and the last three
    // start from the accepted RGBA8 row and spoil one argument each: options 1, channel 4 (3 is
    // still accepted) and useLevels 2.
    const Case cases[] = {
        {kSubstancePixelRGBA8, 2, 0, 0, 0},
        {kSubstancePixelDXT1, 2, 1, 1, 0},
        {kSubstancePixelDXT5, 2, 3, 0, 0},
        {7, 2, 0, 0, kSubstanceErrorUnsupportedFormat},
        {11, 2, 0, 0, kSubstanceErrorUnsupportedFormat},
        {kSubstancePixelRGB8, 2, 0, 0, kSubstanceErrorUnsupportedFormat},
        {kSubstancePixelRGBA8, 1, 0, 0, kSubstanceErrorInvalidArgument},
        {kSubstancePixelRGBA8, 2, 4, 0, kSubstanceErrorInvalidArgument},
        {kSubstancePixelRGBA8, 2, 0, 2, kSubstanceErrorInvalidArgument},
    };
    std::set<unsigned> made;
    for (const Case& c : cases)
    {
        SubstanceChannelRecord channels = Copy(kNoise);
        // Only one slot is changed, so a bad channel in a single slot has to be enough for a
        // refusal.
        channels.slots[2].sourceChannel = c.channel;
        channels.useLevels = c.useLevels;
        unsigned identifier = 0;
        EXPECT_EQ(c.result, substanceLinkerHandleCreateOutput(kit.linker, &identifier, c.format, 0, c.options, &channels))
            << c.format << " " << c.options << " " << c.channel << " " << c.useLevels;
        if (c.result == 0)
        {
            EXPECT_GT(identifier, unsigned(kPlain)) << "above every identifier of the linker";
            EXPECT_TRUE(made.insert(identifier).second);
        }
    }
}

TEST(SubstanceLinker, OnlyOutputsWhoseSourcesAreAllSelectedAreLinked)
{
    Kit kit;
    ASSERT_EQ(0, kit.Push(FixturePackage()));
    unsigned noise = 0, plain = 0, twoSources = 0;
    SubstanceChannelRecord channels = Copy(kNoise);
    ASSERT_EQ(0, substanceLinkerHandleCreateOutput(kit.linker, &noise, 0, 1, 2, &channels));
    channels = Copy(kPlain);
    ASSERT_EQ(0, substanceLinkerHandleCreateOutput(kit.linker, &plain, 0, 1, 2, &channels));
    // This output needs two graph outputs at once: the checker, and the gradient for slot 3.
    channels = Copy(kChecker);
    channels.slots[3].sourceOutput = kGradient;
    ASSERT_EQ(0, substanceLinkerHandleCreateOutput(kit.linker, &twoSources, 0, 1, 2, &channels));
    unsigned unknown = 0;
    // Creation accepts a source that does not exist. Such an output never becomes linkable, which
    // is why it is missing from the counts 1, 3 and 0 below.
    channels = Copy(999);
    EXPECT_EQ(0, substanceLinkerHandleCreateOutput(kit.linker, &unknown, 0, 1, 2, &channels)) << "sources resolve when linking";

    EXPECT_EQ(int(kSubstanceErrorUnknownIdentifier), substanceLinkerHandleSelectOutputs(kit.linker, 1, 999));
    EXPECT_EQ(int(kSubstanceErrorUnknownIdentifier), substanceLinkerHandleSelectOutputs(kit.linker, 1, noise))
        << "a created output is not a graph output";
    EXPECT_EQ(int(kSubstanceErrorInvalidArgument), substanceLinkerHandleSelectOutputs(kit.linker, 3, kNoise));
    // Operation 1 adds to the selection, so after both calls noise and checker are selected
    // together.
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(kit.linker, 1, kNoise));
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(kit.linker, 1, kChecker));
    ASSERT_EQ(0, kit.Link());
    ASSERT_EQ(1u, OutputCount(kit)) << "the checker's alpha source is not selected";
    SubstanceOutputDescription description;
    ASSERT_EQ(0, substanceHandleGetOutputDesc(kit.handle, 0, &description));
    EXPECT_EQ(noise, description.outputIdentifier);
    EXPECT_EQ(0u, HandleInputs(kit).count(kPlainColour)) << "a graph without linked outputs brings no inputs";

    // The old handle is released and its pointer cleared before the same linker is linked again.
    substanceHandleRelease(kit.handle);
    kit.handle = nullptr;
    // The earlier selection is still in force. Adding gradient completes the two-source output and
    // adding plain admits the plain one, giving 3 with noise.
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(kit.linker, 1, kGradient));
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(kit.linker, 1, kPlain));
    ASSERT_EQ(0, kit.Link());
    EXPECT_EQ(3u, OutputCount(kit));

    substanceHandleRelease(kit.handle);
    kit.handle = nullptr;
    // Operation 2 empties the selection. That differs from never having selected: other tests link
    // their created outputs without any selection call, while here nothing is linked.
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(kit.linker, 2, 0));
    ASSERT_EQ(0, kit.Link());
    EXPECT_EQ(0u, OutputCount(kit)) << "the selection was cleared";
}

TEST(SubstanceLinker, APackageLinkedWithoutCreatedOutputsLinksEveryGraphOutputAsItIs)
{
    Kit kit;
    ASSERT_EQ(0, kit.Push(FixturePackage()));
    ASSERT_EQ(0, kit.Link());
    ASSERT_EQ(6u, OutputCount(kit));
    SubstanceOutputDescription description;
    // Outputs keep package order: the five of Tiles take indices 0 to 4, so Plain's single output
    // is at 5.
    ASSERT_EQ(0, substanceHandleGetOutputDesc(kit.handle, 5, &description));
    EXPECT_EQ(uint32_t(kPlain), description.outputIdentifier);
    EXPECT_EQ(0u, description.formatCode);
    // With outputs of both graphs linked, the inputs of both are present.
    EXPECT_EQ(1u, HandleInputs(kit).count(kPlainColour));
    EXPECT_EQ(1u, HandleInputs(kit).count(kTilesDetail));
    const SubstanceTextureRecord record = kit.Render(kPlain);
    ASSERT_NE(nullptr, record.buffer);
    EXPECT_EQ(16, record.width);
    CountingAllocator::Free(record.buffer);
}

TEST(SubstanceLinker, ChannelsFromTwoGraphsRefuseTheLink)
{
    Kit kit;
    ASSERT_EQ(0, kit.Push(FixturePackage()));
    SubstanceChannelRecord channels = Copy(kNoise);
    channels.slots[3].sourceOutput = kPlain;
    // Creation succeeds because sources are not resolved yet, so the refusal has to come from the
    // link.
    ASSERT_NE(0u, kit.Create(channels));
    const unsigned char* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(int(kSubstanceErrorBadData), substanceLinkerHandleLink(kit.linker, &data, &size));
}

TEST(SubstanceLinker, TheSameStepsGiveTheSameIdentifiersAndBlock)
{
    std::vector<unsigned char> blocks[2];
    std::vector<uint32_t> identifiers[2];
    for (int run = 0; run < 2; ++run)
    {
        Kit kit;
        ASSERT_EQ(0, kit.Push(FixturePackage()));
        // The second push brings renamed identifiers into the comparison, so these have to be
        // repeatable as well.
        ASSERT_EQ(0, kit.Push(FixturePackage()));
        // Braced initialisers are evaluated left to right, so both runs create the noise output
        // first. The order matters, as identifiers are handed out on creation.
        identifiers[run] = {kit.Create(Copy(kNoise), kSubstancePixelDXT5, 0), kit.Create(Copy(kPlain))};
        ASSERT_EQ(0, kit.Link());
        // Copied out because the kit, and the block with it, ends with this iteration.
        blocks[run] = kit.linked;
    }
    EXPECT_EQ(identifiers[0], identifiers[1]);
    EXPECT_EQ(blocks[0], blocks[1]);
}

TEST(SubstanceLinker, VersionsTargetsAndCallbacksAreChecked)
{
    SubstanceLinkerContext* context = nullptr;
    EXPECT_EQ(int(kSubstanceErrorVersion), substanceLinkerContextInit(&context, 0x10002, kSubstanceLinkTarget));
    // An unsupported target is reported with the same code as a wrong version.
    EXPECT_EQ(int(kSubstanceErrorVersion), substanceLinkerContextInit(&context, kSubstanceLinkerVersion, 18));
    ASSERT_EQ(0, substanceLinkerContextInit(&context, kSubstanceLinkerVersion, kSubstanceLinkTarget));
    EXPECT_EQ(int(kSubstanceErrorUnknownCallback), substanceLinkerContextSetCallback(context, 2, nullptr));
    EXPECT_EQ(0, substanceLinkerContextRelease(context));

    SubstanceContext* renderContext = nullptr;
    EXPECT_EQ(int(kSubstanceErrorVersion), substanceContextInitImpl(&renderContext, nullptr, 0x10002, 0));
    // The address of the local variable serves as user data. Only the pointer is compared
    // afterwards, so it does not matter that the linker context it held is already released.
    ASSERT_EQ(0, substanceContextInitImpl(&renderContext, &context, kSubstanceContextVersion, 0));
    EXPECT_EQ(&context, substanceContextGetUserData(renderContext));
    // The identifier is checked even when the callback is null, so clearing an unknown slot is an
    // error too.
    for (unsigned id : {0u, 1u, 4u, 7u, 8u, 11u})
        EXPECT_EQ(int(kSubstanceErrorUnknownCallback), substanceContextSetCallback(renderContext, id, nullptr)) << id;
    EXPECT_EQ(0, substanceContextRelease(renderContext));
}
