// Image filter chains drawn by the GL device on EGL at 256 × 256: a camera's
// image goes through its final filters into its target texture, and the
// project's copy shader carries it there when no filter does; a filter that
// destroys the textures it is given.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Filters/Pipeline.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Textures/RenderTextureCameraServices.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// Runs image filter chains on a real GL device and judges them by the pixels that reach the target
// texture. The fixture installs the device, the render buffer pool, the camera services and a
// script mapper that knows the copy shader, and takes them down again in an order that keeps what
// is still used alive. A test adds filters, calls Prepare to get the intermediate, clears that to
// a flat colour in place of a scene, and calls DoRender to carry the image to the target. Sampled
// pixels, the pool's taken count and the GL error flag then tell whether the chain worked.
const int kSize = 256;

const char* const kInvertShaderText = R"(Shader "Test/Invert" {
    Properties { _MainTex ("Base", 2D) = "white" {} }
    SubShader { Pass {
        ZTest Always Cull Off ZWrite Off Fog { Mode Off } Lighting Off
        BindChannels { Bind "vertex", vertex Bind "texcoord", texcoord }
        SetTexture [_MainTex] { combine one - texture }
    } }
})";

// The camera that is rendering covers the whole 256 × 256 target.
class FullTargetCamera : public IRenderTextureCameraServices
{
public:
    bool GetCurrentCameraRect(Rectf& rect) override
    {
        rect = Rectf(0, 0, kSize, kSize);
        return true;
    }
    bool GetWindowRect(Rectf& rect) override
    {
        rect = Rectf(0, 0, kSize, kSize);
        return true;
    }
    void FlipScreenRectIfNeeded(int[4]) override {}
};

// Global because a filter callback is a plain function that gets just a component and two
// textures. It is set in SetUp and null again after TearDown, so InvertFilter can run only between
// the two.
Tovix::Material* gInvertMaterial = nullptr;

void InvertFilter(Object*, RenderTexture* source, RenderTexture* destination)
{
    // Pass -1 draws every pass of the material; the inverting shader has one.
    ImageFilters::Blit(source, destination, gInvertMaterial, -1, true);
}

