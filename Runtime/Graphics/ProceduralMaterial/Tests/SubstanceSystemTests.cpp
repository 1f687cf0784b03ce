// The generation system: waking its thread, the pending, processing and
// integrating queues, the per-frame upload, processor use, and destruction
// while the thread generates.

#include "Runtime/Graphics/ProceduralMaterial/Tests/ProceduralTestSupport.h"

#include "Runtime/Graphics/ProceduralMaterial/SubstanceBlockPool.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstring>
#include <vector>

using namespace SubstanceFixture;

namespace
{
class SubstanceSystemTest : public ProceduralTest
{
protected:
    SubstanceSystem& System() { return GetSubstanceSystem(); }
    // A linked "Plain" material of one raw output (of a package of its own
    // when none is given).
    ProceduralMaterial* LinkedPlain(ProceduralTexture** output = nullptr, SubstanceArchive* package = nullptr)
    {
        ProceduralTexture* texture = MakeTexture(kPlain);
        texture->SetAlphaSourceIsGrayscale(false);
        ProceduralMaterial* material = MakeMaterial(package != nullptr ? package : MakePackage(), {texture}, "Plain");
        material->GetSubstanceInputs()[1].alteredTexturesUID.insert(kPlain);
        std::vector<ProceduralMaterial*> batch = {material};
        ProceduralMaterial::PackSubstances(batch);
        EXPECT_NE(nullptr, material->GetSubstanceHandle());
        if (output != nullptr)
            *output = texture;
        return material;
    }
};
} // namespace

TEST_F(SubstanceSystemTest, UpdateWithNothingQueuedDoesNotWakeTheThread)
{
    Drain();
    const int before = System().GetWakeSignalCount();
    System().Update(false);
    System().Update(false);
    EXPECT_EQ(before, System().GetWakeSignalCount());
}

TEST_F(SubstanceSystemTest, AQueuedMaterialIsGeneratedAndUploadedOnTheMainThread)
{
    ProceduralTexture* texture = nullptr;
    ProceduralMaterial* material = LinkedPlain(&texture);
    material->SetSubstanceColor("colour", ColorRGBAf(1, 0, 0, 1));
    material->RebuildTextures();
    EXPECT_TRUE(material->IsProcessing());
    material->RebuildTexturesImmediately();
    EXPECT_FALSE(material->IsProcessing());
    EXPECT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());
    EXPECT_EQ(4, texture->GetDataWidth()); // "$outputsize" (2, 2)
    EXPECT_FLOAT_EQ(1.0f, material->GetSubstanceColor("colour").r);
    EXPECT_EQ(0u, material->GetSubstanceInputs()[1].flags & (kSubstanceInputModified | kSubstanceInputPushPending));
}

TEST_F(SubstanceSystemTest, AnInputChangeWithoutARebuildIsDroppedAtTheNextUpdate)
{
    ProceduralMaterial* material = LinkedPlain();
    Drain();
    material->SetSubstanceColor("colour", ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(1u, System().GetPendingInputCount());
    System().Update(false);
    EXPECT_EQ(0u, System().GetPendingInputCount());
    material->RebuildTexturesImmediately();
    EXPECT_FLOAT_EQ(0.0f, material->GetSubstanceColor("colour").r);

    // Queued first, the change goes with the generation.
    material->SetSubstanceColor("colour", ColorRGBAf(1, 0, 0, 1));
    material->RebuildTexturesImmediately();
    EXPECT_FLOAT_EQ(1.0f, material->GetSubstanceColor("colour").r);
}

TEST_F(SubstanceSystemTest, UpdateWithDiscardEmptiesTheProcessingQueueAndSkipsAnimation)
{
    Drain();
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 30; ++i)
        materials.push_back(LinkedPlain());
    for (ProceduralMaterial* material : materials)
        material->RebuildTextures();
    ProceduralMaterial* animated = LinkedPlain();
    animated->EnableFlag(kProceduralAnimated);
    animated->SetLastAnimationTime(-100.0f); // any clock is ahead of it
    System().NotifySubstanceCreation(animated);
    System().Update(true);
    EXPECT_EQ(0u, System().GetProcessingQueueSize());
    EXPECT_FLOAT_EQ(-100.0f, animated->GetLastAnimationTime());
    System().Update(false);
    EXPECT_NE(-100.0f, animated->GetLastAnimationTime());
    Drain();
}

