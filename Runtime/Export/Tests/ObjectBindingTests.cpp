#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
Tovix::GameObject* GameObjectOfWrapper(MonoObject* wrapper)
{
    return static_cast<Tovix::GameObject*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
}
} // namespace

TEST(ObjectBindings, ADestroyedObjectEqualsNullAndIsFalse)
{
    Tovix::GameObject& go = CreateTestGameObject("Doomed");
    MonoObject* wrapper = WrapperOf(&go);
    MonoObject* other = WrapperOf(&CreateTestGameObject("Other"));
    EXPECT_FALSE(CallProbeBool("EqualsNull", {wrapper}));
    EXPECT_TRUE(CallProbeBool("IsAlive", {wrapper}));
    EXPECT_TRUE(CallProbeBool("AreEqual", {wrapper, wrapper}));
    EXPECT_FALSE(CallProbeBool("AreEqual", {wrapper, other}));
    CallProbe("DestroyNow", {wrapper});
    EXPECT_TRUE(CallProbeBool("EqualsNull", {wrapper}));
    EXPECT_FALSE(CallProbeBool("IsAlive", {wrapper}));
    EXPECT_TRUE(CallProbeBool("AreEqual", {wrapper, nullptr}));
    CallProbe("DestroyNow", {other});
    EXPECT_TRUE(CallProbeBool("AreEqual", {wrapper, other}));
}

TEST(ObjectBindings, ToStringNamesTheObjectAndItsType)
{
    Tovix::GameObject& go = CreateTestGameObject("Player");
    MonoObject* controller = CallProbe("AddPlayerController", {WrapperOf(&go)});
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(CallProbeText("ToText", {controller}), "Player (PlayerController)");
    EXPECT_EQ(CallProbeText("ToText", {WrapperOf(&go)}), "Player (TovixEngine.GameObject)");
    MonoObject* wrapper = WrapperOf(&go);
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(CallProbeText("ToText", {wrapper}), "null");
}

TEST(ObjectBindings, CloningAndInstantiating)
{
    Tovix::GameObject& original = CreateTestGameObject("Original");
    CreateTestGameObject("Child", &TransformOf(original));
    Tovix::GameObject* clone = GameObjectOfWrapper(CallProbe("Clone", {WrapperOf(&original)}));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "Original(Clone)");
    EXPECT_EQ(TransformOf(*clone).GetChildrenCount(), 1);

    Vector3f position(4.0f, 5.0f, 6.0f);
    Quaternionf rotation(0.0f, 1.0f, 0.0f, 0.0f);
    Tovix::GameObject* placed =
        GameObjectOfWrapper(CallProbe("InstantiateAt", {WrapperOf(&original), &position, &rotation}));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(TransformOf(*placed).GetPosition().x, 4.0f);
    EXPECT_EQ(TransformOf(*placed).GetPosition().z, 6.0f);
    EXPECT_NEAR(std::fabs(TransformOf(*placed).GetRotation().y), 1.0f, 1e-5f);

    MonoObject* wrapper = WrapperOf(&original);
    DestroyObjectHighLevel(&original);
    DestroyObjectHighLevel(clone);
    DestroyObjectHighLevel(placed);
    // A destroyed object is ignored, not raised about.
    EXPECT_EQ(CallProbeText("KeepAcrossLoads", {wrapper}), "ok");
}

TEST(ObjectBindings, NameAndHideFlags)
{
    Tovix::GameObject& go = CreateTestGameObject("Old");
    EXPECT_EQ(CallProbeText("SetName", {WrapperOf(&go), ManagedString("New")}), "ok");
    EXPECT_STREQ(go.GetName(), "New");
    // A component forwards its name to its game object.
    EXPECT_EQ(CallProbeText("GetName", {WrapperOf(&TransformOf(go))}), "New");
    go.SetHideFlags(4 | 1);
    EXPECT_EQ(CallProbeValue<int>("HideFlagsOf", {WrapperOf(&go)}), 5);
    DestroyObjectHighLevel(&go);
}

TEST(GameObjectBindings, ConstructingCreatesTheEngineObjectWithItsTransform)
{
    MonoObject* unnamed = CallProbe("CreateUnnamed", {});
    Tovix::GameObject* go = GameObjectOfWrapper(unnamed);
    ASSERT_NE(go, nullptr);
    EXPECT_STREQ(go->GetName(), "New Game Object");
    EXPECT_EQ(go->GetComponentCount(), 1);
    EXPECT_NE(go->QueryComponentTransform(), nullptr);
    EXPECT_EQ(Scripting::ScriptingWrapperFor(go), unnamed);
    EXPECT_EQ(CallProbeValue<int>("ComponentCount", {unnamed}), 1);

    Tovix::GameObject* named = GameObjectOfWrapper(CallProbe("CreateNamed", {ManagedString("Hero")}));
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->GetName(), "Hero");
    DestroyObjectHighLevel(go);
    DestroyObjectHighLevel(named);
}

