#include "Runtime/Mono/ScriptingManager.h"

#include <algorithm>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

MonoClass** gClassIDToClass = nullptr;

namespace
{
// The managed class of the engine class's own name, in the engine namespaces,
// when it is (or derives from) TovixEngine.Object.
MonoClass* ManagedClassNamed(const std::string& name, MonoClass* objectClass)
{
    for (const char* nameSpace : {"TovixEngine", "TovixEngine.Audio"})
    {
        MonoClass* klass = scripting_class_from_fullname("TovixEngine.dll", nameSpace, name.c_str());
        if (klass != nullptr && objectClass != nullptr && scripting_class_is_subclass_of(klass, objectClass))
            return klass;
    }
    return nullptr;
}
} // namespace

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    SetManagerPtrInContext(ManagerContext::kMonoManager, this);
}

ScriptingManager::~ScriptingManager()
{
    // Only the registry's references are left at this point.
    for (auto& entry : m_ScriptCaches)
        entry.second->Release();
    if (GetManagerPtrFromContext(ManagerContext::kMonoManager) == this)
        SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<SInt32> classIDs;
    Object::FindAllDerivedClasses(0, classIDs, false);
    int length = 1;
    for (SInt32 id : classIDs)
        length = std::max(length, int(id) + 1);
    m_ClassIDToMonoClass.assign(size_t(length), nullptr);
    gClassIDToClass = m_ClassIDToMonoClass.data();
    m_ScriptingClassToClassID.clear();

    MonoClass* objectClass = scripting_class_from_fullname("TovixEngine.dll", "TovixEngine", "Object");
    for (SInt32 id : classIDs)
    {
        MonoClass* found = nullptr;
        for (int each = id;; each = Object::GetSuperClassID(each))
        {
            found = ManagedClassNamed(Object::ClassIDToString(each), objectClass);
            if (found != nullptr)
            {
                if (each == id)
                    m_ScriptingClassToClassID.emplace_back(found, int(id));
                break;
            }
            if (each == 0)
                break;
        }
        m_ClassIDToMonoClass[id] = found;
    }
    std::stable_sort(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_ScriptingClassToClassID.erase(std::unique(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                                    m_ScriptingClassToClassID.end());
}

int ScriptingManager::ClassIDForScriptingClass(MonoClass* klass) const
{
    auto found = std::lower_bound(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), klass,
                                  [](const std::pair<MonoClass*, int>& entry, MonoClass* k) { return entry.first < k; });
    return found != m_ScriptingClassToClassID.end() && found->first == klass ? found->second : -1;
}

MonoObject* ScriptingManager::CreateInstance(MonoClass* klass)
{
    return klass != nullptr ? scripting_object_new(klass) : nullptr;
}

MonoScriptCache* ScriptingManager::GetMonoScriptCache(const std::string& className)
{
    return GetMonoScriptCache(GenerateMonoScriptCacheHash(className));
}

MonoScriptCache* ScriptingManager::GetMonoScriptCache(unsigned hash)
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesLock);
    auto found = m_ScriptCaches.find(int(hash));
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesLock);
    MonoScriptCache*& entry = m_ScriptCaches[int(cache->hash)];
    if (entry == nullptr)
        entry = cache;
}

void ScriptingManager::NotifyScriptCacheReleaseLocked(unsigned hash, const MonoScriptCache* cache)
{
    auto found = m_ScriptCaches.find(int(hash));
    if (found == m_ScriptCaches.end() || found->second == nullptr)
        return;
    // An unregistered twin of a registered cache never takes the registry's
    // entry; the releasing cache may be gone, so it is compared, never read.
    if (cache != nullptr && found->second != cache)
        return;
    MonoScriptCache* registered = found->second;
    if (registered->RefCount() > 1)
        return;
    m_ScriptCaches.erase(found);
    // The registry's reference: the last one, so this destroys the cache.
    if (registered->refCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete registered;
}

void ScriptingManager::NotifyScriptCacheRelease(unsigned hash, const MonoScriptCache* cache)
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesLock);
    NotifyScriptCacheReleaseLocked(hash, cache);
}

void ScriptingManager::NotifyScriptCacheRelease(unsigned hash)
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesLock);
    NotifyScriptCacheReleaseLocked(hash, nullptr);
}

MonoScriptCache* ScriptingManager::AcquireRegisteredScriptCache(unsigned hash)
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesLock);
    auto found = m_ScriptCaches.find(int(hash));
    if (found == m_ScriptCaches.end() || found->second == nullptr)
        return nullptr;
    found->second->refCount.fetch_add(1, std::memory_order_seq_cst);
    return found->second;
}

MonoScriptCache* ScriptingManager::RegisterAndAcquireScriptCache(MonoScriptCache* built)
{
    MonoScriptCache* result = built;
    {
        std::lock_guard<std::mutex> lock(m_ScriptCachesLock);
        MonoScriptCache*& entry = m_ScriptCaches[int(built->hash)];
        if (entry == nullptr)
            entry = built;
        else
            result = entry;
        result->refCount.fetch_add(1, std::memory_order_seq_cst);
    }
    if (result != built)
        delete built;
    return result;
}

void ScriptingManager::GetAllMonoScriptCaches(std::vector<MonoScriptCache*>& out)
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesLock);
    out.reserve(out.size() + m_ScriptCaches.size());
    for (const auto& entry : m_ScriptCaches)
        out.push_back(entry.second);
}

size_t ScriptingManager::GetMonoScriptCacheCount()
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesLock);
    return m_ScriptCaches.size();
}

ScriptingManager& GetScriptingManager()
{
    return static_cast<ScriptingManager&>(GetManagerFromContext(ManagerContext::kMonoManager));
}

ScriptingManager* GetScriptingManagerPtr()
{
    return static_cast<ScriptingManager*>(GetManagerPtrFromContext(ManagerContext::kMonoManager));
}
