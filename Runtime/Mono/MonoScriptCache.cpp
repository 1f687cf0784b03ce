/*
 * Builds, shares and counts the per-class caches that tell the engine which managed methods it may
 * call on a script. A request hashes the class identity and takes the registered cache under that
 * key, or builds a new one. A build classifies the class, gathers its instance methods by name
 * from the class up through its bases, and then fills a table of callbacks, leaving out and
 * usually reporting methods whose signature does not fit. The name map has to be filled first,
 * since both the table and the RPC announcement read from it. References are counted atomically
 * because loading threads acquire caches too, and the last Release deletes the cache.
 */
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldCommands.h"

#include <cstdio>
#include "External/MurmurHash/MurmurHash2.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

// The position of a name is its slot number, so the order must match the slot constants. "Start"
// and "Main" appear twice, once for the plain slot and once for the coroutine slot. A name left
// out would leave a null pointer at the end, which IsEngineCallbackName would hand to strcmp.
const char* const kMethodNames[kFixedCallbackCount] = {
    "Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject",
    "OnEnable", "OnDisable", "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos",
    "OnGUI", "OnValidate", "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead",
    "OnDidApplyAnimationProperties"};

namespace
{
const uint32_t kCacheHashSeed = 0xD00DD00D;
void (*gRegisterMonoRPC)(const char*) = nullptr;

// The messages of a cache build: errors tagged with the asking object and
// identified by the script manager, so a reload clears them.
struct BuildContext
{
    // Borrowed from the runtime for the length of one build.
    const char* className;
    int instanceID;
    int identifier;
    const CommonScriptingClasses* common;

    void Report(const std::string& message) const
    {
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeError | kLogModeScriptMethodError,
                          instanceID, identifier);
    }
};

// Null when the runtime gives no type for the parameter; ParameterAccepts refuses that.
MonoClass* ParameterClass(ScriptingMethodMono method, int index)
{
    MonoType* type = scripting_method_get_nth_argumenttype(method, index);
    return type != nullptr ? scripting_class_from_type(type) : nullptr;
}

// The declared type may be the expected class or one of its bases, because the engine passes an
// object of the expected class. A parameter of a class derived from it is refused. An expected
// class that could not be found leaves only the system's object class acceptable.
bool ParameterAccepts(MonoClass* declared, MonoClass* expected, const CommonScriptingClasses& common)
{
    if (declared == nullptr)
        return false;
    if (declared == common.systemObject)
        return true;
    return expected != nullptr && scripting_class_is_subclass_of(expected, declared);
}

bool CheckMethodParameters(ScriptingMethodMono method, const BuildContext& context,
                           std::initializer_list<MonoClass*> expected)
{
    const char* name = scripting_method_get_name(method);
    const int count = int(expected.size());
    // The count is settled before any parameter is looked at, so the index in the loop below stays
    // within the method's arguments.
    if (scripting_method_get_argument_count(method) != count)
    {
        char text[1024];
        snprintf(text, sizeof(text), "Script error (%s): %s.\nThe function must have exactly %i parameters.\n%s",
                 context.className, name, count, "The function will be ignored.");
        context.Report(text);
        return false;
    }
    int index = 0;
    for (MonoClass* klass : expected)
    {
        if (!ParameterAccepts(ParameterClass(method, index), klass, *context.common))
        {
            std::string text = std::string("Script error(") + context.className + "): " + name + ".\n" +
                               "The function parameters have to be of type: ";
            // The message lists the whole expected signature, joined as "A and B", even when a
            // single parameter is wrong.
            bool first = true;
            for (MonoClass* each : expected)
            {
                if (!first)
                    text += " and ";
                text += each != nullptr ? scripting_class_get_name(each) : "(missing class)";
                first = false;
            }
            text += ".\nThe function will be ignored.";
            context.Report(text);
            return false;
        }
        ++index;
    }
    return true;
}

