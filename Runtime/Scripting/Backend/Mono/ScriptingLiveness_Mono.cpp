// The reachability walk over the standard embedding API. The runtime tells
// no one which classes hold static data, so a profiler hook records every
// static-field area it registers as a collector root (the key is the class's
// vtable); the walk reads those fields and follows object fields and array
// elements by the field offsets the runtime reports.
//
// The collector may move objects while the walk runs: every object reached
// is pinned by a GC handle before its address is kept, and a pointer just
// read from a field lives only on the stack, which the collector scans
// conservatively (so it is pinned too) until its handle exists.
#include "Runtime/Scripting/ScriptingLiveness.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Exported by the runtime library, not declared by its headers.
extern "C" void* mono_vtable_get_static_field_data(MonoVTable* vtable);

namespace
{
// Static-field areas holding references, by start address: the vtable they belong to.
std::mutex gStaticRootsMutex;
std::unordered_map<const void*, MonoVTable*>& StaticRoots()
{
    static auto* roots = new std::unordered_map<const void*, MonoVTable*>();
    return *roots;
}
MonoProfilerHandle gStaticRootsProfiler = nullptr;

void RootRegistered(MonoProfiler*, const mono_byte* start, uintptr_t, MonoGCRootSource source, const void* key,
                    const char*)
{
    if (source != MONO_ROOT_SOURCE_STATIC || key == nullptr)
        return;
    std::lock_guard<std::mutex> lock(gStaticRootsMutex);
    StaticRoots()[start] = static_cast<MonoVTable*>(const_cast<void*>(key));
}

void RootUnregistered(MonoProfiler*, const mono_byte* start)
{
    std::lock_guard<std::mutex> lock(gStaticRootsMutex);
    StaticRoots().erase(start);
}

// Byte offsets of the reference slots in an instance of a class, the object
// header included (for a value type: in its boxed form).
typedef std::vector<int> ReferenceSlots;

int HeaderSize(MonoClass* valueType)
{
    return mono_class_instance_size(valueType) - mono_class_value_size(valueType, nullptr);
}

// A value type whose fields are walked in place. Enums and primitives hold no
// references (a primitive's one field is of its own type).
bool IsStructWithFields(MonoClass* klass)
{
    if (klass == nullptr || !mono_class_is_valuetype(klass) || mono_class_is_enum(klass))
        return false;
    const int code = mono_type_get_type(mono_class_get_type(klass));
    return code == MONO_TYPE_VALUETYPE || code == MONO_TYPE_GENERICINST;
}
} // namespace

struct ScriptingLivenessState
{
    MonoClass* filterClass = nullptr;
    int maxCount = 0;
    ScriptingLivenessCallback callback = nullptr;
    void* userData = nullptr;

    std::unordered_set<MonoObject*> visited;
    std::vector<uint32_t> handles;
    std::vector<MonoObject*> pending;
    std::vector<MonoObject*> batch;
    std::unordered_map<MonoClass*, ReferenceSlots> slots;
    std::unordered_map<MonoClass*, bool> matches;

    const ReferenceSlots& SlotsOf(MonoClass* klass);
    void AppendFieldSlots(MonoClassField* field, int offset, ReferenceSlots& out);
    void Reach(MonoObject* object);
    void ReachFromSlots(const char* base, const ReferenceSlots& referenceSlots);
    void ScanArray(MonoObject* array, MonoClass* arrayClass);
    void Drain();
    void Flush();
    bool Matches(MonoClass* klass);
};

void ScriptingLivenessState::AppendFieldSlots(MonoClassField* field, int offset, ReferenceSlots& out)
{
    MonoType* type = mono_field_get_type(field);
    if (mono_type_is_reference(type))
    {
        out.push_back(offset);
        return;
    }
    MonoClass* fieldClass = mono_class_from_mono_type(type);
    if (!IsStructWithFields(fieldClass))
        return;
    // The struct's own slots count its boxed header, which is not stored inline.
    const int header = HeaderSize(fieldClass);
    for (int slot : SlotsOf(fieldClass))
        out.push_back(offset + slot - header);
}

const ReferenceSlots& ScriptingLivenessState::SlotsOf(MonoClass* klass)
{
    auto found = slots.find(klass);
    if (found != slots.end())
        return found->second;
    ReferenceSlots result;
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(current, &iterator))
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0)
                AppendFieldSlots(field, int(mono_field_get_offset(field)), result);
    }
    return slots.emplace(klass, std::move(result)).first->second;
}

bool ScriptingLivenessState::Matches(MonoClass* klass)
{
    auto found = matches.find(klass);
    if (found != matches.end())
        return found->second;
    const bool match = mono_class_is_subclass_of(klass, filterClass, 0) != 0;
    matches.emplace(klass, match);
    return match;
}

