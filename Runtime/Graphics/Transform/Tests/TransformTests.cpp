/*
 * Checks a transform hierarchy through its visible effects: which change masks reach which game
 * objects, where points and rotations end up, which matrix caches fill, and what the name and path
 * searches return. Tests that need objects run on a fixture that starts a scene and empties a
 * shared message log. The usual order is build, clear the log, act on a transform, then read the
 * log by receiver and message. Expected masks are written in hex: 0x1 position, 0x2 rotation, 0x8
 * scale, 0x20 parenting, 0x80 sibling order, 0x100 changed by an ancestor.
 */
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>

using Tovix::GameObject;

namespace
{
// One entry per OnTransformChanged, in the order received. Comparing the result with a one-element
// vector therefore checks the number of notifications as well as the bits: a second, redundant
// message fails the test.
std::vector<int> MasksReceivedBy(const GameObject& go)
{
    std::vector<int> masks;
    for (const ReceivedMessage& m : ReceivedMessages())
        if (m.receiver == go.GetInstanceID() && m.message == "OnTransformChanged")
            masks.push_back(m.mask);
    return masks;
}

int CountMessages(const GameObject& go, const char* name)
{
    int count = 0;
    for (const ReceivedMessage& m : ReceivedMessages())
        count += m.receiver == go.GetInstanceID() && m.message == name;
    return count;
}

// A tolerance of 0 asks for equal values, though 0 and -0 still count as equal.
void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Same rotation: q and -q are one rotation.
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b)
{
    // Both arguments must have unit length, since the dot product is then the cosine of half the
    // angle between them. The tolerance of 1e-4 lets through about 0.028 radians, or 1.6 degrees.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-4f);
}

// The message log outlives a single test, so it is emptied after the scene starts; otherwise
// entries left by an earlier test or by the start itself would be counted.
class TransformTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        ReceivedMessages().clear();
    }
};
} // namespace

TEST(TransformType, ScaleKinds)
{
    // Kinds are bit sets: 0 no scale, 1 uniform, 2 non-uniform, 4 an odd number of negative axes.
    // A negative scale is never uniform, so (-1, -1, -1) gives 2 | 4 = 6, while (-1, -1, 1) has a
    // positive product and gives 2. The tolerance is strict at 1e-4: 1.00009f still counts as 1,
    // but 1.0001f as a float lies slightly more than 1e-4 above 1 and gives 2.
    struct Case
    {
        Vector3f scale;
        int kind;
    } cases[] = {
        {Vector3f(2, 2, 2), 1},          {Vector3f(-1, -1, -1), 6}, {Vector3f(1, 2, 1), 2},
        {Vector3f(-1, 1, 1), 6},         {Vector3f(1.00005f, 1, 1), 0}, {Vector3f(1, 1, 1.00009f), 0},
        {Vector3f(1, 1, 1.0001f), 2},    {Vector3f(-2, -2, -2), 6}, {Vector3f(-1, -1, 1), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, CalculateTransformType(c.scale)) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
}

TEST(TransformMakeNice, RoundsNearIntegers)
{
    // Three ways to round: 2.999995 has a fraction above 0.99999 and goes up to 3; -0.000004 has a
    // fraction below 0.00001 and drops to (negative) zero; 1e-8 has a binary exponent below -23
    // and becomes 0 before any fraction is taken.
    ExpectNear(Vector3f(3, 0, 0), MakeNice(Vector3f(2.999995f, -0.000004f, 1e-8f)), 0.0f);
    EXPECT_EQ(2.5f, MakeNice(2.5f));
}

TEST_F(TransformTest, RotatingAFatherSendsRotationToItAndAncestorBitsBelow)
{
    // The third argument makes the object listen for OnTransformChanged.
    GameObject& root = NewGameObject("root", nullptr, true);
    GameObject& child = NewGameObject("child", &root.GetTransform(), true);
    GameObject& grandchild = NewGameObject("grandchild", &child.GetTransform(), true);
    // Building the hierarchy can log messages of its own; only what follows may count.
    ReceivedMessages().clear();
    root.GetTransform().SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 1)));
    EXPECT_EQ(std::vector<int>{0x2}, MasksReceivedBy(root));
    // Turning a father also moves what hangs below it, so the walk adds position and the ancestor
    // bit for children: 0x2 | 0x1 | 0x100 = 0x103. The grandchild gets the same mask, as adding
    // those bits again changes nothing.
    EXPECT_EQ(std::vector<int>{0x103}, MasksReceivedBy(child));
    EXPECT_EQ(std::vector<int>{0x103}, MasksReceivedBy(grandchild));

    ReceivedMessages().clear();
    root.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(std::vector<int>{0xb}, MasksReceivedBy(root)) << "a scale change carries position and rotation too";
    DestroyHierarchy(root);
}