TEST_F(SubstanceSystemTest, OneUpdateUploadsAtMost41Requests)
{
    Drain();
    ProceduralTexture* texture = MakeTexture(kPlain);
    ProceduralMaterial* material = MakeMaterial(MakePackage(), {texture}, "Plain");
    for (int i = 0; i < 50; ++i)
    {
        SubstanceRequest* request = new SubstanceRequest();
        request->material = material;
        SubstanceTextureRecord& record = request->textures[texture];
        record = SubstanceTextureRecord();
        record.buffer = SubstanceSystem::OnMalloc(16 * 4, 16);
        std::memset(record.buffer, 0, 16 * 4);
        record.width = record.height = 4;
        record.pixelFormat = kSubstancePixelRGBA8;
        record.mipmapCount = 1;
        System().QueueIntegrating(request);
    }
    System().Update(false);
    EXPECT_EQ(50u - 41u, System().GetIntegratingQueueSize());
    EXPECT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());
    System().Update(false);
    EXPECT_EQ(0u, System().GetIntegratingQueueSize());
}

TEST_F(SubstanceSystemTest, OutputsOutsideTheOutputMapAreIgnoredSilently)
{
    ProceduralMaterial* material = LinkedPlain();
    Drain();
    LogMessageCapture log;
    System().GetOutputMap().clear();
    SubstanceSystem::OnOutputCompleted(material->GetSubstanceHandle(), 0, 0);
    SubstanceSystem::OnOutputCompleted(material->GetSubstanceHandle(), 99, 0);
    EXPECT_TRUE(log.Empty()) << log.Last();
}

TEST_F(SubstanceSystemTest, ProcessorBytesFollowTheUsage)
{
    struct Case
    {
        int usage, processors, nines;
    };
    const Case cases[] = {{2, 1, 1}, {2, 0, 1}, {2, 8, 4}, {2, 7, 3}, {1, 8, 1}, {0, 8, 32}, {3, 2, 32}};
    for (const Case& c : cases)
    {
        uint8_t bytes[32];
        FillSubstanceProcessorUsage(bytes, c.usage, c.processors);
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(i < c.nines ? 9 : 1, bytes[i]) << c.usage << " " << c.processors << " byte " << i;
    }
}

TEST_F(SubstanceSystemTest, TheMemoryBudgetReachesTheHandle)
{
    ProceduralMaterial* material = LinkedPlain();
    Drain();
    SubstanceResourceRecord record;
    material->SetProceduralMemoryBudget(1); // working 2, sleeping 1
    System().ApplyMemoryBudget(material, true, false);
    ASSERT_EQ(0, substanceHandleGetResources(material->GetSubstanceHandle(), &record));
    EXPECT_EQ(0x20000000u, record.memoryBudget);
    System().ApplyMemoryBudget(material, false, false);
    ASSERT_EQ(0, substanceHandleGetResources(material->GetSubstanceHandle(), &record));
    EXPECT_EQ(0x10000000u, record.memoryBudget);
    // Asked for more, the working size grows by one.
    System().ApplyMemoryBudget(material, true, true);
    EXPECT_EQ(3, material->GetProceduralMemoryWorkBudget());
    ASSERT_EQ(0, substanceHandleGetResources(material->GetSubstanceHandle(), &record));
    EXPECT_EQ(0u, record.memoryBudget);

    const uint32_t expected[] = {0x8000000u, 0x10000000u, 0x20000000u, 0u, 1u, 1u};
    for (int size = 0; size < 6; ++size)
        EXPECT_EQ(expected[size], GetProceduralMemoryBudget(size == 5 ? -1 : size)) << size;
}

