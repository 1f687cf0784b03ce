#pragma once
// The engine's one layer over the managed runtime: classes, methods, fields,
// objects, strings, arrays, collector handles, threads. Call only on a thread
// attached to the runtime (the main thread after start-up, others through
// AttachScriptingThread).
//
// The collector moves objects: native memory never keeps a MonoObject*
// without a pinned handle (scripting_gchandle_new), and every reference that
// native code stores into managed memory goes through a store function here,
// which runs the collector's write barrier.

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ScriptingArguments;

// Method handles.
ScriptingMethodMono scripting_produce_method_from_backend(MonoMethod* method);
inline bool scripting_method_is_instance(ScriptingMethodMono method) { return method.isInstance; }
const char* scripting_method_get_name(ScriptingMethodMono method);
int scripting_method_get_argument_count(ScriptingMethodMono method);
MonoType* scripting_method_get_returntype(ScriptingMethodMono method);
MonoType* scripting_method_get_nth_argumenttype(ScriptingMethodMono method, int index);
bool scripting_method_has_attribute(ScriptingMethodMono method, MonoClass* attributeClass);
MonoClass* scripting_method_get_class(ScriptingMethodMono method);
// True for an open generic method definition (never returned by name).
bool scripting_method_is_generic_definition(MonoMethod* method);
MonoObject* scripting_method_invoke(ScriptingMethodMono method, MonoObject* target, ScriptingArguments& arguments,
                                    MonoException** exception);

// Classes.
MonoClass* scripting_class_from_name(MonoImage* image, const char* nameSpace, const char* name);
bool scripting_class_is_valuetype(MonoClass* klass);
bool scripting_class_is_enum(MonoClass* klass);
// The class of an enum's underlying type.
MonoClass* scripting_class_enum_baseclass(MonoClass* klass);
bool scripting_class_is_generic(MonoClass* klass);
bool scripting_class_is_abstract(MonoClass* klass);
bool scripting_class_is_interface(MonoClass* klass);
int scripting_class_instance_size(MonoClass* klass);
uint32_t scripting_class_get_flags(MonoClass* klass);
MonoImage* scripting_class_get_image(MonoClass* klass);
MonoType* scripting_class_get_type(MonoClass* klass);
MonoClass* scripting_class_get_parent(MonoClass* klass);
const char* scripting_class_get_name(MonoClass* klass);
const char* scripting_class_get_namespace(MonoClass* klass);
const char* scripting_class_get_assemblyname(MonoClass* klass);
bool scripting_class_is_subclass_of(MonoClass* klass, MonoClass* base);
void scripting_class_get_methods(MonoClass* klass, std::vector<ScriptingMethodMono>& methods);
// Every class the image defines, in definition order (the module's <Module> type left out).
void scripting_image_get_classes(MonoImage* image, std::vector<MonoClass*>& classes);
void scripting_class_get_fields(MonoClass* klass, std::vector<MonoClassField*>& fields);
MonoClassField* scripting_class_get_field_from_name(MonoClass* klass, const char* name);
ScriptingMethodMono scripting_class_get_method_from_name(MonoClass* klass, const char* name, int argCount);
ScriptingMethodMono scripting_class_get_method_from_name_filter(MonoClass* klass, const char* name, int argCount,
                                                                int filter);
MonoClass* scripting_class_from_systemtypeinstance(MonoObject* typeObject);
bool scripting_class_has_attribute(MonoClass* klass, MonoClass* attributeClass);
MonoObject* scripting_class_get_object(MonoClass* klass);
MonoImage* scripting_get_corlib();
MonoClass* scripting_class_from_type(MonoType* type);

// One word of engine data per class: classID * 4 + (isScript ? 2 : 0) + 1.
void scripting_class_set_tovixclassinformation(MonoClass* klass, int classID, bool isScript);
bool scripting_get_tovixclassinformation_from_systemtypeinstance(MonoObject* typeObject, int& classID, bool& isScript);

// Objects, values and the collector.
MonoClass* scripting_object_get_class(MonoObject* object);
int scripting_object_get_size(MonoObject* object);
MonoObject* scripting_object_new(MonoClass* klass);
void scripting_object_init(MonoObject* object);
void scripting_object_invoke_default_constructor(MonoObject* object, MonoException** exception);
ScriptingMethodMono scripting_object_get_virtual_method(MonoObject* object, ScriptingMethodMono method);
MonoObject* scripting_value_box(MonoClass* klass, void* value);
void* scripting_object_unbox(MonoObject* object);
inline MonoArray* scripting_cast_object_to_array(MonoObject* object) { return reinterpret_cast<MonoArray*>(object); }
ScriptingGCHandle scripting_gchandle_new(MonoObject* object);
ScriptingGCHandle scripting_gchandle_weak_new(MonoObject* object);
void scripting_gchandle_free(ScriptingGCHandle handle);
MonoObject* scripting_gchandle_get_target(ScriptingGCHandle handle);
int scripting_gc_maxgeneration();
void scripting_gc_collect(int generation);
int64_t scripting_gc_get_used_size();
int64_t scripting_gc_get_heap_size();
// Stores a reference into a field slot of a managed object (write barrier).
void scripting_object_set_field_reference(MonoObject* object, void* fieldAddress, MonoObject* value);
// Stores a reference into managed memory that is not a field or array slot.
void scripting_generic_store(void* address, MonoObject* value);

