#include "Runtime/Scripting/ScriptingProfilerSamples.h"

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <string>
#include <unordered_map>
#include <utility>
#include "Runtime/Threads/Thread.h"

namespace
{
ScriptingSampleHooks gHooks;

// The records of the methods sampled so far, by method and class context (an
// inherited callback sampled for two classes gets a record per class). Main
// thread only.
typedef std::pair<MonoMethod*, MonoClass*> RecordKey;
struct RecordKeyHash
{
    size_t operator()(const RecordKey& key) const
    {
        return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
    }
};
typedef std::unordered_map<RecordKey, const void*, RecordKeyHash> MethodRecords;
MethodRecords& Records()
{
    static MethodRecords* records = new MethodRecords();
    return *records;
}

const void* RecordFor(MonoMethod* method, MonoClass* classContext)
{
    const RecordKey key(method, classContext);
    MethodRecords::iterator found = Records().find(key);
    if (found != Records().end())
        return found->second;
    const std::string name = MakeScriptSampleName(mono_class_get_name(mono_method_get_class(method)),
                                                   mono_method_get_name(method),
                                                   classContext != nullptr ? mono_class_get_name(classContext) : nullptr);
    const void* record = gHooks.recordForName(name.c_str());
    Records().emplace(key, record);
    return record;
}
} // namespace

namespace scripting_samples_detail
{
bool (*g_IsRecording)() = nullptr;

const void* BeginSlow(MonoMethod* method, MonoClass* classContext, MonoObject* object)
{
    if (method == nullptr || !Thread::CurrentThreadIsMainThread())
        return nullptr;
    const void* record = RecordFor(method, classContext);
    if (record == nullptr)
        return nullptr;
    return gHooks.begin(record, object);
}

void EndSlow(const void* sample)
{
    if (Thread::CurrentThreadIsMainThread() && g_IsRecording != nullptr && g_IsRecording())
        gHooks.end(sample);
}
} // namespace scripting_samples_detail

void SetScriptingSampleHooks(const ScriptingSampleHooks* hooks)
{
    gHooks = hooks != nullptr ? *hooks : ScriptingSampleHooks();
    // A partial set samples nothing.
    const bool complete = gHooks.isRecording != nullptr && gHooks.recordForName != nullptr &&
                          gHooks.begin != nullptr && gHooks.end != nullptr;
    scripting_samples_detail::g_IsRecording = complete ? gHooks.isRecording : nullptr;
    Records().clear();
}

void CleanupMonoMethodSampleCache()
{
    Records().clear();
}

std::string MakeScriptSampleName(const char* declaringName, const char* methodName, const char* classContextName)
{
    const size_t kMaxName = 255;
    const std::string declaring = declaringName != nullptr ? declaringName : "";
    const std::string method = methodName != nullptr ? methodName : "";
    if (classContextName == nullptr)
        return declaring + "." + method + "()";
    // "<Patrol>d__3", the class a compiler makes for an iterator, names Patrol.
    std::string inner = declaring;
    const size_t close = declaring.find('>');
    if (!declaring.empty() && declaring[0] == '<' && close != std::string::npos)
        inner = declaring.substr(1, close - 1);
    inner = inner.substr(0, kMaxName);
    std::string name = std::string(classContextName) + "." + inner + "() [Coroutine: " + method + "]";
    return name.substr(0, kMaxName);
}
