// Internal calls of TovixEngine.AsyncOperation: the managed handle of any
// background operation. The managed object owns one reference, dropped by its
// finaliser, which runs on the collector's thread; the count is atomic.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Misc/MiscCore/AsyncOperation.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Script calls on an operation come in through this handle, which carries the native pointer in a
// field of the managed object, and GetRef turns it back into the AsyncOperation. The property
// calls run the main-thread check first and then forward to the operation. InternalDestroy is the
// exception, because it gives up the managed object's reference from the finaliser. The export
// function at the end binds each function to its managed name.
typedef ScriptingObjectWithIntPtrField<AsyncOperation> OperationArg;

// The finaliser calls this once and then forgets the pointer.
void AsyncOperation_CUSTOM_InternalDestroy(OperationArg self)
{
    // There is no main-thread check here, unlike in the property calls, because the finaliser runs
    // on the collector's thread. A second call for the same object would drop a reference it
    // doesn't own.
    self.GetRef().Release();
}

ScriptingBool AsyncOperation_Get_Custom_PropIsDone(OperationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isDone");
    return self.GetRef().IsDone();
}

float AsyncOperation_Get_Custom_PropProgress(OperationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_progress");
    return self.GetRef().GetProgress();
}

int AsyncOperation_Get_Custom_PropPriority(OperationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_priority");
    return self.GetRef().GetPriority();
}

void AsyncOperation_Set_Custom_PropPriority(OperationArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_priority");
    // A negative priority is reported but not refused: -5 logs the error and then stores 0, so the
    // script carries on with the lowest value accepted here.
    if (value < 0)
    {
        ErrorString("Priority can't be set to negative value");
        value = 0;
    }
    self.GetRef().SetPriority(value);
}

ScriptingBool AsyncOperation_Get_Custom_PropAllowSceneActivation(OperationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_allowSceneActivation");
    return self.GetRef().GetAllowSceneActivation();
}

void AsyncOperation_Set_Custom_PropAllowSceneActivation(OperationArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_allowSceneActivation");
    // The managed bool crosses as a ScriptingBool, and the comparison turns any non-zero value
    // into true.
    self.GetRef().SetAllowSceneActivation(value != 0);
}
} // namespace

void ExportTovixEngineAsyncOperation()
{
    RegisterInternalCall("TovixEngine.AsyncOperation::InternalDestroy", &AsyncOperation_CUSTOM_InternalDestroy);
    RegisterInternalCall("TovixEngine.AsyncOperation::get_isDone", &AsyncOperation_Get_Custom_PropIsDone);
    RegisterInternalCall("TovixEngine.AsyncOperation::get_progress", &AsyncOperation_Get_Custom_PropProgress);
    RegisterInternalCall("TovixEngine.AsyncOperation::get_priority", &AsyncOperation_Get_Custom_PropPriority);
    RegisterInternalCall("TovixEngine.AsyncOperation::set_priority", &AsyncOperation_Set_Custom_PropPriority);
    RegisterInternalCall("TovixEngine.AsyncOperation::get_allowSceneActivation",
                         &AsyncOperation_Get_Custom_PropAllowSceneActivation);
    RegisterInternalCall("TovixEngine.AsyncOperation::set_allowSceneActivation",
                         &AsyncOperation_Set_Custom_PropAllowSceneActivation);
}