TEST_F(TransformTest, PendingBitsMergeIntoTheNextNotification)
{
    GameObject& root = NewGameObject("root", nullptr, true);
    GameObject& child = NewGameObject("child", &root.GetTransform(), true);
    ReceivedMessages().clear();
    // Stores the scale and records 0x8 as pending on the child, telling nobody until a later walk
    // reaches it.
    child.GetTransform().SetLocalScaleOnCompareWithoutNotification(Vector3f(3, 3, 3));
    EXPECT_TRUE(MasksReceivedBy(child).empty());
    // The root hands down 0x1 | 0x100. Merged with the child's pending 0x8 that is 0x109, and
    // because something was pending the ancestor bit is taken off, leaving 0x9.
    root.GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    // Own message: pending scale plus the ancestor's bits, without the ancestor bit.
    EXPECT_EQ(std::vector<int>{0x9}, MasksReceivedBy(child));

    ReceivedMessages().clear();
    child.GetTransform().SetLocalPositionOnCompareWithoutNotification(Vector3f(0, 5, 0));
    // The second call finds the value already stored and returns early, so the repeat neither adds
    // a bit nor causes a second message.
    child.GetTransform().SetLocalPositionOnCompareWithoutNotification(Vector3f(0, 5, 0));
    // The root has nothing pending, so the flush only walks through it and starts sending at the
    // child.
    root.GetTransform().SendTransformChangedToModifiedTransforms();
    EXPECT_TRUE(MasksReceivedBy(root).empty());
    EXPECT_EQ(std::vector<int>{0x1}, MasksReceivedBy(child));
    DestroyHierarchy(root);
}

TEST_F(TransformTest, SiblingOrderReachesOnlyListeningGameObjects)
{
    GameObject& root = NewGameObject("root");
    GameObject& quiet = NewGameObject("quiet", &root.GetTransform());
    GameObject& loud = NewGameObject("loud", &root.GetTransform(), true);
    ReceivedMessages().clear();
    // The order is now loud, quiet. A sibling change alone does not get past the listening check
    // in SendTransformChanged, whereas a parenting change does, so quiet hears nothing.
    quiet.GetTransform().SetAsLastSibling();
    EXPECT_EQ(0, CountMessages(quiet, "OnTransformParentChanged"));
    loud.GetTransform().SetSiblingIndex(1);
    // The sibling bit also triggers OnTransformParentChanged, even though the father is the same.
    EXPECT_EQ(std::vector<int>{0x80}, MasksReceivedBy(loud));
    EXPECT_EQ(1, CountMessages(loud, "OnTransformParentChanged"));
    EXPECT_EQ(1, loud.GetTransform().GetOrder());

    ReceivedMessages().clear();
    quiet.GetTransform().SetAsFirstSibling();
    EXPECT_TRUE(ReceivedMessages().empty()) << "already first: nothing moves, nothing is sent";
    // Indices out of range are clamped to the child list: -5 becomes 0, and 100 becomes 1 with two
    // children.
    quiet.GetTransform().SetSiblingIndex(-5);
    EXPECT_EQ(0, quiet.GetTransform().GetOrder());
    quiet.GetTransform().SetSiblingIndex(100);
    EXPECT_EQ(1, quiet.GetTransform().GetOrder());
    DestroyHierarchy(root);
}

