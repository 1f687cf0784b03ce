// The engine's other callers of scripts: the render manager's OnRenderObject
// walk, camera image filters, the GUI manager's OnGUI list, the audio filter
// and collision conversion of the modules.

#include <mono/metadata/loader.h>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"

namespace
{
typedef std::vector<std::string> Calls;

void DisableICall(MonoObject* self)
{
    if (Object* object = static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(self)))
        static_cast<Behaviour*>(object)->SetEnabled(false);
}

class ScriptEngineHookTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        static bool registered = false;
        if (!registered)
            mono_add_internal_call("ScriptComponentTests.HookCalls::Disable", reinterpret_cast<const void*>(DisableICall));
        registered = true;
        if (GetRenderManagerPtr() == nullptr)
        {
            RenderManager::InitializeClass();
            m_OwnRenderManager = true;
        }
    }
    void TearDown() override
    {
        ScriptComponentTest::TearDown();
        if (m_OwnRenderManager)
            RenderManager::CleanupClass();
    }

    bool m_OwnRenderManager = false;
};
} // namespace

TEST_F(ScriptEngineHookTest, TheRenderManagersWalkStartsAndCallsEnabledActiveScripts)
{
    Tovix::GameObject& go = NewObject("Drawn");
    DazuRavodorud& drawn = AddScript(go, "RenderObjectUser");
    DazuRavodorud& disabled = AddScript(go, "RenderObjectUser", false);
    Tovix::GameObject& hidden = NewObject("Hidden");
    DazuRavodorud& inactive = AddScript(hidden, "RenderObjectUser");
    hidden.Deactivate(kNormalDeactivate);

    // Before any frame: the walk is the script's first callback, so it starts it.
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ((Calls{"Start", "OnRenderObject", "OnRenderObject"}), ScriptCallsOf(drawn));
    EXPECT_EQ(Calls{}, ScriptCallsOf(disabled));
    EXPECT_EQ(Calls{}, ScriptCallsOf(inactive));

    drawn.SetEnabled(false);
    disabled.SetEnabled(true);
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ((Calls{"Start", "OnRenderObject", "OnRenderObject"}), ScriptCallsOf(drawn));
    EXPECT_EQ((Calls{"Start", "OnRenderObject"}), ScriptCallsOf(disabled));
}

TEST_F(ScriptEngineHookTest, AScriptThatDisablesItselfInOnRenderObjectLeavesTheWalk)
{
    Tovix::GameObject& go = NewObject("Once");
    DazuRavodorud& once = AddScript(go, "SelfDisablingRenderObjectUser");
    DazuRavodorud& after = AddScript(go, "RenderObjectUser");
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(Calls{"OnRenderObject"}, ScriptCallsOf(once));
    EXPECT_FALSE(once.GetEnabled());
    EXPECT_EQ((Calls{"Start", "OnRenderObject", "OnRenderObject"}), ScriptCallsOf(after));
}
