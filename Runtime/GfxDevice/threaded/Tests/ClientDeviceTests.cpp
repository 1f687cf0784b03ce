// The client device in the three threading modes against the recording
// device: the same calls reach the device in the same order with the same
// values, bulk data goes inline or streamed, the state mirror answers at once
// and the device moves between threads on request.
#include "Runtime/GfxDevice/threaded/Tests/ThreadedDeviceFixture.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Support/LogMessageCapture.h"

#include <vector>

using namespace Tessaline;

namespace
{
// Declared ahead because the scripted frame uses it before its definition.
FastPropertyName NameOf(const char* text);

// One pass with a single GLSL program, and a _Tint property that the scripted frame changes for
// each object.
const char* kGlslShader = R"(Shader "G" { Properties { _Tint ("T", Color) = (1,0,0,1) }
    SubShader { Pass { Program "vp" { SubProgram "opengl " { "!!GLSL both halves" } } } } })";

// An identity matrix with the offset in its fourth column: Translation(1, 2, 3) puts 1, 2 and 3
// into rows 0 to 2 of column 3.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}

// About 300 device calls of every family the stream carries.
void RunScriptedFrame(GfxDevice& d, Pass& glslPass, PropertySheet* sheet, int frame)
{
    d.BeginFrame();
    d.SetViewport(0, 0, 640, 480);
    // The frame number is mixed into several values, here giving width 323 in frame 3, so that
    // commands replayed from the wrong frame show up in the comparison.
    d.SetScissorRect(8, 8, 320 + frame, 240);
    d.DisableScissor();
    Matrix4x4f projection;
    projection.SetIdentity();
    projection.Get(0, 0) = 1.5f + frame;
    d.SetProjectionMatrix(projection);
    d.SetViewMatrix(Translation(0, 0, -10.0f - frame).GetPtr());
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    d.SetAmbient(ambient);
    for (int l = 0; l < 4; ++l)
    {
        GfxVertexLight light = {};
        light.position[0] = float(l);
        light.position[3] = 1.0f;
        light.color[0] = 0.25f * float(l + 1);
        light.color[3] = 1.0f;
        light.range = 10.0f;
        d.SetLight(l, light);
    }
    d.DisableLights(4);
    GfxFogParams fog = {};
    fog.mode = 1;
    fog.color[1] = 0.5f;
    fog.start = 2.0f + frame;
    fog.end = 50.0f;
    fog.density = 0.25f;
    d.EnableFog(fog);
    d.SetFFLighting(true, false, ColorMaterialMode(0));
    d.SetNormalizationBackface(NormalizationMode(1), false);
    GfxBlendState blend;
    blend.srcBlend = kBlendSrcAlpha;
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    GfxDepthState depth;
    depth.depthWrite = false;
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    d.SetBlendState(d.CreateBlendState(blend), 0.5f);
    d.SetDepthState(d.CreateDepthState(depth));
    d.SetRasterState(d.CreateRasterState(raster));
    d.SetStencilState(d.CreateStencilState(stencil), 3);

    TextureBinding bindings[2];
    TextureCombinersHandle combiners = d.CreateTextureCombiners(2, bindings, sheet, true, false);
    d.SetTextureCombiners(combiners, sheet);
    // Deleted right after use, when a render thread may not have reached the creation yet. The
    // stream has to keep create, set and delete in this order.
    d.DeleteTextureCombiners(combiners);

    // A local array whose bytes change with the frame. It is gone when the function returns, so a
    // threaded client must have taken the bytes by then; 64 is 4 x 4 texels of 4 bytes.
    uint8_t pixels[64];
    for (int i = 0; i < 64; ++i)
        pixels[i] = uint8_t(i * 3 + frame);
    d.UploadTexture2D(TextureID(77), kTexDim2D, pixels, 64, 4, 4, 4, 1, 0, 0, TextureUsageMode(0), TextureColorSpace(0));
    d.SetTextureParams(TextureID(77), kTexDim2D, TextureFilterMode(1), TextureWrapMode(0), 1, false, TextureColorSpace(0));
    d.SetTextureName(TextureID(77), "frame texture");

    for (int object = 0; object < 20; ++object)
    {
        d.SetWorldMatrix(Translation(float(object), float(frame), 0.0f).GetPtr());
        const float color[4] = {0.05f * object, 0.5f, 1.0f, 1.0f};
        d.SetColor(color);
        const float white[4] = {1, 1, 1, 1};
        d.SetMaterial(color, white, white, color, float(object));
        d.SetTexture(kShaderFragment, 0, 0, TextureID(77), kTexDim2D, 0.0f);
        d.SetTextureTransform(0, kTexDim2D, TexGenMode(0), object % 2 == 0, Translation(0.1f * object, 0, 0).GetPtr());
        // The same sheet is overwritten for each of the 20 objects. Its values must be captured
        // when the pass is applied; a render thread reading the sheet later could see the tint of
        // a later object.
        sheet->SetVector(NameOf("_Tint"), 0.1f * object, 0.0f, float(frame), 1.0f);
        glslPass.ApplyPass(0, sheet, nullptr);
        d.ImmediateBegin(kPrimitiveQuads);
        // The low bit of v gives x and the next bit gives y, so the corners come as (0,0), (1,0),
        // (0,1) and (1,1), shifted in x by the object's number.
        for (int v = 0; v < 4; ++v)
        {
            d.ImmediateColor(1.0f, 0.1f * v, 0.0f, 1.0f);
            d.ImmediateTexCoordAll(float(v & 1), float(v >> 1), 0.0f);
            d.ImmediateVertex(float(object + (v & 1)), float(v >> 1), 0.0f);
        }
        d.ImmediateEnd();
    }
    d.DisableFog();
    d.SetWireframe(frame % 2 == 1);
    d.EndFrame();
    d.PresentFrame();
}

