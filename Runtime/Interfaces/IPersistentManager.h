#pragma once
// What the object model asks of the persistent manager (the owner of the
// mapping between instance IDs and objects in files). The serialization layer
// installs its manager with SetPersistentManagerInterface; until then, and in
// tests that install a fake, lookups simply find no file behind an ID.

#include "Runtime/Interfaces/ObjectCoreServices.h"
#include <string>
#include <vector>

class Object;

struct LocalSerializedObjectIdentifier
{
    SInt32 localSerializedFileIndex = 0;
    SInt32 localIdentifierInFile = 0;
};

// The tables of one open serialized file that manager loading reads.
class ISerializedFileTable
{
public:
    virtual ~ISerializedFileTable() {}
    virtual void GetAllFileIDs(std::vector<SInt32>& fileIDs) const = 0;
    virtual int GetClassID(SInt32 localIdentifierInFile) const = 0;
};

class IPersistentManager
{
public:
    virtual ~IPersistentManager() {}
    // Main thread: loads, registers and returns the object, or null.
    virtual Object* ReadObject(int instanceID) = 0;
    // Other threads: the waiting object or one read on the calling thread.
    virtual Object* ReadObjectThreaded(int instanceID) = 0;
    virtual bool IsObjectAvailable(int instanceID) = 0;
    // mode 1: the file entry is dropped too; mode 0: the file keeps it.
    virtual void MakeObjectUnpersistent(int instanceID, int unpersistMode) = 0;
    virtual void InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID, LocalSerializedObjectIdentifier& out) = 0;
    virtual void LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& in, int& instanceID) = 0;
    virtual int GetInstanceIDFromPathAndFileID(const std::string& path, SInt32 localIdentifierInFile) = 0;
    // The file path and local identifier an ID stands for, for messages; false when it stands for none.
    virtual bool GetStoredLocation(int /*instanceID*/, std::string& /*path*/, SInt32& /*localIdentifierInFile*/)
    {
        return false;
    }
    // Call with the manager locked; null when no file is open for the path.
    virtual const ISerializedFileTable* GetSerializedFileInternal(const std::string& path) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Called once the global managers are in place; must call Object::DoneLoadingManagers.
    virtual void DoneLoadingManagers() = 0;
};

// Null until the serialization layer (or a test) installs one. Not owned.
IPersistentManager* GetPersistentManagerInterface();
void SetPersistentManagerInterface(IPersistentManager* manager);

// The manager-wake step of a loaded queue (queue 0 holds the managers).
class IManagerAwakeQueue
{
public:
    virtual ~IManagerAwakeQueue() {}
    virtual void PersistentManagerAwakeFromLoad(int queueIndex, int awakeMode) = 0;
    virtual void ClearQueue(int queueIndex) = 0;
};
