#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/Tests/BareBehaviour.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Misc/GameObjectDestruction.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

using Tovix::GameObject;

namespace
{
struct AwakeRecord
{
    int instanceID;
    int mode;
    Vector3f rootPosition; // where the copied root stood when this one woke
};
std::vector<AwakeRecord> gAwakes;
GameObject* gWatchedRoot = nullptr;

// Stands for a script's serialization hooks: run at the end of each transfer
// of a linker ("write", "read", "remap"). It may destroy objects at once.
std::function<void(class Linker&, const char* stage)> gTransferHook;

// A behaviour with two references, standing in for a script component: the
// class registry produces it for the wind-zone class while a test runs.
class Linker : public BareBehaviour
{
public:
    Linker(MemLabelId label, ObjectCreationMode mode) : BareBehaviour(label, mode) {}
    int GetClassIDVirtualInternal() const override { return ClassID(WindZone); }
    static const char* GetClassStringStatic() { return "WindZone"; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        transfer.Transfer(target, "target");
        transfer.Transfer(outside, "outside");
        transfer.Transfer(weight, "weight");
    }
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& t) override { TransferThenHook(t, "write"); }
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& t) override { TransferThenHook(t, "read"); }
    void VirtualRedirectTransfer(RemapPPtrTransfer& t) override { TransferThenHook(t, "remap"); }
    template<class TransferFunction> void TransferThenHook(TransferFunction& transfer, const char* stage)
    {
        Transfer(transfer);
        if (gTransferHook)
            gTransferHook(*this, stage); // last: it may destroy this linker
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Vector3f rootPosition(0, 0, 0);
        if (gWatchedRoot != nullptr)
            rootPosition = gWatchedRoot->GetTransform().GetPosition();
        gAwakes.push_back({GetInstanceID(), int(mode), rootPosition});
        BareBehaviour::AwakeFromLoad(mode);
    }

    PPtr<Object> target;
    PPtr<Object> outside;
    float weight = 0.0f;
};

Object* ProduceLinker(MemLabelId label, ObjectCreationMode mode)
{
    return ProduceObjectOfType<Linker>(label, mode);
}

class Cloning : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        m_Rtti = Object::ClassIDToRTTI(ClassID(WindZone));
        m_SavedFactory = m_Rtti->factory;
        m_Rtti->factory = &ProduceLinker;
        gAwakes.clear();
        gWatchedRoot = nullptr;
    }
    void TearDown() override
    {
        gTransferHook = nullptr;
        m_Rtti->factory = m_SavedFactory;
        gWatchedRoot = nullptr;
        for (GameObject* root : m_Roots)
            DestroyHierarchy(*root);
    }

    GameObject& Root(const char* name)
    {
        GameObject& go = NewGameObject(name);
        m_Roots.push_back(&go);
        return go;
    }
    static Linker& AddLinker(GameObject& go)
    {
        Linker* linker = static_cast<Linker*>(Object::Produce(ClassID(WindZone), 0, kMemBaseObject, kCreateObjectDefault));
        GameObject::AddComponentInternal(go, *linker);
        return *linker;
    }
    static Linker& LinkerOf(const GameObject& go) { return *static_cast<Linker*>(go.QueryComponentImplementation(ClassID(WindZone))); }

    std::vector<GameObject*> m_Roots;

private:
    Object::RTTI* m_Rtti = nullptr;
    Object::FactoryFunction* m_SavedFactory = nullptr;
};

// Every game object of the hierarchy, parents before children, in child order.
std::vector<GameObject*> Flatten(GameObject& root)
{
    std::vector<GameObject*> order{&root};
    for (size_t i = 0; i < order.size(); ++i)
    {
        Transform& t = order[i]->GetTransform();
        for (int c = 0; c < t.GetChildrenCount(); ++c)
            order.push_back(t.GetChild(c).GetGameObjectPtr());
    }
    return order;
}
} // namespace

