// Rect transform layout: the rectangle against the parent's, the local
// position kept in step both ways, the approximate-equality rule of the
// setters, the spread of a re-layout and its messages, re-parenting with the
// world position kept, and the sprite-sized reset.
#include "Runtime/UI/Tests/UITestSupport.h"

#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Math/FiniteChecks.h"

#include <cfloat>
#include <cmath>

using namespace ui_test;

namespace
{
// The checks are EXPECTs, so one call reports each component that is off. EXPECT_FLOAT_EQ allows a
// few units in the last place, which leaves room for rounding in the layout.
void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

class RectTransformTest : public UITest
{
protected:
    // A 100 x 100 parent and a child stretched over it.
    void MakeStretchedPair()
    {
        // A new rect transform is 100 x 100 with a centred pivot, so the parent needs no further
        // setup.
        parent = &Rect(MakeRect("parent", nullptr, true));
        child = &Rect(MakeRect("child", parent, true));
        child->SetAnchorMinRaw(Vector2f(0, 0));
        child->SetAnchorMaxRaw(Vector2f(1, 1));
        // The raw anchor setters leave the layout as it was; this setter brings it up to date. It
        // can do so because the size delta really changes, from (100, 100) to (0, 0): a nearly
        // equal value would be skipped and the new anchors left without a layout.
        child->SetSizeDelta(Vector2f(0, 0));
        // Building the pair sends messages of its own; dropping them lets a test count just what
        // its own step causes.
        ReceivedMessages().clear();
    }

    // Both are null until MakeStretchedPair runs. Another call points them at a new pair and
    // doesn't destroy the earlier one.
    UI::RectTransform* parent = nullptr;
    UI::RectTransform* child = nullptr;
};
} // namespace

TEST_F(RectTransformTest, NewOneLaysOutAroundItsPivot)
{
    UI::RectTransform& rt = Rect(MakeRect("root"));
    // GetRect is relative to the pivot: with a size of 100 and a pivot of 0.5, the left edge is at
    // -0.5 * 100 = -50.
    ExpectRect(Rectf(-50, -50, 100, 100), rt.GetRect());
    EXPECT_EQ(Vector3f(0, 0, 0), rt.GetLocalPosition());
    EXPECT_EQ(nullptr, rt.GetDrivenByObject());
    // Both setters get values other than the defaults, so the getters below show that the values
    // are dropped and not just unset.
    rt.SetDrivenProperties(7);
    rt.SetDrivenByObject(&rt);
    EXPECT_EQ(0, rt.GetDrivenProperties()) << "driven properties are not kept";
    EXPECT_EQ(nullptr, rt.GetDrivenByObject());
}

TEST_F(RectTransformTest, StretchedChildMatchesParentAndPivotMovesOnlyThePosition)
{
    MakeStretchedPair();
    ExpectRect(Rectf(-50, -50, 100, 100), child->GetRect());
    EXPECT_EQ(Vector3f(0, 0, 0), child->GetLocalPosition());

    // The pivot goes from the centre to the lower left corner. That corner is at (-50, -50) in the
    // parent, which becomes the local position, while the rectangle seen from the pivot now starts
    // at (0, 0).
    child->SetPivot(Vector2f(0, 0));
    EXPECT_EQ(Vector3f(-50, -50, 0), child->GetLocalPosition());
    ExpectRect(Rectf(0, 0, 100, 100), child->GetRect());
    // The parent-space rectangle stays.
    ExpectRect(Rectf(-50, -50, 100, 100), child->CalculateRectInParentSpace());
}

TEST_F(RectTransformTest, NearlyEqualValuesStoreAndSendNothing)
{
    // The tolerance holds per component: one component beyond it is enough to store the whole
    // vector. A comparison with NaN is false, so NaN can't pass for the old value and is stored.
    MakeStretchedPair();
    const struct
    {
        const char* what;
        Vector2f value;
        bool stored;
    } cases[] = {
        {"within 8e-5 of 0", Vector2f(7e-5f, -7e-5f), false},
        {"one component beyond", Vector2f(7e-5f, 2e-4f), true},
        {"NaN is never equal", Vector2f(std::nanf(""), 0), true},
    };
    for (const auto& c : cases)
    {
        // Written raw, since the checked setter may skip a value near the old one, and each row
        // has to start from exactly zero. DirtyRect then lays out, and its messages are cleared
        // before the step under test.
        child->SetAnchoredPositionRaw(Vector2f(0, 0));
        child->DirtyRect();
        ReceivedMessages().clear();
        child->SetAnchoredPosition(c.value);
        const Vector2f stored = child->GetAnchoredPosition();
        // NaN == 0 is false, so a stored NaN counts as stored here too.
        EXPECT_EQ(c.stored, !(stored.x == 0 && stored.y == 0)) << c.what;
        if (!c.stored)
        {
            EXPECT_TRUE(ReceivedMessages().empty()) << c.what;
        }
    }
}

