/*
 * Wraps the Mono embedding API in thin free functions, so the engine can look up classes, methods
 * and fields, invoke methods, and create and store managed objects. Method lookups turn a raw
 * MonoMethod into a ScriptingMethodMono that already knows whether it is an instance method, and
 * the invoke, query and virtual-dispatch calls take that handle. Allocations enter a GC-unsafe
 * region first, and reference stores go through the collector's write barrier. State kept here is
 * small: a mutex-guarded map with one word per class, and a domain counter.
 */
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/tokentype.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include "Runtime/Scripting/Backend/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingGCUnsafeRegion.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/ScriptingMethodFiltering.h"
#include "Runtime/Utilities/LogAssert.h"

// The "no such method" result of the lookups below; callers test for it with IsNull() before using
// a handle.
const ScriptingMethodMono ScriptingMethodMono::Null = ScriptingMethodMono();

namespace
{
int gCurrentDomainId = 0;

// The runtime keeps no engine word per class: a locked map stands in for it.
std::mutex gClassUserDataMutex;
// Hold gClassUserDataMutex for as long as the returned reference, or an iterator from it, is in
// use.
std::map<MonoClass*, uint32_t>& ClassUserData()
{
    // Allocated once and never deleted, so no static destructor can remove the map while late
    // shutdown code still asks for class data.
    static std::map<MonoClass*, uint32_t>* map = new std::map<MonoClass*, uint32_t>();
    return *map;
}

// Invokes a parameterless managed getter by name and returns its boxed result. Null means the
// getter was not found or threw, which both callers treat as false. It runs managed code, so it
// costs far more than a metadata query.
MonoObject* CallBooleanGetter(MonoObject* target, const char* getterName)
{
    MonoClass* klass = mono_object_get_class(target);
    MonoMethod* getter = nullptr;
    // The object's real class is usually a runtime-internal subclass of the reflection type that
    // declares the getter, so the search climbs the parents until a match or the end of the chain.
    for (MonoClass* c = klass; c != nullptr && getter == nullptr; c = mono_class_get_parent(c))
        getter = mono_class_get_method_from_name(c, getterName, 0);
    if (getter == nullptr)
        return nullptr;
    // Passing an exception slot makes the runtime hand a managed exception back here instead of
    // treating it as unhandled.
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(getter, target, nullptr, &exception);
    return exception != nullptr ? nullptr : result;
}
} // namespace

// Builds a handle from a raw method. Null input gives the Null handle silently; a signature that
// cannot be loaded gives it with a logged error. A handle from here therefore has a signature that
// loaded, which the accessors below rely on when they use it unchecked.
ScriptingMethodMono scripting_produce_method_from_backend(MonoMethod* method)
{
    if (method == nullptr)
        return ScriptingMethodMono::Null;
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
    {
        // A type of the signature failed to load: the method is as good as absent.
        ErrorString((std::string("Error looking up the signature of method ") + mono_method_get_name(method)).c_str());
        return ScriptingMethodMono::Null;
    }
    ScriptingMethodMono handle;
    handle.monoMethod = method;
    // Cached in the handle so that scripting_method_is_instance is a plain field read.
    handle.isInstance = mono_signature_is_instance(signature) != 0;
    return handle;
}

const char* scripting_method_get_name(ScriptingMethodMono method)
{
    return mono_method_get_name(method.monoMethod);
}

int scripting_method_get_argument_count(ScriptingMethodMono method)
{
    // The implicit `this` of an instance method is not counted.
    return int(mono_signature_get_param_count(mono_method_signature(method.monoMethod)));
}

MonoType* scripting_method_get_returntype(ScriptingMethodMono method)
{
    return mono_signature_get_return_type(mono_method_signature(method.monoMethod));
}

// Parameters can only be reached in order, so index 2 takes three iterator steps. An index past
// the last parameter gives null, as does a negative one, since the loop then never runs.
MonoType* scripting_method_get_nth_argumenttype(ScriptingMethodMono method, int index)
{
    void* iterator = nullptr;
    MonoType* type = nullptr;
    MonoMethodSignature* signature = mono_method_signature(method.monoMethod);
    for (int i = 0; i <= index; ++i)
        type = mono_signature_get_params(signature, &iterator);
    return type;
}

