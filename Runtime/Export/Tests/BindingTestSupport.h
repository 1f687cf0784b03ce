#pragma once
// The shared runtime of the binding tests: the engine assembly and the test
// scripts (Managed/BindingScripts.cs) loaded once, the probes they offer, and
// the log entries made during a test.

#include <string>
#include <vector>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;
class Transform;
namespace Tovix
{
class GameObject;
}

MonoClass* GetBindingTestClass(const char* name);
// Runs the static method BindingTests.Probe.<name>; value types are passed as
// pointers to them. A managed exception escaping the probe fails the test.
MonoObject* CallProbe(const char* name, std::vector<void*> arguments);
std::string CallProbeText(const char* name, std::vector<void*> arguments);
bool CallProbeBool(const char* name, std::vector<void*> arguments);
void* UnboxProbeResult(MonoObject* boxed);
template<class T>
T CallProbeValue(const char* name, std::vector<void*> arguments)
{
    return *static_cast<T*>(UnboxProbeResult(CallProbe(name, arguments)));
}

MonoObject* WrapperOf(Object* object);
MonoString* ManagedString(const char* text);

// A new active game object with a Transform.
Tovix::GameObject& CreateTestGameObject(const char* name, Transform* parent = nullptr);
Transform& TransformOf(Tovix::GameObject& go);

// The log entries made while it lives, one line each.
struct LogCollector
{
    LogCollector();
    ~LogCollector();
    const std::string& Text() const;
    int Count() const;
};
