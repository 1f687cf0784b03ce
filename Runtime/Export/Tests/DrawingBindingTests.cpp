// Script calls of property blocks, direct drawing, GL immediate mode and
// static batching on the recording device: what reaches the device, what is
// logged or raised, and what the native records hold.
#include "Runtime/Export/Tests/DrawingBindingTestSupport.h"

#include "External/tessaline/Library/PropertySheet.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Runs script calls against the inherited recording device, whose list of calls shows what reached
// it. Most tests clear that list just before the call they examine, so that set-up work is not
// counted.
class ScriptDrawing : public DrawingBindingTest
{
protected:
    Texture2D& NewTexture()
    {
        Texture2D* texture = Make<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        // Registered under its device handle once uploaded.
        texture->Apply(false, false);
        return *texture;
    }
    // The reference points at the native record behind the managed block. It goes stale when the
    // block is disposed or initialised again, so it has to be fetched anew after such a call.
    static MaterialPropertyBlock& BlockOf(MonoObject* block) { return *static_cast<MaterialPropertyBlock*>(PointerFieldOf(block)); }
    // Names are compared by their index in the name table, not as text. Counting instead of
    // finding is what tells an appended duplicate from a replaced entry.
    static int EntriesNamed(const MaterialPropertyBlock& block, const char* name)
    {
        int count = 0;
        for (const MaterialPropertyBlock::Property& property : block.GetProperties())
            count += property.nameIndex == Name(name).index;
        return count;
    }
    // Compares bits without a tolerance, so matrices must be restored or computed in exactly the
    // same way; 0 and -0 would count as different.
    static bool Same(const Matrix4x4f& a, const Matrix4x4f& b) { return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0; }
    // Counts the messages that contain the text, so a message holding it twice still counts once.
    int Logged(const LogMessageCapture& log, const std::string& text)
    {
        int count = 0;
        for (const std::string& message : log.Messages())
            count += message.find(text) != std::string::npos;
        return count;
    }
};
} // namespace

// ---- Property blocks

TEST_F(ScriptDrawing, AddingAppendsWhileSettingReplaces)
{
    // Both names are written twice. Adding keeps two "_Added" entries and the lookup stops at the
    // first, giving 1, while setting overwrites the single "_Set" entry, which ends at its last
    // value, 4.
    const MaterialPropertyBlock& block = BlockOf(CallProbe("AddTwiceSetTwice", {}));
    EXPECT_EQ(2, EntriesNamed(block, "_Added"));
    EXPECT_EQ(1, EntriesNamed(block, "_Set"));
    EXPECT_EQ(4.0f, *block.FindFloat(Name("_Set").index));
    EXPECT_EQ(1.0f, *block.FindFloat(Name("_Added").index)) << "the first entry answers";
}

// As Material.SetColor: a colour that is not finite would blend to NaN in
// every pixel drawn with it. Refused, the block and the globals unchanged.
TEST_F(ScriptDrawing, ColoursThatAreNotFiniteAreRefusedAndTheBlockKept)
{
    const float nan = std::nanf(""), inf = INFINITY;
    const std::string message = ": the value must be finite (not NaN or infinite)";
    // Three refusals, one for each entry point, followed by the colour that the block still holds,
    // 1,2,3,4, which is none of the values tried here.
    const std::string refused = "System.ArgumentException: MaterialPropertyBlock.SetColor" + message +
                                "|System.ArgumentException: MaterialPropertyBlock.AddColor" + message +
                                "|System.ArgumentException: Shader.SetGlobalColor" + message + "|1,2,3,4";
    // Each refused row puts the bad value into a different component: NaN in red, infinity in
    // green and negative infinity in blue. The last row shows that finite values pass through the
    // same three calls.
    const struct
    {
        ColorRGBAf colour;
        std::string outcome;
    } rows[] = {
        {ColorRGBAf(nan, 1, 1, 1), refused},
        {ColorRGBAf(1, inf, 1, 1), refused},
        {ColorRGBAf(1, 1, 1, -inf), refused},
        {ColorRGBAf(0.5f, 0.25f, 1, 1), "ok|ok|ok|0.5,0.25,1,1"},
    };
    for (const auto& row : rows)
    {
        // The probe takes the address of each component, and the row is const, so the colour is
        // copied first.
        ColorRGBAf c = row.colour;
        EXPECT_EQ(row.outcome, CallProbeText("BlockColour", {&c.r, &c.g, &c.b, &c.a})) << c.r << " " << c.g << " " << c.a;
    }
    const Vector4f* global = Tessaline::g_GlobalProperties->GetVector(Name("_GlobalBlockColour"));
    ASSERT_NE(nullptr, global);
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 1, 1), *global) << "only the finite colour reached the globals";
}