// Fixed slots without parameters: coroutines only where the slot allows them.
bool CheckPlainCallback(int slot, ScriptingMethodMono method, const BuildContext& context)
{
    const char* name = scripting_method_get_name(method);
    if (scripting_method_get_argument_count(method) != 0)
    {
        context.Report(std::string("Script error (") + context.className + "): " + name +
                       "() can not take parameters.");
        return false;
    }
    MonoType* returned = scripting_method_get_returntype(method);
    // The return type must be exactly the enumerator interface: a method returning a type that
    // implements it is not taken for a coroutine. If the interface is unknown, no method is.
    const bool coroutine = returned != nullptr && context.common->iEnumerator != nullptr &&
                           scripting_class_from_type(returned) == context.common->iEnumerator;
    // A Start that returns no enumerator passes for both of its slots. One that does passes for
    // the coroutine slot alone, so the filled slots show how it has to be run.
    if (!coroutine || slot == kCoroutineStart || slot == kCoroutineMain)
        return true;
    // Start and Main are turned down here without an error, since their coroutine slots accept the
    // same method. An Update returning an enumerator has no such slot and is reported.
    if (slot != kStart && slot != kMain)
        context.Report(std::string("Script error (") + context.className + "): " + name +
                       "() can not be a coroutine.");
    return false;
}

bool CheckFixedSlot(int slot, ScriptingMethodMono method, const BuildContext& context)
{
    const CommonScriptingClasses& c = *context.common;
    switch (slot)
    {
    case kRenderImageFilter:
        return CheckMethodParameters(method, context, {c.renderTexture, c.renderTexture});
    case kSerializeNetView:
        // The second parameter is optional. Any count other than one goes to the two-parameter
        // check, so a method with three parameters is reported as needing exactly 2.
        if (scripting_method_get_argument_count(method) == 1)
            return CheckMethodParameters(method, context, {c.bitStream});
        return CheckMethodParameters(method, context, {c.bitStream, c.networkMessageInfo});
    case kNetworkInstantiate:
        return CheckMethodParameters(method, context, {c.networkMessageInfo});
    case kAudioFilterRead:
        return CheckMethodParameters(method, context, {c.floatSingleArray, c.int32});
    default:
        return CheckPlainCallback(slot, method, context);
    }
}

// The engine class a managed class stands for: its own, else its nearest base's.
int EngineClassIDOf(MonoClass* klass)
{
    // Walks up from the class and stops at the first one the manager knows. A script class thus
    // yields the ID of its closest engine base, and -1 means none was found or there is no
    // manager.
    ScriptingManager* manager = GetScriptingManagerPtr();
    for (MonoClass* each = klass; manager != nullptr && each != nullptr; each = scripting_class_get_parent(each))
    {
        const int classID = manager->ClassIDForScriptingClass(each);
        if (classID != -1)
            return classID;
    }
    return -1;
}

// Decides whether a message's single argument can be passed to the declared parameter type. The
// expected name is filled in along the way for the error text and has meaning only when the answer
// is false.
bool AcceptsMessageParameter(MonoClass* declared, const MessageIdentifier& message, std::string& expectedName,
                             const CommonScriptingClasses& common)
{
    const int p = message.parameterClassId;
    if (message.scriptParamName != nullptr)
    {
        // A named script type must match exactly. A mismatch is not final: the tests below may
        // still accept the parameter, for instance when it is declared as the system's object
        // class.
        MonoClass* named = scripting_class_from_fullname("TovixEngine.dll", "TovixEngine", message.scriptParamName);
        if (named != nullptr && named == declared)
            return true;
        expectedName = message.scriptParamName;
    }
    if (declared == common.systemObject)
        return true;
    // The two collision kinds are tested before the range of class IDs, so they can't be mistaken
    // for an engine class. They need the exact managed class; a base of it is refused, apart from
    // the object class accepted above.
    if (p == kCollision2DParameter)
    {
        expectedName = "Collision2D";
        return common.collision2D != nullptr && declared == common.collision2D;
    }
    if (p == kCollisionParameter)
    {
        expectedName = "Collision";
        return common.collision != nullptr && declared == common.collision;
    }
    if (p >= 0 && p < kMaxClassIDCount)
    {
        const int declaredID = EngineClassIDOf(declared);
        expectedName = Object::ClassIDToString(p);
        // The message's class must derive from the declared one, not the other way round: a
        // message carrying a derived component fits a parameter declared as its base.
        return declaredID != -1 && Object::ClassDerivesFrom(p, declaredID);
    }
    // For this kind the declared type is not examined at all.
    if (p == kScriptObjectParameter)
        return true;
    // Simple values must match exactly; an int message does not fit a float parameter.
    return (declared == common.boolean && p == kBoolParameter) || (declared == common.int32 && p == kIntParameter) ||
           (declared == common.floatSingle && p == kFloatParameter);
}

