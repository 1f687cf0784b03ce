// Walks over a game object's hierarchy at a depth a level file can give: a
// chain of 300,000 game objects. Each row runs in a child process, since a
// walk with a native stack frame per level would end it.

#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>

using Tovix::Component;
using Tovix::GameObject;

// Named: the test files of this program are compiled together.
namespace deeptree
{
const int kDepth = 300000;
const int kColliderEvery = 1000; // a box collider every this many levels

Component* Add(GameObject& go, int classID)
{
    Component* component = static_cast<Component*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
    go.AddComponentInternal(component);
    return component;
}

// Root > chain of kDepth game objects, then a second child of the root
// behind the chain. Linked through the child lists directly: re-parenting
// one by one checks the whole chain each time.
struct Chain
{
    GameObject* root = nullptr;
    GameObject* leaf = nullptr;
    GameObject* second = nullptr;
    std::vector<Component*> colliders; // in pre-order
};

void Link(Transform& child, Transform& father)
{
    child.SetFatherInternal(&father);
    father.GetChildrenInternalMutable().push_back(ImmediatePtr<Transform>(&child));
}

Chain MakeChain()
{
    Chain chain;
    chain.root = &NewGameObject("root");
    GameObject* above = chain.root;
    for (int level = 1; level <= kDepth; ++level)
    {
        GameObject& go = NewGameObject("link");
        if (level % kColliderEvery == 0)
            chain.colliders.push_back(Add(go, ClassID(BoxCollider)));
        Link(go.GetTransform(), above->GetTransform());
        above = &go;
    }
    chain.leaf = above;
    chain.second = &NewGameObject("second");
    chain.colliders.push_back(Add(*chain.second, ClassID(BoxCollider)));
    Link(chain.second->GetTransform(), chain.root->GetTransform());
    return chain;
}

// The number of the chain's links listed as active, and the depth of a
// hierarchy's first-child chain.
int ActiveListed()
{
    int listed = 0;
    List<GameObject>& active = Tovix::GetGameObjectManager().m_ActiveNodes;
    for (ListNode<GameObject>* node = active.front(); node != active.end(); node = node->GetNext())
        listed += node->GetData()->GetName() == std::string("link") ? 1 : 0;
    return listed;
}

int FirstChildDepth(GameObject& root)
{
    int depth = 0;
    for (Transform* t = &root.GetTransform(); t->GetChildrenCount() > 0; t = &t->GetChild(0))
        ++depth;
    return depth;
}

struct Row
{
    const char* walk;
    std::function<bool(Chain&)> run; // true when the walk did what it should
};

// Waking or re-parenting a transform tells its whole subtree, and each game
// object told of a new parent runs an activation pass over its own subtree,
// so activation, re-parenting and the awake of a copy cost the square of a
// chain's depth: the rows walk the deep chain without them.
const Row kRows[] = {
    {"GetComponentsInChildren, both forms, in pre-order",
     [](Chain& chain) {
         std::vector<Component*> found;
         GetComponentsInChildren(*chain.root, false, ClassID(Collider), found);
         std::vector<Component*> exact;
         GetComponentsInChildrenImpl<true>(*chain.root, ClassID(BoxCollider), exact);
         std::vector<Component*> derived;
         GetComponentsInChildrenImpl<false>(*chain.root, ClassID(Collider), derived);
         return found == chain.colliders && exact == chain.colliders && derived == chain.colliders;
     }},
    {"deactivation",
     [](Chain& chain) {
         if (ActiveListed() != kDepth)
             return false;
         chain.root->SetSelfActive(false);
         return !chain.leaf->IsActive() && ActiveListed() == 0;
     }},
    {"activation of a root whose chain stays inactive",
     [](Chain& chain) {
         chain.root->GetTransform().GetChild(0).GetGameObject().SetSelfActive(false);
         chain.root->SetSelfActive(false);
         chain.root->SetSelfActive(true);
         return chain.root->IsActive() && chain.second->IsActive() && !chain.leaf->IsActive() && ActiveListed() == 0;
     }},
    {"SetActiveRecursively",
     [](Chain& chain) {
         chain.root->SetActiveRecursivelyDeprecated(false);
         return !chain.leaf->IsSelfActive() && !chain.leaf->IsActive() && ActiveListed() == 0;
     }},
    {"destruction, inside a camera's bracket",
     [](Chain& chain) {
         const int leafID = chain.leaf->GetInstanceID();
         {
             CulledObjectDestructionDelay bracket;
             DestroyObjectHighLevel(chain.root);
         }
         return Object::IDToPointer(leafID) == nullptr;
     }},
    {"unloading",
     [](Chain& chain) {
         const int leafID = chain.leaf->GetInstanceID();
         UnloadGameObjectHierarchy(*chain.root);
         return Object::IDToPointer(leafID) == nullptr;
     }},
    {"the before-parenting message down the transforms",
     [](Chain& chain) {
         const int listener = Add(*chain.leaf, kListenerClassID)->GetInstanceID();
         chain.leaf->SetSupportedMessagesDirty();
         ReceivedMessages().clear();
         chain.root->GetTransform().SendBeforeParentingChanged();
         return ReceivedMessages().size() == 1 && ReceivedMessages()[0].component == listener;
     }},
    {"a broadcast down the transforms",
     [](Chain& chain) {
         const int listener = Add(*chain.leaf, kListenerClassID)->GetInstanceID();
         chain.leaf->SetSupportedMessagesDirty();
         ReceivedMessages().clear();
         MessageData data;
         chain.root->GetTransform().BroadcastMessageAny(kLayerChanged, data);
         return ReceivedMessages().size() == 1 && ReceivedMessages()[0].component == listener;
     }},
    {"flushing recorded changes",
     [](Chain& chain) {
         Transform& leaf = chain.leaf->GetTransform();
         leaf.GetPosition(); // a valid world matrix, which the flush clears
         leaf.AddPendingChanges(kPositionChanged);
         chain.root->GetTransform().SendTransformChangedToModifiedTransforms();
         return leaf.GetPendingChanges() == 0;
     }},
    {"copying for Instantiate",
     [](Chain& chain) {
         TempRemapTable remap;
         GameObject* copy = static_cast<GameObject*>(CloneObjectImpl(chain.root, remap));
         return copy != nullptr && copy != chain.root && FirstChildDepth(*copy) == kDepth &&
                copy->GetTransform().GetChildrenCount() == 2;
     }},
};

class DeepHierarchy : public testing::Test
{
protected:
    void SetUp() override { StartSceneForTests(); }
};
} // namespace deeptree

using deeptree::DeepHierarchy;

TEST_F(DeepHierarchy, WalksDoNotNestPerLevel)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const deeptree::Row& row : deeptree::kRows)
    {
        SCOPED_TRACE(row.walk);
        EXPECT_EXIT(
            {
                deeptree::Chain chain = deeptree::MakeChain();
                std::exit(row.run(chain) ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}