TEST_F(RectTransformTest, DirectMoveBecomesAnchoredPositionWithoutResizing)
{
    MakeStretchedPair();
    Tovix::GameObject& grandchild = MakeRect("grandchild", child, true);
    ReceivedMessages().clear();
    const Rectf before = child->GetRect();
    // The child's anchors, size and pivot stay, so the whole move of 10 goes into the anchored
    // position: 0 + 10 = 10.
    child->SetLocalPosition(child->GetLocalPosition() + Vector3f(10, 0, 0));
    EXPECT_FLOAT_EQ(10.0f, child->GetAnchoredPosition().x);
    EXPECT_FLOAT_EQ(0.0f, child->GetAnchoredPosition().y);
    ExpectRect(before, child->GetRect());
    // Only the position changed. Neither the child nor its own child has a new size, so no
    // dimensions message goes out.
    EXPECT_EQ(0, CountReceived(grandchild, "OnRectTransformDimensionsChange"));
    EXPECT_EQ(0, CountReceived(child->GetGameObject(), "OnRectTransformDimensionsChange"));
}

TEST_F(RectTransformTest, ReLayoutStopsWhereSizesStopChangingDeepestFirst)
{
    MakeStretchedPair();
    Tovix::GameObject& stretched = MakeRect("stretched", child, true);
    Rect(stretched).SetAnchorMinRaw(Vector2f(0, 0));
    Rect(stretched).SetAnchorMaxRaw(Vector2f(1, 1));
    Rect(stretched).SetSizeDelta(Vector2f(0, 0));
    Tovix::GameObject& fixed = MakeRect("fixed", child, true); // equal anchors: no stretch
    Tovix::GameObject& belowFixed = MakeRect("below fixed", &Rect(fixed), true);
    Rect(belowFixed).SetAnchorMinRaw(Vector2f(0, 0));
    Rect(belowFixed).SetAnchorMaxRaw(Vector2f(1, 1));
    Rect(belowFixed).SetSizeDelta(Vector2f(0, 0));
    const Rectf fixedBefore = Rect(fixed).GetRect();
    // The setters above have already sent messages; the order checked below must come from the
    // parent's resize alone.
    ReceivedMessages().clear();

    // Width goes from 100 to 200. The child and "stretched" follow it, while "fixed" takes its
    // size from its size delta alone. The walk ends there and doesn't go down to "below fixed",
    // though that one is stretched.
    parent->SetSizeDelta(Vector2f(200, 100));

    ExpectRect(fixedBefore, Rect(fixed).GetRect());
    EXPECT_EQ(0, CountReceived(fixed, "OnRectTransformDimensionsChange"));
    EXPECT_EQ(0, CountReceived(belowFixed, "OnRectTransformDimensionsChange")) << "not visited";
    std::vector<int> order;
    for (const Received& received : ReceivedMessages())
        if (received.message == "OnRectTransformDimensionsChange")
            order.push_back(received.gameObject);
    // Descendants come before their ancestors. Comparing the whole list also proves that each of
    // the three is told exactly once.
    const std::vector<int> deepestFirst = {stretched.GetInstanceID(), child->GetGameObject().GetInstanceID(),
                                           parent->GetGameObject().GetInstanceID()};
    EXPECT_EQ(deepestFirst, order);
    ExpectRect(Rectf(-100, -50, 200, 100), Rect(stretched).GetRect());
}

TEST_F(RectTransformTest, BelowAPlainTransformLaysOutAgainstAnEmptyRectangle)
{
    Tovix::GameObject& plain = MakePlain("plain");
    UI::RectTransform& rt = Rect(MakeRect("rect", &plain.GetTransform()));
    rt.SetAnchorMinRaw(Vector2f(0, 0));
    rt.SetAnchorMaxRaw(Vector2f(1, 1));
    // This setter also lays out with the raw anchors above. The parent rectangle is empty, so the
    // anchors add nothing: the size is the size delta of 100, and the left edge is 3 - 0.5 * 100 =
    // -47.
    rt.SetAnchoredPosition(Vector2f(3, 4));
    ExpectRect(Rectf(3 - 50, 4 - 50, 100, 100), rt.CalculateRectInParentSpace());
    EXPECT_EQ(Vector3f(3, 4, 0), rt.GetLocalPosition());
}