FastPropertyName NameOf(const char* text)
{
    FastPropertyName name;
    name.Init(text);
    return name;
}

// Empty when equal; else the first line where the two call lists part.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    for (size_t i = 0; i < a.size() || i < b.size(); ++i)
    {
        const std::string x = i < a.size() ? a[i] : "(end)";
        const std::string y = i < b.size() ? b[i] : "(end)";
        if (x != y)
            return "line " + std::to_string(i) + ": " + x + " | " + y + " (before: " + (i > 0 ? a[i - 1] : "") + ", " + (i > 1 ? a[i - 2] : "") + ")";
    }
    return std::string();
}

// The end is exclusive: a pointer just past the buffer does not count as inside.
bool Inside(const void* p, const char* start, size_t size)
{
    const char* c = static_cast<const char*>(p);
    return c >= start && c < start + size;
}
}

class ClientDeviceTest : public ThreadedDeviceTest
{
protected:
    // Plays the scripted frames in one mode and returns the calls the recording device received. A
    // shader that fails to parse gives an empty list.
    std::vector<std::string> RunFrames(int mode, int frames, size_t ringBytes = 0)
    {
        GfxDevice& device = UseMode(mode, ringBytes);
        ShaderPtr shader = Parse(kGlslShader);
        EXPECT_NE(nullptr, shader);
        if (!shader)
            return {};
        PropertySheet* sheet = shader->MakeProperties();
        for (int frame = 0; frame < frames; ++frame)
            RunScriptedFrame(device, FirstPass(*shader), sheet, frame);
        // The render thread may still be working through the stream, so the sheet may be released
        // and the calls read only after this wait.
        Finish();
        sheet->Release();
        // Copied before the shader is destroyed, so that calls caused by its destruction cannot
        // get into the list.
        std::vector<std::string> calls = Real().GetCalls();
        shader.reset();
        return calls;
    }
};

TEST_F(ClientDeviceTest, AScriptedFrameReachesTheDeviceAlikeInEveryMode)
{
    const std::vector<std::string> direct = RunFrames(0, 1);
    // Without this floor, a frame that recorded nothing in any of the modes would compare as equal
    // and pass.
    ASSERT_GT(direct.size(), 200u);
    EXPECT_EQ("", FirstDifference(direct, RunFrames(1, 1))) << "threaded";
    EXPECT_EQ("", FirstDifference(direct, RunFrames(2, 1))) << "non-threaded client";
}

