/*
 * Damages game objects on purpose and checks how the consistency pass repairs them. Tests write
 * component lists and parent links through internal setters that skip the usual checks, run
 * CheckGameObjectConsistency or an object's own CheckConsistency, then compare the component list,
 * the hierarchy and the logged messages. A log capture has to start before the check and be
 * stopped before its text is read. Since damaged links can form rings or leave objects out of
 * every list, several tests take links apart or destroy leftovers by hand at the end.
 */
#include "Runtime/Misc/GameObjectConsistency.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include <gtest/gtest.h>

using Tovix::Component;
using Tovix::GameObject;

namespace
{
// The component belongs to no game object yet. The caller has to add it to one, or destroy it.
Component* Produce(int classID)
{
    Component* component = static_cast<Component*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
    component->Reset();
    return component;
}

// The object has no components at all, so there is no transform to ask for until a test adds one
// or the repair does. It starts the scene itself and may be called again while one is running, as
// the loops below do.
GameObject& EmptyGameObject(const char* name)
{
    StartSceneForTests();
    GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    go->SetName(name);
    return *go;
}

// Links child under father without any checks, as a damaged file would.
void Link(Transform& child, Transform& father)
{
    // Both sides are written, the father pointer and the child list. An earlier father is not
    // told, so linking a child twice leaves it in two lists.
    child.SetFatherInternal(&father);
    father.GetChildrenInternalMutable().push_back(&child);
}

// Keeps list order, so comparisons also check that the transform is in front.
std::vector<int> ClassesOf(const GameObject& go)
{
    std::vector<int> classes;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        classes.push_back(go.GetComponentClassIDAtIndex(i));
    return classes;
}
} // namespace

TEST(Consistency, AGameObjectWithoutComponentsGetsATransform)
{
    GameObject& go = EmptyGameObject("Bare");
    LogCapture log;
    CheckGameObjectConsistency(go);
    const std::string text = log.Stop();
    EXPECT_EQ((std::vector<int>{ClassID(Transform)}), ClassesOf(go));
    EXPECT_NE(std::string::npos, text.find("Transform component could not be found on game object. Adding one!"));
    // The first and last occurrence coincide only if the text appears once.
    EXPECT_EQ(text.find("Adding one!"), text.rfind("Adding one!")) << "one message";
    DestroyHierarchy(go);
}

TEST(Consistency, SurplusTransformsMergeIntoTheFirstAndTheKeptOneMovesToTheFront)
{
    GameObject& go = EmptyGameObject("Twice");
    // The mesh filter goes in first on purpose: the kept transform then starts at index 1 and has
    // to be moved to 0.
    go.AddComponentInternal(Produce(ClassID(MeshFilter)));
    Transform* first = static_cast<Transform*>(Produce(ClassID(Transform)));
    Transform* second = static_cast<Transform*>(Produce(ClassID(Transform)));
    go.AddComponentInternal(first);
    go.AddComponentInternal(second);
    GameObject& child = NewGameObject("Child");
    // The child hangs below the surplus transform, so the merge has to hand it over or it would
    // lose its father.
    Link(child.GetTransform(), *second);
    // Noted now because the merge destroys this transform; afterwards it can be looked up by ID
    // but the pointer must not be used.
    const int secondID = second->GetInstanceID();

    CheckGameObjectConsistency(go);
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(MeshFilter)}), ClassesOf(go));
    EXPECT_EQ(first, go.GetComponentPtrAtIndex(0));
    EXPECT_EQ(nullptr, Object::IDToPointer(secondID));
    EXPECT_EQ(first, child.GetTransform().GetParent());
    ASSERT_EQ(1, first->GetChildrenCount());
    DestroyHierarchy(go);
}

TEST(Consistency, APlainTransformAddedToARectTransformReplacesIt)
{
    GameObject& go = EmptyGameObject("Panel");
    Transform* rect = static_cast<Transform*>(Produce(ClassID(RectTransform)));
    go.AddComponentInternal(rect);
    // A recognisable position, to show below that the replacement inherits it.
    rect->SetLocalPosition(Vector3f(1, 2, 3));
    GameObject& child = NewGameObject("Child");
    Link(child.GetTransform(), *rect);
    // No consistency check is called in this test: adding the component does the replacing. The
    // rect pointer is not used after this point.
    Component* added = AddComponentUnchecked(go, ClassID(Transform), nullptr);
    EXPECT_EQ((std::vector<int>{ClassID(Transform)}), ClassesOf(go));
    EXPECT_EQ(added, go.GetComponentPtrAtIndex(0));
    // Position and children both move to the new transform, so the swap does not disturb the
    // hierarchy.
    EXPECT_EQ(Vector3f(1, 2, 3), go.GetTransform().GetLocalPosition());
    EXPECT_EQ(&go.GetTransform(), child.GetTransform().GetParent());
    DestroyHierarchy(go);
}