TEST_F(TransformTest, SetParentMasksAndMessages)
{
    GameObject& father = NewGameObject("father", nullptr, true);
    // The father is moved, turned and scaled so that local and world values differ; with an
    // identity father, mixing up the two SetParent modes would go unnoticed.
    father.GetTransform().SetLocalTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f)), Vector3f(2, 2, 2));
    GameObject& moved = NewGameObject("moved", &father.GetTransform(), true);
    moved.GetTransform().SetLocalPosition(Vector3f(1, 1, 1));
    GameObject& below = NewGameObject("below", &moved.GetTransform(), true);
    const Vector3f position = moved.GetTransform().GetPosition();
    const Quaternionf rotation = moved.GetTransform().GetRotation();

    ReceivedMessages().clear();
    ASSERT_TRUE(moved.GetTransform().SetParent(nullptr, kWorldPositionStays));
    ExpectNear(position, moved.GetTransform().GetPosition());
    ExpectSameRotation(rotation, moved.GetTransform().GetRotation());
    // World placement is kept, so the moved object is told only of the new parenting. Its child
    // gets 0x20 | 0x100 | 0x1 = 0x121, since the walk adds position for anything below.
    EXPECT_EQ(std::vector<int>{0x20}, MasksReceivedBy(moved));
    EXPECT_EQ(std::vector<int>{0x121}, MasksReceivedBy(below));
    EXPECT_EQ(1, CountMessages(below, "OnTransformParentChanged"));
    // The "before" message is broadcast down the whole moved subtree, so a grandchild of the old
    // father hears it too.
    EXPECT_EQ(1, CountMessages(below, "OnBeforeTransformParentChanged"));
    EXPECT_EQ(1, CountMessages(father, "OnTransformChildrenChanged"));
    EXPECT_EQ(0, CountMessages(below, "OnTransformChildrenChanged"));

    ReceivedMessages().clear();
    const Vector3f local = moved.GetTransform().GetLocalPosition();
    ASSERT_TRUE(moved.GetTransform().SetParent(&father.GetTransform(), kLocalPositionStays));
    ExpectNear(local, moved.GetTransform().GetLocalPosition(), 0.0f);
    // Keeping local values under a scaled and turned father changes the world ones, so position,
    // rotation and scale join the parenting bit: 0x20 | 0xb = 0x2b.
    EXPECT_EQ(std::vector<int>{0x2b}, MasksReceivedBy(moved));
    EXPECT_EQ(std::vector<int>{0x12b}, MasksReceivedBy(below));

    // Re-parenting under the current father moves it last and tells that father twice.
    GameObject& other = NewGameObject("other", &father.GetTransform());
    ReceivedMessages().clear();
    ASSERT_TRUE(moved.GetTransform().SetParent(&father.GetTransform()));
    // The children were moved, other; re-parenting makes them other, moved.
    EXPECT_EQ(&moved.GetTransform(), &father.GetTransform().GetChild(1));
    EXPECT_EQ(2, CountMessages(father, "OnTransformChildrenChanged"));
    (void)other;
    // Reaches the moved object as well only because it is back under this father.
    DestroyHierarchy(father);
}

// A cycle of father links would make every world query loop forever.
TEST_F(TransformTest, SetParentRefusesCycles)
{
    GameObject& a = NewGameObject("a", nullptr, true);
    GameObject& b = NewGameObject("b", &a.GetTransform());
    GameObject& c = NewGameObject("c", &b.GetTransform());
    ReceivedMessages().clear();
    EXPECT_FALSE(a.GetTransform().SetParent(&a.GetTransform()));
    EXPECT_FALSE(a.GetTransform().SetParent(&c.GetTransform()));
    // A refused call must be rejected before the "before" broadcast, leaving no trace in the log.
    EXPECT_TRUE(ReceivedMessages().empty());
    EXPECT_EQ(nullptr, a.GetTransform().GetParent());
    EXPECT_EQ(2, GetTransformDepth(c.GetTransform()));
    DestroyHierarchy(a);
}

