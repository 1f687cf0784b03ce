// Receivers of the hierarchy messages that destroy or add things while they
// are told: the walk must go on with what survives, tell each survivor once,
// and end.
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <memory>
#include <set>

using Tovix::GameObject;

namespace
{
const char* const kBefore = "OnBeforeTransformParentChanged";
const char* const kChanged = "OnTransformChanged";
const char* const kParentChanged = "OnTransformParentChanged";
const char* const kChildrenChanged = "OnTransformChildrenChanged";

// R: [s0, O, s2], O: [p], p: [c0, c1, c2], T: [] — p moves from O to T.
// Every game object has a listener.
class TransformCallbackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        Make("R", nullptr);
        Make("s0", "R");
        Make("O", "R");
        Make("s2", "R");
        Make("p", "O");
        Make("c0", "p");
        Make("c1", "p");
        Make("c2", "p");
        Make("T", nullptr);
        for (const auto& [name, id] : m_IDs)
        {
            GameObject* go = Find(name);
            m_Listeners[name] = go->GetComponentPtrAtIndex(1)->GetInstanceID();
        }
        ReceivedMessages().clear();
    }
    void TearDown() override
    {
        ListenerAction() = nullptr;
        for (const char* root : {"R", "T"})
            if (GameObject* go = Find(root))
                DestroyObjectHighLevel(go);
        for (const auto& [name, id] : m_IDs)
            if (GameObject* go = Find(name))
                DestroyObjectHighLevel(go);
        ReceivedMessages().clear();
    }

    void Make(const char* name, const char* parent)
    {
        GameObject& go = NewGameObject(name, parent ? &Find(parent)->GetTransform() : nullptr, true);
        m_IDs[name] = go.GetInstanceID();
    }
    GameObject* Find(const std::string& name) { return FindLoadedGameObject(m_IDs[name]); }

    // The first time `actor` receives `message`, run `act`; what the act
    // itself makes the engine send (a destruction's own messages) is not
    // counted.
    void When(const std::string& actor, const std::string& message, std::function<void()> act)
    {
        auto fired = std::make_shared<bool>(false);
        ListenerAction() = [this, actor, message, act, fired](Tovix::Component& receiver, const std::string& name) {
            if (*fired || name != message || receiver.GetGameObject().GetInstanceID() != m_IDs[actor])
                return;
            *fired = true;
            const size_t begin = ReceivedMessages().size();
            act();
            ReceivedMessages().resize(begin);
        };
    }

    // Nothing destroyed is still listed by a survivor (compared, never read).
    void ExpectOnlyLiveChildrenListed()
    {
        std::set<const Transform*> live;
        for (const auto& [name, id] : m_IDs)
            if (GameObject* go = Find(name))
                live.insert(&go->GetTransform());
        for (const auto& [name, id] : m_IDs)
        {
            GameObject* go = Find(name);
            if (go == nullptr)
                continue;
            for (const ImmediatePtr<Transform>& child : go->GetTransform().GetChildrenInternal())
                EXPECT_TRUE(live.count(reinterpret_cast<const Transform*>(child.GetRawWord())) == 1) << name;
        }
    }

    int Count(const std::string& name, const char* message)
    {
        int count = 0;
        for (const ReceivedMessage& m : ReceivedMessages())
            count += m.component == m_Listeners[name] && m.message == message;
        return count;
    }

    std::map<std::string, int> m_IDs;
    std::map<std::string, int> m_Listeners;
};

struct Row
{
    const char* message;
    const char* actor;
    const char* victim; // the game object destroyed; null: add a component to the actor's
};

std::string Describe(const Row& row)
{
    return std::string(row.actor) + " in " + row.message + (row.victim ? std::string(" destroys ") + row.victim : " adds a component");
}
} // namespace

