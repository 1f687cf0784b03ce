#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"

#include "External/Substance/SubstanceKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
SubstanceSystemHooks s_Hooks;
SubstanceContext* s_Context = nullptr;

void* KitMalloc(size_t byteCount, size_t alignment)
{
    return TOVIX_MALLOC_ALIGNED_NULL(kMemSubstance, byteCount, alignment < 16 ? 16 : alignment);
}

void KitFree(void* block)
{
    TOVIX_FREE(kMemSubstance, block);
}
} // namespace

namespace SubstanceSystem
{
void SetHooks(const SubstanceSystemHooks& hooks) { s_Hooks = hooks; }
const SubstanceSystemHooks& GetHooks() { return s_Hooks; }

void QueueLoading(ProceduralMaterial* material)
{
    if (s_Hooks.queueLoading != nullptr)
        s_Hooks.queueLoading(material);
}

void QueueSubstance(ProceduralMaterial* material)
{
    if (s_Hooks.queueSubstance != nullptr)
        s_Hooks.queueSubstance(material);
}

void NotifySubstanceCreation(ProceduralMaterial* material)
{
    if (s_Hooks.notifySubstanceCreation != nullptr)
        s_Hooks.notifySubstanceCreation(material);
}

void NotifySubstanceDestruction(ProceduralMaterial* material)
{
    if (s_Hooks.notifySubstanceDestruction != nullptr)
        s_Hooks.notifySubstanceDestruction(material);
}

void NotifyTextureDestruction(ProceduralTexture* texture)
{
    if (s_Hooks.notifyTextureDestruction != nullptr)
        s_Hooks.notifyTextureDestruction(texture);
}

void NotifyPackageDestruction(SubstanceArchive* package)
{
    if (s_Hooks.notifyPackageDestruction != nullptr)
        s_Hooks.notifyPackageDestruction(package);
}

SubstanceContext* GetContext() { return s_Context; }

bool CreateContext()
{
    if (s_Context != nullptr)
        return true;
    SubstanceContext* context = nullptr;
    if (substanceContextInitImpl(&context, nullptr, kSubstanceContextVersion, 0) != 0 ||
        substanceContextSetCallback(context, kSubstanceCallbackMalloc, reinterpret_cast<void*>(&KitMalloc)) != 0 ||
        substanceContextSetCallback(context, kSubstanceCallbackFree, reinterpret_cast<void*>(&KitFree)) != 0)
    {
        if (context != nullptr)
            substanceContextRelease(context);
        ErrorString("Failed to initialize substance context");
        return false;
    }
    s_Context = context;
    return true;
}

void DestroyContext()
{
    if (s_Context != nullptr)
        substanceContextRelease(s_Context);
    s_Context = nullptr;
}
} // namespace SubstanceSystem
