// Canvas renderers: attaching to the canvas above, the sync of dirty parts
// into the instructions, the moves that need no rebatch, the stencil
// materials of masks, and vertex arrays that outlive their replacement
// while an instruction still points at them.
#include "Runtime/UI/Tests/UITestSupport.h"

#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIVertex.h"

using namespace ui_test;

namespace
{
// Corner 2 is the one at (size, size), so its x tells later which of two quads an array holds: 10
// or 20.
std::vector<UI::UIVertex> Quad(float size)
{
    std::vector<UI::UIVertex> vertices(4);
    const Vector3f corners[4] = {{0, 0, 0}, {0, size, 0}, {size, size, 0}, {size, 0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        vertices[size_t(i)] = UI::UIVertex();
        vertices[size_t(i)].position = corners[i];
        vertices[size_t(i)].color = ColorRGBA32(255, 255, 255, 255);
    }
    return vertices;
}

// SetUp puts a renderer below the canvas but leaves the attaching to the tests, so that they can
// set parts before or after it. Changes collect as dirty bits on the renderer and as an entry in
// the manager's queue; Sync carries them into the instruction, which the tests then read through
// Main.
class CanvasRendererTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        canvas = &MakeCanvas("canvas");
        element = &MakeRect("element", &Rect(canvas->GetGameObject()));
        renderer = &Add<UI::CanvasRenderer>(*element);
    }

    // The list rebuild's end: the slots are in order.
    void Sync()
    {
        UI::GetCanvasManager()->UpdateDirtyRenderers(canvas);
        canvas->GetCanvasData().orderDirty = false;
    }
    bool Queued() const
    {
        const auto& dirty = UI::GetCanvasManager()->GetDirtyRenderers();
        // A canvas with no entry in the map counts as not queued, just like one whose set lacks
        // the renderer.
        auto found = dirty.find(canvas);
        return found != dirty.end() && found->second.count(renderer) != 0;
    }
    // Looked up anew on each call through the renderer's handle. The result is dereferenced
    // unchecked, so the renderer has to be attached first.
    UI::UIInstruction& Main() { return *UI::CanvasRenderer::InstructionOf(renderer->GetHandle()); }

    UI::Canvas* canvas = nullptr;
    Tovix::GameObject* element = nullptr;
    UI::CanvasRenderer* renderer = nullptr;
};
} // namespace

TEST_F(CanvasRendererTest, AttachingSyncsEverythingIntoTheSlot)
{
    const std::vector<UI::UIVertex> quad = Quad(10);
    renderer->SetVertices(quad.data(), 4);
    renderer->SetColor(ColorRGBAf(0.5f, 0.25f, 1, 1));
    Rect(*element).SetLocalPosition(Vector3f(3, 4, 0));
    EXPECT_EQ(canvas, renderer->AttachToCanvas(canvas, UI::kMaskModeElement));
    // Attaching marks bits 0 to 8 and bit 10, so vertices, colour and position set before it still
    // reach the new slot. Bit 9 (0x200) is masked out and may have either value.
    EXPECT_EQ(0x5FF, renderer->GetDirtyFlags() & 0x5FF);
    Sync();
    EXPECT_EQ(0, renderer->GetDirtyFlags());
    const UI::UIInstruction& slot = Main();
    EXPECT_EQ(renderer->GetVertices(), slot.vertices) << "pointed at, not copied";
    EXPECT_EQ(4, slot.vertexCount);
    EXPECT_EQ(0, slot.sortIndex);
    EXPECT_EQ(0.25f, slot.color.g);
    // The bounds are the quad's own, untouched by the element's position (3, 4), which shows up
    // only in the canvas rect below.
    EXPECT_EQ(Vector3f(10, 10, 0), slot.localBounds.GetMax());
    EXPECT_FLOAT_EQ(3.0f, slot.canvasRect[0]) << "carried into canvas space";
    EXPECT_FLOAT_EQ(4.0f, slot.canvasRect[1]);
    // Element 2 is a width, not a right edge, which would be 3 + 10 = 13.
    EXPECT_FLOAT_EQ(10.0f, slot.canvasRect[2]);
    EXPECT_EQ(UI::kMaskModeElement, slot.maskMode);
}