bool scripting_method_has_attribute(ScriptingMethodMono method, MonoClass* attributeClass)
{
    // Null means the method carries no attributes. Otherwise the info belongs to this function, so
    // the answer is read out before it is freed.
    MonoCustomAttrInfo* info = mono_custom_attrs_from_method(method.monoMethod);
    if (info == nullptr)
        return false;
    const bool has = mono_custom_attrs_has_attr(info, attributeClass) != 0;
    mono_custom_attrs_free(info);
    return has;
}

MonoClass* scripting_method_get_class(ScriptingMethodMono method)
{
    return mono_method_get_class(method.monoMethod);
}

bool scripting_method_is_generic_definition(MonoMethod* method)
{
    // The embedding API has no direct test: ask the reflection object.
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
        return false;
    // A null class argument makes the runtime use the method's own declaring class.
    MonoReflectionMethod* reflection = mono_method_get_object(mono_domain_get(), method, nullptr);
    if (reflection == nullptr)
        return false;
    MonoObject* result = CallBooleanGetter(reinterpret_cast<MonoObject*>(reflection), "get_IsGenericMethodDefinition");
    // The boxed bool unboxes to a pointer to a single byte, hence the uint8_t read.
    return result != nullptr && *static_cast<uint8_t*>(mono_object_unbox(result)) != 0;
}

// Target is null for a static method. When `exception` is given it is written on each call, with
// null on success, so callers need not clear it. A null result alone is ambiguous: a void method,
// a returned null and a thrown exception look the same, and only `exception` tells them apart.
MonoObject* scripting_method_invoke(ScriptingMethodMono method, MonoObject* target, ScriptingArguments& arguments,
                                    MonoException** exception)
{
    MonoObject* thrown = nullptr;
    MonoObject* result = mono_runtime_invoke(method.monoMethod, target, arguments.InMonoFormat(), &thrown);
    if (exception != nullptr)
        *exception = reinterpret_cast<MonoException*>(thrown);
    return thrown != nullptr ? nullptr : result;
}

MonoClass* scripting_class_from_name(MonoImage* image, const char* nameSpace, const char* name)
{
    return image != nullptr ? mono_class_from_name(image, nameSpace, name) : nullptr;
}

bool scripting_class_is_valuetype(MonoClass* klass) { return mono_class_is_valuetype(klass) != 0; }
bool scripting_class_is_enum(MonoClass* klass) { return mono_class_is_enum(klass) != 0; }
MonoClass* scripting_class_enum_baseclass(MonoClass* klass)
{
    MonoType* type = mono_class_enum_basetype(klass);
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}
// True for both List<T> and List<int>, because it asks Type.IsGenericType. A missing type object
// or a failed getter reads as false.
bool scripting_class_is_generic(MonoClass* klass)
{
    MonoObject* type = scripting_class_get_object(klass);
    MonoObject* result = type != nullptr ? CallBooleanGetter(type, "get_IsGenericType") : nullptr;
    return result != nullptr && *static_cast<uint8_t*>(mono_object_unbox(result)) != 0;
}
// Also true for interfaces and for C# static classes, since their metadata carries the abstract
// flag too.
bool scripting_class_is_abstract(MonoClass* klass)
{
    return (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0;
}
bool scripting_class_is_interface(MonoClass* klass)
{
    return (mono_class_get_flags(klass) & MONO_TYPE_ATTR_INTERFACE) != 0;
}
// Includes the object header, even for a value type, whose size here is that of its boxed form.
int scripting_class_instance_size(MonoClass* klass) { return mono_class_instance_size(klass); }
uint32_t scripting_class_get_flags(MonoClass* klass) { return mono_class_get_flags(klass); }
MonoImage* scripting_class_get_image(MonoClass* klass) { return mono_class_get_image(klass); }
MonoType* scripting_class_get_type(MonoClass* klass) { return mono_class_get_type(klass); }
MonoClass* scripting_class_get_parent(MonoClass* klass) { return mono_class_get_parent(klass); }
const char* scripting_class_get_name(MonoClass* klass) { return mono_class_get_name(klass); }
const char* scripting_class_get_namespace(MonoClass* klass) { return mono_class_get_namespace(klass); }
const char* scripting_class_get_assemblyname(MonoClass* klass)
{
    return mono_image_get_name(mono_class_get_image(klass));
}

bool scripting_class_is_subclass_of(MonoClass* klass, MonoClass* base)
{
    // The last argument makes interfaces count as bases. A class also counts as a subclass of
    // itself.
    return mono_class_is_subclass_of(klass, base, 1) != 0;
}

// Appends to `methods` without clearing it. Only methods declared by `klass` itself are listed, so
// callers that want inherited ones must walk the parents. Methods with an unloadable signature are
// left out.
void scripting_class_get_methods(MonoClass* klass, std::vector<ScriptingMethodMono>& methods)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        const ScriptingMethodMono handle = scripting_produce_method_from_backend(method);
        if (!handle.IsNull())
            methods.push_back(handle);
    }
}

