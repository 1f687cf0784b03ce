// One generation step: which outputs reach the kit, image inputs fed in the
// kit's preferred size and format, and the step's error messages.

#include "Runtime/Graphics/ProceduralMaterial/Tests/ProceduralTestSupport.h"

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Tests/Support/LogMessageCapture.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace SubstanceFixture;

namespace
{
std::atomic<int> s_GenerationRendered{0};

// Only counts, and does not hand the output to the system's handler. What a Step renders is
// therefore not uploaded, and the textures keep the state they had before.
void CountOutput(SubstanceHandle*, unsigned, size_t)
{
    ++s_GenerationRendered;
}

class ProceduralGeneration : public ProceduralTest
{
protected:
    // The tests call parts of the generation step on their own thread, which the generation thread
    // normally runs, so its queues have to be empty before a test begins.
    void SetUp() override
    {
        ProceduralTest::SetUp();
        Drain();
    }
    void TearDown() override
    {
        GetSubstanceSystem().SetOutputCallback(nullptr);
        ProceduralTest::TearDown();
    }
    // A linked "Tiles" material with the given outputs, generated once.
    ProceduralMaterial* Generated(const std::vector<uint32_t>& outputs, uint32_t flags = 0)
    {
        std::vector<ProceduralTexture*> textures;
        for (uint32_t output : outputs)
            textures.push_back(MakeTexture(output));
        ProceduralMaterial* material = MakeMaterial(MakePackage(), textures, "Tiles", flags);
        // Fixes which input drives which output: "tint" reaches kNoise and "detail" reaches
        // kDetail. The tests' render counts follow from this, and a change to "detail" reaches
        // nothing in a material made without kDetail.
        for (SubstanceInput& input : material->GetSubstanceInputs())
        {
            if (input.name == "tint")
                input.alteredTexturesUID = {kNoise};
            if (input.name == "detail")
                input.alteredTexturesUID = {kDetail};
        }
        std::vector<ProceduralMaterial*> batch = {material};
        ProceduralMaterial::PackSubstances(batch);
        // EXPECT and not ASSERT, since the fatal checks of the test library return without a value
        // and cannot be used in a function that returns one.
        EXPECT_NE(nullptr, material->GetSubstanceHandle());
        // Needs the linked handle from the packing above. Afterwards each output counts as
        // uploaded, so a later step has no reason to render except the one a test gives it.
        material->RebuildTexturesImmediately();
        for (ProceduralTexture* texture : textures)
            EXPECT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());
        return material;
    }
    // Runs the step on this thread (the generation thread is idle), counting
    // the outputs the kit renders.
    bool Step(ProceduralMaterial* material)
    {
        // The counter and the callback are shared by the whole system, so another generation
        // running at the same time would spoil the count. The callback is removed again before
        // returning, so later generations go through the normal handler.
        s_GenerationRendered = 0;
        GetSubstanceSystem().SetOutputCallback(&CountOutput);
        SubstanceTextureMap results;
        const bool produced = material->ProcessTexturesThreaded(results);
        GetSubstanceSystem().SetOutputCallback(nullptr);
        return produced;
    }
    // The name must be one of the material's inputs, as the result of the search is dereferenced
    // without a check.
    SubstanceInput& Input(ProceduralMaterial* material, const char* name) { return *material->FindSubstanceInput(name); }
    // Builds the description of the wanted image that the kit would pass when it locks an input.
    // Fields not set here are zero.
    static SubstanceTextureInput_ Preferred(uint32_t width, uint32_t height, uint8_t format)
    {
        SubstanceTextureInput_ preferred = {};
        preferred.level0Width = width;
        preferred.level0Height = height;
        preferred.pixelFormat = format;
        preferred.mipmapCount = 1;
        return preferred;
    }
};
} // namespace