TEST_F(CanvasRendererTest, ChangesQueueAndSyncOnlyTheirParts)
{
    renderer->AttachToCanvas(canvas, UI::kMaskModeElement);
    Sync();
    EXPECT_FALSE(Queued());
    renderer->SetColor(renderer->GetColor());
    EXPECT_TRUE(Queued()) << "the same colour still queues";
    // 0x040 is the colour and 0x400 asks for a rebatch. The setter does not compare with the old
    // colour.
    EXPECT_EQ(0x440, renderer->GetDirtyFlags());
    // Cleared by hand, so that finding it set again proves that the sync of a 0x400 bit did it.
    canvas->GetCanvasData().dirty = false;
    Sync();
    EXPECT_TRUE(canvas->GetCanvasData().dirty) << "a rebatch";

    renderer->SetVertices(nullptr, 0);
    // 0x400 for the rebatch, plus 0x020, 0x004 and 0x001 for what depends on the vertices. Bit
    // 0x001 is also among those that a move sets.
    EXPECT_EQ(0x425, renderer->GetDirtyFlags());
    Sync();
    EXPECT_EQ(0, Main().vertexCount);
    // Empty bounds are inverted, with the minimum above the maximum, and so differ from a
    // zero-sized box at the origin.
    EXPECT_GT(Main().localBounds.GetMin().x, Main().localBounds.GetMax().x) << "empty";
}

TEST_F(CanvasRendererTest, WithoutCanvasNothingIsQueued)
{
    Tovix::GameObject& loose = MakeRect("loose");
    UI::CanvasRenderer& alone = Add<UI::CanvasRenderer>(loose);
    alone.SetColor(ColorRGBAf(1, 0, 0, 1));
    // With no canvas of its own there is no single entry to look up, so the sets of all canvases
    // are searched.
    for (const auto& entry : UI::GetCanvasManager()->GetDirtyRenderers())
        EXPECT_EQ(0u, entry.second.count(&alone));
    EXPECT_NE(0, alone.GetDirtyFlags() & 0x040) << "the bits stay";
    // The canvas passed in is not above this game object: the attaching is refused with null and
    // the handle stays unattached.
    EXPECT_EQ(nullptr, alone.AttachToCanvas(canvas, UI::kMaskModeElement));
    EXPECT_FALSE(alone.GetHandle().IsAttached());
}

TEST_F(CanvasRendererTest, MovingTheCanvasNeedsNoRebatch)
{
    renderer->AttachToCanvas(canvas, UI::kMaskModeElement);
    Sync();
    canvas->GetCanvasData().dirty = false;
    // The element keeps its place relative to the canvas, so its batches still hold. Its transform
    // bits are set all the same, but without 0x400.
    Rect(canvas->GetGameObject()).SetLocalPosition(Vector3f(50, 0, 0));
    EXPECT_EQ(0x003, renderer->GetDirtyFlags()) << "transform and rect only";
    Sync();
    EXPECT_FALSE(canvas->GetCanvasData().dirty);

    Rect(*element).SetLocalPosition(Vector3f(5, 0, 0));
    // The sync above left no bits, so this is the move alone: 0x003 as before plus 0x400, since
    // the place within the canvas changed.
    EXPECT_EQ(0x403, renderer->GetDirtyFlags()) << "its own move rebatches";
}

TEST_F(CanvasRendererTest, ClearReachesAnInactiveRenderer)
{
    const std::vector<UI::UIVertex> quad = Quad(10);
    renderer->SetVertices(quad.data(), 4);
    renderer->AttachToCanvas(canvas, UI::kMaskModeElement);
    Sync();
    element->Deactivate(kNormalDeactivate);
    renderer->SetColor(ColorRGBAf(1, 0, 0, 1));
    Sync();
    // The new red has a green part of 0, so 1 here is the old white still in the slot.
    EXPECT_EQ(1.0f, Main().color.g) << "inactive: skipped, the bits kept";
    // Unlike the colour, this has to get through while the game object is inactive, or the slot
    // would go on pointing at the old vertices.
    renderer->Clear();
    Sync();
    EXPECT_EQ(0, Main().vertexCount);
    EXPECT_EQ(nullptr, Main().vertices);
}