TEST(Consistency, BrokenAndForeignLinksAndWrongStoredClassesAreRepaired)
{
    GameObject& go = EmptyGameObject("Damaged");
    GameObject& other = NewGameObject("Other");
    go.AddComponentInternal(Produce(ClassID(Transform)));
    Component* unlinked = Produce(ClassID(MeshFilter));
    Component* foreign = Produce(ClassID(Light));
    go.AddComponentInternal(unlinked);
    go.AddComponentInternal(foreign);
    // A missing link is repaired: the component is listed here and claimed by nobody else, so it
    // stays.
    unlinked->SetGameObjectInternal(nullptr);
    // A link to another object is treated differently: the entry is removed from this list, and
    // the component keeps pointing at the other object.
    foreign->SetGameObjectInternal(&other);
    // A stored class ID that is not the component's class, as a damaged file may carry.
    const_cast<GameObject::Container&>(go.GetComponentContainerInternal())[1].classID = ClassID(Camera);

    LogCapture log;
    CheckGameObjectConsistency(go);
    const std::string text = log.Stop();
    // Index 1 was stored as a Camera, yet the component there is a MeshFilter: the component's
    // real class wins over the stored ID.
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(MeshFilter)}), ClassesOf(go));
    EXPECT_EQ(&go, unlinked->GetGameObjectPtr());
    EXPECT_EQ(&other, foreign->GetGameObjectPtr());
    EXPECT_EQ(13, foreign->GetHideFlags());
    EXPECT_NE(std::string::npos, text.find("Component (MeshFilter) has a broken GameObject reference. Fixing!"));
    EXPECT_NE(std::string::npos, text.find("Failed to load component (Light)! Removing it!"));
    // A lookup by the wrong stored class must find nothing once the entry is corrected.
    EXPECT_EQ(nullptr, go.QueryComponentImplementation(ClassID(Camera)));
    // The light is now in neither object's component list, so destroying the two hierarchies would
    // not reach it.
    DestroySingleObject(foreign);
    DestroyHierarchy(go);
    DestroyHierarchy(other);
}

// A damaged file can name one of a game object's components in place of
// another: the component must not be listed (and destroyed) twice.
TEST(Consistency, AComponentListedTwiceKeepsItsFirstEntryOnly)
{
    GameObject& go = EmptyGameObject("Twice listed");
    go.AddComponentInternal(Produce(ClassID(Transform)));
    Component* filter = Produce(ClassID(MeshFilter));
    Component* light = Produce(ClassID(Light));
    go.AddComponentInternal(filter);
    go.AddComponentInternal(light);
    // The light's entry now names the transform, with the light's class ID.
    const_cast<GameObject::Container&>(go.GetComponentContainerInternal())[2].component =
        go.GetComponentContainerInternal()[0].component;

    LogCapture log;
    CheckGameObjectConsistency(go);
    const std::string text = log.Stop();
    // The third entry goes although its class ID said Light: what counts is which component it
    // names.
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(MeshFilter)}), ClassesOf(go));
    // Dropping the duplicate must not clear the transform's link, because the first entry still
    // needs it.
    EXPECT_EQ(&go, go.GetTransform().GetGameObjectPtr()) << "the kept entry keeps its link";
    EXPECT_NE(std::string::npos,
              text.find("Component (Transform) is listed twice on game object 'Twice listed'. Removing the second entry!"));
    // The light, no longer listed, is taken back by its own check.
    light->CheckConsistency();
    // The light kept its link to the object all along, so its own check can add it again, at the
    // end of the list. From then on it is destroyed with the object.
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(MeshFilter), ClassID(Light)}), ClassesOf(go));
    DestroyHierarchy(go);
}

