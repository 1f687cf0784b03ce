// Image filter chains on the recording device: list order by component,
// removal, how a pass hands textures down its filters and what it asks of the
// pool, the HDR-to-LDR change-overs, filters removed while the pass runs,
// nested chains, missing render-texture support, and the blits' quads.

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Filters/Pipeline.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/Tests/RenderTextureTestSupport.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
// Follows textures through image filter chains by identity, format and pool count instead of by
// pixels. The callback RecordCall appends its arguments to the shared gCalls and then runs
// gDuringCallback, through which a test measures or interferes in the middle of a pass. A chain
// test adds filters, calls Prepare to acquire the intermediates, calls DoRender, and compares the
// recorded calls with the expected hand-over. BlitTest swaps in a device with v running downwards
// and reads the quads out of its recorded calls. SetUp clears both globals, but tests that loop
// over cases must clear gCalls themselves.
struct Call
{
    Object* component;
    // Good for comparing identity after a pass. By then a temporary has gone back to the pool, so
    // its format or the pool's state has to be read inside the callback.
    RenderTexture* source;
    RenderTexture* destination;
};

std::vector<Call> gCalls;
// Runs inside the callback of the filter whose component it names.
std::function<void(Object*)> gDuringCallback;

void RecordCall(Object* component, RenderTexture* source, RenderTexture* destination)
{
    // Recorded before the hook runs, so the hook can use gCalls.back() for the call in progress.
    gCalls.push_back({component, source, destination});
    if (gDuringCallback)
        gDuringCallback(component);
}

// A second function to tell filters of the same component apart. It records nothing, so its
// filters don't show up in gCalls.
void OtherCallback(Object*, RenderTexture*, RenderTexture*) {}

class ImageFiltersTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        // At 0 Prepare would refuse to work, as the test without render textures shows.
        gGraphicsCaps.npotRT = 2;
        // The HDR tests expect their intermediates in this format.
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf] = true;
        RenderBufferManager::InitRenderBufferManager();
        pool = &GetRenderBufferManager();
        // The same size as the 64 × 32 targets the tests make, so source and target match unless a
        // test picks another width on purpose.
        camera.cameraRect = Rectf(0, 0, 64, 32);
        SetRenderTextureCameraServices(&camera);
        gCalls.clear();
        gDuringCallback = nullptr;
        go = &NewGameObject("filters");
        for (int i = 0; i < 3; ++i)
        {
            // Owned by the game object, not by the fixture's list.
            Pipeline* component = static_cast<Pipeline*>(Object::Produce(ClassID(Pipeline), 0, kMemBaseObject, kCreateObjectDefault));
            component->Reset();
            go->AddComponentInternal(component);
            components.push_back(component);
        }
    }
    void TearDown() override
    {
        // The hook's lambdas capture locals of the test body by reference. Those are gone by now,
        // so the hook must not be able to run again.
        gDuringCallback = nullptr;
        // The pool's textures go while the device is still installed; the base TearDown comes
        // last.
        pool->Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        DestroyHierarchy(*go);
        RenderTextureTest::TearDown();
    }
    // A filter of component i (its place on the game object is i + 1, after the transform).
    ImageFilter Filter(int i, bool transformsToLDR = false, bool afterOpaque = false) const
    {
        // The callback is the same for every filter made here, so two filters of one component
        // differ in their flags alone.
        return ImageFilter(components[size_t(i)], &RecordCall, transformsToLDR, afterOpaque);
    }
    std::vector<Object*> Order(const std::vector<ImageFilter>& list) const
    {
        std::vector<Object*> out;
        for (const ImageFilter& filter : list)
            out.push_back(filter.component);
        return out;
    }

    CameraStub camera;
    RenderBufferManager* pool = nullptr;
    Tovix::GameObject* go = nullptr;
    std::vector<Object*> components;
};
} // namespace