TEST_F(ClientDeviceTest, ASmallRingWrapsWithoutLosingStep)
{
    // Ten frames write well over 64 KiB, so the ring wraps several times.
    const std::vector<std::string> direct = RunFrames(0, 10);
    EXPECT_EQ("", FirstDifference(direct, RunFrames(1, 10, 64 * 1024)));
}

TEST_F(ClientDeviceTest, BulkDataOfHalfTheRingTravelsInlineAndOneByteMoreIsStreamed)
{
    // Half of this ring is 32768 bytes, the largest size expected inline; 32769 is the first to be
    // streamed. The 200 KiB case is larger than the whole ring, so it cannot be in it at one time.
    UseMode(1, 64 * 1024);
    const char* ring = Client().GetCommandQueue()->GetBuffer();
    const size_t ringSize = Client().GetCommandQueue()->GetBufferSize();
    struct Case
    {
        int bytes;
        bool inlineExpected;
    } cases[] = {{32 * 1024, true}, {32 * 1024 + 1, false}, {200 * 1024, false}, {1, true}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> data(size_t(c.bytes));
        uint64_t sum = 0;
        for (int i = 0; i < c.bytes; ++i)
        {
            data[size_t(i)] = uint8_t(i * 7 + 1);
            // Weighting each byte by its position makes the sum notice bytes that arrive in the
            // wrong order. The first two bytes are 1 and 8 and add 1 x 1 + 8 x 2 = 17; swapped,
            // they would add 10.
            sum += uint64_t(data[size_t(i)]) * uint64_t(i + 1);
        }
        m_Device->UploadTexture2D(TextureID(5), kTexDim2D, data.data(), c.bytes, 1, 1, 4, 1, 0, 0, TextureUsageMode(0), TextureColorSpace(0));
        Finish();
        EXPECT_EQ(sum, Real().lastUploadSum) << c.bytes;
        // The way the data travelled is judged by the address the device was given: inside the
        // ring means inline, elsewhere means streamed.
        EXPECT_EQ(c.inlineExpected, Inside(Real().lastUploadData, ring, ringSize)) << c.bytes;
    }
}

TEST_F(ClientDeviceTest, TheMirrorAnswersAtOnce)
{
    // Both client modes must answer from their own state. The scissor and matrix checks make no
    // Finish call, so they do not depend on the worker having caught up.
    for (int mode : {1, 2})
    {
        GfxDevice& d = UseMode(mode);
        EXPECT_FALSE(d.IsScissorEnabled()) << "unset at the start";
        d.SetScissorRect(1, 2, 3, 4);
        EXPECT_TRUE(d.IsScissorEnabled());
        d.DisableScissor();
        EXPECT_FALSE(d.IsScissorEnabled());

        const Matrix4x4f view = Translation(0, 0, -5);
        // This world matrix is set only to be discarded: if setting the view did not reset it, the
        // first comparison would contain its offset of 3.
        d.SetWorldMatrix(Translation(3, 0, 0).GetPtr());
        d.SetViewMatrix(view.GetPtr());
        float out[16];
        d.GetMatrix(out);
        EXPECT_EQ(0, std::memcmp(out, view.GetPtr(), sizeof(out))) << "the view resets the world";
        const Matrix4x4f world = Translation(1, 2, 3);
        d.SetWorldMatrix(world.GetPtr());
        Matrix4x4f expected;
        // View times world: offsets (0, 0, -5) and (1, 2, 3) combine to (1, 2, -2). The comparison
        // is bitwise, so the mirror has to give exactly the result of this multiplication.
        MultiplyMatrices4x4(&view, &world, &expected);
        d.GetMatrix(out);
        EXPECT_EQ(0, std::memcmp(out, expected.GetPtr(), sizeof(out)));

        GfxBlendState a, b;
        b.srcBlend = kBlendSrcAlpha;
        DeviceBlendState* first = d.CreateBlendState(a);
        EXPECT_EQ(first, d.CreateBlendState(a)) << "one record per description";
        EXPECT_NE(first, d.CreateBlendState(b));
        // The creations reach the device through the client, so its count is read after a Finish.
        // Three requests with two different descriptions must leave two states.
        Finish();
        EXPECT_EQ(2u, Real().GetBlendStateCount()) << "one create per description";
    }
}