TEST_F(TransformCallbackTest, SetParentSurvivesWhatItsReceiversDestroyOrAdd)
{
    const Row rows[] = {
        // the moved subtree, a middle child acting: itself, its parent, an
        // earlier and a later sibling, or a new component
        {kBefore, "c1", "c1"}, {kBefore, "c1", "p"}, {kBefore, "c1", "c0"}, {kBefore, "c1", "c2"}, {kBefore, "c1", nullptr},
        {kChanged, "c1", "c1"}, {kChanged, "c1", "p"}, {kChanged, "c1", "c0"}, {kChanged, "c1", "c2"}, {kChanged, "c1", nullptr},
        {kParentChanged, "c1", "c1"}, {kParentChanged, "c1", "p"}, {kParentChanged, "c1", "c0"}, {kParentChanged, "c1", "c2"},
        {kParentChanged, "c1", nullptr},
        // the moved transform itself and its new and old fathers
        {kBefore, "p", "p"}, {kBefore, "p", "T"}, {kBefore, "p", "O"}, {kParentChanged, "p", "p"}, {kParentChanged, "p", "T"},
        {kParentChanged, "p", "c2"},
        // the old father told of its lost child: itself, its parent, its siblings
        {kChildrenChanged, "O", "O"}, {kChildrenChanged, "O", "R"}, {kChildrenChanged, "O", "s0"},
        {kChildrenChanged, "O", "s2"}, {kChildrenChanged, "O", "T"}, {kChildrenChanged, "O", "p"}, {kChildrenChanged, "O", nullptr},
        {kChildrenChanged, "T", "T"}, {kChildrenChanged, "T", "p"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(Describe(row));
        TearDown();
        SetUp();
        const std::string victim = row.victim ? row.victim : "";
        const std::string actor = row.actor;
        When(actor, row.message, [this, victim, actor]() {
            if (!victim.empty())
                DestroyObjectHighLevel(Find(victim));
            else
                Find(actor)->AddComponentInternal(static_cast<Tovix::Component*>(
                    Object::Produce(kListenerClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        });
        const bool moved = Find("p")->GetTransform().SetParent(&Find("T")->GetTransform());
        ListenerAction() = nullptr;

        for (const auto& [name, id] : m_IDs)
            for (const char* message : {kBefore, kChanged, kParentChanged, kChildrenChanged})
                EXPECT_LE(Count(name, message), 1) << name << " " << message;
        if (moved)
        {
            for (const char* name : {"p", "c0", "c1", "c2"})
            {
                if (Find(name) == nullptr)
                    continue;
                EXPECT_EQ(1, Count(name, kBefore)) << name;
                EXPECT_EQ(1, Count(name, kParentChanged)) << name;
            }
            for (const char* name : {"O", "T"})
            {
                if (Find(name) != nullptr)
                {
                    EXPECT_EQ(1, Count(name, kChildrenChanged)) << name;
                }
            }
        }
        GameObject* p = Find("p");
        GameObject* t = Find("T");
        if (p != nullptr && t != nullptr && moved)
        {
            EXPECT_EQ(&t->GetTransform(), p->GetTransform().GetParent());
            const auto& children = t->GetTransform().GetChildrenInternal();
            EXPECT_EQ(1, std::count_if(children.begin(), children.end(),
                                       [p](const ImmediatePtr<Transform>& c) { return c.Get() == &p->GetTransform(); }));
        }
        ExpectOnlyLiveChildrenListed();
    }
}

// Destruction unlinks a transform with the same messages: a receiver that
// destroys its father or a sibling must not leave the removal on freed memory.
TEST_F(TransformCallbackTest, RemovalFromTheFatherSurvivesItsReceivers)
{
    const Row rows[] = {
        {kBefore, "c1", "c0"}, {kBefore, "c1", "c2"}, {kBefore, "p", "O"}, {kParentChanged, "c1", "c2"},
        {kParentChanged, "p", "O"}, {kChildrenChanged, "O", "O"}, {kChildrenChanged, "O", "R"}, {kChildrenChanged, "O", "s2"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(Describe(row));
        TearDown();
        SetUp();
        const std::string victim = row.victim;
        When(row.actor, row.message, [this, victim]() { DestroyObjectHighLevel(Find(victim)); });
        DestroyObjectHighLevel(Find("p"));
        ListenerAction() = nullptr;
        EXPECT_EQ(nullptr, Find("p"));
        EXPECT_EQ(nullptr, Find("c1"));
        ExpectOnlyLiveChildrenListed();
    }
}

// A broadcast reaches every game object below that still exists, once.
TEST_F(TransformCallbackTest, BroadcastSurvivesAReceiverDestroyingOthers)
{
    const char* const victims[] = {"c1", "c0", "c2", "p"};
    for (const char* victim : victims)
    {
        SCOPED_TRACE(victim);
        TearDown();
        SetUp();
        const std::string who = victim;
        When("c1", kLayerChanged.messageName, [this, who]() { DestroyObjectHighLevel(Find(who)); });
        MessageData data;
        Find("p")->GetTransform().BroadcastMessageAny(kLayerChanged, data);
        ListenerAction() = nullptr;
        for (const char* name : {"p", "c0", "c1", "c2"})
        {
            EXPECT_LE(Count(name, kLayerChanged.messageName), 1) << name;
            if (Find(name) != nullptr)
            {
                EXPECT_EQ(1, Count(name, kLayerChanged.messageName)) << name;
            }
        }
    }
}

// One game object's components in turn: a handler that destroys an earlier
// component must not make the next one be skipped, nor one that destroys the
// game object leave the walk on its freed list; each is told once.
TEST_F(TransformCallbackTest, MessageToOneGameObjectSurvivesItsHandlers)
{
    enum Act
    {
        kDestroyEarlier,
        kDestroyLater,
        kDestroyGameObject,
        kAddComponent
    };
    for (Act act : {kDestroyEarlier, kDestroyLater, kDestroyGameObject, kAddComponent})
    {
        SCOPED_TRACE(int(act));
        GameObject& go = NewGameObject("many", nullptr, true);
        std::vector<int> listeners{go.GetComponentPtrAtIndex(1)->GetInstanceID()};
        for (int i = 0; i < 3; ++i)
        {
            auto* extra = static_cast<Tovix::Component*>(Object::Produce(kListenerClassID, 0, kMemBaseObject, kCreateObjectDefault));
            go.AddComponentInternal(extra);
            listeners.push_back(extra->GetInstanceID());
        }
        const int goID = go.GetInstanceID();
        ReceivedMessages().clear();
        bool fired = false;
        ListenerAction() = [&](Tovix::Component& receiver, const std::string&) {
            if (fired || receiver.GetInstanceID() != listeners[1])
                return;
            fired = true;
            const size_t begin = ReceivedMessages().size();
            if (act == kDestroyEarlier)
                DestroyObjectHighLevel(Object::IDToPointer(listeners[0]));
            else if (act == kDestroyLater)
                DestroyObjectHighLevel(Object::IDToPointer(listeners[2]));
            else if (act == kDestroyGameObject)
                DestroyObjectHighLevel(&go);
            else
                go.AddComponentInternal(static_cast<Tovix::Component*>(
                    Object::Produce(kListenerClassID, 0, kMemBaseObject, kCreateObjectDefault)));
            ReceivedMessages().resize(begin);
        };
        MessageData data;
        go.SendMessageAny(kLayerChanged, data);
        ListenerAction() = nullptr;
        std::map<int, int> calls;
        for (const ReceivedMessage& m : ReceivedMessages())
            ++calls[m.component];
        const size_t called = calls.size();
        const bool goAlive = FindLoadedGameObject(goID) != nullptr;
        for (size_t i = 0; i < listeners.size(); ++i)
        {
            const bool alive = Object::IDToPointer(listeners[i]) != nullptr;
            EXPECT_EQ(alive && goAlive ? 1 : (i <= 1 ? 1 : 0), calls[listeners[i]]) << i;
        }
        // A component added by a handler is told in the same walk.
        EXPECT_EQ(listeners.size() - (act == kDestroyLater ? 1 : 0) - (act == kDestroyGameObject ? 2 : 0) +
                      (act == kAddComponent ? 1 : 0),
                  called);
        if (goAlive)
            DestroyObjectHighLevel(&go);
    }
}

// The flush of recorded changes walks the hierarchy and tells each changed
// subtree: a receiver there may destroy its own game object, its father or a
// sibling, or add a component.
TEST_F(TransformCallbackTest, FlushOfRecordedChangesSurvivesItsReceivers)
{
    const Row rows[] = {
        {kChanged, "c1", "c1"}, {kChanged, "c1", "p"}, {kChanged, "c1", "c0"}, {kChanged, "c1", "c2"},
        {kChanged, "c1", nullptr}, {kChanged, "c1", "R"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(Describe(row));
        TearDown();
        SetUp();
        for (const char* name : {"c0", "c1", "c2", "s2"})
            Find(name)->GetTransform().AddPendingChanges(kPositionChanged);
        const std::string victim = row.victim ? row.victim : "";
        const std::string actor = row.actor;
        When(actor, row.message, [this, victim, actor]() {
            if (!victim.empty())
                DestroyObjectHighLevel(Find(victim));
            else
                Find(actor)->AddComponentInternal(static_cast<Tovix::Component*>(
                    Object::Produce(kListenerClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        });
        Find("R")->GetTransform().SendTransformChangedToModifiedTransforms();
        ListenerAction() = nullptr;
        for (const char* name : {"c0", "c1", "c2", "s2"})
        {
            EXPECT_LE(Count(name, kChanged), 1) << name;
            if (Find(name) != nullptr && victim != "R")
            {
                EXPECT_EQ(1, Count(name, kChanged)) << name;
            }
        }
        ExpectOnlyLiveChildrenListed();
    }
}
