#pragma once
// Start-up of the object model for tests, a fake persistent manager holding
// "files" in memory, and capture of the log channel's console output.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

// Registers every class, builds the derivation matrix and the manager
// context's class IDs, once per process.
void StartObjectModelForTests();

// The same, with game-object messages: the identifiers exist before the
// classes register their handlers, `extraHandlers` (when set) registers more,
// then the handler table is built. Once per process; later calls do nothing.
void StartObjectModelWithMessagesForTests(void (*extraHandlers)() = nullptr);

// Destroys every object still registered (run-time and file objects alike).
void DestroyAllObjectsForTests();

class LogCapture
{
public:
    LogCapture() { testing::internal::CaptureStdout(); }
    ~LogCapture() { Stop(); }
    const std::string& Stop()
    {
        if (!m_Stopped)
        {
            m_Text = testing::internal::GetCapturedStdout();
            m_Stopped = true;
        }
        return m_Text;
    }

private:
    bool m_Stopped = false;
    std::string m_Text;
};

// Objects of in-memory "files": each has a local identifier, a class ID and
// the positive instance ID the manager hands out for it.
class FakePersistentManager : public IPersistentManager, public ISerializedFileTable
{
public:
    struct StoredObject
    {
        SInt32 fileID;
        int classID;
        int instanceID;
    };

    FakePersistentManager() { SetPersistentManagerInterface(this); }
    ~FakePersistentManager() override { SetPersistentManagerInterface(nullptr); }

    // Adds an object to the one file at `path`; returns its instance ID.
    int AddStoredObject(const std::string& path, int classID)
    {
        m_Path = path;
        StoredObject stored{SInt32(m_Objects.size() + 1), classID, m_NextInstanceID};
        m_NextInstanceID += 2;
        m_Objects.push_back(stored);
        return stored.instanceID;
    }

    Object* ReadObject(int instanceID) override
    {
        ++readCount;
        readIDs.push_back(instanceID);
        for (const StoredObject& stored : m_Objects)
        {
            if (stored.instanceID != instanceID)
                continue;
            Object* obj = Object::Produce(stored.classID, instanceID, kMemBaseObject, kCreateObjectDefault);
            if (obj)
                obj->SetIsPersistent(true);
            return obj;
        }
        return nullptr;
    }
    Object* ReadObjectThreaded(int instanceID) override { return nullptr; }
    bool IsObjectAvailable(int instanceID) override
    {
        for (const StoredObject& stored : m_Objects)
            if (stored.instanceID == instanceID)
                return true;
        return false;
    }
    void MakeObjectUnpersistent(int instanceID, int mode) override { unpersistCalls.push_back({instanceID, mode}); }
    void InstanceIDToLocalSerializedObjectIdentifierInternal(int, LocalSerializedObjectIdentifier&) override {}
    void LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier&, int&) override {}
    bool GetStoredLocation(int instanceID, std::string& path, SInt32& fileID) override
    {
        for (const StoredObject& stored : m_Objects)
            if (stored.instanceID == instanceID)
            {
                path = m_Path;
                fileID = stored.fileID;
                return true;
            }
        return false;
    }
    int GetInstanceIDFromPathAndFileID(const std::string& path, SInt32 fileID) override
    {
        for (const StoredObject& stored : m_Objects)
            if (stored.fileID == fileID)
                return stored.instanceID;
        return 0;
    }
    const ISerializedFileTable* GetSerializedFileInternal(const std::string& path) override
    {
        EXPECT_TRUE(locked) << "file tables are read with the manager locked";
        return path == m_Path ? this : nullptr;
    }
    void Lock() override { locked = true; }
    void Unlock() override { locked = false; }
    void DoneLoadingManagers() override
    {
        ++doneLoadingManagersCalls;
        Object::DoneLoadingManagers();
    }

    void GetAllFileIDs(std::vector<SInt32>& fileIDs) const override
    {
        for (const StoredObject& stored : m_Objects)
            fileIDs.push_back(stored.fileID);
    }
    int GetClassID(SInt32 fileID) const override
    {
        for (const StoredObject& stored : m_Objects)
            if (stored.fileID == fileID)
                return stored.classID;
        return -1;
    }

    int readCount = 0;
    std::vector<int> readIDs; // in the order they were asked for
    int doneLoadingManagersCalls = 0;
    bool locked = false;
    std::vector<std::pair<int, int>> unpersistCalls;

private:
    std::string m_Path;
    std::vector<StoredObject> m_Objects;
    int m_NextInstanceID = 2;
};