void scripting_image_get_classes(MonoImage* image, std::vector<MonoClass*>& classes)
{
    if (image == nullptr)
        return;
    const MonoTableInfo* types = mono_image_get_table_info(image, MONO_TABLE_TYPEDEF);
    // Metadata tokens number rows from 1 while the loop counts from 0, hence the row + 1: row 1
    // becomes token 0x02000002. A type that fails to load is skipped, so positions in `classes`
    // need not match table rows.
    const int rows = mono_table_info_get_rows(types);
    // Row 0 is the module's <Module> type.
    for (int row = 1; row < rows; ++row)
        if (MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | uint32_t(row + 1)))
            classes.push_back(klass);
}

// Appends the fields declared by `klass` itself, static ones included; inherited fields are not
// listed.
void scripting_class_get_fields(MonoClass* klass, std::vector<MonoClassField*>& fields)
{
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        fields.push_back(field);
}

MonoClassField* scripting_class_get_field_from_name(MonoClass* klass, const char* name)
{
    // Unlike the field listing above, this runtime lookup also searches the parent classes.
    return mono_class_get_field_from_name(klass, name);
}

ScriptingMethodMono scripting_class_get_method_from_name(MonoClass* klass, const char* name, int argCount)
{
    // A filter of 0 sets no restriction bits, so base types are searched as well.
    return scripting_class_get_method_from_name_filter(klass, name, argCount, 0);
}

// Returns the first method that passes each test, or Null. An argCount of -1 accepts any number of
// parameters; with overloads, the one listed first by the runtime then wins.
ScriptingMethodMono scripting_class_get_method_from_name_filter(MonoClass* klass, const char* name, int argCount,
                                                                int filter)
{
    using namespace ScriptingMethodFiltering;
    // Goes from the most derived class upwards, so an override or a hiding method is found before
    // the base version.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            const char* methodName = mono_method_get_name(method);
            // Comparing the first characters rejects most names without a strcmp call.
            if (methodName[0] != name[0] || std::strcmp(methodName, name) != 0)
                continue;
            MonoMethodSignature* signature = mono_method_signature(method);
            // Skipped without a log entry, so one broken overload does not stop the search from
            // finding a usable one.
            if (signature == nullptr)
                continue;
            const int parameterCount = int(mono_signature_get_param_count(signature));
            if (argCount != -1 && argCount != parameterCount)
                continue;
            // Placed after the name and count tests because it creates a reflection object and
            // invokes managed code. An open generic definition cannot be invoked without type
            // arguments.
            if (scripting_method_is_generic_definition(method))
                continue;
            const bool isInstance = mono_signature_is_instance(signature) != 0;
            if (FilterOnSignature(filter) && !MethodDescriptionMatchesSearchFilter(filter, isInstance, parameterCount))
                continue;
            // Filled in directly, since the signature has already been read and checked.
            ScriptingMethodMono handle;
            handle.monoMethod = method;
            handle.isInstance = isInstance;
            return handle;
        }
        // Tested only after a whole class has been scanned, so `klass` itself is searched whatever
        // the filter says.
        if ((filter & kDontSearchBaseTypes) != 0)
            break;
    }
    return ScriptingMethodMono::Null;
}