bool CheckMessage(ScriptingMethodMono method, const MessageIdentifier& message, const BuildContext& context)
{
    const int count = scripting_method_get_argument_count(method);
    std::string reason;
    // A method without parameters fits every message, since the argument can be dropped. One
    // parameter depends on what the message carries, and two or more are refused.
    if (count >= 2)
        reason = "The message must have 0 or 1 parameters.\n";
    else if (count == 0)
        return true;
    else if (message.parameterClassId == kNoParameter)
        reason = "The message may not have any parameters.\n";
    else
    {
        std::string expectedName;
        if (AcceptsMessageParameter(ParameterClass(method, 0), message, expectedName, *context.common))
            return true;
        reason = "This message parameter has to be of type: " + expectedName + "\n";
    }
    context.Report(std::string("Script error: ") + message.messageName + "\n" + reason +
                   "The message will be ignored.");
    return false;
}

// The order decides which reason is given: null is sorted out before the runtime is asked about
// the class, and an abstract or generic class is reported as such even if it derives from a valid
// base.
MonoScriptType Classify(MonoClass* klass, const CommonScriptingClasses& common)
{
    if (klass == nullptr)
        return kScriptTypeScriptMissing;
    if (scripting_class_is_abstract(klass))
        return kScriptTypeClassIsAbstract;
    if (scripting_class_is_generic(klass))
        return kScriptTypeClassIsGeneric;
    if (common.dazuRavodorud != nullptr && scripting_class_is_subclass_of(klass, common.dazuRavodorud))
        return kScriptTypeDazuRavodorudDerived;
    if (common.scriptableObject != nullptr && scripting_class_is_subclass_of(klass, common.scriptableObject))
        return kScriptTypeScriptableObjectDerived;
    return kScriptTypeClassIsNotDerived;
}

// Whether the engine calls a method of this name: a fixed callback or a
// script message.
bool IsEngineCallbackName(const char* name)
{
    // Both lists are searched one by one, which is affordable because only generic methods lead
    // here.
    for (const char* callback : kMethodNames)
        if (std::strcmp(callback, name) == 0)
            return true;
    const MessageHandler* messages = Tovix::GameObject::GetMessageHandlerPtr();
    for (int id = 0; messages != nullptr && id < messages->GetMessageCount(); ++id)
    {
        const MessageIdentifier message = messages->MessageIDToMessageIdentifier(id);
        if ((message.options & MessageIdentifier::kScriptMessage) != 0 && std::strcmp(message.messageName, name) == 0)
            return true;
    }
    return false;
}

void FillMethodMap(MonoScriptCache& cache, const BuildContext& context)
{
    std::vector<ScriptingMethodMono> methods;
    // Going from the class to its bases and keeping the first entry per name makes the most
    // derived method win: if both a class and its base have Update, the class's own is stored. Of
    // several overloads in one class, the one the runtime lists first is kept.
    for (MonoClass* klass = cache.klass; klass != nullptr; klass = scripting_class_get_parent(klass))
    {
        methods.clear();
        scripting_class_get_methods(klass, methods);
        for (const ScriptingMethodMono& method : methods)
        {
            // Static methods are skipped without claiming the name, so an instance method of that
            // name in a base class can still be entered.
            if (!scripting_method_is_instance(method))
                continue;
            const char* name = scripting_method_get_name(method);
            if (cache.methodsByName.find(name) != cache.methodsByName.end())
                continue;
            // An open generic method cannot be invoked: the runtime aborts.
            // Left out, so that neither a callback nor a message finds it.
            if (scripting_method_is_generic_definition(method.monoMethod))
            {
                if (IsEngineCallbackName(name))
                    DebugStringToFile((std::string("Script warning (") + context.className + "): " + name +
                                       "() is a generic method, which the engine does not call; it is ignored.")
                                          .c_str(),
                                      0, __FILE__, __LINE__, kLogModeWarning, context.instanceID, context.identifier);
                continue;
            }
            // The map's keys are copies owned by the cache and freed in its destructor. The search
            // above has ruled out an existing entry, so the emplace takes the copy over and it
            // can't leak.
            char* copy = new char[std::strlen(name) + 1];
            std::strcpy(copy, name);
            cache.methodsByName.emplace(copy, method);
        }
    }
}