class ImageFiltersGL : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be looked for here before the device is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // With npotRT at 0 Prepare acquires no textures, and the tests would have nothing to draw
        // into.
        if (!gGraphicsCaps.hasRenderToTexture || gGraphicsCaps.npotRT == 0)
        {
            GTEST_SKIP() << "no non-power-of-two render textures";
        }
        StartSceneForTests();
        SetGfxDevice(&Device());
        SetRealGfxDevice(&Device());
        Tessaline::InitTessaline();
        RenderBufferManager::InitRenderBufferManager();
        // The services set next point at a member of this fixture, which dies with the test. The
        // earlier pointer is kept so that TearDown can put it back.
        savedServices = GetRenderTextureCameraServices();
        SetRenderTextureCameraServices(&camera);
        mapper = Make<ScriptMapper>();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        Shader* copy = Make<Shader>();
        copy->SetScript(FindBuiltinShaderText("Internal-BlitCopy.shader"));
        // The copy material finds its shader by name through the mapper, so the shader has to be
        // registered before a chain needs to copy.
        mapper->AddShader(*copy);
        Shader* invert = Make<Shader>();
        invert->SetScript(kInvertShaderText);
        gInvertMaterial = Make<Tovix::Material>();
        gInvertMaterial->SetShader(invert);
        target = Make<RenderTexture>();
        target->SetWidth(kSize);
        target->SetHeight(kSize);
        target->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    void TearDown() override
    {
        // SetUp can return before it has installed the device and the managers, so their teardown
        // depends on a device being set.
        if (IsGfxDevice())
        {
            // No texture may stay active while the pool and the textures are destroyed below.
            RenderTexture::SetActive(nullptr);
            GetRenderBufferManager().Cleanup();
            RenderBufferManager::CleanupRenderBufferManager();
            SetRenderTextureCameraServices(savedServices);
            SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
            // The copy material doesn't come from Make, so it is added to the list here. As the
            // last entry it is destroyed first, before the shader it draws with.
            if (Tovix::Material* copy = ImageFilters::GetBlitCopyMaterial())
                made.push_back(copy);
            // Newest first, so users go before what they use: the inverting material before its
            // shader, and the mapper, made first, at the end.
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                DestroySingleObject(*it);
            made.clear();
            gInvertMaterial = nullptr;
            // The device is unset after the loop because the textures destroyed there hold
            // surfaces that belong to it.
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
        }
        GLDeviceTest::TearDown();
    }
    // Whatever is made here belongs to the fixture and is destroyed in TearDown. A test that
    // destroyed such an object itself would leave a dangling pointer in the list.
    template<class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        made.push_back(object);
        return object;
    }
    // What the camera's opaque geometry would leave: a plain colour.
    void DrawSceneInto(RenderTexture* rt, int r, int g, int b)
    {
        ASSERT_NE(nullptr, rt);
        RenderTexture::SetActive(rt);
        // The tests use 51, 102 and 153, which are exactly 0.2, 0.4 and 0.6 of 255, so the clear
        // itself adds no rounding error.
        const float color[4] = {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
        Device().Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
    }
    // The largest difference of any sampled pixel of the target from (r, g, b).
    int LargestDifferenceFrom(int r, int g, int b)
    {
        // Reading needs the target bound, and it stays the active texture after the call.
        RenderTexture::SetActive(target);
        int largest = 0;
        // Rows and columns 0, 128 and 255 give the corners, the edge middles and the centre. That
        // is enough for a flat colour to show a quad that misses part of the target.
        for (int y : {0, kSize / 2, kSize - 1})
            for (int x : {0, kSize / 2, kSize - 1})
            {
                const std::array<int, 4> pixel = ReadPixel(x, y);
                largest = std::max({largest, std::abs(pixel[0] - r), std::abs(pixel[1] - g), std::abs(pixel[2] - b)});
            }
        return largest;
    }

    FullTargetCamera camera;
    IRenderTextureCameraServices* savedServices = nullptr;
    ScriptMapper* mapper = nullptr;
    RenderTexture* target = nullptr;
    std::vector<Object*> made;
};
} // namespace