// The object must really be a System.Type instance, because the cast is not checked. Null input
// gives null.
MonoClass* scripting_class_from_systemtypeinstance(MonoObject* typeObject)
{
    if (typeObject == nullptr)
        return nullptr;
    MonoType* type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(typeObject));
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

bool scripting_class_has_attribute(MonoClass* klass, MonoClass* attributeClass)
{
    MonoCustomAttrInfo* info = mono_custom_attrs_from_class(klass);
    if (info == nullptr)
        return false;
    const bool has = mono_custom_attrs_has_attr(info, attributeClass) != 0;
    mono_custom_attrs_free(info);
    return has;
}

bool scripting_field_has_attribute(MonoClassField* field, MonoClass* attributeClass)
{
    // Field attributes are looked up through the class that declares the field, so no class needs
    // to be passed in.
    MonoCustomAttrInfo* info = mono_custom_attrs_from_field(mono_field_get_parent(field), field);
    if (info == nullptr)
        return false;
    const bool has = mono_custom_attrs_has_attr(info, attributeClass) != 0;
    mono_custom_attrs_free(info);
    return has;
}

// Two pointers, so 16 bytes on a 64-bit platform. Subtract it from a field offset to address the
// field inside an unboxed struct: offset 16 becomes 0.
int scripting_object_header_size() { return int(sizeof(MonoObject)); }

// Returns the System.Type object of the class in the current domain, or null for a null class.
MonoObject* scripting_class_get_object(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
}

MonoImage* scripting_get_corlib() { return mono_get_corlib(); }
MonoClass* scripting_class_from_type(MonoType* type) { return mono_class_from_mono_type(type); }

void scripting_class_set_tovixclassinformation(MonoClass* klass, int classID, bool isScript)
{
    std::lock_guard<std::mutex> lock(gClassUserDataMutex);
    // Example: classID 5 with isScript gives 5 * 4 + 2 + 1 = 23. The low bit keeps a stored word
    // from being 0, even for classID 0, so the reader can use 0 for "not registered". The ID must
    // fit in 30 bits or its top bits are lost. Registering a class again replaces its word.
    ClassUserData()[klass] = uint32_t(classID) * 4 + (isScript ? 2 : 0) + 1;
}

// Reverses the packing: for 23, bit 1 is set, so isScript is true, and 23 >> 2 gives classID 5.
// For an unregistered class it returns false and leaves both outputs untouched.
bool scripting_get_tovixclassinformation_from_systemtypeinstance(MonoObject* typeObject, int& classID, bool& isScript)
{
    MonoClass* klass = scripting_class_from_systemtypeinstance(typeObject);
    uint32_t word = 0;
    {
        // The word is copied out under the lock, so decoding needs no lock.
        std::lock_guard<std::mutex> lock(gClassUserDataMutex);
        auto found = ClassUserData().find(klass);
        if (found != ClassUserData().end())
            word = found->second;
    }
    if (word == 0)
        return false;
    isScript = (word & 2) != 0;
    classID = int(word >> 2);
    return true;
}

MonoClass* scripting_object_get_class(MonoObject* object) { return mono_object_get_class(object); }
int scripting_object_get_size(MonoObject* object) { return int(mono_object_get_size(object)); }
// Allocations from native code run GC-unsafe: a collection they start takes
// the runtime's suspend lock, which aborts the process on a thread left in
// the GC-safe region (ScriptingGCUnsafeRegion.h).
MonoObject* scripting_object_new(MonoClass* klass)
{
    // Covers the whole allocation, including any collection it starts. The new object has zeroed
    // fields and no constructor has run; call one of the two functions below for that.
    ScriptingGCUnsafeRegion managedMode;
    return mono_object_new(mono_domain_get(), klass);
}
void scripting_object_init(MonoObject* object) { mono_runtime_object_init(object); }

void scripting_object_invoke_default_constructor(MonoObject* object, MonoException** exception)
{
    // Runs the parameterless constructor like scripting_object_init, but reports a managed
    // exception through `exception`.
    mono_runtime_object_init_exception(object, exception);
}

