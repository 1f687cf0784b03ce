#include "Runtime/Modules/ModuleRegistration.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
ModuleRegistrationInfo gModuleRegistrationInfos[kMaxModuleCount];
int gAvailableModuleCount = 0;
} // namespace

void RegisterModuleInfo(const ModuleRegistrationInfo& info)
{
    if (gAvailableModuleCount >= kMaxModuleCount)
    {
        ErrorString("RegisterModuleInfo: too many modules");
        return;
    }
    gModuleRegistrationInfos[gAvailableModuleCount++] = info;
}

void UnregisterModuleInfo(const ModuleRegistrationInfo& info)
{
    for (int i = gAvailableModuleCount - 1; i >= 0; --i)
    {
        const ModuleRegistrationInfo& entry = gModuleRegistrationInfos[i];
        if (entry.registerClassesCallback != info.registerClassesCallback ||
            entry.registerIcallsCallback != info.registerIcallsCallback)
            continue;
        for (int j = i + 1; j < gAvailableModuleCount; ++j)
            gModuleRegistrationInfos[j - 1] = gModuleRegistrationInfos[j];
        gModuleRegistrationInfos[--gAvailableModuleCount] = ModuleRegistrationInfo();
        return;
    }
}

int GetAvailableModuleCount() { return gAvailableModuleCount; }

void ResetModuleRegistrationForTesting()
{
    for (ModuleRegistrationInfo& info : gModuleRegistrationInfos)
        info = ModuleRegistrationInfo();
    gAvailableModuleCount = 0;
}

void RegisterModuleFunctions(ModuleClassRegistration* classes, ModuleICallRegistration* icalls)
{
    ModuleRegistrationInfo info;
    info.registerClassesCallback = classes;
    info.registerIcallsCallback = icalls;
    RegisterModuleInfo(info);
}

void UnregisterModuleFunctions(ModuleClassRegistration* classes, ModuleICallRegistration* icalls)
{
    ModuleRegistrationInfo info;
    info.registerClassesCallback = classes;
    info.registerIcallsCallback = icalls;
    UnregisterModuleInfo(info);
}

void RegisterAllAvailableModuleClasses()
{
    for (int i = 0; i < gAvailableModuleCount; ++i)
        if (gModuleRegistrationInfos[i].registerClassesCallback != nullptr)
            gModuleRegistrationInfos[i].registerClassesCallback();
}

void RegisterAllAvailableModuleICalls()
{
    for (int i = 0; i < gAvailableModuleCount; ++i)
        if (gModuleRegistrationInfos[i].registerIcallsCallback != nullptr)
            gModuleRegistrationInfos[i].registerIcallsCallback();
}
