// Linking batches of materials through the kit: pushes and renames, fixed
// size and seed, failures that break one material or all, the package's
// linked data reused by single clones, and a linked output rendered and
// uploaded.

#include "Runtime/Graphics/ProceduralMaterial/Tests/ProceduralTestSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceBlockPool.h"
#include "Tests/Support/LogMessageCapture.h"

#include <random>

using namespace SubstanceFixture;

namespace
{
// Links materials in batches and checks what that leaves on the materials, their textures and
// their package. Pack either gives a material a linked record or marks it broken, so tests look at
// the flag before they use the record or its handle. Materials linked together can hold one
// record, counted by refCount, and Clean gives up one hold. Render drives a linked handle to
// produce one output, whose pixel buffer then belongs to the test until Free.
class ProceduralLinking : public ProceduralTest
{
protected:
    // Takes the list by value so that a braced list can be written at the call; PackSubstances
    // works on this local copy.
    void Pack(std::vector<ProceduralMaterial*> materials) { ProceduralMaterial::PackSubstances(materials); }

    // Renders the texture's linked output through the material's handle.
    SubstanceTextureRecord Render(ProceduralMaterial& material, ProceduralTexture& texture)
    {
        // Zeroed so that buffer stays null when a call below fails: the EXPECT checks go on after
        // a failure, and callers test the buffer before reading pixels.
        SubstanceTextureRecord record = {};
        SubstanceHandle* handle = material.GetSubstanceHandle();
        unsigned id = texture.GetLinkedOutputUID();
        // Push, start and get must run in this order, and with the linked UID: the handle knows
        // outputs by their linked names, which differ from the package's after a rename or a
        // shuffle. EXPECT is used because ASSERT cannot return from a function that returns a
        // value.
        EXPECT_EQ(0, substanceHandlePushOutputs(handle, kSubstanceOutputsByIdentifier, &id, 1, 0));
        EXPECT_EQ(0, substanceHandleStart(handle, 0));
        EXPECT_EQ(0, substanceHandleGetOutputs(handle, kSubstanceOutputsByIdentifier, id, 1, &record));
        return record;
    }
    // Takes the record by reference so that the null reaches the caller's copy and the released
    // address is not left in it.
    void Free(SubstanceTextureRecord& record)
    {
        TOVIX_FREE(kMemSubstance, record.buffer);
        record.buffer = nullptr;
    }
};
} // namespace