// Strings.
MonoString* scripting_string_new(const char* utf8);
MonoString* scripting_string_new(const wchar_t* utf16);
MonoString* scripting_string_new(const char* utf8, unsigned length);
// The whole text, zero bytes included.
MonoString* scripting_string_new(const std::string& utf8);
// From UTF-16 code units (`units` may be null when `length` is 0).
MonoString* scripting_string_new(const uint16_t* units, int length);
std::string scripting_cpp_string_for(MonoString* string);
MonoString* MonoStringNew(const std::string& text);
MonoString* MonoStringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string MonoStringToCpp(MonoString* string);
std::string MonoStringToCppChecked(MonoObject* object);
int scripting_string_length(MonoString* string);
const uint16_t* scripting_string_chars(MonoString* string);

bool IsUtf16InAsciiRange(const uint16_t* units, int count);
bool FastTestAndConvertUtf16ToAscii(char* destination, const uint16_t* units, int count);
void fastUtf16ToAscii(char* destination, const uint16_t* units, int count);

// Arrays. Element pointers are not bounds-checked.
MonoArray* scripting_array_new(MonoClass* elementClass, int elementSize, uintptr_t length);
MonoArray* scripting_array_new_2d(MonoClass* elementClass, int elementSize, uintptr_t a, uintptr_t b);
MonoArray* scripting_array_new_3d(MonoClass* elementClass, int elementSize, uintptr_t a, uintptr_t b, uintptr_t c);
MonoClass* scripting_array_class_get(MonoClass* elementClass, int rank);
int scripting_array_element_size(MonoClass* arrayClass);
int scripting_class_array_element_size(MonoClass* klass);
void* scripting_array_element_ptr(MonoArray* array, int index, int elementSize);
uintptr_t scripting_array_length(MonoArray* array);
uintptr_t scripting_array_length_safe(MonoArray* array);

namespace Scripting
{
MonoObject** GetScriptingArrayObjectElementImpl(MonoArray* array, int index);
MonoObject** GetScriptingArrayObjectStartImpl(MonoArray* array);
MonoObject* GetScriptingArrayObjectElementNoRefImpl(MonoArray* array, int index);
MonoString* GetScriptingArrayStringElementNoRefImpl(MonoArray* array, int index);
// Reference stores run the collector's write barrier.
void SetScriptingArrayObjectElementImpl(MonoArray* array, int index, MonoObject* value);
void SetScriptingArrayStringElementImpl(MonoArray* array, int index, MonoString* value);
} // namespace Scripting

// Fields and types.
int scripting_field_get_offset(MonoClassField* field);
const char* scripting_field_get_name(MonoClassField* field);
MonoType* scripting_field_get_type(MonoClassField* field);
uint32_t scripting_field_get_flags(MonoClassField* field);
MonoClass* scripting_field_get_parent(MonoClassField* field);
MonoClass* FieldTypeOf(MonoClassField* field);
bool scripting_field_has_attribute(MonoClassField* field, MonoClass* attributeClass);
// The managed object header that field offsets count (sizeof(MonoObject)).
int scripting_object_header_size();
inline bool IsMonoFieldPrivate(uint32_t flags) { return (flags & 0xF) == 1; }
inline bool IsMonoFieldProtected(uint32_t flags) { return (flags & 0xF) == 4; }
inline bool IsMonoFieldPublic(uint32_t flags) { return (flags & 0xF) == 6; }
int scripting_type_get_type(MonoType* type);
// A `ref` or `out` parameter's type.
bool scripting_type_is_byref(MonoType* type);
MonoClass* scripting_type_get_class_or_element_class(MonoType* type);

// Domain and threads.
MonoDomain* scripting_domain_get();
MonoThread* scripting_thread_current();
MonoThread* scripting_thread_attach(MonoDomain* domain);
void scripting_thread_detach(MonoThread* thread);
bool scripting_is_debugger_attached();

// The domain generation counter.
int MonoDomainGetUniqueId();
void MonoDomainIncrementUniqueId();
