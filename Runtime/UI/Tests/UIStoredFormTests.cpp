// Stored forms of the rect transform, canvas and canvas group: the fields
// after the base classes' with their types and flags, byte-exact round
// trips, tolerant reads of older data and the renamed anchored position.
#include "Runtime/UI/Tests/UITestSupport.h"

#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/UI/CanvasRenderer.h"

#include <cfloat>
#include <cmath>
#include <functional>

using namespace ui_test;

namespace
{
struct Field
{
    const char* name;
    const char* type;
    std::uint32_t flags; // bits that must be set
};

TypeTree TypeTreeOf(Object& object)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    return tree;
}

// The last `fields.size()` children of the root, in order.
void ExpectOwnFields(const TypeTree& tree, const std::vector<Field>& fields, const char* what)
{
    ASSERT_GE(tree.m_Children.size(), fields.size()) << what;
    auto child = tree.m_Children.end();
    std::advance(child, -int(fields.size()));
    for (const Field& field : fields)
    {
        EXPECT_EQ(field.name, std::string(child->m_Name.c_str())) << what;
        EXPECT_EQ(field.type, std::string(child->m_Type.c_str())) << what << " " << field.name;
        EXPECT_EQ(field.flags, child->m_MetaFlag & field.flags) << what << " " << field.name;
        ++child;
    }
}

// The whole buffer read back, without the repair after loading (the copy
// names the original's game object, which does not list it).
void ReadBack(Object& into, const std::vector<std::uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    into.VirtualRedirectTransfer(reader);
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
}

// A canvas as an older file stored it: only its first fields, none of the base's.
struct OldCanvas
{
    int renderMode = 0;
    float planeDistance = 42.0f;
    static const char* GetTypeString() { return "Canvas"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(renderMode, "m_RenderMode");
        transfer.Transfer(planeDistance, "m_PlaneDistance");
    }
};

// A rect transform that stored its anchored position as "m_Position".
struct OldRectTransform
{
    Vector2f position = Vector2f(12, -7);
    Vector2f sizeDelta = Vector2f(30, 40);
    static const char* GetTypeString() { return "RectTransform"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(position, "m_Position");
        transfer.Transfer(sizeDelta, "m_SizeDelta");
    }
};
} // namespace

TEST_F(UITest, TypeTreesNameTheStoredFields)
{
    Tovix::GameObject& go = MakeRect("stored");
    UI::Canvas& canvas = Add<UI::Canvas>(go);
    UI::CanvasGroup& group = Add<UI::CanvasGroup>(go);
    const std::uint32_t kNotEditable = 2048, kHidden = 1, kAligns = 0x4000;

    const TypeTree rectTree = TypeTreeOf(Rect(go));
    ExpectOwnFields(rectTree,
                    {{"m_AnchorMin", "Vector2f", 0}, {"m_AnchorMax", "Vector2f", 0}, {"m_AnchoredPosition", "Vector2f", 0},
                     {"m_SizeDelta", "Vector2f", 0}, {"m_Pivot", "Vector2f", 0}},
                    "RectTransform");
    EXPECT_EQ("x", std::string(rectTree.m_Children.back().m_Children.front().m_Name.c_str()));

    const TypeTree canvasTree = TypeTreeOf(canvas);
    EXPECT_EQ(2, canvasTree.m_Version);
    ExpectOwnFields(canvasTree,
                    {{"m_RenderMode", "int", 0},
                     {"m_Camera", "PPtr<Camera>", kNotEditable},
                     {"m_PlaneDistance", "float", 0},
                     {"m_PixelPerfect", "bool", 0},
                     {"m_ReceivesEvents", "bool", 0},
                     {"m_OverrideSorting", "bool", 0},
                     {"m_OverridePixelPerfect", "bool", kAligns},
                     {"m_SortingLayerID", "unsigned int", kHidden},
                     {"m_SortingOrder", "SInt16", kHidden}},
                    "Canvas");

    ExpectOwnFields(TypeTreeOf(group),
                    {{"m_Alpha", "float", kNotEditable},
                     {"m_Interactable", "bool", kNotEditable},
                     {"m_BlocksRaycasts", "bool", kNotEditable},
                     {"m_IgnoreParentGroups", "bool", kNotEditable | kAligns}},
                    "CanvasGroup");
}