TEST_F(SubstanceSystemTest, ALevelLoadWaitsForItsOwnGenerationOnly)
{
    Drain();
    ProceduralMaterial* earlier = LinkedPlain();
    earlier->RebuildTextures();
    System().AddLoadGeneration();
    // Made before this load: not waited for.
    EXPECT_TRUE(System().AreIntegratingQueuesEmpty());
    ProceduralTexture* texture = MakeTexture(kPlain);
    ProceduralMaterial* current = MakeMaterial(MakePackage(), {texture}, "Plain");
    EXPECT_EQ(System().GetLoadGeneration(), current->GetLoadGeneration());
    System().QueueLoading(current);
    EXPECT_FALSE(System().AreIntegratingQueuesEmpty());
    float fraction = -1.0f;
    LoadProgress progress;
    progress.progress = &fraction;
    System().WaitFinished(&progress);
    EXPECT_TRUE(System().AreIntegratingQueuesEmpty());
    EXPECT_NE(nullptr, current->GetSubstanceHandle());
    EXPECT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());
    EXPECT_FLOAT_EQ(1.0f, progress.total);
    EXPECT_FLOAT_EQ(1.0f, fraction);
    Drain();
}

// A level load waits on the main thread, integrating (and freeing) what the
// thread has generated while it asks whether its generation is done, which
// reads the request the thread works on: a request the main thread has freed
// is never still the thread's current one (the sanitizer builds see it).
TEST_F(SubstanceSystemTest, WaitingForALoadWhileTheThreadFinishesItsRequestsIsSafe)
{
    Drain();
    System().AddLoadGeneration(); // the material is of this load
    ProceduralTexture* texture = nullptr;
    ProceduralMaterial* material = LinkedPlain(&texture);
    ASSERT_EQ(System().GetLoadGeneration(), material->GetLoadGeneration());
    for (int round = 0; round < 200; ++round)
    {
        material->RebuildTextures();
        System().WaitFinished(static_cast<LoadProgress*>(nullptr));
        ASSERT_TRUE(System().AreIntegratingQueuesEmpty()) << round;
        ASSERT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState()) << round;
    }
    Drain();
}

TEST_F(SubstanceSystemTest, DestroyingMaterialsAndPackagesWhileTheThreadGeneratesThemIsSafe)
{
    Drain();
    for (int round = 0; round < 20; ++round)
    {
        SubstanceArchive* package = MakePackage();
        std::vector<ProceduralMaterial*> materials;
        for (int i = 0; i < 4; ++i)
        {
            ProceduralTexture* texture = MakeTexture(kPlain);
            ProceduralMaterial* material = MakeMaterial(package, {texture}, "Plain");
            System().QueueLoading(material);
            materials.push_back(material);
        }
        System().Update(false);
        Thread::Sleep(0.0002 * round);
        if (round % 2 == 0)
            for (ProceduralMaterial* material : materials)
            {
                made.erase(std::find(made.begin(), made.end(), material));
                DestroySingleObject(material);
            }
        else
        {
            made.erase(std::find(made.begin(), made.end(), package));
            DestroySingleObject(package);
        }
        System().Update(false);
    }
    Drain();
}

// Materials linked together share one record: while the thread links some
// of them again (dropping their share), the others are destroyed (dropping
// theirs). One is relinked from the relink queue, the other as the thread's
// current request; destruction waits for the one still sharing. The count
// and the record change hands under one lock only (the sanitizer builds see
// it); the relinked ones end with a record of their own.
TEST_F(SubstanceSystemTest, DestroyingMaterialsWhileTheThreadRelinksTheirPartnersIsSafe)
{
    Drain();
    SubstanceArchive* package = MakePackage();
    for (int round = 0; round < 20; ++round)
    {
        std::vector<ProceduralMaterial*> batch;
        for (int i = 0; i < 4; ++i)
            batch.push_back(MakeMaterial(package, {MakeTexture(kNoise)}, "Tiles", kProceduralConstantSizeAndSeed));
        ProceduralMaterial::PackSubstances(batch);
        ASSERT_EQ(4u, batch.front()->GetLinkedRecord()->refCount) << round;
        SubstanceValue seed;
        seed.scalar[0] = float(round);
        batch[0]->Callback_SetSubstanceInput("$randomseed", seed);
        batch[1]->SetSubstanceFloat("$randomseed", float(round));
        batch[1]->RebuildTextures();
        System().Update(false);
        Thread::Sleep(0.0002 * round);
        for (int i = 2; i < 4; ++i)
        {
            made.erase(std::find(made.begin(), made.end(), batch[size_t(i)]));
            DestroySingleObject(batch[size_t(i)]);
        }
        Drain();
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_FALSE(batch[size_t(i)]->IsFlag(kProceduralBroken)) << round;
            ASSERT_NE(nullptr, batch[size_t(i)]->GetSubstanceHandle()) << round;
            EXPECT_EQ(1u, batch[size_t(i)]->GetLinkedRecord()->refCount) << round;
        }
    }
}