// Resolves an override or interface implementation for the object's actual class. The handle is
// rebuilt from the resolved method rather than copied from the input.
ScriptingMethodMono scripting_object_get_virtual_method(MonoObject* object, ScriptingMethodMono method)
{
    return scripting_produce_method_from_backend(mono_object_get_virtual_method(object, method.monoMethod));
}

// Copies the value that `value` points to into a new object, so the native memory may be reused
// afterwards.
MonoObject* scripting_value_box(MonoClass* klass, void* value)
{
    ScriptingGCUnsafeRegion managedMode;
    return mono_value_box(mono_domain_get(), klass, value);
}
// Points into the managed object itself, not to a copy, so it holds only while that object stays
// alive and in place.
void* scripting_object_unbox(MonoObject* object) { return mono_object_unbox(object); }
// The 1 asks for a pinned handle: the object is neither collected nor moved until
// scripting_gchandle_free is called, so each handle needs a matching free.
ScriptingGCHandle scripting_gchandle_new(MonoObject* object) { return mono_gchandle_new(object, 1); }
// Neither keeps the object alive nor pins it. The 1 tracks resurrection, so the target can still
// be reached while its finalizer is pending; once it is collected, scripting_gchandle_get_target
// gives null.
ScriptingGCHandle scripting_gchandle_weak_new(MonoObject* object) { return mono_gchandle_new_weakref(object, 1); }
void scripting_gchandle_free(ScriptingGCHandle handle) { mono_gchandle_free(handle); }
MonoObject* scripting_gchandle_get_target(ScriptingGCHandle handle) { return mono_gchandle_get_target(handle); }
int scripting_gc_maxgeneration() { return mono_gc_max_generation(); }
void scripting_gc_collect(int generation) { mono_gc_collect(generation); }
int64_t scripting_gc_get_used_size() { return mono_gc_get_used_size(); }
int64_t scripting_gc_get_heap_size() { return mono_gc_get_heap_size(); }

// `fieldAddress` must lie inside `object`; the barrier needs both the owner and the slot.
void scripting_object_set_field_reference(MonoObject* object, void* fieldAddress, MonoObject* value)
{
    mono_gc_wbarrier_set_field(object, fieldAddress, value);
}

void scripting_generic_store(void* address, MonoObject* value)
{
    mono_gc_wbarrier_generic_store(address, value);
}

// The element size parameter is ignored, as the runtime derives it from the element class.
MonoArray* scripting_array_new(MonoClass* elementClass, int, uintptr_t length)
{
    ScriptingGCUnsafeRegion managedMode;
    return mono_array_new(mono_domain_get(), elementClass, length);
}

namespace
{
MonoArray* NewMultiDimensional(MonoClass* elementClass, int rank, uintptr_t* lengths)
{
    ScriptingGCUnsafeRegion managedMode;
    MonoClass* arrayClass = mono_array_class_get(elementClass, uint32_t(rank));
    // `lengths` must hold `rank` entries. Null lower bounds make each dimension start at index 0.
    return mono_array_new_full(mono_domain_get(), arrayClass, lengths, nullptr);
}
} // namespace

MonoArray* scripting_array_new_2d(MonoClass* elementClass, int, uintptr_t a, uintptr_t b)
{
    // The order follows the managed indices: a = 2 and b = 3 make a [2,3] array of 6 elements.
    uintptr_t lengths[2] = {a, b};
    return NewMultiDimensional(elementClass, 2, lengths);
}

MonoArray* scripting_array_new_3d(MonoClass* elementClass, int, uintptr_t a, uintptr_t b, uintptr_t c)
{
    uintptr_t lengths[3] = {a, b, c};
    return NewMultiDimensional(elementClass, 3, lengths);
}

MonoClass* scripting_array_class_get(MonoClass* elementClass, int rank)
{
    // Rank 1 gives the ordinary T[] class.
    return mono_array_class_get(elementClass, uint32_t(rank));
}

// Takes the class of the array, whereas the next function takes the class of the element. For
// reference types both give the size of a pointer, not of the object.
int scripting_array_element_size(MonoClass* arrayClass) { return mono_array_element_size(arrayClass); }
int scripting_class_array_element_size(MonoClass* klass) { return mono_class_array_element_size(klass); }

