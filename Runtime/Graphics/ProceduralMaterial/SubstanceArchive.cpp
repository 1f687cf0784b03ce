/*
 * Keeps one aligned copy of linked data per prototype name, owned by the archive until its
 * destructor frees it. The class hooks tie the single SubstanceSystem to the player: setup creates
 * it if none exists and installs two callbacks that forward to it, and cleanup removes them and
 * deletes it.
 */
#include "Runtime/Graphics/ProceduralMaterial/SubstanceArchive.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

SubstanceArchive::SubstanceArchive(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

SubstanceArchive::~SubstanceArchive()
{
    UnlockObjectCreation();
    // The system hears of the destruction while the linked blocks still exist; they are freed only
    // afterwards.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->NotifyPackageDestruction(this);
    LockObjectCreation();
    for (auto& entry : m_LinkedData)
        TOVIX_FREE(kMemSubstance, entry.second);
}

void SubstanceArchive::PostInitializeClass()
{
    if (GetSubstanceSystemPtr() == nullptr)
        new SubstanceSystem();
    PlayerSubsystemHooks& hooks = GetPlayerSubsystemHooks();
    // Both callbacks look the system up on each call instead of capturing a pointer. Without a
    // system the queues count as empty and an update does nothing.
    hooks.proceduralIntegratingQueuesEmpty = []() {
        SubstanceSystem* system = GetSubstanceSystemPtr();
        return system == nullptr || system->AreIntegratingQueuesEmpty();
    };
    hooks.updateProcedural = [](bool force) {
        if (SubstanceSystem* system = GetSubstanceSystemPtr())
            system->Update(force);
    };
}

void SubstanceArchive::CleanupClass()
{
    PlayerSubsystemHooks& hooks = GetPlayerSubsystemHooks();
    // Cleared before the delete, so no call through the hooks can reach a system being destroyed.
    hooks.proceduralIntegratingQueuesEmpty = nullptr;
    hooks.updateProcedural = nullptr;
    delete GetSubstanceSystemPtr();
}

bool SubstanceArchive::SaveLinkedBinaryData(const std::string& prototypeName, const uint8_t* data, size_t size)
{
    // The first save wins. An entry is never replaced, so a pointer from GetLinkedBinaryData stays
    // valid for the archive's lifetime.
    if (m_LinkedData.count(prototypeName) != 0)
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    uint8_t* copy = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED_NULL(kMemSubstance, size, 32));
    if (copy == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    std::memcpy(copy, data, size);
    m_LinkedData[prototypeName] = copy;
    return true;
}

uint8_t* SubstanceArchive::GetLinkedBinaryData(const std::string& prototypeName) const
{
    const auto found = m_LinkedData.find(prototypeName);
    return found == m_LinkedData.end() ? nullptr : found->second;
}

IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)
IMPLEMENT_CLASS_FULL(SubstanceArchive, &SubstanceArchive::InitializeClass, &SubstanceArchive::PostInitializeClass,
                     &SubstanceArchive::CleanupClass)