TEST_F(Cloning, HundredNodePrefabIsCopiedRemappedPlacedThenWokenOnce)
{
    GameObject& world = Root("World");
    GameObject& outside = Root("Outside");
    GameObject& prefab = NewGameObject("Prefab", &world.GetTransform());
    std::vector<GameObject*> sources{&prefab};
    for (int i = 1; i < 100; ++i)
    {
        GameObject* parent = sources[size_t((i - 1) / 3)];
        sources.push_back(&NewGameObject(("Node" + std::to_string(i)).c_str(), &parent->GetTransform()));
    }
    for (size_t i = 0; i < sources.size(); ++i)
    {
        GameObject& go = *sources[i];
        go.GetTransform().SetLocalPosition(Vector3f(float(i), 0, 0));
        Linker& linker = AddLinker(go);
        // Inside the island: the parent (the root points at its last node).
        linker.target = i == 0 ? static_cast<Object*>(sources.back()) : &sources[(i - 1) / 3]->GetTransform();
        // Outside: the source's own parent for the root, a free object for the rest.
        linker.outside = i == 0 ? static_cast<Object*>(&world.GetTransform()) : &outside;
        linker.weight = float(i) * 0.5f;
        go.SetHideFlags(1);
    }
    gAwakes.clear();

    TempRemapTable remap;
    Object* result = InstantiateObject(prefab, Vector3f(5, 6, 7), Quaternionf(0, 0, 0, 1), remap);
    ASSERT_NE(result, nullptr);
    GameObject& copy = static_cast<GameObject&>(*result);
    m_Roots.push_back(&copy);
    EXPECT_TRUE(gAwakes.empty()) << "the four-argument form leaves waking to the caller";
    gWatchedRoot = &copy;
    AwakeAndActivateClonedObjects(remap);

    EXPECT_STREQ(copy.GetName(), "Prefab(Clone)");
    EXPECT_EQ(copy.GetTransform().GetParent(), nullptr);
    EXPECT_EQ(copy.GetTransform().GetPosition(), Vector3f(5, 6, 7));

    const std::vector<GameObject*> copies = Flatten(copy);
    ASSERT_EQ(copies.size(), sources.size());
    EXPECT_EQ(remap.size(), 300u) << "a game object, a transform and a linker per node";
    std::map<int, int> copyOf; // source instance ID -> copy instance ID
    for (size_t i = 0; i < sources.size(); ++i)
    {
        copyOf[sources[i]->GetInstanceID()] = copies[i]->GetInstanceID();
        copyOf[sources[i]->GetTransform().GetInstanceID()] = copies[i]->GetTransform().GetInstanceID();
    }
    std::map<int, int> awakeCount;
    for (const AwakeRecord& awake : gAwakes)
    {
        ++awakeCount[awake.instanceID];
        EXPECT_EQ(awake.mode, int(kInstantiateOrCreateFromCodeAwakeFromLoad));
        EXPECT_EQ(awake.rootPosition, Vector3f(5, 6, 7)) << "placed before any copy wakes";
    }
    for (size_t i = 0; i < sources.size(); ++i)
    {
        SCOPED_TRACE("node " + std::to_string(i));
        GameObject& source = *sources[i];
        GameObject& copied = *copies[i];
        EXPECT_NE(source.GetInstanceID(), copied.GetInstanceID());
        if (i > 0)
        {
            EXPECT_STREQ(copied.GetName(), source.GetName()) << "only the returned copy is renamed";
            EXPECT_EQ(copied.GetTransform().GetLocalPosition(), source.GetTransform().GetLocalPosition());
        }
        EXPECT_EQ(copied.GetHideFlags(), 0);
        const Linker& sourceLinker = LinkerOf(source);
        const Linker& copiedLinker = LinkerOf(copied);
        EXPECT_EQ(&copiedLinker.GetGameObject(), &copied);
        EXPECT_EQ(copiedLinker.target.GetInstanceID(), copyOf[sourceLinker.target.GetInstanceID()]);
        EXPECT_EQ(copiedLinker.outside.GetInstanceID(), sourceLinker.outside.GetInstanceID());
        EXPECT_EQ(copiedLinker.weight, sourceLinker.weight);
        EXPECT_EQ(awakeCount[copiedLinker.GetInstanceID()], 1);
        EXPECT_EQ(awakeCount.count(sourceLinker.GetInstanceID()), 0u);
        // The source is untouched.
        EXPECT_EQ(sourceLinker.target.GetInstanceID(), i == 0 ? sources.back()->GetInstanceID() : sources[(i - 1) / 3]->GetTransform().GetInstanceID());
    }
    EXPECT_EQ(gAwakes.size(), sources.size());
}