TEST_F(ImageFiltersTest, ListsRunInComponentOrderWhateverTheOrderOfAdding)
{
    ImageFilters filters;
    filters.AddImageFilter(Filter(2));
    filters.AddImageFilter(Filter(0));
    filters.AddImageFilter(Filter(1));
    // Added as 2, 0, 1 and listed as 0, 1, 2.
    EXPECT_EQ((std::vector<Object*>{components[0], components[1], components[2]}), Order(filters.GetAfterEverythingFilters()));
    EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());

    // A second filter of a listed component goes after it; one whose
    // component is on no game object goes first.
    ImageFilter twin(components[1], &OtherCallback);
    filters.AddImageFilter(twin);
    Pipeline* loose = Make<Pipeline>();
    filters.AddImageFilter(ImageFilter(loose, &RecordCall));
    const std::vector<ImageFilter>& list = filters.GetAfterEverythingFilters();
    // Expected now: the loose component, 0, 1 with RecordCall, 1 with OtherCallback, 2.
    ASSERT_EQ(5u, list.size());
    EXPECT_EQ(loose, list[0].component);
    EXPECT_EQ(&RecordCall, list[2].callback);
    EXPECT_EQ(&OtherCallback, list[3].callback);
    EXPECT_EQ(components[2], list[4].component);

    // The last flag chooses the list, so component 0 can stand in both.
    filters.AddImageFilter(Filter(0, false, true));
    EXPECT_EQ((std::vector<Object*>{components[0]}), Order(filters.GetAfterOpaqueFilters()));
}

TEST_F(ImageFiltersTest, RemovingTakesEveryCopyFromBothListsWhateverItsFlags)
{
    ImageFilters filters;
    filters.AddImageFilter(Filter(0));
    filters.AddImageFilter(Filter(0));
    filters.AddImageFilter(Filter(0, false, true));
    filters.AddImageFilter(Filter(1));
    filters.AddImageFilter(ImageFilter(components[0], &OtherCallback));
    // A filter is matched by component and callback. The LDR flag here fits none of those added,
    // yet three go: two from the final list and one from the after-opaque list. Component 0 with
    // OtherCallback stays.
    filters.RemoveImageFilter(Filter(0, true, false));
    EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());
    ASSERT_EQ(2u, filters.GetAfterEverythingFilters().size());
    EXPECT_EQ(&OtherCallback, filters.GetAfterEverythingFilters()[0].callback);
    EXPECT_EQ(components[1], filters.GetAfterEverythingFilters()[1].component);
}

// How the final pass hands textures from the intermediate to the camera's
// target: the filters' sources and destinations, and the temporaries the
// pool lends beyond the two intermediates, all of them back afterwards.
TEST_F(ImageFiltersTest, FinalPassAlternatesOneTemporaryWithTheIntermediate)
{
    RenderTexture* target = MakeRT(64, 32);
    const struct
    {
        int filterCount;
        int temporaries;
    } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filterCount);
        gCalls.clear();
        ImageFilters filters;
        // There are three components, so the fourth filter has none. The checks below look at
        // textures and not at components, so its place in the list doesn't matter.
        for (int i = 0; i < c.filterCount; ++i)
            filters.AddImageFilter(ImageFilter(i < 3 ? components[size_t(i)] : nullptr, &RecordCall));
        filters.Prepare(false, false, 1);
        RenderTexture* intermediate = filters.GetTargetBeforeOpaque();
        ASSERT_NE(nullptr, intermediate);
        ASSERT_NE(nullptr, filters.GetTargetAfterOpaque(true, false));
        EXPECT_EQ(intermediate, filters.GetTargetAfterOpaque(false, false)) << "no after-opaque filters";
        // Read before the pass, while both intermediates are out; the check below expects 2.
        const size_t takenBefore = pool->GetTakenCount();

        filters.DoRender(target, false, false, false, false);
        ASSERT_EQ(size_t(c.filterCount), gCalls.size());
        EXPECT_EQ(intermediate, gCalls.front().source);
        EXPECT_EQ(target, gCalls.back().destination);
        // Each filter must read exactly the texture that the one before it wrote.
        for (size_t i = 1; i < gCalls.size(); ++i)
            EXPECT_EQ(gCalls[i - 1].destination, gCalls[i].source) << i;
        if (c.filterCount >= 3)
        {
            EXPECT_EQ(intermediate, gCalls[1].destination) << "the second writes what the first read";
        }
        // A set, because the temporary appears once as a destination and again as the next
        // filter's source.
        std::set<RenderTexture*> temporaries;
        for (const Call& call : gCalls)
            for (RenderTexture* rt : {call.source, call.destination})
                if (rt != intermediate && rt != target)
                    temporaries.insert(rt);
        EXPECT_EQ(size_t(c.temporaries), temporaries.size());
        EXPECT_EQ(size_t(2), takenBefore);
        EXPECT_EQ(size_t(0), pool->GetTakenCount()) << "temporaries and intermediates all back";
        EXPECT_EQ(nullptr, filters.GetTargetBeforeOpaque());
        EXPECT_EQ(target, filters.GetTargetFinal());
    }
}