TEST_F(RectTransformTest, ReparentingKeepsWorldPositionAndSize)
{
    UI::RectTransform& a = Rect(MakeRect("a"));
    a.SetSizeDelta(Vector2f(400, 300));
    UI::RectTransform& b = Rect(MakeRect("b"));
    b.SetSizeDelta(Vector2f(50, 50));
    b.SetLocalPosition(Vector3f(30, 20, 0));
    UI::RectTransform& moved = Rect(MakeRect("moved", &a));
    moved.SetAnchorMinRaw(Vector2f(0, 0));
    moved.SetAnchorMaxRaw(Vector2f(1, 1));
    // Stretched over a 400 x 300 parent, this gives 400 - 300 = 100 by 300 - 200 = 100. Under the
    // 50 x 50 parent the same anchors need a size delta of (50, 50), so re-parenting has to
    // rewrite it to keep the size.
    moved.SetSizeDelta(Vector2f(-300, -200));
    moved.SetAnchoredPosition(Vector2f(5, 7));
    // Taken before the move, since SetParent recomputes the values they come from.
    const Vector3f world = moved.GetPosition();
    const Rectf rect = moved.GetRect();

    moved.SetParent(&b, kWorldPositionStays);

    EXPECT_NEAR(world.x, moved.GetPosition().x, 1e-4f);
    EXPECT_NEAR(world.y, moved.GetPosition().y, 1e-4f);
    EXPECT_FLOAT_EQ(rect.width, moved.GetRect().width);
    EXPECT_FLOAT_EQ(rect.height, moved.GetRect().height);
}

// Huge but finite sizes, as a driving canvas may store them raw: the laid-out
// rectangle saturates at the transform's range instead of overflowing, and
// the world-space round trip of a re-parenting stores a finite size delta.
TEST_F(RectTransformTest, HugeSizesSaturateTheLayoutAndReparentingStoresFiniteValues)
{
    const struct
    {
        // Sums such as 3e38 + 1e38 exceed the float range of about 3.4e38, so adding the parent's
        // width to the size delta unchecked would give infinity.
        float parentWidth, childWidth;
    } rows[] = {{100, 0}, {100, FLT_MAX}, {FLT_MAX, FLT_MAX}, {3e38f, 1e38f}, {kMaxTransformComponent, kMaxTransformComponent}};
    for (const auto& row : rows)
    {
        MakeStretchedPair();
        parent->SetSizeDeltaRaw(Vector2f(row.parentWidth, 100));
        parent->DirtyRect();
        child->SetSizeDeltaRaw(Vector2f(row.childWidth, 0));
        child->DirtyRect();
        const Rectf r = child->GetRect();
        EXPECT_TRUE(IsFinite(Vector4f(r.x, r.y, r.width, r.height))) << row.parentWidth << " / " << row.childWidth;
        // With each edge held within the transform's range on either side of zero, the width can
        // reach twice that range.
        EXPECT_LE(std::fabs(r.width), 2 * kMaxTransformComponent) << row.parentWidth;
        EXPECT_TRUE(IsFinite(child->GetLocalPosition())) << row.parentWidth;
        // The ordinary row shows that saturation leaves normal sizes exact.
        if (row.parentWidth == 100 && row.childWidth == 0)
        {
            ExpectRect(Rectf(-50, -50, 100, 100), r);
        }

        // An ordinary 100 x 100 parent: the huge size then has to be expressed as a size delta
        // against a small rectangle.
        UI::RectTransform& other = Rect(MakeRect("other"));
        child->SetParent(&other, kWorldPositionStays);
        EXPECT_TRUE(IsFinite(child->GetSizeDelta())) << row.parentWidth << " / " << row.childWidth;
        EXPECT_TRUE(IsFinite(child->GetAnchoredPosition())) << row.parentWidth << " / " << row.childWidth;
        const Rectf after = child->GetRect();
        EXPECT_TRUE(IsFinite(Vector4f(after.x, after.y, after.width, after.height))) << row.parentWidth;
    }
}

