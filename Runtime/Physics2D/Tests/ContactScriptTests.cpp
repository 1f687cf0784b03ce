// 2D contact messages reaching C# handlers on the real managed runtime: the
// collision object's other collider and rigid body, its contact points with
// normals toward the receiver, and trigger arguments, all read after a full
// collection inside the handler.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/TestAssemblyLoading.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The image in which AddRecorder and RunDriver look up the script classes. It is null until main
// has loaded the test assembly, so it must be set before the tests run.
MonoImage* gScripts = nullptr;

// Lines arrive in the order the C# handlers call Record. Native code writes them and the tests
// read them after each update.
std::vector<std::string>& Recorded()
{
    static std::vector<std::string> calls;
    return calls;
}

// The native body of the script's Calls.Record, bound in main. The managed string is turned into a
// native one at once, so the line does not depend on what the collector does later.
void RecordICall(MonoString* what) { Recorded().push_back(scripting_cpp_string_for(what)); }

// Builds a script component by hand. The script is set and the component attached before
// AwakeFromLoad, so it wakes knowing both its class and its game object.
void AddRecorder(Tovix::GameObject& go)
{
    // The MonoScript is made on the first call and shared by every recorder after it.
    static MonoScript* script = nullptr;
    if (script == nullptr)
        script = CreateMonoScriptFromScriptingType(scripting_class_from_name(gScripts, "Physics2DScriptTests", "ContactRecorder"));
    DazuRavodorud* behaviour =
        static_cast<DazuRavodorud*>(Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    behaviour->SetEnabled(true);
    behaviour->SetScript(PPtr<MonoScript>(script));
    Tovix::GameObject::AddComponentInternal(go, *behaviour);
    behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

class ContactScripts : public testing::Test
{
protected:
    void SetUp() override { Recorded().clear(); }
    void TearDown() override
    {
        // Objects are remembered by instance ID, not by pointer, so one that a test has already
        // destroyed is looked up as null and skipped. The rest must go, because the tests share
        // one physics world and a leftover collider could touch the next test's objects.
        for (int id : m_Made)
            if (Object* go = Object::IDToPointer(id))
                DestroyObjectHighLevel(go);
        Recorded().clear();
    }

    // Every object made here gets a recorder, so both sides of a pair write a line.
    Tovix::GameObject& Make(const char* name, const Vector3f& position)
    {
        Tovix::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        go.GetTransform().SetPosition(position);
        m_Made.push_back(go.GetInstanceID());
        AddRecorder(go);
        return go;
    }

    template<class T>
    T& Add(Tovix::GameObject& go)
    {
        std::string error;
        return *static_cast<T*>(AddComponent(go, T::GetClassIDStatic(), &error));
    }

    static bool Heard(const std::string& line)
    {
        return std::find(Recorded().begin(), Recorded().end(), line) != Recorded().end();
    }

    // For lines whose ending is left open. A line shorter than the prefix simply compares unequal.
    static bool HeardStartingWith(const std::string& prefix)
    {
        for (const std::string& line : Recorded())
            if (line.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }

    std::vector<int> m_Made;
};
} // namespace

TEST_F(ContactScripts, CollisionHandlersSeeTheOtherSideAndPointsTowardThemselves)
{
    BoxCollider2D& ground = Add<BoxCollider2D>(Make("Ground", Vector3f(0, -0.5f, 0)));
    ground.SetSize(Vector2f(20, 1));
    Tovix::GameObject& box = Make("Box", Vector3f(0, 1, 0));
    Add<Rigidbody2D>(box);
    Add<BoxCollider2D>(box);
    // Stops after the first update that records anything. The assertion of 2 lines then shows that
    // both sides were told in the same update, once each.
    for (int i = 0; i < 100 && Recorded().empty(); ++i)
        GetPhysics2DManager()->FixedUpdate();
    ASSERT_EQ(2u, Recorded().size());
    // The body is null because the ground has no Rigidbody2D. The box lands flat, so there is a
    // contact point at each end of its lower edge, and both normals point up toward the box.
    EXPECT_TRUE(Heard("Box enter other=Ground body=null points=2 [own=Box other=Ground ny=1] [own=Box other=Ground ny=1]"))
        << Recorded()[0] << "\n" << Recorded()[1];
    // The same contact seen from below: own and other change places, the body is now the box's,
    // and the normals turn to -1.
    EXPECT_TRUE(Heard("Ground enter other=Box body=Box points=2 [own=Ground other=Box ny=-1] [own=Ground other=Box ny=-1]"))
        << Recorded()[0] << "\n" << Recorded()[1];

    Recorded().clear();
    box.GetTransform().SetPosition(Vector3f(0, 6, 0));
    GetPhysics2DManager()->FixedUpdate();
    ASSERT_EQ(2u, Recorded().size());
    // Only the start of the line is checked, so what an exit reports about its points is left
    // open.
    EXPECT_TRUE(HeardStartingWith("Box exit other=Ground body=null"));
    EXPECT_TRUE(HeardStartingWith("Ground exit other=Box body=Box"));
}

TEST_F(ContactScripts, TriggerHandlersReceiveTheOtherCollider)
{
    BoxCollider2D& goal = Add<BoxCollider2D>(Make("Goal", Vector3f(0, 0, 0)));
    goal.SetSize(Vector2f(4, 1));
    goal.SetIsTrigger(true);
    Tovix::GameObject& crate = Make("Crate", Vector3f(0, 3, 0));
    Add<Rigidbody2D>(crate);
    Add<BoxCollider2D>(crate);
    // The goal's top is at y = 0.5 and the crate starts at 3, so it falls for some updates first.
    // The wait is for two lines, one from each side.
    for (int i = 0; i < 100 && Recorded().size() < 2; ++i)
        GetPhysics2DManager()->FixedUpdate();
    EXPECT_TRUE(Heard("Goal trigger Crate"));
    EXPECT_TRUE(Heard("Crate trigger Goal"));
}

namespace
{
// Runs a static method of the script driver and returns its report.
std::string RunDriver(const char* method)
{
    // Every failure on the way returns a text of its own, so the comparison in the test prints
    // what went wrong instead of crashing.
    MonoClass* driver = scripting_class_from_name(gScripts, "Physics2DScriptTests", "BindingDriver");
    if (driver == nullptr)
        return "no driver class";
    MonoMethod* run = mono_class_get_method_from_name(driver, method, 0);
    if (run == nullptr)
        return std::string("no method ") + method;
    MonoObject* exception = nullptr;
    // The method is static and takes no arguments, hence the two nulls. Mono hands a managed
    // exception back through the last argument, so it has to be checked before the result is used.
    MonoObject* result = mono_runtime_invoke(run, nullptr, nullptr, &exception);
    if (exception != nullptr)
        return "raised " + std::string(mono_class_get_name(mono_object_get_class(exception)));
    return result != nullptr ? scripting_cpp_string_for(reinterpret_cast<MonoString*>(result)) : "null report";
}
} // namespace

// Every 2D physics script class through its public wrappers, then a sample
// of the calls from a worker thread.
TEST(Physics2DBindings, ScriptsDriveEveryClass)
{
    EXPECT_EQ("", RunDriver("Run"));
    // Whatever the first driver call leaves in the world is simulated for five updates before the
    // worker thread calls.
    for (int i = 0; i < 5; ++i)
        GetPhysics2DManager()->FixedUpdate();
    EXPECT_EQ("", RunDriver("RunOffMainThread"));
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!StartTestManagedRuntime(TOVIX_TEST_DATA_DIR, argc, argv))
        return 1;
    StartPlayerSceneForTests();
    SetIsWorldPlaying(true);
    MonoManager* manager = LoadTestScriptAssembly(TOVIX_TEST_DATA_DIR, "Physics2DScriptTests.dll");
    if (manager == nullptr)
        return 1;
    gScripts = manager->GetImage(2);
    // Mono finds internal calls by this exact name. It must be registered before a handler first
    // calls Record, or that call raises an exception in the script.
    mono_add_internal_call("Physics2DScriptTests.Calls::Record", reinterpret_cast<const void*>(RecordICall));
    Physics2DSettings* settings = static_cast<Physics2DSettings*>(
        Object::Produce(ClassID(Physics2DSettings), 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    // The settings are made by hand and entered in the manager context before they are awakened,
    // so a lookup during the awakening already finds them.
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);

    // The result is kept so that the cleanup can run before main returns it. The managers are
    // cleaned up while the managed runtime still exists, and the runtime goes last.
    const int result = RUN_ALL_TESTS();
    manager->MainThreadCleanup();
    CleanupMono();
    return result;
}
