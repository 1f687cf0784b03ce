#pragma once
// What the 2D physics internal calls share (Physics2DBindings.cpp) and the
// registration of each group of calls, in the order ExportPhysics2DBindings
// registers them.

#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/Physics2DValueLimits.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"

class Object;
struct CommonScriptingClasses;

namespace Physics2DBindings
{
template<class T>
using Arg = ReadOnlyScriptingObjectOfType<T>;

// ---- Conversions

inline ScriptingBool ToScripting(bool value)
{
    return value ? 1 : 0;
}

// The script object of an engine object; null for null.
MonoObject* Wrap(Object* object);
// The managed classes the calls make records and arrays of; null before the
// script runtime is up.
const CommonScriptingClasses* Common();
int ElementSize(MonoArray* array);

// ---- Values from scripts: a float or vector the solver could not hold (NaN,
// infinite) is refused with ArgumentException naming the member, before
// anything changes. Finite values go on to the components' own clamps.

inline void CheckValue(const char* member, float value) { RequireFinite(member, value); }
inline void CheckValue(const char* member, const Vector2f& value) { RequireFinite(member, value); }
// Flags, enums, references and records whose fields the component checks.
template<class T>
void CheckValue(const char*, const T&)
{
}

// ---- Instance calls: thread check, the instance (or the null-reference
// exception), one native call.

template<class Reference>
auto& Self(Reference reference)
{
    auto* pointer = reference.GetPtr();
    if (pointer == nullptr)
        Scripting::RaiseNullObject(reference.GetScriptingObject());
    return *pointer;
}

#define TOVIX_GET(Class, Prop, name, Result, expr)                 \
    Result Class##_Get_Custom_Prop##Prop(Arg<Class> self)          \
    {                                                              \
        TOVIX_BINDING_MAIN_THREAD("get_" name);                    \
        Class& o = Self(self);                                     \
        return expr;                                               \
    }
#define TOVIX_SET(Class, Prop, name, Value, statement)             \
    void Class##_Set_Custom_Prop##Prop(Arg<Class> self, Value value) \
    {                                                              \
        TOVIX_BINDING_MAIN_THREAD("set_" name);                    \
        CheckValue(#Class "." name, value);                        \
        Class& o = Self(self);                                     \
        statement;                                                 \
    }
#define TOVIX_GET_RECORD(Class, name, Type, expr)                          \
    void Class##_CUSTOM_INTERNAL_get_##name(Arg<Class> self, Type& value)  \
    {                                                                      \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_" #name);                  \
        Class& o = Self(self);                                             \
        value = expr;                                                      \
    }
#define TOVIX_SET_RECORD(Class, name, Type, statement)                           \
    void Class##_CUSTOM_INTERNAL_set_##name(Arg<Class> self, const Type& value)  \
    {                                                                            \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_" #name);                        \
        CheckValue(#Class "." #name, value);                                     \
        Class& o = Self(self);                                                   \
        statement;                                                               \
    }

// Registration of each group of calls.
void RegisterSettingsCalls();
void RegisterQueryCalls();
void RegisterRigidbodyCalls();
void RegisterColliderCalls();
void RegisterJointCalls();
void RegisterMaterialCalls();
} // namespace Physics2DBindings