// Different prototypes have no identifiers in common within the batch, so one push serves both.
// That shows in the inputs, whose linked identifiers equal the stored ones, and in both materials
// holding the same record.
TEST_F(ProceduralLinking, TwoPrototypesOfOnePackageShareOnePushAndOneRecord)
{
    SubstanceArchive* package = MakePackage();
    ProceduralTexture* noise = MakeTexture(kNoise);
    ProceduralTexture* plain = MakeTexture(kPlain);
    ProceduralMaterial* tiles = MakeMaterial(package, {noise}, "Tiles");
    plain->SetAlphaSourceIsGrayscale(false); // alpha from the alpha channel, not from red
    ProceduralMaterial* flat = MakeMaterial(package, {plain}, "Plain");
    Pack({tiles, flat});

    ASSERT_FALSE(tiles->IsFlag(kProceduralBroken));
    ASSERT_FALSE(flat->IsFlag(kProceduralBroken));
    ASSERT_NE(nullptr, tiles->GetLinkedRecord());
    EXPECT_EQ(tiles->GetLinkedRecord(), flat->GetLinkedRecord());
    // One hold for each material; Clean on one of them at the end brings this to 1.
    EXPECT_EQ(2u, tiles->GetLinkedRecord()->refCount);
    // Pushed once: nothing was renamed.
    for (ProceduralMaterial* material : {tiles, flat})
        for (const SubstanceInput& input : material->GetSubstanceInputs())
        {
            EXPECT_EQ(input.internalIdentifier, input.linkedIdentifier) << input.name;
            // An index of -1 marks an input that the linked data does not expose, so each input
            // here must have a real one.
            EXPECT_NE(uint32_t(-1), input.internalIndex) << input.name;
        }
    // The source and graph UIDs still name the package's own output, while the linked UID names
    // the output made for the shuffle. Rendering has to ask for the last one.
    EXPECT_EQ(kPlain, plain->GetSourceOutputUID());
    EXPECT_NE(kPlain, plain->GetLinkedOutputUID()); // the shuffled output
    EXPECT_EQ(kPlain, plain->GetGraphOutputUID());
    // The push mark and the packed names serve one batch only. Left set, they would make a later
    // batch with this package start from stale state.
    EXPECT_FALSE(package->m_Pushed);
    EXPECT_TRUE(package->m_PackedPrototypeNames.empty());

    // The flat colour's value pushed at its linked index comes back in every pixel.
    const SubstanceInput& colour = flat->GetSubstanceInputs()[1];
    // Pure green at full alpha, so a swapped channel shows up in the bytes 0, 255, 0, 255 below.
    const float value[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_EQ(0, substanceHandlePushSetInput(flat->GetSubstanceHandle(), 0, colour.internalIndex, kSubstanceInputFloat4, value, 0));
    SubstanceTextureRecord record = Render(*flat, *plain);
    ASSERT_NE(nullptr, record.buffer);
    // Sizes are stored as exponents: 2^4 = 16.
    EXPECT_EQ(16, record.width); // the package's default "$outputsize" (4, 4)
    const uint8_t* bytes = static_cast<const uint8_t*>(record.buffer);
    EXPECT_EQ(0, bytes[0]);
    EXPECT_EQ(255, bytes[1]);
    EXPECT_EQ(0, bytes[2]);
    EXPECT_EQ(255, bytes[3]);

    // Drops the calls recorded so far, so that only this upload is compared.
    device.ClearCalls();
    plain->UploadSubstanceTexture(record);
    // 1024 is the byte count: 16 x 16 pixels x 4 bytes.
    EXPECT_EQ(std::vector<std::string>{"UploadTexture2D " + std::to_string(plain->GetTextureID().m_ID) + " 2 1024 16 16 4 1 1 0"},
              Calls("UploadTexture2D"));
    Free(record);

    flat->Clean();
    EXPECT_EQ(1u, tiles->GetLinkedRecord()->refCount);
}

// Two copies of one prototype would collide by identifier in the same linked data, so the second
// push is renamed. internalIdentifier keeps the package's value, and linkedIdentifier holds the
// one to use with the handle.
TEST_F(ProceduralLinking, TwoMaterialsOfOnePrototypePushTwiceAndTheSecondIsRenamed)
{
    SubstanceArchive* package = MakePackage();
    ProceduralTexture* first = MakeTexture(kNoise);
    ProceduralTexture* second = MakeTexture(kNoise);
    ProceduralMaterial* a = MakeMaterial(package, {first});
    ProceduralMaterial* b = MakeMaterial(package, {second});
    Pack({a, b});

    ASSERT_FALSE(a->IsFlag(kProceduralBroken));
    ASSERT_FALSE(b->IsFlag(kProceduralBroken));
    EXPECT_EQ(a->GetLinkedRecord(), b->GetLinkedRecord());
    EXPECT_EQ(kNoise, first->GetSourceOutputUID());
    EXPECT_NE(kNoise, second->GetSourceOutputUID()); // renamed by the second push
    EXPECT_NE(first->GetLinkedOutputUID(), second->GetLinkedOutputUID());
    for (size_t i = 0; i < a->GetSubstanceInputs().size(); ++i)
    {
        const SubstanceInput& ofA = a->GetSubstanceInputs()[i];
        const SubstanceInput& ofB = b->GetSubstanceInputs()[i];
        EXPECT_EQ(ofA.internalIdentifier, ofA.linkedIdentifier);
        EXPECT_NE(ofB.internalIdentifier, ofB.linkedIdentifier) << ofB.name;
        // Both materials drive the same record, so equal indices would make setting an input of
        // one change the other.
        EXPECT_NE(ofA.internalIndex, ofB.internalIndex) << ofB.name;
    }
    SubstanceTextureRecord one = Render(*a, *first);
    SubstanceTextureRecord two = Render(*b, *second);
    // 2^6 = 64, where the material's own 3 would have given 2^3 = 8.
    EXPECT_EQ(64, one.width); // the material's "$outputsize" (3, 2) is not pushed yet: the package's (6, 6)
    Free(one);
    Free(two);
}

// With the flag, size and seed are baked in as constants at link time. They lose their index, and
// the output comes out at 8 x 4 with no input pushed, where the unflagged materials of the test
// before rendered 64 wide.
TEST_F(ProceduralLinking, AFixedSizeAndSeedLeaveTheLinkedInputs)
{
    ProceduralTexture* noise = MakeTexture(kNoise);
    ProceduralMaterial* material = MakeMaterial(MakePackage(), {noise}, "Tiles", kProceduralConstantSizeAndSeed);
    Pack({material});
    ASSERT_FALSE(material->IsFlag(kProceduralBroken));
    const std::vector<SubstanceInput>& inputs = material->GetSubstanceInputs();
    EXPECT_EQ(uint32_t(-1), inputs[0].internalIndex); // "$outputsize"
    EXPECT_EQ(uint32_t(-1), inputs[1].internalIndex); // "$randomseed"
    // Inputs other than size and seed stay adjustable.
    EXPECT_NE(uint32_t(-1), inputs[2].internalIndex);
    SubstanceTextureRecord record = Render(*material, *noise);
    EXPECT_EQ(8, record.width); // 2^3 x 2^2 from the constant
    EXPECT_EQ(4, record.height);
    Free(record);
}

TEST_F(ProceduralLinking, FailuresBreakTheMaterialsTheyConcern)
{
    SubstanceArchive* package = MakePackage();
    ProceduralMaterial* good = MakeMaterial(package, {MakeTexture(kNoise)});
    // The package has no output 4242, so linking gets as far as selecting outputs and fails there
    // for this material alone.
    ProceduralMaterial* unknownOutput = MakeMaterial(package, {MakeTexture(4242)}, "Plain");
    {
        LogMessageCapture log;
        Pack({good, unknownOutput});
        EXPECT_TRUE(log.Contains("Failed to pack substance (Substance_Linker_Select_Select, "));
    }
    EXPECT_FALSE(good->IsFlag(kProceduralBroken));
    ASSERT_NE(nullptr, good->GetLinkedRecord());
    // The material that failed must not leave a hold behind, or the record would outlive its last
    // user.
    EXPECT_EQ(1u, good->GetLinkedRecord()->refCount);
    EXPECT_TRUE(unknownOutput->IsFlag(kProceduralBroken));
    EXPECT_EQ(nullptr, unknownOutput->GetLinkedRecord());

    // Packages the kit cannot read: truncated, and bytes of another format.
    const Bytes whole = FixturePackage();
    const Bytes cut(whole.begin(), whole.begin() + ptrdiff_t(whole.size() / 2));
    // 600 bytes of one repeated value, so there is no valid header to find.
    const Bytes foreign(600, 0x5A);
    for (const Bytes* data : {&cut, &foreign})
    {
        // A new package each time, so that one failure cannot carry over to the next. The logged
        // call is the push of the bytes: these fail before any output is selected.
        ProceduralMaterial* material = MakeMaterial(MakePackage(*data), {MakeTexture(kNoise)});
        LogMessageCapture log;
        Pack({material});
        EXPECT_TRUE(log.Contains("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", kLogTypeError));
        EXPECT_TRUE(material->IsFlag(kProceduralBroken));
        EXPECT_EQ(nullptr, material->GetLinkedRecord());
    }

    // A material that goes on without its package is left as it is.
    ProceduralMaterial* baked = Make<ProceduralMaterial>();
    baked->SetLoadingBehavior(kProceduralBakeAndDiscard);
    baked->GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(MakeTexture(kNoise)));
    // Resolves the texture reference just stored. There is no package to find, and the loading
    // behaviour set above is what keeps the material from being marked broken.
    baked->AwakeDependencies(false);
    Pack({baked});
    EXPECT_FALSE(baked->IsFlag(kProceduralBroken));
    // A null record alone therefore does not mean failure; the broken flag has to be read as well.
    EXPECT_EQ(nullptr, baked->GetLinkedRecord());
}