TEST_F(ProceduralGeneration, AChangeThatReachesNoOutputStartsNothing)
{
    ProceduralMaterial* material = Generated({kNoise});
    EXPECT_FALSE(Step(material)); // nothing changed
    // The change is real, but this material was made with kNoise alone, so no output it has
    // depends on "detail" and the kit is not started.
    Input(material, "detail").flags |= kSubstanceInputModified; // drives only kDetail
    EXPECT_FALSE(Step(material));
    EXPECT_EQ(0, s_GenerationRendered.load());

    Input(material, "tint").flags |= kSubstanceInputModified;
    EXPECT_TRUE(Step(material));
    EXPECT_EQ(1, s_GenerationRendered.load());
    // The step takes the mark off once it has applied the input; otherwise the same change would
    // be generated again at each step.
    EXPECT_EQ(0u, Input(material, "tint").flags & kSubstanceInputModified);
}

TEST_F(ProceduralGeneration, AReadableMaterialRegeneratesEveryOutput)
{
    ProceduralMaterial* material = Generated({kNoise, kGradient}, kProceduralReadable);
    // No input has changed since Generated, so an ordinary material would return false here. The
    // readable flag alone makes both outputs render.
    EXPECT_TRUE(Step(material));
    EXPECT_EQ(2, s_GenerationRendered.load());
    EXPECT_EQ(2u, GetSubstanceSystem().GetOutputMap().size());
}

TEST_F(ProceduralGeneration, AnOutputNeverUploadedIsGenerated)
{
    ProceduralMaterial* material = Generated({kNoise, kGradient});
    // Takes the second output back to a state without uploaded pixels. It is rendered although no
    // input changed, and the output map holds it alone, not the first output, which is still up to
    // date.
    material->GetTextures()[1]->Invalidate();
    EXPECT_TRUE(Step(material));
    EXPECT_EQ(1, s_GenerationRendered.load());
    ASSERT_EQ(1u, GetSubstanceSystem().GetOutputMap().size());
    EXPECT_EQ(material->GetTextures()[1], GetSubstanceSystem().GetOutputMap().begin()->second);
}

TEST_F(ProceduralGeneration, AnImageInputWithoutATextureGetsZerosInThePreferredSize)
{
    ProceduralMaterial* material = Generated({kNoise});
    const int index = int(Input(material, "detail").internalIndex);
    material->ApplyTextureInput(index, Preferred(4, 2, kSubstancePixelRGBA8));
    // Image inputs have their own list of slots, apart from the input index passed to the call.
    // "detail" uses the first slot.
    const ProceduralMaterial::TextureInput& slot = material->GetTextureInputs()[0];
    ASSERT_NE(nullptr, slot.image);
    EXPECT_EQ(4, slot.image->GetWidth());
    EXPECT_EQ(2, slot.image->GetHeight());
    EXPECT_EQ(uint32_t(kTexFormatRGBA32), slot.image->GetFormat());
    // The descriptor points into the image's own pixels and holds no copy, so the image has to
    // stay alive and in place while the kit may read them.
    EXPECT_EQ(slot.image->GetImageData(), slot.descriptor->texture.buffer);
    EXPECT_EQ(4, slot.descriptor->texture.width);
    EXPECT_EQ(0, slot.descriptor->texture.channelsOrder);
    for (int i = 0; i < 4 * 2 * 4; ++i)
        ASSERT_EQ(0, slot.image->GetImageData()[i]) << i;
}