// A damaged component list can lose a game object's stored transform: the
// object gets a fresh one, then the stored transform finds itself unlisted.
// One transform must stay, or the hierarchy splits and the object is
// destroyed twice.
TEST(Consistency, AnUnlistedStoredTransformTakesBackItsPlaceOrLeavesTheHierarchy)
{
    // In the first pass the list names nothing that loads, so the stored transform should win its
    // place back. In the second it names another real transform, which should stay while the
    // stored one leaves.
    for (bool otherIsStored : {false, true})
    {
        GameObject& root = NewGameObject("Root");
        GameObject& sign = EmptyGameObject("Sign");
        Transform& stored = *static_cast<Transform*>(Produce(ClassID(Transform)));
        sign.AddComponentInternal(&stored);
        sign.AddComponentInternal(Produce(ClassID(MeshFilter)));
        // The stored transform sits between root and child in both passes, so losing it would
        // split the hierarchy.
        Link(stored, root.GetTransform());
        GameObject& child = NewGameObject("Child");
        Link(child.GetTransform(), stored);
        Transform* kept = &stored;
        if (otherIsStored)
        {
            // Listed in the stored one's stead, and itself in the hierarchy.
            Transform& listed = *static_cast<Transform*>(Produce(ClassID(Transform)));
            // The root now has two children that both belong to the sign; one of them has to go.
            Link(listed, root.GetTransform());
            // Only the ID in the entry is changed. The stored transform still points at the sign,
            // which no longer lists it.
            const_cast<GameObject::Container&>(sign.GetComponentContainerInternal())[0].component.SetInstanceID(
                listed.GetInstanceID());
            // Without this link the entry would not count as the sign's own component.
            listed.SetGameObjectInternal(&sign);
            kept = &listed;
        }
        else // the entry names nothing that loads
            const_cast<GameObject::Container&>(sign.GetComponentContainerInternal())[0].component.SetInstanceID(0x7ffffff0);

        LogCapture log;
        // The order matters: the sign's check first makes sure that it has a transform, and the
        // stored one's check then finds that place taken and settles which of the two stays.
        CheckGameObjectConsistency(sign);
        stored.CheckConsistency();
        const std::string text = log.Stop();
        // Two entries in both passes: the transform that loses is not left in the list beside the
        // winner.
        EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(MeshFilter)}), ClassesOf(sign)) << otherIsStored;
        EXPECT_EQ(kept, &sign.GetTransform()) << otherIsStored;
        EXPECT_EQ(&root.GetTransform(), sign.GetTransform().GetParent()) << otherIsStored;
        if (otherIsStored)
        {
            EXPECT_NE(std::string::npos,
                      text.find("game object 'Sign' has another Transform; this one leaves the hierarchy"));
            EXPECT_EQ(nullptr, stored.GetGameObjectPtr());
            EXPECT_EQ(nullptr, child.GetTransform().GetParent()) << "its child became a root";
            // Two children before the repair, one after: the listed transform stays and the stored
            // one is gone from the root.
            EXPECT_EQ(1u, root.GetTransform().GetChildrenInternal().size());
        }
        else
        {
            EXPECT_NE(std::string::npos,
                      text.find("the stored Transform of game object 'Sign' takes back the place of the one added for it"));
            EXPECT_EQ(&stored, child.GetTransform().GetParent());
        }
        DestroyHierarchy(root);
        // In this pass the child has become a root and the stored transform belongs to no object,
        // so destroying the root reached neither.
        if (otherIsStored)
        {
            DestroyHierarchy(child);
            DestroySingleObject(&stored);
        }
    }
}

TEST(Consistency, ACycleOfParentLinksIsCut)
{
    GameObject& a = NewGameObject("A");
    GameObject& b = NewGameObject("B");
    // The two links make a ring: b is the father of a, and a is the father of b.
    Link(a.GetTransform(), b.GetTransform());
    Link(b.GetTransform(), a.GetTransform());
    LogCapture log;
    CheckGameObjectConsistency(a);
    EXPECT_NE(std::string::npos, log.Stop().find("form a cycle"));
    int depth = 0;
    // The limit of 10 ends the loop even if the ring is still closed. After the cut the walk is a,
    // b, end, so depth is 2.
    for (Transform* t = &a.GetTransform(); t != nullptr && depth < 10; t = t->GetParent())
        ++depth;
    EXPECT_LT(depth, 10);
    // The check started at a, which keeps its father; the link cut is the one leading from b back
    // to a.
    EXPECT_EQ(&b.GetTransform(), a.GetTransform().GetParent());
    EXPECT_EQ(nullptr, b.GetTransform().GetParent());
    // a is still a child of b, so both sides of the link are undone and each object can be
    // destroyed once, on its own.
    b.GetTransform().ClearChild(&a.GetTransform());
    a.GetTransform().SetFatherInternal(nullptr);
    DestroyHierarchy(a);
    DestroyHierarchy(b);
}