TEST_F(TransformTest, MatrixAndConversions)
{
    GameObject& root = NewGameObject("root");
    root.GetTransform().SetLocalTRS(Vector3f(1, 2, 3), Quaternionf::identity(), Vector3f(2, 2, 2));
    GameObject& child = NewGameObject("child", &root.GetTransform());
    child.GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    Matrix4x4f m;
    // Returns the scale kind, here 1 for uniform.
    EXPECT_EQ(1, root.GetTransform().CalculateTransformMatrix(m));
    EXPECT_EQ(2.0f, m.Get(0, 0));
    EXPECT_EQ(2.0f, m.Get(2, 2));
    ExpectNear(Vector3f(1, 2, 3), m.GetPosition(), 0.0f);
    // The child's (1, 0, 0) is scaled to (2, 0, 0), then shifted by (1, 2, 3).
    ExpectNear(Vector3f(3, 2, 3), child.GetTransform().GetPosition());
    // The inverse goes the other way: (2, 2, 3) - (1, 2, 3) = (1, 0, 0), halved by the scale.
    ExpectNear(Vector3f(0.5f, 0, 0), root.GetTransform().InverseTransformPoint(Vector3f(2, 2, 3)));

    root.GetTransform().SetLocalScale(Vector3f(0, 1, 1));
    // After the shift x is 6, but an axis whose scale is at most 0.00001 in size yields 0 instead
    // of being divided.
    EXPECT_EQ(0.0f, root.GetTransform().InverseTransformPoint(Vector3f(7, 2, 3)).x) << "zero scale gives 0, not infinity";
    DestroyHierarchy(root);
}

TEST_F(TransformTest, DeepChainFillsThirtyOneAncestorsAndTheIterativeBase)
{
    std::vector<GameObject*> chain{&NewGameObject("0")};
    for (int i = 1; i <= 40; ++i)
        chain.push_back(&NewGameObject("n", &chain.back()->GetTransform()));
    Transform& leaf = chain.back()->GetTransform();
    // Every cache in the chain must start invalid, or the walk up from the leaf would stop early
    // at the first valid ancestor.
    leaf.GetRoot().SetCacheDirty();
    Matrix4x4f m;
    // The leaf and 30 ancestors, chain[40] to chain[10], are filled from one fixed array. The 31st
    // ancestor, chain[9], multiplies its way to the root and stores only its own matrix, so
    // chain[8] and above stay invalid.
    leaf.CalculateTransformMatrix(m);
    // The leaf is chain[40]; its ancestors 1..31 are chain[39]..chain[9].
    for (int i = 40; i >= 9; --i)
        EXPECT_TRUE(chain[i]->GetTransform().IsWorldMatrixValid()) << i;
    for (int i = 8; i >= 0; --i)
        EXPECT_FALSE(chain[i]->GetTransform().IsWorldMatrixValid()) << i;
    DestroyHierarchy(*chain[0]);
}