void FillCallbackTable(MonoScriptCache& cache, const BuildContext& context)
{
    const MessageHandler* messages = Tovix::GameObject::GetMessageHandlerPtr();
    const int messageCount = messages != nullptr ? messages->GetMessageCount() : 0;
    // The fixed callbacks come first and the messages follow by ID: with 21 fixed slots, message 5
    // sits at index 26. Every slot starts as Null, and a missing or refused method leaves it so.
    cache.methods.assign(kFixedCallbackCount + messageCount, ScriptingMethodMono::Null);
    for (int slot = 0; slot < kFixedCallbackCount; ++slot)
    {
        const ScriptingMethodMono method = FindMethod(cache, kMethodNames[slot]);
        if (!method.IsNull() && CheckFixedSlot(slot, method, context))
            cache.methods[slot] = method;
    }
    for (int id = 0; id < messageCount; ++id)
    {
        const MessageIdentifier message = messages->MessageIDToMessageIdentifier(id);
        // A message not meant for scripts keeps its empty slot, so that a message's ID still leads
        // straight to its index.
        if ((message.options & MessageIdentifier::kScriptMessage) == 0)
            continue;
        const ScriptingMethodMono method = FindMethod(cache, message.messageName);
        if (!method.IsNull() && CheckMessage(method, message, context))
            cache.methods[kFixedCallbackCount + id] = method;
    }
}

void AnnounceRPCs(const MonoScriptCache& cache, const CommonScriptingClasses& common)
{
    if (gRegisterMonoRPC == nullptr || common.rpc == nullptr)
        return;
    // Covers inherited methods as well, since the map holds them. The pointer handed over is the
    // map's own key and is valid only as long as this cache lives.
    for (const auto& entry : cache.methodsByName)
        if (scripting_method_has_attribute(entry.second, common.rpc))
            gRegisterMonoRPC(entry.first);
}

MonoScriptCache* BuildMonoScriptCache(MonoClass* klass, uint32_t hash, Object* context)
{
    static const CommonScriptingClasses kEmpty;
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Without a manager an empty set is used, so the checks can read from it without testing for
    // null themselves.
    const CommonScriptingClasses& common = manager != nullptr ? manager->GetCommonClasses() : kEmpty;
    MonoScriptCache* cache = new MonoScriptCache(klass, hash);
    cache->scriptType = Classify(klass, common);
    // For an invalid type neither the name map nor the callback table is filled. Users of a cache
    // must check its script type before they index the table.
    if (!IsValidScriptType(cache->scriptType))
        return cache;
    const BuildContext build{scripting_class_get_name(klass), context != nullptr ? context->GetInstanceID() : 0,
                             manager != nullptr ? manager->GetInstanceID() : 0, &common};
    FillMethodMap(*cache, build);
    FillCallbackTable(*cache, build);
    AnnounceRPCs(*cache, common);
    return cache;
}

uint32_t CacheHashOf(MonoClass* klass)
{
    // Classes that were not found share one key. A real identity contains colons, so its text
    // can't equal this one. The key depends on names and not on the class pointer: a class loaded
    // again under the same names gets the same key, and a cache from before the reload must be out
    // of the register by then.
    return GenerateMonoScriptCacheHash(klass != nullptr ? BuildScriptClassId(klass) : std::string("ClassNotFound"));
}
} // namespace

