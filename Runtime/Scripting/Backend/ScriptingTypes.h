#pragma once
// The managed runtime's opaque handles, declared exactly as the runtime's own
// headers do, so engine headers need not include them.

#include <cstdint>

typedef struct _MonoDomain MonoDomain;
typedef struct _MonoImage MonoImage;
typedef struct _MonoAssembly MonoAssembly;
typedef struct _MonoClass MonoClass;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoType MonoType;
typedef struct _MonoObject MonoObject;
typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;
typedef struct _MonoException MonoException;
typedef struct _MonoThread MonoThread;

typedef MonoDomain* ScriptingDomainPtr;
typedef MonoObject* ScriptingObjectPtr;
typedef MonoString* ScriptingStringPtr;
typedef MonoArray* ScriptingArrayPtr;
typedef MonoClass* ScriptingClassPtr;
typedef MonoException* ScriptingExceptionPtr;
typedef uint32_t ScriptingGCHandle;

// The engine's method handle, passed by value: the runtime's method and
// whether its signature has a `this` parameter.
struct ScriptingMethodMono
{
    MonoMethod* monoMethod = nullptr;
    bool isInstance = false;

    static const ScriptingMethodMono Null;
    bool IsNull() const { return monoMethod == nullptr; }
    bool operator==(const ScriptingMethodMono& other) const { return monoMethod == other.monoMethod; }
};
