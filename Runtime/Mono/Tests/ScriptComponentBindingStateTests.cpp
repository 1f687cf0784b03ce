// A script component's debug description, and dropping its instance with
// its delayed calls.

#include "Runtime/GameCode/DelayedCallUtility.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"

namespace
{
// Checks the debug text of a script component, and that dropping its script instance also cancels
// its delayed calls. The empty callback does no work; its address serves to schedule a pending
// call and to find it again.
void NoCall(Object*, void*) {}

bool HasPendingCall(DazuRavodorud& component)
{
    return GetDelayedCallManager().HasDelayedCall(PPtr<Object>(&component), &NoCall, nullptr, nullptr);
}
} // namespace

TEST_F(ScriptComponentTest, DebugDescriptionNamesTheInstanceIDAndScriptClass)
{
    Tovix::GameObject& go = NewObject("Described");
    DazuRavodorud& component = AddScript(go, "PlainFields");
    EXPECT_EQ("id:" + std::to_string(component.GetInstanceID()) + ", script:PlainFields", component.GetDebugDescription());
}

TEST_F(ScriptComponentTest, DroppingTheInstanceCancelsDelayedCallsOnlyWhenThereIsOne)
{
    Tovix::GameObject& go = NewObject("Dropped");
    DazuRavodorud& component = AddScript(go, "PlainFields");
    // No frame runs in this test and the delay is 100 s, so an entry that disappears was cancelled
    // and did not come due.
    CallDelayed(&NoCall, PPtr<Object>(&component), 100.0f);
    ASSERT_TRUE(HasPendingCall(component));
    component.SetInstanceNULLAndCreateBackup();
    EXPECT_EQ(nullptr, component.GetInstance());
    EXPECT_FALSE(HasPendingCall(component));

    // Without an instance there is nothing to drop: its calls stay.
    CallDelayed(&NoCall, PPtr<Object>(&component), 100.0f);
    component.SetInstanceNULLAndCreateBackup();
    EXPECT_TRUE(HasPendingCall(component));
    // The manager outlives the test, so the entry that stayed has to be removed by hand.
    GetDelayedCallManager().CancelAllCallDelayed(PPtr<Object>(&component));
}
