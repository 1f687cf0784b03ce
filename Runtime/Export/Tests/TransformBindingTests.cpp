#include <gtest/gtest.h>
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

glm::quat Glm(const Quaternionf& q) { return glm::quat(q.w, q.x, q.y, q.z); }
glm::vec3 Glm(const Vector3f& v) { return glm::vec3(v.x, v.y, v.z); }

// A transform at a position, turned and scaled, under a root that is also moved.
struct PlacedTransform
{
    PlacedTransform()
        : root(CreateTestGameObject("Root")), go(CreateTestGameObject("Placed", &TransformOf(root)))
    {
        TransformOf(root).SetLocalPosition(Vector3f(1.0f, -2.0f, 0.5f));
        TransformOf(root).SetLocalRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, 0.4f)));
        TransformOf(go).SetLocalPosition(Vector3f(3.0f, 4.0f, -1.0f));
        TransformOf(go).SetLocalRotation(EulerToQuaternion(Vector3f(0.3f, 0.9f, -0.5f)));
        TransformOf(go).SetLocalScale(Vector3f(2.0f, 0.5f, 1.5f));
    }
    ~PlacedTransform() { DestroyObjectHighLevel(&root); }

    glm::mat4 LocalToWorld(Tovix::GameObject& which) const
    {
        const Transform& t = TransformOf(which);
        glm::mat4 m = glm::translate(glm::mat4(1.0f), Glm(t.GetLocalPosition()));
        m = m * glm::mat4_cast(Glm(t.GetLocalRotation()));
        return glm::scale(m, Glm(t.GetLocalScale()));
    }
    glm::mat4 World() { return LocalToWorld(root) * LocalToWorld(go); }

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
    ExpectNear(transformed, glm::vec3(world * glm::vec4(Glm(point), 1.0f)));
    const Vector3f back = CallProbeValue<Vector3f>("InverseTransformPoint", {wrapper, &point});
    ExpectNear(back, glm::vec3(glm::inverse(world) * glm::vec4(Glm(point), 1.0f)));

    const Matrix4x4f worldToLocal = CallProbeValue<Matrix4x4f>("WorldToLocal", {wrapper});
    const glm::mat4 expected = glm::inverse(world);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(worldToLocal.m_Data[i], glm::value_ptr(expected)[i], kTolerance) << i;
}

TEST(TransformBindings, LookAtTurnsTowardsTheTargetOrStays)
{
    PlacedTransform placed;
    Transform& transform = TransformOf(placed.go);
    MonoObject* wrapper = WrapperOf(&transform);
    const Quaternionf before = transform.GetRotation();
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
    const glm::mat4 view = glm::lookAt(eye, eye - (Glm(target) - eye), Glm(up));
    ExpectSameRotation(transform.GetRotation(), glm::quat_cast(glm::inverse(view)));

    // Up along the direction: the shortest turn of z onto it.
    Vector3f above = transform.GetPosition() + Vector3f(0.0f, 5.0f, 0.0f);
    CallProbe("LookAtWithUp", {wrapper, &above, &up});
    ExpectNear(transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)), glm::vec3(0.0f, 1.0f, 0.0f));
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
    ExpectNear(moved.GetLocalPosition(), Glm(local));

    const Vector3f world = moved.GetPosition();
    CallProbe("SetParent", {wrapper, WrapperOf(&TransformOf(placed.root)), &gTrue});
    ExpectNear(moved.GetPosition(), Glm(world));
    CallProbe("SetParentProperty", {wrapper, nullptr});
    EXPECT_EQ(moved.GetParent(), nullptr);
    ExpectNear(moved.GetPosition(), Glm(world));

    // The undo call re-parents nothing.
    CallProbe("UndoSetParent", {wrapper, WrapperOf(&TransformOf(other))});
    EXPECT_EQ(moved.GetParent(), nullptr);
    DestroyObjectHighLevel(&other);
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
    const Case cases[] = {{0, "OnlyChild"},
                          {-1, "TovixEngine.TovixException: Transform child out of bounds"},
                          {1, "TovixEngine.TovixException: Transform child out of bounds"}};
    for (Case c : cases)
        EXPECT_EQ(CallProbeText("GetChild", {wrapper, &c.index}), c.outcome) << c.index;
    EXPECT_EQ(CallProbeText("IsChildOf", {wrapper, wrapper}), "True");
    EXPECT_EQ(CallProbeText("IsChildOf", {wrapper, nullptr}), "System.NullReferenceException: ");
    DestroyObjectHighLevel(&parent);
}

TEST(TransformBindings, DetachChildrenMakesRootsKeepingTheWorldPose)
{
    PlacedTransform placed;
    Tovix::GameObject& second = CreateTestGameObject("Second", &TransformOf(placed.root));
    const Vector3f world = TransformOf(placed.go).GetPosition();
    CallProbe("DetachChildren", {WrapperOf(&TransformOf(placed.root))});
    EXPECT_EQ(TransformOf(placed.root).GetChildrenCount(), 0);
    EXPECT_EQ(TransformOf(placed.go).GetParent(), nullptr);
    EXPECT_EQ(TransformOf(second).GetParent(), nullptr);
    ExpectNear(TransformOf(placed.go).GetPosition(), Glm(world));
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
    EXPECT_EQ(3, CallProbeValue<int>("DetachReturningChildren", {WrapperOf(&TransformOf(home))}));
    EXPECT_EQ(3, TransformOf(home).GetChildrenCount());
    DestroyObjectHighLevel(&home);

    Tovix::GameObject& parent = CreateTestGameObject("Leaving");
    Tovix::GameObject& first = CreateTestGameObject("First", &TransformOf(parent));
    const int secondID = CreateTestGameObject("Second", &TransformOf(parent)).GetInstanceID();
    CreateTestGameObject("Third", &TransformOf(parent));
    const int parentID = parent.GetInstanceID();
    MonoObject* wrapper = WrapperOf(&TransformOf(parent));
    CallProbe("DestroyItselfOnChildrenChanged", {wrapper});
    CallProbe("DetachChildren", {wrapper});
    EXPECT_EQ(nullptr, Object::IDToPointer(parentID));
    EXPECT_EQ(nullptr, Object::IDToPointer(secondID));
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
    CallProbe("SetDetachTarget", {WrapperOf(&TransformOf(parent))});
    DazuRavodorud* script = static_cast<DazuRavodorud*>(
        Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
    script->Reset();
    MonoClass* scriptClass = GetBindingTestClass("BindingTests.DetachOnDisable");
    script->SetScript(PPtr<MonoScript>(CreateMonoScriptFromScriptingType(scriptClass)));
    Tovix::GameObject::AddComponentInternal(parent, *script);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    {
        LogCollector log;
        parent.SetSelfActive(false);
        EXPECT_NE(log.Text().find("Cannot change GameObject hierarchy while activating or deactivating the parent."),
                  std::string::npos);
    }
    EXPECT_EQ(TransformOf(parent).GetChildrenCount(), 2);
    CallProbe("SetDetachTarget", {nullptr});
    DestroyObjectHighLevel(&parent);
}