TEST_F(CanvasRendererTest, ReplacedVerticesLiveUntilTheNextPointerSync)
{
    const std::vector<UI::UIVertex> small = Quad(10), large = Quad(20);
    renderer->SetVertices(small.data(), 4);
    renderer->AttachToCanvas(canvas, UI::kMaskModeElement);
    Sync();
    // Kept to recognise the first array by its address after the renderer has replaced it.
    const UI::UIVertex* seen = Main().vertices;
    // From here the syncs skip the renderer, so its slot keeps the old pointer however often the
    // vertices change.
    element->Deactivate(kNormalDeactivate);
    std::vector<UI::UIVertex> eight = large;
    eight.insert(eight.end(), large.begin(), large.end());
    renderer->SetVertices(eight.data(), 8);
    renderer->SetVertices(large.data(), 4); // a second replacement before any sync
    Sync();
    ASSERT_EQ(seen, Main().vertices) << "the inactive renderer kept its stale instruction";
    // 10 is the small quad's far corner. A 20 would mean that the old array was overwritten in
    // place.
    EXPECT_EQ(10.0f, Main().vertices[2].position.x) << "and the array it points at is still alive";
    element->Activate();
    renderer->SetColor(renderer->GetColor()); // queued again; the kept bits go with it
    Sync();
    EXPECT_EQ(renderer->GetVertices(), Main().vertices);
    EXPECT_EQ(20.0f, Main().vertices[2].position.x);
}

TEST_F(CanvasRendererTest, MasksDeriveStencilMaterials)
{
    // Shaders are parsed (and list their properties) only with a device.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    Tessaline::InitTessaline();
    // Declared after the device and so destroyed before it, also when a failed ASSERT leaves the
    // test early. The cleanup therefore still has a device to work with.
    struct Restore
    {
        ~Restore()
        {
            // Shaders let go of their passes through the device: before it goes.
            for (int classID : {int(ClassID(Material)), int(ClassID(Shader))})
            {
                // A new list for each class: the shaders are looked up only after the materials
                // that use them are gone, and the list holds no object destroyed in the first
                // round.
                std::vector<Object*> objects;
                Object::FindObjectsOfType(classID, &objects, false);
                for (Object* object : objects)
                    DestroySingleObject(object);
            }
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
        }
    } restore;
    const char* shader = R"(Shader "Test/Stencil" {
        Properties { _Stencil ("S", Float) = 0 _StencilOp ("O", Float) = 0 _StencilReadMask ("R", Float) = 255
                     _StencilWriteMask ("W", Float) = 255 _ColorMask ("C", Float) = 15 }
        SubShader { Pass { } } })";
    const Tessaline::FastPropertyName stencil = Tessaline::MakeFastPropertyName("_Stencil");
    const Tessaline::FastPropertyName op = Tessaline::MakeFastPropertyName("_StencilOp");
    const Tessaline::FastPropertyName read = Tessaline::MakeFastPropertyName("_StencilReadMask");
    const Tessaline::FastPropertyName write = Tessaline::MakeFastPropertyName("_StencilWriteMask");
    const Tessaline::FastPropertyName colour = Tessaline::MakeFastPropertyName("_ColorMask");
    // With s the stencil value cut to an int, the mask writes s + 1 and its reference is s | (s +
    // 1): 3 gives 4 and 3 | 4 = 7. The read mask keeps the uncut value, 2.7 in the fifth row.
    // Unmasking uses the reference as its read mask too. In the last row s saturates at
    // 2147483647, so the write mask is 2147483648 and the reference has all 32 bits set.
    const struct
    {
        float stencil;
        float mask[4];   // _Stencil, read, write, op
        float unmask[5]; // _Stencil, read, write, op, colour mask
    } rows[] = {
        {0, {1, 0, 1, 2}, {1, 1, 1, 1, 0}},
        {1, {3, 1, 2, 2}, {3, 3, 2, 1, 0}},
        {3, {7, 3, 4, 2}, {7, 7, 4, 1, 0}},
        {7, {15, 7, 8, 2}, {15, 15, 8, 1, 0}},
        {2.7f, {3, 2.7f, 3, 2}, {3, 3, 3, 1, 0}},
        // Beyond the int range the value saturates instead of wrapping negative.
        {1e10f, {4294967295.0f, 1e10f, 2147483648.0f, 2}, {4294967295.0f, 4294967295.0f, 2147483648.0f, 1, 0}},
    };
    for (const auto& row : rows)
    {
        Tovix::Material* source = Tovix::Material::CreateMaterial(shader, 0);
        ASSERT_TRUE(source->HasProperty(stencil));
        source->SetFloat(stencil, row.stencil);
        renderer->SetMaterial(source, nullptr);
        renderer->SetIsMask(true);
        Tovix::Material* mask = PPtr<Tovix::Material>(renderer->GetMaskMaterialID());
        Tovix::Material* unmask = PPtr<Tovix::Material>(renderer->GetUnmaskMaterialID());
        ASSERT_NE(nullptr, mask);
        ASSERT_NE(nullptr, unmask);
        EXPECT_EQ(13, mask->GetHideFlags());
        const float maskValues[4] = {mask->GetFloat(stencil), mask->GetFloat(read), mask->GetFloat(write), mask->GetFloat(op)};
        const float unmaskValues[5] = {unmask->GetFloat(stencil), unmask->GetFloat(read), unmask->GetFloat(write),
                                       unmask->GetFloat(op), unmask->GetFloat(colour)};
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(row.mask[i], maskValues[i]) << row.stencil << " mask " << i;
        for (int i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ(row.unmask[i], unmaskValues[i]) << row.stencil << " unmask " << i;

        // Taken before the switch, as the getter returns 0 once the renderer is no mask; the ID
        // then shows that the material itself is gone.
        const int oldMask = renderer->GetMaskMaterialID();
        renderer->SetIsMask(false);
        EXPECT_EQ(0, renderer->GetMaskMaterialID());
        EXPECT_EQ(0, renderer->GetUnmaskMaterialID());
        EXPECT_EQ(nullptr, Object::IDToPointer(oldMask)) << "destroyed";
        // Lets go of the source, so that the next row starts without a material and the check
        // after the loop runs without one.
        renderer->SetMaterial(nullptr, nullptr);
    }
    renderer->SetIsMask(true);
    EXPECT_EQ(0, renderer->GetMaskMaterialID()) << "no material: no mask materials";
}