TEST_F(UITest, StoredFormsRoundTripByteExactly)
{
    Tovix::GameObject& go = MakeRect("stored");
    UI::RectTransform& rt = Rect(go);
    rt.SetAnchorMinRaw(Vector2f(0.1f, 0.2f));
    rt.SetAnchorMaxRaw(Vector2f(0.9f, 0.8f));
    rt.SetAnchoredPosition(Vector2f(3, 4));
    rt.SetSizeDelta(Vector2f(-5, 6));
    rt.SetPivot(Vector2f(0.25f, 0.75f));
    UI::Canvas& canvas = Add<UI::Canvas>(go);
    canvas.SetPlaneDistance(12.5f);
    canvas.SetPixelPerfect(true);
    canvas.SetReceivesEvents(false);
    canvas.SetOverridePixelPerfect(true);
    canvas.SetSortingOrder(-3);
    UI::CanvasGroup& group = Add<UI::CanvasGroup>(go);
    group.SetAlpha(0.5f);
    group.SetBlocksRaycasts(false);
    group.SetIgnoreParentGroups(true);

    for (Object* object : {static_cast<Object*>(&rt), static_cast<Object*>(&canvas), static_cast<Object*>(&group)})
    {
        const std::vector<std::uint8_t> bytes = WriteStreamedObject(*object);
        Object* copy = Object::Produce(object->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
        copy->Reset();
        ReadBack(*copy, bytes);
        EXPECT_EQ(bytes, WriteStreamedObject(*copy)) << object->GetClassName();
        DestroySingleObject(copy);
    }
    const std::vector<std::uint8_t> canvasBytes = WriteStreamedObject(canvas);
    const std::int16_t order = -3;
    EXPECT_EQ(0, std::memcmp(canvasBytes.data() + canvasBytes.size() - 2, &order, 2)) << "the sorting order ends it";
}

TEST_F(UITest, TolerantReadsKeepWhatIsMissing)
{
    Tovix::GameObject& go = MakeRect("stored");
    UI::Canvas& canvas = Add<UI::Canvas>(go);
    canvas.SetEnabled(false);
    canvas.SetPixelPerfect(true);
    OldCanvas oldCanvas;
    ReadTolerantly(canvas, Store(oldCanvas));
    EXPECT_EQ(42.0f, canvas.GetPlaneDistance());
    EXPECT_EQ(UI::Canvas::kScreenSpaceOverlay, canvas.GetStoredRenderMode());
    EXPECT_TRUE(canvas.GetPixelPerfect()) << "absent: kept";
    EXPECT_EQ(100.0f, canvas.GetReferencePixelsPerUnit());

    UI::RectTransform& rt = Rect(go);
    rt.SetPivot(Vector2f(0.2f, 0.3f));
    OldRectTransform oldRect;
    ReadTolerantly(rt, Store(oldRect));
    EXPECT_EQ(Vector2f(12, -7), rt.GetAnchoredPosition()) << "read under its old name";
    EXPECT_EQ(Vector2f(30, 40), rt.GetSizeDelta());
    EXPECT_EQ(Vector2f(0.2f, 0.3f), rt.GetPivot());
}

// Stored values the setters would refuse: NaN and infinity take Reset's
// values, finite ones beyond their ranges the nearest end.
TEST_F(UITest, StoredRectAndCanvasValuesAreBroughtWithinTheirRanges)
{
    const float nan = std::nanf(""), inf = INFINITY;
    Tovix::GameObject& go = MakeRect("stored");
    UI::RectTransform& rt = Rect(go);
    rt.SetAnchorMinRaw(Vector2f(nan, 0.2f));
    rt.SetAnchorMaxRaw(Vector2f(0.9f, 3e38f));
    rt.SetAnchoredPositionRaw(Vector2f(-inf, 4));
    rt.SetSizeDeltaRaw(Vector2f(FLT_MAX, -FLT_MAX));
    rt.SetPivotRaw(Vector2f(0.25f, nan));
    UI::Canvas& canvas = Add<UI::Canvas>(go);
    const std::vector<std::uint8_t> rectBytes = WriteStreamedObject(rt);

    rt.Reset();
    ReadBack(rt, rectBytes);
    rt.CheckConsistency();
    EXPECT_EQ(Vector2f(0.5f, 0.2f), rt.GetAnchorMin());
    EXPECT_EQ(Vector2f(0.9f, UI::kMaxRectTransformFraction), rt.GetAnchorMax());
    EXPECT_EQ(Vector2f(0, 4), rt.GetAnchoredPosition()) << "not finite: Reset's value";
    EXPECT_EQ(Vector2f(kMaxTransformComponent, -kMaxTransformComponent), rt.GetSizeDelta());
    EXPECT_EQ(Vector2f(0.25f, 0.5f), rt.GetPivot());

    // A canvas stores its plane distance: it places the canvas in front of its camera.
    const struct
    {
        float stored, read;
    } distances[] = {{50, 50}, {nan, 100}, {inf, 100}, {-3e38f, -kMaxTransformComponent}};
    for (const auto& row : distances)
    {
        OldCanvas stored;
        stored.planeDistance = row.stored;
        ReadTolerantly(canvas, Store(stored));
        canvas.CheckConsistency();
        EXPECT_EQ(row.read, canvas.GetPlaneDistance()) << row.stored;
    }
}

TEST_F(UITest, ModuleRegistersItsFourClasses)
{
    for (int classID : {222, 223, 224, 225})
        ASSERT_NE(nullptr, Object::ClassIDToRTTI(classID)) << classID;
    EXPECT_TRUE(Object::ClassDerivesFrom(ClassID(RectTransform), ClassID(Transform)));
    EXPECT_TRUE(Object::ClassDerivesFrom(ClassID(Canvas), ClassID(Behaviour)));
    EXPECT_TRUE(Object::ClassDerivesFrom(ClassID(CanvasGroup), ClassID(Behaviour)));
    EXPECT_TRUE(Object::ClassDerivesFrom(ClassID(CanvasRenderer), ClassID(Component)));
    Tovix::GameObject& go = MakeRect("renderer");
    UI::CanvasRenderer& renderer = Add<UI::CanvasRenderer>(go);
    EXPECT_EQ(std::string("CanvasRenderer"), renderer.GetClassName());
}