TEST(GameObjectBindings, AddingComponents)
{
    Tovix::GameObject& go = CreateTestGameObject("Host");
    {
        LogCollector log;
        EXPECT_EQ(CallProbe("AddByName", {WrapperOf(&go), ManagedString("NoSuchClass")}), nullptr);
        EXPECT_EQ(log.Text(), "Can't add component because class 'NoSuchClass' doesn't exist!\n");
    }
    {
        LogCollector log;
        EXPECT_EQ(CallProbe("AddByName", {WrapperOf(&go), ManagedString("TovixEngine.GameObject")}), nullptr);
        EXPECT_EQ(log.Text(), "Can't add component because 'GameObject' is not derived from Component.\n");
    }
    {
        LogCollector log;
        EXPECT_EQ(CallProbe("AddByType", {WrapperOf(&go), nullptr}), nullptr);
        EXPECT_EQ(log.Count(), 0);
    }
    {
        LogCollector log;
        EXPECT_EQ(CallProbe("AddNotAComponent", {WrapperOf(&go)}), nullptr);
        EXPECT_EQ(log.Text(), "Can't add component because class 'Probe' doesn't exist!\n");
    }
    {
        // Not the engine's Light: a class of the game's own namespace.
        LogCollector log;
        EXPECT_EQ(CallProbe("AddImpostorLight", {WrapperOf(&go)}), nullptr);
        EXPECT_EQ(log.Text(), "Can't add component because class 'Light' doesn't exist!\n");
    }
    EXPECT_EQ(go.GetComponentCount(), 1);
    // A script type that has no script asset yet gets one.
    MonoClass* scriptClass = GetBindingTestClass("BindingTests.AddedByType");
    ASSERT_EQ(GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(scriptClass), nullptr);
    MonoObject* added = CallProbe("AddAddedByType", {WrapperOf(&go)});
    ASSERT_NE(added, nullptr);
    EXPECT_NE(GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(scriptClass), nullptr);
    EXPECT_EQ(go.GetComponentCount(), 2);
    DestroyObjectHighLevel(&go);
}

TEST(GameObjectBindings, Tags)
{
    Tovix::GameObject& go = CreateTestGameObject("Tagged");
    MonoObject* wrapper = WrapperOf(&go);
    struct Case
    {
        const char* probe;
        const char* tag;
        const char* outcome;
    };
    const Case cases[] = {
        {"SetTag", "Player", "ok"},
        {"CompareTag", "Player", "True"},
        {"CompareTag", "Respawn", "False"},
        {"SetTag", "NotATag", "TovixEngine.TovixException: Tag: NotATag is not defined!"},
        {"CompareTag", "NotATag", "TovixEngine.TovixException: Tag: NotATag is not defined!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallProbeText(c.probe, {wrapper, ManagedString(c.tag)}), c.outcome) << c.probe << " " << c.tag;
    EXPECT_EQ(CallProbeText("GetTag", {wrapper}), "Player");
    go.SetTag(kLastUserTag);
    EXPECT_EQ(CallProbeText("GetTag", {wrapper}), "TovixEngine.TovixException: GameObject has undefined tag!");
    go.SetTag(UInt32(StringToTag("Player")));

    EXPECT_EQ(CallProbeText("CountWithTag", {ManagedString("Player")}), "1");
    EXPECT_EQ(CallProbeText("CountWithTag", {ManagedString("Finish")}), "0");
    EXPECT_EQ(CallProbeText("CountWithTag", {ManagedString("NotATag")}),
              "TovixEngine.TovixException: Tag: NotATag is not defined!");

    // The tag name is checked before the game object, and set_tag the other way round.
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(CallProbeText("CompareTag", {wrapper, ManagedString("NotATag")}),
              "TovixEngine.TovixException: Tag: NotATag is not defined!");
    EXPECT_EQ(CallProbeText("SetTag", {wrapper, ManagedString("NotATag")}), "System.NullReferenceException: ");
}

TEST(GameObjectBindings, FindByPathGivesTheGameObject)
{
    Tovix::GameObject& root = CreateTestGameObject("FindRoot");
    Tovix::GameObject& child = CreateTestGameObject("FindChild", &TransformOf(root));
    EXPECT_EQ(CallProbe("FindByPath", {ManagedString("FindRoot/FindChild")}), WrapperOf(&child));
    EXPECT_EQ(CallProbe("FindByPath", {ManagedString("FindRoot/Missing")}), nullptr);
    EXPECT_EQ(CallProbe("FindByPath", {nullptr}), nullptr);
    DestroyObjectHighLevel(&root);
}

TEST(GameObjectBindings, ActiveStatesFollowTheParent)
{
    Tovix::GameObject& parent = CreateTestGameObject("Parent");
    Tovix::GameObject& child = CreateTestGameObject("Child", &TransformOf(parent));
    parent.SetSelfActive(false);
    EXPECT_EQ(CallProbeText("ActiveStates", {WrapperOf(&child)}), "False False True");
    DestroyObjectHighLevel(&parent);
}

TEST(TextAssetBindings, TextStopsAtZeroBytesKeepAll)
{
    struct Case
    {
        std::string content;
        const char* text;
    };
    const Case cases[] = {{std::string("a\0b", 3), "a"}, {std::string(), ""}};
    for (const Case& c : cases)
    {
        TextAsset* asset = static_cast<TextAsset*>(
            Object::Produce(ClassID(TextAsset), 0, kMemBaseObject, kCreateObjectDefault));
        asset->Reset();
        asset->SetScriptDontDirty(c.content);
        MonoObject* wrapper = WrapperOf(asset);
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(CallProbeText("Text", {wrapper}), c.text);
        MonoArray* bytes = reinterpret_cast<MonoArray*>(CallProbe("Bytes", {wrapper}));
        ASSERT_NE(bytes, nullptr);
        ASSERT_EQ(scripting_array_length(bytes), c.content.size());
        if (!c.content.empty())
        {
            EXPECT_EQ(std::memcmp(scripting_array_element_ptr(bytes, 0, 1), c.content.data(), c.content.size()), 0);
        }
        DestroySingleObject(asset);
    }
}