// Stretched children nested ten deep, each spanning a million parent widths:
// every level stays within the range.
TEST_F(RectTransformTest, DeepStretchedNestingSaturatesEveryLevel)
{
    // Points at the innermost rect transform so far, the parent of the next one. At a million
    // times per level, a width of 100 would leave the float range by the seventh level, so ten are
    // enough to show the saturation.
    UI::RectTransform* level = &Rect(MakeRect("root"));
    for (int depth = 0; depth < 10; ++depth)
    {
        UI::RectTransform& next = Rect(MakeRect("level", level, true));
        next.SetAnchorMinRaw(Vector2f(-UI::kMaxRectTransformFraction, 0));
        next.SetAnchorMaxRaw(Vector2f(UI::kMaxRectTransformFraction, 1));
        // A pivot this far outside the rectangle pushes the local position out as well, so the
        // position needs its own limit.
        next.SetPivot(Vector2f(UI::kMaxRectTransformFraction, 0.5f));
        next.DirtyRect();
        const Rectf r = next.GetRect();
        EXPECT_TRUE(IsFinite(Vector4f(r.x, r.y, r.width, r.height))) << depth;
        EXPECT_TRUE(IsFinite(next.GetLocalPosition())) << depth;
        EXPECT_LE(std::fabs(next.GetLocalPosition().x), kMaxTransformComponent) << depth;
        level = &next;
    }
}

TEST_F(RectTransformTest, LocalAndWorldCorners)
{
    UI::RectTransform& rt = Rect(MakeRect("rect"));
    rt.SetLocalPosition(Vector3f(10, 0, 0));
    rt.SetLocalScale(Vector3f(2, 2, 2));
    Vector3f local[4], world[4];
    rt.GetLocalCorners(local);
    rt.GetWorldCorners(world);
    // Order: lower left, upper left, upper right, lower right. Local corners leave out the
    // object's own position and scale.
    const Vector3f expectedLocal[4] = {{-50, -50, 0}, {-50, 50, 0}, {50, 50, 0}, {50, -50, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expectedLocal[i], local[i]) << i;
        // World corners apply scale, then position: the lower left one is at 10 + 2 * -50 = -90
        // and 2 * -50 = -100.
        EXPECT_EQ(Vector3f(10 + 2 * expectedLocal[i].x, 2 * expectedLocal[i].y, 0), world[i]) << i;
    }
}

TEST_F(RectTransformTest, DestroyingTheComponentAloneTellsTheHierarchy)
{
    Tovix::GameObject& root = MakeRect("root", nullptr, true);
    Tovix::GameObject& below = MakeRect("below", &root.GetTransform(), true);
    // Only the deactivation is run, so the component stays usable for the second call. Its reason
    // decides: this one tells the object and those below it, a normal one adds no message and the
    // count stays at 1.
    Rect(root).Deactivate(kDestroyingComponentDeactivate);
    EXPECT_EQ(1, CountReceived(root, "OnRectTransformRemoved"));
    EXPECT_EQ(1, CountReceived(below, "OnRectTransformRemoved"));
    Rect(root).Deactivate(kNormalDeactivate);
    EXPECT_EQ(1, CountReceived(root, "OnRectTransformRemoved"));
}

TEST_F(RectTransformTest, SmartResetTakesTheSpriteSize)
{
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(ClassID(Sprite), 0, kMemBaseObject, kCreateObjectDefault));
    sprite->Reset();
    // A 64 x 32 rectangle at 100 pixels per unit gives 0.64 x 0.32 units.
    sprite->Initialize(nullptr, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, SpriteMeshType(0), Vector4f(0, 0, 0, 0));
    Tovix::GameObject& go = CreateGameObject("sprite", "RectTransform", "SpriteRenderer", nullptr);
    static_cast<SpriteRenderer*>(go.QueryComponentExactTypeImplementation(ClassID(SpriteRenderer)))->SetSprite(sprite);
    UI::RectTransform& rt = Rect(go);
    rt.SmartReset();
    EXPECT_FLOAT_EQ(0.64f, rt.GetSizeDelta().x);
    EXPECT_FLOAT_EQ(0.32f, rt.GetSizeDelta().y);
    EXPECT_NEAR(0.5f, rt.GetPivot().x, 1e-5f);
    EXPECT_NEAR(0.5f, rt.GetPivot().y, 1e-5f);

    // The size must fall back to (1, 1) and not keep the last sprite's 0.64 x 0.32.
    static_cast<SpriteRenderer*>(go.QueryComponentExactTypeImplementation(ClassID(SpriteRenderer)))->SetSprite(nullptr);
    rt.SmartReset();
    EXPECT_EQ(Vector2f(1, 1), rt.GetSizeDelta()) << "a sprite renderer without sprite";
    DestroyObjectHighLevel(&go);
}
