// The particle, line and trail script calls as a script meets them: the rows
// of Managed/ParticleBindingRows.cs run on the managed runtime against real
// components, and the native effects of those calls checked here.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/TestAssemblyLoading.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
// Set in main once the assembly has loaded and before the tests run; RunRows depends on it.
MonoImage* gRowsImage = nullptr;

// Runs a static method of the rows with the wrappers of the objects and
// returns its text of failures (a managed exception is one too).
std::string RunRows(const char* method, std::initializer_list<Object*> objects)
{
    MonoClass* rows = mono_class_from_name(gRowsImage, "", "ParticleBindingRows");
    if (rows == nullptr)
        return "no ParticleBindingRows class";
    // The lookup goes by name and parameter count, so a row method must take exactly as many
    // parameters as there are objects here, two for Collisions and three for Renderers.
    MonoMethod* run = mono_class_get_method_from_name(rows, method, int(objects.size()));
    if (run == nullptr)
        return std::string("no method ") + method;
    std::vector<void*> arguments;
    // Mono takes reference arguments as the object pointers themselves, so the wrappers go into
    // the array directly. The null instance in the call below is right for a static method.
    for (Object* object : objects)
        arguments.push_back(Scripting::ScriptingWrapperFor(object));
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(run, nullptr, arguments.data(), &exception);
    if (exception != nullptr)
        return "a managed exception";
    char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
    // The text is copied before Mono's buffer is released with mono_free. A row that returns null
    // yields a message of its own, so it isn't mistaken for one that reported nothing.
    std::string failures = text != nullptr ? text : "no result";
    mono_free(text);
    return failures;
}

class ParticleScripting : public testing::Test
{
protected:
    void SetUp() override
    {
        time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->SetDeltaTimeHack(0.02f);
        time->SetFixedDeltaTime(0.02f);
    }
    void TearDown() override
    {
        // The objects go while the time manager is still in the context, and the manager itself
        // goes last.
        for (Tovix::GameObject* go : made)
            DestroyObjectHighLevel(go);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(time);
    }
    // The object is recorded in made, so the returned reference is valid until TearDown and the
    // test must not destroy the object itself.
    template<class T>
    T& Add(const char* name)
    {
        Tovix::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        made.push_back(&go);
        return *static_cast<T*>(AddComponent(go, T::GetClassIDStatic()));
    }

    TimeManager* time = nullptr;
    std::vector<Tovix::GameObject*> made;
};
} // namespace

TEST_F(ParticleScripting, ParticlesFromScripts)
{
    ParticleSystem& system = Add<ParticleSystem>("System");
    // Stopped, emptied and with no emission, the system holds only what the script row puts into
    // it.
    system.Stop();
    system.Clear();
    system.SetEmissionRate(0.0f);
    EXPECT_EQ("", RunRows("Particles", {&system}));
    // The row has to leave this colour behind, which shows that the managed call reached the
    // native module.
    EXPECT_EQ(ColorRGBA32(128, 255, 0, 255), system.GetInitialModule().GetColor().maxColor);
}

TEST_F(ParticleScripting, CollisionEventsFromScripts)
{
    ParticleSystem& system = Add<ParticleSystem>("System");
    Tovix::GameObject& wall = CreateGameObject("Wall", "Transform", nullptr);
    Tovix::GameObject& other = CreateGameObject("Other", "Transform", nullptr);
    // Objects made without Add have to be recorded by hand, or TearDown would leave them alive.
    made.push_back(&wall);
    made.push_back(&other);
    // The events carry the identifiers of the transforms, while the script is handed the wall's
    // game object. The call has to match the one to the other.
    const int wallID = wall.GetTransform().GetInstanceID(), otherID = other.GetTransform().GetInstanceID();
    CollisionEvents& events = system.GetParticles().collisionEvents;
    // The wall's events in two runs, split by another object's.
    for (int body : {wallID, wallID, otherID, wallID})
        events.AddEvent(ParticleCollisionEvent(Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), body, body));
    // Events are added before the swap and read by the script after it, so this order matters.
    events.SwapCollisionEventArrays();
    EXPECT_EQ("", RunRows("Collisions", {&system, &wall}));
}

TEST_F(ParticleScripting, RenderersFromScripts)
{
    // No renderer is added here: adding the particle system has to bring one along, and the
    // dereference relies on that.
    ParticleSystemRenderer& particles = *Add<ParticleSystem>("System").GetGameObject().QueryComponent<ParticleSystemRenderer>();
    LineRenderer& line = Add<LineRenderer>("Line");
    TrailRenderer& trail = Add<TrailRenderer>("Trail");
    EXPECT_EQ("", RunRows("Renderers", {&particles, &line, &trail}));
    EXPECT_EQ(kParticleSystemRenderStretched, particles.GetRenderMode());
    EXPECT_EQ(3u, line.GetPositions().size());
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), line.GetParameters().color1);
    EXPECT_EQ(0.5f, line.GetParameters().startWidth);
    EXPECT_EQ(-1.0f, trail.GetTime());
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The order matters: object model, managed runtime, script assembly, then the image the rows
    // are found in. A failure on the managed side returns 1 before any test runs.
    StartObjectModelWithMessagesForTests();
    SetIsWorldPlaying(true);
    if (!StartTestManagedRuntime(TOVIX_TEST_DATA_DIR, argc, argv))
        return 1;
    MonoManager* manager = LoadTestScriptAssembly(TOVIX_TEST_DATA_DIR, "ParticleScriptingTests.dll");
    if (manager == nullptr)
        return 1;
    gRowsImage = manager->GetImage(2);
    // The result is kept because the managed side still has to be shut down, the manager first and
    // Mono after it.
    const int result = RUN_ALL_TESTS();
    manager->MainThreadCleanup();
    CleanupMono();
    return result;
}
