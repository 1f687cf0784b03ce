/*
 * Exercises the scene queries: component searches down and up a hierarchy, tag and main camera
 * lookups, the broadcast to all game objects, and display names. Each test builds small
 * hierarchies whose roots the fixture records and destroys at the end. Results are compared as
 * exact pointer or ID sequences, so the order of a search is tested along with its content.
 */
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include <gtest/gtest.h>

using Tovix::Component;
using Tovix::GameObject;

namespace
{
// Attaches a component by class ID and returns it, so that tests can compare search results by
// pointer.
Component* Add(GameObject& go, int classID)
{
    Component* component = static_cast<Component*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
    go.AddComponentInternal(component);
    return component;
}

class Queries : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        ReceivedMessages().clear();
    }
    void TearDown() override
    {
        // Destroying the roots takes their children along, so only roots need to be recorded.
        for (GameObject* root : roots)
            DestroyHierarchy(*root);
    }
    // Game objects without a parent should be made through here, or TearDown won't destroy them.
    // With listener set, the game object also records the messages it receives.
    GameObject& Root(const char* name, bool listener = false)
    {
        GameObject& go = NewGameObject(name, nullptr, listener);
        roots.push_back(&go);
        return go;
    }
    std::vector<GameObject*> roots;
};
} // namespace

TEST_F(Queries, ChildrenAreSearchedInPreOrderAndAncestorsUpwards)
{
    GameObject& root = Root("root");
    GameObject& child = NewGameObject("child", &root.GetTransform());
    GameObject& leaf = NewGameObject("leaf", &child.GetTransform());
    GameObject& second = NewGameObject("second", &root.GetTransform());
    Component* rootBox = Add(root, ClassID(BoxCollider));
    Component* leafSphere = Add(leaf, ClassID(SphereCollider));
    Component* secondBox = Add(second, ClassID(BoxCollider));

    std::vector<Component*> found;
    GetComponentsInChildren(root, false, ClassID(Collider), found);
    // Collider matches the derived box and sphere classes. The leaf's sphere comes before the
    // second child's box because a child's whole subtree is visited before its next sibling.
    EXPECT_EQ((std::vector<Component*>{rootBox, leafSphere, secondBox}), found);
    found.clear();
    GetComponentsInChildrenImpl<true>(root, ClassID(BoxCollider), found);
    EXPECT_EQ((std::vector<Component*>{rootBox, secondBox}), found);

    EXPECT_EQ(leafSphere, FindAncestorComponentImpl(leaf, ClassID(Collider))) << "the search starts at the game object";
    // Neither leaf nor child has a box, so the search climbs to the root.
    EXPECT_EQ(rootBox, FindAncestorComponentImpl(leaf, ClassID(BoxCollider)));
    // The sphere on the leaf is a Collider only by inheritance, which the exact-type search
    // doesn't accept.
    EXPECT_EQ(nullptr, FindAncestorComponentExactTypeImpl(leaf, ClassID(Collider)));

    root.SetSelfActive(false);
    found.clear();
    GetComponentsInChildren(root, false, ClassID(Collider), found);
    EXPECT_TRUE(found.empty()) << "everything below an inactive root is inactive";
    // With inactive objects included, the same search finds all three colliders again.
    GetComponentsInChildren(root, true, ClassID(Collider), found);
    EXPECT_EQ(3u, found.size());
}

TEST_F(Queries, TagSearchesSeeOnlyActiveTaggedGameObjects)
{
    GameObject& off = Root("off");
    Behaviour* offCamera = static_cast<Behaviour*>(Add(off, ClassID(Camera)));
    off.SetTag(5);
    offCamera->SetEnabled(false);
    GameObject& on = Root("on");
    Add(on, ClassID(Camera));
    on.SetTag(5);
    GameObject& hidden = Root("hidden");
    Add(hidden, ClassID(Camera));
    hidden.SetTag(5);
    hidden.SetSelfActive(false);
    Root("untagged");

    // The game object "off" is active and tagged but its camera is disabled, and "hidden" is
    // inactive, which leaves the camera of "on".
    EXPECT_EQ(on.QueryComponentImplementation(ClassID(Camera)), FindMainCamera());
    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(5, tagged);
    // A disabled component doesn't matter to a tag search: "off" is found, and as the first match
    // it is also the single result below.
    EXPECT_EQ((std::vector<GameObject*>{&off, &on}), tagged);
    EXPECT_EQ(&off, FindGameObjectWithTag(5));
    EXPECT_EQ(nullptr, FindGameObjectWithTag(0));
}

TEST_F(Queries, BroadcastGoesInAscendingInstanceIDToActiveGameObjects)
{
    GameObject& first = Root("first", true);
    GameObject& second = Root("second", true);
    GameObject& inactive = Root("inactive", true);
    GameObject& third = Root("third", true);
    inactive.SetSelfActive(false);
    // Drops whatever creation and deactivation may have sent, so only the broadcast is compared.
    ReceivedMessages().clear();
    MessageData data;
    SendMessageToEveryone(kLayerChanged, data);
    std::vector<int> receivers;
    for (const ReceivedMessage& message : ReceivedMessages())
        receivers.push_back(message.receiver);
    // Run-time IDs count down: the newest game object has the lowest ID.
    EXPECT_EQ((std::vector<int>{third.GetInstanceID(), second.GetInstanceID(), first.GetInstanceID()}), receivers);
}

TEST_F(Queries, DisplayNames)
{
    GameObject& crate = Root("Crate");
    Component* body = Add(crate, ClassID(Rigidbody));
    // A component is shown under its game object's name, followed by its own class.
    EXPECT_EQ("Crate (TovixEngine.Rigidbody)", TovixObjectToString(body));
    EXPECT_EQ("Crate (TovixEngine.GameObject)", TovixObjectToString(&crate));
    EXPECT_EQ("null", TovixObjectToString(nullptr));
    EXPECT_EQ("Rigidbody", GetComponentOrScriptName(*body));
}