TEST_F(ImageFiltersTest, WithoutFiltersOrForcingNothingIsAcquiredAndTheActiveTargetStays)
{
    RenderTexture* active = MakeRT(16, 16);
    // A texture is made active so that the test can tell a target left alone from one reset to the
    // screen.
    RenderTexture::SetActive(active);
    ImageFilters filters;
    filters.Prepare(false, false, 1);
    EXPECT_EQ(nullptr, filters.GetTargetBeforeOpaque());
    EXPECT_EQ(0, pool->GetTempBufferCounter());
    filters.DoRender(nullptr, false, false, false, false);
    // The camera's target was passed as null, yet the final target is the texture that was active
    // before.
    EXPECT_EQ(active, filters.GetTargetFinal());
    EXPECT_EQ(0, pool->GetTempBufferCounter());
}

TEST_F(ImageFiltersTest, AfterOpaqueFiltersWriteTheTextureTheTransparentGeometryGoesTo)
{
    ImageFilters filters;
    // Filter 0 goes to the after-opaque list and filter 1 to the final one. The image takes the
    // path beforeOpaque, filter 0, afterOpaque, filter 1, screen.
    filters.AddImageFilter(Filter(0, false, true));
    filters.AddImageFilter(Filter(1));
    filters.Prepare(false, false, 1);
    RenderTexture* beforeOpaque = filters.GetTargetBeforeOpaque();
    RenderTexture* afterOpaque = filters.GetTargetAfterOpaque(false, false);
    ASSERT_NE(beforeOpaque, afterOpaque);

    // The third argument selects the after-opaque list, so filter 1 must not run yet.
    filters.DoRender(nullptr, false, true, false, false);
    ASSERT_EQ(1u, gCalls.size());
    EXPECT_EQ(beforeOpaque, gCalls[0].source);
    EXPECT_EQ(afterOpaque, gCalls[0].destination);
    EXPECT_EQ(afterOpaque, filters.GetTargetFinal());
    EXPECT_EQ(beforeOpaque, filters.GetTargetBeforeOpaque()) << "kept for the final pass";

    // The final pass starts from the after-opaque texture and gives both intermediates back.
    filters.DoRender(nullptr, false, false, false, false);
    ASSERT_EQ(2u, gCalls.size());
    EXPECT_EQ(afterOpaque, gCalls[1].source);
    EXPECT_EQ(nullptr, gCalls[1].destination) << "the screen";
    EXPECT_EQ(nullptr, filters.GetTargetFinal());
    EXPECT_EQ(size_t(0), pool->GetTakenCount());
}

TEST_F(ImageFiltersTest, AnLDRAfterOpaqueFilterMakesTheAfterOpaqueTargetLDR)
{
    for (bool toLDR : {false, true})
    {
        SCOPED_TRACE(toLDR);
        ImageFilters filters;
        filters.AddImageFilter(Filter(0, toLDR, true));
        // The second argument asks for an HDR chain, which makes the texture before the filter
        // ARGBHalf in both rounds.
        filters.Prepare(false, true, 1);
        ASSERT_NE(nullptr, filters.GetTargetBeforeOpaque());
        EXPECT_EQ(kRTFormatARGBHalf, filters.GetTargetBeforeOpaque()->GetColorFormat());
        RenderTexture* afterOpaque = filters.GetTargetAfterOpaque(true, false);
        ASSERT_NE(nullptr, afterOpaque);
        // No pass has run yet: the filter's flag alone decides the format of the texture it is
        // going to write.
        EXPECT_EQ(toLDR ? kRTFormatARGB32 : kRTFormatARGBHalf, afterOpaque->GetColorFormat());
        // Ends the chain, so that its intermediates go back to the pool before the next round.
        filters.DoRender(nullptr, true, false, false, true);
    }
}

