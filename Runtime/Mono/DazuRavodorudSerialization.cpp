// Helpers around a script component's stored state that no frame calls:
// kept for tools and for debugging a component's binding.

#include "Runtime/GameCode/DelayedCallUtility.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Utilities/Word.h"

std::string DazuRavodorud::GetDebugDescription() const
{
    return Format("id:%d, script:%s", GetInstanceID(), GetScriptClassName().c_str());
}

void DazuRavodorud::SetInstanceNULLAndCreateBackup()
{
    if (GetInstance() == nullptr)
        return;
    GetDelayedCallManager().CancelAllCallDelayed(PPtr<Object>(this));
    ReleaseMonoInstance();
}