TEST_F(ProceduralGeneration, SixteenBitInputsHoldEachByteTimes257AndKeepTheirBuffers)
{
    ProceduralMaterial* material = Generated({kNoise});
    Texture2D* picture = Make<Texture2D>();
    ASSERT_TRUE(picture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    // Each channel value is different, so a swapped row, pixel or channel shows up in the
    // comparison.
    const ColorRGBA32 colors[4] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12),
                                   ColorRGBA32(13, 14, 15, 16)};
    picture->SetPixels32(0, colors, 4);
    material->GetTextureInputs()[0].texture = picture;
    const int index = int(Input(material, "detail").internalIndex);
    material->ApplyTextureInput(index, Preferred(2, 2, kSubstancePixelRGB16));
    const ProceduralMaterial::TextureInput& slot = material->GetTextureInputs()[0];
    ASSERT_NE(nullptr, slot.buffer16);
    EXPECT_EQ(static_cast<void*>(slot.buffer16), slot.descriptor->texture.buffer);
    // Rows flipped: the texture's last row comes first; RGB only.
    const uint16_t* values = reinterpret_cast<const uint16_t*>(slot.buffer16);
    // Multiplying by 257 repeats the byte in both halves: 9 becomes 2313, or 0x0909, and 255 would
    // become 65535, the full range. Four pixels without alpha give 12 values, and the second row,
    // starting at 9, comes first.
    const uint16_t expected[12] = {9 * 257, 10 * 257, 11 * 257, 13 * 257, 14 * 257, 15 * 257,
                                   1 * 257, 2 * 257,  3 * 257,  5 * 257,  6 * 257,  7 * 257};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(expected[i], values[i]) << i;

    // The slot is a reference that the next call may change, so the pointers are copied before it.
    // The same size must give the same buffers. For the new size only the width is compared, as a
    // new block could land at the old address.
    const Image* image = slot.image;
    const uint8_t* buffer = slot.buffer16;
    material->ApplyTextureInput(index, Preferred(2, 2, kSubstancePixelRGB16));
    EXPECT_EQ(image, slot.image);
    EXPECT_EQ(buffer, slot.buffer16);
    material->ApplyTextureInput(index, Preferred(4, 4, kSubstancePixelRGB16));
    EXPECT_EQ(4, slot.image->GetWidth());
}

TEST_F(ProceduralGeneration, FailuresOfTheStepAreLoggedAgainstTheMaterial)
{
    ProceduralMaterial* material = Generated({kNoise});
    const int detail = int(Input(material, "detail").internalIndex);
    {
        LogMessageCapture log;
        // No input has index 999, so this fails before the format matters. The next call names a
        // real input but asks for a format the step does not support, which gives the longer
        // message.
        material->ApplyTextureInput(999, Preferred(2, 2, kSubstancePixelRGBA8));
        material->ApplyTextureInput(detail, Preferred(2, 2, 2));
        EXPECT_EQ((std::vector<std::string>{"Failed to push Substance texture input",
                                            "Failed to push Substance texture input : unsupported format"}),
                  log.Messages());
    }

    struct Case
    {
        int internalType;
        uint32_t internalIndex;
        uint32_t flags;
        bool hint;
        const char* message;
    };
    // The flag and the hint argument pick the path: pending inputs are pushed as strings or
    // images, modified ones are set as values. The last two cases fail on the same unknown index
    // and differ only in whether it was sent as a hint.
    const Case cases[] = {
        {kSubstanceInputString, 0, kSubstanceInputPushPending, false, "unsupported substance input type"},
        {kSubstanceInputImage, 0, kSubstanceInputPushPending, false, "failed to apply substance input image"},
        {kSubstanceInputFloat, 999, kSubstanceInputModified, false, "Failed to apply substance input"},
        {kSubstanceInputFloat, 999, kSubstanceInputModified, true, "Failed to apply substance input as hint"},
    };
    for (const Case& c : cases)
    {
        std::vector<SubstanceInput>& inputs = material->GetSubstanceInputs();
        // Clears the marks on the material's own inputs, so that the message and the altered
        // outputs can only come from the extra input. That one is removed again at the end of the
        // pass.
        for (SubstanceInput& input : inputs)
            input.flags = 0;
        SubstanceInput extra = MakeInput("extra", c.internalType, 160);
        extra.internalIndex = c.internalIndex;
        extra.flags = c.flags;
        extra.alteredTexturesUID = {kNoise};
        inputs.push_back(extra);
        LogMessageCapture log;
        bool changed = false;
        std::set<uint32_t> altered;
        material->ApplyInputs(changed, c.hint, altered);
        EXPECT_EQ(std::vector<std::string>{c.message}, log.Messages()) << c.message;
        // Its outputs are generated all the same.
        if (!c.hint)
        {
            EXPECT_EQ(std::set<uint32_t>{kNoise}, altered) << c.message;
        }
        inputs.pop_back();
    }
}