// Random hierarchy: re-parenting that keeps world placement keeps it, and the
// cached world matrices equal the naive products of local matrices.
TEST_F(TransformTest, RandomHierarchyReparentingKeepsWorldPlacement)
{
    // A fixed seed repeats the same hierarchy and moves on each run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const int count = 10000;
    std::vector<GameObject*> nodes;
    GameObject& root = NewGameObject("root");
    nodes.push_back(&root);
    for (int i = 1; i < count; ++i)
    {
        // The father is picked among nodes that already exist, so the build cannot form a cycle.
        Transform* parent = &nodes[random() % nodes.size()]->GetTransform();
        GameObject& go = NewGameObject("n", parent);
        // Gives 0.5 to 1.5. A father scale near zero has no usable inverse, and no local position
        // could then keep the world one.
        const float s = 0.5f + 0.5f * (unit(random) + 1.0f);
        go.GetTransform().SetLocalTRS(Vector3f(unit(random), unit(random), unit(random)),
                                      EulerToQuaternion(Vector3f(unit(random), unit(random), unit(random))), Vector3f(s, s, s));
        nodes.push_back(&go);
    }
    int refused = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // Index 0 is skipped: the root is never moved, so all nodes stay below it and the final
        // destroy reaches them. The target may be any node, including the moved one or something
        // below it.
        Transform& moved = nodes[1 + random() % (count - 1)]->GetTransform();
        Transform& target = nodes[random() % count]->GetTransform();
        const Vector3f position = moved.GetPosition();
        const Quaternionf rotation = moved.GetRotation();
        if (!moved.SetParent(&target, kWorldPositionStays))
        {
            // A cycle is the only accepted reason for a refusal.
            EXPECT_TRUE(IsChildOrSameTransform(target, moved));
            ++refused;
            continue;
        }
        // The error allowed grows with distance: 1e-3 up to a magnitude of 1, then 5e-3 at 5, as
        // float rounding does.
        ExpectNear(position, moved.GetPosition(), 1e-3f * std::max(1.0f, Magnitude(position)));
        ExpectSameRotation(rotation, moved.GetRotation());
    }
    // If all moves were refused, the placement checks above would never have run.
    EXPECT_LT(refused, 1000);
    for (int i = 0; i < count; i += 37)
    {
        Transform& t = nodes[i]->GetTransform();
        Matrix4x4f naive;
        naive.SetIdentity();
        // Goes from the node up to the root, so each father's local matrix multiplies on the left.
        for (const Transform* a = &t; a != nullptr; a = a->GetParent())
        {
            Matrix4x4f local, product;
            a->CalculateLocalTransformMatrix(local);
            MultiplyMatrices4x4(&local, &naive, &product);
            naive = product;
        }
        // Read through the caches, which may be filled from a valid ancestor, unlike the product
        // above.
        const Matrix4x4f cached = t.GetLocalToWorldMatrix();
        for (int e = 0; e < 16; ++e)
            EXPECT_NEAR(naive[e], cached[e], 1e-3f * std::max(1.0f, std::fabs(naive[e])));
    }
    // Recomputing the matrices allocates nothing.
    root.GetTransform().SetCacheDirty();
    // Counting starts after SetCacheDirty, whose own walk builds a vector.
    MemoryManager& memory = GetMemoryManager();
    int before = 0, after = 0;
    for (int label = 0; label < kMemLabelCount; ++label)
        before += memory.GetAllocCount(MemLabelId(MemLabelIdentifier(label)));
    Matrix4x4f m;
    // After the moves a father may come later in this list than its child, so both the short path
    // with a valid father and the longer walk up can run.
    for (GameObject* go : nodes)
        go->GetTransform().CalculateTransformMatrix(m);
    for (int label = 0; label < kMemLabelCount; ++label)
        after += memory.GetAllocCount(MemLabelId(MemLabelIdentifier(label)));
    EXPECT_EQ(before, after);
    DestroyHierarchy(root);
}

TEST_F(TransformTest, PathLookups)
{
    GameObject& r = NewGameObject("R");
    GameObject& a1 = NewGameObject("A", &r.GetTransform());
    GameObject& a2 = NewGameObject("A", &r.GetTransform());
    GameObject& b = NewGameObject("B", &a2.GetTransform());
    Transform& root = r.GetTransform();
    EXPECT_EQ(&root, FindRelativeTransformWithPath(root, ""));
    // The first A has no B, so the search must back out of it and try the next child of the same
    // name.
    EXPECT_EQ(&b.GetTransform(), FindRelativeTransformWithPath(root, "A/B"));
    // A trailing slash is ignored, and of two equal names the first child wins.
    EXPECT_EQ(&a1.GetTransform(), FindRelativeTransformWithPath(root, "A/"));
    EXPECT_EQ(&root, FindRelativeTransformWithPath(b.GetTransform(), "../.."));
    EXPECT_EQ(nullptr, FindRelativeTransformWithPath(root, ".."));
    EXPECT_EQ(&b.GetTransform(), FindActiveTransformWithPath("/R/A/B"));
    EXPECT_EQ(nullptr, FindActiveTransformWithPath("/A/B")) << "A is not a root";
    EXPECT_EQ(nullptr, FindActiveTransformWithPath("RA"));
    // The given root's own name is left out; with a null root the path starts at the topmost name.
    EXPECT_EQ("A/B", CalculateTransformPath(b.GetTransform(), &root));
    EXPECT_EQ("R/A/B", CalculateTransformPath(b.GetTransform(), nullptr));
    EXPECT_EQ("", CalculateTransformPath(root, &root));
    EXPECT_EQ(&b.GetTransform(), FindTransformWithName(&root, "B"));
    DestroyHierarchy(r);
}

