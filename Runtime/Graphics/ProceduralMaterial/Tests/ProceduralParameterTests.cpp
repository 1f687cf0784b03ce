// Inputs by name, applying a value, re-linking for a fixed size and seed,
// time animation, cache sizes and reloads after a device change.

#include "Runtime/Graphics/ProceduralMaterial/Tests/ProceduralTestSupport.h"

#include "Tests/Support/LogMessageCapture.h"

using namespace SubstanceFixture;

namespace
{
// Checks how a procedural material takes values by input name, mostly on a material that was never
// linked, where a value can be read back on the next line. The tests of a fixed size and seed link
// the material first and empty the queues, since they compare its state before and after the
// generation thread has run. Tests that look at flags rely on Unlinked clearing them. The
// remaining cases cover the animation clock, the cache budgets and a reload of materials that have
// already generated.
class ProceduralParameters : public ProceduralTest
{
protected:
    // An unlinked material: values are applied at once.
    ProceduralMaterial* Unlinked()
    {
        // PackSubstances is not called here, so there is no handle and no generation to wait for.
        // The four "Tiles" inputs come first in the list; the two added below follow them.
        ProceduralMaterial* material = MakeMaterial(MakePackage(), {MakeTexture(kNoise)}, "Tiles");
        std::vector<SubstanceInput>& inputs = material->GetSubstanceInputs();
        inputs.push_back(MakeInput("pair", kSubstanceInputFloat2, 150, 1, 2, 3, 4));
        SubstanceInput choice = MakeInput("choice", kSubstanceInputInteger, 151, 2);
        choice.type = kSubstancePropertyEnum;
        // The gap between 2 and 5 makes values and item indices differ: the stored 2 is item 1,
        // and item 2 stores 5.
        choice.enumValues = {{1, "one"}, {2, "two"}, {5, "five"}};
        inputs.push_back(choice);
        // Starts each test without a modified bit, so a bit found later was set by the call under
        // test.
        for (SubstanceInput& input : inputs)
            input.flags = 0;
        return material;
    }
    // Dereferences the result unchecked, so the name must exist. Writing through the reference
    // changes the stored value without passing through a setter, hence without its comparison or
    // flags.
    SubstanceInput& Input(ProceduralMaterial* material, const char* name) { return *material->FindSubstanceInput(name); }
    // A material linked with its size and seed as constants, the thread idle.
    ProceduralMaterial* LinkedWithFixedSizeAndSeed(ProceduralTexture* texture)
    {
        // The flag has to be there before PackSubstances, because linking is what turns size and
        // seed into constants.
        ProceduralMaterial* material = MakeMaterial(MakePackage(), {texture}, "Tiles", kProceduralConstantSizeAndSeed);
        std::vector<ProceduralMaterial*> batch = {material};
        ProceduralMaterial::PackSubstances(batch);
        // EXPECT, because the fatal gtest assertions need a function returning void. Tests that
        // depend on the handle or the record assert on it again.
        EXPECT_NE(nullptr, material->GetSubstanceHandle());
        EXPECT_EQ(uint32_t(-1), Input(material, "$randomseed").internalIndex); // a constant of the link
        // With nothing left pending from the link, a later IsProcessing can only come from what
        // the test itself does.
        Drain();
        return material;
    }
};
} // namespace

TEST_F(ProceduralParameters, NamesNoInputHasGiveTheDefaults)
{
    ProceduralMaterial* material = Unlinked();
    EXPECT_FALSE(material->HasSubstanceProperty("Tint")); // exact names only
    EXPECT_TRUE(material->HasSubstanceProperty("tint"));
    EXPECT_EQ(0.0f, material->GetSubstanceFloat("missing"));
    EXPECT_FALSE(material->GetSubstanceBoolean("missing"));
    EXPECT_EQ(Vector4f(), material->GetSubstanceVector("missing"));
    EXPECT_EQ(0.0f, material->GetSubstanceColor("missing").a);
    // Item indices start at 0, so -1 cannot be mistaken for a valid item.
    EXPECT_EQ(-1, material->GetSubstanceEnum("missing"));
    EXPECT_EQ(-1, material->GetSubstanceEnum("tint")); // no items
    EXPECT_EQ(nullptr, material->GetSubstanceTexture("missing"));
    EXPECT_EQ(nullptr, material->GetSubstanceTexture("detail")); // no texture set
    EXPECT_FALSE(material->IsSubstancePropertyCached("missing"));
    material->SetSubstanceFloat("missing", 3); // nothing to change, nothing logged

    // The names come in the order of the input list: the four of MakeMaterial, then the two that
    // Unlinked appended.
    EXPECT_EQ((std::vector<std::string>{"$outputsize", "$randomseed", "tint", "detail", "pair", "choice"}),
              material->GetSubstanceProperties());
    material->CacheSubstanceProperty("tint", true);
    EXPECT_TRUE(material->IsSubstancePropertyCached("tint"));
    material->ClearCache();
    EXPECT_FALSE(material->IsSubstancePropertyCached("tint"));
}

