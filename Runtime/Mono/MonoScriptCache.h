#pragma once
// One shared record per managed script class: its kind, the handlers of the
// fixed engine callbacks and of every engine message by slot, and its methods
// by name. Built once, when a script asset or component first needs the
// class; misdeclared callbacks are reported then, once, and behave as absent.
//
// Counted: the scripting manager's registry holds the creation reference,
// every user one more. Users take and drop theirs with
// AcquireMonoScriptCache and Release, from the main or the loading thread.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;

enum MonoScriptType
{
    kScriptTypeDazuRavodorudDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeClassIsNotDerived = -2,
    kScriptTypeClassNotFound = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeScriptMissing = -7
};

inline bool IsValidScriptType(MonoScriptType type) { return type >= 0 && type <= 2; }
// The message of an invalid kind; an empty class name reads "Unknown".
std::string FormatScriptTypeError(MonoScriptType type, const std::string& className);

// The fixed callback slots; message m's handler is at kFixedCallbackCount + m.
enum ScriptCallbackSlot
{
    kUpdate = 0,
    kLateUpdate,
    kFixedUpdate,
    kAwake,
    kStart,
    kMain,
    kRenderObject,
    kAddToManager, // OnEnable
    kRemoveFromManager, // OnDisable
    kRemoveFromManagerInternal,
    kCoroutineStart,
    kCoroutineMain,
    kRenderImageFilter,
    kDrawGizmos,
    kGUI,
    kValidateProperties,
    kSerializeNetView,
    kNetworkInstantiate,
    kOnDestroy,
    kAudioFilterRead,
    kOnDidApplyAnimationProperties,
    kFixedCallbackCount
};
extern const char* const kMethodNames[kFixedCallbackCount];

typedef int InitScriptingCacheType;

struct MonoScriptCache
{
    struct NameLess
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    typedef std::map<const char*, ScriptingMethodMono, NameLess> MethodMap;

    MonoScriptCache(MonoClass* klass, uint32_t hash) : klass(klass), hash(hash) {}
    ~MonoScriptCache();
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    void Retain() const;
    // Destroys the cache at the last reference; a cache left only to the
    // registry leaves it and is destroyed.
    void Release() const;
    int RefCount() const { return refCount.load(std::memory_order_relaxed); }

    mutable std::atomic<int> refCount{1};
    MonoClass* klass;
    MonoScriptType scriptType = kScriptTypeNotInitialized;
    std::vector<ScriptingMethodMono> methods; // empty for an invalid kind
    MethodMap methodsByName;                  // owns its name copies
    uint32_t hash;
    // The field command queues, built on first transfer (lock-free publication).
    mutable std::atomic<struct CachedSerializationData*> serializationData{nullptr};
};

uint32_t GenerateMonoScriptCacheHash(const std::string& classIdentity);
// The registered cache of the class, else a new one (count 1, not
// registered). The context object's instance ID tags the build's messages.
MonoScriptCache* FindOrCreateMonoScriptCache(MonoClass* klass, InitScriptingCacheType type, Object* context);
// Finds or builds and takes one reference, under the registry's lock, so a
// release on another thread cannot destroy the cache in between.
MonoScriptCache* AcquireMonoScriptCache(MonoClass* klass, InitScriptingCacheType type, Object* context);
ScriptingMethodMono FindMethod(const MonoScriptCache& cache, const char* name);

void RegisterMonoRPC(void (*registerRPC)(const char* methodName));
