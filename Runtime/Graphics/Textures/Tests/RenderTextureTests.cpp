// Render textures on the recording device: the stored form, the checks of
// Create, the frozen setters, the memory size, the current target switch and
// the process-wide list.

#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Tests/RenderTextureTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

namespace
{
// Checks render textures without a GPU, by reading the calls that the recording device notes down
// and the messages that are logged. This helper builds the 44-byte little-endian stored form that
// the loading tests read, some after patching single bytes by offset; its parameters come colour
// first, although depth is written first. The other tests make textures with MakeRT, or with Make
// where the clamping done by AwakeFromLoad would hide the case, and then go through setters,
// Create, SetActive and Release. Device capabilities and camera services are shared state, which a
// test changes before the call that depends on them.
Bytes StoredRenderTexture(uint32_t colorFormat, uint32_t depthFormat)
{
    Bytes out;
    PutLE(out, 0);   // empty name
    PutLE(out, 640); // width
    PutLE(out, 480);
    PutLE(out, 4);   // anti-aliasing
    PutLE(out, depthFormat);
    PutLE(out, colorFormat);
    out.insert(out.end(), {1, 0, 1, 0}); // mipmap, generate mips, sRGB, padding
    PutLE(out, 2);                       // filter
    PutLE(out, 3);                       // aniso
    float bias = 0.5f;
    uint32_t biasBits;
    // Copies the bits of the float, so that 0.5 is stored as 0x3F000000 and not converted to an
    // integer.
    std::memcpy(&biasBits, &bias, 4);
    PutLE(out, biasBits);
    PutLE(out, 1); // wrap
    return out;
}
} // namespace

TEST_F(RenderTextureTest, StoredFormPutsDepthBeforeColorAndRoundTrips)
{
    // Colour 2 and depth 1 differ, so reading the two fields in the wrong order would show up in
    // the checks below.
    const Bytes golden = StoredRenderTexture(2, 1);
    RenderTexture* rt = Make<RenderTexture>();
    // The count returned is the number of bytes read; matching the full size shows that no field
    // or padding is missed.
    EXPECT_EQ(golden.size(), ReadStored<false>(*rt, golden));
    EXPECT_EQ(640, rt->GetWidth());
    EXPECT_EQ(4, rt->GetAntiAliasing());
    EXPECT_EQ(kDepthFormat16, rt->GetDepthFormat());
    EXPECT_EQ(kRTFormatARGBHalf, rt->GetColorFormat());
    EXPECT_TRUE(rt->GetMipMap());
    EXPECT_FALSE(rt->GetGenerateMips());
    EXPECT_TRUE(rt->GetSRGBReadWrite());
    EXPECT_EQ(golden, WriteStored(*rt));

    Bytes swapped = golden;
    // Reverses each four-byte word to get the big-endian form. Bytes 24 to 27 are skipped because
    // they are three one-byte flags and a padding byte, which have no byte order.
    for (size_t i = 0; i < swapped.size(); i += 4)
        if (i < 24 || i >= 28)
            std::swap(swapped[i], swapped[i + 3]), std::swap(swapped[i + 1], swapped[i + 2]);
    RenderTexture* big = Make<RenderTexture>();
    ReadStored<true>(*big, swapped);
    // Writing gives the little-endian bytes again, so every field must have been swapped correctly
    // on reading.
    EXPECT_EQ(golden, WriteStored(*big));

    TypeTree tree;
    BuildTypeTree(*rt, tree);
    const std::string described = DescribeTree(tree);
    // The two lines are searched for as one string, which fixes their order as well as their
    // types.
    EXPECT_NE(std::string::npos, described.find("  m_DepthFormat int 4 0\n  m_ColorFormat int 4 0\n"));
    EXPECT_NE(std::string::npos, described.find("m_TextureSettings GLTextureSettings 16"));
}

TEST_F(RenderTextureTest, LoadedFormatsOutsideTheTablesBecomeTheDefaults)
{
    LogMessageCapture logged;
    RenderTexture* rt = Make<RenderTexture>();
    ReadStored<false>(*rt, StoredRenderTexture(21, 3));
    EXPECT_EQ(kRTFormatARGB32, rt->GetColorFormat());
    EXPECT_EQ(kDepthFormat24, rt->GetDepthFormat());
    ASSERT_EQ(2u, logged.Count());
    EXPECT_TRUE(logged.Contains("invalid color format 21"));
    EXPECT_TRUE(logged.Contains("invalid depth format 3"));
    // The bits of -5 test the lower end of the colour range. Depth 0 is valid, so just one message
    // joins the two before.
    ReadStored<false>(*rt, StoredRenderTexture(uint32_t(-5), 0));
    EXPECT_EQ(kRTFormatARGB32, rt->GetColorFormat());
    EXPECT_EQ(kDepthFormatNone, rt->GetDepthFormat());
    EXPECT_EQ(3u, logged.Count());
}