TEST_F(Cloning, ComponentCopiesItsWholeGameObjectAndNamesStack)
{
    GameObject& enemy = Root("Enemy");
    NewGameObject("Gun", &enemy.GetTransform());
    Linker& linker = AddLinker(enemy);

    Object* copy = CloneObject(linker);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetClassID(), ClassID(WindZone));
    GameObject& copiedGO = static_cast<Linker*>(copy)->GetGameObject();
    m_Roots.push_back(&copiedGO);
    EXPECT_STREQ(copiedGO.GetName(), "Enemy(Clone)") << "a component's name is its game object's";
    ASSERT_EQ(copiedGO.GetTransform().GetChildrenCount(), 1);
    EXPECT_STREQ(copiedGO.GetTransform().GetChild(0).GetGameObject().GetName(), "Gun");

    Object* second = CloneObject(copiedGO);
    ASSERT_NE(second, nullptr);
    m_Roots.push_back(static_cast<GameObject*>(second));
    EXPECT_STREQ(second->GetName(), "Enemy(Clone)(Clone)");
}

TEST_F(Cloning, AssetGivesOneNamedCopy)
{
    NamedObject* material = static_cast<NamedObject*>(Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault));
    material->SetName("Rock");
    Object* copy = CloneObject(*material);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassID(), ClassID(Material));
    EXPECT_NE(copy, material);
    EXPECT_STREQ(copy->GetName(), "Rock(Clone)");
    EXPECT_STREQ(material->GetName(), "Rock");
    DestroySingleObject(copy);
    DestroySingleObject(material);
}

// A serialization hook destroys the copy (in its read) or the source (in its
// write) at once and then makes new objects of the same kind, which may take
// the freed blocks. The clone goes on with what is left: no hook runs on any
// object outside the clone, and the call returns what it copied.
TEST_F(Cloning, AHookThatDestroysTheCopyOrTheSourceEndsItsPartOfTheClone)
{
    struct Case
    {
        const char* what;
        const char* stage;
        bool destroysCopy; // else the source
    };
    for (const Case& c : {Case{"OnAfterDeserialize destroys the copy", "read", true},
                          Case{"OnBeforeSerialize destroys the source", "write", false}})
    {
        SCOPED_TRACE(c.what);
        GameObject& source = NewGameObject("Source");
        const int sourceID = source.GetInstanceID();
        const int sourceLinkerID = AddLinker(source).GetInstanceID();
        std::vector<int> made;
        std::set<int> hooked;
        bool acted = false;
        gTransferHook = [&](Linker& linker, const char* stage) {
            hooked.insert(linker.GetInstanceID());
            const bool isCopy = linker.GetInstanceID() != sourceLinkerID;
            if (acted || std::string(stage) != c.stage || isCopy != c.destroysCopy)
                return;
            acted = true;
            DestroyObjectHighLevel(&linker.GetGameObject());
            for (int i = 0; i < 20; ++i)
            {
                GameObject& go = NewGameObject("Made");
                AddLinker(go);
                made.push_back(go.GetInstanceID());
            }
        };
        TempRemapTable remap;
        Object* result = InstantiateObject(source, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), remap);
        gTransferHook = nullptr;
        EXPECT_TRUE(acted);
        const int copyID = remap.FindCopy(sourceID);
        EXPECT_EQ(c.destroysCopy ? nullptr : Object::IDToPointer(copyID), result);
        for (int id : made)
        {
            const GameObject& go = *static_cast<GameObject*>(Object::IDToPointer(id));
            EXPECT_EQ(0u, hooked.count(LinkerOf(go).GetInstanceID())) << "a hook ran on an object outside the clone";
            EXPECT_STREQ("Made", go.GetName());
        }
        AwakeAndActivateClonedObjects(remap);
        for (int id : made)
            DestroyHierarchy(*static_cast<GameObject*>(Object::IDToPointer(id)));
        for (int id : {sourceID, copyID})
            if (Object* left = Object::IDToPointer(id))
                DestroyHierarchy(*static_cast<GameObject*>(left));
    }
}