// The thread links a loading material, and again one whose fixed seed
// changed, while the main thread goes on queueing inputs and generations for
// both. Queueing reads the records the thread replaces under the pack lock
// (the sanitizer builds see it); the value queued last is the one kept.
TEST_F(SubstanceSystemTest, QueueingForMaterialsTheThreadLinksIsSafe)
{
    Drain();
    SubstanceArchive* package = MakePackage();
    const int kSteps = 40;
    for (int round = 0; round < 20; ++round)
    {
        ProceduralMaterial* loading = MakeMaterial(package, {MakeTexture(kPlain)}, "Plain");
        ProceduralMaterial* relinked = MakeMaterial(package, {MakeTexture(kNoise)}, "Tiles", kProceduralConstantSizeAndSeed);
        std::vector<ProceduralMaterial*> batch = {relinked};
        ProceduralMaterial::PackSubstances(batch);
        ASSERT_NE(nullptr, relinked->GetSubstanceHandle()) << round;
        System().QueueLoading(loading);
        SubstanceValue seed;
        seed.scalar[0] = float(round);
        relinked->Callback_SetSubstanceInput("$randomseed", seed); // queued for relinking
        System().Update(false);
        for (int step = 1; step <= kSteps; ++step)
        {
            const float value = float(step) / kSteps;
            loading->SetSubstanceColor("colour", ColorRGBAf(value, 0, 0, 1));
            loading->RebuildTextures();
            relinked->SetSubstanceColor("tint", ColorRGBAf(0, value, 0, 1));
            relinked->RebuildTextures();
        }
        Drain();
        for (ProceduralMaterial* material : {loading, relinked})
        {
            ASSERT_FALSE(material->IsFlag(kProceduralBroken)) << round;
            ASSERT_NE(nullptr, material->GetSubstanceHandle()) << round;
        }
        EXPECT_FLOAT_EQ(1.0f, loading->GetSubstanceColor("colour").r) << round;
        EXPECT_FLOAT_EQ(1.0f, relinked->GetSubstanceColor("tint").g) << round;
        EXPECT_FALSE(relinked->IsFlag(kProceduralConstantSizeAndSeed)) << round;
    }
}

// The main thread uploads each result while the thread already generates
// the material's next request, asking whether its textures were ever
// uploaded (the sanitizer builds see it).
TEST_F(SubstanceSystemTest, UploadingWhileTheThreadGeneratesTheSameMaterialIsSafe)
{
    ProceduralTexture* texture = nullptr;
    ProceduralMaterial* material = LinkedPlain(&texture);
    Drain();
    const int kSteps = 100;
    for (int step = 1; step <= kSteps; ++step)
    {
        material->SetSubstanceColor("colour", ColorRGBAf(float(step) / kSteps, 0, 0, 1));
        material->RebuildTextures();
        System().Update(false); // uploads what the thread made so far
    }
    Drain();
    EXPECT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());
    EXPECT_EQ(4, texture->GetDataWidth());
    EXPECT_FLOAT_EQ(1.0f, material->GetSubstanceColor("colour").r);
}