// An identifier of 0 means none was stored. Linking then finds the input by its index, which
// counts through the whole package and not within one prototype: "Plain" starts at 6, so its size
// is 6 + 0 and its colour 6 + 1.
TEST_F(ProceduralLinking, InputsStoredWithoutIdentifiersGetThemFromThePackage)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage(), {MakeTexture(kPlain)}, "Plain");
    std::vector<SubstanceInput>& inputs = material->GetSubstanceInputs();
    // The package's own input order: "Tiles" has six inputs before "Plain"'s.
    inputs[0].internalIdentifier = 0;
    inputs[0].internalIndex = 6;
    inputs[1].internalIdentifier = 0;
    inputs[1].internalIndex = 7;
    Pack({material});
    ASSERT_FALSE(material->IsFlag(kProceduralBroken));
    EXPECT_EQ(kPlainSize, inputs[0].internalIdentifier);
    EXPECT_EQ(kPlainColour, inputs[1].internalIdentifier);
}

// The first clone linked on its own leaves its linked data with the package under the prototype's
// name. The next one gets a record of its own that points at the same block, and so has the same
// linked UIDs.
TEST_F(ProceduralLinking, SingleClonesReuseThePackagesLinkedData)
{
    SubstanceArchive* package = MakePackage();
    ProceduralTexture* first = MakeTexture(kNoise);
    ProceduralMaterial* clone = MakeMaterial(package, {first}, "Tiles", kProceduralClone | kProceduralPackageData);
    Pack({clone});
    ASSERT_FALSE(clone->IsFlag(kProceduralBroken));
    ASSERT_TRUE(package->IsCloneDataAvailable("Tiles"));
    // Compares addresses, not contents: the record refers to the package's block and holds no
    // copy.
    EXPECT_EQ(package->GetLinkedBinaryData("Tiles"), clone->GetLinkedRecord()->data);

    ProceduralTexture* second = MakeTexture(kNoise);
    ProceduralMaterial* another = MakeMaterial(package, {second}, "Tiles", kProceduralClone | kProceduralPackageData);
    Pack({another});
    ASSERT_FALSE(another->IsFlag(kProceduralBroken));
    EXPECT_NE(clone->GetLinkedRecord(), another->GetLinkedRecord());
    EXPECT_EQ(package->GetLinkedBinaryData("Tiles"), another->GetLinkedRecord()->data);
    EXPECT_EQ(first->GetLinkedOutputUID(), second->GetLinkedOutputUID());
    // Shows that a handle made from the reused data still renders.
    SubstanceTextureRecord record = Render(*another, *second);
    EXPECT_NE(nullptr, record.buffer);
    Free(record);

    // Releasing the clones leaves the package's block to the package.
    clone->Clean();
    another->Clean();
    EXPECT_TRUE(package->IsCloneDataAvailable("Tiles"));
    LogMessageCapture log;
    // The first save stands. Replacing the block would pull it from under any record that points
    // at it.
    EXPECT_FALSE(package->SaveLinkedBinaryData("Tiles", reinterpret_cast<const uint8_t*>("x"), 1));
    EXPECT_TRUE(log.Contains("Trying to save linked substance data to a package that already has it", kLogTypeWarning));
}