TEST_F(ScriptDrawing, GettersGiveTheirDefaultsUntilSetAndAgainAfterClear)
{
    Texture2D& texture = NewTexture();
    // The three states are separated by "~": untouched, set, and cleared. The first and last parts
    // are the same text, so Clear has to bring back every default and not just empty some of the
    // values.
    EXPECT_EQ("0|0,0,0,0|True|null~2.5|1,2,3,4|False|texture~0|0,0,0,0|True|null",
              CallProbeText("BlockGettersSetAndCleared", {WrapperOf(&texture)}));
}

TEST_F(ScriptDrawing, ATextureDestroyedAfterBeingSetReadsNull)
{
    Texture2D& texture = NewTexture();
    // The texture needs a valid device ID from the start; otherwise the block could read null for
    // that reason and the test would prove nothing about destruction.
    ASSERT_TRUE(texture.GetTextureID().IsValid());
    MonoObject* block = CallProbe("BlockWithTexture", {WrapperOf(&texture)});
    EXPECT_FALSE(CallProbeBool("BlockTextureIsNull", {block}));
    DestroySingleObject(&texture);
    // The same block answered false just above, so the change comes from destroying the texture
    // alone.
    EXPECT_TRUE(CallProbeBool("BlockTextureIsNull", {block}));
}

TEST_F(ScriptDrawing, ABlockDisposedTwiceFreesOnceAndLaterCallsRaiseGetRef)
{
    LogMessageCapture log;
    // The first dispose on another thread, as the finaliser's; then every
    // call that needs the block raises, except SetTexture(null), which only logs.
    EXPECT_EQ("ok|ok|System.NullReferenceException: GetRef|System.NullReferenceException: GetRef|ok|System.NullReferenceException: GetRef",
              CallProbeText("BlockDisposedTwiceThenUsed", {}));
    // This message belongs to the fifth outcome, the one "ok" after the two disposals: the null
    // texture is turned down before the missing record matters.
    EXPECT_EQ(1, Logged(log, "Invalid argument for SetTexture()"));
}

TEST_F(ScriptDrawing, ABlockMadeAgainStartsEmptyAndFreesTheRecordItReplaces)
{
    EXPECT_EQ("0", CallProbeText("BlockInitAgain", {}));
    MonoObject* block = CallProbe("AddTwiceSetTwice", {});
    // The baseline is taken once the block already has its record, so that first allocation is not
    // counted.
    const int before = GetMemoryManager().GetAllocCount(kMemNewDelete);
    // Fifty rounds without a release would leave about fifty allocations behind, far over the
    // limit of 10, which still leaves room for a few unrelated ones.
    for (int i = 0; i < 50; ++i)
        CallProbe("BlockReInit", {block});
    // Each round makes one record; without the release they would pile up.
    EXPECT_LT(GetMemoryManager().GetAllocCount(kMemNewDelete) - before, 10);
    // The block is looked up again because the loop has replaced its native record.
    EXPECT_TRUE(BlockOf(block).IsEmpty());
}

TEST_F(ScriptDrawing, NullTexturesAreLoggedAndLeaveTheBlockUnchanged)
{
    LogMessageCapture log;
    EXPECT_EQ("ok|ok|True", CallProbeText("BlockNullTextures", {}));
    EXPECT_EQ(1, Logged(log, "Invalid argument for SetTexture()"));
    EXPECT_EQ(1, Logged(log, "Invalid argument for AddTexture()"));
}

TEST_F(ScriptDrawing, BlockSettersRefuseOtherThreads)
{
    LogMessageCapture log;
    const std::string outcome = CallProbeText("BlockOnOtherThread", {});
    // A position of 0 means that the outcome begins with this text; whatever follows it is left
    // open.
    EXPECT_EQ(0u, outcome.find("System.ArgumentException: SetFloat can only be called from the main thread.")) << outcome;
}