TEST_F(ProceduralParameters, ReadingAndSettingValues)
{
    ProceduralMaterial* material = Unlinked();
    EXPECT_EQ(Vector4f(1, 0, 0, 1), material->GetSubstanceVector("tint"));

    // Written directly to reach the exact limit; 0.5 has an exact float representation, so the
    // comparison is not blurred by rounding.
    Input(material, "tint").value.scalar[0] = 0.5f;
    EXPECT_FALSE(material->GetSubstanceBoolean("tint")); // only above 0.5 is true
    material->SetSubstanceBoolean("tint", true);
    EXPECT_TRUE(material->GetSubstanceBoolean("tint"));
    // A boolean is written as a whole vector with 1 in the first component. All four components of
    // this input are copied, so the alpha of 1 becomes 0.
    EXPECT_EQ(Vector4f(1, 0, 0, 0), material->GetSubstanceVector("tint"));

    // Two components compared and copied; the others keep their contents.
    material->SetSubstanceFloat("pair", 5);
    // The pair starts as 1, 2, 3, 4 and a float arrives as 5, 0, 0, 0. Copying two components
    // gives 5, 0, 3, 4.
    const float* pair = Input(material, "pair").value.scalar;
    EXPECT_EQ(5.0f, pair[0]);
    EXPECT_EQ(0.0f, pair[1]);
    EXPECT_EQ(3.0f, pair[2]);
    EXPECT_EQ(4.0f, pair[3]);

    EXPECT_EQ(1, material->GetSubstanceEnum("choice"));
    // 2.7 becomes 2, the value of item 1. Rounding would give 3, which no item has.
    Input(material, "choice").value.scalar[0] = 2.7f;
    EXPECT_EQ(1, material->GetSubstanceEnum("choice")); // truncated toward zero
    // The argument is an item index, not a value: index 2 selects the item whose value is 5.
    material->SetSubstanceEnum("choice", 2);
    EXPECT_EQ(2, material->GetSubstanceEnum("choice"));
    // The neighbours of the valid range 0 to 2. Either one leaves the earlier choice in place
    // instead of being clamped to the nearest item.
    for (int outside : {-1, 3})
    {
        material->SetSubstanceEnum("choice", outside);
        EXPECT_EQ(2, material->GetSubstanceEnum("choice")) << outside;
    }

    // Width and height go unchanged into the first two components of the input, replacing the 3
    // and 2 of the fixture.
    material->SetSize(64, 32);
    EXPECT_EQ(64, material->GetWidth());
    EXPECT_EQ(64.0f, Input(material, "$outputsize").value.scalar[0]);
    EXPECT_EQ(32.0f, Input(material, "$outputsize").value.scalar[1]);
}

TEST_F(ProceduralParameters, EqualValuesKeepTheModifiedBitExceptForTextureInputs)
{
    ProceduralMaterial* material = Unlinked();
    material->SetSubstanceVector("tint", Vector4f(1, 0, 0, 1)); // as stored
    EXPECT_EQ(0u, Input(material, "tint").flags & kSubstanceInputModified);
    // One differing component, here green from 0 to 1, is enough to count as a change.
    material->SetSubstanceVector("tint", Vector4f(1, 1, 0, 1));
    EXPECT_NE(0u, Input(material, "tint").flags & kSubstanceInputModified);

    Texture2D* picture = Make<Texture2D>();
    material->SetSubstanceTexture("detail", picture);
    // One call updates two places, the slot in the texture input list and the reference held by
    // the input. "detail" is the only texture input, hence slot 0.
    EXPECT_EQ(picture, material->GetTextureInputs()[0].texture);
    EXPECT_EQ(picture, material->GetSubstanceTexture("detail"));
    // Removes the bit left by the first call; otherwise the check below would pass on the old one.
    Input(material, "detail").flags = 0;
    material->SetSubstanceTexture("detail", picture); // unchanged, marked all the same
    EXPECT_NE(0u, Input(material, "detail").flags & kSubstanceInputModified);

    // A numeric value on a texture input clears the reference, not the slot.
    material->SetSubstanceFloat("detail", 1);
    EXPECT_EQ(0, Input(material, "detail").value.texture.GetInstanceID());
    EXPECT_EQ(picture, material->GetTextureInputs()[0].texture);

    // Only inputs of texture type take a texture.
    material->SetSubstanceTexture("tint", picture);
    EXPECT_EQ(0, Input(material, "tint").value.texture.GetInstanceID());
}