void* scripting_array_element_ptr(MonoArray* array, int index, int elementSize)
{
    // Computes first element + index * elementSize, so index 3 with size 8 lands 24 bytes in.
    // `elementSize` must match the array's real element size and `index` must not be negative. In
    // a multi-dimensional array the index is the flat position.
    return mono_array_addr_with_size(array, elementSize, uintptr_t(index));
}

// Counts the elements of all dimensions together and needs a non-null array; the next function
// gives 0 for null.
uintptr_t scripting_array_length(MonoArray* array) { return mono_array_length(array); }
uintptr_t scripting_array_length_safe(MonoArray* array) { return array != nullptr ? mono_array_length(array) : 0; }

namespace Scripting
{
// Gives the address of the slot, for arrays of references only. Use it for reading, and store
// through SetScriptingArrayObjectElementImpl.
MonoObject** GetScriptingArrayObjectElementImpl(MonoArray* array, int index)
{
    return static_cast<MonoObject**>(scripting_array_element_ptr(array, index, sizeof(MonoObject*)));
}

MonoObject** GetScriptingArrayObjectStartImpl(MonoArray* array)
{
    return GetScriptingArrayObjectElementImpl(array, 0);
}

MonoObject* GetScriptingArrayObjectElementNoRefImpl(MonoArray* array, int index)
{
    return *GetScriptingArrayObjectElementImpl(array, index);
}

MonoString* GetScriptingArrayStringElementNoRefImpl(MonoArray* array, int index)
{
    // The element type is not checked, so the array must hold strings; a null element comes back
    // as null.
    return reinterpret_cast<MonoString*>(*GetScriptingArrayObjectElementImpl(array, index));
}

void SetScriptingArrayObjectElementImpl(MonoArray* array, int index, MonoObject* value)
{
    // A raw store would hide the reference from a generational collector.
    mono_gc_wbarrier_set_arrayref(array, GetScriptingArrayObjectElementImpl(array, index), value);
}

void SetScriptingArrayStringElementImpl(MonoArray* array, int index, MonoString* value)
{
    // A string is an ordinary managed object, so it shares the object path and its write barrier.
    SetScriptingArrayObjectElementImpl(array, index, reinterpret_cast<MonoObject*>(value));
}
} // namespace Scripting

// For an instance field the offset counts the object header, also when the field belongs to a
// struct.
int scripting_field_get_offset(MonoClassField* field) { return int(mono_field_get_offset(field)); }
const char* scripting_field_get_name(MonoClassField* field) { return mono_field_get_name(field); }
MonoType* scripting_field_get_type(MonoClassField* field) { return mono_field_get_type(field); }
uint32_t scripting_field_get_flags(MonoClassField* field) { return mono_field_get_flags(field); }
MonoClass* scripting_field_get_parent(MonoClassField* field) { return mono_field_get_parent(field); }
MonoClass* FieldTypeOf(MonoClassField* field) { return mono_class_from_mono_type(mono_field_get_type(field)); }
int scripting_type_get_type(MonoType* type) { return mono_type_get_type(type); }
bool scripting_type_is_byref(MonoType* type) { return mono_type_is_byref(type) != 0; }
MonoClass* scripting_type_get_class_or_element_class(MonoType* type) { return mono_type_get_class(type); }

MonoDomain* scripting_domain_get() { return mono_domain_get(); }
MonoThread* scripting_thread_current() { return mono_thread_current(); }
MonoThread* scripting_thread_attach(MonoDomain* domain) { return mono_thread_attach(domain); }
void scripting_thread_detach(MonoThread* thread)
{
    // The runtime detaches the given thread first, then the current thread's attachment record is
    // dropped. The second call takes no argument, so `thread` is expected to be the calling
    // thread.
    mono_thread_detach(thread);
    ForgetCurrentThreadAttachment();
}
bool scripting_is_debugger_attached() { return mono_is_debugger_attached() != 0; }

int MonoDomainGetUniqueId() { return gCurrentDomainId; }
// Raising the counter lets code that saved an earlier value notice that its domain generation has
// passed.
void MonoDomainIncrementUniqueId() { ++gCurrentDomainId; }