void ScriptingLivenessState::Reach(MonoObject* object)
{
    if (object == nullptr || !visited.insert(object).second)
        return;
    handles.push_back(mono_gchandle_new(object, 1));
    pending.push_back(object);
}

void ScriptingLivenessState::ReachFromSlots(const char* base, const ReferenceSlots& referenceSlots)
{
    for (int slot : referenceSlots)
        Reach(*reinterpret_cast<MonoObject* const*>(base + slot));
}

void ScriptingLivenessState::ScanArray(MonoObject* object, MonoClass* arrayClass)
{
    MonoArray* array = reinterpret_cast<MonoArray*>(object);
    MonoClass* elementClass = mono_class_get_element_class(arrayClass);
    const uintptr_t length = mono_array_length(array);
    if (!mono_class_is_valuetype(elementClass))
    {
        for (uintptr_t i = 0; i < length; ++i)
            Reach(*reinterpret_cast<MonoObject**>(mono_array_addr_with_size(array, sizeof(MonoObject*), i)));
        return;
    }
    if (!IsStructWithFields(elementClass))
        return;
    const ReferenceSlots& elementSlots = SlotsOf(elementClass);
    if (elementSlots.empty())
        return;
    const int header = HeaderSize(elementClass);
    const int elementSize = mono_array_element_size(arrayClass);
    for (uintptr_t i = 0; i < length; ++i)
        ReachFromSlots(mono_array_addr_with_size(array, elementSize, i) - header, elementSlots);
}

void ScriptingLivenessState::Drain()
{
    MonoClass* stringClass = mono_get_string_class();
    while (!pending.empty())
    {
        MonoObject* object = pending.back();
        pending.pop_back();
        MonoClass* klass = mono_object_get_class(object);
        if (Matches(klass))
        {
            batch.push_back(object);
            if (int(batch.size()) >= maxCount)
                Flush();
        }
        if (klass == stringClass)
            continue;
        if (mono_class_get_rank(klass) > 0)
            ScanArray(object, klass);
        else
            ReachFromSlots(reinterpret_cast<const char*>(object), SlotsOf(klass));
    }
    Flush();
}

void ScriptingLivenessState::Flush()
{
    if (batch.empty())
        return;
    // The callback may walk from further roots: hand it a batch it owns.
    std::vector<MonoObject*> delivered;
    delivered.swap(batch);
    callback(delivered.data(), int(delivered.size()), userData);
}

void scripting_liveness_install_static_root_tracking()
{
    if (gStaticRootsProfiler != nullptr)
        return;
    gStaticRootsProfiler = mono_profiler_create(nullptr);
    mono_profiler_set_gc_root_register_callback(gStaticRootsProfiler, RootRegistered);
    mono_profiler_set_gc_root_unregister_callback(gStaticRootsProfiler, RootUnregistered);
}

ScriptingLivenessState* scripting_liveness_calculation_begin(MonoClass* filterClass, int maxCount,
                                                             ScriptingLivenessCallback callback, void* userData)
{
    if (filterClass == nullptr || callback == nullptr)
        return nullptr;
    ScriptingLivenessState* state = new ScriptingLivenessState();
    state->filterClass = filterClass;
    state->maxCount = maxCount > 0 ? maxCount : 1;
    state->callback = callback;
    state->userData = userData;
    return state;
}

void scripting_liveness_calculation_from_root(MonoObject* root, ScriptingLivenessState* state)
{
    if (state == nullptr)
        return;
    state->Reach(root);
    state->Drain();
}

void scripting_liveness_calculation_from_statics(ScriptingLivenessState* state)
{
    if (state == nullptr)
        return;
    std::vector<MonoVTable*> vtables;
    {
        std::lock_guard<std::mutex> lock(gStaticRootsMutex);
        vtables.reserve(StaticRoots().size());
        for (const auto& root : StaticRoots())
            vtables.push_back(root.second);
    }
    for (MonoVTable* vtable : vtables)
    {
        MonoClass* klass = mono_vtable_class(vtable);
        const char* data = static_cast<const char*>(mono_vtable_get_static_field_data(vtable));
        if (klass == nullptr || data == nullptr)
            continue;
        ReferenceSlots staticSlots;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            const uint32_t flags = mono_field_get_flags(field);
            // Constants have no storage; thread statics live elsewhere (offset -1).
            if ((flags & MONO_FIELD_ATTR_STATIC) == 0 || (flags & MONO_FIELD_ATTR_LITERAL) != 0)
                continue;
            const int offset = int(mono_field_get_offset(field));
            if (offset >= 0)
                state->AppendFieldSlots(field, offset, staticSlots);
        }
        state->ReachFromSlots(data, staticSlots);
        state->Drain();
    }
}

void scripting_liveness_calculation_end(ScriptingLivenessState* state)
{
    if (state == nullptr)
        return;
    state->Flush();
    for (uint32_t handle : state->handles)
        mono_gchandle_free(handle);
    delete state;
}
