// Internal calls of TovixEngine.RuntimeUndo. The player keeps no undo
// history: the calls check their thread and do nothing else, resolving none
// of their arguments.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"

class Transform;

namespace
{
void RuntimeUndo_CUSTOM_SetTransformParent(ReadOnlyScriptingObjectOfType<Transform>,
                                           ReadOnlyScriptingObjectOfType<Transform>, ICallString)
{
    TOVIX_BINDING_MAIN_THREAD("SetTransformParent");
}

void RuntimeUndo_CUSTOM_RecordObject(ReadOnlyScriptingObjectOfType<Object>, ICallString)
{
    TOVIX_BINDING_MAIN_THREAD("RecordObject");
}

void RuntimeUndo_CUSTOM_RecordObjects(MonoArray*, ICallString)
{
    TOVIX_BINDING_MAIN_THREAD("RecordObjects");
}
} // namespace

void ExportRuntimeUndoBindings()
{
    RegisterInternalCall("TovixEngine.RuntimeUndo::SetTransformParent", &RuntimeUndo_CUSTOM_SetTransformParent);
    RegisterInternalCall("TovixEngine.RuntimeUndo::RecordObject", &RuntimeUndo_CUSTOM_RecordObject);
    RegisterInternalCall("TovixEngine.RuntimeUndo::RecordObjects", &RuntimeUndo_CUSTOM_RecordObjects);
}