TEST_F(ClientDeviceTest, NestedOwnershipMovesTheDeviceOnce)
{
    GfxDevice& d = UseMode(1);
    // Lets the render thread finish its earlier work first, so that the counts below are a steady
    // baseline.
    Finish();
    const int renderReleases = Real().releases;
    const int acquires = Real().acquires;
    d.AcquireThreadOwnership();
    d.AcquireThreadOwnership();
    EXPECT_EQ(renderReleases + 1, Real().releases) << "one hand-over to the main thread";
    EXPECT_EQ(acquires + 1, Real().acquires);
    Real().ClearCalls();
    d.SetViewport(1, 2, 3, 4);
    // There is no Finish before this check: while this thread owns the device, the call must have
    // reached it by the time SetViewport returns.
    EXPECT_EQ(std::vector<std::string>{"SetViewport 1 2 3 4"}, Real().GetCalls()) << "direct while owned";
    d.ReleaseThreadOwnership();
    EXPECT_EQ(renderReleases + 1, Real().releases) << "the inner release keeps the device";
    d.ReleaseThreadOwnership();
    EXPECT_EQ(renderReleases + 2, Real().releases);
    // Also checked without a Finish, so the outer release must not return before the render thread
    // has taken the device.
    EXPECT_EQ(acquires + 2, Real().acquires) << "the render thread took it back";
    d.SetViewport(5, 6, 7, 8);
    Finish();
    // The list was not cleared after the direct call, so entry 0 is still the first viewport and
    // this one is entry 1.
    EXPECT_EQ("SetViewport 5 6 7 8", Real().GetCalls()[1]);
}

TEST_F(ClientDeviceTest, ThreadedOperationsRunDirectlyWhileTheMainThreadOwnsTheDevice)
{
    GfxDevice& d = UseMode(1);
    d.AcquireThreadOwnership();
    // A fence in the stream would run beside the main thread's direct calls.
    EXPECT_EQ(0u, d.InsertCPUFence());
    // Written straight into the device's own statistics, which this thread may do because it owns
    // the device here.
    Real().GetFrameStats().GetDrawStats().calls = 7;
    d.SynchronizeStats();
    EXPECT_EQ(7, d.GetFrameStats().GetDrawStats().calls) << "read from the device, not a frame late";
    d.ReleaseThreadOwnership();
    // The first fence from the stream is number 1, so the refused request above, which returned 0,
    // must not have used up a number.
    EXPECT_EQ(1u, d.InsertCPUFence());
    // The completed count is read only after this wait; before it, the render thread might not
    // have reached the fence.
    d.WaitOnCPUFence(1);
    EXPECT_EQ(1u, Client().GetGfxDeviceWorker()->GetCompletedFences());
}