TEST_F(CanvasRendererTest, MaskEndSortsWithItsMainInstruction)
{
    renderer->SetIsMask(true);
    renderer->AttachToCanvas(canvas, UI::kMaskModeMask);
    // A mask is attached twice, once per mode, and the second call fills the mask end handle
    // instead of the main one.
    renderer->AttachToCanvas(canvas, UI::kMaskModeMaskEnd);
    Sync();
    UI::UIInstruction& end = *UI::CanvasRenderer::InstructionOf(renderer->GetMaskEndHandle());
    EXPECT_EQ(UI::kMaskModeMask, Main().maskMode);
    EXPECT_EQ(UI::kMaskModeMaskEnd, end.maskMode);
    EXPECT_EQ(Main().sortIndex, end.sortIndex);
    // The end slot takes the main slot's instruction index as its sort index, not its own, so the
    // two stay together when sorted.
    EXPECT_EQ(renderer->GetHandle().instructionIndex, end.sortIndex);
}

// On a pixel-perfect canvas a move tells the renderer's game object that its
// dimensions changed; a script that destroys the game object there leaves
// the renderer's own handling of the move ended, not running on freed memory
// (new renderers made at once take the freed blocks).
TEST_F(CanvasRendererTest, AMoveWhoseDimensionsMessageDestroysTheRendererEndsQuietly)
{
    canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    canvas->SetPixelPerfect(true);
    // Without a listener on the element its message would not reach the action below.
    AddListener(*element);
    const std::vector<UI::UIVertex> quad = Quad(10);
    renderer->SetVertices(quad.data(), 4);
    EXPECT_EQ(canvas, renderer->AttachToCanvas(canvas, UI::kMaskModeElement));
    Sync();
    // The ID outlives the game object. The pointer dangles after the destruction, so the check
    // further down goes by ID.
    const int elementID = element->GetInstanceID();
    std::vector<UI::CanvasRenderer*> takers;
    ListenerAction() = [&](Tovix::Component& receiver, const std::string& message) {
        // Other receivers and other messages pass by; only the dimensions message of the element
        // itself triggers the destruction.
        if (message != "OnRectTransformDimensionsChange" || &receiver.GetGameObject() != element)
            return;
        ListenerAction() = nullptr;
        DestroyObjectHighLevel(element);
        for (int i = 0; i < 4; ++i)
        {
            Tovix::GameObject& other = MakeRect("taker", &Rect(canvas->GetGameObject()));
            takers.push_back(&Add<UI::CanvasRenderer>(other));
        }
    };
    Rect(*element).SetLocalPosition(Vector3f(5, 6, 0));
    ASSERT_EQ(nullptr, ListenerAction()) << "the message came";
    EXPECT_EQ(nullptr, Object::IDToPointer(elementID));
    // New renderers may well have bits within 0x5FF, which attaching sets. Any other bit, such as
    // 0x200, would have been written by the old renderer's move handling after its memory was
    // reused.
    for (UI::CanvasRenderer* taker : takers)
        EXPECT_EQ(0, taker->GetDirtyFlags() & ~0x5FF) << "a new renderer got the destroyed one's flags";
}
