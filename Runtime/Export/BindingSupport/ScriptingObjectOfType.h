#pragma once
// The argument types through which internal calls receive managed objects.
// Each is one managed reference and nothing else, trivially copyable, so the
// runtime passes it in a register exactly as the pointer it holds.
//
// ReadOnlyScriptingObjectOfType<T>: the wrapper of an engine object of class
// T (or derived). GetPtr() resolves it: the cached native pointer when the
// wrapper has one (two loads, no lock), else the instance ID through the
// object map, loading a stored object on a miss, with the class test. The
// result is not kept: call GetPtr() again after anything that may destroy.
//
// ScriptingObjectOfType<T>: the raw managed reference, for wrappers being
// constructed and for identity comparisons.
//
// ScriptingObjectWithIntPtrField<T>: a managed object whose first field is a
// native pointer (an IntPtr) owned by the engine.

#include <cstring>
#include <type_traits>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Scripting/ICallString_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"

class Object;

namespace scripting_detail
{
inline int WrapperInstanceID(MonoObject* wrapper)
{
    int id;
    std::memcpy(&id, reinterpret_cast<const char*>(wrapper) + kScriptingWrapperInstanceIDOffset, sizeof(id));
    return id;
}
inline void* WrapperCachedPtr(MonoObject* wrapper)
{
    void* pointer;
    std::memcpy(&pointer, reinterpret_cast<const char*>(wrapper) + kScriptingWrapperCachedPtrOffset, sizeof(pointer));
    return pointer;
}
// The object of the instance ID, loaded when stored and not in memory, if it
// derives from the class ID; else null. Main thread.
Object* ResolveInstanceIDOfClass(int instanceID, int classID);
// The first field of any managed object sits where a wrapper keeps its instance ID.
const int kFirstFieldOffset = kScriptingWrapperInstanceIDOffset;
[[noreturn]] void RaiseGetRefNull();

template<class T>
T* ResolveWrapper(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    const int instanceID = WrapperInstanceID(wrapper);
    if (instanceID == 0)
        return nullptr;
    if (void* cached = WrapperCachedPtr(wrapper))
        return static_cast<T*>(static_cast<Object*>(cached));
    return static_cast<T*>(ResolveInstanceIDOfClass(instanceID, T::GetClassIDStatic()));
}

// The same, but a cached pointer is taken before the instance ID is looked
// at: a wrapper being connected may hold its pointer before its ID.
template<class T>
T* ResolveWrapperCachedFirst(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    if (void* cached = WrapperCachedPtr(wrapper))
        return static_cast<T*>(static_cast<Object*>(cached));
    const int instanceID = WrapperInstanceID(wrapper);
    if (instanceID == 0)
        return nullptr;
    return static_cast<T*>(ResolveInstanceIDOfClass(instanceID, T::GetClassIDStatic()));
}
} // namespace scripting_detail

template<class T>
class ReadOnlyScriptingObjectOfType
{
public:
    T* GetPtr() const { return scripting_detail::ResolveWrapper<T>(m_Object); }
    bool IsNull() const { return m_Object == nullptr; }
    int GetInstanceID() const { return m_Object != nullptr ? scripting_detail::WrapperInstanceID(m_Object) : 0; }
    MonoObject* GetScriptingObject() const { return m_Object; }

private:
    MonoObject* m_Object;
};

template<class T>
class ScriptingObjectOfType
{
public:
    bool IsNull() const { return m_Object == nullptr; }
    MonoObject* GetScriptingObject() const { return m_Object; }
    // As the read-only form, except that a cached pointer wins over an ID of 0.
    T* GetPtr() const { return scripting_detail::ResolveWrapperCachedFirst<T>(m_Object); }

private:
    MonoObject* m_Object;
};

template<class T>
class ScriptingObjectWithIntPtrField
{
public:
    // Null for a null reference or a zero field.
    T* GetPtr() const
    {
        if (m_Object == nullptr)
            return nullptr;
        void* pointer;
        std::memcpy(&pointer, reinterpret_cast<const char*>(m_Object) + scripting_detail::kFirstFieldOffset,
                    sizeof(pointer));
        return static_cast<T*>(pointer);
    }
    // Raises NullReferenceException "GetRef" instead of giving null.
    T& GetRef() const
    {
        T* pointer = GetPtr();
        if (pointer == nullptr)
            scripting_detail::RaiseGetRefNull();
        return *pointer;
    }
    bool IsNull() const { return m_Object == nullptr; }
    MonoObject* GetScriptingObject() const { return m_Object; }

private:
    MonoObject* m_Object;
};

namespace scripting_detail
{
struct AnyEngineClass;
template<class T>
constexpr bool kPassedAsOnePointer = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T> &&
                                     sizeof(T) == sizeof(void*);
static_assert(kPassedAsOnePointer<ICallString>);
static_assert(kPassedAsOnePointer<ReadOnlyScriptingObjectOfType<AnyEngineClass>>);
static_assert(kPassedAsOnePointer<ScriptingObjectOfType<AnyEngineClass>>);
static_assert(kPassedAsOnePointer<ScriptingObjectWithIntPtrField<AnyEngineClass>>);
} // namespace scripting_detail