// Linked data goes with the record that holds it, not with the flags of the
// material that lets it go last: data linked for a batch is freed with its
// record, a single clone's data stays with the package. The memory label,
// the kit's block pool emptied, tells what is left.
TEST_F(ProceduralLinking, LinkedDataGoesWithTheRecordThatHoldsIt)
{
    Drain(); // the thread's kit blocks come from the same label
    const auto substanceBytes = []() {
        SubstanceBlockPool::ReleaseAll();
        return GetMemoryManager().GetAllocatedMemory(kMemSubstance);
    };
    // Checks that the label counts at all: with 64 bytes held, a total of 0 means it does not, and
    // the comparisons below would pass as 0 == 0.
    void* probe = TOVIX_MALLOC(kMemSubstance, 64);
    const bool counted = substanceBytes() != 0;
    TOVIX_FREE(kMemSubstance, probe);
    if (!counted)
        GTEST_SKIP() << "no label counts without the engine heaps"; // the system allocator's build
    SubstanceArchive* package = MakePackage();
    // Both orders are needed: were the flags of the last material to decide, the data would stay
    // behind when the clone goes last.
    for (const bool cloneLast : {true, false})
    {
        ProceduralMaterial* clone = MakeMaterial(package, {MakeTexture(kNoise)}, "Tiles", kProceduralClone | kProceduralPackageData);
        ProceduralMaterial* other = MakeMaterial(package, {MakeTexture(kPlain)}, "Plain");
        // Measured once both materials exist, so that only what linking allocates lies between the
        // two counts.
        const size_t before = substanceBytes();
        Pack({clone, other});
        ASSERT_NE(nullptr, clone->GetLinkedRecord());
        ASSERT_EQ(clone->GetLinkedRecord(), other->GetLinkedRecord());
        (cloneLast ? other : clone)->Clean();
        (cloneLast ? clone : other)->Clean();
        EXPECT_EQ(before, substanceBytes()) << (cloneLast ? "clone last" : "clone first");
    }
    // A clone linked together with another material does not leave its data with the package.
    EXPECT_FALSE(package->IsCloneDataAvailable("Tiles"));

    ProceduralMaterial* first = MakeMaterial(package, {MakeTexture(kNoise)}, "Tiles", kProceduralClone | kProceduralPackageData);
    Pack({first});
    ASSERT_TRUE(package->IsCloneDataAvailable("Tiles"));
    first->Clean();
    // The baseline includes the package's block, which outlives the first clone.
    const size_t withPackageData = substanceBytes();
    ProceduralMaterial* clone = MakeMaterial(package, {MakeTexture(kNoise)}, "Tiles", kProceduralClone | kProceduralPackageData);
    Pack({clone});
    ASSERT_EQ(package->GetLinkedBinaryData("Tiles"), clone->GetLinkedRecord()->data);
    // Without the bit, the flags no longer say that the data is the package's. The record still
    // does, so Clean must leave the block alone.
    clone->SetSubstanceFlags(clone->GetSubstanceFlags() & ~uint32_t(kProceduralPackageData)); // its stored flags read again
    clone->Clean();
    EXPECT_EQ(withPackageData, substanceBytes());
    EXPECT_TRUE(package->IsCloneDataAvailable("Tiles"));
}