// ---- Drawing at once

TEST_F(ScriptDrawing, WithoutAPassEveryImmediateDrawLogsAndRaisesNothing)
{
    MonoObject* mesh = CallProbe("LowerLeftTriangle", {});
    // This wrapper outlives its mesh, as the renderer's wrapper below outlives its component. The
    // missing pass is noticed before the missing object, so these calls log instead of raising.
    MonoObject* gone = CallProbe("LowerLeftTriangle", {});
    DestroySingleObject(NativeOf(gone));
    Tovix::GameObject& go = NewGameObject("Renderer");
    MeshRenderer* renderer = static_cast<MeshRenderer*>(Object::Produce(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    renderer->Reset();
    go.AddComponentInternal(renderer);
    renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
    MonoObject* rendererWrapper = WrapperOf(renderer);
    DestroyHierarchy(go);

    LogMessageCapture log;
    device.ClearCalls();
    EXPECT_EQ("ok|ok|ok|ok", CallProbeText("DrawsWithoutPass", {mesh, gone, rendererWrapper}));
    // Of the four draws in the probe, three go through DrawMesh and one through Render, which has
    // a message of its own.
    EXPECT_EQ(3, Logged(log, "DrawMesh requires material.SetPass before!"));
    EXPECT_EQ(1, Logged(log, "Render requires material.SetPass before!"));
    EXPECT_EQ(0, device.CountCalls("DrawBuffers"));

    // A pass whose shader is gone counts as none.
    Tovix::Material* material = ColorMaterial("(1,0,0,1)");
    int pass = 0;
    CallProbeText("SetPassOutcome", {WrapperOf(material), &pass});
    // Confirms that the pass was really set, so that the next refusals come from the destroyed
    // shader and not from a pass that never took hold.
    ASSERT_NE(0, s_ScriptingCurrentShader);
    DestroySingleObject(material->GetShader());
    EXPECT_EQ("ok|ok|ok|ok", CallProbeText("DrawsWithoutPass", {mesh, gone, rendererWrapper}));
    // The same log is still capturing, so the count goes from 3 to 3 + 3 = 6.
    EXPECT_EQ(6, Logged(log, "DrawMesh requires material.SetPass before!"));
}

// With a valid pass the draw gets as far as the mesh, and a missing one raises, in contrast to the
// test above where the lack of a pass ends the call first.
TEST_F(ScriptDrawing, WithAPassAMissingMeshRaises)
{
    EXPECT_EQ(0u, CallProbeText("DrawMissingMeshWithPass", {WrapperOf(ColorMaterial("(1,0,0,1)"))}).find("System.NullReferenceException"));
}

// ---- Targets, blits, textures and queued meshes

TEST_F(ScriptDrawing, RenderTargetBuffersAreCheckedBeforeAnythingChanges)
{
    // Support for render textures is declared by hand, so that making one here does not hang on
    // what the recording device reports.
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.supportsRenderTextureFormat[0] = true;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    RenderTexture* rt = Make<RenderTexture>();
    rt->SetWidth(8);
    rt->SetHeight(8);
    rt->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const int id = rt->GetInstanceID();
    // Colour and depth are given as the instance ID of their texture, with 0 for the screen. The
    // field activeAfter uses the same numbering for the active target once the call is over.
    struct Case
    {
        int count, color, depth;
        const char* logged; // null: accepted
        int activeAfter;
    };
    // In the row {1, id, 0} the colour comes from the texture and the depth from the screen; the
    // mix is refused and the texture stays active. Only the last row, with both from the screen,
    // is accepted and ends at 0.
    const Case cases[] = {
        {5, id, id, "Invalid color buffer count for SetRenderTarget", id},
        {0, id, id, "Invalid color buffer count for SetRenderTarget", id},
        {-1, id, id, "Invalid color buffer count for SetRenderTarget", id},
        {1, id, 0, "You're trying to set depth buffer from the screen.", id},
        {1, 0, id, "You're trying to set color buffer from the screen.", id},
        {1, 0, 0, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        // Every case starts with the texture active, so a refusal shows as its ID left in place
        // and an accepted switch to the screen shows as 0.
        CallProbe("SetTarget", {WrapperOf(rt)});
        ASSERT_EQ(rt, RenderTexture::GetActive());
        LogMessageCapture log;
        int count = c.count, color = c.color, depth = c.depth;
        EXPECT_EQ(std::to_string(c.activeAfter), CallProbeText("SetTargetBuffers", {&count, &color, &depth})) << c.count;
        // The total is checked besides the text, so a second, unexpected message fails the case
        // too.
        EXPECT_EQ(c.logged ? 1 : 0, int(log.Count())) << c.count << " " << c.color << " " << c.depth;
        if (c.logged != nullptr)
        {
            EXPECT_EQ(1, Logged(log, c.logged));
        }
    }
    // One buffer each way: the mixes are refused, both of the screen select it.
    CallProbe("SetTarget", {WrapperOf(rt)});
    {
        LogMessageCapture log;
        int color = id, depth = 0;
        EXPECT_EQ(std::to_string(id) + ",surface", CallProbeText("SetTargetBuffer", {&color, &depth}));
        EXPECT_EQ(1, Logged(log, "You're trying to set depth buffer from the screen."));
    }
    int screen = 0;
    EXPECT_EQ("0,null", CallProbeText("SetTargetBuffer", {&screen, &screen}));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());

    // A face beyond a cube map's six sets the texture as a whole.
    for (int face : {6, -2, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
    {
        CallProbe("SetTargetFace", {WrapperOf(rt), &face});
        EXPECT_EQ(rt, RenderTexture::GetActive()) << face;
        // Back to the screen, so that the next face cannot pass on the target left by this one.
        RenderTexture::SetActive(nullptr);
    }

    // Buffers kept across a Release name freed surfaces: refused, nothing changes.
    RenderTexture* other = Make<RenderTexture>();
    other->SetWidth(16);
    other->SetHeight(16);
    other->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    {
        LogMessageCapture log;
        const std::string otherID = std::to_string(other->GetInstanceID());
        // Two attempts are refused and logged, and the other texture is reported as active after
        // both.
        EXPECT_EQ(otherID + "," + otherID, CallProbeText("SetReleasedBuffers", {WrapperOf(rt), WrapperOf(other)}));
        EXPECT_EQ(2, Logged(log, "the buffer is no longer a surface of its RenderTexture"));
    }
    {
        RenderTexture* gone = Make<RenderTexture>();
        gone->SetWidth(16);
        gone->SetHeight(16);
        gone->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        CallProbe("SetTarget", {WrapperOf(other)});
        LogMessageCapture log;
        // One buffer of a destroyed texture is enough to refuse the whole set, even though the
        // first buffer belongs to a live one.
        EXPECT_EQ(std::to_string(other->GetInstanceID()), CallProbeText("SetDestroyedSecondBuffer", {WrapperOf(other), WrapperOf(gone)}));
        EXPECT_EQ(1, Logged(log, "the buffer is no longer a surface of its RenderTexture"));
    }
    RenderTexture::SetActive(nullptr);
}

TEST_F(ScriptDrawing, BlitsWithoutMaterialOrOffsetsAreRefusedAndDrawNothing)
{
    Texture2D& source = NewTexture();
    Tovix::Material* material = ColorMaterial("(1,1,1,1)");
    // The offsets are tried both as null and as an empty array, and either has to end in the same
    // message.
    for (bool emptyOffsets : {false, true})
    {
        LogMessageCapture log;
        device.ClearCalls();
        EXPECT_EQ("ok|ok", CallProbeText("Blits", {WrapperOf(&source), WrapperOf(material), &emptyOffsets}));
        EXPECT_EQ(1, Logged(log, "Graphics.Blit: material is null"));
        EXPECT_EQ(1, Logged(log, "Graphics.BlitMultiTap: the offsets array is null or empty")) << emptyOffsets;
        EXPECT_EQ(0, device.CountCalls("ImmediateBegin"));
        // The target is untouched as well, so the refusal comes before the destination would be
        // bound.
        EXPECT_EQ(0, device.CountCalls("SetRenderTargets"));
    }
    LogMessageCapture log;
    EXPECT_EQ("ok", CallProbeText("BlitMultiTapNullMaterial", {WrapperOf(&source)}));
    EXPECT_EQ(1, Logged(log, "Graphics.BlitMultiTap: material is null"));
}

TEST_F(ScriptDrawing, ATextureGivenAsMaterialDrawsAsIfNoMaterialWasGiven)
{
    Texture2D& texture = NewTexture();
    // A material reference that names the texture: resolved with the class test.
    MonoObject* fake = scripting_object_new(ClassIDToScriptingClassChecked(ClassID(Material)));
    Scripting::SetInstanceIDOnScriptingWrapper(fake, texture.GetInstanceID());
    // Returns the complete list of device calls for one draw. Comparing whole lists catches a
    // difference in state or order that a count of draws would miss.
    auto callsOf = [&](MonoObject* material) {
        device.ClearCalls();
        CallProbe("DrawTexture", {WrapperOf(&texture), material});
        return device.GetCalls();
    };
    const std::vector<std::string> withoutMaterial = callsOf(nullptr);
    EXPECT_EQ(withoutMaterial, callsOf(fake));
    // Guards the comparison above: if the material had no influence on the recorded calls, the two
    // equal lists would mean nothing.
    EXPECT_NE(withoutMaterial, callsOf(WrapperOf(ColorMaterial("(0,1,0,1)")))) << "a real material draws with its own pass";
}

TEST_F(ScriptDrawing, AQueuedMeshKeepsACopyOfTheBlockAsItWasAtTheCall)
{
    IntermediateRenderers& queued = Tovix::GetScene().GetIntermediateRenderers();
    // The scene's queue is shared between tests, so it is emptied first and again below, before
    // the mesh and the material it refers to are destroyed.
    queued.Clear(0);
    Tovix::Material* material = ColorMaterial("(1,1,1,1)");
    MonoObject* mesh = CallProbe("LowerLeftTriangle", {});
    // The probe hands back its block after changing it: "_Queued" was 1 when the mesh was queued
    // and is 2 afterwards. The renderer must still see 1 while the script's block holds 2.
    MonoObject* block = CallProbe("QueueMeshWithBlock", {mesh, WrapperOf(material), nullptr});
    ASSERT_EQ(1u, queued.GetRendererCount());
    // The reference points into the queue and is valid until the queue is cleared.
    const BaseRenderer& renderer = *queued.GetSceneNodes()[0].renderer;
    EXPECT_EQ(5, renderer.GetLayer());
    EXPECT_EQ(material, static_cast<Tovix::Material*>(renderer.GetMaterial(0)));
    ASSERT_NE(nullptr, renderer.GetCustomProperties());
    EXPECT_EQ(1.0f, *renderer.GetCustomProperties()->FindFloat(Name("_Queued").index));
    EXPECT_EQ(2.0f, *BlockOf(block).FindFloat(Name("_Queued").index));
    queued.Clear(0);

    // Given a camera, the draw waits in that camera's list only.
    Camera& camera = NewCamera();
    CallProbe("QueueMeshWithBlock", {mesh, WrapperOf(material), WrapperOf(&camera)});
    EXPECT_EQ(0u, queued.GetRendererCount());
    EXPECT_EQ(1u, camera.GetIntermediateRenderers().GetRendererCount());
    DestroyHierarchy(camera.GetGameObject());
}

TEST_F(ScriptDrawing, ARandomWriteBufferWithoutItsRecordRaisesGetRef)
{
    EXPECT_EQ("System.NullReferenceException: GetRef", CallProbeText("RandomWriteTargets", {}));
}

// ---- GL immediate mode and matrices

TEST_F(ScriptDrawing, BeginTakesTheFourGLModesAndRaisesForAnyOther)
{
    struct Case
    {
        int mode;
        int primitive; // -1: refused
    };
    // The refused values lie between the accepted ones as well as around them: 2 falls between 1
    // and 4, and 6 between 5 and 7. A plain range test from 1 to 7 would therefore fail here.
    const Case cases[] = {{1, kPrimitiveLines},      {4, kPrimitiveTriangles}, {5, kPrimitiveTriangleStrip}, {7, kPrimitiveQuads},
                          {2, -1},                   {0, -1},                  {3, -1},                      {6, -1},
                          {-1, -1},                  {8, -1}};
    for (const Case& c : cases)
    {
        device.ClearCalls();
        int mode = c.mode;
        const std::string outcome = CallProbeText("BeginModes", {&mode});
        if (c.primitive < 0)
        {
            // The exception leaves Begin before End runs.
            EXPECT_EQ("TovixEngine.TovixException: Invalid mode for GL.Begin", outcome) << c.mode;
            EXPECT_EQ(0, device.CountCalls("ImmediateBegin")) << c.mode;
        }
        else
        {
            EXPECT_EQ("ok", outcome);
            EXPECT_EQ(1, device.CountCalls(("ImmediateBegin " + std::to_string(c.primitive)).c_str())) << c.mode;
        }
    }
}

TEST_F(ScriptDrawing, AnImmediateTriangleReachesTheDeviceAsATriangleListOfThreeVertices)
{
    device.ClearCalls();
    EXPECT_EQ("True", CallProbeText("DrawImmediateTriangle", {WrapperOf(ColorMaterial("(1,0,0,1)"))}));
    std::vector<std::string> immediate;
    // Setting the pass also leaves calls in the list, so only those whose text begins with
    // "Immediate" are kept, in their order.
    for (const std::string& call : device.GetCalls())
        if (call.rfind("Immediate", 0) == 0)
            immediate.push_back(call);
    // ImmediateEnd reports the number of vertices sent since the begin, 3 here and 1 in the second
    // list.
    EXPECT_EQ((std::vector<std::string>{"ImmediateBegin 0", "ImmediateVertex 0 0 0", "ImmediateVertex 1 0 0", "ImmediateVertex 0 1 0",
                                        "ImmediateEnd 3"}),
              immediate);

    device.ClearCalls();
    CallProbe("ImmediateCalls", {});
    immediate.clear();
    for (const std::string& call : device.GetCalls())
        if (call.rfind("Immediate", 0) == 0)
            immediate.push_back(call);
    // Texture coordinates given with two components arrive with a third of 0, as in "4 5 0" and "9
    // 10 0". The calls named All carry no unit number, while the others begin with theirs, 1 or 2.
    const std::vector<std::string> expected{"ImmediateBegin 2",           "ImmediateColor 1 0.5 0 1",    "ImmediateTexCoordAll 1 2 3",
                                            "ImmediateTexCoordAll 4 5 0", "ImmediateTexCoord 1 6 7 8",   "ImmediateTexCoord 2 9 10 0",
                                            "ImmediateVertex 1 2 3",      "ImmediateEnd 1"};
    EXPECT_EQ(expected, immediate);
}

TEST_F(ScriptDrawing, PushLoadIdentityPopRestoresAllThreeMatrices)
{
    // Three different translations, so that matrices restored into each other's place would be
    // noticed.
    Matrix4x4f view, world, projection;
    view.SetTranslate(Vector3f(1, 2, 3));
    world.SetTranslate(Vector3f(4, 5, 6));
    projection.SetTranslate(Vector3f(7, 8, 9));
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
    device.SetProjectionMatrix(projection);
    CallProbe("PushIdentityPop", {});
    EXPECT_TRUE(Same(view, device.GetViewMatrix()));
    EXPECT_TRUE(Same(world, device.GetWorldMatrix()));
    EXPECT_TRUE(Same(projection, device.GetProjectionMatrix()));

    // The state reset keeps them too.
    CallProbe("InvalidateState", {});
    EXPECT_TRUE(Same(view, device.GetViewMatrix()));
    EXPECT_TRUE(Same(projection, device.GetProjectionMatrix()));
}

TEST_F(ScriptDrawing, TheSixteenthPushAndTheSixteenthPopLogOncePerStack)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 0, 0));
    device.SetViewMatrix(view.GetPtr());
    LogMessageCapture log;
    // Fifteen is the depth that fits. View, world and projection have a stack each, so one push
    // too many logs three times, and so does one pop too many.
    int fifteen = 15, one = 1;
    CallProbe("Push", {&fifteen});
    EXPECT_EQ(0u, log.Count());
    CallProbe("Push", {&one});
    EXPECT_EQ(3, Logged(log, "Matrix stack full depth reached"));
    CallProbe("Pop", {&fifteen});
    // Still three messages, so the fifteen pops found fifteen entries and the refused push had
    // added none.
    EXPECT_EQ(3u, log.Count());
    EXPECT_TRUE(Same(view, device.GetViewMatrix())) << "the first push's matrices come back";
    CallProbe("Pop", {&one});
    EXPECT_EQ(3, Logged(log, "Matrix stack empty"));
    // Balanced again: fifteen more pushes fit.
    CallProbe("Push", {&fifteen});
    CallProbe("Pop", {&fifteen});
    // Three messages from the full stacks and three from the empty ones make 6; a failed pop that
    // had moved the depth below zero or a failed push that had counted would show up here.
    EXPECT_EQ(6u, log.Count());
}

TEST_F(ScriptDrawing, ClearFlagsFollowTheDepthAndColourSwitches)
{
    struct Case
    {
        bool depth, color;
        unsigned flags;
    };
    // Colour contributes 1 and depth contributes 6, so both together give 7. With both switches
    // off the call still reaches the device, with flags 0.
    const Case cases[] = {{true, false, 6}, {false, true, 1}, {true, true, 7}, {false, false, 0}};
    for (const Case& c : cases)
    {
        device.ClearCalls();
        bool depth = c.depth, color = c.color;
        CallProbe("Clear", {&depth, &color});
        // The text also fixes the colour, depth and stencil values that follow the flags. The
        // failure message tests for an empty list first, since front() on one is undefined.
        EXPECT_EQ(1, device.CountCalls(("Clear " + std::to_string(c.flags) + " 0.25 0.5 0.75 1 0.5 0").c_str()))
            << c.depth << c.color << ": " << (device.GetCalls().empty() ? "" : device.GetCalls().front());
    }
}

TEST_F(ScriptDrawing, GPUProjectionIsUnchangedOnADeviceWithGLConventions)
{
    // The expectation below holds only for this convention, so a recording device that reported
    // another one would stop the test here.
    ASSERT_TRUE(device.UsesOpenGLTextureCoords());
    Matrix4x4f projection;
    // An ordinary perspective projection, with depth terms and unequal x and y scales, would show
    // a flip or a change of depth range, which an identity matrix might partly hide.
    projection.SetPerspective(60, 1.5f, 0.3f, 100);
    for (bool intoTexture : {false, true})
        EXPECT_TRUE(Same(projection, CallProbeResult<Matrix4x4f>("GPUProjection", {&projection, &intoTexture}))) << intoTexture;
}

TEST_F(ScriptDrawing, PixelMatrixArgumentsSpanTheirRectangleAndWithoutACameraNothingIsLoaded)
{
    // This recognisable translation shows whether the projection was written at all, since a pixel
    // matrix would replace it.
    Matrix4x4f before;
    before.SetTranslate(Vector3f(1, 1, 1));
    device.SetProjectionMatrix(before);
    LogMessageCapture log;
    EXPECT_EQ("ok|ok|ok|ok|ok|ok", CallProbeText("PassOnNulls", {}));
    EXPECT_TRUE(Same(before, device.GetProjectionMatrix())) << "no current camera: no pixel matrix";

    bool fromCamera = false;
    CallProbe("LoadPixelMatrix", {&fromCamera});
    const Matrix4x4f fromArguments = device.GetProjectionMatrix();
    // Put back before the native call, so that the comparison cannot succeed on the matrix the
    // script has just loaded.
    device.SetProjectionMatrix(before);
    LoadPixelMatrix(Rectf(0, 0, 640, 480), device, true, true);
    EXPECT_TRUE(Same(device.GetProjectionMatrix(), fromArguments));
    EXPECT_TRUE(Same(Matrix4x4f::identity, device.GetViewMatrix()));
}

TEST_F(ScriptDrawing, ThePixelMatrixOfTheCurrentCameraEqualsTheOneOfItsPixelRectangle)
{
    // The camera's pixel rectangle follows from the window, so this size makes it equal to the 640
    // by 480 rectangle that the probe passes as arguments.
    ScopedWindowRect window(Rectf(0, 0, 640, 480));
    Camera& camera = NewCamera();
    ASSERT_EQ(Rectf(0, 0, 640, 480), camera.GetCameraRect(true));
    GetRenderManager().SetCurrentCamera(&camera);
    bool fromCamera = false;
    CallProbe("LoadPixelMatrix", {&fromCamera});
    const Matrix4x4f fromArguments = device.GetProjectionMatrix();
    // Reset between the two ways of loading; otherwise the camera's version could do nothing and
    // still compare equal.
    device.SetProjectionMatrix(Matrix4x4f::identity);
    fromCamera = true;
    CallProbe("LoadPixelMatrix", {&fromCamera});
    EXPECT_TRUE(Same(fromArguments, device.GetProjectionMatrix()));
    // Rules out that both ways left the matrix at identity and agreed for that reason.
    EXPECT_FALSE(Same(Matrix4x4f::identity, device.GetProjectionMatrix()));
    // The global pointer is cleared before the camera it names is destroyed.
    GetRenderManager().SetCurrentCamera(nullptr);
    DestroyHierarchy(camera.GetGameObject());
}

TEST_F(ScriptDrawing, DeviceSwitchesReadBackWhatWasSet)
{
    device.ClearCalls();
    EXPECT_EQ("True,False,True,False", CallProbeText("DeviceSwitches", {}));
    // The backface switch is recorded once with 1 and once with 0, so it reaches the device and is
    // not merely remembered on the script's side.
    EXPECT_EQ(1, device.CountCalls("SetUserBackfaceMode 1"));
    EXPECT_EQ(1, device.CountCalls("SetUserBackfaceMode 0"));
}

// ---- Static batching

TEST_F(ScriptDrawing, StaticBatchingCountsANonMeshIDAsNoMesh)
{
    Mesh* triangle = static_cast<Mesh*>(NativeOf(CallProbe("LowerLeftTriangle", {})));
    Tovix::Material* notAMesh = ColorMaterial("(1,1,1,1)");
    struct Case
    {
        std::vector<int> ids;
        std::vector<int> offsets;
        int vertices;
    };
    // In the third row the first triangle brings 3 vertices and the material none, so the offset
    // after it is still 3 and the total is 3 + 3 = 6. The last row has no mesh at all and ends
    // with 0.
    const Case cases[] = {
        {{}, {}, 0},
        {{triangle->GetInstanceID(), triangle->GetInstanceID()}, {0, 3}, 6},
        {{triangle->GetInstanceID(), notAMesh->GetInstanceID(), triangle->GetInstanceID()}, {0, 3, 3}, 6},
        {{notAMesh->GetInstanceID()}, {0}, 0},
    };
    for (const Case& c : cases)
    {
        // Both arrays are managed ones of the exact length, so the first case passes empty arrays
        // and not null.
        MonoArray* ids = scripting_array_new(GetScriptingManager().GetCommonClasses().int32, sizeof(int), c.ids.size());
        MonoArray* offsets = scripting_array_new(GetScriptingManager().GetCommonClasses().int32, sizeof(int), c.offsets.size());
        for (size_t i = 0; i < c.ids.size(); ++i)
        {
            *static_cast<int*>(scripting_array_element_ptr(ids, int(i), sizeof(int))) = c.ids[i];
            *static_cast<int*>(scripting_array_element_ptr(offsets, int(i), sizeof(int))) = c.offsets[i];
        }
        bool indices = true;
        Mesh* combined = static_cast<Mesh*>(NativeOf(CallProbe("CombineStatic", {ids, offsets, &indices})));
        // A combined mesh is expected in every case, even when no source contributes a vertex.
        ASSERT_NE(nullptr, combined) << c.ids.size();
        EXPECT_EQ(uint32_t(c.vertices), combined->GetVertexCount()) << c.ids.size();
        EXPECT_EQ(std::string("Combined"), combined->GetName());
        EXPECT_FALSE(combined->GetIsReadable());
    }
}

// A missing destination raises, unlike a source ID that names no mesh, which the test above shows
// to be passed over.
TEST_F(ScriptDrawing, CombiningIndicesWithoutACombinedMeshRaises)
{
    EXPECT_EQ(0u, CallProbeText("CombineIndicesWithoutMesh", {}).find("System.NullReferenceException"));
}
