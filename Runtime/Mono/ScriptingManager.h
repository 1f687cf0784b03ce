#pragma once
// The runtime-independent part of the script manager: which managed class
// stands for an engine class ID and back, the registry of per-class script
// caches, the runtime script assets and the common scripting classes. Its
// one implementation is MonoManager; it sits in manager-context slot 5.
//
// The class tables are built and read on the main thread. The cache registry
// is used from the main and the loading thread: one lock guards it.

#include <map>
#include <mutex>
#include <utility>
#include <vector>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoScriptManager.h"

struct MonoScriptCache;

class ScriptingManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    ScriptingManager(MemLabelId label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    virtual void RebuildClassIDToScriptingClass();
    virtual bool IsTrustedToken(const std::string&) { return false; }

    // No range check: callers pass registered class IDs.
    MonoClass* ClassIDToScriptingClass(int classID) const { return m_ClassIDToMonoClass[classID]; }
    // -1 when the class stands for no engine class itself.
    int ClassIDForScriptingClass(MonoClass* klass) const;
    // A new instance, no constructor run; null for a null class.
    MonoObject* CreateInstance(MonoClass* klass);

    MonoScriptCache* GetMonoScriptCache(const std::string& className);
    MonoScriptCache* GetMonoScriptCache(unsigned hash);
    // Keeps a cache already registered under the hash.
    void RegisterScriptCache(MonoScriptCache* cache);
    // A release that was not the last: the cache leaves the registry (and is
    // destroyed) when only the registry holds it.
    void NotifyScriptCacheRelease(unsigned hash, const MonoScriptCache* cache);
    void NotifyScriptCacheRelease(unsigned hash);
    // Under the lock: the registered cache with one more reference, or null.
    MonoScriptCache* AcquireRegisteredScriptCache(unsigned hash);
    // Under the lock: registers the new cache and takes a reference to it,
    // unless another is registered by now (the new one is then destroyed).
    MonoScriptCache* RegisterAndAcquireScriptCache(MonoScriptCache* built);
    void GetAllMonoScriptCaches(std::vector<MonoScriptCache*>& out);
    size_t GetMonoScriptCacheCount();

    MonoScriptManager& GetMonoScriptManager() { return m_MonoScriptManager; }
    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonScriptingClasses; }
    std::vector<MonoClass*>& GetClassIDToMonoClass() { return m_ClassIDToMonoClass; }

protected:
    MonoScriptManager m_MonoScriptManager;
    CommonScriptingClasses m_CommonScriptingClasses;
    std::vector<MonoClass*> m_ClassIDToMonoClass;

private:
    void NotifyScriptCacheReleaseLocked(unsigned hash, const MonoScriptCache* cache);

    std::mutex m_ScriptCachesLock;
    std::map<int, MonoScriptCache*> m_ScriptCaches;
    std::vector<std::pair<MonoClass*, int>> m_ScriptingClassToClassID;
};

ScriptingManager& GetScriptingManager();
ScriptingManager* GetScriptingManagerPtr();
// Points at the class table's entries; null while the tables are empty.
extern MonoClass** gClassIDToClass;
