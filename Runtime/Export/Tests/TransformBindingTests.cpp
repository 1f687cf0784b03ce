/*
 * Runs script-side probes on transforms and checks what they return, or the native state they
 * leave, against glm or values worked out by hand. The CallProbe family takes an array of untyped
 * pointers: managed objects go in as they are, plain values by address. Tests build small
 * hierarchies with CreateTestGameObject, act on them through wrappers, then read the native
 * Transform to see what changed. Destroying a root takes its children with it, so a test that
 * detaches an object must destroy that object itself.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"

namespace
{
// An absolute tolerance, meant for values of ordinary size. The tests with scales of 1e9 and more
// divide by the expected value and compare the ratio with 1 instead.
const float kTolerance = 1e-4f;
// Probe arguments go by address.
bool gFalse = false;
bool gTrue = true;

void ExpectNear(const Vector3f& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

void ExpectSameRotation(const Quaternionf& actual, const glm::quat& expected)
{
    // q and -q are the same rotation.
    const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, kTolerance);
}

// glm's constructor takes w first, while Quaternionf is built with w last.
glm::quat Glm(const Quaternionf& q) { return glm::quat(q.w, q.x, q.y, q.z); }
glm::vec3 Glm(const Vector3f& v) { return glm::vec3(v.x, v.y, v.z); }

// A transform at a position, turned and scaled, under a root that is also moved.
struct PlacedTransform
{
    // The child's scale differs on each axis, so a wrong order of scale and rotation shows in the
    // results. The root keeps unit scale, which leaves the world matrix free of shear.
    PlacedTransform()
        : root(CreateTestGameObject("Root")), go(CreateTestGameObject("Placed", &TransformOf(root)))
    {
        TransformOf(root).SetLocalPosition(Vector3f(1.0f, -2.0f, 0.5f));
        TransformOf(root).SetLocalRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, 0.4f)));
        TransformOf(go).SetLocalPosition(Vector3f(3.0f, 4.0f, -1.0f));
        TransformOf(go).SetLocalRotation(EulerToQuaternion(Vector3f(0.3f, 0.9f, -0.5f)));
        TransformOf(go).SetLocalScale(Vector3f(2.0f, 0.5f, 1.5f));
    }
    // Destroys what still hangs under the root. A test that moves go elsewhere has to destroy go
    // on its own.
    ~PlacedTransform() { DestroyObjectHighLevel(&root); }

    // Builds translation * rotation * scale from the local values alone, so the engine's own
    // matrix code has no part in the expected result. Each glm call multiplies on the right: a
    // point is scaled first, then turned, then moved.
    glm::mat4 LocalToWorld(Tovix::GameObject& which) const
    {
        const Transform& t = TransformOf(which);
        glm::mat4 m = glm::translate(glm::mat4(1.0f), Glm(t.GetLocalPosition()));
        m = m * glm::mat4_cast(Glm(t.GetLocalRotation()));
        return glm::scale(m, Glm(t.GetLocalScale()));
    }
    // The parent's matrix stands on the left. This covers exactly two levels, so it holds while go
    // is a direct child of root and root has no parent.
    glm::mat4 World() { return LocalToWorld(root) * LocalToWorld(go); }

    // Must stay declared before go: members are initialised in declaration order, and the
    // initializer of go uses root as the parent.
    Tovix::GameObject& root;
    Tovix::GameObject& go;
};
} // namespace

TEST(TransformBindings, ConversionsAgreeWithAnIndependentMatrix)
{
    PlacedTransform placed;
    MonoObject* wrapper = WrapperOf(&TransformOf(placed.go));
    const glm::mat4 world = placed.World();
    Vector3f point(0.25f, -1.5f, 2.0f);

    const Vector3f transformed = CallProbeValue<Vector3f>("TransformPoint", {wrapper, &point});
    // A w of 1 makes the translation count; with 0 the point would be treated as a direction.
    ExpectNear(transformed, glm::vec3(world * glm::vec4(Glm(point), 1.0f)));
    // Takes the original point as a world position rather than feeding back the result above, so
    // errors in the two directions cannot cancel each other out.
    const Vector3f back = CallProbeValue<Vector3f>("InverseTransformPoint", {wrapper, &point});
    ExpectNear(back, glm::vec3(glm::inverse(world) * glm::vec4(Glm(point), 1.0f)));

    const Matrix4x4f worldToLocal = CallProbeValue<Matrix4x4f>("WorldToLocal", {wrapper});
    const glm::mat4 expected = glm::inverse(world);
    // glm stores its matrices column by column, so comparing the raw arrays index by index also
    // pins the memory layout of m_Data.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(worldToLocal.m_Data[i], glm::value_ptr(expected)[i], kTolerance) << i;
}

TEST(TransformBindings, LookAtTurnsTowardsTheTargetOrStays)
{
    PlacedTransform placed;
    Transform& transform = TransformOf(placed.go);
    MonoObject* wrapper = WrapperOf(&transform);
    const Quaternionf before = transform.GetRotation();
    // Looking at its own position gives a zero direction, which names no rotation. The old
    // rotation has to survive bit for bit, hence the exact comparisons below.
    Vector3f own = transform.GetPosition();
    CallProbe("LookAt", {wrapper, &own});
    const Quaternionf after = transform.GetRotation();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z);
    EXPECT_EQ(after.w, before.w);

    // glm's view matrix looks down -z; the engine's rotation turns +z to the target.
    Vector3f target(10.0f, 3.0f, -7.0f);
    Vector3f up(0.0f, 1.0f, 0.0f);
    CallProbe("LookAtWithUp", {wrapper, &target, &up});
    const glm::vec3 eye = Glm(transform.GetPosition());
    // The view looks at the target mirrored through the eye: for a target at eye + d it faces eye
    // - d, which puts its +z axis along d. A view matrix maps world to camera, so its inverse
    // holds the rotation to compare.
    const glm::mat4 view = glm::lookAt(eye, eye - (Glm(target) - eye), Glm(up));
    ExpectSameRotation(transform.GetRotation(), glm::quat_cast(glm::inverse(view)));

    // Up along the direction: the shortest turn of z onto it.
    Vector3f above = transform.GetPosition() + Vector3f(0.0f, 5.0f, 0.0f);
    CallProbe("LookAtWithUp", {wrapper, &above, &up});
    // With the direction parallel to up, the roll about it is not fixed by the two inputs, so the
    // check is where z lands and not the whole rotation.
    ExpectNear(transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)), glm::vec3(0.0f, 1.0f, 0.0f));
}

// Directions and axes whose float squares overflow turn exactly as the unit
// ones do: none of these calls may see a zero vector or hand back NaN.
TEST(TransformBindings, LongDirectionsAndAxesTurnAsUnitOnes)
{
    // 1 is the plain case. 1e20 squares to 1e40, beyond the float limit of about 3.4e38, and at
    // 3e38 even adding two components overflows.
    for (float s : {1.0f, 1e20f, 3e38f})
    {
        SCOPED_TRACE(s);
        Vector3f x(s, 0, 0), xy(s, s, 0), along(0, s, 0), up(0, 1, 0);
        // The first vector becomes unit x. The second loses its part along x, (s, s, 0) to (0, s,
        // 0), and is then scaled to unit y.
        EXPECT_EQ("1 0 0 | 0 1 0", CallProbeText("OrthoNormalize", {&x, &xy}));
        const Quaternionf look = CallProbeValue<Quaternionf>("LookRotation", {&along, &up});
        // Direction and up are both +y here, so the result is the shortest turn from z to y: -90
        // degrees about x, with x = sin(-45°) and w = cos(-45°). The comparison is by component,
        // so the sign counts too.
        EXPECT_NEAR(-0.7071068f, look.x, kTolerance);
        EXPECT_NEAR(0.7071068f, look.w, kTolerance);

        struct Turn
        {
            const char* probe;
            float startDegrees; // about y
            float degrees;
            Quaternionf expected;
        };
        // The last row tells a world axis from a local one. 30 degrees about y is (0, 0.258819, 0,
        // 0.9659258); a half turn about world x multiplies from the left and gives (0.9659258, 0,
        // 0.258819, 0). About the object's own x, z would come out as -0.258819.
        const Turn turns[] = {
            {"RotateAround", 0, 90, Quaternionf(0.7071068f, 0, 0, 0.7071068f)},
            {"RotateAroundLocal", 0, 90, Quaternionf(0.7071068f, 0, 0, 0.7071068f)},
            {"RotateAround", 30, 180, Quaternionf(0.9659258f, 0, 0.258819f, 0)},
        };
        for (const Turn& turn : turns)
        {
            SCOPED_TRACE(turn.probe);
            // A fresh object for each row, so no rotation carries over from the row before.
            Tovix::GameObject& go = CreateTestGameObject("Turned");
            Transform& transform = TransformOf(go);
            transform.SetLocalEulerAngles(Vector3f(0, turn.startDegrees, 0));
            // A copy, because the rows are const and the probe takes untyped pointers to non-const
            // data.
            float degrees = turn.degrees;
            CallProbe(turn.probe, {WrapperOf(&transform), &x, &degrees});
            ExpectSameRotation(transform.GetRotation(), Glm(turn.expected));
            DestroyObjectHighLevel(&go);
        }

        // A target straight above, along the up vector: the shortest turn of z onto it.
        Tovix::GameObject& looking = CreateTestGameObject("Looking");
        CallProbe("LookAtWithUp", {WrapperOf(&TransformOf(looking)), &along, &up});
        ExpectNear(TransformOf(looking).TransformDirection(Vector3f(0, 0, 1)), glm::vec3(0, 1, 0));
        DestroyObjectHighLevel(&looking);
    }
}

// Chains of game objects, each scaled 1e9 by script: the scales whose world
// product would leave the range are refused, so the leaf's world pose stays
// finite and a position set on it reads back.
TEST(TransformBindings, NestedScalesStayWithinTheWorldRange)
{
    const std::string refused = "System.ArgumentOutOfRangeException: Transform.";
    auto finite = [](const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    // One level stays in range, and so do two. From the third on each scale is refused, so 4, 5
    // and 8 levels give 2, 3 and 6 refusals.
    for (int parents : {1, 4, 5, 8})
    {
        SCOPED_TRACE(parents);
        std::vector<Tovix::GameObject*> chain{&CreateTestGameObject("Level")};
        // Each new level hangs under the last one, so the front of the chain is the root and the
        // back is the leaf's parent.
        for (int i = 1; i < parents; ++i)
            chain.push_back(&CreateTestGameObject("Level", &TransformOf(*chain.back())));
        Tovix::GameObject& leaf = CreateTestGameObject("Leaf", &TransformOf(*chain.back()));
        MonoObject* leafWrapper = WrapperOf(&TransformOf(leaf));
        Vector3f big(1e9f, 1e9f, 1e9f);
        int refusals = 0;
        // Goes from the root down, so each level is judged against ancestors that already have
        // their scale: 1e9, then 1e18, then a refused 1e27. A refused level keeps scale 1, so the
        // next one meets 1e18 again.
        for (Tovix::GameObject* level : chain)
        {
            const std::string outcome = CallProbeText("SetLocalScaleOutcome", {WrapperOf(&TransformOf(*level)), &big});
            if (outcome != "ok")
            {
                // Searching backwards from position 0 can match at the start and nowhere else, so
                // this is a test for a prefix; the rest of the message is left open.
                EXPECT_EQ(0u, outcome.rfind(refused + "localScale: the scale in the world", 0)) << outcome;
                EXPECT_EQ(Vector3f(1, 1, 1), TransformOf(*level).GetLocalScale());
                ++refusals;
            }
        }
        EXPECT_EQ(std::max(0, parents - 2), refusals);

        TransformOf(leaf).SetLocalPosition(Vector3f(1, 0, 0));
        const Vector3f position = CallProbeValue<Vector3f>("PositionOf", {leafWrapper});
        const Vector3f lossy = CallProbeValue<Vector3f>("LossyScaleOf", {leafWrapper});
        EXPECT_TRUE(finite(position));
        // One unit along x below the last level becomes the product of the scales: 1e9 for a
        // single level, 1e18 for the longer chains.
        EXPECT_NEAR(1.0, position.x / (parents == 1 ? 1e9 : 1e18), 1e-5);
        EXPECT_NEAR(1.0, lossy.y / (parents == 1 ? 1e9 : 1e18), 1e-5);
        Vector3f target(1, 2, 3);
        CallProbe("SetPosition", {leafWrapper, &target});
        // Reading back 1, 2 and 3 needs local values near 1e-18 under a scale of 1e18, still well
        // within the range of a normal float.
        ExpectNear(CallProbeValue<Vector3f>("PositionOf", {leafWrapper}), glm::vec3(1, 2, 3));

        // A scaled root moved under the leaf: keeping its local scale leaves
        // the range below two levels of 1e9; keeping its world scale never does.
        Tovix::GameObject& scaled = CreateTestGameObject("Scaled");
        TransformOf(scaled).SetLocalScale(big);
        MonoObject* scaledWrapper = WrapperOf(&TransformOf(scaled));
        // Keeping the local scale multiplies 1e9 by the leaf's world scale: 1e18 fits with one
        // parent, 1e27 does not with more.
        const std::string keepLocal = CallProbeText("SetParentOutcome", {scaledWrapper, leafWrapper, &gFalse});
        if (parents == 1)
            EXPECT_EQ("ok", keepLocal);
        else
        {
            EXPECT_EQ(0u, keepLocal.rfind(refused + "SetParent: the scale in the world", 0)) << keepLocal;
            // A refused call must leave nothing half done: neither the parent nor the scale may
            // have changed.
            EXPECT_EQ(nullptr, TransformOf(scaled).GetParent());
            EXPECT_EQ(Vector3f(1e9f, 1e9f, 1e9f), TransformOf(scaled).GetLocalScale());
            // Keeping the world scale turns the local one into 1e9 / 1e18 = 1e-9, which is
            // accepted. The run with four parents goes through the property instead, which takes
            // no flag and so gets a shorter argument list.
            EXPECT_EQ("ok", CallProbeText(parents == 4 ? "SetParentPropertyOutcome" : "SetParentOutcome",
                                          parents == 4 ? std::vector<void*>{scaledWrapper, leafWrapper}
                                                       : std::vector<void*>{scaledWrapper, leafWrapper, &gTrue}));
            EXPECT_EQ(&TransformOf(leaf), TransformOf(scaled).GetParent());
            EXPECT_NEAR(1.0, TransformOf(scaled).GetWorldScaleLossy().x / 1e9, 1e-5);
        }
        // By now this object sits under the leaf, so it has to go before the chain: destroying the
        // chain first would take it along and leave the reference dangling.
        DestroyObjectHighLevel(&scaled);
        DestroyObjectHighLevel(chain.front());
    }
}

TEST(TransformBindings, ReparentingKeepsLocalOrWorldValues)
{
    PlacedTransform placed;
    Tovix::GameObject& other = CreateTestGameObject("Other");
    TransformOf(other).SetLocalPosition(Vector3f(-5.0f, 0.0f, 2.0f));
    Transform& moved = TransformOf(placed.go);
    MonoObject* wrapper = WrapperOf(&moved);

    const Vector3f local = moved.GetLocalPosition();
    CallProbe("SetParent", {wrapper, WrapperOf(&TransformOf(other)), &gFalse});
    EXPECT_EQ(moved.GetParent(), &TransformOf(other));
    // With the flag false the local position stays and the world position moves with the new
    // parent.
    ExpectNear(moved.GetLocalPosition(), Glm(local));

    // Read again after the first move, because that move changed it: (-5, 0, 2) + (3, 4, -1) =
    // (-2, 4, 1) under the unrotated parent. The next two moves have to keep this value.
    const Vector3f world = moved.GetPosition();
    CallProbe("SetParent", {wrapper, WrapperOf(&TransformOf(placed.root)), &gTrue});
    ExpectNear(moved.GetPosition(), Glm(world));
    // Assigning null through the property makes a root, and keeps the world position just as the
    // flag true does.
    CallProbe("SetParentProperty", {wrapper, nullptr});
    EXPECT_EQ(moved.GetParent(), nullptr);
    ExpectNear(moved.GetPosition(), Glm(world));

    // The undo call re-parents nothing.
    CallProbe("UndoSetParent", {wrapper, WrapperOf(&TransformOf(other))});
    EXPECT_EQ(moved.GetParent(), nullptr);
    DestroyObjectHighLevel(&other);
    // It ended as a root, out of reach of the destructor of PlacedTransform.
    DestroyObjectHighLevel(&placed.go);
}

TEST(TransformBindings, ChildrenByIndexAndAncestry)
{
    Tovix::GameObject& parent = CreateTestGameObject("Parent");
    CreateTestGameObject("OnlyChild", &TransformOf(parent));
    MonoObject* wrapper = WrapperOf(&TransformOf(parent));
    struct Case
    {
        int index;
        const char* outcome;
    };
    // With a single child, -1 and 1 are the nearest indices outside the valid range on either
    // side.
    const Case cases[] = {{0, "OnlyChild"},
                          {-1, "TovixEngine.TovixException: Transform child out of bounds"},
                          {1, "TovixEngine.TovixException: Transform child out of bounds"}};
    // Taken by value so that the address of a non-const index can go to the probe.
    for (Case c : cases)
        EXPECT_EQ(CallProbeText("GetChild", {wrapper, &c.index}), c.outcome) << c.index;
    // A transform counts as a child of itself, while a null argument raises an exception instead
    // of answering False.
    EXPECT_EQ(CallProbeText("IsChildOf", {wrapper, wrapper}), "True");
    EXPECT_EQ(CallProbeText("IsChildOf", {wrapper, nullptr}), "System.NullReferenceException: ");
    DestroyObjectHighLevel(&parent);
}

TEST(TransformBindings, DetachChildrenMakesRootsKeepingTheWorldPose)
{
    PlacedTransform placed;
    Tovix::GameObject& second = CreateTestGameObject("Second", &TransformOf(placed.root));
    // The root is moved and turned, so the child's local values must be rewritten on detaching for
    // this position to hold.
    const Vector3f world = TransformOf(placed.go).GetPosition();
    CallProbe("DetachChildren", {WrapperOf(&TransformOf(placed.root))});
    EXPECT_EQ(TransformOf(placed.root).GetChildrenCount(), 0);
    EXPECT_EQ(TransformOf(placed.go).GetParent(), nullptr);
    EXPECT_EQ(TransformOf(second).GetParent(), nullptr);
    ExpectNear(TransformOf(placed.go).GetPosition(), Glm(world));
    // Both former children are roots now and no longer go down with placed.root.
    DestroyObjectHighLevel(&second);
    DestroyObjectHighLevel(&placed.go);
}

// Children whose callbacks put them back are each detached once, and a
// parent that destroys itself when told is not used afterwards.
TEST(TransformBindings, DetachChildrenTakesEachChildOnceWhateverTheCallbacksDo)
{
    Tovix::GameObject& home = CreateTestGameObject("Home");
    for (const char* name : {"A", "B", "C"})
        CreateTestGameObject(name, &TransformOf(home));
    // The callbacks put each child back at once, so a loop that ran until no child was left would
    // never end. Three detachments are counted, and three children are home again afterwards.
    EXPECT_EQ(3, CallProbeValue<int>("DetachReturningChildren", {WrapperOf(&TransformOf(home))}));
    EXPECT_EQ(3, TransformOf(home).GetChildrenCount());
    DestroyObjectHighLevel(&home);

    Tovix::GameObject& parent = CreateTestGameObject("Leaving");
    Tovix::GameObject& first = CreateTestGameObject("First", &TransformOf(parent));
    // Kept as an ID because this child dies with the parent, and a reference to it could not be
    // used for the check afterwards. The parent's ID is read early for the same reason.
    const int secondID = CreateTestGameObject("Second", &TransformOf(parent)).GetInstanceID();
    CreateTestGameObject("Third", &TransformOf(parent));
    const int parentID = parent.GetInstanceID();
    MonoObject* wrapper = WrapperOf(&TransformOf(parent));
    CallProbe("DestroyItselfOnChildrenChanged", {wrapper});
    CallProbe("DetachChildren", {wrapper});
    EXPECT_EQ(nullptr, Object::IDToPointer(parentID));
    EXPECT_EQ(nullptr, Object::IDToPointer(secondID));
    // The first child was already out when the parent destroyed itself, so it survives as a root
    // and needs its own clean-up.
    EXPECT_EQ(nullptr, TransformOf(first).GetParent());
    DestroyObjectHighLevel(&first);
}

// While its game object deactivates, a parent refuses every change of its
// children's parents: detaching steps over each refused child and ends.
TEST(TransformBindings, DetachChildrenEndsWhenTheHierarchyRefuses)
{
    Tovix::GameObject& parent = CreateTestGameObject("Deactivating");
    CreateTestGameObject("KeptA", &TransformOf(parent));
    CreateTestGameObject("KeptB", &TransformOf(parent));
    // The target is handed over without naming a component, so it is stored apart from the script
    // and has to be cleared by hand at the end.
    CallProbe("SetDetachTarget", {WrapperOf(&TransformOf(parent))});
    DazuRavodorud* script = static_cast<DazuRavodorud*>(
        Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
    script->Reset();
    MonoClass* scriptClass = GetBindingTestClass("BindingTests.DetachOnDisable");
    script->SetScript(PPtr<MonoScript>(CreateMonoScriptFromScriptingType(scriptClass)));
    Tovix::GameObject::AddComponentInternal(parent, *script);
    // Comes last, once the script class is set and the component sits on its game object.
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    {
        LogCollector log;
        // Deactivating runs the script, which tries to detach the children in the middle of the
        // change. The collector's scope holds just this call, so the message found must come from
        // it.
        parent.SetSelfActive(false);
        EXPECT_NE(log.Text().find("Cannot change GameObject hierarchy while activating or deactivating the parent."),
                  std::string::npos);
    }
    EXPECT_EQ(TransformOf(parent).GetChildrenCount(), 2);
    CallProbe("SetDetachTarget", {nullptr});
    DestroyObjectHighLevel(&parent);
}