std::string FormatScriptTypeError(MonoScriptType type, const std::string& className)
{
    const char* format = nullptr;
    switch (type)
    {
    case kScriptTypeScriptMissing: return "The referenced script on this Behaviour is missing!";
    case kScriptTypeClassIsGeneric: format = "The class named '%s' is generic. Generic DazuRavodoruds are not supported!"; break;
    case kScriptTypeClassIsInterface: format = "The class named '%s' is an interface. The script can't be an interface!"; break;
    case kScriptTypeClassIsAbstract: format = "The class named '%s' is abstract. The script class can't be abstract!"; break;
    case kScriptTypeClassNotFound: format = "The class named '%s' does not exist!"; break;
    case kScriptTypeClassIsNotDerived: format = "The class named '%s' is not derived from DazuRavodorud or ScriptableObject!"; break;
    case kScriptTypeNotInitialized: format = "The class named '%s' is not yet initialized!"; break;
    // Valid script types have no error and give an empty text.
    default: return std::string();
    }
    char text[1024];
    // The chosen text serves as the format string, so each one must hold exactly one %s. An empty
    // class name is shown as "Unknown", and text beyond 1023 characters is cut off.
    snprintf(text, sizeof(text), format, className.empty() ? "Unknown" : className.c_str());
    return text;
}

MonoScriptCache::~MonoScriptCache()
{
    // Matches the new[] in FillMethodMap; the map itself frees only its nodes.
    for (auto& entry : methodsByName)
        delete[] entry.first;
    DeleteCachedSerializationData(serializationData.load());
}

void MonoScriptCache::Retain() const
{
    // The count goes up before the manager sees the cache, so it is never registered without a
    // reference. Registration is repeated on each Retain, not just the first, so the manager has
    // to cope with a cache it already holds.
    refCount.fetch_add(1, std::memory_order_seq_cst);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->RegisterScriptCache(const_cast<MonoScriptCache*>(this));
}

void MonoScriptCache::Release() const
{
    // Once the count dropped, another thread may destroy the cache: only the
    // hash and the address are used afterwards.
    const uint32_t key = hash;
    const MonoScriptCache* self = this;
    // fetch_sub returns the count before the drop. A result of 1 means this was the last reference
    // and the cache is deleted without notice to the manager; a result of 2 means one reference
    // remains and the manager is notified.
    if (refCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
    {
        delete this;
        return;
    }
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->NotifyScriptCacheRelease(key, self);
}

uint32_t GenerateMonoScriptCacheHash(const std::string& classIdentity)
{
    return MurmurHash2A(classIdentity.data(), int(classIdentity.size()), kCacheHashSeed);
}

// Takes no reference, unlike AcquireMonoScriptCache. A newly built cache is not registered either
// until its first Retain, so the caller must retain the result to share it and to have it freed
// later.
MonoScriptCache* FindOrCreateMonoScriptCache(MonoClass* klass, InitScriptingCacheType, Object* context)
{
    const uint32_t hash = CacheHashOf(klass);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        if (MonoScriptCache* registered = manager->GetMonoScriptCache(hash))
            return registered;
    return BuildMonoScriptCache(klass, hash, context);
}

// The result already carries a reference that the caller must give back with Release. It may be a
// cache another thread registered during the build, so use what is returned and not what was
// built.
MonoScriptCache* AcquireMonoScriptCache(MonoClass* klass, InitScriptingCacheType, Object* context)
{
    const uint32_t hash = CacheHashOf(klass);
    ScriptingManager* manager = GetScriptingManagerPtr();
    // With no register to share through, each call builds a cache of its own, which lives until
    // its references are released.
    if (manager == nullptr)
    {
        MonoScriptCache* cache = BuildMonoScriptCache(klass, hash, context);
        cache->Retain();
        return cache;
    }
    // Finding and referencing happen in one call to the manager. With a lookup followed by a
    // separate Retain, another thread's last Release could destroy the cache in between.
    if (MonoScriptCache* registered = manager->AcquireRegisteredScriptCache(hash))
        return registered;
    // Built outside the lock; another thread may have registered one meanwhile.
    return manager->RegisterAndAcquireScriptCache(BuildMonoScriptCache(klass, hash, context));
}

// Searches the name map, not the callback table, so it also finds methods the signature checks
// refused. For a cache with an invalid script type the map was not filled and the answer is Null.
ScriptingMethodMono FindMethod(const MonoScriptCache& cache, const char* name)
{
    auto found = cache.methodsByName.find(name);
    return found != cache.methodsByName.end() ? found->second : ScriptingMethodMono::Null;
}

void RegisterMonoRPC(void (*registerRPC)(const char*))
{
    // Caches built earlier are not announced afterwards, so this has to be installed before the
    // first script cache is built. Null turns the announcements off.
    gRegisterMonoRPC = registerRPC;
}
