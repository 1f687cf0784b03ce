/*
 * Tests the rules for adding and removing components on a game object: which required components
 * come along, which additions are refused and with what message, and what blocks a removal. Each
 * test builds its own game objects through the fixture, calls the utility functions by class name
 * or class ID, and compares the component list or the error text. The messages are compared in
 * full, so any change of wording in the utility has to be repeated here.
 */
#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

using Tovix::Component;
using Tovix::GameObject;

namespace
{
// Starts the object model before each test and destroys all objects after it, so that no test sees
// another's game objects.
class AddingComponents : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override { DestroyAllObjectsForTests(); }

    GameObject& MakeGameObject(const char* name)
    {
        GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
        go->Reset();
        go->SetName(name);
        return *go;
    }

    // Lists class IDs in component order and keeps duplicates, so a comparison checks order and
    // count as well as presence.
    static std::vector<int> ClassesOf(const GameObject& go)
    {
        std::vector<int> classes;
        for (int i = 0; i < go.GetComponentCount(); ++i)
            classes.push_back(go.GetComponentClassIDAtIndex(i));
        return classes;
    }
};
} // namespace

TEST_F(AddingComponents, RequirementsComeFirstInDependencyOrder)
{
    GameObject& go = MakeGameObject("Door");
    std::string error;
    // One call has to add three components: the joint needs a Rigidbody, and a Transform comes
    // before both.
    Component* joint = AddComponent(go, "HingeJoint", &error);
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(ClassID(HingeJoint), joint->GetClassID());
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(Rigidbody), ClassID(HingeJoint)}), ClassesOf(go));
    EXPECT_EQ("", error);
    EXPECT_EQ(&go, joint->GetGameObjectPtr());
}

TEST_F(AddingComponents, RefusalsCarryTheirMessages)
{
    // Components in `before` are added first and must succeed; `added` must then be refused with
    // exactly `message`.
    struct Case { std::vector<const char*> before; const char* added; const char* message; };
    const Case cases[] = {
        {{}, "AudioLowPassFilter",
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object 'Thing' first."},
        {{"Rigidbody"}, "Rigidbody", "Can't add component 'Rigidbody' to Thing because such a component is already added to the game object!"},
        {{"BoxCollider"}, "Rigidbody2D", "Can't add component 'Rigidbody2D' to Thing because it conflicts with the existing 'BoxCollider' derived component!"},
        {{}, "Collider", "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from 'Collider' instead."},
        {{}, "Material", "Can't add component because 'Material' is not derived from Component."},
        {{}, "NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!"},
    };
    for (const Case& c : cases)
    {
        // A new object for each case, so that components from an earlier case cannot cause the
        // refusal.
        GameObject& go = MakeGameObject("Thing");
        for (const char* name : c.before)
            ASSERT_NE(nullptr, AddComponent(go, name));
        // Counted after the setup, which can add more than it names: a BoxCollider brings a
        // Transform with it.
        const size_t countBefore = size_t(go.GetComponentCount());
        std::string error;
        EXPECT_EQ(nullptr, AddComponent(go, c.added, &error)) << c.added;
        EXPECT_EQ(c.message, error);
        EXPECT_EQ(countBefore, size_t(go.GetComponentCount())) << "a refused collection adds nothing";
        // Repeats the refused call with a null error pointer, which must be accepted and must not
        // change the outcome.
        EXPECT_EQ(nullptr, AddComponent(go, c.added, nullptr)) << "same decision without an error string";
    }
}

TEST_F(AddingComponents, RepeatableClassesAndTheEnginePrefix)
{
    GameObject& go = MakeGameObject("Crate");
    EXPECT_NE(nullptr, AddComponent(go, "BoxCollider"));
    EXPECT_NE(nullptr, AddComponent(go, "BoxCollider"));
    // The name with its engine prefix must resolve to the same class as plain Rigidbody, as the
    // list below confirms.
    EXPECT_NE(nullptr, AddComponent(go, "TovixEngine.Rigidbody"));
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(BoxCollider), ClassID(BoxCollider), ClassID(Rigidbody)}), ClassesOf(go));
    // A second Rigidbody is refused although a second BoxCollider was accepted, and a 2D collider
    // is refused beside the 3D components, while another 3D collider is allowed.
    EXPECT_FALSE(CanAddComponent(go, ClassID(Rigidbody)));
    EXPECT_FALSE(CanAddComponent(go, ClassID(CircleCollider2D)));
    EXPECT_TRUE(CanAddComponent(go, ClassID(SphereCollider)));
    EXPECT_FALSE(WillAddComponentChangeTransform(go, ClassID(Camera)));
    GameObject& empty = MakeGameObject("Empty");
    // Unlike the crate, this object has no Transform yet, so adding a Camera would give it one.
    EXPECT_TRUE(WillAddComponentChangeTransform(empty, ClassID(Camera)));
}

TEST_F(AddingComponents, RemovalIsRefusedWhileSomethingDependsOnTheComponent)
{
    GameObject& go = MakeGameObject("Door");
    Component* joint = AddComponent(go, ClassID(HingeJoint));
    ASSERT_NE(nullptr, joint);
    // Neither component was asked for by name; both came in as requirements of the joint.
    Component* body = go.QueryComponentImplementation(ClassID(Rigidbody));
    Component* transform = go.QueryComponentImplementation(ClassID(Transform));
    std::string error;
    EXPECT_FALSE(CanRemoveComponent(*body, &error));
    EXPECT_EQ("Can't remove Rigidbody because HingeJoint depends on it", error);
    EXPECT_FALSE(CanRemoveComponent(*transform, &error));
    EXPECT_EQ("Can't destroy Transform component of 'Door'. If you want to destroy the game object, please call 'Destroy' on the game "
              "object instead. Destroying the transform component is not allowed.",
              error);
    // Nothing depends on the joint, so it may go. The string still holds the previous refusal at
    // this point, so the check after this one shows that success clears it.
    EXPECT_TRUE(CanRemoveComponent(*joint, &error));
    EXPECT_EQ("", error);
}