// Surplus transforms linked to the kept one (its child, its father, a
// grandchild under it, its grandfather) merge without making the kept one
// its own ancestor.
TEST(Consistency, MergingATransformLinkedToTheKeptOneMakesNoCycle)
{
    // From the top down the layouts are: kept, surplus; surplus, kept; kept, middle, surplus; top,
    // surplus, kept; surplus, middle, kept. The surplus transform always has the leaf as a further
    // child.
    enum Layout { kSurplusIsChild, kSurplusIsFather, kSurplusIsGrandchild, kSurplusIsFatherUnderARoot, kSurplusIsGrandfather };
    for (Layout layout :
         {kSurplusIsChild, kSurplusIsFather, kSurplusIsGrandchild, kSurplusIsFatherUnderARoot, kSurplusIsGrandfather})
    {
        SCOPED_TRACE(int(layout));
        GameObject& go = EmptyGameObject("Twice");
        Transform* kept = static_cast<Transform*>(Produce(ClassID(Transform)));
        Transform* surplus = static_cast<Transform*>(Produce(ClassID(Transform)));
        go.AddComponentInternal(kept);
        go.AddComponentInternal(surplus);
        // All three helpers are made for each layout, even where one stays unlinked, so that the
        // cleanup at the end is the same for all.
        GameObject& middle = NewGameObject("Middle");
        GameObject& top = NewGameObject("Top");
        GameObject& leaf = NewGameObject("Leaf");
        // A child unrelated to the kept transform, to show that ordinary children move over in
        // each layout.
        Link(leaf.GetTransform(), *surplus);
        if (layout == kSurplusIsChild)
            Link(*surplus, *kept);
        else if (layout == kSurplusIsGrandchild)
        {
            Link(middle.GetTransform(), *kept);
            Link(*surplus, middle.GetTransform());
        }
        else if (layout == kSurplusIsGrandfather)
        {
            Link(middle.GetTransform(), *surplus);
            Link(*kept, middle.GetTransform());
        }
        else
        {
            // Shared by the two father layouts; the second one also puts the surplus transform
            // below top.
            Link(*kept, *surplus);
            if (layout == kSurplusIsFatherUnderARoot)
                Link(*surplus, top.GetTransform());
        }

        CheckGameObjectConsistency(go);
        EXPECT_EQ(kept, go.GetComponentPtrAtIndex(0));
        EXPECT_EQ(1, go.GetComponentCount());
        int depth = 0;
        // Bounded so that a ring of father links cannot hang the test. A correct result has at
        // most two levels here, the kept transform and one father.
        for (Transform* t = kept; t != nullptr && depth < 10; t = t->GetParent())
            ++depth;
        if (depth >= 10)
        {
            ADD_FAILURE() << "a cycle of father links"; // left as it is: no walk over it would end
            continue;
        }
        // Where the surplus transform was the father, the kept one was in its child list. Moving
        // that list over whole would make the kept transform its own child.
        for (int i = 0; i < kept->GetChildrenCount(); ++i)
            EXPECT_NE(kept, &kept->GetChild(i));
        EXPECT_EQ(kept, leaf.GetTransform().GetParent()) << "the surplus transform's children move";
        if (layout == kSurplusIsGrandchild)
        {
            // The kept transform was at the top and stays there, with middle still below it;
            // middle loses its one child, the surplus transform.
            EXPECT_EQ(nullptr, kept->GetParent());
            EXPECT_EQ(0, middle.GetTransform().GetChildrenCount()) << "the merged one leaves its father";
        }
        else if (layout == kSurplusIsFatherUnderARoot)
        {
            EXPECT_EQ(&top.GetTransform(), kept->GetParent()) << "it takes the merged one's place";
            // Exactly one child shows both halves of the exchange: the surplus transform is gone
            // from the list and the kept one is entered once.
            ASSERT_EQ(1, top.GetTransform().GetChildrenCount());
            EXPECT_EQ(kept, &top.GetTransform().GetChild(0));
        }
        else if (layout == kSurplusIsGrandfather)
        {
            // Middle was a child of the surplus transform and is the father of the kept one.
            // Handing it over like the leaf would close a ring, so it becomes a root instead.
            EXPECT_EQ(&middle.GetTransform(), kept->GetParent()) << "it stays below its own father";
            EXPECT_EQ(nullptr, middle.GetTransform().GetParent());
        }
        else
        {
            // Kept above surplus, or surplus as a father without a father of its own: either way
            // nothing is left above the kept transform.
            EXPECT_EQ(nullptr, kept->GetParent());
        }

        // Links are taken apart by hand so that each DestroyHierarchy call below destroys just its
        // own object. Otherwise the leaf would go with its new father and then be destroyed a
        // second time.
        kept->GetChildrenInternalMutable().clear();
        kept->SetFatherInternal(nullptr);
        leaf.GetTransform().SetFatherInternal(nullptr);
        middle.GetTransform().GetChildrenInternalMutable().clear();
        middle.GetTransform().SetFatherInternal(nullptr);
        top.GetTransform().GetChildrenInternalMutable().clear();
        for (GameObject* g : {&go, &middle, &top, &leaf})
            DestroyHierarchy(*g);
    }
}

// The loader reaches the repair through the object's virtual consistency hook.
TEST(Consistency, TheGameObjectsOwnHookRunsTheRepair)
{
    GameObject& go = EmptyGameObject("Hooked");
    // Called through the base type, so the repair runs only if the virtual call reaches the game
    // object's override.
    Object& asObject = go;
    LogCapture log;
    asObject.CheckConsistency();
    log.Stop();
    // The same result as calling the repair directly on a bare object; the message itself is
    // checked in that test.
    EXPECT_EQ((std::vector<int>{ClassID(Transform)}), ClassesOf(go));
    DestroyHierarchy(go);
}
