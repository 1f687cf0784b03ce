// The networking calls: the multiplayer library's, registered in the core's
// order, with the scene's script destroy that network destruction uses (the
// scene code sits above that library).
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Misc/ScriptObjectDestruction.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/ScriptBindings/NetworkingBindings.h"

namespace
{
void DestroyAsScriptsDo(Object& object)
{
    Scripting::DestroyObjectFromScripting(PPtr<Object>(&object), 0.0f);
}
} // namespace

void ExportNetworking()
{
    GetNetworkHostCalls().destroyObject = &DestroyAsScriptsDo;
    ExportNetworkingBindings();
}