TEST_F(ProceduralGeneration, AFixedSizeIsNeverPushed)
{
    ProceduralMaterial* material = Generated({kNoise}, kProceduralConstantSizeAndSeed);
    for (SubstanceInput& input : material->GetSubstanceInputs())
        input.flags = 0;
    // Both marks are set and an output is named, so the input would be pushed in either pass if
    // the constant size did not hold it back.
    Input(material, "$outputsize").flags = kSubstanceInputModified | kSubstanceInputPushPending;
    Input(material, "$outputsize").alteredTexturesUID = {kNoise};
    bool changed = false;
    std::set<uint32_t> altered;
    material->ApplyInputs(changed, false, altered);
    material->ApplyInputs(changed, true, altered);
    EXPECT_TRUE(altered.empty());
    EXPECT_FALSE(changed);
    // The mark is still there: the input was passed over, not applied and cleared as "tint" is
    // after a normal step.
    EXPECT_NE(0u, Input(material, "$outputsize").flags & kSubstanceInputModified);
}

// A script destroys one output (Object.Destroy on an entry of
// GetGeneratedTextures), and new textures may take its memory. The material
// lets go of it: the entry is null for scripts and for the generation, and
// the other outputs are generated as before, on this thread and on the
// generation thread.
TEST_F(ProceduralGeneration, ADestroyedOutputLeavesItsMaterialAndTheOthersAreStillGenerated)
{
    // Both kinds are tried because they choose outputs differently: a readable material takes all
    // it has, the other only those its changed inputs reach.
    for (uint32_t flags : {0u, uint32_t(kProceduralReadable)})
    {
        SCOPED_TRACE(flags != 0 ? "readable" : "not readable");
        ProceduralMaterial* material = Generated({kNoise, kGradient, kDetail}, flags);
        ProceduralTexture* destroyed = material->GetTextures()[1];
        // Taken out of the fixture's list before it is destroyed, so the fixture is not left
        // holding a pointer to a dead object.
        made.erase(std::find(made.begin(), made.end(), destroyed));
        DestroySingleObject(destroyed);
        // If one of these lands in the freed memory, a stale pointer would look like a valid
        // kGradient texture instead of crashing. The search of the output map below is there to
        // catch that.
        for (int i = 0; i < 4; ++i)
            MakeTexture(kGradient);

        // The entry is set to null and not removed, so the outputs after it keep their places:
        // kDetail is still at index 2.
        EXPECT_EQ(nullptr, material->GetTextures()[1]);
        std::vector<ProceduralTexture*> generated;
        material->GetGeneratedTextures(generated);
        ASSERT_EQ(3u, generated.size());
        EXPECT_EQ(nullptr, generated[1]);
        EXPECT_EQ(material->GetTextures()[0], generated[0]);
        EXPECT_EQ(material->GetTextures()[2], generated[2]);

        // The two changes reach kNoise and kDetail, so the ordinary material renders 2 outputs.
        // The readable one renders all it has left, which is also 2.
        Input(material, "tint").flags |= kSubstanceInputModified;
        Input(material, "detail").flags |= kSubstanceInputModified;
        EXPECT_TRUE(Step(material));
        EXPECT_EQ(2, s_GenerationRendered.load()) << "the two outputs left";
        for (const auto& entry : GetSubstanceSystem().GetOutputMap())
            EXPECT_NE(kGradient, entry.second->GetGraphOutputUID()) << "no output of the destroyed texture";

        // Step uploaded nothing, so both textures still show the state from Generated.
        // Invalidating them makes the checks at the end depend on the rebuild. The list skips
        // index 1, which is null.
        for (ProceduralTexture* texture : {material->GetTextures()[0], material->GetTextures()[2]})
            texture->Invalidate();
        material->RebuildTexturesImmediately();
        // Lets the queued work and its uploads finish before the upload states are read.
        Drain();
        EXPECT_EQ(ProceduralTexture::kUploadGenerated, material->GetTextures()[0]->GetUploadState());
        EXPECT_EQ(ProceduralTexture::kUploadGenerated, material->GetTextures()[2]->GetUploadState());
    }
}