TEST_F(RenderTextureTest, AwakeFromLoadClampsTheDescription)
{
    RenderTexture* rt = Make<RenderTexture>();
    Bytes stored = StoredRenderTexture(1, 2);
    // 640 is 0x0280, so its two low bytes are the only ones that are not already zero.
    stored[4] = 0, stored[5] = 0;   // width 0
    stored[12] = 3;                 // anti-aliasing 3 survives
    ReadStored<false>(*rt, stored);
    rt->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1, rt->GetWidth());
    EXPECT_EQ(3, rt->GetAntiAliasing());
    EXPECT_FALSE(rt->GetMipMap()); // depth format
    EXPECT_EQ(int(kTexWrapClamp), rt->GetSettings().m_WrapMode);

    RenderTexture* cube = MakeRT(256, 128);
    // SetDimension comes after the first wake, so the second one has to make the faces square,
    // taking the height from the width: 256 x 128 becomes 256 x 256.
    cube->SetDimension(kTexDimCUBE);
    cube->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(256, cube->GetHeight());
}

TEST_F(RenderTextureTest, CreateRefusesOrShrinksWhatTheDeviceCannotMake)
{
    gGraphicsCaps.maxRenderTextureSize = 1024;
    // Create halves the size until it fits, 4096 to 2048 to 1024, and leaves the reduced size on
    // the texture.
    RenderTexture* big = MakeRT(4096, 4096);
    EXPECT_TRUE(big->Create());
    EXPECT_EQ(1024, big->GetWidth());
    EXPECT_EQ(1024, big->GetHeight());

    struct Case
    {
        int width, height;
        TextureDimension dimension;
        int npotRT;
        const char* message;
    };
    const Case cases[] = {
        {1000, 1000, kTexDim2D, 1, "RenderTexture.Create failed: requested size is too large."},
        {300, 200, kTexDim2D, 0, "RenderTexture.Create failed: non-power-of-two sizes not supported."},
        {256, 128, kTexDimCUBE, 1, "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {0, 16, kTexDim2D, 1, "RenderTexture.Create failed: width & height must be larger than 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // The 1000 case needs a maximum below its size to fail on size. The others get 1024, so
        // that they pass that check and reach their own message.
        gGraphicsCaps.maxRenderTextureSize = c.width == 1000 ? 512 : 1024;
        gGraphicsCaps.npotRT = c.npotRT;
        // AwakeFromLoad is not called: it would turn width 0 into 1 and make the cube map square,
        // and those two cases would no longer fail.
        RenderTexture* rt = Make<RenderTexture>();
        rt->SetWidth(c.width);
        rt->SetHeight(c.height);
        rt->SetDimension(c.dimension);
        LogMessageCapture logged;
        EXPECT_FALSE(rt->Create());
        EXPECT_FALSE(rt->IsCreated());
        EXPECT_EQ((std::vector<std::string>{c.message}), logged.Messages());
    }
}

TEST_F(RenderTextureTest, DeviceThatRefusesEverySizeEndsTheShrinkWithAnError)
{
    // The size check passes 4 × 4 only when the maximum is at least 4; a
    // refusal at the smallest size used to halve forever.
    class Refusing : public RecordingGfxDevice
    {
    public:
        // Refuses every configuration, so the shrinking cannot end by finding a size that fits.
        bool IsRenderTargetConfigValid(uint32_t, uint32_t, RenderTextureFormat, DepthBufferFormat) override { return false; }
    } refusing;
    SetGfxDevice(&refusing);
    RenderTexture* rt = MakeRT(64, 64);
    LogMessageCapture logged;
    EXPECT_FALSE(rt->Create());
    // The size goes 64, 32, 16, 8, 4 and stops there, even though Create fails.
    EXPECT_EQ(4, rt->GetWidth());
    EXPECT_TRUE(logged.Contains("requested size is too large."));
    // The refusing device is a local object, so the fixture's own device must be back before the
    // test body ends.
    SetGfxDevice(&device);
}

TEST_F(RenderTextureTest, CreatedTexturesFreezeTheirDescription)
{
    RenderTexture* rt = MakeRT(64, 64);
    ASSERT_TRUE(rt->Create());
    struct Case
    {
        // The call is stored and not made here, so that each setter runs under its own message
        // capture in the loop.
        std::function<void()> set;
        const char* message;
    };
    const Case cases[] = {
        {[&] { rt->SetWidth(32); }, "Resizing of render texture that is loaded not supported!"},
        {[&] { rt->SetHeight(32); }, "Resizing of render texture that is loaded not supported!"},
        {[&] { rt->SetAntiAliasing(2); }, "Setting anti-aliasing of already created render texture is not supported!"},
        {[&] { rt->SetVolumeDepth(4); }, "Setting volume depth of already created render texture is not supported!"},
        {[&] { rt->SetDimension(kTexDimCUBE); }, "Setting dimension of already created render texture is not supported!"},
        {[&] { rt->SetGenerateMips(false); }, "Can't change mipmap generation of already created RenderTexture"},
        {[&] { rt->SetSRGBReadWrite(true); }, "Changing srgb mode of render texture that is loaded not supported!"},
        {[&] { rt->SetEnableRandomWrite(true); }, "Can't change random write mode of already created render texture!"},
        {[&] { rt->SetDepthFormat(kDepthFormat16); }, "Setting depth of render texture that is loaded not supported!"},
        {[&] { rt->SetColorFormat(kRTFormatARGBHalf); }, "Changing format of render texture that is loaded not supported!"},
    };
    // Each setter must log exactly its own message; the values checked after the loop show that
    // the refused changes were not stored either.
    for (const Case& c : cases)
    {
        LogMessageCapture logged;
        c.set();
        EXPECT_EQ((std::vector<std::string>{c.message}), logged.Messages());
    }
    EXPECT_EQ(64, rt->GetWidth());
    EXPECT_EQ(1, rt->GetAntiAliasing());
    EXPECT_EQ(kDepthFormat24, rt->GetDepthFormat());
    EXPECT_EQ(kRTFormatARGB32, rt->GetColorFormat());

    // Unchanged values and mipmaps the device cannot make pass silently.
    LogMessageCapture quiet;
    // The value is already 1, so a created texture accepts it without an error.
    rt->SetAntiAliasing(1);
    rt->SetMipMap(true); // no automatic mip generation: reduced to false
    rt->SetDimension(kTexDim2D);
    EXPECT_TRUE(quiet.Empty());
}

TEST_F(RenderTextureTest, SetterRulesBeforeCreation)
{
    RenderTexture* rt = MakeRT(64, 64);
    LogMessageCapture logged;
    rt->SetAntiAliasing(3);
    EXPECT_EQ((std::vector<std::string>{"Invalid antiAliasing value (must be 1, 2, 4 or 8)"}), logged.Messages());
    EXPECT_EQ(1, rt->GetAntiAliasing());
    // Of two formats given as plain numbers, 7 reads back as ARGB32 while 9 is kept.
    rt->SetColorFormat(RenderTextureFormat(7));
    EXPECT_EQ(kRTFormatARGB32, rt->GetColorFormat());
    rt->SetColorFormat(RenderTextureFormat(9));
    EXPECT_EQ(RenderTextureFormat(9), rt->GetColorFormat());
    rt->SetColorFormat(kRTFormatDepth);
    EXPECT_EQ(0, rt->GetSettings().m_Aniso);
    // These are the values just outside each end of the format range. The depth format set before
    // must survive both.
    for (int unknown : {-1, int(kRTFormatCount)})
    {
        rt->SetColorFormat(RenderTextureFormat(unknown));
        EXPECT_EQ(kRTFormatDepth, rt->GetColorFormat()) << unknown;
        EXPECT_TRUE(logged.Contains("Unknown render texture format " + std::to_string(unknown) + ": the format is unchanged")) << unknown;
    }

    // Without this capability SetMipMap(true) would be reduced to false, and the manual mip
    // generation rule would not be reached.
    gGraphicsCaps.hasAutoMipMapGeneration = true;
    rt->SetMipMap(true);
    rt->SetGenerateMips(false);
    // The refusal is a warning, and automatic generation stays on.
    EXPECT_TRUE(rt->GetGenerateMips());
    EXPECT_TRUE(logged.Contains("Mipmapped RenderTextures with manual mip generation can't have depth buffer", kLogTypeWarning));
}

TEST_F(RenderTextureTest, MemorySizeIsComputedInSixtyFourBits)
{
    // The texture is never created, so the 4096 maximum from the fixture does not shrink it.
    RenderTexture* rt = MakeRT(16384, 16384);
    rt->SetColorFormat(RenderTextureFormat(11)); // four floats
    rt->SetAntiAliasing(8);
    const int64_t pixels = int64_t(16384) * 16384;
    // Sixteen bytes of colour and four of depth, for 268435456 pixels with 8 samples each, make
    // 42949672960 bytes, far more than an int can hold.
    EXPECT_EQ((16 + 4) * pixels * 8, rt->GetRuntimeMemorySize64());
    // The int version stops at INT_MAX, where a plain conversion would give a misleading small or
    // negative number.
    EXPECT_EQ(INT_MAX, rt->GetRuntimeMemorySize());
    EXPECT_EQ(INT_MAX, EstimateRenderTextureSize(16384, 16384, 1, RenderTextureFormat(11), kDepthFormat24, kTexDim2D, false));
    EXPECT_EQ(20 * pixels, EstimateRenderTextureSize64(16384, 16384, 1, RenderTextureFormat(11), kDepthFormat24, kTexDim2D, false));
    // A cube map has six colour faces but is counted with one depth buffer: 65536 * (24 + 4) =
    // 1835008 bytes.
    EXPECT_EQ(256 * 256 * (4 * 6 + 4), EstimateRenderTextureSize(256, 256, 1, kRTFormatARGB32, kDepthFormat24, kTexDimCUBE, false));
}

TEST_F(RenderTextureTest, SetActiveCreatesSwitchesAndSkipsTheSameTarget)
{
    SetRenderTextureCameraServices(nullptr);
    RenderTexture* rt = MakeRT(128, 64);
    // Drops the calls recorded so far, so that the viewport count below belongs to this SetActive
    // alone.
    device.ClearCalls();
    EXPECT_TRUE(RenderTexture::SetActive(rt));
    EXPECT_TRUE(rt->IsCreated());
    EXPECT_EQ(rt, RenderTexture::GetActive());
    EXPECT_EQ(1u, Calls("SetViewport 0 0 128 64").size());
    device.ClearCalls();
    // Binding the same target again returns false, which means no change, and must not touch the
    // viewport.
    EXPECT_FALSE(RenderTexture::SetActive(rt));
    EXPECT_TRUE(Calls("SetViewport").empty());

    // The back buffer takes the window rectangle, flipped for the device.
    CameraStub camera;
    SetRenderTextureCameraServices(&camera);
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    // The stub flips y within a height of 1000: 1000 - 20 - 200 = 780. The x position and the size
    // stay as they are.
    EXPECT_EQ(1u, Calls("SetViewport 10 780 300 200").size());
    // Flag 1 keeps the viewport.
    device.ClearCalls();
    EXPECT_TRUE(RenderTexture::SetActive(rt, 0, kCubeFaceUnknown, 1));
    EXPECT_TRUE(Calls("SetViewport").empty());
    // Without a window the back buffer leaves the viewport alone.
    camera.hasWindow = false;
    device.ClearCalls();
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_TRUE(Calls("SetViewport").empty());
}

// Another mip level or cube face of the bound texture is another target:
// the call reports the change and the viewport takes the level's size.
TEST_F(RenderTextureTest, SetActiveAtAnotherMipLevelOrFaceIsAChange)
{
    SetRenderTextureCameraServices(nullptr);
    // Must be on before SetMipMap, which otherwise reduces the request to false and leaves no
    // level 1 to bind.
    gGraphicsCaps.hasAutoMipMapGeneration = true;
    RenderTexture* mipmapped = MakeRT(128, 64);
    mipmapped->SetMipMap(true);
    ASSERT_TRUE(mipmapped->HasMipMap());
    EXPECT_TRUE(RenderTexture::SetActive(mipmapped, 0));
    device.ClearCalls();
    EXPECT_TRUE(RenderTexture::SetActive(mipmapped, 1));
    // Each side is halved once for level 1: 128 x 64 becomes 64 x 32.
    EXPECT_EQ((std::vector<std::string>{"SetViewport 0 0 64 32"}), Calls("SetViewport"));
    device.ClearCalls();
    EXPECT_FALSE(RenderTexture::SetActive(mipmapped, 1));
    EXPECT_TRUE(Calls("SetViewport").empty());
    EXPECT_TRUE(RenderTexture::SetActive(mipmapped, 0));

    RenderTexture* cube = MakeRT(64, 64);
    // The dimension has to be set before the first SetActive, because that call creates the
    // texture and freezes its description.
    cube->SetDimension(kTexDimCUBE);
    EXPECT_TRUE(RenderTexture::SetActive(cube, 0, CubemapFace(0)));
    EXPECT_TRUE(RenderTexture::SetActive(cube, 0, CubemapFace(1)));
    EXPECT_FALSE(RenderTexture::SetActive(cube, 0, CubemapFace(1)));
}

TEST_F(RenderTextureTest, MultisampledTextureResolvesOnceWhenSwitchedAway)
{
    // The fixture switches multisampling off, so it has to be enabled before the surfaces are
    // made.
    gGraphicsCaps.hasMultiSample = true;
    RenderTexture* rt = MakeRT(64, 64);
    rt->SetAntiAliasing(4);
    RenderTexture::SetActive(rt);
    ASSERT_TRUE(rt->GetResolvedColorSurfaceHandle().IsValid());
    EXPECT_EQ(1u, Calls("CreateRenderColorSurface 0 64 64 4").size());
    device.ClearCalls();
    // Flag 0 on the target already bound is no switch, so the samples stay unresolved.
    RenderTexture::SetActive(rt, 0, kCubeFaceUnknown, 0); // bound again: no resolve
    EXPECT_EQ(0, device.CountCalls("ResolveColorSurface"));
    RenderTexture::SetActive(rt, 0, kCubeFaceUnknown, 2); // flag 2 resolves anyway
    EXPECT_EQ(1, device.CountCalls("ResolveColorSurface"));
    device.ClearCalls();
    // The first call leaves the texture and resolves it. The second finds the back buffer already
    // bound, so the count must stay at one.
    RenderTexture::SetActive(nullptr);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(1, device.CountCalls("ResolveColorSurface"));
}

TEST_F(RenderTextureTest, GrabPixelsClipsToTheTexture)
{
    RenderTexture* rt = MakeRT(64, 64);
    // The rectangle runs from x = -10 to 90. Cutting it to the texture leaves 0 to 64, while the
    // height of 50 already fits.
    rt->GrabPixels(-10, 0, 100, 50);
    EXPECT_EQ((std::vector<std::string>{"GrabIntoRenderTexture 0 0 64 50"}), Calls("GrabIntoRenderTexture"));
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureIsReportedAndCompleted)
{
    RenderTexture* rt = MakeRT(64, 64);
    RenderTexture::SetActive(rt);
    LogMessageCapture logged;
    rt->Release();
    EXPECT_EQ((std::vector<std::string>{"Releasing render texture that is set to be RenderTexture.active!"}), logged.Messages());
    EXPECT_FALSE(rt->IsCreated());
    // The device must not keep the released texture in its slot; the slot goes back to null with
    // one target still counted.
    EXPECT_EQ(nullptr, device.GetActiveRenderTexture(0));
    EXPECT_EQ(1, device.GetActiveRenderTextureCount());
    // The byte total has to come down on this path too, although the release was reported as an
    // error.
    EXPECT_EQ(0, RenderTexture::GetRegisteredRenderTextureBytes());
}

TEST_F(RenderTextureTest, ListCountsCreatedTexturesAndReleaseAllDropsTheirSurfaces)
{
    RenderTexture* a = MakeRT(64, 64);
    RenderTexture* b = MakeRT(32, 32);
    // Never created, so it must not appear in the count of two or in the bytes.
    MakeRT(16, 16);
    a->Create();
    b->Create();
    EXPECT_EQ(2, RenderTexture::GetCreatedRenderTextureCount());
    // Eight bytes per pixel for colour and depth: 32768 + 8192 = 40960.
    EXPECT_EQ(64 * 64 * 8 + 32 * 32 * 8, RenderTexture::GetCreatedRenderTextureBytes());
    // Two separate totals that have to agree after each creation and release.
    EXPECT_EQ(RenderTexture::GetCreatedRenderTextureBytes(), RenderTexture::GetRegisteredRenderTextureBytes());
    // Makes one texture active, so that ReleaseAll also has to clear the current target.
    RenderTexture::SetActive(a);
    RenderTexture::ReleaseAll();
    EXPECT_EQ(0, RenderTexture::GetCreatedRenderTextureCount());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    // Surfaces come back on the next use.
    EXPECT_EQ(b, EnsureRenderTextureIsCreated(b));
    // Switching render textures off drops the surface just made for b and makes later requests
    // return null.
    RenderTexture::SetEnabled(false);
    EXPECT_EQ(0, RenderTexture::GetCreatedRenderTextureCount());
    EXPECT_EQ(nullptr, EnsureRenderTextureIsCreated(b));
    // The switch applies to the whole process, so it is turned on again for the tests that follow.
    RenderTexture::SetEnabled(true);
    DestroySingleObject(b);
    // The object is already destroyed, so the fixture's list must not keep its pointer for the
    // clean-up.
    made.erase(std::find(made.begin(), made.end(), b));
    EXPECT_EQ(0, RenderTexture::GetRegisteredRenderTextureBytes());
}

TEST_F(RenderTextureTest, DestroyingAnActiveTextureLeavesNoDanglingSlot)
{
    RenderTexture* rt = MakeRT(64, 64);
    RenderTexture::SetActive(rt);
    LogMessageCapture logged;
    // Destroyed while bound, without a Release first: the destruction itself has to empty the
    // device's slot.
    DestroySingleObject(rt);
    made.clear();
    EXPECT_EQ(nullptr, device.GetActiveRenderTexture(0));
}

// Reading the screen: the window's origin in the frame buffer is added, and
// a rectangle that starts left of or below the frame buffer lands in the
// texture where it would have, the part outside left unread.
TEST_F(RenderTextureTest, ReadPixelsFromTheWindowAddsItsOriginAndKeepsClippedPixelsInPlace)
{
    CameraStub camera;
    camera.windowRect = Rectf(10, 20, 300, 200);
    SetRenderTextureCameraServices(&camera);
    RenderTexture::SetActive(nullptr);
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatARGB32, 0, 1, 0));
    device.BeginFrame();
    const struct
    {
        int left, bottom, width, height, destX, destY;
        const char* read;
    } cases[] = {{0, 0, 16, 8, 2, 3, "ReadbackImage 10 20 16 8 2 3"},
                 {-15, -24, 16, 8, 0, 0, "ReadbackImage 0 0 11 4 5 4"},
                 {-30, 0, 40, 8, 40, 0, "ReadbackImage 0 20 4 8 60 0"}};
    // In the second case the window origin turns (-15, -24) into (-5, -4), so 5 columns and 4 rows
    // fall outside, 11 x 4 remain and the destination moves to (5, 4). In the third, x = -20
    // leaves 20 of 40 columns and moves the destination from 40 to 60, where the 64-wide texture
    // has room for 4.
    for (const auto& c : cases)
    {
        device.ClearCalls();
        texture->ReadPixels(0, c.left, c.bottom, c.width, c.height, c.destX, c.destY, false, false);
        EXPECT_EQ(std::vector<std::string>{c.read}, Calls("ReadbackImage"));
    }
    // Nothing of the rectangle is left inside the texture: nothing is read.
    device.ClearCalls();
    // Here x becomes -70, which would put the first readable column at 70 in the texture, past its
    // width of 64.
    texture->ReadPixels(0, -80, 0, 100, 8, 0, 0, false, false);
    EXPECT_TRUE(Calls("ReadbackImage").empty());

    // Corners at the ends of the int range (a script's saturated rectangle):
    // the window origin saturates instead of wrapping to the other end, the
    // clipping sums do not wrap, and no rectangle handed on ends past the
    // int range (the driver's clipping would wrap).
    const struct
    {
        int left, bottom, width, height;
        std::vector<std::string> read;
    } extremes[] = {{INT_MIN, 0, INT_MAX, 8, {}},
                    {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {}},
                    {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {}}};
    // For a left edge of INT_MIN and a width of INT_MAX a few columns do reach the frame buffer,
    // but their place in the texture would be about two thousand million columns to the right, so
    // nothing is read. For INT_MAX, adding the origin of 10 without saturation would wrap to a
    // large negative position.
    for (const auto& c : extremes)
    {
        device.ClearCalls();
        texture->ReadPixels(0, c.left, c.bottom, c.width, c.height, 0, 0, false, false);
        EXPECT_EQ(c.read, Calls("ReadbackImage")) << c.left << " " << c.bottom;
    }
    // Closes the frame opened before the first read, once the last case has run.
    device.EndFrame();
}