// The main thread resizes a material, marks and clears its cached inputs and
// swaps its image input while the thread applies and reads those inputs to
// generate it (the sanitizer builds see it); the last values set are kept.
TEST_F(SubstanceSystemTest, ChangingInputsWhileTheThreadGeneratesTheSameMaterialIsSafe)
{
    Drain();
    ProceduralMaterial* material = MakeMaterial(MakePackage(), {MakeTexture(kNoise)});
    std::vector<ProceduralMaterial*> batch = {material};
    ProceduralMaterial::PackSubstances(batch);
    ASSERT_NE(nullptr, material->GetSubstanceHandle());
    Texture2D* picture = Make<Texture2D>();
    ASSERT_TRUE(picture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    const int kSteps = 60;
    for (int step = 1; step <= kSteps; ++step)
    {
        material->SetSubstanceTexture("detail", step % 2 != 0 ? picture : nullptr);
        material->SetSubstanceColor("tint", ColorRGBAf(0, float(step) / kSteps, 0, 1));
        material->RebuildTextures();
        System().Update(false);
        material->SetSize(step % 3, step % 2); // small: the kit makes 2^size texels a side
        material->CacheSubstanceProperty("tint", step % 3 != 0);
        EXPECT_EQ(step % 3 != 0, material->IsSubstancePropertyCached("tint")) << step;
        if (step % 5 == 0)
            material->ClearCache();
    }
    Drain();
    ASSERT_FALSE(material->IsFlag(kProceduralBroken));
    EXPECT_EQ(kSteps % 3, material->GetWidth());
    EXPECT_EQ(float(kSteps % 3), material->GetSubstanceVector("$outputsize").x);
    EXPECT_EQ(float(kSteps % 2), material->GetSubstanceVector("$outputsize").y);
    EXPECT_FALSE(material->IsSubstancePropertyCached("tint")); // cleared by the last step
    EXPECT_EQ(nullptr, material->GetTextureInputs()[0].texture);
    EXPECT_EQ(nullptr, material->GetSubstanceTexture("detail"));
    EXPECT_FLOAT_EQ(1.0f, material->GetSubstanceColor("tint").g);
}

// The same while the thread links a material of fixed size and seed (reading
// its size) and links it again once its seed changed (marking its inputs).
TEST_F(SubstanceSystemTest, ChangingInputsWhileTheThreadLinksTheSameMaterialIsSafe)
{
    Drain();
    SubstanceArchive* package = MakePackage();
    const int kSteps = 20;
    for (int round = 0; round < 10; ++round)
    {
        ProceduralMaterial* material = MakeMaterial(package, {MakeTexture(kNoise)}, "Tiles", kProceduralConstantSizeAndSeed);
        System().QueueLoading(material);
        System().Update(false);
        for (int step = 1; step <= kSteps; ++step)
        {
            material->SetSize(step % 4, 1);
            material->CacheSubstanceProperty("tint", step % 2 == 0);
            if (step == kSteps / 2)
            {
                System().WaitFinished(material);
                SubstanceValue seed;
                seed.scalar[0] = float(round);
                material->Callback_SetSubstanceInput("$randomseed", seed); // queued for relinking
                System().Update(false);
            }
        }
        Drain();
        ASSERT_FALSE(material->IsFlag(kProceduralBroken)) << round;
        EXPECT_EQ(float(kSteps % 4), material->GetSubstanceVector("$outputsize").x) << round;
        EXPECT_TRUE(material->IsSubstancePropertyCached("tint")) << round;
    }
}

// The main thread turns a material's readable bit on and off while the
// thread generates it and clears its trimming mark: each side changes its
// own bits of the one flag word (the sanitizer builds see it), and neither
// loses the other's.
TEST_F(SubstanceSystemTest, FlagsChangedOnBothThreadsKeepEachOthersBits)
{
    ProceduralMaterial* material = LinkedPlain();
    Drain();
    bool readable = false;
    for (int round = 0; round < 20; ++round)
    {
        System().QueryClearCache(material); // marked, and queued for a generation
        System().Update(false);
        for (int step = 0; System().IsSubstanceProcessing(material); ++step)
        {
            ASSERT_LT(step, 1000000) << round;
            readable = !readable;
            material->EnableFlag(kProceduralReadable, readable);
            System().Update(false);
        }
        ASSERT_EQ(readable, material->IsFlag(kProceduralReadable)) << round;
        ASSERT_FALSE(material->IsFlag(kProceduralMemoryTrim)) << round;
    }
}

// Stored flags come from the data: none of their bits keeps a destroyed
// material in the thread's queues.
TEST_F(SubstanceSystemTest, ADestroyedMaterialLeavesTheQueuesWhateverItsStoredFlags)
{
    Drain();
    ProceduralMaterial* material = MakeMaterial(MakePackage(), {MakeTexture(kPlain)}, "Plain", ~uint32_t(kProceduralBroken));
    System().QueueLoading(material);
    ASSERT_TRUE(System().IsSubstanceProcessing(material));
    made.erase(std::find(made.begin(), made.end(), material));
    DestroySingleObject(material);
    // Compared by address only.
    EXPECT_FALSE(System().IsSubstanceProcessing(material));
    EXPECT_TRUE(System().AreQueuesEmpty());
}

// A material outlives its package: it goes on without it, and a later
// rebuild has nothing to link rather than a destroyed package.
TEST_F(SubstanceSystemTest, MaterialsGoOnWithoutTheirDestroyedPackage)
{
    Drain();
    SubstanceArchive* package = MakePackage();
    ProceduralTexture* texture = MakeTexture(kPlain);
    ProceduralMaterial* unlinked = MakeMaterial(package, {texture}, "Plain");
    ProceduralMaterial* linked = LinkedPlain(nullptr, package);
    const PPtr<SubstanceArchive> reference = unlinked->GetSubstancePackagePPtr();
    made.erase(std::find(made.begin(), made.end(), package));
    DestroySingleObject(package);
    ASSERT_EQ(nullptr, unlinked->GetSubstancePackage());
    ASSERT_EQ(nullptr, linked->GetSubstancePackage());
    EXPECT_EQ(reference, unlinked->GetSubstancePackagePPtr()); // kept for a later load to resolve

    unlinked->RebuildTexturesImmediately();
    EXPECT_EQ(nullptr, unlinked->GetSubstanceHandle());
    EXPECT_FALSE(unlinked->IsFlag(kProceduralBroken));
    // A linked one still generates with the handle it has.
    linked->SetSubstanceColor("colour", ColorRGBAf(1, 0, 0, 1));
    linked->RebuildTexturesImmediately();
    EXPECT_FLOAT_EQ(1.0f, linked->GetSubstanceColor("colour").r);
    EXPECT_TRUE(System().AreQueuesEmpty());
}

TEST_F(SubstanceSystemTest, TheSystemLivesFromThePackageClassInitialisationToItsCleanUp)
{
    Drain();
    SubstanceArchive::CleanupClass(); // joins the thread
    EXPECT_EQ(nullptr, GetSubstanceSystemPtr());
    EXPECT_EQ(nullptr, GetSubstanceContext());
    SubstanceArchive::PostInitializeClass();
    ASSERT_NE(nullptr, GetSubstanceSystemPtr());
    EXPECT_TRUE(System().GetThread().IsRunning());
    EXPECT_EQ(1, System().GetProcessorUsage());
    EXPECT_EQ(kLowPriority, System().GetThread().GetPriority());
}

TEST_F(SubstanceSystemTest, LargeKitBlocksAreReusedUpToABound)
{
    System();
    SubstanceBlockPool::ReleaseAll();
    const size_t large = 256 * 1024;

    void* first = SubstanceSystem::OnMalloc(large, 16);
    ASSERT_NE(nullptr, first);
    std::memset(first, 1, large);
    SubstanceSystem::OnFree(first);
    EXPECT_EQ(large, SubstanceBlockPool::GetPooledBytes());
    void* other = SubstanceSystem::OnMalloc(large / 2, 16); // another size is not served from the pool
    EXPECT_NE(first, other);
    void* again = SubstanceSystem::OnMalloc(large, 16);
    EXPECT_EQ(first, again);
    EXPECT_EQ(0u, SubstanceBlockPool::GetPooledBytes());
    SubstanceSystem::OnFree(other);
    SubstanceSystem::OnFree(again);

    SubstanceSystem::OnFree(SubstanceSystem::OnMalloc(64, 16)); // small blocks go straight back
    EXPECT_EQ(large + large / 2, SubstanceBlockPool::GetPooledBytes());

    std::vector<void*> many(SubstanceBlockPool::kMaximumPooledBytes / large + 4);
    for (void*& block : many)
        block = SubstanceSystem::OnMalloc(large, 16);
    for (void* block : many)
        SubstanceSystem::OnFree(block);
    EXPECT_LE(SubstanceBlockPool::GetPooledBytes(), SubstanceBlockPool::kMaximumPooledBytes);
    SubstanceBlockPool::ReleaseAll();
    EXPECT_EQ(0u, SubstanceBlockPool::GetPooledBytes());
}