TEST_F(ImageFiltersGL, AnInvertingFinalFilterInvertsTheFrame)
{
    Object* component = Make<Pipeline>();
    ImageFilters filters;
    filters.AddImageFilter(ImageFilter(component, &InvertFilter));
    filters.Prepare(false, false, 1);
    DrawSceneInto(filters.GetTargetBeforeOpaque(), 51, 102, 153);
    // The after-opaque pass runs first. This chain has no filter for it, so the image must still
    // be waiting in the intermediate for the final pass below.
    filters.DoRender(target, false, true, false, false);
    filters.DoRender(target, false, false, false, false);
    // Inverting gives 255 - 51 = 204, 255 - 102 = 153 and 255 - 153 = 102. A difference of 1 is
    // allowed for rounding.
    EXPECT_LE(LargestDifferenceFrom(204, 153, 102), 1);
    EXPECT_EQ(target, filters.GetTargetFinal());
    EXPECT_EQ(size_t(0), GetRenderBufferManager().GetTakenCount());
    // GL keeps an error flag until it is read, so this one check covers the calls of the whole
    // pass.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// Three filters pass the image through one temporary and the intermediate:
// two inversions and a third give the inverted frame.
TEST_F(ImageFiltersGL, ThreeFinalFiltersHandTheImageOn)
{
    Object* components[3] = {Make<Pipeline>(), Make<Pipeline>(), Make<Pipeline>()};
    ImageFilters filters;
    for (Object* component : components)
        filters.AddImageFilter(ImageFilter(component, &InvertFilter));
    filters.Prepare(false, false, 1);
    DrawSceneInto(filters.GetTargetBeforeOpaque(), 51, 102, 153);
    filters.DoRender(target, false, false, false, false);
    // Red goes 51, 204, 51, 204. If one filter were left out it would end at 51, which is 153 off.
    EXPECT_LE(LargestDifferenceFrom(204, 153, 102), 1);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(ImageFiltersGL, WithoutFiltersAForcedIntermediateIsCopiedByTheProjectsCopyShader)
{
    ASSERT_NE(nullptr, ImageFilters::GetBlitCopyMaterial()) << "\"Hidden/BlitCopy\" found through the script mapper";
    ImageFilters filters;
    // The first flag forces an intermediate although there is no filter; without it nothing would
    // be acquired. DoRender gets the same flag below.
    filters.Prepare(true, false, 1);
    DrawSceneInto(filters.GetTargetBeforeOpaque(), 51, 102, 153);
    filters.DoRender(target, true, false, false, false);
    EXPECT_LE(LargestDifferenceFrom(51, 102, 153), 1);
    EXPECT_EQ(target, filters.GetTargetFinal());
    EXPECT_EQ(size_t(0), GetRenderBufferManager().GetTakenCount());
}

namespace
{
std::vector<int> gMadeByFilter;

// Stands for an OnRenderImage that destroys its source and destination at
// once, makes render textures that may take their memory, then draws.
void DestroyingInvertFilter(Object*, RenderTexture* source, RenderTexture* destination)
{
    // Both IDs are read before the requests, so that the lookups below can tell whether the
    // objects are still registered.
    const int sourceID = source->GetInstanceID(), destinationID = destination->GetInstanceID();
    DestroyObjectHighLevel(source);
    DestroyObjectHighLevel(destination);
    for (int i = 0; i < 4; ++i)
    {
        RenderTexture* made = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
        made->Reset();
        made->SetWidth(kSize);
        made->SetHeight(kSize);
        made->Create();
        // Kept as IDs, so that the test can find out after the pass whether these textures still
        // exist.
        gMadeByFilter.push_back(made->GetInstanceID());
    }
    // Held by the pass: both live until it is over.
    ASSERT_EQ(source, Object::IDToPointer(sourceID));
    // A failing ASSERT leaves only this callback. The pass and the test would go on without this
    // filter's drawing.
    ASSERT_EQ(destination, Object::IDToPointer(destinationID));
    InvertFilter(nullptr, source, destination);
}
} // namespace

TEST_F(ImageFiltersGL, TexturesAFilterDestroysGoWhenThePassIsOverAndTheChainGoesOn)
{
    Object* components[3] = {Make<Pipeline>(), Make<Pipeline>(), Make<Pipeline>()};
    ImageFilters filters;
    // Placed first of three, this filter gets the intermediate as source and a pool temporary as
    // destination. The target, which the fixture also owns, is therefore never among the textures
    // it destroys.
    filters.AddImageFilter(ImageFilter(components[0], &DestroyingInvertFilter));
    filters.AddImageFilter(ImageFilter(components[1], &InvertFilter));
    filters.AddImageFilter(ImageFilter(components[2], &InvertFilter));
    filters.Prepare(false, false, 1);
    DrawSceneInto(filters.GetTargetBeforeOpaque(), 51, 102, 153);
    // Read before the pass, because the texture no longer exists when the ID is looked up.
    const int beforeOpaqueID = filters.GetTargetBeforeOpaque()->GetInstanceID();
    gMadeByFilter.clear();
    CapturedLog log;
    filters.DoRender(target, false, false, false, false);
    for (const std::string& line : log.lines())
        EXPECT_EQ(std::string::npos, line.find("temp buffer")) << line;
    // Three inversions again, so the destroyed textures must still have carried the first result
    // to the second filter.
    EXPECT_LE(LargestDifferenceFrom(204, 153, 102), 1);
    EXPECT_EQ(nullptr, Object::IDToPointer(beforeOpaqueID)) << "the filter's source, destroyed after the pass";
    EXPECT_EQ(size_t(0), GetRenderBufferManager().GetTakenCount());
    // Four IDs mean that the destroying filter ran once and got through its loop.
    ASSERT_EQ(4u, gMadeByFilter.size());
    for (int id : gMadeByFilter)
    {
        Object* object = Object::IDToPointer(id);
        ASSERT_NE(nullptr, object) << "nothing the filter made is given back or destroyed in its place";
        // Handed to the fixture's list so that TearDown destroys them, since Make didn't create
        // them.
        made.push_back(object);
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