TEST_F(ProceduralParameters, ChangesOfACachingMaterialMarkItsInputsChanged)
{
    ProceduralMaterial* material = Unlinked();
    // The behaviour is set before the values. The equal value then raises nothing, while red going
    // from 1 to 0 raises the flag.
    material->SetLoadingBehavior(kProceduralCache);
    material->SetSubstanceVector("tint", Vector4f(1, 0, 0, 1));
    EXPECT_FALSE(material->IsFlag(kProceduralInputsChanged));
    material->SetSubstanceVector("tint", Vector4f(0, 0, 0, 1));
    EXPECT_TRUE(material->IsFlag(kProceduralInputsChanged));
}

TEST_F(ProceduralParameters, AFixedSeedSetAgainRelinksOnTheGenerationThread)
{
    ProceduralMaterial* material = LinkedWithFixedSizeAndSeed(MakeTexture(kNoise));
    ASSERT_NE(nullptr, material->GetLinkedRecord());
    // Kept only to compare addresses. Once the thread has packed again, it must not be
    // dereferenced.
    const SubstanceLinkedHandleRecord* before = material->GetLinkedRecord();

    SubstanceValue same;
    same.scalar[0] = 5; // the value it holds
    // The seed is 5 already, yet the constant flag drops: setting a constant input is enough to
    // require a new link, whether or not the value differs.
    material->Callback_SetSubstanceInput("$randomseed", same);
    EXPECT_FALSE(material->IsFlag(kProceduralConstantSizeAndSeed));
    // Off the generation thread the record stays until the thread packs.
    EXPECT_EQ(before, material->GetLinkedRecord());
    EXPECT_TRUE(material->IsProcessing());
    // The new handle and input index can be checked only after the thread has linked again, so the
    // checks wait for the queues.
    Drain();
    EXPECT_FALSE(material->IsProcessing());
    EXPECT_FALSE(material->IsFlag(kProceduralBroken));
    ASSERT_NE(nullptr, material->GetSubstanceHandle());
    // Linked again without constants, the seed is an input of the handle.
    EXPECT_NE(uint32_t(-1), Input(material, "$randomseed").internalIndex);
}

// Queued with a generation, the value reaches the material on the generation
// thread, which links it again before generating with the new seed.
TEST_F(ProceduralParameters, AFixedSeedChangedWithAGenerationRelinksBeforeItGenerates)
{
    ProceduralTexture* texture = MakeTexture(kNoise);
    ProceduralMaterial* material = LinkedWithFixedSizeAndSeed(texture);
    ASSERT_NE(nullptr, material->GetSubstanceHandle());

    // Created after the first link, so that only messages from the change and the rebuild count.
    LogMessageCapture log;
    material->SetSubstanceFloat("$randomseed", 7);
    // Returns with the texture generated and uploaded, so no Drain is needed before the checks.
    material->RebuildTexturesImmediately();
    EXPECT_TRUE(log.Empty()) << log.Last();
    EXPECT_FALSE(material->IsFlag(kProceduralConstantSizeAndSeed));
    EXPECT_FALSE(material->IsFlag(kProceduralBroken));
    ASSERT_NE(nullptr, material->GetSubstanceHandle());
    EXPECT_NE(uint32_t(-1), Input(material, "$randomseed").internalIndex);
    EXPECT_FLOAT_EQ(7.0f, material->GetSubstanceFloat("$randomseed"));
    EXPECT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());
}