// Damaged package bytes: every batch ends with the material linked or
// broken, and a linked one holds a handle.
TEST_F(ProceduralLinking, RandomlyDamagedPackagesLinkOrBreakTheirMaterial)
{
    const Bytes whole = FixturePackage();
    // A fixed seed gives the same damage on each run, so a round number in a failure message can
    // be reproduced.
    std::mt19937 random(7116);
    int broken = 0;
    LogMessageCapture log;
    for (int round = 0; round < 300; ++round)
    {
        Bytes bytes = whole;
        // The bound is drawn again at each check, and the result is one to three flips: i = 0
        // always passes, i = 1 needs a bound of 2 or 3, i = 2 needs 3. Changing the number of
        // draws changes the damage in all later rounds.
        for (int i = 0; i < 1 + int(random() % 3); ++i)
            bytes[random() % bytes.size()] ^= uint8_t(1u << (random() % 8));
        SubstanceArchive* package = MakePackage(bytes);
        ProceduralMaterial* material = MakeMaterial(package, {MakeTexture(kNoise)});
        Pack({material});
        if (material->IsFlag(kProceduralBroken))
        {
            ++broken;
            EXPECT_EQ(nullptr, material->GetLinkedRecord()) << round;
        }
        else
        {
            EXPECT_NE(nullptr, material->GetSubstanceHandle()) << round;
        }
    }
    // Without this the test would also pass if no damage ever reached the linker.
    EXPECT_GT(broken, 0);
}

// Normal maps: usage 3 gives (1 - G, 1 - G, 1 - G, R), usage 4 flips green.
TEST_F(ProceduralLinking, NormalMapUsagesShuffleTheirChannels)
{
    // The default colour in bytes is (51, 153, 102, 204). Usage 3 gives 255 - 153 = 102 three
    // times and then red, 51; usage 4 changes only green, to 102; usage 0 leaves all four as they
    // are.
    struct Row
    {
        int usage;
        uint8_t expected[4];
    } rows[] = {{3, {102, 102, 102, 51}}, {4, {51, 102, 102, 204}}, {0, {51, 153, 102, 204}}};
    for (const Row& row : rows)
    {
        ProceduralTexture* texture = MakeTexture(kPlain);
        texture->SetUsageMode(TextureUsageMode(row.usage));
        texture->SetAlphaSourceIsGrayscale(false);
        // Has to come before Pack, because the shuffle is built into the linked output.
        texture->FixNormalUsageAndFormatAtRuntime();
        ProceduralMaterial* material = MakeMaterial(MakePackage(), {texture}, "Plain");
        Pack({material});
        ASSERT_FALSE(material->IsFlag(kProceduralBroken));
        SubstanceTextureRecord record = Render(*material, *texture); // the default colour (0.2, 0.6, 0.4, 0.8)
        ASSERT_NE(nullptr, record.buffer);
        const uint8_t* bytes = static_cast<const uint8_t*>(record.buffer);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(row.expected[c], bytes[c]) << "usage " << row.usage << ", channel " << c;
        Free(record);
    }
}