// A child entry that cannot be loaded (a null link, or an ID no object has)
// is absent for the name and path searches, which go on past it.
TEST_F(TransformTest, BrokenChildLinksAreSkippedBySearches)
{
    GameObject& r = NewGameObject("R");
    GameObject& a = NewGameObject("A", &r.GetTransform());
    GameObject& b = NewGameObject("B", &a.GetTransform());
    Transform& root = r.GetTransform();
    ImmediatePtr<Transform> unloadable;
    unloadable.SetInstanceID(987654320);
    for (Transform* father : {&root, &a.GetTransform()})
    {
        // Written straight into the child list, without SetParent or messages. Each list becomes
        // null, unloadable, real child, so a search that stopped at a bad entry would never reach
        // the real one.
        auto& children = father->GetChildrenInternalMutable();
        children.insert(children.begin(), ImmediatePtr<Transform>(nullptr));
        children.insert(children.begin() + 1, unloadable);
    }

    EXPECT_EQ(&b.GetTransform(), FindTransformWithName(&root, "B"));
    EXPECT_EQ(nullptr, FindTransformWithName(&root, "missing"));
    EXPECT_EQ(&b.GetTransform(), FindRelativeTransformWithPath(root, "A/B"));
    EXPECT_EQ(nullptr, FindRelativeTransformWithPath(root, "A/C"));
    EXPECT_EQ(&b.GetTransform(), FindActiveTransformWithPath("/R/A/B"));

    // Takes the two bad entries out again, so the hierarchy is destroyed with its real child
    // lists.
    for (Transform* father : {&root, &a.GetTransform()})
    {
        auto& children = father->GetChildrenInternalMutable();
        children.erase(children.begin(), children.begin() + 2);
    }
    DestroyHierarchy(r);
}

// The safe setters normalise: a rotation too short to have a direction is the
// identity, and a huge finite one keeps its direction (its float length
// overflows).
TEST_F(TransformTest, SafeRotationsAreNormalisedWhateverTheirLength)
{
    struct Case
    {
        Quaternionf given;
        Quaternionf stored;
    };
    // The cut-off is a length of 1e-5: 9e-6 becomes the identity, 2e-5 keeps its direction. For
    // (-3e38, 3e38, 3e38, 3e38), dividing by the largest component gives (-1, 1, 1, 1) of length
    // 2, hence halves. In the last case, w shrinks to about 3e-39, which is 0 within the
    // tolerance.
    const Case cases[] = {
        {Quaternionf(0, 0, 0, 0), Quaternionf::identity()},
        {Quaternionf(0, 0, 0, 1e-7f), Quaternionf::identity()},
        {Quaternionf(9e-6f, 0, 0, 0), Quaternionf::identity()},
        {Quaternionf(2e-5f, 0, 0, 0), Quaternionf(1, 0, 0, 0)},
        {Quaternionf(3e38f, 0, 0, 0), Quaternionf(1, 0, 0, 0)},
        {Quaternionf(-3e38f, 3e38f, 3e38f, 3e38f), Quaternionf(-0.5f, 0.5f, 0.5f, 0.5f)},
        {Quaternionf(0, 0, 3.4e38f, 1), Quaternionf(0, 0, 1, 0)},
    };
    // Without a father, world and local rotation are the same, so one expected value serves both
    // setters.
    GameObject& go = NewGameObject("turned");
    for (const Case& c : cases)
    {
        go.GetTransform().SetLocalRotationSafe(c.given);
        const Quaternionf q = go.GetTransform().GetLocalRotation();
        EXPECT_NEAR(q.x, c.stored.x, 1e-6f) << c.given.x << " " << c.given.w;
        EXPECT_NEAR(q.y, c.stored.y, 1e-6f);
        EXPECT_NEAR(q.z, c.stored.z, 1e-6f);
        EXPECT_NEAR(q.w, c.stored.w, 1e-6f);
        go.GetTransform().SetRotationSafe(c.given);
        EXPECT_NEAR(std::fabs(Dot(go.GetTransform().GetRotation(), c.stored)), 1.0f, 1e-5f) << c.given.x;
    }
    DestroyHierarchy(go);
}