// In an HDR chain a change-over filter that is not the last turns the
// following temporaries LDR and gives its own HDR source back.
TEST_F(ImageFiltersTest, AnLDRFilterInsideAnHDRChainSwitchesTheFollowingTemporaries)
{
    ImageFilters filters;
    filters.AddImageFilter(Filter(0));
    filters.AddImageFilter(Filter(1, true));
    filters.AddImageFilter(Filter(2));
    // Expected path: filter 0 reads the intermediate and writes an HDR temporary, filter 1 turns
    // that into an LDR one, and filter 2 takes the LDR texture to the screen.
    filters.Prepare(false, true, 1);
    RenderTexture* intermediate = filters.GetTargetBeforeOpaque();
    std::vector<RenderTextureFormat> destinationFormats;
    std::vector<int> heldWhileRunning;
    gDuringCallback = [&](Object*) {
        const Call& call = gCalls.back();
        // The screen has no texture to ask for a format, so kRTFormatCount stands for a null
        // destination.
        destinationFormats.push_back(call.destination ? call.destination->GetColorFormat() : kRTFormatCount);
        // Counts everything the pool has lent at this moment, the intermediates included.
        heldWhileRunning.push_back(int(pool->GetTakenCount()));
    };
    filters.DoRender(nullptr, false, false, false, true);
    ASSERT_EQ(3u, gCalls.size());
    EXPECT_EQ(intermediate, gCalls[0].source);
    EXPECT_EQ(kRTFormatARGBHalf, destinationFormats[0]);
    // Filter 1 writes a fresh LDR texture, not the HDR intermediate.
    EXPECT_NE(intermediate, gCalls[1].destination);
    EXPECT_EQ(kRTFormatARGB32, destinationFormats[1]);
    EXPECT_EQ(kRTFormatCount, destinationFormats[2]) << "the last writes the screen";
    // Filter 1's HDR source went back after it ran: one fewer held in filter 2.
    EXPECT_EQ(heldWhileRunning[1] - 1, heldWhileRunning[2]);
    EXPECT_EQ(size_t(0), pool->GetTakenCount());
}

// A callback that disables components (its own, or a later filter's)
// changes the list while the pass walks it. The pass keeps the chain it
// began with: a filter removed meanwhile is not called, its place copies
// the image on, and the others still get the textures they would have.
TEST_F(ImageFiltersTest, FiltersRemovedDuringThePassDoNotDisturbIt)
{
    RenderTexture* target = MakeRT(64, 32);
    const struct
    {
        int removedBy;    // the filter whose callback removes
        int removed;      // the filter it removes
        size_t expectedCalls;
    } cases[] = {{0, 0, 3}, {0, 1, 2}, {1, 2, 2}, {0, 2, 2}};
    // In the first case filter 0 removes itself while it is already running, so all three calls
    // are recorded. In the others the removed filter is still to come, which leaves two.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.removedBy << " removes " << c.removed);
        gCalls.clear();
        ImageFilters filters;
        for (int i = 0; i < 3; ++i)
            filters.AddImageFilter(Filter(i));
        filters.Prepare(false, false, 1);
        RenderTexture* intermediate = filters.GetTargetBeforeOpaque();
        bool removed = false;
        gDuringCallback = [&](Object* component) {
            // The hook runs for every filter of the chain, so it waits for the component named by
            // the case and acts once.
            if (!removed && component == components[size_t(c.removedBy)])
            {
                removed = true;
                filters.RemoveImageFilter(Filter(c.removed));
            }
        };
        filters.DoRender(target, false, false, false, false);
        // The lambda refers to locals of this round and must not outlive them.
        gDuringCallback = nullptr;

        ASSERT_EQ(c.expectedCalls, gCalls.size());
        // A removed filter may appear among the calls only if it had started before the removal,
        // as in the case where 0 removes 0.
        for (const Call& call : gCalls)
            EXPECT_TRUE(call.component != components[size_t(c.removed)] || c.removed <= c.removedBy);
        EXPECT_EQ(intermediate, gCalls.front().source);
        // With filter 2 removed, the last recorded call is filter 1's, which writes a texture on
        // the way. The copy that then fills the target is no callback and isn't recorded.
        if (c.removed != 2)
        {
            EXPECT_EQ(target, gCalls.back().destination);
        }
        // The removal does reach the chain's own list, for the next pass; the pass under way just
        // doesn't follow it.
        EXPECT_EQ(2u, filters.GetAfterEverythingFilters().size());
        EXPECT_EQ(size_t(0), pool->GetTakenCount());
    }
}