TEST_F(ClientDeviceTest, LightIndicesOutsideTheTableChangeNothing)
{
    for (int mode : {1, 2})
    {
        GfxDevice& d = UseMode(mode);
        GfxVertexLight light = {};
        light.color[0] = 1.0f;
        light.color[3] = 1.0f;
        // Fills the eight slots with red 1, so that a stray write or a wrongly disabled light
        // would show as a changed value below.
        for (int i = 0; i < 8; ++i)
            d.SetLight(i, light);
        Finish();
        Real().ClearCalls();
        // The indices -1 and 8 lie just outside the valid range of 0 to 7, one on each side.
        d.DisableLights(-1);
        d.SetLight(-1, light);
        d.SetLight(8, light);
        d.DisableLights(8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(1.0f, d.GetBuiltinParamValues().GetVectorParam(kShaderVecLight0Diffuse + i).x) << "light " << i;
        Finish();
        // The out-of-range DisableLights calls are still passed on to the device, while the
        // out-of-range SetLight calls are dropped by the client. The last entry comes from Finish
        // itself.
        const std::vector<std::string> expected = {"DisableLights -1", "DisableLights 8", "FinishRendering"};
        EXPECT_EQ(expected, Real().GetCalls()) << mode;
    }
}

TEST_F(ClientDeviceTest, CombinersTheDeviceRefusesAreRefusedByTheDirectClient)
{
    GfxDevice& d = UseMode(2);
    Tessaline::TextureBinding stage = {};
    // The refusal has to travel back from the device as an invalid handle. The same request is
    // then repeated with the refusal off, to show that the arguments were not the cause.
    Real().refuseCombiners = true;
    EXPECT_FALSE(d.CreateTextureCombiners(1, &stage, nullptr, false, false).IsValid());
    Real().refuseCombiners = false;
    TextureCombinersHandle handle = d.CreateTextureCombiners(1, &stage, nullptr, false, false);
    EXPECT_TRUE(handle.IsValid());
    d.DeleteTextureCombiners(handle);
}

TEST_F(ClientDeviceTest, CreationPicksTheModeFromTheFlags)
{
    // Earlier log lines would otherwise satisfy the Contains checks or break the one that expects
    // no message.
    console.Clear();
    GfxDevice& direct = UseMode(0);
    // In direct mode there is no client in between: the device handed out is the recording device
    // itself.
    EXPECT_EQ(&direct, static_cast<GfxDevice*>(&Real()));
    EXPECT_FALSE(console.Contains("creating device client"));
    UseMode(1);
    EXPECT_TRUE(console.Contains("GfxDevice: creating device client; threaded=1"));
    EXPECT_EQ(kGfxThreadingModeThreaded, GetGfxThreadingMode());
    // No ring size was given to UseMode, so the queue must have the default one.
    EXPECT_EQ(size_t(kGfxClientDefaultBufferSize), Client().GetCommandQueue()->GetBufferSize());
    UseMode(2);
    EXPECT_TRUE(console.Contains("GfxDevice: creating device client; threaded=0"));
    EXPECT_EQ(kGfxThreadingModeNonThreaded, GetGfxThreadingMode());
}

// Nothing in the process would read the stream of a client without a local
// worker, or of a threaded one without a render thread: every reply would
// wait for good. Such a client is refused with an error, at once.
TEST_F(ClientDeviceTest, AClientWhoseStreamNobodyReadsIsRefused)
{
    // The attempts below must start without a device, as the mode is expected to be direct again
    // after each refusal.
    DestroyDevice();
    // The value 17 is refused although 16 alone is accepted at the end of the test; the threaded
    // bit makes the difference.
    for (unsigned flags : {8u, 9u, 17u})
    {
        SCOPED_TRACE(flags);
        LogMessageCapture logged;
        std::atomic<bool> done{false};
        GfxDevice* device = nullptr;
        // Creation runs on a thread of its own so that a creation which never returns fails the
        // test instead of hanging the whole run.
        std::thread creator([&] {
            device = CreateClientGfxDevice(kGfxRendererOpenGL, flags);
            done = true;
        });
        // Polls for up to 500 x 10 ms, about five seconds, and leaves the loop early once the
        // creation is done.
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done)
        {
            // Joining would wait for good here, and destroying a std::thread that is still
            // joinable ends the process, so it is detached before the test gives up.
            creator.detach();
            FAIL() << "the creation waits for a reply nobody gives";
        }
        creator.join();
        EXPECT_EQ(nullptr, device);
        EXPECT_EQ(kGfxThreadingModeDirect, GetGfxThreadingMode());
        // The capture is new for each flag value, so this demands exactly one message per attempt
        // and not merely that the text appears.
        EXPECT_EQ(std::vector<std::string>{"GfxDevice: a client device whose commands no thread of this process reads cannot be created"},
                  logged.Messages());
    }
    // Without the threaded bit the worker runs on this thread anyway.
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, 16u);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(kGfxThreadingModeNonThreaded, GetGfxThreadingMode());
    // Installed as the current device so that DestroyGfxDevice takes down this one.
    SetGfxDevice(device);
    DestroyGfxDevice();
}