TEST_F(ProceduralParameters, AnimationStepsAtItsRateOrWhenTheClockGoesBack)
{
    struct Case
    {
        float time;
        bool steps;
    };
    // A rate of 42 acts as an interval of 42 ms. With the last step at 1.0 the next is due at
    // 1.042, so 1.04 waits and 1.05 steps. A clock that went back to 0.5 steps at once, and an
    // unchanged clock does not.
    const Case cases[] = {{1.04f, false}, {1.05f, true}, {0.5f, true}, {1.0f, false}};
    for (const Case& c : cases)
    {
        // A new material for each case, because a step moves the time that the next case would be
        // measured from.
        ProceduralMaterial* material = Unlinked();
        material->GetSubstanceInputs().push_back(MakeInput("$time", kSubstanceInputFloat, 152, 1.0f));
        material->SetAnimationUpdateRate(42);
        material->SetLastAnimationTime(1.0f);
        material->UpdateAnimation(c.time);
        // A step takes over the clock's own time, not the last time plus the interval, and "$time"
        // receives the same value.
        EXPECT_EQ(c.steps ? c.time : 1.0f, material->GetLastAnimationTime()) << c.time;
        EXPECT_EQ(c.steps ? c.time : 1.0f, material->GetSubstanceFloat("$time")) << c.time;
    }
    // At rate 0, and without a "$time" input, even 100 seconds bring no step.
    ProceduralMaterial* still = Unlinked();
    still->SetAnimationUpdateRate(0);
    still->UpdateAnimation(100.0f);
    EXPECT_EQ(0.0f, still->GetLastAnimationTime());
}

TEST_F(ProceduralParameters, CacheSizes)
{
    struct Case
    {
        int set, working;
    };
    // The working size is one above the size set, up to 3: 0 gives 1, 2 gives 3, and 3 stays 3.
    // Values outside 0 to 3 give 0. The sleep size keeps the number as it was passed, even 7 or
    // -1.
    const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 3}, {4, 0}, {7, 0}, {-1, 0}};
    ProceduralMaterial* material = Unlinked();
    for (const Case& c : cases)
    {
        material->SetProceduralMemoryBudget(c.set);
        EXPECT_EQ(c.working, material->GetProceduralMemoryBudget()) << c.set;
        EXPECT_EQ(c.set, material->GetProceduralMemorySleepBudget()) << c.set;
    }
    // The separate setters are not coupled: a sleep size of 1 set afterwards leaves the working
    // size at 2.
    material->SetProceduralMemoryWorkBudget(2);
    material->SetProceduralMemorySleepBudget(1);
    EXPECT_EQ(2, material->GetProceduralMemoryWorkBudget());
    EXPECT_EQ(1, material->GetProceduralMemorySleepBudget());

    // The setting is static and acts on the one generation thread, so it outlives this material;
    // the test ends with low priority.
    ProceduralMaterial::SetProceduralProcessorUsage(2);
    EXPECT_EQ(2, ProceduralMaterial::GetProceduralProcessorUsage());
    EXPECT_EQ(kNormalPriority, GetSubstanceSystem().GetThread().GetPriority());
    ProceduralMaterial::SetProceduralProcessorUsage(1);
    EXPECT_EQ(kLowPriority, GetSubstanceSystem().GetThread().GetPriority());
}

TEST_F(ProceduralParameters, ReloadAllUnloadsOrInvalidatesAndRequeues)
{
    ProceduralTexture* texture = MakeTexture(kPlain);
    texture->SetAlphaSourceIsGrayscale(false);
    ProceduralMaterial* material = MakeMaterial(MakePackage(), {texture}, "Plain");
    std::vector<ProceduralMaterial*> batch = {material};
    ProceduralMaterial::PackSubstances(batch);
    // Puts a generated image on the device, so that the reload has something to unload.
    material->RebuildTexturesImmediately();
    ASSERT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());

    // With false as the second argument the textures are dropped and no generation is queued,
    // which is why the test rebuilds by itself afterwards.
    ProceduralMaterial::ReloadAll(true, false);
    EXPECT_FALSE(texture->IsUploaded());
    EXPECT_FALSE(material->IsProcessing()); // nothing queued

    material->RebuildTexturesImmediately();
    ASSERT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());
    ProceduralMaterial::ReloadAll(true, true);
    // Invalidated, queued again, generated again before the reload returns.
    EXPECT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());
    EXPECT_FALSE(material->IsProcessing());
}