// A filter writing the camera's target keeps the depth buffer the scene
// was drawn with, when the sizes match; elsewhere a texture binds its own.
TEST_F(ImageFiltersTest, TheFinalTextureInsideAFilterTakesTheSourcesDepth)
{
    // The source takes its size from the 64 × 32 camera rectangle. A 64 wide target can therefore
    // share its depth buffer, and a 32 wide one can't.
    const struct
    {
        int width;
        bool takesSourceDepth;
    } cases[] = {{64, true}, {32, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        RenderTexture* target = MakeRT(c.width, 32);
        ImageFilters filters;
        filters.AddImageFilter(Filter(0));
        filters.Prepare(false, false, 1);
        RenderTexture* source = filters.GetTargetBeforeOpaque();
        // Created by hand before the pass, so that its depth surface is valid and the comparison
        // below means something.
        ASSERT_TRUE(source->Create());
        ASSERT_TRUE(source->GetDepthSurfaceHandle().IsValid());
        ASSERT_TRUE(target->GetDepthSurfaceHandle().IsValid());
        RenderSurfaceHandle colorInside, depthInside;
        // Asked from inside the callback, because the source's depth stands in only while the
        // filter runs.
        gDuringCallback = [&](Object*) { GetDestRenderTargetSurfaces(gCalls.back().destination, colorInside, depthInside); };
        filters.DoRender(target, false, false, false, false);
        gDuringCallback = nullptr;
        EXPECT_EQ(target->GetColorSurfaceHandle(), colorInside);
        EXPECT_EQ(c.takesSourceDepth ? source->GetDepthSurfaceHandle() : target->GetDepthSurfaceHandle(), depthInside);

        RenderSurfaceHandle colorOutside, depthOutside;
        // The same question after the pass gives the target its own depth again, whatever the
        // width.
        GetDestRenderTargetSurfaces(target, colorOutside, depthOutside);
        EXPECT_EQ(target->GetDepthSurfaceHandle(), depthOutside);
        // A null texture means the screen, so the answer is the device's back buffer.
        GetDestRenderTargetSurfaces(nullptr, colorOutside, depthOutside);
        EXPECT_EQ(device.GetBackBufferColorSurface(), colorOutside);
        gCalls.clear();
    }
}

// A camera rendered from inside a filter runs its own chain; the outer
// chain's state is back when the inner pass ends.
TEST_F(ImageFiltersTest, ANestedChainLeavesTheOuterChainsStateIntact)
{
    ImageFilters outer;
    ImageFilters inner;
    outer.AddImageFilter(Filter(0));
    inner.AddImageFilter(Filter(1));
    outer.Prepare(false, false, 1);
    bool insideAfterNested = false;
    gDuringCallback = [&](Object* component) {
        // The inner filter's callback comes through this same hook. Without the return it would
        // start the inner chain again from within itself.
        if (component != components[0])
            return;
        inner.Prepare(false, false, 1);
        inner.DoRender(nullptr, false, false, false, false);
        // Read after the inner pass has ended. If that pass simply cleared the state, this would
        // be false although the outer filter is still running.
        insideAfterNested = ImageFilters::IsInsideFilterChain();
    };
    EXPECT_FALSE(ImageFilters::IsInsideFilterChain());
    outer.DoRender(nullptr, false, false, false, false);
    // One call from the outer filter and one from the inner, recorded in that order.
    EXPECT_EQ(2u, gCalls.size());
    EXPECT_TRUE(insideAfterNested);
    EXPECT_FALSE(ImageFilters::IsInsideFilterChain());
    EXPECT_EQ(size_t(0), pool->GetTakenCount());
}

TEST_F(ImageFiltersTest, WithoutRenderTexturesOneErrorAndNothingElse)
{
    // Set after SetUp, which turned the support on, and before the first Prepare.
    gGraphicsCaps.npotRT = 0;
    ImageFilters filters;
    filters.AddImageFilter(Filter(0));
    LogMessageCapture logged;
    filters.Prepare(true, false, 1);
    // Prepared a second time to show that the error isn't logged again.
    filters.Prepare(true, false, 1);
    // Must do nothing although a filter is listed and an intermediate is forced: no callback runs
    // and the pool isn't asked for a texture.
    filters.DoRender(nullptr, true, false, false, false);
    EXPECT_EQ((std::vector<std::string>{"can't use image filters (npot-RT are not supported or RT are disabled completely)"}),
              logged.Messages());
    EXPECT_EQ(nullptr, filters.GetTargetBeforeOpaque());
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(0, pool->GetTempBufferCounter());
}

namespace
{
// Texture coordinates with v downwards, so render textures can be upside down.
class TopDownDevice : public RecordingGfxDevice
{
public:
    TopDownDevice() { m_UsesOpenGLTextureCoords = false; }
};

class BlitTest : public ImageFiltersTest
{
protected:
    void SetUp() override
    {
        ImageFiltersTest::SetUp();
        // Replaces the device the base SetUp left in place. The shader, the material and the
        // source are made afterwards, so they belong to this device.
        SetGfxDevice(&topDown);
        SetRealGfxDevice(&topDown);
        Tessaline::InitTessaline();
        // Two passes, so that drawing every pass and drawing one give different numbers of quads.
        const char* text = R"(Shader "Test/TwoPasses" {
            Properties { _MainTex ("Base", 2D) = "white" {} }
            SubShader { Pass { SetTexture [_MainTex] { combine texture } } Pass { SetTexture [_MainTex] { combine texture } } }
        })";
        Shader* shader = Make<Shader>();
        shader->SetScript(text);
        material = Make<Tovix::Material>();
        material->SetShader(shader);
        ASSERT_EQ(2, material->GetPassCount());
        source = MakeRT(64, 32);
    }
    std::vector<std::string> Calls(const char* prefix) const
    {
        std::vector<std::string> out;
        // Matches the start of the recorded call. The callers rely on this: "ImmediateTexCoord "
        // with its trailing space leaves out the ImmediateTexCoordAll calls.
        for (const std::string& call : topDown.GetCalls())
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }

    // A member, so it still exists while TearDown runs and objects made on it are destroyed.
    TopDownDevice topDown;
    Tovix::Material* material = nullptr;
    RenderTexture* source = nullptr;
};
} // namespace

