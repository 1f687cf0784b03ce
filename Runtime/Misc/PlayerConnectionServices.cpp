#include "Runtime/Misc/PlayerConnectionServices.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Image/ImageConversion.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Misc/MiscCore/SystemInfo.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Network/PlayerCommunicator/ProfilerConnection.h"
#include "Runtime/Profiler/ObjectMemoryProfiler.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformServices.h"

#include <vector>

namespace
{
bool HasConfigFile(const std::string& dataFolder)
{
    return IsFileCreated(AppendPathName(dataFolder, kPlayerConnectionConfigFile));
}

bool InitializeForScriptRuntime(const std::string& dataFolder, bool debug, uint32_t& localGuid)
{
    if (!HasConfigFile(dataFolder))
        return false;
    PlayerConnection::Initialize(dataFolder, debug);
    PlayerConnection* connection = PlayerConnection::Get();
    localGuid = connection->GetLocalGuid();
    return connection->AllowDebugging();
}

void InitializeForEngine(const std::string& dataFolder)
{
    if (HasConfigFile(dataFolder))
        PlayerConnection::Initialize(dataFolder, false);
}

void InstallLogging(bool install)
{
    if (!install || PlayerConnection::Get() != nullptr)
        InstallPlayerConnectionLogging(install);
}

void InitializeProfilerLink()
{
    if (PlayerConnection::Get() != nullptr)
        ProfilerConnection::Initialize();
}

void CleanupLink()
{
    ProfilerConnection::Cleanup();
    if (PlayerConnection::Get() != nullptr)
        SendApplicationQuitAndCleanupPlayerConnection();
}

void TransferImageFile(const char* path, const uint8_t* bytes, size_t size)
{
    if (PlayerConnection::Get() != nullptr)
        TransferFileOverPlayerConnection(path, bytes, uint32_t(size));
}

bool IsBuiltinResourceFile(const std::string& path)
{
    return path == "library/tovix editor resources" || path == "library/tovix default resources";
}

// Every live object with the table positions it references, then the root
// groups that are not objects, from the unused-asset collection's walk.
void CollectObjects(ObjectMemoryReferences& out)
{
    std::vector<Object*> objects;
    std::vector<int> counts, references;
    CalculateAllObjectReferences(objects, out.rootNames, counts, references);
    out.objects.reserve(objects.size());
    for (Object* object : objects)
    {
        ObjectMemorySnapshotObject entry;
        entry.instanceID = object->GetInstanceID();
        entry.memorySize = object->GetRuntimeMemorySize();
        entry.reason = GetLoadedObjectReason(*object);
        if (object->GetClassID() == ClassID(DazuRavodorud))
            entry.name = static_cast<DazuRavodorud*>(object)->GetScriptFullClassName();
        else
            entry.name = object->GetName();
        entry.className = object->GetClassName();
        out.objects.push_back(entry);
    }
    out.referenceCounts.assign(counts.begin(), counts.end());
    out.references.assign(references.begin(), references.end());
}

uint64_t ExecutableSizeMB()
{
    return uint64_t(systeminfo::GetExecutableSizeMB());
}

} // namespace

int GetLoadedObjectReason(Object& object)
{
    const bool hasWrapper = object.GetCachedScriptingObject() != nullptr;
    if (object.IsPersistent())
    {
        if (IsBuiltinResourceFile(GetPersistentManager().GetPathName(object.GetInstanceID())))
            return kReasonBuiltinResource;
    }
    if (object.GetHideFlags() & 4)
        return kReasonHideFlagsDontSave;
    if (object.IsPersistent())
        return hasWrapper ? kReasonPersistentWithWrapper : kReasonPersistentNoWrapper;
    if (object.GetClassID() == ClassID(GameObject))
        return kReasonSceneObject;
    if (object.IsDerivedFrom(ClassID(Component)))
    {
        // Resolving the link loads a game object that is not in memory yet.
        if (static_cast<Tovix::Component&>(object).GetGameObjectPtr() != nullptr)
            return kReasonSceneObject;
    }
    return hasWrapper ? kReasonNotPersistentWithWrapper : kReasonNotPersistentNoWrapper;
}

void PollPlayerConnection()
{
    if (PlayerConnection* connection = PlayerConnection::Get())
        connection->Poll();
}

void InstallPlayerConnectionServices()
{
    PlayerConnection::SetRuntimePlatformName(systeminfo::GetRuntimePlatformString());
    SetPlayerConnectionInitialize(&InitializeForScriptRuntime);
    PlayerSubsystemHooks& hooks = GetPlayerSubsystemHooks();
    hooks.initializePlayerConnection = &InitializeForEngine;
    hooks.installPlayerConnectionLogging = &InstallLogging;
    hooks.initializeProfilerConnection = &InitializeProfilerLink;
    hooks.cleanupPlayerConnection = &CleanupLink;
    TovixProfiler::SetFrameSink(&ProfilerConnection::SendFrameDataToEditor);
    SetImageFileTransferFunc(&TransferImageFile);
    static ObjectMemorySnapshotSource source;
    source.collect = &CollectObjects;
    source.executableSizeMB = &ExecutableSizeMB;
    source.managedHeapUsed = &GetManagedHeapUsedSize;
    source.managedHeapSize = &GetManagedHeapSize;
    ObjectMemoryProfiler::SetSnapshotSource(&source);
}
