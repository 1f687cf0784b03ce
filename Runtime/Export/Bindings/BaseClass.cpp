// Internal calls of the small base classes. So far the release of a
// coroutine that a managed Coroutine object held.
#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Export/ScriptingObjectOfType.h"
#include "Runtime/Mono/Coroutine.h"

namespace
{
// The managed finaliser's call, on the collector's finaliser thread: the
// coroutine may be in use on the main thread, which does the release.
void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectWithIntPtrField<Coroutine> self)
{
    Coroutine::QueueReleaseFromFinalizer(self.GetPtr());
}

#define TOVIX_BASECLASS_ICALLS(X) X("TovixEngine.Coroutine::ReleaseCoroutine", Coroutine_CUSTOM_ReleaseCoroutine)

TOVIX_ICALL_TABLES(BaseClass, TOVIX_BASECLASS_ICALLS)
} // namespace

void ExportBaseClass()
{
    RegisterBaseClassTable();
}