TEST_F(BlitTest, PassesOutsideTheMaterialAreRefusedAndEveryPassDrawsForMinusOne)
{
    // The material has passes 0 and 1, so 2 is the first number past the end, and -2 shows that -1
    // is the one negative number accepted.
    const struct
    {
        int pass;
        int quads;
        bool refused;
    } cases[] = {{-1, 2, false}, {0, 1, false}, {1, 1, false}, {2, 0, true}, {-2, 0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pass);
        topDown.ClearCalls();
        LogMessageCapture logged;
        // A copy taken before the blit, which sets its own matrices for the quad. It is compared
        // for the refused passes too.
        const Matrix4x4f projection = topDown.GetProjectionMatrix();
        ImageFilters::Blit(source, nullptr, material, c.pass, true);
        EXPECT_EQ(size_t(c.quads), Calls("ImmediateEnd").size());
        EXPECT_EQ(c.refused ? std::vector<std::string>{"Invalid pass number for Graphics.Blit"} : std::vector<std::string>{},
                  logged.Messages());
        EXPECT_EQ(0, std::memcmp(projection.GetPtr(), topDown.GetProjectionMatrix().GetPtr(), sizeof(float) * 16))
            << "matrices restored";
    }
}

TEST_F(BlitTest, ABlitOutsideAFrameBeginsAndEndsOne)
{
    // The first blit finds no frame open and must wrap itself in one. The second runs inside an
    // open frame and must not begin another.
    topDown.SetInsideFrame(false);
    ImageFilters::Blit(source, nullptr, material, 0, true);
    EXPECT_EQ(1u, Calls("BeginFrame").size());
    EXPECT_EQ(1u, Calls("EndFrame").size());
    topDown.SetInsideFrame(true);
    topDown.ClearCalls();
    ImageFilters::Blit(source, nullptr, material, 0, true);
    EXPECT_TRUE(Calls("BeginFrame").empty());
    topDown.SetInsideFrame(false);
}

// An upside-down source reads v from 1 at the bottom to 0 at the top, and
// the multi-tap quad subtracts its vertical offsets.
TEST_F(BlitTest, FlippedSourcesTurnTheTextureCoordinates)
{
    for (bool flipped : {false, true})
    {
        SCOPED_TRACE(flipped);
        // The argument is the opposite of the case: false is what makes the source count as upside
        // down.
        source->CorrectVerticalTexelSize(!flipped);
        topDown.ClearCalls();
        ImageFilters::Blit(source, nullptr, material, 0, true);
        const std::vector<std::string> plain = Calls("ImmediateTexCoordAll");
        // One pass with four corners. The first two share u = 0 and differ in v, so they are
        // enough to show the direction.
        ASSERT_EQ(4u, plain.size());
        EXPECT_EQ(flipped ? "ImmediateTexCoordAll 0 1 0" : "ImmediateTexCoordAll 0 0 0", plain[0]);
        EXPECT_EQ(flipped ? "ImmediateTexCoordAll 0 0 0" : "ImmediateTexCoordAll 0 1 0", plain[1]);

        topDown.ClearCalls();
        // Offsets are in texels of the 64 × 32 source: (16, 8) becomes 0.25 in both directions,
        // and (-32, 0) becomes -0.5 in u.
        const Vector2f offsets[2] = {Vector2f(16, 8), Vector2f(-32, 0)};
        ImageFilters::BlitMultiTap(source, nullptr, material, 2, offsets);
        const std::vector<std::string> taps = Calls("ImmediateTexCoord ");
        ASSERT_EQ(16u, taps.size()) << "two passes, four corners, two sets";
        // Corner (0, 0): u = 16/64, v = 0 + 8/32, or 1 - 8/32 when flipped.
        EXPECT_EQ(flipped ? "ImmediateTexCoord 0 0.25 0.75 0" : "ImmediateTexCoord 0 0.25 0.25 0", taps[0]);
        // The second tap lies outside the texture and is passed on unclamped. Its vertical offset
        // is 0, so v stays at the corner's own value, 0 or 1.
        EXPECT_EQ(flipped ? "ImmediateTexCoord 1 -0.5 1 0" : "ImmediateTexCoord 1 -0.5 0 0", taps[1]);
        Tessaline::FastPropertyName blurOffsets;
        blurOffsets.Init("_BlurOffsets");
        // The material receives the first offset in texels, not divided by the size, and the last
        // component tells the shader whether the source is flipped.
        const ColorRGBAf blur = material->GetColor(blurOffsets);
        EXPECT_EQ(ColorRGBAf(16, 8, 0, flipped ? 1.0f : 0.0f), blur);

        // Taps past the coordinate sets a device has cost only time: the rest are dropped.
        topDown.ClearCalls();
        // 4 << 20 is 4194304 offsets, far more than the quad can carry.
        const std::vector<Vector2f> many(4 << 20, Vector2f(1, 1));
        ImageFilters::BlitMultiTap(source, nullptr, material, int(many.size()), many.data());
        // Two passes, four corners and 32 coordinate sets make 256 calls, so every tap from the
        // thirty-third on is dropped.
        EXPECT_EQ(2u * 4u * 32u, Calls("ImmediateTexCoord ").size());
    }
}
